// Whole stored files: what a reader or writer throws becomes one answer and a message; a fresh
// object is taken over only after a complete read.
#include "archivefile.h"
#include "codec.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

namespace {
// ASSERT_TRUE returns from this helper only: a failed open marks the test as failed, but the
// calling test runs on. The file closes when f goes out of scope, so the bytes are there for the
// caller's next step.
void writeFile(const CString& path, const QByteArray& bytes)
{
    QFile f(Vor_ToQString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// array.
QByteArray readFile(const CString& path)
{
    QFile f(Vor_ToQString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The result ends in a slash, so tests append a bare file name to it.
CString folder(const char* name)
{
    return Vor_FromQString(korvo_test::freshDir(name)) + "/";
}

struct Pair
{
    int a = 0;
    CString b;
};
} // namespace

TEST(ArchiveFile, StoresThroughTheSafeSaveAndLoadsIntoAFreshObject)
{
    const CString path = folder("archivefile-ok") + "对.bin";
    ASSERT_TRUE(Vor_StoreArchive(path, [](CArchive& ar) { ar << int(7) << CString("钢筋"); }));
    // The int takes four bytes, lowest first, then comes one length byte of 4 and the two
    // double-byte characters: 4 + 1 + 4 = 9. The length is passed explicitly because the literal
    // holds zero bytes that would otherwise end it.
    EXPECT_EQ(readFile(path), QByteArray("\x07\x00\x00\x00\x04\xB8\xD6\xBD\xEE", 9));

    // The values differ from the stored ones, so the checks below can pass only if the second
    // callback has run.
    Pair live{1, "旧"};
    Pair fresh;
    CString name;
    // The first callback fills fresh from the archive, and the second hands it over to live. The
    // archive carries the path as its file name, which readers can use.
    EXPECT_TRUE(Vor_LoadFresh(path, fresh, [&](Pair& p, CArchive& ar) {
        name = ar.m_strFileName;
        ar >> p.a >> p.b;
    }, [&](Pair& p) { live = p; }));
    EXPECT_EQ(live.a, 7);
    EXPECT_EQ(live.b, CString("钢筋"));
    EXPECT_EQ(name, path);

    QByteArray bytes;
    ASSERT_TRUE(Vor_ReadFileBytes(path, bytes));
    int a = 0;
    // The same bytes load from memory. This reader takes only the int and leaves the five bytes of
    // the string unread, and that still counts as success.
    EXPECT_TRUE(Vor_LoadArchiveBytes(bytes, "mem", [&](CArchive& ar) { ar >> a; }));
    EXPECT_EQ(a, 7);
}

TEST(ArchiveFile, EveryReadFailureAnswersFalseWithAMessageAndTakesNothingOver)
{
    const CString dir = folder("archivefile-bad");
    // Two bytes are too few for the four-byte int, while ok.bin holds exactly one int. A reader of
    // ok.bin therefore gets past the int, and the failure comes from what it throws next.
    writeFile(dir + "short.bin", QByteArray("\x07\x00", 2));
    writeFile(dir + "ok.bin", QByteArray("\x07\x00\x00\x00", 4));
    const struct
    {
        const char* name;
        CString path;
        // Null where the path or the file's length causes the failure; otherwise it throws after
        // the int has been read.
        std::function<void(CArchive&)> extra;
    } cases[] = {
        {"empty path", CString(), nullptr},
        {"missing file", dir + "missing.bin", nullptr},
        {"a folder", dir.Left(dir.GetLength() - 1), nullptr},
        {"cut short", dir + "short.bin", nullptr},
        {"archive error", dir + "ok.bin", [](CArchive&) { throw CArchiveException(CArchiveException::badSchema); }},
        {"unknown version", dir + "ok.bin", [](CArchive&) { throw int(VOR_ERR_VERSION); }},
        {"another int", dir + "ok.bin", [](CArchive&) { throw int(3); }},
        {"std exception", dir + "ok.bin", [](CArchive&) { throw std::runtime_error("bad"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair live{1, "旧"};
        Pair fresh;
        bool tookOver = false;
        CString error;
        // With ok.bin, p.a is already 7 when extra throws, so the object is half read. That is why
        // the reader works on fresh: live must still hold 1 afterwards.
        const bool ok = Vor_LoadFresh(c.path, fresh, [&](Pair& p, CArchive& ar) {
            ar >> p.a;
            if (c.extra)
                c.extra(ar);
        }, [&](Pair& p) { tookOver = true; live = p; }, &error);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(tookOver);
        EXPECT_EQ(live.a, 1);
        EXPECT_GT(error.GetLength(), 0);
    }
    // The version error tells what it is, and readers that must pass it on get it thrown.
    CString error;
    // Without the flag even the version error becomes false, and its message must contain the word
    // for version.
    EXPECT_FALSE(Vor_LoadArchive(dir + "ok.bin", [](CArchive&) { throw int(VOR_ERR_VERSION); }, &error));
    EXPECT_GE(error.Find("版本"), 0);
    try {
        Vor_LoadArchive(dir + "ok.bin", [](CArchive&) { throw int(VOR_ERR_VERSION); }, &error,
                        VOR_ARCHIVE_PASS_VERSION);
        ADD_FAILURE() << "the version error was swallowed";
    } catch (int code) {
        EXPECT_EQ(code, VOR_ERR_VERSION);
    }
    // Other failures are answered, not thrown, even with the flag.
    EXPECT_FALSE(Vor_LoadArchive(dir + "short.bin", [](CArchive& ar) { int v; ar >> v; }, &error,
                                 VOR_ARCHIVE_PASS_VERSION));
}

TEST(ArchiveFile, AFailedStoreKeepsTheOldBytes)
{
    const CString dir = folder("archivefile-store");
    const CString path = dir + "list.bin";
    writeFile(path, "the only good copy");
    CString error;
    // The writer puts out four bytes before it throws. Had they gone straight into the target, the
    // old text would be damaged.
    EXPECT_FALSE(Vor_StoreArchive(path, [](CArchive& ar) {
        ar << int(1);
        throw CArchiveException(CArchiveException::badSchema);
    }, &error));
    EXPECT_GT(error.GetLength(), 0);
    EXPECT_EQ(readFile(path), QByteArray("the only good copy"));
    // An empty path and a folder that does not exist are answered with false too, not with an
    // exception.
    EXPECT_FALSE(Vor_StoreArchive(CString(), [](CArchive& ar) { ar << int(1); }, &error));
    EXPECT_FALSE(Vor_StoreArchive(dir + "no/such/folder.bin", [](CArchive& ar) { ar << int(1); }, &error));

    // A target its owner may not write is never replaced.
    ASSERT_EQ(::chmod(path.GetString(), 0444), 0);
    for (UINT flags : {0u, UINT(VOR_ARCHIVE_KEEP_READONLY)}) {
        // Emptied on each pass, so a message left by an earlier failure cannot satisfy the check
        // below.
        error.Empty();
        EXPECT_FALSE(Vor_StoreArchive(path, [](CArchive& ar) { ar << int(1); }, &error, flags));
        EXPECT_GT(error.GetLength(), 0);
        EXPECT_EQ(readFile(path), QByteArray("the only good copy"));
    }
    // With the permission back the same store succeeds, and the four new bytes replace the whole
    // old text.
    ASSERT_EQ(::chmod(path.GetString(), 0644), 0);
    EXPECT_TRUE(Vor_StoreArchive(path, [](CArchive& ar) { ar << int(1); }));
    EXPECT_EQ(readFile(path), QByteArray("\x01\x00\x00\x00", 4));
}
