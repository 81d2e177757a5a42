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
#include <sys/wait.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The marker for a file that cannot be opened differs from every content these tests write, so a
// missing file is not mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden entries are included because the temporaries of a save begin with a dot. Sorting by name
// lets the tests compare the whole list directly.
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
        // Closing the archive pushes its buffered bytes into the file while the save still has it
        // open.
        ar.Close();
    }, &error);
    EXPECT_TRUE(ok);
    // The int 1 takes four bytes, low byte first, then come the string length 4 and its four code
    // page 936 bytes. The explicit size of 9 is needed because the zero bytes would otherwise end
    // the literal early.
    EXPECT_EQ(readFile(target), QByteArray("\x01\x00\x00\x00\x04\xB8\xD6\xBD\xEE", 9));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("表.pld")});
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The replaced file keeps the mode the old one had, 0640. The mask strips the file type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeSave, AWriterThatFailsLeavesTheOldFile)
{
    const QString dir = korvo_test::freshDir("safesave-throw");
    const QString target = dir + QStringLiteral("/list.pld");
    writeFile(target, "the only good copy");
    // The writer may throw anything. The int row is derived from no exception class, so handlers
    // for the named types alone would let it escape from the save.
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
            // Some bytes are written before the failure, so there is partial content that could
            // wrongly reach the target.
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
    // A parent folder that does not exist, a plain file used as a parent, and an empty path.
    const char* targets[] = {"/nonexistent-folder/list.pld", "/plain/list.pld", ""};
    for (const char* t : targets) {
        SCOPED_TRACE(t);
        bool ran = false;
        CString error;
        // The empty case must stay empty; with dir put in front it would name the folder itself.
        const CString target = *t ? Vor_FromQString(dir) + t : CString();
        EXPECT_FALSE(Vor_SafeSave(target, [&](CFile&) { ran = true; }, &error));
        // The target is refused before the writer is called, so no caller's code runs for a save
        // that cannot start.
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
    // The target did not exist before, so after Abort neither it nor a temporary may be left.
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

// The save has to replace the file the link leads to. Renaming the temporary over the link itself
// would turn the link into a plain file and leave real.pld with the old content.
TEST(SafeSave, ALinkKeepsPointingAtTheNewContent)
{
    const QString dir = korvo_test::freshDir("safesave-link");
    const QString real = dir + QStringLiteral("/real.pld");
    const QString link = dir + QStringLiteral("/link.pld");
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    // The error argument may be left out.
    EXPECT_TRUE(Vor_SafeSave(Vor_FromQString(link), [](CFile& f) { f.Write("new", 3); }));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("link.pld"), QStringLiteral("real.pld")}));
}

TEST(SafeSave, AReadOnlyTargetIsRefusedEvenForTheSuperuser)
{
    const QString dir = korvo_test::freshDir("safesave-readonly");
    const QString target = dir + QStringLiteral("/只读.pld");
    writeFile(target, "keep me");
    const QString link = dir + QStringLiteral("/link.pld");
    ASSERT_TRUE(QFile::link(target, link));
    // None of these modes has a write bit. The superuser can open such files for writing all the
    // same, so the refusal has to come from looking at the mode and not from a failed open.
    for (const mode_t mode : {0444u, 0400u, 0044u}) {
        ::chmod(QFile::encodeName(target).constData(), mode);
        for (const QString& path : {target, link}) {
            SCOPED_TRACE(path.toStdString() + " mode " + std::to_string(mode));
            CString error;
            bool ran = false;
            EXPECT_FALSE(Vor_SafeSave(Vor_FromQString(path), [&](CFile& f) { ran = true; f.Write("new", 3); }, &error));
            EXPECT_FALSE(ran);
            EXPECT_GT(error.GetLength(), 0);
            EXPECT_EQ(readFile(target), QByteArray("keep me"));
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
            // A refused save must not change the permissions either.
            EXPECT_EQ(st.st_mode & 0777, mode);
        }
    }
    // Six refused attempts, three modes by two paths, have left no temporary behind.
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("link.pld"), QStringLiteral("只读.pld")}));
}

TEST(SafeSave, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    const QString dir = korvo_test::freshDir("safesave-full");
    const QString target = dir + QStringLiteral("/list.pld");
    writeFile(target, "old");
    const QByteArray big(10000, 'x');
    // The simulated room stays in force for later saves in the process, so a destructor lifts it
    // however the test ends.
    struct Room
    {
        ~Room() { Vor_SetSafeSaveDiskRoom(-1); }
    } lift;
    // All four sizes are below the 10000 bytes to be written: from no room at all to a single byte
    // short.
    for (const long long room : {0LL, 1LL, 4096LL, 9999LL}) {
        SCOPED_TRACE(room);
        Vor_SetSafeSaveDiskRoom(room);
        CString error;
        EXPECT_FALSE(Vor_SafeSave(Vor_FromQString(target), [&](CFile& f) {
            CArchive ar(&f, CArchive::store);
            ar.Write(big.constData(), UINT(big.size()));
            ar.Close();
        }, &error));
        EXPECT_GT(error.GetLength(), 0);
        EXPECT_EQ(readFile(target), QByteArray("old"));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("list.pld")});
    }
    // Room for exactly the bytes written is enough; the limit itself still passes.
    Vor_SetSafeSaveDiskRoom(10000);
    EXPECT_TRUE(Vor_SafeSave(Vor_FromQString(target), [&](CFile& f) { f.Write(big.constData(), UINT(big.size())); }));
    EXPECT_EQ(readFile(target), big);
}

TEST(SafeSave, TheTemporaryOfADeadSaveIsRemovedByTheNextSave)
{
    const QString dir = korvo_test::freshDir("safesave-stale");
    const QString target = dir + QStringLiteral("/表.pld");
    writeFile(target, "old");
    // A process that has ended: its id names the temporary it left.
    const pid_t child = ::fork();
    // The child leaves through _exit so that it runs none of the exit handlers and flushes none of
    // the buffers it inherited from the test process.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child stays in the process table and its id still looks
    // alive. After this call the id belongs to no process, which is what marks the temporary as
    // dead.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // A temporary is named by a dot, the target's file name, the process id and six characters.
    // The leading "/" is for joining to dir and is cut off again by mid(1) below.
    const QString dead = QStringLiteral("/.表.pld.%1.aB3xYz").arg(child);
    writeFile(dir + dead, "a whole list, never committed");
    // Not temporaries of this target's dead saves: another target's, a running process's (1), other
    // names.
    const QStringList others = {QStringLiteral(".other.pld.%1.aB3xYz").arg(child), QStringLiteral(".表.pld.1.aB3xYz"),
                                QStringLiteral(".表.pld.%1.aB3xY").arg(child), QStringLiteral("表.pld.bak")};
    // The third name differs from a dead temporary of this target only in its ending, five
    // characters instead of six, so it must survive.
    for (const QString& o : others)
        writeFile(dir + u'/' + o, "x");
    // A save of this process still in progress keeps its temporary.
    CVor_SaveFile running;
    // Opened before the next save of the same target, so two temporaries of one process exist side
    // by side and must not share a name.
    ASSERT_TRUE(running.Open(Vor_FromQString(target)));
    running.Write("in progress", 11);

    EXPECT_TRUE(Vor_SafeSave(Vor_FromQString(target), [](CFile& f) { f.Write("new", 3); }));
    EXPECT_EQ(readFile(target), QByteArray("new"));
    const QStringList left = entries(dir);
    EXPECT_FALSE(left.contains(dead.mid(1)));
    for (const QString& o : others)
        EXPECT_TRUE(left.contains(o)) << o.toStdString();
    EXPECT_EQ(left.size(), others.size() + 2); // the target and the running save's temporary
    // The earlier save can still commit after the other one has replaced the target; the last
    // commit decides the content.
    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(readFile(target), QByteArray("in progress"));
}
