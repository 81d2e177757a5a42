// The quantity summary by grade and diameter and the joint-type summary of a quantity list.
#include "sltable.h"

#include "afxdc.h"
#include "amount.h"
#include "steelgrade.h"
#include "worksheet.h"

#include "../../model/geomutil_p.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr long long kMaxPieces = 100000;

// Two numbers can only overflow when they have the same sign, so the sign of b alone tells which
// end was passed: LLONG_MAX + 1 stays LLONG_MAX, and LLONG_MIN + -1 stays LLONG_MIN.
long long saturatedAdd(long long a, long long b)
{
    long long r = 0;
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return b < 0 ? LLONG_MIN : LLONG_MAX;
}

// a x b x c in 64 bits; saturated at the ends of the range for counts no list holds.
long long product(long long a, long long b, long long c)
{
    long long ab = 0, abc = 0;
    if (!__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &abc))
        return abc;
    // Once a step has overflowed, the sign must come from the factors, because the wrapped values
    // in ab and abc mean nothing. Two negative factors cancel out, so with a and b both below zero
    // only a negative c gives LLONG_MIN.
    const bool negative = (a < 0) != (b < 0) ? (c >= 0) : (c < 0);
    return negative ? LLONG_MIN : LLONG_MAX;
}

void setField(CVor_Variable& v, const char* caption, const char* text, int height, int align)
{
    v.m_text = caption;
    v.m_formula = text;
    v.m_txtHigh = height;
    v.m_align = align;
}

// One column preset. A unit of -1 marks a column without a measured quantity; other values go to
// m_units, where the table looks up how to convert.
struct Column
{
    const char* caption;
    int width;
    int unit;
};

// Page, fields and columns shared by the two summaries.
void presetSummary(CVor_TableBase& t, CVor_Template& tpl, const char* title, const Column* cols, int n)
{
    (void)t;
    tpl.m_orientation = 1;
    tpl.m_marginTop = 25;
    tpl.m_marginBottom = 20;
    tpl.m_marginLeft = 25;
    tpl.m_marginRight = 20;
    tpl.m_titleRowHigh = 12;
    tpl.m_rowHigh = 10;
    tpl.m_titleTxtHigh = 4;
    tpl.m_fixedRows = 1;
    tpl.m_rowNum = 28;
    setField(tpl.m_varTitle, "表单标题", title, 90, 6);
    setField(tpl.m_varHead1, "工程名称", " ", 40, 24);
    setField(tpl.m_varHead2, "统计范围", " ", 40, 24);
    setField(tpl.m_varHead3, "统计说明", " ", 40, 24);
    setField(tpl.m_varFootLeft, "编制", " ", 30, 0);
    setField(tpl.m_varFootMid, "审核", " ", 30, 0);
    setField(tpl.m_varFootRight, "编制日期", "  ", 30, 2);
    tpl.m_txtHigh[VOR_FIELD_TITLE] = 90;
    tpl.m_txtHigh[VOR_FIELD_HEAD1] = tpl.m_txtHigh[VOR_FIELD_HEAD2] = tpl.m_txtHigh[VOR_FIELD_HEAD3] = 40;
    tpl.m_txtHigh[VOR_FIELD_FOOTLEFT] = tpl.m_txtHigh[VOR_FIELD_FOOTMID] = tpl.m_txtHigh[VOR_FIELD_FOOTRIGHT] = 30;
    // Captions, widths and units are parallel arrays indexed by column, so all three are emptied
    // and refilled together, and m_columnNum follows the same n.
    tpl.m_captions.RemoveAll();
    tpl.m_widths.RemoveAll();
    tpl.m_units.RemoveAll();
    for (int i = 0; i < n; ++i) {
        tpl.m_captions.Add(cols[i].caption);
        tpl.m_widths.Add(cols[i].width);
        tpl.m_units.Add(cols[i].unit);
    }
    tpl.m_columnNum = n;
}

void setCaptions(CVor_Template& tpl, const char* const* texts)
{
    // The loop below writes to existing elements and adds none, so six columns must be there
    // already. The test throws before the first caption is changed.
    if (tpl.m_captions.GetSize() < 6)
        throw std::invalid_argument("summary: caption columns");
    for (int i = 0; i < 6; ++i)
        tpl.m_captions[i] = texts[i];
}

// Fills the page grid with the first eight texts of each line of the current page.
void drawTextRows(CVor_TableBase& t, CDC* dc, CRect& client, bool printing)
{
    // The qualified name picks the base class's drawing. The summaries' own Draw calls this
    // function, so a call that reached their override would recurse without end.
    t.CVor_TableBase::Draw(dc, client);
    if (t.getCurPage() < 1 || !dc)
        return;
    CVor_Form* form = t.getForm();
    // The title text height times ten is a number of 0.1 mm steps: the preset 4 gives 40 times
    // getUnitsPer01mm, cut to an int.
    const int height = int(t.m_titleTxtHigh * 10 * t.getUnitsPer01mm());
    const std::vector<CVor_TableBaseLine*>& lines = t.getPageLines();
    const int cols = form->GetColumnCount();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int r = int(i) + 1;
        auto* line = dynamic_cast<CVor_TableTextLine*>(lines[i]);
        if (!line)
            continue;
        // Rows may carry fewer texts than there are columns. A line with five texts in a
        // six-column grid fills five cells, and the sixth is left as it is.
        const int n = std::min<int>({int(line->m_texts.GetSize()), 8, cols});
        for (int c = 0; c < n; ++c)
            form->setCellText(r, c, line->m_texts[c], c == 0 ? 0 : 6, height, CPoint(0, 0), CString());
        // The yellow cell marks the cursor on screen only. The column is tested against the grid
        // as well as against the eight text columns, so a narrower grid is not indexed past its
        // end.
        if (!printing && r == t.getCurRow() && t.getCurCol() >= 0 && t.getCurCol() <= 7 && t.getCurCol() < cols) {
            form->setCellBkColor(r, t.getCurCol(), RGB(0xFF, 0xFF, 0x8C));
            form->setCellDrawBk(r, t.getCurCol(), 1);
        }
    }
    form->OnDraw(dc);
}

int fillTextRows(const std::vector<CVor_TableBaseLine*>& lines, CVor_Worksheet* sheet)
{
    int k = 0;
    for (CVor_TableBaseLine* l : lines) {
        // Skipped lines are counted too, so that each line keeps its own sheet row and the result
        // does not depend on what could be written. Ten lines return 11, and an empty table
        // returns 1.
        ++k;
        auto* line = dynamic_cast<CVor_TableTextLine*>(l);
        if (!line || !sheet)
            continue;
        const int n = std::min<int>(int(line->m_texts.GetSize()), 8);
        for (int c = 0; c < n; ++c) {
            // The conversion for the sheet works on a copy, so the table goes on showing its own
            // form of the text.
            CString text = line->m_texts[c];
            Steel_ReplaceTableStringToExcelString(text);
            // The first line has k = 1 and goes to sheet row 6, just below row 5, where the
            // quantity summary writes its weight caption. Sheet columns count from 1, hence c + 1.
            sheet->Cells().PutItem(k + 5, c + 1, text);
        }
    }
    return k + 1;
}

// The format must hold exactly one floating-point conversion, as v is passed on as a double:
// "%.2f" with 12.346 gives 12.35.
CString fmt(const char* f, double v)
{
    CString s;
    s.Format(f, v);
    return s;
}

// The value reaches Format as a long long, so the format needs %lld even where the caller has an
// int; the int is widened at the call.
CString fmtInt(const char* f, long long v)
{
    CString s;
    s.Format(f, v);
    return s;
}

// Cells are placed by position, so a column without text needs an empty CString to hold its place.
// Columns at the end can simply be left out.
CStringArray row(std::initializer_list<CString> cells)
{
    CStringArray a;
    for (const CString& c : cells)
        a.Add(c);
    return a;
}

// A bar of the library of bar groups, or marked as a group, has no automatic middle connections.
bool excludedFromSplices(CVor_Armix* bar)
{
    return bar->getRecordId().mainId == 109 || bar->isSteelGroup();
}

// The title is left out on purpose of the field list: each summary keeps the title its constructor
// gave it, while the project heads and the foot fields come from the list.
void copyHeaderFields(CVor_Template& to, const CVor_Template& from)
{
    to.m_varHead1.set(&from.m_varHead1);
    to.m_varHead2.set(&from.m_varHead2);
    to.m_varHead3.set(&from.m_varHead3);
    to.m_varFootLeft.set(&from.m_varFootLeft);
    to.m_varFootMid.set(&from.m_varFootMid);
    to.m_varFootRight.set(&from.m_varFootRight);
}

} // namespace

// ---- the quantity summary ----

CVor_SLSumaryTable::CVor_SLSumaryTable()
{
    // The units given here for the length and weight columns are only the starting state.
    // SummarySTeel replaces them with the units of the list it sums.
    static const Column cols[] = {{"钢筋部位", 24, -1}, {"序号", 8, -1},  {"钢筋规格", 10, -1},
                                  {"总长度", 15, 2},    {"总重量", 16, 4}, {"备注", 30, -1}};
    presetSummary(*this, *this, "钢筋用量汇总表", cols, 6);
}

CVor_SLSumaryTable::~CVor_SLSumaryTable() = default;

void CVor_SLSumaryTable::setLanguage(unsigned language)
{
    m_language = language;
    static const char* const en[] = {"Bar Loc", "No.", "Diam", "Total Length", "Total Weight", "Remarks"};
    static const char* const zh[] = {"钢筋部位", "序号", "钢筋规格", "总长度", "总重量", "备注"};
    // Language 1 selects English and every other value Chinese. Both tables must stay in the
    // column order of the constructor, because captions are replaced by index.
    setCaptions(*this, language == 1 ? en : zh);
}

CVor_TableTextLine* CVor_SLSumaryTable::Add(const CStringArray& texts)
{
    auto* line = new CVor_TableTextLine(texts);
    addLine(line);
    return line;
}

void CVor_SLSumaryTable::Draw(CDC* dc, CRect& client)
{
    // Testing dc first lets a null device context count as not printing instead of being
    // dereferenced.
    drawTextRows(*this, dc, client, dc && dc->IsPrinting());
}

int CVor_SLSumaryTable::fillExcel(CVor_Worksheet* sheet)
{
    // The caption cell is written only when the weight unit is not kilograms. Grams and tonnes add
    // their unit on a new line of the caption, and any other unit writes an empty text. Index 4
    // here is sheet column 5.
    if (sheet && m_units.GetSize() > 4 && m_units[4] != VOR_TUNIT_KG) {
        CString caption = m_captions.GetSize() > 4 ? m_captions[4] : CString();
        if (m_units[4] == VOR_TUNIT_G)
            caption += "\rg";
        else if (m_units[4] == VOR_TUNIT_T)
            caption += "\rt";
        else
            caption = CString();
        sheet->Cells().PutItem(5, 5, caption);
    }
    return fillTextRows(m_lines, sheet);
}

// ---- the joint-type summary ----

CVor_SLSumaryJTtable::CVor_SLSumaryJTtable()
{
    static const Column cols[] = {{"钢筋部位", 20, -1}, {"序号", 10, -1},     {"接头类型", 20, -1},
                                  {"接头规格", 15, -1}, {"接头数量", 15, -1}, {"备注", 20, -1}};
    presetSummary(*this, *this, "钢筋接头类型汇总表", cols, 6);
}

CVor_SLSumaryJTtable::~CVor_SLSumaryJTtable() = default;

void CVor_SLSumaryJTtable::setLanguage(unsigned language)
{
    m_language = language;
    static const char* const en[] = {"Bar Loc", "No.", "Connect Style", "Diam", "Num", "Remarks"};
    static const char* const zh[] = {"钢筋部位", "序号", "接头类型", "接头规格", "接头数量", "备注"};
    setCaptions(*this, language == 1 ? en : zh);
}

void CVor_SLSumaryJTtable::Add(const CStringArray& texts)
{
    addLine(new CVor_TableTextLine(texts));
}

void CVor_SLSumaryJTtable::Draw(CDC* dc, CRect& client)
{
    drawTextRows(*this, dc, client, dc && dc->IsPrinting());
}

int CVor_SLSumaryJTtable::fillExcel(CVor_Worksheet* sheet)
{
    return fillTextRows(m_lines, sheet);
}

CString Vor_JointSpecText(float dn, int style, int siKou, int siKouOrther, float dnOrther)
{
    const int d = vorTrunc(dn);
    const int e = vorTrunc(dnOrther);
    CString s;
    // One number is enough when the style is below 7 or both sides agree in flag and diameter.
    // Otherwise both sides are named: style 7 with flags 1 and 0 and diameters 25 and 25 gives
    // "25正—25反".
    if (style < 7 || (siKou == siKouOrther && d == e)) {
        s.Format("%d", d);
        return s;
    }
    auto side = [](int flag) { return flag == 1 ? "正" : "反"; };
    // A first side with flag 0 is written last, so the other side leads: flags 0 and 1 with
    // diameters 25 and 20 give "20正—25反".
    if (siKou != 0)
        s.Format("%d%s—%d%s", d, side(siKou), e, side(siKouOrther));
    else
        s.Format("%d%s—%d%s", e, side(siKouOrther), d, "反");
    return s;
}

// ---- what the summaries of both lists share ----

CString CVor_SLSumaryTable::lossNote(const CVor_SortRules& r)
{
    // The bar percentage comes first, then the coil percentage: 2 and 1.5 give "(含损耗=2.0%,1.5%)".
    // The note stays empty when showing is off or when only the coil loss is on.
    CString note;
    if (r.m_showLoss && r.m_lossBar && r.m_lossCoil)
        note.Format("(含损耗=%.1f%%,%.1f%%)", r.m_lossBarPercent, r.m_lossCoilPercent);
    else if (r.m_showLoss && r.m_lossBar)
        note.Format("(含损耗=%.1f%%)", r.m_lossBarPercent);
    return note;
}

// A diameter equal to m_coilMaxDN counts as coil. With a limit of 10 and a bar loss of 2 percent,
// 100 of diameter 12 becomes 102, while diameter 10 stays at 100 unless the coil loss is on.
double CVor_SLSumaryTable::withLoss(const CVor_SortRules& r, float dn, double weight)
{
    if (r.m_lossBar && dn > r.m_coilMaxDN)
        return weight * (1 + r.m_lossBarPercent * 0.01);
    if (r.m_lossCoil && dn <= r.m_coilMaxDN)
        return weight * (1 + r.m_lossCoilPercent * 0.01);
    return weight;
}

// The boundary is the same as in withLoss, so a specification takes the loss of the class it is
// summed in. coated indexes two-element sums and must be 0 for plain or 1 for coated bars.
void CVor_SLSumaryTable::DiameterClasses::add(float dn, float coilMaxDN, int coated, double length, double weight)
{
    if (dn <= coilMaxDN) {
        wireLen[coated] += length;
        wireWeight[coated] += weight;
    } else {
        barLen[coated] += length;
        barWeight[coated] += weight;
    }
}

// Gives one or two rows for a class. If only coated bars have length, they take the single row;
// otherwise the plain row is present even at 0.00, and a coated row follows it when there is any.
std::vector<CStringArray> CVor_SLSumaryTable::DiameterClasses::rows(bool coils, float coilMaxDN,
                                                                    const char* coatedAloneFormat) const
{
    // Only the coil class carries the heading text, which is why addBreakdownRows asks for the
    // coils first.
    const CString first = coils ? "按钢筋直径分类" : "";
    const CString spec = (coils ? "d≤" : "d＞") + DNtoString(coilMaxDN);
    const double* len = coils ? wireLen : barLen;
    const double* weight = coils ? wireWeight : barWeight;
    std::vector<CStringArray> out;
    if (len[0] < 0.0001 && len[1] > 0.00001) {
        out.push_back(row({first, CString(), spec, fmt("%.2f", len[1]), fmt(coatedAloneFormat, weight[1]),
                           CString("环氧树脂涂层钢筋")}));
        return out;
    }
    out.push_back(row({first, CString(), spec, fmt("%.2f", len[0]), fmt("%.3f", weight[0])}));
    if (len[1] > 0.00001) {
        // The plain row gets its remark only when a coated row follows to tell it from. It must be
        // added before the push, since back() is the coated row afterwards.
        out.back().Add("普通钢筋");
        out.push_back(row({CString(), CString(), CString(), fmt("%.2f", len[1]), fmt("%.3f", weight[1]),
                           CString("环氧树脂涂层钢筋")}));
    }
    return out;
}

// ---- building the summaries ----

namespace {

// What the quantity summary counts of the bars: lengths (in the total-length unit) per
// specification for the whole list and for each element type, and the stirrups' bar count.
struct QuantityAmounts
{
    std::vector<CVor_AmoutSteel> items;
    std::vector<CVor_AmoutGroup> groups;
    long long stirrups = 0;
};

// The grades the summary shows a row for, with the weight below which a grade's row is left out.
struct GradeClass
{
    int code;
    const char* text;
    double threshold;
    double weight;
};

// The sums of the rows per specification.
struct QuantityTotals
{
    double weight = 0; // with the losses
    double price = 0;
    // These class sums take the weight shown in the specification rows, which holds the loss only
    // when m_lossPlace is 1. The grade sums below take the weight with the losses in either case.
    CVor_SLSumaryTable::DiameterClasses classes;
    // The rows come out in this order, not by code. The texts are not passed through Format, so
    // both percent signs stay in them.
    std::vector<GradeClass> grades = {{1, "HPB300(%%A)", 0.00001, 0}, {2, "HRB335(%%B)", 0.0001, 0},
                                      {3, "HRB400(%%C)", 0.0001, 0},  {4, "HRB500(%%D)", 0.1, 0},
                                      {53, "HRB600(%%u)", 0.1, 0},    {54, "HRB600E(%%v)", 0.1, 0},
                                      {55, "HRB630(%%w)", 0.1, 0},    {56, "HRB630E(%%x)", 0.1, 0},
                                      {5, "HRB500(%%E)", 0.1, 0}};
};

// Counts the bars of the list, each in its element type's group ("其它" before the first), times
// its element's count; every bar gets its default middle connection when it has none.
QuantityAmounts countQuantityAmounts(const CVor_SLTable& t, double toShape, double shapeToLength)
{
    QuantityAmounts out;
    CString group("其它");
    // The count holds from an element line to the next one; an element type line changes the group
    // but not this count. Bars before the first element line count once.
    long long eleNum = 1;
    for (CVor_TableBaseLine* l : t.getLines()) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (line->isEleTypeLine())
            group = line->getEleType();
        else if (line->isElementLine())
            eleNum = line->getEleNum();
        if (line->isNull() || !line->isSteelLine())
            continue;
        CVor_Steel* bar = line->getBar();
        bar->getFirstMidConnect();
        double amount;
        if (bar->isMultiVal()) {
            const long long n = bar->getMultiGroup();
            // The pieces run evenly from the first length to the second, so their sum is the mean
            // times the piece count. Lengths 1000 and 2000 with 5 pieces, 2 bars and 3 elements
            // give 1500 x 30 = 45000 before the unit factor.
            amount = (double(bar->getLength(0, toShape)) + double(bar->getLength(1, toShape))) * 0.5 * double(n) *
                     double(bar->getNum()) * double(eleNum) * shapeToLength;
            if (bar->isGuJin())
                out.stirrups = saturatedAdd(out.stirrups, product(bar->getNum(), n, eleNum));
        } else {
            const long long whole =
                bar->isAutoLength() ? vorTruncLL(bar->getLength(0, toShape)) : vorTruncLL(bar->typedLength());
            // Summed in 64 bits: a long bar counted in many elements exceeds the int range.
            amount = double(product(whole, bar->getNum(), eleNum)) * shapeToLength;
            if (bar->isGuJin())
                out.stirrups = saturatedAdd(out.stirrups, product(bar->getNum(), eleNum, 1));
        }
        // The same amount goes into both sums, so the rows by element type and the rows for the
        // whole list add up to the same lengths.
        addAmoutSteel(bar, amount, out.items);
        addAmoutGroupSteel(bar, amount, group, out.groups);
    }
    return out;
}

// A row per element type ("其它" last), then a row per specification of its bars.
void addGroupRows(CVor_SLSumaryTable& sum, std::vector<CVor_AmoutGroup>& groups, const CVor_SortRules& r,
                  double lengthToM, double kgToW)
{
    // The list must not be empty, as front() needs an element; SummarySTeel returns before this
    // call when there are no groups. The entry is copied before erase destroys it, then appended.
    if (groups.front().m_name == "其它") {
        CVor_AmoutGroup other = groups.front();
        groups.erase(groups.begin());
        groups.push_back(other);
    }
    for (CVor_AmoutGroup& g : groups) {
        sum.Add(row({g.m_name}));
        Vor_SortAmoutSteels(g.m_steels, r.m_sortDN == 0);
        int n = 1;
        for (const CVor_AmoutSteel& a : g.m_steels) {
            // The amount is turned into metres, multiplied by the weight per metre and then
            // converted from kilograms: 200 m at 0.5 with a factor of 0.001 gives 0.1 t. Losses
            // are not added in these rows.
            const double weight = Steel_UnitWeight(a.m_grade, a.m_dn) * a.m_amount * lengthToM * kgToW;
            sum.Add(row({CString(), fmtInt("%lld", n++), Steel_SpecToTableString(a.m_grade, a.m_dn, a.m_steelType),
                         fmt("%.2f", a.m_amount), fmt("%.3f", weight)}));
            sum.setModified(1);
        }
    }
}

// The totals per specification under "各规格合计": length, weight (with the loss where the rules
// put it there) and cost from the list's price records. Answers the sums the rows below take.
QuantityTotals addSpecRows(CVor_SLTable& t, CVor_SLSumaryTable& sum, std::vector<CVor_AmoutSteel>& items,
                           const CString& lossNote, double lengthToM, double kgToW, double tToW)
{
    const CVor_SortRules& r = t.getSortRules();
    CVor_SteelYuanCaiDataLib stock;
    stock.readFile(Setrix_YuanCaiFile());
    Vor_SortAmoutSteels(items, r.m_sortDN == 0);
    sum.Add(CStringArray());
    CStringArray caption = row({CString(t.m_language == 1 ? "Total" : "各规格合计")});
    // m_lossPlace decides where the loss appears. With 1 the note stands here and the rows below
    // include the loss; with 0 addTotalRows puts the note beside the total.
    if (r.m_lossPlace == 1)
        caption.Add(lossNote);
    sum.Add(caption);
    sum.setModified(1);

    QuantityTotals totals;
    int n = 1;
    for (const CVor_AmoutSteel& a : items) {
        // G is the plain weight, H the weight with its loss and R the one the row shows. With G =
        // 100 and a 2 percent loss H is 102; the total takes 102 in both cases, while R is 102
        // only when m_lossPlace is 1.
        const double G = Steel_UnitWeight(a.m_grade, a.m_dn) * a.m_amount * kgToW * lengthToM;
        const double H = CVor_SLSumaryTable::withLoss(r, a.m_dn, G);
        const double R = r.m_lossPlace == 1 ? H : G;
        totals.weight += H;

        const CVor_SteelYuanCaiData* entry = t.priceRecord(a.m_dn, a.m_grade, a.m_steelType, stock);
        const double p = entry ? entry->m_price : 0;
        CString price;
        // No record and a price of zero or less are treated alike: the row says that the material
        // has no price, and nothing is added to the cost.
        if (p <= 0) {
            price = "原材未定价";
        } else {
            // Dividing by tToW brings the weight back to tonnes, the unit the price is for: 2500
            // kg is 2.5 t, and at 4000 that makes 10000.00. The row prices its shown weight, the
            // total the weight with the loss.
            price.Format("%.2f 元", R / tToW * p);
            totals.price += H / tToW * p;
        }
        sum.Add(row({CString(), fmtInt("%lld", n++), Steel_SpecToTableString(a.m_grade, a.m_dn, a.m_steelType),
                     fmt("%.2f", a.m_amount), fmt("%.3f", R), price}));
        sum.setModified(1);

        totals.classes.add(a.m_dn, r.m_coilMaxDN, a.m_steelType >= 1 ? 1 : 0, a.m_amount, R);
        // A grade missing from this table gets no row in the breakdown by grade, though its weight
        // is still in the total above.
        for (GradeClass& g : totals.grades)
            if (g.code == a.m_grade)
                g.weight += H;
    }
    return totals;
}

// Under "其中": the rows by diameter class and, when the rules ask, by grade.
void addBreakdownRows(CVor_SLSumaryTable& sum, const CVor_SortRules& r, const QuantityTotals& totals)
{
    sum.Add(CStringArray());
    sum.Add(row({CString("其中")}));
    for (bool coils : {true, false}) {
        for (const CStringArray& cells : totals.classes.rows(coils, r.m_coilMaxDN, "%.3f"))
            sum.Add(cells);
        sum.setModified(1);
    }
    if (r.m_byGrade) {
        // The heading belongs to the first grade that passes its threshold, not to the first of
        // the table, so the flag is cleared only after a row has been added.
        bool first = true;
        for (const GradeClass& g : totals.grades) {
            if (!(g.weight > g.threshold))
                continue;
            sum.Add(row({CString(first ? "按钢筋级别分类" : ""), CString(), CString(g.text), CString(),
                         fmt("%.2f", g.weight)}));
            sum.setModified(1);
            first = false;
        }
    }
}

// The total weight (with the loss note where the rules put it there) and, when asked, the total
// cost.
void addTotalRows(CVor_SLSumaryTable& sum, const CVor_SortRules& r, bool english, const QuantityTotals& totals,
                  const CString& lossNote)
{
    sum.Add(CStringArray());
    CStringArray total = row({CString(english ? "Total Weight" : "总重"), CString(), CString(), CString(),
                              fmt("%.3f", totals.weight)});
    if (r.m_lossPlace == 0)
        total.Add(r.m_showLoss && r.m_lossBar ? lossNote : CString());
    sum.Add(total);
    if (r.m_totalPrice)
        sum.Add(row({CString(english ? "Total Cost" : "总金额"), CString(), CString(), CString(),
                     fmt("%.2f 元", totals.price)}));
    sum.setModified(1);
}

} // namespace

// Fills target, or a new table when target is null, and returns it; nothing here deletes it. A
// list without lines or without counted bars returns a sheet without rows, so callers get a table
// in those cases too.
CVor_SLSumaryTable* CVor_SLTable::SummarySTeel(CVor_SLSumaryTable* target)
{
    // Lives until the function returns, so it spans the counting, which can give bars their
    // default middle connection.
    StoredChangeBatch stored(*this);
    // The sheet, emptied or new, with the list's page, units and header fields.
    CVor_SLSumaryTable* sum = target ? target : new CVor_SLSumaryTable;
    sum->clearnAllLineOnly();
    sum->CopyPageSetting(this);
    if (m_units.GetSize() < 9 || sum->m_units.GetSize() < 5)
        throw std::invalid_argument("quantity summary: unit columns");
    // The units come from the list's shape, total length and total weight columns. These are fixed
    // positions in the column table of CVor_SLTable::initDefaults, so moving a column there means
    // changing the indexes here.
    const int S = m_units[3], L = m_units[7], W = m_units[8];
    sum->m_units[3] = L;
    sum->m_units[4] = W;
    copyHeaderFields(*sum, *this);
    if (m_lines.empty())
        return sum;
    sum->initTableCover();

    // Lengths travel from millimetres to the shape unit and from there to the total-length unit.
    // With millimetres and metres the factors are 1 and 0.001.
    QuantityAmounts amounts = countQuantityAmounts(*this, transUnit(VOR_TUNIT_MM, S), transUnit(S, L));
    if (amounts.groups.empty())
        return sum;
    const double lengthToM = transUnit(L, VOR_TUNIT_M);
    const double kgToW = transUnit(VOR_TUNIT_KG, W);
    const CVor_SortRules& r = m_rules;
    if (r.m_byEleType)
        addGroupRows(*sum, amounts.groups, r, lengthToM, kgToW);
    const CString lossNote = CVor_SLSumaryTable::lossNote(r);
    QuantityTotals totals = addSpecRows(*this, *sum, amounts.items, lossNote, lengthToM, kgToW, transUnit(VOR_TUNIT_T, W));
    addBreakdownRows(*sum, r, totals);

    // The stirrup fee: per stirrup counted, or per the count the rules give.
    if (r.m_stirrupFee) {
        const long long k = r.m_stirrupAutoCount ? amounts.stirrups : (long long)r.m_stirrupCount;
        const float fee = float(k) * r.m_stirrupFeeEach;
        sum->Add(row({CString("箍筋总计"), CString(), CString(), fmtInt("%lld根", k), fmt("%.2f元", double(fee)),
                      fmt("（%.2f元/根）", double(r.m_stirrupFeeEach))}));
        sum->setModified(1);
        // The fee has to be added before addTotalRows writes the cost: 1200 stirrups at 0.50 raise
        // it by 600.
        totals.price += double(fee);
    }
    if (totals.weight > 0)
        addTotalRows(*sum, r, m_language == 1, totals, lossNote);
    return sum;
}

// Gives the bar's total length in metres and the multipliers for its end and middle connections,
// and rewrites the joint counts stored in the bar. A null bar leaves the results as they were, so
// callers must set them first.
void CVor_SLTable::singleSteelAmount(CVor_Armix* bar, int eleNum, double& length, int& endCount, int& midCount)
{
    if (!bar)
        return;
    if (m_units.GetSize() < 8)
        throw std::invalid_argument("joint summary: unit columns");
    const int S = m_units[3];
    const double F = transUnit(VOR_TUNIT_MM, S);
    const double K = transUnit(S, VOR_TUNIT_M);
    // Undoes the shape unit, as autoCalNum is given whole millimetres: with metres F is 0.001 and
    // 2.5 becomes 2500. A factor of zero gives length 0 instead of a division by zero.
    auto mm = [F](double v) { return F != 0 ? vorTrunc(v / F) : 0; };
    CVor_MidConnect* M = bar->getFirstMidConnect();
    const bool excluded = excludedFromSplices(bar);
    const bool automatic = M->m_state && m_rules.m_autoMidConnect;
    const long long a = eleNum;
    int C = 0, R = 0;
    auto clampInt = [](long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); };
    if (bar->isMultiVal()) {
        const long long n = bar->getMultiGroup();
        const double x = bar->getLength(0, F), y = bar->getLength(1, F);
        endCount = clampInt(product(n, bar->getNum(), a));
        length = (double(x) + double(y)) * 0.5 * double(n) * double(bar->getNum()) * double(a) * K;
        // Returning here leaves the connections of a bar group as they are, because the code that
        // rewrites counts and drops extra connections comes later.
        if (excluded) {
            midCount = endCount;
            return;
        }
        if (automatic) {
            // n pieces have n - 1 gaps: 1000 to 2000 in 5 pieces gives a step of 250 and inner
            // lengths of 1250, 1500 and 1750. Fewer than two pieces would divide by zero or less.
            const double step = n < 2 ? 0.0 : std::fabs(y - x) / double(n - 1);
            int jx = M->autoCalNum(mm(x));
            int jy = M->autoCalNum(mm(y));
            // With T set, each piece with more than one joint gives one of them to R, the count
            // for the second connection, and leaves the rest in C.
            const bool T = m_rules.m_reverseSleeve && (M->m_style == 7 || M->m_style == 8);
            if (jx != jy) {
                // Every piece between the shortest and the longest; a group count beyond any real
                // bar group (read from a damaged file) stops the walk at kMaxPieces.
                const long long pieces = std::min<long long>(n - 2, kMaxPieces);
                for (long long i = 1; i <= pieces; ++i) {
                    int ji = M->autoCalNum(mm(double(i) * step + std::min(x, y)));
                    if (ji > 1 && T) {
                        --ji;
                        ++R;
                    }
                    C = int(std::min<long long>(INT_MAX, (long long)C + ji));
                }
                if (jx > 1 && T) {
                    --jx;
                    ++R;
                }
                if (jy > 1 && T) {
                    --jy;
                    ++R;
                }
                // Joint counts of 1, 1, 2, 2 and 3 along five pieces with T set give C = 6 and R =
                // 3, which together are the nine joints.
                C = int(std::min<long long>(INT_MAX, (long long)C + jx + jy));
            } else if (jy > 1 && T) {
                // Both ends need the same number of joints, so one multiplication replaces the
                // walk: 3 joints on each of 5 pieces give R = 5 and C = 10.
                R = clampInt(n);
                C = clampInt((long long)(jy - 1) * n);
            } else {
                C = clampInt((long long)jy * n);
            }
            // The piece count is left out here because C and R are already summed over all the
            // pieces; multiplying by n again would count them twice.
            midCount = clampInt(a * bar->getNum());
        }
    } else {
        const double L = bar->isAutoLength() ? double(bar->getLength(0, F)) : double(bar->typedLength());
        const int Lmm = mm(L);
        // Automatic joints need a bar longer than m_dingChi; one of exactly that length gets none,
        // and C stays 0.
        if (!excluded && M->m_state && M->m_dingChi < Lmm && m_rules.m_autoMidConnect) {
            C = M->autoCalNum(Lmm);
            if (M->m_style >= 7 && C > 1 && m_rules.m_reverseSleeve) {
                R = 1;
                --C;
            }
        }
        length = double(bar->getNum()) * L * double(a) * K;
        endCount = midCount = clampInt(a * bar->getNum());
        if (excluded)
            return;
    }
    // Removes connections from the end and keeps the first. The array holds raw pointers, so each
    // one is deleted before its slot is removed.
    auto dropAfterFirst = [bar] {
        while (bar->m_midConnects.GetSize() > 1) {
            delete bar->m_midConnects[bar->m_midConnects.GetSize() - 1];
            bar->m_midConnects.RemoveAt(bar->m_midConnects.GetSize() - 1);
        }
    };
    CString s;
    if (automatic) {
        s.Format("%d", C);
        M->m_numString = s;
        if (R > 0) {
            CVor_MidConnect* second = bar->getSecendMidConnect();
            // getSecendMidConnect may have grown the array; the first stays where it was.
            M = bar->getFirstMidConnect();
            second->m_siKou = 0;
            if (M->m_autoCal) {
                s.Format("%d", R);
                second->m_numString = s;
            }
        } else {
            // No reversed joints this time, so a second connection left by an earlier calculation
            // must go or it would still be counted.
            dropAfterFirst();
        }
    } else {
        // A count entered by hand stays; only one that was calculated is reset, so that switching
        // the automatic off leaves no old number behind.
        if (M->m_autoCal)
            M->m_numString = "0";
        dropAfterFirst();
    }
}

CVor_SLSumaryJTtable* CVor_SLTable::SummaryJT(CVor_SLSumaryJTtable* target)
{
    CVor_SLSumaryJTtable* sum = target ? target : new CVor_SLSumaryJTtable;
    sum->clearnAllLineOnly();
    sum->CopyPageSetting(this);
    copyHeaderFields(*sum, *this);
    if (m_units.GetSize() < 8)
        throw std::invalid_argument("joint summary: unit columns");
    if (m_lines.empty())
        return sum;
    sum->initTableCover();

    std::vector<CVor_AmoutGroup> groups;
    std::vector<CVor_AmoutConnect> all;
    CString group("其它");
    int eleNum = 1;
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (line->isEleTypeLine())
            group = line->getEleType();
        else if (line->isElementLine())
            eleNum = line->getEleNum();
        if (line->isNull() || !line->isSteelLine())
            continue;
        CVor_Steel* bar = line->getBar();
        // Cleared for every bar, since singleSteelAmount does not set each result on each path; a
        // varying bar without automatic joints leaves Q untouched.
        double length = 0;
        int P = 0, Q = 0;
        // Must run before the connections are added up, because it brings the counts stored in the
        // bar up to date.
        singleSteelAmount(bar, eleNum, length, P, Q);
        addAmoutGroupConnect(bar, P, group, groups);
        CVor_AmoutGroup::addEndConnect(bar, P, all);
        addAmoutGroupMidConnect(bar, Q, group, groups);
        CVor_AmoutGroup::addMidConnect(bar, Q, all);
    }
    if (groups.empty())
        return sum;

    auto recordRow = [&](int number, const CVor_AmoutConnect& c) {
        CStringArray cells;
        cells.Add(CString());
        cells.Add(fmtInt("%lld", number));
        cells.Add(armix_getConnectString(c.m_style));
        cells.Add(Vor_JointSpecText(c.m_dn, c.m_style, c.m_siKou, c.m_siKouOrther, c.m_dnOrther));
        cells.Add(fmtInt("%lld", c.m_num));
        sum->Add(cells);
        sum->setModified(1);
    };
    if (groups.front().m_name == "其它") {
        CVor_AmoutGroup other = groups.front();
        groups.erase(groups.begin());
        groups.push_back(other);
    }
    for (CVor_AmoutGroup& g : groups) {
        sum->Add(row({g.m_name}));
        sum->setModified(1);
        Vor_SortAmoutConnects(g.m_connects, m_rules.m_sortDN == 0);
        // Numbers restart in each group and advance only for rows that are written, so skipped
        // connections leave no gaps. The rows for the whole list below test the count alone.
        int u = 1;
        for (const CVor_AmoutConnect& c : g.m_connects)
            if (c.m_num >= 1 && c.m_style >= 2)
                recordRow(u++, c);
    }
    Vor_SortAmoutConnects(all);
    sum->Add(row({CString("合计")}));
    sum->setModified(1);
    if (m_rules.m_sortDN == 0)
        std::reverse(all.begin(), all.end());
    int t = 1;
    for (const CVor_AmoutConnect& c : all)
        if (c.m_num >= 1)
            recordRow(t++, c);
    return sum;
}
