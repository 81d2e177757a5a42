// Contents, purchase list and cutting plan of a bar list.
#include "setuptable.h"

#include "jobstop.h"

#include "amount.h"
#include "contents.h"
#include "jinhuotable.h"
#include "optimizeclient.h"
#include "process/processline.h"
#include "steelgrade.h"
#include "sorttabrix.h"
#include "steelspec.h"
#include "youhuatable.h"

#include "SteelYuanCai.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Builds the tables derived from a bar list: a contents page, a purchase list with weights and
// costs, and a cutting plan for one steel grade and diameter. The purchase list sums bar lengths
// per specification, then turns them into stock bars or coil lengths by means of price records.
// The cutting plan collects single pieces, groups them by specification and hands the matching
// groups to an optimiser. The job classes run a build on a private copy of the list; finish() then
// carries the result and any price records gained back to the live list, so it must follow run().
// The group limit below caps tapered bars in both calculations.
constexpr int kMaxGroups = 10000;

CString fmt(const char* f, double v)
{
    CString s;
    s.Format(f, v);
    return s;
}

CStringArray cellsOf(std::initializer_list<CString> cells)
{
    CStringArray a;
    for (const CString& c : cells)
        a.Add(c);
    return a;
}

// Null selects GetOptimizerApi() when a plan is built. The pointer is not owned here, so the
// binding must outlive any plan that may be using it; it is atomic because plans can be built on a
// worker thread.
std::atomic<const CVor_OptimizerApi*> g_cuttingOptimizer{nullptr};

// Guards g_clock, which now() reads and Vor_SetPurchaseClock swaps.
std::mutex g_clockLock;
std::function<QDateTime()> g_clock;

// An installed clock is called while the lock is held, so it must not call Vor_SetPurchaseClock
// itself: the mutex is not recursive.
QDateTime now()
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

} // namespace

void Vor_SetCuttingOptimizer(const CVor_OptimizerApi* binding)
{
    g_cuttingOptimizer = binding;
}

// The swap leaves the previous clock in the parameter, which is returned so that a caller can put
// it back later. An empty function restores the system time.
std::function<QDateTime()> Vor_SetPurchaseClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    std::swap(g_clock, clock);
    return clock;
}

// ---- contents ----

CVor_TableContents* CVor_SetupTable::TableContens(CVor_TableContents* sheet)
{
    // A sheet passed in is emptied and refilled; with null a new one is made, and the caller
    // receives it as a raw pointer.
    if (sheet)
        sheet->clearnAllLineOnly();
    else
        sheet = new CVor_TableContents;
    sheet->m_orientation = m_orientation;
    sheet->m_rowNum = m_rowNum;
    CArray<int, int> pages;
    // Fills pages alongside the returned elements, so index i in both means the same element. An
    // element without a page entry is listed with page 0.
    const std::vector<CVor_SetupTableLine*> elements = getAllEleList(pages);
    const int width = m_orientation == 1 ? 60 : 93;
    for (size_t i = 0; i < elements.size(); ++i) {
        CString text;
        text.Format("%s(%d件)", elements[i]->getElement().GetString(), elements[i]->getEleNum());
        // Pads with dots so that the page numbers line up: a text of length 20 gets 40 dots at
        // width 60. A text already at or over the width is left whole.
        while (text.GetLength() < width)
            text += ".";
        CString page;
        page.Format("%d", int(i) < pages.GetSize() ? pages[int(i)] : 0);
        sheet->Add(cellsOf({text, page}));
        sheet->setModified(1);
    }
    return sheet;
}

// ---- purchase list ----

// The length in metres a bar line adds for n members (tapered bars by the mean of their ends).
static double barMetres(CVor_Steel* bar, long long n, int shapeUnit)
{
    // Typed lengths are held in the shape unit, so computed lengths are fetched in that unit too
    // and the product is converted to metres once, at the end.
    const double toShape = CVor_Template::transUnit(VOR_TUNIT_MM, shapeUnit);
    const double shapeToM = CVor_Template::transUnit(shapeUnit, VOR_TUNIT_M);
    if (bar->isMultiVal()) {
        const long long g = std::min(bar->getMultiGroup(), kMaxGroups);
        // Mean of both ends times bars per group, groups and members. With a shape unit of mm,
        // ends of 1000 and 2000, 5 bars a group, 2 groups and 3 members give 1500 * 5 * 2 * 3 =
        // 45000 mm, or 45 m.
        return (double(bar->getLength(0, toShape)) + double(bar->getLength(1, toShape))) / 2 * double(g) *
               double(bar->getNum()) * double(n) * shapeToM;
    }
    const double typed = bar->isAutoLength() ? double(bar->getLength(0, toShape)) : double(bar->typedLength());
    // The fraction of a shape unit is dropped before multiplying, so 1234.7 mm counts as 1234 mm
    // for each bar.
    return std::trunc(typed) * double(bar->getNum()) * double(n) * shapeToM;
}

// Works in three passes: sum metres per specification over the lines, write one row per
// specification while adding to the class sums, then append the totals and the breakdown by
// diameter.
CVor_SteelJinHuoSumaryTable* CVor_SetupTable::JinHuo(CVor_SteelJinHuoSumaryTable* sheet)
{
    StoredChangeBatch stored(*this);
    if (sheet)
        sheet->clearnAllLineOnly();
    else
        sheet = new CVor_SteelJinHuoSumaryTable;
    // Checked before any indexing: columns of m_units are read by number below, and index 5 of the
    // sheet's units is written.
    if (m_units.GetSize() < 10 || sheet->m_units.GetSize() < 6)
        throw std::invalid_argument("purchase list: unit columns");
    const int weightUnit = m_units[VOR_COL_TOTALWEIGHT];
    sheet->m_units[2] = m_units[VOR_COL_TOTALLEN];
    sheet->m_units[5] = weightUnit;
    const bool english = m_language == 1;
    sheet->setLanguage(m_language);

    // h0 .. h6 are the texts 1 .. 7 (the first is the form title, kept only).
    CString* h = m_jinhuoHead + 1;
    // Defaults are written into m_jinhuoHead itself, not just the sheet. A generated time stamp
    // therefore stays for later builds until the text is emptied again.
    if (h[0].IsEmpty())
        h[0] = Vor_FromQString(now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // A single space counts as filled in, so the heading prints blank and is not replaced next
    // time.
    if (h[1].IsEmpty())
        h[1] = " ";
    if (h[2].IsEmpty())
        h[2].Format("%s-%s", m_varHead1.m_formula.GetString(), m_varHead2.m_formula.GetString());
    if (h[3].IsEmpty())
        h[3] = " ";
    if (h[4].IsEmpty())
        h[4] = m_varFootLeft.m_formula;
    if (h[5].IsEmpty())
        h[5] = m_varFootMid.m_formula;
    if (h[6].IsEmpty())
        h[6] = m_varFootRight.m_formula;
    sheet->m_varTopRight.m_formula = h[0];
    sheet->m_varHead1.m_formula = h[1];
    sheet->m_varHead2.m_formula = h[2];
    sheet->m_varHead3.m_formula = h[3];
    sheet->m_varFootLeft.m_formula = h[4];
    sheet->m_varFootMid.m_formula = h[5];
    sheet->m_varFootRight.m_formula = h[6];
    sheet->initTableCover();
    // An empty list still returns a sheet with its headings and cover set.
    if (m_lines.empty())
        return sheet;

    std::vector<CVor_AmoutSteel> steels;
    // Member count applied to the bars that follow. Bars ahead of the first element line use the
    // default; an element line replaces it for those below, so the lines must be walked in table
    // order.
    long long n = m_defaultEleNum;
    unsigned long long step = 0;
    for (CVor_TableBaseLine* base : m_lines) {
        // Polls for a stop request once in 256 lines, which keeps the check cheap on long lists.
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            n = line->getEleNum();
            continue;
        }
        CVor_Steel* bar = line->getSteelBar();
        if (!bar || !bar->isProcess())
            continue;
        addAmoutSteel(bar, barMetres(bar, n, m_units[VOR_COL_SHAPE]), steels);
    }
    const CVor_SortRules& r = m_rules;
    // Sorting comes before the row loop because the row numbers are handed out in this order.
    Vor_SortAmoutSteels(steels, r.m_sortDN == 0);

    CVor_SteelYuanCaiDataLib library;
    library.readFile(Setrix_YuanCaiFile());
    // Lengths are metres here whatever unit the total-length column shows.
    const double fw = transUnit(VOR_TUNIT_KG, weightUnit);
    const double ft = transUnit(VOR_TUNIT_T, weightUnit);
    auto addRow = [&](const CStringArray& cells) {
        sheet->Add(cells);
        sheet->setModified(1);
    };

    double totalWeight = 0, totalCost = 0;
    // [wire, bar][ordinary, epoxy]
    double sumLen[2][2] = {}, sumWeight[2][2] = {}, sumCost[2][2] = {};
    int k = 0;
    for (const CVor_AmoutSteel& s : steels) {
        double N = s.m_amount;
        // At most one allowance applies, chosen by diameter: above m_coilMaxDN the bar percentage,
        // otherwise the coil one. A 2 percent loss turns 100 m into 102 m.
        if (r.m_lossBar && s.m_dn > r.m_coilMaxDN)
            N *= 1 + r.m_lossBarPercent * 0.01;
        else if (r.m_lossCoil && s.m_dn <= r.m_coilMaxDN)
            N *= 1 + r.m_lossCoilPercent * 0.01;
        CStringArray cells;
        cells.SetSize(7);
        cells[0].Format("%d", ++k);
        cells[1] = Steel_SpecToTableString(s.m_grade, s.m_dn, s.m_steelType);
        cells[2] = fmt("%.2f", N);
        const CVor_SteelYuanCaiData* price = priceRecord(s.m_dn, s.m_grade, s.m_steelType, library);
        // The sign of the stock length selects the case: negative is coil, zero (also used when
        // there is no record) is undefined, positive is a stock bar length in metres.
        const int U = price ? price->m_length : 0;
        if (U < 0) {
            // Coil material: bought by length, never counted in stock bars.
            cells[3] = s.m_grade == 1 ? "盘圆" : (s.m_grade == 2 || s.m_grade == 3) ? "盘螺" : "盘条";
            cells[4] = fmt("%.2fm", N);
        } else if (U == 0) {
            cells[3] = "未定义";
            cells[4] = fmt("%.2fm", N);
        } else {
            // Stock bars to buy: the quotient, one more beyond a hundredth, held within +-1e15 (a NaN
            // buys none), so that no amount a file holds makes the conversion undefined.
            const double q = N / U;
            long long V = 0;
            if (std::isnan(q))
                V = 0;
            else if (q >= 1e15)
                V = 1000000000000000LL;
            else if (q <= -1e15)
                V = -1000000000000000LL;
            else {
                V = (long long)q;
                // The hundredth absorbs rounding noise in the sum. With 12 m stock, 100 m gives
                // 8.33 and buys 9 bars, while 96.06 m gives 8.005 and buys 8.
                if (std::fabs(q - double(V)) > 0.01)
                    ++V;
            }
            cells[3].Format("%d", U);
            cells[4].Format("%lld根", V);
            // From here on N is the length bought, not the length needed: 9 bars of 12 m make 108
            // m. Weight, cost and class sums use it, while column 2 has already recorded the
            // needed length.
            N = double(U) * double(V);
        }
        const double W = Steel_UnitWeight(s.m_grade, s.m_dn) * N * fw;
        cells[5] = fmt("%.3f", W);
        totalWeight += W;
        const double P = price ? price->m_price : 0;
        double C = 0;
        // A price below 1 counts as not set: the row still adds to the total weight but nothing to
        // the total cost.
        if (P < 1) {
            cells[6] = "原材未定价";
        } else {
            // With kg shown, ft is 1000, so 2500 kg at 4000 a tonne costs 2.5 * 4000 = 10000.
            C = W / ft * P;
            cells[6] = fmt("%.2f 元", C);
            totalCost += C;
        }
        addRow(cells);
        // The class follows the diameter alone, even if the price record sells a thin bar as
        // straight stock or a thick one as coil.
        const int size = s.m_dn <= r.m_coilMaxDN ? 0 : 1;
        const int coated = s.m_steelType > 0 ? 1 : 0;
        sumLen[size][coated] += N;
        sumWeight[size][coated] += W;
        sumCost[size][coated] += C;
    }

    if (totalWeight > 0) {
        addRow(CStringArray());
        CStringArray cells;
        cells.SetSize(7);
        cells[0] = english ? "Total Weight" : "总重量";
        cells[5] = fmt("%.3f", totalWeight);
        addRow(cells);
    }
    if (totalCost > 0 && r.m_totalPrice) {
        CStringArray cells;
        cells.SetSize(7);
        cells[0] = english ? "Total Cost" : "总金额";
        cells[6] = fmt("%.2f 元", totalCost);
        addRow(cells);
    }
    if (!(r.m_byDiameterClass || r.m_byGrade || r.m_stirrupFee || r.isStateGu() || r.isStateGuai() ||
          r.isStateZhi()))
        return sheet;
    {
        CStringArray cells;
        cells.Add("其中");
        addRow(cells);
    }
    if (!r.m_byDiameterClass)
        return sheet;
    const CString T = DNtoString(r.m_coilMaxDN);
    for (int size = 0; size < 2; ++size) {
        const CString spec = (size == 0 ? "d≤" : "d＞") + T;
        const double* len = sumLen[size];
        const double* weight = sumWeight[size];
        const double* cost = sumCost[size];
        auto classRow = [&](const CString& first, int c, const CString& note, const char* weightFormat) {
            CStringArray cells;
            cells.SetSize(7);
            cells[1] = first;
            cells[2] = fmt("%.2f", len[c]);
            cells[3] = note;
            cells[5] = fmt(weightFormat, weight[c]);
            cells[6] = fmt("%.2f 元", cost[c]);
            addRow(cells);
        };
        // A class holding only epoxy-coated steel gets one row that carries the diameter label.
        // Otherwise the ordinary row is written, even with zero sums, and a coated row with a
        // blank label follows if needed. The small limits stand in for a comparison with zero.
        if (len[0] < 0.0001 && len[1] > 0.00001) {
            classRow(spec, 1, "环氧树脂涂层钢筋", size == 0 ? "%.3f " : "%.3f");
        } else {
            classRow(spec, 0, len[1] > 0.00001 ? "普通钢筋" : "", "%.3f");
            if (len[1] > 0.00001)
                classRow(CString(), 1, "环氧树脂涂层钢筋", "%.3f");
        }
    }
    return sheet;
}

// ---- cutting plan ----

CVor_YouhuaDuanLiaoTable* CVor_SetupTable::toDuanLiaoTable(CVor_YouhuaDuanLiaoTable* table)
{
    // Starting values offered to the selection. If it returns false, the table comes back
    // untouched, which may mean null.
    int grade = 2;
    float dn = 20.0f;
    if (!selectDuanLiaoSpec(grade, dn))
        return table;
    return toDuanLiaoTable(table, grade, dn);
}

int CVor_SetupTable::selectDuanLiaoSpec(int& grade, float& dn)
{
    return Vor_SelectDuanLiaoSpec(grade, dn);
}

// Collects pieces for all specifications first, then plans only those of the requested grade and
// diameter. Each steel type among them gets its own patterns and total row.
CVor_YouhuaDuanLiaoTable* CVor_SetupTable::toDuanLiaoTable(CVor_YouhuaDuanLiaoTable* table, int grade, float dn)
{
    StoredChangeBatch stored(*this);
    // A table made here goes when the build is left by an exception (a stopped job).
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> made;
    if (table) {
        table->clearnAllLineOnly();
    } else {
        made.reset(new CVor_YouhuaDuanLiaoTable);
        table = made.get();
    }
    if (m_units.GetSize() < 10)
        throw std::invalid_argument("cutting plan: unit columns");
    CVor_SteelYuanCaiDataLib library;
    library.readFile(Setrix_YuanCaiFile());
    const int shapeUnit = m_units[VOR_COL_SHAPE];
    const double shapeToMM = transUnit(shapeUnit, VOR_TUNIT_MM);

    // The entries belong to this function and are deleted once their lengths, counts and ids are
    // in lists; nothing after that loop may use their bars.
    std::vector<CVor_TableBaseLine*> entries = transformProcessList(0, 0, 0);
    // The grouping below compares an entry only with the last list, so entries of one
    // specification must be adjacent. If the order split them, that specification would be planned
    // in separate parts.
    std::stable_sort(entries.begin(), entries.end(), [](CVor_TableBaseLine* a, CVor_TableBaseLine* b) {
        const CVor_TableBaseLine* other = b;
        return a->lessthan(other);
    });
    std::vector<CVor_OptimizeUnitlib> lists;
    for (CVor_TableBaseLine* base : entries) {
        auto* entry = static_cast<CVor_ProcessTableListLine*>(base);
        if (!entry || entry->isNull())
            continue;
        CVor_ProcessSteel* bar = entry->getProcessSteel();
        if (!bar || bar->isNull())
            continue;
        // Piece lengths are in mm: a computed length is fetched with factor 1, a typed one is
        // converted from the shape unit.
        const double typed = bar->isAutoLength() ? double(bar->getLength(0, 1.0)) : double(bar->typedLength()) * shapeToMM;
        // Written as a negated comparison so that a NaN length is skipped along with zero and
        // negative ones.
        if (!bar->isMultiVal() && !(typed >= 0.001))
            continue;
        // The returned record is not used. The call runs for all specifications in the list, not
        // just the one being cut, and records it adds to the price library are what finish() later
        // carries over.
        priceRecord(bar->getDN(), bar->getGrade(), bar->getSteelType(), library);
        if (lists.empty() || lists.back().m_grade != bar->getGrade() || lists.back().m_diameter != bar->getDN() ||
            lists.back().m_type != bar->getSteelType()) {
            lists.emplace_back();
            lists.back().m_grade = bar->getGrade();
            lists.back().m_diameter = bar->getDN();
            lists.back().m_type = bar->getSteelType();
        }
        CVor_OptimizeUnitlib& pieces = lists.back();
        const int bent = (bar->isHaveLeftHook() || bar->isHaveRightHook() || !bar->isOneSide()) ? 1 : 0;
        if (bar->isMultiVal()) {
            const int g = std::min(bar->getMultiGroup(), kMaxGroups);
            if (g <= 0)
                continue;
            const double first = bar->getLength(0, 1.0);
            const double last = bar->getLength(1, 1.0);
            // Spreads a tapered group evenly from the shorter end: 1000 to 2000 with 5 bars gives
            // a step of 250 and pieces of 1000, 1250, 1500, 1750 and 2000. A single bar has step
            // 0, which avoids dividing by zero.
            const double step = g > 1 ? std::fabs(last - first) / (g - 1) : 0;
            // Each length in the group is needed once per group, hence getNum() as its count.
            // Lengths are cut to whole millimetres.
            for (int i = 0; i < g; ++i)
                pieces.addUnit(int(std::min(first, last) + i * step), bar->getNum(), bent, bar->getPID());
        } else {
            pieces.addUnit(int(typed), bar->getNum(), bent, bar->getPID());
        }
    }
    for (CVor_TableBaseLine* l : entries)
        delete l;

    CString head;
    head.Format("%s 优化断料", Steel_SpecToExcelString(grade, dn, 0).GetString());
    table->m_varHead2.m_formula = head;

    for (CVor_OptimizeUnitlib& pieces : lists) {
        // The tolerance allows for float diameters. The steel type is not compared, so coated and
        // plain bars of this size are both planned, separately.
        if (pieces.m_grade != grade || std::fabs(pieces.m_diameter - dn) > 0.1f)
            continue;
        // Stock length in mm: the list's own record wins, then the library file, then 12000. A
        // stored length of 0 means not set and falls through to the next source.
        long long stockLength = 12000;
        const CVor_SteelYuanCaiData* own = m_priceLib.getYuanCai(pieces.m_diameter, pieces.m_grade, pieces.m_type);
        const CVor_SteelYuanCaiData* known = library.getYuanCai(pieces.m_diameter, pieces.m_grade, pieces.m_type);
        if (own && own->m_length != 0)
            stockLength = (long long)own->m_length * 1000;
        else if (known && known->m_length != 0)
            stockLength = (long long)known->m_length * 1000;
        // Coil material is not cut from stock bars.
        if (stockLength < 0 || stockLength > INT_MAX)
            continue;
        CVor_SteelYuanCai stock(int(stockLength), -1);
        stock.m_diameter = pieces.m_diameter;
        stock.m_grade = unsigned(pieces.m_grade);
        stock.m_type = unsigned(pieces.m_type);
        stock.m_reserve1 = 1;
        std::list<CVor_SteelYuanCai> stocks{stock};
        std::list<CVor_OptimizeCombine> patterns;
        // Loaded once into a local, so the null test and the call use the same binding even if
        // another thread replaces it meanwhile.
        const CVor_OptimizerApi* binding = g_cuttingOptimizer.load();
        if (!OptimizeSteelExternal(binding ? *binding : GetOptimizerApi(), pieces.m_units, stocks, patterns)) {
            // A solve ended by the job's stop is not done again by the built-in optimiser.
            Vor_CheckJobStop();
            // Drops whatever the failed attempt left behind, or its patterns would be counted
            // together with the new ones.
            patterns.clear();
            // The built-in optimiser gets its own copy of the demand, leaving pieces.m_units as it
            // was.
            std::list<CVor_OptimizeUnit> demand = pieces.m_units;
            OptimizeSteel(demand, stocks, patterns);
        }
        long long bars = 0;
        double stockSum = 0, usedSum = 0, leftSum = 0;
        for (CVor_OptimizeCombine& p : patterns) {
            table->Add(p);
            table->setModified(1);
            // A pattern stands for m_multiplier identical bars, so the sums are weighted by it: a
            // 12000 mm stock bar cut 3 times adds 3 bars and 36000 mm, shown as 36 in the total
            // row.
            bars += p.m_multiplier;
            stockSum += double(p.m_stock.m_length) * p.m_multiplier;
            usedSum += double(p.getlistXLlen()) * p.m_multiplier;
            leftSum += double(p.getlistSLlen()) * p.m_multiplier;
        }
        CStringArray cells;
        cells.SetSize(9);
        cells[0] = "合计";
        cells[2] = Steel_SpecToTableString(pieces.m_grade, pieces.m_diameter, pieces.m_type);
        cells[3] = fmt("%g", stockSum / 1000);
        cells[4].Format("%lld", bars);
        cells[6] = fmt("%g", usedSum / 1000);
        cells[7] = fmt("%g", leftSum / 1000);
        table->Add(cells);
        table->setModified(1);
    }
    // Gives a table made here to the caller. It does nothing when the caller supplied the table,
    // as made is then empty.
    made.release();
    return table;
}

// ---- the cutting plan on a worker thread ----

std::unique_ptr<CVor_SetupTable> Vor_CopySetupForJob(const CVor_SetupTable& list)
{
    // The settings after copy() are carried over one by one. A new setting that a build reads has
    // to be added here as well, or jobs will run with the copy's own value.
    std::unique_ptr<CVor_SetupTable> copy(new CVor_SetupTable(CVor_UndoSnapshot{}));
    copy->copy(&list);
    copy->m_units.Copy(list.m_units);
    copy->m_language = list.m_language;
    copy->m_rules = list.m_rules;
    copy->getPriceLib() = const_cast<CVor_SetupTable&>(list).getPriceLib();
    copy->m_defaultEleNum = list.m_defaultEleNum;
    copy->m_liaopaiType = list.m_liaopaiType;
    copy->m_liaopaiGuibing = list.m_liaopaiGuibing;
    copy->m_liaopaiEleChaifen = list.m_liaopaiEleChaifen;
    copy->m_huizong.m_scope = list.m_huizong.m_scope;
    copy->m_huizong.m_keyword = list.m_huizong.m_keyword;
    copy->m_huizong.m_wholeWord = list.m_huizong.m_wholeWord;
    copy->m_huizong.m_texts.Copy(list.m_huizong.m_texts);
    // The picked members are kept by what identifies them, which the copy's lines share.
    copy->m_huizong.m_elements = list.m_huizong.m_elements;
    return copy;
}

namespace {
// The price records the job's copy added for specifications the list had none for.
void takeAddedPrices(CVor_SetupTable& list, CVor_SetupTable& copy, int before)
{
    CVor_TableBase::StoredChangeBatch stored(list);
    // Records below before were in the copy from the start. This relies on new ones being
    // appended, so that the indexes from before onward are the added ones.
    for (int i = before; i < copy.getPriceLib().GetSize(); ++i) {
        const CVor_SteelYuanCaiData* rec = copy.getPriceLib().GetAt(i);
        // Looked up again in the live list, which may have gained the same specification while the
        // job ran; its own record is then kept.
        if (rec && !list.getPriceLib().getYuanCai(rec->m_dn, rec->m_grade, rec->m_type)) {
            list.getPriceLib().AddData(*rec);
            list.markStoredChange();
        }
    }
}
}

CVor_SortJob::CVor_SortJob(const CVor_SetupTable& list) : m_copy(Vor_CopySetupForJob(list))
{
    // Must be taken before run(), since finish() treats records past this count as added by the
    // job.
    m_priceCount = m_copy->getPriceLib().GetSize();
}

CVor_SortJob::~CVor_SortJob() = default;

// Touches only the copy and the result, not the live list, so it can run on another thread.
void CVor_SortJob::run()
{
    m_result.reset(m_copy->SortSteel(nullptr, 0));
}

// Changes the live list and the given table, so it belongs on the thread that owns them. It
// returns false, with both unchanged, when there is no result or table or the unit columns are too
// few.
bool CVor_SortJob::finish(CVor_SetupTable& list, CVor_SortTabrix* table)
{
    if (!m_result || !table)
        return false;
    if (table->m_units.GetSize() < 7 || m_result->m_units.GetSize() < 7)
        return false;
    table->clearBars();
    table->clearnAllLineOnly();
    table->m_rules = m_result->m_rules;
    for (int col : {2, 3, 5, 6})
        table->m_units[col] = m_result->m_units[col];
    table->m_varHead1.set(&m_result->m_varHead1);
    table->m_varHead2.set(&m_result->m_varHead2);
    table->m_varHead3.set(&m_result->m_varHead3);
    table->m_varFootLeft.set(&m_result->m_varFootLeft);
    table->m_varFootMid.set(&m_result->m_varFootMid);
    table->m_varFootRight.set(&m_result->m_varFootRight);
    for (const CVor_Armix* bar : m_result->getBars())
        table->Add(bar);
    // Runs after the rules, units and bars are in place, as it orders what the table now holds.
    table->sortSteel();
    takeAddedPrices(list, *m_copy, m_priceCount);
    // Sorting set the copy's summary scope; the list takes it, as a sort of the list itself does,
    // so the tags and the cutting plan count what the sorted list counts.
    list.m_huizong.m_scope = m_copy->m_huizong.m_scope;
    return true;
}

CVor_DuanLiaoJob::CVor_DuanLiaoJob(const CVor_SetupTable& list, int grade, float dn)
    : m_copy(Vor_CopySetupForJob(list)), m_grade(grade), m_dn(dn)
{
    m_priceCount = m_copy->getPriceLib().GetSize();
}

CVor_DuanLiaoJob::~CVor_DuanLiaoJob() = default;

void CVor_DuanLiaoJob::run()
{
    m_result.reset(m_copy->toDuanLiaoTable(nullptr, m_grade, m_dn));
}

// Always returns a table, making one if given null. Without a result it comes back emptied, and no
// prices are taken over.
CVor_YouhuaDuanLiaoTable* CVor_DuanLiaoJob::finish(CVor_SetupTable& list, CVor_YouhuaDuanLiaoTable* table)
{
    if (table)
        table->clearnAllLineOnly();
    else
        table = new CVor_YouhuaDuanLiaoTable;
    if (!m_result)
        return table;
    table->m_varHead2.m_formula = m_result->m_varHead2.m_formula;
    for (CVor_TableBaseLine* base : m_result->getLines()) {
        auto* line = static_cast<CVor_YouhuaDuanLiaoTableLine*>(base);
        // Total rows are text lines and patterns are combinations. Copying by kind in the original
        // order keeps each total below its patterns.
        if (line->isTextLine())
            table->Add(line->getTexts());
        else
            table->Add(line->getCombine());
        table->setModified(1);
    }
    takeAddedPrices(list, *m_copy, m_priceCount);
    return table;
}

// Blocks the caller until the worker is done, so the list cannot be changed by this thread during
// the run, and finish() executes on the calling thread.
CVor_YouhuaDuanLiaoTable* Vor_DuanLiaoOnWorker(CVor_SetupTable& list, CVor_YouhuaDuanLiaoTable* table, int grade,
                                               float dn)
{
    CVor_DuanLiaoJob job(list, grade, dn);
    std::thread worker([&job] { job.run(); });
    worker.join();
    return job.finish(list, table);
}
