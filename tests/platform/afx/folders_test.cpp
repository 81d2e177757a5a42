// Program and per-user folders, resources, and folder creation.
#include "codec.h"
#include "folders.h"
#include "promptrecorder.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
QString q(const CString& s)
{
    return Vor_ToQString(s);
}

// The ASSERT macros return from the enclosing function, so they need a void one and end only this
// helper: after a failed open the calling test runs on. The file is closed, and its content
// flushed, when f goes out of scope.
void writeFile(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
}

TEST(Folders, ProgramFolderEndsInTheSeparator)
{
    const CString dir = GetVEXAFilePath();
    // Guards back() on the next line, which is undefined for an empty string, and rules out a bare
    // "/".
    ASSERT_GT(dir.GetLength(), 1);
    EXPECT_EQ(dir.str().back(), '/');
    // Canonical paths drop the trailing separator and resolve links, so the same folder spelled in
    // two ways compares equal.
    EXPECT_EQ(QFileInfo(q(dir)).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

TEST(Folders, UserDataLivesUnderTheXdgDataFolder)
{
    const QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const CString data = Vor_UserDataPath();
    EXPECT_EQ(q(data), xdg + QStringLiteral("/柯沃算料/"));
    // The test never creates this folder, so asking for the path has to be enough to make it
    // exist.
    EXPECT_TRUE(QFileInfo(q(data)).isDir());

    const CString user = Vor_UserDataSubPath("userdata");
    EXPECT_EQ(q(user), xdg + QStringLiteral("/柯沃算料/userdata/"));
    EXPECT_TRUE(QFileInfo(q(user)).isDir());
    // Nothing goes into the program folder.
    EXPECT_FALSE(q(data).startsWith(q(GetVEXAFilePath())));
}

TEST(Folders, ResourcesBesideTheProgramComeFirst)
{
    // Both folders use the same relative name, so one argument such as
    // "korvo-folders-test/both.txt" could resolve under either root, and the returned path tells
    // which one won.
    const QString beside = q(GetVEXAFilePath()) + QStringLiteral("data/korvo-folders-test/");
    const QString user = q(Vor_UserDataPath()) + QStringLiteral("korvo-folders-test/");
    // mkpath also makes the missing parents and accepts a folder that is already there, so
    // leftovers of an earlier run do no harm.
    QDir().mkpath(beside);
    QDir().mkpath(user);
    writeFile(beside + QStringLiteral("both.txt"), "program");
    writeFile(user + QStringLiteral("both.txt"), "user");
    writeFile(user + QStringLiteral("user-only.txt"), "user");

    EXPECT_EQ(q(Vor_FindResource("korvo-folders-test/both.txt")), beside + QStringLiteral("both.txt"));
    EXPECT_EQ(q(Vor_FindResource("korvo-folders-test/user-only.txt")), user + QStringLiteral("user-only.txt"));
    // A name found under neither root gives an empty string, not a path that fails later.
    EXPECT_EQ(Vor_FindResource("korvo-folders-test/none.txt").GetLength(), 0);

    // Other tests look into the program folder as well, so the files planted there are taken out
    // again.
    QDir(beside).removeRecursively();
}

TEST(Folders, CreateDirectory)
{
    const QString root = korvo_test::freshDir("mkdir");
    writeFile(root + QStringLiteral("/blocker"), "keep me");
    QDir().mkpath(root + QStringLiteral("/exists"));
    const CString r = Vor_FromQString(root);

    // The answer is compared exactly with 1 or 0, while isDirAfter is checked on disk, so a call
    // that reports success without making the folder fails its row.
    const struct
    {
        const char* name;
        CString path;
        int answer;
        bool isDirAfter;
    } cases[] = {
        {"new folder", r + "/new", 1, true},
        {"missing parents", r + "/a/b/c", 1, true},
        {"one trailing separator", r + "/trail/", 1, true},
        {"already there", r + "/exists", 1, true},
        {"already there with separator", r + "/exists/", 1, true},
        {"code page 936 name", r + "/钢筋/图集", 1, true},
        {"a file in the way", r + "/blocker", 0, false},
        {"a file in the way, with separator", r + "/blocker/", 0, false},
        {"a file as parent", r + "/blocker/sub", 0, false},
        {"empty", CString(), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row keeps the prompt count below from including prompts of
        // earlier rows.
        PromptRecorder rec;
        EXPECT_EQ(Vor_CreateDirectory(c.path), c.answer);
        // The prompt names the path without its trailing separator: "/blocker/" is reported as
        // "/blocker". The length test keeps a lone "/" whole and keeps back() away from the empty
        // path.
        CString bare = c.path;
        if (bare.GetLength() > 1 && bare.str().back() == '/')
            bare.str().pop_back();
        EXPECT_EQ(QFileInfo(q(bare)).isDir(), c.isDirAfter);
        if (c.answer) {
            EXPECT_TRUE(rec.prompts().empty());
        } else {
            // ASSERT, because the next lines index prompts()[0]. For the empty path the expected
            // text is the bare message with nothing after it.
            ASSERT_EQ(rec.prompts().size(), 1u);
            EXPECT_EQ(rec.prompts()[0].kind, PromptRecorder::MessagePrompt);
            EXPECT_TRUE(rec.prompts()[0].text == CString("不能创建目录") + bare);
        }
    }
    // The file that stood in the way is still there, unchanged.
    QFile blocker(root + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("keep me"));
    // Looks the folder up by its Unicode name, which proves that the code page 936 bytes passed in
    // were converted and not used raw as a file name.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/钢筋/图集")).isDir());
}
