// Safe save: a new version replaces the target only when all of it was written.
#include "afxarchive.h"
#include "codec.h"
#include "safesave.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

namespace {
void writeFile(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
}

TEST(SafeSave, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    const QString dir = korvo_test::freshDir("safesave-ok");
    const QString target = dir + QStringLiteral("/表.pld");
    writeFile(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);

    CString error;
    const bool ok = Vor_SafeSave(Vor_FromQString(target), [](CFile& f) {
        CArchive ar(&f, CArchive::store);
        ar << int(1) << CString("钢筋");
        ar.Close();
    }, &error);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile(target), QByteArray("\x01\x00\x00\x00\x04\xB8\xD6\xBD\xEE", 9));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("表.pld")});
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeSave, AWriterThatFailsLeavesTheOldFile)
{
    const QString dir = korvo_test::freshDir("safesave-throw");
    const QString target = dir + QStringLiteral("/list.pld");
    writeFile(target, "the only good copy");
    const struct
    {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"file error", [] { throw CFileException(CFileException::diskFull); }},
        {"archive error", [] { throw CArchiveException(CArchiveException::badSchema); }},
        {"std exception", [] { throw std::runtime_error("broken"); }},
        {"int", [] { throw int(-100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString error;
        const bool ok = Vor_SafeSave(Vor_FromQString(target), [&](CFile& f) {
            f.Write("partial", 7);
            c.fail();
        }, &error);
        EXPECT_FALSE(ok);
        EXPECT_GT(error.GetLength(), 0);
        EXPECT_EQ(readFile(target), QByteArray("the only good copy"));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("list.pld")});
    }
}

TEST(SafeSave, AnUnwritableTargetReportsFailure)
{
    const QString dir = korvo_test::freshDir("safesave-bad");
    writeFile(dir + QStringLiteral("/plain"), "x");
    const char* targets[] = {"/nonexistent-folder/list.pld", "/plain/list.pld", ""};
    for (const char* t : targets) {
        SCOPED_TRACE(t);
        bool ran = false;
        CString error;
        const CString target = *t ? Vor_FromQString(dir) + t : CString();
        EXPECT_FALSE(Vor_SafeSave(target, [&](CFile&) { ran = true; }, &error));
        EXPECT_FALSE(ran);
        EXPECT_GT(error.GetLength(), 0);
    }
    // A read-only file system refuses even the superuser.
    CString error;
    EXPECT_FALSE(Vor_SafeSave("/proc/korvo-safe-save.pld", [](CFile& f) { f.Write("x", 1); }, &error));
    EXPECT_GT(error.GetLength(), 0);
}

TEST(SafeSave, SaveFileDiscardsUnlessCommitted)
{
    const QString dir = korvo_test::freshDir("safesave-file");
    const CString target = Vor_FromQString(dir) + "/a.fmt";
    {
        CVor_SaveFile f;
        ASSERT_TRUE(f.Open(target));
        f.Write("abandoned", 9);
        f.Abort();
    }
    EXPECT_TRUE(entries(dir).isEmpty());
    {
        CVor_SaveFile f;
        ASSERT_TRUE(f.Open(target));
        f.Write("kept", 4);
        f.Close(); // closing commits, as a file's Close writes it
        EXPECT_TRUE(f.IsCommitted());
    }
    EXPECT_EQ(readFile(Vor_ToQString(target)), QByteArray("kept"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("a.fmt")});
}

TEST(SafeSave, ALinkKeepsPointingAtTheNewContent)
{
    const QString dir = korvo_test::freshDir("safesave-link");
    const QString real = dir + QStringLiteral("/real.pld");
    const QString link = dir + QStringLiteral("/link.pld");
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_TRUE(Vor_SafeSave(Vor_FromQString(link), [](CFile& f) { f.Write("new", 3); }));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("link.pld"), QStringLiteral("real.pld")}));
}
