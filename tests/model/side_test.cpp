// Sides: defaults, stored forms, tangents, hook strokes and end-connection symbols.
#include "side.h"

#include "drawtest_util.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// Checks sides by building them in memory, running one operation and comparing the exact outcome:
// field values, stored bytes in hex, angles in radians or the calls a recording device context has
// captured. This helper supplies the line from a to b for the straight-side tests, while the arc
// tests fill in start, end and mid points themselves. The stored-form tests pass bytes from store
// to load, sometimes editing the byte string in between to imitate another version or cut-off
// data. The drawing tests compare text records, so a shift of one unit fails them.
CVor_Side straight(CPoint a, CPoint b)
{
    CVor_Side s;
    s.m_type = VOR_CURVE_LINE;
    s.m_start.fromPoint(a);
    s.m_end.fromPoint(b);
    return s;
}

} // namespace

TEST(Side, DefaultsAndCopies)
{
    CVor_Side s;
    EXPECT_EQ(s.m_angleFormula, "0");
    EXPECT_EQ(s.m_lengthFormula, "0");
    EXPECT_EQ(s.m_markKind, 8);
    EXPECT_EQ(s.m_markText, "1");
    EXPECT_EQ(s.m_markValue, 1);
    EXPECT_EQ(s.m_markState, 1);
    EXPECT_EQ(s.isConnect(), 0);

    CVor_Side mark = straight({0, 0}, {10, 0});
    mark.m_type = VOR_CURVE_MARK;
    mark.m_markKind = 6;
    mark.m_markText = "n";
    mark.m_markState = 0;
    mark.m_turn = -1;
    mark.m_lengthFormula = "L";
    CVor_Side byCtor(&mark);
    EXPECT_EQ(byCtor.m_markKind, 8); // the constructor copies only the mark state
    EXPECT_EQ(byCtor.m_markState, 0);
    EXPECT_EQ(byCtor.m_lengthFormula, "L");
    EXPECT_EQ(byCtor.isConnect(), 1);
    CVor_Side bySet;
    bySet.set(&mark);
    EXPECT_EQ(bySet.m_markKind, 6);
    EXPECT_EQ(bySet.m_markText, "n");
    EXPECT_EQ(bySet.m_turn, -1);

    CVor_Side s2 = straight({10, 20}, {30, 40});
    // The fourth argument picks the mirrored coordinate and the last one the point. Start x about
    // 100 gives 2 * 100 - 10 = 190; in the next call end y about 100 gives 2 * 100 - 40 = 160.
    EXPECT_EQ(s2.getRealStart(1.0, 0, 0, 1, CPoint(100, 0), 1), CPoint(190, 20));
    EXPECT_EQ(s2.getRealStart(1.0, 0, 0, 2, CPoint(0, 100), 0), CPoint(30, 160));
}

TEST(SideStoredForm, StraightSideAndMarkBytes)
{
    CVor_Side s = straight({0, 0}, {1000, 0});
    s.m_color = 0x0000FF;
    s.m_angle = 90;
    s.m_length = 1000;
    s.m_turn = -1;
    s.m_angleFormula = "90";
    s.m_lengthFormula = "L";
    const char* curvePart = "02000000 00000000 01000000 00000000 ff000000 01000000"
                            "01000000 00000000 00000000 00000000"
                            "01000000 e8030000 00000000 00000000"
                            "01000000 00000000 00000000 00000000";
    // The curve part is 18 little-endian words, 72 bytes. The side part follows: version 2, the
    // angle 90 as an 8-byte double, length 1000, turn -1, then two strings with a length byte in
    // front.
    const std::string bytes = store(s);
    // A straight side writes no mark block.
    EXPECT_EQ(hex(bytes), compact(curvePart) + compact("02000000 0000000000805640 e8030000 ffffffff 02 3930 01 4c"));

    CVor_Side mark = s;
    mark.m_type = VOR_CURVE_MARK;
    mark.m_markKind = 6;
    mark.m_markValue = 2;
    mark.m_markText = "n";
    const std::string markBytes = store(mark);
    // Two hex digits make one byte, so offset 8 is the second word, the curve type. Both sides
    // store equally long fields up to the end of the straight form, so what lies beyond it is the
    // mark block: kind, value and text.
    EXPECT_EQ(hex(markBytes).substr(8, 8), "08000000");
    EXPECT_EQ(hex(markBytes).substr(hex(bytes).size()), compact("06000000 02000000 01 6e"));

    CVor_Side back;
    load(back, markBytes);
    EXPECT_EQ(back.m_markKind, 6);
    EXPECT_EQ(back.m_markValue, 2);
    EXPECT_EQ(back.m_markText, "n");
    EXPECT_EQ(back.m_color, 0x00FFFFu); // a mark read from version 2
    // Loading replaced the stored colour, so it must be put back before the bytes can match again.
    back.m_color = 0x0000FF;
    EXPECT_EQ(store(back), markBytes);
}

TEST(SideStoredForm, ColoursAfterLoadingAndOlderVersions)
{
    CVor_Side s = straight({0, 0}, {1000, 0});
    s.m_color = 0x00FF00;
    CVor_Side back;
    load(back, store(s));
    EXPECT_EQ(back.m_color, 0x0000FFu); // every side is red after loading

    // Version 1: the side part without a mark block, even for a mark.
    CVor_Side mark = s;
    mark.m_type = VOR_CURVE_MARK;
    std::string v1 = store(mark);
    // The block is two 4-byte integers plus the default text "1", stored as a length byte and one
    // character. A longer mark text would need a larger cut.
    v1.resize(v1.size() - 4 - 4 - 2);   // drop the mark block
    v1[72] = 1;                          // side version after the 72-byte curve part
    CVor_Side old;
    load(old, v1);
    EXPECT_EQ(old.m_color, 0x0000FFu);
    EXPECT_EQ(old.m_markKind, 8);

    std::string v3 = store(s);
    v3[72] = 3;
    try {
        load(old, v3);
        ADD_FAILURE();
    } catch (int e) {
        EXPECT_EQ(e, -100);
    }
    // 80 bytes hold the curve part, the version and half of the 8-byte angle, so the data ends
    // inside a field.
    EXPECT_THROW(load(old, store(s).substr(0, 80)), CArchiveException);
}

TEST(Side, TangentsOfArcSides)
{
    CVor_Side quarter;
    quarter.m_type = VOR_CURVE_ARC;
    quarter.m_start.set(100, 0);
    quarter.m_end.set(0, 100);
    quarter.m_mid.set(71, 71);
    // These are the tangents of a circle centred on the origin. The exact circle through the three
    // integer points has its centre near (0.98, 0.98), which would turn the start tangent by about
    // 0.01, far outside the tolerance.
    EXPECT_NEAR(quarter.getTangent(1), VOR_PI_2, 1e-9);
    EXPECT_NEAR(quarter.getTangent(2), VOR_PI, 1e-9);
    CVor_Side reverse = quarter;
    reverse.m_start.set(0, 100);
    reverse.m_end.set(100, 0);
    EXPECT_NEAR(reverse.getTangent(1), 0.0, 1e-9);
    EXPECT_NEAR(reverse.getTangent(2), -VOR_PI_2, 1e-9);
    CVor_Side degenerate = quarter;
    degenerate.m_mid.set(50, 50); // collinear
    EXPECT_EQ(degenerate.getTangent(1), -1);
    // This line runs at 45 degrees and still gives 0: getTangent does not report the direction of
    // a straight side.
    EXPECT_EQ(straight({0, 0}, {5, 5}).getTangent(1), 0);
}

TEST(SideHooks, PolylinesByFlags)
{
    // Bit 4 draws a leg of 40 and then 60 back along the bar, bit 2 a leg of 20 and then 60 at 45
    // degrees, bit 1 a single leg of 60. Bit 8 turns the first leg by -pi/2 from the direction
    // into the bar, bit 16 by +pi/2; with neither it runs along the bar. Offsets are rounded
    // before they are added: -60 + 0.5 truncates to -59, so 1000 becomes 941. Mirroring moves the
    // end but keeps the turn, so the mirrored hook goes to +40, not to the reflected -39.
    struct Case { bool start; unsigned flags; unsigned mirror; double scale; int ox, oy; const char* polyline; } cases[] = {
        {true, 4 | 8, 0, 1.0, 0, 0, "Polyline((0,0),(0,-39),(60,-39))"}, // -40 + 0.5 truncates to -39
        {true, 4 | 16, 0, 1.0, 0, 0, "Polyline((0,0),(0,40),(60,40))"},
        {true, 4, 0, 1.0, 0, 0, "Polyline((0,0),(40,0),(100,0))"},
        {true, 4 | 8 | 16, 0, 1.0, 0, 0, "Polyline((0,0),(0,-39),(60,-39))"}, // bit 8 wins
        {true, 2 | 8, 0, 1.0, 0, 0, "Polyline((0,0),(0,-19),(42,-60))"},
        {true, 2 | 16, 0, 1.0, 0, 0, "Polyline((0,0),(0,20),(42,62))"},
        {true, 1 | 8, 0, 1.0, 0, 0, "Polyline((0,0),(0,-59))"},
        {true, 1, 0, 1.0, 0, 0, "Polyline((0,0),(60,0))"},
        {true, 4 | 1, 0, 1.0, 0, 0, "Polyline((0,0),(40,0),(100,0))"}, // 180 degrees is tested first
        {false, 4 | 8, 0, 1.0, 0, 0, "Polyline((1000,0),(1000,40),(941,40))"},
        {true, 4 | 8, 1, 1.0, 0, 0, "Polyline((1000,0),(1000,40),(941,40))"}, // mirrored about x = 500
        {true, 4 | 8, 0, 2.0, 10, 20, "Polyline((10,20),(10,0),(40,0))"},
        {true, 8, 0, 1.0, 0, 0, nullptr},
        {true, 0, 0, 1.0, 0, 0, nullptr},
    };
    int i = 0;
    for (auto& c : cases) {
        CVor_Side s = straight({0, 0}, {1000, 0});
        CRecordDC dc;
        if (c.start)
            s.drawStart(&dc, c.scale, 1.0, 0xFF, c.ox, c.oy, c.mirror, CPoint(500, 0), c.flags);
        else
            s.drawEnd(&dc, c.scale, 1.0, 0xFF, c.ox, c.oy, c.mirror, CPoint(500, 0), c.flags);
        const auto lines = dc.RecordsOf({"Polyline"});
        if (c.polyline) {
            EXPECT_EQ(lines, std::vector<std::string>{c.polyline}) << "case " << i;
        } else {
            EXPECT_TRUE(lines.empty()) << "case " << i;
        }
        ++i;
    }
}

TEST(SideHooks, PenAndLineStyleForOneDraw)
{
    CVor_Side s = straight({0, 0}, {1000, 0});
    s.m_lineWidth = 2;
    s.m_color = 0x00FF00;
    CRecordDC dc;
    s.drawStart(&dc, 1.0, 1.5, 0, 0, 0, CPoint(), 4 | 8);
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(0,3,0x00FF00)");
    dc.ClearRecords();
    s.drawEnd(&dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), 4 | 8, 3);
    // The colour and line style passed in replace the side's own for this draw. 65543 is
    // PS_GEOMETRIC | PS_USERSTYLE, so the dash lengths follow the colour.
    EXPECT_EQ(dc.RecordsOf({"SelectPen"}).front(), "SelectPen(65543,2,0x0000FF,32,16,4,16)");
    EXPECT_EQ(s.m_lineStyle, 0u); // the side keeps its own style
}

TEST(SideConnect, EndConnectionSymbolKinds)
{
    // For style 8, m_siKou 0 fills the half of the box lying on the bar. It is tested before
    // m_siKouOrther, whose 0 fills the outer half, so with both 0 the bar's half alone is filled.
    // State 0 replaces the box with a zigzag running into the bar.
    struct Case { int style, siKou, other, state; bool atStart; std::vector<std::string> shapes; } cases[] = {
        {8, 1, 1, 1, true, {"Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {8, 0, 1, 1, true, {"Polygon((0,20),(40,20),(41,-19),(0,-19))",
                            "Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {8, 0, 0, 1, true, {"Polygon((0,20),(40,20),(41,-19),(0,-19))",
                            "Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {8, 1, 0, 1, true, {"Polygon((0,20),(-39,20),(-39,-19),(0,-19))",
                            "Polyline((40,20),(-39,20),(-39,-19),(41,-19),(40,20))"}},
        {8, 1, 1, 0, true, {"Polyline((0,-19),(20,20),(40,-19),(60,20),(80,-19),(100,20))"}},
        {0, 1, 1, 1, true, {}},
        {1, 1, 1, 1, false, {}},
        // At the end the symbol points back along the side.
        {2, 1, 1, 1, false, {"Polyline((976,-24),(976,26),(1025,0),(976,-24))"}},
    };
    int i = 0;
    for (auto& c : cases) {
        CVor_Side s = straight({0, 0}, {1000, 0});
        CVor_Connect con;
        con.m_style = c.style;
        con.m_siKou = c.siKou;
        con.m_siKouOrther = c.other;
        con.m_state = c.state;
        CRecordDC dc;
        if (c.atStart)
            s.drawStartConnect(con, &dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), 4);
        else
            s.drawEndConnect(con, &dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), 4);
        EXPECT_EQ(dc.RecordsOf({"Polyline", "Polygon"}), c.shapes) << "case " << i;
        ++i;
    }
}

TEST(SideHooks, ArcSidesTakeTheirTangent)
{
    CVor_Side quarter;
    quarter.m_type = VOR_CURVE_ARC;
    quarter.m_start.set(100, 0);
    quarter.m_end.set(0, 100);
    quarter.m_mid.set(71, 71);
    struct Case { bool start; unsigned flags; const char* polyline; } cases[] = {
        // Into the bar at the start is +y (tangent pi/2); bit 8 turns to -pi/2 of it, i.e. +x.
        {true, 4 | 8, "Polyline((100,0),(140,0),(140,60))"},
        // At the end the tangent is pi, into the bar 2 pi; bit 16 turns to +y.
        {false, 1 | 16, "Polyline((0,100),(0,160))"},
    };
    for (auto& c : cases) {
        CRecordDC dc;
        if (c.start)
            quarter.drawStart(&dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), c.flags);
        else
            quarter.drawEnd(&dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), c.flags);
        EXPECT_EQ(dc.RecordsOf({"Polyline"}), std::vector<std::string>{c.polyline});
    }
    // A degenerate arc draws its hooks with the direction -1 at the start.
    CVor_Side flat = quarter;
    flat.m_mid.set(50, 50);
    CRecordDC dc;
    flat.drawStart(&dc, 1.0, 1.0, 0xFF, 0, 0, 0, CPoint(), 1);
    // The expected end comes from vorPolar, so it is rounded like the drawn one; -1 is taken as an
    // angle in radians.
    const CPoint end = vorPolar(CPoint(100, 0), -1, 60);
    EXPECT_EQ(dc.RecordsOf({"Polyline"}),
              std::vector<std::string>{"Polyline((100,0),(" + std::to_string(end.x) + "," + std::to_string(end.y) + "))"});
}
