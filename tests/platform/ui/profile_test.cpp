// The profile (the registry on Windows) over an INI file, and the recent-file lists kept in it.
#include "afxdoc.h"
#include "codec.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
struct Profile : ::testing::Test
{
    CWinApp app{"柯沃算料表"};
    void SetUp() override
    {
        // The key becomes the folder and the application's name the file, so the key must be set
        // before the path is asked for.
        app.SetRegistryKey("柯沃算料");
        // Removes what an earlier run left, since the tests count on defaults for missing entries.
        QFile::remove(app.ProfilePath());
    }
};

CString project(int i)
{
    CString s;
    s.Format("/home/u/工程%d", i);
    return s;
}
}

TEST_F(Profile, ValuesLiveInTheSettingsFolderOfTheRegistryKey)
{
    EXPECT_EQ(app.ProfilePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                     QStringLiteral("/柯沃算料/柯沃算料表.ini"));
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", 5), 5u);
    EXPECT_TRUE(app.WriteProfileInt("settings", "autoSaveTime", 12));
    EXPECT_TRUE(app.WriteProfileString("模板", "配料单", "/模板/a.vtm"));
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", 5), 12u);
    EXPECT_EQ(app.GetProfileString("模板", "配料单"), CString("/模板/a.vtm"));
    EXPECT_EQ(app.GetProfileString("模板", "加工单", "无"), CString("无"));
    EXPECT_TRUE(QFileInfo::exists(app.ProfilePath()));
    // A value that is no number reads as the default.
    EXPECT_TRUE(app.WriteProfileString("settings", "autoSave", "x"));
    // The default is 1 so that a failed conversion that yields 0 would show.
    EXPECT_EQ(app.GetProfileInt("settings", "autoSave", 1), 1u);
    // A null value removes the entry, a null entry the section.
    app.WriteProfileString("模板", "配料单", nullptr);
    EXPECT_EQ(app.GetProfileString("模板", "配料单", "无"), CString("无"));
    app.WriteProfileString("settings", nullptr, nullptr);
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", 5), 5u);
}

TEST_F(Profile, RecentListKeepsOneEntryPerPathMostRecentFirst)
{
    // The numbers are the first index, the capacity of 10 entries and the display length of 30.
    CRecentFileList list(0, "Recent Project List", "Project%d", 10, 30);
    list.Add(project(1));
    list.Add(project(2));
    list.Add(project(1));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], project(1));
    EXPECT_EQ(list[1], project(2));
    // A folder given with a trailing slash is the same entry.
    list.Add(project(2) + "/");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], project(2));
}

TEST_F(Profile, TheEleventhProjectPushesTheOldestOut)
{
    CRecentFileList list(0, "Recent Project List", "Project%d", 10, 30);
    for (int i = 1; i <= 11; ++i)
        list.Add(project(i));
    // Eleven paths into ten places: project 1 drops out, 11 stands at index 0 and 2 at index 9.
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list[0], project(11));
    EXPECT_EQ(list[9], project(2));
    list.WriteList();

    // Stored as Project1..Project10, read back the same.
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project1"), project(11));
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project10"), project(2));
    // A separate list that starts empty, so what it returns can come only from the profile.
    CRecentFileList again(0, "Recent Project List", "Project%d", 10, 30);
    again.ReadList();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(again[i], list[i]);

    // Writing a shorter list leaves no stale entries behind.
    CRecentFileList shorter(0, "Recent Project List", "Project%d", 10, 30);
    shorter.Add(project(99));
    shorter.WriteList();
    // Project2 was stored by the longer list above; getting the default back shows that the entry
    // was removed.
    EXPECT_EQ(app.GetProfileString("Recent Project List", "Project2", "无"), CString("无"));
}

TEST_F(Profile, DisplayNamesFitTheirLength)
{
    CRecentFileList list(0, "Recent File List", "File%d", 4, 30);
    list.Add("/home/user/projects/big/house/floor2/beams.pld");
    list.Add("/tmp/a.pld");
    CString name;
    ASSERT_TRUE(list.GetDisplayName(name, 0));
    EXPECT_EQ(name, CString("/tmp/a.pld"));
    ASSERT_TRUE(list.GetDisplayName(name, 1));
    EXPECT_LE(name.GetLength(), 30);
    // The full path has 46 characters. Leading folders are replaced by "/..." until the rest fits:
    // this form has 27, and keeping "/big" as well would make 31, over the limit of 30.
    EXPECT_EQ(name, CString("/.../house/floor2/beams.pld"));
    // Two paths were added, so index 2 has no entry and gives no name.
    EXPECT_FALSE(list.GetDisplayName(name, 2));
}

TEST_F(Profile, StandardSettingsLoadTheRecentFileList)
{
    // Must be stored before the settings are loaded, because that is when the list is read.
    app.WriteProfileString("Recent File List", "File1", "/x/y.pld");
    app.LoadStdProfileSettings(4);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    EXPECT_EQ(app.m_pRecentFileList->GetSize(), 4);
    EXPECT_EQ((*app.m_pRecentFileList)[0], CString("/x/y.pld"));
    app.AddToRecentFileList("/x/z.pld");
    // The test never writes the list itself: leaving the application has to do it, with the new
    // path first and the loaded one moved to File2.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), CString("/x/z.pld"));
    EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), CString("/x/y.pld"));
}
