// Paths of the agent bridge: normalisation, containment and access below the workspace.
#include "bridgepath.h"
#include "bridgetext.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <functional>
#include <unistd.h>

namespace {

// Gives back the text of the BridgeError that f throws, or an empty string when f returns
// normally, so "no error" can be compared like a message. Exceptions of other types pass through
// and fail the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BridgeError& e) {
        return e.what();
    }
    return std::string();
}

// Cuts the message at its first colon: "INVALID_PATH: Expected a file." becomes "INVALID_PATH".
// Without a colon find returns npos and substr keeps the whole text, so the empty string of a call
// that succeeded stays empty.
std::string codeOf(const std::function<void()>& f)
{
    const std::string e = errorOf(f);
    return e.substr(0, e.find(':'));
}

// Every entry below `root` with its size, so a listing shows any change.
QStringList listing(const QString& root)
{
    QStringList out;
    // Hidden and System bring in dot files and broken links. Links are listed but not followed, as
    // FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // size() of a link would be that of its target, so links get -1; a folder exchanged for a
        // link of the same name then changes the listing.
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().isSymLink() ? -1 : it.fileInfo().size());
    }
    // The iterator promises no order; two listings compare equal only once sorted.
    out.sort();
    return out;
}

// The file is flushed and closed when f goes out of scope, so the bytes can be read back after the
// return. A failed ASSERT leaves only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A workspace "ws" beside a sibling "ws2" and a folder "out" outside both.
struct Tree
{
    QString root, ws, ws2, out;
    explicit Tree(const char* name)
    {
        // The name "ws2" begins with "ws", so a containment check on the bare prefix would let the
        // sibling in. sub/link points to sub/real, which lies inside the workspace: a refusal
        // there is about the link itself, not about where it leads.
        root = korvo_test::freshDir(name);
        ws = root + QStringLiteral("/ws");
        ws2 = root + QStringLiteral("/ws2");
        out = root + QStringLiteral("/out");
        for (const QString& d : {ws + QStringLiteral("/sub/real"), ws2, out})
            QDir().mkpath(d);
        writeBytes(ws + QStringLiteral("/sub/a.pld"), "old");
        QFile::link(ws + QStringLiteral("/sub/real"), ws + QStringLiteral("/sub/link"));
    }
};

// Each test here runs twice, with the forced component walk off and on, and both ways must give
// the same answers.
class BridgePathWalk : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { BridgeWorkspace::setForceComponentWalk(GetParam()); }
    // The switch and the hook are static and outlive the test; a hook left installed would run in
    // the writes of later tests.
    void TearDown() override
    {
        BridgeWorkspace::setForceComponentWalk(false);
        BridgeWorkspace::setBeforeWriteHook(nullptr);
    }
};

// The hook takes no arguments, so the folder to replace and the link's target reach it through
// these globals. Set both before installing it.
QString g_swapFolder;
QString g_swapTarget;
void swapInLink()
{
    QDir(g_swapFolder).removeRecursively();
    QFile::link(g_swapTarget, g_swapFolder);
}

} // namespace

TEST(BridgePath, NormalisationAndItsRefusals)
{
    const Tree t("norm");
    // The doubled slash and "." vanish, "x/.." cancels out although no x exists, and the closing
    // slash is dropped.
    EXPECT_EQ(normalizePath(t.ws + QStringLiteral("//sub/./x/../")), t.ws + QStringLiteral("/sub"));
    // Going up from the root stays at the root.
    EXPECT_EQ(normalizePath(QStringLiteral("/../..")), QStringLiteral("/"));

    const std::string format = "INVALID_PATH: Use an absolute local drive path under 260 characters, without streams.";
    // The long case is a slash and 259 letters, 260 characters in all and so the first length
    // refused. The folders ending in a dot or a blank were never created, so their spelling alone
    // decides; the link case depends on what Tree put on the disk.
    struct Case
    {
        QString text;
        std::string error;
    } cases[] = {
        {QString(), format},
        {QStringLiteral("relative/a.pld"), format},
        {QStringLiteral("/a") + QChar(0) + QStringLiteral("b"), format},
        {QLatin1Char('/') + QString(259, QLatin1Char('a')), format},
        {t.ws + QStringLiteral("/dot./a.pld"), "INVALID_PATH: Trailing dots/spaces are not supported."},
        {t.ws + QStringLiteral("/blank /a.pld"), "INVALID_PATH: Trailing dots/spaces are not supported."},
        {t.ws + QStringLiteral("/sub/link/a.pld"), "PATH_REPARSE_POINT: Use a real directory, not a link or junction."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { normalizePath(c.text); }), c.error) << c.text.toStdString();
}

// The test creates none of these paths; the text alone decides. The workspace itself is not inside
// itself, with or without a closing slash, and letter case counts.
TEST(BridgePath, ContainmentIsByBytesWithASlashBoundary)
{
    EXPECT_TRUE(isInsideWorkspace(QStringLiteral("/w/ws/a.pld"), QStringLiteral("/w/ws")));
    EXPECT_TRUE(isInsideWorkspace(QStringLiteral("/w/ws/a.pld"), QStringLiteral("/w/ws/")));
    EXPECT_FALSE(isInsideWorkspace(QStringLiteral("/w/ws"), QStringLiteral("/w/ws")));
    EXPECT_FALSE(isInsideWorkspace(QStringLiteral("/w/ws/"), QStringLiteral("/w/ws")));
    EXPECT_FALSE(isInsideWorkspace(QStringLiteral("/w/ws2/a.pld"), QStringLiteral("/w/ws")));
    EXPECT_FALSE(isInsideWorkspace(QStringLiteral("/w/WS/a.pld"), QStringLiteral("/w/ws")));
}

TEST(BridgePath, WorkspaceIsAnExistingFolderOtherThanTheRoot)
{
    const Tree t("wsnorm");
    EXPECT_EQ(BridgeWorkspace(t.ws + QStringLiteral("/")).path(), BridgeWorkspace(t.ws).path());
    writeBytes(t.root + QStringLiteral("/file"), "x");
    const std::string invalid = "INVALID_WORKSPACE: Set PEMSARAL_MFC_WORKSPACE to an existing local directory.";
    EXPECT_EQ(errorOf([] { BridgeWorkspace w{QStringLiteral("/")}; }), invalid);
    EXPECT_EQ(errorOf([&] { BridgeWorkspace w(t.root + QStringLiteral("/file")); }), invalid);
    EXPECT_EQ(errorOf([&] { BridgeWorkspace w(t.root + QStringLiteral("/missing")); }), invalid);
    // An empty path already breaks the path rules, hence this code and not INVALID_WORKSPACE. The
    // braces matter: with parentheses the line would declare a function and construct nothing.
    EXPECT_EQ(codeOf([] { BridgeWorkspace w{QString()}; }), "INVALID_PATH");
    EXPECT_EQ(codeOf([&] { BridgeWorkspace w(t.ws + QStringLiteral("/sub/link")); }), "PATH_REPARSE_POINT");
}

TEST_P(BridgePathWalk, RefusedPathsLeaveEveryFolderAsItWas)
{
    const Tree t(GetParam() ? "refuse-walk" : "refuse");
    const BridgeWorkspace w(t.ws);
    const QString upper = t.root + QStringLiteral("/WS");
    // An empty code marks the row whose path is a folder named like a table, which is checked by
    // its whole message. The row with "../.." leaves the workspace only once normalised:
    // ws/sub/../../ws2 becomes ws2. The upper-case WS is never created.
    struct Case
    {
        QString path;
        bool mustExist;
        const char* code;
    } cases[] = {
        {t.ws2 + QStringLiteral("/a.pld"), false, "PATH_OUTSIDE_WORKSPACE"},
        {t.ws, false, "PATH_OUTSIDE_WORKSPACE"},
        {t.ws + QStringLiteral("/sub/../../ws2/a.pld"), false, "PATH_OUTSIDE_WORKSPACE"},
        {t.ws + QStringLiteral("/sub/link/a.pld"), false, "PATH_REPARSE_POINT"},
        {upper + QStringLiteral("/sub/b.pld"), false, "PATH_OUTSIDE_WORKSPACE"},
        {t.ws + QStringLiteral("/missing/a.pld"), false, "PARENT_NOT_FOUND"},
        {t.ws + QStringLiteral("/sub/missing.pld"), true, "FILE_NOT_FOUND"},
        {t.ws + QStringLiteral("/sub/a.xlsx"), false, "WRONG_EXTENSION"},
        {t.ws + QStringLiteral("/sub.pld"), false, ""},
        {t.ws + QStringLiteral("/emoji\U0001F600.pld"), false, "UNSUPPORTED_CHARACTER"},
        {QStringLiteral("ws/a.pld"), false, "INVALID_PATH"},
    };
    // Made before the first listing is taken, so that it belongs to the state that must stay
    // unchanged.
    QDir().mkpath(t.ws + QStringLiteral("/sub.pld"));
    const QStringList before = listing(t.root);
    for (const Case& c : cases) {
        const nlohmann::json params = {{"path", c.path.toStdString()}};
        // Resolving and writing share one lambda, so the code is that of whichever step refuses
        // first, and a path wrongly accepted would leave a file for the listing to show.
        std::string code = codeOf([&] {
            const BridgePath p = w.resolve(params, c.mustExist, ".pld");
            w.writeFile(p, "new", false);
        });
        // INVALID_PATH is also the code of a malformed path, so only the full message shows that
        // the folder was recognised as one.
        if (!*c.code)
            EXPECT_EQ(errorOf([&] { w.resolve(params, false, ".pld"); }), "INVALID_PATH: Expected a file.");
        else
            EXPECT_EQ(code, c.code) << c.path.toStdString();
    }
    EXPECT_EQ(listing(t.root), before);
}

TEST_P(BridgePathWalk, ALinkSwappedInAfterTheCheckIsRefused)
{
    const Tree t(GetParam() ? "swap-walk" : "swap");
    const BridgeWorkspace w(t.ws);
    // Resolved while sub/real is still a real folder, so this check passes and the refusal has to
    // come from the write.
    const BridgePath p = w.resolve({{"path", (t.ws + QStringLiteral("/sub/real/b.pld")).toStdString()}}, false, ".pld");
    // The folder is kept relative to the workspace, without a slash at either end.
    EXPECT_EQ(p.folder, "sub/real");
    EXPECT_EQ(p.name, "b.pld");
    g_swapFolder = t.ws + QStringLiteral("/sub/real");
    g_swapTarget = t.out;
    BridgeWorkspace::setBeforeWriteHook(&swapInLink);
    const QStringList outside = listing(t.out);
    EXPECT_EQ(codeOf([&] { w.writeFile(p, "new", false); }), "PATH_REPARSE_POINT");
    EXPECT_EQ(listing(t.out), outside);
    // The link in place proves that the hook ran, so the refusal came after the swap.
    EXPECT_TRUE(QFileInfo(g_swapFolder).isSymLink());
}

TEST_P(BridgePathWalk, WritesReplaceOnlyWhenAsked)
{
    const Tree t(GetParam() ? "write-walk" : "write");
    const BridgeWorkspace w(t.ws);
    const QString target = t.ws + QStringLiteral("/sub/a.pld");
    const BridgePath p = w.resolve({{"path", target.toStdString()}}, true, ".pld");
    EXPECT_TRUE(p.exists);
    const QStringList before = listing(t.root);
    EXPECT_EQ(codeOf([&] { w.writeFile(p, "new", false); }), "FILE_EXISTS");
    EXPECT_EQ(listing(t.root), before); // no staging file left
    // "old" and "new" are both three bytes long, which a listing of sizes cannot tell apart; the
    // content has to be read.
    EXPECT_EQ(readBytes(target), "old");
    w.writeFile(p, "newer", true);
    EXPECT_EQ(readBytes(target), "newer");
    EXPECT_EQ(QDir(t.ws + QStringLiteral("/sub")).entryList(QDir::Files), QStringList{QStringLiteral("a.pld")});

    // The descriptor belongs to the caller, who closes it below. The five bytes read are "newer";
    // the buffer has room for more, so a longer file would show.
    const int fd = w.openFile(p);
    ASSERT_GE(fd, 0);
    char buf[8] = {};
    EXPECT_EQ(read(fd, buf, sizeof buf), 5);
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(OpenAt2AndComponentWalk, BridgePathWalk, ::testing::Bool());

TEST(BridgePath, TheLengthRuleCountsCharacters)
{
    const Tree t("len");
    const BridgeWorkspace w(t.ws);
    // ws + "/" + folder + "/" + name of 259 characters in all; name ends in ".pld".
    const QString folder = t.ws + QLatin1Char('/') + QString(80, QChar(0x94A2)); // 钢, 240 bytes
    // Each of these characters takes three bytes in UTF-8: 240 bytes stay below the usual 255-byte
    // limit for one name, while the whole path is far longer in bytes than in characters. A rule
    // counting bytes would refuse name259.
    QDir().mkpath(folder);
    // What is left for the file name after the folder and one slash. With a folder of 120
    // characters rest is 138, and the name is 134 letters and ".pld". A very long temporary folder
    // would leave too little, which the next line catches.
    const int rest = 259 - int(folder.size()) - 1;
    ASSERT_GT(rest, 10);
    const QString name259 = folder + QLatin1Char('/') + QString(rest - 4, QLatin1Char('n')) + QStringLiteral(".pld");
    const QString name260 = folder + QLatin1Char('/') + QString(rest - 3, QLatin1Char('n')) + QStringLiteral(".pld");
    ASSERT_EQ(name259.size(), 259);
    const BridgePath p = w.resolve({{"path", name259.toStdString()}}, false, ".pld");
    w.writeFile(p, "x", false);
    EXPECT_TRUE(QFileInfo::exists(name259));
    EXPECT_EQ(codeOf([&] { w.resolve({{"path", name260.toStdString()}}, false, ".pld"); }), "INVALID_PATH");
}

TEST(BridgePath, AKilledWriterLeavesTheOldOrTheNewBytes)
{
    const Tree t("killed");
    const QString target = t.ws + QStringLiteral("/sub/a.pld");
    // The two contents differ in length and letter, so a cut or mixed file equals neither.
    const std::string oldBytes(2 << 20, 'o');
    const std::string newBytes(3 << 20, 'n');
    writeBytes(target, QByteArray::fromStdString(oldBytes));
    for (int round = 0; round < 6; ++round) {
        // Opened before the fork, so the child inherits the descriptor; closing the parent's copy
        // later does not disturb it.
        const int dir = open((t.ws + QStringLiteral("/sub")).toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test framework; only
            // the signal ends it.
            for (;;) {
                Vor_BridgeReplaceFile(dir, "a.pld", newBytes.data(), newBytes.size(), true);
                Vor_BridgeReplaceFile(dir, "a.pld", oldBytes.data(), oldBytes.size(), true);
            }
        }
        close(dir);
        // Waits 3, 10, 17, 24, 31 and 38 ms, so that the kill lands at different points of the
        // writing.
        usleep(useconds_t(3000 + 7000 * round));
        kill(child, SIGKILL);
        int status = 0;
        // The file is read only after the child is gone; otherwise a write still under way could
        // change it.
        waitpid(child, &status, 0);
        const QByteArray now = readBytes(target);
        EXPECT_TRUE(now == QByteArray::fromStdString(oldBytes) || now == QByteArray::fromStdString(newBytes))
            << "round " << round << ": " << now.size() << " bytes";
    }
    // The next write into the folder takes away what the killed writers left.
    const BridgeWorkspace w(t.ws);
    w.writeFile(w.resolve({{"path", target.toStdString()}}, true, ".pld"), "last", true);
    EXPECT_EQ(QDir(t.ws + QStringLiteral("/sub")).entryList(QDir::Files), QStringList{QStringLiteral("a.pld")});
}

// A writer killed between making its staging file and renaming it leaves the file behind; the
// next write into that folder removes it, but nothing a live writer holds, nothing of another
// name or kind, and nothing in other folders.
TEST(BridgePath, TheNextWriteRemovesStagingFilesOfKilledWriters)
{
    const Tree t("stale");
    const QString sub = t.ws + QStringLiteral("/sub");
    // The child makes the file, locks it and dies by SIGKILL, which runs no exit handlers. The
    // kernel drops the lock with the process, leaving an unlocked file of four bytes. Waiting for
    // the child makes sure the lock is gone before the lambda returns.
    const auto killedWriter = [](const QString& file) {
        const QByteArray path = file.toUtf8();
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            flock(fd, LOCK_EX);
            (void)!write(fd, "half", 4);
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
    };
    killedWriter(sub + QStringLiteral("/mcp1A2B3C.tmp"));
    killedWriter(sub + QStringLiteral("/mcp0.tmp"));
    killedWriter(t.ws + QStringLiteral("/mcpFF.tmp")); // another folder
    // A live writer's staging file, locked through a description of its own.
    const QByteArray live = (sub + QStringLiteral("/mcpBEEF.tmp")).toUtf8();
    // flock belongs to the open file description and not to the process, so this lock also holds
    // against a descriptor that the same process opens anew.
    const int held = open(live.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Other names and kinds.
    for (const char* name : {"mcpabc.tmp", "mcp1234567.tmp", "mcp.tmp", "mcp12.tmp.bak", "xmcp12.tmp", "other.tmp"})
        writeBytes(sub + QLatin1Char('/') + QLatin1String(name), "keep");
    // A folder and a link whose names fit the staging pattern: the name alone must not be enough
    // for removal, and the link's target outside has to survive too.
    QDir(sub).mkdir(QStringLiteral("mcpD1.tmp"));
    writeBytes(t.out + QStringLiteral("/mcp99.tmp"), "outside");
    QFile::link(t.out + QStringLiteral("/mcp99.tmp"), sub + QStringLiteral("/mcpD2.tmp"));

    const BridgeWorkspace w(t.ws);
    w.writeFile(w.resolve({{"path", (sub + QStringLiteral("/b.pld")).toStdString()}}, false, ".pld"), "new", false);
    EXPECT_EQ(readBytes(sub + QStringLiteral("/b.pld")), "new");
    QStringList names = QDir(sub).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Sorts by character code, digits before capitals before small letters, which is the order of
    // the expected text.
    names.sort();
    // Only mcp1A2B3C.tmp and mcp0.tmp are gone. Seven digits, small letters or no digits at all do
    // not count as a staging name.
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("a.pld b.pld link mcp.tmp mcp12.tmp.bak mcp1234567.tmp mcpBEEF.tmp mcpD1.tmp mcpD2.tmp "
                             "mcpabc.tmp other.tmp real xmcp12.tmp"));
    EXPECT_TRUE(QFile::exists(t.ws + QStringLiteral("/mcpFF.tmp")));
    EXPECT_EQ(readBytes(t.out + QStringLiteral("/mcp99.tmp")), "outside");

    // Once its writer is gone, the next write takes it too.
    close(held);
    // Closing the only descriptor released the lock, so the file now looks like that of a killed
    // writer.
    w.writeFile(w.resolve({{"path", (sub + QStringLiteral("/b.pld")).toStdString()}}, true, ".pld"), "newer", true);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(live)));
    EXPECT_EQ(readBytes(sub + QStringLiteral("/b.pld")), "newer");
}
