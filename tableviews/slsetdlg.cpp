/*
 * Builds the summary settings dialog in code and carries one table's sort rules between a rules
 * object and the controls. setSortRules keeps a copy of the rules in m_base and lets showRules
 * fill the controls; getSortRules goes the other way and refuses number boxes it cannot read.
 * accept merely checks that the controls can be read and hands nothing over, so the new rules have
 * to be fetched with getSortRules. Saving the defaults starts from m_base, while loading them
 * changes the controls and leaves m_base alone.
 */
#include "slsetdlg.h"

#include "SetrixWidgets.h"
#include "codec.h"
#include "numtext.h"
#include "prompts.h"
#include "steelgrade.h"
#include "tablebase.h"
#include "yuancaidlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {

// The id becomes the Qt object name, so 4005 gives "c4005" and a control can be looked up by its
// number.
QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// Six significant digits hide the noise of a float widened to double: 0.1f is 0.10000000149 as a
// double and shows as 0.1.
QString floatText(float v)
{
    return QString::number(double(v), 'g', 6);
}

// The focus is set after the message box has closed, since the box takes it while open. With the
// text selected, the next typing replaces the refused entry.
void refuse(QLineEdit* e, const char* text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    e->setFocus();
    e->selectAll();
}

// A number of a number box, held as a float; false (reported, the box focused) when it holds none.
bool readNumber(QLineEdit* e, double& out)
{
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) {
        refuse(e, "请输入一个数字。");
        return false;
    }
    // The result is written only on success, so a refused box leaves the caller's variable as it
    // was.
    out = v;
    return true;
}

// A loss percentage, within the range a list keeps.
bool readLossPercent(QLineEdit* e, double& out)
{
    if (!readNumber(e, out))
        return false;
    // The range is tested on the value after rounding to float, the same rounding getSortRules
    // applies when it stores the percentage, so the number tested is the number kept.
    if (!CVor_SortRules::isLossPercent(double(float(out)))) {
        refuse(e, "损耗百分比须在 0 到 100 之间。");
        return false;
    }
    return true;
}

// The whole text must be an integer: "12" passes, while "12.5" and an empty box are reported and
// leave out unchanged.
bool readInt(QLineEdit* e, int& out)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox("请输入一个整数。", MB_ICONEXCLAMATION);
        e->setFocus();
        e->selectAll();
        return false;
    }
    out = v;
    return true;
}

} // namespace

// The texts are also the lookup keys: showRules finds a limit by comparing its DNtoString form
// with them, and getSortRules turns the chosen text back into a number. A new entry must therefore
// be spelled the way DNtoString spells it.
const QStringList& CVor_SLSetDlg::coilLimits()
{
    static const QStringList list = {QStringLiteral("6"),  QStringLiteral("6.5"), QStringLiteral("8"),
                                     QStringLiteral("8.2"), QStringLiteral("10"), QStringLiteral("12"),
                                     QStringLiteral("14"), QStringLiteral("16"),  QStringLiteral("18"),
                                     QStringLiteral("20"), QStringLiteral("22"),  QStringLiteral("25"),
                                     QStringLiteral("28"), QStringLiteral("32"),  QStringLiteral("36"),
                                     QStringLiteral("40"), QStringLiteral("50")};
    return list;
}

QWidget* CVor_SLSetDlg::make(QWidget* w, int id)
{
    w->setObjectName(ctl(id));
    return w;
}

// The controls are made first, the signals connected after that, and the class defaults loaded
// last, so the dialog is in a consistent state even before setSortRules is called.
CVor_SLSetDlg::CVor_SLSetDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("钢筋汇总设置"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    m_banner = new CVor_TextOnPictrue(this);
    make(m_banner, 4027);
    m_banner->setText("钢筋汇总设置");
    m_banner->setFontName("黑体");
    m_banner->setFontHeight(200);
    m_banner->setFixedHeight(60);
    outer->addWidget(m_banner);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    outer->addLayout(body);
    // The helpers make their controls as children of the dialog; the group box layouts they are
    // added to later take them over as children of the group.
    auto check = [this](const char* text, int id) {
        auto* b = new QCheckBox(Vor_ToQString(CString(text)), this);
        make(b, id);
        return b;
    };
    auto combo = [this](std::initializer_list<const char*> items, int id) {
        auto* c = new QComboBox(this);
        for (const char* i : items)
            c->addItem(Vor_ToQString(CString(i)));
        make(c, id);
        return c;
    };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setMaximumWidth(70);
        make(e, id);
        return e;
    };
    auto label = [this](const char* text) { return new QLabel(Vor_ToQString(CString(text)), this); };

    // Ordering.
    auto* order = new QGroupBox(QStringLiteral("钢筋规格排序"), this);
    auto* og = new QGridLayout(order);
    // The position of an item is the value stored in the rules: 0 is from large to small, 1 from
    // small to large. The items of this box and the next must keep their order, or saved rules
    // would change their meaning.
    m_sortDN = combo({"从大到小（50→6.5）", "从小到大（6.5→50）"}, 4005);
    m_sortLen = combo({"由长到短", "由短到长"}, 4034);
    og->addWidget(label("直径按"), 0, 0);
    og->addWidget(m_sortDN, 0, 1);
    og->addWidget(label("顺序排列"), 0, 2);
    og->addWidget(label("长度按"), 1, 0);
    og->addWidget(m_sortLen, 1, 1);
    og->addWidget(label("顺序排列"), 1, 2);
    body->addWidget(order);

    // Losses and the diameter classes.
    auto* loss = new QGroupBox(QStringLiteral("钢筋损耗及钢筋直径分类"), this);
    auto* lg = new QGridLayout(loss);
    m_lossBar = check("计算定尺长度（棒材）钢筋损耗", 4001);
    m_lossBarPercent = edit(4002);
    m_lossCoil = check("计算盘条（线材）钢筋损耗", 4006);
    m_lossCoilPercent = edit(4008);
    m_showLoss = check("在表格中显示损耗值", 4028);
    // Here too the index is the stored value: 0 adds the loss at the first named total, 1 at the
    // second.
    m_lossPlace = combo({"在[总计]时加入钢筋损耗值", "在[合计]时加入钢筋损耗值"}, 4011);
    m_coil = new QComboBox(this);
    make(m_coil, 4003);
    m_coil->addItems(coilLimits());
    m_coilShown = new QComboBox(this);
    make(m_coilShown, 4004);
    // This box is for display. It repeats the limit chosen in m_coil, because the same number ends
    // the coil class and begins the bar class.
    m_coilShown->setEnabled(false);
    lg->addWidget(m_lossBar, 0, 0);
    lg->addWidget(m_lossBarPercent, 0, 1);
    lg->addWidget(label("%"), 0, 2);
    lg->addWidget(m_lossCoil, 1, 0);
    lg->addWidget(m_lossCoilPercent, 1, 1);
    lg->addWidget(label("%"), 1, 2);
    lg->addWidget(m_showLoss, 2, 0);
    auto* place = new QHBoxLayout;
    place->addWidget(label("损耗值计入位置"));
    place->addWidget(m_lossPlace);
    lg->addLayout(place, 3, 0, 1, 3);
    auto* coil = new QHBoxLayout;
    coil->addWidget(label("钢筋直径d≤"));
    coil->addWidget(m_coil);
    coil->addWidget(label("mm（线材）"));
    coil->addWidget(label("钢筋直径d＞"));
    coil->addWidget(m_coilShown);
    coil->addWidget(label("mm（棒材）"));
    lg->addLayout(coil, 4, 0, 1, 3);
    body->addWidget(loss);

    // Subtotals.
    auto* totals = new QGroupBox(QStringLiteral("统计汇总选项"), this);
    auto* tg = new QGridLayout(totals);
    m_byEleType = check("对构件类型内钢筋进行统计", 4021);
    m_byDiameterClass = check("按钢筋直径进行分类统计（线材、棒材）", 4024);
    m_byGrade = check("按钢筋级别进行分类统计", 4007);
    m_totalPrice = check("自动计算钢筋总价", 4009);
    m_gu = check("箍筋", 4022);
    m_guai = check("弯曲钢筋（带拐）", 4025);
    m_zhi = check("直钢筋（直条）", 4026);
    tg->addWidget(m_byEleType, 0, 0);
    tg->addWidget(m_byDiameterClass, 0, 1);
    tg->addWidget(m_byGrade, 1, 0);
    tg->addWidget(m_totalPrice, 1, 1);
    tg->addWidget(label("按钢筋弯曲情况进行统计"), 2, 0, 1, 2);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_gu);
    kinds->addWidget(m_guai);
    kinds->addWidget(m_zhi);
    tg->addLayout(kinds, 3, 0, 1, 2);
    body->addWidget(totals);

    // The stirrup fee row.
    auto* fee = new QGroupBox(this);
    auto* fg = new QHBoxLayout(fee);
    m_stirrupFee = check("计算箍筋加工费", 4016);
    m_stirrupFeeEach = edit(4017);
    m_stirrupAuto = check("箍筋根数自动计算", 4018);
    m_stirrupCountLabel = label("箍筋总根数");
    make(m_stirrupCountLabel, 4020);
    m_stirrupCount = edit(4019);
    fg->addWidget(m_stirrupFee);
    fg->addWidget(m_stirrupFeeEach);
    fg->addWidget(label("元/根"));
    fg->addWidget(m_stirrupAuto);
    fg->addWidget(m_stirrupCountLabel);
    fg->addWidget(m_stirrupCount);
    fg->addStretch();
    body->addWidget(fee);

    // Middle connections of long bars.
    auto* mid = new QGroupBox(QStringLiteral("超长钢筋中间连接类型自动汇总"), this);
    auto* mg = new QVBoxLayout(mid);
    m_autoMid = check("超长自动添加中间连接", 4037);
    m_reverseSleeve = check("直螺纹连接数量大于1时，自动加1个反丝套筒", 4038);
    mg->addWidget(m_autoMid);
    mg->addWidget(m_reverseSleeve);
    body->addWidget(mid);

    auto* buttons = new QHBoxLayout;
    auto* price = new QPushButton(QStringLiteral("原材单价设置"), this);
    auto* save = new QPushButton(QStringLiteral("数据存为默认值"), this);
    auto* read = new QPushButton(QStringLiteral("读取默认值数据"), this);
    make(price, 4023);
    make(save, 4032);
    make(read, 4033);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // 1 and 2 are the values of IDOK and IDCANCEL in Windows dialogs.
    make(ok, 1);
    make(cancel, 2);
    ok->setDefault(true);
    buttons->addWidget(price);
    buttons->addWidget(save);
    buttons->addWidget(read);
    buttons->addStretch();
    buttons->addWidget(box);
    body->addLayout(buttons);

    connect(box, &QDialogButtonBox::accepted, this, &CVor_SLSetDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CVor_SLSetDlg::reject);
    connect(price, &QPushButton::clicked, this, &CVor_SLSetDlg::editRawMaterial);
    connect(save, &QPushButton::clicked, this, &CVor_SLSetDlg::saveDefaults);
    connect(read, &QPushButton::clicked, this, &CVor_SLSetDlg::loadDefaults);
    // Connected only now that the controls exist: filling an empty combo box selects its first
    // item and emits this signal, and coilChanged would then use m_coilShown before it was made.
    connect(m_coil, qOverload<int>(&QComboBox::currentIndexChanged), this, &CVor_SLSetDlg::coilChanged);
    // clicked comes from the user's action and not from setChecked, which is why showRules calls
    // stirrupRow itself.
    connect(m_stirrupFee, &QCheckBox::clicked, this, &CVor_SLSetDlg::stirrupRow);
    connect(m_stirrupAuto, &QCheckBox::clicked, this, &CVor_SLSetDlg::stirrupRow);

    setSortRules(CVor_SortRules());
}

// m_base is replaced here and nowhere else. It supplies the members without a control when the
// defaults are saved.
void CVor_SLSetDlg::setSortRules(const CVor_SortRules& rules)
{
    m_base = rules;
    showRules(rules);
}

// Fills the controls without touching m_base, so loadDefaults can use it as well. A choice outside
// a combo box's items is shown as no selection instead of being forced to a valid one.
void CVor_SLSetDlg::showRules(const CVor_SortRules& r)
{
    m_sortDN->setCurrentIndex(r.m_sortDN <= 1 ? int(r.m_sortDN) : -1);
    m_sortLen->setCurrentIndex(r.hasLengthOrder() ? int(r.m_sortLen) : -1);
    m_lossBar->setChecked(r.m_lossBar != 0);
    m_lossBarPercent->setText(floatText(float(r.m_lossBarPercent)));
    m_lossCoil->setChecked(r.m_lossCoil != 0);
    m_lossCoilPercent->setText(floatText(float(r.m_lossCoilPercent)));
    m_showLoss->setChecked(r.m_showLoss != 0);
    m_lossPlace->setCurrentIndex(r.m_lossPlace == 0 || r.m_lossPlace == 1 ? r.m_lossPlace : -1);
    m_byEleType->setChecked(r.m_byEleType != 0);
    m_byDiameterClass->setChecked(r.m_byDiameterClass != 0);
    m_byGrade->setChecked(r.m_byGrade != 0);
    m_totalPrice->setChecked(r.m_totalPrice != 0);
    m_gu->setChecked(r.isStateGu() != 0);
    m_guai->setChecked(r.isStateGuai() != 0);
    m_zhi->setChecked(r.isStateZhi() != 0);
    m_stirrupFee->setChecked(r.m_stirrupFee != 0);
    m_stirrupFeeEach->setText(floatText(r.m_stirrupFeeEach));
    m_stirrupAuto->setChecked(r.m_stirrupAutoCount != 0);
    m_stirrupCount->setText(QString::number(r.m_stirrupCount));
    m_autoMid->setChecked(r.m_autoMidConnect != 0);
    m_reverseSleeve->setChecked(r.m_reverseSleeve != 0);

    // The limit is selected by its text, so 6 selects "6" and not "6.5"; a limit the list does not
    // hold selects nothing and is kept as it is.
    m_coilLoaded = r.m_coilMaxDN;
    const QString text = Vor_ToQString(DNtoString(r.m_coilMaxDN));
    // The signal would not come at all when the index stays the same, so the display box is filled
    // directly below in either case and coilChanged is kept out of it.
    m_coil->blockSignals(true);
    m_coil->setCurrentIndex(coilLimits().indexOf(text));
    m_coil->blockSignals(false);
    m_coilShown->clear();
    m_coilShown->addItem(m_coil->currentIndex() >= 0 ? text : QString());
    stirrupRow();
}

// The four number boxes are read into locals before the first write to r, so a refusal leaves r
// unchanged. The conditions stop at the first bad box, and the user gets one message at a time.
bool CVor_SLSetDlg::getSortRules(CVor_SortRules& r)
{
    double barPercent = 0, coilPercent = 0, feeEach = 0;
    int count = 0;
    if (!readLossPercent(m_lossBarPercent, barPercent) || !readLossPercent(m_lossCoilPercent, coilPercent) ||
        !readNumber(m_stirrupFeeEach, feeEach) || !readInt(m_stirrupCount, count))
        return false;
    r.m_sortDN = unsigned(m_sortDN->currentIndex());
    r.m_sortLen = unsigned(m_sortLen->currentIndex());
    r.m_lossBar = m_lossBar->isChecked() ? 1 : 0;
    // The member is a double but gets float precision: an entry of 0.1 is stored as about
    // 0.10000000149, which floatText shows as 0.1 again.
    r.m_lossBarPercent = double(float(barPercent));
    r.m_lossCoil = m_lossCoil->isChecked() ? 1 : 0;
    r.m_lossCoilPercent = double(float(coilPercent));
    r.m_showLoss = m_showLoss->isChecked() ? 1 : 0;
    r.m_lossPlace = m_lossPlace->currentIndex();
    r.m_byEleType = m_byEleType->isChecked() ? 1 : 0;
    r.m_byDiameterClass = m_byDiameterClass->isChecked() ? 1 : 0;
    r.m_byGrade = m_byGrade->isChecked() ? 1 : 0;
    r.m_totalPrice = m_totalPrice->isChecked() ? 1 : 0;
    r.setStateGu(m_gu->isChecked() ? 1 : 0);
    r.setStateGuai(m_guai->isChecked() ? 1 : 0);
    r.setStateZhi(m_zhi->isChecked() ? 1 : 0);
    r.m_stirrupFee = m_stirrupFee->isChecked() ? 1 : 0;
    r.m_stirrupFeeEach = float(feeEach);
    r.m_stirrupAutoCount = m_stirrupAuto->isChecked() ? 1 : 0;
    r.m_stirrupCount = count;
    r.m_autoMidConnect = m_autoMid->isChecked() ? 1 : 0;
    r.m_reverseSleeve = m_reverseSleeve->isChecked() ? 1 : 0;
    // The selected text is the value, so "6.5" is stored as 6.5. Without a selection the limit
    // found by showRules goes back untouched.
    r.m_coilMaxDN = m_coil->currentIndex() >= 0 ? float(Vor_atof(Vor_FromQString(m_coil->currentText()).GetString()))
                                                : m_coilLoaded;
    return true;
}

// The rules are read into a copy that is thrown away; this is purely a test. When a box is refused
// the dialog stays open with the focus on that box.
void CVor_SLSetDlg::accept()
{
    CVor_SortRules check(m_base);
    if (!getSortRules(check))
        return;
    QDialog::accept();
}

// Runs when the user picks another limit and renews the single entry of the display box.
void CVor_SLSetDlg::coilChanged()
{
    m_coilShown->clear();
    m_coilShown->addItem(m_coil->currentText());
}

// Without the fee, the automatic box, the count and its label are hidden. With the fee and
// automatic counting only the automatic box shows; with the fee and no automatic counting the
// count and its label appear as well. A hidden count is still read by getSortRules, so its text
// must remain a number.
void CVor_SLSetDlg::stirrupRow()
{
    const bool fee = m_stirrupFee->isChecked();
    m_stirrupAuto->setVisible(fee);
    const bool count = fee && !m_stirrupAuto->isChecked();
    m_stirrupCount->setVisible(count);
    m_stirrupCountLabel->setVisible(count);
}

// Writes the values now in the controls to the defaults file at once. Cancelling the dialog
// afterwards does not take that back, and a refused number box means nothing is written.
void CVor_SLSetDlg::saveDefaults()
{
    // The members the dialog does not show keep the table's values (class defaults would switch
    // merging off in every new list).
    CVor_SortRules rules(m_base);
    if (!getSortRules(rules))
        return;
    rules.saveFile(Vor_SortRulesFile());
}

// Goes through showRules rather than setSortRules on purpose of scope: m_base stays the table's
// own, so members without a control are not replaced by those of the defaults file.
void CVor_SLSetDlg::loadDefaults()
{
    CVor_SortRules rules;
    rules.readFromFile(Vor_SortRulesFile());
    showRules(rules);
    m_lossBarPercent->setVisible(m_lossBar->isChecked());
    m_lossCoil->setVisible(m_lossBar->isChecked());
}

// Does nothing until setTable has supplied a table.
void CVor_SLSetDlg::editRawMaterial()
{
    if (m_table)
        Vor_RunYuanCaiDialog(m_table, this);
}
