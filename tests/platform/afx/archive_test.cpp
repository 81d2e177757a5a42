// The binary archive: byte-exact stored forms, untrusted input, versions, save-load identity.
#include "afxarchive.h"
#include "afxfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

// ---- the largest allocation while a check runs -----------------------------------------------
// Every operator new of the program (also those in the libraries) comes here, so a test can see
// that a bad length in a file never turns into a large allocation.
namespace {
// Shared by the replaced operator new, which reads it, and TrackAllocations, which turns it on and
// off. Both variables are atomic because an allocation can come from any thread, and both are set
// up at compile time, so allocations made while other globals are being constructed already find
// valid values.
std::atomic<bool> g_track{false};
// The largest single request, not a sum: a thousand blocks of 1 KB still count as 1 KB.
std::atomic<size_t> g_largest{0};

// Measures from its construction to the end of its scope. The counters are global, so two of these
// must not overlap: a second one would reset the first one's maximum, and its destructor would
// stop tracking for both.
struct TrackAllocations
{
    TrackAllocations()
    {
        // Reset before tracking starts, so that no allocation recorded under the new scope is
        // wiped out.
        g_largest = 0;
        g_track = true;
    }
    ~TrackAllocations() { g_track = false; }
    size_t largest() const { return g_largest; }
};
}

// Replaces the global operator new, and array new reaches it by default. Memory taken straight
// from malloc does not pass through here.
void* operator new(std::size_t n)
{
    if (g_track) {
        size_t seen = g_largest;
        // Raises the maximum without a lock. A failed exchange reloads seen: with n = 500 and seen
        // = 100, if another thread stores 800 first, seen becomes 800 and the loop ends, leaving
        // the larger value in place.
        while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
        }
    }
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Must be replaced together with operator new: its memory comes from malloc and has to go back
// through free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The sized form the compiler may call instead; malloc keeps its own record of the size, so the
// argument is not needed.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {
// Bytes as upper-case pairs with single spaces between them, so that a failed comparison prints
// readably. Empty input gives an empty string.
std::string hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    // Read as unsigned: a negative char would be widened with its sign and print as FFFFFFA5
    // instead of A5, cut short by the four-byte buffer.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
        out += buf;
    }
    return out;
}

// The reverse of hex() for the tables below. It expects only hex digits and spaces, does not check
// them, and drops an unpaired last digit.
std::string unhex(const char* text)
{
    std::string out;
    unsigned v = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ')
            continue;
        // Digits sort below letters in ASCII, and | 0x20 folds case. For "1F": v becomes 1, then 1
        // * 16 + 15 = 31.
        v = v * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++digits == 2) {
            out += char(v);
            v = 0;
            digits = 0;
        }
    }
    return out;
}

// Reads the whole file through its own position and leaves that position at the end, so a caller
// that goes on to load from the same file must rewind it first.
std::string contentOf(CFile& f)
{
    std::string bytes(size_t(f.GetLength()), '\0');
    f.SeekToBegin();
    if (!bytes.empty()) {
        EXPECT_EQ(f.Read(&bytes[0], UINT(bytes.size())), bytes.size());
    }
    return bytes;
}

// What a store operation writes.
std::string stored(const std::function<void(CArchive&)>& write)
{
    CMemFile mem;
    CArchive ar(&mem, CArchive::store);
    write(ar);
    // The archive buffers its output; without Close the last bytes might not be in mem when it is
    // read below.
    ar.Close();
    return contentOf(mem);
}

// A loading archive over the given bytes; the memory file copies them.
struct Filled
{
    // The base part of Loader, so that the bytes are in place and the position is back at 0 before
    // the archive member is constructed over the file. Destruction runs the other way, archive
    // first.
    explicit Filled(const std::string& bytes)
    {
        if (!bytes.empty())
            mem.Write(bytes.data(), UINT(bytes.size()));
        mem.SeekToBegin();
    }
    CMemFile mem;
};
struct Loader : Filled
{
    explicit Loader(const std::string& bytes) : Filled(bytes), ar(&mem, CArchive::load) {}
    CArchive ar;
};
}

// ---- golden forms ------------------------------------------------------------------------------

struct StringCase
{
    int length;
    // The expected length bytes in front of the text, written as hex for unhex().
    const char* prefix;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StringCase. Without it a failure would show the raw bytes of the struct, pointer included.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

class ArchiveStringPrefix : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(ArchiveStringPrefix, LengthPrefixAndRoundTrip)
{
    const StringCase c = GetParam();
    std::string body(size_t(c.length), '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('A' + i % 26);
    const CString text(body.data(), c.length);

    const std::string bytes = stored([&](CArchive& ar) { ar << text; });
    const std::string prefix = unhex(c.prefix);
    // Stops the test here on a mismatch, because substr below throws if bytes is shorter than the
    // prefix.
    ASSERT_EQ(bytes.size(), prefix.size() + body.size());
    EXPECT_EQ(hex(bytes.substr(0, prefix.size())), hex(prefix));
    EXPECT_EQ(bytes.substr(prefix.size()), body);

    Loader in(bytes);
    // Starts with text so that the case of length 0 proves that loading clears the old value.
    CString back("not empty");
    in.ar >> back;
    EXPECT_TRUE(back == text);
    EXPECT_EQ(in.ar.GetBytesLeft(), 0u);
}

// The lengths lie on both sides of each change of form: up to 254 one byte, from 255 FF and 16
// bits, from 0xFFFE FF FF FF and 32 bits. 0xFFFE cannot use the 16-bit form, because FF FE FF is
// the marker of a UTF-16 string.
INSTANTIATE_TEST_SUITE_P(Golden, ArchiveStringPrefix,
                         ::testing::Values(StringCase{0, "00"}, StringCase{1, "01"}, StringCase{254, "FE"},
                                           StringCase{255, "FF FF 00"}, StringCase{0xFFFD, "FF FD FF"},
                                           StringCase{0xFFFE, "FF FF FF FE FF 00 00"},
                                           StringCase{0x10000, "FF FF FF 00 00 01 00"}),
                         [](const ::testing::TestParamInfo<StringCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, hence Bytes254 and the like.
                             return "Bytes" + std::to_string(info.param.length);
                         });

TEST(Archive, CodePage936StringKeepsItsBytes)
{
    // The prefix counts bytes, not characters: three characters of two bytes each and two digits
    // make 08.
    const CString spec("φ12钢筋");
    EXPECT_EQ(hex(stored([&](CArchive& ar) { ar << spec; })), "08 A6 D5 31 32 B8 D6 BD EE");
}

struct NumberCase
{
    const char* name;
    std::function<void(CArchive&)> write;
    const char* bytes;
    std::function<bool(CArchive&)> readBack; // reads the value and answers whether it matches
};

// Each value is compared with fixed bytes as well as read back, since a writer and reader that
// shared the same mistake would still agree with each other. Example: 12.5 is 0x4029000000000000
// as a double, so 29 40 come last.
TEST(Archive, NumbersAreLittleEndianByteExact)
{
    const NumberCase cases[] = {
        {"BYTE", [](CArchive& ar) { ar << BYTE(0xA5); }, "A5",
         [](CArchive& ar) { BYTE v; ar >> v; return v == 0xA5; }},
        {"WORD", [](CArchive& ar) { ar << WORD(0xABCD); }, "CD AB",
         [](CArchive& ar) { WORD v; ar >> v; return v == 0xABCD; }},
        {"short", [](CArchive& ar) { ar << short(-2); }, "FE FF",
         [](CArchive& ar) { short v; ar >> v; return v == -2; }},
        {"int", [](CArchive& ar) { ar << int(-2); }, "FE FF FF FF",
         [](CArchive& ar) { int v; ar >> v; return v == -2; }},
        {"LONG", [](CArchive& ar) { ar << LONG(0x01020304); }, "04 03 02 01",
         [](CArchive& ar) { LONG v; ar >> v; return v == 0x01020304; }},
        {"UINT", [](CArchive& ar) { ar << UINT(0x12345678u); }, "78 56 34 12",
         [](CArchive& ar) { UINT v; ar >> v; return v == 0x12345678u; }},
        {"DWORD", [](CArchive& ar) { ar << DWORD(0xFFFFFFFEu); }, "FE FF FF FF",
         [](CArchive& ar) { DWORD v; ar >> v; return v == 0xFFFFFFFEu; }},
        {"BOOL", [](CArchive& ar) { ar << BOOL(TRUE); }, "01 00 00 00",
         [](CArchive& ar) { BOOL v; ar >> v; return v == TRUE; }},
        {"float", [](CArchive& ar) { ar << 1.5f; }, "00 00 C0 3F",
         [](CArchive& ar) { float v; ar >> v; return v == 1.5f; }},
        {"float -0.1", [](CArchive& ar) { ar << -0.1f; }, "CD CC CC BD",
         [](CArchive& ar) { float v; ar >> v; return v == -0.1f; }},
        {"double", [](CArchive& ar) { ar << 12.5; }, "00 00 00 00 00 00 29 40",
         [](CArchive& ar) { double v; ar >> v; return v == 12.5; }},
        {"double -0.1", [](CArchive& ar) { ar << -0.1; }, "9A 99 99 99 99 99 B9 BF",
         [](CArchive& ar) { double v; ar >> v; return v == -0.1; }},
        {"long long", [](CArchive& ar) { ar << -3LL; }, "FD FF FF FF FF FF FF FF",
         [](CArchive& ar) { long long v; ar >> v; return v == -3; }},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = stored(c.write);
        // Passing the expected text through unhex() and hex() gives both sides the same spacing
        // and case.
        EXPECT_EQ(hex(bytes), hex(unhex(c.bytes)));
        Loader in(bytes);
        EXPECT_TRUE(c.readBack(in.ar));
        EXPECT_EQ(in.ar.GetBytesLeft(), 0u);
    }
}

// A count up to 0xFFFE takes two bytes. 0xFFFF is itself the sign for the long form, so it is
// stored as FF FF and then four bytes, and 0x12345 becomes FF FF 45 23 01 00.
TEST(Archive, CountFormRoundTrips)
{
    const struct
    {
        DWORD count;
        const char* bytes;
    } cases[] = {
        {0, "00 00"}, {1, "01 00"}, {0xFFFE, "FE FF"}, {0xFFFF, "FF FF FF FF 00 00"}, {0x12345, "FF FF 45 23 01 00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string bytes = stored([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(hex(bytes), hex(unhex(c.bytes)));
        // The reader sees as many bytes behind the count as there are elements.
        Loader in(bytes + std::string(c.count, 'x'));
        EXPECT_EQ(in.ar.ReadCount(), c.count);
    }
}

// ---- untrusted input ---------------------------------------------------------------------------

struct BadInput
{
    const char* name;
    const char* bytes;
    std::function<void(CArchive&)> read;
};

// Each input promises more than it holds: "05 41 42" announces five bytes and has two. The UTF-16
// marker is the exception, a form the reader has to refuse.
TEST(Archive, TruncatedOrOverlongInputIsAFormatErrorWithoutLargeAllocation)
{
    const BadInput cases[] = {
        {"int from 3 bytes", "01 02 03", [](CArchive& ar) { int v; ar >> v; }},
        {"double from 7 bytes", "01 02 03 04 05 06 07", [](CArchive& ar) { double v; ar >> v; }},
        {"second int missing", "01 00 00 00", [](CArchive& ar) { int a, b; ar >> a >> b; }},
        {"empty file", "", [](CArchive& ar) { BYTE v; ar >> v; }},
        {"string cut short", "05 41 42", [](CArchive& ar) { CString s; ar >> s; }},
        {"16-bit length missing", "FF 10", [](CArchive& ar) { CString s; ar >> s; }},
        {"16-bit length past the end", "FF FD FF 41 42 43", [](CArchive& ar) { CString s; ar >> s; }},
        {"0x7FFFFFFF-byte string in 10 bytes", "FF FF FF FF FF FF 7F 41 42 43",
         [](CArchive& ar) { CString s; ar >> s; }},
        {"0xFFFFFFFF-byte string", "FF FF FF FF FF FF FF 41 42 43", [](CArchive& ar) { CString s; ar >> s; }},
        {"UTF-16 marker", "FF FE FF 02 41 00", [](CArchive& ar) { CString s; ar >> s; }},
        {"count past the end", "FF FF FF FF FF 7F 01 02", [](CArchive& ar) { ar.ReadCount(); }},
        {"16-bit count past the end", "10 00 01 02", [](CArchive& ar) { ar.ReadCount(); }},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        Loader in(unhex(c.bytes));
        // Starts after the Loader is built, so that the archive's buffer and the memory file's
        // copy are not counted.
        TrackAllocations track;
        try {
            c.read(in.ar);
            ADD_FAILURE() << "no error";
        } catch (const CArchiveException& e) {
            // Either cause will do: the input may be reported as ended too early or as malformed.
            EXPECT_TRUE(e.m_cause == CArchiveException::endOfFile || e.m_cause == CArchiveException::badSchema)
                << e.m_cause;
        }
        EXPECT_LT(track.largest(), size_t(64 * 1024));
    }
}

TEST(Archive, AllocationTrackingSeesStringBuffers)
{
    // The check above means something only if a real string's buffer is seen.
    const std::string bytes = stored([](CArchive& ar) { ar << CString(std::string(200000, 'q')); });
    // Has to come before the tracking: the memory file's own copy of the 200000 bytes could
    // otherwise meet the limit without the string's buffer being seen.
    Loader in(bytes);
    TrackAllocations track;
    CString s;
    in.ar >> s;
    EXPECT_GE(track.largest(), size_t(200000));
}

// After the int is read 12 bytes are left: three elements of 4 bytes fit exactly, four would need
// 16.
TEST(Archive, CheckCountUsesTheElementSize)
{
    Loader in(unhex("03 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C"));
    int n;
    in.ar >> n;
    EXPECT_NO_THROW(in.ar.CheckCount(3, 4));
    EXPECT_THROW(in.ar.CheckCount(4, 4), CArchiveException);
    // This count times 4 is 2^64, which wraps to 0 in 64 bits, so a check that simply multiplied
    // would let it pass.
    EXPECT_THROW(in.ar.CheckCount(0x4000000000000000ull, 4), CArchiveException);
}

TEST(Archive, WrongDirectionIsRefused)
{
    CMemFile mem;
    CArchive out(&mem, CArchive::store);
    int v = 0;
    try {
        out >> v;
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    Loader in(unhex("01 00 00 00"));
    try {
        in.ar << 1;
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

// Every kind of value written and read back through the smallest buffer, shifted by 0 to 15 bytes
// so that each kind lands across the buffer's edge in one of the runs.
TEST(Archive, ValuesAcrossTheBufferEdgeRoundTrip)
{
    const std::string text(40, 'x'), longText(300, 'y');
    const auto writeAll = [&](CArchive& ar, int shift) {
        for (int i = 0; i < shift; ++i)
            ar << BYTE(i);
        // One round takes 27 bytes of numbers, 41 and 303 for the strings with their prefixes, and
        // 4 raw, 375 in all. As 375 is 119 modulo 128, each round starts 9 bytes earlier relative
        // to the buffer size than the one before.
        for (int round = 0; round < 8; ++round) {
            ar << BYTE(0xA5) << WORD(0xABCD) << DWORD(0x12345678u) << -3LL << 1.5f << -0.1;
            ar << CString(text.c_str()) << CString(longText.c_str());
            ar.Write("raw!", 4);
        }
    };
    for (int shift = 0; shift < 16; ++shift) {
        SCOPED_TRACE(shift);
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store, 128);
            writeAll(ar, shift);
            ar.Close();
        }
        // The size of the buffer must not show in the stored bytes, so this compares with an
        // archive of the default size.
        EXPECT_EQ(contentOf(mem), stored([&](CArchive& ar) { writeAll(ar, shift); }));
        mem.SeekToBegin();
        CArchive ar(&mem, CArchive::load, 128);
        for (int i = 0; i < shift; ++i) {
            BYTE b = 0;
            ar >> b;
            // Once the stream is out of step every later value would differ too, so the test ends
            // here.
            ASSERT_EQ(b, BYTE(i));
        }
        for (int round = 0; round < 8; ++round) {
            BYTE b = 0;
            WORD w = 0;
            DWORD d = 0;
            long long ll = 0;
            float f = 0;
            double x = 0;
            CString s1, s2;
            char raw[4] = {};
            // The stream carries no type marks, so the values must be read in exactly the order
            // writeAll stored them.
            ar >> b >> w >> d >> ll >> f >> x >> s1 >> s2;
            ASSERT_EQ(ar.Read(raw, 4), 4u);
            EXPECT_EQ(b, 0xA5);
            EXPECT_EQ(w, 0xABCD);
            EXPECT_EQ(d, 0x12345678u);
            EXPECT_EQ(ll, -3);
            EXPECT_EQ(f, 1.5f);
            EXPECT_EQ(x, -0.1);
            EXPECT_EQ(std::string(s1.GetString()), text);
            EXPECT_EQ(std::string(s2.GetString()), longText);
            EXPECT_EQ(std::string(raw, 4), "raw!");
        }
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
        BYTE past = 0;
        EXPECT_THROW(ar >> past, CArchiveException);
    }
}

// An archive refuses what its direction or state does not allow, also while its buffer has room
// or holds bytes read ahead.
TEST(Archive, RefusalsHoldWhateverTheBufferHolds)
{
    const std::string bytes = unhex("01 00 00 00 02 00 00 00 03 00 00 00");
    struct Case
    {
        const char* name;
        std::function<void(CArchive&)> access;
    };
    const Case reads[] = {
        {"int", [](CArchive& ar) { int v; ar >> v; }},
        {"byte", [](CArchive& ar) { BYTE v; ar >> v; }},
        {"text", [](CArchive& ar) { CString v; ar >> v; }},
        {"raw", [](CArchive& ar) { char v[2]; ar.Read(v, 2); }},
    };
    const Case writes[] = {
        {"int", [](CArchive& ar) { ar << 1; }},
        {"double", [](CArchive& ar) { ar << 1.0; }},
        {"text", [](CArchive& ar) { ar << CString("ab"); }},
        {"raw", [](CArchive& ar) { ar.Write("ab", 2); }},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        CMemFile mem;
        CArchive storing(&mem, CArchive::store); // an empty buffer: all room
        EXPECT_THROW(c.access(storing), CArchiveException);
        Loader closed(bytes);
        int first;
        closed.ar >> first; // the rest is read ahead into the buffer
        closed.ar.Close();
        EXPECT_THROW(c.access(closed.ar), CArchiveException);
        Loader aborted(bytes);
        aborted.ar >> first;
        aborted.ar.Abort();
        EXPECT_THROW(c.access(aborted.ar), CArchiveException);
    }
    for (const Case& c : writes) {
        SCOPED_TRACE(c.name);
        Loader loading(bytes);
        int first;
        loading.ar >> first;
        EXPECT_THROW(c.access(loading.ar), CArchiveException);
        CMemFile mem;
        CArchive closed(&mem, CArchive::store);
        closed << 7;
        closed.Close();
        EXPECT_THROW(c.access(closed), CArchiveException);
        // Only the int written before Close is there: the refused write added nothing to the file.
        EXPECT_EQ(mem.GetLength(), 4u);
    }
}

TEST(Archive, RawReadsStopAtTheEndAndCrossTheBuffer)
{
    std::string bytes(10000, '\0');
    // 7 is odd, so the pattern repeats only after 256 bytes, and a shift by fewer bytes shows up
    // in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    Loader in(bytes);
    BYTE first;
    in.ar >> first; // the buffer now holds read-ahead bytes
    std::string rest(20000, '\0');
    // Unlike >>, a raw Read past the end does not throw: it returns what was left, here 10000 less
    // the one byte already taken, and then 0.
    EXPECT_EQ(in.ar.Read(&rest[0], 20000), 9999u);
    EXPECT_TRUE(rest.substr(0, 9999) == bytes.substr(1));
    EXPECT_EQ(in.ar.Read(&rest[0], 1), 0u);
    EXPECT_THROW(in.ar >> first, CArchiveException);
}

TEST(Archive, ClosingALoadingArchiveGivesBackWhatWasReadAhead)
{
    CMemFile mem;
    const std::string bytes = unhex("01 00 00 00 02 00 00 00 03");
    mem.Write(bytes.data(), UINT(bytes.size()));
    mem.SeekToBegin();
    {
        CArchive ar(&mem, CArchive::load);
        int v;
        ar >> v;
        ar.Close();
    }
    // Close moves the file back from the read-ahead position to the first byte the archive did not
    // hand out, so that other data behind the archive can be read from the same file.
    EXPECT_EQ(mem.GetPosition(), 4u);
}

// ---- versions ----------------------------------------------------------------------------------

TEST(ArchiveVersion, UnknownVersionThrowsMinus100)
{
    const struct
    {
        // Both limits belong to the accepted range: with 3..9, versions 3 and 9 pass, 2 and 10
        // throw.
        int stored, newest, oldest;
        bool throws;
    } cases[] = {{1, 1, 1, false}, {2, 1, 1, true}, {3, 9, 3, false}, {9, 9, 3, false},
                 {10, 9, 3, true}, {2, 9, 3, true}, {0, 2, 1, true}, {-5, 2, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " in " << c.oldest << ".." << c.newest);
        try {
            Vor_CheckVersion(c.stored, c.newest, c.oldest);
            EXPECT_FALSE(c.throws);
        } catch (int code) {
            EXPECT_TRUE(c.throws);
            EXPECT_EQ(code, -100);
        }
    }
}

namespace {
// A stored class as the model writes them: version first, then its fields.
struct Sample
{
    // Written as it stands, so a test can produce a file of another version. Loading checks the
    // stored number in a local variable and leaves this member alone, so a loaded Sample is saved
    // as version 2 again.
    int version = 2;
    int count = 0;
    CString name;
    double length = 0;

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar << version << count << name << length;
        } else {
            int v;
            ar >> v;
            // Has to come before the other fields are read, because their layout depends on the
            // version.
            Vor_CheckVersion(v, 2);
            ar >> count >> name;
            // A version 1 file has no length; the member then keeps the value it had, 0 in a new
            // Sample.
            if (v >= 2)
                ar >> length;
        }
    }
};
}

TEST(ArchiveVersion, ReaderGivenANewerFileThrowsMinus100)
{
    Sample newer;
    newer.version = 3;
    const std::string bytes = stored([&](CArchive& ar) { newer.Serialize(ar); });
    Loader in(bytes);
    Sample back;
    try {
        back.Serialize(in.ar);
        ADD_FAILURE() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, VOR_ERR_VERSION);
        EXPECT_EQ(code, -100);
    }
}

// ---- save-load identity ------------------------------------------------------------------------

namespace {
struct Record
{
    std::vector<Sample> items;
    CString title;

    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar << int(1) << title;
            ar.WriteCount(DWORD(items.size()));
            for (Sample& s : items)
                s.Serialize(ar);
        } else {
            int v;
            ar >> v;
            Vor_CheckVersion(v, 1);
            ar >> title;
            const DWORD n = ar.ReadCount();
            // 17 bytes is the smallest version 2 Sample: version, count, the one-byte prefix of an
            // empty name, and length. 300 items therefore need at least 5100 bytes left. Checking
            // before assign keeps a bad count from allocating the items; a larger size here would
            // refuse valid lists with short names.
            ar.CheckCount(n, 4 + 4 + 1 + 8);
            items.assign(n, Sample());
            for (Sample& s : items)
                s.Serialize(ar);
        }
    }
};

// Covers the different stored forms at once: negative counts, lengths that are mostly not exact in
// binary, and names from 0 to 699 bytes, which use both the one-byte and the 16-bit prefix.
Record makeRecord()
{
    Record r;
    r.title = CString("钢筋表 ") + CString(std::string(5000, 'T'));
    for (int i = 0; i < 300; ++i) {
        Sample s;
        s.count = i * 7 - 50;
        s.length = 1000.0 / (i + 3);
        s.name = CString(std::string(size_t(i * 37 % 700), char('a' + i % 26)));
        r.items.push_back(s);
    }
    r.items.back().name = CString(std::string(70000, 'L')); // a 32-bit length
    return r;
}

void expectSame(const Record& a, const Record& b)
{
    // Ends only this helper, not the calling test, but keeps the loop from indexing past the end
    // of b.
    ASSERT_EQ(a.items.size(), b.items.size());
    EXPECT_TRUE(a.title == b.title);
    for (size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].count, b.items[i].count);
        // Exact comparison is right here, since the double is stored as its eight bytes and not
        // rounded.
        EXPECT_EQ(a.items[i].length, b.items[i].length);
        EXPECT_TRUE(a.items[i].name == b.items[i].name);
    }
}
}

TEST(ArchiveIdentity, SaveLoadSaveOverMemory)
{
    Record original = makeRecord();
    const std::string first = stored([&](CArchive& ar) { original.Serialize(ar); });
    Loader in(first);
    Record loaded;
    loaded.Serialize(in.ar);
    EXPECT_EQ(in.ar.GetBytesLeft(), 0u);
    expectSame(original, loaded);
    // The second save has to give the same bytes, which also covers what expectSame does not
    // compare, such as the version of each Sample.
    EXPECT_TRUE(first == stored([&](CArchive& ar) { loaded.Serialize(ar); }));
}

TEST(ArchiveIdentity, SaveLoadSaveOverARealFile)
{
    const QString dir = korvo_test::freshDir("archive-file");
    const CString path = CString(QDir(dir).filePath(QStringLiteral("list.pld")).toUtf8().constData());
    Record original = makeRecord();
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        CArchive ar(&f, CArchive::store);
        original.Serialize(ar);
        // The archive has to be closed before the file, because its last buffered bytes still go
        // through f.
        ar.Close();
        f.Close();
    }
    Record loaded;
    std::string onDisk;
    {
        CFile f(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
        CArchive ar(&f, CArchive::load);
        loaded.Serialize(ar);
        ar.Close();
        // Read only after the archive is closed, since contentOf moves the position of the same
        // file.
        onDisk = contentOf(f);
    }
    expectSame(original, loaded);
    // Compares the bytes on disk with a save of the loaded record to memory, so the kind of file
    // must make no difference either.
    EXPECT_TRUE(onDisk == stored([&](CArchive& ar) { loaded.Serialize(ar); }));
}
