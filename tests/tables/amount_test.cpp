#include "amount.h"
#include "armix.h"
#include "hook.h"

#include <gtest/gtest.h>

namespace {
CVor_Connect end(int style, float other = 10, int siKou = 1, int siKouOther = 1)
{
    CVor_Connect c;
    c.m_style = style;
    c.m_state = 1;
    c.m_dnOrther = other;
    c.m_siKou = siKou;
    c.m_siKouOrther = siKouOther;
    return c;
}

CVor_AmoutBar bar(float d, int grade = 3)
{
    CVor_AmoutBar b;
    b.grade = grade;
    b.dn = d;
    return b;
}
} // namespace

TEST(Amount, CouplerBetweenTwoDiametersMatchesFromTheFarSide)
{
    std::vector<CVor_AmoutConnect> list;
    CVor_AmoutGroup::addEndConnect(bar(20), end(8, 25), end(0), 1, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_dn, 20.0f);
    EXPECT_EQ(list[0].m_dnOrther, 25);
    CVor_AmoutGroup::addEndConnect(bar(25), end(8, 20), end(0), 1, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_num, 2);
    // At the right end the far-side match also needs the bar's own diameter: a new record.
    CVor_AmoutGroup::addEndConnect(bar(25), end(0), end(8, 20), 1, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].m_dn, 25.0f);
    EXPECT_EQ(list[1].m_dnOrther, 20);
}

TEST(Amount, SameJointAtBothEndsMakesOneRecordOfTwice)
{
    std::vector<CVor_AmoutConnect> list;
    CVor_AmoutGroup::addEndConnect(bar(16), end(2), end(2), 3, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_num, 6);
    EXPECT_EQ(list[0].m_dnOrther, 16);
    // Then both ends match the record.
    CVor_AmoutGroup::addEndConnect(bar(16), end(2), end(2), 1, list);
    EXPECT_EQ(list[0].m_num, 8);
    // Different joint kinds at the two ends: two records; a count of 0 adds nothing.
    CVor_AmoutGroup::addEndConnect(bar(16), end(3), end(5), 1, list);
    EXPECT_EQ(list.size(), 3u);
    CVor_AmoutGroup::addEndConnect(bar(16), end(6), end(6), 0, list);
    EXPECT_EQ(list.size(), 3u);
}

TEST(Amount, GroupsAreMadeOnDemand)
{
    std::vector<CVor_AmoutGroup> groups;
    addAmoutGroupConnect(bar(20), end(0), end(0), 1, "KL1 (2件)", groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].m_connects.empty());
    addAmoutGroupConnect(bar(20), end(1), end(0), 0, "其它", groups);
    EXPECT_EQ(groups.size(), 1u);
    addAmoutGroupSteel(bar(20), 0.0, "其它", groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].m_name, "其它");
    ASSERT_EQ(groups[1].m_steels.size(), 1u);
    addAmoutGroupSteel(bar(20), 12.5, "其它", groups);
    addAmoutGroupSteel(bar(20, 4), 1.0, "其它", groups);
    EXPECT_EQ(groups[1].m_steels[0].m_amount, 12.5);
    EXPECT_EQ(groups[1].m_steels.size(), 2u);
    addAmoutGroupSteel(bar(20), 1.0, "kl1 (2件)", groups); // names are case-sensitive
    EXPECT_EQ(groups.size(), 3u);
}

TEST(Amount, MidSplicesCountTimesTheirNumber)
{
    std::vector<CVor_MidConnect> splices(2);
    splices[0].m_style = 7;
    splices[0].m_num = 2;
    splices[0].m_state = 1;
    splices[0].m_siKou = 1;
    splices[1].m_style = 1;
    splices[1].m_num = 1;
    splices[1].m_state = 0; // not counted
    std::vector<CVor_AmoutConnect> list;
    CVor_AmoutGroup::addMidConnect(bar(22), splices, 3, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_num, 6);
    EXPECT_EQ(list[0].m_dnOrther, 22);
    CVor_AmoutGroup::addMidConnect(bar(22), splices, 1, list);
    EXPECT_EQ(list[0].m_num, 8);
    // A reversed thread needs a record with differing threads.
    splices[0].m_siKou = 0;
    CVor_AmoutGroup::addMidConnect(bar(22), splices, 1, list);
    EXPECT_EQ(list.size(), 2u);
    CVor_AmoutGroup::addMidConnect(bar(22), splices, 0, list);
    EXPECT_EQ(list.size(), 2u);
}

TEST(Amount, BarsGiveTheirGradeDiameterAndEnds)
{
    CVor_Armix a;
    a.m_grade = 3;
    a.m_dn = 20;
    a.m_lConnect = end(8, 25);
    a.m_rConnect = end(0);
    CVor_Armix b;
    b.m_grade = 3;
    b.m_dn = 25;
    b.m_lConnect = end(8, 20);
    b.m_rConnect = end(0);
    std::vector<CVor_AmoutGroup> groups;
    addAmoutGroupConnect(&a, 1, "KL1 (2件)", groups);
    addAmoutGroupConnect(&b, 1, "KL1 (2件)", groups);
    addAmoutGroupSteel(&a, 2.5, "KL1 (2件)", groups);
    addAmoutGroupSteel(&b, 1.0, "KL1 (2件)", groups);
    addAmoutGroupSteel(&a, 0.5, "KL1 (2件)", groups);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].m_connects.size(), 1u);
    EXPECT_EQ(groups[0].m_connects[0].m_num, 2);
    ASSERT_EQ(groups[0].m_steels.size(), 2u);
    EXPECT_EQ(groups[0].m_steels[0].m_amount, 3.0);
    EXPECT_EQ(groups[0].m_steels[1].m_dn, 25.0f);
    // A bar without splices adds no splice records, and a count of 0 makes no group.
    addAmoutGroupMidConnect(&a, 0, "其它", groups);
    EXPECT_EQ(groups.size(), 1u);
}

TEST(Amount, CouplerRecordsKeepTheRealFarSideDiameter)
{
    // A 6 mm bar coupled to a 6.5 mm bar and one coupled to a 6 mm bar are two kinds of joint.
    std::vector<CVor_AmoutConnect> list;
    CVor_AmoutGroup::addEndConnect(bar(6), end(7, 6.5f), end(0), 1, list);
    CVor_AmoutGroup::addEndConnect(bar(6), end(7, 6.0f), end(0), 1, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_dnOrther, 6.5f);
    EXPECT_EQ(list[1].m_dnOrther, 6.0f);
    // The 6.5 mm bar seen from its side matches the first record from the far side.
    CVor_AmoutGroup::addEndConnect(bar(6.5f), end(7, 6.0f), end(0), 1, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_num, 2);
    EXPECT_EQ(list[1].m_num, 1);
}
