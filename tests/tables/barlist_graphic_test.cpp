// Pasted pictures: which metafile bytes are accepted, raster input recorded as a metafile of our
// own, drawing into a cell, pasting from the clipboard with undo, and a page showing a picture.
#include "backends.h"
#include "pastedgraphic.h"
#include "promptrecorder.h"
#include "setuptable.h"
#include "tabletest_util.h"
#include "testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

using namespace tabletest;

namespace {

// Appends v lowest byte first whatever the host's byte order, because metafile and bitmap fields
// are little-endian: 0x464D4520 goes in as 20 45 4D 46.
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// Reads back what put32 and set32 write, starting from the highest byte. The uint8_t cast matters
// where char is signed: a byte such as 0xFF would otherwise widen to all ones and set the higher
// bits already gathered. The caller must make sure that at + 3 lies inside s.
uint32_t get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

// Overwrites four bytes in place, so a test can spoil one field of an otherwise consistent
// metafile without changing its length. The four bytes must already exist.
void set32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A metafile written by hand: the 108-byte header, the records given, EOF.
std::string handEmf(const std::vector<std::string>& records = {}, int frameW = 2000, int frameH = 1000)
{
    std::string body;
    for (const std::string& r : records)
        body += r;
    // The EOF record takes 20 bytes: type 14, size 20, no palette entries, palette offset 16, and
    // its own size once more at the end. Tests reach its type at size() - 20.
    std::string eof;
    put32(eof, 14);
    put32(eof, 20);
    put32(eof, 0);
    put32(eof, 16);
    put32(eof, 20);
    std::string h;
    put32(h, 1);
    put32(h, 108);
    // Bounds first, then the frame, both as left, top, right, bottom. The frame counts in 0.01 mm,
    // so the default is 20 x 10 mm. Its left edge lands at offset 24 and its right edge at 32.
    for (int v : {0, 0, 100, 50, 0, 0, frameW, frameH})
        put32(h, uint32_t(v));
    put32(h, 0x464D4520);
    put32(h, 0x10000);
    // Total bytes land at offset 48 and the record count at 52. Both are derived from the parts,
    // with 2 added for the header and EOF, so the header agrees with whatever records are given
    // until a test patches it.
    put32(h, uint32_t(108 + body.size() + eof.size()));
    put32(h, uint32_t(records.size() + 2));
    put32(h, 1); // handles and reserved
    // These twelve fields bring the header from 60 to 108 bytes: no description or palette, a
    // device of 1920 x 1080 pixels and 508 x 286 mm, no pixel format, and the device size again in
    // micrometres.
    for (int v : {0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 286000})
        put32(h, uint32_t(v));
    return h + body + eof;
}

// The size field counts its own eight leading bytes, so record(70, 8) is 16 bytes long. As the
// first record it starts at offset 108 with its size at 112. A payload that is not a multiple of 4
// makes a record the checks refuse.
std::string record(uint32_t type, size_t payloadBytes)
{
    std::string r;
    put32(r, type);
    put32(r, uint32_t(8 + payloadBytes));
    r += std::string(payloadBytes, '\0');
    return r;
}

// Passes the length explicitly, so zero bytes inside the metafile do not cut it short. The result
// is a null pointer when the bytes are refused.
std::shared_ptr<CVor_PastedGraphicReference> fromString(const std::string& s)
{
    return CVor_PastedGraphicReference::FromBytes(s.data(), s.size());
}

// A 32-bit DIB with a version-5 header and the standard masks (alpha kept), top-down.
std::string dibV5(int w, int h, const std::vector<uint32_t>& bgra)
{
    std::string d;
    put32(d, 124);
    put32(d, uint32_t(w));
    // A negative height marks the rows as stored top to bottom, so the first word of the pixel
    // list is the top left pixel.
    put32(d, uint32_t(-h));
    d += char(1);
    d += char(0);
    d += char(32);
    d += char(0);
    put32(d, 3); // BI_BITFIELDS
    put32(d, uint32_t(w * h * 4));
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    put32(d, 0);
    // The masks for red, green, blue and alpha fill offsets 40 to 55. The resize below then pads
    // the header with zeros to the 124 bytes it declares.
    for (uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put32(d, m);
    d.resize(124, '\0');
    // Each word reads 0xAARRGGBB and put32 lays it down as blue, green, red, alpha. The caller
    // must supply w * h words, as the count is not checked here.
    for (uint32_t p : bgra)
        put32(d, p);
    return d;
}

// A 24-bit bottom-up DIB with a plain 40-byte header.
std::string dib24(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    std::string d;
    put32(d, 40);
    put32(d, uint32_t(w));
    put32(d, uint32_t(h));
    d += char(1);
    d += char(0);
    d += char(24);
    d += char(0);
    // Six zero fields take the header from 16 to 40 bytes. The first is the compression, 0 for
    // plain RGB, for which the image size that follows may also be 0.
    for (int i = 0; i < 6; ++i)
        put32(d, 0);
    // DIB rows are padded to a multiple of 4 bytes: 3 pixels are 9 bytes and take 12, while 192
    // pixels are 576 and need no padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            row += char(b);
            row += char(g);
            row += char(r);
        }
        row.resize(size_t(stride), '\0');
        d += row;
    }
    return d;
}

// Returns the four stored bytes of one pixel, in the order blue, green, red, filler. The index is
// y * width + x from the top left. It works just for metafiles recorded from a raster, whose
// pixels start at the fixed offset kRasterEmfPixels, and the index is not checked against the
// picture.
std::string pixelBytes(const CVor_PastedGraphicReference& g, size_t pixel)
{
    const auto& b = g.getBytes();
    const size_t at = CVor_PastedGraphicReference::kRasterEmfPixels + pixel * 4;
    return std::string(reinterpret_cast<const char*>(b.data()) + at, 4);
}

// A bar list on page 1 with an image line selected as row 2.
struct PasteFixture
{
    CVor_SetupTable t;
    CVor_SetupTableLine* image;
    PasteFixture()
    {
        image = new CVor_SetupTableLine(VOR_LINE_IMAGE);
        image->setNull(0);
        image->getImage()->setRecordId(CSteelRecordId(1, 1));
        // A new table already has one row, so this line becomes row 2. The fixture keeps the raw
        // pointer to inspect the line later and does not delete it.
        t.addLine(image);
        t.setPageTo(1, 1);
        // The second argument 1 makes this row the whole selection, while 0 would add it to the
        // rows already selected.
        t.AddSelect(2, 1);
    }
};

// QByteArray copies the bytes, so the string may go away after the call. The clipboard takes
// ownership of the QMimeData, which is why it is not deleted here.
void offerOnClipboard(const char* mime, const std::string& bytes)
{
    auto* data = new QMimeData;
    data->setData(QLatin1String(mime), QByteArray(bytes.data(), qsizetype(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST(PastedGraphic, MetafileChecks)
{
    // 144 bytes in three records: the header, a 16-byte record at offset 108, and EOF at 124. Each
    // case below changes a copy of it or builds a similar one.
    const std::string good = handEmf({record(70, 8)});
    ASSERT_TRUE(fromString(good));
    EXPECT_EQ(fromString(good)->getFrameWidth(), 2000);
    EXPECT_EQ(fromString(handEmf({}, 10000000, 1))->getFrameWidth(), 10000000);

    struct Case
    {
        const char* what;
        std::function<std::string()> make;
    };
    // Each case breaks one rule and keeps the other fields consistent, so a refusal points at that
    // rule. With four bytes after EOF, for instance, the total at offset 48 is raised to match,
    // which leaves the trailing data as the reason. The reversed frame moves the left edge to
    // 3000, past the right edge at 2000.
    const Case refused[] = {
        {"87 bytes", [&] { return good.substr(0, 87); }},
        {"not a header first", [&] { std::string s = good; set32(s, 0, 2); return s; }},
        {"header size 84", [&] { std::string s = good; set32(s, 4, 84); return s; }},
        {"no signature", [&] { std::string s = good; set32(s, 40, 0x464D4521); return s; }},
        {"total bytes differ", [&] { std::string s = good; set32(s, 48, uint32_t(s.size() + 4)); return s; }},
        {"empty frame", [&] { return handEmf({}, 0, 10); }},
        {"frame reversed", [&] { std::string s = good; set32(s, 24, 3000); return s; }},
        {"frame over 100 m", [&] { return handEmf({}, 10000001, 10); }},
        {"last record not EOF", [&] {
             std::string s = handEmf({record(70, 8)});
             set32(s, s.size() - 20, 70);
             return s;
         }},
        {"record count differs", [&] { std::string s = good; set32(s, 52, 4); return s; }},
        {"record size not a multiple of 4", [&] { std::string s = good; set32(s, 112, 18); return s; }},
        {"record size below 8", [&] { std::string s = good; set32(s, 112, 4); return s; }},
        {"record beyond the data", [&] { std::string s = good; set32(s, 112, 4000); return s; }},
        {"EOF before the end", [&] {
             std::string s = handEmf({record(14, 12), record(70, 8)});
             return s;
         }},
        {"four bytes after EOF", [&] {
             std::string s = good + std::string(4, '\0');
             set32(s, 48, uint32_t(s.size()));
             return s;
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fromString(c.make()));
    }
    // The buffer holds 144 bytes, far fewer than the length claimed, so FromBytes has to refuse on
    // the length before it reads the data.
    EXPECT_FALSE(CVor_PastedGraphicReference::FromBytes(good.data(), CVor_PastedGraphicReference::kMaxBytes + 1));
    EXPECT_FALSE(CVor_PastedGraphicReference::FromBytes(nullptr, 200));
}

TEST(PastedGraphic, RasterLimits)
{
    using G = CVor_PastedGraphicReference;
    // Two limits apply together: 16384 pixels a side and a total area. 4000 x 4000 is 16,000,000
    // pixels and passes, while 4001 x 4000 has sides well within range and fails on area alone.
    EXPECT_FALSE(G::rasterFits(16385, 10));
    EXPECT_FALSE(G::rasterFits(10, 16385));
    EXPECT_FALSE(G::rasterFits(4001, 4000));
    EXPECT_TRUE(G::rasterFits(4000, 4000));
    EXPECT_TRUE(G::rasterFits(16384, 1));
    EXPECT_FALSE(G::FromBitmap(QImage(16385, 10, QImage::Format_RGB32)));
    // A picture as large as a metafile may carry 1:1, and one past that.
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(qRgb(1, 2, 3));
    // 8,000,000 pixels at 4 bytes are 32,000,000 bytes, which with the records around them stay
    // below 32 MiB (33,554,432). Pixel 7999999 is the last one, so checking it shows that the
    // whole picture was written.
    auto g = G::FromBitmap(big);
    ASSERT_TRUE(g);
    EXPECT_LE(g->getBytes().size(), G::kMaxBytes);
    EXPECT_EQ(pixelBytes(*g, 7999999), std::string("\x03\x02\x01\xff", 4));
    EXPECT_FALSE(G::FromBitmap(QImage(4000, 4000, QImage::Format_RGB32))) << "64 MB of pixels exceed 32 MiB";

    // Bitmap headers.
    EXPECT_TRUE(G::FromDib(dib24(3, 2, 10, 20, 30).data(), dib24(3, 2, 10, 20, 30).size()));
    // A sound 64-byte DIB: 40 bytes of header and two rows of 12. The copies below alter one
    // header field each: planes at offset 12, bits per pixel at 14, height at 8 and compression at
    // 16.
    std::string d = dib24(3, 2, 10, 20, 30);
    EXPECT_FALSE(G::FromDib(d.data(), d.size() - 1)) << "rows cut short";
    std::string planes = d;
    planes[12] = 2;
    EXPECT_FALSE(G::FromDib(planes.data(), planes.size()));
    std::string bits = d;
    bits[14] = 12;
    EXPECT_FALSE(G::FromDib(bits.data(), bits.size()));
    std::string zeroH = d;
    set32(zeroH, 8, 0);
    EXPECT_FALSE(G::FromDib(zeroH.data(), zeroH.size()));
    std::string rle = d;
    set32(rle, 16, 1);
    EXPECT_FALSE(G::FromDib(rle.data(), rle.size()));
    EXPECT_FALSE(G::FromDib(d.data(), 39));
}

TEST(PastedGraphic, RasterBecomesOurMetafile)
{
    // A 24-bit bottom-up DIB: the first pixel of the metafile is the top left.
    const std::string d = dib24(192, 2, 10, 20, 30);
    auto g = CVor_PastedGraphicReference::FromDib(d.data(), d.size());
    ASSERT_TRUE(g);
    // The frame is the bitmap's size on the screen: 192 px of 1920 over 508 mm.
    EXPECT_EQ(g->getFrameWidth(), 5080);
    const auto& b = g->getBytes();
    const std::string emf(b.begin(), b.end());
    EXPECT_EQ(get32(emf, 0), 1u);
    EXPECT_EQ(get32(emf, 52), 6u) << "header, brush, pen, fill, pixels, EOF";
    // The record types are checked at their offsets: brush and pen selections from 108, the
    // filling rectangle at 132 and the pixels at 156. A change to the size of one of these records
    // moves those after it, and kRasterEmfPixels with them.
    EXPECT_EQ(get32(emf, 108), 37u);
    EXPECT_EQ(get32(emf, 132), 43u);
    EXPECT_EQ(get32(emf, 156), 81u);
    EXPECT_EQ(get32(emf, emf.size() - 20), 14u);
    EXPECT_EQ(pixelBytes(*g, 0), std::string("\x0a\x14\x1e\xff", 4));
    // It plays: the picture's colour fills the rendering.
    const QImage img = g->render(QSize(96, 1));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixelColor(48, 0).red(), 30);
    EXPECT_EQ(img.pixelColor(48, 0).blue(), 10);
}

TEST(PastedGraphic, AlphaBlendsOverWhite)
{
    // At alpha 128 white keeps 127 of 255 parts, so black comes out as 127. Alpha 0 gives pure
    // white and alpha 255 leaves the value alone.
    EXPECT_EQ(CVor_PastedGraphicReference::blendOverWhite(0, 128), 127);
    EXPECT_EQ(CVor_PastedGraphicReference::blendOverWhite(0, 0), 255);
    EXPECT_EQ(CVor_PastedGraphicReference::blendOverWhite(77, 255), 77);
    // Pixels: black at alpha 128, fully transparent red, opaque blue.
    const std::string d = dibV5(3, 1, {0x80000000u, 0x00FF0000u, 0xFF0000FFu});
    auto g = CVor_PastedGraphicReference::FromDib(d.data(), d.size());
    ASSERT_TRUE(g);
    EXPECT_EQ(pixelBytes(*g, 0), std::string("\x7f\x7f\x7f\xff", 4));
    EXPECT_EQ(pixelBytes(*g, 1), std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(pixelBytes(*g, 2), std::string("\xff\x00\x00\xff", 4));
    // A bitmap without alpha keeps its stored colours.
    QImage img(1, 1, QImage::Format_ARGB32);
    // The alpha is zero in the whole image, which counts as having no alpha, so black stays black.
    // Blending would have turned it white.
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    auto plain = CVor_PastedGraphicReference::FromBitmap(img);
    ASSERT_TRUE(plain);
    EXPECT_EQ(pixelBytes(*plain, 0), std::string("\x00\x00\x00\xff", 4));
}

TEST(PastedGraphic, DrawDeviceFitsAndCentres)
{
    // 2000 x 1000 into (0,0)-(400,100): scale 0.1, 200 x 100, centred.
    EXPECT_EQ(CVor_PastedGraphicReference::fitRect(2000, 1000, CRect(0, 0, 400, 100)), CRect(100, 0, 300, 100));
    // Here the width decides: the scale is 0.05, giving 100 x 50 with the top at (400 - 50) / 2 =
    // 175. In the next case the height would shrink to 0.001 pixel and is held at 1, placed at (10
    // - 1) / 2 = 4.
    EXPECT_EQ(CVor_PastedGraphicReference::fitRect(2000, 1000, CRect(0, 0, 100, 400)), CRect(0, 175, 100, 225));
    EXPECT_EQ(CVor_PastedGraphicReference::fitRect(100000, 10, CRect(0, 0, 10, 10)), CRect(0, 4, 10, 5));

    const std::vector<uint8_t> pixels{0, 0, 255, 255, 0, 0, 255, 255};
    const auto emf = CVor_PastedGraphicReference::writeRasterEmf(pixels.data(), 2, 1, 2000, 1000);
    auto g = CVor_PastedGraphicReference::FromBytes(emf.data(), emf.size());
    ASSERT_TRUE(g);
    CRecordDC rec;
    EXPECT_EQ(g->DrawDevice(&rec, CRect(400, 100, 0, 0)), 1) << "a reversed rectangle is normalised";
    // The first four numbers are the fitted picture and the last four the whole cell after
    // normalising.
    EXPECT_EQ(rec.RecordsOf({"DrawDeviceImage"}),
              std::vector<std::string>{"DrawDeviceImage(100,0,300,100,0,0,400,100)"});
    EXPECT_EQ(g->DrawDevice(&rec, CRect(5, 5, 5, 50)), 0);
    EXPECT_EQ(g->DrawDevice(nullptr, CRect(0, 0, 10, 10)), 0);

    // On an image: red inside the drawn rectangle, the rest untouched.
    CImageDC img(400, 100);
    ASSERT_EQ(g->DrawDevice(&img, CRect(0, 0, 400, 100)), 1);
    const QImage out = img.GetImage();
    EXPECT_EQ(out.pixelColor(200, 50), QColor(255, 0, 0));
    EXPECT_EQ(out.pixelColor(50, 50), QColor(255, 255, 255));
    EXPECT_EQ(out.pixelColor(350, 50), QColor(255, 255, 255));
}

TEST(PastedGraphic, BytesThatDoNotPlayDrawNothingAndStayAsTheyAre)
{
    // A bitmap record whose pixel offset lies outside it: the record walk accepts it, the player
    // does not.
    std::string bad = record(81, 72);
    set32(bad, 8 + 16 + 24, 80);    // offBmiSrc
    set32(bad, 8 + 16 + 24 + 4, 40); // cbBmiSrc
    set32(bad, 8 + 16 + 24 + 8, 5000); // offBitsSrc
    set32(bad, 8 + 16 + 24 + 12, 4);
    const std::string emf = handEmf({bad});
    auto g = fromString(emf);
    ASSERT_TRUE(g);
    CRecordDC rec;
    EXPECT_EQ(g->DrawDevice(&rec, CRect(0, 0, 100, 100)), 0);
    EXPECT_TRUE(rec.RecordsOf({"DrawDeviceImage"}).empty());

    CVor_SetupTableLine l(VOR_LINE_IMAGE);
    l.setPastedGraphic(g);
    // Saving and loading must not depend on whether the picture plays: the bytes come back
    // unchanged even though they draw nothing.
    const std::string stored = store([&](CArchive& ar) { l.Serialize(ar); });
    CVor_SetupTableLine back;
    load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_TRUE(back.hasPastedGraphic());
    EXPECT_EQ(back.getPastedGraphic()->getBytes(), std::vector<uint8_t>(emf.begin(), emf.end()));
}

TEST(PastedGraphic, PasteFromTheClipboardWithUndo)
{
    PasteFixture f;
    ASSERT_EQ(f.t.getUndoStore().undoCount(), 0);
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(qRgb(0, 128, 0));
    QGuiApplication::clipboard()->setImage(img);
    ASSERT_EQ(f.t.canPasteGraphic(), 1);
    ASSERT_EQ(f.t.PasteGraphic(), 1);
    EXPECT_EQ(f.image->hasPastedGraphic(), 1);
    EXPECT_EQ(f.t.isModified(), 1);
    EXPECT_EQ(f.t.getUndoStore().undoCount(), 2) << "the state before the paste, then the paste";
    f.t.Undo();
    // The line is fetched by row again instead of through f.image, because undo may have put
    // another line object in its place.
    auto* restored = f.t.getSetupLine(2);
    EXPECT_EQ(restored->hasPastedGraphic(), 0);
    EXPECT_EQ(restored->getImage()->getRecordId(), CSteelRecordId(1, 1)) << "the sketch is back";
    f.t.Redo();
    EXPECT_EQ(f.t.getSetupLine(2)->hasPastedGraphic(), 1);
    // Choosing a sketch drops the picture.
    f.t.getSetupLine(2)->setImage(nullptr);
    EXPECT_EQ(f.t.getSetupLine(2)->hasPastedGraphic(), 0);
}

TEST(PastedGraphic, MetafileBytesOnTheClipboardComeFirst)
{
    PasteFixture f;
    auto* data = new QMimeData;
    const std::string emf = handEmf({record(70, 8)});
    data->setData(QStringLiteral("image/x-emf"), QByteArray(emf.data(), qsizetype(emf.size())));
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Both formats are offered at once. Had the blue image been taken, the line would hold a
    // raster metafile of our own and the byte comparison below would fail.
    data->setImageData(img);
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_EQ(f.t.PasteGraphic(), 1);
    EXPECT_EQ(f.image->getPastedGraphic()->getBytes(), std::vector<uint8_t>(emf.begin(), emf.end()));
}

TEST(PastedGraphic, RefusedPastes)
{
    {
        SCOPED_TRACE("damaged metafile");
        // The recorder has to be in place before the paste, so that the prompt is captured.
        // Unreadable data brings one prompt, whereas the unsuitable selections further down are
        // refused silently.
        PromptRecorder rec;
        PasteFixture f;
        std::string emf = handEmf({record(70, 8)});
        // The header now claims 9 records where the data has 3.
        set32(emf, 52, 9);
        offerOnClipboard("image/x-emf", emf);
        EXPECT_EQ(f.t.PasteGraphic(), 0);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text,
                  CString("剪贴板图形无效、过大或不支持，请复制图片或标准 CAD 图形后重试。"));
        EXPECT_EQ(f.image->hasPastedGraphic(), 0);
        EXPECT_EQ(f.t.isModified(), 0);
        EXPECT_EQ(f.t.getUndoStore().undoCount(), 0);
    }
    const std::string emf = handEmf({record(70, 8)});
    auto g = fromString(emf);
    ASSERT_TRUE(g);
    struct Case
    {
        const char* what;
        std::function<void(PasteFixture&)> prepare;
    };
    // The clipboard holds a good metafile in each case, so the refusal comes from the selection,
    // the lock or the read-only state. Both ways in are tried: ReplaceGraphic with a ready picture
    // and PasteGraphic through the clipboard.
    const Case cases[] = {
        {"two rows selected", [](PasteFixture& f) { f.t.AddSelect(1, 0); }},
        {"a locked image line", [](PasteFixture& f) { f.image->setLock(1); }},
        {"a read-only list", [](PasteFixture& f) { f.t.setReadOnly(1); }},
        {"not an image line", [](PasteFixture& f) { f.t.AddSelect(1, 1); }},
        {"nothing selected", [](PasteFixture& f) { f.t.clearSelect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptRecorder rec;
        PasteFixture f;
        c.prepare(f);
        offerOnClipboard("image/x-emf", emf);
        EXPECT_EQ(f.t.ReplaceGraphic(g), 0);
        EXPECT_EQ(f.t.PasteGraphic(), 0);
        EXPECT_TRUE(rec.prompts().empty());
        EXPECT_EQ(f.image->hasPastedGraphic(), 0);
    }
    PasteFixture f;
    EXPECT_EQ(f.t.ReplaceGraphic(nullptr), 0);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(f.t.canPasteGraphic(), 0);
}

TEST(PastedGraphic, PageWithAPictureForReview)
{
    // A page of a bar list with a picture in the shape cell of an image line, drawn as the page
    // painter lays it out; the PNG goes to the build folder for review.
    CVor_SetupTable t;
    CVor_Steel bar;
    bar.setSteelId("1");
    t.Add(bar);
    auto* line = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    line->setNull(0);
    t.addLine(line);
    QImage pic(300, 120, QImage::Format_ARGB32);
    pic.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the clipboard, so the
        // drawing is complete.
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkBlue, 6));
        p.setBrush(QColor(255, 200, 0, 160));
        p.drawEllipse(10, 10, 280, 100);
        p.drawLine(10, 60, 290, 60);
    }
    // Pasted as a user pastes a picture with transparent parts: they come out white.
    QGuiApplication::clipboard()->setImage(pic);
    t.setPageTo(1, 1);
    // Row 1 is the one a new table starts with, the bar is row 2 and the image line row 3.
    t.AddSelect(3, 1);
    ASSERT_EQ(t.PasteGraphic(), 1);
    auto g = line->getPastedGraphic();
    ASSERT_TRUE(g);

    CImageDC dc(1400, 1000);
    CRect client(0, 0, 1400, 1000);
    t.clearSelect(); // no selected-row background over the picture
    t.Draw(&dc, client);
    CRect device = t.getForm()->GetCellRect(3, VOR_COL_SHAPE);
    // GetCellRect answers in logical units and DrawDevice expects device pixels, so the rectangle
    // is converted first.
    dc.LPtoDP(&device);
    ASSERT_FALSE(device.IsRectEmpty());
    ASSERT_EQ(g->DrawDevice(&dc, device), 1);
    t.getForm()->OnDraw(&dc); // the grid over the picture, as the page painter finishes
    const QImage page = dc.GetImage();
    const QString out = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/barlist_pasted_picture.png");
    ASSERT_TRUE(page.save(out));
    // The picture's blue line crosses the middle of the cell.
    const QPoint mid((device.left + device.right) / 2, (device.top + device.bottom) / 2);
    // Looks at seven pixels around the centre, as scaling may shift the line slightly. The
    // thresholds tell dark blue (0, 0, 128) from white, whose red is 255, and from the
    // half-transparent yellow over white, whose blue is about 95. One match is enough.
    int blue = 0;
    for (int dy = -3; dy <= 3; ++dy)
        if (page.pixelColor(mid + QPoint(0, dy)).blue() > 100 && page.pixelColor(mid + QPoint(0, dy)).red() < 60)
            ++blue;
    EXPECT_GT(blue, 0);
}

// ---- the player process ----

namespace {
// A stand-in player: a shell script in a fresh folder.
QString script(const char* folder, const char* body)
{
    const QString path = korvo_test::freshDir(folder) + QStringLiteral("/player.sh");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n");
    f.write(body);
    // The file must be closed before it is run, as Linux refuses to execute a file that is still
    // open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
} // namespace

TEST(PastedGraphicPlayer, RunsUnderLimitsOfMemoryAndTime)
{
    CVor_EmfPlayLimits limits;
    limits.memoryBytes = 256ull << 20;
    limits.cpuSeconds = 3;
    QByteArray out;
    // The shell's built-in ulimit reports the limits of the very process that was started: 256 MiB
    // shows as 262144 KiB, then 3 CPU seconds, then 0 for core dumps, which the test did not
    // request.
    ASSERT_TRUE(Vor_RunLimited(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v; ulimit -t; ulimit -c")},
                               QByteArray(), &out, limits));
    EXPECT_EQ(out, QByteArray("262144\n3\n0\n"));
}

TEST(PastedGraphicPlayer, FaultsOfThePlayerDrawAnEmptyCell)
{
    const std::string emf = handEmf({record(70, 8)});
    struct Case
    {
        const char* what;
        QString player;
        int timeoutMs;
    };
    // Scripts that first drain their input let the caller finish writing, so the crash or the bad
    // answer is what it meets. The exec in the hanging one replaces the shell by sleep, so ending
    // that process leaves no child behind. The flood of 100,000,000 bytes far exceeds the 1 MiB
    // output limit set below.
    const Case cases[] = {
        {"it crashes", script("player_crash", "cat >/dev/null\nkill -SEGV $$\n"), 10000},
        {"it hangs", script("player_hang", "exec sleep 30\n"), 300},
        {"it answers no SVG", script("player_garbage", "cat >/dev/null\necho not an svg\n"), 10000},
        {"it fails", script("player_fails", "exit 1\n"), 10000},
        {"it floods its output", script("player_flood", "head -c 100000000 /dev/zero\n"), 10000},
        {"it is missing", QStringLiteral("/nonexistent/korvo-emfplay"), 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString oldPlayer = Vor_SetEmfPlayer(c.player);
        CVor_EmfPlayLimits limits;
        limits.timeoutMs = c.timeoutMs;
        limits.maxOutputBytes = 1 << 20;
        const CVor_EmfPlayLimits oldLimits = Vor_SetEmfPlayLimits(limits);
        auto g = fromString(emf);
        ASSERT_TRUE(g);
        CRecordDC rec;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(g->DrawDevice(&rec, CRect(0, 0, 100, 100)), 0);
        // Eight seconds is less than both the 30-second sleep and the 10-second timeout of the
        // other cases, so none of them may simply wait its timeout out.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_TRUE(rec.RecordsOf({"DrawDeviceImage"}).empty());
        // The player and its limits act on DrawDevice without being passed to it, so the old
        // values go back before the next round and the final check.
        Vor_SetEmfPlayLimits(oldLimits);
        Vor_SetEmfPlayer(oldPlayer);
    }
    // The real player draws the same bytes.
    auto g = fromString(emf);
    CRecordDC rec;
    // This shows that the zeros above came from the players and not from the metafile. A return of
    // 1 means that the bytes played, even though this record paints nothing visible.
    EXPECT_EQ(g->DrawDevice(&rec, CRect(0, 0, 100, 100)), 1);
}
