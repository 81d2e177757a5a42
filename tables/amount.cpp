/*
 * Tallies steel weight and joint counts into record lists, either one list for a whole table or
 * lists held by named groups. The overloads taking a CVor_Armix read its values and hand them to
 * the overloads on plain values, which add to a record with the same key or append a new one. The
 * group functions find or create the group first, then run the same list code on its members. New
 * records go to the end, so sorting is a separate step on the finished list.
 */
#include "amount.h"

#include "armix.h"
#include "hook.h"

#include <algorithm>
#include <climits>

namespace {
// Returns the group of that name, appending an empty one when none matches. The reference points
// into the vector and dies when the vector next grows, so callers use it at once.
CVor_AmoutGroup& findGroup(const CString& name, std::vector<CVor_AmoutGroup>& groups)
{
    for (CVor_AmoutGroup& g : groups)
        if (g.m_name == name)
            return g;
    groups.emplace_back(name);
    return groups.back();
}

// Joint counts stay in the int range whatever counts a file holds.
int saturated(long long v)
{
    // Sums are formed in long long and clamped here, because int overflow would be undefined:
    // INT_MAX plus 10 stays INT_MAX.
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v));
}

bool takesPart(const CVor_Connect& end)
{
    return end.m_state != 0 && end.m_style > 0;
}

// Only these two styles are keyed by threads and far diameter; the others are told apart by style
// and bar diameter alone.
bool isCoupler(int style)
{
    return style == 7 || style == 8;
}

// Whether the record counts the joint of this end.
bool matches(const CVor_AmoutConnect& rec, const CVor_AmoutBar& bar, const CVor_Connect& end, bool rightEnd)
{
    if (rec.m_style != end.m_style)
        return false;
    if (!isCoupler(end.m_style))
        return bar.dn == rec.m_dn;
    const bool same = end.m_siKou == rec.m_siKou && end.m_siKouOrther == rec.m_siKouOrther &&
                      end.m_dnOrther == rec.m_dnOrther && bar.dn == rec.m_dn;
    if (same)
        return true;
    // The same coupler seen from its other side has threads and diameters swapped: a record 25 to
    // 20 with threads 1 and 0 also takes the left end of a 20 bar with threads 0 and 1 and far
    // diameter 25.
    bool reversed = end.m_siKou == rec.m_siKouOrther && end.m_siKouOrther == rec.m_siKou &&
                    end.m_dnOrther == rec.m_dn && bar.dn == rec.m_dnOrther;
    // For a right end the swapped match holds only where both diameters are equal, so the 25 to 20
    // record is not matched from its 20 side.
    if (rightEnd)
        reversed = reversed && bar.dn == rec.m_dn;
    return reversed;
}

CVor_AmoutConnect recordOf(const CVor_AmoutBar& bar, const CVor_Connect& end, int count)
{
    CVor_AmoutConnect rec;
    rec.m_dn = bar.dn;
    rec.m_style = end.m_style;
    rec.m_num = count;
    if (isCoupler(end.m_style)) {
        rec.m_siKou = end.m_siKou;
        rec.m_siKouOrther = end.m_siKouOrther;
        rec.m_dnOrther = end.m_dnOrther;
    } else {
        rec.m_siKou = 1;
        rec.m_siKouOrther = 1;
        rec.m_dnOrther = bar.dn;
    }
    return rec;
}
} // namespace

void addAmoutSteel(const CVor_AmoutBar& bar, double amount, std::vector<CVor_AmoutSteel>& list)
{
    for (CVor_AmoutSteel& rec : list)
        if (rec.m_grade == bar.grade && rec.m_dn == bar.dn && rec.m_steelType == bar.steelType) {
            rec.m_amount += amount;
            return;
        }
    CVor_AmoutSteel rec;
    rec.m_grade = bar.grade;
    rec.m_dn = bar.dn;
    rec.m_steelType = bar.steelType;
    rec.m_amount = amount;
    list.push_back(rec);
}

void CVor_AmoutGroup::addEndConnect(const CVor_AmoutBar& bar, const CVor_Connect& left, const CVor_Connect& right,
                                    int count, std::vector<CVor_AmoutConnect>& list)
{
    if (count <= 0)
        return;
    bool leftDone = !takesPart(left);
    bool rightDone = !takesPart(right);
    // One pass serves both ends, and each is counted in the first record that matches it. Both may
    // land in the same record: with count 10 and equal ends, m_num goes from 5 to 25.
    for (CVor_AmoutConnect& rec : list) {
        if (leftDone && rightDone)
            break;
        if (!leftDone && matches(rec, bar, left, false)) {
            rec.m_num = saturated((long long)rec.m_num + count);
            leftDone = true;
        }
        if (!rightDone && matches(rec, bar, right, true)) {
            rec.m_num = saturated((long long)rec.m_num + count);
            rightDone = true;
        }
    }
    if (!leftDone) {
        CVor_AmoutConnect rec = recordOf(bar, left, count);
        // The right end was searched before the left end's record existed, so a like right end
        // must be joined here or the joint would be listed twice. Threads may be equal or
        // mirrored; with count 10 the record starts at 20.
        if (!rightDone && right.m_style == left.m_style && right.m_dnOrther == left.m_dnOrther &&
            ((right.m_siKou == left.m_siKou && right.m_siKouOrther == left.m_siKouOrther) ||
             (right.m_siKou == left.m_siKouOrther && right.m_siKouOrther == left.m_siKou))) {
            rec.m_num = saturated(2LL * count);
            rightDone = true;
        }
        list.push_back(rec);
    }
    if (!rightDone)
        list.push_back(recordOf(bar, right, count));
}

void CVor_AmoutGroup::addMidConnect(const CVor_AmoutBar& bar, const std::vector<CVor_MidConnect>& splices, int count,
                                    std::vector<CVor_AmoutConnect>& list)
{
    if (count < 1)
        return;
    for (const CVor_MidConnect& sp : splices) {
        if (sp.m_state == 0)
            continue;
        // A splice entry with m_num 3 on a bar counted 10 times adds 30 joints.
        const int k = saturated((long long)count * sp.m_num);
        bool found = false;
        for (CVor_AmoutConnect& rec : list) {
            if (rec.m_style != sp.m_style || bar.dn != rec.m_dn)
                continue;
            // Both sides of a splice have the bar's own diameter, so a coupler record must carry
            // it twice. A nonzero m_siKou asks for a record with equal threads, zero for one with
            // differing threads.
            if (isCoupler(sp.m_style)) {
                if (bar.dn != rec.m_dnOrther)
                    continue;
                const bool equalThreads = rec.m_siKou == rec.m_siKouOrther;
                if ((sp.m_siKou != 0) != equalThreads)
                    continue;
            }
            rec.m_num = saturated((long long)rec.m_num + k);
            found = true;
            break;
        }
        if (!found && sp.m_style > 0) {
            CVor_AmoutConnect rec;
            rec.m_dn = bar.dn;
            rec.m_style = sp.m_style;
            rec.m_num = k;
            // The far thread is stored as 1, so a coupler splice with m_siKou 1 becomes 1 and 1,
            // and one with 0 becomes 0 and 1. The search above tests for exactly this pattern, so
            // the next like splice finds the record.
            rec.m_siKou = sp.m_style > 6 ? sp.m_siKou : 1;
            rec.m_siKouOrther = 1;
            rec.m_dnOrther = bar.dn;
            list.push_back(rec);
        }
    }
}

void addAmoutGroupSteel(const CVor_AmoutBar& bar, double amount, const CString& group,
                        std::vector<CVor_AmoutGroup>& groups)
{
    addAmoutSteel(bar, amount, findGroup(group, groups).m_steels);
}

void addAmoutGroupConnect(const CVor_AmoutBar& bar, const CVor_Connect& left, const CVor_Connect& right, int count,
                          const CString& group, std::vector<CVor_AmoutGroup>& groups)
{
    if (count <= 0)
        return;
    CVor_AmoutGroup::addEndConnect(bar, left, right, count, findGroup(group, groups).m_connects);
}

void addAmoutGroupMidConnect(const CVor_AmoutBar& bar, const std::vector<CVor_MidConnect>& splices, int count,
                             const CString& group, std::vector<CVor_AmoutGroup>& groups)
{
    if (count <= 0)
        return;
    CVor_AmoutGroup::addMidConnect(bar, splices, count, findGroup(group, groups).m_connects);
}

// ---- bars ----

CVor_AmoutBar Vor_AmoutBarOf(const CVor_Armix* bar)
{
    CVor_AmoutBar b;
    if (bar) {
        b.grade = bar->getGrade();
        b.dn = bar->getDN();
        b.steelType = bar->getSteelType();
    }
    return b;
}

namespace {
std::vector<CVor_MidConnect> splicesOf(CVor_Armix* bar)
{
    // The recomputation must come first, since the copies below are taken from the list it
    // updates.
    bar->calMidConnectNum();
    std::vector<CVor_MidConnect> out;
    for (int i = 0; i < bar->m_midConnects.GetSize(); ++i)
        if (const CVor_MidConnect* m = bar->m_midConnects[i])
            out.push_back(*m);
    return out;
}
} // namespace

void CVor_AmoutGroup::addEndConnect(CVor_Armix* bar, int count, std::vector<CVor_AmoutConnect>& list)
{
    if (bar)
        addEndConnect(Vor_AmoutBarOf(bar), bar->m_lConnect, bar->m_rConnect, count, list);
}

void CVor_AmoutGroup::addMidConnect(CVor_Armix* bar, int count, std::vector<CVor_AmoutConnect>& list)
{
    // The count is tested before splicesOf, so a call that adds nothing does not recompute the
    // bar's splices.
    if (bar && count >= 1)
        addMidConnect(Vor_AmoutBarOf(bar), splicesOf(bar), count, list);
}

void addAmoutSteel(CVor_Armix* bar, double amount, std::vector<CVor_AmoutSteel>& list)
{
    if (bar)
        addAmoutSteel(Vor_AmoutBarOf(bar), amount, list);
}

void addAmoutGroupSteel(CVor_Armix* bar, double amount, const CString& group, std::vector<CVor_AmoutGroup>& groups)
{
    if (bar)
        addAmoutGroupSteel(Vor_AmoutBarOf(bar), amount, group, groups);
}

void addAmoutGroupConnect(CVor_Armix* bar, int count, const CString& group, std::vector<CVor_AmoutGroup>& groups)
{
    if (bar)
        addAmoutGroupConnect(Vor_AmoutBarOf(bar), bar->m_lConnect, bar->m_rConnect, count, group, groups);
}

void addAmoutGroupMidConnect(CVor_Armix* bar, int count, const CString& group, std::vector<CVor_AmoutGroup>& groups)
{
    if (bar && count > 0)
        addAmoutGroupMidConnect(Vor_AmoutBarOf(bar), splicesOf(bar), count, group, groups);
}

void Vor_SortAmoutSteels(std::vector<CVor_AmoutSteel>& list, bool descending)
{
    std::stable_sort(list.begin(), list.end(), [](const CVor_AmoutSteel& a, const CVor_AmoutSteel& b) {
        if (a.m_dn != b.m_dn)
            return a.m_dn < b.m_dn;
        if (a.m_grade != b.m_grade)
            return a.m_grade < b.m_grade;
        return a.m_steelType < b.m_steelType;
    });
    if (descending)
        std::reverse(list.begin(), list.end());
}

void Vor_SortAmoutConnects(std::vector<CVor_AmoutConnect>& list, bool descending)
{
    std::stable_sort(list.begin(), list.end(), [](const CVor_AmoutConnect& a, const CVor_AmoutConnect& b) {
        if (a.m_style != b.m_style)
            return a.m_style < b.m_style;
        return a.m_dn < b.m_dn;
    });
    // Couplers that differ only in threads or far diameter tie in this order: ascending keeps them
    // as listed, descending turns them round.
    if (descending)
        std::reverse(list.begin(), list.end());
}
