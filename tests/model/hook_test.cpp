// Hooks, end connections and mid-length splices: stored forms, older versions, counts and texts.
#include "hook.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "afxarchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Bytes as hex pairs: "01000000 ..." (blanks are ignored).
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Reading each char as unsigned keeps both table indexes within 0 to 15. A signed char such as
    // 0xb0 would shift to a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Digits are gathered two at a time and blanks are dropped wherever they stand, so "0130" and "01
// 30" both give the bytes 1 and 0x30. A single digit left over at the end is dropped without an
// error, so expected texts need an even number of digits.
std::string unhex(const char* text)
{
    std::string out;
    std::string pair;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ')
            continue;
        pair += *p;
        if (pair.size() == 2) {
            out += char(std::strtol(pair.c_str(), nullptr, 16));
            pair.clear();
        }
    }
    return out;
}

// Sending the expected text through unhex() and hex() removes its blanks, so the tests can group
// the bytes by field and still compare with the unbroken output of hex().
std::string compact(const char* text)
{
    return hex(unhex(text));
}

template <class T>
std::string store(T& obj)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        obj.Serialize(ar);
        // The archive buffers what it writes, so it is closed before the length is taken below.
        // Otherwise the last fields could be missing from the result.
        ar.Close();
    }
    const size_t n = size_t(file.GetLength());
    // The length is read before this call because Detach() takes the buffer away from the file.
    // The buffer then belongs to this function, which copies it into the string and frees it.
    BYTE* buf = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    std::free(buf);
    return bytes;
}

// The bytes come by value because CMemFile needs a writable buffer and works directly on it. The
// parameter outlives the file and the archive, and whatever Serialize() throws passes through to
// the test.
template <class T>
void load(T& obj, std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    obj.Serialize(ar);
}

// The settings of a new mid connection: straight-thread splices, counted, 9 m stock.
class MidConnectDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Info_UserCustomSetMidConnectStyle(8);
        Info_UserCustomSetMidConnectStat(1);
        Info_UserCustomSetMidConnectDingChi(9000);
    }
    // As a member, the guard is constructed before SetUp() changes the settings and destroyed only
    // after the test body has ended.
    SetrixSettingsGuard m_guard;
};

TEST(HookStoredForm, DefaultHookBytes)
{
    CVor_Hook h;
    // version 1, no hook, 180 degrees, clockwise, factor 3.0f
    EXPECT_EQ(hex(store(h)), compact("01000000 00000000 04000000 08000000 00004040"));
}

// Each field is moved off its default (0, 4, 8 and 3.0f), so a field that Serialize() skipped in
// either direction would come back with the wrong value.
TEST(HookStoredForm, RoundTripKeepsEveryField)
{
    CVor_Hook h;
    h.m_hook = 1;
    h.m_ang = VOR_HOOK_135;
    h.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    h.m_factor = 2.5f;
    CVor_Hook back;
    load(back, store(h));
    EXPECT_EQ(back.m_hook, 1);
    // The codes are compared as plain numbers, not through the constants, because these numbers
    // are what files hold. Renumbering the constants would fail here.
    EXPECT_EQ(back.m_ang, 2u);
    EXPECT_EQ(back.m_direct, 16u);
    EXPECT_EQ(back.m_factor, 2.5f);
    EXPECT_EQ(store(back), store(h));
}

TEST(ConnectStoredForm, DefaultConnectionBytes)
{
    CVor_Connect c;
    // version 1, style 0, length 0, counted, forward, other forward, other diameter 10.0f
    EXPECT_EQ(hex(store(c)), compact("01000000 00000000 00000000 01000000 01000000 01000000 00002041"));
    CVor_Connect s;
    s.m_style = 8;
    s.m_len = 35;
    s.m_state = 0;
    // The two thread flags get different values, so storing them in the wrong order would show. In
    // the bytes below, length 35 is 0x23 and 22.0f is 0x41b00000, lowest byte first.
    s.m_siKou = 0;
    s.m_siKouOrther = 1;
    s.m_dnOrther = 22;
    CVor_Connect back;
    load(back, store(s));
    EXPECT_EQ(back, s);
    EXPECT_EQ(hex(store(back)), compact("01000000 08000000 23000000 00000000 00000000 01000000 0000b041"));
}

// The formula is stored as a length byte followed by its characters, so "0" becomes 01 30. The
// stock length 9000 is 0x2328 and appears as 28230000.
TEST_F(MidConnectDefaults, DefaultMidConnectionBytes)
{
    CVor_MidConnect m;
    EXPECT_EQ(m.m_style, 8);
    EXPECT_EQ(m.m_state, 1);
    EXPECT_EQ(m.m_dingChi, 9000);
    // version 3, style 8, count 1, length 0, thread 1, state 1, formula "0", automatic 1, stock 9000
    EXPECT_EQ(hex(store(m)),
              compact("03000000 08000000 01000000 00000000 01000000 01000000 0130 01000000 28230000"));
}

// The settings are read when a splice is constructed, so they must be changed before m is
// declared.
TEST_F(MidConnectDefaults, NewSplicesFollowTheSettings)
{
    Info_UserCustomSetMidConnectStyle(3);
    Info_UserCustomSetMidConnectStat(0);
    Info_UserCustomSetMidConnectDingChi(12000);
    CVor_MidConnect m;
    EXPECT_EQ(m.m_style, 3);
    EXPECT_EQ(m.m_state, 0);
    EXPECT_EQ(m.m_dingChi, 12000);
}

TEST_F(MidConnectDefaults, Version2ReadsWithoutThread)
{
    // style 5, count 2, length 140, state 1, formula "L/9000", automatic 0, stock 12000
    const std::string v2 = unhex("02000000 05000000 02000000 8c000000 01000000 064c2f39303030 00000000 e02e0000");
    CVor_MidConnect m;
    // Starting from 0 proves that the loader itself sets the thread to 1 for version 2, which has
    // no such field. In version 3 the thread sits between the length and the state, as the
    // rewritten bytes below show.
    m.m_siKou = 0;
    load(m, v2);
    EXPECT_EQ(m.m_style, 5);
    EXPECT_EQ(m.m_num, 2);
    EXPECT_EQ(m.m_len, 140);
    EXPECT_EQ(m.m_state, 1);
    EXPECT_EQ(m.m_numString, "L/9000");
    EXPECT_EQ(m.m_autoCal, 0);
    EXPECT_EQ(m.m_dingChi, 12000);
    EXPECT_EQ(m.m_siKou, 1);
    // written back in the current form
    EXPECT_EQ(hex(store(m)), compact("03000000 05000000 02000000 8c000000 01000000 01000000 064c2f39303030 "
                                     "00000000 e02e0000"));
}

// Version 1 ends after the formula, so the automatic flag and the stock length are not in the
// data. A stored state of 1 keeps style, count and formula, and the automatic flag is set to 0 so
// that the stored count of 2 stands.
TEST_F(MidConnectDefaults, Version1CountedKeepsItsStyleAndTurnsAutomaticOff)
{
    // style 3, count 2, length 0, state 1, formula "2"
    CVor_MidConnect m;
    load(m, unhex("01000000 03000000 02000000 00000000 01000000 0132"));
    EXPECT_EQ(m.m_style, 3);
    EXPECT_EQ(m.m_num, 2);
    EXPECT_EQ(m.m_state, 1);
    EXPECT_EQ(m.m_numString, "2");
    EXPECT_EQ(m.m_autoCal, 0);
    EXPECT_EQ(m.m_dingChi, 9000);  // not stored: the setting stays
    EXPECT_EQ(hex(store(m)),
              compact("03000000 03000000 02000000 00000000 01000000 01000000 0132 00000000 28230000"));
}

// A stored state of 0 takes the other path: style 1 is replaced by 8, the state and the automatic
// flag become 1 and the formula goes back to "0". Count 4 and length 500 are still taken from the
// data.
TEST_F(MidConnectDefaults, Version1UncountedBecomesAutomaticStraightThread)
{
    // style 1, count 4, length 500, state 0, formula "4"
    CVor_MidConnect m;
    m.m_siKou = 0;
    load(m, unhex("01000000 01000000 04000000 f4010000 00000000 0134"));
    EXPECT_EQ(m.m_style, 8);
    EXPECT_EQ(m.m_state, 1);
    EXPECT_EQ(m.m_autoCal, 1);
    EXPECT_EQ(m.m_numString, "0");
    EXPECT_EQ(m.m_siKou, 1);
    EXPECT_EQ(m.m_num, 4);
    EXPECT_EQ(m.m_len, 500);
}

TEST_F(MidConnectDefaults, UnknownVersionsThrowMinus100AndShortInputThrowsEndOfFile)
{
    // Returns the int that load() throws, or 0 when loading succeeds. A CArchiveException is not
    // caught here and would fail the test, so inputs holding nothing but a version number also
    // prove that the version is checked before further fields are read.
    auto versionError = [](auto obj, const char* bytes) {
        try {
            load(obj, unhex(bytes));
        } catch (int e) {
            return e;
        }
        return 0;
    };
    EXPECT_EQ(versionError(CVor_Hook(), "02000000 00000000 04000000 08000000 00004040"), -100);
    EXPECT_EQ(versionError(CVor_Hook(), "00000000"), -100);
    EXPECT_EQ(versionError(CVor_Connect(), "02000000"), -100);
    EXPECT_EQ(versionError(CVor_MidConnect(), "04000000"), -100);
    EXPECT_EQ(versionError(CVor_MidConnect(), "ffffffff"), -100);

    CVor_MidConnect m;
    // The data stops after the count, at the end of a whole field. The hook below is cut one byte
    // into its angle, so both kinds of short input are covered.
    EXPECT_THROW(load(m, unhex("03000000 08000000 01000000")), CArchiveException);
    CVor_Hook h;
    EXPECT_THROW(load(h, unhex("01000000 01000000 02")), CArchiveException);
    // a formula length beyond the end of the data
    EXPECT_THROW(load(m, unhex("02000000 05000000 02000000 8c000000 01000000 40414243")), CArchiveException);
}

// A remainder of up to 10 needs no further splice: 9010 still counts as one stock length and gives
// 0, while 9011 gives 1. Likewise 18000 is two lengths with one splice, and 27005 is three lengths
// with two. Zero and negative lengths give 0.
TEST_F(MidConnectDefaults, AutoCalNumCountsWholeStockLengths)
{
    CVor_MidConnect m;
    const std::pair<int, int> cases[] = {
        {9000, 0}, {9005, 0}, {9010, 0}, {9011, 1}, {18000, 1}, {18011, 2}, {27005, 2},
        {5000, 0}, {10, 0},   {5, 0},    {0, 0},    {-9000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.autoCalNum(c.first), c.second) << c.first;

    m.m_autoCal = 0;
    EXPECT_EQ(m.autoCalNum(27005), 0);
    m.m_autoCal = 1;
    // A stock length of zero or less gives 0 splices, so the count never divides by zero or turns
    // negative.
    m.m_dingChi = 0;
    EXPECT_EQ(m.autoCalNum(27005), 0);
    m.m_dingChi = -9000;
    EXPECT_EQ(m.autoCalNum(27005), 0);
}

TEST(Hook, StraightLengthAfterTheBend)
{
    SetrixSettingsGuard guard;
    SetrixSettings& s = Setrix_Settings();
    // factor of d by hook column 90, 135, 180
    s.calc[0].hookStraight[0] = 5;
    s.calc[0].hookStraight[1] = 5;
    s.calc[0].hookStraight[2] = 3;
    s.calc[1].hookStraight[0] = 5;
    s.calc[1].hookStraight[1] = 5;
    s.calc[1].hookStraight[2] = 3;

    CVor_Hook h;
    h.m_ang = VOR_HOOK_135;
    // The second argument selects the calc[] entry, and the length is its factor times the
    // diameter: 5 * 12 = 60, raised to 75 for kind 1 only. At diameter 16 the product 80 is
    // already above that minimum. The 90 and 180 degree hooks below have no minimum and stay at 60
    // and 36.
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 1), 75);  // 60 for a stirrup: at least 75
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 0), 60);
    EXPECT_FLOAT_EQ(h.getWhanHouLen(16, 1), 80);
    h.m_ang = VOR_HOOK_90;
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 1), 60);
    h.m_ang = 7;  // any other code is 90 degrees
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 1), 60);
    h.m_ang = VOR_HOOK_180;
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 1), 36);
    // Only entry 1 changes, so kind 1 gives 4 * 12 = 48 while kind 0 keeps 3 * 12 = 36. The new
    // factor applies at once, without making a new hook.
    s.calc[1].hookStraight[2] = 4;
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 1), 48);
    EXPECT_FLOAT_EQ(h.getWhanHouLen(12, 0), 36);
}

TEST(Hook, Equality)
{
    CVor_Hook a;
    CVor_Hook b;
    b.m_ang = VOR_HOOK_90;
    b.m_factor = 9;
    EXPECT_EQ(a, b);  // no hook at either end: the rest does not matter
    a.m_hook = b.m_hook = 1;
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
    b.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    EXPECT_NE(a, b);
}

TEST(Connect, EqualityAndSameForCutting)
{
    CVor_Connect a;
    a.m_style = 8;
    CVor_Connect b = a;
    b.m_len = 40;
    EXPECT_TRUE(a.compareReal(b));  // sleeves: the length does not matter
    EXPECT_NE(a, b);
    b.m_siKou = 0;
    EXPECT_FALSE(a.compareReal(b));  // but the thread does
    a.m_style = b.m_style = 3;
    EXPECT_FALSE(a.compareReal(b));  // welds: the length matters, the thread not
    b.m_len = a.m_len;
    // The threads still differ here (1 and 0). Only the length was made equal again, and for style
    // 3 that is enough.
    EXPECT_TRUE(a.compareReal(b));
    b.m_dnOrther = 25;
    b.m_state = 0;
    EXPECT_TRUE(a.compareReal(b));
    EXPECT_NE(a, b);
    b.m_style = 6;
    a.m_style = 6;
    b.m_len = 99;
    EXPECT_TRUE(a.compareReal(b));  // pressed sleeves: neither
}

TEST_F(MidConnectDefaults, EqualityIgnoresTheCountFormula)
{
    CVor_MidConnect a;
    CVor_MidConnect b;
    b.m_numString = "L/9000";
    EXPECT_EQ(a, b);
    b.m_dingChi = 12000;
    EXPECT_NE(a, b);
    // The stock length counts for equality but not for compareReal(), which looks at the style,
    // the count and, depending on the style, the length or the thread.
    EXPECT_TRUE(a.compareReal(b));
    b.set(&a);
    EXPECT_EQ(a, b);
    b.m_siKou = 0;
    EXPECT_FALSE(a.compareReal(b));
    b.m_siKou = 1;
    // Style 2 compares the lengths, 0 against 30, and fails. Style 1 with the same two lengths
    // passes.
    a.m_style = b.m_style = 2;
    b.m_len = 30;
    EXPECT_FALSE(a.compareReal(b));
    a.m_style = b.m_style = 1;
    EXPECT_TRUE(a.compareReal(b));
    b.m_num = 2;
    EXPECT_FALSE(a.compareReal(b));
}

TEST(ConnectText, NamesOfTheStyles)
{
    const char* names[] = {"非连接端", "绑扎搭接", "闪光对焊", "电渣压力焊", "单面搭接焊",
                           "双面搭接焊", "挤压套筒", "锥螺纹套筒", "直螺纹套筒"};
    const char* shorts[] = {"非", "绑", "闪", "电", "单", "双", "挤", "锥", "直"};
    // Style codes are stored in files, so each code must keep its name. Codes outside 0 to 8 give
    // an empty text instead of reading past the names.
    for (int s = 0; s <= 8; ++s) {
        EXPECT_EQ(armix_getConnectString(s), names[s]);
        EXPECT_EQ(armix_getConnectString2(s), shorts[s]);
    }
    EXPECT_EQ(armix_getConnectString(9), "");
    EXPECT_EQ(armix_getConnectString(-1), "");
    EXPECT_EQ(armix_getConnectString2(9), "");
    CVor_Connect c;
    c.m_style = 5;
    EXPECT_EQ(c.getConnectString(), "双面搭接焊");
}

TEST(ConnectText, DetailsOfJointSummaries)
{
    struct Case
    {
        int style, d, thread, od, othread;
        const char* all;
        const char* all2;
    } cases[] = {
        {8, 25, 1, 25, 1, "直螺纹套筒:25", "直:25"},
        {8, 25, 1, 25, 0, "直螺纹套筒:反25", "直:反25"},
        {8, 25, 0, 25, 0, "直螺纹套筒:反25反", "直:反25反"},
        {8, 25, 1, 22, 0, "直螺纹套筒:25→22反", "直:25→22反"},
        {8, 25, 1, 22, 1, "直螺纹套筒:25→22", "直:25→22"},
        {8, 25, 0, 22, 1, "直螺纹套筒:25反→22", "直:25反→22"},
        {-8, 25, 1, 25, 1, "25", ":25"},
        {-8, 25, 1, 22, 0, "25→22反", ":25"},
        {3, 20, 1, 20, 1, "电渣压力焊:20", "电:20"},
        {3, 20, 0, 22, 1, "电渣压力焊:20", "电:20"},
        {6, 20, 1, 22, 1, "挤压套筒:20→22", "挤:20→22"},
        {9, 25, 1, 25, 1, "25", ":25"},
        {9, 25, 0, 25, 0, "反25反", ":反25反"},
        {-3, 20, 0, 22, 0, "20", ":20"},
    };
    // With equal diameters the number appears once, and 反 before it marks an other-end thread of
    // 0. With different diameters each number carries its own mark after it. Style 3 shows only
    // its own diameter and no marks. A negative style drops the name, and for -8 the short form
    // also drops the other end, so 25 and 22 give ":25".
    for (const Case& c : cases) {
        EXPECT_EQ(armix_getConnectStringAll(c.style, c.d, c.thread, c.od, c.othread), c.all) << c.style;
        EXPECT_EQ(armix_getConnectStringAll2(c.style, c.d, c.thread, c.od, c.othread), c.all2) << c.style;
    }
}

} // namespace
