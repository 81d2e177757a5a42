// Totals of the bar list: the lengths and splice counts of one bar line, the framed summary block,
// the short totals block, the page summary and the cover lists.
#include "setuptable.h"

#include "amount.h"
#include "steelgrade.h"
#include "steelspec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// A group count above this is taken as this many groups: a stored or typed count of a billion
// groups would otherwise keep the totals counting splices for minutes.
constexpr int kMaxGroups = 10000;

// For these two styles, and with m_reverseSleeve on, singleSteelAmount moves one splice of a bar
// to a second, reverse count.
bool isCouplerStyle(int style)
{
    return style == 7 || style == 8;
}

CString fmt(const char* format, double v)
{
    CString s;
    s.Format(format, v);
    return s;
}

CString fmtInt(const char* format, int v)
{
    CString s;
    s.Format(format, v);
    return s;
}

CString specText(const CVor_AmoutSteel& s)
{
    return Steel_SpecToTableString(s.m_grade, s.m_dn, s.m_steelType);
}

// The style is a separate argument because the framed block passes it negated, while the short
// block passes it as it is.
CString connectAll(const CVor_AmoutConnect& c, int style)
{
    return armix_getConnectStringAll(style, int(c.m_dn), c.m_siKou, int(c.m_dnOrther), c.m_siKouOrther);
}

CString connectAll2(const CVor_AmoutConnect& c)
{
    return armix_getConnectStringAll2(c.m_style, int(c.m_dn), c.m_siKou, int(c.m_dnOrther), c.m_siKouOrther);
}

// A text row with the cells given by column.
CVor_SetupTableLine* textRow(std::initializer_list<std::pair<int, CString>> cells)
{
    // The row is allocated here and belongs to the caller, which hands it on to the table.
    auto* l = new CVor_SetupTableLine(VOR_LINE_TEXT);
    l->setNull(0);
    for (const auto& c : cells)
        l->SetText(c.first, c.second);
    return l;
}

// A row marked null, which countedBars passes over when the totals are taken again.
CVor_SetupTableLine* blankRow()
{
    auto* l = new CVor_SetupTableLine;
    l->setNull(1);
    return l;
}

CString repeat(const char* piece, int n)
{
    CString s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

} // namespace

// One bar line to be counted, with the member count that multiplies it and the name of the element
// it stands under. The line still belongs to the table.
struct CVor_SetupTable::Counted
{
    CVor_SetupTableLine* line;
    int members;
    CString group;
};


// ---- one bar ----

void CVor_SetupTable::singleSteelAmount(CVor_Steel* bar, int n, double& length, int& ends, int& mids)
{
    // The outputs stay untouched here, so the caller must set them beforehand; accumulate starts
    // them at 0.
    if (!bar)
        return;
    // The units are read by column number below, so a shorter template is refused before any
    // access.
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar list template with fewer columns");
    // mf takes a length from the shape column's unit to metres, and lf takes millimetres to that
    // unit. Dividing a length by lf therefore gives millimetres, the unit handed to autoCalNum.
    const double mf = transUnit(m_units[VOR_COL_SHAPE], 2);
    const double lf = transUnit(0, m_units[VOR_COL_SHAPE]);
    // Record 109 and steel groups take a short way: their connections are not read, mids equals
    // ends, and the function returns before any stored splice count is changed.
    const bool group = bar->getRecordId().mainId == 109 || bar->isSteelGroup();
    const int c = bar->getNum();
    CVor_MidConnect* first = group ? nullptr : bar->getFirstMidConnect();
    const bool apply = first && first->m_state && m_rules.m_autoMidConnect;
    const bool coupler = first && m_rules.m_reverseSleeve && isCouplerStyle(first->m_style);
    int splices = 0, reverse = 0;

    if (bar->isMultiVal()) {
        // A bar whose length runs from s to e over G groups counts with the mean length. From 2000
        // to 3000 mm with 5 groups, 2 bars and 3 members, ends is 30 and the length 2500 * 30 mm =
        // 75 m.
        const double s = bar->getLength(0, lf);
        const double e = bar->getLength(1, lf);
        const int G = std::min(bar->getMultiGroup(), kMaxGroups);
        ends = G * c * n;
        length = (s + e) / 2 * G * c * n * mf;
        if (group) {
            mids = ends;
            return;
        }
        if (apply) {
            // The G lengths have G - 1 steps between them; a single group gets step 0, which
            // avoids a division by zero.
            const double step = G >= 2 ? std::fabs(e - s) / (G - 1) : 0;
            // Takes one splice off a coupler bar that has at least two and notes it in reverse, so
            // a count of 3 becomes 2 and 1. It changes reverse, so it must run once per length.
            auto lowered = [&](int k) {
                if (k >= 2 && coupler) {
                    ++reverse;
                    return k - 1;
                }
                return k;
            };
            const int a = first->autoCalNum(int(s / lf));
            const int b = first->autoCalNum(int(e / lf));
            // With the same count at both ends, that count is used for every group and no loop is
            // needed: 3 splices, 5 groups and a coupler give 10 splices and 5 reverse ones.
            if (a == b) {
                if (b >= 2 && coupler) {
                    splices = (b - 1) * G;
                    reverse = G;
                } else {
                    splices = b * G;
                }
            } else {
                int sum = 0;
                // Covers the lengths between the two ends, starting from the shorter one; with 5
                // groups that is i = 1 to 3. The counts for the ends themselves, a and b, are
                // added after the loop.
                for (int i = 1; i <= G - 2; ++i)
                    sum += lowered(first->autoCalNum(int((i * step + std::min(s, e)) / lf)));
                splices = sum + lowered(a) + lowered(b);
            }
            // The splice count already sums over the groups, so G is left out here. Without apply,
            // mids keeps the caller's value.
            mids = c * n;
        }
    } else {
        const double L = bar->isAutoLength() ? double(bar->getLength(0, lf)) : double(bar->typedLength());
        const int mm = int(L / lf);
        // A bar no longer than m_dingChi needs no splice and keeps the count at 0.
        if (!group && apply && first->m_dingChi < mm) {
            splices = first->autoCalNum(mm);
            if (isCouplerStyle(first->m_style) && splices >= 2 && m_rules.m_reverseSleeve) {
                --splices;
                reverse = 1;
            }
        }
        length = c * L * n * mf;
        ends = mids = c * n;
        if (group)
            return;
    }

    // The stored counts follow, so the drawn table and the file agree with the totals.
    auto dropAfterFirst = [bar] {
        for (int i = bar->m_midConnects.GetSize() - 1; i >= 1; --i) {
            delete bar->m_midConnects[i];
            bar->m_midConnects.RemoveAt(i);
        }
    };
    if (apply) {
        // A count the user typed stays as typed.
        if (first->m_autoCal)
            first->m_numString = fmtInt("%d", splices);
        // Without a reverse splice one connection is enough, and further ones from an earlier run
        // are deleted.
        if (reverse < 1) {
            dropAfterFirst();
        } else {
            // The first connection is fetched again once the second has been asked for. The second
            // count follows the first one's m_autoCal, so a typed first count leaves both strings
            // as they are.
            CVor_MidConnect* second = bar->getSecendMidConnect();
            first = bar->getFirstMidConnect();
            second->m_siKou = 0;
            if (first->m_autoCal)
                second->m_numString = fmtInt("%d", reverse);
        }
    } else {
        // With automatic splicing not in force, a calculated count goes back to 0 instead of
        // keeping its old value.
        if (first->m_autoCal)
            first->m_numString = "0";
        dropAfterFirst();
    }
}

// ---- the walk ----

std::vector<CVor_SetupTable::Counted> CVor_SetupTable::countedBars(const std::vector<CVor_TableBaseLine*>& lines,
                                                                   bool pageStart)
{
    std::vector<Counted> out;
    // Bars above the first element line count with the default number of members. For a page the
    // number starts at 0, meaning not known yet, and is looked up at the first bar.
    int members = pageStart ? 0 : m_defaultEleNum;
    // Group name for bars that stand under no element line; the framed block looks for this text
    // to move the group to its end.
    CString group("其它");
    for (CVor_TableBaseLine* base : lines) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isNull())
            continue;
        if (l->isElementLine()) {
            members = l->getEleNum();
            group = l->getElement();
            continue;
        }
        if (!l->isSteelLine() || !l->steel().isProcess())
            continue;
        // A page can start in the middle of an element, whose line is then on an earlier page. The
        // search goes upwards from the bar through the whole table and settles for the default
        // number when it finds none. The group name is not looked up; the page summary makes no
        // use of it.
        if (pageStart && members < 1) {
            members = m_defaultEleNum;
            for (int i = indexOfLine(l) - 1; i >= 0; --i)
                if (lineAt(i)->isElementLine()) {
                    members = lineAt(i)->getEleNum();
                    break;
                }
        }
        out.push_back(Counted{l, members, group});
    }
    return out;
}

void CVor_SetupTable::accumulate(std::vector<CVor_AmoutGroup>& groups, std::vector<CVor_AmoutSteel>& steels,
                                 std::vector<CVor_AmoutConnect>& connects,
                                 const std::vector<CVor_TableBaseLine*>& lines, bool pageStart)
{
    // Each bar goes into the totals of its group and into those of the whole list in one pass.
    // singleSteelAmount has to come first: it yields the length and the counts, and rewrites the
    // bar's stored splice counts before the middle connections are added. Taking totals therefore
    // also changes the bars.
    for (const Counted& c : countedBars(lines, pageStart)) {
        CVor_Steel* bar = &c.line->steel();
        double length = 0;
        int ends = 0, mids = 0;
        singleSteelAmount(bar, c.members, length, ends, mids);
        addAmoutGroupSteel(bar, length, c.group, groups);
        addAmoutSteel(bar, length, steels);
        addAmoutGroupConnect(bar, ends, c.group, groups);
        CVor_AmoutGroup::addEndConnect(bar, ends, connects);
        addAmoutGroupMidConnect(bar, mids, c.group, groups);
        CVor_AmoutGroup::addMidConnect(bar, mids, connects);
    }
}

// ---- the framed block ----

void CVor_SetupTable::Amount(CVor_totalSteelType& opts)
{
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar list template with fewer columns");
    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutSteel> steels;
    std::vector<CVor_AmoutConnect> connects;
    accumulate(groups, steels, connects, m_lines, false);
    // Weights are calculated in kilograms, unit 4, and converted to the unit of the weight column.
    const double toWeightUnit = transUnit(4, m_units[VOR_COL_TOTALWEIGHT]);

    // The rows are gathered here first and go into the table in one insertion, after the totals
    // have been taken.
    std::vector<CVor_TableBaseLine*> rows;
    // Takes its list by value, so sorting does not disturb the caller's order. Connections with no
    // count, and those of styles 0 and 1, get no row.
    auto connectRows = [&](std::vector<CVor_AmoutConnect> list) {
        Vor_SortAmoutConnects(list);
        for (const CVor_AmoutConnect& c : list) {
            if (c.m_num == 0 || c.m_style == 0 || c.m_style == 1)
                continue;
            rows.push_back(textRow({{VOR_COL_SPEC, armix_getConnectString(c.m_style)},
                                    {VOR_COL_SHAPE, connectAll(c, -c.m_style)},
                                    {VOR_COL_PERMEMBER, fmtInt("%d个", c.m_num)}}));
        }
    };
    // Place 0 puts the block at the end of the table, so the blank row separates it from the lines
    // above. With place 1 the block stands at the top and the blank row follows it instead.
    if (opts.place == 0)
        rows.push_back(blankRow());
    const CString dashes = repeat("─", 24);
    rows.push_back(textRow({{VOR_COL_NUMBER, "┌" + dashes + "┤<汇总开始>├" + dashes + "┐"}}));
    if (opts.perElement && !groups.empty()) {
        // Moves the group of bars without an element from the front to the end, keeping the order
        // of the others: 其它, A, B becomes A, B, 其它.
        if (groups.front().m_name == "其它")
            std::rotate(groups.begin(), groups.begin() + 1, groups.end());
        for (CVor_AmoutGroup& g : groups) {
            rows.push_back(textRow({{VOR_COL_NUMBER, g.m_name}}));
            Vor_SortAmoutSteels(g.m_steels);
            int k = 0;
            for (const CVor_AmoutSteel& s : g.m_steels) {
                auto* row = textRow({{VOR_COL_NUMBER, fmtInt("%d", ++k)}, {VOR_COL_SPEC, specText(s)}});
                if (opts.sumLength)
                    row->SetText(VOR_COL_TOTALLEN, fmt("%.2f", s.m_amount));
                if (opts.sumWeight)
                    row->SetText(VOR_COL_TOTALWEIGHT,
                                 fmt("%.3f", Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount * toWeightUnit));
                rows.push_back(row);
            }
            if (opts.sumConnect)
                connectRows(g.m_connects);
        }
    }
    if (opts.wholeTable) {
        rows.push_back(blankRow());
        rows.push_back(textRow({{VOR_COL_NUMBER, "总计"}}));
        double total = 0;
        for (const CVor_AmoutSteel& s : steels) {
            auto* row = textRow({{VOR_COL_SPEC, specText(s)}});
            if (opts.sumLength)
                row->SetText(VOR_COL_TOTALLEN, fmt("%.2f", s.m_amount));
            if (opts.sumWeight) {
                // The amounts are metres whatever unit the length column shows.
                const double w = Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount * toWeightUnit;
                row->SetText(VOR_COL_TOTALWEIGHT, fmt("%.2f", w));
                total += w;
            }
            rows.push_back(row);
        }
        // The total grows only while weights are shown, so this row is left out when sumWeight is
        // off.
        if (total > 0)
            rows.push_back(textRow({{VOR_COL_TOTALLEN, "总重："}, {VOR_COL_TOTALWEIGHT, fmt("%.2f", total)}}));
        if (opts.sumConnect)
            connectRows(connects);
    }
    rows.push_back(textRow({{VOR_COL_NUMBER, "└" + dashes + "┤<汇总结束>├" + dashes + "┘"}}));
    if (opts.place == 1)
        rows.push_back(blankRow());

    // Blank lines at the end are removed before the line count is taken; otherwise a block with
    // place 0 would be inserted behind them.
    clearNullLineOfEnd();
    const int at = opts.place != 0 ? 0 : getLineCount();
    // From here on the table holds the row pointers. The insertion shifts every line from this
    // index on, which is why the same index is passed to linesChanged.
    m_lines.insert(m_lines.begin() + at, rows.begin(), rows.end());
    linesChanged(at);
    setPageTo(m_curPage, 1);
    editDone();
}

// ---- the short block ----

void CVor_SetupTable::Amount()
{
    // Works out lengths by itself instead of going through accumulate, so the stored splice counts
    // stay as they are. Only end connections are counted here, not the middle ones.
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar list template with fewer columns");
    const double lf = transUnit(0, m_units[VOR_COL_SHAPE]);
    const double toMetres = transUnit(m_units[VOR_COL_SHAPE], 2);
    std::vector<CVor_AmoutSteel> steels;
    std::vector<CVor_AmoutConnect> connects;
    for (const Counted& c : countedBars(m_lines, false)) {
        CVor_Steel& bar = c.line->steel();
        double L;
        int endCount;
        if (bar.isMultiVal()) {
            // The same mean length and the same cap on groups as in singleSteelAmount.
            const int G = std::min(bar.getMultiGroup(), kMaxGroups);
            L = (double(bar.getLength(0, lf)) + double(bar.getLength(1, lf))) / 2 * G * bar.getNum() * c.members *
                toMetres;
            endCount = G * bar.getNum() * c.members;
        } else {
            // Millimetres, whole.
            const double mm = bar.isAutoLength() ? double(bar.getLength(0, 1)) : double(bar.typedLength());
            // The fraction of a millimetre is dropped before multiplying: 2500.7 mm with 4 bars
            // and 2 members gives 2500 * 8 mm = 20 m.
            L = std::trunc(mm) * bar.getNum() * c.members * transUnit(0, 2);
            endCount = bar.getNum() * c.members;
        }
        addAmoutSteel(&bar, L, steels);
        CVor_AmoutGroup::addEndConnect(&bar, endCount, connects);
    }
    Vor_SortAmoutSteels(steels);
    Vor_SortAmoutConnects(connects);
    // Old blank lines at the end go first, so exactly one blank row from here stands before the
    // heading.
    clearNullLineOfEnd();
    addLine(blankRow());
    addLine(textRow({{VOR_COL_NUMBER, "合计"}}));
    for (const CVor_AmoutSteel& s : steels)
        addLine(textRow({{VOR_COL_SPEC, specText(s)},
                         {VOR_COL_TOTALLEN, fmt("%.2f", s.m_amount)},
                         {VOR_COL_TOTALWEIGHT, fmt("%.2f", Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount)}}));
    for (const CVor_AmoutConnect& c : connects)
        addLine(textRow({{VOR_COL_SPEC, connectAll(c, c.m_style) + ", " +
                                            fmtInt(m_language == 1 ? "%d." : "%d个。", c.m_num)}}));
    setPageTo(m_curPage, 1);
    editDone();
}

// ---- the page summary ----

CString CVor_SetupTable::AmountOfCurPage(int width)
{
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar list template with fewer columns");
    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutSteel> steels;
    std::vector<CVor_AmoutConnect> connects;
    // The page's lines are passed with pageStart set, so a bar whose element line is on an earlier
    // page still gets that element's member count.
    accumulate(groups, steels, connects, getlineOfPage(m_curPage, -1), true);
    Vor_SortAmoutSteels(steels);
    Vor_SortAmoutConnects(connects);
    const bool english = m_language == 1;
    const bool weight = m_sumWeight != 0, len = m_sumLength != 0;
    const double toWeightUnit = transUnit(4, m_units[VOR_COL_TOTALWEIGHT]);

    CString result;
    CString line;
    if (weight && len)
        line = english ? "Weight(Length):" : "重(长):";
    else if (weight)
        line = english ? "Weight:" : "重量:";
    else if (len)
        line = english ? "Weight(Length):" : "长度:";
    // Adds a piece to the current line, or starts a new line when the two together would exceed
    // width. With width 20, a line of 15 and a piece of 8, the break comes before the piece.
    // Pieces are not split, so one longer than width still goes out whole. A width of 0 or less
    // turns wrapping off.
    auto put = [&](const CString& piece) {
        if (width > 0 && !line.IsEmpty() && line.GetLength() + piece.GetLength() > width) {
            result += line + "\n";
            line = piece;
        } else {
            line += piece;
        }
    };
    if (weight || len) {
        double totalW = 0, totalL = 0;
        for (const CVor_AmoutSteel& s : steels) {
            const double w = Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount * toWeightUnit;
            // The totals add the unrounded values, so they can differ from the sum of the printed
            // ones: three weights of 1.004 print as 1.00 each, with a total of 3.01.
            totalW += w;
            totalL += s.m_amount;
            CString piece;
            if (weight && len)
                piece.Format("{%s：%s(%s)} ", specText(s).GetString(), fmt("%.2f", w).GetString(),
                             fmt("%.2f", s.m_amount).GetString());
            else
                piece.Format("{%s：%s} ", specText(s).GetString(),
                             fmt("%.2f", weight ? w : s.m_amount).GetString());
            put(piece);
        }
        const char* total = english ? "Total" : "总计";
        CString piece;
        if (weight && len)
            piece.Format("{%s：%.2f(%.2f) } ", total, totalW, totalL);
        else
            piece.Format("{%s：%.2f } ", total, weight ? totalW : totalL);
        put(piece);
    }
    if (m_sumConnect) {
        const CString label = english ? "Connect Style：" : "连接方式：";
        // With two summary rows the connections start on a line of their own, unless nothing has
        // been written yet. Otherwise they continue the current line and wrap like the other
        // pieces.
        if (m_pageSummaryRows == 2 && !(result.IsEmpty() && line.IsEmpty())) {
            result += line + "\n";
            line = label;
        } else {
            put(label);
        }
        for (const CVor_AmoutConnect& c : connects) {
            if (c.m_num < 1)
                continue;
            put("{" + connectAll2(c) + ", " + fmtInt(m_language == 0 ? "%d个} " : "%d} ", c.m_num));
        }
    }
    // The last line has not been moved into result yet, so it is joined on here, without a line
    // break after it.
    return result + line;
}

// ---- the cover lists ----

void CVor_SetupTable::AmountToString(CStringArray& weights, CStringArray& connects)
{
    // Entries are added to both arrays without clearing them, so a caller that wants just this
    // list must pass them empty.
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar list template with fewer columns");
    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutSteel> steels;
    std::vector<CVor_AmoutConnect> joints;
    accumulate(groups, steels, joints, m_lines, false);
    Vor_SortAmoutSteels(steels);
    Vor_SortAmoutConnects(joints);
    const int unit = m_units[VOR_COL_TOTALWEIGHT];
    // The suffix follows the unit of the weight column, the same unit the weights are converted to
    // below.
    const char* suffix = unit == 5 ? " t" : unit == 3 ? " g" : " kg";
    const double toWeightUnit = transUnit(4, unit);
    double total = 0;
    for (const CVor_AmoutSteel& s : steels) {
        CString spec = specText(s);
        if (spec.GetLength() < 5)
            spec += "  ";
        double w = s.m_amount * Steel_UnitWeight(s.m_grade, s.m_dn) * toWeightUnit;
        // At most one loss surcharge applies to a size. With m_coilMaxDN 10 and a bar loss of 3
        // percent, size 12 weighing 100 becomes 103, while size 10 falls to the coil branch. The
        // 0.5 there lets a size equal to the limit pass despite inexact floating point values.
        if (m_rules.m_lossBar && s.m_dn > m_rules.m_coilMaxDN)
            w *= 1 + m_rules.m_lossBarPercent * 0.01;
        else if (m_rules.m_lossCoil && s.m_dn <= m_rules.m_coilMaxDN + 0.5f)
            w *= 1 + m_rules.m_lossCoilPercent * 0.01;
        CString entry;
        entry.Format("%s: %.2f", spec.GetString(), w);
        weights.Add(entry + suffix);
        // The total includes the surcharges and adds weights before rounding.
        total += w;
    }
    CString sum;
    sum.Format(m_language == 1 ? "Total Weight: %.2f" : "总重量: %.2f", total);
    weights.Add(sum + suffix);
    // Connections whose count came out as 0 are left out of the cover list.
    for (const CVor_AmoutConnect& c : joints)
        if (c.m_num > 0)
            connects.Add(connectAll2(c) + ", " + fmtInt("%d个", c.m_num));
}
