// The bar tags of a bar list: a tag per member and the tags of every processing bar.
#include "setuptable.h"

#include "SetrixInfo.h"
#include "jobstop.h"
#include "process/liaopaitable.h"
#include "process/liaopaiwalk.h"
#include "process/processline.h"
#include "steelgrade.h"
#include "steelspec.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMaxGroups = 10000;

// A length of the cut-length column: two decimals in metres, else rounded to a whole number.
CString lengthText(double v, bool metres)
{
    CString s;
    if (metres) {
        s.Format("%.2f", v);
    } else {
        const double r = v + 0.5;
        s.Format("%d", std::isfinite(r) ? int(std::fmax(-2147483648.0, std::fmin(r, 2147483647.0))) : 0);
    }
    return s;
}

CString rangeText(double first, double last, double step, bool metres, const char* stepMark)
{
    return lengthText(first, metres) + "～" + lengthText(last, metres) + "\n" + stepMark + lengthText(step, metres);
}

// How the bar list shows the lengths on its tags.
struct TagLengths
{
    bool metres;      // the cut-length column is in metres
    double k;         // mm to the unit of the cut-length column
    double shapeToMM; // the unit of the shape column to mm
    bool segmentForm; // bar groups show their pieces
};

// The cut-length text of a bar's tags: a tapered bar shows its range and step (per piece for a bar
// group shown in pieces), any other bar its length (its pieces, one a line). tagLength gets the mm
// of one bar (the mean one of a tapered group).
CString cutLengthText(CVor_ProcessSteel& bar, const TagLengths& u, double& tagLength)
{
    const double k = u.k;
    const bool segmented = bar.getRecordId().mainId == 109 || bar.isSteelGroup();
    const bool pieces = u.segmentForm && segmented && bar.isAutoLength();
    CString length;
    if (bar.isMultiVal() != 0) {
        const int groupBars = std::min(bar.getMultiGroup(), kMaxGroups);
        const double P = bar.getLength(0, 1.0), Q = bar.getLength(1, 1.0);
        const double s = groupBars < 2 ? 0.0 : std::fabs(Q - P) / (groupBars - 1);
        if (pieces) {
            CArray<float, float> a, b;
            CArray<int, int> ca, cb;
            bar.calculateGroupLength(a, ca, 0, 1.0);
            bar.calculateGroupLength(b, cb, 1, 1.0);
            for (int i = 0; i < a.GetSize(); ++i) {
                const double from = a[i], to = i < b.GetSize() ? b[i] : a[i];
                const double step = groupBars < 2 ? 0.0 : std::fabs(to - from) / (groupBars - 1);
                if (i)
                    length += "/";
                length += step * k < 0.01 ? lengthText(from * k, u.metres)
                                          : rangeText(from * k, to * k, step * k, u.metres, "△");
            }
        } else {
            length = rangeText(P * k, Q * k, s * k, u.metres, "等差:");
        }
        tagLength = (P + Q) / 2;
    } else {
        const double L = bar.isAutoLength() ? double(bar.getLength(0, 1.0)) : double(bar.typedLength()) * u.shapeToMM;
        if (pieces) {
            CArray<float, float> parts;
            CArray<int, int> counts;
            bar.calculateGroupLength(parts, counts, 0, 1.0);
            for (int i = 0; i < parts.GetSize(); ++i)
                length += (i ? "\n" : "") + lengthText(parts[i] * k, u.metres);
        } else {
            length = lengthText(L * k, u.metres);
        }
        tagLength = L;
    }
    return length;
}

// The tags of one processing bar: each of its tags split into the bar's tags-per-bar parts (when
// bar tags are made), every tag counted into the waiting member tag's range. layout 7 numbers the
// bar without its processing id; the sheet note goes on every tag.
void addBarTags(CVor_LiaoPaiWalk& walk, CVor_LiaoPaiTable& sheet, CVor_ProcessSteel& bar, const TagLengths& u,
                unsigned layout, bool barTags, const CString& sheetNote)
{
    CString number;
    if (layout == 7)
        number = bar.getSteelId();
    else
        number.Format("%s [%d]", bar.getSteelId().GetString(), bar.getPID());
    const CString spec = Steel_SpecToTableString(bar.getGrade(), bar.getDN(), bar.getSteelType());
    const double G = Steel_UnitWeight(bar.getGrade(), bar.getDN());
    const bool tapered = bar.isMultiVal() != 0;
    double tagLength = 0; // mm of one bar (the mean one of a tapered group)
    const CString length = cutLengthText(bar, u, tagLength);

    unsigned n = bar.getLiaopaiNum();
    // A tags-per-bar value outside 1 to 9 makes one tag.
    if (n < 1 || n > 9)
        n = 1;
    CArray<CVor_LiaoPai, CVor_LiaoPai> tags;
    bar.getLpArray(tags);
    for (int i = 0; i < tags.GetSize(); ++i) {
        const CVor_LiaoPai& t = tags[i];
        CString tagNumber, count, weight;
        if (t.m_third < 1)
            tagNumber.Format("%d [%d] - %u", t.m_pid, bar.getPID(), n);
        else
            tagNumber.Format("%d.%d  [%d]", t.m_pid, t.m_third, bar.getPID());
        if (t.m_flag < 1)
            count.Format("%d", t.m_num);
        else
            count.Format("%d/%d", t.m_flag, t.m_num);
        // The bars on the tag: its count, for a tapered bar its groups of bars.
        const double bars = tapered ? double(t.m_num) * double(t.m_flag > 0 ? t.m_flag : 1) : double(t.m_num);
        weight.Format("%.3f", tagLength / 1000.0 * G * bars);
        if (barTags) {
            CStringArray texts = walk.barTexts(tagNumber, bar.getRemark(), number, count,
                                               CVor_LiaoPaiWalk::specText(spec, t), length, weight);
            texts.Add(sheetNote);
            if (n == 1) {
                sheet.Add(texts, &bar);
            } else {
                for (unsigned part = 1; part <= n; ++part) {
                    CString partNumber, partCount;
                    partNumber.Format("%s.%u", tagNumber.GetString(), part);
                    partCount.Format("共%s\n 分%u第%u", count.GetString(), n, part);
                    texts[VOR_LPTEXT_NUMBER] = partNumber;
                    texts[VOR_LPTEXT_COUNT] = partCount;
                    sheet.Add(texts, &bar);
                }
            }
        }
        walk.countTag(t);
    }
}

} // namespace

CVor_LiaoPaiTable* CVor_SetupTable::toLiaoPaiTable(CVor_LiaoPaiTable* sheet)
{
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("bar tags: unit columns");
    // The sheet, emptied or new, with the list's units and tag layout.
    if (sheet) {
        sheet->clearTags();
        sheet->m_units.RemoveAll();
    } else {
        sheet = new CVor_LiaoPaiTable;
    }
    const unsigned layout = m_liaopaiDirect;
    if (layout == 2 || layout == 5 || layout == 6 || layout == 7)
        sheet->setRowNum(CVor_LiaoPaiTable::rowsOfLayout(layout));
    sheet->m_units.Copy(m_units);
    const int cutUnit = m_units[VOR_COL_LENGTH];
    sheet->m_lengthUnit = cutUnit;
    sheet->m_liaoPaiDerect = layout;
    sheet->m_cardNote = m_varFootMid.m_formula;

    // Lengths are taken in mm and shown in the unit of the cut-length column.
    const TagLengths lengths{cutUnit == VOR_TUNIT_M, transUnit(VOR_TUNIT_MM, cutUnit),
                             transUnit(m_units[VOR_COL_SHAPE], VOR_TUNIT_MM), Info_UserCustomSteelGroupShow() == 1};
    const unsigned kind = m_liaopaiType;
    const bool memberTags = kind != 1 && kind != 3 && kind != 4;
    const bool barTags = kind != 2;
    const CString sheetNote = m_varHead3.m_formula;
    CVor_LiaoPaiWalk walk(*sheet, CVor_LiaoPaiWalk::prefixOf(m_varHead2.m_formula), memberTags,
                          CVor_LiaoPaiWalk::kElementLabel);

    // The processing lines of the list, each bar with its tags, walked in order.
    std::vector<CVor_TableBaseLine*> lines = transformProcessList(0, 0, 1);
    // The lines go however the walk ends (a stopped job leaves it early).
    struct Owned
    {
        std::vector<CVor_TableBaseLine*>& lines;
        ~Owned()
        {
            for (CVor_TableBaseLine* l : lines)
                delete l;
        }
    } owned{lines};
    unsigned long long step = 0;
    for (CVor_TableBaseLine* base : lines) {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_ProcessTableEditLine*>(base);
        if (!line || line->isNull())
            continue;
        if (walk.takeHeading(*line))
            continue;
        CVor_ProcessSteel* bar = line->getProcessSteel();
        if (!bar || bar->isNull())
            continue;
        addBarTags(walk, *sheet, *bar, lengths, layout, barTags, sheetNote);
    }
    walk.closeSummary();
    sheet->sortSteel();
    return sheet;
}
