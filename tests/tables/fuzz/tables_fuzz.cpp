// libFuzzer target over pasted pictures: the metafile check and, for bytes it accepts, playback
// through the player process and the SVG renderer, as a cell of a bar list draws them.
//
// The first byte chooses the form of the rest: 0 the bytes as they are; any other value takes the
// rest as records, puts a header before them and an end record after, and makes every size and
// count agree, so the player sees many inputs that the check lets through. Built and run by
// run_fuzz.sh.
#include "emfbytes.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Records from the data: a type and a size each, the size made a multiple of 4 within what is left.
std::string wrap(const uint8_t* data, size_t size)
{
    std::string body;
    uint32_t records = 0;
    size_t at = 0;
    while (size - at >= 8 && records < 2000) {
        const uint32_t type = get32(data + at);
        uint32_t n = get32(data + at + 4);
        const size_t left = size - at;
        if (n < 8 || n > left)
            n = uint32_t(left);
        n &= ~3u;
        if (n < 8)
            break;
        if (type == 1 || type == 14) { // no second header, no early end
            at += n;
            continue;
        }
        put32(body, type);
        put32(body, n);
        body.append(reinterpret_cast<const char*>(data + at + 8), n - 8);
        at += n;
        ++records;
    }
    std::string h;
    put32(h, 1);
    put32(h, 108);
    for (uint32_t v : {0u, 0u, 200u, 100u, 0u, 0u, 4000u, 2000u})
        put32(h, v);
    put32(h, 0x464D4520);
    put32(h, 0x10000);
    put32(h, uint32_t(108 + body.size() + 20));
    put32(h, records + 2);
    put32(h, 1);
    for (uint32_t v : {0u, 0u, 0u, 1920u, 1080u, 508u, 286u, 0u, 0u, 0u, 508000u, 286000u})
        put32(h, v);
    std::string eof;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        put32(eof, v);
    return h + body + eof;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "tables_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    static bool limited = [] {
        CVor_EmfPlayLimits limits;
        limits.timeoutMs = 3000;
        limits.cpuSeconds = 3;
        limits.memoryBytes = 512ull << 20;
        Vor_SetEmfPlayLimits(limits);
        return true;
    }();
    (void)app;
    (void)limited;
    if (size < 1)
        return 0;
    const std::string bytes = data[0] == 0 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                           : wrap(data + 1, size - 1);
    int w = 0, h = 0;
    if (!Vor_CheckEmfBytes(bytes.data(), bytes.size(), &w, &h))
        return 0;
    if (w <= 0 || h <= 0)
        __builtin_trap(); // the check promised a frame
    (void)Vor_PlayEmf(bytes.data(), bytes.size(), QSize(48, 32));
    return 0;
}
