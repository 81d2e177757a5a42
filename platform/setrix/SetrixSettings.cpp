// Reading and writing the settings record: an INI file under the per-user config folder. Every value
// is checked as it is read; a missing, malformed or out-of-range value takes its default, so a damaged
// file never stops the program.
#include "SetrixSettings.h"

#include "programname.h"
#include "codec.h"
#include "safesave.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The one record in memory. It is null until the first Setrix_Settings() call and again after
// Setrix_Reload(); load() fills it by laying the checked file values over the defaults. Changes
// made through the returned reference stay in memory until Setrix_Store() writes the whole record
// out.
std::unique_ptr<SetrixSettings> g_settings;

QString num(double v)
{
    // Twelve significant digits without trailing zeros, so 0.1 + 0.2 is stored as 0.3.
    // QString::number writes a decimal point whatever the locale; a decimal comma would be taken
    // for the separator between numbers.
    return QString::number(v, 'g', 12);
}

// The text of a stored value. An unquoted value with commas in it (a file edited by hand) reads as a
// list: it is joined back.
QString valueText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

// The array's length is deduced from the member itself, so the number of values written follows
// the declaration, and readNumbers must be given that same count.
template <size_t N>
QString joinNumbers(const double (&v)[N])
{
    QStringList l;
    for (double x : v)
        l << num(x);
    return l.join(u',');
}

// Written row by row, the order in which the array lies in memory, since readCalc reads it back
// through a pointer to the first cell. With three columns, row 2 column 1 is value 2 * 3 + 1 = 7,
// counted from 0.
template <size_t R, size_t C>
QString joinMatrix(const double (&v)[R][C])
{
    QStringList l;
    for (size_t r = 0; r < R; ++r)
        for (size_t c = 0; c < C; ++c)
            l << num(v[r][c]);
    return l.join(u',');
}

// The range of each kind of stored number; no real setting comes near these bounds, and within
// them no length computed from a setting can leave the range of its type.
struct Range
{
    // Both bounds belong to the range.
    double lo, hi;
};
const Range kFactorRange = {0, 100};          // bend diameters and straight parts, multiples of d
const Range kHookAddRange = {0, 10000};       // hook additions: mm from 75 up, below a multiple of d
const Range kBendAdjRange = {-100, 100};      // bend adjustments, multiples of d
const Range kMillimetreRange = {-10000, 10000}; // tables by diameter, mm

// Reads exactly `count` numbers inside the range; false leaves `out` untouched.
bool readNumbers(const QVariant& v, double* out, int count, Range range)
{
    // QSettings gives an invalid value for an absent key, which leaves the default standing.
    if (!v.isValid())
        return false;
    const QStringList parts = valueText(v).split(u',');
    if (parts.size() != count)
        return false;
    // Values are gathered here first, so a bad number late in the list cannot leave a table half
    // default and half file.
    std::vector<double> tmp(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        tmp[size_t(i)] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !(tmp[size_t(i)] >= range.lo && tmp[size_t(i)] <= range.hi))
            return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = tmp[size_t(i)];
    return true;
}

QString joinRows(const std::vector<SetrixDiameterRow>& rows)
{
    QStringList l;
    for (const SetrixDiameterRow& r : rows)
        l << num(r.d) + u':' + num(r.weight) + u':' + QString::number(r.grade);
    return l.join(u';');
}

// Diameter rows: ascending positive diameters with positive weights; anything else keeps `out`.
bool readRows(const QVariant& v, std::vector<SetrixDiameterRow>& out)
{
    if (!v.isValid())
        return false;
    std::vector<SetrixDiameterRow> rows;
    // Rows look like "8:0.395:3", that is diameter, weight and grade. Skipping empty parts
    // tolerates a semicolon at the end of the list.
    const QStringList items = valueText(v).split(u';', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList f = item.split(u':');
        if (f.size() != 3)
            return false;
        bool ok1 = false, ok2 = false, ok3 = false;
        SetrixDiameterRow r;
        r.d = f[0].toFloat(&ok1);
        r.weight = f[1].toDouble(&ok2);
        r.grade = f[2].toInt(&ok3);
        // The negated ranges also turn away NaN. The grade need only be an integer;
        // Setrix_GradeFamily counts unknown codes as the 400 class.
        if (!ok1 || !ok2 || !ok3 || !(r.d > 0 && r.d < 1000) || !(r.weight > 0 && r.weight < 1000))
            return false;
        // Strictly ascending: a repeated diameter, such as 8 after 8, rejects the whole list just
        // as a falling one does.
        if (!rows.empty() && !(rows.back().d < r.d))
            return false;
        rows.push_back(r);
    }
    // An empty list would leave no allowed diameter at all, so the default rows stay.
    if (rows.empty())
        return false;
    out = rows;
    return true;
}

// Three separators nest: semicolons between rows, a colon after the diameter, commas between the
// values, as in "8:50,60,70;10:60,75,90". readDnRows splits in the same order.
template <int N>
QString joinDnRows(const std::vector<SetrixDnRow<N>>& rows)
{
    QStringList l;
    for (const SetrixDnRow<N>& r : rows) {
        QStringList vals;
        for (double x : r.v)
            vals << num(x);
        l << num(r.d) + u':' + vals.join(u',');
    }
    return l.join(u';');
}

template <int N>
bool readDnRows(const QVariant& v, std::vector<SetrixDnRow<N>>& out, Range range)
{
    if (!v.isValid())
        return false;
    std::vector<SetrixDnRow<N>> rows;
    const QStringList items = valueText(v).split(u';', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList f = item.split(u':');
        if (f.size() != 2)
            return false;
        SetrixDnRow<N> r;
        bool ok = false;
        r.d = f[0].toFloat(&ok);
        // The part after the colon goes to readNumbers as one text, so a row must hold exactly N
        // values in range. One bad row drops the whole table back to its default.
        if (!ok || !(r.d > 0 && r.d < 1000) || !readNumbers(f[1], r.v, N, range))
            return false;
        rows.push_back(r);
    }
    if (rows.empty())
        return false;
    out = rows;
    return true;
}

// Leaves `out` as it was when the key is absent, the text is not a whole number or the value lies
// outside lo to hi, both included. The caller therefore fills in the default beforehand.
void readInt(const QSettings& s, const char* key, int& out, int lo, int hi)
{
    const QVariant v = s.value(QString::fromLatin1(key));
    if (!v.isValid())
        return;
    bool ok = false;
    const int x = v.toString().trimmed().toInt(&ok);
    if (ok && x >= lo && x <= hi)
        out = x;
}

void readUInt(const QSettings& s, const char* key, COLORREF& out)
{
    const QVariant v = s.value(QString::fromLatin1(key));
    if (!v.isValid())
        return;
    bool ok = false;
    const uint x = v.toString().trimmed().toUInt(&ok);
    // A COLORREF keeps its three colour bytes in the low 24 bits, so 0xFFFFFF (16777215 in the
    // decimal form of the file) is the largest colour.
    if (ok && x <= 0xFFFFFFu)
        out = COLORREF(x);
}

// These names must stay equal to the ones writeCalc passes to IniWriter::group, or stored values
// would not be found again.
QString calcGroup(int kind)
{
    return kind == 0 ? QStringLiteral("Calc") : QStringLiteral("GuCalc");
}

// Expects `c` to hold the defaults already. The results of the readers are ignored on purpose:
// each value or table falls back by itself, so a bad BendDia does not cost the user the rounding.
void readCalc(QSettings& s, SetrixCalcSettings& c, int kind)
{
    s.beginGroup(calcGroup(kind));
    readInt(s, "LenCalType", c.lenCalType, 0, 2);
    readInt(s, "LenAdjustType", c.lenAdjustType, 0, 2);
    readInt(s, "DimType", c.dimType, 0, 1);
    // The matrix is filled as one flat run of 5 * 3 = 15 numbers, in the order joinMatrix wrote
    // them.
    readNumbers(s.value(QStringLiteral("BendDia")), &c.bendDia[0][0],
                SETRIX_FAMILY_COUNT * SETRIX_HOOK_ANGLES, kFactorRange);
    readNumbers(s.value(QStringLiteral("HookStraight")), c.hookStraight, SETRIX_HOOK_ANGLES, kFactorRange);
    readNumbers(s.value(QStringLiteral("HookAdd")), &c.hookAdd[0][0],
                SETRIX_FAMILY_COUNT * SETRIX_HOOK_ANGLES, kHookAddRange);
    readDnRows(s.value(QStringLiteral("HookAddDN")), c.hookAddDN, kMillimetreRange);
    readNumbers(s.value(QStringLiteral("BendAdj")), &c.bendAdj[0][0],
                SETRIX_FAMILY_COUNT * SETRIX_BEND_ANGLES, kBendAdjRange);
    readDnRows(s.value(QStringLiteral("BendAdjDN")), c.bendAdjDN, kMillimetreRange);
    // The unit starts at 1 because there are no multiples of 0 to round to.
    readInt(s, "RoundUnit0", c.rounding[0].unit, 1, 1000);
    readInt(s, "RoundMethod0", c.rounding[0].method, 0, 2);
    readInt(s, "RoundUnit1", c.rounding[1].unit, 1, 1000);
    readInt(s, "RoundMethod1", c.rounding[1].method, 0, 2);
    // Without this the next beginGroup would nest, and the stirrup keys would be looked for under
    // "Calc/GuCalc".
    s.endGroup();
}

// The settings file as QSettings reads it: "[group]" lines and "key=value" lines; a value with a
// comma, semicolon, equals sign, quote or backslash, or with spaces at either end, stands in quotes.
class IniWriter
{
public:
    void group(const char* name)
    {
        if (!m_text.isEmpty())
            m_text += '\n';
        m_text += '[';
        m_text += name;
        m_text += "]\n";
    }
    // An empty value gives a bare "key=". The text 9000 stays as it is, while 2.5,4 becomes
    // "2.5,4" in quotes; unquoted, QSettings would split it into a list.
    void value(const char* key, const QString& v)
    {
        m_text += key;
        m_text += '=';
        const QByteArray bytes = v.toUtf8();
        bool quote = !bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' ');
        QByteArray escaped;
        for (const char c : bytes) {
            if (c == ',' || c == ';' || c == '=')
                quote = true;
            // Quotes and backslashes get a backslash in front, since a bare quote would end the
            // value early and a bare backslash would start an escape.
            if (c == '"' || c == '\\') {
                quote = true;
                escaped += '\\';
            }
            escaped += c;
        }
        if (quote)
            m_text += '"' + escaped + '"';
        else
            m_text += escaped;
        m_text += '\n';
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

// The counterpart of readCalc: a key spelled differently in the two is not reported, its value
// just returns to the default at the next load.
void writeCalc(IniWriter& w, const SetrixCalcSettings& c, int kind)
{
    w.group(kind == 0 ? "Calc" : "GuCalc");
    w.value("LenCalType", QString::number(c.lenCalType));
    w.value("LenAdjustType", QString::number(c.lenAdjustType));
    w.value("DimType", QString::number(c.dimType));
    w.value("BendDia", joinMatrix(c.bendDia));
    w.value("HookStraight", joinNumbers(c.hookStraight));
    w.value("HookAdd", joinMatrix(c.hookAdd));
    w.value("HookAddDN", joinDnRows(c.hookAddDN));
    w.value("BendAdj", joinMatrix(c.bendAdj));
    w.value("BendAdjDN", joinDnRows(c.bendAdjDN));
    w.value("RoundUnit0", QString::number(c.rounding[0].unit));
    w.value("RoundMethod0", QString::number(c.rounding[0].method));
    w.value("RoundUnit1", QString::number(c.rounding[1].unit));
    w.value("RoundMethod1", QString::number(c.rounding[1].method));
}

// Ties a key to an int member of SetrixUserCustom and its inclusive bounds. load() and
// Setrix_Store() both walk the same table, so one new row makes a habit both read and written.
struct UserKey
{
    const char* key;
    int SetrixUserCustom::*field;
    int lo, hi;
};

// Content goes up to 255 because its eight bits, 1 + 2 + 4 + ... + 128, add up to that. The
// caption colour is handled apart from the table, as a COLORREF cannot be reached through a
// pointer to an int member.
const UserKey kUserKeys[] = {
    {"SteelSelectMode", &SetrixUserCustom::steelSelectMode, 0, 1},
    {"TableEditMode", &SetrixUserCustom::tableEditMode, 0, 1},
    {"Content", &SetrixUserCustom::contentMask, 0, 255},
    {"GradeMode", &SetrixUserCustom::gradeMode, 0, 1},
    {"EleNum", &SetrixUserCustom::eleNum, 0, 1000000},
    {"MidConnectStat", &SetrixUserCustom::midConnectStat, 0, 1},
    {"MidConnectStyle", &SetrixUserCustom::midConnectStyle, 0, 8},
    {"MidConnectDingChi", &SetrixUserCustom::midConnectDingchi, 1, 1000000},
    {"GenshuJinwei", &SetrixUserCustom::genshuJinwei, 1, 9},
    {"ShowDingChi", &SetrixUserCustom::showDingChi, 0, 1},
    {"GunLun", &SetrixUserCustom::gunLun, 0, 2},
    {"ShiftGunLun", &SetrixUserCustom::shiftGunLun, 0, 2},
    {"CtrlGunLun", &SetrixUserCustom::ctrlGunLun, 0, 2},
    {"SteelRecordType", &SetrixUserCustom::steelRecordType, 0, 1},
    {"SteelGroupShow", &SetrixUserCustom::steelGroupShow, 0, 1},
    {"TableBkColor", &SetrixUserCustom::tableBkColor, 0, 1},
};

SetrixSettings load()
{
    // Starting from the complete defaults lets each reader below simply do nothing on failure.
    SetrixSettings out = Setrix_DefaultSettings();
    const QString path = Setrix_SettingsFile();
    if (!QFileInfo::exists(path))
        return out;
    // Used for reading only: no value is set on it, so it does not rewrite the file.
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Steel"));
    readRows(s.value(QStringLiteral("Diameters")), out.diameters);
    readRows(s.value(QStringLiteral("ColdRibbed")), out.coldRibbed);
    readRows(s.value(QStringLiteral("ColdTwisted")), out.coldTwisted);
    readNumbers(s.value(QStringLiteral("HighStrength500")), out.highStrength.dia500, 3, kFactorRange);
    readNumbers(s.value(QStringLiteral("HighStrength600")), out.highStrength.dia600, 3, kFactorRange);
    s.endGroup();
    readCalc(s, out.calc[0], 0);
    readCalc(s, out.calc[1], 1);
    s.beginGroup(QStringLiteral("UserCustom"));
    for (const UserKey& k : kUserKeys)
        readInt(s, k.key, out.user.*k.field, k.lo, k.hi);
    readUInt(s, "TitleBk", out.user.titleBk);
    s.endGroup();
    return out;
}

} // namespace

// Worked out anew at each call. The generic config location does not include the program's name,
// hence the folder added here.
QString Setrix_SettingsFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + Vor_ProgramFolderName() + QStringLiteral("/Setrix.ini");
}

// The reference stays good through Setrix_RestoreDefaults() and the guard, which assign into the
// same object, but not past Setrix_Reload(), which destroys it.
SetrixSettings& Setrix_Settings()
{
    if (!g_settings)
        g_settings = std::make_unique<SetrixSettings>(load());
    return *g_settings;
}

namespace {
std::atomic<unsigned long long> g_revision{0};
}

// Compare it for equality with a remembered value. A change made through Setrix_Settings() does
// not move it until Setrix_Store() is called.
unsigned long long Setrix_Revision()
{
    return g_revision.load();
}

bool Setrix_Store()
{
    // Moved before the write and whatever its outcome: the settings in memory may have changed
    // even when the file cannot be written.
    ++g_revision;
    const SetrixSettings& cur = Setrix_Settings();
    const QString path = Setrix_SettingsFile();
    // On a first run the program's folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The whole record is written anew through the safe save: a damaged old file is never merged
    // in, every write is checked, and a failed store leaves the old file as it was.
    IniWriter w;
    w.group("Steel");
    w.value("Diameters", joinRows(cur.diameters));
    w.value("ColdRibbed", joinRows(cur.coldRibbed));
    w.value("ColdTwisted", joinRows(cur.coldTwisted));
    w.value("HighStrength500", joinNumbers(cur.highStrength.dia500));
    w.value("HighStrength600", joinNumbers(cur.highStrength.dia600));
    writeCalc(w, cur.calc[0], 0);
    writeCalc(w, cur.calc[1], 1);
    w.group("UserCustom");
    for (const UserKey& k : kUserKeys)
        w.value(k.key, QString::number(cur.user.*k.field));
    w.value("TitleBk", QString::number(uint(cur.user.titleBk)));
    // Held in a named variable because the lambda takes its pointer and size while the save runs.
    const QByteArray text = w.text();
    return Vor_SafeSave(Vor_FromQString(path), [&](CFile& f) { f.Write(text.constData(), UINT(text.size())); });
}

void Setrix_Reload()
{
    ++g_revision;
    // Changes that were not stored are lost here, and references obtained earlier dangle.
    g_settings.reset();
}

void Setrix_RestoreDefaults()
{
    // Assigns into the existing record rather than replacing it. The result of the store is not
    // passed on; the defaults are in force in memory either way.
    Setrix_Settings() = Setrix_DefaultSettings();
    Setrix_Store();
}

SetrixSettingsGuard::SetrixSettingsGuard() : m_saved(Setrix_Settings()) {}

// Guards may be nested, as they unwind in reverse order. Storing also overwrites whatever the
// guarded code wrote to the file, and moves the revision so that sheets derived from the trial
// values count as out of date.
SetrixSettingsGuard::~SetrixSettingsGuard()
{
    Setrix_Settings() = m_saved;
    Setrix_Store();
}
