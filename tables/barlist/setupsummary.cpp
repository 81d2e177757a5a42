// The quantity summary and the joint summary of a bar list.
#include "setuptable.h"

#include "jobstop.h"

#include "amount.h"
#include "codec.h"
#include "gradetable.h"
#include "hook.h"
#include "quantity/sltable.h"
#include "steelgrade.h"
#include "steelspec.h"

#include "SteelYuanCai.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

// A group count above this is taken as this many groups (a damaged count would stall the walk).
constexpr int kMaxGroups = 10000;

CString fmt(const char* f, double v)
{
    CString s;
    s.Format(f, v);
    return s;
}

CString fmtInt(const char* f, long long v)
{
    CString s;
    s.Format(f, v);
    return s;
}

CStringArray row(std::initializer_list<CString> cells)
{
    CStringArray a;
    for (const CString& c : cells)
        a.Add(c);
    return a;
}

void copyHeader(CVor_Template& to, const CVor_Template& from)
{
    to.m_varHead1.set(&from.m_varHead1);
    to.m_varHead2.set(&from.m_varHead2);
    to.m_varHead3.set(&from.m_varHead3);
    to.m_varFootLeft.set(&from.m_varFootLeft);
    to.m_varFootMid.set(&from.m_varFootMid);
    to.m_varFootRight.set(&from.m_varFootRight);
}

// "其它" (or "Orther") leads only when bars come before the first element line; it goes last.
void otherGroupLast(std::vector<CVor_AmoutGroup>& groups)
{
    if (!groups.empty() && (groups.front().m_name == "其它" || groups.front().m_name == "Orther"))
        std::rotate(groups.begin(), groups.begin() + 1, groups.end());
}

// The caption of a grade row: the listed grades with their own texts, in their order; any other
// grade present gets its name and table sign after them.
struct GradeRow
{
    int code;
    CString text;
    double limit;
    double weight;
};

std::vector<GradeRow> gradeRows()
{
    return {{1, "HPB300(%%A)", 0.00001, 0},  {2, "HRB335(%%B)", 0.0001, 0},  {3, "HRB400(%%C)", 0.0001, 0},
            {4, "HRB500(%%D)", 0.1, 0},      {5, "HRB500(%%E)", 0.1, 0},     {53, "HRB600(%%u)", 0.1, 0},
            {54, "HRB600E(%%v)", 0.1, 0},    {55, "HRB630(%%w)", 0.1, 0},    {56, "HRB630E(%%x)", 0.1, 0},
            {12, "冷轧带肋(%%L)", 0.1, 0},   {14, "冷轧扭钢筋(%%N)", 0.1, 0}};
}

CString gradeCaption(int code)
{
    CString name;
    if (const CVor_Grade* g = Vor_Grade(code)) {
        if (g->name && g->name[0])
            name = Vor_FromQString(QString::fromUtf16(g->name));
        else
            name = g->letters;
    }
    if (name.IsEmpty())
        name = fmtInt("%lld", code);
    CString sign;
    sign.Format("(%%%%%c)", Steel_GradeToTableCHAR(code));
    return name + sign;
}

} // namespace

// ---- the quantity summary ----

namespace {

// Appends a row to the summary and marks it modified.
void addRow(CVor_SLSumaryTable& sheet, const CStringArray& cells)
{
    sheet.Add(cells);
    sheet.setModified(1);
}

// What the summary counts of the bars: metres per specification for each member and for the whole
// list, and the stirrups' weight and bar count.
struct SummaryAmounts
{
    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutSteel> steels;
    double stirrupWeight = 0;
    long long stirrupPieces = 0;
};

// The sums of the rows per specification.
struct SpecTotals
{
    double weight = 0; // with the losses
    double cost = 0;
    CVor_SLSumaryTable::DiameterClasses classes;
    std::vector<GradeRow> grades = gradeRows();
};

// Counts the processing bars of the summary scope (mode 1 picked members, 3 bar number keyword,
// 4 remark keyword), each member's bars in the group "name (n件)"; bars above the first element
// line in "其它" (or "Orther").
SummaryAmounts countSummaryAmounts(const CVor_SetupTable& t, int mode, double kgToW, const CString& otherName)
{
    const int shapeUnit = t.m_units[VOR_COL_SHAPE];
    const double toShape = CVor_Template::transUnit(VOR_TUNIT_MM, shapeUnit);
    const double shapeToM = CVor_Template::transUnit(shapeUnit, VOR_TUNIT_M);
    SummaryAmounts out;
    std::unordered_map<std::string, size_t> groupIndex;
    CString group = otherName;
    long long n = t.m_defaultEleNum;
    // Bars above the first element line count in every scope, as in the sorted list and the tags.
    bool counting = true;
    const std::vector<CVor_SetupTableLine*> picked = mode == 1 ? t.pickedMembers() : std::vector<CVor_SetupTableLine*>();
    unsigned long long step = 0;
    for (CVor_TableBaseLine* base : t.getLines()) {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            counting = true;
            if (mode == 1)
                counting = std::find(picked.begin(), picked.end(), line) != picked.end();
            if (counting) {
                n = line->getEleNum();
                group.Format("%s (%d件)", line->getElement().GetString(), line->getEleNum());
            }
            continue;
        }
        if (!counting || !line->isSteelLine())
            continue;
        CVor_Steel* bar = line->getSteelBar();
        if (!bar || !bar->isProcess())
            continue;
        if (mode == 3 && !t.m_huizong.PipeiKey(bar->getSteelId()))
            continue;
        if (mode == 4 && !t.m_huizong.PipeiKey(bar->getRemark()))
            continue;
        double L;
        long long pieces;
        if (bar->isMultiVal()) {
            const long long g = std::min(bar->getMultiGroup(), kMaxGroups);
            L = (double(bar->getLength(0, toShape)) + double(bar->getLength(1, toShape))) / 2 * double(g) *
                double(bar->getNum()) * double(n) * shapeToM;
            pieces = g * bar->getNum() * n;
        } else {
            const double typed = bar->isAutoLength() ? double(bar->getLength(0, toShape)) : double(bar->typedLength());
            L = std::trunc(typed) * double(bar->getNum()) * double(n) * shapeToM;
            pieces = (long long)bar->getNum() * n;
        }
        if (bar->isGuJin()) {
            out.stirrupWeight += Steel_UnitWeight(bar->getGrade(), bar->getDN()) * L * kgToW;
            out.stirrupPieces += pieces;
        }
        // Groups by name, looked up through an index: a list of many members stays linear.
        auto at = groupIndex.find(group.GetString());
        if (at == groupIndex.end()) {
            at = groupIndex.emplace(group.GetString(), out.groups.size()).first;
            out.groups.emplace_back(group);
        }
        addAmoutSteel(bar, L, out.groups[at->second].m_steels);
        addAmoutSteel(bar, L, out.steels);
    }
    return out;
}

// A group row per member with the member's weight, then a row per specification ("其它" last).
void addMemberRows(CVor_SLSumaryTable& sheet, std::vector<CVor_AmoutGroup>& groups, const CVor_SortRules& r,
                   double kgToW)
{
    otherGroupLast(groups);
    for (CVor_AmoutGroup& g : groups) {
        CVor_TableTextLine* head = sheet.Add(row({g.m_name}));
        sheet.setModified(1);
        Vor_SortAmoutSteels(g.m_steels, r.m_sortDN == 0);
        double sum = 0;
        int k = 0;
        for (const CVor_AmoutSteel& s : g.m_steels) {
            const double w = Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount * kgToW;
            sum += w;
            addRow(sheet, row({CString(), fmtInt("%lld", ++k), Steel_SpecToTableString(s.m_grade, s.m_dn, s.m_steelType),
                               fmt("%.2f", s.m_amount), fmt("%.3f", w)}));
        }
        while (head->m_texts.GetSize() < 5)
            head->m_texts.Add(CString());
        head->m_texts[4] = fmt("%.3f", sum);
    }
}

// The totals per specification under "各规格合计": metres, the weight (with the loss where the
// rules put it there) and, when asked, the unit price and cost from the list's price records.
// Answers the sums the rows below take.
SpecTotals addSpecRows(CVor_SetupTable& t, CVor_SLSumaryTable& sheet, std::vector<CVor_AmoutSteel>& steels,
                       const CString& lossNote, double kgToW, double tToW)
{
    const CVor_SortRules& r = t.m_rules;
    CVor_SteelYuanCaiDataLib library;
    library.readFile(Setrix_YuanCaiFile());
    Vor_SortAmoutSteels(steels, r.m_sortDN == 0);
    addRow(sheet, CStringArray());
    CStringArray head = row({CString(t.m_language == 1 ? "Total" : "各规格合计"), r.m_lossPlace == 1 ? lossNote : CString()});
    if (r.m_totalPrice)
        head.Append(row({CString(), CString(), CString(), CString("单价 / 总价")}));
    addRow(sheet, head);

    SpecTotals totals;
    int k = 0;
    for (const CVor_AmoutSteel& s : steels) {
        const double W = Steel_UnitWeight(s.m_grade, s.m_dn) * s.m_amount * kgToW;
        const double M = CVor_SLSumaryTable::withLoss(r, s.m_dn, W);
        const double R = r.m_lossPlace == 1 ? M : W;
        totals.weight += M;
        CStringArray cells = row({CString(), fmtInt("%lld", ++k), Steel_SpecToTableString(s.m_grade, s.m_dn, s.m_steelType),
                                  fmt("%.2f", s.m_amount), fmt("%.3f", R)});
        const CVor_SteelYuanCaiData* price = t.priceRecord(s.m_dn, s.m_grade, s.m_steelType, library);
        if (r.m_totalPrice) {
            const double P = price ? price->m_price : 0;
            if (P > 0) {
                const double cost = R / tToW * P;
                CString text;
                text.Format("%.1f  /  %.2f 元", P, cost);
                cells.Add(text);
                totals.cost += r.m_lossPlace == 0 ? M / tToW * P : cost;
            } else {
                cells.Add("原材未定价");
            }
        }
        addRow(sheet, cells);

        totals.classes.add(s.m_dn, r.m_coilMaxDN, s.m_steelType != 0 ? 1 : 0, s.m_amount, R);
        auto at = std::find_if(totals.grades.begin(), totals.grades.end(),
                               [&](const GradeRow& g) { return g.code == s.m_grade; });
        if (at == totals.grades.end())
            at = totals.grades.insert(totals.grades.end(), GradeRow{s.m_grade, gradeCaption(s.m_grade), 0.0001, 0});
        at->weight += M;
    }
    return totals;
}

// The total weight (with the loss note where the rules put it there) and, when asked, the total
// cost.
void addTotalRows(CVor_SLSumaryTable& sheet, const CVor_SortRules& r, bool english, const SpecTotals& totals,
                  const CString& lossNote)
{
    addRow(sheet, CStringArray());
    CStringArray cells = row({CString(english ? "Total Weight" : "总重"), CString(), CString(), CString(),
                              fmt("%.3f", totals.weight)});
    if (r.m_lossPlace == 0)
        cells.Add(lossNote);
    addRow(sheet, cells);
    if (r.m_totalPrice)
        addRow(sheet, row({CString(english ? "Total Cost" : "总金额"), CString(), CString(), CString(),
                           fmt("%.2f 元", totals.cost)}));
}

// Under "其中": the rows by diameter class and by grade the rules ask for, the stirrups' weight
// and, with a fee, their count and fee.
void addBreakdownRows(CVor_SLSumaryTable& sheet, const CVor_SortRules& r, const SpecTotals& totals,
                      double stirrupWeight, long long stirrupCount, double fee)
{
    addRow(sheet, CStringArray());
    addRow(sheet, row({CString("其中")}));
    if (r.m_byDiameterClass) {
        for (const CStringArray& cells : totals.classes.rows(true, r.m_coilMaxDN, "%.3f "))
            addRow(sheet, cells);
        for (const CStringArray& cells : totals.classes.rows(false, r.m_coilMaxDN, "%.3f"))
            addRow(sheet, cells);
    }
    if (r.m_byGrade) {
        addRow(sheet, CStringArray());
        bool first = true;
        for (const GradeRow& g : totals.grades) {
            if (!(g.weight > g.limit))
                continue;
            addRow(sheet, row({CString(first ? "按钢筋级别分类" : ""), CString(), g.text, CString(), fmt("%.2f", g.weight)}));
            first = false;
        }
    }
    addRow(sheet, row({CString("箍筋总重"), CString(), CString(), CString(), fmt("%.2f", stirrupWeight)}));
    if (fee > 0)
        addRow(sheet, row({CString("箍筋总根数"), CString(), CString(), fmtInt("%lld根", stirrupCount), fmt("%.2f元", fee),
                           fmt("（%.2f元/根）", double(r.m_stirrupFeeEach))}));
}

} // namespace

CVor_SLSumaryTable* CVor_SetupTable::SummarySTeel(CVor_SLSumaryTable* sheet, unsigned scope)
{
    StoredChangeBatch stored(*this);
    // The sheet, emptied or new, with the list's units, language, title and header fields.
    if (sheet)
        sheet->clearnAllLineOnly();
    else
        sheet = new CVor_SLSumaryTable;
    if (m_units.GetSize() < 10 || sheet->m_units.GetSize() < 5)
        throw std::invalid_argument("summary: unit columns");
    const int weightUnit = m_units[VOR_COL_TOTALWEIGHT];
    sheet->m_units[3] = m_units[VOR_COL_TOTALLEN];
    sheet->m_units[4] = weightUnit;
    const bool english = m_language == 1;
    sheet->setLanguage(m_language);
    if (english)
        sheet->setTitle("Bar Bending Total Schedule");
    copyHeader(*sheet, *this);
    if (m_lines.empty())
        return sheet;
    if (scope < 6)
        m_huizong.m_scope = int(scope);
    sheet->initTableCover();

    // Lengths are metres here whatever unit the total-length column shows; weights follow from
    // them alone.
    const double kgToW = transUnit(VOR_TUNIT_KG, weightUnit);
    SummaryAmounts amounts = countSummaryAmounts(*this, m_huizong.m_scope, kgToW, english ? "Orther" : "其它");
    const CVor_SortRules& r = m_rules;
    if (r.m_byEleType && !amounts.groups.empty())
        addMemberRows(*sheet, amounts.groups, r, kgToW);
    const CString lossNote = CVor_SLSumaryTable::lossNote(r);
    SpecTotals totals = addSpecRows(*this, *sheet, amounts.steels, lossNote, kgToW, transUnit(VOR_TUNIT_T, weightUnit));

    // The stirrup fee: per stirrup counted, or per the count the rules give.
    long long stirrupCount = 0;
    double fee = 0;
    if (r.m_stirrupFee) {
        stirrupCount = r.m_stirrupAutoCount ? amounts.stirrupPieces : (long long)r.m_stirrupCount;
        fee = double(stirrupCount) * double(r.m_stirrupFeeEach);
        totals.cost += fee;
    }
    if (totals.weight > 0)
        addTotalRows(*sheet, r, english, totals, lossNote);
    if (r.m_byDiameterClass || r.m_byGrade || r.m_stirrupFee)
        addBreakdownRows(*sheet, r, totals, amounts.stirrupWeight, stirrupCount, fee);
    return sheet;
}

// ---- the joint summary ----

CVor_SLSumaryJTtable* CVor_SetupTable::SummaryJT(CVor_SLSumaryJTtable* sheet)
{
    if (sheet)
        sheet->clearnAllLineOnly();
    else
        sheet = new CVor_SLSumaryJTtable;
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("joint summary: unit columns");
    const bool english = m_language == 1;
    sheet->setLanguage(m_language);
    if (sheet->m_captions.GetSize() > 0)
        sheet->m_captions[0] = "构件编号";
    if (english)
        sheet->setTitle("Bar Connect Total Schedule");
    copyHeader(*sheet, *this);
    if (m_lines.empty())
        return sheet;
    sheet->initTableCover();

    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutConnect> all;
    CString group = english ? "Orther" : "其它";
    int n = m_defaultEleNum;
    unsigned long long step = 0;
    for (CVor_TableBaseLine* base : m_lines) {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            n = line->getEleNum();
            group.Format("%s (%d件)", line->getElement().GetString(), n);
            continue;
        }
        CVor_Steel* bar = line->getSteelBar();
        if (!bar || !bar->isProcess())
            continue;
        double length = 0;
        int ends = 0, mids = 0;
        singleSteelAmount(bar, n, length, ends, mids);
        addAmoutGroupConnect(bar, ends, group, groups);
        CVor_AmoutGroup::addEndConnect(bar, ends, all);
        addAmoutGroupMidConnect(bar, mids, group, groups);
        CVor_AmoutGroup::addMidConnect(bar, mids, all);
    }

    auto addRow = [&](const CStringArray& cells) {
        sheet->Add(cells);
        sheet->setModified(1);
    };
    auto recordRows = [&](std::vector<CVor_AmoutConnect>& list) {
        Vor_SortAmoutConnects(list, m_rules.m_sortDN == 0);
        int k = 0;
        for (const CVor_AmoutConnect& c : list) {
            if (c.m_num <= 0 || c.m_style <= 0)
                continue;
            addRow(row({CString(), fmtInt("%lld", ++k), armix_getConnectString(c.m_style),
                        armix_getConnectStringAll(-c.m_style, int(c.m_dn), c.m_siKou, int(c.m_dnOrther),
                                                  c.m_siKouOrther),
                        fmtInt("%lld", c.m_num)}));
        }
    };
    if (m_rules.m_byEleType && !groups.empty()) {
        otherGroupLast(groups);
        for (CVor_AmoutGroup& g : groups) {
            addRow(row({g.m_name}));
            recordRows(g.m_connects);
        }
    }
    addRow(CStringArray());
    addRow(row({CString(english ? "Total" : "各规格总计")}));
    recordRows(all);
    return sheet;
}
