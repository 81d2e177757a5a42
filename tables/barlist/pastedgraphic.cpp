/*
 * Turns a pasted metafile, DIB or raster image into stored EMF bytes and draws them scaled into a
 * rectangle. The factories meet in FromBytes, which has the bytes checked and takes the frame size
 * from that check; raster sources first pass through fromPixels and writeRasterEmf, so a bitmap
 * meets the same check as a foreign metafile. Drawing runs from Draw through DrawDevice and
 * fitRect to render, which keeps played images per size in a cache guarded by a mutex. Store and
 * Load have to agree on the order of the archived fields.
 */
#include "pastedgraphic.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "emfbytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t EMF_SIGNATURE = 0x464D4520; // " EMF"
constexpr uint32_t STOCK_WHITE_BRUSH = 0x80000000;
constexpr uint32_t STOCK_NULL_PEN = 0x80000008;
constexpr uint32_t ROP_SRCCOPY = 0x00CC0020;
constexpr size_t kHeaderBytes = 108;

// Clipboard formats that carry enhanced metafiles.
const char* const kEmfMimeTypes[] = {"image/x-emf", "image/emf", "application/x-emf"};

// Builds the little-endian value byte by byte, so the pointer needs no alignment and the host byte
// order does not matter. The caller must have four readable bytes there.
uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Keeps the bit pattern, so the bytes FF FF FF FF give -1. FromDib relies on this for the negative
// height of a top-down bitmap.
int32_t i32(const uint8_t* p)
{
    return int32_t(u32(p));
}

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Lowest byte first, the order u32 reads: 0x464D4520 goes out as 20 45 4D 46.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The screen the frame of a raster picture is measured on.
struct ScreenMetrics
{
    // Sizes are in millimetres, resolutions in pixels. fromPixels divides by the resolutions.
    int horzSize, vertSize, horzRes, vertRes;
};

ScreenMetrics screenMetrics()
{
    CDC screen;
    return {screen.GetDeviceCaps(HORZSIZE), screen.GetDeviceCaps(VERTSIZE), screen.GetDeviceCaps(HORZRES),
            screen.GetDeviceCaps(VERTRES)};
}

// Computes a * b / c rounded to the nearest integer. A zero divisor gives -1, which fromPixels
// then refuses with its test for a frame below 1.
int mulDiv(long long a, long long b, long long c)
{
    if (c == 0)
        return -1;
    return int(std::llround(double(a) * double(b) / double(c)));
}

int shiftOf(uint32_t mask)
{
    // Without this test a zero mask would keep the loop below running for ever, since no set bit
    // would ever arrive.
    if (!mask)
        return 0;
    int s = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A masked channel widened to 8 bits.
uint8_t channel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = shiftOf(mask);
    // The mask moved down to bit 0 is also the channel's largest value. A channel of 8 bits or
    // more keeps its top 8 bits: with 10 bits max is 1023, clz is 22 and the shift is 2. A
    // narrower one is scaled with rounding: with 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132 and
    // 31 becomes 255.
    const uint32_t max = mask >> shift;
    const uint32_t v = (value & mask) >> shift;
    return uint8_t(max >= 255 ? (v >> (32 - __builtin_clz(max) - 8)) : (v * 255 + max / 2) / max);
}

} // namespace

// Checks nothing itself; FromBytes calls it after the bytes have passed and hands over the frame
// size found there.
CVor_PastedGraphicReference::CVor_PastedGraphicReference(std::vector<uint8_t> bytes, int frameW, int frameH)
    : m_bytes(std::move(bytes)), m_frameW(frameW), m_frameH(frameH)
{
}

CVor_PastedGraphicReference::~CVor_PastedGraphicReference() = default;

// Copies the bytes, so the caller's buffer may go away afterwards. The constructor is private and
// out of reach for std::make_shared, hence the plain new.
std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::FromBytes(const void* bytes, size_t length)
{
    int frameW = 0, frameH = 0;
    if (!Vor_CheckEmfBytes(bytes, length, &frameW, &frameH))
        return nullptr;
    const auto* data = static_cast<const uint8_t*>(bytes);
    return std::shared_ptr<CVor_PastedGraphicReference>(
        new CVor_PastedGraphicReference(std::vector<uint8_t>(data, data + length), frameW, frameH));
}

// Both sides and the area have to fit: 16384 x 976 is 15990784 pixels and passes, 16384 x 977 is
// 16007168 and does not.
bool CVor_PastedGraphicReference::rasterFits(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           (long long)width * height <= kMaxPixels;
}

// Adding 127 before the division rounds to the nearest value. Alpha 255 returns c unchanged, alpha
// 0 returns 255, and black at alpha 128 gives 32512 / 255 = 127.
uint8_t CVor_PastedGraphicReference::blendOverWhite(uint8_t c, uint8_t a)
{
    return uint8_t((unsigned(c) * a + 255u * (255u - a) + 127u) / 255u);
}

std::vector<uint8_t> CVor_PastedGraphicReference::writeRasterEmf(const uint8_t* bgra, int width, int height,
                                                                 int frameW, int frameH)
{
    // The record sizes and the file size are worked out before anything is written, because the
    // header carries the total. The 32-bit products rely on dimensions that rasterFits has
    // accepted: 16000000 pixels take 64000000 bytes. A 1 x 1 picture makes a file of 296 + 4 = 300
    // bytes.
    const ScreenMetrics sm = screenMetrics();
    const uint32_t bitsBytes = uint32_t(width) * uint32_t(height) * 4u;
    const uint32_t stretchBytes = 80 + 40 + bitsBytes;
    const uint32_t total = uint32_t(kRasterEmfOverhead) + bitsBytes;
    std::vector<uint8_t> out;
    out.reserve(total);

    // Header: bounds in device pixels, frame in 0.01 mm, the screen as reference device.
    put32(out, EMR_HEADER);
    put32(out, uint32_t(kHeaderBytes));
    for (int v : {0, 0, width, height})
        put32(out, uint32_t(v));
    for (int v : {0, 0, frameW, frameH})
        put32(out, uint32_t(v));
    put32(out, EMF_SIGNATURE);
    put32(out, 0x10000);
    put32(out, total);
    // Header, two selections, rectangle, bitmap and end of file. A record added below must be
    // counted here and in kRasterEmfOverhead, or the header no longer matches the file.
    put32(out, 6); // records
    put16(out, 1); // handles: only the reserved one, stock objects need none
    put16(out, 0);
    put32(out, 0); // description
    put32(out, 0);
    put32(out, 0); // palette entries
    put32(out, uint32_t(sm.horzRes));
    put32(out, uint32_t(sm.vertRes));
    put32(out, uint32_t(sm.horzSize));
    put32(out, uint32_t(sm.vertSize));
    put32(out, 0); // pixel format
    put32(out, 0);
    put32(out, 0); // OpenGL
    // The screen size once more, in micrometres, hence the factor 1000 on the millimetres.
    put32(out, uint32_t(sm.horzSize * 1000));
    put32(out, uint32_t(sm.vertSize * 1000));

    // The white fill: white brush, no pen, the picture's rectangle.
    put32(out, EMR_SELECTOBJECT);
    put32(out, 12);
    put32(out, STOCK_WHITE_BRUSH);
    put32(out, EMR_SELECTOBJECT);
    put32(out, 12);
    put32(out, STOCK_NULL_PEN);
    put32(out, EMR_RECTANGLE);
    put32(out, 24);
    for (int v : {0, 0, width, height})
        put32(out, uint32_t(v));

    // The pixels 1:1 as a 32-bit top-down DIB.
    put32(out, EMR_STRETCHDIBITS);
    put32(out, stretchBytes);
    for (int v : {0, 0, width - 1, height - 1}) // bounds
        put32(out, uint32_t(v));
    for (int v : {0, 0, 0, 0, width, height}) // dest x, y; source x, y, width, height
        put32(out, uint32_t(v));
    // Both offsets count from the start of this record: 80 bytes of fixed fields, then the 40-byte
    // bitmap header, then the pixels at 120.
    put32(out, 80);        // offBmiSrc
    put32(out, 40);        // cbBmiSrc
    put32(out, 120);       // offBitsSrc
    put32(out, bitsBytes); // cbBitsSrc
    put32(out, 0);         // DIB_RGB_COLORS
    put32(out, ROP_SRCCOPY);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put32(out, 40);
    put32(out, uint32_t(width));
    // The negative height marks the rows as running from top to bottom, which is how fromPixels
    // lays them out. A positive one would show the picture upside down.
    put32(out, uint32_t(-height));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0); // BI_RGB
    put32(out, bitsBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Rows of 32-bit pixels need no padding, so the whole block is copied in one run. The fourth
    // byte is set to 0xFF whatever the source holds there.
    const size_t start = out.size();
    out.resize(start + bitsBytes);
    for (uint32_t i = 0; i < bitsBytes; i += 4) {
        out[start + i] = bgra[i];
        out[start + i + 1] = bgra[i + 1];
        out[start + i + 2] = bgra[i + 2];
        out[start + i + 3] = 0xFF;
    }

    // The last field repeats the record's own size, as the format asks, so it must stay equal to
    // the 20 written as the record size.
    put32(out, EMR_EOF);
    put32(out, 20);
    put32(out, 0);  // palette entries
    put32(out, 16); // offPalEntries
    put32(out, 20); // nSizeLast
    return out;
}

// Common path of the raster sources: check the size, bring the pixels to opaque BGRA, derive a
// frame from the screen and record an EMF. A null image has width 0 and is turned away by
// rasterFits.
std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::fromPixels(QImage image, bool blendAlpha)
{
    const int w = image.width(), h = image.height();
    if (!rasterFits(w, h))
        return nullptr;
    // The pixels travel 1:1 inside the metafile, which must stay within its own limit.
    if ((unsigned long long)w * (unsigned long long)h * 4ull + kRasterEmfOverhead > kMaxBytes)
        return nullptr;
    // ARGB32 holds colours that are not premultiplied by alpha, which is what blendOverWhite
    // expects. The conversion can yield a null image, so the test for that comes after it.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = pixels.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x, out += 4) {
            const QRgb p = row[x];
            uint8_t b = uint8_t(qBlue(p)), g = uint8_t(qGreen(p)), r = uint8_t(qRed(p));
            if (blendAlpha) {
                const uint8_t a = uint8_t(qAlpha(p));
                b = blendOverWhite(b, a);
                g = blendOverWhite(g, a);
                r = blendOverWhite(r, a);
            }
            out[0] = b;
            out[1] = g;
            out[2] = r;
            out[3] = 0xFF;
        }
    }
    const ScreenMetrics sm = screenMetrics();
    // The factor 100 turns millimetres into the frame's 0.01 mm. On a screen 508 mm and 1920
    // pixels wide, 100 pixels give 100 * 50800 / 1920 = 2646.
    const int frameW = mulDiv(w, sm.horzSize * 100LL, sm.horzRes);
    const int frameH = mulDiv(h, sm.vertSize * 100LL, sm.vertRes);
    if (frameW < 1 || frameH < 1)
        return nullptr;
    const std::vector<uint8_t> emf = writeRasterEmf(pixels.data(), w, h, frameW, frameH);
    return FromBytes(emf.data(), emf.size());
}

std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::FromBitmap(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    return fromPixels(image, false);
}

// Checks the header, the dimensions and the space for table and pixels, then decodes into an
// ARGB32 image and passes it to fromPixels.
std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::FromDib(const void* block, size_t size)
{
    if (!block || size < 40 || size > kMaxDibBytes)
        return nullptr;
    const auto* d = static_cast<const uint8_t*>(block);
    const uint32_t headerSize = u32(d);
    const int32_t width = i32(d + 4);
    const int32_t height = i32(d + 8);
    const uint16_t planes = u16(d + 12);
    const uint16_t bpp = u16(d + 14);
    const uint32_t compression = u32(d + 16);
    if (headerSize < 40 || headerSize > size)
        return nullptr;
    // The sign of the height gives the row order, so both signs are accepted. The lower bound also
    // keeps the later negation of height from overflowing.
    if (width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide || planes != 1)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    // Value 3 is BI_BITFIELDS, where the channel masks come with the bitmap. Run-length and other
    // compressed forms are refused.
    const bool bitfields = compression == 3;
    if (compression != 0 && !bitfields)
        return nullptr;
    // A count of 0 stands for a full table up to 8 bits per pixel, so 4 bits mean 16 entries. With
    // deeper pixels a table may still be present and is just stepped over.
    uint32_t colours = u32(d + 32);
    if (colours == 0 && bpp <= 8)
        colours = 1u << bpp;
    if (colours > 256)
        return nullptr;
    const int absH = height < 0 ? -height : height;
    if ((long long)width * absH > kMaxPixels)
        return nullptr;
    // A 40-byte header has its three masks behind it, which moves the colour table to offset 52.
    // Either way the masks are read from offset 40.
    const size_t maskBytes = bitfields && headerSize == 40 ? 12 : 0;
    const size_t tableAt = size_t(headerSize) + maskBytes;
    const size_t pixelsAt = tableAt + size_t(colours) * 4;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    // The first test has to come first, because size - pixelsAt is unsigned and would wrap round
    // otherwise.
    if (pixelsAt > size || stride * size_t(absH) > size - pixelsAt)
        return nullptr;

    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    if (bitfields) {
        const uint8_t* m = d + 40;
        rMask = u32(m);
        gMask = u32(m + 4);
        bMask = u32(m + 8);
    } else if (bpp == 16) {
        // Uncompressed 16-bit pixels hold 5 bits per channel, with the top bit unused.
        rMask = 0x7C00;
        gMask = 0x03E0;
        bMask = 0x001F;
    } else if (bpp == 32) {
        rMask = 0x00FF0000;
        gMask = 0x0000FF00;
        bMask = 0x000000FF;
    }
    // The fourth byte counts as alpha under these exact conditions. Otherwise the pixel is made
    // opaque, since many 32-bit bitmaps leave that byte 0 and would turn entirely white when
    // blended.
    bool alpha = false;
    if (headerSize >= 124 && bpp == 32 && u32(d + 40) == 0x00FF0000 && u32(d + 44) == 0x0000FF00 &&
        u32(d + 48) == 0x000000FF && u32(d + 52) == 0xFF000000) {
        alpha = true;
        rMask = 0x00FF0000;
        gMask = 0x0000FF00;
        bMask = 0x000000FF;
        aMask = 0xFF000000;
    }

    QImage image(width, absH, QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    const uint8_t* table = d + tableAt;
    // Table entries are stored as blue, green, red and a spare byte. An index past a shortened
    // table gives black instead of reading into the pixels.
    auto paletteColour = [&](uint32_t index) -> QRgb {
        if (index >= colours)
            return qRgb(0, 0, 0);
        const uint8_t* e = table + index * 4;
        return qRgb(e[2], e[1], e[0]);
    };
    for (int y = 0; y < absH; ++y) {
        // With a positive height the bottom row is stored first: of three rows, y = 0 reads row 2.
        const int sourceRow = height < 0 ? y : absH - 1 - y;
        const uint8_t* row = d + pixelsAt + size_t(sourceRow) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
            // With 4 bits, the even pixel is in the high half.
            case 1: out[x] = paletteColour((row[x / 8] >> (7 - x % 8)) & 1u); break;
            case 4: out[x] = paletteColour((row[x / 2] >> (x % 2 ? 0 : 4)) & 15u); break;
            case 8: out[x] = paletteColour(row[x]); break;
            case 16: {
                const uint32_t v = u16(row + 2 * x);
                out[x] = qRgb(channel(v, rMask), channel(v, gMask), channel(v, bMask));
                break;
            }
            case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: {
                const uint32_t v = u32(row + 4 * x);
                out[x] = qRgba(channel(v, rMask), channel(v, gMask), channel(v, bMask),
                               alpha ? channel(v, aMask) : 255);
                break;
            }
            }
        }
    }
    return fromPixels(image, alpha);
}

// Looks at the offered formats without reading the data, so 1 does not promise that FromClipboard
// will return a graphic.
int CVor_PastedGraphicReference::HasClipboardGraphic()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return 0;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return 0;
    for (const char* type : kEmfMimeTypes)
        if (mime->hasFormat(QLatin1String(type)))
            return 1;
    return mime->hasImage() ? 1 : 0;
}

std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::FromClipboard()
{
    // The clipboard belongs to QGuiApplication; a process with no application object, or a plain
    // QCoreApplication, gets an empty result.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return nullptr;
    // An EMF format that is empty, too large or fails the check does not end the search: the next
    // format is tried, and the image after them.
    for (const char* type : kEmfMimeTypes) {
        if (!mime->hasFormat(QLatin1String(type)))
            continue;
        const QByteArray bytes = mime->data(QLatin1String(type));
        if (bytes.size() >= 1 && size_t(bytes.size()) <= kMaxBytes)
            if (auto g = FromBytes(bytes.constData(), size_t(bytes.size())))
                return g;
    }
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull())
            return fromPixels(image, image.hasAlphaChannel());
    }
    return nullptr;
}

// The field checks come before the allocation, so a damaged byte count throws instead of reserving
// memory for it.
std::shared_ptr<CVor_PastedGraphicReference> CVor_PastedGraphicReference::Load(CArchive& ar)
{
    int version = 0, frameW = 0, frameH = 0;
    DWORD count = 0;
    ar >> version >> frameW >> frameH >> count;
    if (version != 1 || frameW <= 0 || frameH <= 0 || count < kMinBytes || count > kMaxBytes)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    if (ar.GetBytesLeft() < count)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    std::vector<uint8_t> bytes(count);
    if (ar.Read(bytes.data(), count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    auto graphic = FromBytes(bytes.data(), bytes.size());
    // The frame size is stored beside bytes that also contain it; a record in which the two
    // disagree is refused.
    if (!graphic || graphic->m_frameW != frameW || graphic->m_frameH != frameH)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    return graphic;
}

// Load accepts version 1 and nothing else, so a change to these fields needs a new number there
// too.
void CVor_PastedGraphicReference::Store(CArchive& ar) const
{
    ar << int(1) << m_frameW << m_frameH << DWORD(m_bytes.size());
    ar.Write(m_bytes.data(), UINT(m_bytes.size()));
}

// The smaller of the two scales lets the whole frame fit. A 2000 x 1000 frame in a 300 x 100
// rectangle gets scale 0.1, becomes 200 x 100 and starts 50 from the left. Both frame sides must
// be above 0, as they are divisors.
CRect CVor_PastedGraphicReference::fitRect(int frameW, int frameH, const CRect& r)
{
    const double s = std::min(double(r.Height()) / frameH, double(r.Width()) / frameW);
    int w = int(frameW * s);
    int h = int(frameH * s);
    // A very thin picture may truncate to 0, which render would refuse, so one pixel is the least.
    if (w < 2)
        w = 1;
    if (h < 2)
        h = 1;
    const int left = r.left + (r.Width() - w) / 2;
    const int top = r.top + (r.Height() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

int CVor_PastedGraphicReference::DrawDevice(CDC* dc, CRect rect)
{
    if (!dc || m_frameW <= 0 || m_frameH <= 0)
        return 0;
    // Normalising has to come before the empty test, because a rectangle with swapped edges counts
    // as empty.
    rect.NormalizeRect();
    if (rect.IsRectEmpty())
        return 0;
    const CRect drawn = fitRect(m_frameW, m_frameH, rect);
    const QImage image = render(QSize(drawn.Width(), drawn.Height()));
    if (image.isNull())
        return 0;
    return dc->DrawDeviceImage(drawn, image, rect) ? 1 : 0;
}

void CVor_PastedGraphicReference::getRecordExtend(int& width, int& height)
{
    width = m_frameW;
    height = m_frameH;
}

void CVor_PastedGraphicReference::Draw(CDC* dc, unsigned long, unsigned long, unsigned long, int, int, unsigned int,
                                       CRect* rect, int, double)
{
    if (!dc || !rect)
        return;
    // Works on a copy, so the caller's rectangle keeps its logical units. If the conversion swaps
    // the edges, DrawDevice puts them right.
    CRect device = *rect;
    dc->LPtoDP(&device);
    DrawDevice(dc, device);
}

QImage CVor_PastedGraphicReference::render(QSize size)
{
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxSide || size.height() > kMaxSide)
        return QImage();
    // The lock is held while the metafile plays, so two threads asking for the same size play it
    // once.
    std::lock_guard<std::mutex> guard(m_cacheLock);
    if (m_playFailed)
        return QImage();
    const auto key = std::make_pair(size.width(), size.height());
    auto found = m_cache.find(key);
    if (found != m_cache.end())
        return found->second;
    QImage image = Vor_PlayEmf(m_bytes.data(), m_bytes.size(), size);
    if (image.isNull()) {
        // The bytes do not change after construction, so one failure is remembered and later calls
        // for any size return at once.
        m_playFailed = true;
        return QImage();
    }
    // At most eight sizes are kept; a ninth empties the cache and becomes its first entry.
    if (m_cache.size() >= 8)
        m_cache.clear();
    m_cache.emplace(key, image);
    return image;
}
