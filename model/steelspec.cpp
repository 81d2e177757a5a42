// Reading a specification that a user typed or that a table text holds.
#include "steelspec.h"

#include "steelgrade.h"

#include "codec.h"
#include "numtext.h"
#include "SetrixInfo.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// White space as the wide-character run-time test of Windows sees it.
bool isWideSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The ASCII branch answers for every c below 0x80, so '-', '/', '%' and '.' count as separators.
// The full-width ranges leave gaps for the full-width digits and letters, which are therefore not
// skipped.
bool isSeparator(char16_t c)
{
    if (isWideSpace(c))
        return true;
    if (c < 0x80)
        return !isAsciiLetter(c) && !isAsciiDigit(c);
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

// Trimmed and upper-cased (the letters a-z, as the run-time's C locale maps them).
std::u16string trimUpper(const std::u16string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isWideSpace(s[b]))
        ++b;
    while (e > b && isWideSpace(s[e - 1]))
        --e;
    std::u16string out = s.substr(b, e - b);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return out;
}

// Digits with at most one '.', neither first nor last, whose value is above 0.
bool positiveNumber(const std::u16string& s, size_t from, double& value)
{
    if (from >= s.size())
        return false;
    // ascii receives only digits and '.', so from_chars meets no sign or exponent and the
    // narrowing to char loses nothing. "6.5" gives 6.5, while ".5", "5." and "1.2.3" are refused;
    // value is written only on success.
    std::string ascii;
    int dots = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'.') {
            if (++dots > 1 || i == from || i + 1 == s.size())
                return false;
        } else if (!isAsciiDigit(c)) {
            return false;
        }
        ascii += char(c);
    }
    double v = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec != std::errc() || !(v > 0))
        return false;
    value = v;
    return true;
}

bool allDigits(const std::u16string& s)
{
    for (char16_t c : s)
        if (!isAsciiDigit(c))
            return false;
    return !s.empty();
}

// The grade code of a typing token (trimmed, upper-cased), or 0.
int gradeTokenToCode(const std::u16string& t)
{
    for (int i = 0; i < Steel_GradeTableCount(); ++i) {
        const CVor_GradeEntry& e = Steel_GradeTableAt(i);
        if (t == e.name || t == e.token)
            return e.code;
    }
    if (t.empty())
        return 0;
    // The shorthand, tried after the grade table, takes at most one digit from 3 to 6, one C or F
    // and one E, in any order. A repeated or other character returns 0: in "33" the second 3 finds
    // digit already set.
    char16_t digit = 0;
    bool cf = false;
    bool e = false;
    for (char16_t c : t) {
        if (c >= u'3' && c <= u'6' && !digit)
            digit = c;
        else if ((c == u'C' || c == u'F') && !cf)
            cf = true;
        else if (c == u'E' && !e)
            e = true;
        else
            return 0;
    }
    if (cf) {
        if (digit == u'4')
            return e ? 34 : 31;
        if (digit == u'5')
            return e ? 43 : 41;
        return 0;
    }
    // These digits do not number the grades as transStringToGuige does: here 3, 4, 5 and 6 give
    // codes 1, 3, 4 and 53, there a leading '3' is code 3.
    switch (digit) {
    case u'3': return e ? 11 : 1;
    case u'4': return e ? 33 : 3;
    case u'5': return e ? 42 : 4;
    case u'6': return e ? 54 : 53;
    default: return 0;
    }
}

// A grade token and a diameter, or a diameter alone (code 0).
bool parseTokenSpec(const std::u16string& t, int& code, double& value)
{
    if (t.empty())
        return false;
    if (isSeparator(t[0])) {
        size_t p = 0;
        while (p < t.size() && isSeparator(t[p]))
            ++p;
        if (!positiveNumber(t, p, value))
            return false;
        code = 0;
        return true;
    }
    if (const int c = gradeTokenToCode(t)) {
        // value 0 tells Steel_ParseInput that no diameter was typed, so it leaves its d as it was.
        code = c;
        value = 0;
        return true;
    }
    if (!allDigits(t)) {
        // The longest front part is tried first, and at least one character stays for the number.
        // With no table entry in the way, "4E20" fails at "4E2", then "4E" gives code 33 and the
        // rest 20.
        for (size_t n = t.size() - 1; n >= 1; --n) {
            const int c = gradeTokenToCode(t.substr(0, n));
            if (!c)
                continue;
            size_t p = n;
            while (p < t.size() && isSeparator(t[p]))
                ++p;
            // A one-character token must be followed by a separator.
            if (p == n && n == 1)
                continue;
            double v = 0;
            if (positiveNumber(t, p, v)) {
                code = c;
                value = v;
                return true;
            }
        }
        return false;
    }
    if (t.size() == 2) {
        if (!positiveNumber(t, 0, value))
            return false;
        code = 0;
        return true;
    }
    // Three digits are a grade digit and a two-digit diameter: "420" is code 3 and 20 unless the
    // table gives "4" another code.
    if (t.size() == 3) {
        const int c = gradeTokenToCode(t.substr(0, 1));
        double v = 0;
        if (!c || !positiveNumber(t, 1, v))
            return false;
        code = c;
        value = v;
        return true;
    }
    return false;
}

std::u16string toU16(const CString& s)
{
    const QString q = Vor_ToQString(s);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}

CString fromU16(const std::u16string& s)
{
    return Vor_FromQString(QString::fromUtf16(s.data(), qsizetype(s.size())));
}

bool validDN(double d)
{
    // The range tests come first so that NaN, infinity and huge values do not reach the conversion
    // to float.
    return d > 0 && d < 1e6 && Info_isValidDN(float(d)) != 0;
}

struct Prefix
{
    const char* text;
    int code;
};

// Longer spellings first: the first prefix a text begins with decides.
const Prefix kPrefixes[] = {
    {"HRBF400E", 34}, {"HRBF500E", 43}, {"HRB630E", 56}, {"HRB630", 55}, {"HRB335E", 23}, {"HRB400E", 33},
    {"HRB500E", 42},  {"HRB600E", 54},  {"HRB335F", 21}, {"HRB400F", 31}, {"HRB500F", 41}, {"HRBF335", 21},
    {"HRBF400", 31},  {"HRBF500", 41},  {"HPB300E", 11}, {"HTRB630", 52}, {"HTRB600", 51}, {"CRB600H", 10},
    {"HPB235", 1},    {"HPB300", 1},    {"HRB335", 2},   {"HRB400", 3},   {"HRB500", 4},   {"HRB600", 53},
    {"RRB400", 32},   {"CRB550", 12},   {"%%V", 54},     {"%%U", 53},     {"EH1", 52},     {"EH", 51},
    {"RH", 10},       {"AE", 11},       {"BF", 21},      {"BB", 21},      {"BE", 23},      {"CF", 31},
    {"CC", 31},       {"CE", 33},       {"DF", 41},      {"DD", 41},      {"DE", 42},      {"GE", 54},
    {"EE", 33},       {"HM", 15},       {"PM", 16},      {"A", 1},        {"B", 2},        {"C", 3},
    {"D", 4},         {"G", 53},        {"E", 23},       {"H", 17},       {"P", 18},       {"L", 12},
    {"N", 14},        {"S", 19},        {"T", 13},       {"R", 32},
};
// A new entry needs this count raised, and must stand before any shorter spelling it begins with:
// "HRB400" ahead of "HRB400E" would leave an 'E' in front of the diameter.
static_assert(sizeof(kPrefixes) / sizeof(kPrefixes[0]) == 58, "the prefix list has 58 entries");

bool startsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

// "%%w" and "%%x" (grades 55 and 56) would read as other grades once upper-cased.
void spellOutHrb630(CString& s)
{
    // The test is on the small letters, so it has to run before upper-casing. "%%w20" becomes
    // "HRB63020", from which the prefix search takes "HRB630" (55) and leaves "20".
    if (startsWith(s, "%%w"))
        s = CString("HRB630") + s.Mid(3);
    else if (startsWith(s, "%%x"))
        s = CString("HRB630E") + s.Mid(3);
}

} // namespace

// Peels the text from the left: key sign, grade prefix or class digit, one '-' or ':', a diameter
// sign, and then a number that must use up the rest. grade and d are written only at the end, so a
// refusal leaves both alone. A number without a grade gives grade 0.
int transStringToGuige(CString text, int& grade, float& d)
{
    text.Trim();
    spellOutHrb630(text);
    text.MakeUpper();
    if (text.IsEmpty())
        return 0;

    // The numeric-keypad keys stand for the four classes.
    switch (text[0]) {
    // A leading '-' is therefore grade C and not a minus sign: "-20" reads as code 3, diameter 20.
    case '/': text.SetAt(0, 'A'); break;
    case '*': text.SetAt(0, 'B'); break;
    case '-': text.SetAt(0, 'C'); break;
    case '+': text.SetAt(0, 'D'); break;
    default: break;
    }

    int code = 0;
    int prefixLen = 0;
    bool matched = false;
    for (const Prefix& p : kPrefixes) {
        if (startsWith(text, p.text)) {
            code = p.code;
            prefixLen = int(std::strlen(p.text));
            matched = true;
            break;
        }
    }

    if (!matched) {
        // The class number: "3", "3E", "2F", "320".
        const int len = text.GetLength();
        const char c = text[0];
        const char second = len > 1 ? text[1] : 0;
        // Two characters such as "25" stay a diameter, and so does "8.5" because of its point;
        // "320" splits into class 3 and 20, "3E25" into code 33 and 25.
        if (len == 1 || second == 'E' || second == 'F' || (len == 3 && text.Find('.') < 0)) {
            // Both tables are indexed by the digit minus 1. The 0 under '5' means no class, so "5"
            // goes on as a diameter.
            static const int plain[] = {1, 2, 3, 4, 0, 53};
            static const int withE[] = {11, 23, 33, 42, 0, 54};
            const int idx = c >= '1' && c <= '6' ? c - '1' : -1;
            if (second == 'F') {
                if (c < '2' || c > '4')
                    return 0;
                code = c == '2' ? 21 : c == '3' ? 31 : 41;
                prefixLen = 2;
            } else if (idx >= 0 && (second == 'E' ? withE[idx] : plain[idx])) {
                code = second == 'E' ? withE[idx] : plain[idx];
                prefixLen = second == 'E' ? 2 : 1;
            }
        }
    }

    CString rest = text.Mid(prefixLen);
    rest.TrimLeft();
    // Left in place, the hyphen of "C-20" would make the number negative and validDN would refuse
    // it.
    if (code > 0 && !rest.IsEmpty() && (rest[0] == '-' || rest[0] == ':')) {
        rest = rest.Mid(1);
        rest.TrimLeft();
    }
    if (startsWith(rest, "Φ") || startsWith(rest, "φ")) {
        rest = rest.Mid(2);
        rest.TrimLeft();
    }

    double value = 0;
    if (!rest.IsEmpty()) {
        char* end = nullptr;
        value = Vor_strtod(rest.GetString(), &end);
        // The number has to end where the text ends, so "C25X" is refused and not cut to 25.
        if (end != rest.GetString() + rest.GetLength() || !validDN(value))
            return 0;
    } else if (code <= 0) {
        return 0;
    }
    grade = code;
    if (value > 0)
        d = float(value);
    return 1;
}

// Readings are tried in turn: girder, bare number, typing token with diameter, table-style grade
// with diameter, and last the whole text as transStringToGuige reads it. The order decides texts
// that fit several readings, so moving a step changes their meaning.
int Steel_ParseInput(CString text, int& grade, float& d)
{
    spellOutHrb630(text);
    const std::u16string t = trimUpper(toU16(text));

    // Truss girders: a series letter and a height of two or three digits ("B100").
    if ((t.size() == 3 || t.size() == 4) && t[0] >= u'A' && t[0] <= u'G' && t[1] != u'0' &&
        allDigits(t.substr(1))) {
        // A to G become 101 to 107, so "B100" is code 102 and height 100. When findTrussRow has no
        // such row, the text goes on to the readings below, as "C25" does if no girder has that
        // height.
        const int code = 101 + (t[0] - u'A');
        const double height = std::stoi(std::string(t.begin() + 1, t.end()));
        if (findTrussRow(code, height)) {
            grade = code;
            d = float(height);
            return 1;
        }
    }
    // A series letter before a number above 69 is a girder the table lacks, not a diameter.
    if (t.size() >= 2 && t[0] >= u'A' && t[0] <= u'G' && isAsciiDigit(t[1])) {
        // Stopping at the first value above 69 also keeps v from overflowing on a long run of
        // digits. "C25" passes; "CRB550" skips the test, as its second character is a letter.
        int v = 0;
        for (size_t i = 1; i < t.size() && isAsciiDigit(t[i]); ++i) {
            v = v * 10 + (t[i] - u'0');
            if (v > 69)
                return 0;
        }
    }

    double value = 0;
    // A text that is itself a grade token, such as "4", is not taken as a diameter. A whole number
    // refused by validDN may still be a grade digit and a diameter; one with a point is refused
    // here.
    if (!gradeTokenToCode(t) && positiveNumber(t, 0, value)) {
        if (validDN(value)) {
            grade = 0;
            d = float(value);
            return 1;
        }
        if (t.find(u'.') != std::u16string::npos)
            return 0;
    }

    int code = 0;
    value = 0;
    if (parseTokenSpec(t, code, value)) {
        if (value > 0 && !validDN(value))
            return 0;
        grade = code;
        if (value > 0)
            d = float(value);
        return 1;
    }

    // What is left with a leading digit, C4 or C5 must not reach transStringToGuige, which would
    // read "C40" as grade C with diameter 40. The empty test also guards t.size() - 1 below, which
    // would wrap round.
    if (t.empty() || isAsciiDigit(t[0]) || t.compare(0, 2, u"C4") == 0 || t.compare(0, 2, u"C5") == 0)
        return 0;

    // A table-style grade at the front, then separators and the diameter.
    for (size_t n = t.size() - 1; n >= 1; --n) {
        int g = 0;
        float dd = 0;
        // A front part counts only if it holds a grade and no diameter, which dd still at 0 shows.
        // In "EH/20", "EH/2" and "EH/" are refused, "EH" gives 51 and the slash is skipped.
        if (transStringToGuige(fromU16(t.substr(0, n)), g, dd) && g > 0 && !(dd > 0)) {
            size_t p = n;
            while (p < t.size() && isSeparator(t[p]))
                ++p;
            double v = 0;
            if (positiveNumber(t, p, v) && validDN(v)) {
                grade = g;
                d = float(v);
                return 1;
            }
        }
    }
    // The loop needs a number after the grade, so a grade spelled alone is read here.
    return transStringToGuige(fromU16(t), grade, d);
}

// --- Texts of a specification ------------------------------------------------------------------

namespace {

enum Form
{
    kExcel,
    kDisplay,
    kTable
};

CString specText(int grade, float d, int steelType, Form form)
{
    // Girders leave before the grade and ring handling, so steelType has no effect on them.
    if (Steel_IsTrussSeries(grade))
        return Steel_TrussSpecText(grade, d);
    if (grade < 1)
        grade = 1;
    // A diameter that is not a whole number in the int range (a damaged file may hold infinity or
    // NaN) is written with its decimal, never converted to int.
    const bool whole = std::isfinite(d) && std::fabs(d) < 2.0e9f && d == std::trunc(d);
    const bool fractional = !whole;
    CString text;
    if (form == kTable) {
        // Four '%' in the formats below print two, so letter C and 20 give "%%C20", and 6.5 gives
        // "%%C6.5".
        const char letter = Steel_GradeToTableCHAR(grade);
        if (fractional)
            text.Format("%%%%%c%.1f", letter, double(d));
        else
            text.Format("%%%%%c%d", letter, int(d));
    } else {
        const CString g = form == kExcel ? Steel_GradeToExcelString(grade) : Steel_GradeToString(grade);
        if (fractional)
            text.Format("%s%.1f", g, double(d));
        else
            text.Format("%s%d", g, int(d));
    }
    if (steelType == 1)
        text += "环";
    return text;
}
} // namespace

CString Steel_SpecToExcelString(int grade, float d, int steelType)
{
    return specText(grade, d, steelType, kExcel);
}

CString Steel_SpecToString(int grade, float d, int steelType)
{
    return specText(grade, d, steelType, kDisplay);
}

CString Steel_SpecToTableString(int grade, float d, int steelType)
{
    return specText(grade, d, steelType, kTable);
}
