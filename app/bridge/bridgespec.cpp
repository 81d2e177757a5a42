/*
 * Reads a grade and a diameter from short texts, and names grades. parseSpecification() trims and
 * upper-cases the text, then tries its forms in order: separator and diameter, grade alone, grade
 * with diameter, bare digits. For the mixed form it offers ever shorter prefixes to
 * gradeFromText(), which looks for an exact name or token in the grade table before it reads the
 * characters one by one. Text that fits no form leaves ok false.
 */
#include "bridgespec.h"

#include "gradetable.h"

#include <charconv>
#include <string>

namespace {

QString trimUpper(const QString& text)
{
    return text.trimmed().toUpper();
}

bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isSpace())
        return true;
    // Every ASCII character except letters and digits separates, the point included. Beyond ASCII,
    // full-width digits and letters fall into the gaps between the listed ranges and do not
    // separate.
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
            // ".5", "5." and "1.2.3" are refused, while "7.5" passes.
            if (++points > 1 || i == 0 || i == text.size() - 1)
                return false;
        } else if (u < '0' || u > '9') {
            return false;
        }
        ascii += char(u);
    }
    double v = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // Zero is refused, and so is a number outside the range of a double, for which from_chars
    // leaves v at 0.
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
    // The names and typing tokens of the grades a user picks from.
    for (int i = 0; i < Vor_GradeCount(); ++i) {
        const CVor_Grade& g = Vor_GradeAt(i);
        if (*g.name && (t == QStringView(g.name) || t == QStringView(g.token)))
            return g.code;
    }
    int digit = 0;
    bool family = false;
    bool e = false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // Each kind of character may come once, in any order: "4E" and "E4" read the same, while a
        // second digit as in "44" ends the reading.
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
    if (!digit)
        return 0;
    // The class digit names the strength: 3 the plain HPB300, 4 to 6 the ribbed HRB bars, "C" or
    // "F" their fine-grained HRBF kind; "E" the seismic grade.
    const QString name = QLatin1String(family ? "HRBF" : digit == 3 ? "HPB" : "HRB") + QString::number(digit * 100) +
                         QLatin1String(e ? "E" : "");
    // The composed name counts only if the table has it. "C4E" is looked up as HRBF400E, and a
    // name that is not found gives 0.
    for (int i = 0; i < Vor_GradeCount(); ++i)
        if (name == QStringView(Vor_GradeAt(i).name))
            return Vor_GradeAt(i).code;
    return 0;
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
        // The longest prefix goes first. "HRB400/20" fails at "HRB400/2" and "HRB400/", then
        // "HRB400" matches, the slash is skipped and 20 is the diameter.
        for (qsizetype len = t.size() - 1; len >= 1; --len) {
            const int g = gradeFromText(t.left(len));
            if (!g)
                continue;
            qsizetype k = len;
            while (k < t.size() && isSeparator(t[k]))
                ++k;
            // A grade of one character needs a separator after it here, so "4/20" passes and
            // "420.5" does not.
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
    // Two bare digits are a diameter, three a class digit and a diameter: "420" gives class 4 and
    // 20 mm. "400" fails because its diameter would be 0, and other lengths fail as well.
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
    const CVor_Grade* g = Vor_Grade(grade);
    return g ? QString::fromUtf16(g->name) : QString();
}
