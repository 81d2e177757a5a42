// The shape model: side chaining, marks, deleting, mirroring, comparing, drawing and stored form.
#include "shapemodel.h"

#include "drawtest_util.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace drawtest;

namespace {

// Gives one side as "type:(x1,y1)-(x2,y2)", so a failed comparison prints readable geometry. A
// mark whose end point was left unset shows "(0,0)" there, as in "8:(500,0)-(0,0)".
std::string sideText(const CVor_Side* s)
{
    // Five ints of at most 11 characters, 8 of punctuation and the terminator need 64 bytes, so 96
    // is enough.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d:(%d,%d)-(%d,%d)", s->m_type, int(s->m_start.x), int(s->m_start.y),
                  int(s->m_end.x), int(s->m_end.y));
    return buf;
}

// Lists the chain in array order. Comparing the whole vector checks the count, the order and the
// coordinates at once, without indexing past the end of a short chain.
std::vector<std::string> sides(const CVor_ShapeModel& m)
{
    std::vector<std::string> out;
    for (int i = 0; i < m.m_sides.GetSize(); ++i)
        out.push_back(sideText(m.m_sides[i]));
    return out;
}

// A sketch with every kind of object: a U-shaped bar split by a press sleeve, labels, a grade text,
// an auxiliary dashed line, an arc and a circle.
void buildSample(CVor_ShapeModel& m)
{
    // Each side starts where the one before ended and bends there, so the three are not merged.
    // The order matters, because the tests address sides by index.
    m.AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    m.AddLSide(150, 240, 1350, 240, 1, 0, 0x0000FF);
    m.AddLSide(1350, 240, 1350, 60, 1, 0, 0x0000FF);
    // The point lies on the bottom side, which is split there. The chain becomes left, bottom
    // half, mark, bottom half, right: five entries with the mark at index 2, which the next line
    // relies on.
    m.AddConnect(6, 750, 240, "1");
    m.m_sides[2]->m_color = 0x00FFFF; // marks show in yellow, as loading makes them
    // Must stay the first variable: comparing skips index 0, and the tests reach L and H as
    // m_vars[1] and m_vars[2].
    m.AddVar("d", 0, 0, 30, 0, 0, 0x00FFFF); // a record's diameter: type 2, never drawn
    m.AddVar("L", 1, "6000", 750, 205, 40, 6, 0, 0x000000);
    m.AddVar("H", 1, "900", 140, 150, 40, 2, 0, 0x000000);
    m.m_vars[1]->m_value = m.m_vars[1]->m_valueE = 6000;
    m.m_vars[2]->m_value = m.m_vars[2]->m_valueE = 900;
    m.AddText("%%C25", 750, 120, 50, 6, 0, 0x000000, 1);
    m.AddLine(150, 30, 1350, 30, 1, 1, 0xC08000);
    m.AddArc(1350, 60, 1410, 120, 1392, 78, 1, 0, 0xC08000);
    m.AddCircle(750, 170, 12, 1, 0, 0x008000);
    m.m_multiVal = 1;
    m.m_reserved = 77;
    m.m_mirror = 0x10; // bits without meaning are kept
}

std::string fixturePath(const char* name)
{
    return std::string(KORVO_TEST_DATA) + "/model/" + name;
}

// Returns an empty string when the file can't be opened, so a missing fixture shows up as a failed
// comparison with the stored bytes.
std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray b = f.readAll();
    // The size is passed explicitly because the stored form contains zero bytes, at which a plain
    // C string would end.
    return std::string(b.constData(), size_t(b.size()));
}

// Setting the variable is enough, even to an empty value. The fixtures are then overwritten just
// before they are compared, so a run in this mode proves nothing about the earlier files.
bool regenerate() { return std::getenv("KORVO_WRITE_REFERENCES") != nullptr; }

} // namespace

TEST(ShapeModel, NewShape)
{
    CVor_ShapeModel m;
    EXPECT_EQ(m.m_rectW, 1500);
    EXPECT_EQ(m.m_rectH, 300);
    EXPECT_EQ(m.m_penFactor, 1.0);
    EXPECT_EQ(m.m_mirror, 0u);
    EXPECT_EQ(m.m_showVar + m.m_showLine + m.m_showValue, 3);
    EXPECT_EQ(m.getLineArraySize() + m.getArcArraySize() + m.getCircleArraySize() + m.getSideArraySize()
                  + m.getTextArraySize() + m.getVarArraySize(),
              0);
    EXPECT_EQ(m.getDrawScale(nullptr), 1.0);
    CRect r(0, 0, 750, 100);
    EXPECT_EQ(m.getDrawScale(&r), 3.0); // the larger of 1500 / 750 and 300 / 100
    CRect flat(0, 0, 0, 0);
    EXPECT_EQ(m.getDrawScale(&flat), 1.0); // no extent: 1.0 each way
    m.setRectW(0);
    m.setRectH(0);
    EXPECT_EQ(m.getDrawScale(&r), 1.0); // an empty plane never gives a zero scale
}

TEST(ShapeModelEdit, JoiningStraightAndArcSides)
{
    // The turn belongs to the last side of the chain. With y growing downwards, going right and
    // then down gives -1, right and then up gives 1, and continuing in line gives 0.
    struct Case { std::vector<std::array<int, 4>> added; std::vector<std::string> sides; int lastTurn; } cases[] = {
        {{{0, 0, 1000, 0}, {1000, 0, 2000, 0}}, {"0:(0,0)-(2000,0)"}, 0},
        {{{0, 0, 1000, 0}, {1000, 0, 1000, 500}}, {"0:(0,0)-(1000,0)", "0:(1000,0)-(1000,500)"}, -1},
        {{{0, 0, 1000, 0}, {1000, 0, 1000, -500}}, {"0:(0,0)-(1000,0)", "0:(1000,0)-(1000,-500)"}, 1},
        // Continuing in line but not from the end: appended.
        {{{0, 0, 1000, 0}, {1200, 0, 2000, 0}}, {"0:(0,0)-(1000,0)", "0:(1200,0)-(2000,0)"}, 0},
    };
    for (auto& c : cases) {
        CVor_ShapeModel m;
        for (auto& a : c.added)
            m.AddLSide(a[0], a[1], a[2], a[3], 1, 0, 0xFF);
        EXPECT_EQ(sides(m), c.sides);
        EXPECT_EQ(m.m_sides[m.m_sides.GetUpperBound()]->m_turn, c.lastTurn);
    }

    // After a connection mark: appended without merging and without a turn; an arc side once.
    auto addMark = [](CVor_ShapeModel& m, int x, int y) {
        // Added straight to the array because AddConnect puts a mark in by splitting a side it
        // hits, while here the mark has to sit at the open end of the chain.
        auto* mark = new CVor_Side;
        mark->m_type = VOR_CURVE_MARK;
        mark->m_start.set(x, y);
        m.m_sides.Add(mark);
    };
    CVor_ShapeModel m;
    m.AddLSide(0, 0, 1000, 0, 1, 0, 0xFF);
    addMark(m, 1000, 0);
    // This side continues the first one exactly and would be merged into it, as in the first case
    // above, if the mark did not stand between them.
    m.AddLSide(1000, 0, 2000, 0, 1, 0, 0xFF);
    EXPECT_EQ(sides(m), (std::vector<std::string>{"0:(0,0)-(1000,0)", "8:(1000,0)-(0,0)", "0:(1000,0)-(2000,0)"}));
    EXPECT_EQ(m.m_sides[2]->m_turn, 0);
    addMark(m, 2000, 0);
    // The arguments are start, end, then a point on the arc. The chain is now side, mark, side,
    // mark, arc, so a count of 5 shows that the arc was added once.
    m.AddArcSide(2000, 0, 2100, 100, 2071, 29, 1, 0, 0xFF);
    EXPECT_EQ(m.getSideArraySize(), 5);
    EXPECT_EQ(m.m_sides[4]->m_turn, 0);
    // An arc side after a straight one turns by its start tangent.
    CVor_ShapeModel a;
    a.AddLSide(0, 0, 100, 0, 1, 0, 0xFF);
    // The arc's centre is (100,100) with radius 100, so at (100,0) its tangent points along +x,
    // the direction of the straight side.
    a.AddArcSide(100, 0, 200, 100, 171, 29, 1, 0, 0xFF);
    EXPECT_EQ(a.getSideArraySize(), 2);
    EXPECT_EQ(a.m_sides[1]->m_turn, 0); // it leaves tangentially
    CVor_ShapeModel up;
    up.AddLSide(0, 0, 100, 0, 1, 0, 0xFF);
    // Here the centre is (200,0), so the radius at (100,0) is horizontal and the arc starts off
    // straight up. The turn is that of a straight side going up.
    up.AddArcSide(100, 0, 200, -100, 129, -71, 1, 0, 0xFF);
    EXPECT_EQ(up.m_sides[1]->m_turn, 1); // it leaves upwards
}

TEST(ShapeModelEdit, SplittingAndJoiningAtAMark)
{
    CVor_ShapeModel m;
    m.AddLSide(0, 0, 1000, 0, 2, 3, 0x00FF00);
    // Marks the far end of the side. After the split the value has to travel with that end to the
    // second half, and after joining it has to come back to the single side.
    m.m_sides[0]->m_end.m_extra = 5;
    m.AddConnect(8, 2000, 0, "1"); // hits no side: nothing happens
    EXPECT_EQ(m.getSideArraySize(), 1);
    m.AddConnect(8, 500, 0, "1");
    EXPECT_EQ(sides(m), (std::vector<std::string>{"0:(0,0)-(500,0)", "8:(500,0)-(0,0)", "0:(500,0)-(1000,0)"}));
    EXPECT_EQ(m.m_sides[1]->m_markKind, 8);
    EXPECT_EQ(m.m_sides[1]->m_markText, "1");
    EXPECT_EQ(m.m_sides[2]->m_end.m_extra, 5);
    EXPECT_EQ(m.m_sides[2]->m_lineWidth, 2);
    EXPECT_EQ(m.m_sides[2]->m_lineStyle, 3u);
    EXPECT_EQ(m.m_sides[2]->m_color, 0x00FF00u);
    // The halves on both sides of the mark are in line, so removing it joins them again. Pointers
    // taken to the mark or the second half must not be used afterwards.
    EXPECT_EQ(m.DeleteSide(m.m_sides[1]), 1);
    EXPECT_EQ(sides(m), (std::vector<std::string>{"0:(0,0)-(1000,0)"}));
    EXPECT_EQ(m.m_sides[0]->m_end.m_extra, 5);

    // A mark at a bend: deleting it keeps both sides as they are.
    CVor_ShapeModel bent;
    bent.AddLSide(0, 0, 1000, 0, 1, 0, 0xFF);
    auto* mark = new CVor_Side;
    mark->m_type = VOR_CURVE_MARK;
    mark->m_start.set(1000, 0);
    bent.m_sides.Add(mark);
    bent.AddLSide(1000, 0, 1000, 500, 1, 0, 0xFF);
    EXPECT_EQ(bent.DeleteSide(mark), 1);
    EXPECT_EQ(sides(bent), (std::vector<std::string>{"0:(0,0)-(1000,0)", "0:(1000,0)-(1000,500)"}));
    // A mark first or last in the chain goes alone.
    auto* lone = new CVor_Side;
    // With no side before it there is nothing to join, so the two sides of the bend must both
    // remain.
    lone->m_type = VOR_CURVE_MARK;
    bent.m_sides.InsertAt(0, lone);
    EXPECT_EQ(bent.DeleteSide(lone), 1);
    EXPECT_EQ(bent.getSideArraySize(), 2);
    // A side on the stack that the chain doesn't hold: the search has to fail and return 0 without
    // deleting it.
    CVor_Side stranger;
    EXPECT_EQ(bent.DeleteSide(&stranger), 0);
}

TEST(ShapeModelEdit, DeletingTheMiddleSideTakesTheMarkBeforeIt)
{
    CVor_ShapeModel m;
    m.AddLSide(0, 0, 3000, 0, 1, 0, 0xFF);
    m.AddConnect(8, 2000, 0, "1");
    // The second mark hits the 0 to 2000 half left by the first split. The kinds differ, 6 at x =
    // 1000 and 8 at x = 2000, so the kind left at the end tells which mark was removed.
    m.AddConnect(6, 1000, 0, "2");
    ASSERT_EQ(sides(m), (std::vector<std::string>{"0:(0,0)-(1000,0)", "8:(1000,0)-(0,0)", "0:(1000,0)-(2000,0)",
                                                  "8:(2000,0)-(0,0)", "0:(2000,0)-(3000,0)"}));
    m.deleteObject(m.m_sides[2]);
    EXPECT_EQ(sides(m), (std::vector<std::string>{"0:(0,0)-(1000,0)", "8:(2000,0)-(0,0)", "0:(2000,0)-(3000,0)"}));
    EXPECT_EQ(m.m_sides[1]->m_markKind, 8);

    // Objects of each array are found and deleted; an object the shape does not hold is left alone.
    CVor_ShapeModel s;
    buildSample(s);
    // Builds the list before anything is deleted, so the later call shows that it is brought up to
    // date: 12 objects less 5 leaves 5 sides and 2 variables.
    s.getShapeList();
    s.deleteObject(s.m_circles[0]);
    s.deleteObject(s.m_lines[0]);
    s.deleteObject(s.m_arcs[0]);
    s.deleteObject(s.m_texts[0]);
    s.deleteObject(s.m_vars[1]);
    EXPECT_EQ(s.getShapeList()->GetCount(), 5 + 2);
    CVor_Text foreign;
    s.deleteObject(&foreign);
    EXPECT_EQ(s.getVarArraySize(), 2);
}

TEST(ShapeModelEdit, MirrorFlags)
{
    // Flipping toggles bit 1 for horizontal and bit 2 for vertical, and higher bits are gone from
    // the result. For 0xFF the low bits are 3, so the flips give 2 and 1.
    struct Case { unsigned flags, hor, ver; } cases[] = {
        {0, 1, 2}, {1, 0, 3}, {2, 3, 0}, {3, 2, 1}, {0x10, 1, 2}, {0xFF, 2, 1}};
    for (auto& c : cases) {
        CVor_ShapeModel m;
        m.Mirror(c.flags);
        m.MirrorHor();
        EXPECT_EQ(m.m_mirror, c.hor) << c.flags;
        // Sets the flags again, because the horizontal flip has already changed them.
        m.Mirror(c.flags);
        m.MirrorVer();
        EXPECT_EQ(m.m_mirror, c.ver) << c.flags;
    }
}

TEST(ShapeModelQuery, HitOrderListsAndNeighbours)
{
    CVor_ShapeModel m;
    m.AddVar("L", 1, "", 500, 10, 40, 0, 0, 0);
    m.AddLine(0, 0, 1000, 0, 1, 0, 0);
    m.AddLSide(0, 0, 1000, 0, 1, 0, 0);
    EXPECT_EQ(m.HitTest(CPoint(510, 0)), m.m_sides[0]);     // sides first
    EXPECT_EQ(m.HitTest(CPoint(510, 12)), m.m_vars[0]);     // then variables, before lines
    // The side covers the line exactly and would win the hit. It is deleted first, while the array
    // still holds its pointer, and then its slot is removed.
    delete m.m_sides[0];
    m.m_sides.RemoveAt(0);
    // A short side far from the tested points, so the search still has a side to pass over before
    // it reaches the line.
    CVor_Side* side = new CVor_Side;
    side->m_start.set(0, 500);
    side->m_end.set(10, 500);
    m.m_sides.Add(side);
    EXPECT_EQ(m.HitTest(CPoint(900, 3)), m.m_lines[0]);
    EXPECT_EQ(m.HitTest(CPoint(900, 300)), nullptr);

    CVor_ShapeModel s;
    buildSample(s);
    EXPECT_EQ(s.getVar("L"), s.m_vars[1]);
    // Names are matched with regard to case.
    EXPECT_EQ(s.getVar("l"), nullptr);
    EXPECT_EQ(s.getPrvSide(0), nullptr);
    EXPECT_EQ(s.getPrvSide(1), s.m_sides[0]);
    // An index equal to the count is accepted and gives the last side, which suits a position just
    // past the end. One further gives null.
    EXPECT_EQ(s.getPrvSide(5), s.m_sides[4]);
    EXPECT_EQ(s.getPrvSide(6), nullptr);
    EXPECT_EQ(s.getNextSide(3), s.m_sides[4]);
    EXPECT_EQ(s.getNextSide(4), nullptr);
    EXPECT_EQ(s.getNextSide(-5), nullptr);
    // The list starts with the circles and ends with the variables, 12 objects in all for the
    // sample.
    CVor_DrawObjList* list = s.getShapeList();
    ASSERT_EQ(list->GetCount(), 1 + 1 + 5 + 1 + 1 + 3);
    EXPECT_EQ(list->GetHead(), s.m_circles[0]);
    EXPECT_EQ(list->GetTail(), s.m_vars[2]);
}

TEST(ShapeModelCompare, SameAndGeometricComparison)
{
    CVor_ShapeModel a, b;
    buildSample(a);
    buildSample(b);
    EXPECT_EQ(a.isSame(&b), 1);
    // Compares equal even though both the position and the name of this variable change.
    b.m_vars[0]->m_point.set(1, 1); // the first variable is not compared
    b.m_vars[0]->m_text = "D";
    EXPECT_EQ(a.isSame(&b), 1);
    EXPECT_EQ(a.CompareShape(&b), 1);

    b.m_lines[0]->m_lineStyle = 0; // style counts for isSame only
    EXPECT_EQ(a.isSame(&b), 0);
    EXPECT_EQ(a.CompareShape(&b), 1);
    b.m_lines[0]->m_lineStyle = 1;
    b.m_sides[2]->m_markText = "3";
    EXPECT_EQ(a.isSame(&b), 0);
    EXPECT_EQ(a.CompareShape(&b), 0);
    b.m_sides[2]->m_markText = "1";
    b.m_vars[2]->m_text = "h";
    EXPECT_EQ(a.isSame(&b), 0);
    b.m_vars[2]->m_text = "H";
    b.m_sides[0]->m_start.m_extra = 1;
    EXPECT_EQ(a.CompareShape(&b), 0);
    b.m_sides[0]->m_start.m_extra = 0;
    EXPECT_EQ(a.isSame(&b), 1);

    // Different counts of any kind: unequal, without touching a missing element.
    CVor_ShapeModel c;
    buildSample(c);
    // One circle more than in the sample. The comparison is tried from both shapes, so the shorter
    // array is once the caller's and once the argument's.
    c.AddCircle(1, 1, 1, 1, 0, 0);
    EXPECT_EQ(a.isSame(&c), 0);
    EXPECT_EQ(c.CompareShape(&a), 0);
    CVor_ShapeModel d;
    buildSample(d);
    d.m_multiVal = 0;
    EXPECT_EQ(a.isSame(&d), 0);
}

TEST(ShapeModelCompare, CopyBySet)
{
    CVor_ShapeModel a;
    buildSample(a);
    a.m_penFactor = 2.5;
    a.m_showValue = 0;
    a.m_showLine = 0;
    CVor_ShapeModel b;
    // An object of its own before the copy: one line afterwards shows that set replaces the
    // contents, where loading would append.
    b.AddLine(0, 0, 1, 1, 1, 0, 0);
    b.set(&a);
    EXPECT_EQ(b.isSame(&a), 1);
    EXPECT_EQ(b.m_penFactor, 2.5);
    EXPECT_EQ(b.m_showLine, 0);
    EXPECT_EQ(b.m_showValue, 1); // not copied
    EXPECT_EQ(b.m_reserved, 77);
    EXPECT_EQ(b.getLineArraySize(), 1);
    EXPECT_NE(b.m_sides[0], a.m_sides[0]);
    // The two still differ in m_showValue, so equal bytes also show that this flag is not part of
    // the stored form.
    EXPECT_EQ(store(b), store(a));
}

TEST(ShapeModelDraw, DrawSkipsEditableVariablesAndDraw2UsesOwnColours)
{
    CVor_ShapeModel m;
    buildSample(m);
    m.m_mirror = 1;
    CRecordDC dc;
    m.Draw(&dc, 0xFF0000, 0x0000FF, 0x000000, 0, 0, 0, nullptr, 1, 1, -1.0);
    auto texts = dc.RecordsOf({"TextOut"});
    // "L" and "H" are drawn, the editable "d" is not; the grade text is one more call.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find(u8"L：6000"), std::string::npos);
    // Mirrored about the plane's centre x = 750: the first side runs at x = 1350.
    EXPECT_EQ(dc.RecordsOf({"MoveTo"}).front(), "MoveTo(1350,60)");
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(0,1,0x0000FF)");
    EXPECT_EQ(dc.RecordsOf({"SaveDC"}).size(), 1u);
    EXPECT_EQ(dc.RecordsOf({"RestoreDC"}).size(), 1u);

    // Empties the record, so that front() below finds the first call of the next draw.
    dc.ClearRecords();
    m.m_sides[0]->m_color = 0x00FF00;
    m.Draw2(0, &dc, 0, 0, 0, nullptr, 0, 1, 1.0);
    EXPECT_EQ(dc.RecordsOf({"MoveTo"}).front(), "MoveTo(150,60)"); // m_mirror is ignored
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(0,1,0x00FF00)");

    // Hidden variables and lines.
    dc.ClearRecords();
    m.m_showVar = 0;
    m.m_showLine = 0;
    m.Draw(&dc, 0xFF0000, 0x0000FF, 0, 0, 0, 0, nullptr, 1, 1, 1.0);
    // The grade text disappears along with the variable labels, since no text call of any kind may
    // remain.
    EXPECT_TRUE(dc.RecordsOf({"TextOut", "Arc"}).empty());
}

TEST(ShapeModelDraw, SideLineStyleIsPassedPerDraw)
{
    CVor_ShapeModel m;
    buildSample(m);
    CRecordDC dc;
    m.Draw(&dc, 0, 0x0000FF, 0, 0, 0, 0, nullptr, 0, 1, 1.0, 3);
    const auto pens = dc.RecordsOf({"SelectPen"});
    EXPECT_EQ(pens.front(), "SelectPen(65543,1,0x0000FF,32,16,4,16)");
    // The style given to Draw must not be written into the sides, or later draws and the stored
    // form would change.
    for (int i = 0; i < m.m_sides.GetSize(); ++i)
        EXPECT_EQ(m.m_sides[i]->m_lineStyle, 0u);
    dc.ClearRecords();
    m.Draw(&dc, 0, 0x0000FF, 0, 0, 0, 0, nullptr, 0, 1, 1.0);
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(0,1,0x0000FF)"); // nothing was left behind
}

TEST(ShapeModelStoredForm, SaveLoadSaveIsIdenticalAndMatchesTheFixture)
{
    CVor_ShapeModel m;
    buildSample(m);
    const std::string bytes = store(m);
    const std::string path = fixturePath("shapemodel_v1.bin");
    if (regenerate()) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    EXPECT_EQ(hex(readFile(path)), hex(bytes));
    // Header: version 1, plane 300 x 1500, reserved 77, mirror 0x10; then 1 line.
    EXPECT_EQ(hex(bytes.substr(0, 24)), compact("01000000 2c010000 dc050000 4d000000 10000000 01000000"));

    CVor_ShapeModel back;
    load(back, bytes);
    EXPECT_EQ(store(back), bytes);
    EXPECT_EQ(back.isSame(&m), 1);
    EXPECT_EQ(back.m_mirror, 0x10u);
    EXPECT_EQ(back.m_sides[2]->m_color, 0x00FFFFu);
    EXPECT_EQ(back.m_sides[0]->m_color, 0x0000FFu);
}

TEST(ShapeModelStoredForm, LoadingAppendsObjectsButReplacesVariables)
{
    CVor_ShapeModel src;
    buildSample(src);
    CVor_ShapeModel m;
    m.AddLine(1, 2, 3, 4, 1, 0, 0);
    // Five variables against three in the source, so any left over from before would show in the
    // count.
    for (const char* v : {"d", "a", "b", "c", "e"})
        m.AddVar(v, 0, 0, 10, 0, 0, 0);
    load(m, store(src));
    ASSERT_EQ(m.getLineArraySize(), 2);
    EXPECT_EQ(m.m_lines[0]->m_start.ToPoint(), CPoint(1, 2));
    EXPECT_EQ(m.getVarArraySize(), 3);
    EXPECT_EQ(m.m_vars[1]->m_text, "L");
}

TEST(ShapeModelStoredForm, BadInputIsAnErrorNotACrash)
{
    CVor_ShapeModel src;
    buildSample(src);
    const std::string bytes = store(src);
    // A count far beyond the bytes that remain.
    std::string huge = bytes.substr(0, 20) + unhex("ffffff7f") + bytes.substr(24);
    // Bytes 20 to 23 hold the line count, after five 4-byte header values. The replacement reads
    // as -2, while the one above reads as 2147483647.
    std::string negative = bytes.substr(0, 20) + unhex("feffffff") + bytes.substr(24);
    // The two cut streams end at different places: one just before the end, the other after 100
    // bytes.
    for (const std::string& bad : {huge, negative, bytes.substr(0, bytes.size() - 2), bytes.substr(0, 100)}) {
        CVor_ShapeModel m;
        EXPECT_THROW(load(m, bad), CArchiveException);
    }
    std::string v2 = bytes;
    // Changes the low byte of the version, which makes it 2.
    v2[0] = 2;
    CVor_ShapeModel m;
    // An unknown version throws a plain int, not an archive exception, and its value is checked
    // too, so the catch is written out.
    try {
        load(m, v2);
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    EXPECT_EQ(m.m_rectW, 1500); // nothing was read
}

TEST(ShapeModelPicture, ReferenceImageThroughTheImageBackEnd)
{
    CVor_ShapeModel m;
    buildSample(m);
    m.m_mirror = 0;
    CImageDC dc(800, 200);
    CRect rect(0, 0, 800, 160);
    // The rectangle has the proportions of the plane: 1500 / 800 and 300 / 160 both give 1.875.
    const double s = m.getDrawScale(&rect);
    m.Draw(&dc, 0xC08000, 0x0000FF, 0x000000, 0, 20, 0, &rect, 1, 1, 1.0);
    // Hooks and an end connection, as a shape record draws them at the bar's ends.
    const CPoint centre = m.mirrorCentre();
    m.m_sides[0]->drawStart(&dc, s, 1.0, 0x0000FF, 0, 20, 0, centre, 4 | 16);
    m.m_sides[0]->drawEnd(&dc, s, 1.0, 0x0000FF, 0, 20, 0, centre, 0);
    CVor_Connect sleeve;
    sleeve.m_style = 8;
    sleeve.m_siKou = 0;
    m.m_sides[m.m_sides.GetUpperBound()]->drawEndConnect(sleeve, &dc, s, 1.0, 0x0000FF, 0, 20, 0, centre, 0);
    m.m_sides[m.m_sides.GetUpperBound()]->drawEnd(&dc, s, 1.0, 0x0000FF, 0, 20, 0, centre, 1 | 8);
    // Both pictures are brought to the same pixel format, so that their colours can be compared
    // directly.
    const QImage img = dc.GetImage().convertToFormat(QImage::Format_RGB32);

    const QString ref = QString::fromStdString(fixturePath("shapemodel_reference.png"));
    if (regenerate()) {
        ASSERT_TRUE(img.save(ref, "PNG"));
    }
    const QImage want = QImage(ref).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << "missing reference picture";
    ASSERT_EQ(want.size(), img.size());

    // Loose comparison: fonts may differ a little between machines, the geometry may not.
    int differ = 0, inkGot = 0, inkWant = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            // The three channel differences are added, 765 at most. Up to 96 counts as equal,
            // which lets slight differences at smoothed edges pass.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 96)
                ++differ;
            inkGot += a != qRgb(255, 255, 255);
            inkWant += b != qRgb(255, 255, 255);
        }
    }
    // At most 1 pixel in 100 may differ, which is under 1600 of the 160000 here.
    EXPECT_LT(differ, img.width() * img.height() / 100);
    // Thin lines cover few pixels, so a missing part could stay below the limit above. The amount
    // of non-white pixels must therefore also agree within a fifth plus 10.
    EXPECT_NEAR(inkGot, inkWant, inkWant / 5 + 10);
    // The bar is red where the bottom side runs (y = 240 / s + 20 = 148), left of the sleeve.
    const QRgb bar = img.pixel(200, 148);
    // Colours are stored with red in the lowest byte, so 0x0000FF is red. The pixel x = 200 is 375
    // in the plane, between the corner at 150 and the sleeve at 750.
    EXPECT_GT(qRed(bar), 150);
    EXPECT_LT(qGreen(bar), 100);
}
