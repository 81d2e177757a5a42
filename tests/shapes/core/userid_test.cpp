// The user-id table: its rules, its file and what a damaged file gives.
#include "shapetest_util.h"
#include "userid.h"

using namespace shapetest;

namespace {
const CSteelRecordId k2015(201, 5), k2017(201, 7);

// Texts go in as they are, without escaping, so a caller who wants "&" must pass "&amp;". USERID
// names both the entry and the text inside it.
QByteArray fileOf(const std::vector<std::pair<const char*, const char*>>& entries)
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<STEEL_USERIDLIB>\r\n");
    for (const auto& e : entries)
        out += QByteArray("<USERID><RECORDID>") + e.first + "</RECORDID><USERID>" + e.second + "</USERID></USERID>\r\n";
    return out + "</STEEL_USERIDLIB>\r\n";
}

// Only for tests that touch files; the table tests work in memory and need no folder.
class UserIds : public ShapeFolder
{
};
} // namespace

TEST(UserIdTable, AddRecordFollowsItsRules)
{
    // One table carries its state through all the steps, so they cannot be reordered or dropped
    // singly.
    CVor_SteelModelUserIdLib lib;
    EXPECT_EQ(lib.addRecord(k2017, "A1", 0), 1);
    // A text another shape holds: refused without overwrite, moved with it.
    EXPECT_EQ(lib.addRecord(k2015, "A1", 0), 0);
    // The refused call must leave the first owner in place.
    EXPECT_EQ(lib.getRecordId("A1"), k2017);
    EXPECT_EQ(lib.addRecord(k2015, "A1", 1), 1);
    EXPECT_EQ(lib.getRecordId("A1"), k2015);
    // A text has one owner at a time: moving it takes it from 201-007, which is left without an
    // entry, so the size stays 1.
    EXPECT_TRUE(lib.getUseId(k2017).IsEmpty());
    EXPECT_EQ(lib.GetSize(), 1);
    // The shape's own text again: still the question (0); overwrite keeps the entry.
    EXPECT_EQ(lib.addRecord(k2015, "A1", 0), 0);
    EXPECT_EQ(lib.addRecord(k2015, "A1", 1), 1);
    EXPECT_EQ(lib.GetSize(), 1);
    // Case counts, blanks count.
    EXPECT_EQ(lib.addRecord(k2017, "a1", 0), 1);
    EXPECT_EQ(lib.getRecordId("a1"), k2017);
    // Nothing is trimmed before the comparison, and a text that is not found gives the null id.
    EXPECT_TRUE(lib.getRecordId("A1 ").isNull());
    // A new text replaces the shape's old one.
    EXPECT_EQ(lib.addRecord(k2017, "B2", 0), 1);
    EXPECT_TRUE(lib.getRecordId("a1").isNull());
    // Moving a text onto a shape that had another one drops the other entry.
    EXPECT_EQ(lib.addRecord(k2017, "A1", 1), 1);
    EXPECT_EQ(lib.GetSize(), 1);
    EXPECT_EQ(lib.getUseId(k2017), CString("A1"));
    // An empty text removes; for a shape without one it adds nothing.
    EXPECT_EQ(lib.addRecord(k2017, "", 0), 1);
    // Having nothing to remove still counts as success, so the answer is 1 here as well.
    EXPECT_EQ(lib.addRecord(k2015, "", 0), 1);
    EXPECT_EQ(lib.GetSize(), 0);
}

TEST(UserIdTable, GoldenBytes)
{
    CVor_SteelModelUserIdLib lib;
    // The non-ASCII character pins down the encoding, and sub id 1 shows that ids are written
    // padded, as 101-001.
    lib.addRecord(CSteelRecordId(101, 1), CString("梁1"), 0);
    const QByteArray expected = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                           "<STEEL_USERIDLIB>\r\n"
                                           "<USERID>\r\n"
                                           "<RECORDID>101-001</RECORDID>\r\n"
                                           "<USERID>") +
                                QStringLiteral("梁1").toUtf8() +
                                "</USERID>\r\n"
                                "</USERID>\r\n"
                                "</STEEL_USERIDLIB>\r\n";
    EXPECT_EQ(lib.toBytes(), expected);
    EXPECT_EQ(lib.toBytes().left(3), QByteArray("<?x")); // no byte-order mark
}

TEST(UserIdTable, ReadingTheFileLetsLaterEntriesWin)
{
    // Reading gives the same outcome as addRecord with overwrite, entry by entry: a repeated text
    // moves to the later id, a repeated id takes the later text, and a missing text removes the
    // entry. The damaged case is cut after 80 bytes, just behind the "201" of the id, and leaves
    // the table empty.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        std::vector<std::pair<const char*, const char*>> expected; // id, text in table order
    } cases[] = {
        {"same text twice", fileOf({{"201-005", "A1"}, {"201-007", "A1"}}), {{"201-007", "A1"}}},
        {"same id twice", fileOf({{"201-005", "A1"}, {"201-005", "B2"}}), {{"201-005", "B2"}}},
        {"no USERID child removes the id's entry",
         fileOf({{"201-005", "A1"}}).replace("</STEEL_USERIDLIB>",
                                             "<USERID><RECORDID>201-005</RECORDID></USERID></STEEL_USERIDLIB>"),
         {}},
        {"USERID before RECORDID is still its text",
         "<STEEL_USERIDLIB><USERID><USERID>X</USERID><RECORDID>101-2</RECORDID></USERID></STEEL_USERIDLIB>",
         {{"101-002", "X"}}},
        {"blanks kept, escapes read", fileOf({{"101-001", " A1 &amp; "}}), {{"101-001", " A1 & "}}},
        {"other root", "<ROOT><USERID><RECORDID>101-1</RECORDID><USERID>A</USERID></USERID></ROOT>", {}},
        {"damaged", fileOf({{"201-005", "A1"}}).left(80), {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        CVor_SteelModelUserIdLib lib;
        lib.readBytes(c.bytes);
        // Stops on a wrong size, since GetAt below would otherwise be asked for entries that do
        // not exist.
        ASSERT_EQ(size_t(lib.GetSize()), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(lib.GetAt(int(i))->getRecordId().ToString(), CString(c.expected[i].first)) << c.what;
            EXPECT_EQ(lib.GetAt(int(i))->getUseId(), CString(c.expected[i].second)) << c.what;
        }
    }
}

TEST_F(UserIds, FilesOfBarShapesAndStartPointsAreApartAndMissingOnesStayMissing)
{
    {
        CVor_SteelModelUserIdLib lib;
        // Reading a file that does not exist leaves the table empty and must not create the file.
        lib.readFile("");
        EXPECT_EQ(lib.GetSize(), 0);
        lib.readStartFile("");
        EXPECT_FALSE(exists(userDir() + "steeluseIdLib.xml"));
        EXPECT_FALSE(exists(userDir() + "startuseIdLib.xml"));
        lib.addRecord(CSteelRecordId(101, 1), "S1", 0);
        // Only the start-point file is written, so finding S1 in the bar-shape table below would
        // mean the two share a file.
        EXPECT_EQ(lib.writeStartFile(""), 1);
    }
    CVor_SteelModelUserIdLib steel;
    steel.readFile("");
    EXPECT_TRUE(steel.getRecordId("S1").isNull());
    // A new table, so S1 can only come from the file and not from memory.
    CVor_SteelModelUserIdLib start;
    start.readStartFile("");
    EXPECT_EQ(start.getRecordId("S1"), CSteelRecordId(101, 1));

    // Save, load, save: the same bytes, trailing blanks and all.
    start.addRecord(CSteelRecordId(101, 2), "A1 ", 0);
    ASSERT_EQ(start.writeStartFile(""), 1);
    // Taken before the second save, which writes to the same file.
    const QByteArray first = userFile("startuseIdLib.xml");
    CVor_SteelModelUserIdLib again;
    again.readStartFile("");
    // The blank at the end must survive reading, or the second save would write different bytes.
    EXPECT_EQ(again.getUseId(CSteelRecordId(101, 2)), CString("A1 "));
    ASSERT_EQ(again.writeStartFile(""), 1);
    EXPECT_EQ(userFile("startuseIdLib.xml"), first);
}
