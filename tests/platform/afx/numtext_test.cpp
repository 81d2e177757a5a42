// Numbers are read and written as in the C locale, even with a comma-decimal locale in force.
#include "CString.h"
#include "numtext.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Puts the whole process under a locale whose printf writes "12,5", so a number function that
// follows the locale gives a wrong text or value in the tests below. Where no such locale works,
// the tests are skipped.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a null name setlocale only reports the current locale. The result is copied because
        // later setlocale calls may overwrite it, and it is taken before any skip because TearDown
        // runs after a skip too.
        m_saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
            GTEST_SKIP() << "no German locale on this machine";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", 12.5);
        if (std::string(buf) != "12,5")
            GTEST_SKIP() << "the German locale does not write a decimal comma here";
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

    std::string m_saved;
};

} // namespace

TEST_F(CommaLocale, FormatWritesAPoint)
{
    struct Case { const char* format; double value; const char* text; };
    // 0.125 is exact in binary, so two digits are a tie and round to the even "0.12". "%8.3f" pads
    // the six characters of "-3.250" with two spaces.
    const Case cases[] = {
        {"%.1f", 12.5, "12.5"},
        {"%.2f", 0.125, "0.12"},
        {"%g", 1234.5, "1234.5"},
        {"%g", 1e-7, "1e-07"},
        {"%8.3f", -3.25, "  -3.250"},
    };
    for (const Case& c : cases) {
        CString s;
        s.Format(c.format, c.value);
        EXPECT_EQ(s, c.text) << c.format;
        char buf[64];
        Vor_snprintf(buf, sizeof buf, c.format, c.value);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(CommaLocale, ParsingReadsAPoint)
{
    EXPECT_DOUBLE_EQ(Vor_atof("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(_ttof("-0.25"), -0.25);
    char* end = nullptr;
    const char* text = "3.75,1";
    EXPECT_DOUBLE_EQ(Vor_strtod(text, &end), 3.75);
    // Four characters, "3.75", are consumed. A parser following the German locale would stop at
    // the point, after "3".
    EXPECT_EQ(end, text + 4); // the comma is not a decimal point
    EXPECT_EQ(Vor_atoi("  -42mm"), -42);
}

TEST(NumText, EdgeCases)
{
    EXPECT_EQ(Vor_atof(nullptr), 0.0);
    EXPECT_EQ(Vor_atoi(nullptr), 0);
    EXPECT_EQ(Vor_atof("abc"), 0.0);
    // Values outside the range of int stop at its limits instead of wrapping round.
    EXPECT_EQ(Vor_atoi("99999999999"), INT_MAX);
    EXPECT_EQ(Vor_atoi("-99999999999"), INT_MIN);
    EXPECT_EQ(Vor_strtol("ff", nullptr, 16), 255);
    EXPECT_DOUBLE_EQ(Vor_atof(CString("1.5e3")), 1500.0);
}
