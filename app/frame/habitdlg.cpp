/*
 * Lets the user edit the stored habit settings in a dialog. The constructor loads them into m_v,
 * builds the controls, enters them by number in m_controls and then fills them through
 * OnInitDialog() and writeControls(). While the dialog is open, a change of the rounding-down
 * digit or of the copy-nothing box passes through m_v and back into the controls. accept() reads
 * the controls once more and stores the values; cancelling stores nothing. A control has to be in
 * m_controls before control() can find it, so the building must come before the first write.
 */
#include "habitdlg.h"

#include "SetrixInfo.h"
#include "SetrixWidgets.h"
#include "afxwin.h"
#include "codec.h"
#include "hook.h"
#include "prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The copy boxes in the order of Values::copy, with their ids, captions and mask bits.
struct CopyBox
{
    int id;
    const char16_t* caption;
    int bit;
};
// Index i means the same box here, in m_v.copy and in kRetick, so the three have to stay in step.
// The bits are distinct powers of two, which lets copyMask() simply add them.
const CopyBox kCopyBoxes[8] = {{1029, u"编号", 1},   {1057, u"规格", 2},         {1030, u"间距", 4},
                               {1032, u"安装起点", 8}, {1033, u"钢筋形状", 16},     {1034, u"钢筋尺寸变量", 32},
                               {1035, u"根数", 64},   {1036, u"备注", 128}};
// The boxes that unticking "不复制任何内容" ticks again (all but the spacing and the dimensions).
const bool kRetick[8] = {true, true, false, true, true, false, true, true};

// The position in this list is the number stored for a wheel setting, so reordering the texts
// would change what stored settings mean.
const char16_t* const kWheelActions[3] = {u"滚动表格", u"放大表格", u"前后翻页"};

// A whole number as the framework's data exchange reads it (spaces around it allowed).
bool parseInt(const QString& text, int& out)
{
    // An empty text, "12a" or a number too large for an int fails, and out then keeps its old
    // value; callers can therefore pass a field of m_v directly.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

void integerMessage()
{
    AfxMessageBox("请输入一个整数。", MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

CVor_Custom1Dlg::CVor_Custom1Dlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用户习惯定制"));

    // The stored habits, in the order the settings library is asked.
    m_v.roundUp = Info_UserCustomGenshuJinwei();
    // Only the rounding-up digit is stored, and the other is derived from it: a stored 5 shows as
    // 4 and 5.
    m_v.roundDown = m_v.roundUp - 1;
    m_v.selectMode = Info_GetUserCustomSteelSelectMode();
    for (int i : {0, 2, 3, 4, 5, 6, 7})
        m_v.copy[i] = Info_UserCustomContentIsClude(kCopyBoxes[i].bit);
    // The same query with 0 in place of a bit answers for the copy-nothing box, matching the 0
    // that copyMask() gives for it.
    m_v.copyNothing = Info_UserCustomContentIsClude(0);
    m_v.copy[1] = Info_UserCustomContentIsClude(kCopyBoxes[1].bit);
    m_v.eleNum = Info_UserCustomGetEleNum();
    m_v.editMode = Info_GetUserCustomTableEditMode();
    m_v.midStat = Info_UserCustomMidConnectStat();
    m_v.midStyle = Info_UserCustomMidConectStyle();
    m_v.stockLength = Info_UserCustomMidConnectDingchi();
    m_v.gradeMode = Info_UserCustomGetGradeMode() != 0 ? 1 : 0;
    m_v.wheel = Info_UserCustomGunLun();
    m_v.shiftWheel = Info_UserCustomShiftGunLun();
    m_v.ctrlWheel = Info_UserCustomCtrlGunLun();
    m_v.showStep = Info_UserCustomShowDingChi();
    m_v.recordType = Info_UserCustomSteelRecordType();
    m_v.groupShow = Info_UserCustomSteelGroupShow();

    auto* lay = new QVBoxLayout(this);
    auto* header = new CVor_TextOnPictrue(this);
    header->setObjectName(QStringLiteral("ctl1038"));
    header->setText("用户操作习惯设定");
    header->setFontName("黑体");
    header->setFontHeight(160);
    header->setFixedHeight(48);
    lay->addWidget(header);
    m_controls[1038] = header;

    // Names the control after its number, enters it in m_controls and hands it back, so a call can
    // sit inside addWidget().
    auto keep = [this](int id, QWidget* w) {
        w->setObjectName(QStringLiteral("ctl%1").arg(id));
        m_controls[id] = w;
        return w;
    };
    // In each use the first id stands for the value 0 and the second for 1; readControls() tests
    // only the second button of a pair and relies on this order.
    auto radioGroup = [&](const QString& title, int id1, const QString& t1, int id2, const QString& t2) {
        auto* box = new QGroupBox(title, this);
        auto* row = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (auto [id, text] : {std::pair<int, QString>{id1, t1}, {id2, t2}}) {
            auto* b = new QRadioButton(text, box);
            group->addButton(b);
            row->addWidget(keep(id, b));
        }
        row->addStretch();
        return box;
    };

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    lay->addLayout(columns);

    left->addWidget(radioGroup(QStringLiteral("钢筋快速选择对话框"), 1024, QStringLiteral("应用大视窗"), 1025,
                               QStringLiteral("应用小视窗")));
    left->addWidget(radioGroup(QStringLiteral("表格编辑模式"), 1026, QStringLiteral("带历史记录编辑框"), 1027,
                               QStringLiteral("原位编辑框")));

    auto* copyBox = new QGroupBox(QStringLiteral("添加/插入钢筋行时自动复制已有行选项"), this);
    auto* copyGrid = new QGridLayout(copyBox);
    for (int i = 0; i < 8; ++i) {
        auto* c = new QCheckBox(QString::fromUtf16(kCopyBoxes[i].caption), copyBox);
        // Four boxes to a row: index 5 lands in row 1, column 1. The copy-nothing box takes row 2
        // across all four columns.
        copyGrid->addWidget(keep(kCopyBoxes[i].id, c), i / 4, i % 4);
    }
    auto* nothing = new QCheckBox(QStringLiteral("不复制任何内容"), copyBox);
    copyGrid->addWidget(keep(1037, nothing), 2, 0, 1, 4);
    // clicked comes only from the user, not from setChecked(), so writeControls() can set this box
    // without clearing or ticking the others.
    connect(nothing, &QCheckBox::clicked, this, [this] { onCopyNothingClicked(); });
    left->addWidget(copyBox);

    left->addWidget(radioGroup(QStringLiteral("添加/插入钢筋行时钢筋取默认级别"), 1055,
                               QStringLiteral("从钢筋规格表里取默认值作为默认级别"), 1056,
                               QStringLiteral("取上一行钢筋作为默认级别")));
    // radioGroup() sets its buttons side by side; these two long captions are stacked instead. The
    // cast depends on radioGroup() giving the group box, which is the button's parent, a
    // QHBoxLayout.
    static_cast<QHBoxLayout*>(m_controls[1055]->parentWidget()->layout())->setDirection(QBoxLayout::TopToBottom);

    auto* members = new QGroupBox(QStringLiteral("新建构件行默认件数"), this);
    auto* membersRow = new QHBoxLayout(members);
    m_eleNum = new QLineEdit(members);
    m_eleNum->setMaximumWidth(80);
    membersRow->addWidget(keep(1058, m_eleNum));
    membersRow->addWidget(new QLabel(QStringLiteral("件"), members));
    membersRow->addStretch();
    left->addWidget(members);
    left->addStretch();

    auto* mid = new QGroupBox(this);
    auto* midGrid = new QGridLayout(mid);
    auto* midStat = new QCheckBox(QStringLiteral("钢筋超过定尺自动统计中间连接"), mid);
    midGrid->addWidget(keep(1062, midStat), 0, 0, 1, 3);
    midGrid->addWidget(new QLabel(QStringLiteral("连接方式"), mid), 1, 0);
    m_connect = new QComboBox(mid);
    midGrid->addWidget(keep(1063, m_connect), 1, 1, 1, 2);
    midGrid->addWidget(new QLabel(QStringLiteral("定尺长度"), mid), 2, 0);
    m_stock = new QLineEdit(mid);
    midGrid->addWidget(keep(1067, m_stock), 2, 1);
    midGrid->addWidget(new QLabel(QStringLiteral("mm"), mid), 2, 2);
    right->addWidget(mid);

    auto* rounding = new QGroupBox(QStringLiteral("根数小数点舍入设置"), this);
    auto* roundRow = new QHBoxLayout(rounding);
    m_roundDown = new QLineEdit(rounding);
    m_roundDown->setMaximumWidth(40);
    m_roundUp = new QLineEdit(rounding);
    m_roundUp->setMaximumWidth(40);
    // This digit follows from the one to its left, so the user cannot type it.
    m_roundUp->setReadOnly(true);
    roundRow->addWidget(keep(1070, m_roundDown));
    roundRow->addWidget(new QLabel(QStringLiteral("舍"), rounding));
    roundRow->addWidget(keep(1071, m_roundUp));
    roundRow->addWidget(new QLabel(QStringLiteral("入"), rounding));
    roundRow->addStretch();
    // textChanged also fires when the program sets the text. Without the m_writing test,
    // writeControls() would start onRoundDownChanged() again from inside itself.
    connect(m_roundDown, &QLineEdit::textChanged, this, [this] {
        if (!m_writing)
            onRoundDownChanged();
    });
    right->addWidget(rounding);

    right->addWidget(radioGroup(QStringLiteral("缩尺钢筋步长尺寸显示"), 1073, QStringLiteral("不显示"), 1074,
                                QStringLiteral("显示")));

    auto* wheels = new QGroupBox(this);
    auto* wheelGrid = new QGridLayout(wheels);
    const std::pair<int, const char16_t*> wheelRows[3] = {{1075, u"单独滚轮"}, {1076, u"SHIFT+滚轮"}, {1077, u"CTRL + 滚轮"}};
    for (int r = 0; r < 3; ++r) {
        wheelGrid->addWidget(new QLabel(QString::fromUtf16(wheelRows[r].second), wheels), r, 0);
        auto* combo = new QComboBox(wheels);
        for (const char16_t* a : kWheelActions)
            combo->addItem(QString::fromUtf16(a));
        wheelGrid->addWidget(keep(wheelRows[r].first, combo), r, 1);
    }
    right->addWidget(wheels);

    right->addWidget(radioGroup(QStringLiteral("用户钢筋大样保存位置"), 1080, QStringLiteral("随表格保存"), 1081,
                                QStringLiteral("不随表格保存")));
    right->addWidget(radioGroup(QStringLiteral("钢筋组断料长度显示形式"), 1082, QStringLiteral("总长度"), 1083,
                                QStringLiteral("段长度1/段长度2")));
    right->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so this connection reaches the override below, which checks and stores
    // the values before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    OnInitDialog();
}

int CVor_Custom1Dlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QWidget* CVor_Custom1Dlg::control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CVor_Custom1Dlg::OnInitDialog()
{
    // Styles are added from 0 upwards without gaps, so the index in the box is the style number
    // itself and needs no translation when it is read or stored.
    for (int style = 0; style <= 8; ++style)
        m_connect->addItem(Vor_ToQString(armix_getConnectString(style)));
    m_v.midStyle = Info_UserCustomMidConectStyle();
    writeControls();
}

namespace {
bool checked(QWidget* w)
{
    // qobject_cast gives null for a null pointer or another kind of widget, so an id that
    // control() does not find reads as not ticked.
    auto* b = qobject_cast<QAbstractButton*>(w);
    return b && b->isChecked();
}

void setChecked(QWidget* w, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(on);
}

int comboIndex(QWidget* w)
{
    auto* c = qobject_cast<QComboBox*>(w);
    return c ? c->currentIndex() : -1;
}

void setComboIndex(QWidget* w, int index)
{
    // An index outside the list clears the selection: with three entries, a stored 3 gives -1, and
    // comboIndex() then reads back -1.
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}
} // namespace

// Copies the controls into m_v from top to bottom and stops with a message at the first number
// that does not parse or is out of range. On false, the fields before that point already hold the
// new values and the later ones the old, so a caller must not treat m_v as complete.
bool CVor_Custom1Dlg::readControls()
{
    m_v.selectMode = checked(control(1025)) ? 1 : 0;
    m_v.editMode = checked(control(1027)) ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        m_v.copy[i] = checked(control(kCopyBoxes[i].id)) ? 1 : 0;
    m_v.copyNothing = checked(control(1037)) ? 1 : 0;
    m_v.gradeMode = checked(control(1056)) ? 1 : 0;
    if (!parseInt(m_eleNum->text(), m_v.eleNum)) {
        integerMessage();
        m_eleNum->setFocus();
        return false;
    }
    m_v.midStat = checked(control(1062)) ? 1 : 0;
    m_v.midStyle = comboIndex(m_connect);
    if (!parseInt(m_stock->text(), m_v.stockLength)) {
        integerMessage();
        m_stock->setFocus();
        return false;
    }
    // Read into a local first, so m_v.roundDown changes only once the digit is known to lie
    // between 1 and 9.
    int down = 0;
    if (!parseInt(m_roundDown->text(), down)) {
        integerMessage();
        return false;
    }
    if (down < 1 || down > 9) {
        AfxMessageBox("请输入一个介于 1 和 9 之间的整数。", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_v.roundDown = down;
    // The result is not needed, since a text that does not parse leaves the old digit in place.
    // onRoundDownChanged() overwrites this value with the newly derived one.
    parseInt(m_roundUp->text(), m_v.roundUp);
    m_v.showStep = checked(control(1074)) ? 1 : 0;
    m_v.wheel = comboIndex(control(1075));
    m_v.shiftWheel = comboIndex(control(1076));
    m_v.ctrlWheel = comboIndex(control(1077));
    m_v.recordType = checked(control(1081)) ? 1 : 0;
    m_v.groupShow = checked(control(1083)) ? 1 : 0;
    return true;
}

void CVor_Custom1Dlg::writeControls()
{
    // Held until the last control is set, so that the text change of the rounding-down box is not
    // taken for typing.
    m_writing = true;
    // Ticking one button of an exclusive pair unticks the other, so only the chosen one has to be
    // set.
    setChecked(control(m_v.selectMode ? 1025 : 1024), true);
    setChecked(control(m_v.editMode ? 1027 : 1026), true);
    for (int i = 0; i < 8; ++i)
        setChecked(control(kCopyBoxes[i].id), m_v.copy[i] != 0);
    setChecked(control(1037), m_v.copyNothing != 0);
    setChecked(control(m_v.gradeMode ? 1056 : 1055), true);
    m_eleNum->setText(QString::number(m_v.eleNum));
    setChecked(control(1062), m_v.midStat != 0);
    setComboIndex(m_connect, m_v.midStyle);
    m_stock->setText(QString::number(m_v.stockLength));
    m_roundDown->setText(QString::number(m_v.roundDown));
    m_roundUp->setText(QString::number(m_v.roundUp));
    setChecked(control(m_v.showStep ? 1074 : 1073), true);
    setComboIndex(control(1075), m_v.wheel);
    setComboIndex(control(1076), m_v.shiftWheel);
    setComboIndex(control(1077), m_v.ctrlWheel);
    setChecked(control(m_v.recordType ? 1081 : 1080), true);
    setChecked(control(m_v.groupShow ? 1083 : 1082), true);
    m_writing = false;
}

// Runs on each change of the rounding-down text. Typing 6 gives 6 and 7; an empty box or 0 brings
// a message and the previous digit returns. The whole dialog is read first because writeControls()
// sets every control from m_v, and edits made elsewhere but not yet read would be lost.
void CVor_Custom1Dlg::onRoundDownChanged()
{
    const int before = m_v.roundDown;
    if (readControls())
        m_v.roundUp = m_v.roundDown + 1;
    else
        m_v.roundDown = before;
    // Writing every value back keeps the cursor where the user types.
    const int cursor = m_roundDown->cursorPosition();
    writeControls();
    // setText() moves the cursor to the end, and the restored text can be shorter than what was
    // typed. With 1 in the box, typing 2 after it makes "12", which is refused; the cursor was at
    // 2 and is limited to 1, the length of the restored "1".
    m_roundDown->setCursorPosition(std::min(cursor, int(m_roundDown->text().size())));
}

void CVor_Custom1Dlg::onCopyNothingClicked()
{
    // The present ticks are read first, so that when the box is unticked, those not forced by
    // kRetick stay as the user left them.
    for (int i = 0; i < 8; ++i)
        m_v.copy[i] = checked(control(kCopyBoxes[i].id)) ? 1 : 0;
    m_v.copyNothing = checked(control(1037)) ? 1 : 0;
    for (int i = 0; i < 8; ++i) {
        // Ticking clears all eight. Unticking straight afterwards sets six of them again, a mask
        // of 1 + 2 + 8 + 16 + 64 + 128 = 219.
        if (m_v.copyNothing)
            m_v.copy[i] = 0;
        else if (kRetick[i])
            m_v.copy[i] = 1;
    }
    for (int i = 0; i < 8; ++i)
        setChecked(control(kCopyBoxes[i].id), m_v.copy[i] != 0);
}

int CVor_Custom1Dlg::copyMask() const
{
    // The copy-nothing box wins even if single boxes are ticked as well. Otherwise the bits are
    // added: the first and third boxes alone give 1 + 4 = 5.
    if (m_v.copyNothing)
        return 0;
    int mask = 0;
    for (int i = 0; i < 8; ++i)
        if (m_v.copy[i])
            mask += kCopyBoxes[i].bit;
    return mask;
}

void CVor_Custom1Dlg::accept()
{
    // Returning without the base call keeps the dialog open after the message, and nothing has
    // been stored yet.
    if (!readControls())
        return;
    Info_SetUserCustomSteelSelectMode(m_v.selectMode);
    // The eight copy boxes and the copy-nothing box are stored together as this one number.
    Info_UserCustomSetContent(copyMask());
    Info_UserCustomSetGradeMode(m_v.gradeMode);
    Info_UserCustomSetEleNum(m_v.eleNum);
    Info_UserCustomSetMidConnectDingChi(m_v.stockLength);
    Info_UserCustomSetMidConnectStyle(m_v.midStyle);
    Info_UserCustomSetMidConnectStat(m_v.midStat);
    // The rounding-down digit is not stored; the constructor works it out again as one less.
    Info_UserCustomSetGenshuJinwei(m_v.roundUp);
    Info_UserCustomSetShowDingChi(m_v.showStep);
    Info_UserCustomSetGunLun(m_v.wheel);
    Info_UserCustomSetShiftGunLun(m_v.shiftWheel);
    Info_UserCustomSetCtrlGunLun(m_v.ctrlWheel);
    Info_SetUserCustomTableEditMode(m_v.editMode);
    Info_UserCustomSetSteelRecordType(m_v.recordType);
    Info_UserCustomSetSteelGroupShow(m_v.groupShow);
    // Closes the dialog with the accepted result, which DoModal() turns into IDOK.
    QDialog::accept();
}
