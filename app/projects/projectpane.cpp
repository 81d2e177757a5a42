/*
 * Shows the projects in a tree with a tool bar, a context menu and dialogs for opening, creating
 * and summarizing projects. The tree control mirrors a CVEXAProjectTree model: a command changes
 * the model, then sync() brings the items in line and emits stateChanged, from which the pane
 * updates its buttons. Hooks installed here give the model its dialogs, documents and recent list.
 * Tool bar commands reach the pane first, which handles some itself and passes the rest to the
 * tree. While m_filling is set, item changes come from the code and are not taken for the user's.
 */
#include "projectpane.h"

#include <QKeySequence>

#include "projectfiles.h"

#include "afxcmd.h"
#include "codec.h"
#include "inputdlgs.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "setupdoc.h"
#include "shellids.h"
#include "barlist/setuptable.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QString Q(const CString& s)
{
    return Vor_ToQString(s);
}

// One tool bar button: the command, its tooltip text, and the glyph and color its icon is drawn
// from. The texts are UTF-16 literals, so they go to Qt without the code page conversion that
// CString texts need.
struct ToolEntry
{
    UINT id;
    const char16_t* text;
    const char16_t* glyph;
    QColor color;
};

// The order of the rows is the order of the buttons. The context menu borrows its icons from here
// by command id.
const ToolEntry kTools[] = {
    {ID_PROJECT_NEW, u"新建工程", u"新", QColor(40, 110, 180)},
    {ID_PROJECT_OPEN, u"打开工程", u"开", QColor(40, 110, 180)},
    {ID_PROJECT_NEWPART, u"新建施工部位", u"部", QColor(60, 140, 90)},
    {ID_PROJECT_NEWELEMENT, u"新建构件类型", u"构", QColor(60, 140, 90)},
    {ID_PROJECT_NEWBARLIST, u"新建钢筋配料单", u"配", QColor(200, 120, 30)},
    {ID_PROJECT_CUT, u"剪切", u"剪", QColor(110, 110, 120)},
    {ID_PROJECT_COPY, u"复制", u"复", QColor(110, 110, 120)},
    {ID_PROJECT_PASTE, u"粘贴", u"粘", QColor(110, 110, 120)},
    {ID_PROJECT_DELETE, u"删除...", u"删", QColor(180, 60, 50)},
    {ID_PROJECT_RENAME, u"重命名", u"名", QColor(110, 110, 120)},
    {ID_SUMMARY_FOLDER, u"本目录下汇总", u"汇", QColor(120, 80, 160)},
    {ID_SUMMARY_SELECT, u"选择汇总", u"选", QColor(120, 80, 160)},
};

const ToolEntry* toolOf(UINT id)
{
    for (const ToolEntry& t : kTools)
        if (t.id == id)
            return &t;
    return nullptr;
}

// An id without a row in kTools, such as ID_PROJECT_OPENFILE, gets an empty icon, and its menu
// entry shows text alone.
QIcon toolIconOf(UINT id)
{
    const ToolEntry* t = toolOf(id);
    return t ? Vor_ToolIcon(QString::fromUtf16(t->glyph), t->color, 16) : QIcon();
}
}

// ---- images -------------------------------------------------------------------------------------------

QIcon Vor_ProjectImage(int index)
{
    // The index is the node's image number. Rows 5 to 8 have an empty glyph and just hold their
    // places, so that 9 to 14 keep their numbers; they yield an empty icon, as does an index
    // outside 0 to 14.
    static const struct
    {
        const char16_t* glyph;
        QColor color;
    } images[15] = {
        {u"工", QColor(40, 110, 180)},  {u"工", QColor(20, 80, 150)},   {u"◆", QColor(70, 70, 90)},
        {u"层", QColor(60, 140, 90)},   {u"层", QColor(30, 110, 60)},   {u"", QColor()},
        {u"", QColor()},                {u"", QColor()},                {u"", QColor()},
        {u"构", QColor(150, 130, 40)},  {u"构", QColor(120, 100, 20)},  {u"表", QColor(140, 140, 150)},
        {u"配", QColor(200, 120, 30)},  {u"加", QColor(170, 60, 60)},   {u"量", QColor(120, 80, 160)},
    };
    if (index < 0 || index >= 15 || images[index].glyph[0] == 0)
        return QIcon();
    // Each icon is drawn on its first request and kept for later calls; a null entry marks one
    // that is not drawn yet.
    static QIcon cache[15];
    if (cache[index].isNull())
        cache[index] = Vor_ToolIcon(QString::fromUtf16(images[index].glyph), images[index].color, 16);
    return cache[index];
}

// ---- documents and hooks -------------------------------------------------------------------------------

bool Vor_MakeProjectDocument(const CVor_NewDocument& doc)
{
    // A bar list is made through its document template, with the head and foot texts filled in
    // before the first save. The other kinds, and a bar list for which no template, document or
    // table could be had, go on to Vor_MakeTableDocument below.
    CMykorvoApp* app = CMykorvoApp::instance();
    if (doc.kind == VOR_DOC_BARLIST && app && app->setUpTemplate) {
        auto* d = dynamic_cast<CVEXASetUpDoc*>(app->setUpTemplate->OpenDocumentFile(nullptr));
        if (d && d->getSetupTable()) {
            CVor_SetupTable* t = d->getSetupTable();
            // The order here is the meaning of the index in doc.set and doc.header: 0 to 2 are the
            // three heads, 3 the left foot and 4 the middle foot. An entry that is not set leaves
            // the new table's own formula in place.
            CVor_Variable* fields[5] = {&t->m_varHead1, &t->m_varHead2, &t->m_varHead3, &t->m_varFootLeft, &t->m_varFootMid};
            for (int i = 0; i < 5; ++i)
                if (doc.set[i])
                    fields[i]->m_formula = doc.header[i];
            if (!d->OnSaveDocument(doc.path))
                return false;
            // The document takes the path only after the save succeeded. Clearing the flag comes
            // last, so the filled-in texts do not leave a just saved document marked as changed.
            d->SetPathName(doc.path, TRUE);
            d->SetModifiedFlag(FALSE);
            return true;
        }
    }
    // The processing and quantity documents take their file from the tables: the table is made,
    // filled and saved, then opened through its template.
    if (!Vor_MakeTableDocument(doc))
        return false;
    // Without an application object the file is made but not opened, which still counts as
    // success.
    if (app)
        app->OpenDocumentFile(doc.path);
    return true;
}

void Vor_InstallProjectHooks(CVor_ProjectHooks& hooks, QWidget* parent)
{
    // The hooks are kept by the model and may run when the widget is already gone; the QPointer is
    // null by then, and the dialogs open without a parent.
    QPointer<QWidget> owner(parent);
    hooks.input = [owner](const CString& prompt, CString& text, const CString& checkText, int& check) {
        CVEXAJEditDlg dlg(owner ? owner->window() : nullptr);
        dlg.setTitle(prompt);
        dlg.setText(text);
        if (!checkText.IsEmpty()) {
            dlg.setCheckText(checkText);
            dlg.setCheck(check);
        }
        // On cancel the function leaves before the two assignments, so the caller's text and check
        // keep their values.
        if (dlg.DoModal() != IDOK)
            return false;
        text = dlg.getText();
        check = dlg.m_bCheck;
        return true;
    };
    // Gathers the paths anew at each call across all document templates, so the caller sees what
    // is open at that moment. Untitled documents have no path and are left out.
    hooks.openDocuments = [] {
        std::vector<CString> paths;
        if (CWinApp* app = AfxGetApp())
            for (const auto& t : app->GetDocTemplates())
                for (CDocument* d : t->GetDocuments())
                    if (!d->GetPathName().IsEmpty())
                        paths.push_back(d->GetPathName());
        return paths;
    };
    hooks.makeDocument = Vor_MakeProjectDocument;
    hooks.openFile = [](const CString& path) {
        if (CWinApp* app = AfxGetApp())
            app->OpenDocumentFile(path);
    };
    hooks.chooseProject = [owner](CString& path) {
        CVEXAOpenProjectDlg dlg(owner ? owner->window() : nullptr);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        path = dlg.getPath();
        return true;
    };
    hooks.projectOpened = [](const CString& folder) {
        if (CMykorvoApp* app = CMykorvoApp::instance()) {
            app->addRecentProject(folder);
            app->currentProjectPath = folder;
        }
    };
    // Replaces the folder by taking the whole recent list into a vector, changing one entry there
    // and writing the list back. The names are compared as plain text, so another spelling of the
    // same folder is not found and the list stays as it is.
    hooks.projectRenamed = [](const CString& oldFolder, const CString& newFolder) {
        CMykorvoApp* app = CMykorvoApp::instance();
        CRecentFileList* list = app ? app->getRecentProjectList() : nullptr;
        if (!list)
            return;
        // The first equal entry takes the new folder in its place.
        std::vector<CString> names;
        for (int i = 0; i < list->GetSize(); ++i)
            names.push_back((*list)[i]);
        bool found = false;
        for (CString& n : names)
            if (!found && n == oldFolder) {
                n = newFolder;
                found = true;
            }
        if (!found)
            return;
        // Removing from the back keeps the lower indexes valid while the list is emptied.
        for (int i = list->GetSize() - 1; i >= 0; --i)
            list->Remove(i);
        // Add puts a name at the front of the list, so the names go in from last to first: for A,
        // B, C the calls are C, B, A, and A is on top again.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (!it->IsEmpty())
                list->Add(*it);
        list->WriteList();
    };
}

// ---- the tree control ----------------------------------------------------------------------------------

CVEXAProjectTreeCtrl::CVEXAProjectTreeCtrl(QWidget* parent, bool checkBoxes, const CString& registryFolder)
    : QTreeWidget(parent), m_model(std::make_unique<CVEXAProjectTree>(registryFolder)), m_checkBoxes(checkBoxes)
{
    setObjectName(QStringLiteral("projectTree"));
    // Copy, cut and paste of files are the tree's own keys, not the table's.
    setProperty("korvoOwnKeys", QVariantList{QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_C)),
                                             QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_X)),
                                             QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_V))});
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // The control passes itself as the owner, so the hooks' dialogs open over the window it is
    // shown in.
    Vor_InstallProjectHooks(m_model->hooks(), this);
    // The open or closed state is kept in the node, because sync() may throw the items away;
    // fill() sets the new item from the node.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
        if (CVor_ProjectNode* n = nodeOf(i))
            n->expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
        if (CVor_ProjectNode* n = nodeOf(i))
            n->expanded = false;
    });
    // A click sets both the current and the selected node. Moving through the tree by keyboard
    // reaches just the currentItemChanged handler below, which sets the selected node alone.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        m_model->setCurrentNode(nodeOf(i));
        m_model->setSelectedNode(nodeOf(i));
        emit stateChanged();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
        CVor_ProjectNode* n = nodeOf(i);
        if (!n || !n->isFile())
            return;
        // The node's text is the file name and is added to the item path. The file is looked for
        // on disk first, since it may have been removed after the tree was built.
        const CString path = m_model->getItemPath(n) + "/" + n->text;
        if (QFileInfo(Q(path)).isFile() && m_model->hooks().openFile)
            m_model->hooks().openFile(path);
    });
    connect(this, &QTreeWidget::itemChanged, this, &CVEXAProjectTreeCtrl::onItemChanged);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
        // sync() clears the tree and sets the current item itself; without this test those steps
        // would write back into the model and emit stateChanged in the middle of a fill.
        if (!m_filling) {
            m_model->setSelectedNode(nodeOf(i));
            emit stateChanged();
        }
    });
}

CVEXAProjectTreeCtrl::~CVEXAProjectTreeCtrl() = default;

// An item that is not in the map, null included, gives null, so callers can pass the result of
// itemAt() straight on and clear the model's node where no item was hit.
CVor_ProjectNode* CVEXAProjectTreeCtrl::nodeOf(const QTreeWidgetItem* item) const
{
    return m_nodes.value(item, nullptr);
}

QTreeWidgetItem* CVEXAProjectTreeCtrl::itemOf(const CVor_ProjectNode* node) const
{
    return m_items.value(node, nullptr);
}

// Fills the item and builds everything below it, depth first. Each pair is entered in both maps
// before the other calls, so a signal they set off already finds its node; itemExpanded, for
// instance, stores the value just read.
void CVEXAProjectTreeCtrl::fill(QTreeWidgetItem* item, CVor_ProjectNode* node)
{
    m_nodes.insert(item, node);
    m_items.insert(node, item);
    item->setText(0, Q(node->text));
    item->setIcon(0, Vor_ProjectImage(node->image));
    item->setData(0, Qt::UserRole, node->kind);
    if (node->bold) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    // Qt draws a check box as soon as an item has a check state, so a tree without boxes must not
    // set one.
    if (m_checkBoxes)
        item->setCheckState(0, node->checked ? Qt::Checked : Qt::Unchecked);
    for (auto& c : node->children)
        fill(new QTreeWidgetItem(item), c.get());
    item->setExpanded(node->expanded);
}

void CVEXAProjectTreeCtrl::sync()
{
    m_filling = true;
    // A new generation number means the nodes may have been replaced, so the pointers in both maps
    // can no longer be used and all items are made anew. With the same number the items stay, and
    // only text, check and expansion are carried over. Icon and bold type are set in fill() alone,
    // so a change to them shows only with a new generation.
    if (m_shownGeneration != m_model->generation()) {
        clear();
        m_nodes.clear();
        m_items.clear();
        for (auto& r : m_model->roots()) {
            auto* item = new QTreeWidgetItem(this);
            fill(item, r.get());
        }
        m_shownGeneration = m_model->generation();
    } else {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            it.value()->setText(0, Q(it.key()->text));
            if (m_checkBoxes)
                it.value()->setCheckState(0, it.key()->checked ? Qt::Checked : Qt::Unchecked);
            it.value()->setExpanded(it.key()->expanded);
        }
    }
    // scrollToItem opens collapsed parents, and the itemExpanded handler then stores them as
    // expanded in their nodes, since it does not test m_filling.
    if (QTreeWidgetItem* sel = itemOf(m_model->selectedNode())) {
        setCurrentItem(sel);
        scrollToItem(sel);
    }
    m_filling = false;
    // Emitted even when no item changed: after a copy or cut, for example, the tree looks the same
    // but the paste button has to be looked at again.
    emit stateChanged();
}

void CVEXAProjectTreeCtrl::rebuildTree()
{
    m_model->rebuildTree();
    sync();
}

void CVEXAProjectTreeCtrl::setProjectPath(const CString& path)
{
    m_model->setProjectPath(path);
    sync();
}

void CVEXAProjectTreeCtrl::refreshSavedFiles()
{
    m_model->refreshSavedFiles();
    sync();
}

void CVEXAProjectTreeCtrl::onItemChanged(QTreeWidgetItem* item, int)
{
    if (m_filling || !m_checkBoxes)
        return;
    CVor_ProjectNode* n = nodeOf(item);
    if (!n)
        return;
    const bool now = item->checkState(0) == Qt::Checked;
    // itemChanged also fires for text, icon and font. Comparing the box with the node lets only a
    // real change of the tick through.
    if (now == n->checked)
        return;
    m_model->toggleCheck(n);
    // The boxes of all items are written again from their nodes, so a tick that toggleCheck
    // changed on another node shows as well.
    sync();
}

// The common entry for keys, the context menu and the pane. The model's handler runs to its end
// first, dialogs included, and the items are brought in line once afterwards.
void CVEXAProjectTreeCtrl::command(UINT id)
{
    CVEXAProjectTree& m = *m_model;
    switch (id) {
    case ID_PROJECT_NEWPART: m.OnNewPart(); break;
    case ID_PROJECT_NEWELEMENT: m.OnNewElementType(); break;
    case ID_PROJECT_NEWBARLIST: m.OnNewFile(VOR_DOC_BARLIST); break;
    case ID_PROJECT_NEWPROCESS: m.OnNewFile(VOR_DOC_PROCESS); break;
    case ID_PROJECT_NEWQUANTITY: m.OnNewFile(VOR_DOC_QUANTITY); break;
    case ID_PROJECT_OPENFILE: m.OnOpenFile(); break;
    case ID_PROJECT_OPEN: m.OnOpenProject(); break;
    case ID_PROJECT_COPY: m.OnCopy(); break;
    case ID_PROJECT_CUT: m.OnCut(); break;
    case ID_PROJECT_PASTE: m.OnPaste(); break;
    case ID_PROJECT_DELETE: m.OnDelete(); break;
    case ID_PROJECT_RENAME: m.OnRename(); break;
    case ID_SUMMARY_FOLDER: m.OnSummaryDirectory(); break;
    case ID_SUMMARY_SELECT: {
        CStringArray paths;
        // A tree without check boxes has no ticks to gather, so summarizeFiles gets an empty list.
        // The pane therefore does not send this command here but opens the selection dialog.
        if (m_checkBoxes)
            m.collectChecked(m.projectsRoot(), paths);
        m.summarizeFiles(paths);
        break;
    }
    // An unknown id leaves before sync(), so it neither touches the items nor emits stateChanged.
    default: return;
    }
    sync();
}

void CVEXAProjectTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    QTreeWidgetItem* item = itemAt(e->pos());
    if (item)
        setCurrentItem(item);
    // A right press sets the model's nodes at once, so that the menu that follows works on the
    // item under the mouse and not on the one clicked before.
    if (e->button() == Qt::RightButton) {
        m_model->setCurrentNode(nodeOf(item));
        m_model->setSelectedNode(nodeOf(item));
    }
    QTreeWidget::mousePressEvent(e);
    // itemClicked does not fire on empty space, so the current node is cleared here. The pane
    // depends on this: without a current node its new-list button makes an untitled document and
    // not a file in the tree.
    if (!item && e->button() == Qt::LeftButton)
        m_model->setCurrentNode(nullptr);
}

void CVEXAProjectTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_C:
            // Arrow keys move the highlight without changing the current node, so it is taken from
            // the highlighted item before the command runs.
            m_model->setCurrentNode(nodeOf(currentItem()));
            command(ID_PROJECT_COPY);
            return;
        case Qt::Key_X:
            m_model->setCurrentNode(nodeOf(currentItem()));
            command(ID_PROJECT_CUT);
            return;
        case Qt::Key_V: command(ID_PROJECT_PASTE); return;
        case Qt::Key_Control: return;
        default: break;
        }
    }
    QTreeWidget::keyPressEvent(e);
}

QMenu* CVEXAProjectTreeCtrl::buildContextMenu()
{
    // Returns null when there is no current node and an empty menu for the archive root;
    // contextMenuEvent shows neither. The caller deletes the menu, although this control is its
    // parent.
    CVEXAProjectTree& m = *m_model;
    CVor_ProjectNode* n = m.currentNode();
    if (!n)
        return nullptr;
    auto* menu = new QMenu(this);
    auto add = [&](UINT id, const char16_t* text, bool enabled = true) {
        QAction* a = Vor_NewCommandAction(menu, QString::fromUtf16(text), id);
        a->setIcon(toolIconOf(id));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        menu->addAction(a);
    };
    // The kind waiting to be pasted is compared as a rank, with 0 for nothing. A file node takes
    // only 1 and the projects root only 8. A folder takes 1 up to its limit, so a 5 fits into a
    // project (7) but not into a part (4) or an element (2).
    const int pk = m.pendingKind();
    const bool archived = m.isArchived(n);
    if (n->isFile()) {
        add(ID_PROJECT_OPENFILE, u"打开");
        menu->addSeparator();
        add(ID_PROJECT_COPY, u"复制");
        if (!archived) {
            add(ID_PROJECT_CUT, u"剪切");
            add(ID_PROJECT_PASTE, u"粘贴", pk == 1);
            add(ID_PROJECT_DELETE, u"删除...");
            add(ID_PROJECT_RENAME, u"重命名...");
        }
    } else if (m.isArchivedProjectNode(n)) {
        // One command id stands for three entries, told apart by the node: here it takes a project
        // out of the archive, on a live project it archives it, and on a part it makes an element
        // type. This branch has to come before the general archived case, which offers nothing but
        // copy.
        add(ID_PROJECT_NEWELEMENT, u"取消归档");
        add(ID_PROJECT_COPY, u"复制");
    } else if (n->kind == VOR_NODE_ROOT_ARCHIVE) {
    } else if (archived) {
        add(ID_PROJECT_COPY, u"复制");
    } else if (n->kind == VOR_NODE_GROUP_PLD) {
        add(ID_PROJECT_NEWBARLIST, u"新建钢筋配料单");
    } else if (n->kind == VOR_NODE_ROOT_PROJECTS) {
        add(ID_PROJECT_OPEN, u"打开工程");
        add(ID_PROJECT_PASTE, u"粘贴", pk == 8);
    } else {
        const bool folder = n->kind == VOR_NODE_PROJECT || n->kind == VOR_NODE_PART || n->kind == VOR_NODE_ELEMENT;
        add(ID_PROJECT_NEWBARLIST, u"新建钢筋配料单");
        menu->addSeparator();
        add(ID_PROJECT_COPY, u"复制");
        add(ID_PROJECT_CUT, u"剪切");
        add(ID_PROJECT_DELETE, u"删除...");
        add(ID_PROJECT_RENAME, u"重命名...");
        // A node of another kind that ends up in this branch gets no paste entry at all, not a
        // disabled one.
        if (folder) {
            const int limit = n->kind == VOR_NODE_PROJECT ? 7 : n->kind == VOR_NODE_PART ? 4 : 2;
            add(ID_PROJECT_PASTE, u"粘贴", pk != 0 && pk <= limit);
        }
        menu->addSeparator();
        if (n->kind == VOR_NODE_PROJECT) {
            add(ID_PROJECT_NEWPART, u"新建施工部位");
            add(ID_PROJECT_NEWELEMENT, u"项目归档");
            menu->addSeparator();
        } else if (n->kind == VOR_NODE_PART) {
            add(ID_PROJECT_NEWELEMENT, u"新建构件类型");
            menu->addSeparator();
        }
        add(ID_SUMMARY_FOLDER, u"本目录下汇总");
    }
    return menu;
}

void CVEXAProjectTreeCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    QTreeWidgetItem* item = itemAt(e->pos());
    // Set before the test for an item, so a click on empty space clears the current node and then
    // ends without a menu.
    m_model->setCurrentNode(nodeOf(item));
    if (!item)
        return;
    m_model->setSelectedNode(nodeOf(item));
    setCurrentItem(item);
    emit stateChanged();
    // exec returns when the menu is closed, and a chosen command has run by then. The command may
    // have rebuilt the tree, so `item` must not be used after it.
    std::unique_ptr<QMenu> menu(buildContextMenu());
    if (menu && !menu->isEmpty())
        menu->exec(e->globalPos());
}

// ---- dialog 206 ---------------------------------------------------------------------------------------

CVEXAOpenProjectDlg::CVEXAOpenProjectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打开工程"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("工程名称"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edit1017"));
    row->addWidget(m_name, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览"), this);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* group = new QGroupBox(QStringLiteral("最近打开的工程记录"), this);
    auto* g = new QVBoxLayout(group);
    m_list = new QListWidget(group);
    // The entries are shown in alphabetical order, not in the order in which the projects were
    // last opened.
    m_list->setSortingEnabled(true);
    g->addWidget(m_list);
    m_remove = new QPushButton(QStringLiteral("删除记录"), group);
    m_remove->setEnabled(false);
    g->addWidget(m_remove, 0, Qt::AlignRight);
    layout->addWidget(group, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CVEXAOpenProjectDlg::onBrowse);
    connect(m_remove, &QPushButton::clicked, this, &CVEXAOpenProjectDlg::onRemove);
    // A null item arrives when the current entry is taken away, as in onRemove; the name and the
    // button are then left to the caller. Otherwise the chosen entry replaces whatever was typed.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* i) {
        if (!i)
            return;
        m_name->setText(i->text());
        m_remove->setEnabled(true);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
        m_name->setText(i->text());
        accept();
    });
    CRecentFileList fresh(0, "Recent Project List", "Project%d", 10, 30);
    CMykorvoApp* app = CMykorvoApp::instance();
    // The application's list is used when there is one. The local list is the stand-by; it starts
    // empty and has to be read from the profile first.
    CRecentFileList* list = app && app->getRecentProjectList() ? app->getRecentProjectList() : &fresh;
    if (list == &fresh)
        fresh.ReadList();
    // The list can have unused places, which read as empty names and are passed over.
    for (int i = 0; i < list->GetSize(); ++i)
        if (!(*list)[i].IsEmpty())
            m_list->addItem(Q((*list)[i]));
    resize(460, 280);
}

void CVEXAOpenProjectDlg::onBrowse()
{
    CString start;
    if (CWinApp* app = AfxGetApp())
        start = app->GetProfileString("setting", "projectPath", "");
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择要打开的工程目录："), Q(start),
                                                          QFileDialog::ShowDirsOnly);
    // A cancelled folder dialog returns an empty string, and the name typed before stays.
    if (!dir.isEmpty())
        m_name->setText(dir);
}

void CVEXAOpenProjectDlg::onRemove()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    Vor_RemoveRecentProject(Vor_FromQString(item->text()));
    // Deleting the current entry makes the list move to a neighbour, whose signal puts that name
    // in the field and enables the button. The steps below undo this, so they have to come after
    // the delete.
    delete item;
    m_name->clear();
    m_list->setCurrentItem(nullptr);
    m_remove->setEnabled(false);
}

void CVEXAOpenProjectDlg::accept()
{
    // A typed name, a chosen record and a browsed folder all end up in the name field, so it is
    // the one place to read the result from.
    m_path = Vor_FromQString(m_name->text());
    QDialog::accept();
}

// ---- dialog 274 ---------------------------------------------------------------------------------------

CVEXANewProjectDlgEx::CVEXANewProjectDlgEx(QWidget* parent, const CString& registryFolder)
    : QDialog(parent), m_registry(registryFolder)
{
    setWindowTitle(QStringLiteral("新建工程"));
    // The name is appended directly to this folder, so it has to end in '/'; the browse handler
    // adds one to the folder it gets.
    m_parent = Vor_DefaultProjectFolder();
    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("新建工程与设置"), this);
    QFont bf(QStringLiteral("Noto Sans CJK SC"));
    bf.setPixelSize(20);
    banner->setFont(bf);
    banner->setStyleSheet(QStringLiteral("color: rgb(40, 63, 93); padding: 6px;"));
    layout->addWidget(banner);

    auto* form = new QGridLayout;
    // The field goes one column to the right of its label, so a second pair in the same row starts
    // two columns further on, as the checker does at column 2.
    auto edit = [&](const char16_t* label, int row, int col) {
        form->addWidget(new QLabel(QString::fromUtf16(label), this), row, col);
        auto* e = new QLineEdit(this);
        form->addWidget(e, row, col + 1);
        return e;
    };
    m_nameEdit = edit(u"工程名称", 0, 0);
    m_folderEdit = edit(u"保存目录", 1, 0);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), this);
    form->addWidget(browse, 1, 2);
    m_setDefault = new QPushButton(QStringLiteral("设为默认目录"), this);
    form->addWidget(m_setDefault, 1, 3);
    m_unit = edit(u"施工单位", 2, 0);
    m_preparer = edit(u"编制者", 3, 0);
    m_checker = edit(u"校对者", 3, 2);
    layout->addLayout(form);

    auto* floors = new QHBoxLayout;
    m_create = new QCheckBox(QStringLiteral("自动创建楼层及构件目录"), this);
    m_create->setChecked(true);
    floors->addWidget(m_create);
    floors->addWidget(new QLabel(QStringLiteral("地下"), this));
    m_below = new QLineEdit(QStringLiteral("1"), this);
    // The validator lets through whole numbers from 0 to 999, but also an empty field while
    // typing; fillGrid counts that as 0.
    m_below->setValidator(new QIntValidator(0, 999, m_below));
    m_below->setMaximumWidth(40);
    floors->addWidget(m_below);
    floors->addWidget(new QLabel(QStringLiteral("层"), this));
    floors->addWidget(new QLabel(QStringLiteral("地上"), this));
    m_above = new QLineEdit(QStringLiteral("6"), this);
    m_above->setValidator(new QIntValidator(0, 999, m_above));
    m_above->setMaximumWidth(40);
    floors->addWidget(m_above);
    floors->addWidget(new QLabel(QStringLiteral("层"), this));
    m_foundation = new QCheckBox(QStringLiteral("包含基础层"), this);
    m_foundation->setChecked(true);
    floors->addWidget(m_foundation);
    floors->addStretch(1);
    m_insert = new QPushButton(QStringLiteral("插入层"), this);
    m_delete = new QPushButton(QStringLiteral("删除层"), this);
    floors->addWidget(m_insert);
    floors->addWidget(m_delete);
    layout->addLayout(floors);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid1052"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; } QHeaderView::section { background: rgb(230, 230, 240); }"));
    layout->addWidget(m_grid, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The folder follows the name: with "/p/" as parent and "A" typed, it becomes "/p/A". A folder
    // edited by hand is overwritten at the next change of the name.
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_initialising)
            m_folderEdit->setText(Q(m_parent) + m_nameEdit->text());
    });
    connect(m_below, &QLineEdit::textEdited, this, [this] {
        if (!m_initialising)
            fillGrid();
    });
    connect(m_above, &QLineEdit::textEdited, this, [this] {
        if (!m_initialising)
            fillGrid();
    });
    connect(m_foundation, &QCheckBox::clicked, this, [this] { fillGrid(); });
    connect(m_create, &QCheckBox::clicked, this, [this] { enableGrid(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { m_clickedRow = row; });
    connect(m_insert, &QPushButton::clicked, this, [this] {
        // The new row goes above the row last clicked, or to the end when none is valid. With row
        // 2 clicked, the new row becomes 2 and the old one moves to 3. The new row then counts as
        // clicked, so a further insert goes to the same place.
        const int at = m_clickedRow >= 0 && m_clickedRow < m_grid->rowCount() ? m_clickedRow : m_grid->rowCount();
        addRow(at, Vor_NewFloorRow());
        m_clickedRow = at;
        renumber();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_clickedRow < 0 || m_clickedRow >= m_grid->rowCount())
            return;
        m_grid->removeRow(m_clickedRow);
        // The next row has moved up into the deleted place. Without the reset, a second press
        // would delete that row too, although it was not clicked.
        m_clickedRow = -1;
        renumber();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("选择要创建的工程目录："), Q(m_parent),
                                                              QFileDialog::ShowDirsOnly);
        if (dir.isEmpty())
            return;
        m_parent = Vor_FromQString(dir) + "/";
        m_folderEdit->setText(Q(m_parent) + m_nameEdit->text());
    });
    connect(m_setDefault, &QPushButton::clicked, this, [this] {
        Vor_SetDefaultProjectFolder(m_parent);
        CString msg;
        msg.Format("[ %s ] 已设为您的默认柯沃算料表工作目录", m_parent.GetString());
        AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
    });

    m_folderEdit->setText(Q(m_parent));
    fillGrid();
    enableGrid();
    // The handlers of the name and the two floor fields do nothing while this flag is set, so it
    // is cleared only when the folder and the grid have their first contents.
    m_initialising = false;
    resize(740, 600);
}

// The columns are the number in 0, the part's name in 1 and the six ticks in 2 to 7. The number is
// left empty because it depends on the rows above; the caller runs renumber() after its last
// insert.
void CVEXANewProjectDlgEx::addRow(int at, const CVor_FloorRow& row)
{
    m_grid->insertRow(at);
    m_grid->setItem(at, 0, new QTableWidgetItem);
    m_grid->item(at, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_grid->setItem(at, 1, new QTableWidgetItem(Q(row.name)));
    for (int c = 0; c < 6; ++c) {
        auto* cell = new QTableWidgetItem;
        // The flags leave out editing, so a tick cell takes a click on its box but no text. The
        // name cell keeps the default flags and can be edited.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        cell->setCheckState(row.ticks[c] ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(at, 2 + c, cell);
    }
    m_grid->setRowHeight(at, 22);
}

// Needs an item in column 0 of each row, which addRow provides. It runs after every insert,
// removal and refill, because each of them shifts the positions.
void CVEXANewProjectDlgEx::renumber()
{
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 0)->setText(QString::number(r + 1));
}

void CVEXANewProjectDlgEx::fillGrid()
{
    // Makes all rows anew from the two floor counts and the foundation box, which discards names,
    // ticks and rows the user changed by hand. An empty count is 0; a text that is no number
    // leaves the grid as it is.
    bool ok1 = true, ok2 = true;
    const int below = m_below->text().isEmpty() ? 0 : m_below->text().toInt(&ok1);
    const int above = m_above->text().isEmpty() ? 0 : m_above->text().toInt(&ok2);
    if (!ok1 || !ok2)
        return;
    // clear() removes the headers along with the cells, so columns and headers are set again each
    // time. The 8 columns are number, part name and the six element types.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(8);
    QStringList headers{QStringLiteral("序号"), QStringLiteral("施工部位")};
    const char* const* types = Vor_ElementTypeNames();
    for (int i = 0; i < 6; ++i)
        headers << Q(types[i]);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(1, 160);
    for (int c = 2; c < 8; ++c)
        m_grid->setColumnWidth(c, 60);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (const CVor_FloorRow& row : Vor_FloorRows(below, above, m_foundation->isChecked()))
        addRow(m_grid->rowCount(), row);
    renumber();
    // The old index would point at an unrelated row of the new contents.
    m_clickedRow = -1;
}

void CVEXANewProjectDlgEx::enableGrid()
{
    const bool on = m_create->isChecked();
    // The list type is spelled out because the pointers are of different widget classes, from
    // which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_below, m_above, m_foundation, m_insert, m_delete, m_grid})
        w->setEnabled(on);
}

std::vector<CVor_FloorRow> CVEXANewProjectDlgEx::rows() const
{
    std::vector<CVor_FloorRow> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        CVor_FloorRow row;
        // A missing cell reads as an empty name here and as no tick below.
        row.name = Vor_FromQString(m_grid->item(r, 1) ? m_grid->item(r, 1)->text() : QString());
        for (int c = 0; c < 6; ++c)
            row.ticks[c] = m_grid->item(r, 2 + c) && m_grid->item(r, 2 + c)->checkState() == Qt::Checked;
        out.push_back(row);
    }
    return out;
}

void CVEXANewProjectDlgEx::accept()
{
    CVor_NewProject p;
    p.name = Vor_FromQString(m_nameEdit->text());
    p.folder = Vor_FromQString(m_folderEdit->text());
    p.unit = Vor_FromQString(m_unit->text());
    p.preparer = Vor_FromQString(m_preparer->text());
    p.checker = Vor_FromQString(m_checker->text());
    p.createParts = m_create->isChecked();
    p.rows = rows();
    // An empty text means that the project was made. With any other the message is shown and the
    // dialog stays open with its fields unchanged, so the user can correct them and try again.
    const CString error = Vor_CreateProject(p, m_registry);
    if (!error.IsEmpty()) {
        AfxMessageBox(error, MB_OK | MB_ICONWARNING);
        return;
    }
    CString folder = p.folder;
    folder.Trim();
    // Takes all slashes off the end, so "/p/a//" becomes "/p/a"; the length test leaves a lone "/"
    // alone.
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    m_folder = folder;
    QDialog::accept();
}

// ---- dialog 283 ---------------------------------------------------------------------------------------

CVEXASelectHuizongDlg::CVEXASelectHuizongDlg(QWidget* parent, const CString& registryFolder) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("钢筋量选择汇总"));
    auto* layout = new QHBoxLayout(this);
    // The dialog has a tree control with a model of its own, so ticking files here does not change
    // the pane's tree.
    m_tree = new CVEXAProjectTreeCtrl(this, true, registryFolder);
    m_tree->setObjectName(QStringLiteral("tree1076"));
    layout->addWidget(m_tree, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 520);
}

void CVEXASelectHuizongDlg::showEvent(QShowEvent* e)
{
    // The tree is loaded at the first show and not in the constructor, since the data folder is
    // set between the two. A later show keeps the tree and its ticks.
    if (!m_built) {
        m_built = true;
        m_tree->setProjectPath(m_dataFolder);
    }
    QDialog::showEvent(e);
}

void CVEXASelectHuizongDlg::accept()
{
    // Emptied first, so that accepting a second time does not list the files twice. After a cancel
    // this step has not run, and the list holds nothing new.
    m_paths.RemoveAll();
    m_tree->model().collectChecked(m_tree->model().projectsRoot(), m_paths);
    QDialog::accept();
}

void CVEXASelectHuizongDlg::getSelectedFiles(CStringArray& paths) const
{
    // Adds to the array without emptying it, so what the caller already had in it stays.
    for (int i = 0; i < m_paths.GetSize(); ++i)
        paths.Add(m_paths[i]);
}

// ---- the pane -----------------------------------------------------------------------------------------

CVEXAProjectPane::CVEXAProjectPane(const CString& registryFolder) : m_registry(registryFolder)
{
    setObjectName(QStringLiteral("projectPane"));
    toolBarId = 203;
}

CVEXAProjectPane::~CVEXAProjectPane() = default;

QWidget* CVEXAProjectPane::createClient()
{
    m_tree = new CVEXAProjectTreeCtrl(this, false, m_registry);
    // Connected before the first rebuild, whose sync() emits stateChanged, so the buttons follow
    // from the start.
    connect(m_tree, &CVEXAProjectTreeCtrl::stateChanged, this, [this] { updateActions(); });
    m_tree->rebuildTree();
    return m_tree;
}

void CVEXAProjectPane::loadToolBar(QToolBar* bar, UINT)
{
    bar->setObjectName(QStringLiteral("toolbar203"));
    bar->setIconSize(QSize(16, 16));
    // The buttons come from kTools, whatever id is passed in. Each action is kept in m_actions
    // under its command, where updateActions looks for it.
    for (const ToolEntry& t : kTools) {
        QAction* a = Vor_NewCommandAction(bar, QString::fromUtf16(t.text), t.id);
        a->setIcon(Vor_ToolIcon(QString::fromUtf16(t.glyph), t.color, 16));
        a->setToolTip(QString::fromUtf16(t.text));
        const UINT id = t.id;
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        bar->addAction(a);
        m_actions[id] = a;
    }
    // The tree may have been made before the buttons, in which case its first signal found no
    // actions to set; this call catches up. If there is no tree yet, it returns at once.
    updateActions();
}

// Null for a command without a button; callers have to test for it.
QAction* CVEXAProjectPane::action(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CVEXAProjectPane::updateActions()
{
    if (!m_tree)
        return;
    // The model decides from its selection and its pending paste, so this has to run again after
    // each change to either; stateChanged takes care of that.
    const bool edit = m_tree->model().canEditSelection();
    for (UINT id : {ID_PROJECT_COPY, ID_PROJECT_CUT, ID_PROJECT_DELETE, ID_PROJECT_RENAME})
        if (QAction* a = action(id))
            a->setEnabled(edit);
    if (QAction* a = action(ID_PROJECT_PASTE))
        a->setEnabled(m_tree->model().canPaste());
}

void CVEXAProjectPane::setProjectPath(const CString& folder)
{
    CVEXAProjectView::setProjectPath(folder);
    // Before createClient() has run there is no tree, and only the base class learns the folder.
    if (m_tree)
        m_tree->setProjectPath(folder);
}

void CVEXAProjectPane::onFileSaved()
{
    if (m_tree)
        m_tree->refreshSavedFiles();
}

void CVEXAProjectPane::onCommand(UINT id)
{
    if (!m_tree)
        return;
    CMykorvoApp* app = CMykorvoApp::instance();
    switch (id) {
    case ID_PROJECT_NEW: OnNewProject(); return;
    case ID_SUMMARY_SELECT: OnSelectSummary(); return;
    case ID_PROJECT_NEWPART:
        // A new part needs a place in the tree, so without a current node the command does
        // nothing.
        if (m_tree->model().currentNode())
            m_tree->command(id);
        return;
    case ID_PROJECT_NEWBARLIST:
    case ID_PROJECT_NEWPROCESS:
    case ID_PROJECT_NEWQUANTITY:
        if (!m_tree->model().currentNode()) {
            // Outside any project: a new untitled document of the kind.
            CDocTemplate* t = !app ? nullptr
                              : id == ID_PROJECT_NEWBARLIST ? app->setUpTemplate
                              : id == ID_PROJECT_NEWPROCESS ? app->processTemplate
                                                            : app->slTemplate;
            // Null when the application object or the template for the kind is missing; then
            // nothing is opened.
            if (t)
                t->OpenDocumentFile(nullptr);
            return;
        }
        m_tree->command(id);
        return;
    default: m_tree->command(id); return;
    }
}

void CVEXAProjectPane::OnNewProject()
{
    CVEXANewProjectDlgEx dlg(window(), m_registry);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const CString folder = dlg.getProjectFolder();
    // The dialog made the project when it was accepted. The tree is rebuilt before the folder is
    // set, so that the model has read the projects again by then.
    m_tree->rebuildTree();
    setProjectPath(folder);
    if (CMykorvoApp* app = CMykorvoApp::instance()) {
        // The same two steps as in the projectOpened hook, done here because this project comes
        // from the pane's own dialog and not from a command of the model.
        app->addRecentProject(folder);
        app->currentProjectPath = folder;
    }
}

void CVEXAProjectPane::OnSelectSummary()
{
    CVEXASelectHuizongDlg dlg(window(), m_registry);
    dlg.setDataFolder(m_tree->model().dataFolder());
    CStringArray paths;
    if (dlg.exec() == QDialog::Accepted)
        dlg.getSelectedFiles(paths);
    // A cancelled dialog and one accepted without ticked files both leave the array empty, and no
    // summary is made.
    if (paths.GetSize() == 0)
        return;
    // The summary runs in the pane's model, not in the dialog's, so the sync() after it shows the
    // outcome in the pane.
    m_tree->model().summarizeFiles(paths);
    m_tree->sync();
}

// ---- recent projects ------------------------------------------------------------------------------------

void Vor_FillRecentProjectMenu(QMenu* menu)
{
    menu->clear();
    // The list is read from the profile at each fill, so the menu shows what is stored and not
    // what the application holds in memory. It has 5 places, against 10 in the list that the open
    // dialog reads for itself.
    CRecentFileList list(0, "Recent Project List", "Project%d", 5, 30);
    list.ReadList();
    int shown = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        CString name;
        // Fails for an empty place, and the first such place ends the menu.
        if (!list.GetDisplayName(name, i))
            break;
        // Number and command both follow the index: the third entry, i = 2, is shown with the key
        // 3 and sends ID_RECENT_PROJECT1 + 2, so the receiver can get back to the entry by
        // subtracting.
        menu->addAction(Vor_NewCommandAction(menu, QStringLiteral("&%1 %2").arg(i + 1).arg(Q(name)), ID_RECENT_PROJECT1 + UINT(i)));
        ++shown;
    }
    if (shown == 0) {
        // No command behind it, so no update pass enables it.
        auto* placeholder = new QAction(QStringLiteral(" 打开工程"), menu);
        placeholder->setEnabled(false);
        menu->addAction(placeholder);
    }
}

CVEXAProjectView* Vor_NewProjectPane()
{
    // Made without arguments, so the pane and its dialogs work with the constructor's default
    // registry folder.
    return new CVEXAProjectPane;
}
