// The quantity list on pages and worksheets, its imports of bar lists (files and folders), its
// sorted list and its check; and the bar list's conversion into quantity lines.
#include "quantity/sltable.h"

#include "backends.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "promptrecorder.h"
#include "setuptable.h"
#include "side.h"
#include "sorttabrix.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "tabletest_util.h"
#include "testsupport.h"
#include "worksheet.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A straight shape whose length is its variable L.
CSteelRecordId lengthShape()
{
    // The shape goes into the program-wide model array, so it is added only on the first call and
    // found by its id on later ones, whichever test comes first.
    const CSteelRecordId id(97, 811);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        auto* sd = new CVor_Side;
        sd->m_start.set(0, 100);
        sd->m_end.set(100, 100);
        sd->m_type = VOR_CURVE_LINE;
        sd->m_lengthFormula = "L";
        sd->m_angleFormula = "180";
        r->m_sides.Add(sd);
        r->AddVar(CString("L"), 2, CString(), 100, 20, 40, 0, 0, 0);
        CVor_Variable* var = r->getVar(CString("L"));
        // Start and end value are equal, so the shape by itself describes bars of one length.
        // gradedBar gives the two values apart.
        var->m_value = var->m_valueE = 1000;
        // The id must be set before the record joins the array, as the search above goes by it.
        r->m_id = id;
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// Makes a bar of grade 3 whose length is typed in.
CVor_Armix typedBar(const char* number, int length, int count, float dn = 16.0f)
{
    CVor_Armix b;
    b.setRecordId(lengthShape());
    b.setSteel(3, dn, 0);
    // With the automatic length off, the given length stands instead of the 1000 that the shape's
    // variable L would give.
    b.setAutoLength(0);
    b.setLength(length);
    b.setNum(count);
    b.setSteelId(CString(number));
    return b;
}

CVor_Steel* asSteel(const CVor_Armix& a)
{
    // One static object serves every call, so the pointer shows the latest bar only. Use it before
    // the next call, as the callers do by passing it straight to Add.
    static CVor_Steel s;
    s.set(&a);
    return &s;
}

// 5 bars a group from 1000 to 1400 mm, in `groups` groups.
CVor_Armix gradedBar(const char* number, int groups)
{
    CVor_Armix b;
    b.setRecordId(lengthShape());
    b.setSteel(3, 12.0f, 0);
    // With several values on, L runs from its start value to its end value within a group: five
    // bars from 1000 to 1400 mm are (1400 - 1000) / 4 = 100 mm apart.
    b.setMultiVal(1);
    b.setMultiGroup(5);
    b.setVarValue(CString("L"), 1000.0);
    b.setVarValueE(CString("L"), 1400.0);
    b.setAutoLength(1);
    // For such a bar the count means groups and not bars: 8 groups of 5 are 40 bars.
    b.setNum(groups);
    b.setSteelId(CString(number));
    return b;
}

// Builds a quantity list from the top down. The order of the calls matters: a bar belongs to the
// nearest element line above it and is multiplied by that line's count, or by 1 when there is
// none.
class SLBuilder
{
public:
    SLBuilder()
    {
        t.clearnAllLineOnly();
        // The page total is off unless a test asks for it, so no extra row follows the lines.
        t.m_pageSummary = 0;
    }
    CVor_SLTableLine* type(const char* text)
    {
        auto* l = new CVor_SLTableLine(VOR_SL_ELETYPE);
        l->setEleType(CString(text));
        l->setNull(0);
        t.addLine(l);
        return l;
    }
    CVor_SLTableLine* element(const char* name, int n)
    {
        auto* l = new CVor_SLTableLine(VOR_SL_ELEMENT);
        l->setElement(CString(name));
        l->setEleNum(n);
        l->setNull(0);
        t.addLine(l);
        return l;
    }
    CVor_SLTableLine* bar(const CVor_Armix& b, const char* loc = "")
    {
        auto* l = new CVor_SLTableLine(VOR_SL_STEEL);
        // Callers often pass a temporary bar, so its address is good only until this method
        // returns.
        l->setSteel(&b);
        l->setLocString(CString(loc));
        l->setNull(0);
        t.addLine(l);
        return l;
    }
    void empty()
    {
        // A bar line left blank: it still takes up a row in the list and on the worksheet.
        auto* l = new CVor_SLTableLine(VOR_SL_STEEL);
        l->setNull(1);
        t.addLine(l);
    }
    CVor_SLTable t;
};

void drawPage(CVor_TableBase& t, int page)
{
    // The recorded drawing itself is dropped. What the tests read through cell() is the form that
    // Draw fills, so a page must be drawn before its cells are checked, and drawing another page
    // replaces them.
    CRecordDC dc(96, 900, 1200);
    dc.SetPrinting(TRUE);
    CRect client(0, 0, 900, 1200);
    t.setPageTo(page, 1);
    t.Draw(&dc, client);
}

std::string cell(const CVor_TableBase& t, int row, int col)
{
    const CVor_Cell* c = t.getForm()->GetCell(row, col);
    return c ? std::string(c->m_text.GetString()) : std::string("<none>");
}

std::string sheetAt(const CVor_RecordSheet& s, const char* ref)
{
    int r = 0, c = 0;
    Vor_ParseCellRef(ref, r, c);
    return s.GetValue(r, c).GetString();
}

// Lengths are compared as text with two decimals and weights, through f3, with three, just as the
// page prints them.
std::string f2(double v)
{
    CString s;
    s.Format("%.2f", v);
    return s.GetString();
}

std::string f3(double v)
{
    CString s;
    s.Format("%.3f", v);
    return s.GetString();
}

TEST(QuantityPage, GradedBarUnderAnElementOfTwo)
{
    SLBuilder b;
    b.type("梁");
    // The bar sign parts the two names, which the page and the worksheet show on lines of their
    // own.
    b.element("KL1|KL2", 2);
    b.bar(gradedBar("3", 8), "A轴");
    b.bar(typedBar("4", 2500, 3));
    drawPage(b.t, 1);
    EXPECT_EQ(cell(b.t, 1, 0), "构件类型：");
    EXPECT_EQ(cell(b.t, 1, 1), "梁");
    EXPECT_EQ(cell(b.t, 2, 0), "构件编号：");
    EXPECT_EQ(cell(b.t, 2, 1), "KL1\nKL2");
    EXPECT_EQ(cell(b.t, 2, 5), "2件");
    EXPECT_EQ(cell(b.t, 3, 0), "A轴");
    EXPECT_EQ(cell(b.t, 3, 4), "1000～1400\n等差:100");
    EXPECT_EQ(cell(b.t, 3, 5), "5支/组\n共8组");
    EXPECT_EQ(cell(b.t, 3, 6), "5支/组\n共16组");
    // (1000 + 1400) / 2 x 5 x 8 x 2 mm in metres
    const double graded = 1200.0 * 5 * 8 * 2 / 1000.0;
    EXPECT_EQ(cell(b.t, 3, 7), f2(graded));
    // The unit weight goes through float before the product, so that the third decimal rounds as
    // on the page; plain double arithmetic could differ there.
    EXPECT_EQ(cell(b.t, 3, 8), f3(double(float(Steel_UnitWeight(3, 12.0f))) * graded));
    EXPECT_EQ(cell(b.t, 4, 4), "2500");
    // Three bars in each of two elements make 6, and 6 x 2.5 m make 15.00 m.
    EXPECT_EQ(cell(b.t, 4, 6), "6");
    EXPECT_EQ(cell(b.t, 4, 7), "15.00");

    // The workbook shows the same total length for the graded bar as the page.
    CVor_RecordSheet sheet;
    // The result is one more than the number of lines, here 4 + 1; an empty list gives 1.
    EXPECT_EQ(b.t.fillExcel(&sheet), b.t.getLineCount() + 1);
    // The first line of the list lands in row 6 of the sheet. Caption and value share one cell
    // here, while the page keeps them in two.
    EXPECT_EQ(sheetAt(sheet, "A6"), "构件类型：梁");
    EXPECT_EQ(sheetAt(sheet, "A7"), "构件编号：KL1\nKL2");
    EXPECT_EQ(sheetAt(sheet, "E7"), "件数：2件");
    EXPECT_EQ(sheetAt(sheet, "G8"), "5支/组\n共16组");
    EXPECT_EQ(sheetAt(sheet, "H8"), cell(b.t, 3, 7));
    EXPECT_EQ(sheetAt(sheet, "I8"), cell(b.t, 3, 8));
    EXPECT_EQ(sheetAt(sheet, "H9"), "15.00");
    // One picture for each of the two bar lines; the type and element lines add none.
    EXPECT_EQ(sheet.Pictures().size(), 2u);

    // The page as printed, to look at.
    CImageDC image(827, 1169, 100.0);
    image.m_bPrinting = TRUE;
    // The mode comes before the extents, as in Windows drawing the fixed mapping modes ignore
    // them. With 254 units to 100 pixels at 100 pixels an inch, a unit is 0.1 mm, so the A4 page
    // of 2100 x 2970 units needs 2100 x 100 / 254, about 827 pixels, across.
    image.SetMapMode(MM_ANISOTROPIC);
    image.SetWindowExt(254, 254);
    image.SetViewportExt(100, 100);
    CRect page(0, 0, 2100, 2970);
    b.t.Draw(&image, page);
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    EXPECT_TRUE(image.GetImage().save(dir + QStringLiteral("/quantity-list.png")));
}

TEST(QuantityPage, ElementCountFromAnEarlierPageAndThePageTotal)
{
    SLBuilder b;
    b.t.m_pageSummary = 1;
    b.bar(typedBar("0", 1000, 2)); // above every element line: 1 element
    b.element("KL1", 3);
    // Asked for after the page total is switched on. Two bars more than the page has rows make
    // sure that the list runs on to a second page.
    const int perPage = b.t.pageRowNum();
    for (int i = 0; i < perPage + 2; ++i)
        b.bar(typedBar("1", 1000, 1));
    drawPage(b.t, 1);
    // Row 1 stands above the element line and counts 2 x 1. Row 2 is the element itself, and the
    // bar in row 3 counts 1 x 3.
    EXPECT_EQ(cell(b.t, 1, 6), "2");
    EXPECT_EQ(cell(b.t, 3, 6), "3");
    drawPage(b.t, 2);
    // The second page begins with bars of the element of count 3 from the page before.
    ASSERT_GE(b.t.getPageLines().size(), 1u);
    EXPECT_EQ(cell(b.t, 1, 6), "3");
    const int lines = int(b.t.getPageLines().size());
    int bars = 0;
    // Only filled bar lines are counted, as blank ones would add nothing to the total.
    for (CVor_TableBaseLine* l : b.t.getPageLines())
        bars += (!l->isNull() && l->isSteelLine()) ? 1 : 0;
    ASSERT_GE(bars, 2);
    // Lines start at row 1 of the form, so the total stands in the row right after the last line.
    const int sumRow = lines + 1;
    EXPECT_EQ(cell(b.t, sumRow, 0), "本页汇总");
    // The bars on this page are each 1 m long and stand three times, so the total is 3 m for each
    // bar line.
    EXPECT_EQ(cell(b.t, sumRow, 7), f2(3.0 * bars));
    CString w;
    w.Format("%.3f", double(float(Steel_UnitWeight(3, 16.0f))) * 3.0 * bars);
    EXPECT_EQ(cell(b.t, sumRow, 8), w.GetString());
    EXPECT_EQ(b.t.getForm()->GetCell(sumRow, 0)->m_bkColor, COLORREF(0xE3E3E3));
}

TEST(QuantityPage, RemarkHeightsStayVisible)
{
    // The more lines a remark has, the smaller its text: 36 for up to two lines, 29 for three and
    // 8 for six. At eight and nine lines it stops at 1, so the height never reaches zero, where
    // the text would vanish.
    struct Case
    {
        const char* remark;
        int height; // 0.1 mm at scale 1
    } cases[] = {{"", 36}, {"a\r\nb", 36}, {"a\r\nb\r\nc", 29}, {"1\r\n2\r\n3\r\n4\r\n5\r\n6", 8}, {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", 1},
                 {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9", 1}};
    for (const Case& c : cases) {
        SLBuilder b;
        CVor_Armix bar = typedBar("1", 1000, 1);
        bar.setRemark(CString(c.remark));
        b.bar(bar);
        drawPage(b.t, 1);
        EXPECT_EQ(b.t.getForm()->GetCell(1, 9)->getTxtHigh(), c.height) << c.remark;
    }
}

TEST(QuantityWorkbook, CaptionsByUnitAndBlankRowsForEmptyLines)
{
    SLBuilder b;
    // The units belong to columns and must be set before the sheet is filled, since they change
    // both the captions and the numbers beneath them.
    b.t.m_units[8] = VOR_TUNIT_T;
    b.t.m_units[7] = VOR_TUNIT_CM;
    b.t.m_units[4] = VOR_TUNIT_M;
    b.bar(typedBar("1", 2000, 2));
    b.empty();
    b.bar(typedBar("2", 1000, 1));
    CVor_RecordSheet sheet;
    // Three lines and one more: the blank line counts as well.
    EXPECT_EQ(b.t.fillExcel(&sheet), 4);
    EXPECT_EQ(sheetAt(sheet, "I5"), std::string(b.t.m_captions[8].GetString()) + "\rt");
    EXPECT_EQ(sheetAt(sheet, "H5"), std::string(b.t.m_captions[7].GetString()) + "\rcm");
    EXPECT_EQ(sheetAt(sheet, "E5"), std::string(b.t.m_captions[4].GetString()) + "\rm");
    // Row and column count from 1 here, so this is D5, just left of the length caption in E5.
    EXPECT_FALSE(sheet.HasValue(5, 4));
    EXPECT_EQ(sheetAt(sheet, "E6"), "2.00");
    // Two bars of 2000 mm are 4000 mm, which is 400.00 in centimetres.
    EXPECT_EQ(sheetAt(sheet, "H6"), "400.00");
    // The first division turns 4000 mm into metres for the weight per metre, the second turns the
    // kilograms into tonnes.
    EXPECT_EQ(sheetAt(sheet, "I6"), f3(double(float(Steel_UnitWeight(3, 16.0f))) * 4000 / 1000.0 / 1000.0));
    // B7 belongs to the blank line. It keeps its row, so the next bar's number is found in B8 and
    // not here.
    EXPECT_FALSE(sheet.HasValue(7, 2));
    EXPECT_EQ(sheetAt(sheet, "B8"), "2");
    SLBuilder none;
    CVor_RecordSheet empty;
    EXPECT_EQ(none.t.fillExcel(&empty), 1);
}

TEST(QuantitySorted, CountsAndRemarksFromTheHeadings)
{
    SLBuilder empty;
    empty.t.m_varHead1.m_formula = "Tower";
    empty.t.m_units[7] = VOR_TUNIT_CM;
    // Given no table, SortSteel makes one, which the caller must delete. Given one, as further
    // down, it fills that table and returns it.
    CVor_SortTabrix* s = empty.t.SortSteel(nullptr);
    EXPECT_EQ(s->getLineCount(), 0);
    EXPECT_STREQ(s->m_varHead1.m_formula.GetString(), "Tower");
    // Headings and units carry over even without lines. The unit of column 7 arrives in column 5,
    // as the sorted list numbers its columns differently.
    EXPECT_EQ(s->m_units[5], VOR_TUNIT_CM);
    delete s;

    SLBuilder b;
    b.t.getSortRules().m_guibing = 0;
    b.t.getSortRules().m_sortDN = 1;
    b.t.getSortRules().m_sortLen = 2;
    b.bar(typedBar("0", 900, 4, 10.0f));
    b.type("类型");
    b.element("构件", 3);
    b.bar(typedBar("1", 1000, 2, 12.0f));
    CVor_SortTabrix sorted;
    EXPECT_EQ(b.t.SortSteel(&sorted), &sorted);
    ASSERT_GE(sorted.getLineCount(), 2);
    const CVor_Armix* first = sorted.getLines()[0]->getSteel();
    const CVor_Armix* second = sorted.getLines()[1]->getSteel();
    // The bar above the headings counts once, 4 x 1, and with neither type nor element its remark
    // is only the dash and the count. The other one counts 2 x 3 = 6 and names both headings.
    EXPECT_EQ(first->getNum(), 4);
    EXPECT_STREQ(first->getRemark().GetString(), "-(1件)");
    EXPECT_EQ(second->getNum(), 6);
    EXPECT_STREQ(second->getRemark().GetString(), "类型-构件(3件)");
}

TEST(BarListToQuantity, ElementLinesAndMergingWithinAMember)
{
    CVor_SetupTable list;
    list.clearnAllLineOnly();
    // Bars that stand before the first element line get a nameless one with this count, which
    // shows below as "E:*4".
    list.m_defaultEleNum = 4;
    auto element = [&](const char* name, int n) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setElement(CString(name));
        l->setEleNum(n);
        l->setNull(0);
        list.addLine(l);
    };
    auto bar = [&](const char* number, int length, int count) {
        list.Add(asSteel(typedBar(number, length, count)))->setNull(0);
    };
    bar("0", 500, 1);
    element("KL1", 2);
    bar("1", 2500, 1);
    bar("2", 2500, 2);
    element("KL2", 3);
    bar("3", 2500, 5);
    // The same list is converted twice, so the conversion must leave it as it was. With merging,
    // the bars "1" and "2" of KL1, alike but for the number, become one of 1 + 2 = 3 under the
    // first number. Bar "3" is just as long but belongs to KL2 and stays apart.
    for (int merge : {0, 1}) {
        std::vector<CVor_TableBaseLine*> lines = list.transformSL(merge);
        std::vector<std::string> got;
        long long total = 0; // bars over all elements
        int n = 1;
        for (CVor_TableBaseLine* base : lines) {
            auto* l = dynamic_cast<CVor_SLTableLine*>(base);
            ASSERT_NE(l, nullptr);
            EXPECT_FALSE(l->isNull());
            if (l->isElementLine()) {
                // An element line sets the count for the bars that follow, until the next one.
                n = l->getEleNum();
                got.push_back("E:" + std::string(l->getElement().GetString()) + "*" + std::to_string(n));
            } else {
                got.push_back(std::string(l->getBar()->getSteelId().GetString()) + ":" +
                              std::to_string(l->getBar()->getNum()));
                total += (long long)n * l->getBar()->getNum();
            }
        }
        if (merge)
            EXPECT_EQ(got, (std::vector<std::string>{"E:*4", "0:1", "E:KL1*2", "1:3", "E:KL2*3", "3:5"}));
        else
            EXPECT_EQ(got, (std::vector<std::string>{"E:*4", "0:1", "E:KL1*2", "1:1", "2:2", "E:KL2*3", "3:5"}));
        // 4 x 1 + 2 x 3 + 3 x 5 = 25 bars, with or without merging.
        EXPECT_EQ(total, 4 + 2 * 3 + 3 * 5) << "merging keeps the bars of every member";
        // The lines returned belong to the caller, who must delete them after each conversion.
        for (CVor_TableBaseLine* l : lines)
            delete l;
    }
}

// The recorder is a member, so it is in place for the whole of each test and collects the prompts
// that an import raises.
class QuantityImport : public ::testing::Test
{
protected:
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& p : m_prompts.prompts())
            out.push_back(p.text.GetString());
        return out;
    }
    PromptRecorder m_prompts;
};

TEST_F(QuantityImport, FolderOfBarListsImportsTheFitOnesAndNamesTheOthers)
{
    const QString dir = korvo_test::freshDir("sl-import");
    const CString root = CString(dir.toUtf8().constData()) + "/";
    // Each list carries its file name as the element name, so the imported lines show where they
    // came from. A failed ASSERT in here ends only this lambda and not the test, though the test
    // still counts as failed.
    auto saveList = [&](const char* name, int shapeUnit, const char* number) {
        CVor_SetupTable list;
        list.clearnAllLineOnly();
        list.m_units[VOR_COL_SHAPE] = shapeUnit;
        auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        e->setElement(CString(name));
        e->setEleNum(2);
        e->setNull(0);
        list.addLine(e);
        list.Add(asSteel(typedBar(number, 1500, 3)))->setNull(0);
        ASSERT_EQ(list.SaveFile(root + name), 1);
    };
    saveList("a.pld", VOR_TUNIT_MM, "A1");
    // The folder must exist before the list is saved into it. It also shows that the import looks
    // into subfolders, since a message about sub/b.pld is expected.
    QDir(dir).mkpath(QStringLiteral("sub"));
    saveList("sub/b.pld", VOR_TUNIT_M, "B1");
    tabletest::writeFile(root + "c.pld", "not a bar list");
    // The name only contains ".pld" and doesn't end in it, so the file is neither read nor named
    // in a message.
    tabletest::writeFile(root + "d.pld.bak", "x");

    SLBuilder b;
    b.element("kept", 1);
    b.t.importSetUp(CString(dir.toUtf8().constData()));
    // An element line and a bar from a.pld, and the line that was there before, which ends up
    // below the imported ones.
    ASSERT_EQ(b.t.getLineCount(), 3);
    const auto* first = dynamic_cast<const CVor_SLTableLine*>(b.t.getLines()[0]);
    EXPECT_STREQ(first->getElement().GetString(), "a.pld");
    EXPECT_STREQ(dynamic_cast<const CVor_SLTableLine*>(b.t.getLines()[1])->getBar()->getSteelId().GetString(), "A1");
    EXPECT_STREQ(dynamic_cast<const CVor_SLTableLine*>(b.t.getLines()[2])->getElement().GetString(), "kept");
    // The unreadable file and the one of another shape unit are each named once.
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? std::string() : shown[0]);
    int named = 0;
    for (const std::string& text : shown) {
        // Each find gives true or false, which adds 1 or 0. The second file counts only if its
        // message also gives the shape unit as the reason.
        named += text.find("c.pld") != std::string::npos;
        named += text.find("sub/b.pld") != std::string::npos && text.find("形状单位不一致") != std::string::npos;
    }
    EXPECT_EQ(named, 2);
}

TEST_F(QuantityImport, LaterFilesGoAboveEarlierOnes)
{
    const QString dir = korvo_test::freshDir("sl-order");
    const CString root = CString(dir.toUtf8().constData()) + "/";
    CStringArray paths;
    for (const char* name : {"one.pld", "two.pld"}) {
        CVor_SetupTable list;
        list.clearnAllLineOnly();
        // The bar number is the file name, so the order of the numbers shows the order of the
        // files.
        list.Add(asSteel(typedBar(name, 1000, 1)))->setNull(0);
        ASSERT_EQ(list.SaveFile(root + name), 1);
        paths.Add(root + name);
    }
    SLBuilder b;
    // Each file goes in at the top of the list: first one.pld, then two.pld above it.
    b.t.importSetUpArray(paths);
    std::vector<std::string> numbers;
    for (CVor_TableBaseLine* l : b.t.getLines())
        if (l->isSteelLine())
            numbers.push_back(l->getSteel()->getSteelId().GetString());
    EXPECT_EQ(numbers, (std::vector<std::string>{"two.pld", "one.pld"}));
    EXPECT_TRUE(messages().empty());
}

TEST(QuantityCheck, ReportsIncompleteAndConflictingBarsWithEscapedNumbers)
{
    SLBuilder b;
    b.bar(typedBar("<b>1</b>", 1000, 1, 16.0f));
    b.bar(typedBar("<b>1</b>", 1000, 1, 20.0f)); // same number, another bar
    b.bar(typedBar("", 1000, 1));                // no number
    b.bar(typedBar("7", 1200, 1));
    // Apart from their lengths the two bars are alike, so any report on them must be about the
    // length.
    CVor_Armix eight = typedBar("8", 1000, 1, 22.0f), nine = typedBar("9", 1000, 1, 22.0f);
    eight.m_length = 1000.05f; // the same bar within 0.1 mm, yet 1000 and 999 whole millimetres
    nine.m_length = 999.98f;
    b.bar(eight);
    b.bar(nine);
    CVor_Armix notProcessed = typedBar("<b>1</b>", 1000, 1, 25.0f);
    // This bar has the number of the first two and yet another diameter. Marked as not processed,
    // it is left out; otherwise it would add a conflict to the three entries expected.
    notProcessed.setProcess(0);
    b.bar(notProcessed);
    b.element("KL", 1);
    CString html;
    // 0 means that something was reported, 1 that the list passed, as for the clean list below.
    EXPECT_EQ(b.t.CheckData(html), 0);
    const std::string report = html.GetString();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the report begins with the tag.
    EXPECT_EQ(report.rfind("<UL>", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 5), "</UL>");
    EXPECT_EQ(report.find("<b>1</b>"), std::string::npos) << "numbers are escaped";
    // The later line is named first: row 2 is set against row 1, where the number was met before.
    EXPECT_NE(report.find("两根<b>&lt;b&gt;1&lt;/b&gt;号钢筋</b>中<I>（第1页/第2行 与 第1页/第1行）</I>， 编号相同，但<b>钢筋</b>不同！"),
              std::string::npos);
    EXPECT_NE(report.find("<LI>第1页 第3行  第  号钢筋信息不完整——【钢筋编号】错误！"), std::string::npos);
    // 1000.05 and 999.98 are only 0.07 mm apart, but cut to whole millimetres they are 1000 and
    // 999, and so the pair is reported as different in length.
    EXPECT_NE(report.find("<LI>第1页/第6行 <b>第9号钢筋</b>与第1页 第5行 <b>第8号钢筋</b>， 钢筋规格与形状相同，但<b>长度不同</b>！"),
              std::string::npos);
    size_t count = 0;
    // Moving on by one after each hit keeps the search from finding the same entry again.
    for (size_t at = 0; (at = report.find("<LI>", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 3u) << report;

    SLBuilder clean;
    clean.bar(typedBar("1", 1000, 1));
    clean.bar(typedBar("2", 1200, 1));
    CString ok;
    EXPECT_EQ(clean.t.CheckData(ok), 1);
    // A list without faults still gives the outer tags, so the report is never an empty text here.
    EXPECT_STREQ(ok.GetString(), "<UL></UL>");
}

} // namespace
