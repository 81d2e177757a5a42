// Bitmaps: memory contexts, block transfers, BMP and PNG files.
#include "afxgdi.h"
#include "gdi_testutil.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {
uint32_t le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
}

TEST(GdiBitmap, ShapePictureThroughAMemoryContextToABmpFile)
{
    // The shape-picture way: a memory context, a compatible 100 x 50 bitmap, 90 units per inch,
    // white background, a drawing, then the BMP file.
    CDC screen;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 100, 50));
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);
    mem.SetMapMode(MM_ANISOTROPIC);
    mem.SetWindowExt(90, 90);
    mem.SetViewportExt(mem.GetDeviceCaps(LOGPIXELSX), mem.GetDeviceCaps(LOGPIXELSY));
    CRect rc(0, 0, 100, 50);
    mem.DPtoLP(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 94, 47));
    mem.FillSolidRect(&rc, RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    mem.SelectObject(&red);
    mem.MoveTo(0, 0);
    mem.LineTo(90, 0);   // top row, 96 pixels
    CBrush blue(RGB(0, 0, 255));
    CRect corner(0, 40, 10, 47);
    mem.FillRect(&corner, &blue);
    mem.SelectObject(old);

    const QString dir = korvo_test::freshDir("bmp");
    const QByteArray path = QDir(dir).filePath(QStringLiteral("shape.bmp")).toLocal8Bit();
    // An existing file of the name is replaced.
    {
        QFile f(QString::fromLocal8Bit(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    ASSERT_EQ(SaveBitmapToFile(&bmp, path.constData()), 1);
    QFile f(QString::fromLocal8Bit(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    ASSERT_EQ(b.size(), 15054);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), 15054u);
    EXPECT_EQ(le32(b, 10), 54u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), 100u);
    EXPECT_EQ(le32(b, 22), 50u);           // positive: rows bottom-up
    EXPECT_EQ(uint8_t(b[28]), 24);
    // The first stored row is the bottom one: blue in its first pixel (B, G, R order).
    EXPECT_EQ(uint8_t(b[54]), 255);
    EXPECT_EQ(uint8_t(b[56]), 0);

    const QImage back(QString::fromLocal8Bit(path));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(100, 50));
    EXPECT_EQ(back.pixelColor(50, 0), QColor(255, 0, 0));
    EXPECT_EQ(back.pixelColor(2, 48), QColor(0, 0, 255));
    EXPECT_EQ(back.pixelColor(50, 25), QColor(255, 255, 255));
}

TEST(GdiBitmap, FailuresAndRowPadding)
{
    EXPECT_EQ(SaveBitmapToFile(nullptr, "x.bmp"), 0);
    CBitmap empty;
    EXPECT_EQ(SaveBitmapToFile(&empty, "x.bmp"), 0);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(3, 2));
    EXPECT_EQ(SaveBitmapToFile(&bmp, "/nonexistent-folder/sub/x.bmp"), 0);
    const QString dir = korvo_test::freshDir("bmp2");
    const QString path = QDir(dir).filePath(QStringLiteral("odd.bmp"));
    ASSERT_EQ(Vor_SaveImageAsBmp(bmp.image(), path), 1);
    // Rows of 3 pixels take 9 bytes padded to 12.
    EXPECT_EQ(QFileInfo(path).size(), 54 + 2 * 12);
    EXPECT_FALSE(QImage(path).isNull());
}

TEST(GdiBitmap, BitBltCopiesBetweenContexts)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&mem, 40, 20);
    mem.SelectObject(&bmp);
    CRect all(0, 0, 40, 20);
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    CRect blk(0, 0, 10, 10);
    mem.FillSolidRect(&blk, RGB(0, 0, 0));
    CImageDC dc(200, 100);
    ASSERT_TRUE(dc.BitBlt(50, 30, 40, 20, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(gdiInkBox(dc.GetImage()), QRect(50, 30, 10, 10));
    // Stretched to twice the size.
    CImageDC dc2(200, 100);
    ASSERT_TRUE(dc2.StretchBlt(0, 0, 80, 40, &mem, 0, 0, 40, 20, SRCCOPY));
    EXPECT_EQ(gdiInkBox(dc2.GetImage()), QRect(0, 0, 20, 20));
    // A context that is not a memory context takes no bitmap.
    EXPECT_EQ(dc2.SelectObject(&bmp), nullptr);
}
