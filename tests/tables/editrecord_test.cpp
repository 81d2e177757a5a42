// Remembered cell entries: the per-section lists, their file and the library's start and end.
#include "editrecord.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// Reads one section into a fresh array, because table_getEditRecordArray adds to whatever its
// array already holds.
std::vector<std::string> entries(int section)
{
    CStringArray a;
    table_getEditRecordArray(a, section);
    std::vector<std::string> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.emplace_back(a.GetAt(i).GetString());
    return out;
}

// A file that cannot be opened reads as no bytes, the same as an empty file, so the callers
// compare against content they expect.
QByteArray readAll(const CString& path)
{
    QFile f(QString::fromUtf8(path.GetString()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns only from the function it stands in, so a failed open ends this helper and
// marks the test failed, but the test itself runs on.
void writeAll(const CString& path, const QByteArray& bytes)
{
    QFile f(QString::fromUtf8(path.GetString()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The remembered lists belong to the process and not to an object, so each test clears them before
// and after itself. Otherwise the entries of one test would show up in the next.
class EditRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Vor_ClearEditRecords();
        dir = korvo_test::freshDir("editrecord").toUtf8().toStdString();
        path = CString((dir + "/user_EditRecord.dat").c_str());
    }
    void TearDown() override { Vor_ClearEditRecords(); }
    std::string dir;
    CString path;
};
} // namespace

// The second 梁 moves the existing entry to the front: the list goes 梁, then 柱 梁, then 梁 柱.
TEST_F(EditRecordTest, MostRecentFirstWithoutRepeatsAndSharedSections)
{
    table_setEditRecordArray("梁", 6);
    table_setEditRecordArray("柱", 6);
    table_setEditRecordArray("梁", 6);
    EXPECT_EQ(entries(6), (std::vector<std::string>{"梁", "柱"}));
    // Empty texts and section markers are not remembered.
    table_setEditRecordArray("", 6);
    table_setEditRecordArray("##3##", 6);
    EXPECT_EQ(entries(6).size(), 2u);
    // Section 7 and the cover's -1 (any number outside 1 to 6) are one list.
    table_setEditRecordArray("封面", -1);
    table_setEditRecordArray("备注", 7);
    EXPECT_EQ(entries(7), (std::vector<std::string>{"备注", "封面"}));
    EXPECT_EQ(entries(-1), entries(7));
    EXPECT_EQ(entries(99), entries(7));
    EXPECT_TRUE(entries(1).empty());
    // getEditRecordArray appends.
    CStringArray out;
    out.Add("x");
    table_getEditRecordArray(out, 6);
    // The "x" already in the array plus the two entries of section 6.
    EXPECT_EQ(out.GetSize(), 3);
    table_delEditRecordArray("梁", 6);
    EXPECT_EQ(entries(6), (std::vector<std::string>{"柱"}));
}

TEST_F(EditRecordTest, FileHoldsSeventeenPerSectionInMarkerOrder)
{
    ASSERT_TRUE(Vor_SaveEditRecords(path));
    const QByteArray empty = readAll(path);
    // Eight markers of five characters, each with a two-byte line end: 8 * 7 = 56. Section 8 is
    // written before section 7.
    EXPECT_EQ(empty.size(), 56);
    EXPECT_EQ(empty, QByteArray("##1##\r\n##2##\r\n##3##\r\n##4##\r\n##5##\r\n##6##\r\n##8##\r\n##7##\r\n"));

    // Three more than a section's seventeen places, so e1, e2 and e3 fall out and e4 is the oldest
    // entry left.
    for (int i = 1; i <= 20; ++i)
        table_setEditRecordArray(CString(("e" + std::to_string(i)).c_str()), 2);
    table_setEditRecordArray("共用", 7);
    ASSERT_TRUE(Vor_SaveEditRecords(path));
    // Splitting at the line feed leaves the carriage return on each line and an empty last element
    // after the final line end. The last real line is therefore at size - 2.
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Section 2 holds e20 down to e4.
    const int at = int(lines.indexOf("##2##\r"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], "e20\r");
    EXPECT_EQ(lines[at + 17], "e4\r");
    EXPECT_EQ(lines[at + 18], "##3##\r");
    // The shared list comes last, after the kept one.
    EXPECT_EQ(lines[lines.size() - 3], "##7##\r");
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("共用\r"));

    // A shorter save replaces the whole file.
    Vor_ClearEditRecords();
    ASSERT_TRUE(Vor_SaveEditRecords(path));
    EXPECT_EQ(readAll(path).size(), 56);
}

TEST_F(EditRecordTest, ReadingSkipsStrayLinesAndKeepsSectionEight)
{
    // The input mixes both line ends, has a blank line between two entries and two lines before
    // the first marker, and its last entry has no line end.
    writeAll(path, QByteArray("stray\r\nlost\n##6##\n梁\r\n\r\n板\n##8##\r\nkept one\r\nkept two\r\n##7##\n共用"));
    Vor_LoadEditRecords(path);
    EXPECT_EQ(entries(6), (std::vector<std::string>{"梁", "板"}));
    EXPECT_EQ(entries(7), (std::vector<std::string>{"共用"}));
    for (int s = 1; s <= 5; ++s)
        EXPECT_TRUE(entries(s).empty()) << s;
    ASSERT_TRUE(Vor_SaveEditRecords(path));
    // Section 8 cannot be read through entries, since numbers outside 1 to 6 give the shared list,
    // so its lines are looked for in the saved file.
    EXPECT_TRUE(readAll(path).contains("##8##\r\nkept one\r\nkept two\r\n##7##\r\n"));
    EXPECT_FALSE(readAll(path).contains("stray"));
    // Loading again gives the same lists (save-load-save identity).
    const QByteArray once = readAll(path);
    Vor_LoadEditRecords(path);
    ASSERT_TRUE(Vor_SaveEditRecords(path));
    EXPECT_EQ(readAll(path), once);
}

TEST_F(EditRecordTest, EntriesOfOneRunReachTheNextThroughStartAndEnd)
{
    // This is the library's own path and not the fixture's, so a file left by an earlier run must
    // go before the first start is expected to find nothing.
    QFile::remove(QString::fromUtf8(Vor_EditRecordPath().GetString()));
    Vor_TabrixStart();
    EXPECT_TRUE(entries(6).empty());
    table_setEditRecordArray("第二次", 6);
    ASSERT_TRUE(Vor_TabrixEnd());
    // Empties the lists in memory, so that the entry found after the second start can only have
    // come from the file.
    Vor_ClearEditRecords();
    Vor_TabrixStart();
    EXPECT_EQ(entries(6), (std::vector<std::string>{"第二次"}));
}

TEST_F(EditRecordTest, UnwritableFolderIsReportedAndKeepsTheLists)
{
    table_setEditRecordArray("留", 3);
    EXPECT_FALSE(Vor_SaveEditRecords(CString((dir + "/missing/sub/user_EditRecord.dat").c_str())));
    EXPECT_EQ(entries(3), (std::vector<std::string>{"留"}));
}
