/*
 * Checks what the tables, the cover and the contents page draw, and how page positions become
 * device positions. Most tests fill a fake table, draw it on a recording context and then read the
 * records, or the form that Draw laid out. A further test renders images, looks for the grid in
 * the pixels and compares them with reference pictures. Since layout, page lines and scale come
 * from the last Draw, changes to page, zoom or texts are made first and the results read
 * afterwards. Page positions are in 0.1 mm.
 */
#include "anchorage.h"
#include "contents.h"
#include "faketable.h"
#include "picturecheck.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
struct Text
{
    int x, y;
    std::string text;
};

// Turns the recorded TextOut calls into positions and strings, in drawing order. The text lies
// between the first quote and the closing quote and bracket, hence the 3 taken off: for
// TextOut(5,7,"ab") the size is 17 and the quote is at 12, which leaves 2 characters.
std::vector<Text> texts(const CRecordDC& dc)
{
    std::vector<Text> out;
    for (const std::string& e : dc.RecordsOf({"TextOut"})) {
        Text t{0, 0, {}};
        std::sscanf(e.c_str(), "TextOut(%d,%d,", &t.x, &t.y);
        const size_t q = e.find('"');
        t.text = e.substr(q + 1, e.size() - q - 3);
        out.push_back(t);
    }
    return out;
}

bool hasText(const std::vector<Text>& all, const std::string& part)
{
    return std::any_of(all.begin(), all.end(), [&](const Text& t) { return t.text.find(part) != std::string::npos; });
}

// Supplies fixed anchorage multiples so that the cover text does not depend on real tables. It
// installs itself as the process-wide source and puts the previous one back at its end, so nested
// objects have to go in reverse order, as locals do. A level from 1 to 4 picks the entry; anything
// else would read outside the array.
class FixedSource : public CVor_AnchorageSource
{
public:
    FixedSource() { m_previous = Vor_SetAnchorageSource(this); }
    ~FixedSource() override { Vor_SetAnchorageSource(m_previous); }
    int GetSteelMaoguBeishu(int, int, int, int level, float, int) override { return multiples[level - 1]; }
    int multiples[4] = {30, 0, 35, 40};

private:
    CVor_AnchorageSource* m_previous;
};

// Gives a table the headers, footers and extra values that the cover's placeholders refer to. The
// captions must be set before initTableCover, because the default rows build placeholder names
// from them: the caption 工程名称 yields {工程名称}, which drawing later replaces by 一号楼.
void fillCoverTable(CFakeTable& t)
{
    t.m_varHead1.m_text = "工程名称";
    t.m_varHead1.m_formula = "一号楼";
    t.m_varHead2.m_text = "构件";
    t.m_varHead2.m_formula = "框架梁";
    t.m_varFootLeft.m_text = "制表";
    t.m_varFootLeft.m_formula = "张三";
    t.m_varFootMid.m_text = "审核";
    t.m_varFootRight.m_text = "日期";
    t.m_varFootRight.m_formula = "2026-12-17";
    t.setExVarVal("图集版本", 3.0);
    t.setExVarVal("抗震等级", 2.0);
    t.setExVarVal("混凝土强度", 30.0);
    t.setExVarVal("保护层", 25.0);
    t.m_hasCover = 1;
    t.initTableCover();
    for (const char* s : {"%%C20: 1.25 kg", "%%C25: 3.50 kg", "%%A8: 0.20 kg", "%%C12: 9.00 kg", "总重量: 13.95"})
        t.m_cover.m_specLines.Add(s);
}

CString outputDir()
{
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    return CString(dir.toUtf8().constData());
}

// A rendered page shows the grid where the form placed it: every framed cell has ink on its top
// and left edges (within 2 pixels, a third of the way along), and the middle of an empty framed
// cell is blank paper.
void checkGridRendered(const QImage& img, const CVor_Form* form, int minCells)
{
    ASSERT_FALSE(img.isNull());
    ASSERT_NE(form, nullptr);
    // Dark means a grey value below 128. The bounds test comes first because an edge searched 2
    // pixels to either side may lie outside the image.
    auto ink = [&](int x, int y) { return img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128; };
    auto inkNear = [&](int x, int y, bool horizontalEdge) {
        for (int k = -2; k <= 2; ++k)
            if (horizontalEdge ? ink(x, y + k) : ink(x + k, y))
                return true;
        return false;
    };
    int framed = 0, blank = 0;
    for (int r = 0; r < form->GetRowCount(); ++r) {
        for (int c = 0; c < form->GetColumnCount(); ++c) {
            const CVor_Cell* cell = form->GetCell(r, c);
            // Cells without a border have no edge to look for, and merged ones do not show their
            // own edges.
            if (!cell || !cell->m_drawBorder || cell->isMerged())
                continue;
            CRect rc = cell->getRect();
            rc.NormalizeRect();
            // In a cell under 12 pixels the search around one edge could hit a neighbouring line
            // or the text.
            if (rc.Width() < 12 || rc.Height() < 12)
                continue;
            ++framed;
            EXPECT_TRUE(inkNear(rc.left + rc.Width() / 3, rc.top, true)) << "top edge of " << r << "," << c;
            EXPECT_TRUE(inkNear(rc.left, rc.top + rc.Height() / 3, false)) << "left edge of " << r << "," << c;
            if (cell->m_text.IsEmpty() && !ink(rc.CenterPoint().x, rc.CenterPoint().y))
                ++blank;
        }
    }
    // Without a minimum the check would pass on a form with no framed cells. The blank count
    // guards the other way: a picture that is black throughout has ink on every edge but no empty
    // middle.
    EXPECT_GE(framed, minCells);
    EXPECT_GT(blank, 0);
}
} // namespace

TEST(TableDraw, EmptyA4PageHasEqualRowsAndThePageNumber)
{
    CFakeTable t; // A4 portrait, 16 rows per page (fixed)
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    t.Draw(&dc, client);
    const CVor_Form* f = t.getForm();
    // One caption row and the 16 rows of a page, which are drawn even though the table has no
    // lines.
    ASSERT_EQ(f->GetRowCount(), 17);
    const int u = f->GetRowHeight(1);
    EXPECT_GT(u, 0);
    for (int r = 2; r <= 16; ++r)
        EXPECT_EQ(f->GetRowHeight(r), u) << r;
    EXPECT_GE(f->GetRowHeight(0), u);
    // The page number sits right-aligned at the right margin above the grid.
    const auto all = texts(dc);
    const auto it = std::find_if(all.begin(), all.end(), [](const Text& x) { return x.text == u8"第 1 页 ／ 共 1 页"; });
    ASSERT_NE(it, all.end());
    // The paper width and the margins are in mm and are multiplied by 10 to give page units.
    const int r = t.getRealW() * 10 - t.m_marginRight * 10;
    const int y = t.m_marginTop * 10 + t.m_txtHigh[VOR_FIELD_TITLE] + 40;
    const CPoint expected = t.pageToDevice(r, y);
    EXPECT_EQ(it->x, expected.x);
    // The field writer centres its baseline on the reference line.
    const int height = int(t.m_titleTxtHigh * 10 * t.getUnitsPer01mm());
    // height / 2 is an integer division and is cut before the factor: a height of 47 gives 23 *
    // 0.6 = 13, where 23.5 * 0.6 would give 14.
    EXPECT_EQ(it->y, expected.y + int((height / 2) * 0.6));

    // Page-number style 1 and English texts.
    t.m_pageNumStyle = 1;
    // The records pile up over several Draw calls, so without clearing a text from the earlier
    // page could satisfy the next check.
    dc.ClearRecords();
    t.Draw(&dc, client);
    EXPECT_TRUE(hasText(texts(dc), u8"- 1 -"));
    t.m_pageNumStyle = 0;
    t.m_language = 1;
    t.addLines(20);
    t.setPageTo(2, 1);
    dc.ClearRecords();
    t.Draw(&dc, client);
    EXPECT_TRUE(hasText(texts(dc), u8"2 ／ 2"));
    // The last page of 20 one-row lines holds 4 lines and 12 empty rows.
    EXPECT_EQ(t.getPageLines().size(), 4u);
    EXPECT_EQ(t.getForm()->GetRowCount(), 1 + 4 + 12);
}

TEST(TableDraw, RowsPerPageAreTheSameOnScreenAtAnyZoomAndOnThePrinter)
{
    CFakeTable t;
    // With the row count not fixed, the 3 set below is not kept: the drawing works the count out
    // from the paper and stores it.
    t.m_fixedRows = 0;
    t.m_rowNum = 3;
    t.addLines(100);
    std::vector<int> rows;
    struct View
    {
        int w, h;
        double zoom;
        bool printing;
    };
    for (const View& v : {View{800, 1100, 1.0, false}, View{333, 517, 1.0, false}, View{1200, 900, 2.5, false},
                          View{0, 0, 1.0, true}}) {
        // At 254 dpi one device pixel is 0.1 mm, which is why the printer's scale comes out as
        // exactly 1.0 further down.
        CRecordDC dc(v.printing ? 254 : 96, 2000, 3000);
        if (v.printing)
            dc.SetPrinterDevice();
        ASSERT_EQ(t.setScale(v.zoom), 1);
        CRect client(0, 0, v.w, v.h);
        t.setPageTo(1, 1);
        t.Draw(&dc, client);
        rows.push_back(t.getRowNum());
        // The page count is rounded up: with 23 rows a page, 100 lines give (100 + 22) / 23 = 5.
        EXPECT_EQ(t.getPages(), (100 + rows.back() - 1) / rows.back());
    }
    EXPECT_EQ(rows, std::vector<int>(rows.size(), rows.front()));
    // The printer works in 0.1 mm less the 6 mm and 5 mm the printer cannot reach.
    EXPECT_EQ(t.getUnitsPer01mm(), 1.0);
    // 600 - 60 = 540 and 500 - 50 = 450. These values belong to the last view of the loop, so the
    // printer has to stay last in the list.
    EXPECT_EQ(t.pageToDevice(600, 500), CPoint(540, 450));
    // A page image drawn in the printed form covers the whole paper: no shift.
    {
        CRecordDC image(254, 2000, 3000);
        // This sets the printing flag without SetPrinterDevice. The flag chooses the printed look,
        // and the shift for the unreachable edge comes with the printer device alone.
        image.SetPrinting(TRUE);
        CRect client(0, 0, 0, 0);
        t.Draw(&image, client);
        EXPECT_EQ(t.pageToDevice(600, 500), CPoint(600, 500));
    }
    // From the paper alone: A4 less the margins, the title, the footer band and the caption row.
    const int grid = 2970 - 150 - 150 - (80 + 40) - 40 - 120;
    // 2970 less 580 leaves 2390, which holds 23 rows of 100 units; the remaining 90 are not enough
    // for another row.
    EXPECT_EQ(rows.front(), grid / 100);

    // A taller paper gives more rows; fixed rows keep their count.
    t.m_paper = 8;
    EXPECT_GT(t.pageRowNum(), rows.front());
    t.m_fixedRows = 1;
    t.m_rowNum = 12;
    EXPECT_EQ(t.pageRowNum(), 12);
    // A client too small to hold the paper draws only the background.
    CRecordDC dc;
    CRect tiny(0, 0, 5, 5);
    t.Draw(&dc, tiny);
    EXPECT_TRUE(dc.RecordsOf({"TextOut"}).empty());
}

// A zoom or a custom paper read from a file may be anything: the screen then shows the background
// alone, or a paper that fits, and no size overflows on the way (the sanitizers stop at one).
TEST(TableDraw, AWildZoomOrPaperDrawsWithoutOverflow)
{
    struct Case
    {
        double zoom;
        int paper, w, h;
    };
    // The first three cases push the zoom, the others give paper 5 a side of 2000000000. That
    // still fits an int, but ten times as much, as needed for 0.1 mm units, does not.
    const Case cases[] = {
        {1e300, 9, 0, 0},       {3e9, 9, 0, 0},          {1e6, 9, 0, 0},
        {1.0, 5, 1, 2000000000}, {4.0, 5, 2000000000, 1}, {20.0, 5, 1, 2000000000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.zoom);
        CFakeTable t;
        t.addLines(10);
        t.m_paper = k.paper;
        t.m_customW = k.w;
        t.m_customH = k.h;
        // The scale is accepted however large it is, so the limits have to be kept where sizes are
        // computed from it.
        ASSERT_EQ(t.setScale(k.zoom), 1);
        CRecordDC dc;
        CRect client(0, 0, 800, 1100);
        t.setPageTo(1, 1);
        t.Draw(&dc, client);
        float ux = 0, uy = 0;
        t.getScollUnit(client, k.zoom, ux, uy);
        EXPECT_TRUE(std::isfinite(ux) && std::isfinite(uy));
    }
}

TEST(TableDraw, OnlyHeaderTwoShiftsTheGridByHalfItsHeight)
{
    CFakeTable t;
    t.m_showTitle = 0;
    t.m_varHead2.m_text = "部位";
    t.m_txtHigh[VOR_FIELD_HEAD2] = 60;
    const CRect g = t.getGridPageRect();
    // The grid starts below the margin, the header's full height of 60 and another 30, half of
    // that height.
    EXPECT_EQ(g.top, t.m_marginTop * 10 + 60 + 30);
    t.m_stretchCol = -1;
    CRecordDC dc;
    CRect client(0, 0, 800, 1100);
    t.Draw(&dc, client);
    // -1 leaves the choice of the stretched column to Draw, which writes the column it picked back
    // into the table.
    EXPECT_EQ(t.m_stretchCol, 2);
}

TEST(TableDraw, CoverPageFillsPlaceholders)
{
    FixedSource source;
    CFakeTable t;
    fillCoverTable(t);
    // Page 0 is the cover; the pages with lines start at 1.
    t.setPageTo(0, 1);
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    t.Draw(&dc, client);
    const auto all = texts(dc);
    EXPECT_TRUE(hasText(all, u8"═══  一号楼  ═══"));
    EXPECT_TRUE(hasText(all, u8"钢筋配料单"));
    EXPECT_TRUE(hasText(all, u8"框架梁"));
    // The middle footer has a caption but no value, so its placeholder becomes a run of blanks to
    // write on instead of vanishing.
    EXPECT_TRUE(hasText(all, u8"制表：张三    审核：              "));
    EXPECT_TRUE(hasText(all, u8"日期：2026-12-17"));
    // The extra value 2.0 is worded as 二级 and 25.0 is printed without decimals. The anchorage list
    // in the bracket is made from the multiples of FixedSource, with 30 shown as 30d.
    EXPECT_TRUE(hasText(all, u8"抗震等级:二级 ;保护层厚度:25mm;锚固长度:["));
    EXPECT_TRUE(hasText(all, u8"按设计文件"));
    EXPECT_TRUE(hasText(all, u8"30d"));
    EXPECT_TRUE(hasText(all, u8"总重量: 13.95"));
    // The rule's characters must not come out as text, and neither may a placeholder or an @ mark
    // that was not replaced.
    EXPECT_FALSE(hasText(all, u8"━"));
    EXPECT_FALSE(hasText(all, u8"@规格汇总@"));
    EXPECT_FALSE(hasText(all, u8"{"));

    // English: the seismic text of grade 4.
    t.m_language = 1;
    t.setExVarVal("抗震等级", 4.0);
    // The rows were already filled in Chinese, and a change of language does not rewrite them, so
    // the English sentence is put in by hand.
    t.m_cover.getVar(8)->m_formula = "Seismic grade:{抗震等级}";
    dc.ClearRecords();
    t.Draw(&dc, client);
    EXPECT_TRUE(hasText(texts(dc), u8"Seismic grade:4th Grde"));

    // The rule row is a line across the middle of its cell.
    const CRect rule = t.m_cover.getForm()->GetCellRect(5, 0);
    // The line starts at the left edge of row 5, halfway between its top and bottom.
    const int mid = (rule.top + rule.bottom) / 2;
    const auto lines = dc.RecordsOf({"MoveTo"});
    const std::string moveTo = "MoveTo(" + std::to_string(rule.left) + "," + std::to_string(mid) + ")";
    EXPECT_NE(std::find(lines.begin(), lines.end(), moveTo), lines.end());
}

TEST(TableDraw, ContentsPageOf25Rows)
{
    CVor_TableContents t;
    for (int i = 1; i <= 25; ++i) {
        // This array hides the texts() helper, but only inside the loop; the call after it reaches
        // the function again.
        CStringArray texts;
        CString entry, page;
        entry.Format("第%d层柱", i);
        page.Format("%d", i * 2 + 1);
        texts.Add(entry);
        texts.Add(page);
        t.Add(texts);
    }
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    t.Draw(&dc, client);
    EXPECT_EQ(t.getPages(), 1);
    const CVor_Form* f = t.getForm();
    ASSERT_EQ(f->GetRowCount(), 26);
    const auto all = texts(dc);
    EXPECT_TRUE(hasText(all, u8"目  录"));
    EXPECT_TRUE(hasText(all, u8"- 1 -"));
    for (int i = 1; i <= 25; ++i) {
        const std::string entry = u8"第" + std::to_string(i) + u8"层柱";
        const auto it = std::find_if(all.begin(), all.end(), [&](const Text& x) { return x.text == entry; });
        ASSERT_NE(it, all.end()) << entry;
        // Row 0 holds the captions, so entry i stands in row i. Its text must begin within 10
        // pixels of the cell's left edge.
        const CRect cell = f->GetCell(i, 0)->getRect();
        EXPECT_GE(it->x, cell.left);
        EXPECT_LT(it->x, cell.left + 10);
    }
    // The entry face is 黑体; no borders are drawn around the rows.
    const auto fonts = dc.RecordsOf({"SelectFont"});
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                            [](const std::string& s) { return s.find(u8"黑体") != std::string::npos; }));
    EXPECT_FALSE(f->GetCell(3, 1)->m_drawBorder);
}

TEST(TableDraw, RenderedPagesMatchTheReviewedReferences)
{
    FixedSource source;
    const CString dir = outputDir();
    // A4 at 150 dpi, so the client has the proportions of the paper.
    const int W = 1240, H = 1754;
    CRect client(0, 0, W, H);
    {
        CFakeTable t;
        t.m_varHead1.m_text = "工程名称";
        t.m_varHead1.m_formula = "一号楼";
        t.m_varFootLeft.m_text = "制表";
        t.m_varFootLeft.m_formula = "张三";
        t.m_varFootRight.m_text = "日期";
        t.m_varFootRight.m_align = 2;
        t.addLines(20, "KL");
        t.line(2)->setRows(3);
        // The table has to be told after a line's row count changes, since the split into pages
        // depends on it.
        t.linesChanged(2);
        t.setPageTo(1, 1);
        CImageDC dc(W, H);
        t.Draw(&dc, client);
        checkGridRendered(dc.GetImage(), t.getForm(), 40);
        // The picture is saved before the comparison, so that it is there to look at when the
        // comparison fails.
        EXPECT_TRUE(dc.GetImage().save(QString::fromUtf8((dir + "/table_page.png").GetString())));
        EXPECT_TRUE(korvo_test::matchesReference(dc.GetImage(), QStringLiteral("tables/table_page.png")));
    }
    {
        CFakeTable t;
        fillCoverTable(t);
        t.setPageTo(0, 1);
        CImageDC dc(W, H);
        t.Draw(&dc, client);
        // One framed cell is enough here, because few of the cover's cells need a border; the
        // table page above must show at least 40.
        checkGridRendered(dc.GetImage(), t.m_cover.getForm(), 1);
        EXPECT_TRUE(dc.GetImage().save(QString::fromUtf8((dir + "/cover_page.png").GetString())));
        EXPECT_TRUE(korvo_test::matchesReference(dc.GetImage(), QStringLiteral("tables/cover_page.png")));
    }
    {
        CVor_TableContents t;
        for (int i = 1; i <= 25; ++i) {
            CStringArray texts;
            CString entry, page;
            entry.Format("第%d层 框架柱配料单", i);
            page.Format("%d", i * 3);
            texts.Add(entry);
            texts.Add(page);
            t.Add(texts);
        }
        CImageDC dc(W, H);
        t.Draw(&dc, client);
        // The contents page frames no cells; its rows are checked on the recording context above.
        EXPECT_TRUE(dc.GetImage().save(QString::fromUtf8((dir + "/contents_page.png").GetString())));
        EXPECT_TRUE(korvo_test::matchesReference(dc.GetImage(), QStringLiteral("tables/contents_page.png")));
    }
}

TEST(TableDraw, DefaultCoverRows)
{
    CFakeTable t;
    t.m_varHead1.m_text = "工程名称";
    t.m_varFootLeft.m_text = "制表";
    t.m_varFootMid.m_text = "审核";
    t.m_varFootRight.m_text = "日期";
    // The captions are set before this call because they end up in the default formulas. The
    // second header has none, which is why row 3 is expected to be an empty pair of braces.
    t.initTableCover();
    struct Row
    {
        int row;
        const char* text;
        int height;
        unsigned align;
        int percent;
    };
    // Each entry gives the row, its formula, text height, alignment and share of the page height
    // in percent. Rows not listed here are not compared, apart from the length of the rule in row
    // 5.
    const Row rows[] = {
        {0, "文档编号：__________________", 50, 2, 4},
        {1, "═══  {工程名称}  ═══", 70, 0, 4},
        {2, "{表单标题}", 120, 6, 8},
        {3, "{}", 80, 6, 6},
        {4, "制表：{制表}    审核：{审核}    日期：{日期}", 65, 2, 4},
        {6, "", 50, 6, 8},
        {7, "【施工说明】", 70, 0, 5},
        {13, "@规格汇总@", 50, 0, 10},
        {14, "", 50, 6, 3},
        {16, "@接头汇总@", 50, 0, 10},
        {17, "", 50, 2, 5},
        {19, "", 50, 6, 5},
    };
    for (const Row& r : rows) {
        const CVor_Variable* v = t.m_cover.getVar(r.row);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->m_formula, r.text) << r.row;
        EXPECT_EQ(v->m_txtHigh, r.height) << r.row;
        EXPECT_EQ(v->m_align, r.align) << r.row;
        EXPECT_EQ(t.m_cover.m_heights[size_t(r.row)], r.percent) << r.row;
    }
    CString rule = t.m_cover.getVar(5)->m_formula;
    EXPECT_EQ(rule.GetLength(), 76 * 2);
    // Only an empty cover is filled; resetting starts again.
    t.m_cover.getVar(0)->m_formula = "自定";
    // A second call leaves the edited row alone, so it can be repeated without losing a user's
    // cover. resetTableCover below does discard the edit and fills the rows in the language set at
    // that moment.
    t.initTableCover();
    EXPECT_EQ(t.m_cover.getVar(0)->m_formula, "自定");
    t.m_language = 1;
    t.resetTableCover();
    EXPECT_EQ(t.m_cover.getVar(0)->m_formula, "Document number：__________________");
    EXPECT_EQ(t.m_cover.getVarCount(), 20);
}

TEST(TableDraw, ZoomedScrollBringsAPointToTheViewCentre)
{
    CFakeTable t;
    t.addLines(10);
    CRect view(0, 0, 800, 600);
    CRecordDC dc(96, 800, 600);
    t.Draw(&dc, view);
    // The -1 values show that the function really writes its results: an output left untouched
    // would fail the checks for 0.
    float ux = -1, uy = -1;
    t.getScollUnit(view, 1.0, ux, uy);
    EXPECT_EQ(ux, 0.0f);
    float px = -1, py = -1;
    t.getScollPosWhenPtOnCenter(CPoint(300, 200), view, 0, 1.0, px, py); // no scrolling at zoom 1
    EXPECT_EQ(px, 0.0f);
    EXPECT_EQ(py, 0.0f);

    // The device point of a page point at zoom 1 comes to the centre at zoom 3.
    const CPoint pagePoint(900, 1200);
    // This must be read before the zoom changes, because pageToDevice answers for the last
    // drawing.
    const CPoint before = t.pageToDevice(pagePoint.x, pagePoint.y);
    t.getScollPosWhenPtOnCenter(before, view, 0, 3.0, px, py);
    ASSERT_EQ(t.setScale(3.0), 1);
    // The scroll position was computed for zoom 3, so it goes in together with that scale and
    // before Draw, which applies both.
    t.m_scrollX = px;
    t.m_scrollY = py;
    t.Draw(&dc, view);
    const CPoint after = t.pageToDevice(pagePoint.x, pagePoint.y);
    // Two pixels are allowed for the rounding of positions and of the scroll values.
    EXPECT_NEAR(after.x, view.CenterPoint().x, 2);
    EXPECT_NEAR(after.y, view.CenterPoint().y, 2);
    t.getScollUnit(view, 3.0, ux, uy);
    // The unit asked for from outside must equal the one Draw stored, or scroll bars and picture
    // would drift apart.
    EXPECT_FLOAT_EQ(ux, t.m_scrollUnitX);
}

TEST(TableDraw, CurrentItemsAreMarkedOnTheScreenOnly)
{
    CFakeTable t;
    t.m_varFootRight.m_text = "日期";
    t.m_varFootRight.m_formula = "今天";
    t.addLines(3);
    // Row -100 with column 6 makes the right footer the current item; such negative rows stand for
    // fields outside the grid.
    t.setCurRow(-100);
    t.setCurCol(6);
    CRecordDC dc(96, 800, 1100);
    CRect client(0, 0, 800, 1100);
    t.Draw(&dc, client);
    // The colour set just before the footer's text is blue.
    auto colourBefore = [](const CRecordDC& d, const std::string& text) {
        std::string colour;
        for (const std::string& e : d.Records()) {
            if (e.rfind("SetTextColor(", 0) == 0)
                colour = e;
            if (e.rfind("TextOut(", 0) == 0 && e.find(text) != std::string::npos)
                return colour;
        }
        return std::string("none");
    };
    // The high byte of the colour is blue, so 0xFF0000 is pure blue and not red.
    EXPECT_EQ(colourBefore(dc, u8"日期：今天"), "SetTextColor(0xFF0000)");
    CRecordDC printer(254, 3000, 3000);
    printer.SetPrinting(TRUE);
    t.Draw(&printer, client);
    EXPECT_EQ(colourBefore(printer, u8"日期：今天"), "SetTextColor(0x000000)");

    // A current caption cell (from the first to the last column but one) is highlighted.
    t.setCurRow(0);
    t.setCurCol(1);
    t.Draw(&dc, client);
    EXPECT_EQ(t.getForm()->GetCell(0, 1)->m_bkColor, RGB(224, 254, 8));
    EXPECT_NE(t.getForm()->GetCell(0, 0)->m_bkColor, RGB(224, 254, 8));

    // A page summary takes its rows from the same row unit.
    t.m_pageSummary = 1;
    t.m_pageSummaryRows = 2;
    t.Draw(&dc, client);
    const CVor_Form* f = t.getForm();
    // The caption row, 3 lines, 13 empty rows to make up 16, and 2 summary rows, 19 in total. The
    // summary is added below the 16 rows and does not take their place.
    EXPECT_EQ(f->GetRowCount(), 1 + 3 + 13 + 2);
    // Row 18 is the last summary row, counted from 0.
    EXPECT_EQ(f->GetRowHeight(18), f->GetRowHeight(1));
}
