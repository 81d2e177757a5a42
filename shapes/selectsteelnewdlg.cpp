/*
 * Shows one group of common shapes at a time and turns the selected one into m_id. initDialog
 * reads the groups for the mode in m_bStart, which must be set before DoModal, and adds one more
 * tab for the library. A tab change goes through OnTabChanged, which loads the group and hands its
 * records to the list. Tab changes made by code block the signal, so the handling runs once.
 * m_nCurTab keeps the last group while the library is open, which gives a cancelled pick a tab to
 * return to.
 */
#include "selectsteelnewdlg.h"

#include "changyongeditdlg.h"
#include "codec.h"
#include "libmanager.h"
#include "recordlistctrl.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace {
// Dialog units to pixels (1.5 across, 1.625 down).
QRect dlu(int x, int y, int cx, int cy)
{
    // Fractions are cut off: (5, 20, 358, 175) gives (7, 32, 537, 284).
    return QRect(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
}
} // namespace

CVor_SelectSeelNewDlg::CVor_SelectSeelNewDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择钢筋形状"));
    const QRect all = dlu(0, 0, 370, 224);
    setFixedSize(all.size());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tab2044"));
    m_tabs->setGeometry(dlu(1, 1, 367, 16));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_list = new CVor_RecordListCtrl(this);
    m_list->setObjectName(QStringLiteral("list2001"));
    m_list->setGeometry(dlu(5, 20, 358, 175));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_editButton = new QPushButton(QStringLiteral("点击这里，可以进行常用钢筋管理"), this);
    m_editButton->setObjectName(QStringLiteral("button2045"));
    m_editButton->setGeometry(dlu(1, 207, 124, 14));
    m_editButton->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(dlu(279, 207, 40, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setGeometry(dlu(327, 207, 40, 14));
    cancel->setAutoDefault(false);

    connect(ok, &QPushButton::clicked, this, &CVor_SelectSeelNewDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_editButton, &QPushButton::clicked, this, &CVor_SelectSeelNewDlg::OnEditGroup);
    connect(m_tabs, &QTabBar::currentChanged, this, &CVor_SelectSeelNewDlg::OnTabChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnOK(); });
    // The dialog sees keys before the tabs and the list do, so digits and Space work as commands
    // whichever of the two has the focus.
    m_tabs->installEventFilter(this);
    m_list->installEventFilter(this);
}

CVor_SelectSeelNewDlg::~CVor_SelectSeelNewDlg()
{
    // The list shows records the model holds: empty it first.
    m_list->setRecords(nullptr);
}

int CVor_SelectSeelNewDlg::DoModal()
{
    initDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CVor_SelectSeelNewDlg::initDialog()
{
    m_model = std::make_unique<CVor_QuickPickerModel>(m_bStart);
    m_nCurTab = CVor_QuickPickerModel::lastTab(m_bStart);
    m_model->readGroupList();
    {
        // Removing and adding tabs changes the current one, and the signal would run OnTabChanged
        // before the group is loaded. Old tabs go first, so a second run does not double them.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const CString& name : m_model->m_groupNames)
            m_tabs->addTab(Vor_ToQString(name));
        // The handlers know the library tab by its index, which is groupCount().
        m_tabs->addTab(Vor_ToQString(m_model->libraryCaption()));
    }
    if (m_bStart) {
        m_list->m_nThumbWidth = 60;
        m_list->m_nThumbHeight = 46;
        m_list->m_nUnitsPerInch = 70;
        m_list->setIconSpacing(85, 88);
    } else {
        m_list->m_nThumbWidth = 150;
        m_list->m_nThumbHeight = 30;
        m_list->setIconSpacing(150, 80);
    }
    m_list->m_bShowValues = 0;
    m_list->m_bStartLib = m_bStart;
    m_list->setLabelColours(QColor(168, 168, 168));
    // The list file may hold fewer groups than when the tab was remembered: with four groups, a
    // remembered 6 falls back to 1.
    if (m_nCurTab >= m_model->groupCount())
        m_nCurTab = 1;
    loadCurrentGroup();
    showCurrentGroup();
    // The group is already loaded and shown; with the signal on, it would be loaded a second time.
    setTabQuietly(m_nCurTab);
    m_list->setFocus();
}

void CVor_SelectSeelNewDlg::setTabQuietly(int index)
{
    const QSignalBlocker block(m_tabs);
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void CVor_SelectSeelNewDlg::loadCurrentGroup()
{
    // Group 0 cannot be edited here; OnEditGroup refuses it as well.
    m_editButton->setEnabled(m_nCurTab != 0);
    if (m_nCurTab < m_model->groupCount())
        m_model->loadGroup(m_nCurTab);
}

void CVor_SelectSeelNewDlg::showCurrentGroup()
{
    if (m_nCurTab < m_model->groupCount())
        m_pCurList = m_model->group(m_nCurTab);
    m_list->setRecords(m_pCurList);
}

void CVor_SelectSeelNewDlg::OnTabChanged(int index)
{
    if (index < 0)
        return;
    // m_nCurTab is left alone, so pickFromLibrary can put the strip back on the group still shown.
    if (index == m_model->groupCount()) {
        pickFromLibrary();
        return;
    }
    m_nCurTab = index;
    loadCurrentGroup();
    showCurrentGroup();
}

void CVor_SelectSeelNewDlg::selectTab(int index)
{
    // A tab that does not exist leaves the selection as it is; the handling runs either way.
    setTabQuietly(index);
    // The signal was blocked above, so this direct call does the handling, even when the tab was
    // already current.
    OnTabChanged(m_tabs->currentIndex());
}

bool CVor_SelectSeelNewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_tabs || watched == m_list)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool onList = watched == m_list;
        const int k = key->key();
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        // Tested before the digits, or keypad 0 would select tab 0 instead of moving one tab on.
        if ((keypad && k == Qt::Key_0) || k == Qt::Key_F15 || (onList && (k == Qt::Key_QuoteLeft || k == Qt::Key_AsciiTilde))) {
            selectTab(m_tabs->currentIndex() + 1);
            return true;
        }
        // The digit is the tab's index counted from 0, so 3 selects the fourth tab.
        if (k >= Qt::Key_0 && k <= Qt::Key_7) {
            selectTab(k - Qt::Key_0);
            return true;
        }
        if (onList && k == Qt::Key_Space) {
            OnOK();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CVor_SelectSeelNewDlg::OnOK()
{
    // m_id changes only when a selected row is found. pickFromLibrary relies on this: it clears
    // m_pCurList so that the id it has just set survives the call.
    if (m_pCurList) {
        for (int i = m_list->count() - 1; i >= 0; --i) {
            if (m_list->item(i)->isSelected() && i < int(m_pCurList->size())) {
                m_id = (*m_pCurList)[size_t(i)]->getID();
                break;
            }
        }
    }
    // lastTab answers a reference, so this assignment is what initDialog reads the next time.
    CVor_QuickPickerModel::lastTab(m_bStart) = m_nCurTab;
    accept();
}

void CVor_SelectSeelNewDlg::pickFromLibrary()
{
    std::unique_ptr<CVor_ModelRecord> chosen = Kurvel_GetLibraryManager()->pick(m_bStart);
    if (!chosen) {
        // The strip already stands on the library tab, while the list still shows the old group.
        setTabQuietly(m_nCurTab);
        return;
    }
    m_id = m_model->takeLibraryPick(chosen.get());
    m_pCurList = nullptr;
    m_list->setRecords(nullptr);
    OnOK();
}

void CVor_SelectSeelNewDlg::OnEditGroup()
{
    if (m_nCurTab == 0 || m_nCurTab >= m_model->groupCount())
        return;
    CVor_ChangYongSteelEditDlg editor(this);
    editor.m_bStart = m_bStart;
    editor.m_strName = m_model->m_groupNames[size_t(m_nCurTab)];
    // The editor's changes reach the model only after OK, through m_strName and m_records.
    editor.setGroup(m_pCurList);
    if (editor.DoModal() != 1)
        return;
    // Compared before applyGroupEdit gets the new name, since afterwards the two names could be
    // equal.
    const bool renamed = !(editor.m_strName == m_model->m_groupNames[size_t(m_nCurTab)]);
    m_model->applyGroupEdit(m_nCurTab, editor.m_strName, editor.m_records);
    if (renamed)
        m_tabs->setTabText(m_nCurTab, Vor_ToQString(editor.m_strName));
    // Fetches the group's list again, so the thumbnails show the edited records.
    showCurrentGroup();
    m_list->selectOnly(0);
    m_list->setFocus();
}
