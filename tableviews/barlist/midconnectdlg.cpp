/*
 * Builds the batch splice dialog in code, moves its values between controls and members, and hands
 * them over as one batch record. Vor_RunMidConnectBatchDlg runs it modally: the constructor lays
 * out the controls, the first showEvent fills them through OnInitDialog, OnOK reads them back and
 * batch() copies the result out. The members are the state in between, and the meaning of m_value
 * depends on m_countMode, so the two have to change together. A change of the count mode goes
 * through countModeChanged, which reads the other controls leniently before it redraws them.
 */
#include "midconnectdlg.h"

#include "SetrixInfo.h"
#include "SetrixWidgets.h"
#include "codec.h"
#include "hook.h"
#include "prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The object name carries the numeric control id, 4041 giving "c4041", so a control can be found
// by its id.
QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// Blanks around the number are accepted; empty text, "12.5" or a number too large for int fails.
// On failure the user gets a message with the box focused and selected, and out keeps its old
// value.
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

// value becomes the button's id in the group, which checkedId() later returns and UpdateData
// stores as the scope; id goes into the object name alone.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, int id, int value, const char16_t* text)
{
    auto* b = new QRadioButton(QString::fromUtf16(text), parent);
    b->setObjectName(ctl(id));
    group->addButton(b, value);
    return b;
}

QLineEdit* edit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(ctl(id));
    e->setMaximumWidth(70);
    return e;
}

} // namespace

// Style, automatic count and stock length start from the user's settings, the other values from
// their defaults in the class. The stock length in m_value fits the starting count mode 0.
CVor_MidConnectBatchDlg::CVor_MidConnectBatchDlg(QWidget* parent)
    : QDialog(parent)
    , m_style(Info_UserCustomMidConectStyle())
    , m_autoCount(Info_UserCustomMidConnectStat())
    , m_value(Info_UserCustomMidConnectDingchi())
{
    setWindowTitle(QStringLiteral("超长钢筋中间连接编辑"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    // The window follows the size its contents ask for and can't be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_banner = new CVor_TextOnPictrue(this);
    m_banner->setObjectName(ctl(4039));
    m_banner->setText("超长钢筋中间连接属性批量修改");
    m_banner->setFontName("黑体");
    m_banner->setFontHeight(200);
    m_banner->setTextColor(0xE3E3E3);
    m_banner->setFixedHeight(60);
    {
        // Wide enough for the whole caption.
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPointSizeF(20);
        f.setBold(true);
        m_banner->setMinimumWidth(QFontMetrics(f).horizontalAdvance(Vor_ToQString(m_banner->text())) + 40);
    }
    outer->addWidget(m_banner);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    outer->addLayout(body);

    auto* dnBox = new QGroupBox(QStringLiteral("钢筋直径"), this);
    auto* dnRow = new QHBoxLayout(dnBox);
    m_dnGroup = new QButtonGroup(this);
    dnRow->addWidget(radio(dnBox, m_dnGroup, 4041, 0, u"全部"));
    dnRow->addWidget(radio(dnBox, m_dnGroup, 4042, 1, u"范围:"));
    m_dnMinEdit = edit(dnBox, 4043);
    m_dnMaxEdit = edit(dnBox, 4044);
    dnRow->addWidget(m_dnMinEdit);
    dnRow->addWidget(new QLabel(QStringLiteral("～"), dnBox));
    dnRow->addWidget(m_dnMaxEdit);
    dnRow->addWidget(new QLabel(QStringLiteral("mm"), dnBox));
    dnRow->addStretch();
    body->addWidget(dnBox);

    auto* pageBox = new QGroupBox(QStringLiteral("修改范围"), this);
    auto* pageRow = new QHBoxLayout(pageBox);
    m_pageGroup = new QButtonGroup(this);
    pageRow->addWidget(radio(pageBox, m_pageGroup, 4046, 0, u"当前页"));
    pageRow->addWidget(radio(pageBox, m_pageGroup, 4047, 1, u"整表"));
    pageRow->addWidget(radio(pageBox, m_pageGroup, 4048, 2, u"指定页"));
    m_fromEdit = edit(pageBox, 4049);
    m_toEdit = edit(pageBox, 4050);
    pageRow->addWidget(m_fromEdit);
    pageRow->addWidget(new QLabel(QStringLiteral("～"), pageBox));
    pageRow->addWidget(m_toEdit);
    pageRow->addStretch();
    body->addWidget(pageBox);

    auto* spliceBox = new QGroupBox(QStringLiteral("中间连接"), this);
    auto* grid = new QGridLayout(spliceBox);
    m_styleBox = new QComboBox(spliceBox);
    m_styleBox->setObjectName(ctl(4045));
    m_autoCheck = new QCheckBox(QStringLiteral("超过定尺长度是否自动统计中间连接"), spliceBox);
    m_autoCheck->setObjectName(ctl(4051));
    m_modeBox = new QComboBox(spliceBox);
    m_modeBox->setObjectName(ctl(4052));
    // The order of the two entries is the encoding of m_countMode: index 0 calculates by stock
    // length, index 1 takes a typed count. Reordering them would swap the branches in
    // setValueForMode and OnOK.
    m_modeBox->addItem(QStringLiteral("按定尺长度自动计算"));
    m_modeBox->addItem(QStringLiteral("人工填写"));
    m_valueLabel = new QLabel(spliceBox);
    m_valueLabel->setObjectName(ctl(4054));
    m_valueEdit = edit(spliceBox, 4053);
    grid->addWidget(new QLabel(QStringLiteral("连接方式"), spliceBox), 0, 0);
    grid->addWidget(m_styleBox, 0, 1);
    grid->addWidget(m_autoCheck, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("连接数量计算方式"), spliceBox), 2, 0);
    grid->addWidget(m_modeBox, 2, 1);
    grid->addWidget(m_valueLabel, 3, 0);
    grid->addWidget(m_valueEdit, 3, 1);
    body->addWidget(spliceBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ctl(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ctl(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &CVor_MidConnectBatchDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    body->addWidget(buttons);

    // Connected after the entries are added: the first addItem moves the index from -1 to 0 and
    // would run countModeChanged while the style list is still empty, replacing the style from the
    // settings with -1.
    connect(m_modeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { countModeChanged(); });
}

void CVor_MidConnectBatchDlg::showEvent(QShowEvent* e)
{
    // A dialog can be shown more than once; the flag keeps a later show from resetting the values.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(e);
}

// Replaces m_value on each call, so a number typed under one mode never carries over to the other,
// where it would have a different unit: 9000 mm would become 9000 splices.
void CVor_MidConnectBatchDlg::setValueForMode()
{
    if (m_countMode == 0) {
        m_valueLabel->setText(QStringLiteral("定尺长度(mm)"));
        m_value = Info_UserCustomMidConnectDingchi();
    } else {
        m_valueLabel->setText(QStringLiteral("人工输入(个)"));
        m_value = 1;
    }
}

void CVor_MidConnectBatchDlg::OnInitDialog()
{
    setValueForMode();
    // Cleared first so that a second call doesn't list the styles twice. The list must be full
    // before UpdateData(false) selects an entry in it.
    m_styleBox->clear();
    // The entry index equals the style number, 0 to 8, which is why m_style can be read straight
    // from currentIndex().
    for (int i = 0; i <= 8; ++i)
        m_styleBox->addItem(Vor_ToQString(armix_getConnectString(i)));
    UpdateData(false);
}

// Reads the controls without messages, unlike UpdateData(true), because the user may be halfway
// through typing when the mode changes. An emptied minimum diameter, for instance, returns to the
// last good number. The count field isn't read, as setValueForMode replaces it.
void CVor_MidConnectBatchDlg::countModeChanged()
{
    // The other values keep what the user typed; a number box that holds no number keeps its value.
    m_dnScope = m_dnGroup->checkedId() >= 0 ? m_dnGroup->checkedId() : m_dnScope;
    m_pageScope = m_pageGroup->checkedId() >= 0 ? m_pageGroup->checkedId() : m_pageScope;
    bool ok = false;
    for (auto [e, v] : {std::pair<QLineEdit*, int*>{m_dnMinEdit, &m_dnMin}, {m_dnMaxEdit, &m_dnMax},
                        {m_fromEdit, &m_pageFrom}, {m_toEdit, &m_pageTo}}) {
        const int n = e->text().trimmed().toInt(&ok);
        if (ok)
            *v = n;
    }
    m_style = m_styleBox->currentIndex();
    m_autoCount = m_autoCheck->isChecked() ? 1 : 0;
    m_countMode = m_modeBox->currentIndex();
    setValueForMode();
    UpdateData(false);
}

// When saving, the five numbers are parsed into locals before a member changes, so a bad box
// leaves the members as they were. The checks stop at the first bad box, giving one message. The
// other direction always succeeds.
bool CVor_MidConnectBatchDlg::UpdateData(bool save)
{
    if (save) {
        int dnMin = 0, dnMax = 0, from = 0, to = 0, value = 0;
        if (!readInt(m_dnMinEdit, dnMin) || !readInt(m_dnMaxEdit, dnMax) || !readInt(m_fromEdit, from) ||
            !readInt(m_toEdit, to) || !readInt(m_valueEdit, value))
            return false;
        m_dnMin = dnMin;
        m_dnMax = dnMax;
        m_pageFrom = from;
        m_pageTo = to;
        m_value = value;
        m_dnScope = m_dnGroup->checkedId() >= 0 ? m_dnGroup->checkedId() : m_dnScope;
        m_pageScope = m_pageGroup->checkedId() >= 0 ? m_pageGroup->checkedId() : m_pageScope;
        m_style = m_styleBox->currentIndex();
        m_autoCount = m_autoCheck->isChecked() ? 1 : 0;
        m_countMode = m_modeBox->currentIndex();
        return true;
    }
    // button() gives null for an id outside the group; the selection then stays as it is.
    if (QAbstractButton* b = m_dnGroup->button(m_dnScope))
        b->setChecked(true);
    if (QAbstractButton* b = m_pageGroup->button(m_pageScope))
        b->setChecked(true);
    m_dnMinEdit->setText(QString::number(m_dnMin));
    m_dnMaxEdit->setText(QString::number(m_dnMax));
    m_fromEdit->setText(QString::number(m_pageFrom));
    m_toEdit->setText(QString::number(m_pageTo));
    m_styleBox->setCurrentIndex(m_style >= 0 && m_style <= 8 ? m_style : 0);
    m_autoCheck->setChecked(m_autoCount != 0);
    // Setting the index would otherwise signal a change and run countModeChanged, which would
    // replace m_value just before it is shown.
    m_modeBox->blockSignals(true);
    m_modeBox->setCurrentIndex(m_countMode);
    m_modeBox->blockSignals(false);
    m_valueEdit->setText(QString::number(m_value));
    return true;
}

void CVor_MidConnectBatchDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_connect.m_state = m_autoCount;
    m_connect.m_style = m_style;
    // Only the field of the chosen mode is written. Mode 1 with 3 gives m_autoCal 0 and
    // m_numString "3"; mode 0 with 9000 gives m_autoCal 1 and m_dingChi 9000.
    if (m_countMode == 1) {
        m_connect.m_autoCal = 0;
        m_connect.m_numString.Format("%d", m_value);
    } else {
        m_connect.m_dingChi = m_value;
        m_connect.m_autoCal = 1;
    }
    // Not accept(): that is overridden to call OnOK and would recurse without end.
    done(QDialog::Accepted);
}

// Meaningful after OnOK has succeeded, since m_connect is filled there and nowhere else.
CVor_MidConnectBatch CVor_MidConnectBatchDlg::batch() const
{
    CVor_MidConnectBatch b;
    b.dnScope = m_dnScope;
    b.dnMin = m_dnMin;
    b.dnMax = m_dnMax;
    b.pageScope = m_pageScope;
    b.pageFrom = m_pageFrom;
    b.pageTo = m_pageTo;
    b.connect = m_connect;
    return b;
}

// The record is written only after OK. A null batch is allowed: the dialog still runs and its
// result is returned.
int Vor_RunMidConnectBatchDlg(CVor_MidConnectBatch* batch)
{
    CVor_MidConnectBatchDlg dlg(QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    if (batch)
        *batch = dlg.batch();
    return IDOK;
}
