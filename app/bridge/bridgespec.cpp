#include "bridgespec.h"

#include <charconv>
#include <string>

namespace {

struct Alias
{
    int grade;
    const char16_t* first;
    const char16_t* second;
};

const Alias kAliases[] = {
    {1, u"HPB300", u"3"},          {2, u"HRB335", u"HRB335"},     {3, u"HRB400", u"4"},
    {4, u"HRB500", u"5"},          {53, u"HRB600", u"6"},         {55, u"HRB630", u"HRB630"},
    {11, u"HPB300E", u"3E"},       {23, u"HRB335E", u"HRB335E"},  {33, u"HRB400E", u"4E"},
    {42, u"HRB500E", u"5E"},       {54, u"HRB600E", u"6E"},       {56, u"HRB630E", u"HRB630E"},
    {21, u"HRBF335", u"HRBF335"},  {31, u"HRBF400", u"C4"},       {41, u"HRBF500", u"C5"},
    {34, u"HRBF400E", u"C4E"},     {43, u"HRBF500E", u"C5E"},     {32, u"RRB400", u"RRB400"},
};

QString trimUpper(const QString& text)
{
    return text.trimmed().toUpper();
}

bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isSpace())
        return true;
    if (u < 128)
        return !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
    return (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF01 && u <= 0xFF0F) ||
           (u >= 0xFF1A && u <= 0xFF20) || (u >= 0xFF3B && u <= 0xFF40) || (u >= 0xFF5B && u <= 0xFF65);
}

// Digits with at most one inner point, value above 0.
bool positiveDecimal(QStringView text, double* value)
{
    if (text.isEmpty())
        return false;
    int points = 0;
    std::string ascii;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == '.') {
            if (++points > 1 || i == 0 || i == text.size() - 1)
                return false;
        } else if (u < '0' || u > '9') {
            return false;
        }
        ascii += char(u);
    }
    double v = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (!(v > 0))
        return false;
    *value = v;
    return true;
}

bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

int gradeFromText(const QString& text)
{
    const QString t = trimUpper(text);
    for (const Alias& a : kAliases)
        if (t == QStringView(a.first) || t == QStringView(a.second))
            return a.grade;
    int digit = 0;
    bool family = false;
    bool e = false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= '3' && u <= '6') {
            if (digit)
                return 0;
            digit = u - '0';
        } else if (u == 'C' || u == 'F') {
            if (family)
                return 0;
            family = true;
        } else if (u == 'E') {
            if (e)
                return 0;
            e = true;
        } else {
            return 0;
        }
    }
    if (family) {
        if (digit == 4)
            return e ? 34 : 31;
        if (digit == 5)
            return e ? 43 : 41;
        return 0;
    }
    switch (digit) {
    case 3: return e ? 11 : 1;
    case 4: return e ? 33 : 3;
    case 5: return e ? 42 : 4;
    case 6: return e ? 54 : 53;
    default: return 0;
    }
}

BridgeSpecification parseSpecification(const QString& text)
{
    BridgeSpecification r;
    const QString t = trimUpper(text);
    if (t.isEmpty())
        return r;
    if (isSeparator(t[0])) {
        qsizetype k = 0;
        while (k < t.size() && isSeparator(t[k]))
            ++k;
        double d = 0;
        if (positiveDecimal(QStringView(t).mid(k), &d)) {
            r.ok = true;
            r.diameter = d;
        }
        return r;
    }
    if (const int g = gradeFromText(t)) {
        r.ok = true;
        r.grade = g;
        return r;
    }
    if (!allDigits(t)) {
        for (qsizetype len = t.size() - 1; len >= 1; --len) {
            const int g = gradeFromText(t.left(len));
            if (!g)
                continue;
            qsizetype k = len;
            while (k < t.size() && isSeparator(t[k]))
                ++k;
            if (len == 1 && k == len)
                return r;
            double d = 0;
            if (positiveDecimal(QStringView(t).mid(k), &d)) {
                r.ok = true;
                r.grade = g;
                r.diameter = d;
                return r;
            }
        }
        return r;
    }
    double d = 0;
    if (t.size() == 2) {
        if (positiveDecimal(t, &d)) {
            r.ok = true;
            r.diameter = d;
        }
    } else if (t.size() == 3) {
        const int g = gradeFromText(t.left(1));
        if (g && positiveDecimal(QStringView(t).mid(1), &d)) {
            r.ok = true;
            r.grade = g;
            r.diameter = d;
        }
    }
    return r;
}

QString gradeName(int grade)
{
    for (const Alias& a : kAliases)
        if (a.grade == grade)
            return QString::fromUtf16(a.first);
    return QString();
}
