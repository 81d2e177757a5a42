// The library manager's commands on libraries of our own in a fresh user-data folder: categories,
// clipboard and keys, moves and renumbering, imports and exports, backup and restore, and the
// writes of OK with their lock.
#include "libmanagermodel.h"

#include "childlock.h"
#include "librarylock.h"
#include "promptrecorder.h"
#include "shapetest_util.h"
#include "userid.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace shapetest;
using M = CVor_LibManagerModel;

namespace {

// The manager with the save-to dialog and the editor answered by the test.
class Manager : public CVor_LibManagerModel
{
public:
    using CVor_LibManagerModel::CVor_LibManagerModel;
    int chooseIndex = -1;              // the category the save-to dialog picks; -1 cancels
    std::function<int(CVor_ModelRecord*)> edit; // the editor; none cancels

protected:
    CVor_ModelRecordSubLib* chooseCategory(CVor_ModelRecordSubLibArray* categories) override
    {
        // An index past the end is answered like -1, with a null category, so a test that picks a
        // category that does not exist sees a cancelled dialog instead of an out-of-range access.
        return chooseIndex >= 0 && chooseIndex < categories->GetSize() ? (*categories)[chooseIndex] : nullptr;
    }
    // The tests' editors answer 1 for a shape drawn and saved, 0 for cancel and -1 for a failure.
    // With no function set the answer is 0, so a command that opens the editor unexpectedly ends
    // as a cancelled one.
    int editRecord(CVor_ModelRecord* record) override { return edit ? edit(record) : 0; }
};

class LibManager : public ShapeFolder
{
protected:
    CString userLib() const { return userDir() + VOR_LIB_USER_FILE; }
    CString systemLib() const { return userDir() + VOR_LIB_SYSTEM_FILE; }
    // The category of a part with that main id.
    static int indexOf(M& m, int part, int mainId)
    {
        // The main ids are compared, not the positions, because a renumbered category can change
        // its place. If nothing matches, the -1 goes on unchecked to selectCategory(), so tests
        // should name a category that exists.
        for (int i = 0; i < m.categories(part)->GetSize(); ++i)
            if ((*m.categories(part))[i]->MainId() == mainId)
                return i;
        return -1;
    }
    // Shows the category and selects a shape by its sub id (-1: none).
    static void showAndSelect(M& m, int part, int mainId, int subId = -1)
    {
        // The order matters: the pane and the category decide what shapes() returns, and sub ids
        // repeat between categories (101-001 and 201-001 can both exist). Searching before the
        // category is shown would select in the wrong list.
        m.openPane(part);
        m.selectCategory(part, indexOf(m, part, mainId));
        // The wanted shape is found by its sub id and selected by its position, for example
        // 201-007 at position 1 of 5,7,8. With -1 no shape matches, so selectShape() is not called
        // at all.
        for (int i = 0; i < int(m.shapes().size()); ++i)
            if (m.shapes()[size_t(i)]->getID().subId == subId)
                m.selectShape(i);
    }
    static std::vector<std::string> shownIds(M& m) { return idTexts(m.shapes()); }
    // Every category of the part as "main:sub,sub".
    static std::vector<std::string> partIds(M& m, int part)
    {
        // This reads the categories themselves, not the shown list, so it also reveals changes in
        // categories that are not on screen. The order is kept: three shapes give "201:5,7,8", and
        // a category without shapes gives "202:" with nothing after the colon.
        std::vector<std::string> out;
        for (int i = 0; i < m.categories(part)->GetSize(); ++i) {
            CVor_ModelRecordSubLib* c = (*m.categories(part))[i];
            std::string line = std::to_string(c->MainId()) + ":";
            for (int j = 0; j < c->m_records.GetSize(); ++j)
                line += (j ? "," : "") + std::to_string(c->m_records[j]->getID().subId);
            out.push_back(line);
        }
        return out;
    }
    static std::vector<CString> messages(const PromptRecorder& rec)
    {
        std::vector<CString> out;
        // The recorder also holds questions and file dialogs. Leaving them out lets a test count
        // the messages without counting the dialogs that the command needed to do its work.
        for (const auto& p : rec.prompts())
            if (p.kind == PromptRecorder::MessagePrompt)
                out.push_back(p.text);
        return out;
    }
    static void chmodPath(const CString& path, mode_t mode)
    {
        // ASSERT_EQ returns from the function it stands in, which must therefore return void. A
        // failed chmod ends this helper and marks the test as failed, but the calling code runs
        // on.
        ASSERT_EQ(::chmod(QFile::encodeName(Vor_ToQString(path)).constData(), mode), 0);
    }
    // Every file of the backup folder.
    QStringList backups() const
    {
        // Qt returns an empty list for a folder that does not exist, so backups().isEmpty() also
        // holds when no backup has created the folder yet.
        return QDir(Vor_ToQString(userDir() + "userdata")).entryList(QDir::Files);
    }
};

} // namespace

// A paste compares the copied shape with those of the target category and adds nothing if an equal
// one is there. Otherwise the copy goes to the end with the target's main id and the smallest free
// sub id: 101-002 pasted into 5,7,8 becomes 201-001, and the second paste changes nothing.
TEST_F(LibManager, PasteAddsAnEqualShapeOnceAndTakesTheTargetsNumbers)
{
    struct Case
    {
        const char* name;
        std::function<void(Manager&, PromptRecorder&)> steps;
        std::vector<std::string> user;
    };
    const std::vector<Case> cases = {
        {"a system shape pasted twice into 201",
         [](Manager& m, PromptRecorder&) {
             showAndSelect(m, M::SYSTEM, 101, 2);
             m.copyShape();
             showAndSelect(m, M::USER, 201);
             m.pasteShape();
             m.pasteShape();
         },
         {"201:5,7,8,1"}},
        {"a user shape pasted into its own category adds nothing",
         [](Manager& m, PromptRecorder&) {
             showAndSelect(m, M::USER, 201, 7);
             m.copyShape();
             m.pasteShape();
         },
         {"201:5,7,8"}},
        {"a user shape pasted into a new category takes 202 and index 1",
         [](Manager& m, PromptRecorder& rec) {
             // The new category gets 202, the number after 201, and stands at position 1. As it is
             // empty, the pasted 201-007 becomes 202-001; its old sub id 7 is not carried over
             // although it would be free there.
             showAndSelect(m, M::USER, 201, 7);
             m.copyShape();
             rec.answerQuestion(IDOK, "B");
             m.newCategory();
             m.selectCategory(M::USER, 1);
             m.pasteShape();
             m.pasteShape();
         },
         {"201:5,7,8", "202:1"}},
        {"a cut shape pasted back takes the smallest free index",
         [](Manager& m, PromptRecorder& rec) {
             // Cutting 5 leaves 7,8, where position 1 is now 201-008, and deleting that leaves 7.
             // The paste then gives the shape number 1, not its former 5, although 5 is free
             // again. Both removals ask first, so each has its own scripted yes.
             showAndSelect(m, M::USER, 201, 5);
             rec.answerMessage(IDYES);
             m.cutShape();
             m.selectShape(1);
             rec.answerMessage(IDYES);
             m.deleteShape();
             m.pasteShape();
         },
         {"201:7,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRecorder rec;
        // The cases change memory and do not call ok(), so a new manager for each case reads the
        // same 201:5,7,8 from disk again.
        Manager m(0, 0);
        m.open();
        c.steps(m, rec);
        EXPECT_EQ(partIds(m, M::USER), c.user);
        EXPECT_EQ(rec.unscripted(), 0);
    }
}

TEST_F(LibManager, DeleteAndCutAskFirstNamingTheShape)
{
    // Both commands are run with both answers. A no must leave the list and the clipboard as they
    // were; a yes removes the shape, and cut alone also puts it on the clipboard.
    for (int command : {M::ID_DELETE, M::ID_CUT}) {
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(testing::Message() << command << " " << answer);
            PromptRecorder rec;
            // The answer is queued before run(), because the prompt comes up and is answered
            // inside the command.
            rec.answerMessage(answer);
            Manager m(0, 0);
            m.open();
            showAndSelect(m, M::USER, 201, 7);
            m.run(command);
            ASSERT_EQ(messages(rec).size(), 1u);
            // Find() gives -1 for a missing text and 0 for a match at the very start, so the check
            // has to be >= 0.
            EXPECT_GE(messages(rec)[0].Find("201-007"), 0);
            const std::vector<std::string> removed = {"201-005", "201-008"};
            const std::vector<std::string> kept = {"201-005", "201-007", "201-008"};
            EXPECT_EQ(shownIds(m), answer == IDYES ? removed : kept);
            EXPECT_EQ(m.clipboard() != nullptr, command == M::ID_CUT && answer == IDYES);
        }
    }
}

TEST_F(LibManager, KeysFollowTheKeyBindingsWithTheModifiersHeld)
{
    struct Case
    {
        const char* name;
        int part;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        bool copied;
        std::vector<std::string> shown;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> sys106 = {"106-026"};
    // The modifiers count as they are at the key itself. In the first case Ctrl went down earlier
    // but C arrives without it, so nothing may be copied. Ctrl+X in a system category is ignored
    // without a message, while Ctrl+V there is refused with one and leaves the clipboard filled.
    const std::vector<Case> cases = {
        {"Ctrl pressed and released, later C", M::SYSTEM,
         {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_C, Qt::NoModifier}}, false, sys106, {}},
        {"Ctrl+C", M::SYSTEM, {{Qt::Key_C, Qt::ControlModifier}}, true, sys106, {}},
        {"Ctrl+X in a system category", M::SYSTEM, {{Qt::Key_X, Qt::ControlModifier}}, false, sys106, {}},
        {"Ctrl+C then Ctrl+V in a system category", M::SYSTEM,
         {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier}}, true, sys106, {"系统库不能新建大样"}},
        {"plain V after a copy in a user category", M::USER,
         {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::NoModifier}}, true, {"201-005", "201-007", "201-008"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRecorder rec;
        Manager m(0, 0);
        m.open();
        // Category 106 shows a single shape, so a paste or cut that got through by mistake would
        // be visible in the list at once.
        if (c.part == M::SYSTEM)
            showAndSelect(m, M::SYSTEM, 106, 26);
        else
            showAndSelect(m, M::USER, 201, 5);
        for (const auto& k : c.keys)
            m.onKey(k.first, k.second);
        EXPECT_EQ(m.clipboard() != nullptr, c.copied);
        EXPECT_EQ(shownIds(m), c.shown);
        // The texts are compared as std::string, so a failing check prints them in readable form.
        std::vector<std::string> said;
        for (const CString& s : messages(rec))
            said.push_back(s.GetString());
        EXPECT_EQ(said, std::vector<std::string>(c.messages.begin(), c.messages.end()));
    }
}

TEST_F(LibManager, EnableRules)
{
    struct Case
    {
        const char* name;
        int maintenance;
        std::function<void(Manager&)> state;
        // A command named in neither list is not checked for that case, so a new rule needs its
        // command id added to one of the two lists.
        std::vector<int> enabled;
        std::vector<int> disabled;
    };
    // Maintenance mode opens the system part for changes, but paste stays disabled there as long
    // as nothing has been copied. The last case shows the reverse: outside maintenance a copy
    // enables paste in the user part, while moving to an id stays disabled even with a shape
    // selected.
    const std::vector<Case> cases = {
        {"system category, shape selected", 0, [](Manager& m) { showAndSelect(m, M::SYSTEM, 101, 1); },
         {M::ID_COPY, M::ID_RENUMBER_CATEGORY, M::ID_NEW_FROM_REFERENCE, M::ID_EXPORT_SHAPE, M::ID_IMPORT_LIB},
         {M::ID_MOVE_FORWARD, M::ID_MOVE_BACK, M::ID_EDIT, M::ID_CUT, M::ID_DELETE, M::ID_NEW_SHAPE,
          M::ID_NEW_CATEGORY, M::ID_PASTE, M::ID_MOVE_TO}},
        {"system category in maintenance mode", 1, [](Manager& m) { showAndSelect(m, M::SYSTEM, 101, 1); },
         {M::ID_MOVE_FORWARD, M::ID_MOVE_BACK, M::ID_EDIT, M::ID_CUT, M::ID_DELETE, M::ID_NEW_SHAPE, M::ID_MOVE_TO},
         {M::ID_PASTE}},
        {"user category, nothing selected", 0, [](Manager& m) { showAndSelect(m, M::USER, 201); },
         {M::ID_NEW_SHAPE, M::ID_NEW_CATEGORY, M::ID_DELETE_CATEGORY},
         {M::ID_MOVE_FORWARD, M::ID_MOVE_BACK, M::ID_EDIT, M::ID_COPY, M::ID_CUT, M::ID_DELETE, M::ID_PASTE}},
        {"user category after a copy", 0,
         [](Manager& m) {
             showAndSelect(m, M::USER, 201, 7);
             m.copyShape();
         },
         {M::ID_MOVE_FORWARD, M::ID_MOVE_BACK, M::ID_EDIT, M::ID_CUT, M::ID_DELETE, M::ID_PASTE}, {M::ID_MOVE_TO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager m(0, c.maintenance);
        m.open();
        c.state(m);
        for (int id : c.enabled)
            EXPECT_TRUE(m.isEnabled(id)) << id;
        for (int id : c.disabled)
            EXPECT_FALSE(m.isEnabled(id)) << id;
    }
}

TEST_F(LibManager, AnEmptyUserLibraryShowsNothingAndMovesNothing)
{
    {
        // The library without categories is written before the manager opens, so that open() loads
        // a user part in which there is nothing to show or select.
        CVor_ModelRecordMainLib empty;
        ASSERT_EQ(empty.saveLib("", 0), 1);
    }
    Manager m(0, 0);
    m.open();
    m.openPane(M::USER);
    EXPECT_EQ(m.shownCategory(), nullptr);
    EXPECT_TRUE(m.shapes().empty());
    EXPECT_FALSE(m.isEnabled(M::ID_MOVE_FORWARD));
    EXPECT_FALSE(m.isEnabled(M::ID_MOVE_BACK));
    // With no category there is no shape to move, and the call must answer 0 instead of reaching
    // into an empty list.
    EXPECT_EQ(m.moveShape(1), 0);
}

TEST_F(LibManager, DeletingTheLastUserCategoryShowsNoCategory)
{
    PromptRecorder rec;
    rec.answerMessage(IDYES);
    Manager m(0, 0);
    m.open();
    // 201 is the only user category, so after its deletion there is no neighbour to select. The
    // selection has to become -1 and the shown category null, not stay on position 0.
    showAndSelect(m, M::USER, 201, 5);
    EXPECT_EQ(m.deleteCategory(), 1);
    EXPECT_EQ(m.shownCategory(), nullptr);
    EXPECT_TRUE(m.shapes().empty());
    EXPECT_EQ(m.selectedCategory(M::USER), -1);
}

TEST_F(LibManager, RenumberingACategoryStaysInItsPartAndAvoidsTakenNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> user;
        bool warned;
    };
    // The text is read as a leading number: blanks before it are skipped and letters after it
    // ignored, so "  203x" gives 203. Text that yields 0 is dropped without a message. Numbers
    // outside the user part, such as 150, 200 or 400, and the taken 201 are refused with one
    // warning.
    const std::vector<Case> cases = {
        {"0", {"201:5,7,8", "202:"}, false},        {"abc", {"201:5,7,8", "202:"}, false},
        {"201", {"201:5,7,8", "202:"}, true},       {"150", {"201:5,7,8", "202:"}, true},
        {"400", {"201:5,7,8", "202:"}, true},       {" 199", {"201:5,7,8", "202:"}, true},
        {"200", {"201:5,7,8", "202:"}, true},       {"  203x", {"201:5,7,8", "203:"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PromptRecorder rec;
        Manager m(0, 0);
        m.open();
        // Two questions come in turn, first the new category's name and later its number. Each
        // answer is queued just before the command that asks for it.
        rec.answerQuestion(IDOK, "B");
        m.openPane(M::USER);
        m.newCategory();
        // The new category 202 is the one to renumber, so that 201 remains beside it as the number
        // already taken.
        m.selectCategory(M::USER, 1);
        rec.answerQuestion(IDOK, c.text);
        m.renumberCategory();
        EXPECT_EQ(partIds(m, M::USER), c.user);
        EXPECT_EQ(messages(rec).size(), c.warned ? 1u : 0u);
    }
}

TEST_F(LibManager, RenumberingMovesTheCategoryAndItsShapesInOrder)
{
    PromptRecorder rec;
    Manager m(0, 0);
    m.open();
    rec.answerQuestion(IDOK, "B");
    m.openPane(M::USER);
    m.newCategory();
    // Position 0 is 201. As 250 it belongs behind 202, so the category moves to position 1 and the
    // selection goes with it. Its shapes take the new main id and keep their sub ids: 201-005
    // becomes 250-005.
    m.selectCategory(M::USER, 0);
    rec.answerQuestion(IDOK, " 250");
    EXPECT_EQ(m.renumberCategory(), 1);
    EXPECT_EQ(partIds(m, M::USER), (std::vector<std::string>{"202:", "250:5,7,8"}));
    EXPECT_EQ(m.selectedCategory(M::USER), 1);
    EXPECT_EQ(shownIds(m), (std::vector<std::string>{"250-005", "250-007", "250-008"}));
}

TEST_F(LibManager, MoveToKeepsTheOrderUnlessAnotherShapeHasTheId)
{
    struct Case
    {
        const char* name;
        int answer;
        const char* text;
        std::vector<std::string> first;
    };
    // The selected 101-002 is put in front of the shape whose id is typed. With 101-001 the order
    // becomes 2,1,3; with 101-010, which follows 3, it becomes 1,3,2,10. Its own id, an unknown
    // id, letters and cancel leave the order alone, and no case changes an id.
    const std::vector<Case> cases = {
        {"its own id", IDOK, "101-002", {"101-001", "101-002", "101-003"}},
        {"letters", IDOK, "abc", {"101-001", "101-002", "101-003"}},
        {"cancel", IDCANCEL, "101-001", {"101-001", "101-002", "101-003"}},
        {"an id nobody has", IDOK, "101-099", {"101-001", "101-002", "101-003"}},
        {"before the first", IDOK, "101-001", {"101-002", "101-001", "101-003"}},
        {"before a later one", IDOK, "101-010", {"101-001", "101-003", "101-002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRecorder rec;
        rec.answerQuestion(c.answer, c.text);
        Manager m(0, 1);
        m.open();
        showAndSelect(m, M::SYSTEM, 101, 2);
        m.moveShapeTo();
        const std::vector<std::string> ids = shownIds(m);
        // The category holds more than these three shapes, 101-010 among them, so just the start
        // of the list is compared. Building the range needs at least three shown ids.
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3), c.first);
        EXPECT_EQ(m.selectedRecord()->getID().ToString().GetString(), std::string("101-002"));
    }
}

TEST_F(LibManager, MovesSwapNeighboursAndKeepTheSelection)
{
    Manager m(0, 0);
    m.open();
    showAndSelect(m, M::USER, 201, 5);
    // Starting from 5,7,8 with 5 selected, a step back is refused at the front. Two steps forward
    // give 7,5,8 and then 7,8,5, and the third is refused at the end. The selection follows the
    // shape from position 0 to 2, otherwise the second step would move a different one.
    EXPECT_EQ(m.moveShape(-1), 0);
    EXPECT_EQ(m.moveShape(1), 1);
    EXPECT_EQ(m.moveShape(1), 1);
    EXPECT_EQ(m.moveShape(1), 0);
    EXPECT_EQ(shownIds(m), (std::vector<std::string>{"201-007", "201-008", "201-005"}));
    EXPECT_EQ(m.selectedShape(), 2);
}

TEST_F(LibManager, RenumberingAShapeRefusesZeroAndTakenNumbers)
{
    struct Case
    {
        const char* text;
        const char* id;
        bool warned;
    };
    // The number is taken from behind the dash if there is one, whatever stands before it: "x-12"
    // gives 12, and a plain "9" gives 9. Letters and zero are refused with a warning, as is the 5
    // of another shape. The shape's own number 7 passes silently.
    const std::vector<Case> cases = {
        {"201-abc", "201-007", true}, {"201-005", "201-007", true}, {"0", "201-007", true},
        {"201-007", "201-007", false}, {"x-12", "201-012", false}, {"9", "201-009", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PromptRecorder rec;
        Manager m(0, 1);
        m.open();
        showAndSelect(m, M::USER, 201);
        const CString text = c.text;
        // The first argument is the position in the shown list, here that of 201-007, not a sub
        // id. The text goes in by pointer because a null pointer stands for a cancelled edit.
        m.renumberShape(1, &text);
        // The shape is looked up at position 1 again: a new number such as 12 or 9 does not sort
        // it to another place in the category.
        EXPECT_EQ(m.shapes()[1]->getID().ToString().GetString(), std::string(c.id));
        EXPECT_EQ(messages(rec).size(), c.warned ? 1u : 0u);
    }
    // A cancelled edit and a manager outside maintenance mode change nothing.
    Manager m(0, 0);
    m.open();
    showAndSelect(m, M::USER, 201);
    const CString text = "9";
    // The text would be accepted in maintenance mode, so the mode alone is the reason for the 0.
    EXPECT_EQ(m.renumberShape(1, &text), 0);
    Manager n(0, 1);
    n.open();
    showAndSelect(n, M::USER, 201);
    EXPECT_EQ(n.renumberShape(1, nullptr), 0);
    EXPECT_EQ(n.shapes()[1]->getID().subId, 7);
}

TEST_F(LibManager, OkWritesTheUserPartAndTheVersionOnlyInMaintenance)
{
    // These bytes are kept to show later that OK outside maintenance leaves the system file alone,
    // even with a version typed.
    const QByteArray systemBefore = readAll(systemLib());
    {
        PromptRecorder rec;
        Manager m(0, 0);
        m.open();
        showAndSelect(m, M::SYSTEM, 101, 3);
        m.copyShape();
        showAndSelect(m, M::USER, 201, 8);
        m.pasteShape();
        m.setVersion(7, 8, 9);
        // What saveLib writes of the library the commands should have made.
        CVor_ModelRecordMainLib expected;
        // Both parts are loaded into one library, so that the system shape 101-003 can be found
        // and copied into the user part. This has to happen before ok(), while the file on disk
        // still holds the old state.
        ASSERT_EQ(expected.loadLib("", 0), 1);
        expected.loadLib("", 1);
        (*expected.getUselibArray())[0]->Add_Copy(expected.getModel(CSteelRecordId(101, 3), 1));
        const CString expectedFile = userDir() + "expected.vlb";
        ASSERT_EQ(expected.saveLib(expectedFile, 0), 1);
        ASSERT_EQ(m.ok(), 1);
        // The result is the selected shape, not the one pasted last: 201-008 at position 2 of
        // 5,7,8 stays selected while the copy is added behind it.
        EXPECT_EQ(m.result(), m.shapes()[2]);
        EXPECT_EQ(readAll(userLib()), readAll(expectedFile));
        EXPECT_EQ(readAll(systemLib()), systemBefore);
        // OK by itself makes no backup, unlike saving the system part or a new shape.
        EXPECT_TRUE(backups().isEmpty());
    }
    {
        // Maintenance mode: "保存" writes the version into the system part after a backup of it.
        Manager m(0, 1);
        m.open();
        m.setVersion(7, 8, 9);
        ASSERT_EQ(m.saveSystem(), 1);
        // A separate library reads the file again, so the version is checked as it stands on disk
        // and not as the manager remembers it.
        CVor_ModelRecordMainLib check;
        check.loadLib("", 1);
        int a, b, c;
        check.getVer(a, b, c);
        EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({7, 8, 9}));
        ASSERT_EQ(backups().size(), 1);
        EXPECT_TRUE(backups()[0].startsWith(QStringLiteral("系统钢筋库备份_")));
    }
    {
        // A version typed without OK or "保存" stays out of the files.
        const QByteArray before = readAll(systemLib());
        Manager m(0, 1);
        m.open();
        m.setVersion(1, 1, 1);
        EXPECT_EQ(readAll(systemLib()), before);
    }
}

TEST_F(LibManager, AFailedWriteSaysSoAndKeepsMemoryAndDisk)
{
    struct Case
    {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    // The holder is declared outside the cases because one lambda creates it and another releases
    // it. Both capture it by reference, as they do the two paths, so all of these must outlive the
    // table.
    std::unique_ptr<korvo_test::ChildLockHolder> child;
    const CString folder = userDir();
    const CString lib = userLib();
    const std::vector<Case> cases = {
        {"another process holds the lock",
         [&] {
             child = std::make_unique<korvo_test::ChildLockHolder>(lib);
             // The ASSERT leaves just this lambda, so the rest of the case still runs after a
             // failure here.
             ASSERT_TRUE(child->held());
         },
         [&] { child.reset(); }},
        {"a read-only user folder and file",
         // The superuser writes into a read-only folder; the read-only file stops it too.
         [&] {
             chmodPath(lib, 0444);
             // Mode 0555 keeps the search bit, so the file inside can still be read for the
             // comparison and have its own mode set back later.
             chmodPath(folder, 0555);
         },
         [&] {
             chmodPath(folder, 0755);
             chmodPath(lib, 0644);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = readAll(lib);
        PromptRecorder rec;
        Manager m(0, 0);
        m.open();
        showAndSelect(m, M::SYSTEM, 101, 3);
        m.copyShape();
        showAndSelect(m, M::USER, 201);
        m.pasteShape();
        // The obstacle is set up after loading and pasting, so that ok() is the step that meets
        // it.
        c.block();
        // This is an EXPECT on purpose: an ASSERT would leave the test before unblock() and keep
        // the folder read-only or the lock held.
        EXPECT_EQ(m.ok(), 0);
        c.unblock();
        EXPECT_EQ(messages(rec).size(), 1u);
        EXPECT_EQ(readAll(lib), before);
        // The pasted shape stays in memory after the failure, which is why the second ok() can
        // write it without repeating any command.
        EXPECT_EQ(partIds(m, M::USER), (std::vector<std::string>{"201:5,7,8,1"}));
        EXPECT_FALSE(exists(CVor_LibraryLock::lockPath(lib)));
        // Once the way is free the same OK writes.
        EXPECT_EQ(m.ok(), 1);
        EXPECT_NE(readAll(lib), before);
        // The old bytes go back for the next case. Otherwise its paste would find an equal shape
        // already there, and its OK would have no change to write.
        writeAll(lib, before);
    }
}

TEST_F(LibManager, NewShapeGoesToTheChosenCategoryAndIsWrittenAfterABackup)
{
    // A fixed clock makes the backup's name predictable, as it contains date, hour and minute. The
    // clock is set by a free function and not on the manager, so the test puts it back at the end.
    Armix_SetBackupClock([] { return QDateTime(QDate(2024, 5, 3), QTime(14, 5)); });
    PromptRecorder rec;
    Manager m(0, 0);
    m.open();
    // A system category outside maintenance: the message and nothing more.
    showAndSelect(m, M::SYSTEM, 101);
    EXPECT_EQ(m.newShape(), 0);
    // The editor failing: the message, nothing added.
    showAndSelect(m, M::USER, 201);
    m.edit = [](CVor_ModelRecord*) { return -1; };
    EXPECT_EQ(m.newShape(), 0);
    std::vector<std::string> said;
    for (const CString& s : messages(rec))
        said.push_back(s.GetString());
    EXPECT_EQ(said, (std::vector<std::string>{"不能在系统库中新建钢筋！", "对不起，程序出现异常。"}));
    // Drawn and saved to 201.
    m.edit = [](CVor_ModelRecord* r) {
        r->AddLSide(100, 100, 900, 100, 1, 0, 0xFF);
        return 1;
    };
    // The dialog picks the first category offered, 201. The new shape goes to the end of 5,7,8 and
    // gets the smallest free number, 1.
    m.chooseIndex = 0;
    EXPECT_EQ(m.newShape(), 1);
    EXPECT_EQ(shownIds(m), (std::vector<std::string>{"201-005", "201-007", "201-008", "201-001"}));
    EXPECT_EQ(backups(), QStringList{QStringLiteral("用户钢筋库备份_2024_05_03_14_05.vlb")});
    CVor_ModelRecordMainLib check;
    // No ok() was called, so finding 201-001 in a freshly loaded library shows that newShape()
    // wrote the file itself.
    check.loadLib("", 0);
    EXPECT_NE(check.getModel(CSteelRecordId(201, 1), 1), nullptr);
    Armix_SetBackupClock(nullptr);
}

TEST_F(LibManager, EditChangesTheSelectedShapeAndWritesAtOnce)
{
    Manager m(0, 0);
    m.open();
    showAndSelect(m, M::USER, 201, 7);
    m.edit = [](CVor_ModelRecord* r) {
        r->getVar("L")->m_value = 4321;
        return 1;
    };
    EXPECT_EQ(m.editShape(), 1);
    CVor_ModelRecordMainLib check;
    check.loadLib("", 0);
    EXPECT_EQ(check.getModel(CSteelRecordId(201, 7), 1)->getVar("L")->m_value, 4321);
    // Cancel in the editor keeps everything.
    m.edit = [](CVor_ModelRecord* r) {
        // The editor changes the record it was given and then answers 0. The library's shape must
        // still hold 4321 afterwards, so a change made in the editor may count only when the
        // answer is 1.
        r->getVar("L")->m_value = 1;
        return 0;
    };
    EXPECT_EQ(m.editShape(), 0);
    EXPECT_EQ(m.selectedRecord()->getVar("L")->m_value, 4321);
}

TEST_F(LibManager, ImportMergesByMainIdAndRefusesADamagedFile)
{
    // A file with 201 (an equal shape and a new one) and 230 (one shape).
    const CString file = userDir() + "import.vlb";
    {
        CVor_ModelRecordMainLib lib;
        addSub(lib, 0, 201, {5}, false);
        lib.m_useLibs[0]->m_records.Add(makeRecord(999, CSteelRecordId(201, 1)));
        addSub(lib, 0, 230, {3}, false);
        ASSERT_EQ(lib.saveLib(file, 0), 1);
    }
    const CString cut = userDir() + "cut.vlb";
    // Just the first 60 bytes are kept, which gives a file that starts like a library and breaks
    // off.
    writeAll(cut, readAll(file).left(60));
    struct Case
    {
        CString path;
        std::vector<std::string> user;
        size_t messages;
    };
    // The equal shape in 201 is skipped and the new one added as 1. There is no 230 yet, so that
    // category comes in under the next free number: 230-003 becomes 202-001. The cut file gives
    // one message and leaves the user part whole. The second case again starts from 5,7,8, as the
    // import alone does not write the file.
    const std::vector<Case> cases = {
        {file, {"201:5,7,8,1", "202:1"}, 0},
        {cut, {"201:5,7,8"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.GetString());
        PromptRecorder rec;
        rec.answerFile(c.path);
        Manager m(0, 0);
        m.open();
        m.importLibrary();
        EXPECT_EQ(partIds(m, M::USER), c.user);
        EXPECT_EQ(messages(rec).size(), c.messages);
        ASSERT_FALSE(rec.prompts().empty());
        EXPECT_EQ(rec.prompts()[0].filter, CString(M::kLibraryFilter));
    }
}

TEST_F(LibManager, ExportAndBackupProposeTheirNames)
{
    Armix_SetBackupClock([] { return QDateTime(QDate(2024, 5, 3), QTime(14, 5)); });
    PromptRecorder rec;
    const CString shape = userDir() + "out.stl";
    const CString copy = userDir() + "copy.vlb";
    // File answers are used in the order they are queued, so the export's path must come before
    // the backup's.
    rec.answerFile(shape);
    rec.answerFile(copy);
    Manager m(0, 0);
    m.open();
    showAndSelect(m, M::USER, 201, 7);
    EXPECT_EQ(m.exportShape(), 1);
    EXPECT_EQ(m.backup(), 1);
    // The checks below index the prompts, so the test stops here if there are not exactly two.
    ASSERT_EQ(rec.prompts().size(), 2u);
    EXPECT_EQ(rec.prompts()[0].value, CString("201-007.stl"));
    EXPECT_EQ(rec.prompts()[0].filter, CString(M::kShapeFilter));
    EXPECT_EQ(rec.prompts()[1].value, CString("用户钢筋库备份_2024_05_03_14_05.vlb"));
    CVor_ModelRecord read;
    // Reading the exported file into an empty record and comparing it with the selected shape
    // checks the whole way out and back, not just that a file exists.
    EXPECT_EQ(read.readFile(shape), 1);
    EXPECT_TRUE(read.isSame(m.selectedRecord()));
    EXPECT_EQ(readAll(copy), readAll(userLib()));
    Armix_SetBackupClock(nullptr);
}

TEST_F(LibManager, RestoreAsksTwiceAndWritesTheRestoredPart)
{
    const CString file = userDir() + "other.vlb";
    {
        CVor_ModelRecordMainLib lib;
        addSub(lib, 0, 205, {1, 2}, false);
        ASSERT_EQ(lib.saveLib(file, 0), 1);
    }
    const QByteArray before = readAll(userLib());
    {
        // No at the second question: nothing at all.
        PromptRecorder rec;
        // The answers follow the dialogs: a yes to the first question, the file, then the second
        // question. Here the no comes after a valid file was chosen, so the refusal must still
        // stop everything.
        rec.answerMessage(IDYES);
        rec.answerFile(file);
        rec.answerMessage(IDNO);
        Manager m(0, 1);
        m.open();
        EXPECT_EQ(m.restore(), 0);
        EXPECT_EQ(partIds(m, M::USER), (std::vector<std::string>{"201:5,7,8"}));
        EXPECT_EQ(readAll(userLib()), before);
        EXPECT_TRUE(backups().isEmpty());
    }
    {
        const QByteArray systemBefore = readAll(systemLib());
        PromptRecorder rec;
        rec.answerMessage(IDYES);
        rec.answerFile(file);
        rec.answerMessage(IDYES);
        Manager m(0, 1);
        m.open();
        // The shown category 201 is missing from the restored part. The manager therefore has to
        // let go of it and its selected shape and show 205 instead.
        showAndSelect(m, M::USER, 201, 5);
        EXPECT_EQ(m.restore(), 1);
        EXPECT_EQ(partIds(m, M::USER), (std::vector<std::string>{"205:1,2"}));
        EXPECT_EQ(shownIds(m), (std::vector<std::string>{"205-001", "205-002"}));
        EXPECT_EQ(backups().size(), 1);
        // Maintenance mode too writes the part it restored, and only that one.
        EXPECT_EQ(readAll(userLib()), readAll(file));
        EXPECT_EQ(readAll(systemLib()), systemBefore);
    }
}

TEST_F(LibManager, TheStartPointLibraryWorksOnItsOwnFiles)
{
    PromptRecorder rec;
    // The first argument chooses the library: 1 is the start-point library, while the tests above
    // use 0.
    Manager m(1, 0);
    m.open();
    EXPECT_EQ(m.categoryLines(M::SYSTEM), std::vector<CString>{CString("1、sub")});
    showAndSelect(m, M::SYSTEM, 101, 2);
    m.copyShape();
    rec.answerQuestion(IDOK, "A");
    m.openPane(M::USER);
    m.newCategory();
    // This library's user part begins empty, so the new category is at position 0 and gets 201,
    // the first user number.
    m.selectCategory(M::USER, 0);
    m.pasteShape();
    ASSERT_EQ(m.ok(), 1);
    CVor_ModelStartMainLib check;
    check.loadLib("", 0);
    // This line checks the manager's memory and the next one the file, read back through the
    // start-point library's own class.
    EXPECT_EQ(partIds(m, M::USER), (std::vector<std::string>{"201:1"}));
    EXPECT_NE(check.getStartModel(CSteelRecordId(201, 1)), nullptr);
}

TEST_F(LibManager, UserIdOfTheSelectedShapeAsksBeforeTakingAnotherShapesText)
{
    {
        CVor_SteelModelUserIdLib ids;
        ids.addRecord(CSteelRecordId(101, 1), "A1", 0);
        ASSERT_EQ(ids.writeFile(""), 1);
    }
    struct Case
    {
        const char* text;
        int answer; // to the question, when one comes
        const char* holderOfA1;
        const char* textOf201007;
    };
    // An answer of 0 means that no question may come, since IDNO and IDYES are not zero. "B2" is
    // free and is set at once. "A1" belongs to 101-001, so a no leaves both shapes as they were,
    // and a yes moves the text to 201-007.
    const std::vector<Case> cases = {
        {"B2", 0, "101-001", "B2"},
        {"A1", IDNO, "101-001", ""},
        {"A1", IDYES, "201-007", "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            // Each case writes the starting state again because userId() changes the file; without
            // this, a text set by one case would still be there in the next.
            CVor_SteelModelUserIdLib ids;
            ids.readFile("");
            ids.addRecord(CSteelRecordId(201, 7), "", 0);
            ids.addRecord(CSteelRecordId(101, 1), "A1", 1);
            ASSERT_EQ(ids.writeFile(""), 1);
        }
        PromptRecorder rec;
        rec.answerQuestion(IDOK, c.text);
        // An answer is queued only where a question is expected, so an unexpected question shows
        // up in the unscripted count at the end.
        if (c.answer)
            rec.answerMessage(c.answer);
        Manager m(0, 0);
        m.open();
        showAndSelect(m, M::USER, 201, 7);
        m.userId();
        CVor_SteelModelUserIdLib ids;
        // The ids are read back from disk although ok() was not called: the command itself must
        // have written them.
        ids.readFile("");
        EXPECT_EQ(ids.getRecordId("A1").ToString(), CString(c.holderOfA1));
        EXPECT_EQ(ids.getUseId(CSteelRecordId(201, 7)), CString(c.textOf201007));
        EXPECT_EQ(rec.unscripted(), 0);
    }
}
