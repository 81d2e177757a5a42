// Contents, purchase list and cutting plan of a bar list, on bar lists made by hand.
#include "../model/armix_util.h"
#include "backends.h"
#include "barlist_test_util.h"
#include "contents.h"
#include "form.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "quantity/sltable.h"
#include "worksheet.h"
#include "xlsxrows.h"
#include "jinhuotable.h"
#include "optimizeclient.h"
#include "prompts.h"
#include "side.h"
#include "sorttabrix.h"
#include "steelgrade.h"
#include "tabletest_util.h"
#include "testsupport.h"
#include "youhuatable.h"

#include "SteelYuanCai.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <memory>

using namespace barlisttest;

namespace {

std::vector<std::string> rowsOf(const CVor_TableBase& sheet)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* l : sheet.getLines()) {
        std::string s;
        const CStringArray* texts = nullptr;
        if (auto* text = dynamic_cast<CVor_TableTextLine*>(l))
            texts = &text->m_texts;
        else if (auto* cut = dynamic_cast<CVor_YouhuaDuanLiaoTableLine*>(l)) {
            if (!cut->isTextLine()) {
                CVor_OptimizeCombine c = cut->getCombine();
                s = "P:" + std::to_string(c.m_stock.m_length) + "x" + std::to_string(c.m_multiplier) + ":";
                for (const CVor_OptimizeUnit& u : c.m_units)
                    s += std::to_string(u.m_length) + "*" + std::to_string(u.m_count) + " ";
                out.push_back(s);
                continue;
            }
            texts = &cut->getTexts();
        }
        for (int i = 0; texts && i < texts->GetSize(); ++i)
            s += (i ? "|" : "") + std::string((*texts)[i].GetString());
        out.push_back(s);
    }
    return out;
}

// A bar whose length runs evenly from `from` to `to` mm over `groups` bars.
void tapered(CVor_Steel& bar, int from, int to, int groups, float dn = 25.0f)
{
    const CSteelRecordId id(98, 60);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        auto* sd = new CVor_Side;
        sd->m_start.set(0, 100);
        sd->m_end.set(100, 100);
        sd->m_type = VOR_CURVE_LINE;
        sd->m_lengthFormula = CString("L");
        sd->m_angleFormula = CString("180");
        r->m_sides.Add(sd);
        r->AddVar(CString("L"), 2, CString(), 100, 20, 40, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    bar.setRecordId(id);
    bar.setSteel(3, dn, 0);
    bar.setNum(1);
    bar.setSteelId("T");
    bar.setMultiVal(1);
    bar.setMultiGroup(groups);
    bar.setVarValue(CString("L"), from);
    bar.setVarValueE(CString("L"), to);
}

// Piece length -> pieces cut, over every pattern of the plan.
std::map<int, long long> piecesCut(const CVor_TableBase& plan)
{
    std::map<int, long long> out;
    for (CVor_TableBaseLine* l : plan.getLines()) {
        auto* cut = static_cast<CVor_YouhuaDuanLiaoTableLine*>(l);
        if (cut->isTextLine())
            continue;
        for (const CVor_OptimizeUnit& u : cut->getCombine().m_units)
            out[u.m_length] += (long long)u.m_count * cut->getCombine().m_multiplier;
    }
    return out;
}

class BarListDerived : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
        emptyTable(t);
        t.m_rules = CVor_SortRules();
        t.m_rules.m_sortDN = 1;
        // Cutting plans use the built-in search unless a test says otherwise.
        Vor_SetCuttingOptimizer(&m_none);
    }
    void TearDown() override
    {
        Vor_SetCuttingOptimizer(nullptr);
        Vor_SetPurchaseClock(nullptr);
    }
    CVor_SetupTable t;
    CVor_OptimizerApi m_none;
};

} // namespace

TEST_F(BarListDerived, ContentsPadToThePageWidth)
{
    std::unique_ptr<CVor_TableContents> empty(t.TableContens(nullptr));
    EXPECT_TRUE(empty->getLines().empty());

    addElement(t, "KL1", 2);
    addBar(t, {"1"});
    // 30 Chinese characters and "(1件)": already past 60 bytes.
    addElement(t, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", 1);
    t.setPageTo(1, 1);
    for (int orientation : {1, 2}) {
        SCOPED_TRACE(orientation);
        t.m_orientation = orientation;
        std::unique_ptr<CVor_TableContents> c(t.TableContens(nullptr));
        EXPECT_EQ(c->m_orientation, orientation);
        EXPECT_EQ(c->m_rowNum, t.m_rowNum);
        const std::vector<std::string> rows = rowsOf(*c);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], "KL1(2件)" + std::string(orientation == 1 ? 52 : 85, '.') + "|1");
        const std::string longName = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十(1件)";
        EXPECT_EQ(rows[1], longName + std::string(orientation == 1 ? 0 : 93 - longName.size(), '.') + "|1");
        EXPECT_EQ(c->isModified(), 1);
    }
}

TEST_F(BarListDerived, PurchaseRowsStockBarsWeightsAndCosts)
{
    struct Case
    {
        const char* name;
        int length; // mm per bar, 10 bars
        int lossBar;
        float price;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"whole stock bars", 100000, 0, 0, {"1|%%C25|1000.00|12|84根|3880.800|原材未定价"}},
        {"a remainder within 0.01 bar", 120005, 0, 0, {"1|%%C25|1200.05|12|100根|4620.000|原材未定价"}},
        {"loss and price",
         100000,
         1,
         4000,
         {"1|%%C25|1025.00|12|86根|3973.200|15892.80 元", "", "总重量|||||3973.200|", "总金额||||||15892.80 元"}},
        {"half a yuan is no price", 100000, 0, 0.5f, {"1|%%C25|1000.00|12|84根|3880.800|原材未定价"}},
    };
    // Whatever unit the total-length column shows, lengths here are metres.
    for (int lengthUnit : {VOR_TUNIT_M, VOR_TUNIT_MM})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(lengthUnit);
        t.m_units[VOR_COL_TOTALLEN] = lengthUnit;
        emptyTable(t);
        t.getPriceLib().RemoveAll();
        if (c.price > 0)
            t.getPriceLib().AddData(CVor_SteelYuanCaiData(25.0f, 3, 0, c.price, 12));
        addBar(t, {"1", c.length, 25.0f, 3, 10});
        t.m_rules.m_lossBar = c.lossBar;
        t.m_rules.m_byDiameterClass = 0;
        t.m_rules.m_state = 0;
        std::unique_ptr<CVor_SteelJinHuoSumaryTable> sheet(t.JinHuo(nullptr));
        std::vector<std::string> rows = rowsOf(*sheet);
        if (c.rows.size() == 1)
            rows.resize(std::min<size_t>(rows.size(), 1));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(BarListDerived, LossPercentagesOfAFileStayInTheDialogRange)
{
    // 10 bars of 100 m, d25, no price: 1000 m before the loss, 12 m stock bars.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double stored;
        double read;
        const char* row;
    };
    const char* kDefault = "1|%%C25|1025.00|12|86根|3973.200|原材未定价";
    const Case cases[] = {
        {0, 0, "1|%%C25|1000.00|12|84根|3880.800|原材未定价"},
        {100, 100, "1|%%C25|2000.00|12|167根|7715.400|原材未定价"},
        {1e300, 2.5, kDefault},
        {-1e300, 2.5, kDefault},
        {nan, 2.5, kDefault},
        {inf, 2.5, kDefault},
        {-0.5, 2.5, kDefault},
        {100.5, 2.5, kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CVor_SetupTable made;
        emptyTable(made);
        addBar(made, {"1", 100000, 25.0f, 3, 10});
        made.m_rules.m_lossBar = 1;
        made.m_rules.m_byDiameterClass = 0;
        made.m_rules.m_lossBarPercent = c.stored;
        made.m_rules.m_lossCoilPercent = c.stored;
        // The file as a hostile hand would write it: the stored form with the value as it is.
        const std::string file = tabletest::store([&](CArchive& ar) { made.Serialize(ar); });
        std::unique_ptr<CVor_SetupTable> read = Vor_ReadSetupTable(file.data(), file.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_rules.m_lossBarPercent, c.read);
        EXPECT_EQ(read->m_rules.m_lossCoilPercent, c.read);
        std::unique_ptr<CVor_SteelJinHuoSumaryTable> sheet(read->JinHuo(nullptr));
        const std::vector<std::string> rows = rowsOf(*sheet);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], c.row);
    }
    // Whatever the rules hold in memory, the stock bar count stays a number within 1e15.
    emptyTable(t);
    addBar(t, {"1", 100000, 25.0f, 3, 10});
    t.m_rules.m_lossBar = 1;
    for (double loss : {1e300, -1e300, nan}) {
        SCOPED_TRACE(loss);
        t.m_rules.m_lossBarPercent = loss;
        std::unique_ptr<CVor_SteelJinHuoSumaryTable> sheet(t.JinHuo(nullptr));
        ASSERT_FALSE(sheet->getLines().empty());
        auto* first = dynamic_cast<CVor_TableTextLine*>(sheet->getLines()[0]);
        ASSERT_NE(first, nullptr);
        ASSERT_GT(first->m_texts.GetSize(), 4);
        const std::string bars = first->m_texts[4].GetString();
        EXPECT_EQ(bars, loss > 0 ? "1000000000000000根" : loss < 0 ? "-1000000000000000根" : "0根");
    }
}

TEST_F(BarListDerived, PurchaseCoilsClassesAndHeader)
{
    // HPB300 d8 coil, a priced record; HRB400 d10 without any record; HRB500 d16 coil.
    t.getPriceLib().AddData(CVor_SteelYuanCaiData(8.0f, 1, 0, 3000, -1));
    t.getPriceLib().AddData(CVor_SteelYuanCaiData(16.0f, 4, 0, 0, -1));
    addBar(t, {"1", 1000, 8.0f, 1, 100});  // 100 m
    addBar(t, {"2", 1000, 10.0f, 3, 10});  // 10 m
    addBar(t, {"3", 2000, 16.0f, 4, 10}); // 20 m
    t.m_rules.m_lossBar = 0;
    t.m_rules.m_lossCoil = 0;
    t.m_varHead1.m_formula = "Tower";
    t.m_varHead2.m_formula = "B2";
    t.m_varFootLeft.m_formula = "Wang";
    Vor_SetPurchaseClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
    std::unique_ptr<CVor_SteelJinHuoSumaryTable> sheet(t.JinHuo(nullptr));
    const std::vector<std::string> rows = rowsOf(*sheet);
    const std::vector<std::string> expected = {
        "1|%%A8|100.00|盘圆|100.00m|39.500|118.50 元",
        "2|%%C10|10.00|12|1根|7.404|原材未定价",
        "3|%%D16|20.00|盘条|20.00m|31.600|原材未定价",
        "",
        "总重量|||||78.504|",
        "总金额||||||118.50 元",
        "其中",
        "|d≤12|112.00|||46.904|118.50 元",
        "|d＞12|20.00|||31.600|0.00 元",
    };
    EXPECT_EQ(rows, expected);
    // The d10 record was added to the table's own list (unpriced, 12 m).
    ASSERT_NE(t.getPriceLib().getYuanCai(10.0f, 3, 0), nullptr);
    EXPECT_EQ(t.getPriceLib().getYuanCai(10.0f, 3, 0)->m_length, 12);

    // Header: defaults written into the bar list, taken by the sheet; later calls keep them.
    EXPECT_STREQ(t.m_jinhuoHead[1], "20260102-030405");
    EXPECT_STREQ(t.m_jinhuoHead[3], "Tower-B2");
    EXPECT_STREQ(t.m_jinhuoHead[5], "Wang");
    EXPECT_STREQ(sheet->m_varTopRight.m_formula, "20260102-030405");
    EXPECT_STREQ(sheet->m_varHead2.m_formula, "Tower-B2");
    EXPECT_STREQ(sheet->m_varFootLeft.m_formula, "Wang");
    Vor_SetPurchaseClock([] { return QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0)); });
    t.m_varHead1.m_formula = "Other";
    t.JinHuo(sheet.get());
    EXPECT_STREQ(t.m_jinhuoHead[1], "20260102-030405");
    EXPECT_STREQ(sheet->m_varHead2.m_formula, "Tower-B2");
}

TEST_F(BarListDerived, CuttingPiecesOfTaperedBarsAndTheSpecificationAsked)
{
    CVor_Steel up, down;
    tapered(up, 2000, 2400, 5);
    tapered(down, 2400, 2000, 5);
    t.Add(up);
    t.Add(down);
    struct Case
    {
        float dn;
        bool planned;
    };
    for (const Case& c : {Case{25.0f, true}, Case{25.05f, true}, Case{25.2f, false}, Case{24.95f, true}}) {
        SCOPED_TRACE(c.dn);
        std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, 3, c.dn));
        EXPECT_STREQ(plan->m_varHead2.m_formula, Steel_SpecToExcelString(3, c.dn, 0) + " 优化断料");
        if (!c.planned) {
            EXPECT_TRUE(plan->getLines().empty());
            continue;
        }
        EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{2000, 2}, {2100, 2}, {2200, 2}, {2300, 2}, {2400, 2}}));
    }
    // Another grade of the same diameter gets nothing.
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> none(t.toDuanLiaoTable(nullptr, 4, 25.0f));
    EXPECT_TRUE(none->getLines().empty());
}

TEST_F(BarListDerived, CuttingStockLengthFromThePricesAndTheTotals)
{
    addBar(t, {"1", 6000, 25.0f, 3, 5});
    addBar(t, {"2", 5500, 25.0f, 3, 1});
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, 3, 25.0f));
    // No record anywhere: 12 m stock bars; the record is added to the table's own list.
    std::vector<std::string> rows = rowsOf(*plan);
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows[i].rfind("P:12000x", 0), 0u) << rows[i];
    EXPECT_EQ(rows.back(), "合计||%%C25|36|3||35.5|0.5|");
    EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{5500, 1}, {6000, 5}}));
    ASSERT_NE(t.getPriceLib().getYuanCai(25.0f, 3, 0), nullptr);

    // The library's stock length when the table's record gives none; the table's own first.
    t.getPriceLib().RemoveAll();
    CVor_SteelYuanCaiDataLib library;
    library.AddData(CVor_SteelYuanCaiData(25.0f, 3, 0, 3900, 9));
    ASSERT_EQ(library.writeFile(Setrix_YuanCaiFile()), 1);
    t.toDuanLiaoTable(plan.get(), 3, 25.0f);
    EXPECT_EQ(rowsOf(*plan).front().rfind("P:9000x", 0), 0u);
    t.getPriceLib().getYuanCai(25.0f, 3, 0)->m_length = 7;
    t.toDuanLiaoTable(plan.get(), 3, 25.0f);
    EXPECT_EQ(rowsOf(*plan).front().rfind("P:7000x", 0), 0u);

    // Coil material is not cut: no rows at all.
    t.getPriceLib().getYuanCai(25.0f, 3, 0)->m_length = -1;
    t.toDuanLiaoTable(plan.get(), 3, 25.0f);
    EXPECT_TRUE(plan->getLines().empty());
}

TEST_F(BarListDerived, CuttingOnAWorkerThreadMatchesAndWritesBackOnTheCaller)
{
    addElement(t, "KL1", 2);
    addBar(t, {"1", 6000, 25.0f, 3, 3});
    CVor_SetupTableLine* picked = addElement(t, "KL2", 1);
    addBar(t, {"2", 4000, 25.0f, 3, 4});
    addBar(t, {"3", 4000, 20.0f, 3, 4});
    t.pickMembers({picked});
    t.m_huizong.m_scope = 1;

    CVor_SetupTable direct;
    direct.copy(&t);
    direct.m_rules = t.m_rules;
    direct.m_huizong.m_scope = 1;
    direct.pickMembers({direct.lineAt(t.indexOfLine(picked))});
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> expected(direct.toDuanLiaoTable(nullptr, 3, 25.0f));

    std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(new CVor_YouhuaDuanLiaoTable);
    plan->Add(CStringArray());
    EXPECT_EQ(Vor_DuanLiaoOnWorker(t, plan.get(), 3, 25.0f), plan.get());
    EXPECT_EQ(rowsOf(*plan), rowsOf(*expected));
    // Only the picked member's bars: 4 pieces of 4000 mm.
    EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{4000, 4}}));
    EXPECT_STREQ(plan->m_varHead2.m_formula, expected->m_varHead2.m_formula);
    EXPECT_EQ(plan->isModified(), 1);
    // The records the job added reached the list; the list's lines are its own.
    EXPECT_EQ(t.getPriceLib().GetSize(), 2);
    EXPECT_NE(t.getPriceLib().getYuanCai(20.0f, 3, 0), nullptr);
    EXPECT_EQ(t.pickedMembers(), std::vector<CVor_SetupTableLine*>{picked});
}

TEST_F(BarListDerived, CuttingAsksForTheSpecificationFirst)
{
    addBar(t, {"1", 6000, 25.0f, 3, 2});
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(new CVor_YouhuaDuanLiaoTable);
    plan->Add(CStringArray{});
    // Nobody answers: the table stays as it was.
    VorTableDialogHandler before = Vor_SetTableDialogHandler(nullptr);
    EXPECT_EQ(t.toDuanLiaoTable(plan.get()), plan.get());
    EXPECT_EQ(plan->getLines().size(), 1u);
    Vor_SetTableDialogHandler([](int dialog, CVor_TableBase*, void* arg) {
        if (dialog != VOR_DLG_YOUHUA_SPEC)
            return 0;
        auto* spec = static_cast<CVor_YouhuaSpec*>(arg);
        spec->grade = 3;
        spec->dn = 25.0f;
        return IDOK;
    });
    t.toDuanLiaoTable(plan.get());
    Vor_SetTableDialogHandler(before);
    EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{6000, 2}}));
}

TEST_F(BarListDerived, SortedListRemarkNamesMembersAndNumbers)
{
    t.m_rules.m_guibing = 1;
    t.m_rules.m_guibingShow = 3;
    t.setLiaoPaiType(0);
    addElement(t, "KL1", 2);
    addBar(t, {"1", 3000, 16.0f, 3, 4});
    addElement(t, "KL2", 1);
    addBar(t, {"1", 3000, 16.0f, 3, 4});
    std::unique_ptr<CVor_SortTabrix> sorted(t.SortSteel(nullptr, 0));
    ASSERT_EQ(sorted->getBars().size(), 1u);
    EXPECT_STREQ(sorted->getBars().front()->getRemark(), "KL1-1(8根); KL2-1(4根)");
    EXPECT_EQ(sorted->getBars().front()->getNum(), 12);
}

namespace {

// The rows a table writes into a worksheet, as "cell|cell|..." from column 1 up to its last cell.
std::vector<std::string> sheetRows(CVor_TableBase& table)
{
    CVor_RecordSheet sheet;
    table.fillExcel(&sheet);
    std::map<int, std::map<int, std::string>> cells;
    for (const auto& v : sheet.Values())
        cells[v.first.first][v.first.second] = v.second.GetString();
    std::vector<std::string> out;
    for (const auto& row : cells) {
        std::string s;
        const int last = row.second.rbegin()->first;
        for (int c = 1; c <= last; ++c) {
            auto it = row.second.find(c);
            s += (c > 1 ? "|" : "") + (it == row.second.end() ? std::string() : it->second);
        }
        out.push_back(s);
    }
    return out;
}

// The rows holding `needle`.
std::vector<std::string> holding(const std::vector<std::string>& rows, const std::string& needle)
{
    std::vector<std::string> out;
    for (const std::string& r : rows)
        if (r.find(needle) != std::string::npos)
            out.push_back(r);
    return out;
}

} // namespace

// A bent HRB630 bar may not be bent with the settings' bend diameters: it keeps the typed 2345 mm
// but has no length and weighs nothing while refused, in every sheet made from the list; the typed
// length is back once its grade is HRB400.
TEST_F(BarListDerived, ARefusedBarWeighsNothingInEverySheetUntilItsGradeAllowsTheBend)
{
    const CSteelRecordId bent(98, 61);
    if (!findRecordById(Armix_UseModelArray(), bent))
        bartest::addShape(bent, {bartest::side("A"), bartest::side("B", "90")}, {{"A", 1500}, {"B", 845}});
    // KL1 x 2: "1" HRB400 d20 3000 mm x 3; "2" the bent bar, d25 x 4, typed 2345 mm.
    // KL2 x 3: "3" HRB400 d20 2000 mm x 2.
    addElement(t, "KL1", 2);
    addBar(t, {"1", 3000, 20.0f, 3, 3});
    CVor_Steel* refused = addBar(t, {"2", 2345, 25.0f, 55, 4})->getSteelBar();
    refused->setRecordId(bent);
    refused->setSteel(55, 25.0f, 0);
    addElement(t, "KL2", 3);
    addBar(t, {"3", 2000, 20.0f, 3, 2});

    // What each sheet shows of the bar, its specification written "S".
    using Rows = std::vector<std::string>;
    auto look = [&]() {
        const std::string excel(Steel_SpecToExcelString(refused->getGrade(), 25.0f, 0).GetString());
        const std::string table(Steel_SpecToTableString(refused->getGrade(), 25.0f, 0).GetString());
        auto plain = [&](std::string r) {
            for (const std::string& spec : {excel, table})
                for (size_t at = r.find(spec); at != std::string::npos; at = r.find(spec, at + 1))
                    r.replace(at, spec.size(), "S");
            return r;
        };
        auto plainAll = [&](const Rows& rows) {
            Rows out;
            for (const std::string& r : rows)
                out.push_back(plain(r));
            return out;
        };
        std::map<std::string, Rows> out;
        // The page: the bar's row, its member's row and the page summary.
        CRecordDC dc(96, 1240, 1754);
        CRect client(0, 0, 1240, 1754);
        t.setPageTo(1, 1);
        t.Draw(&dc, client);
        auto cell = [&](int r, int c) {
            const CVor_Cell* x = t.getForm()->GetCell(r, c);
            return x ? std::string(x->m_text.GetString()) : std::string();
        };
        out["page"] = {cell(3, VOR_COL_LENGTH), cell(3, VOR_COL_TOTALNUM), cell(3, VOR_COL_TOTALLEN),
                       cell(3, VOR_COL_TOTALWEIGHT), cell(1, VOR_COL_TOTALWEIGHT)};
        const std::string summaryText(t.AmountOfCurPage(0).GetString());
        out["page summary"] = {plain(summaryText.substr(0, summaryText.find('\n')))};
        out["bar list sheet"] = plainAll(holding(sheetRows(t), excel));
        CVor_Armix copy(*refused);
        out["workbook"] = {Vor_XlsxLengthText(copy, VOR_TUNIT_MM, VOR_TUNIT_MM).GetString(),
                           Vor_XlsxTotalLengthText(copy, 2, VOR_TUNIT_MM, VOR_TUNIT_M).GetString(),
                           Vor_XlsxTotalWeightText(copy, 2, VOR_TUNIT_MM, VOR_TUNIT_KG).GetString()};
        std::unique_ptr<CVor_SLSumaryTable> summary(t.SummarySTeel(nullptr, 0));
        for (const std::string& r : plainAll(rowsOf(*summary)))
            if (r.find("|S|") != std::string::npos || r.rfind("KL1", 0) == 0 || r.rfind("总重", 0) == 0)
                out["summary"].push_back(r);
        std::unique_ptr<CVor_SortTabrix> sorted(t.SortSteel(nullptr, 0));
        out["sorted list"] = plainAll(holding(sheetRows(*sorted), excel));
        std::unique_ptr<CVor_LiaoPaiTable> tags(t.toLiaoPaiTable(nullptr));
        for (CVor_TableBaseLine* base : tags->getLines()) {
            auto* l = static_cast<CVor_LiaoPaiTableLine*>(base);
            if (l->m_texts.GetSize() > VOR_LPTEXT_WEIGHT && l->m_texts[VOR_LPTEXT_STEELNUM].Find("2 [") == 0)
                out["tags"].push_back(std::string(l->m_texts[VOR_LPTEXT_LENGTH].GetString()) + "|" +
                                      l->m_texts[VOR_LPTEXT_WEIGHT].GetString());
        }
        std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, refused->getGrade(), 25.0f));
        out["cutting plan"];
        for (const auto& p : piecesCut(*plan))
            out["cutting plan"].push_back(std::to_string(p.first) + "x" + std::to_string(p.second));
        CVor_ProcessTable processing;
        processing.import(t.transformProcess(0, 1));
        out["processing list"] = plainAll(holding(sheetRows(processing), excel));
        std::unique_ptr<CVor_ProcessListTable> processSheet(processing.toListSheet(nullptr));
        out["processing sheet"] = plainAll(holding(sheetRows(*processSheet), excel));
        CVor_SLTable quantity;
        quantity.import(t.transformSL(0));
        out["quantity list"] = plainAll(holding(sheetRows(quantity), excel));
        return out;
    };
    // Refused: nothing of 2345 mm anywhere. KL1 weighs 3 x 2 x 3 m x 2.47 kg/m = 44.460 kg.
    const std::map<std::string, Rows> whileRefused = {
        {"page", {"0", "8", "0.00", "0.000", "44.460"}},
        {"page summary", {"重(长):{%%C20：74.10(30.00)} {S：0.00(0.00)} {总计：74.10(30.00) } "}},
        {"bar list sheet", {"2|S||||0|4|8|0.00|0.000|"}},
        {"workbook", {"0", "0.00", "0.000"}},
        {"summary", {"KL1 (2件)||||44.460", "|2|S|0.00|0.000", "|2|S|0.00|0.000|原材未定价", "总重||||75.953"}},
        {"sorted list", {"2|S||0|8|0.00|0.000|2(8根)", "|S||||0.00|0.00"}},
        {"tags", {"0|0.000"}},
        {"cutting plan", {}},
        {"processing list", {"|2|S||0|8|料牌 2||"}},
        {"processing sheet", {"2|S||0|8|料牌 2||"}},
        {"quantity list", {"|2|S||0|4|8|0.00|0.000|"}},
    };
    // HRB400: 8 bars of 2345 mm = 18.76 m x 3.85 kg/m = 72.226 kg; KL1 44.460 + 72.226 = 116.686 kg;
    // with the 2.5 % loss 74.032 kg, and the whole list 75.953 + 74.032 = 149.984 kg (rounded sums).
    const std::map<std::string, Rows> allowed = {
        {"page", {"2345", "8", "18.76", "72.226", "116.686"}},
        {"page summary", {"重(长):{%%C20：74.10(30.00)} {S：72.23(18.76)} {总计：146.33(48.76) } "}},
        {"bar list sheet", {"2|S||||2345|4|8|18.76|72.226|"}},
        {"workbook", {"2345", "18.76", "72.226"}},
        {"summary", {"KL1 (2件)||||116.686", "|2|S|18.76|72.226", "|2|S|18.76|74.032|原材未定价", "总重||||149.984"}},
        {"sorted list", {"2|S||2345|8|18.76|72.226|2(8根)", "|S||||18.76|72.23"}},
        {"tags", {"2345|72.226"}},
        {"cutting plan", {"2345x8"}},
        {"processing list", {"|2|S||2345|8|料牌 2||"}},
        {"processing sheet", {"2|S||2345|8|料牌 2||"}},
        {"quantity list", {"|2|S||2345|4|8|18.76|72.226|"}},
    };
    std::map<std::string, Rows> shown = look();
    for (const auto& e : whileRefused)
        EXPECT_EQ(shown[e.first], e.second) << "refused: " << e.first;
    {
        CImageDC dc(1240, 1754);
        CRect client(0, 0, 1240, 1754);
        t.Draw(&dc, client);
        const QString dir = QStringLiteral(KORVO_BINARY_DIR "/tables-png");
        QDir().mkpath(dir);
        EXPECT_TRUE(dc.GetImage().save(dir + QStringLiteral("/barlist-refused-bar.png")));
    }
    EXPECT_EQ(refused->m_length, 2345.0f) << "the typed length stays stored";
    refused->setSteel(3, 25.0f, 0);
    shown = look();
    for (const auto& e : allowed)
        EXPECT_EQ(shown[e.first], e.second) << "HRB400: " << e.first;
}

// Rebuilding the sorted list from a copy of the list counts every member, and so does the list
// afterwards: the tags and the cutting plan no longer keep a member picked for an earlier summary.
TEST_F(BarListDerived, ASortedListFromACopyEndsThePickedMemberScopeOfTheList)
{
    addElement(t, "KL1", 2);
    addBar(t, {"1", 6000, 25.0f, 3, 3});
    CVor_SetupTableLine* second = addElement(t, "KL2", 1);
    addBar(t, {"2", 4000, 25.0f, 3, 4});
    t.pickMembers({second});
    t.m_huizong.m_scope = 1;
    // Picked member only: 4 pieces of 4000 mm.
    {
        std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, 3, 25.0f));
        EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{4000, 4}}));
    }
    CVor_SortJob job(t);
    job.run();
    std::unique_ptr<CVor_SortTabrix> sorted(new CVor_SortTabrix);
    ASSERT_TRUE(job.finish(t, sorted.get()));
    EXPECT_EQ(sorted->getBars().size(), 2u);
    EXPECT_EQ(t.m_huizong.m_scope, 0);
    // Both members: 2 x 3 pieces of 6000 mm and 4 of 4000 mm, in the plan and on the tags.
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, 3, 25.0f));
    EXPECT_EQ(piecesCut(*plan), (std::map<int, long long>{{4000, 4}, {6000, 6}}));
    std::unique_ptr<CVor_LiaoPaiTable> tags(t.toLiaoPaiTable(nullptr));
    std::set<std::string> numbers;
    for (CVor_TableBaseLine* base : tags->getLines())
        numbers.insert(static_cast<CVor_LiaoPaiTableLine*>(base)->m_texts[VOR_LPTEXT_STEELNUM].GetString());
    EXPECT_EQ(numbers, (std::set<std::string>{"1 [1]", "2 [2]"}));
}

// The picked members are kept by what identifies them: lines freed by an undo or a delete leave the
// pick pointing at the same member, never at a freed line.
TEST_F(BarListDerived, PickedMembersOutliveTheirLines)
{
    addElement(t, "KL1", 2);
    addBar(t, {"1", 6000, 25.0f, 3, 3});
    addElement(t, "KL2", 1);
    addBar(t, {"2", 4000, 25.0f, 3, 4});
    addElement(t, "KL2", 5); // a second member of the same name
    addBar(t, {"3", 3000, 25.0f, 3, 1});
    t.pickMembers({t.lineAt(2)});
    t.m_huizong.m_scope = 1;
    auto cut = [&] {
        std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(t.toDuanLiaoTable(nullptr, 3, 25.0f));
        return piecesCut(*plan);
    };
    ASSERT_EQ(cut(), (std::map<int, long long>{{4000, 4}}));

    // An undo puts new lines in place of the old ones.
    t.AddUndo();
    t.lineAt(1)->getSteelBar()->setNum(9);
    t.Undo();
    EXPECT_EQ(cut(), (std::map<int, long long>{{4000, 4}}));
    ASSERT_EQ(t.pickedMembers().size(), 1u);
    EXPECT_EQ(t.pickedMembers().front(), t.lineAt(2));

    // Deleting the member before it: the pick stays on the first "KL2".
    t.setPageTo(1, 1);
    t.AddSelect(1, 1);
    t.AddSelect(2, 0);
    t.DeleteRow();
    ASSERT_EQ(t.pickedMembers().size(), 1u);
    EXPECT_EQ(t.pickedMembers().front()->getEleNum(), 1);
    EXPECT_EQ(cut(), (std::map<int, long long>{{4000, 4}}));
}
