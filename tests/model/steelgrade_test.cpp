// Grade codes, their spellings, the truss table, unit weights and the specification parsers.
#include "steelgrade.h"

#include "SetrixInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

// Pins the grade tables and the functions that translate between grade codes, texts, truss rows
// and weights. Expected values are written out as literal rows, which are run through the
// conversion functions one by one, with the row's code or text in the failure message. The two
// specification parsers share one checker that also looks at what a refused text leaves in the
// output arguments. The parsing tests depend on the default list of allowed diameters, since that
// decides where a run of digits is split into grade and diameter.
struct SpellingCase
{
    int code;
    const char* letters;
    const char* excel;
    const char* token;
    char tableChar;
};

// The symbol-font characters of the workbook (code page 936 user-defined area).
#define B_SIGN "\xAA\xA2"
#define C_SIGN "\xAA\xA3"
// The signs are joined to other text as separate literals, as in C_SIGN "25". Written in one
// literal, the hex escape would swallow following digits and the letters A to F, so B_SIGN "F"
// would no longer be two bytes and an F.
#define D_SIGN "\xAA\xA4"

// The table character is the code plus 64: 1 gives 'A', 31 gives '_' and 101 gives 165. It
// therefore exists even for codes with no spelling, such as 99. Letters alone do not identify a
// code: 1 and 101 are both "A".
TEST(SteelGrade, FourSpellingsOfEveryCode)
{
    const SpellingCase cases[] = {
        {1, "A", "φ", "3", 'A'},
        {2, "B", B_SIGN, "HRB335", 'B'},
        {3, "C", C_SIGN, "4", 'C'},
        {4, "D", D_SIGN, "5", 'D'},
        {10, "RH", "φRH", "RH", 'J'},
        {11, "AE", "φE", "3E", 'K'},
        {12, "L", "φL", "L", 'L'},
        {14, "N", "φN", "N", 'N'},
        {19, "S", "φS", "S", 'S'},
        {20, "", "", "", 'T'},
        {21, "BF", B_SIGN "F", "HRBF335", 'U'},
        {23, "BE", B_SIGN "E", "HRB335E", 'W'},
        {31, "CF", C_SIGN "F", "C4", '_'},
        {32, "R", C_SIGN "R", "RRB400", '`'},
        {33, "CE", C_SIGN "E", "4E", 'a'},
        {34, "HRBF400E", "HRBF400E", "C4E", 'b'},
        {41, "DF", D_SIGN "F", "C5", 'i'},
        {42, "DE", D_SIGN "E", "5E", 'j'},
        {43, "HRBF500E", "HRBF500E", "C5E", 'k'},
        {51, "EH", "HTRB600E", "EH", 's'},
        {52, "EH1", "HTRB630", "EH1", 't'},
        {53, "HRB600", "HRB600", "6", 'u'},
        {54, "HRB600E", "HRB600E", "6E", 'v'},
        {55, "HRB630", "HRB630", "HRB630", 'w'},
        {56, "HRB630E", "HRB630E", "HRB630E", 'x'},
        {101, "A", "A", "A", char(165)},
        {107, "G", "G", "G", char(171)},
        {99, "", "", "", char(163)},
    };
    for (const SpellingCase& c : cases) {
        EXPECT_EQ(Steel_GradeToString(c.code), c.letters) << c.code;
        EXPECT_EQ(Steel_GradeToExcelString(c.code), c.excel) << c.code;
        EXPECT_EQ(Steel_GradeInputToken(c.code), c.token) << c.code;
        EXPECT_EQ(Steel_GradeToTableCHAR(c.code), c.tableChar) << c.code;
    }
    // "φ" is the small phi of code page 936
    EXPECT_EQ(Steel_GradeToString(1) + Steel_GradeToExcelString(1), "A\xA6\xD5");
}

// Valid codes are gathered into one string so that a failure shows which code came or went. 32 is
// missing although it has spellings and a place in the grade table, whereas 20 is valid without
// letters.
TEST(SteelGrade, ValidCodes)
{
    std::string valid;
    for (int code = -1; code <= 110; ++code)
        if (Steel_isValidGrade(code))
            valid += std::to_string(code) + " ";
    EXPECT_EQ(valid, "1 2 3 4 10 11 12 13 14 15 16 17 18 19 20 21 23 31 33 34 41 42 43 51 52 53 54 55 56 "
                     "101 102 103 104 105 106 107 ");
    EXPECT_EQ(Steel_IsTrussSeries(100), 0);
    EXPECT_EQ(Steel_IsTrussSeries(101), 1);
    EXPECT_EQ(Steel_IsTrussSeries(107), 1);
    EXPECT_EQ(Steel_IsTrussSeries(108), 0);
}

TEST(SteelGrade, GradeTableOrder)
{
    // The order is by kind, not by code: plain grades first, then those with E, with F, with both,
    // and 32 last.
    const int order[] = {1, 2, 3, 4, 53, 55, 11, 23, 33, 42, 54, 56, 21, 31, 41, 34, 43, 32};
    ASSERT_EQ(Steel_GradeTableCount(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(Steel_GradeTableAt(i).code, order[i]);
}

TEST(SteelGrade, DiameterAndEditTexts)
{
    EXPECT_EQ(DNtoString(12.0f), "12");
    EXPECT_EQ(DNtoString(12.5f), "12.5");
    EXPECT_EQ(DNtoString(6.5f), "6.5");
    EXPECT_EQ(DNtoString(0.0f), "0");
    EXPECT_EQ(Steel_EditSpecText(33, 20), "4E/20");
    EXPECT_EQ(Steel_EditSpecText(2, 6.5f), "HRB335/6.5");
    // A grade without an input token leaves just the slash and the diameter, which
    // Steel_ParseInput reads back as grade 0 with diameter 20. Truss texts have no slash, and a
    // height outside the table gives an empty text.
    EXPECT_EQ(Steel_EditSpecText(99, 20), "/20");
    EXPECT_EQ(Steel_EditSpecText(102, 100), "B100");
    EXPECT_EQ(Steel_EditSpecText(102, 105), "");
    EXPECT_EQ(Steel_TrussSpecText(107, 270), "G270");
    EXPECT_EQ(Steel_TrussSpecText(3, 270), "");
}

TEST(SteelGrade, TableFontCodesBecomeWorkbookText)
{
    // The letter after %% is the grade code plus 64, so 'a' is 33 and 'A' is 1. The result is not
    // simply Steel_GradeToExcelString: %%T becomes "φT" although code 20 has an empty Excel
    // spelling, and %%b and %%k put a slash before the diameter.
    const std::pair<const char*, const char*> cases[] = {
        {"%%C25", C_SIGN "25"},
        {"2%%A8+%%a10", "2φ8+" C_SIGN "E10"},
        {"%%b12 %%k14", "HRBF400E/12 HRBF500E/14"},
        {"%%T%%M", "φTφT"},
        {"%%s20 %%t20", "%%s20 %%t20"},  // grades 51 and 52 stay
        {"%%u%%v%%w%%x", "HRB600HRB600EHRB630HRB630E"},
        {"%%F", "\xAA\xAF"},
        {"%%c25", "%%c25"},  // case-sensitive
        {"长%%D32", "长" D_SIGN "32"},
    };
    for (const auto& c : cases) {
        CString t = c.first;
        Steel_ReplaceTableStringToExcelString(t);
        EXPECT_EQ(t, c.second) << c.first;
    }
}

TEST(TrussTable, RowsBySeries)
{
    ASSERT_EQ(Steel_TrussRowCount(), 102);
    std::map<char, int> count;
    std::map<char, int> last;
    for (int i = 0; i < Steel_TrussRowCount(); ++i) {
        const CVor_TrussRow& r = Steel_TrussRowAt(i);
        // The increment both counts the row and tells whether the series was seen before. The
        // first row of a series must be 70 and later ones rise by 10, so the 6 rows of 'A' end at
        // 120.
        if (count[r.series]++)
            EXPECT_EQ(r.height, last[r.series] + 10) << r.series << r.height;
        else
            EXPECT_EQ(r.height, 70);
        last[r.series] = r.height;
    }
    EXPECT_EQ(count, (std::map<char, int>{{'A', 6}, {'B', 11}, {'C', 11}, {'D', 21}, {'E', 11}, {'F', 21}, {'G', 21}}));
}

TEST(TrussTable, WebDiameterChangesAtTheGivenHeights)
{
    struct Case
    {
        // Rows come mostly in pairs on both sides of a step: in series A the web grows from 4.0 at
        // 100 to 4.5 at 110.
        int code;
        double height;
        double single, web, paired;
    } cases[] = {
        {101, 100, 8, 4.0, 6},  {101, 110, 8, 4.5, 6},   {102, 80, 8, 4.0, 8},    {102, 90, 8, 4.5, 8},
        {102, 160, 8, 5.0, 8},  {102, 170, 8, 5.5, 8},   {103, 140, 10, 5.0, 8},  {103, 150, 10, 5.5, 8},
        {104, 230, 10, 6.5, 10}, {104, 240, 10, 7.0, 10}, {104, 270, 10, 7.0, 10}, {105, 130, 12, 5.0, 8},
        {105, 140, 12, 5.5, 8}, {106, 80, 12, 4.5, 10},  {106, 250, 12, 7.5, 10}, {107, 90, 12, 4.5, 12},
        {107, 100, 12, 5.0, 12}, {107, 240, 12, 7.0, 12},
    };
    for (const Case& c : cases) {
        const CVor_TrussRow* r = findTrussRow(c.code, c.height);
        ASSERT_NE(r, nullptr) << c.code << " " << c.height;
        EXPECT_EQ(r->series, char('A' + c.code - 101));
        EXPECT_DOUBLE_EQ(r->single, c.single);
        EXPECT_DOUBLE_EQ(r->web, c.web) << c.code << " " << c.height;
        EXPECT_DOUBLE_EQ(r->paired, c.paired);
    }
    EXPECT_EQ(findTrussRow(101, 130), nullptr);
    // A height must match a row exactly; 100.5 is not cut down to 100.
    EXPECT_EQ(findTrussRow(102, 100.5), nullptr);
    EXPECT_EQ(findTrussRow(108, 100), nullptr);
    EXPECT_EQ(findTrussRow(3, 100), nullptr);
    EXPECT_EQ(findTrussRow(102, NAN), nullptr);
    EXPECT_EQ(findTrussRow(102, INFINITY), nullptr);
}

TEST(UnitWeight, TrussRowsFromTheGirderFormula)
{
    // Worked out by hand from the formula for four rows.
    EXPECT_NEAR(Steel_UnitWeight(101, 70), 1.0894371637525955, 1e-9);
    EXPECT_NEAR(Steel_UnitWeight(102, 100), 1.5479900684772538, 1e-9);
    EXPECT_NEAR(Steel_UnitWeight(103, 150), 2.092936294209998, 1e-9);
    EXPECT_NEAR(Steel_UnitWeight(107, 270), 4.6828140273183685, 1e-9);
    // every row weighs something; a height the table lacks weighs nothing
    for (int i = 0; i < Steel_TrussRowCount(); ++i) {
        const CVor_TrussRow& r = Steel_TrussRowAt(i);
        // Turns the series letter back into its code, so 'G' gives 107. The heights are small
        // integers and exact in a float.
        const double w = Steel_UnitWeight(101 + (r.series - 'A'), float(r.height));
        EXPECT_TRUE(std::isfinite(w) && w > 0) << r.series << r.height;
    }
    EXPECT_EQ(Steel_UnitWeight(101, 130), 0);
    EXPECT_EQ(Steel_UnitWeight(104, NAN), 0);
}

TEST(UnitWeight, OrdinaryGradesAskTheSettings)
{
    EXPECT_DOUBLE_EQ(Steel_UnitWeight(3, 20), Info_getSteelWeight(20, 0));
    EXPECT_DOUBLE_EQ(Steel_UnitWeight(12, 8), Info_getSteelWeight(8, 1));
    EXPECT_DOUBLE_EQ(Steel_UnitWeight(14, 8), Info_getSteelWeight(8, 2));
    // Without this difference the check of grade 14 would also pass if it asked for weight kind 0.
    EXPECT_NE(Info_getSteelWeight(8, 0), Info_getSteelWeight(8, 2));
}

struct ParseCase
{
    const char* text;
    int result;
    int grade;  // expected grade (kUntouched: left as it was)
    float d;    // expected diameter (kUntouchedD: left as it was)
};

// Zero cannot mark an untouched grade, because a diameter typed alone sets the grade to 0.
constexpr int kUntouched = -7;
constexpr float kUntouchedD = -1;

void expectParse(int (*parse)(CString, int&, float&), const ParseCase& c)
{
    int grade = kUntouched;
    float d = kUntouchedD;
    EXPECT_EQ(parse(c.text, grade, d), c.result) << c.text;
    EXPECT_EQ(grade, c.grade) << c.text;
    EXPECT_EQ(d, c.d) << c.text;
}

// With the default settings 20 and 25 are allowed diameters, 2, 4, 320 and 425 are not.
TEST(SteelParseInput, TypedSpecifications)
{
    // The rows rest on these settings. "320" splits into token 3, which is grade 1, and 20 because
    // 320 is no diameter; if it were allowed, the expected result would no longer follow.
    ASSERT_TRUE(Info_isValidDN(20) && Info_isValidDN(25) && Info_isValidDN(6.5f));
    ASSERT_FALSE(Info_isValidDN(320) || Info_isValidDN(425) || Info_isValidDN(2) || Info_isValidDN(4));
    // A letter with a number is a truss if the table has that height, otherwise a grade with a
    // diameter: "C70" is series 103, "C25" is grade 3, and "C75" fits neither. A grade alone
    // succeeds and leaves the diameter as it was. A refused text changes neither output.
    const ParseCase cases[] = {
        {"4E20", 1, 33, 20},
        {"4e20", 1, 33, 20},
        {"E4 20", 1, 33, 20},
        {"C4 20", 1, 31, 20},
        {"C4E/25", 1, 34, 25},
        {"320", 1, 1, 20},
        {"425", 1, 3, 25},
        {"4，25", 1, 3, 25},  // full-width comma
        {"4　25", 1, 3, 25},  // ideographic space
        {"425.5", 0, kUntouched, kUntouchedD},
        {"20", 1, 0, 20},
        {"  20  ", 1, 0, 20},
        {"6.5", 1, 0, 6.5f},
        {"12.3", 0, kUntouched, kUntouchedD},
        {"3", 1, 1, kUntouchedD},
        {"HRB400E", 1, 33, kUntouchedD},
        {"HRB400E 20", 1, 33, 20},
        {"HRB400E20", 1, 33, 20},
        {"4E 320", 0, kUntouched, kUntouchedD},  // 320 is no diameter
        {"B100", 1, 102, 100},
        {"b100", 1, 102, 100},
        {"A70", 1, 101, 70},
        {"G270", 1, 107, 270},
        {"B105", 0, kUntouched, kUntouchedD},
        {"C70", 1, 103, 70},
        {"C75", 0, kUntouched, kUntouchedD},
        {"C25", 1, 3, 25},
        {"A8", 1, 1, 8},  // a table letter, then the diameter
        {"%%w25", 1, 55, 25},
        {"%%x25", 1, 56, 25},
        {"%%C25", 0, kUntouched, kUntouchedD},  // table-font codes other than 630 are not typed
        {"/20", 1, 0, 20},
        {"Φ20", 1, 0, 20},
        {"", 0, kUntouched, kUntouchedD},
        {"   ", 0, kUntouched, kUntouchedD},
        {"C5", 1, 41, kUntouchedD},
        {"C520", 0, kUntouched, kUntouchedD},
        {"X20", 0, kUntouched, kUntouchedD},
        {"3 3", 0, kUntouched, kUntouchedD},
        {"4E0", 0, kUntouched, kUntouchedD},
    };
    for (const ParseCase& c : cases)
        expectParse(Steel_ParseInput, c);
}

TEST(TransStringToGuige, TableTexts)
{
    // Digits mean other grades here than in Steel_ParseInput: "320" is grade 3, not 1, and "3E" is
    // 33. A leading sign is a grade, so "/8" is grade 1, while the same sign after a grade is a
    // separator, as in "HRB400E-20".
    const ParseCase cases[] = {
        {"*20", 1, 2, 20},
        {"/8", 1, 1, 8},
        {"-25", 1, 3, 25},
        {"+32", 1, 4, 32},
        {"2F", 1, 21, kUntouchedD},
        {"6F", 0, kUntouched, kUntouchedD},
        {"1F", 0, kUntouched, kUntouchedD},
        {"3E", 1, 33, kUntouchedD},
        {"6E20", 1, 54, 20},
        {"6E", 1, 54, kUntouchedD},
        {"320", 1, 3, 20},
        {"5", 0, kUntouched, kUntouchedD},
        {"6", 1, 53, kUntouchedD},
        {"%%w25", 1, 55, 25},
        {"%%v20", 1, 54, 20},
        {"C25", 1, 3, 25},
        {" c25 ", 1, 3, 25},
        {"HRB400E-20", 1, 33, 20},
        {"HRB400E:20", 1, 33, 20},
        {"HRBF400E 20", 1, 34, 20},
        {"A:φ8", 1, 1, 8},
        {"AΦ 10", 1, 1, 10},
        {"CC20", 1, 31, 20},
        {"EE20", 1, 33, 20},
        {"R20", 1, 32, 20},
        {"20", 1, 0, 20},
        {"φ20", 1, 0, 20},
        {"C2", 0, kUntouched, kUntouchedD},
        {"C20x", 0, kUntouched, kUntouchedD},
        {"C0", 0, kUntouched, kUntouchedD},
        {"X", 0, kUntouched, kUntouchedD},
        {"", 0, kUntouched, kUntouchedD},
        {"--20", 1, 3, 20},  // the keypad minus, then the separator
    };
    for (const ParseCase& c : cases)
        expectParse(transStringToGuige, c);
}

} // namespace

TEST(SteelSpec, TextForms)
{
    EXPECT_EQ(Steel_SpecToTableString(3, 20, 0), "%%C20");
    EXPECT_EQ(Steel_SpecToTableString(3, 6.5f, 0), "%%C6.5");
    EXPECT_EQ(Steel_SpecToTableString(3, 20, 1), "%%C20环");
    // Grade 0 is written as grade 1, and so is the negative grade below.
    EXPECT_EQ(Steel_SpecToTableString(0, 8, 0), "%%A8");
    EXPECT_EQ(Steel_SpecToString(3, 20, 0), Steel_GradeToString(3) + "20");
    EXPECT_EQ(Steel_SpecToExcelString(-4, 12.5f, 1), Steel_GradeToExcelString(1) + "12.5环");
    // For a truss the third argument adds nothing, unlike for an ordinary bar.
    EXPECT_EQ(Steel_SpecToString(102, 150, 1), Steel_TrussSpecText(102, 150));
    // Diameters a damaged file may hold are written, never converted to int.
    EXPECT_EQ(Steel_SpecToTableString(3, -std::numeric_limits<float>::infinity(), 0), "%%C-inf");
    // 3.0e9 is exact in a float but above the largest 32-bit int, 2147483647, so it is printed as
    // a floating-point number with one decimal.
    EXPECT_EQ(Steel_SpecToTableString(3, 3.0e9f, 0), "%%C3000000000.0");
    EXPECT_EQ(Steel_SpecToTableString(3, -20, 0), "%%C-20");
}
