// Files of the system and in memory, and how their failures are reported.
#include "afxfile.h"
#include "codec.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
CString pathIn(const QString& dir, const char* name)
{
    return Vor_FromQString(dir) + "/" + name;
}

// Uses QFile and not CFile, so the tests compare the class with an independent view of the disk.
// The explicit size also lets zero bytes through.
void writeFile(const CString& path, const std::string& bytes)
{
    QFile f(Vor_ToQString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// The marker keeps a missing file apart from an empty one.
std::string readFile(const CString& path)
{
    QFile f(Vor_ToQString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}
}

TEST(File, OpenFailuresNameTheirCause)
{
    const QString dir = korvo_test::freshDir("file-open");
    writeFile(pathIn(dir, "plain.txt"), "x");
    // Each case pairs a path and its open flags with the one cause expected. A missing file and a
    // missing folder on the way to it are told apart, and a plain file in the place of a folder
    // counts as a bad path.
    const struct
    {
        const char* name;
        CString path;
        UINT flags;
        int cause;
    } cases[] = {
        {"missing file", pathIn(dir, "missing.pld"), CFile::modeRead, CFileException::fileNotFound},
        {"missing file, write without create", pathIn(dir, "missing.pld"), CFile::modeWrite,
         CFileException::fileNotFound},
        {"missing folder", pathIn(dir, "nofolder/new.pld"), CFile::modeCreate | CFile::modeWrite,
         CFileException::badPath},
        {"a file used as folder", pathIn(dir, "plain.txt/new.pld"), CFile::modeCreate | CFile::modeWrite,
         CFileException::badPath},
        {"a folder", Vor_FromQString(dir), CFile::modeRead, CFileException::accessDenied},
        {"empty name", CString(), CFile::modeRead, CFileException::fileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFile f;
        CFileException e;
        // With an exception object passed in, Open returns false and fills it instead of throwing.
        // The file object must stay closed.
        EXPECT_FALSE(f.Open(c.path, c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_FALSE(f.IsOpen());
        EXPECT_TRUE(e.GetErrorMessage().GetLength() > 0);
    }
    // Opening for writing without modeCreate must not leave a new file behind.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/missing.pld")));
}

TEST(File, ConstructorThrowsWhatOpenReports)
{
    const QString dir = korvo_test::freshDir("file-ctor");
    try {
        // The constructor has no return value to report with, so it throws. The line after it runs
        // only if it did not.
        CFile f(pathIn(dir, "none.pld"), CFile::modeRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_TRUE(e.m_strFileName == pathIn(dir, "none.pld"));
    }
}

TEST(File, ReadWriteSeekAndLength)
{
    const QString dir = korvo_test::freshDir("file-rw");
    const CString path = pathIn(dir, "data.bin");
    CFile f(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Seek returns the new position from the start: 10 - 4 = 6.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[8] = {};
    // A read that meets the end returns the smaller count, and at the end it returns 0. Neither is
    // an exception, so callers must look at the count.
    EXPECT_EQ(f.Read(buf, 8), 4u); // only four are left
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Read(buf, 8), 0u);
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    // The position was behind the new end of 3 bytes, so it is moved back before reading.
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 8), 3u);
    EXPECT_THROW(f.Seek(-1, CFile::begin), CFileException);
    // Closed before readFile opens the same path, so the content is compared in its final state.
    f.Close();
    EXPECT_EQ(readFile(path), "012");
}

TEST(File, CreateTruncatesUnlessNoTruncate)
{
    const QString dir = korvo_test::freshDir("file-trunc");
    const CString path = pathIn(dir, "keep.txt");
    writeFile(path, "old content");
    {
        // The inner scope closes the file before it is read back.
        CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        // Keeping the content does not move the position to the end. Without this step the "+"
        // would overwrite the first byte.
        f.SeekToEnd();
        f.Write("+", 1);
    }
    EXPECT_EQ(readFile(path), "old content+");
    {
        // Without modeNoTruncate the old content is gone on opening, so nothing of it follows the
        // three new bytes.
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        f.Write("new", 3);
    }
    EXPECT_EQ(readFile(path), "new");
}

TEST(File, WritingAFileOpenForReadingThrows)
{
    const QString dir = korvo_test::freshDir("file-ro");
    const CString path = pathIn(dir, "ro.txt");
    writeFile(path, "abc");
    CFile f(path, CFile::modeRead);
    // The access chosen on opening is checked when writing, and the refused byte leaves the file
    // as it was.
    EXPECT_THROW(f.Write("x", 1), CFileException);
    f.Close();
    EXPECT_EQ(readFile(path), "abc");
}

TEST(File, NamesInCodePage936ReachTheSystemAsUnicode)
{
    const QString dir = korvo_test::freshDir("file-names");
    const CString path = pathIn(dir, "钢筋表.pld");
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
        // The name is the last part of the path with its extension, the title is the same without
        // it, and the path comes back as it was given.
        EXPECT_TRUE(f.GetFileName() == "钢筋表.pld");
        EXPECT_TRUE(f.GetFileTitle() == "钢筋表");
        EXPECT_TRUE(f.GetFilePath() == path);
    }
    // Asks the system for the Unicode name directly, so a name written as raw code page bytes
    // would not be found.
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/钢筋表.pld")));
}

TEST(File, RemoveAndRename)
{
    const QString dir = korvo_test::freshDir("file-mv");
    const CString a = pathIn(dir, "a.txt");
    const CString b = pathIn(dir, "b.txt");
    writeFile(a, "A");
    writeFile(b, "B");
    // Rename never replaces an existing file.
    EXPECT_THROW(CFile::Rename(a, b), CFileException);
    EXPECT_EQ(readFile(a), "A");
    EXPECT_EQ(readFile(b), "B");

    CFile::Remove(b);
    EXPECT_EQ(readFile(b), "<missing>");
    // With the target removed, the same call that threw above now succeeds.
    CFile::Rename(a, b);
    EXPECT_EQ(readFile(b), "A");
    EXPECT_EQ(readFile(a), "<missing>");

    try {
        CFile::Remove(a);
        ADD_FAILURE();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
    // Remove is for files only: a folder is refused and stays in place.
    EXPECT_THROW(CFile::Remove(Vor_FromQString(dir)), CFileException);
    EXPECT_TRUE(QDir(dir).exists());
}

TEST(MemFile, GrowsReadsAndDetaches)
{
    // The argument is the growth step, so writing 100 bytes makes the buffer grow beyond its first
    // step.
    CMemFile mem(16);
    std::string data(100, '\0');
    // Each byte holds its own offset, so data read from the wrong place cannot compare equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i);
    mem.Write(data.data(), UINT(data.size()));
    EXPECT_EQ(mem.GetLength(), 100u);
    mem.Seek(10, CFile::begin);
    char buf[200];
    // 100 - 10 = 90 bytes are left, although 200 were asked for.
    EXPECT_EQ(mem.Read(buf, 200), 90u);
    EXPECT_EQ(std::memcmp(buf, data.data() + 10, 90), 0);

    // A write after a seek past the end leaves zeros in the gap.
    mem.Seek(110, CFile::begin);
    // Position 110 plus one byte gives the length 111; bytes 100 to 109 form the gap.
    mem.Write("Z", 1);
    EXPECT_EQ(mem.GetLength(), 111u);
    mem.Seek(100, CFile::begin);
    EXPECT_EQ(mem.Read(buf, 11), 11u);
    EXPECT_EQ(std::string(buf, 11), std::string(10, '\0') + "Z");
    EXPECT_THROW(mem.Seek(-1, CFile::begin), CFileException);

    mem.SetLength(5);
    EXPECT_EQ(mem.GetLength(), 5u);
    // Detach hands the memory to the caller, who must release it with free. The memory file is
    // empty afterwards.
    BYTE* p = mem.Detach();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, data.data(), 5), 0);
    std::free(p);
    EXPECT_EQ(mem.GetLength(), 0u);
}

TEST(MemFile, AttachedBufferWithoutGrowthStaysInside)
{
    BYTE buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // Without a growth step the buffer's eight bytes count as content at once, and the file can
    // never become longer than that.
    CMemFile mem(buffer, sizeof buffer);
    EXPECT_EQ(mem.GetLength(), 8u);
    char buf[8];
    EXPECT_EQ(mem.Read(buf, 8), 8u);
    mem.Seek(6, CFile::begin);
    try {
        // 6 + 3 = 9 bytes would be needed where 8 exist. The write is refused as a whole: the two
        // bytes that would still fit are not written, as the last check shows.
        mem.Write("XYZ", 3);
        ADD_FAILURE() << "wrote past the caller's buffer";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "abcdefgh");
}

TEST(MemFile, AttachedBufferWithGrowthIsCopiedNeverFreed)
{
    BYTE buffer[4] = {};
    {
        CMemFile mem;
        // The buffer lives on the stack, so the memory file may use it but must not free it or
        // resize it in place.
        mem.Attach(buffer, sizeof buffer, 16);
        EXPECT_EQ(mem.GetLength(), 0u); // with growth the buffer starts empty
        mem.Write("0123456789", 10);      // grows beyond the caller's 4 bytes
        EXPECT_EQ(mem.GetLength(), 10u);
    } // the memory file frees only its own copy (the sanitizers check it)
    // The ten bytes went into the file's own memory, so the caller's four are still zero.
    for (BYTE b : buffer)
        EXPECT_EQ(b, 0);
}
