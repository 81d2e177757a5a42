// Text: alignment, escapement, CJK faces, grade symbols and measured extents on rendered images.
#include "afxgdi.h"
#include "gdi_testutil.h"

#include <gtest/gtest.h>

namespace {
// A fixed Latin font of a 40 pixel em at 96 dpi in MM_TEXT.
void selectFont(CDC& dc, CFont& font, int height, const char* face, int escapement = 0)
{
    font.CreateFont(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0,
                    ANSI_CHARSET, 0, 0, PROOF_QUALITY, 0x12, face);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
}
}

TEST(GdiText, RightAndBaselineAlignedTextEndsAndStandsAtThePoint)
{
    CImageDC dc(400, 160);
    CFont font;
    selectFont(dc, font, -40, "Arial");
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    dc.TextOut(300, 100, "HHH", 3);
    const QRect ink = gdiInkBox(dc.GetImage());
    ASSERT_FALSE(ink.isNull());
    // H stands on the baseline; its right side bearing is under a tenth of the em.
    EXPECT_NEAR(ink.bottom(), 99, 1);
    EXPECT_LE(ink.right(), 300);
    EXPECT_GE(ink.right(), 300 - 5);
    // Capital height of the face, about 0.72 em.
    EXPECT_NEAR(ink.height(), 29, 2);
}

TEST(GdiText, TopAndBottomAlignmentUseAscentAndDescent)
{
    CImageDC dc(400, 200);
    CFont font;
    selectFont(dc, font, -40, "Arial");
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmInternalLeading, 0);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(20, 50, "H", 1);
    const QRect top = gdiInkBox(dc.GetImage());
    ASSERT_FALSE(top.isNull());
    // The baseline lies one ascent below the top.
    EXPECT_NEAR(top.bottom() + 1, 50 + tm.tmAscent, 1);
    CImageDC dc2(400, 200);
    CFont font2;
    selectFont(dc2, font2, -40, "Arial");
    dc2.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc2.TextOut(20, 150, "H", 1);
    const QRect bottom = gdiInkBox(dc2.GetImage());
    EXPECT_NEAR(bottom.bottom() + 1, 150 - tm.tmDescent, 1);
}

TEST(GdiText, Escapement900DrawsUpwards)
{
    CImageDC dc(200, 400);
    CFont font;
    selectFont(dc, font, -30, "Arial", 900);
    dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    dc.TextOut(100, 350, "HHHHHH", 6);
    const QRect ink = gdiInkBox(dc.GetImage());
    ASSERT_FALSE(ink.isNull());
    // The text runs from the point upwards, standing left of the point's x on its baseline.
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_LE(ink.bottom(), 350);
    EXPECT_GE(ink.bottom(), 340);
    EXPECT_LE(ink.right(), 100);
    EXPECT_GE(ink.right(), 97);
}

TEST(GdiText, ChineseTextRendersWithACjkFace)
{
    // Two different characters in the substitute of 宋体 must differ in their ink: missing-glyph
    // boxes would be alike.
    QImage images[2];
    const char* texts[2] = {"中", "钢"};
    for (int i = 0; i < 2; ++i) {
        CImageDC dc(100, 100);
        CFont font;
        font.CreateFont(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0x12, "宋体");
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(20, 20, texts[i], 2);
        images[i] = dc.GetImage();
    }
    const int a = gdiInkCount(images[0]), b = gdiInkCount(images[1]);
    EXPECT_GT(a, 100);
    EXPECT_GT(b, 100);
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            differing += gdiIsInk(images[0].pixel(x, y)) != gdiIsInk(images[1].pixel(x, y));
    EXPECT_GT(differing, std::min(a, b) / 2);
    // An ideograph is one em wide.
    CRecordDC rec;
    CFont font;
    font.CreateFont(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0x12, "宋体");
    rec.SelectObject(&font);
    EXPECT_NEAR(rec.GetTextExtent("中钢", 4).cx, 120, 1);
}

TEST(GdiText, ExtentAgreesWithTheDrawnWidth)
{
    const char* texts[] = {"Bar 12-400", "HRB400 间距200", "WMW"};
    for (const char* face : {"Arial", "Times New Roman", "宋体"}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(face) + " / " + text);
            // Left-aligned at x and right-aligned at x + extent must put the ink at one place.
            QRect boxes[2];
            int cx = 0;
            for (int k = 0; k < 2; ++k) {
                CImageDC dc(600, 100);
                CFont font;
                selectFont(dc, font, -32, face);
                cx = dc.GetTextExtent(text, int(strlen(text))).cx;
                dc.SetTextAlign(k == 0 ? TA_LEFT : TA_RIGHT);
                dc.TextOut(k == 0 ? 20 : 20 + cx, 20, text, int(strlen(text)));
                boxes[k] = gdiInkBox(dc.GetImage());
            }
            ASSERT_FALSE(boxes[0].isNull());
            EXPECT_NEAR(boxes[0].left(), boxes[1].left(), 1);
            EXPECT_NEAR(boxes[0].right(), boxes[1].right(), 1);
            EXPECT_GT(cx, boxes[0].width() - 4);
        }
    }
}

TEST(GdiText, ExtentScalesWithTheMapping)
{
    // The same font height in 0.1 mm gives the same extent in logical units at any resolution.
    int widths[3] = {0, 0, 0};
    const double dpis[3] = {96.0, 600.0, 600.0};
    for (int i = 0; i < 3; ++i) {
        CRecordDC dc(dpis[i]);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
        CFont font;
        font.CreateFont(50, i < 2 ? 23 : 0, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 2, 0x12, "宋体");
        dc.SelectObject(&font);
        const CSize s = dc.GetTextExtent("钢筋20", 6);
        widths[i] = s.cx;
        EXPECT_NEAR(s.cy, 50, 1);
    }
    EXPECT_NEAR(widths[0], widths[1], 2);
    // The width field narrows the characters: 23 of a natural 25 for a 50 high ideographic face;
    // the two ideographs alone are 100 wide unnarrowed.
    EXPECT_NEAR(widths[1], widths[2] * 23 / 25, 2);
    EXPECT_GT(widths[2], 100);
}

TEST(GdiText, GradeCharactersAreDrawnSymbols)
{
    // 0xAAA2 and 0xAAA3 (HRB335 and HRB400) with a diameter after them.
    const char t2[] = "\xAA\xA2" "20";
    const char t3[] = "\xAA\xA3" "20";
    QImage img[2];
    int extent[2] = {0, 0};
    const char* texts[2] = {t2, t3};
    for (int i = 0; i < 2; ++i) {
        CImageDC dc(200, 100);
        CFont font;
        font.CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0x12, "宋体");
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_LEFT | TA_BASELINE);
        dc.TextOut(10, 70, texts[i], 4);
        extent[i] = dc.GetTextExtent(texts[i], 4).cx;
        img[i] = dc.GetImage();
    }
    // The symbol takes 0.6 em; the digits follow it.
    EXPECT_EQ(extent[0], extent[1]);
    CRecordDC rec;
    CFont font;
    font.CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0x12, "宋体");
    rec.SelectObject(&font);
    EXPECT_EQ(extent[0] - rec.GetTextExtent("20", 2).cx, 30);
    // Within the symbol's cell: a ring and bars, not a box; one bar against two.
    const QRect cell(10, 20, 30, 51);
    const QRect box = gdiInkBox(img[0], cell);
    ASSERT_FALSE(box.isNull());
    EXPECT_LT(box.height(), 40);
    EXPECT_GT(box.width(), 15);
    // The ring's centre column: one bar (HRB335) is inked there, two bars (HRB400) leave it open
    // between them.
    const int cx = 10 + 15, cy = 70 - 19;
    EXPECT_TRUE(gdiIsInk(img[0].pixel(cx, cy)) || gdiIsInk(img[0].pixel(cx - 1, cy)));
    EXPECT_FALSE(gdiIsInk(img[1].pixel(cx, cy)) && gdiIsInk(img[1].pixel(cx - 1, cy)));
    EXPECT_GT(gdiInkCount(img[1], cell), gdiInkCount(img[0], cell));
}

TEST(GdiText, DrawTextAlignsInTheRectangleAndMeasures)
{
    CImageDC dc(400, 200);
    CFont font;
    selectFont(dc, font, -30, "Arial");
    CRect calc(0, 0, 0, 0);
    const int h = dc.DrawText("HHHH", &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.Width(), dc.GetTextExtent("HHHH", 4).cx);
    EXPECT_EQ(calc.Height(), h);
    CRect r(50, 40, 350, 160);
    dc.DrawText("HHHH", &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const QRect ink = gdiInkBox(dc.GetImage());
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 200, 2);
    EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 100, 6);
    // Word breaking makes lines that fit.
    CRect narrow(0, 0, 60, 0);
    dc.DrawText("HH HH HH", &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(narrow.Height(), 3 * h);
}

TEST(GdiText, ExtTextOutPlacesCharactersAtGivenAdvancesAndFillsOpaque)
{
    CImageDC dc(400, 100);
    CFont font;
    selectFont(dc, font, -30, "Arial");
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int dx[3] = {100, 100, 100};
    dc.ExtTextOut(20, 20, 0, nullptr, "III", 3, dx);
    const QImage img = dc.GetImage();
    // Each I is a narrow stem: three stems 100 pixels apart.
    const QRect a = gdiInkBox(img, QRect(0, 0, 110, 100));
    const QRect b = gdiInkBox(img, QRect(110, 0, 100, 100));
    const QRect c = gdiInkBox(img, QRect(210, 0, 100, 100));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(c.isNull());
    EXPECT_NEAR(b.left() - a.left(), 100, 1);
    EXPECT_NEAR(c.left() - b.left(), 100, 1);

    // Opaque background: the text cell is filled with the background colour; ETO_OPAQUE fills the
    // given rectangle instead.
    CImageDC o(200, 100);
    CFont f2;
    selectFont(o, f2, -30, "Arial");
    o.SetBkMode(OPAQUE);
    o.SetBkColor(RGB(0, 0, 0));
    o.SetTextColor(RGB(0, 0, 0));
    const CSize ext = o.GetTextExtent("ab", 2);
    o.TextOut(10, 10, "ab", 2);
    EXPECT_NEAR(gdiInkBox(o.GetImage()).width(), ext.cx, 1);
    EXPECT_NEAR(gdiInkBox(o.GetImage()).height(), ext.cy, 1);
    CImageDC e(200, 100);
    e.SetBkColor(RGB(0, 0, 0));
    CRect r(50, 50, 60, 70);
    e.ExtTextOut(0, 0, ETO_OPAQUE, &r, "", 0);
    EXPECT_EQ(gdiInkCount(e.GetImage()), 200);
}

TEST(GdiText, LatinFacesAreSubstitutedByMetricTwins)
{
    // Liberation Serif and Sans keep the advances of the faces they stand in for: a lower-case a
    // is 0.444 em in the serif face and 0.556 em in the sans one.
    struct Case
    {
        const char* face;
        int width;
    };
    for (const Case& c : {Case{"Times New Roman", 444}, Case{"Arial", 556}}) {
        SCOPED_TRACE(c.face);
        CRecordDC dc;
        CFont font;
        font.CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
        dc.SelectObject(&font);
        EXPECT_NEAR(dc.GetTextExtent("aaaaaaaaaa", 10).cx, c.width, 2);
    }
}
