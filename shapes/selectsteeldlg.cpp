/*
 * Runs a modal picker in which the tab index chooses a record list of the model, the thumbnail
 * list shows it, and OK or a double click turns the selected row into m_id. DoModal makes the
 * model, adds the tabs and sets the drawing options before the first fill. The category last shown
 * is kept in a static of the model, so the next dialog starts there. A shape chosen in the library
 * closes this dialog at once.
 */
#include "selectsteeldlg.h"

#include "codec.h"
#include "libmanager.h"
#include "recordlistctrl.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

namespace {
// Dialog units to pixels, with fractions cut off: (16, 4, 76, 219) gives (24, 6, 114, 355).
QRect dlu(int x, int y, int cx, int cy)
{
    return QRect(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
}
} // namespace

CVor_SelectSteelDlg::CVor_SelectSteelDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("常用钢筋"));
    setFixedSize(dlu(0, 0, 100, 262).size());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tab2016"));
    m_tabs->setShape(QTabBar::RoundedWest);
    m_tabs->setGeometry(dlu(0, 1, 16, 227));
    m_tabs->setExpanding(false);
    // Eight tabs share the strip's height: tight padding so that all of them show.
    QFont font = m_tabs->font();
    font.setPixelSize(11);
    m_tabs->setFont(font);
    m_tabs->setUsesScrollButtons(false);
    m_list = new CVor_RecordListCtrl(this);
    m_list->setObjectName(QStringLiteral("list2018"));
    m_list->setGeometry(dlu(16, 4, 76, 219));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setWordWrap(false);
    auto* more = new QPushButton(QStringLiteral("更多钢筋，从钢筋库选择"), this);
    more->setObjectName(QStringLiteral("button2019"));
    more->setGeometry(dlu(5, 229, 91, 14));
    more->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("调用所选钢筋"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(dlu(5, 245, 49, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setGeometry(dlu(66, 245, 30, 14));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CVor_SelectSteelDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(more, &QPushButton::clicked, this, &CVor_SelectSteelDlg::pickFromLibrary);
    connect(m_tabs, &QTabBar::currentChanged, this, &CVor_SelectSteelDlg::OnTabChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnOK(); });
}

CVor_SelectSteelDlg::~CVor_SelectSteelDlg()
{
    // The model is a member and is destroyed before the child widgets, so the list lets go of its
    // records first.
    m_list->setRecords(nullptr);
}

int CVor_SelectSteelDlg::DoModal()
{
    m_model = std::make_unique<CVor_CategoryPickerModel>();
    {
        // The first tab added becomes current. Its signal would run OnTabChanged and overwrite the
        // remembered category with 0.
        const QSignalBlocker block(m_tabs);
        for (int i = 0; i <= CVor_CategoryPickerModel::LIBRARY_TAB; ++i)
            m_tabs->addTab(Vor_ToQString(CVor_CategoryPickerModel::tabCaption(i)));
    }
    m_list->m_nThumbWidth = 110;
    m_list->m_nThumbHeight = 20;
    m_list->m_nUnitsPerInch = 130;
    m_list->m_nItemMask = 6;
    m_list->m_bShowNames = 0;
    m_list->m_bShowValues = 0;
    m_list->m_crThumbBack = RGB(218, 218, 218);
    m_list->setLabelColours(Qt::white, QColor(218, 218, 218));
    // A cell almost as wide as the viewport leaves room for a single column.
    m_list->setIconSpacing(m_list->viewport()->width() - 2, m_list->m_nThumbHeight + 1);
    m_list->setSpacing(0);
    showCurrentCategory();
    {
        // The list is filled already, so the tab moves without a signal. A remembered index
        // outside the categories selects tab 0.
        const QSignalBlocker block(m_tabs);
        const int tab = CVor_CategoryPickerModel::s_nLastCategory;
        m_tabs->setCurrentIndex(tab >= 0 && tab < CVor_CategoryPickerModel::LIBRARY_TAB ? tab : 0);
    }
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CVor_SelectSteelDlg::showCurrentCategory()
{
    m_pCurList = m_model->list(CVor_CategoryPickerModel::s_nLastCategory);
    m_list->setRecords(m_pCurList);
}

void CVor_SelectSteelDlg::OnTabChanged(int index)
{
    // Returns before s_nLastCategory is written, so the library tab is not remembered.
    if (index == CVor_CategoryPickerModel::LIBRARY_TAB) {
        pickFromLibrary();
        return;
    }
    if (index < 0)
        return;
    CVor_CategoryPickerModel::s_nLastCategory = index;
    showCurrentCategory();
}

void CVor_SelectSteelDlg::OnOK()
{
    CVor_ModelRecord* picked = nullptr;
    if (m_pCurList) {
        for (int i = m_list->count() - 1; i >= 0; --i) {
            if (m_list->item(i)->isSelected() && i < int(m_pCurList->size())) {
                picked = (*m_pCurList)[size_t(i)];
                break;
            }
        }
    }
    // takePick runs even without a pick, and the null id then replaces its answer. The dialog is
    // still accepted, so DoModal answers 1.
    m_id = m_model->takePick(picked);
    if (!picked)
        m_id = CSteelRecordId();
    accept();
}

void CVor_SelectSteelDlg::pickFromLibrary()
{
    // 0 asks for bar shapes. Without a choice this dialog stays open.
    std::unique_ptr<CVor_ModelRecord> chosen = Kurvel_GetLibraryManager()->pick(0);
    if (!chosen)
        return;
    m_id = m_model->takeLibraryPick(chosen.get());
    accept();
}
