// Shape pictures: a record rendered off screen and written as a BMP file that Qt decodes.
#include "modelpicture.h"

#include "modellib_util.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace libtest;

namespace {

bool regenerate() { return std::getenv("KORVO_WRITE_REFERENCES") != nullptr; }

// The truss record with its dimensions set.
void loadTruss(CVor_ModelRecord& r)
{
    CVor_ModelRecordSubLib sub;
    load(Armix_TrussSubLibBytes(), [&](CArchive& ar) { sub.Serialize(ar); });
    r.set(sub.getModel(CSteelRecordId(113, 1)));
    r.getVar("L")->m_value = r.getVar("L")->m_valueE = 6000;
    r.getVar("H")->m_value = r.getVar("H")->m_valueE = 80;
    r.m_mirror = 0;
}

bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; }

} // namespace

TEST(ModelPicture, BmpOfARecordDecodesAndShowsTheShape)
{
    CVor_ModelRecord r;
    loadTruss(r);
    CBitmap bitmap;
    ModelRecordToBitmap(bitmap, &r, 400, 100, nullptr, 0);
    ASSERT_EQ(bitmap.GetBitmapDimension(), CSize(400, 100));
    const CString path = cs(korvo_test::freshDir("picture")) + "/truss.bmp";
    ASSERT_EQ(SaveBitmapToFile(&bitmap, path), 1);
    const QByteArray file = readAll(path);
    EXPECT_EQ(file.size(), 54 + 100 * 1200);
    EXPECT_EQ(file.left(2), QByteArray("BM"));

    const QImage img = QImage(Vor_ToQString(path), "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(400, 100));
    // The two chords are red and horizontal; the picture is white around the sketch.
    int minX = 400, maxX = -1, minY = 100, maxY = -1, red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isRed(img.pixel(x, y))) {
                ++red;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Sides from x 558 to 1051 and y 64 to 172 of the 1500 x 300 plane, at 4 plane units per
    // logical unit and 96 / 90 pixels per logical unit.
    EXPECT_GT(red, 150);
    EXPECT_NEAR(minX, 558 / 4.0 * 96 / 90, 4);
    EXPECT_NEAR(maxX, 1051 / 4.0 * 96 / 90, 4);
    EXPECT_NEAR(minY, 64 / 4.0 * 96 / 90, 3);
    EXPECT_NEAR(maxY, 172 / 4.0 * 96 / 90, 3);
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(397, 97), qRgb(255, 255, 255));

    const QString ref = korvo_test::dataDir() + QStringLiteral("/model/modelrecord_truss.png");
    if (regenerate()) {
        ASSERT_TRUE(img.save(ref, "PNG"));
    }
    const QImage want = QImage(ref).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(want.isNull()) << "missing reference picture";
    ASSERT_EQ(want.size(), img.size());
    // Loose: fonts may differ between machines, the geometry may not.
    int differ = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 96)
                ++differ;
        }
    EXPECT_LT(differ, img.width() * img.height() / 50);
}

TEST(ModelPicture, SizesAndNullInput)
{
    CVor_ModelRecord r;
    loadTruss(r);
    CBitmap bitmap;
    ModelRecordToBitmap(bitmap, static_cast<CVor_ModelRecord*>(nullptr), 100, 50, nullptr, 0);
    EXPECT_EQ(SaveBitmapToFile(&bitmap, "/tmp/none.bmp"), 0);
    ModelRecordToBitmap(bitmap, &r, 100, 50, nullptr, 0);
    const CString path = cs(korvo_test::freshDir("sizes")) + "/small.bmp";
    writeAll(path, QByteArray(40000, 'x')); // an existing file is replaced
    ASSERT_EQ(SaveBitmapToFile(&bitmap, path), 1);
    const QByteArray file = readAll(path);
    EXPECT_EQ(file.size(), 15054);
    EXPECT_EQ(quint8(file[10]), 54);
    EXPECT_EQ(SaveBitmapToFile(&bitmap, cs(korvo_test::freshDir("sizes")) + "/no/folder.bmp"), 0);
}
