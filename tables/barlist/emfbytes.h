#pragma once
// Enhanced-metafile bytes on their own: the record check every pasted picture passes, and playback
// into Qt's SVG renderer. The conversion to SVG (libemf2svg) runs in a process of its own, the
// player korvo-emfplay beside the program, under limits of time, memory and output: fuzzing found
// damaged records that make the converter read past its input (a mono brush record), which we
// cannot mend in the library, so whatever such bytes do ends with the player. A player that
// crashes, hangs past the time, floods its output or answers no SVG means the picture does not
// play; it is then drawn as an empty cell. Nothing here knows tables or device contexts, so the
// fuzz target runs exactly this code over untrusted bytes.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace vor_emf {
constexpr size_t kMinBytes = 88;
constexpr size_t kMaxBytes = 33554432; // 32 MiB
constexpr int kMaxFrame = 10000000;    // 0.01 mm, 100 m a side
constexpr int kMaxRecords = 1000000;
}

// True when the bytes are one enhanced metafile: the header (type, size, signature, total bytes,
// a frame of positive size within the limit), then records of sizes that are multiples of 4 and
// lie inside the data, EOF as the last record, as many records as the header says. The frame
// size (0.01 mm) goes to the outputs.
bool Vor_CheckEmfBytes(const void* bytes, size_t length, int* frameWidth = nullptr, int* frameHeight = nullptr);

// Limits of one run of the player.
struct CVor_EmfPlayLimits
{
    int timeoutMs = 10000;                       // wall time
    int cpuSeconds = 10;                         // RLIMIT_CPU
    unsigned long long memoryBytes = 1ull << 30; // RLIMIT_AS
    qsizetype maxOutputBytes = 268435456;        // 256 MiB of SVG
};
CVor_EmfPlayLimits Vor_EmfPlayLimits();
// Tests and the fuzz target lower them; returns the former ones.
CVor_EmfPlayLimits Vor_SetEmfPlayLimits(const CVor_EmfPlayLimits& limits);

// The player: korvo-emfplay beside the program unless another was set (tests); the former one back.
QString Vor_EmfPlayerPath();
QString Vor_SetEmfPlayer(const QString& program);

// Runs a program with the input on its standard input under the limits; true with its standard
// output when it ended by itself with exit code 0 within the time and the output limit.
bool Vor_RunLimited(const QString& program, const QStringList& arguments, const QByteArray& input, QByteArray* output,
                    const CVor_EmfPlayLimits& limits);

// The metafile as SVG text for a picture of width x height pixels; empty when it does not play.
QByteArray Vor_EmfToSvg(const void* bytes, size_t length, int width, int height);

// The metafile rendered into a transparent image of that size; a null image when it does not play.
QImage Vor_PlayEmf(const void* bytes, size_t length, QSize size);
