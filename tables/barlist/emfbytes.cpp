/*
 * Validates metafile bytes and plays them through a separate program. Vor_PlayEmf gets SVG text
 * from Vor_EmfToSvg, which runs the player by way of Vor_RunLimited, and paints that text into an
 * image; a failure on the way comes out as an empty result. Playback does not call
 * Vor_CheckEmfBytes, so a caller that wants the record check runs it separately. The limits and
 * the player path are values shared by the whole process.
 */
#include "emfbytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMF_SIGNATURE = 0x464D4520; // " EMF"
constexpr size_t kHeaderBytes = 108;

// Builds the value byte by byte, lowest first, so neither alignment nor the machine's byte order
// matters: 20 45 4D 46 gives 0x464D4520.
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
    // The offset never passes the length, so the subtraction cannot wrap. A tail under 8 bytes
    // ends the loop and fails.
    while (length - offset >= 8) {
        const uint32_t type = u32(data + offset);
        const uint32_t size = u32(data + offset + 4);
        // A size of at least 8 makes each round advance; comparing with the remainder avoids a sum
        // that could overflow.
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
    // Widened before subtracting: edges of -2000000000 and 2000000000 are 4000000000 apart, too
    // much for a signed 32-bit value.
    const long long left = i32(header + 24), top = i32(header + 28), right = i32(header + 32),
                    bottom = i32(header + 36);
    if (!(left < right) || !(top < bottom) || right - left > vor_emf::kMaxFrame || bottom - top > vor_emf::kMaxFrame)
        return false;
    if (!checkEmfRecords(data, length, u32(header + 52)))
        return false;
    // Outputs are written only after the checks have passed, so a failure leaves them untouched.
    if (frameWidth)
        *frameWidth = int(right - left);
    if (frameHeight)
        *frameHeight = int(bottom - top);
    return true;
}

namespace {

CVor_EmfPlayLimits& playLimits()
{
    static CVor_EmfPlayLimits l;
    return l;
}

QString& playerOverride()
{
    static QString p;
    return p;
}

} // namespace

CVor_EmfPlayLimits Vor_EmfPlayLimits()
{
    return playLimits();
}

CVor_EmfPlayLimits Vor_SetEmfPlayLimits(const CVor_EmfPlayLimits& limits)
{
    const CVor_EmfPlayLimits old = playLimits();
    playLimits() = limits;
    return old;
}

QString Vor_EmfPlayerPath()
{
    if (!playerOverride().isEmpty())
        return playerOverride();
    // Without an application object there is no program directory to build on; the empty path
    // makes Vor_RunLimited fail at once.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/korvo-emfplay");
}

QString Vor_SetEmfPlayer(const QString& program)
{
    const QString old = playerOverride();
    playerOverride() = program;
    return old;
}

bool Vor_RunLimited(const QString& program, const QStringList& arguments, const QByteArray& input, QByteArray* output,
                    const CVor_EmfPlayLimits& limits)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(limits.memoryBytes);
    const rlim_t cpu = rlim_t(limits.cpuSeconds);
    // Runs in the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([memory, cpu] {
        // Soft and hard limits are equal, and they carry over into the program that exec starts.
        struct rlimit m = {memory, memory};
        ::setrlimit(RLIMIT_AS, &m);
        struct rlimit c = {cpu, cpu};
        ::setrlimit(RLIMIT_CPU, &c);
        struct rlimit core = {0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
    });
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(limits.timeoutMs))
        return false;
    process.write(input);
    // The channel closes once the queued input is written, so the program sees the end of its
    // input.
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    auto stop = [&] {
        process.kill();
        process.waitForFinished(1000);
        return false;
    };
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0)
            return stop();
        // Waiting in slices of at most 50 ms lets the output be collected and its size tested
        // while the program still runs.
        process.waitForFinished(int(std::min<qint64>(left, 50)));
        out += process.readAllStandardOutput();
        if (out.size() > limits.maxOutputBytes)
            return stop();
    }
    // Output can arrive between the last read and the exit, so it is fetched and measured once
    // more.
    out += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || out.size() > limits.maxOutputBytes)
        return false;
    if (output)
        *output = out;
    return true;
}

QByteArray Vor_EmfToSvg(const void* bytes, size_t length, int width, int height)
{
    if (!bytes || length == 0 || length > vor_emf::kMaxBytes || width < 1 || height < 1)
        return QByteArray();
    QByteArray svg;
    // Wraps the caller's bytes without copying them; they must stay in place until the run has
    // ended, which is before this returns.
    const QByteArray input = QByteArray::fromRawData(static_cast<const char*>(bytes), qsizetype(length));
    if (!Vor_RunLimited(Vor_EmfPlayerPath(), {QString::number(width), QString::number(height)}, input, &svg,
                        Vor_EmfPlayLimits()))
        return QByteArray();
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
    // A new QImage holds undefined pixels, so areas the picture leaves free need this fill.
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p, QRectF(0, 0, size.width(), size.height()));
    p.end();
    return image;
}
