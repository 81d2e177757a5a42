// The bar list turned into processing lines: headings, member counts, merging and splitting, the
// summary scope and the tag type, and the merged processing sheet lines.
#include "setuptable.h"

#include "modelrecord.h"
#include "modeluse.h"
#include "process/processline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

CSteelRecordId straightShape()
{
    // A library number other than the 98 of the shared helpers keeps this shape apart from theirs
    // in the common table of records.
    const CSteelRecordId id(97, 801);
    // The record stays in the table between tests, so it is added on the first call and found on
    // later ones.
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

struct BarSpec
{
    const char* number;
    int length;
    int count;
    float dn = 16.0f;
    int kind = 0; // 1 stirrup
    const char* remark = "";
};

// A bar list of element lines ("=name:count") and bars, without the first element line a new
// list has.
class ListBuilder
{
public:
    ListBuilder()
    {
        // Removes the element line a new list starts with, so that bars added before the first
        // element() call belong to no member.
        t.clearnAllLineOnly();
        // Empty header texts give no heading lines, so the expected texts hold just what a test
        // adds.
        t.m_varHead1.m_formula = "";
        t.m_varHead2.m_formula = "";
        t.m_varHead3.m_formula = "";
        t.m_defaultEleNum = 1;
        // Style 2 makes the source text the bar number alone, as in "1*2"; the other styles have
        // their own test.
        t.m_rules.m_guibingShow = 2;
        t.setLiaoPaiType(0);
    }
    CVor_SetupTableLine* element(const char* name, int count)
    {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setElement(CString(name));
        l->setEleNum(count);
        l->setNull(0);
        t.addLine(l);
        return l;
    }
    void bar(const BarSpec& s)
    {
        CVor_Steel b;
        b.setRecordId(straightShape());
        b.setSteel(3, s.dn, 0);
        b.setAutoLength(0);
        b.setLength(s.length);
        b.setNum(s.count);
        b.setSteelId(CString(s.number));
        b.setRemark(CString(s.remark));
        b.m_kind = s.kind;
        // Clears the null mark on the new line; describe() expects no null line in the result.
        t.Add(b)->setNull(0);
    }
    CVor_SetupTable t;
};

// One text per line: "P:name", "S:name", "E:name", or "#id n=count [text*count ...]".
std::vector<std::string> describe(const std::vector<CVor_TableBaseLine*>& lines)
{
    std::vector<std::string> out;
    for (CVor_TableBaseLine* base : lines) {
        auto* l = dynamic_cast<CVor_ProcessTableEditLine*>(base);
        // Reports a line of another type without stopping, then skips it, so the remaining lines
        // still show up in the comparison.
        EXPECT_NE(l, nullptr);
        if (!l)
            continue;
        EXPECT_FALSE(l->isNull());
        if (l->isProjectLine())
            out.push_back("P:" + std::string(l->getProject().GetString()));
        else if (l->isStoryLine())
            out.push_back("S:" + std::string(l->getStory().GetString()));
        else if (l->isElementLine())
            out.push_back("E:" + std::string(l->getEle().GetString()));
        else {
            // Whatever is not a heading is taken as a bar line. Each source is written as
            // text*count, so "#2 n=9 2*6 3*3" is entry 2 with nine bars, six from bar 2 and three
            // from bar 3.
            const CVor_ProcessSteel* b = l->getProcessSteel();
            std::string s = "#" + std::to_string(b->getPID()) + " n=" + std::to_string(b->getNum());
            for (int i = 0; i < b->m_sourceBH.GetSize(); ++i)
                s += " " + std::string(b->m_sourceBH[i].m_text.GetString()) + "*" +
                     std::to_string(b->m_sourceBH[i].m_count);
            out.push_back(s);
        }
    }
    return out;
}

void freeLines(std::vector<CVor_TableBaseLine*>& lines)
{
    // The transform functions hand over lines that the caller must delete; clearing the vector
    // afterwards leaves no dangling pointers in it.
    for (CVor_TableBaseLine* l : lines)
        delete l;
    lines.clear();
}

std::vector<std::string> process(CVor_SetupTable& t)
{
    std::vector<CVor_TableBaseLine*> lines = t.transformProcess(0, 0);
    // The texts must be taken before the lines are freed.
    std::vector<std::string> d = describe(lines);
    freeLines(lines);
    return d;
}

using Texts = std::vector<std::string>;

TEST(BarListTransform, HeadingLinesOnlyForHeaderTextsThatAreSet)
{
    struct Case
    {
        const char *h1, *h2, *h3;
        // Each header text maps to its own kind of line, first to project, second to story, third
        // to element, and an empty one is skipped without leaving a gap.
        Texts expected;
    } cases[] = {
        {"", "3F", "", {"S:3F"}},
        {"One tower", "", "KL", {"P:One tower", "E:KL"}},
        {"A", "B", "C", {"P:A", "S:B", "E:C"}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        ListBuilder b;
        b.t.m_varHead1.m_formula = c.h1;
        b.t.m_varHead2.m_formula = c.h2;
        b.t.m_varHead3.m_formula = c.h3;
        EXPECT_EQ(process(b.t), c.expected) << c.h1 << "|" << c.h2 << "|" << c.h3;
    }
}

TEST(BarListTransform, MemberCountsSplittingAndMergingWithinAMember)
{
    // Bars above the first element line count with the default member count.
    auto build = [](ListBuilder& b) {
        // Bar 1 stands above KL1, so its count is 1 x 2 = 2.
        b.t.m_defaultEleNum = 2;
        b.bar({"1", 3000, 1});
        b.element("KL1", 3);
        b.bar({"2", 2500, 2});
        b.bar({"3", 2500, 1}); // the same bar as "2"
        b.element("KL2", 1);
        b.bar({"4", 2500, 5}); // the same bar again, another member
    };
    struct Case
    {
        int merge, split;
        Texts expected;
    } cases[] = {
        {0, 0, {"#1 n=2 1*2", "E:KL1", "#2 n=6 2*6", "#3 n=3 3*3", "E:KL2", "#4 n=5 4*5"}},
        {1, 0, {"#1 n=2 1*2", "E:KL1", "#2 n=9 2*6 3*3", "E:KL2", "#3 n=5 4*5"}},
        // split by 3: ids k, k+1, k+2, each with the count per member and one source number
        {0, 1,
         {"#1 n=1 1*1", "#2 n=1 1*1", "E:KL1", "#3 n=2 2*2", "#4 n=2 2*2", "#5 n=2 2*2", "#6 n=1 3*1",
          "#7 n=1 3*1", "#8 n=1 3*1", "E:KL2", "#9 n=5 4*5"}},
        // split and merge: every equal line of the member takes the count per member
        {1, 1,
         {"#1 n=1 1*1", "#2 n=1 1*1", "E:KL1", "#3 n=3 2*2 3*1", "#4 n=3 2*2 3*1", "#5 n=3 2*2 3*1", "E:KL2",
          "#6 n=5 4*5"}},
    };
    for (const Case& c : cases) {
        ListBuilder b;
        build(b);
        b.t.setLiaoPaiGuibing(c.merge);
        b.t.setLiaoPaiEleChaifen(c.split);
        EXPECT_EQ(process(b.t), c.expected) << "merge " << c.merge << " split " << c.split;
    }
}

TEST(BarListTransform, SourceTextsByMergeInformationStyle)
{
    struct Case
    {
        int style;
        const char* member;
        Texts expected;
    } cases[] = {
        {0, "KL1", {"E:KL1", "#1 n=2 *2"}},
        {1, "KL1", {"E:KL1", "#1 n=2 KL1*2"}},
        {2, "KL1", {"E:KL1", "#1 n=2 7*2"}},
        {3, "KL1", {"E:KL1", "#1 n=2 KL1-7*2"}},
        {3, "", {"E:", "#1 n=2 7*2"}},
    };
    for (const Case& c : cases) {
        ListBuilder b;
        b.t.m_rules.m_guibingShow = c.style;
        b.element(c.member, 1);
        b.bar({"7", 1000, 2});
        EXPECT_EQ(process(b.t), c.expected) << c.style;
    }
}

TEST(BarListTransform, TagTypeAndSummaryScopeFilterTheBars)
{
    // Hands back the line of KL2, because members are picked by their line in the very list under
    // test.
    auto build = [](ListBuilder& b, CVor_SetupTableLine** second) {
        b.element("KL1", 1);
        b.bar({"1", 1000, 1});
        b.bar({"G1", 1200, 4, 8.0f, 1, "stirrup"});
        *second = b.element("KL2", 2);
        b.bar({"2", 2000, 1, 16.0f, 0, "top"});
    };
    ListBuilder none;
    none.element("KL1", 1);
    none.bar({"1", 1000, 1});
    none.element("KL2", 1);
    none.bar({"2", 2000, 1});
    // No bar here is a stirrup, so type 4 drops both bars, yet the member lines remain.
    none.t.setLiaoPaiType(4);
    EXPECT_EQ(process(none.t), (Texts{"E:KL1", "E:KL2"})) << "tag type 4 without stirrups";

    struct Case
    {
        unsigned tagType;
        int scope;
        const char* keyword;
        Texts expected;
    } cases[] = {
        {3, 0, "", {"E:KL1", "#1 n=1 1*1", "E:KL2", "#2 n=2 2*2"}},
        {4, 0, "", {"E:KL1", "#1 n=4 G1*4", "E:KL2"}},
        {0, 1, "", {"E:KL2", "#1 n=2 2*2"}},
        {0, 3, "G", {"E:KL1", "#1 n=4 G1*4", "E:KL2"}},
        {0, 4, "top", {"E:KL1", "E:KL2", "#1 n=2 2*2"}},
    };
    for (const Case& c : cases) {
        ListBuilder b;
        CVor_SetupTableLine* second = nullptr;
        build(b, &second);
        b.t.setLiaoPaiType(c.tagType);
        b.t.m_huizong.m_scope = c.scope;
        // Picks and keyword are set in every case but matter only to the scopes that use them:
        // with scope 0 both members appear although KL2 alone is picked. Scope 3 matches "G"
        // against the bar number, scope 4 matches "top" against the remark.
        b.t.pickMembers({second});
        b.t.m_huizong.selectKeyWordHuizong(CString(c.keyword), 0);
        EXPECT_EQ(process(b.t), c.expected) << c.tagType << "/" << c.scope;
    }
}

TEST(BarListTransform, MissingSpecificationsEnterThePriceList)
{
    ListBuilder b;
    b.element("KL1", 1);
    b.bar({"1", 1000, 1, 16.0f});
    b.bar({"2", 1000, 1, 16.0f});
    b.bar({"3", 1000, 1, 22.0f});
    // Starts from an empty price list, so that every entry found afterwards was added by the
    // transform.
    b.t.getPriceLib().RemoveAll();
    // Run for its effect on the price list; the returned texts are not needed.
    process(b.t);
    // Two entries for three bars: the two bars of diameter 16 share one.
    ASSERT_EQ(b.t.getPriceLib().GetSize(), 2);
    const CVor_SteelYuanCaiData* d = b.t.getPriceLib().getYuanCai(22.0f, 3, 0);
    ASSERT_NE(d, nullptr);
    // A new entry gets length 12 and price 0.
    EXPECT_EQ(d->m_length, 12);
    EXPECT_EQ(d->m_price, 0.0f);
}

TEST(BarListTransform, SheetLinesMergeEqualBarsAcrossMembersWhenTheRulesMerge)
{
    for (int merge : {1, 0}) {
        ListBuilder b;
        b.t.m_rules.m_guibing = merge;
        b.element("KL1", 2);
        b.bar({"1", 2500, 2});
        b.bar({"2", 3000, 1});
        b.element("KL2", 3);
        b.bar({"5", 2500, 1});
        // The last argument selects the result: 0 gives the merged sheet lines, 1 the lines per
        // bar under their members. Both calls return their own lines, which are freed separately.
        std::vector<CVor_TableBaseLine*> sheet = b.t.transformProcessList(0, 0, 0);
        std::vector<CVor_TableBaseLine*> perBar = b.t.transformProcessList(0, 0, 1);
        std::vector<std::pair<int, int>> ids; // (number, count) of the sheet lines
        for (CVor_TableBaseLine* l : sheet) {
            auto* s = dynamic_cast<CVor_ProcessTableListLine*>(l);
            ASSERT_NE(s, nullptr);
            ids.emplace_back(s->getProcessSteel()->getPID(), s->getProcessSteel()->getNum());
        }
        if (merge) {
            // Bar 1 gives 2 x 2 = 4 and bar 5 gives 1 x 3 = 3, together 7 under number 1. Unlike
            // the merge within a member tested above, this one crosses from KL1 to KL2.
            EXPECT_EQ(ids, (std::vector<std::pair<int, int>>{{1, 7}, {2, 2}}));
            // The lines per bar keep their own counts but carry the number of the merged entry, so
            // bar 5 appears as #1 and leads back to its sheet line.
            EXPECT_EQ(describe(perBar), (Texts{"E:KL1", "#1 n=4 1*4", "#2 n=2 2*2", "E:KL2", "#1 n=3 5*3"}));
            auto* first = dynamic_cast<CVor_ProcessTableListLine*>(sheet[0]);
            // The merged line counts two tags and lists two sources, one for each bar that went
            // into it.
            EXPECT_EQ(first->getProcessSteel()->getLPNum(), 2);
            EXPECT_EQ(first->getProcessSteel()->m_sourceBH.GetSize(), 2);
        } else {
            // Without merging bar 5 gets number 3 of its own, and both results still agree on the
            // numbers.
            EXPECT_EQ(ids, (std::vector<std::pair<int, int>>{{1, 4}, {2, 2}, {3, 3}}));
            EXPECT_EQ(describe(perBar), (Texts{"E:KL1", "#1 n=4 1*4", "#2 n=2 2*2", "E:KL2", "#3 n=3 5*3"}));
        }
        freeLines(sheet);
        freeLines(perBar);
    }
}

} // namespace
