// Bar list row and element editing over the table clipboard, numbering and the data check.
#include "barlist_test_util.h"
#include "clipboard.h"
#include "clipboard_util.h"
#include "clipseq.h"
#include "promptrecorder.h"

#include <gtest/gtest.h>

using namespace barlisttest;
using Ids = std::vector<std::string>;

namespace {

// Element "E" and the bars "1".."n" on page 1 (row 1 the element line, row k+1 bar k).
struct Rows
{
    // Declared before the table, so it is built first and destroyed after it; the table's whole
    // life falls within that of the emptied clipboard.
    EmptyTableClipboard clipboard;
    CVor_SetupTable t;
    explicit Rows(int n = 5)
    {
        emptyTable(t);
        addElement(t, "E");
        for (int i = 1; i <= n; ++i)
            addBar(t, {std::to_string(i)});
        t.setPageTo(1, 1);
    }
    void select(const std::vector<int>& rows)
    {
        t.clearSelect();
        for (int r : rows)
            t.AddSelect(r, 0);
    }
};

// The row counts from 1 on the current page, while lineAt counts from 0. The row must hold a bar,
// because the result of getSteelBar is used without a null test.
CString numberAt(CVor_SetupTable& t, int row)
{
    return t.getSetupLine(row)->getSteelBar()->getSteelId();
}

} // namespace

TEST(BarListRows, PasteReplacesTheSelectionAndLocksBlockIt)
{
    struct Case
    {
        const char* what;
        // These are rows, not bar numbers: copied {2, 3} takes bars 1 and 2, and target {4, 5, 6}
        // covers bars 3, 4 and 5, so two pasted lines leave the table one line shorter.
        std::vector<int> copied, target;
        int lockRow; // 0 none
        Ids after;
    };
    const Case cases[] = {
        {"2 copied over 3 selected", {2, 3}, {4, 5, 6}, 0, {"E:E", "1", "2", "1", "2"}},
        {"1 copied over 1", {6}, {2}, 0, {"E:E", "5", "2", "3", "4", "5"}},
        {"a locked line in the selection", {2, 3}, {4, 5, 6}, 5, {"E:E", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows f;
        f.select(c.copied);
        f.t.CopyRow();
        // Locked after the copy, so the lock concerns the target. Row 5 is bar 4, one of three
        // selected rows, and this one lock blocks the whole paste.
        if (c.lockRow)
            f.t.getLine(c.lockRow)->setLock(1);
        f.select(c.target);
        // Counted after the copy, so the difference below belongs to the paste: one step however
        // many rows it replaces, none when it is refused.
        const int undos = f.t.getUndoStore().undoCount();
        EXPECT_EQ(f.t.canPaste(), c.lockRow ? 0 : 1);
        // Called even when canPaste gave 0: PasteRow has to refuse by itself and leave the content
        // and the undo count as they were.
        f.t.PasteRow();
        EXPECT_EQ(content(f.t), c.after);
        EXPECT_EQ(f.t.getUndoStore().undoCount(), undos + (c.lockRow ? 0 : 1));
    }
}

TEST(BarListRows, PastedRowsAreCopiesAndUndoBringsTheOldRowsBack)
{
    Rows f;
    f.select({2});
    f.t.CopyRow();
    // Stores the five bars as they stand before the paste, which gives the Undo below a state to
    // return to.
    f.t.AddUndo();
    f.select({3});
    f.t.PasteRow();
    ASSERT_EQ(content(f.t), (Ids{"E:E", "1", "1", "3", "4", "5"}));
    // The pasted line is its own bar: changing it leaves the copied one alone.
    f.t.getSetupLine(3)->getSteelBar()->setSteelId(CString("9"));
    EXPECT_EQ(numberAt(f.t, 2), CString("1"));
    // The number 9 was set directly on the bar, without an undo step of its own. Undo returns to
    // the state before the paste, so that change goes together with the pasted row.
    f.t.Undo();
    EXPECT_EQ(content(f.t), (Ids{"E:E", "1", "2", "3", "4", "5"}));
}

// The lock affects the removal but not the copy. Rows 3 and 4 are bars 2 and 3: both reach the
// clipboard, yet locked bar 2 stays in the table.
TEST(BarListRows, CutCopiesLockedLinesButKeepsThem)
{
    Rows f;
    f.t.getLine(3)->setLock(1);
    f.select({3, 4});
    f.t.CutRow();
    EXPECT_EQ(content(f.t), (Ids{"E:E", "1", "2", "4", "5"}));
    EXPECT_EQ(f.t.isModified(), 1);
    const auto held = g_tableClipboard.getLines(VOR_CLIP_SETUP);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(static_cast<CVor_SetupTableLine*>(held[0])->getSteelBar()->getSteelId(), CString("2"));
    EXPECT_EQ(static_cast<CVor_SetupTableLine*>(held[1])->getSteelBar()->getSteelId(), CString("3"));
    // The lines handed out by getLines belong to the caller, so the test frees them.
    for (auto* l : held)
        delete l;
}

TEST(BarListRows, UpAndDownMoveTheRun)
{
    struct Case
    {
        const char* what;
        bool up;
        std::vector<int> rows;
        Ids after;
        std::vector<int> selectedAfter;
    };
    // A run trades places with the one line next to it: moving rows {3, 4} up puts bar 1 behind
    // bars 2 and 3, and the selection follows to {2, 3}.
    const Case cases[] = {
        {"up on row 1 does nothing", true, {1}, {"E:E", "1", "2", "3"}, {1}},
        {"up a run of two", true, {3, 4}, {"E:E", "2", "3", "1"}, {2, 3}},
        {"down a run of two", false, {2, 3}, {"E:E", "3", "1", "2"}, {3, 4}},
        {"down at the end stays, the selection moves", false, {4}, {"E:E", "1", "2", "3"}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows f(3);
        f.t.clearNullLineOfEnd(); // the last bar ends the table
        f.select(c.rows);
        // Cleared after the setup, so the flag read below tells about the move alone.
        f.t.setModified(0);
        if (c.up)
            f.t.UpRow();
        else
            f.t.DownRow();
        EXPECT_EQ(content(f.t), c.after);
        // The selection can move without the content: down from row 4, the last line, selects row
        // 5 although no bar moved, and the modified flag then has to stay 0.
        EXPECT_EQ(f.t.getSelection(), c.selectedAfter);
        // Moving rows changes the stored order: modified exactly when something moved.
        const Ids unmoved{"E:E", "1", "2", "3"};
        EXPECT_EQ(f.t.isModified(), c.after != unmoved ? 1 : 0);
    }
}

// The current column decides what a copy takes: the remark's text in the remark column, the whole
// row in column 0.
TEST(BarListRows, RemarksTravelAsTextAndAFreshClipboardRule)
{
    Rows f(3);
    f.t.getSetupLine(2)->getSteelBar()->setRemark(CString("梁底"));
    f.t.lineAt(0)->setEleRemark(CString("二层"));

    // A bar's remark onto another bar: only the remark changes.
    f.select({2});
    f.t.setCurCol(VOR_COL_REMARK);
    f.t.CopyRow();
    EXPECT_EQ(g_tableClipboard.getKind(), VOR_CLIP_TEXT);
    f.select({4});
    f.t.setCurCol(VOR_COL_REMARK);
    f.t.PasteRow();
    EXPECT_EQ(content(f.t), (Ids{"E:E", "1", "2", "3"}));
    EXPECT_EQ(f.t.getSetupLine(4)->getSteelBar()->getRemark(), CString("梁底"));

    // An element remark is a text too; a bar takes it, an element line does not.
    f.select({1});
    f.t.setCurCol(VOR_COL_REMARK);
    f.t.CopyRow();
    f.select({3});
    f.t.setCurCol(VOR_COL_REMARK);
    f.t.PasteRow();
    EXPECT_EQ(f.t.getSetupLine(3)->getSteelBar()->getRemark(), CString("二层"));
    f.select({1});
    f.t.setCurCol(VOR_COL_REMARK);
    // The clipboard still holds the remark text at this point, so the refusal comes from the
    // target being an element line.
    EXPECT_EQ(f.t.canPaste(), 0);

    // Rows copied, then something copied elsewhere: nothing pastes onto a bar line.
    f.select({2});
    f.t.setCurCol(0);
    f.t.CopyRow();
    f.select({3});
    EXPECT_EQ(f.t.canPaste(), 1);
    // Moves the sequence on as a copy made elsewhere would. The held rows then no longer count as
    // current, although they could be pasted one step earlier.
    Vor_AdvanceClipboardSequence();
    EXPECT_EQ(f.t.canPasteSource(g_tableClipboard.isCurrent(), 0), 0);
    f.t.PasteRow();
    EXPECT_EQ(content(f.t), (Ids{"E:E", "1", "2", "3"}));
}

// Unlike a paste, an insert keeps the selected row: bars 1 and 2 go in front of bar 3 in row 4,
// and the selection ends empty.
TEST(BarListRows, InsertClipPutsCopiesBeforeTheFirstSelectedRow)
{
    Rows f(3);
    f.select({2, 3});
    f.t.CopyRow();
    f.select({4});
    f.t.InsertClip();
    EXPECT_EQ(content(f.t), (Ids{"E:E", "1", "2", "1", "2", "3"}));
    EXPECT_TRUE(f.t.getSelection().empty());
}

TEST(BarListRows, WholeElements)
{
    EmptyTableClipboard clipboard;
    // Empties the clipboard on each call, so no block sees lines held by the one before. Element A
    // extends down to element B, and locked bar 2 inside it is what tells cut and delete apart.
    auto build = [](CVor_SetupTable& t) {
        EmptyTableClipboard::empty();
        emptyTable(t);
        addElement(t, "A");
        addBar(t, {"1"});
        addBar(t, {"2"})->setLock(1);
        addElement(t, "B");
        addBar(t, {"3"});
        t.setPageTo(1, 1);
        t.AddSelect(1, 1);
    };
    {
        CVor_SetupTable t;
        build(t);
        t.CopyEleRow();
        EXPECT_EQ(content(t), (Ids{"E:A", "1", "2", "E:B", "3"}));
        const auto held = g_tableClipboard.getLines(VOR_CLIP_SETUP);
        EXPECT_EQ(held.size(), 3u);
        for (auto* l : held)
            delete l;
    }
    {
        CVor_SetupTable t;
        build(t);
        t.CutEleRow(); // locked lines go with their element
        EXPECT_EQ(content(t), (Ids{"E:B", "3"}));
    }
    {
        CVor_SetupTable t;
        build(t);
        t.DeleteEleRow(); // locked lines stay
        EXPECT_EQ(content(t), (Ids{"2", "E:B", "3"}));
    }
    {
        CVor_SetupTable t;
        build(t);
        // The element line in row 1 is still selected as well; the added bar row turns the whole
        // cut into no action.
        t.AddSelect(2, 1); // a bar line: nothing
        t.CutEleRow();
        EXPECT_EQ(content(t), (Ids{"E:A", "1", "2", "E:B", "3"}));
    }
}

// ---- numbering ----

namespace {

// A table described by short words: "E" an element line, "n:len" a bar numbered n (may be empty)
// of that length, "L" after a bar locks it.
void build(CVor_SetupTable& t, const std::vector<std::string>& words)
{
    emptyTable(t);
    for (const std::string& w : words) {
        if (w == "E") {
            addElement(t, "E");
        } else if (w == "L") {
            // The lock goes to the line added last, so "L" needs a line before it and works on an
            // element line as well as on a bar.
            t.lineAt(t.getLineCount() - 1)->setLock(1);
        } else {
            const size_t colon = w.find(':');
            // ":1000" gives an empty number and the length 1000. Digits must follow the colon, as
            // std::stoi throws without them.
            addBar(t, {w.substr(0, colon), std::stoi(w.substr(colon + 1))});
        }
    }
    t.setPageTo(1, 1);
}

} // namespace

TEST(BarListNumbering, Combinations)
{
    struct Case
    {
        const char* what;
        // With merge, equal bars share a number. Without all, bars that already have a number keep
        // it. Without whole, counting restarts at an element line unless that line is locked.
        int merge, all, whole;
        std::vector<std::string> table;
        Ids after;
    };
    // With merging, lengths 1000, 2000, 1000 give 1, 2, 1; over the whole table the next element's
    // 1000 takes 1 again and 3000 continues with 3. When just the unnumbered bars are filled, 3
    // and 7 stay and a new bar gets 8, not the free number 4.
    const Case cases[] = {
        {"per element one by one restarts after each element", 0, 1, 0,
         {"E", ":1000", ":2000", ":3000", "E", ":1000", ":1000"},
         {"E:E", "1", "2", "3", "E:E", "1", "2"}},
        {"per element with merging", 1, 1, 0,
         {"E", ":1000", ":2000", ":1000", "E", ":2000"},
         {"E:E", "1", "2", "1", "E:E", "1"}},
        {"whole table with merging shares across elements", 1, 1, 1,
         {"E", ":1000", ":2000", "E", ":1000", ":3000"},
         {"E:E", "1", "2", "E:E", "1", "3"}},
        {"whole table one by one", 0, 1, 1, {"E", ":1000", "E", ":1000"}, {"E:E", "1", "E:E", "2"}},
        {"a locked bar keeps its number and is not counted", 0, 1, 1,
         {"E", "9:1000", "L", ":2000", ":3000"},
         {"E:E", "9", "1", "2"}},
        {"a locked element line does not restart", 0, 1, 0,
         {"E", ":1000", "E", "L", ":2000"},
         {"E:E", "1", "E:E", "2"}},
        {"only unnumbered: after the highest number", 1, 0, 1,
         {"E", "3:1000", "7:2000", ":5000"},
         {"E:E", "3", "7", "8"}},
        {"only unnumbered: 0 counts as unnumbered", 1, 0, 1,
         {"E", "3:1000", "0:5000", ":6000"},
         {"E:E", "3", "4", "5"}},
        {"only unnumbered: an equal bar later in the table gives its number", 1, 0, 1,
         {"E", ":1000", "7:2000", "3:1000"},
         {"E:E", "3", "7", "3"}},
        {"only unnumbered: numbers like 12a count as 12", 1, 0, 1,
         {"E", "12a:1000", ":2000"},
         {"E:E", "12a", "13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        build(t, c.table);
        const int undos = t.getUndoStore().undoCount();
        t.NumberSteel(c.merge, c.all, c.whole);
        EXPECT_EQ(content(t), c.after);
        EXPECT_EQ(t.getUndoStore().undoCount(), undos + 1);
        EXPECT_EQ(t.isModified(), 1);
    }
}

TEST(BarListNumbering, ClearNumberSkipsUnprocessedAndLockedBars)
{
    CVor_SetupTable t;
    build(t, {"E", "1:1000", "2:2000", "3:3000", "L"});
    t.lineAt(2)->getSteelBar()->setProcess(0);
    t.clearNumber();
    EXPECT_EQ(content(t), (Ids{"E:E", "", "2", "3"}));
}

// ---- data check ----

TEST(BarListCheck, Findings)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> table;
        // An index for lineAt, so 1 is the first bar, which the messages call row 2.
        int unprocessedLine; // -1 none
        int result;
        const char* html;
    };
    // A bar is compared with earlier ones of the same number, and the item names the later bar
    // first. In the last case row 4 differs from rows 2 and 3, which makes two items, while rows 2
    // and 3 agree and make none. Marking the later bar unprocessed silences a pair; marking the
    // earlier one does not.
    const Case cases[] = {
        {"an empty list", {}, -1, 1, "<UL></UL>"},
        {"a bar numbered 0", {"E", "0:3000"}, -1, 0,
         "<UL><LI>第1页 第2行  第 0 号钢筋信息不完整——【钢筋编号】错误！</UL>"},
        {"two different bars numbered 3", {"E", "3:3000", "3:4000"}, -1, 0,
         "<UL>\n\n <LI>两根<b>3号钢筋</b>中<I>（第1页/第3行 与 第1页/第2行）</I>， 编号相同，但<b>钢筋</b>不同！</UL>"},
        {"a number holding markup", {"E", "<script>:3000", "<script>:4000"}, -1, 0,
         "<UL>\n\n <LI>两根<b>&lt;script&gt;号钢筋</b>中<I>（第1页/第3行 与 第1页/第2行）</I>， "
         "编号相同，但<b>钢筋</b>不同！</UL>"},
        {"an unprocessed bar is compared but not reported", {"E", "3:3000", "3:4000"}, 1, 0,
         "<UL>\n\n <LI>两根<b>3号钢筋</b>中<I>（第1页/第3行 与 第1页/第2行）</I>， 编号相同，但<b>钢筋</b>不同！</UL>"},
        {"the later of two reported", {"E", "3:3000", "3:4000"}, 2, 1, "<UL></UL>"},
        {"1, 1, 1 with the third different: two items for the third", {"E", "1:3000", "1:3000", "1:4000"}, -1, 0,
         "<UL>\n\n <LI>两根<b>1号钢筋</b>中<I>（第1页/第4行 与 第1页/第2行）</I>， 编号相同，但<b>钢筋</b>不同！"
         "\n\n <LI>两根<b>1号钢筋</b>中<I>（第1页/第4行 与 第1页/第3行）</I>， 编号相同，但<b>钢筋</b>不同！</UL>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        build(t, c.table);
        if (c.unprocessedLine >= 0)
            t.lineAt(c.unprocessedLine)->getSteelBar()->setProcess(0);
        CString html;
        EXPECT_EQ(t.CheckData(html), c.result);
        EXPECT_STREQ(html, c.html);
    }
}

TEST(BarListCheck, CompletenessCodes)
{
    struct Case
    {
        const char* what;
        void (*spoil)(CVor_Steel&);
        // The code names the first missing value: a bar without number and count gives 0, not 4. A
        // number of " 0 " counts as missing despite its blanks.
        int code;
    };
    const Case cases[] = {
        {"number and everything else missing", [](CVor_Steel& b) { b.setSteelId(CString(" 0 ")); b.setNum(0); }, 0},
        {"diameter below 3", [](CVor_Steel& b) { b.setSteel(3, 2.0f, 0); }, 1},
        {"no cut length", [](CVor_Steel& b) { b.setLength(0); }, 3},
        {"no count", [](CVor_Steel& b) { b.setNum(0); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTableLine line(VOR_LINE_STEEL);
        makeBar(*line.getSteelBar(), {"1"});
        int code = -1;
        // Shows that the bar is complete before it is spoiled, so the 0 below is due to that
        // change.
        EXPECT_EQ(line.isAvailable(code), 1);
        c.spoil(*line.getSteelBar());
        EXPECT_EQ(line.isAvailable(code), 0);
        EXPECT_EQ(code, c.code);
    }
    CVor_SetupTableLine text(VOR_LINE_TEXT);
    int code = -1;
    EXPECT_EQ(text.isAvailable(code), 1);
}
