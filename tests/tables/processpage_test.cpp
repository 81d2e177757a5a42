// Pages and worksheets of the processing lists: the length and count texts, the cells of a drawn
// page, the page split of long tag columns, the worksheet fill and rendered pages.
#include "process/processtable.h"
#include "process/processxlsx.h"
#include "tableexcel.h"
#include "exportcommon.h"

#include "../model/armix_util.h"
#include "backends.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "codec.h"
#include "picturecheck.h"
#include "testsupport.h"
#include "worksheet.h"
#include "xlsxread.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bartest::addShape;
using bartest::side;

const CSteelRecordId kStraight(96, 1);
const CSteelRecordId kHooked(96, 2);

class ProcessPage : public bartest::BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        // Sides drawn across the record's extent (1500 x 300), as a library shape has them.
        CVor_ModelRecord* straight = addShape(kStraight, {side("L")}, {{"L", 1000}});
        straight->m_sides[0]->m_start.set(150, 150);
        straight->m_sides[0]->m_end.set(1350, 150);
        CVor_ModelRecord* hooked = addShape(kHooked, {side("A"), side("B", "90")}, {{"A", 1000}, {"B", 300}});
        hooked->m_sides[0]->m_start.set(150, 250);
        hooked->m_sides[0]->m_end.set(1350, 250);
        hooked->m_sides[1]->m_start.set(1350, 250);
        hooked->m_sides[1]->m_end.set(1350, 50);
    }

    // A bar of a stored length on the straight shape.
    static CVor_ProcessSteel stored(const char* number, int length, int count, float dn = 16.0f)
    {
        CVor_ProcessSteel bar;
        bar.setRecordId(kStraight);
        bar.setSteel(3, dn, 0);
        bar.setAutoLength(0);
        bar.setLength(length);
        bar.setNum(count);
        bar.setSteelId(CString(number));
        bar.setNull(0);
        return bar;
    }

    // A bar whose length runs from `from` to `to` over groups of `perGroup` bars.
    static CVor_ProcessSteel graded(int from, int to, int perGroup, int count)
    {
        CVor_ProcessSteel bar;
        bar.setRecordId(kStraight);
        bar.setSteel(3, 16.0f, 0);
        bar.setAutoLength(1);
        bar.setMultiVal(1);
        bar.setMultiGroup(perGroup);
        bar.setVarValue(CString("L"), from);
        bar.setVarValueE(CString("L"), to);
        bar.setNum(count);
        bar.setSteelId(CString("9"));
        bar.setNull(0);
        return bar;
    }

    static CVor_ProcessTableEditLine* heading(unsigned kind, const char* text)
    {
        auto* line = new CVor_ProcessTableEditLine(kind);
        line->setNull(0);
        line->setSteelNull(1);
        if (kind == VOR_PEDIT_ELEMENT)
            line->setEle(CString(text));
        else if (kind == VOR_PEDIT_STORY)
            line->setStory(CString(text));
        else if (kind == VOR_PEDIT_ELETYPE)
            line->setEleType(CString(text));
        else
            line->setProject(CString(text));
        return line;
    }

    // Project, story, element, a bar with seven tags, a bar of 1234 mm with one tag, a bar without
    // tags.
    static void fillDetail(CVor_ProcessTable& t)
    {
        t.addLine(heading(VOR_PEDIT_PROJECT, "一号楼"));
        t.addLine(heading(VOR_PEDIT_STORY, "一层"));
        t.addLine(heading(VOR_PEDIT_ELEMENT, "KL1|300x600"));
        CVor_ProcessSteel seven = stored("1", 6000, 2);
        seven.setRemark(CString("底筋"));
        for (int k = 1; k <= 7; ++k) {
            CString text;
            text.Format("原材%d", k);
            seven.AddLp(2, 0, k, text, 0);
        }
        t.Add(&seven);
        CVor_ProcessSteel one = stored("2", 1234, 3, 12.0f);
        t.Add(&one);
        CVor_ProcessSteel none = stored("3", 800, 1, 10.0f);
        t.Add(&none);
        renumber(t);
    }

    // Renumbers; the bar of line 5 then loses its tags again.
    static void renumber(CVor_ProcessTable& t)
    {
        t.regenData();
        static_cast<CVor_ProcessTableEditLine*>(t.getLines()[5])->getProcessSteel()->m_lpArray.RemoveAll();
    }

    static std::string text(const CVor_Form* f, int row, int col)
    {
        const CVor_Cell* c = f->GetCell(row, col);
        return c ? std::string(c->m_text.GetString()) : std::string("<none>");
    }

    static void draw(CVor_TableBase& t, bool printing = false)
    {
        CImageDC dc(1240, 1754);
        dc.m_bPrinting = printing ? TRUE : FALSE;
        CRect client(0, 0, 1240, 1754);
        t.Draw(&dc, client);
    }
};

} // namespace

TEST_F(ProcessPage, LengthAndCountTexts)
{
    struct Case
    {
        const char* what;
        bool multi;
        int a, b, perGroup, count;
        int lengthUnit;
        const char* length;
        const char* countText;
    };
    const Case cases[] = {
        {"graded, mm", true, 1000, 1400, 4, 2, VOR_TUNIT_MM, "1000～1400\n等差:133", "4支/组\n共2组"},
        {"graded, m", true, 1000, 1400, 4, 2, VOR_TUNIT_M, "1.00～1.40\n等差:0.13", "4支/组\n共2组"},
        {"graded, cm", true, 1000, 1400, 5, 8, VOR_TUNIT_CM, "100～140\n等差:10", "5支/组\n共8组"},
        {"graded, one group", true, 1000, 1400, 1, 3, VOR_TUNIT_MM, "1000～1400\n等差:0", "1支/组\n共3组"},
        {"stored, mm", false, 1234, 0, 0, 3, VOR_TUNIT_MM, "1234", "3"},
        {"stored, cm", false, 1234, 0, 0, 3, VOR_TUNIT_CM, "123", "3"},
        {"stored, m", false, 1234, 0, 0, 3, VOR_TUNIT_M, "1.23", "3"},
        {"no count", false, 1234, 0, 0, 0, VOR_TUNIT_MM, "1234", "0"},
        {"graded, no count", true, 1000, 1400, 5, 0, VOR_TUNIT_MM, "1000～1400\n等差:100", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_ProcessTable t;
        t.m_units[4] = c.lengthUnit;
        CVor_ProcessSteel bar = c.multi ? graded(c.a, c.b, c.perGroup, c.count) : stored("1", c.a, c.count);
        EXPECT_STREQ(t.lengthText(bar, 3, 4), c.length);
        EXPECT_STREQ(CVor_ProcessListTable::countText(bar), c.countText);
    }
    // A stored length goes through the shape column's unit to the cut-length column's.
    CVor_ProcessTable t;
    t.m_units[3] = VOR_TUNIT_CM;
    t.m_units[4] = VOR_TUNIT_CM;
    CVor_ProcessSteel bar = stored("1", 1234, 1);
    EXPECT_STREQ(t.lengthText(bar, 3, 4), "123");
    // A unit array shorter than the columns named stops the fill.
    t.m_units.SetSize(3);
    EXPECT_THROW(t.lengthText(bar, 3, 4), std::invalid_argument);
}

TEST_F(ProcessPage, DetailPageCells)
{
    CVor_ProcessTable t;
    fillDetail(t);
    t.setPageTo(1, 1);
    draw(t);
    const CVor_Form* f = t.getForm();
    const int last = f->GetColumnCount() - 1;
    ASSERT_EQ(last, 8);

    // Headings: caption, the text in column 1 merged to the last column.
    EXPECT_EQ(text(f, 1, 0), "工程名称：");
    EXPECT_EQ(text(f, 1, 1), "一号楼");
    EXPECT_EQ(f->GetCell(1, last)->getMergeCell(), f->GetCell(1, 1));
    EXPECT_EQ(text(f, 2, 0), "所在层号：");
    EXPECT_EQ(text(f, 2, 1), "一层");
    EXPECT_EQ(text(f, 3, 0), "构件编号：");
    EXPECT_EQ(text(f, 3, 1), "KL1\n300x600");
    EXPECT_EQ(f->GetCell(3, 1)->m_align, 0u);

    // The bar with seven tags: its cells and three rows of labels in one tag cell.
    auto* seven = static_cast<CVor_ProcessTableEditLine*>(t.getLines()[3]);
    EXPECT_EQ(seven->getRows(), 3);
    EXPECT_EQ(text(f, 4, 1), "1");
    EXPECT_EQ(text(f, 4, 2), Steel_SpecToTableString(3, 16.0f, 0).GetString());
    EXPECT_EQ(f->GetCell(4, 3)->m_model, seven->getProcessSteel());
    EXPECT_EQ(text(f, 4, 4), "6000");
    EXPECT_EQ(text(f, 4, 5), "2");
    EXPECT_EQ(text(f, 4, 6), "料牌 1.1\n料牌 1.2\n料牌 1.3\n料牌 1.4\n料牌 1.5\n料牌 1.6\n料牌 1.7");
    EXPECT_EQ(text(f, 4, 7), "原材1\n原材2\n原材3\n原材4\n原材5\n原材6\n原材7");
    EXPECT_EQ(text(f, 4, 8), "底筋");
    EXPECT_EQ(f->GetCell(4, 6)->m_align, 0u);
    EXPECT_EQ(f->GetCell(4, 8)->m_align, 0u);
    // The grid row of the line is three page rows tall.
    EXPECT_EQ(f->GetRowHeight(4), 3 * f->GetRowHeight(5));

    EXPECT_EQ(text(f, 5, 1), "2");
    EXPECT_EQ(text(f, 5, 4), "1234");
    EXPECT_EQ(text(f, 5, 6), "料牌 2");
    // No tags: the tag columns stay empty.
    EXPECT_EQ(text(f, 6, 1), "3");
    EXPECT_EQ(text(f, 6, 6), "");
    EXPECT_EQ(text(f, 6, 7), "");
    // The empty lines that fill the page write nothing.
    EXPECT_EQ(text(f, 7, 1), "");

    // Without the raw-material column flag the tag texts are left out.
    t.setYuancaiFlag(0);
    draw(t);
    EXPECT_EQ(text(f, 4, 7), "");
    EXPECT_EQ(text(f, 4, 6).substr(0, 8), "料牌 1.1");
}

TEST_F(ProcessPage, HeadingTextGoesToTheFirstColumnWithWidth)
{
    struct Case
    {
        std::vector<int> zeroWidths;
        int column;
    };
    const Case cases[] = {{{}, 1}, {{1}, 2}, {{1, 2}, 3}, {{1, 2, 3}, 1}};
    for (const Case& c : cases) {
        CVor_ProcessTable t;
        for (int z : c.zeroWidths)
            t.m_widths[z] = 0;
        t.addLine(heading(VOR_PEDIT_ELETYPE, "梁"));
        t.setPageTo(1, 1);
        draw(t);
        const CVor_Form* f = t.getForm();
        SCOPED_TRACE(c.column);
        EXPECT_EQ(text(f, 1, 0), "构件类型：");
        EXPECT_EQ(text(f, 1, c.column), "梁");
        EXPECT_EQ(f->GetCell(1, 8)->getMergeCell(), f->GetCell(1, c.column));
    }
}

TEST_F(ProcessPage, ColoursOnScreenOnlyAndTextHeights)
{
    CVor_ProcessTable t;
    fillDetail(t);
    t.setPageTo(1, 1);
    t.getLines()[4]->setLock(1);
    t.AddSelect(6, 1);
    t.setCurRow(5);
    t.setCurCol(4);
    draw(t);
    const CVor_Form* f = t.getForm();
    EXPECT_TRUE(f->GetCell(5, 0)->m_drawBk);
    EXPECT_EQ(f->GetCell(5, 0)->m_bkColor, COLORREF(0xCCFFCC));
    EXPECT_EQ(f->GetCell(5, 4)->m_bkColor, COLORREF(0x08FEE0));
    EXPECT_TRUE(f->GetCell(6, 2)->m_drawBk);
    EXPECT_EQ(f->GetCell(6, 2)->m_bkColor, COLORREF(0x8CFFFF));
    EXPECT_FALSE(f->GetCell(4, 2)->m_drawBk);
    const int screenHeight = f->GetCell(5, 1)->m_txtHigh;
    EXPECT_EQ(screenHeight, int(40 * t.getUnitsPer01mm()));

    draw(t, true);
    for (int r = 1; r < f->GetRowCount(); ++r)
        for (int c = 0; c < f->GetColumnCount(); ++c)
            EXPECT_FALSE(f->GetCell(r, c)->m_drawBk) << r << "," << c;
    EXPECT_EQ(f->GetCell(5, 1)->m_txtHigh, 40);
}

TEST_F(ProcessPage, SheetPageCells)
{
    CVor_ProcessTable detail;
    fillDetail(detail);
    // The same bar again in another element merges into the first bar's row.
    detail.addLine(heading(VOR_PEDIT_ELEMENT, "KL2"));
    CVor_ProcessSteel again = stored("5", 1234, 4, 12.0f);
    again.setRemark(CString("另"));
    detail.Add(&again);
    renumber(detail);
    detail.setStateFlags(4);
    std::unique_ptr<CVor_ProcessListTable> sheet(detail.toListSheet(nullptr));
    sheet->setPageTo(1, 1);
    draw(*sheet);
    const CVor_Form* f = sheet->getForm();
    // Order 1: smallest bar first: d10 800, d12 1234 (3 + 4), d16 6000, each with the number it
    // was added under.
    EXPECT_EQ(text(f, 1, 0), "3");
    EXPECT_EQ(text(f, 2, 0), "2");
    EXPECT_EQ(text(f, 3, 0), "1");
    EXPECT_EQ(text(f, 2, 1), Steel_SpecToTableString(3, 12.0f, 0).GetString());
    EXPECT_NE(f->GetCell(2, 2)->m_model, nullptr);
    EXPECT_EQ(text(f, 2, 3), "1234");
    EXPECT_EQ(text(f, 2, 4), "7");
    EXPECT_EQ(text(f, 2, 5), "8.64"); // 7 x 1.234 m
    CString weight;
    weight.Format("%.1f", 7 * 1234 * Steel_UnitWeight(3, 12.0f) / 1000.0);
    EXPECT_STREQ(f->GetCell(2, 6)->m_text, weight);
    EXPECT_EQ(text(f, 2, 7), "料牌 2\n料牌 4");
    EXPECT_EQ(text(f, 2, 9), "");
    EXPECT_EQ(text(f, 3, 7).substr(0, 8), "料牌 1.1");
    EXPECT_EQ(text(f, 3, 9), "");
    // The straight-bar block: caption and records as left-aligned texts.
    EXPECT_EQ(text(f, 4, 0), "直条钢筋合计");
    EXPECT_EQ(f->GetCell(4, 0)->m_align, 0u);
    EXPECT_EQ(text(f, 5, 0), "1");
    EXPECT_EQ(text(f, 5, 1), Steel_SpecToTableString(3, 10.0f, 0).GetString());

    // A column of width 0 is left out.
    sheet->m_widths[5] = 0;
    draw(*sheet);
    EXPECT_EQ(text(f, 2, 5), "");
    EXPECT_EQ(text(f, 2, 6), weight.GetString());
}

TEST_F(ProcessPage, PageSplitCarriesTheTagOffset)
{
    CVor_ProcessListTable sheet;
    ASSERT_EQ(sheet.setRowNum(5), 1);
    auto add = [&](int tags) {
        CVor_ProcessSteel bar = stored("1", 1000, 1);
        for (int k = 0; k < tags; ++k)
            bar.AddLp(1, k + 1, 0, CString(), 0);
        sheet.Add(&bar);
        return sheet.getLines().back();
    };
    CVor_TableBaseLine* a = add(1);  // 1 row
    CVor_TableBaseLine* b = add(20); // 7 rows: 4 on page 1, 3 on page 2
    CVor_TableBaseLine* c = add(3);  // 1 row
    CVor_TableBaseLine* d = add(36); // 12 rows: 1 on page 2, 5 on page 3, 5 on page 4, 1 on page 5
    CVor_TableBaseLine* e = add(1);
    ASSERT_EQ(b->getRows(), 7);
    ASSERT_EQ(d->getRows(), 12);
    struct Expect
    {
        CVor_TableBaseLine* line;
        int offset;
    };
    const std::vector<std::vector<Expect>> pages = {
        {{a, 0}, {b, 0}},
        {{b, 12}, {c, 0}, {d, 0}},
        {{d, 3}},
        {{d, 18}},
        {{d, 33}, {e, 0}},
        {},
    };
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const std::vector<CVor_TableBaseLine*> got = sheet.getlineOfPage(int(p) + 1);
        ASSERT_EQ(got.size(), pages[p].size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], pages[p][i].line);
            EXPECT_EQ(static_cast<CVor_ProcessTableListLine*>(got[i])->getTagOffset(), pages[p][i].offset);
        }
    }
}

TEST_F(ProcessPage, ContinuationFillsOnlyItsTagsAndDrawingStartsLinesAfresh)
{
    CVor_ProcessListTable sheet;
    ASSERT_EQ(sheet.setRowNum(5), 1);
    CVor_ProcessSteel first = stored("1", 1000, 1);
    sheet.Add(&first);
    CVor_ProcessSteel bar = stored("2", 2000, 1);
    for (int k = 1; k <= 20; ++k)
        bar.AddLp(1, k, 0, CString(), 0);
    sheet.Add(&bar);
    auto* split = static_cast<CVor_ProcessTableListLine*>(sheet.getLines()[1]);

    // The framework's paging moves the long line whole to page 2, where it starts afresh even
    // after the split of page 2 gave it an offset.
    ASSERT_EQ(sheet.getlineOfPage(2).front(), split);
    ASSERT_EQ(split->getTagOffset(), 12);
    sheet.setPageTo(2, 1);
    draw(sheet);
    const CVor_Form* f = sheet.getForm();
    EXPECT_EQ(text(f, 1, 0), "2");
    EXPECT_EQ(text(f, 1, 7).substr(0, 13), "料牌 1\n料牌 2");

    // A continuation writes its tag cells only, from its offset on.
    split->setTagOffset(12);
    sheet.getForm()->clearnAllCell();
    CImageDC dc(10, 10);
    sheet.fillTable(&dc);
    EXPECT_EQ(text(f, 1, 0), "");
    EXPECT_EQ(text(f, 1, 3), "");
    EXPECT_EQ(text(f, 1, 7), "料牌 13\n料牌 14\n料牌 15\n料牌 16\n料牌 17\n料牌 18\n料牌 19\n料牌 20");
}

TEST_F(ProcessPage, DetailWorksheet)
{
    CVor_ProcessTable t;
    fillDetail(t);
    t.addLine(new CVor_ProcessTableEditLine); // an empty line keeps its row
    CVor_ProcessSteel g = graded(1000, 1400, 5, 8);
    t.Add(&g);
    CVor_ProcessSteel lost = stored("8", 500, 1);
    lost.setRecordId(CSteelRecordId(-1, -1)); // no shape: no picture, the cells still written
    t.Add(&lost);
    renumber(t);
    t.m_units[4] = VOR_TUNIT_M;
    CVor_RecordSheet sheet;
    const int n = t.fillExcel(&sheet);
    EXPECT_TRUE(sheet.IsActive());

    const std::string spec16 = Steel_SpecToExcelString(3, 16.0f, 0).GetString();
    const std::string spec12 = Steel_SpecToExcelString(3, 12.0f, 0).GetString();
    const std::string spec10 = Steel_SpecToExcelString(3, 10.0f, 0).GetString();
    const std::map<std::string, std::string> expected = {
        {"E5", "断料\n长度\rm"},
        {"A6", "工程名称：一号楼"},
        {"A7", "所在层号：一层"},
        {"A8", "构件编号：KL1\n300x600"},
        {"B9", "1"}, {"C9", spec16}, {"E9", "6.00"}, {"F9", "2"}, {"I9", "底筋"},
        {"G9", "料牌 1.1\n料牌 1.2\n料牌 1.3"}, {"H9", "原材1\n原材2\n原材3"},
        {"G10", "料牌 1.4\n料牌 1.5\n料牌 1.6"}, {"H10", "原材4\n原材5\n原材6"},
        {"G11", "料牌 1.7"}, {"H11", "原材7"},
        {"B12", "2"}, {"C12", spec12}, {"E12", "1.23"}, {"F12", "3"}, {"I12", ""},
        {"G12", "料牌 2"}, {"H12", ""},
        {"B13", "3"}, {"C13", spec10}, {"E13", "0.80"}, {"F13", "1"}, {"I13", ""},
        // row 14: the empty line
        {"B15", "9"}, {"C15", spec16}, {"E15", "1.00～1.40\n等差:0.10"}, {"F15", "5支/组\n共8组"}, {"I15", ""},
        {"G15", "料牌 4"}, {"H15", ""},
        {"B16", "8"}, {"C16", spec16}, {"E16", "0.50"}, {"F16", "1"}, {"I16", ""},
        {"G16", "料牌 5"}, {"H16", ""},
    };
    std::map<std::string, std::string> got;
    for (const auto& v : sheet.Values())
        got[Vor_CellRef(v.first.first, v.first.second).GetString()] = v.second.GetString();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(n, 12); // rows 6 to 16 used, the counter one past

    // The pictures: 180 x 32 at cell D of their rows, +2 and +3 points; none for the bar without
    // a shape record.
    ASSERT_EQ(sheet.Pictures().size(), 4u);
    const int rows[] = {9, 12, 13, 15};
    for (int i = 0; i < 4; ++i) {
        const CVor_RecordSheet::Picture& p = sheet.Pictures()[size_t(i)];
        EXPECT_EQ(p.width, 180);
        EXPECT_EQ(p.height, 32);
        EXPECT_DOUBLE_EQ(p.left, sheet.ColumnLeft(4) + 2);
        EXPECT_DOUBLE_EQ(p.top, sheet.RowTop(rows[i]) + 3);
    }

    // Shape column in cm: its caption gets the suffix too; millimetres write no caption.
    t.m_units[3] = VOR_TUNIT_CM;
    t.m_units[4] = VOR_TUNIT_MM;
    CVor_RecordSheet second;
    t.fillExcel(&second);
    EXPECT_STREQ(second.GetValue(4 + 1, 4), "钢筋形状\n\rcm");
    EXPECT_FALSE(second.HasValue(5, 5));
}

TEST_F(ProcessPage, SheetWorksheet)
{
    CVor_ProcessTable detail;
    fillDetail(detail);
    detail.regenData();
    detail.setStateFlags(4);
    std::unique_ptr<CVor_ProcessListTable> sheetTable(detail.toListSheet(nullptr));
    ASSERT_EQ(sheetTable->getLineCount(), 3 + 5);
    CVor_RecordSheet sheet;
    EXPECT_EQ(sheetTable->fillExcel(&sheet), 9);

    const std::string spec16 = Steel_SpecToExcelString(3, 16.0f, 0).GetString();
    const std::string spec12 = Steel_SpecToExcelString(3, 12.0f, 0).GetString();
    const std::string spec10 = Steel_SpecToExcelString(3, 10.0f, 0).GetString();
    const std::map<std::string, std::string> expected = {
        {"A6", "3"}, {"B6", spec10}, {"D6", "800"}, {"E6", "1"}, {"H6", ""}, {"F6", "料牌 3"}, {"G6", ""},
        {"A7", "2"}, {"B7", spec12}, {"D7", "1234"}, {"E7", "3"}, {"H7", ""}, {"F7", "料牌 2"}, {"G7", ""},
        {"A8", "1"}, {"B8", spec16}, {"D8", "6000"}, {"E8", "2"}, {"H8", ""},
        {"F8", "料牌 1.1\n料牌 1.2\n料牌 1.3\n料牌 1.4\n料牌 1.5\n料牌 1.6\n料牌 1.7"},
        {"G8", "原材1\n原材2\n原材3\n原材4\n原材5\n原材6\n原材7"},
        // rows 9 to 13: the totals are not written
    };
    std::map<std::string, std::string> got;
    for (const auto& v : sheet.Values())
        got[Vor_CellRef(v.first.first, v.first.second).GetString()] = v.second.GetString();
    EXPECT_EQ(got, expected);
    ASSERT_EQ(sheet.Pictures().size(), 3u);
    EXPECT_EQ(sheet.Pictures()[0].width, 120);
    EXPECT_EQ(sheet.Pictures()[0].height, 32);
    EXPECT_DOUBLE_EQ(sheet.Pictures()[2].left, sheet.ColumnLeft(3) + 2);
    EXPECT_DOUBLE_EQ(sheet.Pictures()[2].top, sheet.RowTop(8) + 3);
    EXPECT_EQ(sheet.Selection(), (CVor_CellArea{8, 3, 8, 3}));

    CVor_ProcessListTable empty;
    CVor_RecordSheet blank;
    EXPECT_EQ(empty.fillExcel(&blank), 1);
    EXPECT_TRUE(blank.Values().empty());
}

TEST_F(ProcessPage, RenderedPagesMatchTheReviewedReferences)
{
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    const int W = 1240, H = 1754;
    CRect client(0, 0, W, H);
    CVor_ProcessTable t;
    t.m_varHead1.m_formula = "一号楼";
    t.m_varHead2.m_formula = "JG-001";
    fillDetail(t);
    CVor_ProcessSteel hooked = stored("4", 0, 6, 20.0f);
    hooked.setRecordId(kHooked);
    hooked.setAutoLength(1);
    hooked.setVarValue(CString("A"), 2500);
    hooked.setVarValue(CString("B"), 400);
    t.Add(&hooked);
    CVor_ProcessSteel g = graded(1000, 1400, 5, 8);
    t.Add(&g);
    t.regenData();
    t.setPageTo(1, 1);

    // The ink inside a cell, its frame left out.
    auto inkInside = [](const QImage& img, CRect rc) {
        rc.DeflateRect(6, 6);
        return korvo_test::inkBox(img, QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1)));
    };
    auto width = [](CRect rc) { return rc.Width() - 12; };
    {
        CImageDC dc(W, H);
        t.Draw(&dc, client);
        const QImage img = dc.GetImage();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/process_detail_page.png")));
        // The hooked bar's shape is drawn across its cell; the cell of the empty row holds nothing.
        const CRect shape = t.getForm()->GetCell(4, 3)->m_rect;
        EXPECT_GT(inkInside(img, shape).width(), width(shape) / 2);
        EXPECT_TRUE(inkInside(img, t.getForm()->GetCell(9, 3)->m_rect).isEmpty());
        EXPECT_TRUE(korvo_test::matchesReference(img, QStringLiteral("tables/process/detail_page.png")));
    }
    {
        std::unique_ptr<CVor_ProcessListTable> sheet(t.toListSheet(nullptr));
        sheet->setPageTo(1, 1);
        CImageDC dc(W, H);
        sheet->Draw(&dc, client);
        const QImage img = dc.GetImage();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/process_sheet_page.png")));
        const CRect shape = sheet->getForm()->GetCell(1, 2)->m_rect;
        EXPECT_GT(inkInside(img, shape).width(), width(shape) / 2);
        EXPECT_TRUE(korvo_test::matchesReference(img, QStringLiteral("tables/process/sheet_page.png")));
    }
}

TEST_F(ProcessPage, MergedSheetRowsGetTheRowsOfTheirTags)
{
    // Four equal bars in four elements after a different bar: one sheet row, the last, with four
    // tags needs two page rows.
    CVor_ProcessTable detail;
    for (int e = 1; e <= 4; ++e) {
        CString name;
        name.Format("KL%d", e);
        detail.addLine(heading(VOR_PEDIT_ELEMENT, name.GetString()));
        CVor_ProcessSteel bar = stored("1", 2000, e);
        detail.Add(&bar);
    }
    CVor_ProcessSteel other = stored("2", 2000, 1, 20.0f); // a different diameter stays apart
    detail.insertLine(0, new CVor_ProcessTableEditLine);
    static_cast<CVor_ProcessTableEditLine*>(detail.getLines()[0])->setSteel(&other);
    detail.regenData();
    detail.setStateFlags(0);
    detail.sortNo();
    std::unique_ptr<CVor_ProcessListTable> sheet(detail.toListSheet(nullptr));
    ASSERT_EQ(sheet->getLineCount(), 2);
    EXPECT_EQ(sheet->getLines()[0]->getSteel()->getDN(), 20.0f);
    auto* row = static_cast<CVor_ProcessTableListLine*>(sheet->getLines()[1]);
    EXPECT_EQ(row->getProcessSteel()->getNum(), 1 + 2 + 3 + 4);
    EXPECT_EQ(row->getProcessSteel()->getLPNum(), 4);
    EXPECT_EQ(row->getRows(), 2);
}

TEST_F(ProcessPage, OwnWorkbookDetailAndSummary)
{
    CVor_ProcessTable t;
    t.m_varHead1.m_formula = "一号楼";
    fillDetail(t);
    t.regenData();
    t.m_units[4] = VOR_TUNIT_M;
    const QString dir = korvo_test::freshDir("process_xlsx");
    const QString path = dir + QStringLiteral("/加工.xlsx");
    ASSERT_EQ(NativeWriteProcessTable(&t, Vor_FromQString(path), 0), 1);
    const xlsxtest::Book book = xlsxtest::readBook(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.sheets.size(), 2u);

    const xlsxtest::Sheet& d = book.sheets[0];
    EXPECT_EQ(d.name, "Detail");
    auto cell = [](const xlsxtest::Sheet& s, const char* ref) {
        auto it = s.cells.find(ref);
        return it == s.cells.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(cell(d, "A6"), u8"工程名称: 一号楼");
    EXPECT_EQ(cell(d, "A7"), u8"所在层号: 一层");
    EXPECT_EQ(cell(d, "A8"), u8"构件编号: KL1\n300x600");
    EXPECT_NE(std::find(d.merges.begin(), d.merges.end(), "A8:I8"), d.merges.end());
    EXPECT_EQ(cell(d, "B9"), "1");
    EXPECT_EQ(cell(d, "C9"), u8"HRB400 Φ16");
    EXPECT_EQ(cell(d, "E9"), "6.00"); // 6.000 m, one 0 dropped
    EXPECT_EQ(cell(d, "F9"), "2");
    EXPECT_EQ(cell(d, "G9"), u8"料牌 1.1\n料牌 1.2\n料牌 1.3\n料牌 1.4\n料牌 1.5\n料牌 1.6\n料牌 1.7");
    EXPECT_EQ(cell(d, "H9").substr(0, 8), u8"原材1\n");
    EXPECT_EQ(cell(d, "I9"), u8"底筋");
    EXPECT_EQ(cell(d, "E10"), "1.234");
    EXPECT_EQ(cell(d, "E11"), "0.80");
    EXPECT_EQ(cell(d, "A12"), "<none>");
    // A grade mark and a drawing for each of the three bars.
    int marks = 0, drawings = 0;
    for (const xlsxtest::Image& img : d.images) {
        marks += img.description == "Rebar grade mark" && img.col == 2;
        drawings += img.description == "Rebar detail drawing" && img.col == 3;
    }
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(drawings, 3);

    const xlsxtest::Sheet& s = book.sheets[1];
    EXPECT_EQ(s.name, "Summary");
    // The caption row leaves out the total length and weight columns.
    EXPECT_EQ(cell(s, "A5"), u8"序号");
    EXPECT_EQ(cell(s, "C5"), u8"钢筋形状\n\n(mm)");
    EXPECT_EQ(cell(s, "F5"), u8"料牌编号");
    EXPECT_EQ(cell(s, "H5"), u8"备注");
    EXPECT_EQ(cell(s, "I5"), "<none>");
    EXPECT_EQ(cell(s, "A6"), "3"); // smallest bar first, with the number it was added under
    EXPECT_EQ(cell(s, "D6"), "0.80");
    EXPECT_EQ(cell(s, "F6"), u8"料牌 3");
    EXPECT_EQ(cell(s, "A8"), "1");
    EXPECT_EQ(cell(s, "G8").substr(0, 8), u8"原材1\n");
    EXPECT_EQ(cell(s, "A9"), u8"直条钢筋合计");
    EXPECT_EQ(cell(s, "A10"), "1");
    EXPECT_EQ(cell(s, "B10"), Vor_ToUtf8(Steel_SpecToExcelString(3, 10.0f, 0))); // a text row's own text
    EXPECT_EQ(cell(s, "F10"), "0.80"); // the record's length lands under the tag caption
}

TEST_F(ProcessPage, OwnWorkbookReportsAMissingDrawing)
{
    CVor_ProcessTable t;
    CVor_ProcessSteel lost = graded(1000, 1400, 5, 8);
    lost.setRecordId(CSteelRecordId(-1, -1)); // a computed length without a shape to draw
    t.Add(&lost);
    t.regenData();
    const QString dir = korvo_test::freshDir("process_xlsx_lost");
    const QString path = dir + QStringLiteral("/lost.xlsx");
    EXPECT_EQ(NativeWriteProcessTable(&t, Vor_FromQString(path), 0), 0);
    const xlsxtest::Book book = xlsxtest::readBook(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheets[0].cells.at("D6"), u8"大样图生成失败");
    EXPECT_EQ(NativeWriteProcessTable(nullptr, Vor_FromQString(path), 0), 0);
    EXPECT_EQ(NativeWriteProcessTable(&t, CString(), 0), 0);
}

TEST_F(ProcessPage, SheetWorksheetCaptionsMatchItsColumns)
{
    CVor_ProcessTable detail;
    fillDetail(detail);
    detail.regenData();
    std::unique_ptr<CVor_ProcessListTable> sheet(detail.toListSheet(nullptr));
    const QString dir = korvo_test::freshDir("process_sheet_excel");
    const QString path = dir + QStringLiteral("/sheet.xlsx");
    const CVor_FileOpener old = Vor_SetExportOpener([](const QString&) { return true; });
    ASSERT_EQ(Vor_ExportTableExcel(sheet.get(), Vor_FromQString(path)), 1);
    Vor_SetExportOpener(old);
    const xlsxtest::Book book = xlsxtest::readBook(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(book.ok);
    const xlsxtest::Sheet& s = book.sheets[0];
    // The tag labels, tag texts and remarks sit under their own captions.
    EXPECT_EQ(s.cells.at("E5"), u8"总\n根数");
    EXPECT_EQ(s.cells.at("F5"), u8"料牌编号");
    EXPECT_EQ(s.cells.at("G5"), u8"原材");
    EXPECT_EQ(s.cells.at("H5"), u8"备注");
    EXPECT_EQ(s.cells.at("F8").substr(0, 10), u8"料牌 1.1");
    EXPECT_EQ(s.cells.count("I5"), 0u);
}

TEST_F(ProcessPage, OwnWorkbookStoredLengthsInTheShapeColumnsUnit)
{
    // A typed length is kept in mm: with both length columns in cm it shows in cm, not ten times
    // larger.
    CVor_ProcessTable t;
    CVor_ProcessSteel bar = stored("1", 1234, 2);
    t.Add(&bar);
    t.regenData();
    t.m_units[3] = VOR_TUNIT_CM;
    t.m_units[4] = VOR_TUNIT_CM;
    const QString path = korvo_test::freshDir("process_xlsx_cm") + QStringLiteral("/cm.xlsx");
    ASSERT_EQ(NativeWriteProcessTable(&t, Vor_FromQString(path), 0), 1);
    const xlsxtest::Book book = xlsxtest::readBook(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.sheets[0].cells.at("E6"), "123.4");
    EXPECT_EQ(book.sheets[1].cells.at("D6"), "123.4");
}
