// The summaries of a quantity list: by grade and diameter (losses, prices, classes, stirrup fee,
// totals) and by joint type (automatic splices of long bars).
#include "quantity/sltable.h"

#include "backends.h"
#include "folders.h"
#include "modelrecord.h"
#include "modeluse.h"
#include "steelgrade.h"
#include "testsupport.h"
#include "worksheet.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The record array is shared between tests, so the shape is added under id (95, 1) only when the
// lookup finds nothing. Without that check every bar built here would add another record with the
// same id.
CSteelRecordId straight()
{
    const CSteelRecordId id(95, 1);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

// The members stand in the order of the brace lists in the tests: {3, 25, 1000, 1, 1} is grade 3,
// 25 mm, 1000 mm long, one bar, coated. The last two have defaults, so a list of four values is an
// uncoated bar that is no stirrup. A new member anywhere but at the end would shift those lists.
struct Bar
{
    int grade;
    float dn;
    int length; // mm
    int count;
    int type = 0;
    int stirrup = 0;
};

// The returned line is raw heap memory; the tests pass it to addLine and never delete it
// themselves. Each bar carries the number "1", which does no harm because the summaries sum by
// specification, not by bar number.
CVor_SLTableLine* barLine(const Bar& b)
{
    CVor_Steel bar;
    bar.setRecordId(straight());
    bar.setSteel(b.grade, b.dn, b.type);
    bar.setAutoLength(0);
    bar.setLength(b.length);
    bar.setNum(b.count);
    bar.setSteelId("1");
    bar.m_kind = b.stirrup;
    auto* line = new CVor_SLTableLine;
    // The local bar ends with this function, so a test that wants to change the bar later goes
    // through the line's getBar().
    line->setSteel(&bar);
    return line;
}

// The count multiplies the bar lines below it: 3 elements with 2 bars of 6000 mm each make 36 m.
// Bars without an element line above them are counted once.
CVor_SLTableLine* element(int count)
{
    auto* line = new CVor_SLTableLine(VOR_SL_ELEMENT);
    line->setElement("KL1");
    line->setEleNum(count);
    return line;
}

// Opens a group in the summary: the bars after this line are summed under its name, up to the next
// heading of the same kind.
CVor_SLTableLine* eleType(const char* name)
{
    auto* line = new CVor_SLTableLine(VOR_SL_ELETYPE);
    line->setEleType(CString(name));
    return line;
}

// Every row as its cells joined by '|'.
std::vector<std::string> rowsOf(const CVor_TableBase& t)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* l : t.getLines()) {
        // The cast is unchecked, so only tables whose lines are CVor_TableTextLine may be passed,
        // as the two summaries are.
        auto* line = static_cast<CVor_TableTextLine*>(l);
        std::string s;
        for (int i = 0; i < line->m_texts.GetSize(); ++i) {
            // Separators are written for empty cells too, so a position in the string tells the
            // column: the cells "", "1" and "%%C20" give "|1|%%C20". A row without cells gives an
            // empty string.
            if (i)
                s += "|";
            s += line->m_texts[i].GetString();
        }
        out.push_back(s);
    }
    return out;
}

// Compares whole rows, so one cell too many or too few fails; used where the position of the row
// does not matter.
bool hasRow(const std::vector<std::string>& rows, const std::string& row)
{
    for (const std::string& r : rows)
        if (r == row)
            return true;
    return false;
}

// The format must hold exactly one floating-point conversion, since one double is passed.
std::string fmt(const char* f, double v)
{
    CString s;
    s.Format(f, v);
    return s.GetString();
}

// Each test works in a data folder of its own (its "KUCUN.xml" and rules file).
class QuantitySummary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the list is built. The folder is named after the test alone, not its fixture,
        // so a name used both here and in the derived fixture would ask for the same folder.
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
        t = std::make_unique<CVor_SLTable>();
        // The tests rely on these defaults: 2.5% loss, large diameters before small ones and
        // groups by element type.
        t->setSortRules(CVor_SortRules());
    }
    // The caller owns the new table, and its texts are copied out before it is freed. Summing also
    // changes the list: it adds price records and middle connections, which the tests read
    // afterwards.
    std::vector<std::string> summary()
    {
        std::unique_ptr<CVor_SLSumaryTable> s(t->SummarySTeel(nullptr));
        return rowsOf(*s);
    }
    std::unique_ptr<CVor_SLTable> t;
};

} // namespace

TEST_F(QuantitySummary, OneBarWithTheDefaultRules)
{
    t->addLine(element(3));
    t->addLine(barLine({3, 20, 6000, 2}));
    const double unit = Steel_UnitWeight(3, 20);
    // 3 elements x 2 bars x 6 m = 36 m. The row in the group shows the plain weight; the rows from
    // the total downwards carry the 2.5%.
    const std::string plain = fmt("%.3f", unit * 36);
    const std::string lossy = fmt("%.3f", unit * 36 * 1.025);
    // A diameter of 20 puts the whole length into the class above 12, yet the empty class keeps
    // its row with zeros. With no price found, the row gets a remark in place of an amount and the
    // total comes to 0.00.
    const std::vector<std::string> expected = {
        "其它",
        "|1|%%C20|36.00|" + plain,
        "",
        "各规格合计|(含损耗=2.5%,2.5%)",
        "|1|%%C20|36.00|" + lossy + "|原材未定价",
        "",
        "其中",
        "按钢筋直径分类||d≤12|0.00|0.000",
        "||d＞12|36.00|" + lossy,
        "",
        "总重||||" + lossy,
        "总金额||||0.00 元",
    };
    EXPECT_EQ(summary(), expected);
    // The list's raw-material records gained the unpriced specification, once.
    ASSERT_EQ(t->getPriceLib().GetSize(), 1);
    const CVor_SteelYuanCaiData* entry = t->getPriceLib().GetAt(0);
    EXPECT_EQ(entry->m_grade, 3);
    EXPECT_EQ(entry->m_length, 12);
    EXPECT_EQ(entry->m_price, 0.0f);
    // The second run has to find the record made by the first; otherwise each summary would add a
    // duplicate.
    summary();
    EXPECT_EQ(t->getPriceLib().GetSize(), 1);
    // Bars without a middle connection got their default one.
    EXPECT_EQ(t->lineAt(1)->getBar()->m_midConnects.GetSize(), 1);
}

TEST_F(QuantitySummary, LossPlaceGroupsAndOrder)
{
    t->addLine(barLine({1, 8, 1000, 1}));  // before any type: the group "其它"
    t->addLine(eleType("梁"));
    t->addLine(barLine({3, 25, 1000, 1}));
    t->addLine(barLine({3, 25, 1000, 1, 1})); // coated: a row of its own
    t->addLine(barLine({2, 25, 2000, 1}));
    CVor_SortRules& r = t->getSortRules();
    // With 0 here the item rows and diameter classes show plain weights, and the loss enters only
    // the total weight.
    r.m_lossPlace = 0;
    r.m_sortDN = 1;
    std::vector<std::string> rows = summary();
    // Named groups first, "其它" last; small to large, grades and kinds ascending within one size.
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0], "梁");
    // Only the start of the row is compared, because length and weight follow. B is grade 2 and C
    // is grade 3, so the bar added last moves to the front, and the coated bar follows the plain
    // one of its grade.
    EXPECT_EQ(rows[1].substr(0, 9), "|1|%%B25|");
    EXPECT_EQ(rows[2].substr(0, 9), "|2|%%C25|");
    EXPECT_EQ(rows[3].substr(0, 11), "|3|%%C25环|");
    EXPECT_EQ(rows[4], "其它");
    const double w8 = Steel_UnitWeight(1, 8) * 1.0;
    // Grade 3 has two bars of 1 m, one of them coated at the same unit weight; grade 2 has one bar
    // of 2 m. Both therefore count 2 m.
    const double w25 = Steel_UnitWeight(3, 25) * 2.0 + Steel_UnitWeight(2, 25) * 2.0;
    // Item rows without loss; the total with loss and the note in its remark cell.
    EXPECT_TRUE(hasRow(rows, "|1|%%A8|1.00|" + fmt("%.3f", w8) + "|原材未定价"));
    EXPECT_TRUE(hasRow(rows, "各规格合计"));
    EXPECT_TRUE(hasRow(rows, "总重||||" + fmt("%.3f", (w8 + w25) * 1.025) + "|(含损耗=2.5%,2.5%)"));
    // The diameter classes: plain and coated rows for bars.
    EXPECT_TRUE(hasRow(rows, "按钢筋直径分类||d≤12|1.00|" + fmt("%.3f", w8)));
    // The coated metre stays out of this row: 1 m of grade 3 and 2 m of grade 2 make 3.00.
    EXPECT_TRUE(hasRow(rows, "||d＞12|3.00|" + fmt("%.3f", Steel_UnitWeight(3, 25) + Steel_UnitWeight(2, 25) * 2) +
                                 "|普通钢筋"));
    EXPECT_TRUE(hasRow(rows, "|||1.00|" + fmt("%.3f", Steel_UnitWeight(3, 25)) + "|环氧树脂涂层钢筋"));

    // Large to small reverses the grades within one size too; without groups no group rows.
    r.m_sortDN = 0;
    r.m_byEleType = 0;
    rows = summary();
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "各规格合计");
    EXPECT_EQ(rows[2].substr(0, 11), "|1|%%C25环|");
    EXPECT_EQ(rows[3].substr(0, 9), "|2|%%C25|");
    EXPECT_EQ(rows[4].substr(0, 9), "|3|%%B25|");
}

TEST_F(QuantitySummary, GradeRowsByThreshold)
{
    CVor_SortRules& r = t->getSortRules();
    r.m_byGrade = 1;
    // Losses are off so that the weights can be compared directly with the thresholds.
    r.m_lossBar = r.m_lossCoil = 0;
    r.m_byEleType = 0;
    // About 0.05 kg each: HRB335 shows (threshold 0.0001), HRB500 does not (0.1).
    auto lengthFor = [](int grade, float d) { return int(50.0 / Steel_UnitWeight(grade, d)); };
    t->addLine(barLine({2, 6, lengthFor(2, 6), 1}));
    t->addLine(barLine({4, 6, lengthFor(4, 6), 1}));
    t->addLine(barLine({3, 10, 1000, 1}));
    const std::vector<std::string> rows = summary();
    // Computed from the shortened length, because int() drops the fraction of a millimetre.
    const double w2 = Steel_UnitWeight(2, 6) * lengthFor(2, 6) / 1000.0;
    EXPECT_TRUE(hasRow(rows, "按钢筋级别分类||HRB335(%%B)||" + fmt("%.2f", w2)));
    EXPECT_TRUE(hasRow(rows, "||HRB400(%%C)||" + fmt("%.2f", Steel_UnitWeight(3, 10))));
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("HRB500"), std::string::npos) << row;
}

TEST_F(QuantitySummary, StirrupFee)
{
    CVor_SortRules& r = t->getSortRules();
    r.m_stirrupFee = 1;
    // The entered count is charged whatever the list holds: 100 x 0.10 = 10.00, although only 5
    // stirrups stand in the line below. The steel has no price, so the money total is the fee
    // alone.
    r.m_stirrupAutoCount = 0;
    r.m_stirrupCount = 100;
    r.m_stirrupFeeEach = 0.1f;
    r.m_totalPrice = 1;
    t->addLine(element(2));
    t->addLine(barLine({1, 8, 1500, 5, 0, 1}));
    std::vector<std::string> rows = summary();
    EXPECT_TRUE(hasRow(rows, "箍筋总计|||100根|10.00元|（0.10元/根）"));
    EXPECT_TRUE(hasRow(rows, "总金额||||10.00 元"));
    // Counted: 5 stirrups in each of 2 elements.
    r.m_stirrupAutoCount = 1;
    rows = summary();
    EXPECT_TRUE(hasRow(rows, "箍筋总计|||10根|1.00元|（0.10元/根）"));
}

TEST_F(QuantitySummary, LongListsSumWithoutOverflow)
{
    // 200 elements of 1000 bars of 12 m: 2.4e9 mm, beyond the int range.
    t->addLine(element(200));
    t->addLine(barLine({3, 12, 12000, 1000}));
    const std::vector<std::string> rows = summary();
    ASSERT_GE(rows.size(), 2u);
    // 200 x 1000 x 12 m = 2400000 m. The 19 characters end with the length, leaving the weight
    // out; row 0 is the group name.
    EXPECT_EQ(rows[1].substr(0, 19), "|1|%%C12|2400000.00");
}

TEST_F(QuantitySummary, PricesFromTheListThenTheStockFile)
{
    CVor_SteelYuanCaiDataLib stock;
    // Diameter comes first, then grade; the last two values are price and length. Size 25 is
    // priced only in the stock file and size 20 only in the list, so each row proves one source.
    // The file must exist before summary() runs.
    stock.AddData(CVor_SteelYuanCaiData(25, 3, 0, 4000, 9));
    ASSERT_EQ(stock.writeFile(Setrix_YuanCaiFile()), 1);
    t->getPriceLib().AddData(CVor_SteelYuanCaiData(20, 3, 0, 5000, 12));
    CVor_SortRules& r = t->getSortRules();
    r.m_lossBar = r.m_lossCoil = 0;
    t->addLine(barLine({3, 20, 1000, 10}));
    t->addLine(barLine({3, 25, 1000, 10}));
    const std::vector<std::string> rows = summary();
    // Ten bars of 1 m make 10 m. Prices are per tonne, hence the division by 1000; at 4000 each
    // kilogram costs 4.
    const double w20 = Steel_UnitWeight(3, 20) * 10, w25 = Steel_UnitWeight(3, 25) * 10;
    EXPECT_TRUE(hasRow(rows, "|1|%%C25|10.00|" + fmt("%.3f", w25) + "|" + fmt("%.2f 元", w25 / 1000 * 4000)));
    EXPECT_TRUE(hasRow(rows, "|2|%%C20|10.00|" + fmt("%.3f", w20) + "|" + fmt("%.2f 元", w20 / 1000 * 5000)));
    EXPECT_TRUE(hasRow(rows, "总金额||||" + fmt("%.2f 元", w25 * 4 + w20 * 5)));
    // The stock file's record was copied into the list's own records.
    ASSERT_EQ(t->getPriceLib().GetSize(), 2);
    EXPECT_EQ(t->getPriceLib().GetAt(1)->m_length, 9);
    EXPECT_EQ(t->getPriceLib().GetAt(1)->m_price, 4000.0f);
}

TEST_F(QuantitySummary, ListsWithoutBarsAndTheWorksheet)
{
    // Neither an empty list nor one of headings alone gives a row, not even the totals.
    EXPECT_TRUE(summary().empty());
    t->addLine(eleType("梁"));
    t->addLine(element(2));
    EXPECT_TRUE(summary().empty());
    std::unique_ptr<CVor_SLSumaryJTtable> joints(t->SummaryJT(nullptr));
    EXPECT_EQ(joints->getLineCount(), 0);

    t->m_varHead1.m_formula = "工程甲";
    t->addLine(barLine({3, 20, 1000, 1}));
    std::unique_ptr<CVor_SLSumaryTable> s(t->SummarySTeel(nullptr));
    EXPECT_STREQ(s->m_varHead1.m_formula, "工程甲");
    EXPECT_EQ(s->getTableType(), unsigned(VOR_TABLE_SL_SUMMARY));
    CVor_RecordSheet sheet;
    EXPECT_EQ(s->fillExcel(&sheet), s->getLineCount() + 1);
    // Table rows begin at sheet row 6 and sheet columns count from 1, so this is cell 0 of the
    // first line; the next row holds the bar with its specification in column 3.
    EXPECT_STREQ(sheet.GetValue(6, 1), "梁");
    EXPECT_STREQ(sheet.GetValue(7, 3), CString(Steel_SpecToExcelString(3, 20, 0)));
    // A weight column in tonnes renames the caption.
    s->m_units[4] = VOR_TUNIT_T;
    CVor_RecordSheet tonnes;
    s->fillExcel(&tonnes);
    EXPECT_STREQ(tonnes.GetValue(5, 5), "总重量\rt");
}

// ---- joints ----

class QuantityJoints : public QuantitySummary
{
protected:
    CVor_Steel* longBar(int style, int autoCal = 1)
    {
        auto* line = barLine({3, 25, 25000, 1});
        CVor_Steel* bar = line->getBar();
        CVor_MidConnect* m = bar->getFirstMidConnect();
        m->m_style = style;
        m->m_state = 1;
        m->m_autoCal = autoCal;
        // 25000 mm in lengths of 9000 mm takes three pieces and so two splices.
        m->m_dingChi = 9000;
        t->addLine(line);
        // The bar belongs to the line now in the list and may be used only while that line exists.
        return bar;
    }
    // SummaryJT writes splice counts back into the bars, so a test can inspect a bar after this
    // call.
    std::vector<std::string> joints()
    {
        std::unique_ptr<CVor_SLSumaryJTtable> s(t->SummaryJT(nullptr));
        return rowsOf(*s);
    }
};

TEST_F(QuantityJoints, LongBarGetsAReverseSleeve)
{
    t->getSortRules().m_sortDN = 1;
    t->addLine(eleType("梁"));
    CVor_Steel* bar = longBar(8);
    const std::vector<std::string> rows = joints();
    ASSERT_EQ(bar->m_midConnects.GetSize(), 2);
    EXPECT_STREQ(bar->m_midConnects[0]->m_numString, "1");
    EXPECT_EQ(bar->m_midConnects[1]->m_siKou, 0);
    EXPECT_STREQ(bar->m_midConnects[1]->m_numString, "1");
    // The two splices fall into two rows, as the second one is reversed. Positions start again at
    // 1 under the total.
    const std::vector<std::string> expected = {"梁", "|1|直螺纹套筒|25|1", "|2|直螺纹套筒|25正—25反|1",
                                               "合计", "|1|直螺纹套筒|25|1", "|2|直螺纹套筒|25正—25反|1"};
    EXPECT_EQ(rows, expected);

    // Without automatic splices the second goes and a counted first one is set to 0.
    t->getSortRules().m_autoMidConnect = 0;
    // Called for its effect on the bar; the rows are not needed.
    joints();
    ASSERT_EQ(bar->m_midConnects.GetSize(), 1);
    EXPECT_STREQ(bar->m_midConnects[0]->m_numString, "0");
}

TEST_F(QuantityJoints, LapsOnlyUnderTheTotal)
{
    t->addLine(eleType("梁"));
    auto* line = barLine({3, 16, 3000, 2});
    // Style 1 is the lap. The middle connection is switched off, so the two bars give 2 laps from
    // this end alone, and the group keeps its name without any item.
    line->getBar()->m_lConnect.m_style = 1;
    line->getBar()->getFirstMidConnect()->m_state = 0;
    t->addLine(line);
    const std::vector<std::string> rows = joints();
    const std::vector<std::string> expected = {"梁", "合计", "|1|绑扎搭接|16|2"};
    EXPECT_EQ(rows, expected);
}

TEST_F(QuantityJoints, SpecTexts)
{
    struct Case
    {
        float dn;
        int style, w, v;
        float e;
        const char* text;
    };
    // For style 8 a 0 in either flag gives the reversed text, while both at 1 give the bare size.
    // Style 7 names both threads even then, and style 3 ignores the flags and the differing size
    // 16.
    const Case cases[] = {{25, 8, 1, 1, 25, "25"},      {25, 8, 1, 0, 25, "25正—25反"},
                          {25, 8, 0, 1, 25, "25正—25反"}, {28, 7, 1, 1, 25, "28正—25正"},
                          {20, 3, 0, 1, 16, "20"}};
    for (const Case& c : cases)
        EXPECT_STREQ(Vor_JointSpecText(c.dn, c.style, c.w, c.v, c.e), c.text) << c.text;
}

TEST_F(QuantityJoints, OrderOfTheTotal)
{
    // Large to small: the highest type first, the largest size first within a type.
    t->getSortRules().m_sortDN = 0;
    // Sizes go in small first and the lower style sits on the left end, the reverse of the
    // expected order, so unsorted rows would fail. Each bar gives one joint per end.
    for (float d : {20.0f, 28.0f}) {
        auto* line = barLine({3, d, 3000, 1});
        line->getBar()->m_lConnect.m_style = 3;
        line->getBar()->m_rConnect.m_style = 8;
        line->getBar()->m_rConnect.m_state = line->getBar()->m_lConnect.m_state = 1;
        line->getBar()->m_rConnect.m_dnOrther = d;
        line->getBar()->getFirstMidConnect()->m_state = 0;
        t->addLine(line);
    }
    const std::vector<std::string> rows = joints();
    const std::vector<std::string> expected = {"其它",
                                               "|1|直螺纹套筒|28|1",
                                               "|2|直螺纹套筒|20|1",
                                               "|3|电渣压力焊|28|1",
                                               "|4|电渣压力焊|20|1",
                                               "合计",
                                               "|1|直螺纹套筒|28|1",
                                               "|2|直螺纹套筒|20|1",
                                               "|3|电渣压力焊|28|1",
                                               "|4|电渣压力焊|20|1"};
    EXPECT_EQ(rows, expected);
}

// ---- pages ----

TEST_F(QuantitySummary, PagesDrawTheRowsInTheGrid)
{
    t->addLine(eleType("梁"));
    t->addLine(element(3));
    t->addLine(barLine({3, 20, 6000, 2}));
    auto* spliced = barLine({3, 25, 25000, 1});
    spliced->getBar()->getFirstMidConnect()->m_dingChi = 9000;
    t->addLine(spliced);
    std::unique_ptr<CVor_SLSumaryTable> s(t->SummarySTeel(nullptr));
    std::unique_ptr<CVor_SLSumaryJTtable> j(t->SummaryJT(nullptr));
    const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
    QDir().mkpath(dir);
    const int W = 1240, H = 1754;
    CRect client(0, 0, W, H);
    struct Page
    {
        CVor_TableBase* table;
        const char* file;
    };
    for (const Page& p : {Page{s.get(), "/quantity_summary.png"}, Page{j.get(), "/joint_summary.png"}}) {
        p.table->setPageTo(1, 1);
        p.table->setCurRow(2);
        p.table->setCurCol(2);
        CImageDC dc(W, H);
        p.table->Draw(&dc, client);
        CVor_Form* form = p.table->getForm();
        auto* first = static_cast<CVor_TableTextLine*>(p.table->getLines()[1]);
        // Column 0 left-aligned, the others centred; the current cell coloured on the screen.
        EXPECT_EQ(form->GetCell(2, 2)->m_text, first->m_texts[2]);
        EXPECT_EQ(form->GetCell(2, 0)->m_align, 0u);
        EXPECT_EQ(form->GetCell(2, 2)->m_align, 6u);
        EXPECT_EQ(form->GetCell(2, 2)->m_drawBk, 1);
        // COLORREF keeps blue in the high byte, so this is red 255, green 255, blue 140: a light
        // yellow.
        EXPECT_EQ(form->GetCell(2, 2)->m_bkColor, COLORREF(0x8CFFFF));
        EXPECT_TRUE(dc.GetImage().save(dir + QString::fromUtf8(p.file)));
    }
}
