/*
 * Builds the program's main window and turns commands into calls on the table in front. OnCreate
 * makes the status bar, menu, toolbar and project pane, registers the command handlers, restores
 * the saved layout and then sets up the update objects. A command from a menu, tool or box is
 * looked up by id; its handler asks the active MDI child for its CVor_ActiveTable at that moment,
 * so switching windows needs no rewiring. Update handlers use the same lookup to enable items and
 * to refresh the page box, zoom box and weight pane. On closing, the layout is stored and the
 * update work is stopped.
 */
#include "mainframe.h"

#include "tabletarget.h"

#include "appicons.h"
#include "appnames.h"
#include "autosavedlg.h"
#include "boxes.h"
#include "codec.h"
#include "docframes.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "shellids.h"
#include "uiscale.h"
#include "printpreview.h"
#include "tableview.h"
#include "update/libupdate.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// Factory for the update checker's hooks, shared by the whole process. OnCreate reads it once;
// while it is empty, default-constructed hooks are used and their gaps are filled there.
std::function<CVor_UpdateChecker::Hooks()> g_updateCheckHooks;

// Pairs a command id with its short caption. The caption points at a string literal, so entries
// can be copied freely and nothing has to be released.
struct ToolDef
{
    UINT id;
    const char16_t* caption;
};

// The short captions of the toolbar and its pop-ups.
const ToolDef kToolCaptions[] = {
    {ID_FILE_NEW, u"新建"},      {ID_FILE_OPEN, u"打开"},      {ID_FILE_SAVE, u"保存"},
    {ID_FILE_PRINT, u"打印"},    {ID_EDIT_CUT, u"剪切"},       {ID_EDIT_COPY, u"复制"},
    {ID_EDIT_PASTE, u"粘贴"},    {ID_EDIT_CLEAR, u"删除"},     {ID_EDIT_UNDO, u"撤销"},
    {ID_EDIT_REDO, u"重做"},     {ID_ZOOM_IN, u"放大"},        {ID_ZOOM_OUT, u"缩小"},
    {ID_ZOOM_WINDOW, u"窗口"},   {ID_ZOOM_PAGE, u"全页"},      {ID_PAGE_COVER, u"封面"},
    {ID_PAGE_FIRST, u"首页"},    {ID_PAGE_PREV, u"上页"},      {ID_PAGE_NEXT, u"下页"},
    {ID_PAGE_LAST, u"尾页"},     {ID_EXPORT, u"导出"},         {ID_PAGE_NEW, u"新页"},
    {ID_PAGE_DELETE, u"删页"},   {ID_ROW_UP, u"上移"},         {ID_ROW_DOWN, u"下移"},
    {ID_ROW_LOCK, u"锁定"},      {ID_ROW_UNLOCK, u"解锁"},     {ID_TEXT_BIG, u"字大"},
    {ID_TEXT_SMALL, u"字小"},    {ID_TEXT_COLOR, u"文字色"},   {ID_PANE_PROJECTS, u"工程"},
    {ID_PANE_BAR, u"钢筋属性"},  {ID_PANE_TABLE, u"表格属性"}, {ID_STEEL_WEIGHT, u"重量"},
    {ID_STEEL_WEISHU, u"尾数"},  {ID_STEEL_WANZHE, u"弯钩"},   {ID_STEEL_LENCALC, u"算法"},
    {ID_STEEL_JINGYAN, u"经验"},
};

// Linear search of kToolCaptions, first match wins. An id missing from the table gives an empty
// string, which would leave a pop-up entry without text and without a letter on its icon, so new
// pop-up items need a row there.
QString caption(UINT id)
{
    for (const ToolDef& d : kToolCaptions)
        if (d.id == id)
            return QString::fromUtf16(d.caption);
    return QString();
}

// A null widget gives false, because qobject_cast passes null through, so callers may hand in
// focusWidget() untested. The select-all and paste commands repeat these three casts to reach the
// concrete type; a further editor class has to be added there as well as here.
bool isTextEditor(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// A menu built from a list: text "-" is a separator; a popup is a text followed by its items.
struct MenuItem
{
    // Not used for separators, whose entries carry 0 here.
    UINT id;
    const char16_t* text;
};

// Appends the menu to the bar and its entries in list order. The "-" test exists here but not in
// addSubMenu, which would show such an entry as an ordinary item.
QMenu* addMenu(QMenuBar* bar, const QString& title, std::initializer_list<MenuItem> items)
{
    QMenu* m = bar->addMenu(title);
    for (const MenuItem& it : items) {
        const QString text = QString::fromUtf16(it.text);
        if (text == QLatin1String("-"))
            m->addSeparator();
        else
            m->addAction(Vor_NewCommandAction(m, text, it.id));
    }
    return m;
}

// Used for nested menus whose entries are all plain commands; the menu is owned by the parent it
// is added to.
QMenu* addSubMenu(QMenu* parent, const QString& title, std::initializer_list<MenuItem> items)
{
    QMenu* m = parent->addMenu(title);
    for (const MenuItem& it : items)
        m->addAction(Vor_NewCommandAction(m, QString::fromUtf16(it.text), it.id));
    return m;
}
}

// Paints a coloured rounded tile with white text at twice the nominal size, so it stays sharp on
// dense screens. For size 24 the pixmap is 48 x 48 and the tile leaves a 2 pixel margin; one
// character is drawn 28 pixels high (24 * 1.2, truncated), two or more 19 pixels high (24 * 0.8)
// so that they fit.
QIcon Vor_ToolIcon(const QString& glyph, const QColor& color, int size)
{
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, pm.width() - 4, pm.height() - 4), 8, 8);
    p.fillPath(tile, color);
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setPixelSize(int(size * (glyph.size() > 1 ? 0.8 : 1.2)));
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    // Painting has to end before the pixmap is handed to the icon, since the painter still works
    // on it until then.
    p.end();
    return QIcon(pm);
}

// --- CVEXAProjectView ----------------------------------------------------------------------------

void CVEXAProjectView::setProjectPath(const CString& folder)
{
    m_projectPath = folder;
}

// --- CMainFrame ----------------------------------------------------------------------------------

CMainFrame::CMainFrame() : m_projectView(Vor_NewProjectPane())
{
    setObjectName(QStringLiteral("XTPMainFrame"));
    // Without this Qt delivers no drag events to the window, and dragEnterEvent and dropEvent
    // would not run.
    setAcceptDrops(true);
}

// Repeats the stop calls of closeEvent, because a frame can be destroyed without an accepted
// close. The null tests cover a frame whose OnCreate was not run or returned early, before these
// objects were made.
CMainFrame::~CMainFrame()
{
    if (m_updateChecker)
        m_updateChecker->shutdown();
    if (m_libraryUpdate)
        m_libraryUpdate->cancel();
    // A pane never docked has no parent to delete it.
    if (m_projectView && !m_projectView->parent())
        delete m_projectView;
}

// Has to be called before OnCreate to have an effect on that frame, as the factory is read there
// and the resulting hooks are moved into the checker.
void CMainFrame::setUpdateCheckHooks(std::function<CVor_UpdateChecker::Hooks()> make)
{
    g_updateCheckHooks = std::move(make);
}

// The order matters: bars and docks must exist before the saved layout is applied, and the hooks
// must be complete before the checker takes them. Returns FALSE when there is no toolbar, and then
// panes, commands and update objects are not made. The environment switch is read as an integer: 1
// turns the automatic check off, while an unset variable, 0 or a word such as "yes" counts as 0
// and leaves it on. The manual check is not affected.
BOOL CMainFrame::OnCreate()
{
    setWindowTitle(korvoAppTitle());
    QIcon programIcon;
    // One picture per size goes into the same icon, so the system can pick a fitting one for title
    // bar and task bar instead of scaling a single image.
    for (int size : kKorvoIconSizes)
        programIcon.addPixmap(QPixmap::fromImage(Vor_KorvoIconImage(KorvoIcon::Program, size)));
    setWindowIcon(programIcon);
    createStatusBar();
    menuBar()->setObjectName(QStringLiteral("标准菜单"));
    // 128 selects the short menu without the entries that need an open document; see loadMenu.
    loadMenu(menuBar(), 128);
    m_nMenuShown = 0;
    binder()->bindWidget(menuBar());
    rebuildAccelerators();
    createToolBar();
    if (!m_toolBar)
        return FALSE;
    createPanes();
    registerCommands();

    // The layout of bars and panes saved at the last close.
    if (CWinApp* app = AfxGetApp()) {
        // restoreState finds bars and docks by object name, so "toolbar286" and "pane4000" must
        // exist by now and keep their names, or stored layouts no longer apply to them. With
        // nothing stored, the arrangement made by createToolBar and createPanes stays.
        const QByteArray state = app->GetProfileBinary("CommandBars", "State");
        if (!state.isEmpty())
            restoreState(state);
    }

    // The update check reads and writes the application's profile and reports in the status bar.
    CVor_UpdateChecker::Hooks hooks = g_updateCheckHooks ? g_updateCheckHooks() : CVor_UpdateChecker::Hooks();
    // A hook supplied by the factory is kept and just the empty ones are filled, so a caller can
    // replace the profile and leave the status text alone, or the reverse.
    if (!hooks.profile)
        if (CWinApp* app = AfxGetApp())
            hooks.profile = [app] { return app->OpenProfile(); };
    if (!hooks.setStatusText)
        hooks.setStatusText = [this](const QString& text) { statusBar()->showMessage(text); };
    // The hooks are moved away here, so later changes to the local variable would not reach the
    // checker. The default ones capture the application and this frame by pointer, and both must
    // outlive their use.
    m_updateChecker = new CVor_UpdateChecker(this, std::move(hooks));
    m_libraryUpdate = new CVor_LibraryUpdate(this);
    // The automatic check, 5 s after start; test runs switch it off through the environment.
    if (qEnvironmentVariableIntValue("KORVO_NO_AUTO_UPDATE_CHECK") == 0)
        m_updateChecker->armAutomaticCheck();
    // First refresh of enabled states, check marks and boxes, requested once the handlers and the
    // objects they read are in place.
    binder()->requestUpdate();
    return TRUE;
}

// Permanent widgets appear from left to right in the order they are added: information, weight,
// version. Their object names let other code find the labels.
void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    QFont bold = bar->font();
    bold.setBold(true);

    m_infoPane = new QLabel(QStringLiteral("柯沃钢筋翻样"), bar);
    m_infoPane->setObjectName(QStringLiteral("pane59142"));
    m_infoPane->setFont(bold);
    m_infoPane->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 127); }"));
    m_infoPane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A permanent pane: Qt lays normal panes under the status message and hides them while one
    // shows, so the information pane sits at the right with the weight and version.
    bar->addPermanentWidget(m_infoPane);
    bar->showMessage(QStringLiteral("就绪"));

    m_weightPane = new QLabel(QStringLiteral("重量"), bar);
    m_weightPane->setObjectName(QStringLiteral("pane59144"));
    m_weightPane->setFont(bold);
    // Greyed until an update reports a current table.
    m_weightPane->setEnabled(false);
    bar->addPermanentWidget(m_weightPane);

    m_versionPane = new QLabel(formatVersionText(UpdateCheck::programVersion()), bar);
    m_versionPane->setObjectName(QStringLiteral("pane59143"));
    m_versionPane->setFont(bold);
    m_versionPane->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->addPermanentWidget(m_versionPane);

    // The displaying half of the weight pane: it copies the enabled state and text out of the
    // update object. The values come from the ID_INDICATOR_WEIGHT handler in registerCommands, so
    // a change of format belongs there.
    binder()->bindUpdate(ID_INDICATOR_WEIGHT, [this](CCmdUI& ui) {
        m_weightPane->setEnabled(ui.m_bEnabled);
        m_weightPane->setText(Vor_ToQString(ui.m_strText));
    });
}

// Needs m_toolBar and appends at its end, so call order is screen order. The action is also
// recorded under its id for toolAction; a second call with the same id would add another button
// and replace the recorded one.
QAction* CMainFrame::addTool(UINT id, const QString& cap, const QString& glyph, const QColor& color)
{
    QAction* a = Vor_NewCommandAction(m_toolBar, cap, id);
    a->setIcon(Vor_ToolIcon(glyph, color));
    a->setToolTip(cap);
    m_toolBar->addAction(a);
    m_actions[id] = a;
    return a;
}

// Makes a button that opens a menu of commands. A toolbar cannot hold a widget directly, so
// addWidget wraps it in a QWidgetAction; the pop-up's id goes on that wrapper, which is what
// toolBarIds reads and what the pop-up commands unwrap to reach the button. The menu entries are
// recorded in m_actions too, so toolAction finds them like ordinary tools.
QToolButton* CMainFrame::addPopup(UINT id, const QString& cap, const std::vector<UINT>& items)
{
    auto* button = new QToolButton(m_toolBar);
    button->setText(cap);
    button->setToolTip(cap);
    // The icon letter is the first character of the caption, for example 文 for 文字; the menu
    // entries below follow the same rule.
    button->setIcon(Vor_ToolIcon(cap.left(1), QColor(120, 80, 150)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (UINT item : items) {
        QAction* a = Vor_NewCommandAction(menu, caption(item), item);
        a->setIcon(Vor_ToolIcon(caption(item).left(1), QColor(120, 80, 150)));
        a->setToolTip(caption(item));
        menu->addAction(a);
        m_actions[item] = a;
    }
    button->setMenu(menu);
    binder()->bindMenu(menu);
    QAction* holder = m_toolBar->addWidget(button);
    Vor_SetCommandId(holder, id);
    m_actions[id] = holder;
    return button;
}

// Fills the toolbar from left to right. Each group has its own tile colour, which also separates
// equal glyphs: ID_FILE_NEW and ID_PAGE_NEW both show 新, one in the file colour and one in the
// page colour.
void CMainFrame::createToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("工具栏"), this);
    // saveState and restoreState identify the bar by this name.
    m_toolBar->setObjectName(QStringLiteral("toolbar286"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    const QColor file(40, 110, 180), edit(60, 140, 80), zoom(190, 120, 30), page(150, 60, 60), rows(90, 90, 90);
    addTool(ID_FILE_NEW, caption(ID_FILE_NEW), QStringLiteral("新"), file);
    addTool(ID_FILE_OPEN, caption(ID_FILE_OPEN), QStringLiteral("开"), file);
    addTool(ID_FILE_SAVE, caption(ID_FILE_SAVE), QStringLiteral("存"), file);
    addTool(ID_FILE_PRINT, caption(ID_FILE_PRINT), QStringLiteral("印"), file);
    m_toolBar->addSeparator();
    addTool(ID_EDIT_CUT, caption(ID_EDIT_CUT), QStringLiteral("剪"), edit);
    addTool(ID_EDIT_COPY, caption(ID_EDIT_COPY), QStringLiteral("复"), edit);
    addTool(ID_EDIT_PASTE, caption(ID_EDIT_PASTE), QStringLiteral("粘"), edit);
    addTool(ID_EDIT_CLEAR, caption(ID_EDIT_CLEAR), QStringLiteral("删"), edit);
    m_toolBar->addSeparator();
    addTool(ID_EDIT_UNDO, caption(ID_EDIT_UNDO), QStringLiteral("↶"), edit);
    addTool(ID_EDIT_REDO, caption(ID_EDIT_REDO), QStringLiteral("↷"), edit);
    m_toolBar->addSeparator();
    addTool(ID_ZOOM_IN, caption(ID_ZOOM_IN), QStringLiteral("+"), zoom);
    addTool(ID_ZOOM_OUT, caption(ID_ZOOM_OUT), QStringLiteral("−"), zoom);
    addTool(ID_ZOOM_WINDOW, caption(ID_ZOOM_WINDOW), QStringLiteral("□"), zoom);
    addTool(ID_ZOOM_PAGE, caption(ID_ZOOM_PAGE), QStringLiteral("全"), zoom);

    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("box33033"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setFixedWidth(scaleByUi(80));
    for (const char16_t* z : {u"400%", u"200%", u"150%", u"100%", u"75%", u"50%"})
        m_zoomBox->addItem(QString::fromUtf16(z));
    // Counting from 0, entry 3 is 100% (400, 200, 150, 100); reordering the list above means
    // changing this index.
    m_zoomBox->setCurrentIndex(3);
    m_zoomBox->lineEdit()->setPlaceholderText(QStringLiteral("比例"));
    m_zoomBox->setToolTip(QStringLiteral("缩放比例"));
    // Without this policy, Enter on a typed zoom would add the text to the list, which is meant to
    // stay at the fixed steps.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Enter and a chosen entry may both report one commit; it runs once, after the event.
    auto zoomCommit = [this] {
        if (m_zoomPending)
            return;
        m_zoomPending = true;
        // The zero timer runs the command after the current event, when the box has settled on its
        // final text. Passing the frame as context drops the call if the frame is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the command runs, so a commit made while it executes is queued as a
            // new one instead of being swallowed.
            m_zoomPending = false;
            ExecuteCommand(ID_ZOOM_BOX);
        });
    };
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, zoomCommit);
    connect(m_zoomBox, &QComboBox::textActivated, this, zoomCommit);
    QAction* zoomHolder = m_toolBar->addWidget(m_zoomBox);
    Vor_SetCommandId(zoomHolder, ID_ZOOM_BOX);
    m_actions[ID_ZOOM_BOX] = zoomHolder;
    m_toolBar->addSeparator();

    addTool(ID_PAGE_COVER, caption(ID_PAGE_COVER), QStringLiteral("封"), page);
    addTool(ID_PAGE_FIRST, caption(ID_PAGE_FIRST), QStringLiteral("首"), page);
    addTool(ID_PAGE_PREV, caption(ID_PAGE_PREV), QStringLiteral("◀"), page);
    addTool(ID_PAGE_NEXT, caption(ID_PAGE_NEXT), QStringLiteral("▶"), page);
    addTool(ID_PAGE_LAST, caption(ID_PAGE_LAST), QStringLiteral("尾"), page);

    m_pageBox = new QComboBox(m_toolBar);
    m_pageBox->setObjectName(QStringLiteral("box32917"));
    m_pageBox->setEditable(true);
    m_pageBox->setFixedWidth(scaleByUi(80));
    m_pageBox->setInsertPolicy(QComboBox::NoInsert);
    m_pageBox->lineEdit()->setPlaceholderText(QStringLiteral("页码"));
    // Shown until the first update with a table; the list of page numbers is still empty here and
    // is filled by onUpdatePageBox.
    m_pageBox->setEditText(QStringLiteral("1"));
    auto pageCommit = [this] {
        // Same merging as for the zoom box, with its own flag, so a pending zoom does not suppress
        // a page commit.
        if (m_pagePending)
            return;
        m_pagePending = true;
        QTimer::singleShot(0, this, [this] {
            m_pagePending = false;
            ExecuteCommand(ID_PAGE_BOX);
        });
    };
    connect(m_pageBox->lineEdit(), &QLineEdit::returnPressed, this, pageCommit);
    connect(m_pageBox, &QComboBox::textActivated, this, pageCommit);
    QAction* pageHolder = m_toolBar->addWidget(m_pageBox);
    Vor_SetCommandId(pageHolder, ID_PAGE_BOX);
    m_actions[ID_PAGE_BOX] = pageHolder;

    addTool(ID_EXPORT, caption(ID_EXPORT), QStringLiteral("出"), page);
    addTool(ID_PAGE_NEW, caption(ID_PAGE_NEW), QStringLiteral("新"), page);
    addTool(ID_PAGE_DELETE, caption(ID_PAGE_DELETE), QStringLiteral("删"), page);
    m_toolBar->addSeparator();
    addTool(ID_ROW_UP, caption(ID_ROW_UP), QStringLiteral("↑"), rows);
    addTool(ID_ROW_DOWN, caption(ID_ROW_DOWN), QStringLiteral("↓"), rows);
    addTool(ID_ROW_LOCK, caption(ID_ROW_LOCK), QStringLiteral("锁"), rows);
    addTool(ID_ROW_UNLOCK, caption(ID_ROW_UNLOCK), QStringLiteral("解"), rows);
    m_toolBar->addSeparator();
    addPopup(ID_POPUP_TEXT, QStringLiteral("文字"), {ID_TEXT_BIG, ID_TEXT_SMALL, ID_TEXT_COLOR});
    addPopup(ID_POPUP_PANES, QStringLiteral("面板"), {ID_PANE_PROJECTS, ID_PANE_BAR, ID_PANE_TABLE});
    addPopup(ID_POPUP_SETTINGS, QStringLiteral("设置"),
             {ID_STEEL_WEIGHT, ID_STEEL_WEISHU, ID_STEEL_WANZHE, ID_STEEL_LENCALC, ID_STEEL_JINGYAN});
    binder()->bindWidget(m_toolBar);
}

// Docks the project view at the left, 160 wide. This is the starting arrangement; OnCreate applies
// the stored layout afterwards and may override place, width and visibility.
void CMainFrame::createPanes()
{
    m_projectDock = new QDockWidget(QStringLiteral("工程管理"), this);
    m_projectDock->setObjectName(QStringLiteral("pane4000"));
    m_projectDock->setWidget(m_projectView->createPane(m_projectDock));
    m_projectView->show();
    m_projectDock->resize(160, 120);
    addDockWidget(Qt::LeftDockWidgetArea, m_projectDock);
    resizeDocks({m_projectDock}, {160}, Qt::Horizontal);
    // The user can close the pane by its own title button, which runs no command; without this
    // connection the check mark of ID_PANE_PROJECTS would not be told to refresh.
    connect(m_projectDock, &QDockWidget::visibilityChanged, binder(), &CCmdBinder::requestUpdate);
}

// Gives the ids in screen order with 0 for a separator, so the result starts ID_FILE_NEW,
// ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_EDIT_CUT. A pop-up counts as one entry; its
// menu items are not listed.
std::vector<UINT> CMainFrame::toolBarIds() const
{
    std::vector<UINT> ids;
    for (QAction* a : m_toolBar->actions())
        ids.push_back(a->isSeparator() ? 0 : Vor_CommandId(a));
    return ids;
}

// Uses find rather than the index operator, which would insert a null entry for an unknown id and
// is not available in a const method.
QAction* CMainFrame::toolAction(UINT id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Null when no child is active or the active child is not a CVEXADocFrame. Commands go through
// activeTable instead, which returns the interface they need.
CVor_TableViewBase* CMainFrame::getActiveTableView() const
{
    auto* frame = qobject_cast<CVEXADocFrame*>(MDIGetActive());
    return frame ? frame->activeTableView() : nullptr;
}

// Tells whether the focused widget should keep a key rather than leave it to the main window's
// shortcuts. The walk goes from the focus up to this frame and the nearest table view decides;
// when there is none, the widget's own key list is consulted. The focus must not be null, as its
// property is read after the walk.
bool CMainFrame::keyTakenBy(QWidget* focus, const QKeyEvent& key) const
{
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        auto* view = dynamic_cast<CVor_TableViewBase*>(CWnd::FromHandle(w));
        if (!view)
            continue;
        // An editor open over the view takes every key; the view itself keeps its own keys.
        return w != focus || Vor_TableViewKeepsKey(key.key(), key.modifiers());
    }
    // Widgets that handle some keys themselves name them.
    const QVariant own = focus->property(kOwnKeysProperty);
    if (own.isValid()) {
        // Key and modifiers are compared as one combination, so a listed Ctrl+Z does not match
        // Ctrl+Shift+Z.
        const QKeySequence seq(key.keyCombination());
        for (const QVariant& k : own.toList())
            if (k.value<QKeySequence>() == seq)
                return true;
    }
    return false;
}

// Looked up afresh on each call and not stored, because the active child can change or close
// between two commands. Null means that no document window offers a table.
CVor_ActiveTable* CMainFrame::activeTable() const
{
    auto* frame = qobject_cast<CVEXADocFrame*>(MDIGetActive());
    return frame ? frame->activeTable() : nullptr;
}

// Connects command ids to handlers and to the rules that enable them. The lambdas read their
// members when they run, not now: the update checker and library update are created after this
// call, so their handlers must not be triggered before OnCreate has finished.
void CMainFrame::registerCommands()
{
    auto V = [this] { return activeTable(); };
    // Wraps a rule so that a missing table disables the command; the rules themselves may
    // therefore use the pointer without testing it. The rule is captured by value because it has
    // to live as long as the handler.
    auto enableIf = [V](std::function<bool(CVor_ActiveTable*)> rule) {
        return [V, rule](CCmdUI* ui) {
            CVor_ActiveTable* v = V();
            ui->Enable(v && rule(v));
        };
    };

    // Handlers of the view, called directly.
    const std::pair<UINT, std::function<bool(CVor_ActiveTable*)>> direct[] = {
        {ID_EDIT_CLEAR, [](CVor_ActiveTable* v) { return v->canCopy(); }},
        {ID_EDIT_COPY, [](CVor_ActiveTable* v) { return v->canCopy(); }},
        {ID_EDIT_CUT, [](CVor_ActiveTable* v) { return v->canCopy(); }},
        {ID_EDIT_UNDO, [](CVor_ActiveTable* v) { return v->canUndo(); }},
        {ID_EDIT_REDO, [](CVor_ActiveTable* v) { return v->canRedo(); }},
        {ID_FIND, [](CVor_ActiveTable* v) { return v->getViewType() == 1; }},
        {ID_REPLACE, [](CVor_ActiveTable* v) { return v->getViewType() == 1; }},
        {ID_TEXT_BIG, [](CVor_ActiveTable* v) { return v->canCopy() || v->showsCover(); }},
        {ID_TEXT_SMALL, [](CVor_ActiveTable* v) { return v->canCopy() || v->showsCover(); }},
        {ID_TEXT_COLOR, [](CVor_ActiveTable* v) { return v->canCopy(); }},
        {ID_PAGE_COVER, [](CVor_ActiveTable*) { return true; }},
        // Page moves only where there is a page to move to (page 0 is the cover).
        {ID_PAGE_PREV,
         [](CVor_ActiveTable* v) { return v->getCurPage() >= 2 || (v->getCurPage() == 1 && v->hasCoverPage()); }},
        {ID_PAGE_NEXT, [](CVor_ActiveTable* v) { return v->getCurPage() < v->getPages(); }},
        {ID_PAGE_FIRST, [](CVor_ActiveTable* v) { return v->getCurPage() >= 2; }},
        {ID_PAGE_LAST, [](CVor_ActiveTable* v) { return v->getCurPage() < v->getPages(); }},
        {ID_PAGE_DELETE, [](CVor_ActiveTable* v) { return v->hasTable() && v->getPages() >= 2; }},
        {ID_PAGE_NEW, [](CVor_ActiveTable*) { return true; }},
        {ID_ROW_UP, [](CVor_ActiveTable* v) { return v->canCopy(); }},
        {ID_ROW_DOWN, [](CVor_ActiveTable* v) { return v->canCopy(); }},
    };
    // The id is copied into the handler, since the local table is gone once this method returns.
    // The page rules traced for page 1 of 3 with a cover: previous is enabled because the cover
    // comes before page 1, next and last because 1 < 3, and first is disabled because it needs
    // page 2 or later. On page 3, next and last are disabled.
    for (const auto& d : direct) {
        ON_COMMAND(d.first, [this, id = d.first] { tableCommand(id); });
        ON_UPDATE_COMMAND_UI(d.first, enableIf(d.second));
    }
    // Enabled while a table is current (a view may say more).
    for (UINT id : {ID_ROW_HIGH1, ID_ROW_HIGH2, ID_ROW_HIGH3, ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_PAGE, ID_ZOOM_WINDOW,
                    ID_ROW_LOCK, ID_ROW_UNLOCK}) {
        ON_COMMAND(id, [this, id] { tableCommand(id); });
        ON_UPDATE_COMMAND_UI(id, enableIf([](CVor_ActiveTable* v) { return v->hasTable(); }));
    }

    // Select all: the text of a focused box, else every line of the table's page.
    ON_COMMAND(ID_SELECT_ALL, [this] {
        // The focused text box comes first, so Ctrl+A while typing in the zoom or page box does
        // not select table lines. With no focus at all the casts yield null and the table is used.
        QWidget* focus = QApplication::focusWidget();
        if (auto* e = qobject_cast<QLineEdit*>(focus))
            return e->selectAll();
        if (auto* e = qobject_cast<QTextEdit*>(focus))
            return e->selectAll();
        if (auto* e = qobject_cast<QPlainTextEdit*>(focus))
            return e->selectAll();
        if (CVor_ActiveTable* v = activeTable()) {
            v->OnSelectAllLineOfPage();
            binder()->requestUpdate();
        }
    });
    // Mirrors the order of the command: a focused editor is enough, otherwise a view with a table
    // is needed. The two have to be changed together.
    ON_UPDATE_COMMAND_UI(ID_SELECT_ALL, [V](CCmdUI* ui) {
        CVor_ActiveTable* v = V();
        ui->Enable(isTextEditor(QApplication::focusWidget()) || (v && v->hasTable()));
    });
    ON_COMMAND(ID_EDIT_PASTE, [this] { pasteCommand(); });
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, [V](CCmdUI* ui) {
        // In a text box, pasting depends on plain text in the clipboard and not on what the table
        // accepts; the early return keeps the table's rule from overriding that.
        if (isTextEditor(QApplication::focusWidget())) {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            ui->Enable(data && data->hasText());
            return;
        }
        CVor_ActiveTable* v = V();
        ui->Enable(v && v->canPaste());
    });

    ON_COMMAND(ID_PAGE_BOX, [this] { OnPageBox(); });
    ON_UPDATE_COMMAND_UI(ID_PAGE_BOX, [this](CCmdUI* ui) { onUpdatePageBox(ui); });
    ON_COMMAND(ID_ZOOM_BOX, [this] { OnZoomBox(); });
    // The zoom box shows the zoom of the current table, however it was zoomed.
    binder()->bindUpdate(ID_ZOOM_BOX, [this](CCmdUI&) { showCurrentZoom(); });

    ON_COMMAND(ID_PANE_PROJECTS, [this] { m_projectDock->setVisible(!m_projectDock->isVisible()); });
    ON_UPDATE_COMMAND_UI(ID_PANE_PROJECTS, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_projectDock->isVisible() ? 1 : 0);
    });
    // At this level both property panes are reported as unavailable and unchecked.
    for (UINT id : {ID_PANE_BAR, ID_PANE_TABLE})
        ON_UPDATE_COMMAND_UI(id, [](CCmdUI* ui) {
            ui->Enable(FALSE);
            ui->SetCheck(0);
        });

    // Project commands: the project pane's.
    for (UINT id : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_SUMMARY_SELECT, ID_SUMMARY_FOLDER})
        ON_COMMAND(id, [this, id] { m_projectView->onCommand(id); });
    // The whole range shares one handler, which turns the id into a list position by subtracting
    // the first id; the ids must therefore be consecutive.
    ON_COMMAND_RANGE(ID_RECENT_PROJECT1, ID_RECENT_PROJECT5, [this](UINT id) { onRecentProject(id); });

    // The pop-ups of the toolbar open their menus.
    for (UINT id : {ID_POPUP_TEXT, ID_POPUP_PANES, ID_POPUP_SETTINGS})
        ON_COMMAND(id, [this, id] {
            // Takes the wrapper made by addPopup apart again to get at the button. If the id has
            // no such wrapper, the command does nothing.
            if (auto* holder = qobject_cast<QWidgetAction*>(toolAction(id)))
                if (auto* b = qobject_cast<QToolButton*>(holder->defaultWidget()))
                    b->showMenu();
        });

    ON_COMMAND(ID_AUTOSAVE_SETTINGS, [this] {
        CVEXAAutoSaveDlg dlg(this);
        dlg.DoModal();
    });
    ON_COMMAND(ID_CHECK_UPDATE, [this] { startUpdateCheck(TRUE); });
    // The caption of this menu entry comes from the checker at every update, so it can change with
    // the checker's state.
    ON_UPDATE_COMMAND_UI(ID_CHECK_UPDATE, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetText(Vor_FromQString(m_updateChecker->checkUpdateMenuText()));
    });
    ON_COMMAND(ID_AUTO_UPDATE, [this] { m_updateChecker->onToggleAutoUpdate(); });
    ON_UPDATE_COMMAND_UI(ID_AUTO_UPDATE, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_updateChecker->autoUpdateChecked() ? 1 : 0);
    });
    // The library is fetched on a worker; a second request while it runs does nothing.
    ON_COMMAND(ID_LIBRARY_UPDATE, [this] { m_libraryUpdate->start(); });
    ON_UPDATE_COMMAND_UI(ID_LIBRARY_UPDATE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    ON_UPDATE_COMMAND_UI(ID_BARLIST_TOOL, [](CCmdUI* ui) { ui->Enable(TRUE); });

    ON_COMMAND(ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { ui->SetCheck(m_toolBar->isVisible() ? 1 : 0); });
    ON_COMMAND(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR,
                         [this](CCmdUI* ui) { ui->SetCheck(statusBar()->isVisible() ? 1 : 0); });

    registerSettingCommands();

    // The weight of the selected lines.
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_WEIGHT, [V](CCmdUI* ui) {
        // The weight is asked for anew at each update, so it follows the selection. Two decimals
        // are shown: 12.5 becomes 重量:12.50. Without a table the bare word is shown disabled.
        if (CVor_ActiveTable* v = V()) {
            ui->Enable(TRUE);
            CString text;
            text.Format("重量:%.2f", v->getsellineWeight());
            ui->SetText(text);
        } else {
            ui->Enable(FALSE);
            ui->SetText("重量");
        }
    });
}

// Carries out a command on the current table, either by a direct call or by a WM_USER message to
// the view. The table is looked up again here because the update that enabled the command may be
// older than the present window. Zoom commands are followed by WM_USER+5 and page moves by
// WM_USER+17, after the message that does the change.
void CMainFrame::tableCommand(UINT id)
{
    CVor_ActiveTable* v = activeTable();
    if (!v)
        return;
    switch (id) {
    case ID_EDIT_CLEAR: v->OnDeleteRow(); break;
    case ID_EDIT_COPY: v->OnCopy(); break;
    case ID_EDIT_CUT: v->OnCutRow(); break;
    case ID_EDIT_UNDO: v->OnUndo(); break;
    case ID_EDIT_REDO: v->OnRedo(); break;
    case ID_FIND: v->SearchAndReplace(0); v->repaint(); break;
    case ID_REPLACE: v->SearchAndReplace(1); v->repaint(); break;
    case ID_TEXT_BIG: v->doTextbig(); v->repaint(); break;
    case ID_TEXT_SMALL: v->doTextsmall(); v->repaint(); break;
    case ID_TEXT_COLOR: {
        // A cancelled dialog returns an invalid colour, and the selected lines then keep the one
        // they have.
        const QColor c = QColorDialog::getColor(Qt::black, this);
        if (c.isValid())
            v->setSelLineTextColor(RGB(c.red(), c.green(), c.blue()));
        break;
    }
    case ID_ROW_HIGH1: v->setSelLineHighNum(1); v->repaint(); break;
    case ID_ROW_HIGH2: v->setSelLineHighNum(2); v->repaint(); break;
    case ID_ROW_HIGH3: v->setSelLineHighNum(3); v->repaint(); break;
    case ID_ZOOM_OUT: v->SendMessage(WM_USER + 1); v->SendMessage(WM_USER + 5); break;
    // The follow-up is posted here, not sent, so it is handled from the message queue after this
    // method has gone on, whereas SendMessage in the neighbouring cases completes before the next
    // statement.
    case ID_ZOOM_IN: v->SendMessage(WM_USER + 2); v->PostMessage(WM_USER + 5); break;
    case ID_ZOOM_PAGE: v->SendMessage(WM_USER + 3); v->SendMessage(WM_USER + 5); break;
    case ID_ZOOM_WINDOW: v->SendMessage(WM_USER + 4); v->SendMessage(WM_USER + 5); break;
    case ID_PAGE_NEXT: v->SendMessage(WM_USER + 10); v->SendMessage(WM_USER + 17); break;
    case ID_PAGE_PREV: v->SendMessage(WM_USER + 11); v->SendMessage(WM_USER + 17); break;
    case ID_PAGE_FIRST: v->SendMessage(WM_USER + 12); v->SendMessage(WM_USER + 17); break;
    case ID_PAGE_LAST: v->SendMessage(WM_USER + 13); v->SendMessage(WM_USER + 17); break;
    case ID_PAGE_NEW: v->SendMessage(WM_USER + 14); break;
    case ID_PAGE_DELETE:
        // Both messages depend on the answer; after No the page stays and just the command states
        // are refreshed below.
        if (AfxMessageBox("确实要删除当前页？", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            v->SendMessage(WM_USER + 15);
            v->SendMessage(WM_USER + 17);
        }
        break;
    case ID_PAGE_COVER: v->SendMessage(WM_USER + 16); v->SendMessage(WM_USER + 17); break;
    case ID_ROW_UP: v->SendMessage(WM_USER + 25); break;
    case ID_ROW_DOWN: v->SendMessage(WM_USER + 26); break;
    case ID_ROW_LOCK: v->SendMessage(WM_USER + 27); break;
    case ID_ROW_UNLOCK: v->SendMessage(WM_USER + 28); break;
    default: break;
    }
    // A command can change what is possible next, such as undo after a deletion, so the states are
    // evaluated again.
    binder()->requestUpdate();
}

// Serves the focused text box before the table, in the same order as the update rule for
// ID_EDIT_PASTE. Otherwise a paste into the page or zoom box would go into the table.
void CMainFrame::pasteCommand()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        return e->paste();
    if (auto* e = qobject_cast<QTextEdit*>(focus))
        return e->paste();
    if (auto* e = qobject_cast<QPlainTextEdit*>(focus))
        return e->paste();
    if (CVor_ActiveTable* v = activeTable())
        v->OnPaste();
}

// Moves to the page typed or chosen, where 0 is the cover and the number of pages is the upper
// limit. A text that cannot be taken brings up the allowed range and stays in the box for
// correction.
void CMainFrame::OnPageBox()
{
    CVor_ActiveTable* v = activeTable();
    if (!v || !v->hasTable())
        return;
    const int pages = v->getPages();
    int page = 0;
    if (Vor_ParsePageBox(m_pageBox->currentText(), pages, &page)) {
        v->pageTo(page);
        // Shows the page the table reports after the move, not the text that was entered.
        m_pageBox->setEditText(QString::number(v->getCurPage()));
    } else {
        CString msg;
        msg.Format("请输入0到%d之间的页码，0表示封面。", pages);
        AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
    }
}

// Keeps the page box in step with the current table at each update: it is enabled with a table,
// lists its pages and shows the current one.
void CMainFrame::onUpdatePageBox(CCmdUI* ui)
{
    CVor_ActiveTable* v = activeTable();
    const bool on = v && v->hasTable();
    ui->Enable(on);
    // Settings a loaded layout may have lost.
    if (m_pageBox->width() < scaleByUi(80))
        m_pageBox->setFixedWidth(scaleByUi(80));
    if (!m_pageBox->isEditable())
        m_pageBox->setEditable(true);
    // While the user is in the box nothing is rewritten, or an update would wipe out a half-typed
    // number.
    if (!on || m_pageBox->hasFocus() || (m_pageBox->lineEdit() && m_pageBox->lineEdit()->hasFocus()))
        return;
    const int pages = v->getPages();
    // The list runs from 0 to the page count, so 3 pages need 4 entries: 0, 1, 2, 3. It is rebuilt
    // when the count differs, not at each update.
    if (m_pageBox->count() != pages + 1) {
        // Clearing the list also empties the edit text and adding entries can select one, so the
        // text is saved first and put back afterwards.
        const QString text = m_pageBox->currentText();
        m_pageBox->clear();
        for (int i = 0; i <= pages; ++i)
            m_pageBox->addItem(QString::number(i));
        m_pageBox->setEditText(text);
    }
    const QString cur = QString::number(v->getCurPage());
    if (m_pageBox->currentText() != cur)
        m_pageBox->setEditText(cur);
}

// Called at each update, whichever way the zoom was changed: command, box or the view itself.
void CMainFrame::showCurrentZoom()
{
    CVor_ActiveTable* v = activeTable();
    // Never over what the user is typing into the box.
    QLineEdit* edit = m_zoomBox->lineEdit();
    // The modified flag covers text typed and then left without Enter: focus is gone, but the
    // entry is still waiting. OnZoomBox clears the flag once the value is taken.
    if (!v || !v->hasTable() || m_zoomBox->hasFocus() || (edit && (edit->hasFocus() || edit->isModified())))
        return;
    // Only a zoom that changed, or another table in front, replaces what the box shows.
    auto* target = dynamic_cast<CVEXATableTarget*>(v);
    // Identifies the table by its view when the active table is a CVEXATableTarget, since that
    // object stands in front of the real view. The pointer is kept for comparison alone and is not
    // dereferenced, so it may outlive the view.
    const void* table = target ? static_cast<const void*>(target->view) : static_cast<const void*>(v);
    const double scale = v->getScale();
    if (table == m_zoomShownFor && scale == m_zoomShown)
        return;
    m_zoomShownFor = table;
    m_zoomShown = scale;
    // The fraction is cut off, not rounded: a scale of 1.256 shows as 125%.
    const QString text = QStringLiteral("%1%").arg(int(scale * 100));
    if (m_zoomBox->currentText() != text)
        m_zoomBox->setEditText(text);
}

// Applies the zoom in the box. Typing 150 gives percent 150, so the table gets 1.5 and the box is
// completed to 150%. Text that cannot be parsed is left as it is, with no message, and if typed it
// still counts as modified, so showCurrentZoom does not replace it.
void CMainFrame::OnZoomBox()
{
    int percent = 0;
    const QString text = m_zoomBox->currentText();
    if (!Vor_ParseZoomBox(text, &percent))
        return;
    if (CVor_ActiveTable* v = activeTable())
        v->ZoomScale(percent / 100.0);
    if (!text.endsWith(QLatin1Char('%')))
        m_zoomBox->setEditText(text + QLatin1Char('%'));
    // Taken: the box follows the table's zoom again.
    if (QLineEdit* edit = m_zoomBox->lineEdit())
        edit->setModified(false);
}

void CMainFrame::onRecentProject(UINT id)
{
    // A fresh copy of the list as stored; the list itself is not reordered.
    CRecentFileList list(0, "Recent Project List", "Project%d", 10, 30);
    list.ReadList();
    // The third recent-project id gives index 2. The test below covers a menu entry that no longer
    // matches the list just read: past its end or an empty slot.
    const int index = int(id - ID_RECENT_PROJECT1);
    if (index < 0 || index >= list.GetSize() || list[index].IsEmpty())
        return;
    m_projectView->setProjectPath(list[index]);
    // The pane and the application each hold the project path, so both are set; updating one alone
    // would let them disagree.
    if (auto* app = CMykorvoApp::instance())
        app->currentProjectPath = list[index];
}

// Returns 1 when the project was opened and 0 for an empty path or a folder that no longer exists,
// in which case nothing is changed. Unlike onRecentProject it also records the path in the recent
// list.
int CMainFrame::openRecentProjectPath(const CString& path)
{
    if (path.IsEmpty() || !QFileInfo(Vor_ToQString(path)).isDir())
        return 0;
    m_projectView->setProjectPath(path);
    if (auto* app = CMykorvoApp::instance()) {
        app->currentProjectPath = path;
        app->addRecentProject(path);
    }
    return 1;
}

// Does nothing before OnCreate has made the checker. The interactive argument is passed on as a
// bool.
void CMainFrame::startUpdateCheck(BOOL interactive)
{
    if (m_updateChecker)
        m_updateChecker->startUpdateCheck(interactive != FALSE);
}

// Appends a full set of menus to the given bar, so the bar should be empty beforehand. Kinds 0 and
// 128 are the menus without a document: saving, printing, editing and table entries are left out.
// Other kinds get them, and 129 adds find and replace and uses the longer setting names.
void CMainFrame::loadMenu(QMenuBar* bar, UINT kind)
{
    QMenu* file = addMenu(bar, QStringLiteral("文件(&F)"),
                          {{ID_FILE_NEW, u"新建文件(&N)\tCtrl+N"}, {ID_FILE_OPEN, u"打开文件(&O)...\tCtrl+O"}});
    if (kind != 0 && kind != 128) {
        file->addAction(Vor_NewCommandAction(file, QStringLiteral("关闭(&C)"), ID_FILE_CLOSE));
        file->addAction(Vor_NewCommandAction(file, QStringLiteral("保存文件(&S)\tCtrl+S"), ID_FILE_SAVE));
        file->addAction(Vor_NewCommandAction(file, QStringLiteral("文件另存为(&A)..."), ID_FILE_SAVE_AS));
    }
    file->addSeparator();
    file->addAction(Vor_NewCommandAction(file, QStringLiteral("新建工程"), ID_PROJECT_NEW));
    file->addAction(Vor_NewCommandAction(file, QStringLiteral("打开工程"), ID_PROJECT_OPEN));
    file->addSeparator();
    if (kind != 0 && kind != 128) {
        file->addAction(Vor_NewCommandAction(file, QStringLiteral("打印(&P)...\tCtrl+P"), ID_FILE_PRINT));
        file->addAction(Vor_NewCommandAction(file, QStringLiteral("打印预览(&V)"), ID_FILE_PRINT_PREVIEW));
    }
    file->addAction(Vor_NewCommandAction(file, QStringLiteral("打印设置(&R)..."), ID_FILE_PRINT_SETUP));
    file->addSeparator();
    QMenu* tmpl = file->addMenu(QStringLiteral("模板"));
    if (kind != 0 && kind != 128) {
        tmpl->addAction(Vor_NewCommandAction(tmpl, QStringLiteral("存为模板"), ID_TEMPLATE_SAVE));
        tmpl->addAction(Vor_NewCommandAction(tmpl, QStringLiteral("加载模板"), ID_TEMPLATE_LOAD));
    }
    tmpl->addAction(Vor_NewCommandAction(tmpl, QStringLiteral("默认模板设置"), ID_TEMPLATE_DEFAULT));
    tmpl->addAction(Vor_NewCommandAction(tmpl, QStringLiteral("取消默认模板"), ID_TEMPLATE_CANCEL));
    file->addSeparator();
    // Recent files and recent projects, listed when the menu opens.
    QMenu* recentFiles = file->addMenu(QStringLiteral("最近文件"));
    // The list is rebuilt whenever the menu opens, so files opened since then appear; clearing
    // first prevents entries from piling up.
    connect(recentFiles, &QMenu::aboutToShow, recentFiles, [recentFiles] {
        recentFiles->clear();
        CWinApp* app = AfxGetApp();
        CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
        for (int i = 0; list && i < list->GetSize(); ++i) {
            CString name;
            // Slots without a name are skipped, but number and id still follow the slot: slot 0
            // becomes "&1 name" with ID_FILE_MRU_FILE1, slot 2 becomes "&3 name" with that id plus
            // 2. The name is filled in last, so a percent sign in a file name is not taken for a
            // placeholder.
            if (list->GetDisplayName(name, i))
                recentFiles->addAction(Vor_NewCommandAction(
                    recentFiles, QStringLiteral("&%1 %2").arg(i + 1).arg(Vor_ToQString(name)), ID_FILE_MRU_FILE1 + UINT(i)));
        }
    });
    QMenu* recentProjects = file->addMenu(QStringLiteral("最近工程"));
    connect(recentProjects, &QMenu::aboutToShow, recentProjects, [recentProjects] { Vor_FillRecentProjectMenu(recentProjects); });
    file->addSeparator();
    file->addAction(Vor_NewCommandAction(file, QStringLiteral("自动保存与备份"), ID_AUTOSAVE_SETTINGS));
    file->addAction(Vor_NewCommandAction(file, QStringLiteral("退出(&X)"), ID_APP_EXIT));

    if (kind != 0 && kind != 128) {
        QMenu* edit = addMenu(bar, QStringLiteral("编辑(&E)"),
                              {{ID_EDIT_UNDO, u"撤消(&U)\tCtrl+Z"}, {ID_EDIT_REDO, u"重做(&R)\tCtrl+Y"}, {0, u"-"},
                               {ID_EDIT_CUT, u"剪切(&T)\tCtrl+X"}, {ID_EDIT_COPY, u"复制(&C)\tCtrl+C"},
                               {ID_EDIT_PASTE, u"粘贴(&P)\tCtrl+V"}, {ID_EDIT_CLEAR, u"删除(&D) \tDel"},
                               {ID_SELECT_ALL, u"全选(&A)\tCtrl+A"}});
        if (kind == 129) {
            edit->addSeparator();
            edit->addAction(Vor_NewCommandAction(edit, QStringLiteral("查找(&F)\tCtrl+F"), ID_FIND));
            edit->addAction(Vor_NewCommandAction(edit, QStringLiteral("替换(&H)\tCtrl+H"), ID_REPLACE));
        }
    }
    // The bar list's menu names the settings a little longer.
    const bool barList = kind == 129;
    // Unlike the edit and table menus this one is present without a document too, since its
    // settings do not belong to a single file.
    QMenu* tools = addMenu(bar, QStringLiteral("工具(&T)"),
                           {{ID_STEEL_WEIGHT, barList ? u"钢筋规格与理论重量设置" : u"钢筋规格与理论重量"},
                            {0, u"-"},
                            {ID_STEEL_LENCALC, barList ? u"钢筋断料长度计算模式设置" : u"钢筋断料长度计算模式"}});
    addSubMenu(tools, QStringLiteral("纵筋计算参数设置"),
             {{ID_STEEL_WANZHE, u"弯折内径与弯钩弯后平直长度设置"}, {ID_STEEL_JINGYAN, u"弯曲调整及弯钩增加长度经验数据设置"}});
    addSubMenu(tools, QStringLiteral("箍筋计算参数设置"),
             {{ID_GU_WANZHE, u"弯折内径与弯钩弯后平直长度设置"}, {ID_GU_JINGYAN, u"弯曲调整及弯钩增加长度经验数据设置"}});
    tools->addAction(Vor_NewCommandAction(tools, QStringLiteral("钢筋尺寸尾数设置"), ID_STEEL_WEISHU));
    tools->addSeparator();
    tools->addAction(Vor_NewCommandAction(tools, barList ? QStringLiteral("钢筋大样库管理") : QStringLiteral("钢筋库管理"),
                                          ID_LIB_MANAGE));
    tools->addAction(Vor_NewCommandAction(tools, QStringLiteral("钢筋起点库管理"), ID_STARTLIB_MANAGE));
    tools->addAction(Vor_NewCommandAction(tools, QStringLiteral("默认钢筋原材库管理"), ID_YUANCAI));
    tools->addSeparator();
    addSubMenu(tools, QStringLiteral("表格背景颜色设置"), {{ID_TABLE_BK_WHITE, u"白色"}, {ID_TABLE_BK_GREY, u"灰色"}});
    tools->addAction(Vor_NewCommandAction(tools, QStringLiteral("用户习惯定制"), ID_USER_HABIT));

    if (kind != 0 && kind != 128) {
        QMenu* table = addMenu(bar, QStringLiteral("表格"),
                               {{ID_PAGE_NEW, u"新建页"}, {ID_PAGE_DELETE, u"删除页"}, {ID_PAGE_PREV, u"前一页 \tPageUp"},
                                {ID_PAGE_NEXT, u"后一页\tPageDown"}, {ID_PAGE_FIRST, u"第一页\tHome"},
                                {ID_PAGE_LAST, u"最后页\tEnd"}, {0, u"-"}, {ID_ROW_UP, u"上移\tCtrl+↑"},
                                {ID_ROW_DOWN, u"下移\tCtrl+↓"}, {0, u"-"}});
        addSubMenu(table, QStringLiteral("锁定与解锁"), {{ID_TEXT_BIG, u"文字变大"}, {ID_TEXT_SMALL, u"文字变小"}});
        table->addSeparator();
        table->addAction(Vor_NewCommandAction(table, QStringLiteral("导出到Excel"), ID_EXPORT));
    }
    QMenu* view = addMenu(bar, QStringLiteral("视图(&V)"),
                          {{ID_VIEW_TOOLBAR, u"工具栏(&T)"}, {ID_VIEW_STATUS_BAR, u"状态栏(&S)"}, {0, u"-"},
                           {ID_ZOOM_IN, u"放大"}, {ID_ZOOM_OUT, u"缩小"}, {ID_ZOOM_WINDOW, u"窗口放大"},
                           {ID_ZOOM_PAGE, u"整页显示"}, {0, u"-"}, {ID_PANE_PROJECTS, u"工程管理窗口"},
                           {ID_PANE_BAR, u"钢筋属性窗口"}, {ID_PANE_TABLE, u"表格属性窗口"}});
    Q_UNUSED(view);
    addMenu(bar, QStringLiteral("帮助(&H)"),
            {{ID_HELP, u"帮助"}, {ID_TUTORIAL, u"30分钟快速教程"}, {ID_RELEASE_NOTES, u"最新更新说明"}, {0, u"-"}, {ID_WEB_HELP, u"网上柯沃算料"}, {ID_WEB_HOME, u"开发者主页"},
             {ID_CHECK_UPDATE, u"检查更新"}, {ID_AUTO_UPDATE, u"启动时自动检查更新"},
             {ID_LIBRARY_UPDATE, u"在线更新钢筋大样库"}, {0, u"-"}, {ID_APP_ABOUT, u"关于 柯沃算料表(&A)..."}});
    // Hands over the top-level menus, each with a pop-up of its own; entries of the bar without a
    // menu are passed by.
    for (QAction* a : bar->actions())
        if (a->menu())
            binder()->bindMenu(a->menu());
}

// Counterpart of the restore in OnCreate; section and key must be the same in both places.
void CMainFrame::saveBarState()
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileBinary("CommandBars", "State", saveState());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Stored before the base class handles the event, while bars and panes are still as the user
    // left them. A refused close therefore also stores the layout, and the update work below goes
    // on.
    saveBarState();
    CMDIFrameWnd::closeEvent(event);
    // The frame goes: no check starts any more and running fetches stop; their workers end alone.
    if (event->isAccepted()) {
        if (m_updateChecker)
            m_updateChecker->shutdown();
        if (m_libraryUpdate)
            m_libraryUpdate->cancel();
    }
}

void CMainFrame::changeEvent(QEvent* event)
{
    CMDIFrameWnd::changeEvent(event);
    // The floating dialogs of the current view (find and replace, cell editing) leave and return
    // with the program: they stay shown while the main window or a window of its own (one of those
    // dialogs itself, when the user clicks into it) is the active window.
    if (event->type() == QEvent::ActivationChange)
        if (CVor_ActiveTable* v = activeTable()) {
            // Climbs from the active window through its parents. A find dialog owned by this frame
            // leads back here and counts as ours, so clicking into it does not hide it. With
            // another program in front there is no active window, the loop does not run and the
            // dialogs are hidden.
            bool ours = false;
            for (QWidget* w = QApplication::activeWindow(); w && !ours; w = w->parentWidget())
                ours = w == this;
            v->showDlg(ours ? 1 : 0);
        }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without URLs, such as plain text, are left unaccepted, so Qt does not offer the window
    // as a drop target for them.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Opens the dropped files one after another in the order given; URLs that are not local files
    // are skipped, as there is no path to open.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            if (CWinApp* app = AfxGetApp())
                app->OpenDocumentFile(Vor_FromQString(url.toLocalFile()));
    event->acceptProposedAction();
}
