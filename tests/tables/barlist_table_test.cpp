// The bar list table: a new list, adding and inserting lines, null lines at the end of the last
// page, shared remarks, text repair, summary keywords and the undo store.
#include "promptrecorder.h"
#include "setuptable.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Makes both sides of a comparison a CString.
CString text(const char* s)
{
    return CString(s);
}

// A bar list of n one-row bar lines numbered "1".."n" after the first element line, on page 1.
void fillBars(CVor_SetupTable& t, int n)
{
    // The bar lives for one pass of the loop, so the tests count on Add keeping its own copy. Bar
    // k ends up at line index k, which is row k + 1 on page 1, because the element line comes
    // first.
    for (int i = 1; i <= n; ++i) {
        CVor_Steel bar;
        CString id;
        id.Format("%d", i);
        bar.setSteelId(id);
        t.Add(bar);
    }
}

std::vector<std::string> ids(const CVor_SetupTable& t)
{
    // Prefixes tell the kinds apart: "E:" for an element line, "T:" for a text line, a bare number
    // for a bar, "-" for a null bar line and "?" for other kinds. The null test comes before the
    // bar's number is read.
    std::vector<std::string> out;
    for (auto* base : t.getLines()) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isElementLine())
            out.push_back(std::string("E:") + l->getElement().GetString());
        else if (l->isSteelLine())
            out.push_back(l->isNull() ? "-" : l->getSteelBar()->getSteelId().GetString());
        else if (l->isTextLine())
            out.push_back(std::string("T:") + l->GetText(0).GetString());
        else
            out.push_back("?");
    }
    return out;
}

} // namespace

TEST(BarListTable, NewTableAsGiven)
{
    CVor_SetupTable t;
    // A new list is not empty: it holds one element line with a placeholder name, which is why the
    // other tests find their first bar at index 1.
    ASSERT_EQ(t.getLineCount(), 1);
    auto* first = t.lineAt(0);
    EXPECT_TRUE(first->isElementLine());
    EXPECT_EQ(first->getElement(), text("这里输入构件编号"));
    EXPECT_EQ(first->isNull(), 0);
    EXPECT_EQ(t.getTableType(), 1u);
    EXPECT_EQ(t.isReadOnly(), 0);
    EXPECT_EQ(t.m_paper, 9u);
    EXPECT_EQ(t.m_orientation, 2);
    // 297 by 210 is A4 in millimetres with the long side across.
    EXPECT_EQ(t.getRealW(), 297);
    EXPECT_EQ(t.getRealH(), 210);
    // The page and null line counts in the tests below all follow from these 16 lines per page.
    EXPECT_EQ(t.getRowNum(), 16);
    EXPECT_EQ(t.m_fixedRows, 1u);
    EXPECT_EQ(t.haveFengmian(), 1);
    EXPECT_EQ(t.m_stretchCol, 10);
    EXPECT_EQ(t.m_marginLeft, 15);
    EXPECT_EQ(t.m_rowHigh, 10);
    EXPECT_EQ(t.m_titleRowHigh, 16);
    ASSERT_EQ(t.getColumnNum(), 11);
    // The column widths are shares that must add up to 100, so widening one column means narrowing
    // another.
    int sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += t.m_widths[i];
    EXPECT_EQ(sum, 100);
    EXPECT_EQ(t.m_captions[0], text("钢筋\n \n编号"));
    EXPECT_EQ(t.m_units[8], 2);
    EXPECT_EQ(t.m_units[9], 4);
    EXPECT_EQ(t.m_varTitle.m_formula, text("钢筋配料单"));
    EXPECT_EQ(t.m_varHead1.m_text, text("工程名称"));
    EXPECT_EQ(t.m_varHead1.m_formula, text("XX工程"));
    EXPECT_EQ(t.m_varFootMid.m_text, text("校核"));
    const QDate today = QDate::currentDate();
    CString date;
    // Month and day have no leading zeros, as in 2001-2-3.
    date.Format("%d-%d-%d", today.year(), today.month(), today.day());
    EXPECT_EQ(t.m_varFootRight.m_formula, date);
    EXPECT_GT(t.m_cover.getVarCount(), 0);
    EXPECT_EQ(t.getLiaopaiType(), 1u);
    EXPECT_EQ(t.getLiaoPaiDirect(), 6u);
    EXPECT_EQ(t.CanUndo(), 0);
}

// A page holds 16 lines, the element line included. 9 bars make 10 lines, so 6 null lines are
// added; 15 bars fill the page; 20 bars leave 5 lines on page 2, so 11 are added there, but none
// while page 1 is laid out.
TEST(BarListTable, NullLinesFillOnlyTheLastPage)
{
    struct Case
    {
        const char* what;
        int bars;         // after the element line
        int page;         // page laid out
        int expectAdded;
    };
    const Case cases[] = {
        {"last page of 10 lines", 9, 1, 6},
        {"full last page", 15, 1, 0},
        {"first of two pages", 20, 1, 0},
        {"second of two pages with 5 lines", 20, 2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Laying out a page can add lines to the table, so each case starts from a new one.
        CVor_SetupTable t;
        fillBars(t, c.bars);
        const int before = t.getLineCount();
        t.setPageTo(c.page, 1); // lays the page out and fills a last page
        EXPECT_EQ(t.getLineCount() - before, c.expectAdded);
        for (int i = before; i < t.getLineCount(); ++i) {
            EXPECT_TRUE(t.lineAt(i)->isSteelLine());
            EXPECT_EQ(t.lineAt(i)->isNull(), 1);
        }
    }
}

TEST(BarListTable, AddPageAppendsAPageOfNullLinesWithUndo)
{
    CVor_SetupTable t;
    // Stores the state before the change. Undo steps back to the snapshot below the newest, so
    // without this first one addPage would leave nothing to go back to.
    t.AddUndo();
    // 1 + 16 lines make 17; showing page 2 then adds 15 more, which gives 32.
    t.addPage();
    // 16 null lines make a second page of one line, which the last page's null lines fill.
    EXPECT_EQ(t.getLineCount(), 32);
    EXPECT_EQ(t.getPages(), 2);
    EXPECT_EQ(t.getCurPage(), 2);
    EXPECT_EQ(t.CanUndo(), 1);
}

TEST(BarListTable, InsertBeforeTheSelectedRow)
{
    CVor_SetupTable t;
    fillBars(t, 3);
    // Selection goes by rows of the page laid out, so the page comes first. This also fills the 4
    // lines up to 16 with 12 null lines.
    t.setPageTo(1, 1);
    // Without a selected row the call returns null and stores no undo step.
    EXPECT_EQ(t.InsertTextRow(), nullptr) << "nothing selected";
    EXPECT_EQ(t.getUndoStore().undoCount(), 0);

    t.AddSelect(3, 1); // the bar "2"
    // The new line takes the place of the selected row and pushes it down. The page stays at 16
    // lines, since one of the 12 null lines goes.
    CVor_SetupTableLine* line = t.InsertTextRow();
    ASSERT_NE(line, nullptr);
    line->SetText(0, "note");
    EXPECT_EQ(ids(t), (std::vector<std::string>{"E:这里输入构件编号", "1", "T:note", "2", "3", "-", "-", "-", "-", "-",
                                               "-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(t.isModified(), 1);
    EXPECT_EQ(t.getUndoStore().undoCount(), 1);

    // An element line before the text line.
    t.clearSelect();
    // Row 3 is now the text line, so the element line lands at index 2, above the note.
    t.AddSelect(3, 1);
    CVor_SetupTableLine* el = t.InsertElementRow("KL1");
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(el->getEleNum(), 1);
    EXPECT_EQ(ids(t)[2], "E:KL1");
}

TEST(BarListTable, AppendAndCopyAreDeep)
{
    CVor_SetupTable a, b;
    fillBars(b, 2);
    // Sets a mark on the source bar to show that append carries it along with the line.
    b.lineAt(1)->setRemarkMerge(VOR_REMARK_FIRST);
    a.append(&b);
    EXPECT_EQ(ids(a), (std::vector<std::string>{"E:这里输入构件编号", "E:这里输入构件编号", "1", "2"}));
    EXPECT_EQ(a.isModified(), 1);
    EXPECT_EQ(a.lineAt(2)->getRemarkMerge(), VOR_REMARK_FIRST);
    // Changing the source afterwards must not reach the bar in a; a shared bar would show
    // "changed" there.
    b.lineAt(1)->getSteelBar()->setSteelId("changed");
    EXPECT_EQ(a.lineAt(2)->getSteelBar()->getSteelId(), text("1"));

    CVor_SetupTable c;
    // Put into the target before the copy, so that a copy which cleared or replaced the unit names
    // would be noticed.
    c.m_unitNames.Add("unit");
    b.m_varHead1.m_formula = "Project B";
    c.copy(&b);
    EXPECT_EQ(ids(c), ids(b));
    EXPECT_EQ(c.m_varHead1.m_formula, text("Project B"));
    EXPECT_EQ(c.m_unitNames.GetSize(), 1) << "unit lists are not part of a copy";
}

TEST(BarListTable, LineCopyByKind)
{
    // What copy takes over depends on the kind of the source line. A truss line passes on its
    // type, null flag, lock, row count and colour, but not the element name that was set on it.
    CVor_SetupTableLine truss(VOR_LINE_HENGJIA);
    truss.setNull(0);
    truss.setLock(1);
    truss.setRows(2);
    truss.setTextColor(0x0000FF);
    truss.setElement("not copied for a truss line");
    CVor_SetupTableLine c;
    c.copy(&truss);
    EXPECT_EQ(c.getType(), unsigned(VOR_LINE_HENGJIA));
    EXPECT_EQ(c.isNull(), 0);
    EXPECT_EQ(c.getLock(), 1);
    EXPECT_EQ(c.getRows(), 2);
    EXPECT_EQ(c.getTextColor(), COLORREF(0x0000FF));
    EXPECT_TRUE(c.getElement().IsEmpty());

    CVor_SetupTableLine unit(VOR_LINE_UNIT);
    // An empty end name makes the unit line cover a single unit, so the end reads back as the
    // start, "U1".
    unit.setUnit("U1", "", 0);
    EXPECT_EQ(unit.getUnitEnd(), text("U1"));
    CVor_SetupTableLine u2;
    u2.copy(&unit);
    EXPECT_EQ(u2.getUnitStart(), text("U1"));
    EXPECT_EQ(u2.ex().sameBarsInUnits, 0);

    CVor_SetupTableLine txt(VOR_LINE_TEXT);
    CStringArray cells;
    cells.Add("a");
    cells.Add("b");
    txt.SetText(cells);
    CVor_SetupTableLine t2(VOR_LINE_TEXT);
    // Gives the target more cells than the source has. After the copy there must be 2, with
    // nothing of "old" left behind.
    t2.SetText(5, "old");
    t2.copy(&txt);
    EXPECT_EQ(t2.getTextArray()->GetSize(), 2);
    EXPECT_EQ(t2.GetText(1), text("b"));
    // Reading a cell past the end gives an empty text.
    EXPECT_TRUE(txt.GetText(7).IsEmpty());
}

TEST(BarListTable, MergeRemarkCases)
{
    struct Case
    {
        const char* what;
        // Rows count from 1 on the page and row 1 is the element line, so rows 3 to 5 are the bars
        // "2" to "4".
        std::vector<int> rows;
        const char* message; // null: marks set
        // 1 marks the first row of a merged run, 2 the rows below it that share its remark, 0 a
        // row that is not merged.
        std::vector<int> marks; // rows 3, 4, 5
    };
    const Case cases[] = {
        {"rows 3 to 5", {3, 4, 5}, nullptr, {1, 2, 2}},
        {"rows 3 and 5", {3, 5}, "请选择连续的钢筋行进行合并！", {0, 0, 0}},
        {"with the element line", {1, 2, 3}, "选择的表格行有非钢筋行，不能进行备注合并！", {0, 0, 0}},
        {"nothing selected", {}, "请选择连续的钢筋行进行合并！", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so the prompt count below belongs to this case alone.
        PromptRecorder rec;
        CVor_SetupTable t;
        fillBars(t, 6);
        t.setPageTo(1, 1);
        for (int r : c.rows)
            t.AddSelect(r, 0);
        t.MergeRemark();
        if (c.message) {
            ASSERT_EQ(rec.prompts().size(), 1u);
            EXPECT_EQ(rec.prompts()[0].text, text(c.message));
        } else {
            EXPECT_TRUE(rec.prompts().empty());
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.getSetupLine(3 + i)->getRemarkMerge(), c.marks[size_t(i)]);
        // The marks are stored: a merge is an edit of the list (modified, one undo step), a
        // refused one changes nothing.
        EXPECT_EQ(t.isModified(), c.message ? 0 : 1);
        EXPECT_EQ(t.getUndoStore().undoCount(), c.message ? 0 : 1);
    }
    // Unmerging needs no contiguous run.
    CVor_SetupTable t;
    fillBars(t, 6);
    t.setPageTo(1, 1);
    for (int r : {3, 4, 5})
        t.AddSelect(r, 0);
    t.MergeRemark();
    // Drops the selection of rows 3 to 5; with row 4 still selected, its mark would be cleared
    // too.
    t.clearSelect();
    t.AddSelect(3, 0);
    t.AddSelect(5, 0);
    // Each selected row is cleared by itself, so row 4 between them keeps its mark 2.
    t.unMergeRemark();
    EXPECT_EQ(t.getSetupLine(3)->getRemarkMerge(), 0);
    EXPECT_EQ(t.getSetupLine(4)->getRemarkMerge(), 2);
    EXPECT_EQ(t.getSetupLine(5)->getRemarkMerge(), 0);
}

TEST(BarListTable, TextRepairCases)
{
    struct Case
    {
        const char* element;
        const char* expect;
    };
    // An element name is replaced when it has a question mark and otherwise nothing but question
    // marks and white space, or when it contains U+FFFD, the bytes EF BF BD. A name with other
    // readable characters keeps its question mark, and empty or blank names stay as they are.
    const Case cases[] = {
        {"???", "这里输入构件编号"},
        {"? ?\t?", "这里输入构件编号"},
        {" ??? ", "这里输入构件编号"},
        {"KL?", "KL?"},
        {"梁?", "梁?"},
        {"A\xEF\xBF\xBD", "这里输入构件编号"},
        {"", ""},
        {"   ", "   "},
    };
    CVor_SetupTable t;
    for (const Case& c : cases) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setElement(c.element);
        t.addLine(l);
    }
    // Labels follow a stricter rule than element names: one question mark among readable
    // characters is enough to bring back the default.
    t.m_varHead1.m_text = "工?名称";
    t.m_varFootMid.m_text = "?";
    t.m_varFootLeft.m_text = "编制";
    t.m_varTitle.m_text = " \xEF\xBF\xBD\xEF\xBF\xBD ";
    CVor_SetupTable english;
    english.copy(&t);
    english.m_varHead1.m_text = "工?名称";
    english.setLanguage(1);
    // Set again because setLanguage(1) has replaced the label with the English one.
    english.m_varHead1.m_text = "工?名称";

    t.repairTableTexts();
    // The new table's own element line is at index 0, so case i is at i + 1.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(t.lineAt(int(i) + 1)->getElement(), text(cases[i].expect)) << cases[i].element;
    EXPECT_EQ(t.m_varHead1.m_text, text("工程名称"));
    // The default restored here is 审核, the same as after setLanguage(0), while a new table starts
    // with 校核.
    EXPECT_EQ(t.m_varFootMid.m_text, text("审核"));
    EXPECT_EQ(t.m_varFootLeft.m_text, text("编制"));
    EXPECT_EQ(t.m_varTitle.m_text, text("表单标题"));

    // In an English table the repair changes neither labels nor element names.
    english.repairTableTexts();
    EXPECT_EQ(english.m_varHead1.m_text, text("工?名称"));
    EXPECT_EQ(english.lineAt(1)->getElement(), text("???"));
}

TEST(BarListTable, SummaryKeyword)
{
    CVor_HuizongRules r;
    // With 0 the keyword may stand anywhere in the text, with 1 it must be the whole text. An
    // empty keyword matches everything.
    r.selectKeyWordHuizong("KL1", 0);
    EXPECT_EQ(r.PipeiKey("KL1-2"), 1);
    EXPECT_EQ(r.PipeiKey("XKL1"), 1);
    EXPECT_EQ(r.PipeiKey("KL2"), 0);
    r.selectKeyWordHuizong("KL1", 1);
    EXPECT_EQ(r.PipeiKey("KL1-2"), 0);
    EXPECT_EQ(r.PipeiKey("KL1"), 1);
    r.selectKeyWordHuizong("", 0);
    EXPECT_EQ(r.PipeiKey("anything"), 1);
}

// ---- undo store ----

namespace {
// Edit k: a bar line numbered k appended, as the editing operations do (change, then snapshot).
void edit(CVor_SetupTable& t, int k)
{
    CVor_Steel bar;
    CString id;
    id.Format("e%d", k);
    bar.setSteelId(id);
    t.Add(bar);
    t.setModified(1);
    // The snapshot is taken after the change, so the newest one equals the table as it stands and
    // undo restores the one below it.
    t.AddUndo();
}
} // namespace

TEST(BarListUndo, TenEditsEightUndos)
{
    CVor_SetupTable t;
    t.getUndoStore().clear();
    // A single snapshot is the current state itself, so there is nothing to undo yet.
    t.AddUndo(); // as after a load
    EXPECT_EQ(t.CanUndo(), 0);
    EXPECT_EQ(t.CanRedo(), 0);

    // states[0] is the list before the edits and states[k] the list after edit k.
    std::vector<std::vector<std::string>> states{ids(t)};
    for (int k = 1; k <= 10; ++k) {
        edit(t, k);
        states.push_back(ids(t));
    }
    // 11 snapshots were taken and the store keeps 9, so states 0 and 1 are gone. One of the 9 is
    // the current state, which leaves 8 undos, the last ending at states[2].
    EXPECT_EQ(t.getUndoStore().undoCount(), 9);
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(t.CanUndo(), 1);
        // Clears the modified flag first, so that the check below sees what Undo itself does to
        // it.
        t.markSaved();
        t.Undo();
        EXPECT_EQ(ids(t), states[size_t(10 - step)]);
        EXPECT_EQ(t.isModified(), 1) << "undo marks the list modified";
    }
    EXPECT_EQ(t.CanUndo(), 0);
    const auto before = ids(t);
    t.markSaved();
    t.Undo();
    EXPECT_EQ(ids(t), before);
    EXPECT_EQ(t.isModified(), 0) << "an undo that does nothing changes nothing";

    // Redo walks forward again; a new edit ends redo.
    t.Redo();
    EXPECT_EQ(ids(t), states[3]);
    EXPECT_EQ(t.isModified(), 1);
    EXPECT_EQ(t.CanRedo(), 1);
    // The new edit goes on top of states[3] and drops the snapshots above it, so one undo leads
    // back to states[3].
    edit(t, 99);
    EXPECT_EQ(t.CanRedo(), 0);
    t.Undo();
    EXPECT_EQ(ids(t), states[3]);
}

TEST(BarListUndo, SnapshotHoldsLinesAndFieldsNotUnitLists)
{
    CVor_SetupTable t;
    t.AddUndo();
    // These three changes come after the first snapshot and are stored together with the edit
    // below. Undo takes back the header value and the variable, but the unit name stays because
    // snapshots leave it out.
    t.m_unitNames.Add("U1");
    t.m_varHead1.m_formula = "Project";
    t.setExVarVal("保护层", 25.0);
    edit(t, 1);
    t.Undo();
    EXPECT_EQ(ids(t), (std::vector<std::string>{"E:这里输入构件编号"}));
    EXPECT_EQ(t.m_unitNames.GetSize(), 1);
    EXPECT_EQ(t.m_varHead1.m_formula, text("XX工程"));
    // -1 is the answer for a variable that is not set.
    EXPECT_EQ(t.getExVarVal("保护层"), -1);
    t.Redo();
    EXPECT_EQ(t.m_varHead1.m_formula, text("Project"));
    EXPECT_EQ(t.getExVarVal("保护层"), 25.0);
}

TEST(BarListUndo, SnapshotsShareNothingWithTheTable)
{
    CVor_SetupTable t;
    t.AddUndo();
    edit(t, 1);
    // Changes the bar without taking a snapshot. Going back and forward reloads the stored bar
    // "e1"; if the snapshot shared its bars with the table, the changed number would come back.
    t.lineAt(1)->getSteelBar()->setSteelId("edited in place");
    t.Undo();
    t.Redo();
    EXPECT_EQ(t.lineAt(1)->getSteelBar()->getSteelId(), text("e1"));
}

TEST(BarListUndo, UndoKeepsThePageAndReLaysIt)
{
    CVor_SetupTable t;
    t.AddUndo();
    // 41 lines make three pages of 16, 16 and 9.
    fillBars(t, 40);
    t.AddUndo();
    t.setPageTo(3, 1);
    ASSERT_EQ(t.getCurPage(), 3);
    // The table returns to its single element line, so page 3 no longer exists and the current
    // page falls back to 1.
    t.Undo();
    EXPECT_EQ(t.getCurPage(), 1) << "the restored table has one page";
    t.Redo();
    t.setPageTo(2, 1);
    edit(t, 41);
    // 42 lines go back to 41, which still reach page 2, so the page is kept. Its first row is line
    // index 16, the bar "16".
    t.Undo();
    EXPECT_EQ(t.getCurPage(), 2);
    EXPECT_EQ(t.getSetupLine(1)->getSteelBar()->getSteelId(), text("16"));
}

// ---- captions by language ----

TEST(BarListCaptions, EnglishSpanishAndBack)
{
    CVor_SetupTable t;
    t.m_varTopRight.m_text = "top";
    t.m_varHead1.m_formula = "一号楼";
    t.m_varHead3.m_text = "extra";
    // Serves as the reference for the Chinese captions when the language is set back to 0.
    const CVor_SetupTable fresh;

    t.setLanguage(1);
    EXPECT_EQ(t.m_language, 1u);
    // The title's formula counts as a caption and is translated, unlike the project name in the
    // first head entry, which was entered as a value.
    EXPECT_EQ(t.m_varTitle.m_formula, text("Bar Bending Schedule"));
    EXPECT_EQ(t.m_varTitle.m_text, text("title"));
    EXPECT_EQ(t.m_varHead1.m_text, text("Project Name"));
    EXPECT_EQ(t.m_varHead2.m_text, text("Location"));
    EXPECT_TRUE(t.m_varHead3.m_text.IsEmpty());
    EXPECT_EQ(t.m_varFootRight.m_text, text("Date"));
    EXPECT_EQ(t.m_captions[4], text("Bar Sharp\n"));
    EXPECT_EQ(t.m_captions[6], text("Num\nin\nEach"));
    EXPECT_EQ(t.m_varHead1.m_formula, text("一号楼")) << "values stay";
    EXPECT_EQ(t.m_varTopRight.m_text, text("top")) << "the first header entry keeps its label";
    EXPECT_EQ(t.m_cover.getVar(0)->m_formula, text("Document number：__________________"));

    t.setLanguage(2);
    EXPECT_EQ(t.m_varTitle.m_formula, text("LISTA DESPIECE DE ACERO"));
    EXPECT_EQ(t.m_captions[10], text("OBSERVACION"));

    // Switching back writes the defaults again and does not recall earlier labels: "extra" in the
    // third head entry is lost, and the middle foot label is 审核.
    t.setLanguage(0);
    EXPECT_EQ(t.m_varTitle.m_text, fresh.m_varTitle.m_text);
    EXPECT_EQ(t.m_varTitle.m_formula, fresh.m_varTitle.m_formula);
    EXPECT_EQ(t.m_varHead1.m_text, fresh.m_varHead1.m_text);
    EXPECT_EQ(t.m_varHead2.m_text, fresh.m_varHead2.m_text);
    EXPECT_TRUE(t.m_varHead3.m_text.IsEmpty());
    EXPECT_EQ(t.m_varFootMid.m_text, text("审核"));
    EXPECT_EQ(t.m_varFootRight.m_text, text("日期"));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(t.m_captions[i], fresh.m_captions[i]) << i;
    EXPECT_EQ(t.m_cover.getVar(0)->m_formula, fresh.m_cover.getVar(0)->m_formula);

    // An unknown code changes no caption but rebuilds the cover.
    t.m_cover.getVar(0)->m_formula = "edited";
    t.setLanguage(3);
    EXPECT_EQ(t.m_language, 3u);
    EXPECT_EQ(t.m_varTitle.m_formula, fresh.m_varTitle.m_formula);
    EXPECT_EQ(t.m_captions[0], fresh.m_captions[0]);
    EXPECT_NE(t.m_cover.getVar(0)->m_formula, text("edited"));
}
