// The memory context: drawn off-screen and copied to the real context at its end; straight
// through while printing.
#include "backends.h"
#include "memdc.h"

#include <gtest/gtest.h>

namespace {
QRgb at(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}
}

TEST(MemDC, PaintsExactlyItsAreaInTheRealContextsCoordinates)
{
    const struct
    {
        int mapMode;
        CRect area;    // logical
        CRect filled;  // logical, drawn into the memory context
        QRect pixels;  // where the fill lands on the image
    } cases[] = {
        {MM_TEXT, CRect(10, 20, 110, 80), CRect(30, 30, 60, 50), QRect(30, 30, 30, 20)},
        // 0.1 mm, y upwards: 96 dpi gives 0.378 pixels per unit.
        {MM_LOMETRIC, CRect(0, 0, 1000, -1000), CRect(100, -100, 300, -300), QRect(38, 38, 75, 75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapMode);
        CImageDC screen(400, 400, 96.0, RGB(0, 0, 255));
        screen.SetMapMode(c.mapMode);
        screen.SetBkColor(RGB(255, 255, 255));
        {
            CMemDCNew mem(&screen, &c.area);
            EXPECT_TRUE(mem.IsMemDC());
            EXPECT_EQ(mem.GetMapMode(), c.mapMode);
            // Nothing reaches the screen before the end.
            mem.FillSolidRect(&c.filled, RGB(255, 0, 0));
            EXPECT_EQ(at(screen.GetImage(), c.pixels.center().x(), c.pixels.center().y()), 0x0000FFu);
        }
        const QImage img = screen.GetImage();
        // The fill where it belongs, the rest of the area in the background colour, outside untouched.
        EXPECT_EQ(at(img, c.pixels.left() + 1, c.pixels.top() + 1), 0xFF0000u);
        EXPECT_EQ(at(img, c.pixels.right() - 1, c.pixels.bottom() - 1), 0xFF0000u);
        EXPECT_EQ(at(img, c.pixels.right() + 3, c.pixels.bottom() + 3), 0xFFFFFFu);
        CRect dev = c.area;
        screen.LPtoDP(&dev);
        dev.NormalizeRect();
        EXPECT_EQ(at(img, dev.left, dev.top), 0xFFFFFFu);
        EXPECT_EQ(at(img, dev.right - 1, dev.bottom - 1), 0xFFFFFFu);
        EXPECT_EQ(at(img, dev.right + 2, dev.bottom + 2), 0x0000FFu);
    }
}

TEST(MemDC, WithoutARectangleTheClipBoxIsTheArea)
{
    CImageDC screen(100, 60, 96.0, RGB(0, 0, 0));
    screen.SetBkColor(RGB(0, 255, 0));
    {
        CMemDCNew mem(&screen);
        EXPECT_EQ(mem.area(), CRect(0, 0, 100, 60));
    }
    const QImage img = screen.GetImage();
    EXPECT_EQ(at(img, 0, 0), 0x00FF00u);
    EXPECT_EQ(at(img, 99, 59), 0x00FF00u);
}

TEST(MemDC, PrintingDrawsStraightThrough)
{
    CRecordDC printer;
    printer.SetPrinting(TRUE);
    const CRect area(0, 0, 500, 400);
    {
        CMemDCNew mem(&printer, &area);
        EXPECT_FALSE(mem.IsMemDC());
        EXPECT_TRUE(mem.IsPrinting());
        mem.MoveTo(1, 2);
        mem.LineTo(30, 40);
    }
    // The calls went to the printer as they were made, and nothing was copied at the end.
    EXPECT_EQ(printer.RecordsOf({"LineTo"}), std::vector<std::string>{"LineTo(30,40)"});
    EXPECT_TRUE(printer.RecordsOf({"BitBlt"}).empty());
    // The printer context still works afterwards.
    printer.LineTo(5, 5);
    EXPECT_EQ(printer.RecordsOf({"LineTo"}).size(), 2u);
}
