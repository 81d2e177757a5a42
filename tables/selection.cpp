// The selected lines of a table: one value per bar property over the selected lines of the current
// page, and setters that write a value into every selected, unlocked bar line; also the row locks,
// the row height, the text size and colour and the shape mirrors of the selected lines.
#include "selection.h"

#include "tablebase.h"

#include "Setrix.h"
#include "anchorage.h"
#include "armix.h"
#include "prompts.h"
#include "steelgrade.h"

#include "memstore.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>

namespace {

// How a setter treats a blank (null) line it writes.
enum MakeReal
{
    KeepNull = 0,     // the line stays null
    WithResets,       // count, remark and shape id reset (unless the user keeps them), then real
    WithoutResets,    // made real as it is
    CountRemarkResets // count and remark reset, the shape id kept
};

// How a query treats a selected null line.
enum NullQuery
{
    // A null bar line still takes part in the comparison with whatever values its bar holds.
    NullIgnored = 0,
    NullBarMarks, // a selected null bar line makes the answer the marker
    NullLineMarks // any selected null line makes the answer the marker
};

// One row describes how a property is read, how it is written, and how blank lines, truss bars and
// empty values count. querySelField and setSelField work from the row, so a property without
// special handling needs only an enum value and a row at the same position.
struct FieldRule
{
    VorSelField field;
    double (*get)(CVor_Armix&);
    // Null makes the property read only: setSelField returns before it touches a line, as for
    // Chaochang.
    void (*set)(CVor_Armix&, double);
    // The answer when the bars differ or none has a value, and also the value the comparison
    // starts from. It must therefore count as "no value" under the row's own test: -1 passes v <
    // 0, and the grade's 0 passes v <= 0 through noneAtZero.
    double marker;
    int noneAtZero; // a value of 0 counts as no value (the grade)
    NullQuery nullQuery;
    // Looked at only when writing; a query still reads the truss bars in the selection.
    int skipTruss;
    MakeReal makeReal;
};

// These three helpers dereference at once, so the rows that use them rely on the bar having both
// end connections and a first middle connection.
CVor_Connect& left(CVor_Armix& b) { return *b.getLConnect(); }
CVor_Connect& right(CVor_Armix& b) { return *b.getRConnect(); }
CVor_MidConnect& mid(CVor_Armix& b) { return *b.getFirstMidConnect(); }
// Converting a negative double straight to unsigned is undefined in C++, so it goes through int
// first: -1 becomes 4294967295, and int() of that gives -1 again on the usual platforms. Values
// from 0 up are converted directly and lose their fraction.
unsigned toUnsigned(double v) { return v < 0 ? unsigned(int(v)) : unsigned(v); }

#define GET(expr) [](CVor_Armix& b) -> double { return double(expr); }
// The statement sees the bar as b and the new value as v. Two statements may share one argument,
// as in the MultVar row, because a semicolon does not split macro arguments; a comma outside
// parentheses would.
#define SET(stmt) [](CVor_Armix& b, double v) { stmt; }

// The field table: every property word with its field and its rules.
const FieldRule kFields[] = {
    {VorSelField::AutoCal, GET(b.m_autoLength), SET(b.m_autoLength = int(v)), -1, 0, NullIgnored, 0, WithResets},
    {VorSelField::Chaochang, GET(b.m_chaochang), nullptr, -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::DN, GET(b.getDN()), SET(b.setDN(float(v))), -1, 0, NullBarMarks, 1, WithResets},
    {VorSelField::DlLength, GET(b.m_length), SET(b.m_length = float(int(v))), -1, 0, NullIgnored, 0, WithResets},
    {VorSelField::Genshu, GET(b.m_num), SET(b.m_num = int(v)), -1, 0, NullLineMarks, 0, WithoutResets},
    {VorSelField::Grade, GET(b.m_grade), SET(b.m_grade = int(v)), 0, 1, NullBarMarks, 1, WithResets},
    {VorSelField::SteelType, GET(b.m_steelType), SET(b.m_steelType = int(v)), -1, 0, NullBarMarks, 1, WithResets},
    {VorSelField::Kind, GET(b.m_kind), SET(b.m_kind = int(toUnsigned(v))), -1, 0, NullIgnored, 0, WithResets},
    {VorSelField::Group, GET(b.m_multiGroup), SET(b.setMultiGroup(int(v))), -1, 0, NullIgnored, 0, WithResets},
    {VorSelField::MultVar, GET(b.m_multiVal), SET(b.setMultiVal(int(v)); b.m_multiVal = int(v)), -1, 0, NullIgnored,
     0, WithoutResets},
    {VorSelField::OutDim, GET(b.m_outDim), SET(b.m_outDim = int(v)), -1, 0, NullIgnored, 0, WithResets},
    {VorSelField::HookLeft, GET(b.m_hookLeft.m_hook), SET(b.m_hookLeft.m_hook = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::HookLeftAng, GET(b.m_hookLeft.m_ang), SET(b.m_hookLeft.m_ang = toUnsigned(v)), -1, 0, NullIgnored,
     0, KeepNull},
    {VorSelField::HookLeftDirect, GET(b.m_hookLeft.m_direct), SET(b.m_hookLeft.m_direct = toUnsigned(v)), -1, 0,
     NullIgnored, 0, KeepNull},
    {VorSelField::HookRight, GET(b.m_hookRight.m_hook), SET(b.m_hookRight.m_hook = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::HookRightAng, GET(b.m_hookRight.m_ang), SET(b.m_hookRight.m_ang = toUnsigned(v)), -1, 0,
     NullIgnored, 0, KeepNull},
    {VorSelField::HookRightDirect, GET(b.m_hookRight.m_direct), SET(b.m_hookRight.m_direct = toUnsigned(v)), -1, 0,
     NullIgnored, 0, KeepNull},
    {VorSelField::ConnStyleL, GET(left(b).m_style), SET(left(b).m_style = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnLenL, GET(left(b).m_len), SET(left(b).m_len = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnStateL, GET(left(b).m_state), SET(left(b).m_state = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnSiKouL, GET(left(b).m_siKou), SET(left(b).m_siKou = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnSiKouOrtherL, GET(left(b).m_siKouOrther), SET(left(b).m_siKouOrther = int(v)), -1, 0,
     NullIgnored, 0, KeepNull},
    {VorSelField::ConnDNOrtherL, GET(left(b).m_dnOrther), SET(left(b).m_dnOrther = float(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::ConnStyleR, GET(right(b).m_style), SET(right(b).m_style = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnLenR, GET(right(b).m_len), SET(right(b).m_len = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::ConnStateR, GET(right(b).m_state), SET(right(b).m_state = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::ConnSiKouR, GET(right(b).m_siKou), SET(right(b).m_siKou = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::ConnSiKouOrtherR, GET(right(b).m_siKouOrther), SET(right(b).m_siKouOrther = int(v)), -1, 0,
     NullIgnored, 0, KeepNull},
    {VorSelField::ConnDNOrtherR, GET(right(b).m_dnOrther), SET(right(b).m_dnOrther = float(v)), -1, 0, NullIgnored,
     0, KeepNull},
    {VorSelField::MidStyle, GET(mid(b).m_style), SET(mid(b).m_style = int(toUnsigned(v))), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::MidNum, GET(mid(b).m_num), SET(mid(b).m_num = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::MidState, GET(mid(b).m_state), SET(mid(b).m_state = int(v)), -1, 0, NullIgnored, 0, KeepNull},
    {VorSelField::MidDingChi, GET(mid(b).m_dingChi), SET(mid(b).m_dingChi = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
    {VorSelField::MidAutoCal, GET(mid(b).m_autoCal), SET(mid(b).m_autoCal = int(v)), -1, 0, NullIgnored, 0,
     KeepNull},
};
#undef GET
#undef SET
// Rows are found by position, not by their field member. This catches a missing or surplus row but
// not two swapped ones, so the rows must stay in the order of the enum.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == size_t(VorSelField::Count), "one rule per field");

// Field must be a real property; Count itself would index one past the last row.
const FieldRule& rule(VorSelField f)
{
    return kFields[size_t(f)];
}

// Answers null for a missing line and for a heading, which is how the visitors below tell bars
// from other lines.
CVor_Armix* barOf(CVor_TableBaseLine* line)
{
    return (line && line->isSteelLine()) ? line->getSteel() : nullptr;
}

// A null line becomes real; the resets keep what the user's habits say a new line keeps.
void makeReal(CVor_TableBaseLine& line, CVor_Armix& bar, MakeReal mode)
{
    // The resets touch a line only at the moment it turns real. A line that is real already keeps
    // its count, remark and shape id through later edits.
    if (mode == KeepNull || !line.isNull())
        return;
    // Each part is kept when the user's habits include its bit: 64 for the count, 128 for the
    // remark, 16 for the shape id. The shape id is cleared only under WithResets, so a caller that
    // has just written one must use CountRemarkResets.
    if (mode == WithResets || mode == CountRemarkResets) {
        if (!Info_UserCustomContentIsClude(64))
            bar.setNum(0);
        if (!Info_UserCustomContentIsClude(128))
            bar.setRemark(CString());
        if (mode == WithResets && !Info_UserCustomContentIsClude(16))
            bar.setRecordId(CSteelRecordId(-1, -1));
    }
    line.setNull(0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The walks over the selected lines

namespace {
// Calls `visit` for every selected page line with its bar (null when it is no bar line); stops at
// the first false.
void walkSelected(const CVor_TableBase& t, const std::function<bool(CVor_TableBaseLine&, CVor_Armix*)>& visit)
{
    // Only the current page is walked. Selection rows count from 1 and the vector from 0, hence r
    // - 1 below. The steps that lay out the page again, such as setPageTo, are called by the
    // setters after the walk and not from inside a visitor.
    const auto& lines = t.getPageLines();
    for (int r = 1; r <= int(lines.size()); ++r) {
        CVor_TableBaseLine* line = lines[size_t(r - 1)];
        if (!line || !t.isSelected(r))
            continue;
        // Headings are handed over too, with a null bar, so a visitor has to test the bar before
        // using it.
        if (!visit(*line, barOf(line)))
            return;
    }
}

// What a line stores with its bar: a write that leaves it is no change. The line's own fields and
// the bar are taken as well, whatever the line's kind writes of them.
QByteArray storedLine(CVor_TableBaseLine& line, CVor_Armix& bar)
{
    // The bytes serve only for comparing a line before and after a write and are never read back,
    // so fields may appear twice. A new property that neither Serialize nor the lists below write
    // would go unnoticed here, and its setter would not commit.
    return korvo_store::storedBytes([&](CArchive& ar) {
        line.Serialize(ar);
        bar.Serialize(ar);
        ar << line.isNull() << line.getLock() << line.getRows() << line.getShow() << DWORD(line.getTextColor());
        ar << bar.getNum() << bar.getSteelType() << bar.isAutoLength() << bar.m_length << bar.getRemark();
    });
}

// Every selected, unlocked bar line with a bar (truss bars skipped when asked); answers how many
// `write` changed (a line whose stored form stayed the same does not count).
int writeSelected(const CVor_TableBase& t, int skipTruss, const std::function<bool(CVor_TableBaseLine&, CVor_Armix&)>& write)
{
    // Counts real changes, so that a setter given the value the bars already have returns 0 and
    // its caller records no edit.
    int changed = 0;
    walkSelected(t, [&](CVor_TableBaseLine& line, CVor_Armix* bar) {
        // Returning true goes on with the next line; a heading or a locked line is passed over
        // without ending the walk.
        if (!bar || line.getLock())
            return true;
        if (skipTruss && Steel_IsTrussSeries(bar->getGrade()))
            return true;
        // Must be taken before write runs, since write alters the line and the bar in place.
        const QByteArray before = storedLine(line, *bar);
        // When write answers false the second snapshot is skipped and the line does not count, so
        // a write may answer false only before it has changed anything.
        if (write(line, *bar) && storedLine(line, *bar) != before)
            ++changed;
        return true;
    });
    return changed;
}

// The running-value rule over the selected bars for values of any comparable type.
template <class T>
T sameOverSelection(const CVor_TableBase& t, const T& marker, const std::function<bool(const T&)>& isNone,
                    const std::function<T(CVor_Armix&)>& read)
{
    // While running holds no value, the next bar's value replaces it; after that, a value that is
    // not equal ends the walk. Diameters -1, 25, 25 give 25, while 25, 20 and also 25, -1 give the
    // marker.
    T running = marker;
    bool differ = false;
    walkSelected(t, [&](CVor_TableBaseLine&, CVor_Armix* bar) {
        if (!bar)
            return true;
        T v = read(*bar);
        if (isNone(running))
            running = v;
        else if (!(v == running)) {
            // A flag is needed because running still holds the first value when the walk stops.
            differ = true;
            return false;
        }
        return true;
    });
    return differ ? marker : running;
}
} // namespace

double CVor_LineSelection::querySelField(VorSelField field) const
{
    // Blank lines are checked in a pass of their own, before any values are compared, so one blank
    // line that counts under the row's rule gives the marker even if all bars agree.
    const FieldRule& r = rule(field);
    if (m_table.getPageLines().empty())
        return r.marker;
    bool nullMarks = false;
    if (r.nullQuery != NullIgnored)
        walkSelected(m_table, [&](CVor_TableBaseLine& line, CVor_Armix* bar) {
            // For NullLineMarks a blank heading is enough; for NullBarMarks the blank line must
            // also have a bar.
            if (line.isNull() && (r.nullQuery == NullLineMarks || bar))
                nullMarks = true;
            return !nullMarks;
        });
    if (nullMarks)
        return r.marker;
    // With noneAtZero, grades 0, 3, 3 give 3, because the leading 0 counts as not set. For the
    // other properties 0 is a real value and only negative ones count as not set.
    return sameOverSelection<double>(
        m_table, r.marker, [&](const double& v) { return r.noneAtZero ? v <= 0 : v < 0; },
        [&](CVor_Armix& b) { return r.get(b); });
}

void CVor_LineSelection::setSelField(VorSelField field, double value) const
{
    // Diameter and end connection style have branches of their own, because they change other data
    // of the bar too. The remaining properties are written straight from their row at the end.
    const FieldRule& r = rule(field);
    if (m_table.getPageLines().empty() || !r.set)
        return;

    if (field == VorSelField::DN) {
        // The diameter is checked once, before the walk, so a wrong entry gives one message and
        // leaves every bar as it was.
        const float d = float(value);
        if (!Info_isValidDN(d)) {
            CString text;
            text.Format("%s ——钢筋直径值输入不正确！\n", DNtoString(d).GetString());
            AfxMessageBox(text, MB_ICONERROR);
            return;
        }
        const int n = writeSelected(m_table, 1, [&](CVor_TableBaseLine& line, CVor_Armix& bar) {
            // The old diameter and both comparisons must be taken before setDN. A connection whose
            // other bar had the same diameter follows the new one; one that joins a different
            // diameter keeps it. Going from 20 to 25, an other-side value of 20 becomes 25 and one
            // of 16 stays 16.
            const float old = bar.getDN();
            const bool leftSame = bar.getLConnect()->m_dnOrther == old;
            const bool rightSame = bar.getRConnect()->m_dnOrther == old;
            bar.setDN(d);
            // Above 12 a grade below 2 is raised to 2: a grade 1 bar set to 14 becomes grade 2,
            // while one set to 12 keeps grade 1.
            if (d > 12 && bar.m_grade < 2)
                bar.m_grade = 2;
            if (leftSame)
                bar.getLConnect()->m_dnOrther = d;
            if (rightSame)
                bar.getRConnect()->m_dnOrther = d;
            // A blank line has no grade chosen by the user yet, so it takes the one
            // Info_getSteelGrade gives for the diameter, replacing what the step above may have
            // set.
            if (line.isNull()) {
                makeReal(line, bar, WithResets);
                bar.m_grade = Info_getSteelGrade(d);
            }
            return true;
        });
        // One commit after the walk makes the whole selection a single edit, and none is made when
        // no bar changed.
        if (n)
            m_table.commitEdit();
        return;
    }

    // Only an answer of 0 from the automatic-length query lets a typed length through; otherwise
    // the entry is dropped without a message.
    if (field == VorSelField::DlLength && isSameAutoCalOfLine() != 0)
        return;

    if (field == VorSelField::ConnStyleL || field == VorSelField::ConnStyleR) {
        const bool isLeft = field == VorSelField::ConnStyleL;
        const unsigned style = toUnsigned(value);
        // Fetched once, so that all bars of this command are measured by the same rules.
        const CVor_AnchorageRules rules = m_table.anchorageRules();
        const bool strict = rules.keepsUncoveredLengths();
        bool warned = false;
        int uncovered = 0;
        const int n = writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& bar) {
            const int grade = bar.getGrade();
            int lap = 0;
            // Style 1 is the one that needs a length, worked out for each bar from its own data. A
            // selection of mixed diameters can therefore get different lengths.
            if (style == 1) {
                if (!Vor_GradeHasAnchorage(grade)) {
                    // The message comes once per command, however many bars have such a grade.
                    // Those bars keep their connection, and the walk goes on with the others.
                    if (!warned) {
                        warned = true;
                        AfxMessageBox("HRB600/HRB600E/HRB630/HRB630E 尚未配置适用的设计标准，请先选定标准；"
                                      "本次不计算锚固、搭接及弯曲参数。",
                                      MB_ICONWARNING);
                    }
                    return false;
                }
                lap = rules.barAnchorage(bar).lle;
                // Under rules that keep uncovered lengths, a result of 0 or less means there is no
                // length to write. The bar is left before its style is touched, so style and
                // length stay a matching pair, and it is counted for the message at the end.
                if (strict && lap <= 0) {
                    ++uncovered;
                    return false;
                }
            }
            CVor_Connect& c = isLeft ? *bar.getLConnect() : *bar.getRConnect();
            // Style 9 is accepted as input but not stored: it is written as style 8 with m_siKou
            // set to 0. Style 8 chosen directly leaves m_siKou as it is.
            if (style == 9) {
                c.m_style = 8;
                c.m_siKou = 0;
            } else {
                c.m_style = int(style);
            }
            // For other styles the old length stays in the connection.
            if (style == 1)
                c.m_len = lap;
            return true;
        });
        if (n)
            m_table.commitEdit();
        // Shown after the commit, so the bars that could be changed are already recorded. With
        // five bars selected and two uncovered, three may change and the message names two.
        if (uncovered) {
            CString text;
            text.Format("有 %d 行钢筋的参数未被22G101图集覆盖，已保留原接头数据。请按设计文件核对参数，或设置自定义锚固长度。",
                        uncovered);
            AfxMessageBox(text, MB_ICONWARNING);
        }
        return;
    }

    const int n = writeSelected(m_table, r.skipTruss, [&](CVor_TableBaseLine& line, CVor_Armix& bar) {
        // The value is written before the line is made real, so the resets must not cover the
        // property itself. That is why the count (Genshu) uses WithoutResets: with WithResets the
        // number just typed could be cleared to 0 on a blank line.
        r.set(bar, value);
        makeReal(line, bar, r.makeReal);
        return true;
    });
    if (n)
        m_table.commitEdit();
}

CString CVor_LineSelection::isSameMidConnect_NumStringOfSelLine() const
{
    if (m_table.getPageLines().empty())
        return CString();
    // Empty text is both "no value" and the marker, so an empty answer can mean that the bars
    // differ or that none has a text.
    return sameOverSelection<CString>(
        m_table, CString(), [](const CString& s) { return s.IsEmpty(); },
        [](CVor_Armix& b) { return b.getFirstMidConnect()->m_numString; });
}

void CVor_LineSelection::setSelLineMidConnect_NumString(CString text) const
{
    if (m_table.getPageLines().empty())
        return;
    if (writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            b.getFirstMidConnect()->m_numString = text;
            return true;
        }))
        m_table.commitEdit();
}

int CVor_LineSelection::isSameMidConnect_HaveSteelGroupOfSelLine() const
{
    int any = 0;
    walkSelected(m_table, [&](CVor_TableBaseLine&, CVor_Armix* bar) {
        if (bar) {
            // A bar counts through its own group flag or through a shape whose main id is 109 or
            // 110. The first such bar settles the answer and ends the walk.
            const int sub = bar->getRecordId().mainId;
            if (bar->m_steelGroup || sub == 109 || sub == 110)
                any = 1;
        }
        return !any;
    });
    return any;
}

CSteelRecordId CVor_LineSelection::isSameSteelRecordOfSelLIne() const
{
    if (m_table.getPageLines().empty())
        return CSteelRecordId(-1, -1);
    return sameOverSelection<CSteelRecordId>(
        m_table, CSteelRecordId(-1, -1), [](const CSteelRecordId& id) { return id.isNull() != 0; },
        [](CVor_Armix& b) { return b.getRecordId(); });
}

void CVor_LineSelection::setSelLineSteelRecord(CSteelRecordId id) const
{
    if (m_table.getPageLines().empty())
        return;
    if (writeSelected(m_table, 0, [&](CVor_TableBaseLine& line, CVor_Armix& b) {
            b.setRecordId(id);
            // The mode that keeps the shape id is needed here, because WithResets could clear the
            // id written just above.
            makeReal(line, b, CountRemarkResets);
            return true;
        }))
        m_table.commitEdit();
}

CString CVor_LineSelection::isSameVarStringOfSelLine(CString name) const
{
    // A word serves as marker because an empty text is a real value here: two bars with empty
    // texts answer empty, while one empty and one "300" answer NOTSAME.
    const CString notSame("NOTSAME");
    if (m_table.getPageLines().empty())
        return notSame;
    return sameOverSelection<CString>(
        m_table, notSame, [&](const CString& s) { return s == notSame; },
        [&](CVor_Armix& b) { return b.getVarString(name); });
}

namespace {
double sameVarValue(const CVor_TableBase& t, const std::function<double(CVor_Armix&)>& read)
{
    // Three special numbers are in play: -2.22 means no bar read yet and is the answer when no bar
    // is selected, -1.11 means the bars differ or lack the variable, and -1.111 is what a single
    // bar reports. Values 300, 300 give 300; 300, 250 give -1.11.
    double running = -2.22;
    walkSelected(t, [&](CVor_TableBaseLine&, CVor_Armix* bar) {
        if (!bar)
            return true;
        const double v = read(*bar);
        if (std::fabs(running + 2.22) < 1e-6)
            running = v;
        else if (v != running) {
            running = -1.11;
            return false;
        }
        // A bar without the variable answers -1.111.
        if (std::fabs(running + 1.111) < 1e-4) {
            // Reached when the first bar lacks the variable; a later one already fails the
            // comparison above. The tolerance of 1e-4 is smaller than the 0.001 between -1.111 and
            // -1.11, so the two are not confused.
            running = -1.11;
            return false;
        }
        return true;
    });
    return running;
}
} // namespace

double CVor_LineSelection::isSameVarvalueOfSelLine(CString name) const
{
    return sameVarValue(m_table, [&](CVor_Armix& b) { return b.getVarValue(name); });
}

double CVor_LineSelection::isSameVarvalueEOfSelLine(CString name) const
{
    return sameVarValue(m_table, [&](CVor_Armix& b) { return b.getVarValueE(name); });
}

namespace {
// A typed value reads the anchorage keywords as a cell does; a text variable keeps its text.
CString valueText(CVor_TableBase& t, CVor_Armix& bar, const CString& name, const CString& text)
{
    // A name the bar does not have is treated like a number variable, so its text goes through the
    // keywords as well.
    const CVor_Variable* v = bar.getVar(name);
    return v && v->m_varType == VOR_VAR_TEXT ? text : t.anchorageRules().resolveAnchorageKeywords(bar, text);
}
} // namespace

void CVor_LineSelection::setSelLineVarValue(CString name, CString text) const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            // A formula reads the bar's anchorage and lap lengths as the page shows them.
            m_table.refreshBarDesignValues(b);
            b.setVarValue(name, valueText(m_table, b, name, text));
            b.calvarValueD(name);
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineVarValue(CString name, double value) const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            // A number needs no keyword or formula reading, so the design values are not refreshed
            // first as they are for a text.
            b.setVarValue(name, value);
            b.calvarValueD(name);
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineVarValueE(CString name, CString text) const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            // A formula reads the bar's anchorage and lap lengths as the page shows them.
            m_table.refreshBarDesignValues(b);
            b.setVarValueE(name, valueText(m_table, b, name, text));
            b.calvarValueD(name);
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineVarValueE(CString name, double value) const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            b.setVarValueE(name, value);
            b.calvarValueD(name);
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineHookDirectFan(unsigned which) const
{
    // 16 turns into 8, and anything else, 0 included, turns into 16, so from the second flip on
    // the value swaps between the two.
    auto flip = [](unsigned& d) { d = d == 16 ? 8u : 16u; };
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [&](CVor_TableBaseLine&, CVor_Armix& b) {
            // Which is 1 for the left hook only and 2 for the right only; another value flips
            // both.
            if (which != 2)
                flip(b.m_hookLeft.m_direct);
            if (which != 1)
                flip(b.m_hookRight.m_direct);
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineHighNum(int rows) const
{
    if (rows <= 0 || m_table.getPageLines().empty())
        return;
    int first = -1;
    walkSelected(m_table, [&](CVor_TableBaseLine& line, CVor_Armix*) {
        if (!line.getLock()) {
            line.setRows(rows);
            const int index = m_table.indexOfLine(&line);
            if (index >= 0 && (first < 0 || index < first))
                first = index;
        }
        return true;
    });
    if (first < 0)
        return;
    // The order matters: the table first learns from which line the heights changed, then the
    // current page is laid out again, and only then is the edit committed.
    m_table.linesChanged(first);
    m_table.setPageTo(m_table.getCurPage(), 1);
    m_table.commitEdit();
}

void CVor_LineSelection::setSelLineModelMirrorHor() const
{
    if (!m_table.getPageLines().empty())
        writeSelected(m_table, 0, [](CVor_TableBaseLine&, CVor_Armix& b) {
            b.MirrorHor();
            return true;
        });
}

void CVor_LineSelection::setSelLineModelMirrorVer() const
{
    if (!m_table.getPageLines().empty())
        writeSelected(m_table, 0, [](CVor_TableBaseLine&, CVor_Armix& b) {
            b.MirrorVer();
            return true;
        });
}

void CVor_LineSelection::setSelLineTextBig() const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [](CVor_TableBaseLine&, CVor_Armix& b) {
            // Nothing is committed when this leaves the stored form of all selected bars as it
            // was.
            b.setVarBig();
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineTextSmall() const
{
    if (!m_table.getPageLines().empty() && writeSelected(m_table, 0, [](CVor_TableBaseLine&, CVor_Armix& b) {
            b.setVarSmall();
            return true;
        }))
        m_table.commitEdit();
}

void CVor_LineSelection::setSelLineTextColor(COLORREF color) const
{
    int n = 0;
    walkSelected(m_table, [&](CVor_TableBaseLine& line, CVor_Armix*) {
        // Headings are coloured as well, and the lock is not consulted. The count is of lines
        // reached, so choosing the colour they already have still commits.
        line.setTextColor(color);
        ++n;
        return true;
    });
    if (n)
        m_table.commitEdit();
}

void CVor_LineSelection::lockRow() const
{
    if (m_table.getSelectRow() < 1)
        return;
    bool changed = false;
    // The selected row numbers are used directly, so headings can be locked too. A row without a
    // line is passed over, and lines already locked do not count as a change.
    for (int r : m_table.getSelection())
        if (CVor_TableBaseLine* line = m_table.getLine(r); line && !line->getLock()) {
            line->setLock(1);
            changed = true;
        }
    if (changed)
        m_table.commitEdit();
}

void CVor_LineSelection::unlockRow() const
{
    if (m_table.getSelectRow() < 1)
        return;
    bool changed = false;
    // This cannot go through writeSelected, which passes over exactly the locked lines wanted
    // here.
    for (int r : m_table.getSelection())
        if (CVor_TableBaseLine* line = m_table.getLine(r); line && line->getLock()) {
            line->setLock(0);
            changed = true;
        }
    if (changed)
        m_table.commitEdit();
}


int CVor_LineSelection::selLineJointLength(int style) const
{
    // The answers of the three selection queries go to the rules unchecked, so what a mixed or
    // empty selection gives is decided by jointLength.
    return m_table.anchorageRules().jointLength(style, isSameGradeOfSelLine(), float(isSameDNOfSelLine()),
                                                 isSameSteelTypeOfSelLine());
}
