// Code page 936 <-> Unicode: the user-defined areas map to the private-use area both ways, and a
// character or byte sequence that cannot be converted is reported, never dropped.
#include "codec.h"

#include <gtest/gtest.h>

namespace {

QString u16(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

TEST(Codec, MapsBothWays)
{
    struct Case { const char* bytes; const char16_t* text; };
    const Case cases[] = {
        {"\xAA\xA2", u"\uE001"},             // user-defined areas <-> private use
        {"\xAA\xA1", u"\uE000"},
        {"\xAF\xFE", u"\uE233"},
        {"\xF8\xA1", u"\uE234"},
        {"\xFE\xFE", u"\uE4C5"},
        {"\xA1\x40", u"\uE4C6"},
        {"\xA6\xD5", u"\u03C6"},             // phi
        {"\x80", u"\u20AC"},                 // euro sign
        {"\x95\x5C\\", u"\u661E\\"},         // a trail byte 0x5C stays inside its character
        {"钢筋 HRB400 φ12", u"钢筋 HRB400 φ12"},
        {"", u""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(Vor_ToQString(CString(c.bytes), &ok), u16(c.text)) << c.bytes;
        EXPECT_TRUE(ok);
        ok = false;
        EXPECT_EQ(Vor_FromQString(u16(c.text), &ok), c.bytes);
        EXPECT_TRUE(ok);
    }
    // The literal in source code is the code page 936 form.
    EXPECT_EQ(Vor_ToQString("φ"), u16(u"φ"));
    EXPECT_EQ(Vor_FromQString(QStringLiteral("φ")), "\xA6\xD5");
}

TEST(Codec, UnencodableCharactersAreReported)
{
    struct Case { const char16_t* text; const char* bytes; };
    const Case cases[] = {
        {u"a\U0001F600b", "a?b"},   // an emoji
        {u"\uAC00", "?"},           // a Korean syllable
        {u"钢\xD800筋", "钢?筋"},   // a lone surrogate
        {u"a\xD83D", "a?"},         // half a surrogate pair at the end
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(Vor_FromQString(u16(c.text), &ok), c.bytes);
        EXPECT_FALSE(ok);
    }
}

TEST(Codec, InvalidBytesAreReplacedAndReported)
{
    struct Case { const char* bytes; const char16_t* text; };
    const Case cases[] = {
        {"\x81\x30z", u"\uFFFD" "0z"}, // a lead byte before a byte that cannot follow it
        {"ab\xB8", u"ab\uFFFD"},       // a lead byte cut off at the end
        {"\x81\x7F", u"\uFFFD\u007F"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(Vor_ToQString(CString(c.bytes), &ok), u16(c.text)) << c.bytes;
        EXPECT_FALSE(ok);
    }
}

TEST(Codec, Utf8)
{
    bool ok = false;
    EXPECT_EQ(Vor_ToUtf8(CString("钢筋φ\xAA\xA2"), &ok), u8"钢筋φ\uE001");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Vor_FromUtf8(u8"箍筋 φ8", &ok), "箍筋 φ8");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Vor_FromUtf8(u8"x\U0001F600", &ok), "x?");
    EXPECT_FALSE(ok);
    ok = true;
    Vor_FromUtf8(std::string("a\xC3"), &ok); // truncated UTF-8
    EXPECT_FALSE(ok);
}
