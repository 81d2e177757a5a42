/*
 * Keeps one constant row per grade code and gives callers access to the table's own data. A lookup
 * starts from a grade code and scans for its row; a walk takes the row count and asks for one
 * position after another. Both only read the same array, so calls may come in any order. The rows
 * are filled by position in the field order of CVor_Grade, so a field inserted there must be
 * inserted at the same place in each row.
 */
#include "gradetable.h"

#include <iterator>

namespace {

// The user-defined characters of code page 936 that the workbook's symbol font draws as grade signs.
#define SIGN_B "\xAA\xA2"
#define SIGN_C "\xAA\xA3"
// These are macros because the rows join them to a letter by setting literals side by side. The
// letter needs its own literal: a hex escape takes in all hex digits that follow it, and E and F
// are hex digits, so an F written directly behind the escape would change the character.
#define SIGN_D "\xAA\xA4"

using R = VorBendRefusal;

// Grades share signs: codes 3, 31 and 33 all use kTwo, with no suffix, F and E beside it. Sign and
// suffix do not identify a code, since 3 and 5 have the same pair.
constexpr CVor_GradeSign kOne = kGradeSignOne;
constexpr CVor_GradeSign kOneFoot = kGradeSignOneFoot;
constexpr CVor_GradeSign kTwo = kGradeSignTwo;
constexpr CVor_GradeSign kTwoTop = kGradeSignTwoTop;
constexpr CVor_GradeSign kThree = kGradeSignThree;

// clang-format off
const CVor_Grade kGrades[] = {
//  code valid pick name          token         letters     excel           MPa  cold   E      bands  refusal        lvl wt drawn sign      suffix  h     place
    {1,  true,  0, u"HPB300",   u"3",        "A",        "φ",            300, false, false, false, R::None,      1, 0, true, kOne,     nullptr, 0.45, 0},
    {2,  true,  1, u"HRB335",   u"HRB335",   "B",        SIGN_B,         335, false, false, false, R::None,      2, 0, true, kOneFoot, nullptr, 0.45, 0},
    {3,  true,  2, u"HRB400",   u"4",        "C",        SIGN_C,         400, false, false, false, R::None,      3, 0, true, kTwo,     nullptr, 0.45, 0},
    {4,  true,  3, u"HRB500",   u"5",        "D",        SIGN_D,         500, false, false, true,  R::None,      4, 0, true, kTwoTop,  nullptr, 0.45, 0},
    {5,  false, -1, u"",        u"",         "",         "",               0, false, false, false, R::None,      1, 0, true, kTwo,     nullptr, 0.45, 0},
    {10, true, -1, u"",         u"",         "RH",       "φRH",          600, true,  false, false, R::None,      1, 0, true, kOne,     "RH",    0.45, 0},
    {11, true,  6, u"HPB300E",  u"3E",       "AE",       "φE",           300, false, true,  false, R::None,      1, 0, true, kOne,     "E",     0.45, 0},
    {12, true, -1, u"",         u"",         "L",        "φL",           550, true,  false, false, R::None,      1, 1, true, kOne,     "R",     0.45, 0},
    {13, true, -1, u"",         u"",         "T",        "φT",             0, true,  false, false, R::None,      1, 0, true, kOne,     "T",     0.45, 0},
    {14, true, -1, u"",         u"",         "N",        "φN",           550, true,  false, false, R::None,      1, 2, true, kOne,     "t",     0.55, 0},
    {15, true, -1, u"",         u"",         "HM",       "φHM",            0, true,  false, false, R::None,      1, 0, true, kOne,     "HM",    0.45, 0},
    {16, true, -1, u"",         u"",         "PM",       "φPM",            0, true,  false, false, R::None,      1, 0, true, kOne,     "PM",    0.45, 0},
    {17, true, -1, u"",         u"",         "H",        "φH",             0, true,  false, false, R::None,      1, 0, true, kOne,     "H",     0.45, 0},
    {18, true, -1, u"",         u"",         "P",        "φP",             0, true,  false, false, R::None,      1, 0, true, kOne,     "P",     0.45, 0},
    {19, true, -1, u"",         u"",         "S",        "φS",             0, true,  false, false, R::None,      1, 0, true, kOne,     "S",     0.45, 0},
    {20, true, -1, u"",         u"",         "",         "",               0, true,  false, false, R::None,      1, 0, true, kOne,     "b",     0.55, 0},
    {21, true, 12, u"HRBF335",  u"HRBF335",  "BF",       SIGN_B "F",     335, false, false, false, R::None,      2, 0, true, kOneFoot, "F",     0.45, 1},
    {23, true,  7, u"HRB335E",  u"HRB335E",  "BE",       SIGN_B "E",     335, false, true,  false, R::None,      2, 0, true, kOneFoot, "E",     0.45, 1},
    {31, true, 13, u"HRBF400",  u"C4",       "CF",       SIGN_C "F",     400, false, false, false, R::None,      3, 0, true, kTwo,     "F",     0.45, 1},
    {32, false, 17, u"RRB400",   u"RRB400",   "R",        SIGN_C "R",     400, false, false, false, R::None,      3, 0, true, kTwo,     "R",     0.45, 1},
    {33, true,  8, u"HRB400E",  u"4E",       "CE",       SIGN_C "E",     400, false, true,  false, R::None,      3, 0, true, kTwo,     "E",     0.45, 1},
    {34, true, 15, u"HRBF400E", u"C4E",      "HRBF400E", "HRBF400E",     400, false, true,  false, R::None,      3, 0, true, kTwo,     "FE",    0.45, 1},
    {41, true, 14, u"HRBF500",  u"C5",       "DF",       SIGN_D "F",     500, false, false, true,  R::None,      4, 0, true, kTwoTop,  "F",     0.45, 1},
    {42, true,  9, u"HRB500E",  u"5E",       "DE",       SIGN_D "E",     500, false, true,  true,  R::None,      4, 0, true, kTwoTop,  "E",     0.45, 1},
    {43, true, 16, u"HRBF500E", u"C5E",      "HRBF500E", "HRBF500E",     500, false, true,  true,  R::None,      4, 0, true, kTwoTop,  "FE",    0.45, 1},
    {51, true, -1, u"",         u"",         "EH",       "HTRB600E",     600, false, true,  false, R::None,      1, 0, true, kThree,   "H",     0.45, 1},
    {52, true, -1, u"",         u"",         "EH1",      "HTRB630",      630, false, false, false, R::None,      1, 0, false, kThree,  "H1",    0.45, 1},
    {53, true,  4, u"HRB600",   u"6",        "HRB600",   "HRB600",       600, false, false, true,  R::Above40mm, 0, 0, true, kThree,   nullptr, 0.45, 0},
    {54, true, 10, u"HRB600E",  u"6E",       "HRB600E",  "HRB600E",      600, false, true,  true,  R::Above40mm, 0, 0, true, kThree,   "E",     0.45, 1},
    {55, true,  5, u"HRB630",   u"HRB630",   "HRB630",   "HRB630",       630, false, false, true,  R::Always,    0, 0, true, kThree,   "HI",    0.45, 2},
    {56, true, 11, u"HRB630E",  u"HRB630E",  "HRB630E",  "HRB630E",      630, false, true,  true,  R::Always,    0, 0, true, kThree,   "HIE",   0.45, 2},
};
// clang-format on

} // namespace

// Compares codes because a code is not a position: there are gaps, and code 33 sits at position
// 20. Rows with valid false are found too, such as 5 and 32, so a caller choosing a bar's steel
// has to test that flag. The pointer leads into the static table and must not be freed.
const CVor_Grade* Vor_Grade(int code)
{
    for (const CVor_Grade& g : kGrades)
        if (g.code == code)
            return &g;
    // A code in a gap, such as 22, ends here, so callers test for null before reading a field.
    return nullptr;
}

// Counts rows, not usable grades: those with valid false or pickOrder -1 are included, and a walk
// has to filter them itself.
int Vor_GradeCount()
{
    return int(std::size(kGrades));
}

// Takes a position, not a code: Vor_GradeAt(3) is the row of code 4. Positions do not follow the
// pick list either; pickOrder 4 belongs to code 53, near the end of the table.
const CVor_Grade& Vor_GradeAt(int index)
{
    // The index is not checked, so it must lie between 0 and Vor_GradeCount() - 1.
    return kGrades[index];
}
