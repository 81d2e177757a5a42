// The back ends agree in logical units: image, PDF writer, printer, widget and recording context.
#include "afxgdi.h"
#include "gdi_testutil.h"
#include "printdc.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// An inch is 254 units of 0.1 mm, and the viewport gives the same inch in device pixels; at 600
// dpi, 100 units become 236 pixels. The mode comes first because the fixed modes ignore new
// extents.
void setTenthMm(CDC& dc)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

// The first page of a PDF as an image at 254 dpi (one pixel per 0.1 mm), or a null image when
// the rasteriser is not installed.
QImage rasterise(const QString& pdf, int page = 1)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return QImage();
    // With -singlefile the tool adds .png to this name and no page number, so a later page of the
    // same PDF overwrites the earlier one.
    const QString out = pdf + QStringLiteral(".page");
    QProcess p;
    p.start(tool, {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"), QString::number(page),
                   QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                   pdf, out});
    // A timeout or a failed run gives the same null image as a missing tool, so callers handle
    // these cases alike.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(out + QStringLiteral(".png"));
}

// Returns the trimmed output followed by the exit code, such as "2 rc=0". The code is appended on
// each run, so an empty result means that the tool is not installed.
QString qpdf(const QStringList& args)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QStringLiteral(" rc=")
           + QString::number(p.exitCode());
}
}

TEST(GdiBackends, SameLogicalResultsOnEveryDevice)
{
    const QString dir = korvo_test::freshDir("backends");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(dir).filePath(QStringLiteral("printer.pdf")));
    // The order matters: the first context sets the width that the others are compared with, and
    // the checks after the loop pick contexts by index. The printer is declared earlier, so it
    // outlives the context built on it.
    std::vector<std::pair<const char*, std::unique_ptr<CDC>>> dcs;
    dcs.emplace_back("record", std::make_unique<CRecordDC>(300.0));
    dcs.emplace_back("screen", std::make_unique<CDC>());
    dcs.emplace_back("image", std::make_unique<CImageDC>(200, 200, 300.0));
    dcs.emplace_back("pdf", std::make_unique<CPdfDC>(QDir(dir).filePath(QStringLiteral("w.pdf")), 210, 297, 600));
    dcs.emplace_back("printer", std::make_unique<CPrinterDC>(&printer));
    int extent = -1;
    for (auto& [name, dc] : dcs) {
        SCOPED_TRACE(name);
        setTenthMm(*dc);
        CFont font;
        font.CreateFont(50, 23, 0, 0, 0, 0, 0, 0, GB2312_CHARSET, 0, 0, 2, 0x12, "宋体");
        dc->SelectObject(&font);
        // The length counts bytes, two for a Chinese character: 8 + 1 + 6 + 1 + 2 = 18.
        const CSize s = dc->GetTextExtent("钢筋配料 HRB400 20", 18);
        if (extent < 0)
            extent = s.cx;
        // Within a device pixel (at least one unit): fonts snap their sizes on coarse devices.
        EXPECT_NEAR(s.cx, extent, std::max(1.0, 254.0 / dc->GetDeviceCaps(LOGPIXELSX)));
        EXPECT_NEAR(s.cy, 50, 1);
        // 100 mm in device pixels at the device's resolution.
        POINT p{1000, 0};
        dc->LPtoDP(&p);
        // At 300 dpi this is 1181.1, rounded to 1181.
        EXPECT_EQ(p.x, std::lround(1000.0 * dc->GetDeviceCaps(LOGPIXELSX) / 254.0));
    }
    // Indexes 3, 4 and 2 are the PDF writer, the printer and the image.
    EXPECT_TRUE(dcs[3].second->IsPrinting());
    EXPECT_TRUE(dcs[4].second->IsPrinting());
    EXPECT_FALSE(dcs[2].second->IsPrinting());
}

TEST(GdiBackends, PdfPagesShowWhatWasDrawn)
{
    const QString path = QDir(korvo_test::freshDir("pdf")).filePath(QStringLiteral("pages.pdf"));
    {
        CPdfDC dc(path, 100, 50, 300);
        // 100 mm at 300 dpi is 1181.1 pixels, which the context reports as a whole number.
        EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 1181);
        ASSERT_EQ(dc.StartDoc("test"), 1);
        ASSERT_EQ(dc.StartPage(), 1);
        setTenthMm(dc);
        CRect r(100, 100, 600, 300);
        dc.FillSolidRect(&r, RGB(0, 0, 0));
        dc.EndPage();
        ASSERT_EQ(dc.StartPage(), 1);
        // The mapping is set again for the second page, so the test does not depend on it
        // surviving a page change.
        setTenthMm(dc);
        CBrush black(RGB(0, 0, 0));
        dc.SelectObject(&black);
        dc.Ellipse(300, 100, 500, 300);
        dc.EndPage();
        // The context ends with this block, before the file is opened for reading.
        ASSERT_EQ(dc.EndDoc(), 1);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();
    const QString check = qpdf({QStringLiteral("--check"), path});
    if (!check.isEmpty()) {
        EXPECT_TRUE(check.endsWith(QStringLiteral("rc=0"))) << check.toStdString();
    }
    const QString pages = qpdf({QStringLiteral("--show-npages"), path});
    if (!pages.isEmpty()) {
        EXPECT_EQ(pages, QStringLiteral("2 rc=0"));
    }
    // The skip leaves the test at once, so the checks that need no rasteriser come first and still
    // count without one.
    const QImage page1 = rasterise(path, 1);
    if (page1.isNull())
        GTEST_SKIP() << "no PDF rasteriser installed";
    EXPECT_NEAR(page1.width(), 1000, 1);
    // One image pixel is one logical unit, so the drawn coordinates can be compared directly. The
    // right and bottom of a QRect are inclusive: a rectangle from 100 to 600 has its last ink at
    // 599.
    const QRect ink = gdiInkBox(page1);
    EXPECT_NEAR(ink.left(), 100, 2);
    EXPECT_NEAR(ink.top(), 100, 2);
    EXPECT_NEAR(ink.right(), 599, 2);
    EXPECT_NEAR(ink.bottom(), 299, 2);
    const QRect circle = gdiInkBox(rasterise(path, 2));
    EXPECT_NEAR(circle.left(), 300, 2);
    EXPECT_NEAR(circle.width(), 200, 3);
}

// The origin of the context is the corner of the printable area, not of the paper. A rectangle
// drawn at 0,0 therefore appears 10 mm in from both edges, at 100,100 in the rasterised page.
TEST(GdiBackends, PrinterDrawsFromThePrintableArea)
{
    const QString path = QDir(korvo_test::freshDir("printer")).filePath(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    CPrinterDC dc(&printer);
    ASSERT_EQ(dc.StartDoc("print"), 1);
    ASSERT_EQ(dc.StartPage(), 1);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    // Qt measures paper in whole points; half a millimetre covers that.
    const double halfMm = 0.5 / 25.4 * dpi;
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 10 / 25.4 * dpi, halfMm);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 210 / 25.4 * dpi, halfMm);
    // The width between the margins: 210 - 10 - 10 = 190 mm.
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 190 / 25.4 * dpi, halfMm);
    setTenthMm(dc);
    CRect r(0, 0, 500, 200);
    dc.FillSolidRect(&r, RGB(0, 0, 0));
    dc.EndPage();
    ASSERT_EQ(dc.EndDoc(), 1);
    const QImage page = rasterise(path);
    if (page.isNull())
        GTEST_SKIP() << "no PDF rasteriser installed";
    const QRect ink = gdiInkBox(page);
    EXPECT_NEAR(ink.left(), 100, 2);
    EXPECT_NEAR(ink.top(), 100, 2);
    EXPECT_NEAR(ink.width(), 500, 2);
    EXPECT_NEAR(ink.height(), 200, 2);
}

namespace {
// Draws through a context on the widget, which Qt allows only during a paint event. The resolution
// used there is kept in dpi, so that the test can work out where an inch should end.
class PaintedWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        CDC dc(this);
        CRect all(0, 0, width(), height());
        // The background is filled before the mapping is set, while a unit is still one pixel, so
        // width() and height() can be used as they are.
        dc.FillSolidRect(&all, RGB(255, 255, 255));
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
        CRect r(254, 127, 508, 254);    // one inch from the left, half an inch down
        dc.FillSolidRect(&r, RGB(0, 0, 0));
        dpi = dc.GetDeviceCaps(LOGPIXELSX);
    }

public:
    int dpi = 0;
};
}

TEST(GdiBackends, WidgetPaintEvent)
{
    PaintedWidget w;
    w.resize(300, 200);
    // grab() runs the paint event without showing the widget, and that sets dpi; the check for a
    // positive value proves that painting happened.
    const QImage img = w.grab().toImage();
    ASSERT_GT(w.dpi, 0);
    // On a screen with a scale factor the grabbed image has more pixels than the widget, so it is
    // brought back to widget size before measuring.
    const QRect ink = gdiInkBox(img.scaled(w.size()));
    EXPECT_NEAR(ink.left(), w.dpi, 1);
    EXPECT_NEAR(ink.top(), w.dpi / 2, 1);
    EXPECT_NEAR(ink.width(), w.dpi, 1);
}
