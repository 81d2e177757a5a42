// The quantity summary and the joint summary of a bar list, on a member of two beams made by hand.
#include "barlist_test_util.h"
#include "quantity/sltable.h"
#include "steelgrade.h"
#include "testsupport.h"

#include "SteelYuanCai.h"

#include <gtest/gtest.h>

#include <memory>

using namespace barlisttest;

namespace {

// Member "KL1" x 2: HRB400 d25 6000 mm x 4 joined at both ends by flash butt welds; HPB300 d8
// stirrups 1800 mm x 25.
struct Beam
{
    // The three pointers refer to lines of t, so a test can still change a bar after it has been
    // added.
    CVor_SetupTable t;
    CVor_SetupTableLine* element;
    CVor_SetupTableLine* main;
    CVor_SetupTableLine* stirrup;
    // The expected rows below come from these numbers: 6 m x 4 bars x 2 members = 48 m, at 3.85 kg
    // per metre 184.800 kg; 1.8 m x 25 x 2 = 90 m, at 0.395 kg per metre 35.550 kg. Their sum is
    // the 220.350 of the member row.
    Beam()
    {
        emptyTable(t);
        t.m_rules = CVor_SortRules();
        // 1 lists small diameters first, 0 large ones first.
        t.m_rules.m_sortDN = 1;
        element = addElement(t, "KL1", 2);
        main = addBar(t, {"1", 6000, 25.0f, 3, 4});
        // Each joined end counts as one joint, so this bar gives 2 ends x 4 bars x 2 members = 16
        // in the joint summary.
        for (CVor_Connect* end : {main->getSteelBar()->getLConnect(), main->getSteelBar()->getRConnect()}) {
            end->m_style = 2;
            end->m_state = 1;
        }
        stirrup = addBar(t, {"2", 1800, 8.0f, 1, 25});
        // This kind puts the bar into the stirrup weight (箍筋总重) and, when the fee is on, into the
        // stirrup count.
        stirrup->getSteelBar()->m_kind = 1;
    }
};

// Joins the cells of each line with "|", so empty leading cells show as leading bars and a blank
// row becomes an empty string. The cast needs a sheet made of text lines, as both summaries here
// are.
std::vector<std::string> rowsOf(const CVor_TableBase& sheet)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* l : sheet.getLines()) {
        auto* line = static_cast<CVor_TableTextLine*>(l);
        std::string s;
        for (int i = 0; i < line->m_texts.GetSize(); ++i)
            s += (i ? "|" : "") + std::string(line->m_texts[i].GetString());
        out.push_back(s);
    }
    return out;
}

// With nullptr SummarySTeel makes a new sheet, which the caller owns; the rows are copied into
// strings before it is deleted.
std::vector<std::string> summary(CVor_SetupTable& t, unsigned scope = 0)
{
    std::unique_ptr<CVor_SLSumaryTable> s(t.SummarySTeel(nullptr, scope));
    return rowsOf(*s);
}

// The rows from the first one starting with `from` up to (without) the first starting with `to`.
std::vector<std::string> slice(const std::vector<std::string>& rows, const std::string& from, const std::string& to)
{
    std::vector<std::string> out;
    // `to` is not looked at until `from` has been found, and the row that starts the slice is not
    // tested against it. An empty `to` runs to the last row; a missing `from` gives an empty
    // result.
    bool in = false;
    for (const std::string& r : rows) {
        if (!in && r.rfind(from, 0) == 0)
            in = true;
        else if (in && !to.empty() && r.rfind(to, 0) == 0)
            break;
        if (in)
            out.push_back(r);
    }
    return out;
}

class BarListSummary : public ::testing::Test
{
protected:
    // Gives each test its own user data directory, named after the test, so that files kept there
    // by another run cannot change the expected rows.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
    }
};

} // namespace

TEST_F(BarListSummary, MembersTotalsLossesAndPricesWhateverTheLengthUnit)
{
    for (int lengthUnit : {VOR_TUNIT_M, VOR_TUNIT_MM}) {
        SCOPED_TRACE(lengthUnit);
        Beam b;
        // The unit of the total length column is carried over to column 3 of the sheet, but the
        // lengths in the rows stay in metres: 90.00 and 48.00 in both passes.
        b.t.m_units[VOR_COL_TOTALLEN] = lengthUnit;
        // The price is per tonne: 189.420 kg at 4000 gives the 757.68 in the row and in the total
        // amount.
        b.t.getPriceLib().AddData(CVor_SteelYuanCaiData(25.0f, 3, 0, 4000, 9));
        std::unique_ptr<CVor_SLSumaryTable> sheet(b.t.SummarySTeel(nullptr, 0));
        EXPECT_EQ(sheet->m_units[3], lengthUnit);
        EXPECT_EQ(sheet->isModified(), 1);
        const std::vector<std::string> rows = rowsOf(*sheet);
        // Member rows and the stirrup weight are without loss. The specification rows, the grand
        // total and the diameter classes carry 2.5%: 35.550 x 1.025 = 36.439 and 184.800 x 1.025 =
        // 189.420, together 225.859.
        const std::vector<std::string> expected = {
            "KL1 (2件)||||220.350",
            "|1|%%A8|90.00|35.550",
            "|2|%%C25|48.00|184.800",
            "",
            "各规格合计|(含损耗=2.5%,2.5%)||||单价 / 总价",
            "|1|%%A8|90.00|36.439|原材未定价",
            "|2|%%C25|48.00|189.420|4000.0  /  757.68 元",
            "",
            "总重||||225.859",
            "总金额||||757.68 元",
            "",
            "其中",
            "按钢筋直径分类||d≤12|90.00|36.439",
            "||d＞12|48.00|189.420",
            "箍筋总重||||35.55",
        };
        EXPECT_EQ(rows, expected);
        // The unpriced specification was added to the table's own list, unpriced with a 12 m stock.
        ASSERT_EQ(b.t.getPriceLib().GetSize(), 2);
        // A price of 0 goes with the text 原材未定价 in place of an amount, so d8 adds nothing to the
        // total amount.
        const CVor_SteelYuanCaiData* added = b.t.getPriceLib().getYuanCai(8.0f, 1, 0);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->m_price, 0.0f);
        EXPECT_EQ(added->m_length, 12);
    }
}

TEST_F(BarListSummary, LossAtTheGrandTotalStirrupFeeAndEveryGradePresent)
{
    Beam b;
    // Added at the end of the list, the bar falls under KL1 and is doubled with it: 2 m x 10 x 2 =
    // 40 m, 154.000 kg.
    addBar(b.t, {"3", 2000, 25.0f, 33, 10}); // HRB400E, 40 m
    CVor_SortRules& r = b.t.m_rules;
    // With 0 the loss leaves the specification and diameter rows and is applied to the sum:
    // 374.350 x 1.025 = 383.709. The weights by grade still include it, for example 154.000 x
    // 1.025 = 157.85.
    r.m_lossPlace = 0;
    r.m_byGrade = 1;
    // The fee is charged by piece: 25 stirrups x 2 members = 50, at 0.10 each 5.00.
    r.m_stirrupFee = 1;
    r.m_totalPrice = 0;
    r.m_byEleType = 0;
    // Rows without loss; the grand total with it and the note beside it.
    EXPECT_EQ(slice(summary(b.t), "各规格合计", ""), (std::vector<std::string>{
                                                       "各规格合计|",
                                                       "|1|%%A8|90.00|35.550",
                                                       "|2|%%C25|48.00|184.800",
                                                       "|3|%%a25|40.00|154.000",
                                                       "",
                                                       "总重||||383.709|(含损耗=2.5%,2.5%)",
                                                       "",
                                                       "其中",
                                                       "按钢筋直径分类||d≤12|90.00|35.550",
                                                       "||d＞12|88.00|338.800",
                                                       "",
                                                       "按钢筋级别分类||HPB300(%%A)||36.44",
                                                       "||HRB400(%%C)||189.42",
                                                       "||HRB400E(%%a)||157.85",
                                                       "箍筋总重||||35.55",
                                                       "箍筋总根数|||50根|5.00元|（0.10元/根）",
                                                   }));
}

TEST_F(BarListSummary, ScopeOfPickedMembersAndKeywords)
{
    Beam b;
    // Bars above the first element line, then a second member.
    CVor_Steel bar;
    makeBar(bar, {"9", 1000, 10.0f, 3, 1});
    // A bar above the first element line belongs to no member, so its length is counted once: 1.00
    // m.
    b.t.insertLine(0, new CVor_SetupTableLine);
    b.t.lineAt(0)->setSteel(&bar);
    CVor_SetupTableLine* second = addElement(b.t, "KL2", 3);
    addBar(b.t, {"KZ-7", 2000, 16.0f, 3, 1})->getSteelBar()->setRemark("加密区");

    struct Case
    {
        const char* name;
        // 0 takes the whole list, 1 the picked members, 3 matches the keyword against bar numbers
        // and 4 against remarks.
        unsigned scope;
        const char* keyword;
        std::vector<std::string> lengths; // the whole-table rows' specification and length
    };
    const Case cases[] = {
        {"every member", 0, "", {"%%A8|90.00", "%%C10|1.00", "%%C16|6.00", "%%C25|48.00"}},
        // Bars above the first member count with the picked ones, as in the sorted list and tags.
        {"picked member", 1, "", {"%%C10|1.00", "%%C16|6.00"}},
        {"number keyword", 3, "KZ", {"%%C16|6.00"}},
        {"remark keyword", 4, "加密", {"%%C16|6.00"}},
        {"remark keyword, no match", 4, "KZ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.t.pickMembers({second});
        b.t.m_huizong.selectKeyWordHuizong(CString(c.keyword), 0);
        // Without the member part, the first row starting with "|1|" is the first specification of
        // the whole table.
        b.t.m_rules.m_byEleType = 0;
        const std::vector<std::string> rows = summary(b.t, c.scope);
        EXPECT_EQ(b.t.m_huizong.m_scope, int(c.scope));
        std::vector<std::string> got;
        for (const std::string& r : slice(rows, "|1|", "")) {
            // A blank row ends the specification rows; the totals after it are not compared.
            if (r.empty())
                break;
            // Cuts out the second and third cells: in "|1|%%A8|90.00|36.439" spec is 3 and end is
            // 13, which leaves "%%A8|90.00".
            const size_t spec = r.find('|', 1) + 1;
            const size_t end = r.find('|', r.find('|', spec) + 1);
            got.push_back(r.substr(spec, end - spec));
        }
        EXPECT_EQ(got, c.lengths);
    }
    // Scope 6 keeps the scope set before.
    summary(b.t, 6);
    // The 4 is left over from the last case of the loop, so this check depends on the order of the
    // cases.
    EXPECT_EQ(b.t.m_huizong.m_scope, 4);
}

TEST_F(BarListSummary, EmptyListEnglishAndOrder)
{
    CVor_SetupTable empty;
    emptyTable(empty);
    empty.setLanguage(1);
    empty.m_varHead1.m_formula = "Tower";
    std::unique_ptr<CVor_SLSumaryTable> s(empty.SummarySTeel(nullptr, 0));
    // A list without bars gives no rows at all, not even totals, while title, header and captions
    // are still filled in.
    EXPECT_TRUE(s->getLines().empty());
    EXPECT_STREQ(s->m_varTitle.m_formula, "Bar Bending Total Schedule");
    EXPECT_STREQ(s->m_varHead1.m_formula, "Tower");
    EXPECT_STREQ(s->m_captions[1], "No.");

    // Large to small, the group before the first element goes last; a second call refills.
    Beam b;
    b.t.insertLine(0, new CVor_SetupTableLine);
    CVor_Steel bar;
    makeBar(bar, {"9", 1000, 10.0f, 3, 1});
    b.t.lineAt(0)->setSteel(&bar);
    // Gives the order 25, 10, 8 in the whole-table part. The bar outside any member is headed 其它
    // and weighs 0.617, or 0.632 with loss.
    b.t.m_rules.m_sortDN = 0;
    b.t.m_rules.m_totalPrice = 0;
    b.t.m_rules.m_byDiameterClass = 0;
    std::unique_ptr<CVor_SLSumaryTable> sheet(b.t.SummarySTeel(nullptr, 0));
    // Passing an existing sheet refills it, and the unique_ptr goes on owning it.
    b.t.SummarySTeel(sheet.get(), 0);
    EXPECT_EQ(slice(rowsOf(*sheet), "KL1", "总重"),
              (std::vector<std::string>{"KL1 (2件)||||220.350", "|1|%%C25|48.00|184.800", "|2|%%A8|90.00|35.550",
                                        "其它||||0.617", "|1|%%C10|1.00|0.617", "",
                                        "各规格合计|(含损耗=2.5%,2.5%)", "|1|%%C25|48.00|189.420",
                                        "|2|%%C10|1.00|0.632", "|3|%%A8|90.00|36.439", ""}));
}

TEST_F(BarListSummary, JointsPerMemberAndWhole)
{
    Beam b;
    // The element line must come before the next addBar, which would otherwise add its bar to KL1.
    auto* other = addElement(b.t, "KL2", 1);
    (void)other;
    CVor_SetupTableLine* lap = addBar(b.t, {"5", 3000, 20.0f, 3, 2});
    // One end is joined here, so the count is 1 end x 2 bars x 1 member = 2.
    lap->getSteelBar()->getLConnect()->m_style = 1;
    lap->getSteelBar()->getLConnect()->m_state = 1;
    std::unique_ptr<CVor_SLSumaryJTtable> j(b.t.SummaryJT(nullptr));
    EXPECT_STREQ(j->m_captions[0], "构件编号");
    const CString lapName = armix_getConnectString(1);
    // In the whole part the joints are sorted by diameter across members, so the d20 lap comes
    // before the d25 weld although KL2 is the later member.
    const std::vector<std::string> expected = {
        "KL1 (2件)",
        "|1|闪光对焊|25|16",
        std::string("KL2 (1件)"),
        std::string("|1|") + lapName.GetString() + "|20|2",
        "",
        "各规格总计",
        std::string("|1|") + lapName.GetString() + "|20|2",
        "|2|闪光对焊|25|16",
    };
    EXPECT_EQ(rowsOf(*j), expected);

    // Large to small reverses the lists; without the per-member option only the whole part.
    b.t.m_rules.m_sortDN = 0;
    // The blank row before the whole part stays even when no member rows precede it.
    b.t.m_rules.m_byEleType = 0;
    b.t.SummaryJT(j.get());
    EXPECT_EQ(rowsOf(*j), (std::vector<std::string>{"", "各规格总计", "|1|闪光对焊|25|16",
                                                    std::string("|2|") + lapName.GetString() + "|20|2"}));
}
