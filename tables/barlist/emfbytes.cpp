#include "emfbytes.h"

#include <emf2svg.h>

#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMF_SIGNATURE = 0x464D4520; // " EMF"
constexpr size_t kHeaderBytes = 108;

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t i32(const uint8_t* p)
{
    return int32_t(u32(p));
}

// Record sizes, EOF at the very end, the header's record count.
bool checkEmfRecords(const uint8_t* data, size_t length, uint32_t headerRecords)
{
    size_t offset = 0;
    long long records = 0;
    bool sawEof = false;
    while (length - offset >= 8) {
        const uint32_t type = u32(data + offset);
        const uint32_t size = u32(data + offset + 4);
        if (size < 8 || size % 4 != 0 || size > length - offset)
            return false;
        if (records == 0 && type != EMR_HEADER)
            return false;
        if (++records > vor_emf::kMaxRecords)
            return false;
        if (type == EMR_EOF) {
            if (offset + size != length)
                return false;
            sawEof = true;
        }
        offset += size;
        if (offset == length)
            return sawEof && records == (long long)headerRecords;
    }
    return false;
}

// The converter keeps state of its own while it works: one conversion at a time.
std::mutex& playbackLock()
{
    static std::mutex m;
    return m;
}

} // namespace

bool Vor_CheckEmfBytes(const void* bytes, size_t length, int* frameWidth, int* frameHeight)
{
    if (!bytes || length < vor_emf::kMinBytes || length > vor_emf::kMaxBytes)
        return false;
    const auto* data = static_cast<const uint8_t*>(bytes);
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, data, length < kHeaderBytes ? length : kHeaderBytes);
    if (u32(header) != EMR_HEADER || u32(header + 4) < 88 || u32(header + 40) != EMF_SIGNATURE ||
        u32(header + 48) != length)
        return false;
    const long long left = i32(header + 24), top = i32(header + 28), right = i32(header + 32),
                    bottom = i32(header + 36);
    if (!(left < right) || !(top < bottom) || right - left > vor_emf::kMaxFrame || bottom - top > vor_emf::kMaxFrame)
        return false;
    if (!checkEmfRecords(data, length, u32(header + 52)))
        return false;
    if (frameWidth)
        *frameWidth = int(right - left);
    if (frameHeight)
        *frameHeight = int(bottom - top);
    return true;
}

QByteArray Vor_EmfToSvg(const void* bytes, size_t length, int width, int height)
{
    if (!bytes || length == 0 || width < 1 || height < 1)
        return QByteArray();
    const auto* data = static_cast<const char*>(bytes);
    std::vector<char> contents(data, data + length); // the converter takes a writable buffer
    char ns[] = "";
    generatorOptions options{};
    options.nameSpace = ns;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* out = nullptr;
    size_t outLength = 0;
    int ok = 0;
    {
        std::lock_guard<std::mutex> guard(playbackLock());
        ok = emf2svg(contents.data(), contents.size(), &out, &outLength, &options);
    }
    QByteArray svg;
    if (ok && out && outLength > 0)
        svg = QByteArray(out, qsizetype(outLength));
    std::free(out);
    return svg;
}

QImage Vor_PlayEmf(const void* bytes, size_t length, QSize size)
{
    const QByteArray svg = Vor_EmfToSvg(bytes, length, size.width(), size.height());
    if (svg.isEmpty())
        return QImage();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p, QRectF(0, 0, size.width(), size.height()));
    p.end();
    return image;
}
