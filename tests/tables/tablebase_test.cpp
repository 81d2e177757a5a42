/*
 * Checks how a table splits its lines into pages, moves the current page, row and column, edits
 * and sorts lines, stores itself and finds what lies under a point. The tests drive a fake table
 * whose counters record undo and add-page calls. Pages and rows are numbered from 1, while line()
 * takes an index from 0; page 0 is the cover and -1 means no page. Most navigation tests choose a
 * page first and then a selection, because selected rows are relative to the current page. Paging
 * is also compared with a plain second calculation after random edits.
 */
#include "armix.h"
#include "faketable.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace tabletest;

namespace {
// Pages by the page rule, written out plainly: the index of the first line of every page.
std::vector<int> naivePageStarts(const std::vector<int>& rows, int perPage)
{
    std::vector<int> starts{0};
    int free = perPage;
    for (int i = 0; i < int(rows.size()); ++i) {
        // A line is never split, and one that fits exactly stays. After an oversized line free is
        // negative (16 - 20 = -4), which forces the next line onto a new page.
        if (free < rows[size_t(i)]) {
            starts.push_back(i);
            free = perPage;
        }
        free -= rows[size_t(i)];
    }
    return starts;
}

// The cast is unchecked, so the lines passed in must all be CFakeLine objects.
std::vector<std::string> labels(const std::vector<CVor_TableBaseLine*>& lines)
{
    std::vector<std::string> out;
    for (auto* l : lines)
        out.push_back(static_cast<CFakeLine*>(l)->m_label.GetString());
    return out;
}

CString tempPath(const char* dir, const char* name)
{
    return CString(korvo_test::freshDir(dir).toUtf8().constData()) + "/" + name;
}
} // namespace

TEST(TablePaging, PageRuleCases)
{
    struct Case
    {
        const char* what;
        std::vector<int> rows;
        int perPage;
        // Page sizes count lines, not grid rows: three lines of 8 rows give {2, 1}.
        std::vector<int> pageSizes; // lines per page
    };
    const Case cases[] = {
        {"empty table", {}, 16, {0}},
        {"20 one-row lines", std::vector<int>(20, 1), 16, {16, 4}},
        {"3-row line with 2 rows free", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, 16, {14, 1}},
        {"first line taller than a page", {20, 1}, 16, {0, 1, 1}},
        {"tall line in the middle", {1, 20, 1}, 16, {1, 1, 1}},
        {"exact fit", {8, 8, 8}, 16, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeTable t;
        t.m_rowNum = c.perPage;
        for (size_t i = 0; i < c.rows.size(); ++i)
            t.addLine(new CFakeLine("x", c.rows[i]));
        // The page count has to match before the loop, which asks for each expected page by
        // number. A second argument of -1 asks for that single page.
        ASSERT_EQ(t.resetPages(), int(c.pageSizes.size()));
        for (size_t p = 0; p < c.pageSizes.size(); ++p)
            EXPECT_EQ(int(t.getlineOfPage(int(p) + 1, -1).size()), c.pageSizes[p]) << "page " << p + 1;
    }
}

TEST(TablePaging, PageOperations)
{
    CFakeTable t;
    t.addLines(40); // 16 + 16 + 8
    EXPECT_EQ(t.getCurPage(), -1);
    t.firstPage();
    EXPECT_EQ(t.getCurPage(), 1);
    EXPECT_EQ(t.getPages(), 3);
    EXPECT_EQ(labels(t.getPageLines()).front(), "L1");
    t.nextPage();
    t.nextPage();
    EXPECT_EQ(t.getCurPage(), 3);
    t.nextPage(); // the last page stays
    EXPECT_EQ(t.getCurPage(), 3);
    EXPECT_EQ(labels(t.getPageLines()).front(), "L33");
    // A page number past the end is clamped to the last page.
    t.setPageTo(99, 1);
    EXPECT_EQ(t.getCurPage(), 3);
    t.PrevPage();
    EXPECT_EQ(t.getCurPage(), 2);
    t.setPageTo(1, 1);
    t.PrevPage(); // from page 1 to the cover (the base table keeps the page; the kinds set 0)
    t.setPageTo(0, 1);
    EXPECT_EQ(t.getCurPage(), 0);
    EXPECT_TRUE(t.getPageLines().empty());
    t.PrevPage();
    EXPECT_EQ(t.getCurPage(), -1);
    t.endPage();
    EXPECT_EQ(t.getCurPage(), 3);
    // With two page numbers the range includes both ends: 16 lines of page 2 and 8 of page 3.
    EXPECT_EQ(t.getlineOfPage(2, 3).size(), 24u);
    EXPECT_TRUE(t.getlineOfPage(4, -1).empty());

    int page = 0, row = 0;
    // Index 20 is the 21st line, so it is row 21 - 16 = 5 of page 2.
    t.getInfo(t.line(20), page, row);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(row, 5);
    CFakeLine stranger;
    // The marker value shows that a line not in the table leaves the page output untouched.
    page = row = -7;
    t.getInfo(&stranger, page, row);
    EXPECT_EQ(page, -7);

    t.setCurCol(2);
    // Going to a line also selects it: index 35 is the 36th line, row 36 - 32 = 4 of page 3. The
    // column chosen before is kept.
    t.setCurPage(t.line(35));
    EXPECT_EQ(t.getCurPage(), 3);
    EXPECT_EQ(t.getCurRow(), 4);
    EXPECT_EQ(t.getSelectRow(), 4);
    EXPECT_EQ(t.getCurCol(), 2);

    // Deleting a page takes its lines out.
    t.setPageTo(2, 1);
    // L17 to L32 go, and the former third page moves up to become page 2. The whole page costs one
    // undo call, not one per line.
    t.delPage();
    EXPECT_EQ(t.getLineCount(), 24);
    EXPECT_EQ(t.getPages(), 2);
    EXPECT_EQ(labels(t.getPageLines()).front(), "L33");
    EXPECT_TRUE(t.isModified());
    EXPECT_EQ(t.undoCalls, 1);
}

// rows mirrors the heights held by the table, so each edit must be made on both sides. The fixed
// seed repeats the same sequence in every run, which makes a reported step reproducible.
TEST(TablePaging, CachedPageStartsFollowEveryEdit)
{
    std::mt19937 rng(12);
    CFakeTable t;
    t.m_rowNum = 7;
    std::vector<int> rows;
    for (int step = 0; step < 400; ++step) {
        const int op = int(rng() % 4);
        const int n = t.getLineCount();
        // An empty table can only take an insertion, as the other line edits need an existing
        // index. Heights run from 1 to 9, so some lines are taller than the page.
        if (op == 0 || n == 0) {
            const int r = 1 + int(rng() % 9);
            const int at = n ? int(rng() % (n + 1)) : 0;
            t.insertLine(at, new CFakeLine("x", r));
            rows.insert(rows.begin() + at, r);
        } else if (op == 1) {
            const int at = int(rng() % n);
            // takeLine hands the line over to the caller, who has to delete it.
            delete t.takeLine(at);
            rows.erase(rows.begin() + at);
        } else if (op == 2) {
            const int at = int(rng() % n);
            const int r = 1 + int(rng() % 9);
            t.line(at)->setRows(r);
            // The line is changed behind the table's back, so the table must be told from which
            // index its cached page starts no longer hold.
            t.linesChanged(at);
            rows[size_t(at)] = r;
        } else {
            // No notice follows this direct change; resetPages has to detect by itself that the
            // page height differs.
            t.m_rowNum = 5 + int(rng() % 5);
        }
        const std::vector<int> starts = naivePageStarts(rows, t.m_rowNum);
        ASSERT_EQ(t.resetPages(), int(starts.size())) << "step " << step;
        const int p = 1 + int(rng() % starts.size());
        const int from = starts[size_t(p - 1)];
        // The last page has no following start, so it ends at the number of lines. Repeated starts
        // give an expected size of 0.
        const int to = p < int(starts.size()) ? starts[size_t(p)] : int(rows.size());
        ASSERT_EQ(int(t.getlineOfPage(p, -1).size()), to - from) << "step " << step << " page " << p;
    }
}

// The answer is 0 while the page stays, 2 when the next page was turned to, and 3 when the lines
// are used up and a new page is requested. With nothing selected it is also 0, but no row becomes
// current.
TEST(TableSelection, SelectNextAnswers)
{
    struct Case
    {
        const char* what;
        int lines;
        int page;
        int selected;
        int answer;
        int page2;
        int row2;
    };
    // 16 rows per page; 40 lines fill pages 1 and 2 and 8 rows of page 3.
    const Case cases[] = {
        {"next row", 40, 1, 3, 0, 1, 4},
        {"last row of page 1", 40, 1, 16, 2, 2, 1},
        {"last line of the last page", 40, 3, 8, 3, 3, 1},
        {"nothing selected", 40, 1, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeTable t;
        t.addLines(c.lines);
        t.setPageTo(c.page, 1);
        if (c.selected)
            t.AddSelect(c.selected, 1);
        EXPECT_EQ(t.SelectNext(), c.answer);
        EXPECT_EQ(t.getCurPage(), c.page2);
        EXPECT_EQ(t.getCurRow(), c.row2);
        // The fake only counts the request, so the page number remains 3 in that case.
        EXPECT_EQ(t.addPageCalls, c.answer == 3 ? 1 : 0);
    }
}

TEST(TableSelection, SelectNextSkipsRowsOfTallLinesAndStopsOnEmptyPages)
{
    // A page whose lines fill fewer rows than the page: rows past the last line are skipped.
    CFakeTable t;
    t.addLine(new CFakeLine("a", 3));
    t.addLine(new CFakeLine("b", 1));
    t.firstPage();
    // Selections number lines, not grid rows: 2 means b, although a alone covers three grid rows.
    t.AddSelect(2, 1);
    EXPECT_EQ(t.SelectNext(), 3); // past the lines of the last page: a page is asked for
    EXPECT_EQ(t.getCurRow(), 1);

    // An empty table does not turn pages for ever.
    CFakeTable empty;
    empty.firstPage();
    empty.AddSelect(1, 1);
    // Without any line the page request is still answered, but no row can become current.
    EXPECT_EQ(empty.SelectNext(), 3);
    EXPECT_EQ(empty.getCurRow(), -1);
}

TEST(TableSelection, SelectPrevAndSelectionRules)
{
    CFakeTable t;
    t.addLines(20);
    t.setPageTo(2, 1);
    // A second argument of 1 replaces the selection; 0 toggles a single row within it.
    t.AddSelect(1, 1);
    t.SelectPrev();
    EXPECT_EQ(t.getCurPage(), 1);
    EXPECT_EQ(t.getCurRow(), 16);
    t.setPageTo(1, 1);
    t.AddSelect(1, 1);
    t.SelectPrev(); // stops on page 1
    EXPECT_EQ(t.getCurPage(), 1);
    EXPECT_EQ(t.getCurRow(), -1);

    t.AddSelect(5, 1);
    t.AddSelect(2, 0);
    t.AddSelect(9, 0);
    // The selection is kept in ascending order whatever the order of clicks, so its first and last
    // entries bound the range.
    EXPECT_EQ(t.getSelection(), (std::vector<int>{2, 5, 9}));
    t.AddSelect(5, 0); // toggles off
    EXPECT_EQ(t.getSelection(), (std::vector<int>{2, 9}));
    EXPECT_EQ(t.getSelectRow(), 2);
    EXPECT_EQ(t.getSelectRowEnd(), 9);
    EXPECT_EQ(t.canCopy(), 1);
    t.setPageTo(0, 1);
    EXPECT_EQ(t.getSelectRow(), -1); // the cover page has no rows
    EXPECT_EQ(t.getLine(1), nullptr);
}

TEST(TableSelection, ColumnMovesSkipColumnsWithoutWidth)
{
    CFakeTable t;
    t.addLines(20);
    t.firstPage();
    // Column 1 is hidden this way, so a step from column 0 lands on 2, the last column.
    t.m_widths[1] = 0;
    t.AddSelect(3, 1);
    t.setCurRow(3);
    t.setCurCol(0);
    t.SelectNextCol();
    EXPECT_EQ(t.getCurCol(), 2);
    t.SelectNextCol(); // past the last column: next row, column 0
    EXPECT_EQ(t.getCurCol(), 0);
    EXPECT_EQ(t.getCurRow(), 4);
    t.SelectPrevCol(); // before column 0: previous row, last column
    EXPECT_EQ(t.getCurCol(), 2);
    EXPECT_EQ(t.getCurRow(), 3);
}

// Rows 2 to 4 are selected but L3 is locked, so only L2 and L4 go. The selection falls back to its
// first row, which now holds L3, and several deletions share one undo call.
TEST(TableRows, DeleteRowKeepsLockedLines)
{
    CFakeTable t;
    t.addLines(6);
    t.line(2)->setLock(1);
    t.firstPage();
    t.AddSelect(2, 1);
    t.AddSelect(3, 0);
    t.AddSelect(4, 0);
    t.setCurCol(2);
    t.DeleteRow();
    EXPECT_EQ(labels(t.getLines()), (std::vector<std::string>{"L1", "L3", "L5", "L6"}));
    EXPECT_EQ(t.getSelection(), std::vector<int>{2});
    EXPECT_EQ(t.getCurRow(), 2);
    EXPECT_EQ(t.getCurCol(), 2);
    EXPECT_TRUE(t.isModified());
    EXPECT_TRUE(t.isCanSortSteel());
    EXPECT_EQ(t.undoCalls, 1);

    // Deleting the last row leaves nothing selected.
    t.AddSelect(4, 1);
    t.DeleteRow();
    EXPECT_TRUE(t.getSelection().empty());
    EXPECT_EQ(t.getLineCount(), 3);
}

TEST(TableRows, ClearingSortingAndLookups)
{
    CFakeTable t;
    // The third argument locks the line, so c and b are the ones to survive the clearing further
    // down.
    t.addLine(new CFakeLine("c", 1, 1));
    t.addLine(new CFakeLine("a"));
    t.addLine(new CFakeLine("b", 1, 1));
    t.addLine(new CFakeLine("a"));
    t.SortList(0);
    const std::vector<std::string> up = labels(t.getLines());
    EXPECT_EQ(up, (std::vector<std::string>{"a", "a", "b", "c"}));
    // Both lines labelled a look alike in the label list; only the pointer shows which of them
    // comes last after the reverse sort.
    const CVor_TableBaseLine* firstA = t.getLines()[0];
    t.SortList(1);
    std::vector<std::string> down = labels(t.getLines());
    EXPECT_EQ(down, (std::vector<std::string>{"c", "b", "a", "a"}));
    EXPECT_EQ(t.getLines()[3], firstA); // the exact reverse, equal lines included
    // A mode other than 0 and 1 leaves the order alone.
    t.SortList(2);
    EXPECT_EQ(labels(t.getLines()), down);

    t.firstPage();
    EXPECT_EQ(t.getPrvLine(t.line(2), 0), t.line(1));
    t.line(1)->setNull(1);
    EXPECT_EQ(t.getPrvLine(t.line(2), 0), t.line(0));
    EXPECT_EQ(t.getPrvTypeLine(t.line(2), 7), nullptr);

    t.addLine(new CFakeLine("n"));
    t.line(4)->setNull(1);
    // Only trailing null lines are removed: n goes, while the null line at index 1 stays.
    t.clearNullLineOfEnd();
    EXPECT_EQ(t.getLineCount(), 4);

    t.clearnAllLineButLock();
    EXPECT_EQ(labels(t.getLines()), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(t.getCurPage(), -1);
    t.clearnAllLine();
    EXPECT_EQ(t.getLineCount(), 0);
}

TEST(TableRows, ScaleAndRowsPerPageRefuseZero)
{
    CFakeTable t;
    EXPECT_EQ(t.setScale(0), 0);
    EXPECT_EQ(t.setScale(-2), 0);
    EXPECT_EQ(t.getScale(), 1.0);
    EXPECT_EQ(t.setScale(1.5), 1);
    EXPECT_EQ(t.setRowNum(0), 0);
    t.m_rowNum = 0; // as a damaged file may hold it
    t.addLines(3);
    // A page height of 0 counts as 1, which keeps paging finite: three one-row lines make three
    // pages.
    EXPECT_EQ(t.pageRowNum(), 1);
    EXPECT_EQ(t.resetPages(), 3);
}

TEST(TableFile, OpenAndSaveThroughTheSafeSave)
{
    const CString path = tempPath("tablefile", "t.pld");
    // The old file is far longer than the new one, so leftover bytes would show if the save merely
    // wrote over its start.
    writeFile(path, std::string(100000, 'z'));
    CFakeTable t;
    t.addLines(30);
    t.line(4)->m_label = "第五行";
    t.setModified(1);
    ASSERT_EQ(t.SaveFile(path), 1);
    EXPECT_FALSE(t.isModified());
    const std::string bytes = readFile(path);
    EXPECT_LT(bytes.size(), 100000u);
    EXPECT_EQ(bytes, store([&](CArchive& ar) { t.Serialize(ar); }));

    CFakeTable u;
    ASSERT_EQ(u.OpenFile(path), 1);
    EXPECT_EQ(u.getLineCount(), 30);
    EXPECT_EQ(u.line(4)->m_label, "第五行");
    u.firstPage();
    EXPECT_EQ(u.getPages(), 2);
    // Storing the loaded table again must give identical bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(store([&](CArchive& ar) { u.Serialize(ar); }), bytes);

    EXPECT_EQ(u.OpenFile(""), 0);
    EXPECT_EQ(u.SaveFile(""), 0);
    EXPECT_EQ(u.OpenFile(tempPath("tablefile2", "none.pld")), 0);
    // A cut file answers 0; an unknown version reaches the caller.
    writeFile(path, bytes.substr(0, bytes.size() - 3));
    EXPECT_EQ(u.OpenFile(path), 0);
    // The stream holds nothing but a version number the reader does not know; this is thrown as an
    // int instead of answered with 0.
    writeFile(path, store([](CArchive& ar) { ar << 10; }));
    EXPECT_THROW(u.OpenFile(path), int);
    // A folder that does not exist: the save fails and says so.
    EXPECT_EQ(t.SaveFile(tempPath("tablefile3", "no/such/folder.pld")), 0);
}

TEST(TableFields, HitTestOnFieldsAndGrid)
{
    CFakeTable t;
    t.m_varHead1.m_text = "工程";
    t.m_varFootRight.m_text = "制表";
    t.m_varFootRight.m_formula = "张三";
    t.m_varFootRight.m_align = 2;
    t.m_varTopRight.m_text = "编号";
    t.addLines(5);
    CRecordDC dc(96, 1000, 1400);
    CRect client(0, 0, 1000, 1400);
    t.Draw(&dc, client);
    // Page coordinates are ten times the margin units; f and r are the bottom and right edges
    // inside the margins. The field is right-aligned, so a point slightly left of r lies on its
    // text.
    const int f = t.getRealH() * 10 - t.m_marginBottom * 10;
    const int r = t.getRealW() * 10 - t.m_marginRight * 10;
    const CPoint footRight = t.pageToDevice(r - 50, f - 10);
    int row = 0, col = 0;
    ASSERT_EQ(t.HitTest(footRight, row, col), 1);
    // Row -100 marks a hit on a field rather than the grid, and the column then tells which field.
    EXPECT_EQ(row, -100);
    EXPECT_EQ(col, 6);
    // The top-right field is not a target: the point falls through to the grid (or nothing).
    const CPoint topRight = t.pageToDevice(r - 30, t.m_marginTop * 10 - 45);
    // Cleared first, since a miss may leave the outputs alone and the -100 of the previous hit
    // would then fail the check.
    row = col = 0;
    t.HitTest(topRight, row, col);
    EXPECT_NE(row, -100);
    // A point inside the first line row hits the grid.
    const CRect cell = t.getForm()->GetCell(1, 1)->getRect();
    ASSERT_EQ(t.HitTest(cell.CenterPoint(), row, col), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

namespace {
// A table whose column 1 holds the bar's shape, as the bar list's shape column does.
class ShapeColumnTable : public CFakeTable
{
public:
    int isCurShapeCol(int col) override
    {
        // A negative argument stands for the current column.
        if (col < 0)
            col = getCurCol();
        return getCurRow() > 0 && col == 1 ? 1 : 0;
    }
    // Every positive row shares one bar owned by the table, so callers must not delete it.
    CVor_Armix* getSteel(int row) override { return row > 0 ? &bar : nullptr; }
    CVor_Armix bar;
};
} // namespace

// The variable's mark has to be dropped when the selection leaves row 2, even though the column
// stays 1 and row 3 returns the same bar.
TEST(TableSelection, LeavingTheShapeColumnClearsTheBarsVariableMarks)
{
    ShapeColumnTable t;
    auto* v = new CVor_Variable;
    v->m_status = 1;
    t.bar.m_varArray.Add(v);
    t.addLines(5);
    t.firstPage();
    t.AddSelect(2, 1);
    t.setCurRow(2);
    t.setCurCol(1);
    t.setShapeVarStart();
    EXPECT_EQ(t.SelectNext(), 0);
    EXPECT_EQ(v->m_status & 1, 0u);
    EXPECT_EQ(t.getCurRow(), 3);
    EXPECT_TRUE(t.isShapeVarStart()); // the walk starts again on the new row's shape
}
