/*
 * Runs the queries and setters of CVor_LineSelection on a small fake table and reads the bars back
 * directly. A query boils the selected lines down to one common value or to a marker such as -1 or
 * 0, while a setter writes one value to the selected lines that may take it. Tests put lines into
 * a SelTable, show page 1, select rows and then go through a fresh sel(), so the selection must be
 * in place before the call. The table's undoCalls tells whether an edit was recorded, which is how
 * refused edits are told from accepted ones.
 */
#include "faketable.h"
#include "fakesteelline.h"
#include "promptrecorder.h"

#include "Setrix.h"
#include "steelgrade.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A table with the given lines on its first page and the given rows selected.
struct SelTable : CFakeTable
{
    // Rows count from 1 over the whole table, so row 1 is getLines()[0]. The cast is unchecked:
    // the row must exist and hold a CFakeSteelLine, as the lines made by fill do.
    CFakeSteelLine& steel(int row) { return *static_cast<CFakeSteelLine*>(getLines()[size_t(row - 1)]); }
    CVor_Armix& bar(int row) { return steel(row).bar(); }
    void select(std::initializer_list<int> rows)
    {
        // The list replaces the earlier selection, so a test can call select again without
        // clearing first.
        clearSelect();
        for (int r : rows)
            AddSelect(r, 0);
        // The first row listed becomes the current one. An empty list has no first element to
        // read, so the current row is then -1.
        m_curRow = rows.size() ? *rows.begin() : -1;
    }
    // The selected lines, as the pane and the views see them.
    CVor_LineSelection sel() { return CVor_LineSelection(*this); }
};

// n bar lines, each set up by `init` (row from 1), shown on page 1.
void fill(SelTable& t, int n, const std::function<void(int, CFakeSteelLine&)>& init = {})
{
    for (int r = 1; r <= n; ++r) {
        auto* l = new CFakeSteelLine;
        // The setup runs before the line joins the table, so a test starts with its bars ready and
        // no undo step counted.
        if (init)
            init(r, *l);
        t.addLine(l);
    }
    // The page is set once the lines are in. Page 0 would be the cover, where isContinueSelect
    // answers 0 whatever is selected.
    t.setPageTo(1, 1);
}

} // namespace

TEST(SelectedLines, QueriesOverSelections)
{
    // One selection of lines and the two answers expected for it. The count query answers -1 when
    // there is no common count, and the grade query answers 0 when there is no common grade.
    struct Case
    {
        const char* what;
        std::vector<int> counts; // -1: a text line, -2: a blank (null) bar line
        std::vector<int> locked; // rows locked
        int genshu;
        int grade;
    };
    // The bars are made with grade 3 throughout, so a grade of 0 can come only from a blank line
    // or from having no bar at all. With {4, -2, 4} the blank line in the middle spoils both
    // answers, though its neighbours agree.
    const Case cases[] = {
        {"all equal", {4, 4, 4}, {}, 4, 3},
        {"mixed", {4, 5, 4}, {}, -1, 3},
        {"a blank line among them", {4, -2, 4}, {}, -1, 0},
        {"only text lines", {-1, -1}, {}, -1, 0},
        {"a locked line is read like the others", {4, 4, 4}, {2}, 4, 3},
        {"a locked line that differs", {4, 7, 4}, {2}, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelTable t;
        for (int i = 0; i < int(c.counts.size()); ++i) {
            CVor_TableBaseLine* line;
            if (c.counts[size_t(i)] == -1) {
                line = new CFakeLine("text");
            } else {
                auto* s = new CFakeSteelLine;
                s->bar().setSteel(3, 20, 0);
                // The blank line got its grade and diameter above like the others, so the expected
                // 0 comes from its null state and not from a bar that was never set.
                if (c.counts[size_t(i)] == -2)
                    s->null();
                else
                    s->withNum(c.counts[size_t(i)]);
                line = s;
            }
            // The locked rows count from 1 and i from 0, hence the i + 1.
            for (int r : c.locked)
                if (r == i + 1)
                    line->setLock(1);
            t.addLine(line);
        }
        t.setPageTo(1, 1);
        std::vector<int> rows;
        for (int r = 1; r <= int(c.counts.size()); ++r)
            t.AddSelect(r, 0);
        EXPECT_EQ(t.sel().isSameGenshuOfselLine(), c.genshu);
        EXPECT_EQ(t.sel().isSameGradeOfSelLine(), c.grade);
    }
}

TEST(SelectedLines, RunningValueBelowZeroIsReplacedAfterwardsItMarks)
{
    SelTable t;
    fill(t, 3);
    t.bar(1).getLConnect()->m_len = -5;
    t.bar(2).getLConnect()->m_len = 300;
    t.bar(3).getLConnect()->m_len = 300;
    // The first length, -5, is below zero and so gives way to the 300 of row 2; row 3 then agrees
    // and the answer is 300.
    t.select({1, 2, 3});
    EXPECT_EQ(t.sel().isSameConnect_Len_LeftOfSelLine(), 300);
    // The lengths are now -5, 300, -5. The 300 again replaces the first -5, but the last one meets
    // a running value that is already 300, differs from it and gives the marker. The order of the
    // lines therefore matters.
    t.bar(3).getLConnect()->m_len = -5;
    EXPECT_EQ(t.sel().isSameConnect_Len_LeftOfSelLine(), -1);
    // Unselected lines do not count.
    t.select({1, 2});
    EXPECT_EQ(t.sel().isSameConnect_Len_LeftOfSelLine(), 300);
    // An empty page answers the marker.
    SelTable empty;
    // With no lines the marker depends on the query: 0 for the grade, -1 for the diameter and the
    // id (-1, -1) for the shape.
    empty.setPageTo(1, 1);
    EXPECT_EQ(empty.sel().isSameGradeOfSelLine(), 0);
    EXPECT_FLOAT_EQ(empty.sel().isSameDNOfSelLine(), -1.0f);
    EXPECT_EQ(empty.sel().isSameSteelRecordOfSelLIne(), CSteelRecordId(-1, -1));
}

TEST(SelectedLines, DiameterAndOtherDiameterOfSixPointFive)
{
    SelTable t;
    // The same 6.5 goes into the bar's own diameter and into the other diameter of its left
    // connection. The first query returns it whole, the second returns 6, so code that needs the
    // half millimetre can't rely on the second.
    fill(t, 2, [](int, CFakeSteelLine& l) {
        l.bar().setSteel(1, 6.5f, 0);
        l.bar().getLConnect()->m_dnOrther = 6.5f;
    });
    t.select({1, 2});
    EXPECT_FLOAT_EQ(t.sel().isSameDNOfSelLine(), 6.5f);
    EXPECT_EQ(t.sel().isSameConnect_DNOrther_LeftOfSelLine(), 6);
    t.steel(2).null();
    EXPECT_FLOAT_EQ(t.sel().isSameDNOfSelLine(), -1.0f);
}

TEST(SelectedLines, SetDiameterRaisesGradeOneAndFollowsConnections)
{
    SelTable t;
    // The left connection's other diameter equals the bar's own 10 and the right one's, 12, does
    // not. When the bars go to 14, the left value moves along with them and the right one must
    // stay at 12.
    fill(t, 2, [](int r, CFakeSteelLine& l) {
        l.bar().setSteel(r == 1 ? 1 : 3, 10, 0);
        l.bar().getLConnect()->m_dnOrther = 10;
        l.bar().getRConnect()->m_dnOrther = 12;
    });
    t.select({1, 2});
    t.sel().setSelLineDN(14);
    EXPECT_FLOAT_EQ(t.bar(1).getDN(), 14.0f);
    // Grade 1 is raised to 2 by the new diameter, while the grade 3 of the other row stays. Both
    // rows together make one undo step.
    EXPECT_EQ(t.bar(1).getGrade(), 2);
    EXPECT_EQ(t.bar(2).getGrade(), 3);
    EXPECT_FLOAT_EQ(t.bar(1).getLConnect()->m_dnOrther, 14.0f);
    EXPECT_FLOAT_EQ(t.bar(1).getRConnect()->m_dnOrther, 12.0f);
    EXPECT_EQ(t.undoCalls, 1);
    EXPECT_EQ(t.isModified(), 1);
}

TEST(SelectedLines, RefusedDiameterChangesNothing)
{
    // The recorder exists before the setter runs, so that the error prompt can be read from it
    // afterwards.
    PromptRecorder rec;
    SelTable t;
    fill(t, 1, [](int, CFakeSteelLine& l) { l.bar().setSteel(3, 20, 0); });
    t.select({1});
    // A diameter of 7 is turned down before anything is written: one error prompt, the bar still
    // at 20 and no undo step.
    t.sel().setSelLineDN(7);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_NE(rec.prompts()[0].text.Find("钢筋直径值输入不正确"), -1);
    EXPECT_EQ(rec.prompts()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_FLOAT_EQ(t.bar(1).getDN(), 20.0f);
    EXPECT_EQ(t.undoCalls, 0);
}

TEST(SelectedLines, SettersSkipLockedMakeNullRealAndRecordOneUndo)
{
    SetrixSettingsGuard guard;
    // With 0, a blank line that a setter makes real loses its old count and remark. The next test
    // sets 64 | 128 and sees both kept.
    Info_UserCustomSetContent(0);
    SelTable t;
    // Row 3 gets its count and remark before it turns blank, so the test can tell a reset from
    // values that were never there.
    fill(t, 3, [](int r, CFakeSteelLine& l) {
        l.bar().setSteel(3, 20, 0);
        l.withNum(5);
        l.bar().setRemark("梁");
        if (r == 2)
            l.locked();
        if (r == 3)
            l.null();
    });
    t.select({1, 2, 3});
    t.sel().setSelLineGrade(4);
    EXPECT_EQ(t.bar(1).getGrade(), 4);
    EXPECT_EQ(t.bar(2).getGrade(), 3) << "a locked line is left alone";
    EXPECT_EQ(t.bar(3).getGrade(), 4);
    EXPECT_EQ(t.steel(3).isNull(), 0) << "the blank line became real";
    EXPECT_EQ(t.bar(3).getNum(), 0) << "with the count reset";
    EXPECT_TRUE(t.bar(3).getRemark().IsEmpty()) << "and the remark reset";
    EXPECT_EQ(t.bar(1).getNum(), 5);
    EXPECT_EQ(t.undoCalls, 1);
    EXPECT_EQ(t.isCanSortSteel(), 1);
    EXPECT_EQ(t.isCanYouhuaSteel(), 1);

    // Nothing writable selected: no undo step.
    t.select({2});
    t.sel().setSelLineGrade(2);
    t.sel().setSelLineHookLeft(1);
    EXPECT_EQ(t.undoCalls, 1);

    // The colour reaches locked lines too.
    t.select({1, 2});
    t.sel().setSelLineTextColor(RGB(255, 0, 0));
    EXPECT_EQ(t.steel(1).getTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(t.steel(2).getTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(t.undoCalls, 2);
}

TEST(SelectedLines, NullLineKeepsWhatTheUserKeeps)
{
    SetrixSettingsGuard guard;
    // The two bits are set together, so this test shows that the count and the remark survive, but
    // not which bit keeps which.
    Info_UserCustomSetContent(64 | 128);
    SelTable t;
    fill(t, 1, [](int, CFakeSteelLine& l) {
        l.withNum(5);
        l.bar().setRemark("柱");
        l.null();
    });
    t.select({1});
    // The line becomes real through this setter too, and under these flags the count of 5 and the
    // remark come through.
    t.sel().setSelLineOutDim(0);
    EXPECT_EQ(t.steel(1).isNull(), 0);
    EXPECT_EQ(t.bar(1).getNum(), 5);
    EXPECT_EQ(t.bar(1).getRemark(), CString("柱"));
    // Count setter: made real without resets.
    t.steel(1).null();
    Info_UserCustomSetContent(0);
    // The flags are back at 0, under which the grade setter above clears the remark. The count
    // setter must not, so the remark is still there.
    t.sel().setSellineGenshu(9);
    EXPECT_EQ(t.steel(1).isNull(), 0);
    EXPECT_EQ(t.bar(1).getRemark(), CString("柱"));
}

TEST(SelectedLines, TrussBarsKeepGradeAndDiameter)
{
    SelTable t;
    // The third argument is what getGrade returns later, 101. The assertion below makes sure that
    // it belongs to the truss series, or the test would prove nothing about trusses.
    fill(t, 1, [](int, CFakeSteelLine& l) { l.bar().setHengjia(80, 8, 101, 8, 6); });
    t.select({1});
    ASSERT_TRUE(Steel_IsTrussSeries(t.bar(1).getGrade()));
    // Both setters pass over the truss bar, and as no other line is selected neither of them
    // records an undo step.
    t.sel().setSelLineGrade(3);
    t.sel().setSelLineDN(20);
    EXPECT_EQ(t.bar(1).getGrade(), 101);
    EXPECT_EQ(t.undoCalls, 0);
}

TEST(SelectedLines, HookDirectionFlipAndConnectionStyles)
{
    struct Case
    {
        unsigned which;
        unsigned left, right;
    };
    // Each case starts from left 16 and right 8. Case 1 flips only the left one, giving 8 and 8;
    // case 0 flips both, giving 8 and 16; case 2 flips only the right one, giving 16 and 16. The
    // table is built anew each time because a flip depends on the direction before it.
    for (const Case& c : {Case{1, 8, 8}, Case{0, 8, 16}, Case{2, 16, 16}}) {
        SCOPED_TRACE(c.which);
        SelTable t;
        fill(t, 1, [](int, CFakeSteelLine& l) {
            l.bar().m_hookLeft.m_direct = 16;
            l.bar().m_hookRight.m_direct = 8;
        });
        t.select({1});
        t.sel().setSelLineHookDirectFan(c.which);
        EXPECT_EQ(t.bar(1).m_hookLeft.m_direct, c.left);
        EXPECT_EQ(t.bar(1).m_hookRight.m_direct, c.right);
    }

    SelTable t;
    fill(t, 1);
    t.select({1});
    // Style 9 is not stored as 9: the connection ends up with style 8 and m_siKou at 0, and the
    // query then answers 8.
    t.sel().setSelLineConnect_Style_Left(9);
    EXPECT_EQ(t.bar(1).getLConnect()->m_style, 8);
    EXPECT_EQ(t.bar(1).getLConnect()->m_siKou, 0);
    EXPECT_EQ(t.sel().isSameConnect_Style_LeftOfSelLine(), 8);
}

TEST(SelectedLines, LapStyleWarnsForSixHundredAndUncoveredBars)
{
    PromptRecorder rec;
    SelTable t;
    // HRB335 has no lap table under 22G101.
    fill(t, 3, [](int r, CFakeSteelLine& l) { l.bar().setSteel(r == 3 ? 2 : 53, 20, 0); });
    // The version is stored as a number: 3 goes with 22G101 here, and 1 goes with 11G101 further
    // down.
    t.setExVarVal("图集版本", 3.0);
    t.setExVarVal("自定义锚固", 0.0);
    t.setExVarVal("混凝土强度", 30.0);
    t.select({1, 2, 3});
    t.sel().setSelLineConnect_Style_Left(1);
    // Rows 1 and 2 are grade 53 and share the first prompt. Row 3, grade 2, is the one bar counted
    // by the second, so three refused lines give two prompts in this order.
    ASSERT_EQ(rec.prompts().size(), 2u) << "one warning for the 600 class, one count of uncovered bars";
    EXPECT_NE(rec.prompts()[0].text.Find("HRB600/HRB600E"), -1);
    EXPECT_NE(rec.prompts()[1].text.Find("有 1 行钢筋"), -1);
    for (int r = 1; r <= 3; ++r)
        EXPECT_NE(t.bar(r).getLConnect()->m_style, 1);
    EXPECT_EQ(t.undoCalls, 0);

    // Without this the two earlier prompts would still be in the recorder and the check for none
    // would fail.
    rec.clear();
    t.bar(3).setSteel(3, 20, 0);
    t.select({3});
    t.sel().setSelLineConnect_Style_Left(1);
    EXPECT_TRUE(rec.prompts().empty());
    EXPECT_EQ(t.bar(3).getLConnect()->m_style, 1);
    EXPECT_GT(t.bar(3).getLConnect()->m_len, 0);
    // The expected length comes from the table's own rules for the same grade and diameter, so it
    // follows the variables set above instead of a fixed number.
    EXPECT_EQ(t.bar(3).getLConnect()->m_len, t.anchorageRules().getConnectLen(1, 3, 20, 0));

    // A 6.5 mm HPB300 bar is lapped by its real diameter: 54d at C20, seismic grade 1, 11G101.
    t.setExVarVal("图集版本", 1.0);
    t.setExVarVal("抗震等级", 1.0);
    t.setExVarVal("混凝土强度", 20.0);
    t.setExVarVal("接头面积百分率", 0.0);
    t.bar(3).setSteel(1, 6.5f, 0);
    // Row 3 is still the selection. The right side is used now, as the left one already holds a
    // length from the step before.
    t.sel().setSelLineConnect_Style_Right(1);
    EXPECT_EQ(t.bar(3).getRConnect()->m_len, 351); // 54 x 6.5; 6 mm would give 324
}

TEST(SelectedLines, ManualLengthOnlyWhenEveryBarIsManual)
{
    SelTable t;
    // Row 1 has its automatic length switched off and row 2 has it on.
    fill(t, 2, [](int r, CFakeSteelLine& l) { l.bar().setAutoLength(r == 1 ? 0 : 1); });
    t.select({1, 2});
    // One automatic bar among the selected is enough to refuse the whole edit, so row 1 isn't
    // changed either and no undo step appears.
    t.sel().setSelLineDlLength(5000);
    EXPECT_EQ(t.undoCalls, 0);
    t.select({1});
    t.sel().setSelLineDlLength(5000);
    EXPECT_EQ(t.sel().isSameDlLengthOfSelLine(), 5000);
    EXPECT_EQ(t.undoCalls, 1);
}

TEST(SelectedLines, RowHeightRepagesAndLocks)
{
    SelTable t;
    fill(t, 20);
    t.select({2, 3});
    // A height of 0 is refused without an undo step.
    t.sel().setSelLineHighNum(0);
    EXPECT_EQ(t.undoCalls, 0);
    t.sel().setSelLineHighNum(3);
    EXPECT_EQ(t.steel(2).getRows(), 3);
    EXPECT_EQ(t.steel(3).getRows(), 3);
    EXPECT_EQ(t.undoCalls, 1);
    EXPECT_EQ(int(t.getPageLines().size()), 12) << "16 rows: 10 one-row lines and two of three";

    // The selection outlives the repaging, so rows 2 and 3 are still the ones locked.
    t.sel().lockRow();
    EXPECT_EQ(t.steel(2).getLock(), 1);
    EXPECT_EQ(t.steel(4).getLock(), 0);
    t.unlockAllRow();
    EXPECT_EQ(t.steel(2).getLock(), 0);
    // Page 1 now shows 12 lines, so a lock on row 20 proves that the call reaches beyond the shown
    // page. The height, lockRow and the two calls for the whole table make the four undo steps.
    t.lockAllRow();
    EXPECT_EQ(t.steel(20).getLock(), 1);
    EXPECT_EQ(t.undoCalls, 4);
    t.clearSelect();
    t.sel().lockRow(); // nothing selected: nothing at all
    EXPECT_EQ(t.undoCalls, 4);
}

TEST(SelectedLines, NamedShapeValues)
{
    SelTable t;
    fill(t, 3, [](int r, CFakeSteelLine& l) {
        // Row 3 stays without the variable, for the checks of a missing name.
        if (r == 3)
            return;
        auto* v = new CVor_Variable;
        v->m_text = "a";
        v->m_value = 250;
        v->m_formula = "250";
        l.bar().getVarArray()->Add(v);
    });
    t.select({});
    // There are two markers to keep apart: -2.22 when nothing is selected, and -1.11 when a
    // selected bar lacks the variable.
    EXPECT_DOUBLE_EQ(t.sel().isSameVarvalueOfSelLine("a"), -2.22);
    t.select({1, 2});
    EXPECT_DOUBLE_EQ(t.sel().isSameVarvalueOfSelLine("a"), 250);
    t.select({1, 2, 3});
    EXPECT_DOUBLE_EQ(t.sel().isSameVarvalueOfSelLine("a"), -1.11) << "the third bar has no variable a";
    t.select({3});
    EXPECT_DOUBLE_EQ(t.sel().isSameVarvalueOfSelLine("a"), -1.11);
    t.select({1, 2});
    EXPECT_EQ(t.sel().isSameVarStringOfSelLine("a"), t.bar(1).getVarString("a"));
    t.sel().setSelLineVarValue("a", 300.0);
    EXPECT_DOUBLE_EQ(t.sel().isSameVarvalueOfSelLine("a"), 300);
}

TEST(SelectedLines, SelectionHelpers)
{
    SelTable t;
    fill(t, 20);
    t.select({2, 3, 4});
    EXPECT_EQ(t.isContinueSelect(), 1);
    EXPECT_EQ(t.isMultSelect(), 1);
    t.select({2, 4});
    EXPECT_EQ(t.isContinueSelect(), 0);
    t.select({5});
    EXPECT_EQ(t.isContinueSelect(), 1);
    EXPECT_EQ(t.isMultSelect(), 0);
    // From row 5 the selection moves two rows down to row 7, and row 5 is dropped instead of being
    // kept beside it.
    t.selectAddOne(2);
    EXPECT_EQ(t.isSelected(7), 1);
    EXPECT_EQ(t.isSelected(5), 0);
    t.selectAllofPage();
    // The page holds 16 of the 20 one-row lines, so the rest stay unselected.
    EXPECT_EQ(int(t.getSelection().size()), 16);
    EXPECT_EQ(t.nextLine(t.getLines()[19]), nullptr);
    EXPECT_EQ(t.prevLine(t.getLines()[0]), nullptr);
    EXPECT_EQ(t.nextLine(t.getLines()[3]), t.getLines()[4]);
    // This line never joins the table, so it has no neighbours there and the answer is null, as it
    // is at either end of the list.
    CFakeLine foreign;
    EXPECT_EQ(t.prevLine(&foreign), nullptr);
    t.setPageTo(0, 0);
    EXPECT_EQ(t.isContinueSelect(), 0) << "on the cover";
}

TEST(SelectedLines, ShapeIdsBarGroupsAndSpliceFormulas)
{
    SetrixSettingsGuard guard;
    Info_UserCustomSetContent(0);
    SelTable t;
    fill(t, 3, [](int r, CFakeSteelLine& l) {
        l.withNum(4);
        l.bar().setRemark("板");
        if (r == 3)
            l.null();
    });
    t.select({1, 2});
    EXPECT_EQ(t.sel().isSameSteelRecordOfSelLIne(), CSteelRecordId(-1, -1));
    EXPECT_EQ(t.sel().isSameMidConnect_HaveSteelGroupOfSelLine(), 0);
    // One bar of the two with a group is enough for the answer 1; the bars needn't agree.
    t.bar(2).m_steelGroup = 1;
    EXPECT_EQ(t.sel().isSameMidConnect_HaveSteelGroupOfSelLine(), 1);
    // Put back to 0, so that the 1 at the end of the test can come only from the new shape.
    t.bar(2).m_steelGroup = 0;

    // The first splice's count formula: an empty one counts as none.
    t.bar(1).getFirstMidConnect()->m_numString = "";
    // The empty formula stands on the first row, so this also shows that a later line can replace
    // it as the running value, as with lengths below zero.
    t.bar(2).getFirstMidConnect()->m_numString = "L/9000";
    EXPECT_EQ(t.sel().isSameMidConnect_NumStringOfSelLine(), CString("L/9000"));
    t.sel().setSelLineMidConnect_NumString("2");
    EXPECT_EQ(t.bar(1).getFirstMidConnect()->m_numString, CString("2"));

    // A new shape: the blank line keeps its new id and loses count and remark.
    t.select({1, 3});
    const CSteelRecordId id(109, 1);
    t.sel().setSelLineSteelRecord(id);
    EXPECT_EQ(t.bar(1).getRecordId(), id);
    EXPECT_EQ(t.bar(3).getRecordId(), id);
    EXPECT_EQ(t.steel(3).isNull(), 0);
    EXPECT_EQ(t.bar(3).getNum(), 0);
    EXPECT_TRUE(t.bar(3).getRemark().IsEmpty());
    EXPECT_EQ(t.bar(1).getNum(), 4);
    EXPECT_EQ(t.sel().isSameSteelRecordOfSelLIne(), id);
    EXPECT_EQ(t.sel().isSameMidConnect_HaveSteelGroupOfSelLine(), 1) << "sub-library 109 counts as a bar group";
}
