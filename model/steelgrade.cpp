/*
 * Turns grade codes into their various spellings and computes the weight per metre of a bar. Codes
 * 101 to 107 are handled apart: their letter is calculated from the code, and their dimensions
 * come from a built-in table searched by series and exact height. Other codes are looked up in the
 * shared grade table, where an unknown one gives an empty text. The specification text and the
 * weight of a truss use the same row search, so a height without a row yields an empty text and a
 * weight of 0. The pick list is drawn from the grade table once, on first use.
 */
#include "steelgrade.h"

#include "gradetable.h"

#include "numtext.h"
#include "SetrixInfo.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The user-defined characters of code page 936 that the workbook's symbol font draws as grade signs.
#define GRADE_B "\xAA\xA2"
// These stay separate literals that the replacement table joins to a following "E" or "F". Within
// a single literal those letters would be read as more hexadecimal digits of the escape.
#define GRADE_C "\xAA\xA3"
#define GRADE_D "\xAA\xA4"
#define GRADE_F "\xAA\xAF"

// The pick list: the grade table's listed grades in their order.
struct PickList
{
    // Room for 32 listed grades; the constructor relies on the grade table listing no more than
    // that.
    CVor_GradeEntry entries[32];
    int count = 0;
    PickList()
    {
        // Takes the grade with pick order 0, then 1, and so on, stopping at the first number no
        // grade has. The orders must therefore run without a gap: 0, 1, 3 would list two grades. A
        // negative order keeps a grade off the list, and of two equal orders the earlier row wins.
        for (int place = 0;; ++place) {
            const CVor_Grade* found = nullptr;
            for (int i = 0; i < Vor_GradeCount() && !found; ++i)
                if (Vor_GradeAt(i).pickOrder == place)
                    found = &Vor_GradeAt(i);
            if (!found)
                break;
            entries[count++] = CVor_GradeEntry{found->code, found->name, found->token};
        }
    }
};

const PickList& pickList()
{
    // Built on the first call and kept, so references to its entries stay valid while the program
    // runs.
    static const PickList list;
    return list;
}

// Each row gives series, height, single chord, web and paired chord, all sizes in mm. The search
// returns the first match, so a series and height should appear only once.
const CVor_TrussRow kTruss[] = {
    {'A', 70, 8.0, 4.0, 6.0},
    {'A', 80, 8.0, 4.0, 6.0},
    {'A', 90, 8.0, 4.0, 6.0},
    {'A', 100, 8.0, 4.0, 6.0},
    {'A', 110, 8.0, 4.5, 6.0},
    {'A', 120, 8.0, 4.5, 6.0},
    {'B', 70, 8.0, 4.0, 8.0},
    {'B', 80, 8.0, 4.0, 8.0},
    {'B', 90, 8.0, 4.5, 8.0},
    {'B', 100, 8.0, 4.5, 8.0},
    {'B', 110, 8.0, 4.5, 8.0},
    {'B', 120, 8.0, 4.5, 8.0},
    {'B', 130, 8.0, 5.0, 8.0},
    {'B', 140, 8.0, 5.0, 8.0},
    {'B', 150, 8.0, 5.0, 8.0},
    {'B', 160, 8.0, 5.0, 8.0},
    {'B', 170, 8.0, 5.5, 8.0},
    {'C', 70, 10.0, 4.5, 8.0},
    {'C', 80, 10.0, 4.5, 8.0},
    {'C', 90, 10.0, 4.5, 8.0},
    {'C', 100, 10.0, 4.5, 8.0},
    {'C', 110, 10.0, 5.0, 8.0},
    {'C', 120, 10.0, 5.0, 8.0},
    {'C', 130, 10.0, 5.0, 8.0},
    {'C', 140, 10.0, 5.0, 8.0},
    {'C', 150, 10.0, 5.5, 8.0},
    {'C', 160, 10.0, 5.5, 8.0},
    {'C', 170, 10.0, 5.5, 8.0},
    {'D', 70, 10.0, 4.5, 10.0},
    {'D', 80, 10.0, 4.5, 10.0},
    {'D', 90, 10.0, 4.5, 10.0},
    {'D', 100, 10.0, 4.5, 10.0},
    {'D', 110, 10.0, 5.0, 10.0},
    {'D', 120, 10.0, 5.0, 10.0},
    {'D', 130, 10.0, 5.0, 10.0},
    {'D', 140, 10.0, 5.0, 10.0},
    {'D', 150, 10.0, 5.5, 10.0},
    {'D', 160, 10.0, 5.5, 10.0},
    {'D', 170, 10.0, 5.5, 10.0},
    {'D', 180, 10.0, 6.0, 10.0},
    {'D', 190, 10.0, 6.0, 10.0},
    {'D', 200, 10.0, 6.0, 10.0},
    {'D', 210, 10.0, 6.5, 10.0},
    {'D', 220, 10.0, 6.5, 10.0},
    {'D', 230, 10.0, 6.5, 10.0},
    {'D', 240, 10.0, 7.0, 10.0},
    {'D', 250, 10.0, 7.0, 10.0},
    {'D', 260, 10.0, 7.0, 10.0},
    {'D', 270, 10.0, 7.0, 10.0},
    {'E', 70, 12.0, 4.5, 8.0},
    {'E', 80, 12.0, 4.5, 8.0},
    {'E', 90, 12.0, 4.5, 8.0},
    {'E', 100, 12.0, 4.5, 8.0},
    {'E', 110, 12.0, 5.0, 8.0},
    {'E', 120, 12.0, 5.0, 8.0},
    {'E', 130, 12.0, 5.0, 8.0},
    {'E', 140, 12.0, 5.5, 8.0},
    {'E', 150, 12.0, 5.5, 8.0},
    {'E', 160, 12.0, 5.5, 8.0},
    {'E', 170, 12.0, 5.5, 8.0},
    {'F', 70, 12.0, 4.5, 10.0},
    {'F', 80, 12.0, 4.5, 10.0},
    {'F', 90, 12.0, 5.0, 10.0},
    {'F', 100, 12.0, 5.0, 10.0},
    {'F', 110, 12.0, 5.0, 10.0},
    {'F', 120, 12.0, 5.0, 10.0},
    {'F', 130, 12.0, 5.5, 10.0},
    {'F', 140, 12.0, 5.5, 10.0},
    {'F', 150, 12.0, 5.5, 10.0},
    {'F', 160, 12.0, 6.0, 10.0},
    {'F', 170, 12.0, 6.0, 10.0},
    {'F', 180, 12.0, 6.0, 10.0},
    {'F', 190, 12.0, 6.5, 10.0},
    {'F', 200, 12.0, 6.5, 10.0},
    {'F', 210, 12.0, 6.5, 10.0},
    {'F', 220, 12.0, 7.0, 10.0},
    {'F', 230, 12.0, 7.0, 10.0},
    {'F', 240, 12.0, 7.0, 10.0},
    {'F', 250, 12.0, 7.5, 10.0},
    {'F', 260, 12.0, 7.5, 10.0},
    {'F', 270, 12.0, 7.5, 10.0},
    {'G', 70, 12.0, 4.5, 12.0},
    {'G', 80, 12.0, 4.5, 12.0},
    {'G', 90, 12.0, 4.5, 12.0},
    {'G', 100, 12.0, 5.0, 12.0},
    {'G', 110, 12.0, 5.0, 12.0},
    {'G', 120, 12.0, 5.0, 12.0},
    {'G', 130, 12.0, 5.5, 12.0},
    {'G', 140, 12.0, 5.5, 12.0},
    {'G', 150, 12.0, 5.5, 12.0},
    {'G', 160, 12.0, 6.0, 12.0},
    {'G', 170, 12.0, 6.0, 12.0},
    {'G', 180, 12.0, 6.0, 12.0},
    {'G', 190, 12.0, 6.5, 12.0},
    {'G', 200, 12.0, 6.5, 12.0},
    {'G', 210, 12.0, 6.5, 12.0},
    {'G', 220, 12.0, 7.0, 12.0},
    {'G', 230, 12.0, 7.0, 12.0},
    {'G', 240, 12.0, 7.0, 12.0},
    {'G', 250, 12.0, 7.5, 12.0},
    {'G', 260, 12.0, 7.5, 12.0},
    {'G', 270, 12.0, 7.5, 12.0},
};

// Table-font codes and their workbook texts, replaced in this order.
const char* const kExcelCodes[][2] = {
    {"%%b", "HRBF400E/"}, {"%%k", "HRBF500E/"}, {"%%A", "φ"},        {"%%B", GRADE_B},
    {"%%C", GRADE_C},     {"%%D", GRADE_D},     {"%%F", GRADE_F},    {"%%J", "φRH"},
    {"%%K", "φE"},        {"%%L", "φL"},        {"%%N", "φN"},       {"%%M", "φT"},
    {"%%O", "φHM"},       {"%%P", "φPM"},       {"%%Q", "φH"},       {"%%R", "φP"},
    {"%%S", "φS"},        {"%%T", "φT"},        {"%%U", GRADE_B "F"}, {"%%W", GRADE_B "E"},
    {"%%_", GRADE_C "F"}, {"%%`", GRADE_C "R"}, {"%%a", GRADE_C "E"}, {"%%i", GRADE_D "F"},
    {"%%u", "HRB600"},    {"%%v", "HRB600E"},   {"%%w", "HRB630"},   {"%%x", "HRB630E"},
    {"%%j", GRADE_D "E"},
};

} // namespace

int Steel_isValidGrade(int code)
{
    const CVor_Grade* g = Vor_Grade(code);
    return (g && g->valid) || Steel_IsTrussSeries(code) ? 1 : 0;
}

// The range must stay in step with the letters 'A' to 'G' in the truss table, since callers derive
// the letter as 'A' + code - 101: 101 gives A and 107 gives G.
int Steel_IsTrussSeries(int code)
{
    return code >= 101 && code <= 107 ? 1 : 0;
}

CString Steel_GradeToString(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    const CVor_Grade* g = Vor_Grade(code);
    return g ? CString(g->letters) : CString();
}

CString Steel_GradeToExcelString(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    const CVor_Grade* g = Vor_Grade(code);
    return g ? CString(g->excel) : CString();
}

TCHAR Steel_GradeToTableCHAR(int code)
{
    // Code 3 gives 67, the letter C, and code 32 gives 96, the backquote; both occur after "%%" in
    // the replacement table. The code is not checked.
    return TCHAR(code + 64);
}

CString Steel_GradeInputToken(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    const CVor_Grade* g = Vor_Grade(code);
    // Only grades on the pick list use their token; others fall back to the table letters. The
    // token is narrowed character by character, which suits plain ASCII tokens only.
    if (g && g->pickOrder >= 0) {
        CString t;
        for (const char16_t* p = g->token; *p; ++p)
            t += char(*p);
        return t;
    }
    return Steel_GradeToString(code);
}

// Code 101 with height 70 gives "A70"; height 75 has no row and gives an empty text.
CString Steel_TrussSpecText(int code, float height)
{
    const CVor_TrussRow* row = findTrussRow(code, height);
    CString t;
    if (row)
        t.Format("%c%d", row->series, row->height);
    return t;
}

// For a truss d is the girder height and no slash is written. For other grades a token "4" and a
// diameter of 12 give "4/12".
CString Steel_EditSpecText(int code, float d)
{
    if (Steel_IsTrussSeries(code))
        return Steel_TrussSpecText(code, d);
    return Steel_GradeInputToken(code) + "/" + DNtoString(d);
}

// 12 becomes "12" and 6.5 becomes "6.5". The finite and size tests come before the conversion to
// int, which is undefined for values outside its range.
CString DNtoString(float d)
{
    CString t;
    // A value without an integer form keeps the decimal form rather than a meaningless integer.
    if (!std::isfinite(d) || std::fabs(d) >= 2147483647.0f || d != std::trunc(d))
        t.Format("%.1f", double(d));
    else
        t.Format("%d", int(d));
    return t;
}

void Steel_ReplaceTableStringToExcelString(CString& text)
{
    // Replace distinguishes case, so "%%b" and "%%B" are separate codes. No replacement text
    // contains "%%", so a later row cannot alter what an earlier one wrote.
    for (const auto& r : kExcelCodes)
        text.Replace(r[0], r[1]);
}

int Steel_TrussRowCount()
{
    return int(std::size(kTruss));
}

// The index is not checked; it must lie from 0 to Steel_TrussRowCount() - 1.
const CVor_TrussRow& Steel_TrussRowAt(int index)
{
    return kTruss[index];
}

const CVor_TrussRow* findTrussRow(int code, double height)
{
    if (!Steel_IsTrussSeries(code) || !std::isfinite(height))
        return nullptr;
    const char series = char('A' + code - 101);
    // Equality is exact because table heights are whole millimetres; there is no rounding to a
    // neighbouring row. The returned pointer refers to the static table and must not be freed.
    for (const CVor_TrussRow& r : kTruss)
        if (r.series == series && double(r.height) == height)
            return &r;
    return nullptr;
}

int Steel_GradeTableCount()
{
    return pickList().count;
}

const CVor_GradeEntry& Steel_GradeTableAt(int index)
{
    // The index must be below Steel_GradeTableCount(), not merely below the array size.
    return pickList().entries[index];
}

double Steel_UnitWeight(int code, float d)
{
    if (!Steel_IsTrussSeries(code)) {
        const CVor_Grade* g = Vor_Grade(code);
        // A code without a grade row is weighed with weight table 0.
        return Info_getSteelWeight(d, g ? g->weightTable : 0);
    }

    const CVor_TrussRow* row = findTrussRow(code, d);
    if (!row)
        return 0;
    const double H = row->height;
    const double a = row->single;
    const double w = row->web;
    const double c = row->paired;

    const double f = 2 * H - a - c;
    // Negated comparisons reject NaN as well as zero and negative values, and f is a divisor
    // below.
    if (!(a > 0 && w > 0 && c > 0 && f > 0))
        return 0;
    const double k = 4 * (H - a - w - c) * (w + H) / (f * f);
    const double g = 80 - c;
    const double D = g * g - 4 * k * ((80 - a) / 2 - w - c) * ((80 + a) / 2 + w);
    if (!(k > 0 && D >= 0))
        return 0;
    // The smaller root of k*t*t - g*t + C = 0, where C is the product of the two brackets in D.
    // The test before it keeps the divisor positive and the square root real.
    const double t = (g - std::sqrt(D)) / (2 * k);
    if (!(t > 0 && g / 2 - t > 0))
        return 0;
    const double e = 2 * (H + 3) * (g / 2 - t) / (2 * w + a + c);
    const double m = std::sqrt(e * e + 10000);
    // Adds the squared diameters, the web's stretched by its slanted length, and scales the sum to
    // kg per metre. For A70 (H 70, a 8, w 4, c 6), f is 126, k about 0.970, t about 25.2, e about
    // 78.6 and m about 127.2; the sum is about 40.7 + 72 + 64 = 176.7, which gives about 1.089.
    return (4 * m / 200 * w * w + 2 * c * c + a * a) * 0.0061653755826699685;
}
