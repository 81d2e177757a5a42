/*
 * Checks how a grid form divides its rectangle, merges and hits cells, and draws them, without
 * needing a screen. Tests that use a form set its rectangle first and the row and column counts
 * after it, so that the cells come out as even parts with round coordinates. Drawing goes into a
 * CRecordDC, whose records are then searched by kind, and textPositions turns the text records
 * into coordinates. The expected positions allow for a border of one unit on each side of a cell.
 * ExtentModel takes the place of a shape and keeps the arguments of its last draw.
 */
#include "backends.h"
#include "form.h"
#include "referencebase.h"

#include <gtest/gtest.h>

#include <string>

TEST(Form, RowAndColumnCountsResetToEvenDivision)
{
    CVor_Form f;
    f.setRect(CRect(0, 0, 300, 400));
    f.SetRowCount(2);
    f.SetRowHeight(0, 50);
    f.SetRowCount(4);
    // 400 divided by 4 rows; the height of 50 set before the new count is gone.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(f.GetRowHeight(r), 100);
    f.SetColumnCount(3);
    EXPECT_EQ(f.GetColumnWidth(2), 100);
    f.SetRowCount(0); // refused
    EXPECT_EQ(f.GetRowCount(), 4);
    // Rows run from 0 to 3, so 4 is the first one outside. Getters answer -1 or null there, and
    // setters answer 0 for a bad index or a negative size.
    EXPECT_EQ(f.GetRowHeight(4), -1);
    EXPECT_EQ(f.SetRowHeight(0, -1), 0);
    EXPECT_EQ(f.SetColumnWidth(3, 10), 0);
    EXPECT_EQ(f.GetCell(4, 0), nullptr);
    EXPECT_EQ(f.GetCell(3, 2)->m_form, &f);
}

TEST(Form, MergeHitTestAndUnmerge)
{
    CVor_Form f;
    f.setRect(CRect(0, 0, 300, 300));
    f.SetRowCount(3);
    f.SetColumnCount(3);
    // The arguments are on or off, then start row, start column, end row and end column: rows 0 to
    // 1 and columns 0 to 2 become one cell.
    f.setCellMerge(1, 0, 0, 1, 2);
    EXPECT_TRUE(f.GetCell(0, 0)->isMerging());
    int row = -5, col = -5;
    // With cells of 100 by 100 these points lie in cells (0,0), (1,2) and (1,1), and all of them
    // must answer with the first cell of the merge.
    for (CPoint p : {CPoint(10, 10), CPoint(250, 150), CPoint(150, 199)}) {
        ASSERT_EQ(f.HitTest(p, row, col), 1);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(col, 0);
    }
    // Height 200 is already row 2, because a cell's lower edge does not belong to it.
    ASSERT_EQ(f.HitTest(CPoint(250, 200), row, col), 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    row = col = -5;
    EXPECT_EQ(f.HitTest(CPoint(300, 10), row, col), 0); // the right edge lies outside
    // A miss leaves the caller's row and column as they were.
    EXPECT_EQ(row, -5);

    // Drawn over three columns and two rows.
    CRecordDC dc;
    f.OnDraw(&dc);
    // Drawing gives a covered cell the rectangle of the whole merged area too, not just the first
    // cell.
    EXPECT_EQ(f.GetCell(0, 0)->getRect(), CRect(0, 0, 300, 200));
    EXPECT_EQ(f.GetCell(1, 2)->getRect(), CRect(0, 0, 300, 200));

    f.setCellMerge(0, 0, 0, 1, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_FALSE(f.GetCell(r, c)->isMerged());
            EXPECT_FALSE(f.GetCell(r, c)->isMerging());
        }
    ASSERT_EQ(f.HitTest(CPoint(250, 150), row, col), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);

    f.setCellMerge(1, 2, 0, 1, 1); // end row before start row: nothing
    EXPECT_FALSE(f.GetCell(2, 0)->isMerging());
    EXPECT_FALSE(f.GetCell(1, 1)->isMerged());
}

TEST(Form, RowsOfHeightZeroHaveNoRectangleAndAreNotHit)
{
    CVor_Form f;
    f.setRect(CRect(0, 0, 100, 300));
    f.SetRowCount(3);
    f.SetRowHeight(1, 0);
    EXPECT_TRUE(f.GetCellRect(1, 0).IsRectNull());
    // Row 1 takes no space, so row 2 starts where row 0 ends, at 100, and a hit at height 150
    // falls into row 2.
    EXPECT_EQ(f.GetCellRect(2, 0), CRect(0, 100, 100, 200));
    int row = -1, col = -1;
    ASSERT_EQ(f.HitTest(CPoint(50, 150), row, col), 1);
    EXPECT_EQ(row, 2);
    EXPECT_TRUE(f.GetCellRect(9, 0).IsRectNull());
}

namespace {
// Takes the first two numbers of each text record, in drawing order.
std::vector<std::pair<int, int>> textPositions(const CRecordDC& dc)
{
    std::vector<std::pair<int, int>> out;
    for (const std::string& e : dc.RecordsOf({"TextOut"})) {
        int x = 0, y = 0;
        std::sscanf(e.c_str(), "TextOut(%d,%d,", &x, &y);
        out.emplace_back(x, y);
    }
    return out;
}
} // namespace

TEST(Form, MultiLineTextPitchAndDiagonalCaptions)
{
    // A cell 262 high draws into 260 after the border inset: pitch int(260 / 3.6) = 72.
    CVor_Form f;
    f.setRect(CRect(0, 0, 400, 262));
    f.setCellText(0, 0, "一\n二\n三", 0, 40, CPoint(), "宋体");
    CRecordDC dc;
    f.OnDraw(&dc);
    const auto pos = textPositions(dc);
    ASSERT_EQ(pos.size(), 3u);
    // int(57.6) is 57, so the three lines start at 38, 110 and 182, one pitch of 72 apart, and all
    // at x = 9.
    const int p = 72, first = int(0.8 * p);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pos[size_t(i)].second, int(1 + i * p + first - 40 * 0.5)) << i;
        EXPECT_EQ(pos[size_t(i)].first, int(1 + 0.2 * 40));
    }

    CVor_Form d;
    d.setRect(CRect(0, 0, 202, 102));
    d.setCellText(0, 0, "规格|编号|第三", 0, 20, CPoint(), "宋体");
    d.setTriCell(0, 0, 1);
    CRecordDC dc2;
    d.OnDraw(&dc2);
    const auto diag = textPositions(dc2);
    ASSERT_EQ(diag.size(), 2u); // the third caption is not shown
    // Inside its border the cell is 200 by 100. The first caption stands at nine tenths of the
    // width, (181, 51), and the second at (21, 51), one text height in from the left.
    EXPECT_EQ(diag[0], std::make_pair(1 + 200 * 9 / 10, 1 + 100 / 2));
    EXPECT_EQ(diag[1], std::make_pair(1 + 20, 1 + 100 / 2));
}

TEST(Form, ClearingResetsCellsButKeepsColours)
{
    CVor_Form f;
    f.setRect(CRect(0, 0, 100, 100));
    f.SetColumnCount(2);
    f.setCellText(0, 1, "x", 2, 30, CPoint(), "黑体");
    f.setCellBkColor(0, 1, RGB(1, 2, 3));
    f.setCellDrawBk(0, 1, 1);
    f.AddCellLine(0, 1, 0, 0, 10, 10, 1, 0);
    // Cell (0,1), which has all the settings above, is covered by this merge, so clearing must
    // undo the merge as well as the cell's own content.
    f.setCellMerge(1, 0, 0, 0, 1);
    f.clearnAllCell();
    const CVor_Cell* c = f.GetCell(0, 1);
    EXPECT_TRUE(c->m_text.IsEmpty());
    EXPECT_EQ(c->m_align, 6u);
    EXPECT_EQ(c->m_txtHigh, 10);
    EXPECT_EQ(c->m_drawBk, 0);
    EXPECT_TRUE(c->m_lines.empty());
    EXPECT_FALSE(c->isMerged());
    EXPECT_FALSE(f.GetCell(0, 0)->isMerging());
    EXPECT_EQ(c->m_bkColor, RGB(1, 2, 3));
}

// The first model is scaled by a half to 100 by 50, which leaves 25 above and below. The second
// already has the full height and leaves 25 on each side of its 50.
TEST(Form, ShapeModelsKeepTheirProportionsWhenCentred)
{
    // A model twice as wide as high in a square cell: full width, half height, centred.
    EXPECT_EQ(Vor_FitModelRect(CRect(0, 0, 100, 100), 200, 100, 6, 1), CRect(0, 25, 100, 75));
    // A tall model: full height, narrowed.
    EXPECT_EQ(Vor_FitModelRect(CRect(0, 0, 100, 100), 50, 100, 6, 1), CRect(25, 0, 75, 100));
    // Other alignments take the whole cell; an empty extent draws nothing.
    EXPECT_EQ(Vor_FitModelRect(CRect(0, 0, 100, 100), 200, 100, 0, 1), CRect(0, 0, 100, 100));
    EXPECT_TRUE(Vor_FitModelRect(CRect(0, 0, 100, 100), 0, 100, 6, 1).IsRectNull());
    EXPECT_TRUE(Vor_FitModelRect(CRect(0, 0, 0, 100), 10, 100, 6, 1).IsRectNull());
}

namespace {
// A shape reference of a given extent that notes where it was asked to draw.
class ExtentModel : public CVor_ReferenceBase
{
public:
    ExtentModel(int w, int h) : m_w(w), m_h(h) {}
    void getRecordExtend(int& width, int& height) override
    {
        width = m_w;
        height = m_h;
    }
    // The rectangle is copied, since the pointer may be null and need not outlive the call.
    void Draw(CDC*, unsigned long, unsigned long, unsigned long, int x, int y, unsigned int, CRect* rect, int,
              double ratio) override
    {
        ++draws;
        at = CPoint(x, y);
        area = rect ? *rect : CRect();
        zoom = ratio;
    }
    int m_w, m_h;
    int draws = 0;
    CPoint at;
    CRect area;
    double zoom = 0;
};
} // namespace

TEST(Form, CellsDrawShapeModelsFittedAndSkipEmptyOnes)
{
    ExtentModel wide(200, 100);
    CVor_Form f;
    f.setRect(CRect(0, 0, 102, 102));
    f.setZoom(0.5);
    f.setCellModel(0, 0, &wide, 6);
    f.AddCellString(0, 0, "Φ", 0, 10, CPoint(2, 2));
    CRecordDC dc;
    f.OnDraw(&dc);
    EXPECT_EQ(wide.draws, 1);
    // The cell of 102 leaves 100 by 100 inside its border. The model fits as 100 by 50, so its top
    // is 1 + 25 = 26 and its bottom 76. The position passed along is the corner of that area, and
    // the form's zoom arrives unchanged.
    EXPECT_EQ(wide.area, CRect(1, 26, 101, 76));
    EXPECT_EQ(wide.at, CPoint(1, 26));
    EXPECT_EQ(wide.zoom, 0.5);
    EXPECT_EQ(dc.RecordsOf({"TextOut"}).size(), 1u); // the free string

    // An empty extent: border and background only, no free strings.
    ExtentModel empty(0, 100);
    f.setCellModel(0, 0, &empty, 6);
    CRecordDC dc2;
    f.OnDraw(&dc2);
    EXPECT_EQ(empty.draws, 0);
    EXPECT_TRUE(dc2.RecordsOf({"TextOut"}).empty());
    // The border is still drawn as lines, which shows that the cell was not skipped as a whole.
    EXPECT_FALSE(dc2.RecordsOf({"LineTo"}).empty());

    // A text clears the model again.
    f.setCellText(0, 0, "文字", 6, 20, CPoint(), "");
    EXPECT_EQ(f.GetCell(0, 0)->m_model, nullptr);
}
