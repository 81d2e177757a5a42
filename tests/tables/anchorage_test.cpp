/*
 * Checks the anchorage and lap lengths that a table's anchorageRules() derives from its named
 * design parameters. Where a RecordingSource is installed, it logs each question as a string and
 * answers with recognisable numbers, so a test sees both what was asked and which answer came
 * back. An empty log proves that a length was worked out without the source. The hand-worked
 * lengths for 6.5 mm bars use the source already in place.
 */
#include "anchorage.h"
#include "tablebase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Answers fixed lengths and lists every question it is asked.
class RecordingSource : public CVor_AnchorageSource
{
public:
    RecordingSource() { m_previous = Vor_SetAnchorageSource(this); }
    // Puts the earlier source back even when a failed ASSERT leaves the test early, so later tests
    // do not get this one.
    ~RecordingSource() override { Vor_SetAnchorageSource(m_previous); }

    int GetSteelMaoguBeishu(int e, int s, int c, int grade, float d, int type) override
    {
        calls.push_back("Beishu(" + std::to_string(e) + "," + std::to_string(s) + "," + std::to_string(c) + "," +
                        std::to_string(grade) + "," + std::to_string(int(d)) + "," + std::to_string(type) + ")");
        // The mask keeps the index within the four entries: grade 3 reads 30, grade 41 reads 35.
        return beishu[grade & 3];
    }
    int GetSteelLle(int e, int s, int c, int grade, float d, int type, int u, double factor) override
    {
        calls.push_back("Lle(" + std::to_string(e) + "," + std::to_string(s) + "," + std::to_string(c) + "," +
                        std::to_string(grade) + "," + std::to_string(int(d)) + "," + std::to_string(type) + "," +
                        std::to_string(u) + "," + std::to_string(int(factor * 10 + 0.5)) + ")");
        // The answer carries the lap factor: 1.2 gives 1012 and 1.4 gives 1014. Adding 0.5 keeps a
        // product such as 11.999 from being cut to 11.
        return 1000 + int(factor * 10 + 0.5);
    }
    int GetSteelJointLength(int e, int jt, int s, int c, int g1, float d1, int t1, int g2, float d2, int t2, int u,
                            int reserved, int percent) override
    {
        calls.push_back("Joint(" + std::to_string(e) + "," + std::to_string(jt) + "," + std::to_string(s) + "," +
                        std::to_string(c) + "," + std::to_string(g1) + "," + std::to_string(int(d1)) + "," +
                        std::to_string(t1) + "," + std::to_string(g2) + "," + std::to_string(int(d2)) + "," +
                        std::to_string(t2) + "," + std::to_string(u) + "," + std::to_string(reserved) + "," +
                        std::to_string(percent) + ")");
        // The answer carries the percentage: 25 gives 2025.
        return 2000 + percent;
    }

    std::vector<std::string> calls;
    int beishu[4] = {40, 35, 0, 30};

private:
    CVor_AnchorageSource* m_previous;
};
} // namespace

// With the custom switch on, a length is the multiple for the steel level times the diameter: 35 x
// 20 = 700 for grades 3 and 31, 40 x 20 = 800 for grade 41, 30 x 20 = 600 for grade 5. The seismic
// grade makes no difference.
TEST(Anchorage, CustomMultiplesFromTheDesignParameters)
{
    RecordingSource source;
    CVor_TableBase t;
    t.setExVarVal("自定义锚固", 1.0);
    t.setExVarVal("三级钢锚固", 35.0);
    t.setExVarVal("四级钢锚固", 40.0);
    t.setExVarVal("一级钢锚固", 30.0);
    for (int seismic : {1, 2, 3, 4})
        EXPECT_EQ(t.anchorageRules().getLaeByKanzhen(3, 20, 0, seismic), 700);
    EXPECT_EQ(t.anchorageRules().getLa(3, 20, 0), 700);
    EXPECT_EQ(t.anchorageRules().getMaoguBeishu(31, 20, 0), 700);
    EXPECT_EQ(t.anchorageRules().getMaoguBeishu(41, 20, 0), 800);
    EXPECT_EQ(t.anchorageRules().getMaoguBeishu(5, 20, 0), 600);
    EXPECT_EQ(t.anchorageRules().getMaoguBeishu(2, 20, 0), -20); // a missing level key counts as -1

    struct Case
    {
        double lapCode, disturbance;
        int lle;
    };
    // Starting from 700, lap codes 0, 1 and 2 multiply by 1.2, 1.4 and 1.6, and a disturbance of 1
    // by a further 1.1, so 700 x 1.4 x 1.1 = 1078. In doubles 700 x 1.4 falls just below 980 and
    // is cut to 979. An unset lap code of -1 counts as 0.
    const Case cases[] = {{0, -1, 840}, {1, 0, 979}, {1, 1, 1078}, {2, 0, 1120}, {-1, 0, 840}};
    for (const Case& c : cases) {
        t.setExVarVal("接头面积百分率", c.lapCode);
        t.setExVarVal("施工扰动", c.disturbance);
        EXPECT_EQ(t.anchorageRules().getLle(3, 20, 0), c.lle) << c.lapCode << "/" << c.disturbance;
    }
    // Joint kind 1 is a lap and has the length of getLle(); kind 3 needs no length.
    EXPECT_EQ(t.anchorageRules().getConnectLen(1, 3, 20, 0), t.anchorageRules().getLle(3, 20, 0));
    EXPECT_EQ(t.anchorageRules().getConnectLen(3, 3, 20, 0), 0);
    EXPECT_TRUE(source.calls.empty());
}

TEST(Anchorage, RulesAskTheSettingsWithTheTablesParameters)
{
    RecordingSource source;
    CVor_TableBase t;
    // Nothing set: edition clamped to 0, the rest reaches the settings as -1.
    EXPECT_EQ(t.anchorageRules().getLle(3, 20, 0), 1012);
    // The arguments are edition, seismic grade, concrete, steel grade, diameter, type, disturbance
    // and ten times the factor, so the final 12 is the lap factor 1.2.
    EXPECT_EQ(source.calls.back(), "Lle(0,-1,-1,3,20,0,-1,12)");

    t.setExVarVal("图集版本", 2.0);
    t.setExVarVal("抗震等级", 2.0);
    t.setExVarVal("混凝土强度", 30.0);
    t.setExVarVal("施工扰动", 0.0);
    t.setExVarVal("接头面积百分率", 1.0);
    source.calls.clear();
    EXPECT_EQ(t.anchorageRules().getLaeByKanzhen(3, 25, 1, 3), 1010);
    EXPECT_EQ(t.anchorageRules().getLa(3, 25, 1), 1010);
    EXPECT_EQ(t.anchorageRules().getMaoguBeishu(3, 25, 1), 1010);
    EXPECT_EQ(t.anchorageRules().getLle(3, 25, 1), 1014);
    EXPECT_EQ(t.anchorageRules().getConnectLen(2, 3, 25, 1), 2000);
    // The second argument tells the calls apart: getLaeByKanzhen() passes the seismic grade it was
    // given (3), getLa() passes 4, and the others use the table's own 2. Only getLle() applies the
    // factor 1.4 of lap code 1. Joint kind 2 asks for a joint length with the same bar on both
    // sides.
    EXPECT_EQ(source.calls, (std::vector<std::string>{"Lle(2,3,30,3,25,1,0,10)", "Lle(2,4,30,3,25,1,0,10)",
                                                       "Lle(2,2,30,3,25,1,0,10)", "Lle(2,2,30,3,25,1,0,14)",
                                                       "Joint(2,2,0,0,3,25,1,3,25,1,0,0,0)"}));

    // Edition 3 takes the joint-length rule with the lap percent.
    t.setExVarVal("图集版本", 3.0);
    // Lap codes 0, 1 and 2 mean 25, 50 and 100 percent, so the answers are 2025, 2050 and 2100.
    for (double code : {0.0, 1.0, 2.0}) {
        t.setExVarVal("接头面积百分率", code);
        source.calls.clear();
        const int percent = code < 1 ? 25 : (code < 2 ? 50 : 100);
        EXPECT_EQ(t.anchorageRules().getLle(3, 25, 0), 2000 + percent);
        EXPECT_EQ(source.calls.back(), "Joint(3,0,2,30,3,25,0,3,25,0,0,0," + std::to_string(percent) + ")");
    }

    // Grades 53 to 56 have no anchorage or lap length.
    source.calls.clear();
    for (int grade : {53, 55, 56}) {
        EXPECT_EQ(t.anchorageRules().getLaeByKanzhen(grade, 20, 0, 1), 0);
        EXPECT_EQ(t.anchorageRules().getLa(grade, 20, 0), 0);
        EXPECT_EQ(t.anchorageRules().getMaoguBeishu(grade, 20, 0), 0);
        EXPECT_EQ(t.anchorageRules().getLle(grade, 20, 0), 0);
        EXPECT_EQ(t.anchorageRules().getConnectLen(1, grade, 20, 0), 0);
    }
    // The zeros are given without asking the source at all.
    EXPECT_TRUE(source.calls.empty());
}

TEST(Anchorage, DesignParametersMatchNamesExactly)
{
    CVor_TableBase t;
    t.setExVarVal("Cover", 25.0);
    EXPECT_EQ(t.getExVarVal("Cover"), 25.0);
    // Case and trailing blanks count, and a name that is not found reads as -1.
    EXPECT_EQ(t.getExVarVal("cover"), -1.0);
    EXPECT_EQ(t.getExVarVal("Cover "), -1.0);
    EXPECT_EQ(t.getExVars().size(), 1u);
    t.setExVarVal("施工扰动", 1.0);
    EXPECT_EQ(t.getExVars().size(), 2u);
    // Setting a text on an existing name changes its formula only: no second entry appears and the
    // number stays 1.0.
    t.setExVarVal("施工扰动", CString("滑模"));
    EXPECT_EQ(t.getExVars().size(), 2u);
    EXPECT_EQ(t.getExVars()[1]->m_formula, "滑模");
    EXPECT_EQ(t.getExVarVal("施工扰动"), 1.0);

    CVor_TableBase u;
    u.copy(&t);
    ASSERT_EQ(u.getExVars().size(), 2u);
    // The copy has variable objects of its own instead of sharing those of t.
    EXPECT_NE(u.getExVars()[0], t.getExVars()[0]);
    EXPECT_EQ(u.getExVarVal("Cover"), 25.0);
}

TEST(Anchorage, SteelLevels)
{
    // HRBF400E (34) and HRBF500E (43) read the columns of their classes, as the settings' tables do
    // (not the HPB300 column, which would anchor them short).
    const int cases[][2] = {{2, 2}, {21, 2}, {23, 2}, {3, 3}, {31, 3}, {32, 3}, {33, 3}, {34, 3},
                            {4, 4}, {41, 4}, {42, 4}, {43, 4}, {1, 1}, {5, 1},  {22, 1}, {0, 1}};
    // Each pair is a grade and its expected level. Level 1 also takes grades 0, 5 and 22, although
    // 21 and 23 belong to level 2.
    for (const auto& c : cases)
        EXPECT_EQ(Vor_SteelLevelOfGrade(c[0]), c[1]) << c[0];
}

// An HPB300 bar of 6.5 mm is anchored and lapped by 6.5 mm, not by 6 mm (which would give lengths
// about 8 % short). Worked by hand from the 11G101 tables at C20: lab = 39d for HPB300; seismic
// grade 1 multiplies by 1.15 (44.85, rounded 45d); the lap factor 1.2 gives 54d.
TEST(Anchorage, TheRealDiameterOfA65mmBar)
{
    CVor_TableBase t;
    t.setExVarVal("图集版本", 1.0);
    t.setExVarVal("抗震等级", 1.0);
    t.setExVarVal("混凝土强度", 20.0);
    t.setExVarVal("施工扰动", 0.0);
    t.setExVarVal("接头面积百分率", 0.0);
    const struct
    {
        float d;
        int la, lae, lle;
    } cases[] = {
        {6.5f, 254, 293, 351}, // 39 x 6.5 = 253.5, 45 x 6.5 = 292.5, 54 x 6.5 = 351
        {6.0f, 234, 270, 324}, // what a diameter cut to 6 mm answered
    };
    // Halves round up here: 253.5 gives 254 and 292.5 gives 293. getMaoguBeishu() must equal the
    // seismic length because it takes the table's own seismic grade, which is 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(t.anchorageRules().getLa(1, c.d, 0), c.la);
        EXPECT_EQ(t.anchorageRules().getLaeByKanzhen(1, c.d, 0, 1), c.lae);
        EXPECT_EQ(t.anchorageRules().getMaoguBeishu(1, c.d, 0), c.lae);
        EXPECT_EQ(t.anchorageRules().getLle(1, c.d, 0), c.lle);
        EXPECT_EQ(t.anchorageRules().getConnectLen(1, 1, c.d, 0), c.lle);
    }
    // Whole millimetres keep their own form.
    EXPECT_EQ(t.anchorageRules().getLa(1, 6, 0), 234);
    // The custom anchorage multiplies the real diameter too: 30 x 6.5 = 195.
    t.setExVarVal("自定义锚固", 1.0);
    t.setExVarVal("一级钢锚固", 30.0);
    EXPECT_EQ(t.anchorageRules().getLa(1, 6.5f, 0), 195);
    EXPECT_EQ(t.anchorageRules().getLa(1, 6, 0), 180);
}
