// The page's command texts and the home state the view sends back.
#include "homemessages.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. In refused rows the type is only a filler: the test then expects its own
// start value back, while the packed 0 is really compared.
struct ParseCase
{
    const char16_t* text;
    bool accepted;
    uint32_t type;
    // Revision 3 with index 7 gives 0x00030007. A video command has no revision, so video 4 packs
    // to plain 4.
    uint32_t packed; // (revision << 16) | index
};

TEST(HomeMessages, ParseTable)
{
    const ParseCase cases[] = {
        {u"home:ready", true, 0, 0},
        {u"home:new-sheet", true, 1, 0},
        {u"home:open-sheet", true, 2, 0},
        {u"home:new-project", true, 3, 0},
        {u"home:open-project", true, 4, 0},
        {u"home:tutorial", true, 5, 0},
        {u"home:check-update", true, 6, 0},
        {u"home:recent-sheet:65535:31", true, 7, 0xFFFF001Fu},
        {u"home:recent-project:1:0", true, 8, 0x00010000u},
        {u"home:recent-sheet:3:7", true, 7, 0x00030007u},
        {u"home:video:4", true, 9, 4},
        {u"home:video:0", true, 9, 0},
        // Revision: 0, a leading zero, beyond 65535, more than five digits, not digits, missing.
        {u"home:recent-sheet:0:1", false, 0, 0},
        {u"home:recent-sheet:01:1", false, 0, 0},
        {u"home:recent-sheet:65536:1", false, 0, 0},
        {u"home:recent-sheet:100000:1", false, 0, 0},
        {u"home:recent-sheet:1a:1", false, 0, 0},
        {u"home:recent-sheet::1", false, 0, 0},
        {u"home:recent-sheet:5", false, 0, 0},
        {u"home:recent-sheet:", false, 0, 0},
        // Index: empty, a leading zero, 32 or more, three digits, a sign.
        {u"home:recent-sheet:1:", false, 0, 0},
        {u"home:recent-sheet:1:01", false, 0, 0},
        {u"home:recent-sheet:1:32", false, 0, 0},
        {u"home:recent-sheet:1:100", false, 0, 0},
        {u"home:recent-project:1:-1", false, 0, 0},
        // A third part after the index.
        {u"home:recent-sheet:1:2:3", false, 0, 0},
        // Videos: a number without a file, two digits, not a digit.
        {u"home:video:5", false, 0, 0},
        {u"home:video:10", false, 0, 0},
        {u"home:video:x", false, 0, 0},
        {u"home:video:", false, 0, 0},
        // Case and white space count.
        {u"HOME:READY", false, 0, 0},
        {u"home:ready ", false, 0, 0},
        {u" home:ready", false, 0, 0},
        {u"Home:video:1", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const ParseCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // No row expects these start values, so an output the parser leaves unwritten is noticed:
        // an untouched 99 and 99 would pack to 0x00630063, and 77 is not a type in the table.
        uint32_t type = 77, index = 99, revision = 99;
        const bool ok = parseHomeMessage(text, type, index, revision);
        EXPECT_EQ(ok, c.accepted) << text.toStdString();
        // Index and revision are cleared whatever the answer; the type is left alone on refusal.
        EXPECT_EQ(packHomeMessage(revision, index), c.packed) << text.toStdString();
        EXPECT_EQ(type, c.accepted ? c.type : 77u) << text.toStdString();
    }
}

// 65535 steps from 0 reach the largest revision that fits the upper 16 bits. The step after it
// must skip 0, because the parser refuses a recent command with revision 0, and an entry shown
// under it could not be opened.
TEST(HomeMessages, RevisionsRunToTheMaximumThenStartAtOne)
{
    uint32_t r = 0;
    for (int i = 0; i < 65535; ++i)
        r = nextHomeRevision(r);
    EXPECT_EQ(r, 65535u);
    EXPECT_EQ(nextHomeRevision(r), 1u);
}

// Both kinds of slash separate parts, on whatever system the test runs, and trailing ones are
// dropped first: "a/b\c" gives "c", and a text of nothing but slashes gives an empty name.
TEST(HomeMessages, EntryNames)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"C:\\工程\\一号楼\\基础.pld", u"基础.pld"},
        {u"/home/u/projects/二号楼/", u"二号楼"},
        {u"D:\\工程\\三号楼\\\\//", u"三号楼"},
        {u"a/b\\c", u"c"},
        {u"name", u"name"},
        {u"///", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeEntryName(QString::fromUtf16(c.first)), QString::fromUtf16(c.second));
}

// The comparison is on the raw text, not on parsed JSON, so the order of the keys and the spelling
// of each escape are fixed too.
TEST(HomeMessages, StateIsExactTextWithEscapes)
{
    const QStringList sheets = {QStringLiteral("C:\\工程\\A&B.pld"), QStringLiteral("/data/<x>\"q\".pld")};
    const QStringList projects = {QStringLiteral("/p/一号楼\n\u2028")};
    // Edition and version are taken from the program's own functions, so a new version number does
    // not break the expected text.
    const QString head = QStringLiteral("{\"type\":\"home-state\",\"revision\":4,\"edition\":") +
                         homeJsonString(homeEdition()) + QStringLiteral(",\"version\":\"") + homeVersion() +
                         QStringLiteral("\",\"recent\":[");
    // The index counts within a kind: the sheets take 0 and 1, and the project after them starts
    // at 0 again.
    const QString expected =
        head +
        QStringLiteral("{\"kind\":\"sheet\",\"index\":0,\"name\":\"A\\u0026B.pld\",\"path\":\"C:\\\\工程\\\\A\\u0026B.pld\"},"
                       "{\"kind\":\"sheet\",\"index\":1,\"name\":\"\\u003cx\\u003e\\\"q\\\".pld\","
                       "\"path\":\"/data/\\u003cx\\u003e\\\"q\\\".pld\"},"
                       "{\"kind\":\"project\",\"index\":0,\"name\":\"一号楼\\u000a\\u2028\","
                       "\"path\":\"/p/一号楼\\u000a\\u2028\"}]}");
    EXPECT_EQ(buildHomeState(4, sheets, projects), expected);
    // No entries: an empty array.
    EXPECT_EQ(buildHomeState(65535, {}, {}),
              QStringLiteral("{\"type\":\"home-state\",\"revision\":65535,\"edition\":") +
                  homeJsonString(homeEdition()) + QStringLiteral(",\"version\":\"") + homeVersion() +
                  QStringLiteral("\",\"recent\":[]}"));
    // The version is the program's four-part version.
    EXPECT_EQ(homeVersion().split(u'.').size(), 4);
}

} // namespace
