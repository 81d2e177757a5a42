#pragma once
// A picture pasted into an image line of a bar list: an enhanced metafile (EMF) kept as its bytes.
// Whatever the clipboard offers becomes EMF bytes (a raster image is recorded into an EMF of our
// own writing: header, a white fill, the pixels as STRETCHDIBITS, end of file); the bytes are
// checked record by record before a graphic exists, stored unchanged, and drawn by playing them
// through libemf2svg into an SVG renderer. Graphics are made only by the factories and shared
// (std::shared_ptr) by the line, its undo snapshots and its clipboard copies.
#include "emfbytes.h"
#include "referencebase.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CArchive;
class CDC;

class CVor_PastedGraphicReference : public CVor_ReferenceBase
{
public:
    ~CVor_PastedGraphicReference() override;

    // Limits of what is accepted.
    static constexpr size_t kMinBytes = vor_emf::kMinBytes;
    static constexpr size_t kMaxBytes = vor_emf::kMaxBytes;
    static constexpr size_t kMaxDibBytes = 134217728;  // 128 MiB
    static constexpr int kMaxSide = 16384;             // pixels
    static constexpr long long kMaxPixels = 16000000;
    // What a raster metafile of ours takes besides its pixels: header, fill, the bitmap record's
    // fields and bitmap header, end of file.
    static constexpr size_t kRasterEmfOverhead = 108 + 12 + 12 + 24 + 80 + 40 + 20;
    // The offset of the first pixel in such a metafile.
    static constexpr size_t kRasterEmfPixels = 108 + 12 + 12 + 24 + 80 + 40;

    // EMF bytes, checked (header, every record's size, EOF last, the header's counts); empty on any
    // fault.
    static std::shared_ptr<CVor_PastedGraphicReference> FromBytes(const void* bytes, size_t length);
    // A packed DIB (BITMAPINFOHEADER or a later header, colour table, pixels). A 32-bit DIB with a
    // version-5 header and the standard masks keeps its alpha: it is blended over white.
    static std::shared_ptr<CVor_PastedGraphicReference> FromDib(const void* block, size_t size);
    // A raster image without alpha: transparent pixels are taken as they are stored.
    static std::shared_ptr<CVor_PastedGraphicReference> FromBitmap(const QImage& image);
    // What the system clipboard offers: EMF bytes when there are any, else its image (alpha blended
    // over white).
    static std::shared_ptr<CVor_PastedGraphicReference> FromClipboard();
    static int HasClipboardGraphic();

    // The stored record: int version 1, int frame width, int frame height, unsigned byte count, the
    // bytes. Load throws CArchiveException (badSchema, or endOfFile for missing bytes).
    static std::shared_ptr<CVor_PastedGraphicReference> Load(CArchive& ar);
    void Store(CArchive& ar) const;

    // Plays the picture into the rectangle (device units), centred with its proportions, clipped
    // to the rectangle. 0 when nothing was drawn (no context, empty rectangle, bytes that do not
    // play).
    int DrawDevice(CDC* dc, CRect rect);
    // The drawn rectangle of DrawDevice for a frame and a normalised rectangle.
    static CRect fitRect(int frameW, int frameH, const CRect& rect);

    // The frame size (0.01 mm).
    void getRecordExtend(int& width, int& height) override;
    // Converts the rectangle to device units and calls DrawDevice; colours, flags and scale unused.
    void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour, int x, int y,
              unsigned int notUsed, CRect* rect, int showName, double ratio) override;

    const std::vector<uint8_t>& getBytes() const { return m_bytes; }
    int getFrameWidth() const { return m_frameW; }
    int getFrameHeight() const { return m_frameH; }

    // The picture rendered at a size in pixels (white where it draws nothing is transparent);
    // a null image when the bytes do not play. Kept per size.
    QImage render(QSize size);

    // 1 to 16384 pixels a side, at most 16000000 pixels.
    static bool rasterFits(int width, int height);
    // Blends one colour byte over white by an alpha: floor((c * a + 255 * (255 - a) + 127) / 255).
    static uint8_t blendOverWhite(uint8_t c, uint8_t a);
    // Writes a 32-bit top-down BGRA pixel block (alpha ignored) as an EMF of the given frame.
    static std::vector<uint8_t> writeRasterEmf(const uint8_t* bgra, int width, int height, int frameW,
                                               int frameH);

private:
    CVor_PastedGraphicReference(std::vector<uint8_t> bytes, int frameW, int frameH);
    static std::shared_ptr<CVor_PastedGraphicReference> fromPixels(QImage argb, bool blendAlpha);

    std::vector<uint8_t> m_bytes;
    int m_frameW;
    int m_frameH;
    std::mutex m_cacheLock;
    std::map<std::pair<int, int>, QImage> m_cache;
    bool m_playFailed = false;
};
