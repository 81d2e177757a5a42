/*
 * Puts a window on a library model that holds the categories, the shapes, the selection and the
 * edits. Clicks, keys and commands become model calls; sync then reads the model's change flags
 * and redraws what they mark, with signals blocked so that the redraw does not return as user
 * input. When the model needs an answer from the user, DialogModel opens the window for it.
 * m_bStart and m_bMaintenance must be set before DoModal, which passes them to a new model and
 * then fits the widgets to the mode.
 */
#include "steelmodellibdlg.h"

#include "codec.h"
#include "drawrecorddlg.h"
#include "inputdlgs.h"
#include "recordlistctrl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using M = CVor_LibManagerModel;

// The manager's own windows for the model's input box, save-to dialog and drawing editor.
class DialogModel : public CVor_LibManagerModel
{
public:
    // The owner is the parent window of the dialogs opened below; it is not owned and must outlive
    // the model.
    DialogModel(QWidget* owner, int start, int maintenance) : CVor_LibManagerModel(start, maintenance), m_owner(owner) {}

protected:
    int inputText(const CString& caption, const CString& prompt, CString& text) override
    {
        // Answers 1 for OK and 0 for cancel; text is written only on OK, so a cancelled edit keeps
        // the old value.
        CVorEditDlg dlg(m_owner);
        dlg.m_strCaption = caption;
        dlg.m_strPrompt = prompt;
        dlg.m_strText = text;
        if (dlg.DoModal() != 1)
            return 0;
        text = dlg.m_strText;
        return 1;
    }
    CVor_ModelRecordSubLib* chooseCategory(CVor_ModelRecordSubLibArray* categories) override
    {
        // The dialog gets the model's own array, and the answer is the category picked from it,
        // null for cancel.
        CVor_RecordSaveToDlg dlg(m_owner);
        dlg.m_pSubLibs = categories;
        return dlg.DoModal() == 1 ? dlg.m_pChosen : nullptr;
    }
    int editRecord(CVor_ModelRecord* record) override
    {
        // Three answers: 1 for OK, 0 for cancel, -1 when the editor throws. Exceptions stop here
        // because they must not unwind through Qt's event loop, from which this call is usually
        // reached.
        try {
            CVor_DrawRecordDlg dlg(m_owner);
            dlg.setRecord(record);
            return dlg.DoModal() == 1 ? 1 : 0;
        } catch (const std::exception&) {
            return -1;
        } catch (...) {
            return -1;
        }
    }

private:
    QWidget* m_owner;
};

// Status prompts and tooltips: "prompt\ntip\nlong prompt" or a single text.
struct CommandText
{
    int id;
    // The two captions may differ for one command: ID_EDIT reads 修改 in the menu bar and 编辑 on the
    // toolbar. The tip serves both.
    const char16_t* menu;
    const char16_t* tool;
    const char16_t* tip;
};

// The first row doubles as the fallback of textOf. The move and user id commands have no row,
// since they are run from buttons with captions of their own.
const CommandText kCommands[] = {
    {M::ID_NEW_CATEGORY, u"新建类别", u"新建类别", u"在钢筋库中新建类别"},
    {M::ID_DELETE_CATEGORY, u"删除类别", u"删除类别", u"删除钢筋库类别"},
    {M::ID_RENAME_CATEGORY, u"重命名类别", u"重命名类别", u"重命名钢筋类别"},
    {M::ID_RENUMBER_CATEGORY, u"修改子库编号", u"修改子库编号", u"修改子库编号"},
    {M::ID_NEW_SHAPE, u"新建大样", u"新建", u"新建钢筋大样"},
    {M::ID_NEW_FROM_REFERENCE, u"参考新建大样", u"参考新建", u"参考已有大样新建大样"},
    {M::ID_EDIT, u"修改", u"编辑", u"编辑钢筋大样"},
    {M::ID_COPY, u"拷贝", u"复制", u"拷贝钢筋大样"},
    {M::ID_CUT, u"剪切", u"剪切", u"剪切钢筋大样"},
    {M::ID_PASTE, u"粘贴", u"粘贴", u"粘贴钢筋大样"},
    {M::ID_DELETE, u"删除", u"删除", u"删除钢筋大样"},
    {M::ID_IMPORT_LIB, u"导入库", u"导入钢筋库", u"从外部文件中导入钢筋大样到当前钢筋库"},
    {M::ID_EXPORT_LIB, u"导出库", u"导出钢筋库", u"把当前钢筋库导出到指定文件"},
    {M::ID_IMPORT_SHAPE, u"导入单个大样", u"导入单个大样", u"从外部导入单个钢筋大样"},
    {M::ID_EXPORT_SHAPE, u"导出单个大样", u"导出单个大样", u"导出单根大样"},
    {M::ID_BACKUP, u"大样库备份", u"大样库备份", u"大样库备份"},
    {M::ID_RESTORE, u"大样库恢复", u"大样库恢复", u"大样库恢复"},
};

const CommandText& textOf(int id)
{
    for (const CommandText& c : kCommands)
        if (c.id == id)
            return c;
    // An id without a row gets the first row's texts, so a new command needs its row before it
    // goes into a menu.
    return kCommands[0];
}

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Ids without a case of their own keep the plain file icon.
QIcon standardIcon(QWidget* w, int id)
{
    QStyle::StandardPixmap p = QStyle::SP_FileIcon;
    switch (id) {
    case M::ID_NEW_SHAPE: p = QStyle::SP_FileIcon; break;
    case M::ID_NEW_FROM_REFERENCE: p = QStyle::SP_FileDialogNewFolder; break;
    case M::ID_EDIT: p = QStyle::SP_FileDialogDetailedView; break;
    case M::ID_COPY: p = QStyle::SP_FileDialogContentsView; break;
    case M::ID_CUT: p = QStyle::SP_DialogDiscardButton; break;
    case M::ID_PASTE: p = QStyle::SP_DialogApplyButton; break;
    case M::ID_DELETE: p = QStyle::SP_TrashIcon; break;
    default: break;
    }
    return w->style()->standardIcon(p);
}

} // namespace

CVor_SteelModelLibDlg::CVor_SteelModelLibDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog2000"));
    setWindowTitle(QStringLiteral("钢筋大样库"));
    setSizeGripEnabled(false);
}

CVor_SteelModelLibDlg::~CVor_SteelModelLibDlg()
{
    // The list shows records of the model's library: empty it first.
    if (m_list)
        m_list->setRecords(nullptr);
}

int CVor_SteelModelLibDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

CVor_ModelRecord* CVor_SteelModelLibDlg::result() const
{
    // Before DoModal there is no model, and the answer is null.
    return m_model ? m_model->result() : nullptr;
}

QAction* CVor_SteelModelLibDlg::action(int id) const
{
    // Finds the menu bar's action for the id; the toolbar's actions are not in this map. Null for
    // an id without a menu entry.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CVor_SteelModelLibDlg::OnInitDialog()
{
    m_model = std::make_unique<DialogModel>(this, m_bStart, m_bMaintenance);
    if (m_bStart)
        setWindowTitle(QStringLiteral("示意图库"));
    // The widgets are built once; a later DoModal keeps them and fits them to the new model.
    if (!m_list)
        buildWindow();
    // Maintenance mode edits labels (renumbering) and the version; otherwise the version is shown.
    m_list->m_bInnerLabel = m_bMaintenance;
    // The triggers alone do not open an editor: fillShapes must also mark the items as editable.
    m_list->setEditTriggers(m_bMaintenance ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                           : QAbstractItemView::NoEditTriggers);
    for (QLineEdit* e : m_version)
        e->setVisible(m_bMaintenance);
    m_moveTo->setVisible(m_bMaintenance);
    m_save->setVisible(m_bMaintenance);
    m_versionLabel->setVisible(!m_bMaintenance);

    // The model is opened before its version and lists are read. The thumbnail sizes follow before
    // sync, because the images are drawn there at the size then set.
    m_model->open();
    m_list->m_nUnitsPerInch = 100;
    m_list->m_bStartLib = m_bStart;
    m_list->m_nThumbWidth = m_bStart ? 90 : 200;
    m_list->m_nThumbHeight = m_bStart ? 70 : 40;
    m_pane->setItemText(0, m_bStart ? QStringLiteral("系统示意图库") : QStringLiteral("系统钢筋库"));
    m_pane->setItemText(1, m_bStart ? QStringLiteral("用户示意图库") : QStringLiteral("用户钢筋库"));
    {
        // The signal would run paneOpened, and with it a sync, before the cells are fitted.
        const QSignalBlocker block(m_pane);
        m_pane->setCurrentIndex(0);
    }
    int major, minor, build;
    m_model->version(major, minor, build);
    m_versionLabel->setText(Vor_ToQString(m_model->versionText()));
    m_version[0]->setText(QString::number(major));
    m_version[1]->setText(QString::number(minor));
    m_version[2]->setText(QString::number(build));
    fitCells();
    sync();
}

void CVor_SteelModelLibDlg::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menu2001"));
    layout->setMenuBar(m_menuBar);
    m_toolBar = new QToolBar(QStringLiteral("标准"), this);
    m_toolBar->setObjectName(QStringLiteral("toolbar2006"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    auto* middle = new QHBoxLayout;
    m_pane = new QToolBox(this);
    m_pane->setObjectName(QStringLiteral("frame2002"));
    m_pane->setFixedWidth(190);
    m_pane->setStyleSheet(QStringLiteral("QToolBox::tab { font-family: \"Noto Sans CJK SC\"; font-size: 15px;"
                                         " font-weight: 900; min-height: 28px; }"
                                         "QToolBox::tab:hover { color: blue; }"));
    m_sysList = new QListWidget(m_pane);
    m_sysList->setObjectName(QStringLiteral("list2003"));
    m_useList = new QListWidget(m_pane);
    m_useList->setObjectName(QStringLiteral("list2004"));
    // The order fixes the page numbers: 0 is the system library and 1 the user library, as
    // paneOpened and sync expect.
    m_pane->addItem(m_sysList, QStringLiteral("系统钢筋库"));
    m_pane->addItem(m_useList, QStringLiteral("用户钢筋库"));
    middle->addWidget(m_pane);
    m_list = new CVor_RecordListCtrl(this);
    m_list->setObjectName(QStringLiteral("list2001"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells follow the width; a scroll bar that came and went would change it again.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    middle->addWidget(m_list, 1);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    // Buttons are not auto-default, so Enter goes to the one marked as default, OK, and not to a
    // button that happens to have the focus.
    auto button = [this, bottom](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    m_forward = button(QStringLiteral("前移"), "button2006");
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_back = button(QStringLiteral("后移"), "button2007");
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_moveTo = button(QStringLiteral("移动到"), "button2058");
    m_userId = button(QStringLiteral("自定义钢筋编号"), "button2059");
    bottom->addSpacing(12);
    auto* heading = new QLabel(QStringLiteral("系统库版本："), this);
    heading->setObjectName(QStringLiteral("label2041"));
    bottom->addWidget(heading);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("label2040"));
    bottom->addWidget(m_versionLabel);
    const char* versionNames[3] = {"edit2037", "edit2038", "edit2039"};
    for (int i = 0; i < 3; ++i) {
        m_version[i] = new QLineEdit(this);
        m_version[i]->setObjectName(QString::fromLatin1(versionNames[i]));
        m_version[i]->setValidator(new QIntValidator(0, 999999, m_version[i]));
        m_version[i]->setFixedWidth(56);
        bottom->addWidget(m_version[i]);
    }
    bottom->addStretch(1);
    m_save = button(QStringLiteral("保存"), "button2036");
    QPushButton* ok = button(QStringLiteral("确定"), "IDOK");
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setDefault(true);
    QPushButton* cancel = button(QStringLiteral("取消"), "IDCANCEL");
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    layout->addLayout(bottom);

    // Needs the menu bar and toolbar made above.
    buildCommands();

    connect(ok, &QPushButton::clicked, this, &CVor_SteelModelLibDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &CVor_SteelModelLibDlg::OnSave);
    connect(m_forward, &QPushButton::clicked, this, [this] { runCommand(M::ID_MOVE_FORWARD); });
    connect(m_back, &QPushButton::clicked, this, [this] { runCommand(M::ID_MOVE_BACK); });
    connect(m_moveTo, &QPushButton::clicked, this, [this] { runCommand(M::ID_MOVE_TO); });
    connect(m_userId, &QPushButton::clicked, this, [this] { runCommand(M::ID_USER_ID); });
    connect(m_pane, &QToolBox::currentChanged, this, &CVor_SteelModelLibDlg::paneOpened);
    // A click on another row usually arrives twice. The row change shows the category, then
    // itemClicked finds it already shown and moves the focus to the shapes. Arrow keys cause only
    // the row change, so the focus stays in the category list.
    connect(m_sysList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { categoryClicked(M::SYSTEM, m_sysList->row(item)); });
    connect(m_useList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { categoryClicked(M::USER, m_useList->row(item)); });
    // Arrow keys in a list show the category they reach.
    connect(m_sysList, &QListWidget::currentRowChanged, this, [this](int row) { categoryClicked(M::SYSTEM, row); });
    connect(m_useList, &QListWidget::currentRowChanged, this, [this](int row) { categoryClicked(M::USER, row); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CVor_SteelModelLibDlg::shapeSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { shapeDoubleClicked(); });
    // This signal also comes from changes made in code, such as new item flags; m_filling keeps a
    // refill from being taken for a typed label.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            labelEdited(m_list->row(item), item->text());
    });
    // The clipboard keys must work whichever of these widgets has the focus, so the dialog filters
    // them all.
    for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_sysList),
                       static_cast<QWidget*>(m_useList), static_cast<QWidget*>(m_pane)})
        w->installEventFilter(this);
    // A scroll area gets its mouse and resize events on the viewport, which therefore needs the
    // filter too.
    m_list->viewport()->installEventFilter(this);
    resize(760, 460);
}

// The action carries its id twice: in its data, where updateEnabled reads it, and in the lambda
// that runs the command. The dialog is its parent and deletes it.
QAction* CVor_SteelModelLibDlg::command(int id, const QString& text)
{
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setStatusTip(q(textOf(id).tip));
    a->setToolTip(q(textOf(id).tip));
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    return a;
}

void CVor_SteelModelLibDlg::buildCommands()
{
    // The menu bar: one action per command; the toolbar shares them where its caption is the
    // menu's, else it has an action of its own for the same id.
    auto menu = [this](const QString& title, const std::vector<int>& ids) {
        QMenu* m = m_menuBar->addMenu(title);
        for (int id : ids) {
            // In these lists 0 stands for a separator.
            if (id == 0) {
                m->addSeparator();
                continue;
            }
            QAction* a = command(id, q(textOf(id).menu));
            // Only menu bar actions are stored here. Those of the toolbar are separate objects,
            // which updateEnabled reaches through the toolbar itself.
            m_actions[id] = a;
            m->addAction(a);
        }
    };
    menu(QStringLiteral("子库编辑"), {M::ID_NEW_CATEGORY, M::ID_DELETE_CATEGORY, M::ID_RENAME_CATEGORY, M::ID_RENUMBER_CATEGORY});
    menu(QStringLiteral("大样编辑"), {M::ID_NEW_SHAPE, M::ID_NEW_FROM_REFERENCE, 0, M::ID_EDIT, M::ID_COPY, M::ID_CUT,
                                      M::ID_PASTE, M::ID_DELETE, 0});
    menu(QStringLiteral("导入导出"), {M::ID_IMPORT_LIB, M::ID_EXPORT_LIB, 0, M::ID_IMPORT_SHAPE, M::ID_EXPORT_SHAPE});
    menu(QStringLiteral("备份与恢复"), {M::ID_BACKUP, M::ID_RESTORE});

    auto dropDown = [this](const QString& title, const std::vector<int>& ids, bool group) {
        if (group)
            m_toolBar->addSeparator();
        auto* b = new QToolButton(m_toolBar);
        b->setText(title);
        // The button has no action of its own, so a click opens the menu at once.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        auto* m = new QMenu(b);
        for (int id : ids)
            m->addAction(command(id, q(textOf(id).tool)));
        b->setMenu(m);
        m_toolBar->addWidget(b);
    };
    dropDown(QStringLiteral("子库"), {M::ID_NEW_CATEGORY, M::ID_DELETE_CATEGORY, M::ID_RENAME_CATEGORY, M::ID_RENUMBER_CATEGORY},
             false);
    for (int id : {M::ID_NEW_SHAPE, M::ID_NEW_FROM_REFERENCE, M::ID_EDIT, M::ID_COPY, M::ID_CUT, M::ID_PASTE, M::ID_DELETE}) {
        // Separators set off the block that starts with the new shape and the block that starts
        // with copy.
        if (id == M::ID_NEW_SHAPE || id == M::ID_COPY)
            m_toolBar->addSeparator();
        QAction* a = command(id, q(textOf(id).tool));
        a->setIcon(standardIcon(this, id));
        m_toolBar->addAction(a);
    }
    dropDown(QStringLiteral("导入导出"), {M::ID_IMPORT_LIB, M::ID_EXPORT_LIB, M::ID_IMPORT_SHAPE, M::ID_EXPORT_SHAPE}, true);
    dropDown(QStringLiteral("备份恢复"), {M::ID_BACKUP, M::ID_RESTORE}, false);
}

void CVor_SteelModelLibDlg::runCommand(int id)
{
    if (!m_model)
        return;
    // The model may open dialogs of its own during this call; sync then shows whatever changed.
    m_model->run(id);
    sync();
    // A click on a move button can take the focus, so it goes back to the shapes.
    if (id == M::ID_MOVE_FORWARD || id == M::ID_MOVE_BACK || id == M::ID_MOVE_TO)
        m_list->setFocus();
}

// Brings the window in line with the model. The order counts: the shapes are filled before the
// selection is set, since a refill drops the old items and their selection, and the enabled states
// come last. Calling it when nothing changed costs no redraw of images.
void CVor_SteelModelLibDlg::sync()
{
    for (int part : {M::SYSTEM, M::USER}) {
        if (m_model->m_listsChanged[part]) {
            fillCategoryList(part);
            m_model->m_listsChanged[part] = false;
        }
    }
    {
        // With the signal on, the page change would run paneOpened, which calls sync again.
        const QSignalBlocker block(m_pane);
        m_pane->setCurrentIndex(m_model->isSystemShown() ? 0 : 1);
    }
    if (m_model->m_shapesChanged) {
        fillShapes();
        m_model->m_shapesChanged = false;
    }
    {
        // Without the block, clearing the selection would report -1 to the model through
        // shapeSelectionChanged and lose the shape about to be selected.
        const QSignalBlocker block(m_list);
        m_list->selectOnly(m_model->selectedShape());
        if (m_model->selectedShape() < 0)
            m_list->clearSelection();
    }
    updateEnabled();
}

void CVor_SteelModelLibDlg::fillCategoryList(int part)
{
    // part is used as a flag here and as an index into m_listsChanged: nonzero is the system list,
    // 0 the user list.
    QListWidget* list = part ? m_sysList : m_useList;
    // Clearing the list and setting its row would otherwise call categoryClicked and change the
    // model's selection during the fill.
    const QSignalBlocker block(list);
    list->clear();
    for (const CString& line : m_model->categoryLines(part))
        list->addItem(Vor_ToQString(line));
    const int sel = m_model->selectedCategory(part);
    // An index that no longer fits the list leaves no row current.
    if (sel >= 0 && sel < list->count())
        list->setCurrentRow(sel);
    else
        list->setCurrentRow(-1);
    list->update();
}

void CVor_SteelModelLibDlg::fillShapes()
{
    m_filling = true;
    {
        const QSignalBlocker block(m_list);
        // The list keeps this pointer to the model's array, so it must be filled again or emptied
        // before the array goes away.
        m_list->setRecords(&m_model->shapes());
        // List items are not editable by default, and a refill makes new ones, so the flag is set
        // after each fill.
        if (m_bMaintenance)
            for (int i = 0; i < m_list->count(); ++i)
                m_list->item(i)->setFlags(m_list->item(i)->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
    ++m_refills;
}

// Commands live in three places: the menu bar's map, the toolbar itself and the drop-down menus of
// its buttons. All three ask the model, so the two actions of one command agree.
void CVor_SteelModelLibDlg::updateEnabled()
{
    for (const auto& [id, a] : m_actions)
        a->setEnabled(m_model->isEnabled(id));
    // Separators and the drop-down buttons have actions without data, which are skipped.
    for (QAction* a : m_toolBar->actions())
        if (a->data().isValid())
            a->setEnabled(m_model->isEnabled(a->data().toInt()));
    // The search also finds the buttons the toolbar makes for plain actions; they have no menu and
    // were handled above.
    for (QToolButton* b : m_toolBar->findChildren<QToolButton*>())
        if (b->menu())
            for (QAction* a : b->menu()->actions())
                a->setEnabled(m_model->isEnabled(a->data().toInt()));
    m_forward->setEnabled(m_model->canMove());
    m_back->setEnabled(m_model->canMove());
}

// Aims at three cells a row for start points and two for bars, with 20 pixels to spare in each. A
// viewport of 540 gives 160 and 250. The lower bounds of 100 and 210 keep a cell wider than its
// thumbnail of 90 or 200, at the cost of fewer cells in a narrow window.
void CVor_SteelModelLibDlg::fitCells()
{
    // There is no list until buildWindow has run, and a resize may come earlier.
    if (!m_list)
        return;
    const int width = m_list->viewport()->width();
    if (m_bStart)
        m_list->setIconSpacing(std::max(width / 3 - 20, 100), 120);
    else
        m_list->setIconSpacing(std::max(width / 2 - 20, 210), 80);
}

void CVor_SteelModelLibDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitCells();
}

void CVor_SteelModelLibDlg::paneOpened(int index)
{
    m_model->openPane(index == 0 ? M::SYSTEM : M::USER);
    sync();
}

void CVor_SteelModelLibDlg::categoryClicked(int part, int row)
{
    const CVor_ModelRecordSubLib* before = m_model->shownCategory();
    m_model->selectCategory(part, row);
    // The category was already on show, so choosing it again moves the focus on to its shapes.
    if (m_model->shownCategory() == before)
        m_list->setFocus();
    sync();
}

void CVor_SteelModelLibDlg::shapeSelectionChanged()
{
    // With no row selected this passes -1. A full sync is not needed: the list already shows the
    // selection, and only the enabled states follow from it.
    m_model->selectShape(m_list->firstSelected());
    updateEnabled();
}

void CVor_SteelModelLibDlg::shapeDoubleClicked()
{
    // Maintenance edits the shape; otherwise a double click chooses it and closes the dialog like
    // OK.
    if (m_bMaintenance)
        runCommand(M::ID_EDIT);
    else
        OnOK();
}

void CVor_SteelModelLibDlg::labelEdited(int row, const QString& text)
{
    const CString typed = Vor_FromQString(text);
    // The model gets the whole label as typed, not just the number in it.
    m_model->renumberShape(row, &typed);
    sync();
}

void CVor_SteelModelLibDlg::takeVersion()
{
    // An empty field counts as 0, because toInt answers 0 for text that is no number.
    m_model->setVersion(m_version[0]->text().toInt(), m_version[1]->text().toInt(), m_version[2]->text().toInt());
}

void CVor_SteelModelLibDlg::OnOK()
{
    if (!m_model)
        return;
    // The version fields are hidden outside maintenance, so the version is left alone there.
    if (m_bMaintenance)
        takeVersion();
    // A write that fails keeps the dialog open: nothing of the edits is lost.
    if (!m_model->ok())
        return;
    accept();
}

void CVor_SteelModelLibDlg::OnSave()
{
    if (!m_model || !m_bMaintenance)
        return;
    // Taken first, so that the save sees the version as typed. The dialog stays open.
    takeVersion();
    m_model->saveSystem();
}

bool CVor_SteelModelLibDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_model)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Copy, Cut and Paste by the key bindings with the modifiers held now; a label being
        // edited gets its keys (its editor is no watched widget).
        bool clip = false;
        for (auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste})
            clip = clip || key->matches(standard);
        if (clip) {
            // Qt asks with ShortcutOverride before it sends the key. Accepting it makes the key
            // arrive as an ordinary KeyPress instead of firing a shortcut, and the command runs on
            // that second event.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            m_model->onKey(key->key(), key->modifiers());
            sync();
            return true;
        }
    }
    // No return here: the viewport still has to handle its own resize.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitCells();
    if (watched == m_list->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // A click on empty space keeps the selection.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Press and release are both swallowed, so the list does not see half a click.
        if (!m_list->indexAt(mouse->position().toPoint()).isValid()) {
            updateEnabled();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
