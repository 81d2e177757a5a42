// Commands reach their own handlers: every item of the main frame's menus and toolbar, of the
// document windows' bars and of the tab views' context menus, in each document kind and on each
// tab, runs the handler the route table names (or shows disabled when it names none); the frame's
// shortcuts come from its menus and act on the view that has the focus; printing and the preview
// reach every table view.
#include "../listdocs_util.h"
#include "barlist_test_util.h"

#include "cmdobserver.h"
#include "commandroutes.h"
#include "export/exportcommon.h"
#include "derived/sorttabrix.h"
#include "folders.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "processdoc.h"
#include "printpreview.h"
#include "processframe.h"
#include "promptrecorder.h"
#include "qtprompts.h"
#include "quantitydoc.h"
#include "quantityframe.h"
#include "quantityviews.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setuptabviews.h"
#include "setupview.h"
#include "shellids.h"
#include "sortsetdlg.h"
#include "tabviews.h"
#include "tagview.h"
#include "testsupport.h"
#include "viewmenus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QUrl>
#include <QWheelEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <map>
#include <set>
#include <sstream>

namespace {
std::string demangle(const char* name)
{
    // With a null buffer the demangler allocates the result itself, so it is copied into the
    // string before being freed here. A name it cannot read gives a non-zero status and comes back
    // unchanged; freeing the null pointer is then harmless.
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = status == 0 && out ? out : name;
    std::free(out);
    return s;
}

// Records the handlers the route reaches without running them.
struct RouteRecorder
{
    // Target and command id in the order the observer met them. The id is kept because firing one
    // item may reach a handler under another id, which the callers have to tell apart.
    std::vector<std::pair<CCmdTarget*, UINT>> ran;
    CVor_CommandObserver previous;
    RouteRecorder()
    {
        // Returning false is what holds the command back. The lambda keeps a pointer to this
        // object, so a recorder must stay where it was built and not be copied; the destructor
        // puts the previous observer back, so one may live inside another's scope.
        previous = Vor_SetCommandObserver([this](CCmdTarget* t, UINT id) {
            ran.emplace_back(t, id);
            return false;
        });
    }
    ~RouteRecorder() { Vor_SetCommandObserver(previous); }
};

// Stands in for the pop-up menu while it lives: instead of waiting for a user it keeps the entries
// offered and answers with pick. The answer is given whatever the entries say, even for a greyed
// one, so a test that cares about greying must look at shown itself.
struct MenuPick
{
    CVor_MenuEntries shown;
    // Must be set before the right click that opens the menu, since the runner reads it during
    // that click. At 0 the menu is looked at and no command is chosen.
    UINT pick = 0;
    // Still 0 after a right click when the place has no context menu.
    int menus = 0;
    CVor_MenuRunner previous;
    MenuPick()
    {
        previous = Vor_SetMenuRunner([this](const CVor_MenuEntries& entries, QMenu&, QPoint) {
            shown = entries;
            ++menus;
            return pick;
        });
    }
    ~MenuPick() { Vor_SetMenuRunner(previous); }
};

// The bar list: members with bars numbered 9mmbb (member, bar) so a printed page can be recognised.
void fillBarList(CVor_SetupTable& t, int members, int barsEach)
{
    // Emptying first lets a test call this again with more members until the list is long enough.
    // The third member's fifth bar (m = 2, b = 4) gets 90000 + 300 + 4 = 90304. Members and bars
    // must stay below 100 each, or two bars could share a number or leave the five-digit 9xxxx
    // range that marksOn looks for.
    barlisttest::emptyTable(t);
    for (int m = 0; m < members; ++m) {
        CString name;
        name.Format("KL%d", m + 1);
        barlisttest::addElement(t, name, 1 + m % 2);
        for (int b = 0; b < barsEach; ++b)
            barlisttest::addBar(t, {std::to_string(90000 + 100 * (m + 1) + b), 2000 + 100 * b,
                                    float(12 + 2 * (b % 6)), 3, 2 + b % 4});
    }
    t.setModified(1);
    t.setPageTo(1, 1);
}

// A running application with one open window of each document kind, filled with data before the
// main window is shown. The document and frame pointers come from the application's templates and
// the fixture never deletes them; they are of use while those documents stay open. Members are
// destroyed in reverse order, so the prompt recorder goes before the application.
struct Routes : ::testing::Test
{
    CMykorvoApp app;
    PromptRecorder rec;
    CVEXASetUpDoc* setup = nullptr;
    CVEXASetUpFrame* setupFrame = nullptr;
    CVEXAProcessDoc* process = nullptr;
    CVEXAProcessFrame* processFrame = nullptr;
    CVEXASLDoc* sl = nullptr;
    CVEXASLFrame* slFrame = nullptr;
    std::function<BOOL(CVEXASetUpDoc*)> realSetupSort;

    void SetUp() override
    {
        // Removed before the application starts, so that settings left by an earlier test do not
        // shape this one. A missing file just makes the removal return false, which is ignored.
        QFile::remove(app.ProfilePath());
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* main = app.mainFrame();
        // A fixed, roomy size instead of whatever state the window would open in: the tests click
        // tabs, buttons and table lines by their position, which needs them laid out and visible.
        main->setWindowState(Qt::WindowNoState);
        main->resize(1600, 1000);
        // The cast yields null both when no document was opened and when it is of another class,
        // so the assertion below catches either case.
        setup = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(setup);
        setupFrame = dynamic_cast<CVEXASetUpFrame*>(setup->GetFrames().front());
        fillBarList(*setup->setupTable, 4, 10);
        process = dynamic_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(process);
        processFrame = dynamic_cast<CVEXAProcessFrame*>(process->GetFrames().front());
        listdocs::fillProcess(*process->processTable, 3, 8);
        sl = dynamic_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(sl);
        slFrame = dynamic_cast<CVEXASLFrame*>(sl->GetFrames().front());
        listdocs::fillQuantity(*sl->slTable, 3, 8);
        ASSERT_TRUE(setupFrame && processFrame && slFrame);
        main->show();
        QApplication::setActiveWindow(main);
        // Key events and focus need an active window. Without this wait setFocus might not take
        // effect yet, and the shortcut tests would send their keys to a widget that does not have
        // the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        QApplication::processEvents();
    }

    CMainFrame* main() { return app.mainFrame(); }

    static QTabBar* tabBar(CVEXADocFrame* f)
    {
        // The set-up window is the one told apart; whatever else comes in is cast to a list frame
        // unchecked. A new kind of document window that is not a list frame needs its own branch
        // here first.
        if (auto* s = dynamic_cast<CVEXASetUpFrame*>(f))
            return s->mainView()->tabCtrl()->tabBar();
        return static_cast<CVEXAListFrame*>(f)->mainView()->tabCtrl()->tabBar();
    }
    // Brings the window forward and clicks its tab, as a user does.
    void show(CVEXADocFrame* f, int tab)
    {
        // Activation is followed by an event pass so that the tab strip has its final geometry
        // before tabRect is turned into a click. A tab that is already current is not clicked
        // again.
        main()->MDIActivate(f);
        QApplication::processEvents();
        QTabBar* bar = tabBar(f);
        if (bar->currentIndex() != tab)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    }

    // The part a target plays on the route of the active window.
    std::string roleOf(CCmdTarget* t)
    {
        // Compared from the innermost target outwards. The pointers are cast to CCmdTarget first
        // because a class with several bases may hold that part at another address, and a
        // comparison of unlike pointers would not match. A target that plays none of these parts
        // is given by its class name, so a failure shows who took the command. With no active
        // window just the last three answers are possible.
        CMDIChildWnd* child = main()->MDIGetActive();
        if (child && t == child->GetActiveViewTarget())
            return "view";
        if (child && child->GetActiveDocument() && t == static_cast<CCmdTarget*>(child->GetActiveDocument()))
            return "doc";
        if (child && t == static_cast<CCmdTarget*>(child))
            return "frame";
        if (t == static_cast<CCmdTarget*>(main()))
            return "main";
        if (t == static_cast<CCmdTarget*>(AfxGetApp()))
            return "app";
        return demangle(typeid(*t).name());
    }
};

// Every action of a bar or menu with a command id, submenus included; the lists of recent files
// and projects change with the user's history and are left out.
void collect(const QList<QAction*>& actions, std::vector<QAction*>& out)
{
    // Walks depth first and keeps duplicates: a command that sits in both a menu and the toolbar
    // appears twice, and it is up to the caller to drop the second. Separators and actions without
    // an id are passed over.
    for (QAction* a : actions) {
        // A toolbar button with a pop-up of commands.
        if (auto* holder = qobject_cast<QWidgetAction*>(a))
            if (auto* button = qobject_cast<QToolButton*>(holder->defaultWidget()); button && button->menu())
                collect(button->menu()->actions(), out);
        // The submenu's contents are taken first; the action that opens it counts as an item of
        // its own just when it carries a command id.
        if (QMenu* m = a->menu()) {
            collect(m->actions(), out);
            if (!Vor_CommandId(a))
                continue;
        }
        const UINT id = Vor_CommandId(a);
        if (!id || a->isSeparator())
            continue;
        // The file range is half open, the first id and the fifteen after it, while the project
        // range includes both of its ends.
        if ((id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16) || (id >= ID_RECENT_PROJECT1 && id <= ID_RECENT_PROJECT5))
            continue;
        out.push_back(a);
    }
}

// One mismatch between the menus and the route table. Mismatches are gathered and not asserted one
// by one, so a single run reports them all.
struct Finding
{
    std::string place;
    UINT id;
    std::string what;
};
} // namespace

// The centre of the route checks: one pass over every place of every document kind.
TEST_F(Routes, EveryItemRunsTheHandlerTheRouteTableNames)
{
    std::vector<Finding> wrong;
    std::ostringstream seen; // every (place, id, owner) met, for a reader of a failure
    // Judges one item at one place. The owner is the part found by asking the route; ran lists the
    // parts that received the command when it was really fired, and is empty for a disabled item.
    auto expectOwner = [&](const std::string& place, UINT id, const std::string& owner, bool enabled,
                           const std::vector<std::string>& ran) {
        // Three answers are possible: null when the table has no row for this place and id, "-"
        // when the item is meant to have no handler, otherwise the name of the part that must take
        // it.
        const char* named = Vor_CommandRouteOwner(place.c_str(), id);
        seen << place << ' ' << id << ' ' << owner << (enabled ? "" : " (disabled)") << '\n';
        if (!named) {
            wrong.push_back({place, id, "not in the route table; the route reaches " + owner});
            return;
        }
        const std::string want = named;
        // An item without a named handler passes as long as it is disabled; the owner is then not
        // compared, and serves just the message.
        if (want == "-") {
            if (enabled)
                wrong.push_back({place, id, "enabled without a handler named; the route reaches " + owner});
            return;
        }
        if (owner != want)
            wrong.push_back({place, id, "the route reaches " + owner + ", the table names " + want});
        // Exactly one run is asked for, so a command that is delivered twice fails as surely as
        // one that reaches nobody. A disabled item was never fired and is judged by its owner
        // alone.
        if (enabled && (ran.size() != 1 || ran.front() != want)) {
            std::string got;
            for (const auto& r : ran)
                got += r + ' ';
            wrong.push_back({place, id, "firing it ran [" + got + "], the table names " + want});
        }
    };

    struct Place
    {
        const char* kind;
        CVEXADocFrame* frame;
        int tabs;
    };
    // Kind and tab number form the key looked up in the route table: the third process tab is
    // "process/2", and its context menu "process/2:menu". The kind names here must therefore match
    // the table's spelling, and a new tab needs its count raised here to be covered.
    const Place places[] = {{"setup", setupFrame, 8}, {"process", processFrame, 3}, {"quantity", slFrame, 4}};
    for (const Place& p : places) {
        for (int tab = 0; tab < p.tabs; ++tab) {
            show(p.frame, tab);
            const std::string place = std::string(p.kind) + "/" + std::to_string(tab);
            ASSERT_EQ(tabBar(p.frame)->currentIndex(), tab) << place;
            auto* view = dynamic_cast<CVor_TableViewBase*>(p.frame->GetActiveView());
            ASSERT_TRUE(view) << place;
            // The chosen tab's view is the frame's active view, so commands reach it first.
            EXPECT_EQ(static_cast<CView*>(view), static_cast<CView*>(p.frame->activeTableView())) << place;

            // The menu bar, the main toolbar and the window's own bars.
            std::vector<QAction*> actions;
            collect(main()->menuBar()->actions(), actions);
            collect(main()->toolBar()->actions(), actions);
            if (auto* s = dynamic_cast<CVEXASetUpFrame*>(p.frame)) {
                for (UINT bar : CVEXASetUpFrame::kBarIds)
                    if (QToolBar* b = s->bar(bar))
                        collect(b->actions(), actions);
            } else if (QToolBar* b = static_cast<CVEXAListFrame*>(p.frame)->gradeBar()) {
                collect(b->actions(), actions);
            }
            // The first action met with an id stands for the others at this place, so with the
            // menu bar collected first a command in both menu and toolbar is fired from the menu.
            std::set<UINT> done;
            for (QAction* a : actions) {
                const UINT id = Vor_CommandId(a);
                if (!done.insert(id).second)
                    continue;
                // The enabled state is worked out again for the tab now in front; otherwise the
                // action would still show what an earlier tab left on it.
                main()->binder()->updateAction(a);
                const bool enabled = a->isEnabled();
                // With a handler info passed in, OnCmdMsg fills in who would take the command and
                // does not run it. The trigger further down then goes the real way, so the answer
                // of the route and the actual delivery are checked against each other.
                AFX_CMDHANDLERINFO info;
                const bool has = main()->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
                const std::string owner = has ? roleOf(info.pTarget) : "-";
                std::vector<std::string> ran;
                if (enabled) {
                    RouteRecorder r;
                    a->trigger();
                    // A handler reached under another id gets that id appended. If firing 100
                    // reaches the view as 101, the entry reads "view#101", which cannot equal the
                    // plain "view" of the table and so is reported.
                    for (const auto& [t, rid] : r.ran)
                        ran.push_back(rid == id ? roleOf(t) : roleOf(t) + "#" + std::to_string(rid));
                }
                expectOwner(place, id, owner, enabled, ran);
            }

            // The tab view's context menu, opened on a line of the page.
            CVor_TableBase* t = view->getTable();
            ASSERT_TRUE(t) << place;
            // A table that has not been laid out, or has no current page, is put on its first
            // page, as the line count and the line rectangle below refer to the page in front.
            if (t->getPages() < 1 || t->getCurPage() < 1)
                t->firstPage();
            // repaint draws at once and does not wait for the next event pass, so the page has
            // been drawn when its line rectangle is read.
            view->widget()->repaint();
            // The second line when there is one, else the first: five lines give 2, one line gives
            // 1. An empty page gives 0, and the click stays at the fixed point near the corner.
            const int row = std::min<int>(2, int(t->getPageLines().size()));
            CPoint at(20, 20);
            if (row >= 1) {
                CRect r = t->getRect(row, 1);
                // The rectangle is in the view's logical units; mouse events need device pixels,
                // so it is converted before its centre is taken. The left click comes before the
                // menu so that the menu opens on a line that has already been clicked.
                view->LPtoDP(r);
                at = r.CenterPoint();
                QTest::mouseClick(view->widget(), Qt::LeftButton, {}, QPoint(at.x, at.y));
            }
            MenuPick menu;
            QTest::mouseClick(view->widget(), Qt::RightButton, {}, QPoint(at.x, at.y));
            QApplication::processEvents();
            if (menu.menus == 0)
                continue;
            // A copy, because each further right click below overwrites menu.shown while the ids
            // and entries of the first opening are still being walked.
            const CVor_MenuEntries shown = menu.shown;
            const std::vector<UINT> ids = Vor_MenuIds(shown);
            for (UINT id : ids) {
                if (!id)
                    continue;
                const CVor_MenuEntry* e = Vor_FindMenuEntry(shown, id);
                std::vector<std::string> ran;
                std::string owner = "-";
                if (!e->greyed) {
                    // The recorder has to be in place before the menu is opened a second time:
                    // this click picks the item, and the command goes out while the click is being
                    // handled.
                    RouteRecorder r;
                    menu.pick = id;
                    QTest::mouseClick(view->widget(), Qt::RightButton, {}, QPoint(at.x, at.y));
                    QApplication::processEvents();
                    for (const auto& [tt, rid] : r.ran)
                        ran.push_back(rid == id ? roleOf(tt) : roleOf(tt) + "#" + std::to_string(rid));
                    // If nothing received the command the owner stays "-", so an enabled item that
                    // leads nowhere is reported whichever handler the table names.
                    if (!ran.empty())
                        owner = ran.front();
                    menu.pick = 0;
                } else {
                    // Greyed by the view's state or an update handler (the handler is still named),
                    // or for want of a handler on the route.
                    AFX_CMDHANDLERINFO info;
                    // The main frame's route is asked first and the view itself second, so a
                    // handler that the view alone knows is found as well.
                    if (main()->OnCmdMsg(id, CN_COMMAND, nullptr, &info) || view->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
                        owner = roleOf(info.pTarget);
                }
                expectOwner(place + ":menu", id, owner, !e->greyed, ran);
            }
        }
    }
    std::ostringstream report;
    for (const Finding& f : wrong)
        report << f.place << ' ' << f.id << ": " << f.what << '\n';
    EXPECT_TRUE(wrong.empty()) << report.str();
    // Prints each place, id and owner met, whether or not the test passed, when the variable is
    // set to anything at all.
    if (qEnvironmentVariableIsSet("KORVO_DUMP_ROUTES"))
        std::cout << seen.str();
}

namespace {
QString pdfText(const QString& path, int page)
{
    // The same number as first and last page limits the output to that page, counted from 1, and
    // the final dash sends it to standard output. If the tool cannot be started the text is simply
    // empty, so tests that expect words on the page fail there.
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), path, QStringLiteral("-")});
    proc.waitForFinished(30000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

void put32(std::string& s, uint32_t v)
{
    // Lowest byte first, whatever the machine's own order: 108 becomes the bytes 6C 00 00 00.
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// A small metafile written by hand: the 108-byte header, one empty record, the end record.
std::string handEmf()
{
    // Each record begins with its type and its size in bytes. This one is 4 + 4 bytes of those and
    // 8 zero bytes, which makes the 16 it states; the end record is five values of 4 bytes, the 20
    // it states at its start and again at its end.
    std::string body;
    put32(body, 70);
    put32(body, 16);
    body += std::string(8, '\0');
    std::string eof;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        put32(eof, v);
    // The fields written here must add up to the 108 bytes the header claims: two values (8),
    // eight (32), five single ones (20) and twelve (48).
    std::string h;
    put32(h, 1);
    put32(h, 108);
    for (int v : {0, 0, 100, 50, 0, 0, 2000, 1000})
        put32(h, uint32_t(v));
    put32(h, 0x464D4520);
    put32(h, 0x10000);
    // The size of the whole file, here 108 + 16 + 20 = 144. It follows the strings by itself, but
    // the record count on the next line, 3 for header, record and end, has to be changed by hand
    // if a record is added.
    put32(h, uint32_t(108 + body.size() + eof.size()));
    put32(h, 3);
    put32(h, 1);
    for (int v : {0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 286000})
        put32(h, uint32_t(v));
    return h + body + eof;
}

int pdfPages(const QString& path)
{
    QProcess proc;
    proc.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
    proc.waitForFinished(30000);
    // Empty output, as from a missing tool or a file that was never written, converts to 0, which
    // fails the page counts the tests ask for.
    return QString::fromUtf8(proc.readAllStandardOutput()).trimmed().toInt();
}

// The print dialog answered at its exec: printed to a PDF file, or cancelled.
struct PrintToFile
{
    // Left empty, the dialog is cancelled, which suits tests that just count how often it opens. A
    // path makes the job go to that file as PDF.
    QString file;
    int asked = 0;
    // The dialog's settings and paper as they stood when it opened, copied before the answer
    // changes the printer, so a test sees what the program offered.
    PRINTDLG seen;
    QPageSize::PageSizeId paper = QPageSize::A4;
    PrintToFile()
    {
        // The hook belongs to the class and is not kept per dialog. The destructor clears it
        // without putting an earlier one back, so two of these must not overlap.
        CPrintDialog::SetHook([this](CPrintDialog& d) -> INT_PTR {
            ++asked;
            seen = d.m_pd;
            paper = d.GetPrinter()->pageLayout().pageSize().id();
            if (file.isEmpty())
                return IDCANCEL;
            d.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
            d.GetPrinter()->setOutputFileName(file);
            return IDOK;
        });
    }
    ~PrintToFile() { CPrintDialog::SetHook(nullptr); }
};

// The bar numbers on a printed page.
std::set<QString> marksOn(const QString& text)
{
    std::set<QString> out;
    // The word boundaries ask for exactly five digits beginning with 9, so 90304 is taken while
    // 2900 or 190304 is not. The result is a set: a number printed several times on a page counts
    // once.
    static const QRegularExpression mark(QStringLiteral("\\b9\\d{4}\\b"));
    for (auto it = mark.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}
} // namespace

TEST_F(Routes, ShortcutsComeFromTheMenusAndActOnceWhereTheFocusIs)
{
    show(setupFrame, 0);
    auto* view = dynamic_cast<CVEXASetUpView*>(setupFrame->mainView()->setupView());
    ASSERT_TRUE(view);
    // The keys the menus show.
    std::map<QString, UINT> keys;
    // Keyed by the portable spelling, which does not change with the platform or the language of
    // the interface. A key that no menu shows is looked up below as 0 and so fails against its
    // expected id.
    for (const auto& a : main()->accelerators())
        keys[a.key.toString(QKeySequence::PortableText)] = a.id;
    const std::pair<const char*, UINT> shown[] = {
        {"Ctrl+N", ID_FILE_NEW},    {"Ctrl+O", ID_FILE_OPEN},  {"Ctrl+S", ID_FILE_SAVE}, {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+Z", ID_EDIT_UNDO},   {"Ctrl+Y", ID_EDIT_REDO},  {"Ctrl+X", ID_EDIT_CUT},  {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+V", ID_EDIT_PASTE},  {"Del", ID_EDIT_CLEAR},    {"Ctrl+A", ID_SELECT_ALL}, {"Ctrl+F", ID_FIND},
        {"Ctrl+H", ID_REPLACE},     {"PgUp", ID_PAGE_PREV},    {"PgDown", ID_PAGE_NEXT}, {"Home", ID_PAGE_FIRST},
        {"End", ID_PAGE_LAST},      {"Ctrl+Up", ID_ROW_UP},    {"Ctrl+Down", ID_ROW_DOWN},
    };
    for (const auto& [key, id] : shown)
        EXPECT_EQ(keys[QString::fromLatin1(key)], id) << key;

    CVor_SetupTable& t = *setup->setupTable;
    const QString dir = korvo_test::freshDir("routekeys");
    const QString path = dir + QStringLiteral("/keys.pld");
    // Saving once and setting the path gives the document a file name, so that Ctrl+S has
    // somewhere to write. The file is then deleted, and its presence after the key press can come
    // from that save alone.
    ASSERT_TRUE(setup->OnSaveDocument(Vor_FromQString(path)));
    setup->SetPathName(Vor_FromQString(path));
    setup->SetModifiedFlag(FALSE);
    QFile::remove(path);

    // A cell edit, then Ctrl+S with the focus on the table: the list is saved.
    view->widget()->setFocus();
    QApplication::processEvents();
    auto* bar = dynamic_cast<CVor_SetupTableLine*>(t.getLine(2));
    ASSERT_TRUE(bar && bar->isSteelLine());
    const CString before = bar->steel().getRemark();
    CVor_Variable* var = nullptr;
    ASSERT_TRUE(t.EndCellEdit(2, VOR_COL_REMARK, CString("甲乙"), var));
    setup->SetModifiedFlag(TRUE);
    QTest::keyClick(view->widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(setup->IsModified());

    // Ctrl+Z and Ctrl+Y undo and redo the edit.
    QTest::keyClick(view->widget(), Qt::Key_Z, Qt::ControlModifier);
    // The line is fetched again after undo and after redo, since either may put another object in
    // that row and the earlier pointer could no longer be relied on.
    bar = dynamic_cast<CVor_SetupTableLine*>(t.getLine(2));
    EXPECT_EQ(bar->steel().getRemark(), before);
    QTest::keyClick(view->widget(), Qt::Key_Y, Qt::ControlModifier);
    bar = dynamic_cast<CVor_SetupTableLine*>(t.getLine(2));
    EXPECT_EQ(bar->steel().getRemark(), CString("甲乙"));

    // Delete is the view's own key: one row goes, not two.
    const size_t lines = t.getLinelist().size();
    t.clearSelect();
    // The row is made both current and selected, so the key has one definite row to act on.
    t.setCurRow(3);
    t.AddSelect(3, 1);
    QTest::keyClick(view->widget(), Qt::Key_Delete);
    EXPECT_EQ(t.getLinelist().size(), lines - 1);

    {
        // Ctrl+P opens the print dialog; not while an editor over the view has the keys.
        PrintToFile print;
        // No file is set, so each dialog that opens is cancelled and just the count moves: 1 after
        // this key, still 1 with the editor focused, 2 from the tab strip.
        QTest::keyClick(view->widget(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(print.asked, 1);
        // A child of the table's widget, like an editor laid over a cell. It is deleted before the
        // tab strip takes the focus, so it cannot swallow the next key.
        auto* editor = new QLineEdit(view->widget());
        editor->show();
        editor->setFocus();
        QApplication::processEvents();
        QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(print.asked, 1);
        delete editor;
        // The tab strip has the focus: the key still reaches the frame.
        tabBar(setupFrame)->setFocus();
        QTest::keyClick(tabBar(setupFrame), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(print.asked, 2);
    }

    // Ctrl+N makes a new bar list; Ctrl+O asks for a file.
    const int windows = main()->childFrames().size();
    QTest::keyClick(view->widget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(main()->childFrames().size(), windows + 1);
    EXPECT_TRUE(dynamic_cast<CVEXASetUpFrame*>(main()->MDIGetActive()));
    rec.clear();
    // The new window has taken over by now, so the key goes to whatever has the focus there and
    // not to the first list's view; the main window is the fallback when nothing has it.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : main();
    QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
    ASSERT_FALSE(rec.prompts().empty());
    EXPECT_EQ(rec.prompts().back().kind, PromptRecorder::OpenFilePrompt);
}

TEST_F(Routes, AThreePageBarListPrintsAndPreviewsTheSamePages)
{
    CVor_SetupTable& t = *setup->setupTable;
    int members = 1;
    fillBarList(t, members, 10);
    // Members are added until the layout gives three pages, which keeps the test independent of
    // how many lines fit on one. The limit of 40 ends the loop if that never happens, and the
    // assertion after it then fails.
    while (t.resetPages() < 3 && members < 40)
        fillBarList(t, ++members, 10);
    ASSERT_EQ(t.resetPages(), 3);
    // The middle page is put in front so that the checks of the current page further down can tell
    // a page that was kept from one reset to the first or left at the last.
    t.setPageTo(2, 1);
    show(setupFrame, 0);
    auto* view = setupFrame->mainView()->setupView();
    view->widget()->setFocus();
    const QString dir = korvo_test::freshDir("routeprint");

    // Printer set-up: the paper chosen there is the print dialog's.
    auto realSetup = CMykorvoApp::printSetupRunner();
    // Takes the place of the user in the set-up dialog, which may be a page set-up or a print
    // dialog; any other kind is rejected. A3 is chosen because it differs from the A4 that
    // PrintToFile starts with, so the later check cannot pass by default.
    CMykorvoApp::printSetupRunner() = [](QDialog& dlg) {
        QPrinter* printer = nullptr;
        if (auto* setupDlg = qobject_cast<QPageSetupDialog*>(&dlg))
            printer = setupDlg->printer();
        else if (auto* printDlg = qobject_cast<QAbstractPrintDialog*>(&dlg))
            printer = printDlg->printer();
        if (!printer)
            return int(QDialog::Rejected);
        printer->setPageSize(QPageSize(QPageSize::A3));
        return int(QDialog::Accepted);
    };
    main()->ExecuteCommand(ID_FILE_PRINT_SETUP);
    CMykorvoApp::printSetupRunner() = realSetup;

    PrintToFile print;
    print.file = dir + QStringLiteral("/print.pdf");
    QTest::keyClick(view->widget(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(print.asked, 1);
    EXPECT_EQ(print.paper, QPageSize::A3);
    EXPECT_EQ(print.seen.nMaxPage, 3);
    // The cover, when the list has one, then the three pages.
    const int cover = t.haveFengmian() ? 1 : 0;
    const int sheets = 3 + cover;
    ASSERT_EQ(pdfPages(print.file), sheets);
    std::vector<std::set<QString>> printed;
    for (int p = 1; p <= sheets; ++p) {
        printed.push_back(marksOn(pdfText(print.file, p)));
        // A sheet must lack bar numbers exactly when it is the cover, so a blank page in the list
        // fails as well as bars on the cover.
        EXPECT_EQ(printed.back().empty(), p <= cover) << p;
    }
    // 90100 is the first bar of the first member (m = 0, b = 0), so the list's first page has to
    // follow the cover directly.
    EXPECT_TRUE(printed[size_t(cover)].count(QStringLiteral("90100")));
    EXPECT_EQ(t.getCurPage(), 2);

    // The preview draws the same pages through the print path.
    const QString previewFile = dir + QStringLiteral("/preview.pdf");
    int previews = 0;
    auto realPreview = Vor_PrintPreviewRunner();
    // The dialog is not shown. Its paintRequested signal, which asks the program to draw the
    // pages, is emitted with a PDF printer instead, so the preview's drawing ends in a file that
    // can be compared with the printed one.
    Vor_PrintPreviewRunner() = [&](QPrintPreviewDialog& dlg) {
        ++previews;
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(previewFile);
        emit dlg.paintRequested(&pdf);
        return int(QDialog::Accepted);
    };
    QAction* previewItem = nullptr;
    std::vector<QAction*> items;
    collect(main()->menuBar()->actions(), items);
    for (QAction* a : items)
        if (Vor_CommandId(a) == ID_FILE_PRINT_PREVIEW)
            previewItem = a;
    ASSERT_TRUE(previewItem);
    // The item is brought up to date before it is fired, because trigger does nothing on a
    // disabled action.
    main()->binder()->updateAction(previewItem);
    ASSERT_TRUE(previewItem->isEnabled());
    previewItem->trigger();
    Vor_PrintPreviewRunner() = realPreview;
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(pdfPages(previewFile), sheets);
    for (int p = 1; p <= sheets; ++p)
        EXPECT_EQ(marksOn(pdfText(previewFile, p)), printed[size_t(p - 1)]) << p;
    EXPECT_EQ(t.getCurPage(), 2);
}

TEST_F(Routes, ProcessingTagTabRunsItsOwnMenuAndShowsTheBars)
{
    // Starts from another mode, so that the 3 expected at the end can be credited to the menu
    // item.
    process->processTable->setLiaoPaiType(0);
    show(processFrame, CVEXA_ProcessMainView::TabTags);
    auto* tags = dynamic_cast<CVEXALiaoPaiView*>(processFrame->GetActiveView());
    ASSERT_TRUE(tags);
    MenuPick menu;
    // "只生成纵筋料牌" sets the generation mode; no web page opens.
    bool webOpened = false;
    // The assignment inside the return both notes the call and answers true, so a link would show
    // up in the flag. The hook refers to a local variable and is removed straight after the click.
    CMainFrame::setOpenUrlHook([&](const QUrl&) { return webOpened = true; });
    menu.pick = 32909;
    QTest::mouseClick(tags->widget(), Qt::RightButton, {}, QPoint(40, 40));
    CMainFrame::setOpenUrlHook(nullptr);
    EXPECT_FALSE(webOpened);
    EXPECT_EQ(process->processTable->getLiaopaiType(), 3u);
    tags->widget()->repaint();
    QApplication::processEvents();
    // The picture is for a person to look at; the test itself just checks that it could be saved.
    const QImage picture = main()->grab().toImage();
    const QString outDir = QStringLiteral(KORVO_BINARY_DIR "/test-output");
    QDir().mkpath(outDir);
    EXPECT_TRUE(picture.save(outDir + QStringLiteral("/process_tags_long_bars.png")));
}

TEST_F(Routes, BrokenItemsNowWork)
{
    // Help > 在线更新钢筋大样库 reaches the main frame while a bar list is active.
    show(setupFrame, 0);
    {
        // The recorder holds the handler back, so no update is started and just the receiver is
        // checked.
        RouteRecorder r;
        main()->ExecuteCommand(ID_LIBRARY_UPDATE);
        ASSERT_EQ(r.ran.size(), 1u);
        EXPECT_EQ(r.ran.front().first, static_cast<CCmdTarget*>(main()));
    }

    // Edit > 全选 selects every line of the page.
    CVor_SetupTable& t = *setup->setupTable;
    t.clearSelect();
    main()->ExecuteCommand(ID_SELECT_ALL);
    EXPECT_GT(t.getSelection().size(), 5u);

    // 32951 in the bar list window opens the sort settings and keeps what they say.
    show(setupFrame, CVEXA_SetUpMainView::TabSort);
    int asked = 0;
    auto realSort = CVEXASTeelGuigeSortDlg::runner();
    // Fills in the dialog's fields as a user would and confirms. With grade1 and stateGu as the
    // sole fields set, both rules read below must come out as 1. The previous runner goes back
    // right after the click, before the checks.
    CVEXASTeelGuigeSortDlg::runner() = [&](CVEXASTeelGuigeSortDlg& dlg) {
        ++asked;
        dlg.grade1 = 1;
        dlg.grade2 = dlg.grade3 = dlg.grade4 = dlg.gradeL = dlg.gradeN = dlg.grade5 = 0;
        dlg.stateGu = 1;
        dlg.stateGuai = dlg.stateZhi = 0;
        return IDOK;
    };
    {
        MenuPick menu;
        menu.pick = 32951;
        auto* sortView = setupFrame->GetActiveView();
        QTest::mouseClick(sortView->widget(), Qt::RightButton, {}, QPoint(40, 40));
    }
    CVEXASTeelGuigeSortDlg::runner() = realSort;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.m_rules.m_sortGrade, 1u);
    EXPECT_EQ(t.m_rules.m_state, 1u);

    // The quantity list's data check reports.
    show(slFrame, CVEXA_SLMainView::TabDetail);
    auto* slView = dynamic_cast<CVEXASLView*>(slFrame->GetActiveView());
    ASSERT_TRUE(slView);
    // A report left by an earlier run would satisfy the check below, so it is removed first.
    QFile::remove(Vor_ToQString(CVEXASLView::reportPath()));
    QString opened;
    // Notes the path and answers true in place of opening the file. It stays in force for the
    // summary export further down, with the path cleared in between.
    auto realOpener = Vor_SetExportOpener([&](const QString& p) {
        opened = p;
        return true;
    });
    rec.clear();
    {
        MenuPick menu;
        menu.pick = 32815;
        CRect r = sl->slTable->getRect(2, 1);
        slView->widget()->repaint();
        slView->LPtoDP(r);
        QTest::mouseClick(slView->widget(), Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        QTest::mouseClick(slView->widget(), Qt::RightButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    }
    // Either result counts as a report: the message that all is well, or an existing file that was
    // handed to the opener. Silence fails.
    const bool passed = !rec.prompts().empty() && rec.prompts().back().text == CString("表单检查通过！");
    EXPECT_TRUE(passed || (!opened.isEmpty() && QFileInfo::exists(opened)));

    // "导出到excel" on the quantity summary exports the summary that shows.
    show(slFrame, CVEXA_SLMainView::TabSummary);
    const QString xlsx = korvo_test::freshDir("routeexport") + QStringLiteral("/summary.xlsx");
    // The answer is queued before the menu click, because the file name is asked for while that
    // click is handled. The folder is fresh, so the file found there comes from this export.
    rec.answerFile(Vor_FromQString(xlsx));
    opened.clear();
    {
        MenuPick menu;
        menu.pick = 32897;
        QTest::mouseClick(slFrame->GetActiveView()->widget(), Qt::RightButton, {}, QPoint(40, 40));
    }
    Vor_SetExportOpener(realOpener);
    EXPECT_TRUE(QFileInfo::exists(xlsx));

    // 粘贴图形 replaces the selected picture line's graphic with the one on the clipboard.
    show(setupFrame, 0);
    // The test keeps using this pointer after the line has joined the table, and does not delete
    // it.
    auto* image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    image->setNull(0);
    image->getImage()->setRecordId(CSteelRecordId(1, 1));
    t.addLine(image);
    t.setPageTo(1, 1);
    int page = 0, row = 0;
    // Where the new line falls depends on the layout, so its page and row are looked up. The page
    // is turned first, as the row and its rectangle are then read on the page in front; the row is
    // selected last because the paste acts on the selected line.
    t.getInfo(image, page, row);
    t.setPageTo(page, 1);
    t.clearSelect();
    t.setCurRow(row);
    t.AddSelect(row, 1);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/x-emf"), QByteArray::fromStdString(handEmf()));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    // Checked apart from the menu, so a picture that was not recognised shows itself here and not
    // as a greyed item.
    ASSERT_TRUE(t.canPasteGraphic());
    auto* setupView = setupFrame->mainView()->setupView();
    {
        MenuPick menu;
        menu.pick = 33990;
        setupView->widget()->repaint();
        CRect r = t.getRect(row, 1);
        setupView->LPtoDP(r);
        QTest::mouseClick(setupView->widget(), Qt::RightButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        const CVor_MenuEntry* e = Vor_FindMenuEntry(menu.shown, 33990);
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->greyed);
    }
    EXPECT_TRUE(image->getPastedGraphic() != nullptr);
    QGuiApplication::clipboard()->clear();
}

// Every tab of every document kind, as the page and zoom checks walk them.
struct TabPlace
{
    const char* kind;
    CVEXADocFrame* frame;
    int tab;
};

// The page box shows the page a tab shows from the moment the tab is chosen, before its table was
// ever drawn (a table not laid out yet shows its first page).
TEST_F(Routes, PageBoxShowsThePageOfEveryTabBeforeItIsDrawn)
{
    std::vector<TabPlace> places;
    for (int tab = 0; tab < 8; ++tab)
        places.push_back({"setup", setupFrame, tab});
    for (int tab = 0; tab < 3; ++tab)
        places.push_back({"process", processFrame, tab});
    for (int tab = 0; tab < 4; ++tab)
        places.push_back({"quantity", slFrame, tab});
    for (const TabPlace& p : places) {
        const std::string place = std::string(p.kind) + "/" + std::to_string(p.tab);
        // Chosen without letting the view paint first.
        main()->MDIActivate(p.frame);
        // The tab is set directly and not through show, which would run the event loop and let the
        // view paint. The update that follows must come before any event pass too, or the case
        // under test is lost.
        tabBar(p.frame)->setCurrentIndex(p.tab);
        main()->binder()->updateAll();
        auto* view = dynamic_cast<CVor_TableViewBase*>(p.frame->GetActiveView());
        ASSERT_TRUE(view && view->getTable()) << place;
        CVor_TableBase* t = view->getTable();
        EXPECT_EQ(main()->pageBox()->currentText(), QStringLiteral("1")) << place;
        auto enabled = [&](UINT id) {
            QAction* a = main()->toolAction(id);
            main()->binder()->updateAction(a);
            return a->isEnabled();
        };
        EXPECT_EQ(enabled(ID_PAGE_NEXT), t->getPages() > 1) << place;
        EXPECT_EQ(enabled(ID_PAGE_LAST), t->getPages() > 1) << place;
        EXPECT_FALSE(enabled(ID_PAGE_FIRST)) << place;
        // On the first page there is something to go back to just when the table has a cover.
        EXPECT_EQ(enabled(ID_PAGE_PREV), t->haveFengmian() != 0) << place;
    }
}

// The page buttons on the first, a middle and the last page, the page turned by the keys and the
// wheel of the view (the bars follow without anything else happening), and with no document.
TEST_F(Routes, PageButtonsFollowThePageAndNeedADocument)
{
    const TabPlace places[] = {{"bar list", setupFrame, 0}, {"tags", setupFrame, 5}, {"process tags", processFrame, 2}};
    enum class Turn { Home, PageDown, End, PageUp, ShiftWheelDown };
    struct Step
    {
        const char* name;
        Turn turn;
        // Expected page: 1 first, 0 a middle page, -1 the last.
        int where;
    };
    // Each step starts from the page the one before it left, so their order matters: last, first,
    // a middle page, first, a middle page, last. This needs at least three pages, which is
    // asserted for each place.
    const Step steps[] = {{"End", Turn::End, -1},          {"Home", Turn::Home, 1},
                          {"PageDown", Turn::PageDown, 0},  {"PageUp", Turn::PageUp, 1},
                          {"Shift+wheel", Turn::ShiftWheelDown, 0}, {"End again", Turn::End, -1}};
    // Reads the state without updating the action first: the bars have to follow the page by
    // themselves, and an update here would hide it if they did not.
    auto enabled = [this](UINT id) { return main()->toolAction(id)->isEnabled(); };
    for (const TabPlace& p : places) {
        show(p.frame, p.tab);
        auto* view = dynamic_cast<CVor_TableViewBase*>(p.frame->GetActiveView());
        ASSERT_TRUE(view && view->getTable()) << p.kind;
        CVor_TableBase* t = view->getTable();
        ASSERT_GE(t->getPages(), 3) << p.kind;
        QWidget* w = view->widget();
        w->setFocus();
        QApplication::processEvents();
        for (const Step& s : steps) {
            const std::string what = std::string(p.kind) + ", " + s.name;
            switch (s.turn) {
            case Turn::Home: QTest::keyClick(w, Qt::Key_Home); break;
            case Turn::End: QTest::keyClick(w, Qt::Key_End); break;
            case Turn::PageDown: QTest::keyClick(w, Qt::Key_PageDown); break;
            case Turn::PageUp: QTest::keyClick(w, Qt::Key_PageUp); break;
            case Turn::ShiftWheelDown: {
                const QPointF at = QRectF(w->rect()).center();
                // A vertical delta of 120 is one notch of an ordinary wheel; negative turns it
                // towards the user, here one page on while Shift is held.
                QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::ShiftModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &wheel);
                break;
            }
            }
            const int pages = t->getPages();
            // The page count is read after the turn. A middle page has no fixed number, so it
            // becomes -2, which sends the check to the range between first and last; with 5 pages,
            // 2 to 4 would pass.
            const int want = s.where == 1 ? 1 : (s.where == -1 ? pages : -2);
            if (want > 0)
                ASSERT_EQ(t->getCurPage(), want) << what;
            else
                ASSERT_TRUE(t->getCurPage() > 1 && t->getCurPage() < pages) << what << " page " << t->getCurPage();
            const bool last = t->getCurPage() == pages, first = t->getCurPage() == 1;
            // The bars follow in the pass after the event.
            const QString box = QString::number(t->getCurPage());
            // Waits on three signs at once, because the bars change later than the page; after
            // that the remaining buttons can be read directly.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return enabled(ID_PAGE_NEXT) == !last && enabled(ID_PAGE_FIRST) == !first &&
                           main()->pageBox()->currentText() == box;
                },
                5000))
                << what;
            EXPECT_EQ(enabled(ID_PAGE_LAST), !last) << what;
            EXPECT_EQ(enabled(ID_PAGE_FIRST), !first) << what;
            EXPECT_EQ(enabled(ID_PAGE_PREV), !first || t->haveFengmian()) << what;
            EXPECT_TRUE(enabled(ID_PAGE_DELETE)) << what;
            EXPECT_EQ(main()->pageBox()->currentText(), QString::number(t->getCurPage())) << what;
        }
    }

    // No document: nothing to turn, delete, lock or zoom.
    app.CloseAllDocuments(TRUE);
    ASSERT_TRUE(QTest::qWaitFor([this] { return main()->activeTable() == nullptr; }, 5000));
    main()->binder()->updateAll();
    for (UINT id : {ID_PAGE_NEXT, ID_PAGE_LAST, ID_PAGE_FIRST, ID_PAGE_PREV, ID_PAGE_DELETE, ID_ROW_LOCK, ID_ROW_UNLOCK,
                    ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_PAGE, ID_ZOOM_WINDOW, ID_PAGE_BOX})
        EXPECT_FALSE(enabled(id)) << id;
}

// The zoom box shows the zoom of the table in front, however it was zoomed: the toolbar, Ctrl and
// the wheel, or another tab or window chosen.
TEST_F(Routes, ZoomBoxFollowsTheTableInFront)
{
    auto zoomIn = [this] {
        // Clicks the real button and does not call the command, so the button's own connection is
        // tested too.
        QAction* a = main()->toolAction(ID_ZOOM_IN);
        QTest::mouseClick(main()->toolBar()->widgetForAction(a), Qt::LeftButton);
    };
    auto ctrlWheelUp = [this](CVEXADocFrame* f) {
        QWidget* w = dynamic_cast<CVor_TableViewBase*>(f->GetActiveView())->widget();
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    };
    auto scaleOf = [](CVEXADocFrame* f) {
        return dynamic_cast<CVor_TableViewBase*>(f->GetActiveView())->getTable()->getScale();
    };
    // The percentage is cut off and not rounded: a scale of 1.25 reads "125%", and 1.259 would as
    // well. This must stay the same conversion as the one the box uses.
    auto boxShows = [this](double scale) { return QStringLiteral("%1%").arg(int(scale * 100)); };
    struct Case
    {
        const char* name;
        CVEXADocFrame* frame;
        int tab;
        int toolbarClicks;
        int wheelSteps;
    };
    // The cases build on each other, as a table keeps the scale an earlier case gave it. The last
    // one zooms nothing and returns to the bar list, where the box must take up that table's scale
    // again after showing the process summary's.
    const Case cases[] = {
        {"bar list, toolbar", setupFrame, 0, 1, 0},  {"bar list, wheel", setupFrame, 0, 0, 2},
        {"purchase, toolbar", setupFrame, 4, 2, 0},  {"contents, wheel", setupFrame, 7, 0, 1},
        {"tags, wheel", setupFrame, 5, 0, 1},        {"quantity detail, toolbar", slFrame, 0, 1, 0},
        {"process summary, nothing", processFrame, 1, 0, 0},
        {"bar list again, nothing", setupFrame, 0, 0, 0},
    };
    for (const Case& c : cases) {
        show(c.frame, c.tab);
        for (int i = 0; i < c.toolbarClicks; ++i)
            zoomIn();
        for (int i = 0; i < c.wheelSteps; ++i)
            ctrlWheelUp(c.frame);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return main()->zoomBox()->currentText() == boxShows(scaleOf(c.frame)); }, 5000))
            << c.name << ": the box shows " << main()->zoomBox()->currentText().toStdString();
        if (c.toolbarClicks + c.wheelSteps > 0)
            EXPECT_GT(scaleOf(c.frame), 1.0) << c.name;
    }
}

// Qt's own dialogs speak the program's Chinese: the Yes/No/Cancel box of closing a changed list,
// the file dialog of File > Open and the print set-up, each opened by its command.
TEST_F(Routes, QtsOwnDialogsAreInChinese)
{
    CVor_QtPromptHandler real;
    // Until the end of the test questions open real dialogs and do not go to the recorder. The
    // handler is a local object, so the scripted one must be put back before this function
    // returns.
    CVor_PromptHandler* scripted = Vor_SetPromptHandler(&real);
    // The buttons of the next modal dialog, which is then closed with Escape (cancel).
    auto buttonsOfNextDialog = [](std::function<void()> open) {
        QStringList texts;
        bool seen = false;
        // Runs from the dialog's own event loop, because open blocks until the dialog closes. It
        // tries again every 20 ms until a modal window is there, collects the visible buttons and
        // rejects the dialog, which lets open return.
        std::function<void()> look = [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            if (!dlg) {
                QTimer::singleShot(20, look);
                return;
            }
            seen = true;
            for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
                if (b->isVisible() && !b->text().isEmpty())
                    texts << b->text();
            if (auto* d = qobject_cast<QDialog*>(dlg))
                d->reject();
        };
        // Armed before the dialog is opened; after that call it would be too late, as nothing here
        // runs until the dialog has closed.
        QTimer::singleShot(0, look);
        open();
        EXPECT_TRUE(seen);
        return texts;
    };
    auto run = [this](UINT id) {
        for (QAction* a : main()->findChildren<QAction*>())
            if (Vor_CommandId(a) == id) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no action " << id;
    };
    auto printSetup = CMykorvoApp::printSetupRunner();
    // Runs the set-up dialog for real, so its buttons exist to be read.
    CMykorvoApp::printSetupRunner() = [](QDialog& d) { return d.exec(); };

    struct Case
    {
        const char* what;
        UINT command;
        QStringList mustShow;
    };
    // Closing comes first and is answered with cancel, which leaves the bar list open for the two
    // cases after it.
    const Case cases[] = {
        {"closing a changed bar list", ID_FILE_CLOSE, {QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")}},
        {"File > Open", ID_FILE_OPEN, {QStringLiteral("取消")}},
        {"print set-up", ID_FILE_PRINT_SETUP, {QStringLiteral("取消")}},
    };
    // Anchored at both ends, so it matches a text that is one capitalised English word, such as
    // "&Yes" or "Open", while "是(&Y)" passes although it contains a Latin letter.
    static const QRegularExpression english(QStringLiteral("^&?(Yes|No|Cancel|OK|Open|Save|Print|Close|&?[A-Z][a-z]+)$"));
    for (const Case& c : cases) {
        show(setupFrame, 0);
        const QStringList texts = buttonsOfNextDialog([&] { run(c.command); });
        for (const QString& want : c.mustShow)
            EXPECT_TRUE(texts.contains(want)) << c.what << ": " << texts.join(QLatin1Char('|')).toStdString();
        for (const QString& t : texts)
            EXPECT_FALSE(english.match(t).hasMatch()) << c.what << ": " << t.toStdString();
    }
    CMykorvoApp::printSetupRunner() = printSetup;
    Vor_SetPromptHandler(scripted);
}

// The words of a printed page with their boxes, and the page's size (points).
struct PdfWords
{
    // Both stay 0 when no page was found in the tool's output, which the caller checks before
    // measuring words against the paper.
    double width = 0, height = 0;
    struct Word
    {
        QString text;
        QRectF box;
    };
    std::vector<Word> words;
};
PdfWords pdfWords(const QString& path, int page)
{
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                              QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    proc.waitForFinished(30000);
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    PdfWords out;
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    if (const auto m = pageRe.match(html); m.hasMatch()) {
        out.width = m.captured(1).toDouble();
        out.height = m.captured(2).toDouble();
    }
    // The coordinates may carry a minus sign. Without it a word starting beyond the left or top
    // edge would not match at all, and the check that every word lies on the paper would miss it.
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    for (auto it = wordRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Built from two opposite corners, the smallest and the largest coordinates, and not from
        // a corner and a size.
        out.words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// What the printed pages say: the bar list's cover with an unset concrete cover leaves a blank
// (not -1), a tag page carries one page number, and every word lies on the paper.
TEST_F(Routes, PrintedCoverAndTagPagesSayWhatTheUserSees)
{
    CVor_SetupTable& t = *setup->setupTable;
    // The test means something just for a negative, unset value; if a new list ever starts with
    // one filled in, this stops it here.
    ASSERT_LT(t.getExVarVal("保护层"), 0); // a new list has no cover set
    const QString dir = korvo_test::freshDir("routeprintpages");
    struct Case
    {
        const char* what;
        int tab;
    };
    const Case cases[] = {{"bar list with its cover", 0}, {"tags", 5}};
    for (const Case& c : cases) {
        show(setupFrame, c.tab);
        auto* view = dynamic_cast<CVor_TableViewBase*>(setupFrame->GetActiveView());
        ASSERT_TRUE(view && view->getTable()) << c.what;
        view->widget()->setFocus();
        PrintToFile print;
        // One file per tab, tab0.pdf and tab5.pdf, so the second job cannot be mistaken for the
        // first.
        print.file = dir + QStringLiteral("/tab%1.pdf").arg(c.tab);
        QTest::keyClick(view->widget(), Qt::Key_P, Qt::ControlModifier);
        ASSERT_EQ(print.asked, 1) << c.what;
        const int pages = pdfPages(print.file);
        ASSERT_GE(pages, 1) << c.what;
        for (int p = 1; p <= pages; ++p) {
            const std::string where = std::string(c.what) + ", sheet " + std::to_string(p);
            const QString text = pdfText(print.file, p);
            // The unset value could appear with its unit, or after a full-width or an ordinary
            // colon, so all three forms are looked for.
            EXPECT_FALSE(text.contains(QStringLiteral("-1mm")) || text.contains(QStringLiteral("：-1")) ||
                         text.contains(QStringLiteral(":-1")))
                << where;
            const PdfWords words = pdfWords(print.file, p);
            ASSERT_GT(words.width, 0) << where;
            // The edges count as inside, so a word that touches the border of the page passes.
            for (const auto& w : words.words)
                EXPECT_TRUE(QRectF(0, 0, words.width, words.height).contains(w.box))
                    << where << ": " << w.text.toStdString() << " off the paper";
            // The character belongs to the page-number text, so a second one on a tag sheet would
            // mean the number was drawn twice.
            if (c.tab == 5)
                EXPECT_EQ(text.count(QStringLiteral("共")), 1) << where << ": " << text.toStdString();
        }
        // The cover is the first sheet of the job. Its label must be present, so a cover that
        // leaves out the whole entry does not pass for one with a blank value.
        if (c.tab == 0) {
            const QString cover = pdfText(print.file, 1);
            EXPECT_TRUE(cover.contains(QStringLiteral("保护层厚度"))) << cover.toStdString();
        }
    }
    // The tag tab on screen: its page number lies on the paper.
    show(setupFrame, 5);
    auto* tags = dynamic_cast<CVor_TableViewBase*>(setupFrame->GetActiveView());
    QDir().mkpath(QStringLiteral(KORVO_BINARY_DIR "/test-output"));
    // These two pictures are kept for viewing; nothing is asserted about them. The second is taken
    // after a click on the toolbar's cover button.
    tags->widget()->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/tags-page.png"));
    show(setupFrame, 0);
    QTest::mouseClick(main()->toolBar()->widgetForAction(main()->toolAction(ID_PAGE_COVER)), Qt::LeftButton);
    setupFrame->GetActiveView()->widget()->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/cover-page.png"));
}
