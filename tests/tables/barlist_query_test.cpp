// Bar list calculators of the selected lines (lap length, batch mid-length splices), the spacing
// and start-sketch properties, and the queries: elements with pages and weights, editable cells,
// member units, previous lines, grades and the folder import.
#include "barlist_test_util.h"
#include "codec.h"
#include "promptrecorder.h"
#include "SetrixInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {

// Replaces the selection by the given rows, counted from 1 on the current page. The 0 lets each
// row join those already selected. A test must choose its page before calling this.
void selectRows(CVor_SetupTable& t, const std::vector<int>& rows)
{
    t.clearSelect();
    for (int r : rows)
        t.AddSelect(r, 0);
}

} // namespace

// ---- lap length ----

TEST(BarListCalc, LapLengthGoesToTheEndsOfTheChosenStyle)
{
    struct Case
    {
        const char* what;
        int left, right;
        int leftLen, rightLen;
    };
    // The bars are 20 mm thick, so 5d is 100 and 10d is 200. In the first case the tied right end
    // keeps length 0 beside the welded left end, so the two ends are not treated alike.
    const Case cases[] = {
        {"left double-sided weld, right tied: only the left, 5d", 5, 1, 100, 0},
        {"left none, right single-sided weld: only the right, 10d", 0, 4, 0, 200},
        {"both double-sided welds: both", 5, 5, 100, 100},
        {"no lap style at all: nothing changes", 2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        emptyTable(t);
        addElement(t, "E");
        for (int i = 0; i < 2; ++i) {
            CVor_Steel* bar = addBar(t, {"1", 3000, 20.0f, 3})->getSteelBar();
            bar->getLConnect()->m_style = c.left;
            bar->getRConnect()->m_style = c.right;
        }
        t.setPageTo(1, 1);
        // The element line is row 1, which puts the two bars in rows 2 and 3. Selecting both shows
        // that the calculation reaches each selected bar.
        selectRows(t, {2, 3});
        t.calSellineSteelJieTouMaogu();
        for (int row : {2, 3}) {
            EXPECT_EQ(t.getSetupLine(row)->getSteelBar()->getLConnect()->m_len, c.leftLen);
            EXPECT_EQ(t.getSetupLine(row)->getSteelBar()->getRConnect()->m_len, c.rightLen);
        }
    }
    // A tied lap takes its length from the anchorage tables of the design values.
    CVor_SetupTable t;
    emptyTable(t);
    addBar(t, {"1", 3000, 20.0f, 3})->getSteelBar()->getLConnect()->m_style = 1;
    t.setPageTo(1, 1);
    selectRows(t, {1});
    t.calSellineSteelJieTouMaogu();
    // The exact length depends on the design values, so the test asks just for more than 20
    // diameters, 400 for this bar.
    EXPECT_GT(t.getSetupLine(1)->getSteelBar()->getLConnect()->m_len, 20 * 20);
}

// ---- batch mid-length splices ----

namespace {

// Six pages of 16 bars: page p holds bars of diameter 10 + 2 (p - 1); on each page the first bar
// is a group bar (library 109) and the second is locked.
struct Pages
{
    CVor_SetupTable t;
    Pages()
    {
        emptyTable(t);
        for (int p = 1; p <= 6; ++p)
            for (int i = 0; i < 16; ++i) {
                CVor_SetupTableLine* l = addBar(t, {"1", 3000, float(10 + 2 * (p - 1))});
                // A starting value other than 8000 lets changedPages tell an untouched bar from
                // one the batch has written.
                l->getSteelBar()->getFirstMidConnect()->m_dingChi = 1;
                if (i == 0)
                    l->getSteelBar()->setRecordId(shape(1, 0, 109));
                if (i == 1)
                    l->setLock(1);
            }
        // The current page is 2, not 1, so a batch over the current page cannot be mistaken for
        // one that starts at the beginning of the table.
        t.setPageTo(2, 1);
    }
    // Pages whose ordinary bars got the batch's stock length.
    std::vector<int> changedPages()
    {
        std::vector<int> out;
        for (int p = 1; p <= 6; ++p) {
            // Counts the bars that took the new length. Of 16 lines the first two are exempt, so a
            // page is reported at 14 changes, and a number between 0 and 14 fails the test because
            // a batch must take a page's ordinary bars together. The checks are EXPECT, since
            // ASSERT cannot be used in a function that returns a value.
            int changed = 0;
            const auto lines = t.getlineOfPage(p, p);
            for (size_t i = 0; i < lines.size(); ++i) {
                auto* bar = static_cast<CVor_SetupTableLine*>(lines[i])->getSteelBar();
                const bool hit = bar->getFirstMidConnect()->m_dingChi == 8000;
                if (i < 2)
                    EXPECT_FALSE(hit) << "page " << p << " line " << i; // group and locked bars stay
                else if (hit)
                    ++changed;
            }
            if (changed == 14)
                out.push_back(p);
            else
                EXPECT_EQ(changed, 0) << "page " << p;
        }
        return out;
    }
};

} // namespace

TEST(BarListCalc, BatchSpliceScopes)
{
    struct Case
    {
        const char* what;
        int pageScope, from, to, dnScope, dnMin, dnMax;
        std::vector<int> pages;
    };
    // Scope 0 ignores the page numbers: they say page 1, yet page 2 changes. A range given
    // backwards covers the same pages, and diameter limits include both ends. In the last case
    // diameters 14 to 18 sit on pages 3 to 5, and the page range 1 to 3 leaves page 3.
    const Case cases[] = {
        {"the current page", 0, 1, 1, 0, 10, 50, {2}},
        {"the whole table", 1, 1, 1, 0, 10, 50, {1, 2, 3, 4, 5, 6}},
        {"pages 5 to 3", 2, 5, 3, 0, 10, 50, {3, 4, 5}},
        {"diameters 12 to 12", 1, 1, 1, 1, 12, 12, {2}},
        {"diameters 14 to 18 on pages 1 to 3", 2, 1, 3, 1, 14, 18, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pages f;
        CVor_MidConnectBatch batch;
        batch.pageScope = c.pageScope;
        batch.pageFrom = c.from;
        batch.pageTo = c.to;
        batch.dnScope = c.dnScope;
        batch.dnMin = c.dnMin;
        batch.dnMax = c.dnMax;
        batch.connect.m_dingChi = 8000;
        const int undos = f.t.getUndoStore().undoCount();
        f.t.applyMidConnectBatch(batch);
        EXPECT_EQ(f.changedPages(), c.pages);
        // A batch is one undo step however many bars and pages it changes.
        EXPECT_EQ(f.t.getUndoStore().undoCount(), undos + 1);
    }
    // Without a dialog nothing opens and nothing changes.
    Pages f;
    Vor_SetTableDialogHandler(nullptr);
    EXPECT_EQ(f.t.batchEditMidConnect(), 0);
    EXPECT_TRUE(f.changedPages().empty());
}

// ---- spacing and start sketch ----

TEST(BarListProperties, SpacingReaders)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* read;
    };
    // The order of the bars matters. A reader takes the first text that is not empty and compares
    // the later ones with it: empty then 100 reads as 100, but 100 then empty counts as a
    // difference and reads as empty. An empty answer can therefore mean different texts as well as
    // no text.
    const Case cases[] = {{"100", "100", "100"}, {"100", "150", ""}, {"", "100", "100"}, {"100", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        CVor_SetupTable t;
        emptyTable(t);
        for (const char* s : {c.first, c.second}) {
            CVor_Steel* bar = addBar(t, {"1"})->getSteelBar();
            bar->m_jianju1 = s;
            bar->m_jianju2 = s;
            bar->m_jianju3 = s;
        }
        t.setPageTo(1, 1);
        selectRows(t, {1, 2});
        EXPECT_EQ(t.isSameDistMiOfSelLine(), CString(c.read));
        EXPECT_EQ(t.isSameDistFeiOfSelLine(), CString(c.read));
        EXPECT_EQ(t.isSameDistDaOfSelLine(), CString(c.read));
    }
}

TEST(BarListProperties, WritersSkipLockedBarsReadersCountThem)
{
    CVor_SetupTable t;
    emptyTable(t);
    addBar(t, {"1"});
    addBar(t, {"2"})->setLock(1);
    // An empty string array adds a text line, which holds no bar. Together the three rows give a
    // bar that can be written, a locked one and a line the writers pass over.
    t.Add(CStringArray());
    t.setPageTo(1, 1);
    selectRows(t, {1, 2, 3});
    const int undos = t.getUndoStore().undoCount();
    t.setSelLineDistMi(CString("100"));
    t.setSelLineDistFei(CString("200"));
    t.setSelLineDistDa(CString("300"));
    // Each writer makes its own undo step, although two of the three selected rows stay as they
    // were.
    EXPECT_EQ(t.getUndoStore().undoCount(), undos + 3);
    // lineAt counts from 0 over the whole table, while the selection counts rows from 1, so
    // lineAt(0) is row 1.
    EXPECT_EQ(t.lineAt(0)->getSteelBar()->m_jianju1, CString("100"));
    EXPECT_EQ(t.lineAt(0)->getSteelBar()->m_jianju2, CString("200"));
    EXPECT_EQ(t.lineAt(0)->getSteelBar()->m_jianju3, CString("300"));
    EXPECT_EQ(t.lineAt(1)->getSteelBar()->m_jianju1, CString());
    // The locked bar, with its empty text, still counts: the first text is taken, then it differs.
    EXPECT_EQ(t.isSameDistMiOfSelLine(), CString());

    t.setSelLineSteelStart(CSteelRecordId(3, 4));
    EXPECT_EQ(t.lineAt(0)->getSteelBar()->m_startRef.getRecordId(), CSteelRecordId(3, 4));
    // The locked bar did not receive the sketch, so the two bars differ and the invalid id (-1,
    // -1) comes back. With row 1 alone selected the id can be read.
    EXPECT_EQ(t.isSameSteelStartOfSelLIne(), CSteelRecordId(-1, -1));
    selectRows(t, {1});
    EXPECT_EQ(t.isSameSteelStartOfSelLIne(), CSteelRecordId(3, 4));

    // Only text lines selected: empty, invalid and NOTSAME, and writers do nothing.
    selectRows(t, {3});
    EXPECT_EQ(t.isSameDistMiOfSelLine(), CString());
    EXPECT_EQ(t.isSameSteelStartOfSelLIne(), CSteelRecordId(-1, -1));
    EXPECT_EQ(t.isSameVarStringOfSelLineSteelStart(CString("T")), CString("NOTSAME"));
    const int before = t.getUndoStore().undoCount();
    t.setSelLineDistMi(CString("5"));
    t.setSelLineStartMirrorHor();
    // With no bar to change, the writers must not leave an empty undo step behind.
    EXPECT_EQ(t.getUndoStore().undoCount(), before);
}

TEST(BarListProperties, WritersMakeAnEmptyBarLineReal)
{
    CVor_SetupTable t;
    emptyTable(t);
    t.addLine(new CVor_SetupTableLine(VOR_LINE_STEEL)); // a null bar line
    t.setPageTo(1, 1);
    selectRows(t, {1});
    t.setSelLineStartMirrorHor();
    // Mirroring changes nothing on a line without a bar of its own, so it stays null. Entering a
    // spacing is real content and turns the line into a bar.
    EXPECT_EQ(t.lineAt(0)->isNull(), 1);
    t.setSelLineDistMi(CString("150"));
    EXPECT_EQ(t.lineAt(0)->isNull(), 0);
}

// ---- queries ----

TEST(BarListQueries, ElementsPagesAndWeights)
{
    CVor_SetupTable t;
    emptyTable(t);
    for (int i = 0; i < 20; ++i)
        addBar(t, {"1"});
    CVor_SetupTableLine* kl = addElement(t, "KL1", 2);
    addBar(t, {"1", 6000, 25.0f, 3, 4});
    addBar(t, {"2", 1800, 8.0f, 1, 25});
    CVor_SetupTableLine* empty = addElement(t, "KL2", 0);
    addBar(t, {"3", 6000, 25.0f, 3, 4});
    t.addLine(new CVor_SetupTableLine); // a trailing null line
    CArray<int, int> pages;
    const auto elements = t.getAllEleList(pages);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], kl);
    EXPECT_EQ(pages[0], 2); // after more rows than fit on page 1
    // By hand: 6 m x 3.85 kg/m x 4 bars = 92.4 and 1.8 m x 0.395 kg/m x 25 bars = 17.775, together
    // 110.175, times 2 elements = 220.35 kg.
    EXPECT_NEAR(t.getEleSteelweight(kl), 220.35, 1e-6);
    // KL2 has a bar below it, but its element count is 0, so its weight is 0.
    EXPECT_EQ(t.getEleSteelweight(empty), 0);
    EXPECT_EQ(t.getEleSteelList(empty).size(), 1u); // without the trailing null line
    t.m_units[VOR_COL_TOTALWEIGHT] = 5;             // tonnes
    EXPECT_NEAR(t.getEleSteelweight(kl), 0.22035, 1e-9);
    // A line that is not an element weighs nothing here, even though it holds a bar.
    EXPECT_EQ(t.getEleSteelweight(t.lineAt(0)), 0);
}

TEST(BarListQueries, EditableCells)
{
    struct Case
    {
        const char* what;
        bool element;
        int hidden; // column given width 0, -1 none
        std::vector<int> editable;
    };
    // An element line offers two cells. When column 2 has width 0, its cell moves to the next
    // visible column, 3, so the text can still be edited.
    const Case cases[] = {
        {"a typed-length bar", false, -1, {0, 1, 2, 3, 4, 5, 6, 10}},
        {"an element line", true, -1, {2, 6}},
        {"an element line with column 2 hidden", true, 2, {3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVor_SetupTable t;
        emptyTable(t);
        if (c.element)
            addElement(t, "E");
        else
            addBar(t, {"1"});
        if (c.hidden >= 0)
            t.m_widths[c.hidden] = 0;
        t.setPageTo(1, 1);
        t.setCurRow(1);
        std::vector<int> editable;
        for (int col = 0; col < VOR_SETUP_COLUMNS; ++col) {
            t.setCurCol(col);
            if (t.isEditCurCol())
                editable.push_back(col);
        }
        EXPECT_EQ(editable, c.editable);
    }
    CVor_SetupTable t;
    emptyTable(t);
    // With automatic length the length is calculated, so its cell refuses editing.
    addBar(t, {"1"})->getSteelBar()->setAutoLength(1);
    t.setPageTo(1, 1);
    t.setCurRow(1);
    t.setCurCol(VOR_COL_LENGTH);
    EXPECT_EQ(t.isEditCurCol(), 0);
    // The column passed in is what counts, as the current column is still the length.
    EXPECT_EQ(t.isCurShapeCol(VOR_COL_SHAPE), 1);
    t.setCurCol(-1);
    EXPECT_EQ(t.isEditCurCol(), 0);
}

TEST(BarListQueries, MemberUnits)
{
    CVor_SetupTable t;
    CStringArray names, locs;
    for (const char* n : {"U1", "U2", "U3"})
        names.Add(CString(n));
    for (const char* l : {"1轴", "2轴", "3轴"})
        locs.Add(CString(l));
    // Adding to the local arrays does not touch the table, so clearing the flag here shows that
    // the setters mark it as modified.
    t.setModified(0);
    t.setUnitArray(names);
    t.setUnitlocArray(locs);
    EXPECT_EQ(t.isModified(), 1);
    EXPECT_EQ(t.getUnitStarLoc(CString("U2")), CString("2轴"));
    // A unit runs from the location with its own index to the next one: U2 has index 1 and goes
    // from 2轴 to 3轴. Three units would need four locations, so U3 has a start but no end.
    EXPECT_EQ(t.getUnitEndLoc(CString("U2")), CString("3轴"));
    EXPECT_EQ(t.getUnitEndLoc(CString("U3")), CString()); // no further location
    EXPECT_EQ(t.getUnitStarLoc(CString("U9")), CString());
    CStringArray span;
    EXPECT_EQ(t.getUnitArray(CString("U2"), CString("U3"), span), 1);
    ASSERT_EQ(span.GetSize(), 2);
    EXPECT_EQ(span[1], CString("U3"));
    CStringArray back;
    // The span includes both ends and has to be asked for in table order; from U3 back to U1 it
    // fails.
    EXPECT_EQ(t.getUnitArray(CString("U3"), CString("U1"), back), 0);
    CStringArray all;
    t.getUnitArray(all);
    EXPECT_EQ(all.GetSize(), 3);
}

TEST(BarListQueries, PreviousLinesAndDefaultGrades)
{
    CVor_SetupTable t;
    emptyTable(t);
    CVor_SetupTableLine* a = addBar(t, {"1", 3000, 16.0f, 4});
    CVor_SetupTableLine* stirrup = addBar(t, {"2", 3000, 8.0f, 1});
    stirrup->getSteelBar()->m_kind = 1;
    t.Add(CStringArray());
    CVor_SetupTableLine* b = addBar(t, {"3", 3000, 12.0f, 3});
    // With both flags 0 the line directly above is returned, here the text line. A first flag of 1
    // passes over it to a bar. With the second flag also 1 the stirrup is found from b, but
    // nothing is found from the stirrup, although bar a stands above it.
    EXPECT_EQ(t.getPrvLine(b, 0, 0)->isTextLine(), 1);
    EXPECT_EQ(t.getPrvLine(b, 1, 0), stirrup);
    EXPECT_EQ(t.getPrvLine(b, 1, 1), stirrup);
    EXPECT_EQ(t.getPrvLine(stirrup, 1, 1), nullptr);
    EXPECT_EQ(t.getPrvLine(a, 0, 0), nullptr);
    EXPECT_EQ(t.getDefualtGrade(16.0f, b), 4); // the earlier 16 mm bar's grade
    // No bar in the table has a diameter of 20, so the grade comes from the settings: 1 in custom
    // grade mode, otherwise the one configured for that diameter.
    EXPECT_EQ(t.getDefualtGrade(20.0f, b), Info_UserCustomGetGradeMode() ? 1 : Info_getSteelGrade(20.0f));
}

TEST(BarListQueries, ImportTakesTheBarListsOfAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a bar list with a single bar, whose number later shows which file a line came from.
    // The lambda returns nothing because ASSERT_EQ needs a void function.
    auto save = [&](const char* name, const char* number, int shapeUnit) {
        CVor_SetupTable s;
        emptyTable(s);
        addBar(s, {number});
        s.m_units[VOR_COL_SHAPE] = shapeUnit;
        ASSERT_EQ(s.SaveFile(Vor_FromQString(dir.filePath(QString::fromLatin1(name)))), 1);
    };
    save("a.pld", "A", 0);
    save("b.pld", "B", 0);
    save("c.pld", "C", 1); // other shape unit
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a bar list");
    other.close();
    // A bar list under another name is not taken.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("a.pld")), dir.filePath(QStringLiteral("a.bak"))));

    CVor_SetupTable t;
    emptyTable(t);
    PromptRecorder rec;
    EXPECT_EQ(t.importFromFile(Vor_FromQString(dir.path())), 2);
    EXPECT_EQ(content(t), (std::vector<std::string>{"A", "B"}));
    // The file with the other shape unit is left out with one prompt, which says that the shape
    // units are inconsistent and the import is not possible. The two matching files are still
    // imported.
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("钢筋配料单钢筋形状单位不一致，无法导入！"));

    // The lines stay within what a bar list file may hold.
    const CVor_SetupFileLimits old = Vor_SetSetupFileLimits({2, 536870912ull});
    CVor_SetupTable small;
    emptyTable(small);
    addBar(small, {"X"});
    EXPECT_EQ(small.importFromFile(Vor_FromQString(dir.path())), 1);
    EXPECT_EQ(content(small), (std::vector<std::string>{"X", "A"}));
    // The limits apply beyond this table, so the old ones are put back for the tests that follow.
    Vor_SetSetupFileLimits(old);
}

TEST(BarListQueries, TheShapeVariableWalkStepsThroughEditableVariables)
{
    const CSteelRecordId id(98, 60);
    // The model array is shared and outlives this test, so the record is added just when it is not
    // there yet; a repeated run would otherwise add it twice.
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddVar(CString("A"), 2, CString(), 10, 10, 30, 0, 0, 0);
        r->AddVar(CString("S"), 1, CString("A*2"), 10, 40, 30, 0, 0, 0);
        r->AddVar(CString("B"), 2, CString(), 10, 70, 30, 0, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    CVor_SetupTable t;
    emptyTable(t);
    addBar(t, {"1"})->getSteelBar()->setRecordId(id);
    t.Add(CStringArray());
    t.setPageTo(1, 1);
    t.setCurRow(1);
    t.setCurCol(VOR_COL_SHAPE);
    // Each call moves on from the variable marked by the one before, so the order of the calls is
    // part of the test. Bit 2 of m_status carries the mark: A gets it first, then loses it to B.
    CVor_Variable* a = t.getTabEditVar();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_text, CString("A"));
    CVor_Variable* b = t.getTabEditVar(); // the computed one is passed over
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_text, CString("B"));
    EXPECT_EQ(a->m_status & 2u, 0u); // only the edited one is marked
    EXPECT_EQ(b->m_status & 2u, 2u);
    // B is the last editable variable, and the walk ends with null instead of starting over at A.
    EXPECT_EQ(t.getTabEditVar(), nullptr);
    t.setCurRow(2); // a text line holds no bar
    EXPECT_EQ(t.getTabEditVar(), nullptr);
}
