#pragma once
// Enhanced-metafile bytes on their own: the record check every pasted picture passes, and playback
// through libemf2svg into Qt's SVG renderer. Nothing here knows tables or device contexts, so the
// fuzz target runs exactly this code over untrusted bytes.
#include <QByteArray>
#include <QImage>
#include <QSize>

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

// The metafile as SVG text for a picture of width x height pixels; empty when it does not play.
QByteArray Vor_EmfToSvg(const void* bytes, size_t length, int width, int height);

// The metafile rendered into a transparent image of that size; a null image when it does not play.
QImage Vor_PlayEmf(const void* bytes, size_t length, QSize size);
