#include "steelgrade.h"

#include "numtext.h"
#include "SetrixInfo.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The user-defined characters of code page 936 that the workbook's symbol font draws as grade signs.
#define GRADE_B "\xAA\xA2"
#define GRADE_C "\xAA\xA3"
#define GRADE_D "\xAA\xA4"
#define GRADE_F "\xAA\xAF"

struct Spelling
{
    int code;
    const char* letters;
    const char* excel;
};

const Spelling kSpellings[] = {
    {1, "A", "φ"},
    {2, "B", GRADE_B},
    {3, "C", GRADE_C},
    {4, "D", GRADE_D},
    {10, "RH", "φRH"},
    {11, "AE", "φE"},
    {12, "L", "φL"},
    {13, "T", "φT"},
    {14, "N", "φN"},
    {15, "HM", "φHM"},
    {16, "PM", "φPM"},
    {17, "H", "φH"},
    {18, "P", "φP"},
    {19, "S", "φS"},
    {20, "", ""},
    {21, "BF", GRADE_B "F"},
    {23, "BE", GRADE_B "E"},
    {31, "CF", GRADE_C "F"},
    {32, "R", GRADE_C "R"},
    {33, "CE", GRADE_C "E"},
    {34, "HRBF400E", "HRBF400E"},
    {41, "DF", GRADE_D "F"},
    {42, "DE", GRADE_D "E"},
    {43, "HRBF500E", "HRBF500E"},
    {51, "EH", "HTRB600E"},
    {52, "EH1", "HTRB630"},
    {53, "HRB600", "HRB600"},
    {54, "HRB600E", "HRB600E"},
    {55, "HRB630", "HRB630"},
    {56, "HRB630E", "HRB630E"},
};

const Spelling* spelling(int code)
{
    for (const Spelling& s : kSpellings)
        if (s.code == code)
            return &s;
    return nullptr;
}

const CVor_GradeEntry kGradeTable[] = {
    {1, u"HPB300", u"3"},         {2, u"HRB335", u"HRB335"},     {3, u"HRB400", u"4"},
    {4, u"HRB500", u"5"},         {53, u"HRB600", u"6"},         {55, u"HRB630", u"HRB630"},
    {11, u"HPB300E", u"3E"},      {23, u"HRB335E", u"HRB335E"},  {33, u"HRB400E", u"4E"},
    {42, u"HRB500E", u"5E"},      {54, u"HRB600E", u"6E"},       {56, u"HRB630E", u"HRB630E"},
    {21, u"HRBF335", u"HRBF335"}, {31, u"HRBF400", u"C4"},       {41, u"HRBF500", u"C5"},
    {34, u"HRBF400E", u"C4E"},    {43, u"HRBF500E", u"C5E"},     {32, u"RRB400", u"RRB400"},
};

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
    return (code >= 1 && code <= 4) || (code >= 10 && code <= 21) || code == 23 || code == 31 ||
                   code == 33 || code == 34 || (code >= 41 && code <= 43) || (code >= 51 && code <= 56) ||
                   (code >= 101 && code <= 107)
               ? 1
               : 0;
}

int Steel_IsTrussSeries(int code)
{
    return code >= 101 && code <= 107 ? 1 : 0;
}

CString Steel_GradeToString(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    const Spelling* s = spelling(code);
    return s ? CString(s->letters) : CString();
}

CString Steel_GradeToExcelString(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    const Spelling* s = spelling(code);
    return s ? CString(s->excel) : CString();
}

TCHAR Steel_GradeToTableCHAR(int code)
{
    return TCHAR(code + 64);
}

CString Steel_GradeInputToken(int code)
{
    if (Steel_IsTrussSeries(code))
        return CString(char('A' + code - 101));
    for (const CVor_GradeEntry& e : kGradeTable) {
        if (e.code == code) {
            CString t;
            for (const char16_t* p = e.token; *p; ++p)
                t += char(*p);
            return t;
        }
    }
    return Steel_GradeToString(code);
}

CString Steel_TrussSpecText(int code, float height)
{
    const CVor_TrussRow* row = findTrussRow(code, height);
    CString t;
    if (row)
        t.Format("%c%d", row->series, row->height);
    return t;
}

CString Steel_EditSpecText(int code, float d)
{
    if (Steel_IsTrussSeries(code))
        return Steel_TrussSpecText(code, d);
    return Steel_GradeInputToken(code) + "/" + DNtoString(d);
}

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
    for (const auto& r : kExcelCodes)
        text.Replace(r[0], r[1]);
}

int Steel_TrussRowCount()
{
    return int(std::size(kTruss));
}

const CVor_TrussRow& Steel_TrussRowAt(int index)
{
    return kTruss[index];
}

const CVor_TrussRow* findTrussRow(int code, double height)
{
    if (!Steel_IsTrussSeries(code) || !std::isfinite(height))
        return nullptr;
    const char series = char('A' + code - 101);
    for (const CVor_TrussRow& r : kTruss)
        if (r.series == series && double(r.height) == height)
            return &r;
    return nullptr;
}

int Steel_GradeTableCount()
{
    return int(std::size(kGradeTable));
}

const CVor_GradeEntry& Steel_GradeTableAt(int index)
{
    return kGradeTable[index];
}

double Steel_UnitWeight(int code, float d)
{
    if (!Steel_IsTrussSeries(code))
        return Info_getSteelWeight(d, code == 12 ? 1 : code == 14 ? 2 : 0);

    const CVor_TrussRow* row = findTrussRow(code, d);
    if (!row)
        return 0;
    const double H = row->height;
    const double a = row->single;
    const double w = row->web;
    const double c = row->paired;

    const double f = 2 * H - a - c;
    if (!(a > 0 && w > 0 && c > 0 && f > 0))
        return 0;
    const double k = 4 * (H - a - w - c) * (w + H) / (f * f);
    const double g = 80 - c;
    const double D = g * g - 4 * k * ((80 - a) / 2 - w - c) * ((80 + a) / 2 + w);
    if (!(k > 0 && D >= 0))
        return 0;
    const double t = (g - std::sqrt(D)) / (2 * k);
    if (!(t > 0 && g / 2 - t > 0))
        return 0;
    const double e = 2 * (H + 3) * (g / 2 - t) / (2 * w + a + c);
    const double m = std::sqrt(e * e + 10000);
    return (4 * m / 200 * w * w + 2 * c * c + a * a) * 0.0061653755826699685;
}
