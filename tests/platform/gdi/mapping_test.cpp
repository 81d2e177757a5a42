// Mapping modes: logical units to device pixels and back.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

namespace {
// Makes a logical unit 0.1 mm on any resolution: at 300 dpi it is 300 / 254 = 1.18 pixels, at 96
// dpi 0.38.
void setTenthMm(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}
}

TEST(GdiMapping, TenMillimetreLineAt300DpiIs118Pixels)
{
    CImageDC dc(400, 100, 300.0);
    ASSERT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    setTenthMm(dc);
    POINT p[2] = {{0, 0}, {100, 0}};
    dc.LPtoDP(p, 2);
    // 100 units are 100 * 300 / 254 = 118.11 pixels, rounded to 118. Taking the difference of two
    // points keeps any origin out of the result.
    EXPECT_EQ(p[1].x - p[0].x, 118);

    // A pen of width 0 draws one device pixel wide under any mapping, hence the limit on the ink
    // height.
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    dc.MoveTo(20, 50);
    dc.LineTo(120, 50);
    const QRect ink = gdiInkBox(dc.GetImage());
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.width(), 118, 1);
    EXPECT_LE(ink.height(), 1);
}

TEST(GdiMapping, LogicalToDeviceRoundTrip)
{
    struct Case
    {
        const char* name;
        int mode, wx, wy, vx, vy, wox, woy, vox, voy;
    };
    const Case cases[] = {
        {"text", MM_TEXT, 0, 0, 0, 0, 0, 0, 0, 0},
        {"text with origins", MM_TEXT, 0, 0, 0, 0, 30, -20, 5, 7},
        {"tenth mm", MM_ANISOTROPIC, 254, 254, 300, 300, 0, 0, 0, 0},
        {"flipped y", MM_ANISOTROPIC, 1000, 1000, 500, -500, 100, 200, 40, 600},
        {"lometric", MM_LOMETRIC, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordDC dc(300.0);
        dc.SetMapMode(c.mode);
        // A zero window extent marks the modes that keep their own extents.
        if (c.wx) {
            dc.SetWindowExt(c.wx, c.wy);
            dc.SetViewportExt(c.vx, c.vy);
        }
        dc.SetWindowOrg(c.wox, c.woy);
        dc.SetViewportOrg(c.vox, c.voy);
        // Device points map to logical and back to themselves whenever a logical unit is at
        // most one pixel; logical points survive when a unit is at least one pixel.
        for (POINT d : {POINT{0, 0}, POINT{117, -43}, POINT{2480, 3508}}) {
            POINT q = d;
            dc.DPtoLP(&q);
            dc.LPtoDP(&q);
            // With at most one pixel to a unit, no device point is lost. In the flipped case x =
            // 117 becomes (117 - 40) * 2 + 100 = 254 and returns to 117. In the 0.1 mm case a unit
            // is 1.18 pixels, so several pixels can share a unit and the way back may miss by one.
            if (dc.scaleX() <= 1.0) {
                EXPECT_EQ(q.x, d.x);
                EXPECT_EQ(q.y, d.y);
            } else {
                EXPECT_NEAR(q.x, d.x, 1);
                EXPECT_NEAR(q.y, d.y, 1);
            }
        }
        CRect r(10, 20, 110, 220);
        CRect back = r;
        dc.LPtoDP(&back);
        dc.DPtoLP(&back);
        EXPECT_NEAR(back.left, r.left, 1);
        EXPECT_NEAR(back.bottom, r.bottom, 1);
    }
}

// At 254 dpi a pixel is 0.1 mm, so the first mode keeps the numbers and only turns y over. The
// second has units of 0.01 mm, so 1000 of them are 100 pixels.
TEST(GdiMapping, MetricModesGrowUpwards)
{
    CRecordDC dc(254.0);
    dc.SetMapMode(MM_LOMETRIC);
    POINT p{100, -100};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    dc.SetMapMode(MM_HIMETRIC);
    p = POINT{1000, 1000};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, -100);
    // Extents are fixed outside the two free modes.
    dc.SetWindowExt(1, 1);
    // 2540 units of 0.01 mm make an inch; the attempt to set 1 by 1 had no effect.
    EXPECT_EQ(dc.GetWindowExt(), CSize(2540, 2540));
}

TEST(GdiMapping, IsotropicKeepsUnitsSquare)
{
    CRecordDC dc;
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, -400);
    // Over a 100 by 100 window the request means 2 pixels a unit across and 4 down. The smaller
    // scale wins for both axes, so -400 shrinks to -200 and keeps its sign.
    EXPECT_EQ(dc.GetViewportExt(), CSize(200, -200));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetViewportExt(200, -400);
    EXPECT_EQ(dc.GetViewportExt(), CSize(200, -400));
}

// The table view's mapping: 0.1 mm units, window 254 x 254 over the pixels per inch, no origin.
TEST(GdiMapping, ViewMappingAt96Dpi)
{
    CDC dc;
    ASSERT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    setTenthMm(dc);
    CPoint click(96, 48);
    dc.DPtoLP(&click);
    // 96 pixels are one inch, so 254 units, and 48 pixels are half of that.
    EXPECT_EQ(click, CPoint(254, 127));
    // An A4 page width of 2100 units is 794 pixels.
    CRect page(0, 0, 2100, 2970);
    dc.LPtoDP(&page);
    // 2100 * 96 / 254 = 793.7 and 2970 * 96 / 254 = 1122.5, both rounded up here.
    EXPECT_EQ(page, CRect(0, 0, 794, 1123));
    // A horizontal length as the view converts it: (0,0) and (length,0), absolute difference.
    POINT ends[2] = {{0, 0}, {1000, 0}};
    dc.LPtoDP(ends, 2);
    EXPECT_EQ(std::abs(ends[1].x - ends[0].x), 378);
    CSize sz(254, 254);
    dc.LPtoDP(&sz);
    EXPECT_EQ(sz, CSize(96, 96));
}

TEST(GdiMapping, DeviceCapsOfImageAndPrinterLikeContexts)
{
    CImageDC img(1000, 500, 150.0);
    EXPECT_EQ(img.GetDeviceCaps(HORZRES), 1000);
    EXPECT_EQ(img.GetDeviceCaps(VERTRES), 500);
    EXPECT_EQ(img.GetDeviceCaps(LOGPIXELSY), 150);
    EXPECT_EQ(img.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_FALSE(img.IsPrinting());
    // An image has no unprintable margin, so its offset is zero.
    EXPECT_EQ(img.GetDeviceCaps(PHYSICALOFFSETX), 0);
}

TEST(GdiMapping, SaveAndRestoreBringBackMappingAndObjects)
{
    CRecordDC dc;
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    CPen* stock = dc.SelectObject(&red);
    ASSERT_NE(stock, nullptr);
    const int level = dc.SaveDC();
    setTenthMm(dc);
    CPen blue(PS_DASH, 1, RGB(0, 0, 255));
    // Selecting returns the object that was selected before, which the test uses to see what the
    // context holds.
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetTextAlign(), 0u);
    // The red pen is back, so the restore covered objects too. Putting the stock pen back also
    // matters because the pens are destroyed before the context.
    EXPECT_EQ(dc.SelectObject(stock), &red);
    // Restoring a level removes it from the saved states, so the same level cannot be restored
    // twice.
    EXPECT_FALSE(dc.RestoreDC(level));
    // Relative levels: -1 is the last saved state.
    dc.SaveDC();
    dc.SetMapMode(MM_LOMETRIC);
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
}
