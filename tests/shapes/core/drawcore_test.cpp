// The shape editor without its window: grid and snapping, fitting, arcs and circles, the undo store,
// the tools fed with synthetic events, the grid rows and their edits, the checks of OK and the icon
// sizes.
#include "drawcanvas.h"
#include "drawtools.h"
#include "hook.h"
#include "shapegrid.h"
#include "side.h"
#include "variable.h"

#include <gtest/gtest.h>

#include <map>

namespace {
// At 254 dpi a pixel is one canvas unit; zoom 1 makes model units canvas units too.
struct Editor
{
    // Declared before the canvas, and the canvas before the tools, because each later member holds
    // a pointer to the one before it. Destruction runs in reverse, so no pointer outlives its
    // target.
    CVor_ModelRecord record;
    CVor_DrawCanvas canvas;
    CVor_DrawTools tools{&canvas};
    // Counts the calls of onStructureChanged, by which the tests tell edits that concern the rest
    // of the editor from those that do not.
    int notices = 0;
    Editor()
    {
        canvas.setDpi(254, 254);
        // A client area of 1000 x 300 gives a grid step of 20, so the snapped coordinates expected
        // in the tool tests are multiples of 20.
        canvas.setClientSize(1000, 300);
        canvas.setRecord(&record);
        canvas.onStructureChanged = [this] { ++notices; };
    }
    // Imitates a mouse click: the button flag is set on the press and already gone on the release,
    // while modifiers such as shift stay in both. No move is sent, so tests that need one between
    // clicks call move themselves.
    void click(int x, int y, unsigned flags = 0)
    {
        tools.press(CPoint(x, y), flags | VOR_MK_LBUTTON);
        tools.release(CPoint(x, y), flags);
    }
    CPoint sideStart(int i) { return record.m_sides[i]->getStart(); }
    CPoint sideEnd(int i) { return record.m_sides[i]->getEnd(); }
};

// Points are compared as text so that a failed check prints readable coordinates.
std::string str(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}
} // namespace

TEST(DrawGrid, LayoutOfTheDotGrid)
{
    struct Case
    {
        int w, h, rows, step, points, band;
    };
    // The point count is (columns - 1) * (rows - 1), since no points lie on the edges: 50 columns
    // and 15 rows give 49 * 14 = 686. Ten more units of height change nothing, because 310 / 15 is
    // still 20 in whole units. A height of 39 has a single row and thus no points, and at 19 there
    // is no row and every checked field is zero.
    const Case cases[] = {{1000, 300, 15, 20, 686, 10}, {1000, 310, 15, 20, 686, 10}, {1000, 39, 1, 39, 0, 5},
                          {1000, 19, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        const CVor_GridLayout g = Kurvel_GridLayout(c.w, c.h);
        SCOPED_TRACE(c.h);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.step, c.step);
        EXPECT_EQ(g.pointCount(), c.points);
        EXPECT_EQ(Kurvel_GridPoints(g).size(), size_t(c.points));
        EXPECT_EQ(g.band, c.band);
    }
    // The highlighted columns of a 1000-wide canvas: 10 and 40 of 50.
    const CVor_GridLayout g = Kurvel_GridLayout(1000, 300);
    EXPECT_EQ(g.columns - g.band, 40);
    // The points begin one step in from the top left and end one step before the bottom right:
    // 1000 - 20 = 980 and 300 - 20 = 280.
    EXPECT_EQ(str(Kurvel_GridPoints(g).front()), "20,20");
    EXPECT_EQ(str(Kurvel_GridPoints(g).back()), "980,280");
}

TEST(DrawGrid, SnappingFindsTheNearestPointAndTheFirstDrawnOnATie)
{
    Editor e;
    const struct
    {
        // (31, 29) is 9 away from 40 and 11 from 20 across, and 9 away from 20 down, so it goes to
        // (40, 20). (30, 30) is equally far from four points and takes the first in drawing order,
        // (20, 20). Positions outside the canvas end on the outermost points, as (5000, -100) does
        // on (980, 20).
        CPoint in;
        const char* out;
    } cases[] = {{{31, 29}, "40,20"}, {{30, 30}, "20,20"}, {{50, 10}, "40,20"}, {{5000, -100}, "980,20"},
                 {{-7, 999}, "20,280"}, {{980, 280}, "980,280"}};
    for (const auto& c : cases)
        EXPECT_EQ(str(e.canvas.snapToGrid(c.in)), c.out) << str(c.in);
    // Two cases return the point as it came: snapping switched off, and a canvas only 39 high,
    // whose grid has no points to snap to.
    e.canvas.m_bSnap = 0;
    EXPECT_EQ(str(e.canvas.snapToGrid(CPoint(31, 29))), "31,29");
    e.canvas.m_bSnap = 1;
    e.canvas.setClientSize(1000, 39);
    EXPECT_EQ(str(e.canvas.snapToGrid(CPoint(31, 29))), "31,29");

    // The computed answer is the walk's everywhere, ties included.
    for (const auto& size : {CPoint(1000, 300), CPoint(733, 91), CPoint(260, 45)}) {
        const CVor_GridLayout g = Kurvel_GridLayout(size.x, size.y);
        const std::vector<CPoint> points = Kurvel_GridPoints(g);
        // The range reaches 40 units beyond every edge to cover positions outside the canvas. The
        // strides also hit ties: on the 1000 x 300 canvas x = 50, y = 30 lies equally far from
        // four points, where the calculation must choose the same one as the walk through the
        // list.
        for (int x = -40; x <= size.x + 40; x += 3)
            for (int y = -40; y <= size.y + 40; y += 5) {
                const CPoint walk = Kurvel_SnapWalk(points, CPoint(x, y));
                const CPoint fast = Kurvel_SnapNearest(g, CPoint(x, y));
                ASSERT_EQ(str(walk), str(fast)) << x << "," << y << " on " << str(size);
            }
    }
}

TEST(DrawGrid, FittingTheDrawingArea)
{
    Editor e;
    const struct
    {
        // The zoom is the smaller of the two ratios to a plane of 1500 x 300, and the result is
        // centred in the space left. For 600 x 200 these are 0.4 and 0.67, so the plane becomes
        // 600 x 120 with (200 - 120) / 2 = 40 above and below. For 1000 x 100 the height decides:
        // 500 x 100 with 250 on each side.
        CRect available;
        CRect fitted;
        double zoom;
    } cases[] = {{CRect(0, 0, 600, 200), CRect(0, 40, 600, 160), 0.4},
                 {CRect(0, 0, 1000, 100), CRect(250, 0, 750, 100), 1.0 / 3}};
    for (const auto& c : cases) {
        const CRect r = e.canvas.fitToCanvas(c.available);
        EXPECT_EQ(r, c.fitted);
        EXPECT_DOUBLE_EQ(e.canvas.m_dZoom, c.zoom);
    }
    // A canvas without a record has no plane to fit and answers with an empty rectangle.
    CVor_DrawCanvas none;
    EXPECT_TRUE(none.fitToCanvas(CRect(0, 0, 600, 200)).IsRectEmpty());
}

TEST(DrawGrid, ArcsAndCircles)
{
    const struct
    {
        // The chord runs from (0, 0) to (100, 0), so 50 units of rise make exactly a half circle,
        // the largest arc accepted. A rise of 60 would need more than a half circle and is
        // refused. The last two points form no arc because one lies on the chord and the other is
        // the start point itself.
        CPoint through;
        bool formed;
        const char* centre;
        int radius;
    } cases[] = {{{50, 50}, true, "50,0", 50}, {{50, -50}, true, "50,0", 50}, {{50, 60}, false, "", 0},
                 {{50, 0}, false, "", 0}, {{0, 0}, false, "", 0}};
    for (const auto& c : cases) {
        CPoint centre;
        int radius = 0;
        bool ccw = false;
        const bool formed = Kurvel_ArcThrough(CPoint(0, 0), c.through, CPoint(100, 0), centre, radius, ccw);
        ASSERT_EQ(formed, c.formed) << str(c.through);
        // Centre and radius are compared only for an arc that was formed.
        if (formed) {
            EXPECT_EQ(str(centre), c.centre);
            EXPECT_EQ(radius, c.radius);
        }
    }
    // Through a point below the chord (y grows down) the arc turns one way, above it the other.
    CPoint centre;
    int radius;
    bool below = false, above = false;
    Kurvel_ArcThrough(CPoint(0, 0), CPoint(50, 50), CPoint(100, 0), centre, radius, below);
    Kurvel_ArcThrough(CPoint(0, 0), CPoint(50, -50), CPoint(100, 0), centre, radius, above);
    // Only the difference between the two directions is checked, not which of them counts as
    // counter-clockwise.
    EXPECT_NE(below, above);
    EXPECT_EQ(Kurvel_CircleRadius(CPoint(0, 0), CPoint(3, 4)), 5);
    // The true distance is 14.14; the radius is kept in whole units.
    EXPECT_EQ(Kurvel_CircleRadius(CPoint(0, 0), CPoint(10, 10)), 14);
}

TEST(DrawUndo, EveryEditCanBeUndoneAndANewEditClearsRedo)
{
    Editor e;
    e.canvas.storeLine(CPoint(20, 20), CPoint(100, 20));
    ASSERT_TRUE(e.canvas.canUndo());
    ASSERT_TRUE(e.canvas.undo());
    EXPECT_EQ(e.record.getSideArraySize(), 0);
    // One edit gives one step back, and at the empty starting state there is nothing further to
    // undo.
    EXPECT_FALSE(e.canvas.canUndo());
    ASSERT_TRUE(e.canvas.redo());
    EXPECT_EQ(e.record.getSideArraySize(), 1);

    // Undo, a new object, redo: redo does nothing and the new object stays.
    e.canvas.undo();
    e.canvas.storeCircle(CPoint(100, 100), CPoint(130, 140));
    EXPECT_FALSE(e.canvas.canRedo());
    EXPECT_FALSE(e.canvas.redo());
    EXPECT_EQ(e.record.getCircleArraySize(), 1);
    EXPECT_EQ(e.record.getSideArraySize(), 0);
}

TEST(DrawUndo, EightStepsBack)
{
    Editor e;
    for (int i = 0; i < 10; ++i)
        e.canvas.storeLine(CPoint(20, 20 + 10 * i), CPoint(200, 20 + 10 * i));
    // Ten lines pass through eleven states, the empty one included, but the store holds nine. What
    // remains is the current state and the eight before it, so the states with no side and with
    // one side are gone.
    EXPECT_EQ(e.canvas.undoSnapshots(), 9);
    for (int i = 9; i >= 2; --i) {
        ASSERT_TRUE(e.canvas.undo());
        EXPECT_EQ(e.record.getSideArraySize(), i);
    }
    // The ninth undo is refused and leaves the record at two sides, the oldest state kept. All
    // eight steps can then be redone up to ten sides.
    EXPECT_FALSE(e.canvas.undo());
    EXPECT_EQ(e.record.getSideArraySize(), 2);
    for (int i = 3; i <= 10; ++i) {
        ASSERT_TRUE(e.canvas.redo());
        EXPECT_EQ(e.record.getSideArraySize(), i);
    }
}

TEST(DrawTools, LineTakesTwoClicksAndSpaceDropsIt)
{
    Editor e;
    e.tools.setTool(1);
    e.click(31, 29);
    // The first click only sets the start, and the tool keeps the mouse captured until the second
    // click stores the line.
    EXPECT_TRUE(e.tools.capturing());
    e.tools.move(CPoint(95, 45), VOR_MK_LBUTTON);
    EXPECT_EQ(e.tools.preview().kind, CVor_ToolPreview::Line);
    e.click(101, 41);
    ASSERT_EQ(e.record.getSideArraySize(), 1);
    // Both clicks are snapped before the line is stored: (31, 29) becomes (40, 20) and (101, 41)
    // becomes (100, 40).
    EXPECT_EQ(str(e.sideStart(0)), "40,20");
    EXPECT_EQ(str(e.sideEnd(0)), "100,40");
    EXPECT_EQ(e.notices, 1);
    EXPECT_FALSE(e.tools.capturing());

    e.click(200, 200);
    e.tools.move(CPoint(300, 200), 0);
    // Key 32 is the space bar. It drops the line begun at (200, 200), so the side count stays at
    // one and the next click starts a new line.
    EXPECT_TRUE(e.tools.key(32));
    EXPECT_EQ(e.record.getSideArraySize(), 1);
    EXPECT_EQ(e.tools.preview().kind, CVor_ToolPreview::None);
    // The auxiliary line type stores a line and tells the editor nothing.
    e.canvas.m_nLineType = 1;
    e.click(200, 200);
    e.click(300, 200);
    EXPECT_EQ(e.record.getLineArraySize(), 1);
    // The count is still the one from the first line; the auxiliary line went to the record's
    // lines, not to its sides.
    EXPECT_EQ(e.notices, 1);
}

TEST(DrawTools, PolylineContinuesTheShapeAndADoubleClickAddsOneSegment)
{
    Editor e;
    e.canvas.storeLine(CPoint(40, 20), CPoint(100, 40));
    e.tools.setTool(4);
    // The press is elsewhere: the chain still starts at the last side's end.
    e.click(300, 200);
    e.tools.move(CPoint(200, 100), 0);
    e.click(200, 100);
    ASSERT_EQ(e.record.getSideArraySize(), 2);
    // The first click at (300, 200) leaves no trace: the new side joins the old one at (100, 40),
    // which keeps the bar in one piece.
    EXPECT_EQ(str(e.sideStart(1)), "100,40");
    EXPECT_EQ(str(e.sideEnd(1)), "200,100");
    // A double click: press, release, double click, release.
    e.tools.move(CPoint(400, 100), 0);
    e.click(400, 100);
    // The double click arrives after a complete press and release at the same place. That first
    // press has already stored the segment to (400, 100), and the second must not add another of
    // zero length.
    e.tools.doubleClick(CPoint(400, 100), VOR_MK_LBUTTON);
    e.tools.release(CPoint(400, 100), 0);
    ASSERT_EQ(e.record.getSideArraySize(), 3);
    // Key 13 is Enter. It ends the chain without storing the segment still being drawn.
    EXPECT_TRUE(e.tools.key(13));
    EXPECT_EQ(e.record.getSideArraySize(), 3);

    // With the auxiliary line type the chain starts at the press.
    e.canvas.m_nLineType = 1;
    e.click(600, 200);
    e.tools.move(CPoint(700, 200), 0);
    e.click(700, 200);
    ASSERT_EQ(e.record.getLineArraySize(), 1);
    EXPECT_EQ(str(e.record.m_lines[0]->m_start.ToPoint()), "600,200");
}

TEST(DrawTools, ArcCircleAndJoint)
{
    Editor e;
    e.tools.setTool(2);
    // The arc takes three clicks: start, a point to pass through, and end. Its preview can appear
    // only once the first two are set.
    e.click(100, 100);
    e.tools.move(CPoint(150, 140), 0);
    e.click(150, 140); // through point (160, 140)
    e.tools.move(CPoint(200, 100), 0);
    EXPECT_EQ(e.tools.preview().kind, CVor_ToolPreview::Arc);
    e.click(200, 100);
    ASSERT_EQ(e.record.getSideArraySize(), 1);
    EXPECT_EQ(e.record.m_sides[0]->getType(), VOR_CURVE_ARC);
    // An arc beyond a half circle is neither shown nor stored.
    e.canvas.m_nLineType = 1;
    e.click(400, 100);
    e.tools.move(CPoint(440, 240), 0);
    e.click(440, 240);
    e.tools.move(CPoint(480, 100), 0);
    EXPECT_EQ(e.tools.preview().kind, CVor_ToolPreview::None);
    e.click(480, 100);
    // The chord from 400 to 480 is 80 wide, so a half circle over it rises 40. The middle point is
    // 140 away from the chord, which would take far more than a half circle. The empty preview
    // tells the user beforehand that the last click will store nothing.
    EXPECT_EQ(e.record.getArcArraySize(), 0);

    // The circle's centre is not snapped; its radius point is.
    e.tools.setTool(3);
    e.click(33, 27);
    e.tools.move(CPoint(63, 67), 0);
    e.click(63, 67);
    ASSERT_EQ(e.record.getCircleArraySize(), 1);
    // Only the centre is checked here; it stays at the clicked (33, 27), although the nearest grid
    // point is (40, 20).
    EXPECT_EQ(str(e.record.m_circles[0]->m_start.ToPoint()), "33,27");

    // A joint mark splits the straight side under it.
    CVor_ModelRecord r2;
    // From here the canvas edits r2, so the arc in the first record does not disturb the counts
    // below.
    e.canvas.setRecord(&r2);
    e.canvas.m_nLineType = 0;
    e.canvas.storeLine(CPoint(40, 100), CPoint(400, 100));
    e.tools.setTool(8);
    // Reset so that the check at the end counts the notice of the joint alone, whatever storing
    // the line has caused.
    e.notices = 0;
    e.click(198, 103);
    // The click at (198, 103) snaps to (200, 100), which lies on the side. The one side turns into
    // three entries in order: the part before, the mark, the part after. The mark's kind is 8, the
    // same number as the tool, and its text starts as "1".
    ASSERT_EQ(r2.getSideArraySize(), 3);
    EXPECT_TRUE(r2.m_sides[1]->isConnect());
    EXPECT_EQ(r2.m_sides[1]->m_markKind, 8);
    EXPECT_EQ(r2.m_sides[1]->m_markText, CString("1"));
    EXPECT_EQ(str(r2.m_sides[1]->getStart()), "200,100");
    EXPECT_EQ(e.notices, 1);
}

TEST(DrawTools, SelectingAndMoving)
{
    Editor e;
    e.canvas.storeLine(CPoint(100, 100), CPoint(300, 100));
    e.canvas.storeLine(CPoint(100, 200), CPoint(300, 200));
    CVor_DrawObject* first = e.record.m_sides[0];
    e.tools.setTool(0);
    e.click(200, 100, VOR_MK_SHIFT);
    e.click(200, 100, VOR_MK_SHIFT);
    // A second shift click on the same object neither adds it twice nor takes it out again.
    ASSERT_EQ(e.canvas.m_selection.size(), 1u);
    EXPECT_EQ(e.canvas.m_selection[0], first);

    // A press on empty space with a selection moves the selection.
    const int before = e.canvas.undoSnapshots();
    e.tools.press(CPoint(600, 250), VOR_MK_LBUTTON);
    // The selection moves by the distance between press and release, (20, 20), which takes the
    // start from (100, 100) to (120, 120). The whole drag makes one undo snapshot, however many
    // moves it has.
    e.tools.move(CPoint(620, 270), VOR_MK_LBUTTON);
    e.tools.release(CPoint(620, 270), 0);
    ASSERT_EQ(e.canvas.m_selection.size(), 1u);
    EXPECT_EQ(str(e.sideStart(0)), "120,120");
    EXPECT_EQ(e.canvas.undoSnapshots(), before + 1);
    // The move is undone like any edit.
    e.canvas.undo();
    EXPECT_EQ(str(e.sideStart(0)), "100,100");
    // Undo empties the selection as well. The next part depends on this, because with something
    // selected a press on empty space would move it and not open a rubber band.
    EXPECT_TRUE(e.canvas.m_selection.empty());

    // A rubber band from empty space selects what it meets.
    e.tools.press(CPoint(50, 150), VOR_MK_LBUTTON);
    e.tools.move(CPoint(150, 250), VOR_MK_LBUTTON);
    EXPECT_EQ(e.tools.preview().kind, CVor_ToolPreview::FocusRect);
    e.tools.release(CPoint(150, 250), 0);
    // The band spans 50 to 150 across and 150 to 250 down. It holds only the left quarter of the
    // second side, which is enough to select it, while the first side at y = 100 lies outside.
    ASSERT_EQ(e.canvas.m_selection.size(), 1u);
    EXPECT_EQ(e.canvas.m_selection[0], e.record.m_sides[1]);

    // Deleting with another tool does nothing and records nothing; with select it deletes.
    const int snaps = e.canvas.undoSnapshots();
    // The tool number is set on the canvas itself, and deleteSelection reads it there. The refused
    // deletion must not leave a snapshot either, or the user would get an undo step that changes
    // nothing.
    e.canvas.m_nTool = 1;
    e.canvas.deleteSelection();
    EXPECT_EQ(e.record.getSideArraySize(), 2);
    EXPECT_EQ(e.canvas.undoSnapshots(), snaps);
    e.canvas.m_nTool = 0;
    e.canvas.deleteSelection();
    EXPECT_EQ(e.record.getSideArraySize(), 1);
    // The right button clears the selection.
    e.click(200, 100);
    EXPECT_EQ(e.canvas.m_selection.size(), 1u);
    e.tools.cancel();
    EXPECT_TRUE(e.canvas.m_selection.empty());
}

TEST(DrawTools, TextsAndVariablesFromTheInPlaceEdit)
{
    Editor e;
    e.tools.setTool(6);
    EXPECT_TRUE(e.tools.pressOpensTextEdit());
    const int snaps = e.canvas.undoSnapshots();
    // The last argument tells that the edit was cancelled: "abc" is then dropped without a
    // snapshot, while the same text with false is stored below.
    e.canvas.storeText("abc", CPoint(100, 50), true);
    e.canvas.storeText("", CPoint(100, 50), false);
    EXPECT_EQ(e.record.getTextArraySize(), 0);
    EXPECT_EQ(e.canvas.undoSnapshots(), snaps);
    e.canvas.storeText("abc", CPoint(100, 50), false);
    ASSERT_EQ(e.record.getTextArraySize(), 1);
    EXPECT_EQ(e.record.m_texts[0]->m_txtHigh, 120);

    // The index of the new variable is taken from the count before, so the test does not depend on
    // what a new record already contains.
    const int vars = e.record.getVarArraySize();
    e.tools.setTool(5);
    e.canvas.m_nVarType = 1;
    e.canvas.storeText("L9", CPoint(100, 80), false);
    ASSERT_EQ(e.record.getVarArraySize(), vars + 1);
    EXPECT_EQ(e.record.m_vars[vars]->m_varType, VOR_VAR_TEXT);
    // One notice in total for the text and the variable stored above.
    EXPECT_EQ(e.notices, 1);
    // "字符变量" on a selected variable gives it the same type.
    e.canvas.m_nTool = 0;
    // The type is changed away first, so that only applyVarType can bring VOR_VAR_TEXT back. It
    // uses the type still chosen on the canvas, m_nVarType = 1.
    e.record.m_vars[vars]->m_varType = VOR_VAR_EDITABLE;
    e.canvas.selectObject(e.record.m_vars[vars], false);
    e.canvas.applyVarType();
    EXPECT_EQ(e.record.m_vars[vars]->m_varType, VOR_VAR_TEXT);
}

TEST(ShapeGrid, IdsDecodeToTheirFields)
{
    const struct
    {
        // The hundreds give the kind of row and the rest its position: 203 is side 3 and 712 is
        // variable 12. The hooks use 3xx for end 1 and 4xx for end 2, with the field in the last
        // digit. For mid connections the tens are the index and the last digit is the field, so
        // 523 is connection 2, field 3. 505 is the exception within that range, and 509 and 900
        // belong to nothing.
        int id;
        CVor_GridTarget::Kind kind;
        int index, field;
    } cases[] = {{101, CVor_GridTarget::OutDim, 0, 0},    {203, CVor_GridTarget::Side, 3, 0},
                 {302, CVor_GridTarget::Hook, 1, 2},      {403, CVor_GridTarget::Hook, 2, 3},
                 {505, CVor_GridTarget::Group, 0, 0},     {523, CVor_GridTarget::Mid, 2, 3},
                 {501, CVor_GridTarget::Mid, 0, 1},       {509, CVor_GridTarget::None, 0, 0},
                 {5000, CVor_GridTarget::MidCount, 0, 0}, {601, CVor_GridTarget::CalcKind, 0, 0},
                 {712, CVor_GridTarget::Variable, 12, 0}, {900, CVor_GridTarget::None, 0, 0}};
    for (const auto& c : cases) {
        const CVor_GridTarget t = Kurvel_DecodeGridId(c.id);
        EXPECT_EQ(t.kind, c.kind) << c.id;
        EXPECT_EQ(t.index, c.index) << c.id;
        EXPECT_EQ(t.field, c.field) << c.id;
    }
}

namespace {
struct Rows
{
    // The rows are a picture of the record at construction. Later changes to the record do not
    // reach them, so a test that needs current rows builds a new object.
    std::vector<CVor_GridRow> rows;
    // These three maps stand for the cells of the grid. They start with the values of the rows,
    // and a test changes an entry to imitate the user's input before it calls apply.
    std::map<int, CString> text;
    std::map<int, int> choice;
    std::map<int, bool> checked;
    explicit Rows(CVor_ModelRecord* r) : rows(Kurvel_ShapeGridRows(r))
    {
        for (const CVor_GridRow& row : rows) {
            text[row.id] = row.value;
            choice[row.id] = row.choice;
            checked[row.id] = row.checked;
        }
    }
    // The returned pointer refers into the rows vector and stays valid as long as this object
    // does; it is null when the grid has no such row.
    const CVor_GridRow* find(int id) const
    {
        for (const CVor_GridRow& row : rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    CVor_GridEffect apply(CVor_ModelRecord* r, int id)
    {
        // Reading through the map's index operator gives an empty text, 0 or false for an id that
        // has no row, so an edit may ask for any id.
        return Kurvel_ApplyGridEdit(
            r, id, [this](int i) { return text[i]; }, [this](int i) { return choice[i]; },
            [this](int i) { return checked[i]; });
    }
};
} // namespace

TEST(ShapeGrid, MidConnectionRowsAndTheThreadRowByType)
{
    CVor_ModelRecord r;
    r.setMidConnectSize(3);
    for (int j = 0; j < 3; ++j) {
        // The styles become 7, 8 and 7, the two that have the fourth row, so each of the three
        // connections shows four rows.
        r.m_midConnects[j]->m_style = 7 + j % 2;
        r.m_midConnects[j]->m_state = 1;
    }
    Rows rows(&r);
    for (int id : {501, 502, 503, 504, 511, 512, 513, 514, 521, 522, 523, 524})
        EXPECT_NE(rows.find(id), nullptr) << id;
    EXPECT_EQ(rows.find(531), nullptr);
    for (int type = 0; type <= 8; ++type) {
        r.m_midConnects[0]->m_style = type;
        // The rows are built anew for each type because the presence of row 504 is decided when
        // they are made.
        EXPECT_EQ(Rows(&r).find(504) != nullptr, type == 7 || type == 8) << type;
    }
    // Unticking "是否统计" hides the connection's rows and switches automatic counting on.
    Rows now(&r);
    now.checked[511] = false;
    const CVor_GridEffect fx = now.apply(&r, 511);
    EXPECT_EQ(r.m_midConnects[1]->m_state, 0);
    EXPECT_EQ(r.m_midConnects[1]->m_autoCal, 1);
    ASSERT_EQ(fx.hide.size(), 3u);
    // Each entry pairs a row id with whether it is to be hidden; row 511 itself stays, so the user
    // can tick it again.
    EXPECT_EQ(fx.hide[0], std::make_pair(512, true));
    // A count of mid connections resizes and rebuilds; ids past the end change nothing.
    now.choice[5000] = 1;
    EXPECT_TRUE(now.apply(&r, 5000).rebuild);
    EXPECT_EQ(r.getMidConnectSize(), 1);
    // Row 523 belongs to the third connection, which went away when the count became 1. The edit
    // must be ignored and must not reach past the end of the array.
    now.text[523] = "9";
    now.apply(&r, 523);
    EXPECT_EQ(r.getMidConnectSize(), 1);
}

TEST(ShapeGrid, SegmentVariableAndJointRows)
{
    CVor_ModelRecord r;
    r.AddLSide(0, 0, 100, 0, 1, 0, 0);
    r.AddLSide(100, 0, 100, 100, 1, 0, 0);
    // The mark lies on the second side and splits it. The sides are then two segments, the joint
    // at index 2 and the rest of the second segment at index 3.
    r.AddConnect(3, 100, 50, "2");
    r.m_sides[0]->m_lengthFormula = "L1";
    r.m_sides[0]->m_angleFormula = "90";
    r.m_vars[0]->m_text = "L1";
    r.AddVar("L1", 2, "5", 0, 0, 40, 0, 0, 0);
    r.AddVar("L1", 2, "6", 0, 0, 40, 0, 0, 0);
    r.AddVar("H", 0, "", 0, 0, 40, 0, 0, 0);
    // The three variables just added are the last in the array: both L1 and then the hidden H.
    const int firstL1 = r.getVarArraySize() - 3;
    Rows rows(&r);

    // Two variables of one name appear once, under the first's index; hidden ones not at all.
    int varRows = 0;
    for (const CVor_GridRow& row : rows.rows)
        varRows += row.parentId == VOR_GRID_CAT_VARS;
    EXPECT_NE(rows.find(VOR_GRID_VAR + firstL1), nullptr);
    EXPECT_EQ(rows.find(VOR_GRID_VAR + firstL1 + 1), nullptr);
    EXPECT_EQ(rows.find(VOR_GRID_VAR + firstL1 + 2), nullptr);

    const CVor_GridRow* seg = rows.find(200);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->caption, CString("第1段"));
    EXPECT_EQ(seg->value, CString("L=L1;A=90°"));
    EXPECT_FALSE(seg->editable);
    // The angle cell is locked for the first segment only; the second segment's can be edited.
    EXPECT_TRUE(rows.find(Kurvel_GridChildId(200, 2))->readOnly);
    EXPECT_FALSE(rows.find(Kurvel_GridChildId(201, 2))->readOnly);
    EXPECT_TRUE(rows.find(Kurvel_GridChildId(200, 1))->bound);
    const CVor_GridRow* joint = rows.find(202);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->caption, CString("接头1"));
    EXPECT_EQ(joint->value, CString("电;2次连接"));
    EXPECT_EQ(Kurvel_JointSummary(9, "2"), CString("直反;2次连接"));
    // Ids follow the index in the side array, but captions count segments and joints separately,
    // so side 3 is the third segment.
    EXPECT_EQ(rows.find(203)->caption, CString("第3段"));

    // "L1=1200" defines every L1 but the first variable.
    rows.text[Kurvel_GridChildId(200, 1)] = "L1=1200";
    // An edit is applied under the id of the parent row, while the changed texts and choices are
    // read under the ids of its child rows.
    rows.apply(&r, 200);
    EXPECT_EQ(r.m_sides[0]->m_lengthFormula, CString("L1=1200"));
    // The side keeps the whole text "L1=1200" and the namesakes receive only "1200" as their
    // formula. The variable at index 0 has the same name but stays hidden, because it is left out
    // of the definition.
    EXPECT_EQ(r.m_vars[0]->m_varType, VOR_VAR_HIDDEN);
    for (int i = firstL1; i < firstL1 + 2; ++i) {
        EXPECT_EQ(r.m_vars[i]->m_varType, VOR_VAR_COMPUTED);
        EXPECT_EQ(r.m_vars[i]->m_formula, CString("1200"));
    }
    // A variable row writes every namesake.
    rows.text[Kurvel_GridChildId(VOR_GRID_VAR + firstL1, 1)] = "L2*2";
    rows.choice[Kurvel_GridChildId(VOR_GRID_VAR + firstL1, 3)] = 3;
    rows.apply(&r, VOR_GRID_VAR + firstL1);
    // The edit was made in the row of the first L1, yet the second one, which has no row of its
    // own, changes with it. Otherwise two variables of one name could hold different formulas.
    EXPECT_EQ(r.m_vars[firstL1 + 1]->m_formula, CString("L2*2"));
    EXPECT_EQ(r.m_vars[firstL1 + 1]->m_varType, VOR_VAR_TEXT);
    // A joint row writes type and count; a hook row shows or hides its end's rows.
    rows.choice[Kurvel_GridChildId(202, 1)] = 9;
    EXPECT_TRUE(rows.apply(&r, 202).repaint);
    EXPECT_EQ(r.m_sides[2]->m_markKind, 9);
    EXPECT_TRUE(rows.find(302)->hidden);
    rows.checked[301] = true;
    const CVor_GridEffect fx = rows.apply(&r, 301);
    EXPECT_EQ(r.m_leftHook.m_hook, 1);
    EXPECT_TRUE(fx.repaint);
    // False means show: ticking the hook brings back both detail rows, which were hidden while the
    // end had no hook.
    EXPECT_EQ(fx.hide, (std::vector<std::pair<int, bool>>{{302, false}, {303, false}}));
}

TEST(ShapeGrid, AcceptingARecord)
{
    // One reverse-sleeve joint mark replaces every mid connection by one.
    CVor_ModelRecord r;
    r.AddLSide(0, 0, 400, 0, 1, 0, 0);
    r.AddConnect(9, 200, 0, "2");
    // Three connections are set up first, so that the single one found afterwards must come from
    // the joint mark.
    r.setMidConnectSize(3);
    CString message;
    ASSERT_EQ(Kurvel_AcceptRecord(&r, message), 1);
    ASSERT_EQ(r.getMidConnectSize(), 1);
    // The mark's kind 9 turns into style 8, and the mark's text "2" becomes the connection's
    // count.
    EXPECT_EQ(r.m_midConnects[0]->m_style, 8);
    EXPECT_EQ(r.m_midConnects[0]->m_siKou, 0);
    EXPECT_EQ(r.m_midConnects[0]->m_state, 1);
    EXPECT_EQ(r.m_midConnects[0]->m_numString, CString("2"));
    EXPECT_EQ(r.m_steelGroup, 1);

    // Without joint marks the mid connections stay; an empty numeric variable becomes editable.
    CVor_ModelRecord plain;
    plain.AddLSide(0, 0, 400, 0, 1, 0, 0);
    plain.setMidConnectSize(2);
    // The value is two blanks, which counts as no value, so K is to be filled in by the user.
    plain.AddVar("K", 1, "  ", 0, 0, 40, 0, 0, 0);
    ASSERT_EQ(Kurvel_AcceptRecord(&plain, message), 1);
    EXPECT_EQ(plain.getMidConnectSize(), 2);
    EXPECT_EQ(plain.getVar("K")->m_varType, VOR_VAR_EDITABLE);

    // An unmatched bracket is refused with the checker's warning.
    plain.m_sides[0]->m_lengthFormula = "d+1)";
    // The message is shared with the calls above and is cleared first, so that any text found
    // afterwards comes from this refusal.
    message.Empty();
    EXPECT_EQ(Kurvel_AcceptRecord(&plain, message), 0);
    EXPECT_FALSE(message.IsEmpty());
}

TEST(ShapeGrid, ToolbarIconSizes)
{
    const struct
    {
        int dpi;
        // The size is a quarter of the dpi. Each toolbar has eight consecutive strips, and the
        // index of the size is added to the first: 144 dpi gives size 36, index 3, and so 2100 +
        // 3, 2108 + 3 and 2116 + 3.
        int size, manager, drawing, properties;
    } cases[] = {{96, 24, 2100, 2108, 2116}, {144, 36, 2103, 2111, 2119}, {120, 30, 2101, 2109, 2117},
                 {240, 60, 2107, 2115, 2123}};
    for (const auto& c : cases) {
        int size = 0;
        Kurvel_IconSizeIndex(c.dpi, &size);
        EXPECT_EQ(size, c.size) << c.dpi;
        EXPECT_EQ(Kurvel_IconStripId(2006, c.dpi), c.manager);
        EXPECT_EQ(Kurvel_IconStripId(2026, c.dpi), c.drawing);
        EXPECT_EQ(Kurvel_IconStripId(2032, c.dpi), c.properties);
    }
    // 27 lies halfway between the sizes 24 and 30, and the smaller one wins.
    EXPECT_EQ(Kurvel_NearestIconSize(27), 0);
    EXPECT_EQ(Kurvel_NearestIconSize(31), 1);
    EXPECT_EQ(Kurvel_NearestIconSize(33), 2);
}
