/*
 * Edits a table's design parameters and routes the tables' dialog requests to the dialogs that
 * serve them. In the parameter dialog the values pass from the table through the members to the
 * controls when it first opens, and back the same way on OK; UpdateData moves them between members
 * and controls, while the three change handlers keep dependent controls in step. setTable must be
 * called before the dialog is shown. runTableDialog picks a dialog by its id and is made reachable
 * by Vor_InstallTableDialogs.
 */
#include "exvardlg.h"

#include "huizongdlg.h"
#include "midconnectdlg.h"
#include "stirrupdlg.h"

#include "SetrixWidgets.h"
#include "codec.h"
#include "prompts.h"
#include "tablebase.h"
#include "youhuadlg.h"
#include "youhuatable.h"
#include "slsetdlg.h"
#include "yuancaidlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

QString ctl(int id)
{
    return QStringLiteral("c%1").arg(id);
}

// Lap length factors by the index of the lap box: 0 for ≤25 percent, 1 for 50, 2 for 100.
const char* const kFactors[3] = {"1.2", "1.4", "1.6"};

// The external variables of the dialog.
const char* const kCustomKeys[4] = {"一级钢锚固", "二级钢锚固", "三级钢锚固", "四级钢锚固"};

// Takes the box's text as a whole number; empty text, "25.5" or a number too large for an int is
// refused. On refusal the user is told, the box gets the focus with its text selected, and out
// keeps its value. Negative numbers pass.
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

CVor_TableExVarDlg::CVor_TableExVarDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设计信息"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    // The dialog follows its layout's size hint, so it shrinks and grows when the custom anchorage
    // group is hidden or shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_banner = new CVor_TextOnPictrue(this);
    m_banner->setObjectName(ctl(4082));
    m_banner->setText("设计及计算参数设置");
    m_banner->setFontName("黑体");
    m_banner->setFontHeight(160);
    m_banner->setTextColor(RGB(40, 63, 93));
    m_banner->setFixedHeight(60); // 37 dialog units
    outer->addWidget(m_banner);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    outer->addLayout(body);

    // Drawing sets, in the order of the buttons; the id of each is its edition code.
    auto* sets = new QHBoxLayout;
    sets->addWidget(new QLabel(QStringLiteral("图集选用："), this));
    m_editions = new QButtonGroup(this);
    const struct
    {
        int id, code;
        const char16_t* text;
    } radios[] = {{4141, 3, u"22G101图集"}, {4127, 0, u"03G101图集"}, {4128, 1, u"11G101图集"}, {4129, 2, u"16G101图集"}};
    for (const auto& r : radios) {
        auto* b = new QRadioButton(QString::fromUtf16(r.text), this);
        b->setObjectName(ctl(r.id));
        // The edition code is the button's id in the group, so checkedId() gives the value stored
        // in the table and button(code) finds the button to check.
        m_editions->addButton(b, r.code);
        sets->addWidget(b);
    }
    sets->addStretch();
    body->addLayout(sets);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    m_concreteBox = new CVor_ConcreteComBox(this);
    m_concreteBox->setObjectName(ctl(4074));
    m_seismicBox = new QComboBox(this);
    m_seismicBox->setObjectName(ctl(4075));
    m_coverEdit = new QLineEdit(this);
    m_coverEdit->setObjectName(ctl(4083));
    m_lapBox = new QComboBox(this);
    m_lapBox->setObjectName(ctl(4079));
    m_factorEdit = new QLineEdit(this);
    m_factorEdit->setObjectName(ctl(4081));
    m_factorEdit->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("混凝土强度"), this), 0, 0);
    grid->addWidget(m_concreteBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("抗震级别"), this), 0, 2);
    grid->addWidget(m_seismicBox, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("保护层(mm)"), this), 1, 0);
    grid->addWidget(m_coverEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("纵向钢筋搭接接头面积百分率(%)"), this), 2, 0, 1, 2);
    grid->addWidget(m_lapBox, 2, 2);
    auto* factor = new QHBoxLayout;
    factor->addWidget(new QLabel(QStringLiteral("搭接长度修正系数ζ="), this));
    factor->addWidget(m_factorEdit);
    grid->addLayout(factor, 2, 3);
    body->addLayout(grid);

    auto* disturb = new QHBoxLayout;
    m_disturbCheck = new QCheckBox(QStringLiteral("施工过程易受扰动(如滑模施工)"), this);
    m_disturbCheck->setObjectName(ctl(4077));
    m_disturbNote = new QLabel(QStringLiteral("锚固长度乘以修正系数1.1"), this);
    m_disturbNote->setObjectName(ctl(4078));
    disturb->addWidget(m_disturbCheck);
    disturb->addWidget(m_disturbNote);
    disturb->addStretch();
    body->addLayout(disturb);

    m_customCheck = new QCheckBox(QStringLiteral("自定义锚固长度"), this);
    m_customCheck->setObjectName(ctl(4110));
    body->addWidget(m_customCheck);
    m_customGroup = new QGroupBox(this);
    auto* custom = new QGridLayout(m_customGroup);
    const char16_t* customLabels[4] = {u"一级钢锚固长度", u"二级钢锚固长度", u"三级钢锚固长度", u"四级钢锚固长度"};
    for (int i = 0; i < 4; ++i) {
        m_customEdits[i] = new QLineEdit(m_customGroup);
        m_customEdits[i]->setObjectName(ctl(4111 + i));
        // Two entries to a row, three columns each: label, box and unit. The fourth entry (i = 3)
        // lands in row 1, columns 3 to 5.
        custom->addWidget(new QLabel(QString::fromUtf16(customLabels[i]), m_customGroup), i / 2, (i % 2) * 3);
        custom->addWidget(m_customEdits[i], i / 2, (i % 2) * 3 + 1);
        custom->addWidget(new QLabel(QStringLiteral("d"), m_customGroup), i / 2, (i % 2) * 3 + 2);
    }
    body->addWidget(m_customGroup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(ctl(1));
    cancel->setObjectName(ctl(2));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVor_TableExVarDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    body->addWidget(buttons);

    connect(m_disturbCheck, &QCheckBox::toggled, this, [this] { disturbChanged(); });
    connect(m_customCheck, &QCheckBox::toggled, this, [this] { customChanged(); });
    connect(m_lapBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { lapChanged(); });
}

void CVor_TableExVarDlg::showEvent(QShowEvent* e)
{
    // The controls are loaded once; showing the dialog again must not overwrite what the user has
    // entered.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(e);
}

bool CVor_TableExVarDlg::OnInitDialog()
{
    m_initialised = true;
    if (!m_table)
        return false;
    const CVor_TableBase& t = *m_table;
    m_concrete = int(t.getExVarVal("混凝土强度"));

    m_seismicBox->clear();
    for (const char16_t* s : {u"非抗震", u"一级抗震", u"二级抗震", u"三级抗震", u"四级抗震"})
        m_seismicBox->addItem(QString::fromUtf16(s));
    const int seismic = int(t.getExVarVal("抗震等级"));
    // A negative stored value selects the third entry, index 2; 0 is a real choice and is kept.
    m_seismic = seismic >= 0 ? seismic : 2;

    const int cover = int(t.getExVarVal("保护层"));
    m_cover = cover > 0 ? cover : 25;

    m_disturb = t.getExVarVal("施工扰动") > 0 ? 1 : 0;

    // Filling the box would make the first entry current and run lapChanged, so its signals are
    // held back.
    m_lapBox->blockSignals(true);
    m_lapBox->clear();
    for (const char16_t* s : {u"≤25", u"50", u"100"})
        m_lapBox->addItem(QString::fromUtf16(s));
    m_lapBox->blockSignals(false);
    const int lap = int(t.getExVarVal("接头面积百分率"));
    // The table holds the index of the entry, not the percentage: 1 stands for 50 and gives the
    // factor 1.4. An index past 2 gives an empty factor, and a negative value falls back to index
    // 1.
    if (lap >= 0) {
        m_lapIndex = lap;
        m_lapFactor = (lap >= 0 && lap < 3) ? QString::fromLatin1(kFactors[lap]) : QString();
    } else {
        m_lapIndex = 1;
        m_lapFactor = QStringLiteral("1.4");
    }

    // Without custom anchorage the length members keep their present values, 0 by default, and the
    // hidden boxes receive those.
    if (t.getExVarVal("自定义锚固") > 0) {
        m_custom = 1;
        for (int i = 0; i < 4; ++i)
            m_customLa[i] = int(t.getExVarVal(kCustomKeys[i]));
    } else {
        m_custom = 0;
    }

    const double d = t.getExVarVal("图集版本");
    // The stored number is a double, so the bounds lie just below 3 and 2: 2.99995 still counts as
    // 3, and 2.5 becomes 2. Any lower value except 0 becomes 1.
    m_edition = d > 2.9999 ? 3 : d > 1.9999 ? 2 : d != 0 ? 1 : 0;

    // The handlers read the check boxes, so the boxes must be set first. UpdateData blocks their
    // signals, which is why both handlers are called here.
    UpdateData(false);
    customChanged();
    disturbChanged();
    return true;
}

bool CVor_TableExVarDlg::UpdateData(bool save)
{
    if (save) {
        int cover = 0, la[4] = {0, 0, 0, 0};
        // All five number boxes are read into locals before a member changes, so a refused box
        // leaves the members as they were.
        if (!readInt(m_coverEdit, cover))
            return false;
        for (int i = 0; i < 4; ++i)
            if (!readInt(m_customEdits[i], la[i]))
                return false;
        m_cover = cover;
        for (int i = 0; i < 4; ++i)
            m_customLa[i] = la[i];
        m_lapIndex = m_lapBox->currentIndex();
        m_lapFactor = m_factorEdit->text();
        m_seismic = m_seismicBox->currentIndex();
        m_disturb = m_disturbCheck->isChecked() ? 1 : 0;
        DDX_Concrete(true, *m_concreteBox, m_concrete);
        m_custom = m_customCheck->isChecked() ? 1 : 0;
        // checkedId() is -1 when no button is checked; the edition then stays as it was.
        m_edition = m_editions->checkedId() >= 0 ? m_editions->checkedId() : m_edition;
        return true;
    }
    // Signals are blocked so that lapChanged does not run; the factor text comes from m_lapFactor
    // instead.
    m_lapBox->blockSignals(true);
    m_lapBox->setCurrentIndex(m_lapIndex);
    m_lapBox->blockSignals(false);
    m_factorEdit->setText(m_lapFactor);
    m_seismicBox->setCurrentIndex(m_seismic);
    m_coverEdit->setText(QString::number(m_cover));
    m_disturbCheck->blockSignals(true);
    m_disturbCheck->setChecked(m_disturb != 0);
    m_disturbCheck->blockSignals(false);
    DDX_Concrete(false, *m_concreteBox, m_concrete);
    m_customCheck->blockSignals(true);
    m_customCheck->setChecked(m_custom != 0);
    m_customCheck->blockSignals(false);
    for (int i = 0; i < 4; ++i)
        m_customEdits[i]->setText(QString::number(m_customLa[i]));
    if (QAbstractButton* b = m_editions->button(m_edition))
        b->setChecked(true);
    return true;
}

void CVor_TableExVarDlg::disturbChanged()
{
    m_disturb = m_disturbCheck->isChecked() ? 1 : 0;
    m_disturbNote->setVisible(m_disturb != 0);
}

// Keeps the factor in step with the chosen entry: index 2 shows 1.6, and no selection (-1) clears
// the text.
void CVor_TableExVarDlg::lapChanged()
{
    const int i = m_lapBox->currentIndex();
    m_lapIndex = i;
    m_factorEdit->setText((i >= 0 && i < 3) ? QString::fromLatin1(kFactors[i]) : QString());
}

void CVor_TableExVarDlg::customChanged()
{
    m_custom = m_customCheck->isChecked() ? 1 : 0;
    const bool off = m_custom == 0;
    // With custom anchorage the seismic, concrete and cover controls are merely greyed out; they
    // keep their values and OnOK still stores them.
    m_seismicBox->setEnabled(off);
    m_concreteBox->setEnabled(off);
    m_coverEdit->setEnabled(off);
    // Without custom anchorage the dialog ends below the check box.
    m_customGroup->setVisible(!off);
}

void CVor_TableExVarDlg::OnOK()
{
    if (!m_table)
        return;
    if (!UpdateData(true))
        return;
    // With this set, concrete 20 is refused and 25 passes; custom anchorage lifts the limit.
    if (m_edition == 3 && !m_custom && m_concrete < 25) {
        AfxMessageBox("22G101图集的锚固、搭接表适用于C25及以上混凝土；请按设计文件设置混凝土强度或自定义锚固长度。",
                      MB_ICONWARNING);
        return;
    }
    CVor_TableBase& t = *m_table;
    t.setExVarVal("混凝土强度", double(m_concrete));
    t.setExVarVal("抗震等级", double(m_seismic));
    t.setExVarVal("保护层", double(m_cover));
    t.setExVarVal("施工扰动", m_disturb ? 1.0 : 0.0);
    t.setExVarVal("接头面积百分率", double(m_lapIndex));
    t.setExVarVal("自定义锚固", double(m_custom));
    // When custom anchorage is off, the lengths already in the table are left alone; the boxes may
    // hold zeros that never came from it.
    if (m_custom)
        for (int i = 0; i < 4; ++i)
            t.setExVarVal(kCustomKeys[i], double(m_customLa[i]));
    t.setExVarVal("图集版本", double(m_edition));
    // done() rather than accept(): accept() is overridden to call OnOK and would recurse without
    // end.
    done(QDialog::Accepted);
}

namespace {
// Returns IDOK or IDCANCEL for the dialogs run here and passes on the results of the Vor_Run
// functions. Its own 0 means that no dialog was run: another thread, an unknown id, or a null arg
// where the branch tests for one. The type behind arg depends on the id, so the caller must pass
// the matching structure.
int runTableDialog(int dialog, CVor_TableBase* table, void* arg)
{
    // Windows belong to the user-interface thread; a job on another thread gets no dialog.
    if (QThread::currentThread() != qApp->thread())
        return 0;
    if (dialog == VOR_DLG_SELECT_ELEMENTS || dialog == VOR_DLG_KEYWORD_SCOPE)
        return Vor_RunSummaryScopeDialog(dialog, arg);
    if (dialog == VOR_DLG_TABLE_EXVAR) {
        CVor_TableExVarDlg dlg(QApplication::activeWindow());
        dlg.setTable(table);
        return dlg.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    if (dialog == VOR_DLG_YOUHUA_SPEC && arg) {
        auto* spec = static_cast<CVor_YouhuaSpec*>(arg);
        CVor_YouHuaGuiGeDlg dlg(QApplication::activeWindow());
        dlg.m_grade = spec->grade;
        dlg.m_dn = spec->dn;
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        spec->grade = dlg.m_grade;
        spec->dn = dlg.m_dn;
        return IDOK;
    }
    if (dialog == VOR_DLG_MIDCONNECT_BATCH)
        return Vor_RunMidConnectBatchDlg(static_cast<CVor_MidConnectBatch*>(arg));
    if (dialog == VOR_DLG_BEAM_GUJIN || dialog == VOR_DLG_GUJIN_TABLE || dialog == VOR_DLG_COLUMN_GUJIN ||
        dialog == VOR_DLG_WALLCOLUMN_GUJIN)
        return Vor_RunStirrupDlg(dialog, static_cast<CVor_StirrupCalc*>(arg));
    if (dialog == VOR_DLG_TABLE_SUMMARY_SET && arg) {
        // Edits the given rules; they change only on OK.
        auto* rules = static_cast<CVor_SortRules*>(arg);
        CVor_SLSetDlg dlg(QApplication::activeWindow());
        dlg.setSortRules(*rules);
        dlg.setTable(table);
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        dlg.getSortRules(*rules);
        return IDOK;
    }
    if (dialog == VOR_DLG_TABLE_YUANCAI)
        return Vor_RunYuanCaiDialog(table);
    return 0;
}
} // namespace

// Must run before the tables ask for a dialog. The handler keeps no state between calls, so one
// installation serves all tables.
void Vor_InstallTableDialogs()
{
    Vor_SetTableDialogHandler(&runTableDialog);
}
