#include "optimize.h"

#include "jobstop.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <new>

CVor_OptimizeUnit::CVor_OptimizeUnit(int length, int count) : m_count(count), m_length(length) {}

CVor_OptimizeUnit::CVor_OptimizeUnit(int length, int count, int bent, int id)
    : m_id(id), m_count(count), m_length(length), m_bent(bent)
{
}

CVor_SteelYuanCai::CVor_SteelYuanCai(int length, int count) : m_length(length), m_count(count) {}

void CVor_OptimizeUnitlib::addUnit(int length, int count, int bent, int id)
{
    m_units.emplace_back(length, count, bent, id);
}

void CVor_OptimizeUnitlib::clearUnit()
{
    m_diameter = 0.0f;
    m_type = 0;
    m_grade = 0;
    m_units.clear();
}

namespace {

int clampInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

CVor_OptimizeUnit* findKind(std::list<CVor_OptimizeUnit>& list, int id, int length)
{
    for (CVor_OptimizeUnit& u : list)
        if (u.m_id == id && u.m_length == length)
            return &u;
    return nullptr;
}

} // namespace

int CVor_OptimizeCombine::getlistXLlen()
{
    long long sum = 0;
    for (const CVor_OptimizeUnit& u : m_units)
        sum += (long long)u.m_length * u.m_count;
    m_usedLength = clampInt(sum);
    return m_usedLength;
}

int CVor_OptimizeCombine::getlistSLlen()
{
    return clampInt((long long)m_stock.m_length - getlistXLlen());
}

int CVor_OptimizeCombine::addUnit(CVor_OptimizeUnit piece)
{
    if (piece.m_length > getlistSLlen())
        return 0;
    if (CVor_OptimizeUnit* same = findKind(m_units, piece.m_id, piece.m_length))
        same->AddOne();
    else
        m_units.push_back(piece);
    return 1;
}

void CVor_OptimizeCombine::collectNum(std::list<CVor_OptimizeUnit>& demand) const
{
    for (const CVor_OptimizeUnit& u : m_units)
        if (CVor_OptimizeUnit* d = findKind(demand, u.m_id, u.m_length))
            d->m_count = clampInt((long long)d->m_count - (long long)u.m_count * m_multiplier);
}

void CVor_OptimizeCombine::releaseNum(std::list<CVor_OptimizeUnit>& demand) const
{
    for (const CVor_OptimizeUnit& u : m_units)
        if (CVor_OptimizeUnit* d = findKind(demand, u.m_id, u.m_length))
            d->m_count = clampInt((long long)d->m_count + (long long)u.m_count * m_multiplier);
}

int CVor_OptimizeCombine::getMaxNum(std::list<CVor_OptimizeUnit> demand) const
{
    bool any = false;
    int most = 0;
    for (const CVor_OptimizeUnit& u : m_units) {
        const CVor_OptimizeUnit* d = findKind(demand, u.m_id, u.m_length);
        if (!d)
            continue;
        // A piece kind counted 0 (or less) in the pattern allows nothing to be cut.
        const int n = u.m_count > 0 ? d->m_count / u.m_count : 0;
        if (!any || n < most)
            most = n;
        any = true;
    }
    if (!any)
        return 0;
    if (m_stock.m_count >= 0 && m_stock.m_count < most)
        most = m_stock.m_count;
    return most;
}

CString CVor_OptimizeCombine::getZhuheStr() const
{
    CString text;
    if (m_units.empty())
        return text;
    bool first = true;
    for (const CVor_OptimizeUnit& u : m_units) {
        if (!first)
            text += " ，";
        first = false;
        text.AppendFormat(u.m_bent ? "√%g×%d" : "%g×%d", u.m_length / 1000.0, u.m_count);
    }
    text += "\n─────────\n";
    first = true;
    for (const CVor_OptimizeUnit& u : m_units) {
        if (!first)
            text += " ，";
        first = false;
        text.AppendFormat("(%d)", u.m_id);
    }
    return text;
}

void CVor_OptimizeCombine::getZhuheStrArray(CStringArray& out) const
{
    for (const CVor_OptimizeUnit& u : m_units) {
        CString item;
        item.Format("%1g×%d", u.m_length / 1000.0, u.m_count);
        item += "\n";
        item.AppendFormat(u.m_bent ? "(%d√)" : "(%d)", u.m_id);
        out.Add(item);
    }
}

// ---------------------------------------------------------------------------------------------
// The pattern search

namespace {

OptimizeSteelLimits g_limits = {100000, 1000, 500, 5000};

struct SearchBudget
{
    long nodesLeft;
    int maxDepth;
    std::chrono::steady_clock::time_point deadline;
    bool stop = false;

    // Called once per search step: false once a bound is reached, and from then on.
    bool step()
    {
        if (stop)
            return false;
        if (--nodesLeft < 0)
            stop = true;
        else if ((nodesLeft & 255) == 0 && std::chrono::steady_clock::now() >= deadline)
            stop = true;
        return !stop;
    }
};

// Depth first: every piece kind with demand left that still fits is added to the partial pattern
// in turn; a pattern using strictly more of the stock bar than the best so far becomes the best.
// The demand counts a deeper level takes from `demand` stay taken.
void searchCombine(int stockLength, std::list<CVor_OptimizeUnit>& demand, CVor_OptimizeCombine& partial,
                   CVor_OptimizeCombine& best, SearchBudget& budget, int depth)
{
    if (!budget.step() || depth > budget.maxDepth)
        return;
    try {
        const long long partialUsed = partial.getlistXLlen();
        for (CVor_OptimizeUnit& r : demand) {
            if (budget.stop)
                return;
            // A piece of no length uses nothing of the stock bar and would be added for ever.
            if (r.m_count <= 0 || r.m_length <= 0)
                continue;
            if ((long long)stockLength < (long long)r.m_length + partialUsed)
                continue;
            CVor_OptimizeCombine c(partial);
            c.addUnit(CVor_OptimizeUnit(r.m_length, 1, r.m_bent, r.m_id));
            if (stockLength - c.getlistXLlen() < stockLength - best.getlistXLlen()) {
                std::list<CVor_OptimizeUnit> d2(demand);
                best.releaseNum(d2);
                best.set(c);
                best.collectNum(d2);
                // Nothing can use more than the whole bar: the best stands.
                if (best.m_usedLength >= stockLength)
                    budget.stop = true;
                searchCombine(stockLength, d2, c, best, budget, depth + 1);
            }
            if (CVor_OptimizeUnit* same = findKind(demand, r.m_id, r.m_length))
                --same->m_count;
            searchCombine(stockLength, demand, c, best, budget, depth + 1);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory ends this level; the best pattern found so far stands.
    }
}

} // namespace

OptimizeSteelLimits Steel_OptimizeLimits()
{
    return g_limits;
}

void Steel_SetOptimizeLimits(const OptimizeSteelLimits& limits)
{
    g_limits = limits;
}

void OptimizeSteel(std::list<CVor_OptimizeUnit>& demand, std::list<CVor_SteelYuanCai>& stock,
                   std::list<CVor_OptimizeCombine>& patterns)
{
    const auto callDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_limits.callMilliseconds);
    stock.sort();
    while (!demand.empty() && !stock.empty()) {
        Vor_CheckJobStop();
        CVor_OptimizeUnit& u = demand.front();
        if (u.m_count <= 0) {
            demand.pop_front();
            continue;
        }
        CVor_SteelYuanCai& s = stock.front();
        if (s.m_count == 0) {
            stock.pop_front();
            continue;
        }
        CVor_OptimizeCombine partial;
        partial.m_stock = s;
        CVor_OptimizeCombine best(partial);
        std::list<CVor_OptimizeUnit> work(demand);
        // Once the whole call has run out of time, each further search gets just enough steps
        // to fill one bar along its first path.
        const auto now = std::chrono::steady_clock::now();
        const long nodes = now < callDeadline ? g_limits.nodes : std::min<long>(g_limits.nodes, 2L * g_limits.depth + 2);
        SearchBudget budget{nodes, g_limits.depth, now + std::chrono::milliseconds(g_limits.milliseconds)};
        searchCombine(s.m_length, work, partial, best, budget, 0);

        const int k = best.m_units.empty() ? 0 : best.getMaxNum(demand);
        if (k <= 0) {
            // No piece fits, or the best pattern cannot be cut even once from what is left of
            // the demand: this stock kind is done with, otherwise the loop would never end.
            stock.pop_front();
            continue;
        }
        best.m_multiplier = k;
        best.collectNum(demand);
        if (s.m_length > 0 && s.m_count >= 0)
            s.m_count -= k;
        patterns.push_back(best);
    }
}
