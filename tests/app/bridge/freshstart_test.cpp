// The bridge in the program itself, started without a file: the start page is open with its
// legacy page (a read-only text browser) holding the focus, and a client works over the socket.
#include "agentbridge.h"
#include "bridgeclient.h"
#include "bridgedocs.h"
#include "bridgeserver.h"
#include "homehost.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "startview.h"
#include "testsupport.h"
#include "xlsxread.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

using nlohmann::json;
using namespace bridge_test;

namespace {

// A home page that gives up at once, as where the web engine is missing or may not run: the
// start view shows its legacy page.
class NoHomePage : public CVor_HomeHost
{
public:
    bool start(QWidget*) override { return false; }
    void close() override {}
    bool isReady() const override { return false; }
    void setVisible(bool) override {}
    void resize() override {}
    void focus() override {}
    void postJson(const QString&) override {}
    void onInitTimeout() override {}
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string fingerprintOf(const json& revision)
{
    const std::string r = revision.get<std::string>();
    return r.substr(0, r.find('-'));
}

class BridgeFreshStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_runtime.path().isEmpty());
        ws = korvo_test::freshDir("fresh-start");
        qputenv("PEMSARAL_MFC_MCP", "1");
        qputenv("PEMSARAL_MFC_WORKSPACE", ws.toUtf8());
        CVor_StartHooks hooks;
        hooks.makeHost = [] { return static_cast<CVor_HomeHost*>(new NoHomePage); };
        Vor_SetStartHooks(hooks);
    }
    void TearDown() override
    {
        app.reset();
        Vor_ResetStartHooks();
        for (const char* v : {"PEMSARAL_MFC_MCP", "PEMSARAL_MFC_WORKSPACE"})
            qunsetenv(v);
    }

    // Starts the program as without a file, then gives the legacy start page the focus.
    void startProgram()
    {
        app = std::make_unique<CMykorvoApp>();
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_NE(agentBridgeServer(), nullptr);
        socket = agentBridgeServer()->socketPath();
        focusStartPage();
    }

    CVEXAStartView* startView() const { return app->mainFrame()->findChild<CVEXAStartView*>(); }

    // The user clicks into the start page's tab.
    void focusStartPage()
    {
        CVEXAStartView* view = startView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return view->page() == CVEXAStartView::LegacyPage; }));
        CMainFrame* main = app->mainFrame();
        for (CMDIChildWnd* child : main->childFrames())
            if (child->GetActiveDocument() && child->GetActiveDocument()->GetDocTemplate() == app->startTemplate)
                main->MDIActivate(child);
        QApplication::setActiveWindow(main);
        view->legacyPage()->setFocus();
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == view->legacyPage(); }));
        EXPECT_TRUE(view->legacyPage()->isReadOnly());
    }

    json call(const std::string& method, const json& params = json::object())
    {
        const json request = {{"id", method}, {"method", method}, {"params", params},
                              {"deadline_ms", QDateTime::currentMSecsSinceEpoch() + 20000}};
        const Reply reply = exchangePumping(socket, request.dump() + "\n");
        EXPECT_EQ(reply.bytes.find('\n'), reply.bytes.size() - 1) << method;
        return json::parse(reply.bytes.substr(0, reply.bytes.find('\n')));
    }
    // The result of a call that must succeed.
    json result(const std::string& method, const json& params = json::object())
    {
        const json answer = call(method, params);
        EXPECT_FALSE(answer.contains("error")) << method << ": " << answer.dump();
        return answer.value("result", json::object());
    }

    QString ws;
    QString socket;
    std::unique_ptr<CMykorvoApp> app;

private:
    PrivateRuntimeFolder m_runtime;
};

const json kRows = json::array({
    {{"type", "element"}, {"name", "KL1"}, {"count", 2}},
    {{"type", "steel"},
     {"cells", {{"steel_no", "1"}, {"specification", "HRB400/20"}, {"per_piece", "3"}, {"length", "6000"}}}},
    {{"type", "text"}, {"text", u8"说明"}},
});

} // namespace

TEST_F(BridgeFreshStart, MakesEditsSavesAndExportsWithTheStartPageFocused)
{
    startProgram();
    EXPECT_EQ(result("status").at("capabilities").size(), 34u);
    EXPECT_EQ(call("active_document").at("error").at("message"),
              "NO_ACTIVE_TABLE: Activate a material list (.pld). Other document kinds are not exposed by this bridge "
              "version.");
    EXPECT_EQ(result("list_documents").at("documents").size(), 0u);

    const json created = result("new_table");
    const std::string id = created.value("document_id", "");
    ASSERT_FALSE(id.empty());
    // The user goes back to the start page; the edits name the document.
    focusStartPage();
    const json appended =
        result("append_rows", {{"document_id", id}, {"expected_revision", created.at("revision")}, {"rows", kRows}});
    ASSERT_EQ(appended.value("row_count", 0), 3);
    const json updated = result("update_cells", {{"document_id", id},
                                                 {"expected_revision", appended.at("revision")},
                                                 {"changes", {{{"row", 2}, {"column", "steel_no"}, {"value", u8"注"}}}}});
    ASSERT_TRUE(updated.contains("revision"));
    EXPECT_EQ(call("active_document").at("error").at("message").get<std::string>().substr(0, 15), "NO_ACTIVE_TABLE");

    const QString pld = ws + QStringLiteral("/fresh.pld");
    const json saved = result("save", {{"document_id", id},
                                       {"expected_revision", updated.at("revision")},
                                       {"path", pld.toStdString()}});
    EXPECT_EQ(saved.value("path", ""), pld.toStdString());
    // The file is the stored form the answer's fingerprint names.
    EXPECT_EQ(QCryptographicHash::hash(fileBytes(pld), QCryptographicHash::Sha256).toHex().toStdString(),
              fingerprintOf(saved.at("revision")));
    const QString xlsx = ws + QStringLiteral("/fresh.xlsx");
    const json exported = result("export_xlsx", {{"document_id", id},
                                                 {"expected_revision", saved.at("revision")},
                                                 {"path", xlsx.toStdString()}});
    EXPECT_EQ(exported.value("output_path", ""), xlsx.toStdString());
    const xlsxtest::Book book = xlsxtest::readBook(xlsx.toStdString());
    ASSERT_TRUE(book.ok);
    EXPECT_NE(book.sheet(u8"钢筋配料单"), nullptr);
    EXPECT_EQ(QDir(ws).entryList(QDir::Files), (QStringList{QStringLiteral("fresh.pld"), QStringLiteral("fresh.xlsx")}));
}

// With the bar list's window active and painted after each answer, the revision an edit answered
// is the one the next edit sends: showing the rows keeps nothing new in the table.
TEST_F(BridgeFreshStart, AnAnsweredRevisionHoldsWhileTheWindowShowsTheRows)
{
    startProgram();
    const json created = result("new_table");
    const std::string id = created.value("document_id", "");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(app->setUpTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app->setUpTemplate->GetDocuments().front());
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = app->mainFrame();
    main->MDIActivate(frame);
    ASSERT_TRUE(pumpUntil([&] { return main->MDIGetActive() == frame; }));
    // The window paints the whole table as it stands.
    const auto paint = [&] {
        QApplication::processEvents();
        EXPECT_FALSE(frame->grab().isNull());
        QApplication::processEvents();
    };
    // Bars whose shown values the page works out: design values, and a bar over the stock length
    // with counted splices.
    const json rows = json::array({
        {{"type", "element"}, {"name", "KL1"}, {"count", 2}},
        {{"type", "steel"},
         {"cells", {{"steel_no", "1"}, {"specification", "HRB400/20"}, {"per_piece", "3"}, {"length", "6000"}}}},
        {{"type", "steel"},
         {"cells", {{"steel_no", "2"}, {"specification", "HRB400/25"}, {"per_piece", "2"}, {"length", "27500"}}}},
        {{"type", "text"}, {"text", u8"说明"}},
    });
    json answer =
        result("append_rows", {{"document_id", id}, {"expected_revision", created.at("revision")}, {"rows", rows}});
    ASSERT_TRUE(answer.contains("revision"));
    const std::string shownBefore = Vor_BridgeTableBytes(*doc->setupTable);
    paint();
    EXPECT_TRUE(Vor_BridgeTableBytes(*doc->setupTable) == shownBefore) << "painting changed the stored form";
    EXPECT_EQ(result("get_table", {{"document_id", id}}).at("revision"), answer.at("revision"));
    const struct
    {
        int row;
        const char* column;
        const char* value;
    } edits[] = {{1, "remark", u8"梁底"}, {2, "per_piece", "4"}, {1, "steel_no", "7"}};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.column);
        answer = result("update_cells", {{"document_id", id},
                                         {"expected_revision", answer.at("revision")},
                                         {"changes", {{{"row", e.row}, {"column", e.column}, {"value", e.value}}}}});
        ASSERT_TRUE(answer.contains("revision"));
        paint();
        EXPECT_EQ(result("get_table", {{"document_id", id}}).at("revision"), answer.at("revision"));
    }
    EXPECT_TRUE(doc->IsModified());
}

// A client appends and edits rows, saves, and after the program was restarted opens the file
// again: the table's stored form, and so its fingerprint, is the one the save answered.
TEST_F(BridgeFreshStart, SavedTableReopensAfterARestartWithTheSameBytesAndFingerprint)
{
    const QString pld = ws + QStringLiteral("/round.pld");
    std::string savedFingerprint;
    startProgram();
    {
        const json created = result("new_table");
        const std::string id = created.value("document_id", "");
        const json appended = result(
            "append_rows", {{"document_id", id}, {"expected_revision", created.at("revision")}, {"rows", kRows}});
        const json updated =
            result("update_cells", {{"document_id", id},
                                    {"expected_revision", appended.at("revision")},
                                    {"changes", {{{"row", 1}, {"column", "remark"}, {"value", u8"梁筋"}}}}});
        const json saved = result("save", {{"document_id", id},
                                           {"expected_revision", updated.at("revision")},
                                           {"path", pld.toStdString()}});
        savedFingerprint = fingerprintOf(saved.at("revision"));
        // The file is the stored form the answer's fingerprint names.
        EXPECT_EQ(QCryptographicHash::hash(fileBytes(pld), QCryptographicHash::Sha256).toHex().toStdString(),
                  savedFingerprint);
        EXPECT_EQ(result("get_table", {{"document_id", id}}).at("revision"), saved.at("revision"));
    }
    app.reset();
    ASSERT_EQ(agentBridgeServer(), nullptr);

    startProgram();
    const json opened = result("open_table", {{"path", pld.toStdString()}});
    EXPECT_EQ(fingerprintOf(opened.at("revision")), savedFingerprint);
    EXPECT_EQ(opened.value("row_count", 0), 3);
    const QString again = ws + QStringLiteral("/again.pld");
    const json resaved = result("save", {{"document_id", opened.at("document_id")},
                                         {"expected_revision", opened.at("revision")},
                                         {"path", again.toStdString()}});
    EXPECT_EQ(fingerprintOf(resaved.at("revision")), savedFingerprint);
    EXPECT_EQ(fileBytes(again), fileBytes(pld));
}


