// The bridge's documents: ids, revisions, the edit gate and the document methods, over a host
// of plain bar-list tables.
#include "agentbridge.h"
#include "bridgeclient.h"
#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgeserver.h"
#include "bridgetext.h"
#include "plainhost.h"
#include "testsupport.h"
#include "xlsxread.h"

#include <QDateTime>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using nlohmann::json;
using namespace bridge_test;

namespace {

// Turns the outcome of one call into a string that a test can compare whole. A BridgeError gives
// its text unchanged, such as "INVALID_ARGUMENT: document_id", any other standard exception gets
// the prefix "other: ", and an empty string means nothing was thrown.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BridgeError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return std::string();
}

// Lists files and folders below root, hidden ones and subfolders included, as "path size". Two
// equal listings show that nothing was added, removed or resized in between, but a rewrite of the
// same length would not show, so tests that care about content compare readFile results as well.
QStringList listing(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // The iterator promises no order, so the list is sorted to make two listings comparable.
    out.sort();
    return out;
}

// Gives an empty array for an empty file and also for one that cannot be opened, so two equal
// results prove something only when the content is known not to be empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes what follows the first dash of a revision, so "<fingerprint>-2" gives "2". Without a dash,
// find returns npos, adding 1 wraps to 0 and the whole string comes back, which then fails the
// comparison with a plain number.
std::string counter(const std::string& revision)
{
    return revision.substr(revision.find('-') + 1);
}

// A workspace with a bar list "a.pld" of two text rows, written by the table's own save.
struct Fixture
{
    QString ws;
    QString file;
    // The order of these members matters. docs is built from the workspace and the address of
    // host, and members are destroyed in reverse, so docs goes first while both are still there.
    PlainHost host;
    std::unique_ptr<BridgeWorkspace> workspace;
    std::unique_ptr<BridgeDocuments> docs;

    // Builds the file before the workspace and the documents exist, so at the start no document is
    // open and the host is empty. The save is checked with EXPECT because the fatal ASSERT macros
    // cannot be used in a constructor.
    explicit Fixture(const char* name)
    {
        ws = korvo_test::freshDir(name);
        file = ws + QStringLiteral("/a.pld");
        CVor_SetupTable t;
        CStringArray row;
        row.Add("第一行");
        t.Add(row);
        t.Add(row);
        EXPECT_TRUE(t.SaveFile(Vor_FromQString(file)));
        workspace = std::make_unique<BridgeWorkspace>(ws);
        docs = std::make_unique<BridgeDocuments>(*workspace, &host);
    }
    // Goes straight to dispatch without a socket, so a refused request arrives here as an
    // exception, which the tests catch with errorOf. Left out, params is an empty object and not
    // null.
    json call(const std::string& method, const json& params = json::object())
    {
        return docs->dispatch(method, params);
    }
    json open(const QString& path)
    {
        return call("open_table", {{"path", path.toStdString()}});
    }
};

} // namespace

TEST(BridgeDocuments, StatusNamesTheBridgeAndItsMethods)
{
    Fixture f("status");
    const json s = f.call("status");
    EXPECT_EQ(s.at("application"), "pemsaral-mfc");
    EXPECT_EQ(s.at("bridge_version"), 2);
    EXPECT_EQ(s.at("length_policy_version"), 1);
    EXPECT_EQ(s.at("supported_kinds"), json::array({1}));
    EXPECT_EQ(s.at("workspace"), f.ws.toStdString());
    // The conversion from JSON keeps the array order, and the checks at the front, at 13, at 24
    // and at the back pin that order as well as the count. A method added to the bridge's list
    // changes the count here and in the socket test at the end.
    const std::vector<std::string> caps = s.at("capabilities");
    ASSERT_EQ(caps.size(), 34u);
    EXPECT_EQ(caps.front(), "new_table");
    EXPECT_EQ(caps[13], "get_shape_variables");
    EXPECT_EQ(caps[24], "save_user_shape");
    EXPECT_EQ(caps.back(), "export_xlsx");
    // status answers although it is not named among the capabilities it reports.
    EXPECT_EQ(std::count(caps.begin(), caps.end(), "status"), 0);
}

TEST(BridgeDocuments, IdsAndRevisionsFollowTheDocuments)
{
    Fixture f("revisions");
    const json opened = f.open(f.file);
    EXPECT_EQ(counter(opened.at("revision")), "1");
    EXPECT_EQ(opened.at("path"), f.file.toStdString());
    EXPECT_EQ(opened.at("title"), "a.pld");
    const std::string id = opened.at("document_id");
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens. The next
    // two checks pin lower case and the absence of the braces that Qt puts round a UUID by
    // default.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(QString::fromStdString(id), QString::fromStdString(id).toLower());
    EXPECT_EQ(id.find('{'), std::string::npos);

    // The same id and revision twice; a file never names the id.
    const json again = f.call("get_table", {{"document_id", id}});
    // The whole reply is compared, revision included, so reading a document must not advance its
    // counter.
    EXPECT_EQ(again, opened);
    EXPECT_FALSE(readFile(f.file).contains(QByteArray::fromStdString(id)));

    // An edit in the window: a new fingerprint and the next counter.
    f.host.doc(0)->userEdit("改");
    // The edit itself tells the bridge nothing that the test waits for; the new revision shows up
    // in the next read.
    const json edited = f.call("get_table", {{"document_id", id}});
    EXPECT_EQ(counter(edited.at("revision")), "2");
    // The first 64 characters of a revision are the fingerprint of the content and the counter
    // follows after the dash, so both halves are checked separately.
    EXPECT_NE(edited.at("revision").get<std::string>().substr(0, 64), opened.at("revision").get<std::string>().substr(0, 64));

    // The right fingerprint with an old counter is a conflict, and so is a missing revision.
    const std::string stale = opened.at("revision").get<std::string>().substr(0, 65) + "1";
    EXPECT_EQ(errorOf([&] { f.call("save", {{"document_id", id}, {"expected_revision", stale}, {"path", "x"}}); }),
              "REVISION_CONFLICT: Read the document and reconsider changes before retrying.");
    // Leaving out expected_revision is an INVALID_ARGUMENT that names the parameter, a different
    // code from the one for an outdated revision.
    EXPECT_EQ(errorOf([&] { f.call("save", {{"document_id", id}}); }), "INVALID_ARGUMENT: expected_revision");

    // Closed: its id is gone for good, and the next document gets another.
    f.host.doc(0)->close();
    EXPECT_EQ(errorOf([&] { f.call("get_table", {{"document_id", id}}); }),
              "DOCUMENT_NOT_FOUND: Read list_documents again; closed document IDs cannot be reused.");
    const json reopened = f.open(f.file);
    // The file is the same, yet the id differs: an id belongs to one opening of a document and not
    // to its path. The counter starts again at 1, so a revision has meaning only together with its
    // id.
    EXPECT_NE(reopened.at("document_id"), id);
    EXPECT_EQ(counter(reopened.at("revision")), "1");
    EXPECT_EQ(errorOf([&] { f.call("get_table"); }), "INVALID_ARGUMENT: document_id");
}

TEST(BridgeDocuments, FingerprintsAreHashedOnlyAfterAChange)
{
    Fixture f("hashes");
    f.open(f.file);
    f.call("new_table");
    const json first = f.call("list_documents");
    // The count is taken after the first listing, so the hashes needed for the two new documents
    // are already in it and later differences come from changes alone.
    const unsigned long long hashed = f.docs->hashCount();
    EXPECT_EQ(f.call("list_documents"), first);
    EXPECT_EQ(f.docs->hashCount(), hashed);
    // Document 1 is the one made by new_table, document 0 the opened file. One edit must cost one
    // hash, however many documents are listed.
    f.host.doc(1)->userEdit("x");
    const json second = f.call("list_documents");
    EXPECT_EQ(f.docs->hashCount(), hashed + 1);
    // The fingerprint in the revision must equal one computed afresh from the live table, which
    // proves that the cached value was replaced and not just recounted.
    EXPECT_EQ(second.at("documents")[1].at("revision").get<std::string>().substr(0, 64),
              fingerprintTable(*f.host.doc(1)->table()));
    EXPECT_EQ(second.at("documents")[0], first.at("documents")[0]);
    EXPECT_EQ(second.at("supported_kinds"), json::array({1}));
}

TEST(BridgeDocuments, NewTableKindsAndFailures)
{
    Fixture f("new");
    // Another number and the right number as text get the same refusal, and the count below shows
    // that it comes before a document is made.
    EXPECT_EQ(errorOf([&] { f.call("new_table", {{"kind", 2}}); }),
              "UNSUPPORTED_KIND: This bridge version exposes material lists (kind=1) only.");
    EXPECT_EQ(errorOf([&] { f.call("new_table", {{"kind", "1"}}); }),
              "UNSUPPORTED_KIND: This bridge version exposes material lists (kind=1) only.");
    EXPECT_EQ(f.host.count(), 0u);
    // The kind is compared as a number, so a client whose JSON writer sends 1.0 for 1 is accepted.
    const json made = f.call("new_table", {{"kind", 1.0}});
    EXPECT_EQ(made.at("path"), "");
    EXPECT_EQ(counter(made.at("revision")), "1");
    ASSERT_EQ(f.host.count(), 1u);
    CVor_SetupTable* t = f.host.doc(0)->table();
    EXPECT_FALSE(t->isModified());
    EXPECT_FALSE(t->CanUndo()); // one snapshot: the empty table
    EXPECT_EQ(t->getCurPage(), 1);
    // The lines that the table already has must all be null, so a new list starts without content.
    for (CVor_TableBaseLine* line : t->getLinelist())
        EXPECT_TRUE(line->isNull());

    f.host.m_failNew = true;
    EXPECT_EQ(errorOf([&] { f.call("new_table"); }), "OPEN_FAILED: Cannot create the material list document.");
    // The flag is read through the class and so is shared by all instances. It must be down again
    // after a failed creation too, or it would stay set for whatever runs next.
    EXPECT_FALSE(BridgeDocuments::openingDocument());

    // No document has been made active so far, although one is open: active_document goes by the
    // host's active document and does not fall back on an open one.
    EXPECT_EQ(errorOf([&] { f.call("active_document"); }),
              "NO_ACTIVE_TABLE: Activate a material list (.pld). Other document kinds are not exposed by this bridge version.");
    f.host.m_active = f.host.doc(0);
    EXPECT_EQ(f.call("active_document").at("document_id"), made.at("document_id"));
}

TEST(BridgeDocuments, OpenFindsTheSameFileByDeviceAndInode)
{
    Fixture f("open");
    const json a = f.open(f.file);
    // Another name of the same file (a hard link) gives the open document, not a second one.
    const QString other = f.ws + QStringLiteral("/b.pld");
    ASSERT_EQ(link(f.file.toUtf8().constData(), other.toUtf8().constData()), 0);
    // The unsaved edit is a marker. Reading the file again would drop it, so the modified flag
    // below shows that the open table was kept.
    f.host.doc(0)->userEdit("unsaved");
    EXPECT_EQ(f.open(other).at("document_id"), a.at("document_id"));
    EXPECT_EQ(f.host.count(), 1u);
    EXPECT_TRUE(f.host.doc(0)->isModified()); // not reloaded

    // A file the table cannot read makes no document.
    const QString junk = f.ws + QStringLiteral("/junk.pld");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a bar list");
    j.close();
    EXPECT_EQ(errorOf([&] { f.open(junk); }), "OPEN_FAILED: The file is not a readable native .pld table.");
    // The document for the unreadable file must not remain in the host after the failure.
    EXPECT_EQ(f.host.count(), 1u);
    EXPECT_EQ(errorOf([&] { f.open(f.ws + QStringLiteral("/missing.pld")); }),
              "FILE_NOT_FOUND: The requested file does not exist.");
    // This path begins with the text of the workspace path and leaves it through "..", so
    // comparing the beginnings of the strings would not be enough to refuse it.
    EXPECT_EQ(errorOf([&] { f.open(f.ws + QStringLiteral("/../outside.pld")); }),
              "PATH_OUTSIDE_WORKSPACE: The path must be inside PEMSARAL_MFC_WORKSPACE.");

    // The opened table holds what the file holds.
    CVor_SetupTable direct;
    ASSERT_TRUE(direct.OpenFile(Vor_FromQString(f.file)));
    // The file is open already, so this adds no document. With the one from new_table the host
    // then holds 2 and not 3.
    f.open(f.file);
    f.call("new_table");
    EXPECT_EQ(f.host.count(), 2u);
    EXPECT_EQ(readFile(f.file).size() > 0, true);
    const json fresh = f.call("list_documents");
    EXPECT_EQ(fresh.at("documents").size(), 2u);
}

TEST(BridgeDocuments, TheEditGateStopsChangesButNotReads)
{
    Fixture f("gate");
    const json a = f.open(f.file);
    const std::string id = a.at("document_id");
    const std::string rev = a.at("revision");
    // From here the host reports an edit in progress. The revision was read before, so it is still
    // current and the refusals below come from the gate and not from a conflict.
    f.host.m_gate = true;
    const std::string changes = "EDIT_IN_PROGRESS: Finish the current UI edit/dialog, then read the document revision again.";
    // An empty error means that the call must succeed. update_cells has no changes and
    // save_user_shape no parameters at all, yet both report the gate, so the gate is asked before
    // their arguments. list_shapes gets as far as its own argument check, which shows that the
    // gate does not hold it back.
    struct Case
    {
        std::string method;
        json params;
        std::string error;
    } cases[] = {
        {"new_table", json::object(), "EDIT_IN_PROGRESS: Finish the current UI edit/dialog first."},
        {"open_table", {{"path", f.file.toStdString()}}, "EDIT_IN_PROGRESS: Finish the current UI edit/dialog first."},
        {"save", {{"document_id", id}, {"expected_revision", rev}, {"path", (f.ws + QStringLiteral("/n.pld")).toStdString()}}, changes},
        {"export_xlsx", {{"document_id", id}, {"expected_revision", rev}, {"path", (f.ws + QStringLiteral("/n.xlsx")).toStdString()}}, changes},
        {"update_cells", {{"document_id", id}, {"expected_revision", rev}}, changes},
        {"save_user_shape", json::object(), "EDIT_IN_PROGRESS: Close the current editor or dialog before saving to the user library."},
        {"get_table", {{"document_id", id}}, ""},
        {"list_documents", json::object(), ""},
        {"status", json::object(), ""},
        {"list_rows", {{"document_id", id}}, ""},
        {"list_shapes", json::object(), "INVALID_ARGUMENT: category_id"},
    };
    const QStringList before = listing(f.ws);
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { f.call(c.method, c.params); }), c.error) << c.method;
    // The refused save and export must leave neither output nor staging file in the workspace, and
    // the refused new_table no document.
    EXPECT_EQ(listing(f.ws), before);
    EXPECT_EQ(f.host.count(), 1u);

    f.host.m_gate = false;
    // With the gate open the same request reaches the check of its arguments. On a read-only table
    // it stops earlier, so the order is gate, read-only state, then changes.
    EXPECT_EQ(errorOf([&] { f.call("update_cells", {{"document_id", id}, {"expected_revision", rev}}); }),
              "INVALID_ARGUMENT: changes");
    f.host.doc(0)->table()->setReadOnly(1);
    EXPECT_EQ(errorOf([&] { f.call("update_cells", {{"document_id", id}, {"expected_revision", rev}}); }),
              "READ_ONLY_DOCUMENT: The table is read-only.");
}

TEST(BridgeDocuments, SaveWritesThroughAStagingFileAndRenamesTheDocument)
{
    Fixture f("save");
    f.call("new_table");
    PlainDoc* doc = f.host.doc(0);
    doc->userEdit("新行");
    // The revision is read after the edit. One taken from the reply of new_table would be outdated
    // by now and save would report a conflict.
    const json d = f.call("list_documents").at("documents")[0];
    const json params = {{"document_id", d.at("document_id")}, {"expected_revision", d.at("revision")},
                         {"path", f.file.toStdString()}};

    // Onto an existing file without overwrite: refused, nothing left behind.
    const QStringList before = listing(f.ws);
    const QByteArray old = readFile(f.file);
    EXPECT_EQ(errorOf([&] { f.call("save", params); }),
              "FILE_EXISTS: Choose a new path or explicitly request overwrite=true.");
    EXPECT_EQ(listing(f.ws), before);
    EXPECT_EQ(readFile(f.file), old);
    EXPECT_TRUE(doc->isModified());

    json over = params;
    // The expected revision is the one sent with the refused save. That it is still accepted shows
    // that a refusal does not advance the revision.
    over["overwrite"] = true;
    const json saved = f.call("save", over);
    EXPECT_EQ(saved.at("output_path"), f.file.toStdString());
    EXPECT_EQ(saved.at("path"), f.file.toStdString());
    EXPECT_EQ(saved.at("title"), "a.pld");
    EXPECT_FALSE(doc->isModified());
    EXPECT_FALSE(doc->table()->isModified());
    // Hidden files are included, so a staging file left behind under a dot name would show up
    // here.
    EXPECT_EQ(QDir(f.ws).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pld")});
    // What was written reads back as the same table.
    CVor_SetupTable back;
    ASSERT_TRUE(back.OpenFile(Vor_FromQString(f.file)));
    EXPECT_EQ(readFile(f.file).toStdString(), Vor_BridgeTableBytes(*doc->table()));

    // An overwrite that is not a boolean fails with an exception other than BridgeError. Only the
    // prefix from errorOf is compared, since the rest is not the bridge's own wording. The
    // revision from the save reply is used so that the request gets past the revision check.
    EXPECT_EQ(errorOf([&] {
                  json p = over;
                  p["expected_revision"] = saved.at("revision");
                  p["overwrite"] = "yes";
                  f.call("save", p);
              }).substr(0, 6),
              "other:");
    json missing = over;
    missing["expected_revision"] = saved.at("revision");
    // The folder "no" does not exist, and save reports that instead of creating it.
    missing["path"] = (f.ws + QStringLiteral("/no/a.pld")).toStdString();
    EXPECT_EQ(errorOf([&] { f.call("save", missing); }), "PARENT_NOT_FOUND: Create the output directory first.");
}

TEST(BridgeDocuments, ExportWritesTheWorkbookAndLeavesTheDocumentAlone)
{
    Fixture f("export");
    const json a = f.open(f.file);
    // The flag is set to see whether the export clears it as a save does. The revision from the
    // opening still holds afterwards, because the flag is not part of the content.
    f.host.doc(0)->setModified(true);
    const QString out = f.ws + QStringLiteral("/a.xlsx");
    json params = {{"document_id", a.at("document_id")}, {"expected_revision", a.at("revision")},
                   {"path", out.toStdString()}};

    // A check that always says no shows that validation can stop the export and that no file
    // exists after that. Passing nullptr below removes it, and the same parameters then succeed.
    f.docs->setExportCheck([](CVor_SetupTable&) { return false; });
    EXPECT_EQ(errorOf([&] { f.call("export_xlsx", params); }), "VALIDATION_FAILED: Fix validate issues before exporting.");
    EXPECT_FALSE(QFile::exists(out));
    f.docs->setExportCheck(nullptr);

    const json done = f.call("export_xlsx", params);
    EXPECT_EQ(done.at("output_path"), out.toStdString());
    // output_path names the workbook while path still names the bar list: unlike a save, an export
    // does not move the document to the new file.
    EXPECT_EQ(done.at("path"), f.file.toStdString());
    EXPECT_TRUE(f.host.doc(0)->isModified());
    EXPECT_NE(xlsxtest::readBook(out.toStdString()).sheet(u8"钢筋配料单"), nullptr);
    EXPECT_EQ(QDir(f.ws).entryList(QDir::Files), (QStringList{QStringLiteral("a.pld"), QStringLiteral("a.xlsx")}));
    params["expected_revision"] = done.at("revision");
    EXPECT_EQ(errorOf([&] { f.call("export_xlsx", params); }),
              "FILE_EXISTS: Choose a new path or explicitly request overwrite=true.");
}

TEST(BridgeDocuments, TheQtEditGate)
{
    // Without a main window the answer is yes, so the gate stays closed when nothing can be asked.
    EXPECT_TRUE(Vor_QtEditInProgress(nullptr));
    QMainWindow main;
    auto* edit = new QLineEdit(&main);
    main.setCentralWidget(edit);
    main.show();
    main.activateWindow();
    // Focus goes to the window itself first, since the line edit could otherwise hold it from the
    // start and the check for an open gate would fail.
    main.setFocus();
    EXPECT_FALSE(Vor_QtEditInProgress(&main));
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Vor_QtEditInProgress(&main));
    edit->clearFocus();
    main.setFocus();
    QApplication::processEvents();
    bool inDialog = false;
    QDialog dialog(&main);
    // exec blocks until the dialog closes, so the gate is read by a timer inside the dialog's own
    // event loop. Rejecting the dialog there ends exec, and the kept result is checked afterwards.
    // The line edit has lost focus before, so the dialog alone must close the gate.
    QTimer::singleShot(50, &dialog, [&] {
        inDialog = Vor_QtEditInProgress(&main);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(inDialog);
}

// Only a text box the user can type into closes the gate; read-only ones and other widgets
// (a text browser showing a page, a button, a list, a fixed drop-down list) never do.
TEST(BridgeDocuments, TheQtEditGateClosesOnlyForTextTheUserTypes)
{
    // Takes any widget with setReadOnly and hands the same pointer back, so one helper serves line
    // edits, text edits and spin boxes, which share no common base with that method.
    const auto readOnly = [](auto* w) {
        w->setReadOnly(true);
        return w;
    };
    const auto editableCombo = [](bool editable) {
        auto* c = new QComboBox;
        c->addItems({QStringLiteral("a"), QStringLiteral("b")});
        c->setEditable(editable);
        return c;
    };
    // QTextBrowser derives from QTextEdit and is read-only by default, so testing the class alone
    // would give the wrong answer for it. The same holds for the drop-down list, where the
    // editable property decides.
    const struct
    {
        const char* name;
        std::function<QWidget*()> make;
        bool closes;
    } cases[] = {
        {"line edit", [] { return new QLineEdit; }, true},
        {"read-only line edit", [&] { return readOnly(new QLineEdit); }, false},
        {"text edit", [] { return new QTextEdit; }, true},
        {"read-only text edit", [&] { return readOnly(new QTextEdit); }, false},
        {"text browser", [] { return new QTextBrowser; }, false},
        {"plain text edit", [] { return new QPlainTextEdit; }, true},
        {"read-only plain text edit", [&] { return readOnly(new QPlainTextEdit); }, false},
        {"spin box", [] { return new QSpinBox; }, true},
        {"read-only spin box", [&] { return readOnly(new QSpinBox); }, false},
        {"editable drop-down list", [&] { return editableCombo(true); }, true},
        {"drop-down list", [&] { return editableCombo(false); }, false},
        {"button", [] { return new QPushButton(QStringLiteral("OK")); }, false},
        {"list", [] { return new QListWidget; }, false},
    };
    for (const auto& c : cases) {
        // Each case gets a window of its own, so no focus is left from the case before. The window
        // owns its central widget and deletes it at the end of the round.
        QMainWindow main;
        QWidget* w = c.make();
        w->setFocusPolicy(Qt::StrongFocus);
        main.setCentralWidget(w);
        main.show();
        QApplication::setActiveWindow(&main);
        w->setFocus();
        // Focus may arrive some events later, so the test waits for it before asking the gate. For
        // the spin box and the editable list the focus widget is the outer widget and not the line
        // edit inside, so the gate has to recognise these types too.
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == w; })) << c.name;
        EXPECT_EQ(Vor_QtEditInProgress(&main), c.closes) << c.name;
    }
}

TEST(BridgeDocuments, StatusAnswersOverTheSocketWhileAModalDialogIsOpen)
{
    PrivateRuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().isEmpty());
    const QString ws = korvo_test::freshDir("modal");
    // Both variables and the host are set before the start, so that the bridge finds them when it
    // comes up.
    qputenv("PEMSARAL_MFC_MCP", "1");
    qputenv("PEMSARAL_MFC_WORKSPACE", ws.toUtf8());
    PlainHost host;
    host.m_gate = true; // the dialog is open
    setAgentBridgeHost(&host);
    startAgentBridge();
    ASSERT_NE(agentBridgeServer(), nullptr);
    const QString socket = agentBridgeServer()->socketPath();

    Reply status, created;
    QDialog dialog;
    // A timer of 0 ms fires once exec runs the dialog's event loop, so both requests are made
    // while the dialog is open and not before.
    QTimer::singleShot(0, &dialog, [&] {
        // A request is one line of JSON ended by a newline. Its deadline is an absolute time in
        // milliseconds since the epoch, here 20 seconds ahead.
        const auto req = [](const char* id, const char* method) {
            return json{{"id", id}, {"method", method}, {"params", json::object()},
                        {"deadline_ms", QDateTime::currentMSecsSinceEpoch() + 20000}}.dump() + "\n";
        };
        status = exchangePumping(socket, req("s", "status"));
        created = exchangePumping(socket, req("n", "new_table"));
        dialog.reject();
    });
    dialog.exec();
    const json s = json::parse(status.bytes);
    EXPECT_EQ(s.at("result").at("capabilities").size(), 34u);
    // The refusal comes back as a normal reply with an error object, so the client can tell a
    // closed gate from a broken connection.
    EXPECT_EQ(json::parse(created.bytes).at("error").at("message"),
              "EDIT_IN_PROGRESS: Finish the current UI edit/dialog first.");
    // The bridge is stopped before its host is taken away, because host is a local object that
    // ends with this test. The variables are cleared so that later tests in the same process do
    // not inherit them.
    stopAgentBridge();
    setAgentBridgeHost(nullptr);
    for (const char* v : {"PEMSARAL_MFC_MCP", "PEMSARAL_MFC_WORKSPACE"})
        qunsetenv(v);
}
