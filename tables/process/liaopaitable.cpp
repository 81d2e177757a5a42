// The bar tag sheet: tags, their order, the store and its pages, and the tags of a detailed
// processing list.
#include "liaopaitable.h"

#include "liaopaiwalk.h"
#include "processtable.h"
#include "steelgrade.h"
#include "steelspec.h"

#include <cmath>
#include <memory>
#include <stdexcept>

// One mode for the whole program, because the store is sorted through operator<, which has no
// parameter for it. It must therefore be set right before each sort.
unsigned CVor_LiaoPaiTableLine::m_sort = 0;

// ---- tags ----

CVor_LiaoPaiTableLine::CVor_LiaoPaiTableLine() : m_pShape(std::make_shared<CVor_ModelReference>()) {}

CVor_LiaoPaiTableLine::CVor_LiaoPaiTableLine(const CStringArray& texts, CVor_ProcessSteel* bar)
    : m_pShape(bar ? nullptr : std::make_shared<CVor_ModelReference>())
{
    setData(texts, bar);
}

CVor_LiaoPaiTableLine::CVor_LiaoPaiTableLine(const CVor_LiaoPaiTableLine& other)
    : CVor_TableBaseLine(), m_diameter(other.m_diameter), m_grade(other.m_grade), m_kind(other.m_kind),
      m_cutLength(other.m_cutLength), m_pShape(other.m_pShape)
{
    m_texts.Copy(other.m_texts);
}

// The target's base part is left as it was; only the tag's own data is replaced. Both tags then
// point to the same shape object.
CVor_LiaoPaiTableLine& CVor_LiaoPaiTableLine::operator=(const CVor_LiaoPaiTableLine& other)
{
    if (this == &other)
        return *this;
    m_texts.Copy(other.m_texts);
    m_diameter = other.m_diameter;
    m_grade = other.m_grade;
    m_kind = other.m_kind;
    m_cutLength = other.m_cutLength;
    m_pShape = other.m_pShape;
    return *this;
}

CVor_LiaoPaiTableLine::~CVor_LiaoPaiTableLine() = default;

void CVor_LiaoPaiTableLine::setData(const CStringArray& texts, CVor_ProcessSteel* bar)
{
    m_texts.Copy(texts);
    if (!bar) {
        m_diameter = 0;
        m_grade = 0;
        m_kind = 0;
        m_cutLength = 0;
        return;
    }
    // A new object is filled and then swapped in, instead of changing the present one, because
    // copies of this tag in the table lines or the store may still be drawing from it.
    auto shape = std::make_shared<CVor_ModelReference>();
    shape->set(static_cast<const CVor_ModelReference*>(bar));
    m_pShape = std::move(shape);
    m_diameter = bar->getDN();
    m_grade = unsigned(bar->getGrade());
    m_kind = unsigned(bar->getSteelType());
    // A bar with automatic length sorts by its stored length, any other by the length typed in, so
    // the order follows the same choice as the printed text of a plain bar.
    m_cutLength = bar->isAutoLength() ? bar->m_length : bar->typedLength();
}

// Compares diameter, then grade, then kind, and only on a full tie the cut length. Mode 5 (4 + 1)
// puts diameter 12 before 16 and, among equal bars, the shorter first. If both bits of a pair were
// set, 4 would win over 8 and 1 over 2. With no bits set no tag is less than another, so all count
// as equal.
bool CVor_LiaoPaiTableLine::operator<(const CVor_LiaoPaiTableLine& b) const
{
    const unsigned m = m_sort;
    if (m & 4) {
        if (m_diameter != b.m_diameter)
            return m_diameter < b.m_diameter;
        if (m_grade != b.m_grade)
            return m_grade < b.m_grade;
        if (m_kind != b.m_kind)
            return m_kind < b.m_kind;
    } else if (m & 8) {
        if (m_diameter != b.m_diameter)
            return m_diameter > b.m_diameter;
        if (m_grade != b.m_grade)
            return m_grade > b.m_grade;
        if (m_kind != b.m_kind)
            return m_kind > b.m_kind;
    }
    if (m & 1)
        return m_cutLength < b.m_cutLength;
    if (m & 2)
        return m_cutLength > b.m_cutLength;
    return false;
}

// ---- the sheet ----

CVor_LiaoPaiTable::CVor_LiaoPaiTable()
{
    m_ownPageNumber = true;
    // Neither value is 0 or 1, so no sort bits result and a new sheet shows its tags in the order
    // they were generated.
    m_rules.m_sortDN = unsigned(-1);
    m_rules.m_sortLen = unsigned(-1);
    m_paper = 9;
    m_orientation = 2;
    m_fixedRows = 1;
    m_rowNum = 8;
    m_rowHigh = 10;
    m_titleRowHigh = 16;
    m_titleTxtHigh = 4;
    m_columnNum = 4;
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    m_captions.Add(CString());
    m_widths.Add(100);
    m_units.Add(-1);
    setTitle("钢筋料牌");
    m_showTitle = 0;
}

CVor_LiaoPaiTable::~CVor_LiaoPaiTable() = default;

int CVor_LiaoPaiTable::rowsOfLayout(unsigned code)
{
    switch (code) {
    case 2: return 16;
    case 5: return 10;
    case 6: return 4;
    case 7: return 12;
    default: return 8;
    }
}

void CVor_LiaoPaiTable::Add(const CStringArray& texts, CVor_ProcessSteel* bar)
{
    m_lpList.emplace_back(texts, bar);
}

// The line is a separate object from the stored tag, so clearing the lines leaves the store
// intact. The shape is shared between them and lives until its last holder is gone.
void CVor_LiaoPaiTable::AddtoLine(const CVor_LiaoPaiTableLine& tag)
{
    addLine(new CVor_LiaoPaiTableLine(tag));
}

void CVor_LiaoPaiTable::clearTags()
{
    clearnAllLineOnly();
    m_lpList.clear();
}

// Turns the two rule values into mode bits: 0 means descending and 1 ascending, and other values
// add nothing. Diameter rule 1 with length rule 0 gives 4 + 2 = 6, thin bars first and the longest
// first among equals. The store itself is reordered, so switching sorting off later keeps the last
// order until the tags are generated again.
void CVor_LiaoPaiTable::linesFromStore()
{
    unsigned mode = 0;
    if (m_rules.m_sortDN == 0)
        mode = 8;
    else if (m_rules.m_sortDN == 1)
        mode = 4;
    if (m_rules.m_sortLen == 0)
        mode += 2;
    else if (m_rules.m_sortLen == 1)
        mode += 1;
    CVor_LiaoPaiTableLine::setSort(mode);
    clearnAllLineOnly();
    // std::list::sort is a stable merge sort: equal tags keep their store order.
    if (mode != 0)
        m_lpList.sort();
    for (const CVor_LiaoPaiTableLine& tag : m_lpList)
        AddtoLine(tag);
}

// The page is reset only here; a rebuild from the processing list lays the lines directly and does
// not ask for page 1.
void CVor_LiaoPaiTable::sortSteel()
{
    linesFromStore();
    setPageTo(1, 1);
}

// ---- tags of a detailed processing list ----

namespace {

// A length in mm shown in the unit, as a whole number (plus 0.5, truncated) or, in metres, with
// two decimals.
CString wholeInUnit(double mm, double k)
{
    CString s;
    // At 0.1 for centimetres, 1254 mm gives 125.9 and prints 125, while 1255 mm gives 126. The
    // value is clamped before the cast because converting a double outside the int range is
    // undefined; an infinite or NaN value prints 0.
    const double v = mm * k + 0.5;
    s.Format("%d", std::isfinite(v) ? int(std::fmax(-2147483648.0, std::fmin(v, 2147483647.0))) : 0);
    return s;
}

// The cut-length text of a bar's tags in the unit u (k: mm to it): a tapered bar's range and step,
// any other bar's length. weightLength gets the mm its tags weigh by: a tapered bar's mean length
// times all its bars, any other bar's length.
CString cutLengthText(CVor_ProcessSteel& bar, int u, double k, double& weightLength)
{
    CString length;
    if (bar.isMultiVal() != 0) {
        const double a = bar.getLength(0, 1.0), b = bar.getLength(1, 1.0);
        const int n = bar.getMultiGroup();
        // The step spreads the difference over the n - 1 gaps between groups: 1000 to 2000 mm in 5
        // groups gives 250. Fewer than two groups have no gap, and the test also avoids dividing
        // by zero. The step is never negative, even if the range runs downwards.
        const double d = n < 2 ? 0.0 : std::fabs(b - a) / (n - 1);
        if (u == VOR_TUNIT_M)
            length.Format("%.2f～%.2f\n等差:%.2f", a * k, b * k, d * k);
        else
            length = wholeInUnit(a, k) + "～" + wholeInUnit(b, k) + "\n等差:" + wholeInUnit(d, k);
        // For 1000 to 2000 mm, 5 groups and 2 bars each this is 1500 * 5 * 2 = 15000 mm, the
        // length of all bars together.
        weightLength = (a + b) / 2 * n * bar.getNum();
    } else {
        const double L = bar.isAutoLength() ? double(bar.getLength(0, 1.0)) : double(bar.typedLength());
        if (u == VOR_TUNIT_M)
            length.Format("%.2f", L * k);
        else
            length = wholeInUnit(L, k);
        weightLength = L;
    }
    return length;
}

} // namespace

// Refills the given sheet, or makes a new one that the caller then owns. The sheet is emptied
// before the units are checked, so when the exception is thrown a passed sheet is already without
// tags, and a new one is freed by its unique_ptr.
CVor_LiaoPaiTable* CVor_ProcessTable::toLiaoPaiTable(CVor_LiaoPaiTable* target)
{
    // The sheet, emptied or new, with the list's units and tag layout.
    std::unique_ptr<CVor_LiaoPaiTable> fresh;
    CVor_LiaoPaiTable* sheet = target;
    if (sheet)
        sheet->clearTags();
    else {
        fresh = std::make_unique<CVor_LiaoPaiTable>();
        sheet = fresh.get();
    }
    const unsigned layout = getLiaoPaiDirect();
    if (layout == 2 || layout == 5 || layout == 6 || layout == 7)
        sheet->setRowNum(CVor_LiaoPaiTable::rowsOfLayout(layout));
    sheet->m_units.Copy(m_units);
    // Must precede the access to index 4, the cut-length column, whose unit governs the length
    // texts.
    if (m_units.GetSize() < 5)
        throw std::invalid_argument("bar tags: unit columns");
    const int u4 = m_units[4];
    sheet->m_lengthUnit = u4;
    sheet->m_liaoPaiDerect = layout;
    sheet->m_varFootMid.set(&m_varFootMid);

    const unsigned kind = getLiaopaiType();
    const bool barTags = kind == VOR_LPKIND_ALL || kind == VOR_LPKIND_BARS;
    // Lengths are worked out in mm and multiplied by this factor only for display; the weights use
    // the mm values, so the chosen unit does not affect them.
    const double k = transUnit(VOR_TUNIT_MM, u4);
    CVor_LiaoPaiWalk walk(*sheet, CVor_LiaoPaiWalk::prefixOf(m_varHead2.m_formula), kind != VOR_LPKIND_BARS,
                          CVor_LiaoPaiWalk::kProjectLabel);

    for (CVor_TableBaseLine* base : m_lines) {
        auto* line = static_cast<CVor_ProcessTableEditLine*>(base);
        if (line->isNull())
            continue;
        // A heading line whose bar is filled makes tags of that bar as well.
        walk.takeHeading(*line);
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (line->getType() != VOR_PEDIT_STEEL && bar->isNull())
            continue;

        // The tags of the bar: numbered with the list's prefix, counted per group for a tapered bar.
        const CString number = bar->getSteelId();
        const CString spec = Steel_SpecToTableString(bar->getGrade(), bar->getDN(), bar->getSteelType());
        const double w = Steel_UnitWeight(bar->getGrade(), bar->getDN());
        const bool multi = bar->isMultiVal() != 0;
        double weightLength = 0;
        const CString length = cutLengthText(*bar, u4, k, weightLength);
        CArray<CVor_LiaoPai, CVor_LiaoPai> tags;
        bar->getLpArray(tags);
        for (int i = 0; i < tags.GetSize(); ++i) {
            const CVor_LiaoPai& t = tags[i];
            CString tagNumber, count, weight;
            // Bundle 3 with a third number of 2 ends in "料牌3.2"; with a third number below 1 it
            // ends in "料牌3".
            if (t.m_third >= 1)
                tagNumber.Format("%s料牌%d.%d", walk.prefix().GetString(), t.m_pid, t.m_third);
            else
                tagNumber.Format("%s料牌%d", walk.prefix().GetString(), t.m_pid);
            count.Format("%d", t.m_num);
            // A count of 12 with a flag of 3 reads "12/组 共3组", that is 12 per group and 3 groups.
            if (t.m_flag > 0) {
                CString groups;
                groups.Format("/组 共%d组", t.m_flag);
                count += groups;
            }
            // Millimetres become metres and are multiplied by the weight per metre: 2500 mm at 2
            // kg/m and 10 bars gives 50.00. A tapered bar takes the factor 1, as its weightLength
            // already covers all its bars and multiplying by the count would include them twice.
            weight.Format("%.2f", weightLength / 1000.0 * w * (multi ? 1 : t.m_num));
            // The kind decides only whether the bar's tag is stored; the walk counts the tag in
            // either case.
            if (barTags)
                sheet->Add(walk.barTexts(tagNumber, bar->getRemark(), number, count,
                                         CVor_LiaoPaiWalk::specText(spec, t), length, weight),
                           bar);
            walk.countTag(t);
        }
    }
    // Closed before the lines are laid, since a tag put into the store after that would have no
    // table line until the next sort.
    walk.closeSummary();
    sheet->linesFromStore();
    // Ownership is given up only after the last step that may throw. For a passed sheet the
    // pointer is empty and this does nothing.
    fresh.release();
    return sheet;
}

bool Vor_RefreshLiaoPaiTable(CVor_ProcessTable& list, CVor_LiaoPaiTable& sheet, unsigned long long& seen)
{
    if (seen == list.changeCount())
        return false;
    // Recorded before the build, so a list that fails for want of a cut-length column is not tried
    // again at every paint, only after its next change.
    seen = list.changeCount();
    try {
        list.toLiaoPaiTable(&sheet);
    } catch (const std::invalid_argument&) {
        // A list without a cut-length column has no tags to show; the sheet stays empty.
    }
    return true;
}
