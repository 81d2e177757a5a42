// The processing sheet built from the detailed list.
#include "processtable.h"

#include "bartext.h"
#include "modelrecord.h"
#include "steelgrade.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// The sheet's bar lines by grade, diameter, kind and cut length in 0.1 mm slots, so that a bar is
// tried only against the lines that can be the same bar (those agree in the first three and differ
// in length by 0.1 mm at most, that is by one slot at most).
class JoinIndex
{
public:
    using Key = std::tuple<int, float, int, long long>;

    // The slot is the length in tenths of a millimetre, rounded down: 1234.56 gives 12345. A
    // length that is not finite gets slot 0, because converting it to an integer is undefined.
    // slotOffset moves the slot alone, so join can look at its neighbours.
    static Key keyOf(CVor_ProcessSteel& bar, long long slotOffset = 0)
    {
        const float computed = bar.calculateLength(0, 1);
        const float len = bar.isAutoLength() ? computed : bar.typedLength();
        const long long slot = std::isfinite(len) ? (long long)std::floor(double(len) * 10.0) : 0;
        return Key(bar.getGrade(), bar.getDN(), bar.getSteelType(), slot + slotOffset);
    }

    // Merges the bar into the first line (in sheet order) it is the same bar as; false when none.
    bool join(CVor_ProcessListTable& sheet, CVor_ProcessSteel& bar)
    {
        // Lengths within 0.1 mm can fall on either side of a slot edge, such as 1000.05 in slot
        // 10000 and 1000.12 in slot 10001, so the slots below and above are searched too.
        std::vector<int> candidates;
        for (long long d = -1; d <= 1; ++d) {
            auto it = m_lines.find(keyOf(bar, d));
            if (it != m_lines.end())
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        }
        // The indexes were gathered slot by slot; sorting puts them back in sheet order, so the
        // earliest matching row takes the bar.
        std::sort(candidates.begin(), candidates.end());
        for (int i : candidates) {
            auto* line = static_cast<CVor_ProcessTableListLine*>(sheet.getLines()[size_t(i)]);
            if (line->getProcessSteel()->join(bar))
                return true;
        }
        return false;
    }

    // Must directly follow the sheet's Add, because it indexes the last line. The indexes hold
    // only while lines keep their places, so sorting has to wait until joining is done.
    void add(CVor_ProcessListTable& sheet)
    {
        const int i = sheet.getLineCount() - 1;
        auto* line = static_cast<CVor_ProcessTableListLine*>(sheet.getLines()[size_t(i)]);
        m_lines[keyOf(*line->getProcessSteel())].push_back(i);
    }

private:
    std::map<Key, std::vector<int>> m_lines;
};

} // namespace

// One pass over the bar lines merges equal bars and collects their metres by group. Row counts and
// sorting follow, and the totals are appended last as text rows, so the sort cannot mix them with
// the bars.
CVor_ProcessListTable* CVor_ProcessTable::toListSheet(CVor_ProcessListTable* sheet)
{
    if (sheet)
        sheet->clearnAllLineOnly();
    else
        sheet = new CVor_ProcessListTable;
    sheet->m_sortOrder = m_sortOrder;
    sheet->m_state = m_state;
    sheet->m_reserved = m_reserved;
    sheet->m_varHead1.set(&m_varHead1);
    sheet->m_varHead2.set(&m_varHead2);
    sheet->m_varHead3.set(&m_varHead3);
    sheet->m_varFootLeft.set(&m_varFootLeft);
    sheet->m_varFootMid.set(&m_varFootMid);
    sheet->m_varFootRight.set(&m_varFootRight);
    if (m_units.GetSize() < 5 || sheet->m_units.GetSize() < 4)
        throw std::invalid_argument("processing list: unit columns");
    sheet->m_units[2] = m_units[3];
    sheet->m_units[3] = m_units[4];

    const int u = m_units[3];
    const double f1 = transUnit(VOR_TUNIT_MM, u);
    const double f2 = transUnit(u, VOR_TUNIT_M);
    CVor_ProcessAmountList stirrups, bent, straight;
    JoinIndex index;
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(l);
        if (line->isNull() || !line->isSteelLine())
            continue;
        // Merging and the blanked remark work on copies, so the detailed list keeps its own bars
        // unchanged.
        CVor_ProcessSteel bar(*line->getProcessSteel());
        if (!index.join(*sheet, bar)) {
            CVor_ProcessSteel copy(bar);
            copy.setRemark(CString());
            sheet->Add(&copy);
            index.add(*sheet);
        }
        if (m_state == 0)
            continue;
        double length;
        // A multi-value bar counts with the mean of its two lengths: 1000 and 2000 mm with a group
        // count of 5 and a number of 2 give 1500 * 5 * 2 = 15000 mm, or 15 m.
        if (bar.isMultiVal()) {
            length = (double(bar.getLength(0, f1)) + double(bar.getLength(1, f1))) * 0.5 * bar.getMultiGroup() *
                     bar.getNum() * f2;
        } else {
            const double one = bar.isAutoLength() ? double(bar.getLength(0, f1)) : double(bar.typedLength()) * f1;
            // The fraction of one bar's length is dropped in the shape column's unit before
            // multiplying: ten bars of 1234.6 mm count as 12340 mm, not 12346.
            length = bar.getNum() * double(int(one)) * f2;
        }
        // The stirrup test comes first, so a stirrup with hooks is not counted among the bent
        // bars.
        if (bar.isGuJin())
            Vor_AddProcessAmount(bar, length, stirrups);
        else if (bar.isHaveLeftHook() || bar.isHaveRightHook() || !bar.isOneSide())
            Vor_AddProcessAmount(bar, length, bent);
        else
            Vor_AddProcessAmount(bar, length, straight);
    }
    // Every row gets the rows its tags need, merged rows included.
    for (int i = 0; i < sheet->getLineCount(); ++i) {
        CVor_TableBaseLine* l = sheet->getLines()[size_t(i)];
        const int rows = static_cast<CVor_ProcessTableListLine*>(l)->getProcessSteel()->resetRows();
        if (rows != l->getRows()) {
            l->setRows(rows);
            sheet->linesChanged(i);
        }
    }
    sheet->SortList(m_sortOrder);

    struct Block
    {
        unsigned bit;
        CVor_ProcessAmountList* list;
        const char* caption;
        const char* total;
    };
    const Block blocks[] = {{1, &stirrups, "箍筋合计", "箍筋总重"},
                            {2, &bent, "弯曲（带拐）钢筋合计", "弯曲（带拐）钢筋总重"},
                            {4, &straight, "直条钢筋合计", "直条钢筋总重"}};
    if (sheet->m_units.GetSize() < 7)
        throw std::invalid_argument("processing list: unit columns");
    for (const Block& b : blocks) {
        if (!(m_state & b.bit))
            continue;
        const double lengthFactor = transUnit(VOR_TUNIT_M, sheet->m_units[5]);
        const double weightFactor = transUnit(VOR_TUNIT_KG, sheet->m_units[6]);
        // Sort order 1 lists the totals ascending, 0 descending through the reverse below, and
        // other orders keep the sequence in which the bars first appeared.
        if (m_sortOrder == 0 || m_sortOrder == 1)
            sortSteelAmountList(*b.list);
        if (m_sortOrder == 0)
            b.list->reverse();
        if (!b.list->empty()) {
            CStringArray caption;
            caption.Add(b.caption);
            sheet->Add(caption);
        }
        double sum = 0;
        int number = 1;
        for (const CVor_ProcessAmount& a : *b.list) {
            const double weight = Steel_UnitWeight(a.m_grade, a.m_dn) * a.m_amount * weightFactor;
            CStringArray cells;
            CString s;
            s.Format("%d", number++);
            cells.Add(s);
            cells.Add(Steel_SpecToTableString(a.m_grade, a.m_dn, a.m_type));
            // Three blank cells put the length in column 5 and the weight in column 6, the columns
            // whose units gave the factors above.
            cells.Add(CString());
            cells.Add(CString());
            cells.Add(CString());
            s.Format("%.2f", a.m_amount * lengthFactor);
            cells.Add(s);
            s.Format("%.1f", weight);
            cells.Add(s);
            sheet->Add(cells);
            // Sums the unrounded weights, so the total may differ from the printed rows: two rows
            // of 0.14 print 0.1 each but total 0.3.
            sum += weight;
        }
        if (sum > 0) {
            CStringArray cells;
            cells.Add(b.total);
            for (int i = 0; i < 5; ++i)
                cells.Add(CString());
            CString s;
            s.Format("%.1f", sum);
            cells.Add(s);
            sheet->Add(cells);
        }
    }
    return sheet;
}
