// The cutting plan and purchase tables: what their pages show cell by cell.
#include "jinhuotable.h"
#include "youhuatable.h"

#include "backends.h"
#include "steelspec.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cell(const CVor_TableBase& t, int row, int col)
{
    const CVor_Cell* c = t.getForm()->GetCell(row, col);
    return c ? std::string(c->m_text.GetString()) : std::string("<none>");
}

// Drawing is what fills the form with the page's texts, so this must run before cell() reads
// anything. The page is chosen first because Draw shows the current one.
void drawPage(CVor_TableBase& t, int page, bool printing = true)
{
    CRecordDC dc(96, 900, 1200);
    dc.SetPrinting(printing ? TRUE : FALSE);
    CRect client(0, 0, 900, 1200);
    t.setPageTo(page, 1);
    t.Draw(&dc, client);
}

// Builds one cutting pattern: a stock bar with its length in mm, how many such bars are cut this
// way, and the pieces taken from each bar. Grade 3 and diameter 20 are the same for every pattern.
CVor_OptimizeCombine pattern(int stockLength, int bars, std::initializer_list<CVor_OptimizeUnit> pieces)
{
    CVor_OptimizeCombine c;
    c.m_stock.m_length = stockLength;
    c.m_stock.m_grade = 3;
    c.m_stock.m_diameter = 20.0f;
    c.m_multiplier = bars;
    for (const CVor_OptimizeUnit& p : pieces)
        c.m_units.push_back(p);
    return c;
}

CStringArray texts(std::initializer_list<const char*> list)
{
    CStringArray a;
    for (const char* s : list)
        a.Add(s);
    return a;
}

TEST(CuttingTable, PatternRowsShowStockPiecesAndLeftOver)
{
    CVor_YouhuaDuanLiaoTable t;
    // 5 pieces of 2330 mm use 11650 mm of 12000, shown in metres as 11.65 used and 0.35 left over
    // on each of 4 bars.
    t.Add(pattern(12000, 4, {CVor_OptimizeUnit(2330, 5, 0, 5)})); // 350 mm left over per bar
    // The pieces add up to 3000 + 1000 + 800 + 700 + 600 + 500 = 6600 mm, so 2400 mm of the 9000
    // remain on each of 2 bars.
    t.Add(pattern(9000, 2, {CVor_OptimizeUnit(1500, 2, 1, 7), CVor_OptimizeUnit(1000, 1, 0, 8),
                            CVor_OptimizeUnit(800, 1, 0, 9), CVor_OptimizeUnit(700, 1, 0, 10),
                            CVor_OptimizeUnit(600, 1, 0, 11), CVor_OptimizeUnit(500, 1, 0, 12)}));
    // A list of texts stands among the patterns as a row of its own. It takes part in the row
    // order but not in the numbering.
    t.Add(texts({"合计", "x", "spec", "60", "6", "y", "56.1", "3.9", "", "z"}));
    t.Add(pattern(6000, 1, {CVor_OptimizeUnit(2000, 3, 0, 1)}));
    drawPage(t, 1);

    EXPECT_EQ(cell(t, 1, 0), "1");
    EXPECT_EQ(cell(t, 1, 1), "1");
    EXPECT_EQ(cell(t, 1, 2), Steel_SpecToTableString(3, 20.0f, 0).GetString());
    EXPECT_EQ(cell(t, 1, 3), "12");
    EXPECT_EQ(cell(t, 1, 4), "4");
    EXPECT_EQ(cell(t, 1, 6), "11.65");
    EXPECT_EQ(cell(t, 1, 7), "0.35×4");
    EXPECT_EQ(cell(t, 2, 0), "2");
    EXPECT_EQ(cell(t, 2, 3), "9");
    EXPECT_EQ(cell(t, 2, 7), "2.4×2");
    // The totals row: texts 1 and 5 are not shown; the counter runs on after it.
    EXPECT_EQ(cell(t, 3, 0), "合计");
    EXPECT_EQ(cell(t, 3, 1), "");
    EXPECT_EQ(cell(t, 3, 2), "spec");
    EXPECT_EQ(cell(t, 3, 5), "");
    EXPECT_EQ(cell(t, 3, 6), "56.1");
    EXPECT_EQ(cell(t, 3, 7), "3.9");
    EXPECT_EQ(cell(t, 4, 0), "3");

    // Pieces sit in a small grid over the pattern cell: 4 sub-cells below 5 pieces, else one each.
    const auto& grids = t.pieceGrids();
    // The totals row gets no grid, so the grid index follows the patterns and not the table rows:
    // three grids for four rows.
    ASSERT_EQ(grids.size(), 3u);
    EXPECT_EQ(grids[0]->GetColumnCount(), 4);
    EXPECT_EQ(std::string(grids[0]->GetCell(0, 0)->m_text.GetString()), "2.33×5\n(5)");
    EXPECT_EQ(std::string(grids[0]->GetCell(0, 1)->m_text.GetString()), "");
    EXPECT_EQ(grids[1]->GetColumnCount(), 6);
    // The third argument of this piece is 1 and puts the tick after its number; the pieces with 0
    // show the number alone.
    EXPECT_EQ(std::string(grids[1]->GetCell(0, 0)->m_text.GetString()), "1.5×2\n(7√)");
    EXPECT_EQ(std::string(grids[1]->GetCell(0, 5)->m_text.GetString()), "0.5×1\n(12)");
    EXPECT_EQ(grids[0]->getRect(), t.getForm()->GetCellRect(1, 5));
    EXPECT_EQ(t.fillExcel(nullptr), 1);

    // The page as printed, to look at.
    CImageDC image(827, 1169, 100.0);
    image.m_bPrinting = TRUE;
    // 254 logical units map to 100 pixels at 100 dpi, which makes a unit 0.1 mm. The 2100 by 2970
    // page then fills the 827 by 1169 image.
    image.SetMapMode(MM_ANISOTROPIC);
    image.SetWindowExt(254, 254);
    image.SetViewportExt(100, 100);
    CRect page(0, 0, 2100, 2970);
    t.Draw(&image, page);
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    EXPECT_TRUE(image.GetImage().save(dir + QStringLiteral("/cutting-table.png")));
}

TEST(CuttingTable, CounterStartsAgainOnEveryPage)
{
    CVor_YouhuaDuanLiaoTable t; // 18 rows a page
    for (int i = 0; i < 20; ++i)
        t.Add(pattern(12000, 1, {CVor_OptimizeUnit(1000, 1, 0, 1)}));
    // 20 patterns at 18 a page leave two for page 2. They are numbered 1 and 2, not 19 and 20, and
    // the row after them stays blank.
    drawPage(t, 2);
    EXPECT_EQ(cell(t, 1, 0), "1");
    EXPECT_EQ(cell(t, 2, 0), "2");
    EXPECT_EQ(cell(t, 3, 0), "");
}

TEST(PurchaseList, RowsShowTheirFirstEightTextsAndEnglishCaptions)
{
    CVor_SteelJinHuoSumaryTable t;
    EXPECT_EQ(t.getTableType(), 6u);
    t.Add(texts({"1", "C20", "123.40", "9", "15根", "304.921", "1234.50 元", "extra"}));
    // This list has six texts, fewer than the table has columns; the weight still lands in column
    // 5.
    t.Add(texts({"总重量", "", "", "", "", "304.921"}));
    drawPage(t, 1);
    EXPECT_EQ(cell(t, 1, 1), "C20");
    EXPECT_EQ(cell(t, 1, 3), "9");
    EXPECT_EQ(cell(t, 1, 6), "1234.50 元");
    EXPECT_EQ(t.getForm()->GetColumnWidth(2), 0) << "the total length stays hidden";
    EXPECT_EQ(cell(t, 2, 0), "总重量");
    EXPECT_EQ(cell(t, 2, 5), "304.921");

    t.setLanguage(0);
    // The captions follow the language as soon as it is set, without a new drawing. The title
    // formula below keeps its Chinese text in both languages.
    EXPECT_EQ(std::string(t.m_captions[4].GetString()), "原材数量");
    t.setLanguage(1);
    EXPECT_EQ(std::string(t.m_captions[4].GetString()), "Material num");
    EXPECT_EQ(std::string(t.m_captions[5].GetString()), "Total Weight");
    EXPECT_EQ(std::string(t.m_varTitle.m_formula.GetString()), "钢筋进（提）货单");
}

TEST(PurchaseList, CurrentCellIsShadedOnScreenOnly)
{
    CVor_SteelJinHuoSumaryTable t;
    t.Add(texts({"1", "C20"}));
    t.setCurRow(1);
    t.setCurCol(1);
    // The same current cell is drawn both ways, so the printing flag alone decides about the
    // shading.
    for (bool printing : {false, true}) {
        drawPage(t, 1, printing);
        const CVor_Cell* c = t.getForm()->GetCell(1, 1);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_drawBk != 0, !printing);
        // A COLORREF holds blue in its high byte: 0x8CFFFF is red 255, green 255 and blue 140, a
        // pale yellow.
        if (!printing)
            EXPECT_EQ(c->m_bkColor, COLORREF(0x8CFFFF));
    }
}

} // namespace
