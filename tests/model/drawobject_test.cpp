// Plane geometry, curves (hit tests, rectangles, pens, drawing) and their stored forms.
#include "drawobject.h"

#include "drawtest_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawtest;

namespace {

// For circles the end point is not a position: its x holds the radius, so {0, 0}, {100, 0} is a
// circle of radius 100 about the origin. A mark is placed by its start, and only arcs here make
// use of mid.
CVor_Curve curve(int type, CPoint a, CPoint b, CPoint mid = CPoint())
{
    CVor_Curve c;
    c.m_type = type;
    c.m_start.fromPoint(a);
    c.m_end.fromPoint(b);
    c.m_mid.fromPoint(mid);
    return c;
}

} // namespace

TEST(Geometry, AnglesOfDirections)
{
    // Angles run from 0 up to 2 pi with y counted upwards, so straight down is 3 pi / 2 =
    // 4.7123889 and not -pi / 2. Two equal points have no direction and give 0.
    struct Case { CPoint a, b; double angle; } cases[] = {
        {{0, 0}, {0, 5}, 1.5707963},
        {{0, 0}, {0, -5}, 4.7123889},
        {{0, 0}, {-1, 0}, M_PI},
        {{3, 3}, {3, 3}, 0},
        {{0, 0}, {10, 0}, 0},
        {{0, 0}, {10, -10}, 6.2831852 - M_PI / 4},
    };
    for (auto& c : cases)
        EXPECT_NEAR(getAngle(&c.a, &c.b), c.angle, 1e-6) << c.b.x << "," << c.b.y;
}

TEST(Geometry, PolarPointsTruncateTowardZero)
{
    // 0.5 is added before the cut toward zero, which rounds positive values to the nearest but
    // leaves negative ones a unit short: 14.14 + 0.5 gives 14, -40 + 0.5 gives -39, -80 + 0.5
    // gives -79. Expected values elsewhere, such as those of the mark symbols, show the same
    // shift.
    struct Case { CPoint p; double angle; int d; CPoint out; } cases[] = {
        {{0, 0}, VOR_5PI_4, 40, {-27, -27}}, // trunc(-28.28 + 0.5) = -27
        {{0, 0}, VOR_PI_4, 20, {14, 14}},
        {{0, 0}, -VOR_PI_2, 40, {0, -39}},
        {{100, 50}, 0, 60, {160, 50}},
        {{0, 0}, VOR_PI, 80, {-79, 0}},
    };
    for (auto& c : cases) {
        const CPoint r = vorPolar(c.p, c.angle, c.d);
        EXPECT_EQ(r.x, c.out.x) << c.angle;
        EXPECT_EQ(r.y, c.out.y) << c.angle;
    }
}

TEST(Geometry, DistancesSlopesSidesAndMirrors)
{
    CPoint a(0, 0), b(3, 4), far1(-100000, 0), far2(100000, 0);
    EXPECT_DOUBLE_EQ(getDist(&a, &b), 5.0);
    EXPECT_DOUBLE_EQ(getDist(&far1, &far2), 200000.0); // no 32-bit overflow of the squares
    EXPECT_DOUBLE_EQ(getDisPtToPt(a, b), 5.0);
    EXPECT_NEAR(getDisPtToLine(CPoint(50, 7), CPoint(0, 0), CPoint(100, 0)), 7.0, 1e-9);
    CPoint v1(5, 0), v2(5, 9);
    // A vertical line has no finite slope, so a fixed large number stands in for it instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(getSlope(&v1, &v2), 99999999.9);
    EXPECT_DOUBLE_EQ(getSlope(&a, &b), 4.0 / 3.0);

    // For a line running in +x, the side of greater y is -1 and that of smaller y is 1, which is
    // the left side when y grows downwards. A point on the line gives 0 even past its end, as
    // (2000, 0) shows.
    EXPECT_EQ(ptIsLineLeft(CPoint(1000, 500), CPoint(0, 0), CPoint(1000, 0)), -1);
    EXPECT_EQ(ptIsLineLeft(CPoint(1000, -500), CPoint(0, 0), CPoint(1000, 0)), 1);
    EXPECT_EQ(ptIsLineLeft(CPoint(2000, 0), CPoint(0, 0), CPoint(1000, 0)), 0);
    // Across the zero direction the difference is brought into (-pi, pi].
    EXPECT_EQ(ptIsLineLeft(CPoint(1000, -10), CPoint(0, 0), CPoint(1000, 10)), 1);

    // One horizontal and one vertical mirror line: the vertical one has no finite slope and so
    // cannot go through a plain slope formula.
    const CPoint m = mirrorPtByLine(CPoint(10, 10), CPoint(0, 0), CPoint(100, 0));
    EXPECT_EQ(m, CPoint(10, -10));
    const CPoint n = mirrorPtByLine(CPoint(30, 5), CPoint(0, 0), CPoint(0, 100));
    EXPECT_EQ(n, CPoint(-30, 5));
}

TEST(Geometry, LineCrossings)
{
    struct Case { CPoint a, b, c, d; int result; CPoint out; } cases[] = {
        {{0, 0}, {100, 100}, {0, 100}, {100, 0}, 1, {50, 50}},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, {}},     // parallel
        {{5, 0}, {5, 10}, {0, 3}, {10, 3}, 1, {5, 3}}, // first line vertical
        {{0, 3}, {10, 3}, {5, 0}, {5, 10}, 1, {5, 3}}, // second line vertical
        {{5, 0}, {5, 10}, {7, 0}, {7, 10}, 0, {}},     // both vertical
    };
    for (auto& c : cases) {
        // Starts at a point that is no expected crossing, so a result of 1 without a written point
        // fails the comparison.
        CPoint out(-1, -1);
        EXPECT_EQ(getLineCross(c.a, c.b, c.c, c.d, &out), c.result);
        // For parallel lines only the return value is fixed; what out holds then is left open.
        if (c.result) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(Geometry, PointInRotatedRegion)
{
    // The corners are passed in order round the outline. Points on the border count as inside, as
    // the corner (10, 10) shows.
    const CPoint a(0, 0), b(10, 0), c(10, 10), d(0, 10);
    EXPECT_EQ(PtInRegion(CPoint(5, 5), a, b, c, d), 1);
    EXPECT_EQ(PtInRegion(CPoint(10, 10), a, b, c, d), 1);
    EXPECT_EQ(PtInRegion(CPoint(11, 5), a, b, c, d), 0);
    EXPECT_EQ(PtInRegion(CPoint(-1, 5), a, b, c, d), 0);
    // A region turned by 45 degrees.
    EXPECT_EQ(PtInRegion(CPoint(0, 10), CPoint(0, 0), CPoint(10, 10), CPoint(0, 20), CPoint(-10, 10)), 1);
    // This point lies in the upright box around the turned square but outside the square itself:
    // |9| + |1 - 10| = 18, while the square reaches only to 10. A plain box test would accept it.
    EXPECT_EQ(PtInRegion(CPoint(9, 1), CPoint(0, 0), CPoint(10, 10), CPoint(0, 20), CPoint(-10, 10)), 0);
}

TEST(CurveHitTest, CasesByKind)
{
    // Arc from 350 to 10 degrees around (about) the origin, radius 1000, through 0 degrees.
    const CVor_Curve arc = curve(VOR_CURVE_ARC, {985, -174}, {985, 174}, {1000, 0});
    // The pairs of near hit and near miss pin the tolerances. A line takes a distance of 5 but not
    // 6, and a circle of radius 100 is hit at 92 but not at 91. For the zero length line, (12, 12)
    // is 2.83 away and (13, 12) is 3.61, on either side of 3.5. Auxiliary lines are not hit even
    // by a point lying on them.
    struct Case { CVor_Curve c; CPoint p; int hit; } cases[] = {
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {50, 5}, 1},
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {50, -5}, 1},
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {50, 6}, 0},
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {106, 0}, 0},
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {104, 0}, 0}, // in the box, past the end
        {curve(VOR_CURVE_LINE, {0, 0}, {100, 0}), {100, 0}, 1},
        {curve(VOR_CURVE_LINE, {10, 10}, {10, 10}), {12, 12}, 1}, // zero length: within 3.5
        {curve(VOR_CURVE_LINE, {10, 10}, {10, 10}), {13, 12}, 0},
        {curve(VOR_CURVE_AUXLINE, {0, 0}, {100, 0}), {50, 0}, 0},
        {arc, {996, 87}, 1},  // the 5 degree direction
        {arc, {1000, 0}, 1},
        {arc, {864, 508}, 0}, // on the circle, 30 degrees: outside the arc's range
        {arc, {960, 0}, 0},   // inside the circle
        {curve(VOR_CURVE_ARC, {0, 0}, {100, 0}, {50, -80}), {50, -80}, 0}, // beyond a half circle
        {curve(VOR_CURVE_CIRCLE, {0, 0}, {100, 0}), {92, 0}, 1},
        {curve(VOR_CURVE_CIRCLE, {0, 0}, {100, 0}), {91, 0}, 0},
        {curve(VOR_CURVE_CIRCLE, {0, 0}, {100, 0}), {0, -100}, 1},
        {curve(VOR_CURVE_FILLEDCIRCLE, {0, 0}, {100, 0}), {100, 0}, 0},
        {curve(VOR_CURVE_MARK, {500, 0}, {0, 0}), {519, 19}, 1}, // mark box (487,-13)-(514,14) + 5
        {curve(VOR_CURVE_MARK, {500, 0}, {0, 0}), {520, 0}, 0},
        {curve(VOR_CURVE_MARK, {500, 0}, {0, 0}), {482, -18}, 1},
    };
    int i = 0;
    for (auto& c : cases)
        EXPECT_EQ(c.c.HitTest(c.p), c.hit) << "case " << i++;
}

TEST(CurveArc, CentreAndOrderedEnds)
{
    CVor_Curve half = curve(VOR_CURVE_ARC, {100, 0}, {-100, 0}, {0, 100});
    CPoint o, first, second;
    // The return value is the radius; the centre and the two ends come back through the arguments.
    // An arc of exactly a half circle is still accepted.
    EXPECT_EQ(half.getArcPt(o, first, second), 100);
    EXPECT_EQ(o, CPoint(0, 0));
    // Counter-clockwise (increasing angle) from the second end to the first: 0 -> 90 -> 180 degrees.
    EXPECT_EQ(second, CPoint(100, 0));
    EXPECT_EQ(first, CPoint(-100, 0));

    // The same ends joined through the lower point swap their roles: the sweep now rises from 180
    // to 360 degrees, so it begins at (-100, 0). The order depends on the middle point, not on
    // which end is stored as start.
    CVor_Curve other = curve(VOR_CURVE_ARC, {100, 0}, {-100, 0}, {0, -100});
    EXPECT_EQ(other.getArcPt(o, first, second), 100);
    EXPECT_EQ(first, CPoint(100, 0));
    EXPECT_EQ(second, CPoint(-100, 0));

    // Each of these must give -1 in place of a radius. In the third, the middle point stands 80
    // off a chord whose half is only 50, so the arc exceeds a half circle; the same shape is
    // neither hit nor drawn in the other tests. The last has three usable points but is refused
    // for its type.
    CVor_Curve degenerate[] = {
        curve(VOR_CURVE_ARC, {0, 0}, {0, 0}, {5, 5}),      // coincident ends
        curve(VOR_CURVE_ARC, {0, 0}, {100, 0}, {50, 0}),   // collinear
        curve(VOR_CURVE_ARC, {0, 0}, {100, 0}, {50, -80}), // beyond a half circle
        curve(VOR_CURVE_LINE, {0, 0}, {100, 0}, {50, 30}),
    };
    for (auto& d : degenerate)
        EXPECT_EQ(d.getArcPt(o, first, second), -1);

    // The centre is returned although it is not a stored point of the arc: (7, 7) is about 10 from
    // it and over 90 from the ends and the middle point.
    CPoint p(7, 7);
    EXPECT_EQ(half.getNearpt(p), CPoint(0, 0));
}

TEST(CurveRect, InRectAndLocateRect)
{
    // InRect answers 2 for a curve wholly inside, 1 for one partly inside or crossing, and 0 for
    // one outside.
    CVor_Curve line = curve(VOR_CURVE_LINE, {0, 0}, {100, 0});
    EXPECT_EQ(line.InRect(CRect(-10, -10, 200, 10)), 2);
    EXPECT_EQ(line.InRect(CRect(200, 10, -10, -10)), 2); // normalised first
    EXPECT_EQ(line.InRect(CRect(50, -10, 200, 10)), 1);
    CVor_Curve across = curve(VOR_CURVE_LINE, {-50, 5}, {150, 5});
    EXPECT_EQ(across.InRect(CRect(0, 0, 100, 10)), 1); // both ends outside, crosses
    EXPECT_EQ(across.InRect(CRect(0, 20, 100, 30)), 0);
    CVor_Curve vertical = curve(VOR_CURVE_LINE, {50, -50}, {50, 50});
    EXPECT_EQ(vertical.InRect(CRect(0, 0, 100, 10)), 1);
    // Both ends lie outside, yet the line x + y = 40 cuts the first rectangle between (0, 40) and
    // (40, 0). In the second, x + y is at least 120, so it is missed.
    CVor_Curve diagonal = curve(VOR_CURVE_LINE, {-10, 50}, {50, -10});
    EXPECT_EQ(diagonal.InRect(CRect(0, 0, 100, 100)), 1);
    EXPECT_EQ(diagonal.InRect(CRect(60, 60, 100, 100)), 0);

    CVor_Curve circle = curve(VOR_CURVE_CIRCLE, {0, 0}, {50, 0});
    // The rectangle equals the circle's bounding box, so touching the border still counts as
    // wholly inside.
    EXPECT_EQ(circle.InRect(CRect(-50, -50, 50, 50)), 2);
    EXPECT_EQ(circle.InRect(CRect(0, -60, 60, 60)), 1);
    CVor_Curve mark = curve(VOR_CURVE_MARK, {10, 10}, {0, 0});
    EXPECT_EQ(mark.InRect(CRect(0, 0, 20, 20)), 2);
    // A mark is judged by its point alone: x = 10 is left of 11, so the answer is 0 although the
    // drawn symbol would reach into the rectangle.
    EXPECT_EQ(mark.InRect(CRect(11, 0, 20, 20)), 0);
    EXPECT_EQ(curve(VOR_CURVE_AUXLINE, {0, 0}, {1, 1}).InRect(CRect(-5, -5, 5, 5)), 0);

    CRect rc;
    curve(VOR_CURVE_LINE, {10, 20}, {0, 0}).LocateRect(rc);
    EXPECT_EQ(rc, CRect(-3, -3, 13, 23));
    // The reset matters, because a circle of radius 0 leaves the rectangle as passed and only
    // widens it by 3. Without it the box of the line above would carry over into the result.
    rc = CRect(0, 0, 0, 0);
    curve(VOR_CURVE_CIRCLE, {100, 100}, {0, 0}).LocateRect(rc); // radius 0: only inflated
    EXPECT_EQ(rc, CRect(-3, -3, 3, 3));
    // A mark replaces what the rectangle held: its box (487,-13)-(514,14) widened by 3 on each
    // side gives (484,-16)-(517,17).
    curve(VOR_CURVE_MARK, {500, 0}, {0, 0}).LocateRect(rc);
    EXPECT_EQ(rc, CRect(484, -16, 517, 17));
    // The line's own box has no height, but with the margin of 3 it reaches down to y = 3, so a
    // rectangle starting at 2 meets it and one starting at 4 does not.
    EXPECT_EQ(curve(VOR_CURVE_LINE, {0, 0}, {100, 0}).Intersects(CRect(50, 2, 60, 8)), 1);
    EXPECT_EQ(curve(VOR_CURVE_LINE, {0, 0}, {100, 0}).Intersects(CRect(50, 4, 60, 8)), 0);
}

TEST(CurveEdit, MoveMirrorAndCopies)
{
    CVor_Curve arc = curve(VOR_CURVE_ARC, {0, 0}, {10, 0}, {5, 3});
    arc.Move(CPoint(1, 2));
    EXPECT_EQ(arc.m_mid.ToPoint(), CPoint(6, 5));
    CVor_Curve circle = curve(VOR_CURVE_CIRCLE, {100, 0}, {40, 0});
    circle.Move(CPoint(5, 5));
    EXPECT_EQ(circle.m_end.ToPoint(), CPoint(40, 0)); // the radius does not move
    // Mode 3 mirrors in both directions, so the moved centre (105, 5) goes to (-105, -5). Mode 1,
    // used on the line below, changes x only: 2 * 100 - 10 = 190.
    circle.mirror(3, CPoint(0, 0));
    EXPECT_EQ(circle.m_start.ToPoint(), CPoint(-105, -5));
    EXPECT_EQ(circle.m_end.ToPoint(), CPoint(40, 0)); // nor does it mirror

    CVor_Curve line = curve(VOR_CURVE_LINE, {10, 20}, {30, 40});
    line.m_start.m_extra = 9;
    line.mirror(1, CPoint(100, 0));
    EXPECT_EQ(line.m_start.ToPoint(), CPoint(190, 20));
    EXPECT_EQ(line.m_start.m_extra, 9);

    // These values differ from what a new curve holds, so the checks can tell a copied field from
    // one that was reset. The copy keeps group and width but returns the mark kind to 0 and the
    // mark state to 1.
    line.m_groupIndex = 7;
    line.m_lineWidth = 3;
    line.m_markKind = 5;
    line.m_markState = 0;
    CVor_Curve copy(&line);
    EXPECT_EQ(copy.m_groupIndex, 7u);
    EXPECT_EQ(copy.m_lineWidth, 3);
    EXPECT_EQ(copy.m_markKind, 0);
    EXPECT_EQ(copy.m_markState, 1);
    CVor_Line viaSet;
    viaSet.set(&line);
    EXPECT_EQ(viaSet.m_groupIndex, 1u); // set copies no group index
    EXPECT_EQ(viaSet.m_start, line.m_start);
}

TEST(CurveStoredForm, PointAndCurveBytes)
{
    CVor_Point p(5, -1);
    p.m_extra = 7;
    // Four little-endian 32-bit words: the record version 1, x, y and the extra value, with -1
    // stored as ffffffff.
    EXPECT_EQ(hex(store(p)), compact("01000000 05000000 ffffffff 07000000"));

    CVor_Line line;
    line.m_start.set(1, 2);
    line.m_end.set(300, -4);
    line.m_lineStyle = 3;
    line.m_color = 0x0000FF;
    line.m_groupIndex = 4;
    const std::string bytes = store(line);
    // The first row is version 2, type, width, style, colour and group index; then come start, end
    // and middle, each a full point record with its own version word. 300 is 0x12c and so reads
    // 2c010000.
    EXPECT_EQ(hex(bytes), compact("02000000 00000000 01000000 03000000 ff000000 04000000"
                                  "01000000 01000000 02000000 00000000"
                                  "01000000 2c010000 fcffffff 00000000"
                                  "01000000 00000000 00000000 00000000"));
    CVor_Line back;
    load(back, bytes);
    // Storing the loaded object again compares every stored field at once, including those not set
    // above.
    EXPECT_EQ(store(back), bytes);
}

TEST(CurveStoredForm, OlderAndUnknownVersions)
{
    // Version 1 has no group index: the object keeps the one it had.
    const std::string v1 = unhex("01000000 01000000 02000000 00000000 ff000000"
                                 "01000000 0a000000 00000000 00000000"
                                 "01000000 14000000 00000000 00000000"
                                 "01000000 0f000000 0a000000 00000000");
    CVor_Arc arc;
    arc.m_groupIndex = 6;
    load(arc, v1);
    EXPECT_EQ(arc.m_type, 1);
    EXPECT_EQ(arc.m_lineWidth, 2);
    EXPECT_EQ(arc.m_groupIndex, 6u);
    // The middle point comes last in the record, so a right value here shows that the reader left
    // out exactly the one absent word; a reader off by a word would get other coordinates.
    EXPECT_EQ(arc.m_mid.ToPoint(), CPoint(15, 10));

    // One version above the known range and one below it. The 64 zero bytes bring the data to 68,
    // the length of a version 1 record, so the load does not simply run out after the version
    // word.
    for (const char* bad : {"03000000", "00000000"}) {
        CVor_Line l;
        try {
            load(l, unhex(bad) + std::string(64, '\0'));
            ADD_FAILURE() << bad;
        } catch (int e) {
            EXPECT_EQ(e, -100);
        }
    }
    // A point record of another version is refused the same way.
    CVor_Point p;
    // Points and curves are versioned apart: 2 is valid at the head of a curve but not at the head
    // of a point.
    try {
        load(p, unhex("02000000 00000000 00000000 00000000"));
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    // A cut record is an end-of-file error, not a crash.
    CVor_Line cut;
    EXPECT_THROW(load(cut, unhex("02000000 00000000 01000000")), CArchiveException);
}

TEST(CurvePen, StylesDashesAndSelection)
{
    // The factor scales the pen: width 2 becomes 4 at 2.0 and 3 at 1.5, and the dash lengths grow
    // with it. The colour is the one passed to draw, until selection overrides both colour and
    // style.
    struct Case { unsigned style; int status; double factor; const char* pen; } cases[] = {
        {0, 0, 1.0, "SelectPen(0,2,0x0000FF)"},
        {1, 0, 1.0, "SelectPen(65543,2,0x0000FF,32,16)"},
        {3, 0, 2.0, "SelectPen(65543,4,0x0000FF,64,32,8,32)"},
        {4, 0, 1.0, "SelectPen(65543,2,0x0000FF,32,16,4,16,4,16)"},
        {7, 0, 1.5, "SelectPen(65543,3,0x0000FF,3,12)"},
        {0, 1, 1.0, "SelectPen(65543,2,0x00FFFF,12,12)"}, // selected: dashed, yellow
        {5, 0, 1.0, nullptr},                             // no pen of its own
    };
    for (auto& c : cases) {
        CVor_Curve line = curve(VOR_CURVE_LINE, {0, 0}, {100, 0});
        line.m_lineWidth = 2;
        line.m_lineStyle = c.style;
        line.m_status = unsigned(c.status);
        CRecordDC dc;
        line.draw(&dc, 1.0, 0, 0, 0x0000FF, 0, CPoint(), c.factor);
        const auto pens = dc.RecordsOf({"SelectPen"});
        if (c.pen) {
            // Guards front() against an empty list, since ASSERT leaves the test at once. Only the
            // first pen is compared; later selections are left open.
            ASSERT_GE(pens.size(), 1u) << c.style;
            EXPECT_EQ(pens.front(), c.pen);
        } else {
            EXPECT_TRUE(pens.empty());
        }
        // Holds for style 5 too: the line is still drawn, with whatever pen the device has.
        EXPECT_EQ(dc.RecordsOf({"LineTo"}).size(), 1u);
    }
}

TEST(CurveDraw, MappingMirrorArcsAndCircles)
{
    CRecordDC dc;
    CVor_Curve line = curve(VOR_CURVE_LINE, {10, 20}, {110, 20});
    // The offsets come last: x = 10 is mirrored to 190, halved to 95 and moved by 5 to 100, while
    // y = 20 becomes 10 + 7 = 17. Another order of these steps would give other numbers.
    line.draw(&dc, 2.0, 5, 7, 0, 1, CPoint(100, 0), 1.0); // mirrored in x about 100, then halved
    EXPECT_EQ(dc.RecordsOf({"MoveTo", "LineTo"}), (std::vector<std::string>{"MoveTo(100,17)", "LineTo(50,17)"}));

    // The device keeps collecting records, so they must be cleared before the next figure or its
    // calls would be mixed with earlier ones.
    dc.ClearRecords();
    CVor_Curve half = curve(VOR_CURVE_ARC, {100, 0}, {-100, 0}, {0, 100});
    half.draw(&dc, 1.0, 0, 0, 0, 0, CPoint(), 1.0);
    // Counter-clockwise on the device from B round through the lower point to A.
    EXPECT_EQ(dc.RecordsOf({"Arc"}), (std::vector<std::string>{"Arc(-100,-100,100,100,-100,0,100,0)"}));

    dc.ClearRecords();
    curve(VOR_CURVE_ARC, {0, 0}, {100, 0}, {50, -80}).draw(&dc, 1.0, 0, 0, 0, 0, CPoint(), 1.0);
    EXPECT_TRUE(dc.RecordsOf({"Arc"}).empty());

    dc.ClearRecords();
    CVor_Curve filled = curve(VOR_CURVE_FILLEDCIRCLE, {50, 50}, {10, 0});
    filled.draw(&dc, 1.0, 0, 0, 0x123456, 0, CPoint(), 1.0);
    // The outline is an Arc whose start and end coincide, which draws the full circle. The brush
    // takes the passed colour for the Ellipse only, and a white one is selected afterwards so that
    // later shapes are not filled with it.
    EXPECT_EQ(dc.RecordsOf({"Arc", "Ellipse", "SelectBrush"}),
              (std::vector<std::string>{"Arc(40,40,60,60,60,50,60,50)", "SelectBrush(0,0x123456,0)",
                                        "Ellipse(40,40,60,60)", "SelectBrush(0,0xFFFFFF,0)"}));
    dc.ClearRecords();
    curve(VOR_CURVE_CIRCLE, {50, 50}, {0, 0}).draw(&dc, 1.0, 0, 0, 0, 0, CPoint(), 1.0);
    EXPECT_TRUE(dc.RecordsOf({"Arc"}).empty());
}

TEST(CurveDraw, ConnectionMarkSymbols)
{
    // Kinds 9 and 10 fill the right or the left half first and then draw the whole box, so the
    // outline stays on top. Kind 8 in state 0 changes from a box to a zigzag over x 0 to 100 in
    // steps of 20.
    struct Case { int kind; int state; std::vector<std::string> shapes; } cases[] = {
        {0, 1, {}},
        {1, 1, {}},
        {2, 1, {"Polyline((25,25),(25,-24),(-24,0),(25,25))"}},
        {3, 1, {"Arc(-24,-24,25,25,25,0,25,0)"}}, // -25 + 0.5 truncates to -24
        {4, 1, {"Polyline((18,-17),(-17,18))"}},
        {7, 1, {"Polyline((40,20),(-39,-19),(-39,20),(41,-19),(40,20))"}},
        {8, 1, {"Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {8, 0, {"Polyline((0,-19),(20,20),(40,-19),(60,20),(80,-19),(100,20))"}},
        {9, 1, {"Polygon((0,20),(40,20),(41,-19),(0,-19))", "Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {10, 1, {"Polygon((0,20),(-39,20),(-39,-19),(0,-19))", "Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
    };
    for (auto& c : cases) {
        CVor_Curve mark = curve(VOR_CURVE_MARK, {0, 0}, {100, 0});
        mark.m_markKind = c.kind;
        mark.m_markState = c.state;
        CRecordDC dc;
        mark.draw(&dc, 1.0, 0, 0, 0xFF, 0, CPoint(), 1.0);
        EXPECT_EQ(dc.RecordsOf({"Polyline", "Polygon", "Arc"}), c.shapes) << "kind " << c.kind;
    }
    // Lap welds draw with wider pens.
    CVor_Curve weld = curve(VOR_CURVE_MARK, {0, 0}, {100, 0});
    weld.m_markKind = 4;
    CRecordDC dc;
    weld.draw(&dc, 1.0, 0, 0, 0xFF, 0, CPoint(), 1.0);
    // The factor is 1.0 and no line width was set, so the width of 6 comes from the mark kind.
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(0,6,0x0000FF)");
}
