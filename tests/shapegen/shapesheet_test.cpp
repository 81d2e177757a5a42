// Every shape of the system library drawn through the image back end: each sketch with its labels
// and hooks stays inside its plane, and all of them together make the contact sheet kept under
// tests/data/shapes for review by eye.
#include "shapedefs.h"

#include "backends.h"
#include "codec.h"
#include "gdiobj.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kCellW = 480;
constexpr int kCellH = 96; // the 1500 x 300 plane at 3.125 units a pixel
constexpr int kTitleH = 22;
constexpr int kColumns = 3;

// Tests only that the variable exists, so any value switches writing on, "0" included.
bool regenerate() { return std::getenv("KORVO_WRITE_REFERENCES") != nullptr; }

bool isWhite(QRgb p) { return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245; }
// The bar is drawn with 0x0000FF, which is pure red because a colour value keeps red in its low
// byte. The grey 0x808080 and black passed to the same Draw call have red at 128 and 0, so neither
// counts as bar.
bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }

QImage drawShape(CVor_ModelRecord& r)
{
    CImageDC dc(kCellW, kCellH);
    CRect rect(0, 0, kCellW, kCellH);
    r.Draw(&dc, 0x808080, 0x0000FF, 0x000000, 0, 0, 0, &rect, 1, 1, 1.0);
    // A fixed 32-bit format lets the pixel loop of the test read plain colours.
    return dc.GetImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(ShapeSheet, EverySketchFitsItsPlaneAndTheSheetIsKept)
{
    int count = 0;
    for (const auto& c : shapegen::categories())
        count += int(c.shapes.size());
    // Rounds up so that a last, partly filled row still gets its space: 61 shapes in 3 columns
    // give (61 + 2) / 3 = 21 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellW, rows * (kCellH + kTitleH), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setPen(QColor(40, 40, 40));
    p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    int i = 0;
    for (const auto& c : shapegen::categories()) {
        for (const auto& s : c.shapes) {
            auto r = shapegen::build(c, s);
            SCOPED_TRACE(r->m_id.ToString().GetString());
            const QImage img = drawShape(*r);
            int red = 0;
            bool borderClear = true;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb px = img.pixel(x, y);
                    red += isRed(px);
                    // Any pixel on the outermost frame that is not nearly white means a line,
                    // label or hook reached the edge of the plane.
                    if ((x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1) && !isWhite(px))
                        borderClear = false;
                }
            EXPECT_GT(red, 50) << "the bar is drawn";
            EXPECT_TRUE(borderClear) << "the sketch runs off its plane";
            // Cells fill row by row. Shape 4 lands in column 1, row 1, at x = 480 and y = 96 + 22
            // = 118, with its title strip above the sketch.
            const int x0 = (i % kColumns) * kCellW;
            const int y0 = (i / kColumns) * (kCellH + kTitleH);
            p.drawText(x0 + 6, y0 + 16,
                       Vor_ToQString(r->m_id.ToString()) + QStringLiteral("  ") + Vor_ToQString(CString(s.title)));
            p.drawImage(x0, y0 + kTitleH, img);
            // An outline drawn with a one-pixel pen covers one pixel more than its width and
            // height, hence the minus 1 that keeps it inside the cell.
            p.drawRect(x0, y0, kCellW - 1, kCellH + kTitleH - 1);
            ++i;
        }
    }
    // The painter must finish with the sheet before the image is saved.
    p.end();
    const QString path = QStringLiteral(KORVO_TEST_DATA "/shapes/contact_sheet.png");
    if (regenerate()) {
        ASSERT_TRUE(sheet.save(path, "PNG"));
    }
    // Runs with or without regeneration and asks only that the kept file loads; the sheet drawn
    // above is not compared with it.
    EXPECT_FALSE(QImage(path).isNull()) << "the reviewed contact sheet is kept in the tree";
}
