// A test page with lines, arcs, Chinese text and grade symbols, compared loosely with the reviewed
// reference image in tests/data/gdi. Set KORVO_UPDATE_REFERENCE=1 to write a new reference after
// reviewing the drawing.
#include "afxgdi.h"
#include "gdi_testutil.h"
#include "testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
const double kDpi = 150.0;
const int kWidthMm = 120, kHeightMm = 80;

void drawTestPage(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.SetBkMode(TRANSPARENT);

    CPen frame(PS_SOLID, 5, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&frame);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(20, 20, kWidthMm * 10 - 20, kHeightMm * 10 - 20);

    // A solid and a dashed line (the model's dash style 1).
    CPen thin(PS_SOLID, 2, RGB(0, 0, 0));
    dc.SelectObject(&thin);
    dc.MoveTo(60, 160);
    dc.LineTo(560, 160);
    const DWORD dash[2] = {32, 16};
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 255), 0};
    CPen dashed(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &lb, 2, dash);
    dc.SelectObject(&dashed);
    dc.MoveTo(60, 200);
    dc.LineTo(560, 200);

    // Arcs: a quarter arc, an arc joined to a line, a filled pie and a hatched ellipse.
    CPen red(PS_SOLID, 3, RGB(255, 0, 0));
    dc.SelectObject(&red);
    dc.Arc(620, 60, 820, 260, 900, 160, 720, 0);
    dc.MoveTo(620, 400);
    dc.ArcTo(620, 300, 820, 500, 620, 400, 820, 400);
    dc.LineTo(1000, 400);
    CBrush grey(RGB(200, 200, 200));
    dc.SelectObject(&grey);
    dc.SelectObject(&thin);
    dc.Pie(880, 60, 1080, 260, 1080, 160, 980, 60);
    CBrush hatch(HS_DIAGCROSS, RGB(0, 128, 0));
    dc.SelectObject(&hatch);
    dc.Ellipse(880, 520, 1120, 700);

    // Chinese texts in the two substitute faces, a grade-symbol text, and aligned texts.
    CFont song, hei, upright;
    song.CreateFont(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 0x12, "宋体");
    hei.CreateFont(50, 23, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 0x12, "黑体");
    upright.CreateFont(40, 0, 900, 900, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 0x12, "宋体");
    CFont* oldFont = dc.SelectObject(&song);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    dc.TextOut(60, 320, CString("钢筋配料单"));
    dc.SelectObject(&hei);
    dc.TextOut(60, 420, CString("加工单 HRB400"));
    dc.SelectObject(&song);
    dc.TextOut(60, 540, CString("\xAA\xA2" "12@200 " "\xAA\xA3" "20 " "\xAA\xA4" "25"));
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    dc.TextOut(kWidthMm * 10 - 60, kHeightMm * 10 - 60, CString("第 1 页 ／ 共 1 页"));
    dc.SelectObject(&upright);
    dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    dc.TextOut(620, 740, CString("竖向文字"));

    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

QImage renderPage()
{
    CImageDC dc(int(kWidthMm / 25.4 * kDpi + 0.5), int(kHeightMm / 25.4 * kDpi + 0.5), kDpi);
    drawTestPage(dc);
    return dc.GetImage();
}

}

TEST(GdiPage, TestPageMatchesTheReviewedReference)
{
    const QImage page = renderPage();
    const QString ref = QDir(korvo_test::dataDir()).filePath(QStringLiteral("gdi/test_page.png"));
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_REFERENCE") == 1) {
        ASSERT_EQ(Vor_SaveImageAsPng(page, ref), 1);
    }
    const QImage reference(ref);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << ref.toStdString();
    ASSERT_EQ(page.size(), reference.size());
    // Loose: fonts may render a little differently, but every stroke must be where it was.
    EXPECT_LT(korvo_test::strayInk(page, reference, 2, 160), 0.02);
    EXPECT_LT(korvo_test::strayInk(reference, page, 2, 160), 0.02);
}

TEST(GdiPage, TestPageRecordsTheSameCallsAtAnyResolution)
{
    CRecordDC a(96.0), b(600.0);
    drawTestPage(a);
    drawTestPage(b);
    // Only the viewport extent (the device's pixels per inch) differs.
    ASSERT_EQ(a.Records().size(), b.Records().size());
    int differing = 0;
    for (size_t i = 0; i < a.Records().size(); ++i)
        differing += a.Records()[i] != b.Records()[i];
    EXPECT_EQ(differing, 1);
    EXPECT_EQ(b.RecordsOf({"SetViewportExt"}), std::vector<std::string>{"SetViewportExt(600,600)"});
}
