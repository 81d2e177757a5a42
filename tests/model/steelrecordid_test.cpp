// Shape ids: texts, parsing and ordering.
#include "steelrecordid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(SteelRecordId, TextOfIds)
{
    struct Case { int mainId, subId; const char* text; };
    // The sub id is filled with zeros to at least three digits, and its minus sign is not counted
    // as one: 1 gives "001", -1 gives "-001", and 1234 keeps all four digits.
    const Case cases[] = {
        {101, 1, "101-001"}, {201, 1234, "201-1234"}, {-1, -1, "-1--001"}, {113, 40, "113-040"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CSteelRecordId(c.mainId, c.subId).ToString(), c.text) << c.text;
}

TEST(SteelRecordId, ParsesTexts)
{
    struct Case { const char* text; int mainId, subId; };
    // Without a dash the first three digits are the main id and digits past the sub id are
    // dropped, so "1010017" gives 101 and 1. "-3", "12" and "" give the null id, but "abcd" gives
    // (0, 0), which is not null. A main id too large for an int stops at 2147483647.
    const Case cases[] = {
        {"101-001", 101, 1},  {"201-12", 201, 12},  {"-3", -1, -1},       {"12", -1, -1},
        {"101001", 101, 1},   {"101abc001", 101, 1}, {"abcd", 0, 0},      {"201-1234", 201, 1234},
        {"1010017", 101, 1},  {"", -1, -1},          {"99999999999-1", 2147483647, 1},
    };
    for (const Case& c : cases) {
        const CSteelRecordId id = CSteelRecordId::setId(c.text);
        EXPECT_EQ(id.mainId, c.mainId) << c.text;
        EXPECT_EQ(id.subId, c.subId) << c.text;
    }
    // Every id text reads back as the id.
    for (const CSteelRecordId& id : {CSteelRecordId(101, 1), CSteelRecordId(250, 999), CSteelRecordId(399, 1234)})
        EXPECT_EQ(CSteelRecordId::setId(id.ToString()), id);
}

TEST(SteelRecordId, RangesAndNull)
{
    struct Case { int mainId; int user; };
    // 201 and 399 are the ends of the accepted range, 200 and 400 the nearest ids outside it.
    for (const Case& c : {Case{201, 1}, Case{399, 1}, Case{200, 0}, Case{400, 0}, Case{101, 0}})
        EXPECT_EQ(CSteelRecordId(c.mainId, 1).isUseLib(), c.user) << c.mainId;
    // One negative part is enough to make an id null; zero is not negative.
    EXPECT_EQ(CSteelRecordId(5, -1).isNull(), 1);
    EXPECT_EQ(CSteelRecordId(-5, 1).isNull(), 1);
    EXPECT_EQ(CSteelRecordId(0, 0).isNull(), 0);
    EXPECT_EQ(CSteelRecordId().isNull(), 1);
    CSteelRecordId id(101, 2);
    id.setNull();
    EXPECT_EQ(id, CSteelRecordId::Null());
}

TEST(SteelRecordId, OrderingIsStrictByMainThenSub)
{
    // (1, 5) and (2, 3): exactly one is below the other.
    const CSteelRecordId a(1, 5), b(2, 3);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    // The pairs 9 and 10 under main id 101 show that sub ids compare by value.
    std::vector<CSteelRecordId> ids = {{201, 2}, {101, 9}, {201, 1}, {113, 1}, {101, 10}, {2, 3}, {1, 5}};
    std::sort(ids.begin(), ids.end());
    const std::vector<CSteelRecordId> sorted = {{1, 5}, {2, 3}, {101, 9}, {101, 10}, {113, 1}, {201, 1}, {201, 2}};
    EXPECT_EQ(ids, sorted);
}
