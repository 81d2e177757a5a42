// Arcs with the device's counter-clockwise rule, dashed pens, fills and clipping.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Ink at the given angle (degrees, counter-clockwise as seen) on the circle of radius 100 around
// (150, 150).
bool inkAt(const QImage& img, double deg)
{
    const double a = deg * M_PI / 180.0;
    const QPoint c(int(std::lround(150 + 99.5 * std::cos(a))), int(std::lround(150 - 99.5 * std::sin(a))));
    return gdiInkCount(img, QRect(c.x() - 2, c.y() - 2, 5, 5)) > 0;
}
}

TEST(GdiArc, DirectionAndEndPoints)
{
    struct Case
    {
        const char* name;
        int sx, sy, ex, ey;      // radial points, device coordinates (MM_TEXT)
        int dir;
        std::vector<double> inked, blank;   // angles on the circle
        int endX, endY;          // current position after ArcTo
    };
    // Box (50,50)-(251,251): centre 150.5, radius 100; points far out on the rays.
    const Case cases[] = {
        {"east to north", 400, 150, 150, -100, AD_COUNTERCLOCKWISE, {10, 45, 80}, {135, 225, 315}, 150, 50},
        {"north to east", 150, -100, 400, 150, AD_COUNTERCLOCKWISE, {100, 180, 270, 350}, {45}, 250, 150},
        {"east to north clockwise", 400, 150, 150, -100, AD_CLOCKWISE, {135, 225, 315}, {45}, 150, 50},
        {"west to south", -100, 150, 150, 400, AD_COUNTERCLOCKWISE, {190, 225, 260}, {45, 135, 315}, 150, 250},
        {"same ray: whole ellipse", 400, 150, 400, 150, AD_COUNTERCLOCKWISE, {0, 90, 180, 270}, {}, 250, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageDC dc(300, 300);
        dc.SetArcDirection(c.dir);
        dc.Arc(50, 50, 251, 251, c.sx, c.sy, c.ex, c.ey);
        const QImage img = dc.GetImage();
        for (double a : c.inked)
            EXPECT_TRUE(inkAt(img, a)) << "angle " << a;
        for (double a : c.blank)
            EXPECT_FALSE(inkAt(img, a)) << "angle " << a;
        CRecordDC rec;
        rec.SetArcDirection(c.dir);
        rec.MoveTo(0, 0);
        rec.ArcTo(50, 50, 251, 251, c.sx, c.sy, c.ex, c.ey);
        EXPECT_NEAR(rec.GetCurrentPosition().x, c.endX, 1);
        EXPECT_NEAR(rec.GetCurrentPosition().y, c.endY, 1);
    }
}

TEST(GdiArc, CounterClockwiseOnTheDeviceWhenLogicalYGrowsUpwards)
{
    // Logical y up: the ray to logical "north" points to the top of the image; the arc from east
    // to north still runs counter-clockwise as seen, through the upper right quarter.
    CImageDC dc(300, 300);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(0, 300);
    // Device box (50,50)-(251,251) is logical (50,250)-(251,49).
    dc.Arc(50, 250, 251, 49, 400, 150, 150, 400);
    const QImage img = dc.GetImage();
    EXPECT_TRUE(inkAt(img, 45));
    EXPECT_FALSE(inkAt(img, 225));
    EXPECT_FALSE(inkAt(img, 315));
}

TEST(GdiArc, PieAndChordAreFilled)
{
    CImageDC dc(300, 300);
    CBrush black(RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.Pie(50, 50, 251, 251, 400, 150, 150, -100);
    const QImage pie = dc.GetImage();
    EXPECT_TRUE(gdiIsInk(pie.pixel(190, 110)));    // inside the upper right quarter
    EXPECT_FALSE(gdiIsInk(pie.pixel(110, 190)));
    CImageDC dc2(300, 300);
    dc2.SelectObject(&black);
    dc2.Chord(50, 50, 251, 251, 400, 150, 150, -100);
    const QImage chord = dc2.GetImage();
    EXPECT_TRUE(gdiIsInk(chord.pixel(220, 80)));    // between the chord and the arc
    EXPECT_FALSE(gdiIsInk(chord.pixel(170, 130)));  // on the centre's side of the chord
}

namespace {
// Runs of ink and gaps along one image row between two columns.
std::vector<int> runsOnRow(const QImage& img, int y, int x0, int x1)
{
    std::vector<int> runs;
    bool cur = gdiIsInk(img.pixel(x0, y));
    int len = 0;
    for (int x = x0; x <= x1; ++x) {
        const bool ink = gdiIsInk(img.pixel(x, y));
        if (ink == cur) {
            ++len;
        } else {
            runs.push_back(cur ? len : -len);
            cur = ink;
            len = 1;
        }
    }
    runs.push_back(cur ? len : -len);
    return runs;
}
}

TEST(GdiPen, UserDashPatternInLogicalUnits)
{
    // Two pixels per logical unit; the model's dash style 1: 32 on, 16 off, 2 units wide.
    CImageDC dc(800, 60);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    const DWORD pattern[2] = {32, 16};
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, &lb, 2, pattern);
    ASSERT_TRUE(pen.IsValid());
    dc.SelectObject(&pen);
    dc.MoveTo(10, 15);
    dc.LineTo(390, 15);
    const QImage img = dc.GetImage();
    const QRect ink = gdiInkBox(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.height(), 4, 1);
    const auto runs = runsOnRow(img, 30, 20, 780);
    // Full dashes and gaps inside the line: 64 and 32 pixels.
    ASSERT_GE(runs.size(), 6u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        if (runs[i] > 0)
            EXPECT_NEAR(runs[i], 64, 1) << "dash " << i;
        else
            EXPECT_NEAR(-runs[i], 32, 1) << "gap " << i;
    }
}

TEST(GdiPen, RoundCapsLengthenGeometricDashes)
{
    CImageDC dc(800, 60);
    const DWORD pattern[2] = {40, 30};
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | PS_USERSTYLE, 6, &lb, 2, pattern);
    dc.SelectObject(&pen);
    dc.MoveTo(10, 30);
    dc.LineTo(790, 30);
    const auto runs = runsOnRow(dc.GetImage(), 30, 20, 780);
    ASSERT_GE(runs.size(), 6u);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        if (runs[i] > 0)
            EXPECT_NEAR(runs[i], 46, 1);
        else
            EXPECT_NEAR(-runs[i], 24, 1);
    }
}

TEST(GdiPen, CosmeticDashAndNullPen)
{
    CImageDC dc(400, 40);
    CPen dash(PS_DASH, 0, RGB(0, 0, 0));
    dc.SelectObject(&dash);
    dc.MoveTo(0, 10);
    dc.LineTo(400, 10);
    const auto runs = runsOnRow(dc.GetImage(), 10, 0, 399);
    ASSERT_GE(runs.size(), 4u);
    EXPECT_NEAR(runs[0], 18, 1);
    EXPECT_NEAR(-runs[1], 6, 1);
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    dc.SelectObject(&none);
    dc.MoveTo(0, 30);
    dc.LineTo(400, 30);
    EXPECT_EQ(gdiInkCount(dc.GetImage(), QRect(0, 25, 400, 10)), 0);
    // A user style on a cosmetic pen needs width 1; a bad style count is refused.
    LOGBRUSH lb{BS_SOLID, 0, 0};
    const DWORD p[1] = {4};
    CPen bad;
    EXPECT_FALSE(bad.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, &lb, 0, p));
    EXPECT_FALSE(bad.CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, &lb, 17, p));
}

TEST(GdiShapes, RectanglesExcludeRightAndBottomAndPolygonsFillAlternately)
{
    CImageDC dc(100, 100);
    CBrush black(RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.Rectangle(10, 10, 20, 30);
    QRect ink = gdiInkBox(dc.GetImage());
    EXPECT_EQ(ink, QRect(QPoint(10, 10), QPoint(19, 29)));
    CRect r(40, 40, 50, 45);
    dc.FillSolidRect(&r, RGB(0, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 0, 0));
    EXPECT_EQ(gdiInkCount(dc.GetImage(), QRect(40, 40, 20, 20)), 50);

    // A five-pointed star: the centre is outside with alternate filling, inside with winding.
    CImageDC s(200, 200);
    CPen none(PS_NULL, 0, 0);
    s.SelectObject(&none);
    s.SelectObject(&black);
    POINT star[5];
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = POINT{LONG(100 + 90 * std::cos(a)), LONG(100 + 90 * std::sin(a))};
    }
    s.Polygon(star, 5);
    EXPECT_FALSE(gdiIsInk(s.GetImage().pixel(100, 100)));
    s.SetPolyFillMode(WINDING);
    s.Polygon(star, 5);
    EXPECT_TRUE(gdiIsInk(s.GetImage().pixel(100, 100)));
}

TEST(GdiShapes, ClippingLimitsDrawing)
{
    CImageDC dc(100, 100);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(20, 20);
    dc.IntersectClipRect(5, 5, 25, 25);   // device (10,10)-(50,50)
    CRect all(0, 0, 50, 50);
    dc.FillSolidRect(&all, RGB(0, 0, 0));
    EXPECT_EQ(gdiInkBox(dc.GetImage()), QRect(QPoint(10, 10), QPoint(49, 49)));
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 25, 25));
    // A region is given in device units; SaveDC/RestoreDC bring the previous clip back.
    const int saved = dc.SaveDC();
    CRgn rgn;
    rgn.CreateRectRgn(60, 60, 70, 70);
    dc.SelectClipRgn(&rgn);
    dc.FillSolidRect(&all, RGB(0, 0, 0));
    EXPECT_EQ(gdiInkCount(dc.GetImage(), QRect(55, 55, 40, 40)), 100);
    dc.RestoreDC(saved);
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 25, 25));
    dc.SelectClipRgn(nullptr);
    EXPECT_TRUE(dc.PtVisible(45, 45));
}

TEST(GdiShapes, XorPenDrawnTwiceLeavesNothing)
{
    CImageDC dc(100, 100);
    CRect r(0, 0, 100, 50);
    dc.FillSolidRect(&r, RGB(0, 0, 0));
    const QImage before = dc.GetImage();
    CPen white(PS_SOLID, 0, RGB(255, 255, 255));
    dc.SelectObject(&white);
    dc.SetROP2(R2_XORPEN);
    for (int k = 0; k < 2; ++k) {
        dc.MoveTo(10, 10);
        dc.LineTo(90, 90);
    }
    EXPECT_EQ(dc.GetImage(), before);
    CRect focus(20, 20, 60, 60);
    dc.DrawFocusRect(&focus);
    EXPECT_NE(dc.GetImage(), before);
    dc.DrawFocusRect(&focus);
    EXPECT_EQ(dc.GetImage(), before);
}

TEST(GdiShapes, FrameRectIsOneLogicalUnitWide)
{
    CImageDC dc(100, 100);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(3, 3);
    CBrush black(RGB(0, 0, 0));
    CRect r(5, 5, 25, 20);   // device (15,15)-(75,60)
    dc.FrameRect(&r, &black);
    const QImage img = dc.GetImage();
    EXPECT_EQ(gdiInkBox(img), QRect(QPoint(15, 15), QPoint(74, 59)));
    EXPECT_EQ(gdiInkCount(img, QRect(15, 30, 10, 1)), 3);   // left edge, three pixels wide
    EXPECT_FALSE(gdiIsInk(img.pixel(45, 40)));
}

// An inside-frame pen keeps its whole width inside the figure's bounds; a solid pen of the same
// width reaches half of it outside. The frame is still as wide as the pen.
TEST(GdiPen, InsideFrameStaysWithinTheBounds)
{
    struct Case
    {
        const char* figure;
        int style;
        bool inside;
    };
    const Case cases[] = {{"rectangle", PS_INSIDEFRAME, true}, {"ellipse", PS_INSIDEFRAME, true},
                          {"round", PS_INSIDEFRAME, true},     {"rectangle", PS_SOLID, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.figure) + (c.inside ? " inside" : " solid"));
        CImageDC dc(200, 200);
        CPen pen(c.style, 20, RGB(0, 0, 0));
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        const std::string f = c.figure;
        if (f == "rectangle")
            dc.Rectangle(50, 40, 150, 160);
        else if (f == "ellipse")
            dc.Ellipse(50, 40, 150, 160);
        else
            dc.RoundRect(50, 40, 150, 160, 30, 30);
        const QImage img = dc.GetImage();
        const QRect ink = gdiInkBox(img);
        if (c.inside) {
            // Within the bounds, and reaching them (curves to within a pixel).
            const QRect bounds(QPoint(50, 40), QPoint(149, 159));
            EXPECT_TRUE(bounds.contains(ink)) << ink.left() << "," << ink.top() << "," << ink.right() << ","
                                              << ink.bottom();
            EXPECT_LE(std::abs(ink.left() - 50) + std::abs(ink.top() - 40) + std::abs(ink.right() - 149)
                          + std::abs(ink.bottom() - 159),
                      f == "rectangle" ? 0 : 2);
            // The frame is the pen's width: the band 0..19 from the left edge is inked at mid height,
            // the centre is clear.
            EXPECT_TRUE(gdiIsInk(img.pixel(51, 100)));
            EXPECT_TRUE(gdiIsInk(img.pixel(68, 100)));
            EXPECT_FALSE(gdiIsInk(img.pixel(72, 100)));
        } else {
            EXPECT_LE(ink.left(), 41);
            EXPECT_GE(ink.right(), 158);
        }
    }
}
