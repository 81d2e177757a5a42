// The version file, version texts and address rules of the update check.
#include "update/versionfile.h"

#include <gtest/gtest.h>

using namespace UpdateCheck;

namespace {

// Feeds tables of literal texts to the update check's parsers and compares both the verdict and
// the parsed values. Version texts go through parseVersion, addresses through Url::parse, and
// whole files through parseVersionFile, which applies the version and address rules together and
// reports a numeric code. The allowed host list is state shared across tests, so the tests that
// need particular hosts run in the Hosts fixture, which installs two names and puts the old list
// back. Refused version texts and files must leave the caller's output untouched, so outputs start
// with recognisable values.
const QString kHost = QStringLiteral("upd.example.net");

struct Hosts : ::testing::Test
{
    void SetUp() override
    {
        // The old list has to be read before it is replaced; in the other order TearDown would
        // restore the test hosts and later tests would run with them.
        saved = allowedHosts();
        setAllowedHosts({kHost, QStringLiteral("dl.example.net")});
    }
    void TearDown() override { setAllowedHosts(saved); }
    QStringList saved;
};

QString file(const char* body)
{
    // The body is read as UTF-8 up to its first NUL, so a text that must contain a NUL cannot be
    // made here; VersionFileCodes appends QChar(0) instead.
    return QString::fromUtf8(body);
}

} // namespace

// Three or four parts are accepted, and a missing fourth becomes 0. A short first number turns
// into a year only if the rest reads as a date: 26.10.17 gives 2026, but 26.13.17 keeps 26 because
// there is no month 13, and 19.12.31 keeps 19. The first part may not be 0, and 1.2.000003 is
// refused although its value would be in range.
TEST(UpdateVersion, Texts)
{
    struct Case
    {
        const char* text;
        bool ok;
        Version v;
    } cases[] = {
        {"1.2.3", true, {1, 2, 3, 0}},
        {"99.12.31.1", true, {2099, 12, 31, 1}},
        {"19.12.31", true, {19, 12, 31, 0}},
        {"26.10.17", true, {2026, 10, 17, 0}},
        {"26.13.17", true, {26, 13, 17, 0}},
        {"2026.10.17.12", true, {2026, 10, 17, 12}},
        {"65535.0.0.65535", true, {65535, 0, 0, 65535}},
        {"1.2", false, {}},
        {"1.2.3.4.5", false, {}},
        {"0.1.2", false, {}},
        {"1.2.65536", false, {}},
        {"1.2.x", false, {}},
        {"1..2", false, {}},
        {"1.2.000003", false, {}},
        {" 1.2.3", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Version v{7, 7, 7, 7};
        EXPECT_EQ(parseVersion(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.v) << c.text;
        else
            EXPECT_EQ(v, (Version{7, 7, 7, 7})) << c.text;
    }
    EXPECT_EQ(formatVersionText({2026, 10, 17, 12}), QStringLiteral("2026.10.17.12"));
    // The fourth part is written even when it is 0, so a three-part text does not come back in its
    // original form.
    EXPECT_EQ(formatVersionText({2026, 11, 2, 0}), QStringLiteral("2026.11.2.0"));
}

TEST(UpdateVersion, Comparison)
{
    EXPECT_FALSE(isNewer({2026, 10, 17, 12}, {2026, 10, 17, 12}));
    EXPECT_TRUE(isNewer({2026, 10, 18, 0}, {2026, 10, 17, 12}));
    EXPECT_TRUE(isNewer({2027, 1, 1, 0}, {2026, 12, 31, 99}));
    EXPECT_FALSE(isNewer({2026, 12, 31, 99}, {2027, 1, 1, 0}));
    // Pins the program's own version, so this literal has to change together with it.
    EXPECT_EQ(programVersion(), (Version{2026, 10, 17, 12}));
}

TEST_F(Hosts, Addresses)
{
    struct Case
    {
        const char* url;
        bool allowHttp;
        bool ok;
        // Host, path and secure are compared only for accepted rows.
        const char* host;
        const char* path;
        bool secure;
    } cases[] = {
        {"https://upd.example.net", false, true, "upd.example.net", "/", true},
        {"https://UPD.Example.NET:443/A/b.TXT", false, true, "upd.example.net", "/A/b.TXT", true},
        {"https://upd.example.net?a=1#top", false, true, "upd.example.net", "/?a=1", true},
        {"https://upd.example.net/x#frag", false, true, "upd.example.net", "/x", true},
        {"http://upd.example.net:80/v.txt", true, true, "upd.example.net", "/v.txt", false},
        {"http://upd.example.net/v.txt", false, false, "", "", false},
        {"https://upd.example.net:8443/v.txt", false, false, "", "", false},
        {"https://user@upd.example.net/v.txt", false, false, "", "", false},
        {"https://upd.example.net./v.txt", false, false, "", "", false},
        {"https://upd.example.net/v.txt%0A", false, false, "", "", false},
        {"https://upd.example.net/v%0d.txt", false, false, "", "", false},
        {"https://upd.example.net/v%00", false, false, "", "", false},
        {"https://upd.example.net/a b", false, false, "", "", false},
        {"https://upd.example.net/a\"b", false, false, "", "", false},
        {"https://evil.example.net/v.txt", false, false, "", "", false},
        {"https://evil.com?upd.example.net", false, false, "", "", false},
        {"ftp://upd.example.net/v.txt", true, false, "", "", false},
        {"https://upd.example.net:443", false, true, "upd.example.net", "/", true},
        {"https://:443", false, false, "", "", false},
    };
    for (const Case& c : cases) {
        Url u;
        EXPECT_EQ(Url::parse(QString::fromUtf8(c.url), c.allowHttp, &u), c.ok) << c.url;
        // The output pointer is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(Url::parse(QString::fromUtf8(c.url), c.allowHttp), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(u.host, QString::fromUtf8(c.host)) << c.url;
            EXPECT_EQ(u.path, QString::fromUtf8(c.path)) << c.url;
            EXPECT_EQ(u.secure, c.secure) << c.url;
        }
    }
    // Control characters and the C1 range refuse; text above U+00A0 passes.
    EXPECT_FALSE(Url::parse(QStringLiteral("https://upd.example.net/a") + QChar(0x85), false));
    EXPECT_FALSE(Url::parse(QStringLiteral("https://upd.example.net/a\tb"), false));
    EXPECT_TRUE(Url::parse(QStringLiteral("https://upd.example.net/下载"), false));
    // The prefix has 24 characters, so this address is 8216 long and is refused for its length
    // alone; the test does not pin the exact limit.
    EXPECT_FALSE(Url::parse(QStringLiteral("https://upd.example.net/") + QString(8192, u'a'), false));
}

TEST(UpdateVersion, PackageFiles)
{
    EXPECT_TRUE(isAllowedDownload(QStringLiteral("https://h/x/Setup.EXE?v=1")));
    EXPECT_TRUE(isAllowedDownload(QStringLiteral("https://h/x/korvo.AppImage#x")));
    EXPECT_TRUE(isAllowedDownload(QStringLiteral("https://h/x/korvo.deb")));
    EXPECT_TRUE(isAllowedDownload(QStringLiteral("https://h/x/korvo.rpm")));
    EXPECT_TRUE(isAllowedDownload(QStringLiteral("https://h/x/a.7z")));
    EXPECT_FALSE(isAllowedDownload(QStringLiteral("https://h/x/setup.exe.html")));
    EXPECT_FALSE(isAllowedDownload(QStringLiteral("https://h/download.html?f=a.exe")));
}

TEST_F(Hosts, VersionFileAccepted)
{
    VersionInfo info;
    // A start value other than 0 proves that success writes the code too.
    uint32_t code = 9;
    // One text gathers what the parser tolerates: both comment signs, a line of spaces, section
    // names in any case, blanks around the equals sign, an unknown section and a last line without
    // a line end.
    const QString text = file("; comment\r\n[Version]\r\nVersion = 2026.11.2\r\n   \r\n# x\r\n"
                              "[URL]\r\nurlx64=https://upd.example.net/dl/setup.exe\r\n"
                              "[update]\r\ntitle=T=1\r\nnotes=a\\nb\\\\c\\d\r\n[other]\r\nk=v");
    // The byte-order mark arrives as U+FEFF after decoding.
    const QString t = QChar(0xFEFF) + text;
    ASSERT_TRUE(parseVersionFile(t, 1, true, false, info, code)) << code;
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(info.version, (Version{2026, 11, 2, 0}));
    EXPECT_EQ(info.downloadUrl, QStringLiteral("https://upd.example.net/dl/setup.exe"));
    EXPECT_TRUE(info.urlFromArchKey);
    // Only the first equals sign separates key and value.
    EXPECT_EQ(info.title, QStringLiteral("T=1"));
    // The file holds a\nb\\c\d with literal backslashes. The first pair becomes CR LF, the doubled
    // backslash becomes one, and the unknown pair \d stays as written.
    EXPECT_EQ(info.notes, QStringLiteral("a\r\nb\\c\\d"));
}

TEST_F(Hosts, VersionFileCodes)
{
    // Ends inside [url], so the line a row appends lands in that section.
    const char* head = "[version]\nversion=2026.11.2\n[url]\n";
    struct Case
    {
        std::string text;
        // 1 reads the x64 keys and 0 the x86 keys. A key for the architecture wins over the
        // general one, and an empty urlprox64 falls through to urlx64.
        int arch;
        bool pro;
        bool allowHttp;
        // 0 accepts; 1 is malformed text, 2 a missing, empty or contradictory version, 3 no
        // address key for this edition and architecture, 4 an address the rules refuse, and 5 a
        // general key that points straight at a package file. With ver1 to ver3 giving 2026.10.17,
        // a version key of 2026.10.18 contradicts them and yields 2.
        uint32_t code;
        const char* url; // accepted address
        bool fromArch;
    } cases[] = {
        // Address keys by edition and architecture.
        {std::string(head) + "url=https://upd.example.net/setup.exe\n", 1, false, false, 5, "", false},
        // The edition of the program reads no plain "url" key.
        {std::string(head) + "url=https://upd.example.net/setup.exe\n", 1, true, false, 3, "", false},
        {std::string(head) + "urlpro=https://upd.example.net/setup.exe\n", 1, true, false, 5, "", false},
        {std::string(head) + "urlx64=https://upd.example.net/setup.exe\n", 1, true, false, 0,
         "https://upd.example.net/setup.exe", true},
        {std::string(head) + "url=https://upd.example.net/download.html\n", 1, false, false, 0,
         "https://upd.example.net/download.html", false},
        {std::string(head) + "urlpro=https://upd.example.net/p.html\nurlx64=https://dl.example.net/a.exe\n", 1,
         true, false, 0, "https://dl.example.net/a.exe", true},
        {std::string(head) + "urlprox64=\nurlx64=https://dl.example.net/b.exe\n", 1, true, false, 0,
         "https://dl.example.net/b.exe", true},
        {std::string(head) + "urlprox86=https://dl.example.net/c.exe\n", 0, true, false, 0,
         "https://dl.example.net/c.exe", true},
        {std::string(head) + "urlpro=https://upd.example.net/p.html\n", 1, false, false, 3, "", false},
        {std::string(head) + "urlx86=https://dl.example.net/c.exe\n", 1, true, false, 3, "", false},
        {std::string(head) + "urlx64=http://dl.example.net/c.exe\n", 1, true, false, 4, "", false},
        {std::string(head) + "urlx64=http://dl.example.net/c.exe\n", 1, true, true, 0,
         "http://dl.example.net/c.exe", true},
        {std::string(head) + "urlx64=https://other.net/c.exe\n", 1, true, false, 4, "", false},
        // Versions.
        {"[version]\nver1=26\nver2=10\nver3=17\n[url]\nurlpro=https://upd.example.net/\n", 1, true, false, 0,
         "https://upd.example.net/", false},
        {"[version]\nver1=26\nver2=10\nver3=17\nversion=2026.10.17\n[url]\nurlpro=https://upd.example.net/\n", 1, true,
         false, 0, "https://upd.example.net/", false},
        {"[version]\nver1=26\nver2=10\nver3=17\nversion=2026.10.18\n[url]\nurlpro=https://upd.example.net/\n", 1, true,
         false, 2, "", false},
        {"[version]\nver1=\nversion=2026.10.18\n[url]\nurlpro=https://upd.example.net/\n", 1, true, false, 2, "",
         false},
        {"[version]\nversion=\n[url]\nurlpro=https://upd.example.net/\n", 1, true, false, 2, "", false},
        {"[url]\nurlpro=https://upd.example.net/\n", 1, true, false, 2, "", false},
        // Malformed text.
        {"", 1, true, false, 1, "", false},
        {"version=1.2.3\n[version]\n", 1, true, false, 1, "", false},
        {"[version\nversion=1.2.3\n", 1, true, false, 1, "", false},
        {"[" + std::string(65, 's') + "]\n", 1, true, false, 1, "", false},
        {"[version]\n=1.2.3\n", 1, true, false, 1, "", false},
        {"[version]\n" + std::string(65, 'k') + "=1\n", 1, true, false, 1, "", false},
        {"[version]\nversion=1.2.3\nVERSION=1.2.3\n", 1, true, false, 1, "", false},
        {"[]\nversion=1.2.3\n", 1, true, false, 1, "", false},
        {"[version]\nno equals sign\n", 1, true, false, 1, "", false},
        {std::string(head) + "urlpro=https://upd.example.net/\n[update]\ntitle=" + std::string(257, 't') + "\n", 1,
         true, false, 1, "", false},
        {std::string(head) + "urlpro=https://upd.example.net/\n[update]\ntitle=" + std::string(256, 't') + "\n", 1,
         true, false, 0, "https://upd.example.net/", false},
        {std::string(head) + "urlpro=https://upd.example.net/\n[update]\nnotes=" + std::string(4097, 'n') + "\n", 1,
         true, false, 1, "", false},
    };
    for (const Case& c : cases) {
        VersionInfo info;
        // This marker must survive a refusal, which shows that results are handed over only once
        // the whole file has passed.
        info.title = QStringLiteral("untouched");
        uint32_t code = 99;
        const bool ok = parseVersionFile(QString::fromStdString(c.text), c.arch, c.pro, c.allowHttp, info, code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(ok, c.code == 0) << c.text;
        if (ok) {
            EXPECT_EQ(info.downloadUrl, QString::fromUtf8(c.url)) << c.text;
            EXPECT_EQ(info.urlFromArchKey, c.fromArch) << c.text;
        } else {
            EXPECT_EQ(info.title, QStringLiteral("untouched")) << c.text;
        }
    }
    // A NUL character and a text of more than 65536 characters.
    VersionInfo info;
    uint32_t code = 0;
    EXPECT_FALSE(parseVersionFile(QStringLiteral("[version]\nversion=1.2.3") + QChar(0), 1, true, false, info, code));
    EXPECT_EQ(code, 1u);
    // The added spaces would count as a blank line, and the missing address would give code 3, so
    // code 1 shows that the length is what refuses this text.
    EXPECT_FALSE(parseVersionFile(QStringLiteral("[version]\nversion=1.2.3\n") + QString(65536, u' '), 1, true,
                                  false, info, code));
    EXPECT_EQ(code, 1u);
}

TEST(UpdateVersion, TrimAndLower)
{
    // Blanks inside the text stay; only the ends are cut.
    EXPECT_EQ(trim(QStringLiteral(" \t\r\na b\n\t ")), QStringLiteral("a b"));
    EXPECT_EQ(toLowerAscii(QStringLiteral("AbZ-中")), QStringLiteral("abz-中"));
}
