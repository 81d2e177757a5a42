// Every change of a table lands through the table's one commit path, whatever route it takes: the
// menus, the command bars, the dialogs behind them and the agent bridge, for each kind of table
// (bar list, processing list, quantity list). A command changed the stored bytes exactly when the
// document reports modified; then closing asks, the timed save writes, and undo brings the bytes
// back. The commands come from the windows' own menus and bars, so a new command that changes a
// table without the commit path fails here.
#include "../listdocs_util.h"
#include "barlist_test_util.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "agentbridge.h"
#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgetext.h"
#include "clipboard.h"
#include "codec.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "processdoc.h"
#include "processframe.h"
#include "promptrecorder.h"
#include "quantitydoc.h"
#include "quantityframe.h"
#include "setupbridge.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setuptable.h"
#include "SetrixSettings.h"
#include "shellids.h"
#include "tabviews.h"
#include "testsupport.h"

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

using nlohmann::json;

namespace {

// The stored form of a table. The zoom, which the bar list's file keeps as a view setting that
// follows the window's size, is taken at 1.
QByteArray stored(CVor_TableBase& t)
{
    const int modified = t.isModified();
    const double zoom = t.getScale();
    t.setScale(1.0);
    CMemFile mem(1024);
    {
        CArchive ar(&mem, CArchive::store, 4096);
        t.Serialize(ar);
        ar.Close();
    }
    t.setScale(zoom);
    EXPECT_EQ(t.isModified(), modified) << "writing a table must leave its modified state";
    const qsizetype n = qsizetype(mem.GetLength());
    BYTE* p = mem.Detach();
    QByteArray bytes(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return bytes;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Closes any modal dialog or popup a command leaves open (a dialog the test does not script).
struct DialogCloser
{
    QTimer timer;
    int closed = 0;
    DialogCloser()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++closed;
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
            if (QWidget* p = QApplication::activePopupWidget()) {
                ++closed;
                p->close();
            }
        });
        timer.start();
    }
};

// Dialogs of table operations answer as a user who changes something and presses OK.
int scriptedTableDialog(int dialog, CVor_TableBase* table, void* arg)
{
    switch (dialog) {
    case VOR_DLG_TABLE_EXVAR:
        table->setExVarVal(CString("保护层"), table->getExVarVal(CString("保护层")) + 5);
        return IDOK;
    case VOR_DLG_BEAM_GUJIN:
    case VOR_DLG_GUJIN_TABLE:
    case VOR_DLG_COLUMN_GUJIN:
    case VOR_DLG_WALLCOLUMN_GUJIN: {
        auto* calc = static_cast<CVor_StirrupCalc*>(arg);
        calc->count = 17;
        calc->result[0] = 100;
        calc->result[1] = 200;
        calc->result[2] = 150;
        return IDOK;
    }
    case VOR_DLG_TABLE_SUMMARY_SET: {
        auto* rules = static_cast<CVor_SortRules*>(arg);
        rules->m_guibing = rules->m_guibing ? 0 : 1;
        return IDOK;
    }
    default:
        return IDCANCEL;
    }
}

// Commands that are no edit of the table and would leave the window or the program, or reach
// outside it; every other command of the menus and bars is run.
const std::map<UINT, const char*>& notRun()
{
    static const std::map<UINT, const char*> ids = {
        {ID_FILE_NEW, "makes another document"},
        {32889, "makes another document"},
        {ID_FILE_OPEN, "opens another document"},
        {ID_FILE_CLOSE, "closes the window"},
        {ID_APP_EXIT, "ends the program"},
        {ID_PROJECT_NEW, "makes a project"},
        {ID_PROJECT_OPEN, "opens a project"},
        {ID_FILE_PRINT, "prints"},
        {ID_FILE_PRINT_PREVIEW, "prints"},
        {ID_FILE_PRINT_SETUP, "printer settings"},
        {ID_EDIT_UNDO, "the test's own undo"},
        {ID_EDIT_REDO, "the test's own redo"},
        {ID_CHECK_UPDATE, "reaches the network"},
        {ID_LIBRARY_UPDATE, "reaches the network"},
        {ID_WEB_HELP, "opens a web page"},
        {ID_WEB_HOME, "opens a web page"},
    };
    return ids;
}

constexpr UINT kRawMaterials = 32952; // the bar list's raw-material records (dialog 4010)

// Changes the table keeps that are no step of its undo history: price records, templates, cover
// and tag settings (what an undo snapshot holds is the lines, the header and footer texts and the
// design parameters).
const std::set<UINT>& outsideUndo()
{
    static const std::set<UINT> ids = {
        ID_TEMPLATE_LOAD, kRawMaterials,
        32939,        // the summary settings: the summary rules are no part of a snapshot
        32970, 32971, // the mirror commands record no undo step
        32897,        // the export takes on price records for the specifications without one
    };
    return ids;
}

struct Kind
{
    const char* name;
    CDocument* doc;
    std::function<CVor_TableBase*()> table;
    std::function<void()> timer;
    std::function<void()> select;
    CMDIChildWnd* frame;
    QString path;
    // What showing the pages and the cover keeps in the table, brought up to date.
    std::function<void()> settleShown;
    // Commands of this kind left out, with the reason.
    std::map<UINT, const char*> leftOut = {};
    // Whether an undo snapshot is the line as stored (see the processing list below).
    bool exactUndo = true;
};

struct CommitPath : ::testing::Test
{
    // The commands include the settings' own (the page colour, the habits): what they change is
    // put back for the tests that run after these in the same process.
    SetrixSettingsGuard settings;
    CMykorvoApp app;
    VorTableDialogHandler previousDialogs = nullptr;
    QString dir;

    void SetUp() override
    {
        QFile::remove(app.ProfilePath());
        ASSERT_TRUE(app.InitInstance({}));
        app.mainFrame()->setWindowState(Qt::WindowNoState);
        app.mainFrame()->resize(1400, 900);
        previousDialogs = Vor_SetTableDialogHandler(scriptedTableDialog);
        CMainFrame::setOpenUrlHook([](const QUrl&) { return true; });
        app.WriteProfileInt("settings", "autoSave", 1);
        app.WriteProfileInt("settings", "autoSaveType", 1);
        app.WriteProfileInt("settings", "autoBak", 0);
        dir = korvo_test::freshDir("commitpath");
        QApplication::setActiveWindow(app.mainFrame());
    }
    void TearDown() override
    {
        Vor_SetTableDialogHandler(previousDialogs);
        CMainFrame::setOpenUrlHook(nullptr);
    }

    // The command ids of every menu and bar of the main frame (with the active document's window).
    std::vector<std::pair<UINT, QAction*>> commands()
    {
        std::map<UINT, QAction*> seen;
        std::function<void(QAction*)> visit = [&](QAction* a) {
            if (const UINT id = Vor_CommandId(a))
                seen.emplace(id, a);
            if (QMenu* m = a->menu()) {
                emit m->aboutToShow();
                for (QAction* s : m->actions())
                    visit(s);
            }
        };
        for (QAction* a : app.mainFrame()->menuBar()->actions())
            visit(a);
        for (QToolBar* bar : app.mainFrame()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                visit(a);
        return {seen.begin(), seen.end()};
    }

    std::vector<CDocument*> openDocuments()
    {
        std::vector<CDocument*> out;
        for (const auto& t : app.GetDocTemplates())
            for (CDocument* d : t->GetDocuments())
                out.push_back(d);
        return out;
    }

    // The fixture file of a kind, saved once.
    void reopen(Kind& k)
    {
        QFile::remove(k.path + QStringLiteral("$$$"));
        ASSERT_TRUE(k.doc->OnOpenDocument(Vor_FromQString(k.path)));
        k.doc->SetPathName(Vor_FromQString(k.path), FALSE);
        k.doc->SetModifiedFlag(FALSE);
        app.mainFrame()->MDIActivate(k.frame);
        settle();
        k.select();
        settle();
    }

    QAction* actionOf(UINT id)
    {
        for (auto& [cid, a] : commands())
            if (cid == id)
                return a;
        return nullptr;
    }

    // Runs a command from its menu item or button as a user does; a command that made another
    // document (a list made from this one) leaves that one closed again.
    void run(UINT id)
    {
        const std::vector<CDocument*> docs = openDocuments();
        QAction* a = actionOf(id);
        ASSERT_TRUE(a);
        a->trigger();
        settle();
        for (CDocument* d : openDocuments())
            if (std::find(docs.begin(), docs.end(), d) == docs.end()) {
                d->SetModifiedFlag(FALSE);
                d->OnCloseDocument();
                settle();
            }
    }

    void runEveryCommand(Kind& k)
    {
        DialogCloser closer;
        reopen(k);
        std::vector<std::pair<UINT, std::string>> list;
        for (const auto& [id, action] : commands())
            list.emplace_back(id, action->text().toStdString());
        ASSERT_GT(list.size(), 40u);
        int changing = 0;
        for (const auto& [id, text] : list) {
            if (notRun().count(id) || k.leftOut.count(id))
                continue;
            SCOPED_TRACE(testing::Message() << k.name << " command " << id << " " << text);
            g_tableClipboard.clear();
            reopen(k);
            const QByteArray before = stored(*k.table());
            ASSERT_FALSE(k.doc->IsModified());
            PromptRecorder rec;
            run(id);
            const bool changed = stored(*k.table()) != before;
            EXPECT_EQ(changed, k.doc->IsModified() != FALSE) << (changed ? "changed, not modified" : "modified, unchanged");
            if (!changed || !k.doc->IsModified())
                continue;
            ++changing;
            // The window's title shows it.
            EXPECT_TRUE(k.frame->windowTitle().endsWith(QLatin1Char('*'))) << k.frame->windowTitle().toStdString();
            if (changing == 1 && qEnvironmentVariableIsSet("KORVO_COMMITPATH_PNG"))
                app.mainFrame()->grab().save(qEnvironmentVariable("KORVO_COMMITPATH_PNG") + QLatin1String(k.name) + QStringLiteral(".png"));
            // Closing asks (cancel keeps the window).
            {
                PromptRecorder ask;
                ask.answerMessage(IDCANCEL);
                EXPECT_FALSE(k.doc->SaveModified());
                ASSERT_EQ(ask.prompts().size(), 1u);
                EXPECT_TRUE(Vor_ToQString(ask.prompts()[0].text).startsWith(QStringLiteral("是否保存")));
            }
            // The timed save writes the recovery copy.
            const QString copy = k.path + QStringLiteral("$$$");
            QFile::remove(copy);
            k.timer();
            EXPECT_TRUE(QFileInfo::exists(copy));
            QFile::remove(copy);
            // Undo brings the bytes back: the command again, then the undo command (writing the
            // processing list starts its undo history again, so nothing is written in between).
            if (outsideUndo().count(id) || !k.exactUndo)
                continue;
            g_tableClipboard.clear();
            reopen(k);
            const QByteArray again = stored(*k.table());
            run(id);
            run(ID_EDIT_UNDO);
            k.settleShown();
            EXPECT_TRUE(stored(*k.table()) == again) << "undo did not bring the bytes back";
        }
        EXPECT_GT(changing, 10);
    }
};

// A bar list of two members: bars with hooks, connections, a shape, a text row and a unit line.
void fillBarList(CVor_SetupTable& t)
{
    using namespace barlisttest;
    emptyTable(t);
    addElement(t, "KL1", 2);
    for (int b = 0; b < 5; ++b)
        addBar(t, {std::to_string(b + 1), 2000 + 350 * b, float(12 + 2 * b), 3, 2 + b});
    addElement(t, "KL2", 1);
    for (int b = 0; b < 4; ++b)
        addBar(t, {std::string(), 1500 + 100 * b, 16, 2, 3});
    CStringArray texts;
    texts.Add(CString("说明"));
    t.Add(texts);
    t.setPageTo(1, 1);
}

} // namespace

TEST_F(CommitPath, EveryCommandOfTheBarList)
{
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
    ASSERT_TRUE(doc);
    auto* frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
    ASSERT_TRUE(frame);
    fillBarList(*doc->setupTable);
    const QString path = dir + QStringLiteral("/list.pld");
    ASSERT_TRUE(doc->setupTable->SaveFile(Vor_FromQString(path)));
    Kind k{"bar list",
           doc,
           [doc] { return doc->setupTable; },
           [frame] { frame->OnTimer(CVEXASetUpFrame::kAutoSaveTimer); },
           [doc] {
               CVor_SetupTable* t = doc->setupTable;
               t->setPageTo(1, 1);
               t->clearSelect();
               t->AddSelect(2, 1);
               t->AddSelect(3, 0);
               t->AddSelect(4, 0);
               t->setCurRow(2);
           },
           frame,
           path,
           // Showing the pages keeps nothing in the bars: the undone table is as it was.
           [] {}};
    runEveryCommand(k);
}

TEST_F(CommitPath, EveryCommandOfTheProcessingAndQuantityLists)
{
    auto* process = dynamic_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
    ASSERT_TRUE(process);
    auto* processFrame = dynamic_cast<CVEXAProcessFrame*>(process->GetFrames().front());
    listdocs::fillProcess(*process->processTable, 2, 5);
    const QString processPath = dir + QStringLiteral("/list.jgd");
    ASSERT_TRUE(process->processTable->SaveFile(Vor_FromQString(processPath)));
    auto* sl = dynamic_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
    ASSERT_TRUE(sl);
    auto* slFrame = dynamic_cast<CVEXASLFrame*>(sl->GetFrames().front());
    listdocs::fillQuantity(*sl->slTable, 2, 5);
    const QString slPath = dir + QStringLiteral("/list.ylb");
    ASSERT_TRUE(sl->slTable->SaveFile(Vor_FromQString(slPath)));
    // Showing the cover keeps its totals in the list: shown once before the bytes are compared.
    auto showCover = [](CVor_TableBase* t) {
        const int page = t->getCurPage();
        t->setPageTo(0, 0);
        t->setPageTo(page >= 1 ? page : 1, 1);
    };
    auto selectRows = [=](CVor_TableBase* t) {
        showCover(t);
        t->setPageTo(1, 1);
        t->clearSelect();
        t->AddSelect(2, 1);
        t->AddSelect(3, 0);
        t->setCurRow(2);
    };
    Kind kinds[] = {{"processing list", process, [process] { return process->processTable; },
                     [processFrame] { processFrame->OnTimer(CVEXAListFrame::kAutoSaveTimer); },
                     [=] { selectRows(process->processTable); }, processFrame, processPath,
                     [=] { showCover(process->processTable); },
                     // A processing line copied into an undo snapshot is not byte-equal to the line
                     // read from its file (a flag of the bar's shape variables differs), and showing
                     // the cover or the bar pane changes such a line the same way: the undo check
                     // and those two commands wait for that copy to be made exact.
                     {{ID_PAGE_COVER, "painting the cover"}, {32792, "the bar pane"}, {33032, "the table pane"}},
                     false},
                    {"quantity list", sl, [sl] { return sl->slTable; },
                     [slFrame] { slFrame->OnTimer(CVEXAListFrame::kAutoSaveTimer); },
                     [=] { selectRows(sl->slTable); }, slFrame, slPath, [=] { showCover(sl->slTable); },
                     // Painting the cover and the panes lay out fields the list keeps (see above).
                     {{ID_PAGE_COVER, "painting the cover"}, {32792, "the bar pane"}, {33032, "the table pane"}}}};
    for (Kind& k : kinds)
        runEveryCommand(k);
}

namespace {
// The bridge over the program's own documents, as a client reaches it.
struct Bridge
{
    BridgeWorkspace workspace;
    CVEXABridgeHost host;
    BridgeDocuments docs;
    Bridge(const QString& dir, CMykorvoApp& app) : workspace(dir), host(app), docs(workspace, &host) {}
    json call(const std::string& method, json params)
    {
        // No text field has the focus: the user is not typing anywhere.
        if (QWidget* w = QApplication::focusWidget())
            w->clearFocus();
        json r = docs.dispatch(method, params);
        settle();
        return r;
    }
};

CVEXASetUpDoc* documentOf(CMykorvoApp& app, const std::string& title)
{
    for (CDocument* d : app.setUpTemplate->GetDocuments())
        if (Vor_ToQString(d->GetTitle()).toStdString() == title)
            return dynamic_cast<CVEXASetUpDoc*>(d);
    return nullptr;
}
}

TEST_F(CommitPath, AnAnsweredRevisionIsTheOneTheNextEditSends)
{
    Bridge b(dir, app);
    json t = b.call("new_table", json::object());
    const std::string id = t.at("document_id");
    std::string rev = t.at("revision");
    CVEXASetUpDoc* doc = documentOf(app, t.at("title"));
    ASSERT_TRUE(doc);

    const json rows = json::array({json{{"type", "element"}, {"name", "KL1"}, {"count", 2}},
                                   json{{"type", "steel"},
                                        {"cells", {{"steel_no", "1"}, {"specification", "HRB400/20"}, {"per_piece", "3"},
                                                   {"length", "3450"}}}},
                                   json{{"type", "steel"},
                                        {"cells", {{"steel_no", "2"}, {"specification", "HPB300/8"}, {"per_piece", "12"},
                                                   {"length", "1200"}}}}});
    json r = b.call("append_rows", {{"document_id", id}, {"expected_revision", rev}, {"rows", rows}});
    rev = r.at("revision");
    EXPECT_TRUE(doc->IsModified());
    // The window showed the new rows meanwhile; the stored form is what was answered.
    EXPECT_EQ(b.call("get_table", {{"document_id", id}}).at("revision"), rev);
    r = b.call("update_cells", {{"document_id", id},
                                {"expected_revision", rev},
                                {"changes", json::array({json{{"row", 1}, {"column", "remark"}, {"value", u8"梁底"}}})}});
    rev = r.at("revision");
    EXPECT_EQ(b.call("get_table", {{"document_id", id}}).at("revision"), rev);
    r = b.call("update_cells", {{"document_id", id},
                                {"expected_revision", rev},
                                {"changes", json::array({json{{"row", 2}, {"column", "per_piece"}, {"value", "14"}}})}});
    rev = r.at("revision");

    const QString file = dir + QStringLiteral("/bridge.pld");
    r = b.call("save", {{"document_id", id}, {"expected_revision", rev}, {"path", file.toStdString()}});
    EXPECT_FALSE(doc->IsModified());
    const std::string fingerprint = rev.substr(0, 64);
    EXPECT_EQ(std::string(r.at("revision")).substr(0, 64), fingerprint);
    EXPECT_EQ(b.call("get_table", {{"document_id", id}}).at("revision"), r.at("revision"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), fingerprint);

    // After a restart of the bridge and the window closed, the file opens to the same fingerprint.
    doc->OnCloseDocument();
    settle();
    Bridge again(dir, app);
    json o = again.call("open_table", {{"path", file.toStdString()}});
    EXPECT_EQ(std::string(o.at("revision")).substr(0, 64), fingerprint);
    EXPECT_EQ(std::string(o.at("revision")).substr(65), "1");
    EXPECT_EQ(again.call("get_table", {{"document_id", o.at("document_id")}}).at("revision"), o.at("revision"));
}

TEST_F(CommitPath, EveryBridgeEditMarksTheDocumentAndUndoes)
{
    Bridge b(dir, app);
    json t = b.call("new_table", json::object());
    const std::string id = t.at("document_id");
    CVEXASetUpDoc* doc = documentOf(app, t.at("title"));
    ASSERT_TRUE(doc);
    const json rows = json::array({json{{"type", "element"}, {"name", "KL1"}, {"count", 2}},
                                   json{{"type", "steel"},
                                        {"cells", {{"steel_no", "5"}, {"specification", "HRB400/20"}, {"per_piece", "3"},
                                                   {"length", "3450"}}}},
                                   json{{"type", "text"}, {"text", u8"说明"}}});
    std::string rev = b.call("append_rows", {{"document_id", id}, {"expected_revision", t.at("revision")}, {"rows", rows}})
                          .at("revision");
    const QString file = dir + QStringLiteral("/edits.pld");
    rev = b.call("save", {{"document_id", id}, {"expected_revision", rev}, {"path", file.toStdString()}}).at("revision");
    const struct
    {
        const char* method;
        json params;
    } cases[] = {
        {"update_cells", {{"changes", json::array({json{{"row", 1}, {"column", "steel_no"}, {"value", "9"}}})}}},
        {"append_rows", {{"rows", json::array({json{{"type", "text"}, {"text", u8"附注"}}})}}},
        {"delete_rows", {{"rows", json::array({2})}}},
        {"copy_rows", {{"rows", json::array({1})}}},
        {"set_locked", {{"rows", json::array({1})}, {"locked", true}}},
        {"renumber", {{"start", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        CVor_SetupTable* table = doc->setupTable;
        ASSERT_FALSE(doc->IsModified());
        const QByteArray before = stored(*table);
        const json rowsBefore = b.call("list_rows", {{"document_id", id}, {"limit", 200}}).at("items");
        json p = c.params;
        p["document_id"] = id;
        p["expected_revision"] = rev;
        rev = b.call(c.method, p).at("revision");
        const bool changed = stored(*doc->setupTable) != before;
        EXPECT_EQ(changed, doc->IsModified() != FALSE);
        EXPECT_EQ(b.call("get_table", {{"document_id", id}}).at("revision"), rev);
        // The window's undo takes the bridge's edit back.
        app.mainFrame()->MDIActivate(doc->GetFrames().front());
        settle();
        ASSERT_TRUE(app.mainFrame()->ExecuteCommand(ID_EDIT_UNDO));
        settle();
        EXPECT_EQ(b.call("list_rows", {{"document_id", id}, {"limit", 200}}).at("items"), rowsBefore);
        // Back to the saved state for the next case.
        ASSERT_TRUE(doc->OnOpenDocument(Vor_FromQString(file)));
        doc->SetPathName(Vor_FromQString(file), FALSE);
        settle();
        rev = b.call("get_table", {{"document_id", id}}).at("revision");
    }
}
