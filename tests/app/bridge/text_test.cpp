// Errors, texts, numbers and specification texts of the agent bridge.
#include "bridgespec.h"
#include "steel.h"
#include "steelgrade.h"
#include "bridgetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The text of the bridge error `f` raises ("" when it raises none).
std::string errorOf(const std::function<void()>& f)
{
    // Only bridge errors are turned into text. Another exception passes through and fails the
    // test, so it cannot be mistaken for a refusal.
    try {
        f();
    } catch (const BridgeError& e) {
        return e.what();
    }
    return std::string();
}

} // namespace

TEST(BridgeText, RequireStringNamesTheMissingMember)
{
    const nlohmann::json o = {{"method", "status"}, {"empty", ""}, {"number", 3}};
    EXPECT_EQ(requireString(o, "method"), "status");
    // An empty text, a value of another type and an absent member all give the same error, which
    // ends in the name asked for.
    for (const char* name : {"empty", "number", "absent"})
        EXPECT_EQ(errorOf([&] { requireString(o, name); }), std::string("INVALID_ARGUMENT: ") + name);
    // A value that is no object at all is refused in the same way, not with an exception of the
    // JSON library.
    EXPECT_EQ(errorOf([] { requireString(nlohmann::json::array(), "method"); }), "INVALID_ARGUMENT: method");
}

TEST(BridgeText, Utf8ToCodePage936IsExactOrRefused)
{
    EXPECT_EQ(utf8ToAnsi(u8"钢筋"), CString("钢筋"));
    EXPECT_EQ(utf8ToAnsi(""), CString());
    // The way back has to give the same UTF-8 text, so nothing is lost in storing it.
    EXPECT_EQ(ansiToUtf8(CString("钢筋")), std::string(u8"钢筋"));

    const std::string utf8Error = "INVALID_UTF8: Input must be UTF-8 without NUL.";
    const std::string storeError =
        "UNSUPPORTED_CHARACTER: This MFC edition cannot store one or more supplied characters.";
    struct Case
    {
        // A std::string with an explicit length, because a plain literal would end at the NUL of
        // the first case.
        std::string text;
        std::string error;
    } cases[] = {
        {std::string("a\0b", 3), utf8Error},
        {"\xff", utf8Error},
        {"\xc0\xaf", utf8Error},            // overlong "/"
        {"\xed\xa0\x80", utf8Error},        // a lone surrogate
        {"\xf0\x9f\x98\x80", storeError},   // U+1F600
        {u8"\u0e01", storeError},           // Thai, not in code page 936
        {u8"\u20a9", storeError},           // won sign: no best-fit stand-in
        {"\xef\xbb\xbf" "a", storeError},       // a leading byte-order mark is kept, and refused
    };
    // Malformed input and well-formed text that the code page lacks give different errors, so a
    // caller can tell which of the two to correct.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { utf8ToAnsi(c.text); }), c.error) << c.text;
}

TEST(BridgeText, NumbersArePlainDecimalLiterals)
{
    // The arguments after the text are the lowest and highest value allowed and whether only whole
    // numbers pass.
    EXPECT_EQ(parseFiniteNumber("12.5", 0.001, 1e8, false), 12.5);
    EXPECT_EQ(parseFiniteNumber("1e3", 0.001, 1e8, false), 1000);
    // A space in front is accepted; one behind, as in "12 " below, is not.
    EXPECT_EQ(parseFiniteNumber(" 12", 0.001, 1e8, false), 12);
    // Both limits belong to the range: 1000000 and 1 pass here, while 1000001 is refused below.
    EXPECT_EQ(parseFiniteNumber("1000000", 1, 1000000, true), 1000000);
    EXPECT_EQ(parseFiniteNumber("1", 1, 1000000, true), 1);

    const std::string refused = "INVALID_NUMBER: Number is out of range or is not a supported literal.";
    for (const char* text : {"12mm", "12 ", "inf", "nan", "0x10", "1,5", "--1", "1000001", "0.5", " ", "12.5i"})
        EXPECT_EQ(errorOf([&] { parseFiniteNumber(text, 1, 1000000, true); }), refused) << text;
    // 12.5 lies within the range and passed above; only the demand for a whole number refuses it.
    EXPECT_EQ(errorOf([] { parseFiniteNumber("12.5", 0.001, 1e8, true); }), refused);
    // An empty text has a message of its own, whereas a single space counts as an unsupported
    // literal.
    EXPECT_EQ(errorOf([] { parseFiniteNumber("", 0, 1, false); }),
              "INVALID_NUMBER: Use a finite decimal number, without units or formulas.");
}

TEST(BridgeSpecification, TextsReadAsGradeAndDiameter)
{
    // The grade is the program's own code, not the digit typed: "4" gives 3 and "4E" gives 33. A
    // part that is not given reads as 0, so "HRB400" has diameter 0 and "20" has grade 0, and both
    // are still accepted. Without a separator "420" splits into 4 and 20, while "4200" is refused.
    // The full-width slash and the ideographic space separate like their plain forms.
    struct Case
    {
        const char16_t* text;
        bool ok;
        int grade;
        double diameter;
    } cases[] = {
        {u"HRB400/20", true, 3, 20},  {u"hrb400 20", true, 3, 20},  {u"4/20", true, 3, 20},
        {u"420", true, 3, 20},        {u"4E20", true, 33, 20},      {u"E4 / 25", true, 33, 25},
        {u"C4E25", true, 34, 25},     {u"F5-32", true, 41, 32},     {u"HRB40020", true, 3, 20},
        {u"HRB400E20", true, 33, 20}, {u"HRB400", true, 3, 0},      {u"20", true, 0, 20},
        {u"/20", true, 0, 20},        {u"4/12.5", true, 3, 12.5},   {u"4\uff0f20", true, 3, 20},
        {u"  rrb400\u300025 ", true, 32, 25},
        {u"4X20", false, 0, 0},       {u"3C20", false, 0, 0},       {u"4/20.", false, 0, 0},      {u"2/20", false, 0, 0},       {u"", false, 0, 0},
        {u"00", false, 0, 0},         {u"4200", false, 0, 0},       {u"CC4/20", false, 0, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const BridgeSpecification s = parseSpecification(text);
        EXPECT_EQ(s.ok, c.ok) << text.toStdString();
        // For a refused text only ok is checked, so the zeros in those cases are fillers.
        if (c.ok) {
            EXPECT_EQ(s.grade, c.grade) << text.toStdString();
            EXPECT_EQ(s.diameter, c.diameter) << text.toStdString();
        }
    }
}

TEST(BridgeSpecification, GradeTokensInAnyOrder)
{
    // A grade of 0 means the text was not read. The letters may stand on either side of the digit
    // and in either case, and C and F lead to the same code: "c4" and "4f" give 31, "EF5" and
    // "E5C" give 43. A repeated letter or digit, as in "EE4" or "44", is refused, as are C and F
    // together.
    struct Case
    {
        const char16_t* text;
        int grade;
    } cases[] = {
        {u"e3", 11}, {u"5e", 42}, {u"6", 53}, {u"E6", 54}, {u"4f", 31}, {u"EF5", 43}, {u"HRBF335", 21},
        {u"HRB630E", 56}, {u"C3", 0}, {u"44", 0}, {u"EE4", 0}, {u"CF4", 0}, {u"7", 0}, {u"HRB", 0},
        {u"3", 1}, {u"4", 3}, {u"5", 4}, {u"4E", 33}, {u"E5C", 43}, {u"c4", 31}, {u"C6", 0}, {u"3CE", 0},
        {u"E", 0}, {u"C", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gradeFromText(QString::fromUtf16(c.text)), c.grade) << QString::fromUtf16(c.text).toStdString();
}

TEST(BridgeText, OnlyPlainBarsAreOrdinary)
{
    EXPECT_FALSE(isOrdinaryBar(nullptr));
    // The temporary bar lives until the end of the full expression, so the pointer is valid during
    // the call.
    EXPECT_TRUE(isOrdinaryBar(std::make_unique<CVor_Steel>().get()));
    const std::function<void(CVor_Steel&)> changes[] = {
        [](CVor_Steel& b) { b.setHengjia(); },     // truss
        [](CVor_Steel& b) { b.setMultiVal(1); },   // tapered
        [](CVor_Steel& b) { b.m_steelGroup = 3; }, // in a bar group
        [](CVor_Steel& b) { b.m_kind = 2; },
    };
    for (const auto& change : changes) {
        // A new bar for each change, so that every one of them has to be enough by itself.
        CVor_Steel bar;
        change(bar);
        EXPECT_FALSE(isOrdinaryBar(&bar));
    }
    // Of the kinds tried here, 1 still counts as ordinary while 2 above does not.
    CVor_Steel stirrup;
    stirrup.m_kind = 1;
    EXPECT_TRUE(isOrdinaryBar(&stirrup));
}

// Every grade a user picks from is read by its name and by its typing token, and named back.
TEST(BridgeSpecification, EveryGradeOfThePickListIsRead)
{
    // Without a lower limit an empty table would skip the loop and the test would pass without
    // checking anything.
    ASSERT_GT(Steel_GradeTableCount(), 10);
    for (int i = 0; i < Steel_GradeTableCount(); ++i) {
        const CVor_GradeEntry& g = Steel_GradeTableAt(i);
        const QString name = QString::fromUtf16(g.name);
        EXPECT_EQ(gradeFromText(name), g.code) << name.toStdString();
        EXPECT_EQ(gradeFromText(name.toLower()), g.code) << name.toStdString();
        EXPECT_EQ(gradeFromText(QString::fromUtf16(g.token)), g.code) << name.toStdString();
        // The way back from code to name works only while no two entries with different names
        // share a code, so a new entry needs a code of its own.
        EXPECT_EQ(gradeName(g.code), name);
    }
    // A code without a grade gives an empty name, not an error.
    EXPECT_EQ(gradeName(12), QString());
    EXPECT_EQ(gradeName(999), QString());
}
