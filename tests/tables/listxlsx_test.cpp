// The data rows of the exported workbooks: the shared texts (numbers in a column's unit,
// specification and grade-mark texts, spacings, tags, member units) and the sheets of the bar
// list, the quantity list and the processing list read back from the written files.
#include "listxlsx.h"
#include "xlsxrows.h"

#include "../model/armix_util.h"
#include "codec.h"
#include "pastedgraphic.h"
#include "process/processtable.h"
#include "process/processxlsx.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "testsupport.h"
#include "xlsxread.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bartest::addShape;
using bartest::side;

// The bars made by typed() and graded() carry this id, and SetUp() registers a one-sided shape
// under it, so these places must keep using the same value.
const CSteelRecordId kStraight(95, 1);

std::string utf8(const CString& s)
{
    return Vor_ToUtf8(s);
}

TEST(XlsxRowTexts, NumbersInTheColumnsUnit)
{
    // The values are already in the column's unit, so the table pins just the rounding.
    // Millimetres and kilograms become whole numbers (1249.6 gives 1250, 7.6 gives 8), centimetres
    // drop an empty decimal (12 stays 12), and metres keep at least two decimals but may show a
    // third (2.5 gives 2.50, 1.234 stays).
    struct Case
    {
        double value;
        int unit;
        const char* text;
    } cases[] = {
        {1250, VOR_TUNIT_MM, "1250"},  {1249.6, VOR_TUNIT_MM, "1250"}, {125, VOR_TUNIT_CM, "125"},
        {123.4, VOR_TUNIT_CM, "123.4"}, {12, VOR_TUNIT_CM, "12"},      {1.25, VOR_TUNIT_M, "1.25"},
        {2.5, VOR_TUNIT_M, "2.50"},    {1.234, VOR_TUNIT_M, "1.234"},  {7.6, VOR_TUNIT_KG, "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(Vor_XlsxNumber(c.value, c.unit).GetString()), c.text) << c.value << " " << c.unit;
}

TEST(XlsxRowTexts, SpecificationAndGradeMark)
{
    // Both texts are built from the same three inputs. A kind of 1 appends 环 to the specification
    // and to the mark alike, and a diameter shows its fraction just when it has one: 12.0 prints
    // as 12, 6.5 as 6.5.
    struct Case
    {
        int grade;
        float d;
        int kind;
        const char* spec;
        const char* mark;
    } cases[] = {
        {3, 12.0f, 0, u8"HRB400 Φ12", "%%C12"},
        {1, 6.5f, 0, u8"φ Φ6.5", "%%A6.5"},
        {3, 8.0f, 1, u8"HRB400 Φ8环", u8"%%C8环"},
        {34, 20.0f, 0, u8"HRBF400E Φ20", "%%b20"},
        {41, 25.0f, 0, u8"HRB500F Φ25", "%%i25"},
        {52, 14.0f, 0, u8"HTRB630 Φ14", "%%s14"},
        {56, 32.0f, 0, u8"HRB630E Φ32", "%%x32"},
        {17, 5.0f, 0, u8"φH Φ5", "%%Q5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(Vor_XlsxSpecText(c.grade, c.d, c.kind)), c.spec) << c.grade;
        EXPECT_EQ(utf8(Vor_XlsxGradeMarkText(c.grade, c.d, c.kind)), c.mark) << c.grade;
    }
    // A grade mark is the ink of its text with a margin, never the whole blank bitmap.
    const QImage mark = Vor_XlsxGradeMark(3, 12.0f, 0);
    // A null image has width and height 0 and would pass both size checks below, so it has to be
    // ruled out first.
    ASSERT_FALSE(mark.isNull());
    EXPECT_LT(mark.width(), 168);
    EXPECT_LT(mark.height(), 84);
}

TEST(XlsxRowTexts, Spacings)
{
    // Equal first and second spacings collapse into one line, different ones take a line each. The
    // third goes in brackets on its own line unless it is "0" or empty: 100, 100, 50 gives "100"
    // and then "(搭50)".
    struct Case
    {
        const char *a, *b, *c, *text;
    } cases[] = {
        {"200", "200", "0", "200"},
        {"200", "100", "400", u8"200\n100\n(搭400)"},
        {"100", "200", "", "100\n200"},
        {"100", "100", "50", u8"100\n(搭50)"},
        {"100", "200", "100", u8"100\n200\n(搭100)"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(Vor_XlsxSpacingText(c.a, c.b, c.c)), c.text) << c.a << "," << c.b << "," << c.c;
}

TEST(XlsxRowTexts, TagsFromAnIndexUpToAnother)
{
    // The second tag gets a 1 as its third argument, which comes out as the suffix in "2.1"; the
    // other tags have 0 there and show no suffix. The last tag has its own material text, so a
    // wrong end of a range would show.
    CVor_ProcessSteel bar;
    for (int i = 1; i <= 5; ++i)
        bar.AddLp(1, i, i == 2 ? 1 : 0, CString(i == 5 ? "L5" : "M"), 0);
    CString numbers, materials;
    // The end index is exclusive: 0 to 3 gives tags 1, 2 and 3, and the next call starts at 3 with
    // tag 4. Two adjoining ranges therefore neither repeat nor lose a tag, and -1 as the end means
    // up to the last tag.
    Vor_XlsxTagTexts(bar, 0, 3, numbers, materials);
    EXPECT_EQ(utf8(numbers), u8"料牌 1\n料牌 2.1\n料牌 3");
    EXPECT_EQ(std::string(materials.GetString()), "M\nM\nM");
    Vor_XlsxTagTexts(bar, 3, -1, numbers, materials);
    EXPECT_EQ(utf8(numbers), u8"料牌 4\n料牌 5");
    EXPECT_EQ(std::string(materials.GetString()), "M\nL5");
    // The start lies beyond the five tags. The strings still hold the text of the previous call,
    // so an empty result also shows that they are cleared and not merely left alone.
    Vor_XlsxTagTexts(bar, 7, -1, numbers, materials);
    EXPECT_TRUE(numbers.IsEmpty());
}

// ---- tables ----

class ListXlsx : public bartest::BarTest
{
protected:
    // The base fixture is set up before the shape is added. The shape is one horizontal line
    // labelled L with a default of 1000, a value the tests' own lengths mostly differ from, so a
    // length taken from the wrong source is noticed.
    void SetUp() override
    {
        BarTest::SetUp();
        CVor_ModelRecord* straight = addShape(kStraight, {side("L")}, {{"L", 1000}});
        straight->m_sides[0]->m_start.set(150, 150);
        straight->m_sides[0]->m_end.set(1350, 150);
        m_dir = korvo_test::freshDir("listxlsx");
    }

    // Automatic length is switched off before the length is set, so the sheets show the given
    // millimetres and not the shape's L. Grade 3 and kind 0 are fixed here, which is why the
    // expected specification texts start with HRB400.
    static void typed(CVor_Armix& b, int length, int count, float dn, const char* id)
    {
        b.setRecordId(kStraight);
        b.setSteel(3, dn, 0);
        b.setAutoLength(0);
        b.setLength(length);
        b.setNum(count);
        b.setSteelId(CString(id));
    }
    // No length is set here: with automatic length on, it follows from L running from one value to
    // the other. The number of bars in a group sets the step, (to - from) / (groups - 1), so 1000
    // to 1600 over 4 bars gives 200 mm.
    static void graded(CVor_Armix& b, int from, int to, int groups, int count)
    {
        b.setRecordId(kStraight);
        b.setSteel(3, 12.0f, 0);
        b.setMultiVal(1);
        b.setMultiGroup(groups);
        b.setVarValue(CString("L"), double(from));
        b.setVarValueE(CString("L"), double(to));
        b.setAutoLength(1);
        b.setNum(count);
        b.setSteelId(CString("G"));
    }

    QString path(const char* name) const { return m_dir + QStringLiteral("/") + QString::fromUtf8(name); }

    // Callers assert the book's ok flag before they index its sheets, since a failed read need not
    // have any.
    static xlsxtest::Book read(const QString& p) { return xlsxtest::readBook(QFile::encodeName(p).toStdString()); }

    static std::string cell(const xlsxtest::Sheet& s, const char* ref)
    {
        auto it = s.cells.find(ref);
        return it == s.cells.end() ? std::string("<none>") : it->second;
    }
    // The range is compared as text, so it has to be spelled as in the file, from top left to
    // bottom right.
    static bool merged(const xlsxtest::Sheet& s, const char* range)
    {
        return std::find(s.merges.begin(), s.merges.end(), range) != s.merges.end();
    }

    QString m_dir;
};

TEST_F(ListXlsx, BarListSheetRows)
{
    CVor_SetupTable t;
    // The table is emptied first so that the lines added below are the ones written. They land in
    // rows 6 to 13 in the order they are added, and the cell references further down depend on
    // that order.
    t.clearnAllLineOnly();
    t.m_defaultEleNum = 1;
    t.m_unitNames.Add("A");
    t.m_unitNames.Add("B");
    t.m_unitNames.Add("C");
    for (const char* loc : {"1", "2", "3", "4"})
        t.m_unitLocs.Add(loc);
    auto* unit = new CVor_SetupTableLine(VOR_LINE_UNIT);
    unit->setUnit("A", "C", 0);
    // Lines built by hand are marked as not null, because a null line gives no row, as the one
    // added at the end of this table shows.
    unit->setNull(0);
    t.addLine(unit);
    auto* element = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    element->setElement("KL1");
    element->setEleNum(2);
    element->setEleRemark("梁");
    element->setNull(0);
    t.addLine(element);
    CVor_Steel a;
    typed(a, 1250, 3, 12.0f, "1");
    a.m_jianju1 = "200";
    a.m_jianju2 = "100";
    a.m_jianju3 = "400";
    // The remark goes in with a carriage return and a line feed, while the cell is expected to
    // hold the line feed alone.
    a.setRemark("底筋\r\n二排");
    t.Add(a);
    CVor_Steel g;
    graded(g, 1000, 1600, 4, 3);
    t.Add(g);
    CVor_Steel negative;
    typed(negative, 1000, -2, 12.0f, "3");
    t.Add(negative);
    CStringArray texts;
    texts.Add("说明");
    texts.Add("x");
    t.Add(texts);
    CVor_SetupTableLine* image = t.AddImagLine(nullptr);
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    image->setPastedGraphic(CVor_PastedGraphicReference::FromBitmap(picture));
    image->setRows(2);
    image->setNull(0);
    CVor_SetupTableLine* tall = t.AddImagLine(nullptr);
    tall->setPastedGraphic(CVor_PastedGraphicReference::FromBitmap(picture));
    tall->setRows(10);
    tall->setNull(0);
    t.AddNullLineToEnd();
    t.m_units[VOR_COL_LENGTH] = VOR_TUNIT_CM;

    const QString p = path(u8"配料.xlsx");
    ASSERT_EQ(NativeWriteSetupTable(&t, Vor_FromQString(p).GetString(), 0), 1);
    const xlsxtest::Book book = read(p);
    ASSERT_TRUE(book.ok);
    std::vector<std::string> names;
    for (const xlsxtest::Sheet& s : book.sheets)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{u8"钢筋配料单", u8"规格排序", u8"用量汇总", u8"接头汇总"}));

    const xlsxtest::Sheet& s = book.sheets[0];
    EXPECT_TRUE(s.landscape);
    EXPECT_EQ(cell(s, "A6"), u8"构件单元：A ~ C (1 ~ 4); 各单元之间钢筋不同");
    EXPECT_TRUE(merged(s, "A6:K6"));
    // The element row: its member count multiplies the totals below it.
    EXPECT_EQ(cell(s, "A7"), u8"构件编号：");
    EXPECT_EQ(cell(s, "C7"), "KL1");
    EXPECT_EQ(cell(s, "F7"), u8"件数：");
    EXPECT_EQ(cell(s, "G7"), u8"2件");
    EXPECT_EQ(cell(s, "K7"), u8"梁");
    // Row heights in the file are in points, the expected numbers in pixels. At 96 pixels to the
    // inch a pixel is 0.75 point, so 26 pixels are 19.5 points.
    EXPECT_DOUBLE_EQ(s.rowHeights.at(7), 26 * 0.75);
    // A bar: 1250 mm shown in cm, three bars a member for two members.
    EXPECT_EQ(cell(s, "A8"), "1");
    EXPECT_EQ(cell(s, "B8"), u8"HRB400 Φ12");
    EXPECT_EQ(cell(s, "C8"), u8"200\n100\n(搭400)");
    EXPECT_EQ(cell(s, "D8"), "");
    EXPECT_EQ(cell(s, "F8"), "125");
    EXPECT_EQ(cell(s, "G8"), "3");
    EXPECT_EQ(cell(s, "H8"), "6");
    EXPECT_EQ(cell(s, "I8"), "7.50");                              // 6 x 1250 mm in m
    EXPECT_EQ(cell(s, "J8"), "6.660");                             // 0.888 kg/m x 7.5 m
    EXPECT_EQ(cell(s, "K8"), u8"底筋\n二排");
    EXPECT_DOUBLE_EQ(s.rowHeights.at(8), 58 * 0.75);
    // A graded bar.
    EXPECT_EQ(cell(s, "F9"), u8"100~160\n等差: 20");
    // For a graded bar the count is the number of groups. The member count multiplies the groups,
    // 3 x 2 = 6, while the 4 bars within a group stay as they are.
    EXPECT_EQ(cell(s, "G9"), u8"4支/组\n共3组");
    EXPECT_EQ(cell(s, "H9"), u8"4支/组\n共6组");
    EXPECT_EQ(cell(s, "I9"), "31.20"); // (1000 + 1600) / 2 x 4 x 3 x 2 mm
    // A negative count shows 0 per member but its product in the total, and weighs nothing.
    EXPECT_EQ(cell(s, "G10"), "0");
    EXPECT_EQ(cell(s, "H10"), "-4");
    EXPECT_EQ(cell(s, "I10"), "0.00");
    // A text row, then the two image rows.
    EXPECT_EQ(cell(s, "A11"), u8"说明");
    EXPECT_EQ(cell(s, "B11"), "x");
    EXPECT_DOUBLE_EQ(s.rowHeights.at(11), 24 * 0.75);
    EXPECT_TRUE(merged(s, "A12:K12"));
    EXPECT_DOUBLE_EQ(s.rowHeights.at(12), 152 * 0.75);
    EXPECT_DOUBLE_EQ(s.rowHeights.at(13), 328 * 0.75);
    std::vector<long> wide;
    int marks = 0, drawings = 0;
    for (const xlsxtest::Image& im : s.images) {
        if (im.description == "Wide rebar detail drawing")
            wide.push_back(im.cy / 9525);
        // The comparison adds 1 or 0. With columns counted from 0, as the format's drawing anchors
        // do, column 1 is B, beside the specification text, and column 4 is E.
        marks += im.description == "Rebar grade mark" && im.col == 1;
        drawings += im.description == "Rebar detail drawing" && im.col == 4;
    }
    // The height does not grow in step with the line's row count: 2 rows give 144 pixels and 10
    // rows give 320. The sheet rows checked above, 152 and 328, are 8 pixels higher than their
    // pictures.
    EXPECT_EQ(wide, (std::vector<long>{144, 320}));
    // Three marks and three drawings belong to the three bars, so the bar with the negative count
    // keeps its pictures although its weight and length are nil.
    EXPECT_EQ(marks, 3);
    EXPECT_EQ(drawings, 3);
    // The null line at the end gives no row; the filter ends at the last row.
    EXPECT_EQ(cell(s, "A14"), "<none>");
    EXPECT_EQ(s.autoFilter, "A5:K13");

    // The sorted list takes the bar list's units: the same bar in m there.
    t.m_units[VOR_COL_LENGTH] = VOR_TUNIT_M;
    const QString p2 = path(u8"配料m.xlsx");
    ASSERT_EQ(NativeWriteSetupTable(&t, Vor_FromQString(p2).GetString(), 0), 1);
    const xlsxtest::Book metres = read(p2);
    ASSERT_TRUE(metres.ok);
    // The same table is written again with nothing but the unit changed: 1250 mm now reads 1.25,
    // and the graded bar's step of 200 mm reads 0.20 with the two decimals of metres.
    EXPECT_EQ(cell(metres.sheets[0], "F8"), "1.25");
    EXPECT_EQ(cell(metres.sheets[0], "F9"), u8"1.00~1.60\n等差: 0.20");

    // A missing table, a null path and an empty path are each refused with 0 instead of the 1 of a
    // written file.
    EXPECT_EQ(NativeWriteSetupTable(nullptr, Vor_FromQString(p2).GetString(), 0), 0);
    EXPECT_EQ(NativeWriteSetupTable(&t, nullptr, 0), 0);
    EXPECT_EQ(NativeWriteSetupTable(&t, "", 0), 0);
}

TEST_F(ListXlsx, BarListDerivedSheets)
{
    CVor_SetupTable t;
    t.clearnAllLineOnly();
    CVor_Steel a;
    // There is no element line in this table, so the totals are the bar's own: 4 x 6000 mm is
    // 24.00 m, and at 3.85 kg/m that weighs 92.400 kg.
    typed(a, 6000, 4, 25.0f, "1");
    t.Add(a);
    CVor_Steel b;
    typed(b, 2000, 2, 12.0f, "2");
    t.Add(b);
    const QString p = path("derived.xlsx");
    ASSERT_EQ(NativeWriteSetupTable(&t, Vor_FromQString(p).GetString(), 0), 1);
    const xlsxtest::Book book = read(p);
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.sheets.size(), 4u);
    // The sorted list: one bar row per bar with its totals, a grade mark and a drawing each.
    const xlsxtest::Sheet& sorted = book.sheets[1];
    int barRows = 0;
    // The bars are looked for by their specification over a span of rows, so the test does not
    // depend on the order the sorting gives or on other rows between them.
    for (int r = 6; r < 20; ++r) {
        const std::string spec = cell(sorted, ("B" + std::to_string(r)).c_str());
        if (spec == u8"HRB400 Φ25") {
            ++barRows;
            EXPECT_EQ(cell(sorted, ("D" + std::to_string(r)).c_str()), "6000");
            EXPECT_EQ(cell(sorted, ("E" + std::to_string(r)).c_str()), "4");
            EXPECT_EQ(cell(sorted, ("F" + std::to_string(r)).c_str()), "24.00");
            EXPECT_EQ(cell(sorted, ("G" + std::to_string(r)).c_str()), "92.400");
        }
        barRows += spec == u8"HRB400 Φ12";
    }
    EXPECT_EQ(barRows, 2);
    int drawings = 0;
    for (const xlsxtest::Image& im : sorted.images)
        drawings += im.description == "Rebar detail drawing" && im.col == 2;
    EXPECT_EQ(drawings, 2);
    // The summaries: text rows as many columns wide as the summary, each with some text.
    for (int k : {2, 3}) {
        const xlsxtest::Sheet& s = book.sheets[size_t(k)];
        EXPECT_NE(cell(s, "A6"), "<none>") << s.name;
        EXPECT_DOUBLE_EQ(s.rowHeights.at(6), 24 * 0.75) << s.name;
        EXPECT_FALSE(s.autoFilter.empty()) << s.name;
    }
}

TEST_F(ListXlsx, UnitTexts)
{
    CVor_SetupTable t;
    // Three units have four boundary marks: unit number i lies between marks i and i + 1, so B,
    // the second, reads "2 ~ 3" and A to C reads "1 ~ 4".
    for (const char* n : {"A", "B", "C"})
        t.m_unitNames.Add(n);
    for (const char* loc : {"1", "2", "3", "4"})
        t.m_unitLocs.Add(loc);
    // Mode 0 gives the names, 1 the marks and 2 both. With merge a run is written "A ~ C", without
    // it the names are listed. The closing remark on equal or different bars appears for a run of
    // several units, not for a single one, and an unknown name such as X stands without marks.
    struct Case
    {
        const char *start, *end;
        int merge, same, mode;
        const char* text;
    } cases[] = {
        {"A", "C", 1, 0, 2, u8"A ~ C (1 ~ 4); 各单元之间钢筋不同"},
        {"A", "C", 0, 1, 2, u8"A, B, C (1 ~ 4); 各单元之间钢筋相同"},
        {"A", "C", 1, 0, 0, u8"A ~ C; 各单元之间钢筋不同"},
        {"A", "C", 1, 0, 1, u8"1 ~ 4; 各单元之间钢筋不同"},
        {"B", "B", 1, 0, 2, u8"B (2 ~ 3)"},
        {"B", "", 1, 0, 0, "B"},
        {"B", "", 1, 0, 1, "2 ~ 3"},
        {"X", "", 1, 0, 2, "X"},
    };
    for (const Case& c : cases) {
        CVor_SetupTableLine line(VOR_LINE_UNIT);
        line.setUnit(c.start, c.end, c.same);
        line.ex().mergeUnitNames = c.merge;
        line.ex().unitLabelStyle = c.mode;
        EXPECT_EQ(utf8(Vor_XlsxUnitText(t, line)), c.text) << c.start << "-" << c.end << " mode " << c.mode;
    }
}

TEST_F(ListXlsx, QuantityListSchedule)
{
    CVor_SLTable t;
    t.clearnAllLineOnly();
    auto* type = new CVor_SLTableLine(VOR_SL_ELETYPE);
    type->setEleType("梁");
    type->setNull(0);
    t.addLine(type);
    // This line gets no text and gives no row, so the element that follows is expected in row 7
    // and its bar in row 8.
    auto* unnamed = new CVor_SLTableLine(VOR_SL_ELETYPE);
    unnamed->setNull(0);
    t.addLine(unnamed);
    auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
    // The bar character in the name becomes a line break in the cell, and the member count is
    // appended after the second part.
    element->setElement("KL1|300x600");
    element->setEleNum(2);
    element->setNull(0);
    t.addLine(element);
    CVor_Steel a;
    typed(a, 6000, 4, 25.0f, "1");
    t.Add(&a);
    // The location belongs to the table line and not to the bar, so it is set on the line that
    // Add() has just put at the end; another line added in between would receive it instead.
    static_cast<CVor_SLTableLine*>(t.getLines().back())->setLocString("1-A轴");
    const QString p = path(u8"用量.xlsx");
    ASSERT_EQ(NativeWriteSLTable(&t, Vor_FromQString(p), 0), 1);
    const xlsxtest::Book book = read(p);
    ASSERT_TRUE(book.ok);
    std::vector<std::string> names;
    for (const xlsxtest::Sheet& s : book.sheets)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Schedule", "SteelSummary", "JointSummary", "SteelList"}));
    const xlsxtest::Sheet& s = book.sheets[0];
    EXPECT_EQ(cell(s, "A6"), u8"构件类型: 梁");
    EXPECT_TRUE(merged(s, "A6:J6"));
    // The type line without a text gives no row.
    EXPECT_EQ(cell(s, "A7"), u8"构件编号: KL1\n300x600 (2件)");
    EXPECT_EQ(cell(s, "A8"), u8"1-A轴");
    EXPECT_EQ(cell(s, "B8"), "1");
    EXPECT_EQ(cell(s, "C8"), u8"HRB400 Φ25");
    EXPECT_EQ(cell(s, "E8"), "6000");
    EXPECT_EQ(cell(s, "F8"), "4");
    // Four bars in each of 2 members make 8; 8 x 6 m is 48.00 m, and at 3.85 kg/m 184.800 kg.
    EXPECT_EQ(cell(s, "G8"), "8");
    EXPECT_EQ(cell(s, "H8"), "48.00");
    EXPECT_EQ(cell(s, "I8"), "184.800");
    EXPECT_EQ(s.autoFilter, "A5:J8");
    EXPECT_EQ(NativeWriteSLTable(nullptr, Vor_FromQString(p), 0), 0);
}

TEST_F(ListXlsx, ProcessedBarTagsOverTwoLines)
{
    CVor_ProcessTable t;
    CVor_ProcessSteel bar;
    typed(bar, 2000, 5, 16.0f, "7");
    bar.setNull(0);
    bar.setPID(7);
    for (int i = 1; i <= 5; ++i)
        bar.AddLp(1, i, 0, CString("KL"), 0);
    // Adding the same bar twice makes two neighbouring lines with one PID, which is how a bar with
    // many tags is spread over two rows.
    t.Add(&bar);
    t.Add(&bar);
    CVor_ProcessSteel other;
    typed(other, 1000, 1, 12.0f, "8");
    other.setNull(0);
    other.setPID(8);
    other.AddLp(1, 9, 0, CString("L"), 0);
    t.Add(&other);
    std::vector<CVor_TableBaseLine*> lines = t.getLinelist();
    // The lines are indexed and cast below, so the test stops here if fewer than three came out.
    ASSERT_GE(lines.size(), 3u);
    // With offset 3 the second line takes over at the fourth tag, and the first line ends just
    // before it: tags 1 to 3 above, 4 and 5 below.
    static_cast<CVor_ProcessTableListLine*>(lines[1])->setTagOffset(3);
    // An offset left by a page split on a line of another bar continues nothing.
    static_cast<CVor_ProcessTableListLine*>(lines[2])->setTagOffset(3);
    const QString p = path("tags.xlsx");
    ASSERT_EQ(NativeWriteProcessTable(&t, Vor_FromQString(p), 0), 1);
    const xlsxtest::Book book = read(p);
    ASSERT_TRUE(book.ok);
    const xlsxtest::Sheet& d = book.sheets[0];
    EXPECT_EQ(cell(d, "B6"), "7");
    EXPECT_EQ(cell(d, "G6"), u8"料牌 1\n料牌 2\n料牌 3");
    EXPECT_EQ(cell(d, "H6"), "KL\nKL\nKL");
    // The continuing row has its number and specification cells, but empty; it carries tags and
    // nothing that would repeat the bar.
    EXPECT_EQ(cell(d, "B7"), "");
    EXPECT_EQ(cell(d, "C7"), "");
    EXPECT_EQ(cell(d, "G7"), u8"料牌 4\n料牌 5");
    EXPECT_EQ(cell(d, "B8"), "8");
    // Were the offset of 3 obeyed here, the bar's single tag would be skipped and the cell would
    // be empty.
    EXPECT_EQ(cell(d, "G8"), u8"料牌 9");
    int drawings = 0;
    for (const xlsxtest::Image& im : d.images)
        drawings += im.description == "Rebar detail drawing";
    EXPECT_EQ(drawings, 2);
}

TEST_F(ListXlsx, SheetBarsTakeThePagesDesignValuesOnACopy)
{
    const CSteelRecordId anchored(95, 2);
    addShape(anchored, {side("la"), side("L", "90")}, {{"la", 300}, {"L", 1000}});
    CVor_SetupTable t;
    t.clearnAllLineOnly();
    CVor_Steel b;
    b.setRecordId(anchored);
    b.setSteel(3, 25, 0);
    b.setNum(2);
    t.Add(b);
    // This points at the bar kept in the table itself, so a change made in place while writing
    // would be seen through it at the end.
    CVor_Steel* stored = static_cast<CVor_SetupTableLine*>(t.getLines()[0])->getSteelBar();
    const int la = t.anchorageRules().getLa(3, 25, 0);
    // If both factors gave the same length, the check on the copy could not tell which of them was
    // used.
    ASSERT_NE(la, t.anchorageRules().getMaoguBeishu(3, 25, 0)) << "the case needs la and lae to differ";
    CVor_Steel copy;
    copy.set(stored);
    t.prepareSheetBar(copy);
    EXPECT_DOUBLE_EQ(copy.getVar(CString("la"))->m_value, la);
    // Writing the workbook changes none of the table's bars: a list settled as its edits leave it
    // keeps every value.
    t.settleStoredValues();
    // The value is read after the settling, which may itself change it, so that the comparison
    // covers the writing alone.
    const double before = stored->getVar(CString("la"))->m_value;
    ASSERT_EQ(NativeWriteSetupTable(&t, Vor_FromQString(path("la.xlsx")).GetString(), 0), 1);
    EXPECT_DOUBLE_EQ(stored->getVar(CString("la"))->m_value, before);
}

} // namespace
