// The quantity list on pages and worksheets, its imports of bar lists, its sorted list and its
// check before processing.
#include "quantity/sltable.h"

#include "jobstop.h"
#include "amount.h"
#include "bartext.h"
#include "prompts.h"
#include "setuptable.h"
#include "sorttabrix.h"
#include "steelgrade.h"
#include "steelspec.h"
#include "worksheet.h"
#include "xlsxexport.h"

#include "gdiobj.h"
#include "modelrecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

int truncInt(double v)
{
    // Casting NaN or a value outside the int range is undefined, so NaN becomes 0 and the rest is
    // held at the int limits. Callers add 0.5 first to round: 1234.6 becomes 1235.
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? INT_MAX : v <= -2147483648.0 ? INT_MIN : int(v);
}

CString lineBreaks(CString text)
{
    text.Replace("|", "\n");
    return text;
}

// "\r\n" becomes "\n"; answers how many there were.
int remarkBreaks(CString& text)
{
    int k = 0;
    // Deleting the \r leaves at on the \n, so the next search starts past the pair. The text
    // a\r\nb\r\nc becomes a\nb\nc and answers 2; a lone \n is kept and not counted.
    for (int at = 0; (at = text.Find("\r\n", at)) >= 0; ++k)
        text.Delete(at, 1);
    return k;
}

CString htmlEscaped(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

// The values of one bar line that the page and the worksheet show.
struct CVor_SLRowValues
{
    CString cutLength;
    int cutLengthSmall = 0; // the cut length of a graded bar is drawn smaller
    CString perElement;
    CString total;
    int totalSmall = 0;
    double totalLength = 0; // in the unit of the total-length column
    double weight = 0;      // in the unit of the weight column
};

namespace {

CVor_SLRowValues rowValues(CVor_Armix& bar, int g, const CArray<int, int>& units)
{
    // S is the unit of the bar shape, C of the cut length, L of the total length and W of the
    // weight. Nothing here checks the array size; both callers make sure of 9 entries.
    const int S = units[3], C = units[4], L = units[7], W = units[8];
    const double k2 = CVor_Template::transUnit(VOR_TUNIT_MM, S);
    const double k1 = CVor_Template::transUnit(S, C);
    CVor_SLRowValues v;
    const int n = bar.getMultiGroup();
    const int count = bar.getNum();
    // Multiplied as long long, since elements times bars can pass the int range; it is held to int
    // only for the text.
    const long long gCount = (long long)g * count;
    double T;
    if (bar.isMultiVal()) {
        const double a = bar.getLength(0, k2), b = bar.getLength(1, k2);
        const double x = a * k1, y = b * k1;
        // The step is the spread over n - 1 gaps: 5 bars from 1000 to 2000 give 250. With fewer
        // than 2 bars there is no gap and no division.
        const double step = n < 2 ? 0.0 : std::fabs(y - x) / (n - 1);
        if (C == VOR_TUNIT_M)
            v.cutLength.Format("%.2f～%.2f\n等差:%.2f", x, y, step);
        else
            v.cutLength.Format("%d～%d\n等差:%d", truncInt(x + 0.5), truncInt(y + 0.5), truncInt(step + 0.5));
        v.cutLengthSmall = 1;
        // Average length times the bars of a group, the groups and the elements. For 5 bars from
        // 1000 to 2000 mm, 2 groups and 3 elements that is 1500 * 5 * 2 * 3 = 45000 mm, or 45 m.
        T = (a + b) * 0.5 * n * count * double(g);
    } else {
        // A typed length is used as entered, as a figure in unit S; only a computed one is
        // converted by k2.
        const double one = bar.isAutoLength() ? double(bar.getLength(0, k2)) : double(bar.typedLength());
        const double x = one * k1;
        if (C == VOR_TUNIT_M)
            v.cutLength.Format("%.2f", x);
        else
            v.cutLength.Format("%d", truncInt(x + 0.5));
        // The length is rounded before it is multiplied, so the total is a multiple of a whole
        // length: 1234.6 mm, 10 bars and 2 elements give 1235 * 20 = 24700 mm, not 24692.
        T = double(truncInt(one + 0.5)) * count * double(g);
    }
    if (count < 1)
        v.perElement = "0";
    else if (bar.isMultiVal())
        v.perElement.Format("%d支/组\n共%d组", n, count);
    else
        v.perElement.Format("%d", count);
    const int totalCount = gCount > INT_MAX ? INT_MAX : gCount < INT_MIN ? INT_MIN : int(gCount);
    if (bar.isMultiVal()) {
        v.total.Format("%d支/组\n共%d组", n, totalCount);
        v.totalSmall = 1;
    } else {
        v.total.Format("%d", totalCount);
    }
    // The unit weight is in kilograms per metre, so for the weight T is brought to metres and the
    // result to W: 45 m at 0.888 kg per metre is 39.96 kg.
    v.totalLength = T * CVor_Template::transUnit(S, L);
    v.weight = double(float(Steel_UnitWeight(bar.getGrade(), bar.getDN()))) * T *
               CVor_Template::transUnit(VOR_TUNIT_KG, W) * CVor_Template::transUnit(S, VOR_TUNIT_M);
    return v;
}

} // namespace

void CVor_SLTable::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
    if (m_curPage >= 1 && dc && m_unitsPer01 > 0)
        fillTable(dc);
}

void CVor_SLTable::fillTable(CDC* dc)
{
    if (m_units.GetSize() < 9)
        throw std::invalid_argument("quantity list: unit columns");
    const double s = m_unitsPer01;
    const double tReal = m_titleTxtHigh * 10 * s;
    const int t = int(tReal);
    m_form->setAllCellTxtHigh(t);
    const int cols = m_form->GetColumnCount();
    const int last = cols - 1;
    // Columns may be missing or have width 0. wide answers whether one is there to be seen; put by
    // itself only keeps off columns past the last.
    auto wide = [&](int col) { return col < cols && m_form->GetColumnWidth(col) > 0; };
    auto put = [&](int row, int col, const CString& text, unsigned align, int height) {
        if (col < cols)
            m_form->setCellText(row, col, text, align, height, CPoint(), CString());
    };
    // -1 means the element count is not known yet, because a page can begin in the middle of an
    // element; the first bar then looks it up.
    int g = -1;
    double sumLength = 0, sumWeight = 0;
    int i = 1;
    for (CVor_TableBaseLine* base : m_pageLines) {
        const int row = i++;
        // Marks for the screen only. The order sets the priority: selection replaces the colour of
        // a locked row, and the current cell is set last, on top of both.
        if (!m_printing) {
            if (base->getLock()) {
                m_form->setRowBkColor(row, 0xCCFFCC);
                m_form->setRowDrawBk(row, 1);
            }
            if (isSelected(row)) {
                m_form->setRowBkColor(row, 0x8CFFFF);
                m_form->setRowDrawBk(row, 1);
            }
            if (m_curRow == row && m_curCol >= 0 && m_curCol <= 9) {
                m_form->setCellBkColor(row, m_curCol, 0x08FEE0);
                m_form->setCellDrawBk(row, m_curCol, 1);
            }
        }
        auto* line = dynamic_cast<CVor_SLTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            g = line->getEleNum();
            if (wide(0))
                put(row, 0, "构件编号：", 6, t);
            if (wide(1))
                put(row, 1, lineBreaks(line->getElement()), 0, t);
            m_form->setCellMerge(1, row, 1, row, std::min(3, last));
            if (wide(4))
                put(row, 4, "件数", 6, t);
            if (wide(5)) {
                CString n;
                n.Format("%d件", line->getEleNum());
                put(row, 5, n, 0, t);
            }
            m_form->setCellMerge(1, row, 5, row, last);
            continue;
        }
        if (line->isEleTypeLine()) {
            if (wide(0))
                put(row, 0, "构件类型：", 6, t);
            if (wide(1))
                put(row, 1, line->getEleType(), 0, t);
            m_form->setCellMerge(1, row, 1, row, last);
            // A type heading ends the element above it; bars directly below it count once.
            g = 1;
            continue;
        }
        if (wide(0))
            put(row, 0, line->getLocString(), 6, t);
        if (!line->isSteelLine())
            continue;
        CVor_Armix& bar = *line->getBar();
        // Looks back from the bar to an element heading that may stand on an earlier page; with
        // none the bars count once.
        if (g < 1) {
            const auto* element = dynamic_cast<const CVor_SLTableLine*>(getPrvTypeLine(line, VOR_SL_ELEMENT));
            g = element ? element->getEleNum() : 1;
        }
        if (wide(1))
            put(row, 1, bar.getSteelId(), 6, t);
        if (wide(2))
            put(row, 2, Steel_SpecToTableString(bar.getGrade(), bar.getDN(), bar.getSteelType()), 6, t);
        if (wide(3))
            m_form->setCellModel(row, 3, &bar, 6);
        const CVor_SLRowValues v = rowValues(bar, g, m_units);
        put(row, 4, v.cutLength, 6, v.cutLengthSmall ? int(30 * s) : t);
        put(row, 5, v.perElement, 6, t);
        put(row, 6, v.total, 6, v.totalSmall ? int(0.7 * tReal) : t);
        CString text;
        text.Format("%.2f", v.totalLength);
        put(row, 7, text, 6, t);
        text.Format("%.3f", v.weight);
        put(row, 8, text, 6, t);
        CString remark = bar.getRemark();
        const int k = remarkBreaks(remark);
        // A remark of many lines gets smaller, but never below a height that still shows.
        const int c = (remark.IsEmpty() || k < 2) ? 36 : std::max(1, 43 - 7 * k);
        put(row, 9, remark, 0, std::max(1, int(c * s + 0.5)));
        sumLength += v.totalLength;
        sumWeight += v.weight;
    }
    // After the loop i is the row below the last line. A page whose lines fill the form has no
    // such row and shows no sum.
    if (m_pageSummary && i < m_form->GetRowCount()) {
        put(i, 0, "本页汇总", 0, t);
        CString text;
        if (wide(8)) {
            text.Format("%.3f", sumWeight);
            put(i, 8, text, 6, t);
        }
        if (wide(7)) {
            text.Format("%.2f", sumLength);
            put(i, 7, text, 6, t);
        }
        m_form->setRowBkColor(i, 0xE3E3E3);
        m_form->setRowDrawBk(i, 1);
    }
    m_form->OnDraw(dc);
}

int CVor_SLTable::fillExcel(CVor_Worksheet* sheet)
{
    if (m_units.GetSize() < 9)
        throw std::invalid_argument("quantity list: unit columns");
    // Without a sheet it only answers the count a full pass would return: r starts at 1 and grows
    // by one for each line, null lines included.
    if (!sheet)
        return getLineCount() + 1;
    sheet->Activate();
    const int S = m_units[3], C = m_units[4], L = m_units[7], W = m_units[8];
    auto caption = [this](int col) { return col < m_captions.GetSize() ? m_captions[col] : CString(); };
    // Touches a caption cell only when the unit differs from the default. A shape unit of cm gives
    // D5 its caption plus \rcm; a code without a suffix empties the cell.
    auto unitCaption = [&](const char* ref, int col, int code, int def, const char* const suffixes[6]) {
        if (code == def)
            return;
        const char* suffix = code >= 0 && code < 6 ? suffixes[code] : nullptr;
        sheet->Range(ref).PutItem(1, 1, suffix ? caption(col) + suffix : CString());
    };
    static const char* const lengthSuffix[6] = {nullptr, "\rcm", "\rm", nullptr, nullptr, nullptr};
    static const char* const totalSuffix[6] = {"\rmm", "\rcm", nullptr, nullptr, nullptr, nullptr};
    static const char* const weightSuffix[6] = {nullptr, nullptr, nullptr, "\rg", nullptr, "\rt"};
    unitCaption("D5", 3, S, VOR_TUNIT_MM, lengthSuffix);
    unitCaption("E5", 4, C, VOR_TUNIT_MM, lengthSuffix);
    unitCaption("H5", 7, L, VOR_TUNIT_M, totalSuffix);
    unitCaption("I5", 8, W, VOR_TUNIT_KG, weightSuffix);

    CVor_ExcelRange cells = sheet->Cells();
    int g = 1;
    int r = 1;
    for (CVor_TableBaseLine* base : m_lines) {
        // The first line goes to row 6, just under the captions in row 5. r moves on before the
        // null test, so a null line leaves its row empty.
        const int row = r + 5;
        ++r;
        auto* line = dynamic_cast<CVor_SLTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            cells.PutItem(row, 1, CString("构件编号：") + lineBreaks(line->getElement()));
            CString n;
            n.Format("件数：%d件", line->getEleNum());
            cells.PutItem(row, 5, n);
            g = line->getEleNum();
            continue;
        }
        if (line->isEleTypeLine()) {
            cells.PutItem(row, 1, CString("构件类型：") + line->getEleType());
            g = 1;
            continue;
        }
        cells.PutItem(row, 1, line->getLocString());
        if (!line->isSteelLine())
            continue;
        CVor_Armix& bar = *line->getBar();
        cells.PutItem(row, 2, bar.getSteelId());
        cells.PutItem(row, 3, Steel_SpecToExcelString(bar.getGrade(), bar.getDN(), bar.getSteelType()));
        // The shape picture is made in memory; a shape that cannot be drawn leaves the cell empty.
        CBitmap picture;
        bar.ToBitmap(picture, 180, 32, nullptr);
        if (!picture.image().isNull()) {
            CVor_ExcelRange at = sheet->Range(Vor_CellRef(row, 4));
            at.Select();
            sheet->InsertPicture(Vor_EncodePng(picture.image()), at.GetLeft() + 2, at.GetTop() + 3);
        }
        // The page takes its figures from the same function, so both show a bar alike.
        const CVor_SLRowValues v = rowValues(bar, g, m_units);
        cells.PutItem(row, 5, v.cutLength);
        cells.PutItem(row, 6, v.perElement);
        cells.PutItem(row, 7, v.total);
        CString text;
        text.Format("%.2f", v.totalLength);
        cells.PutItem(row, 8, text);
        text.Format("%.3f", v.weight);
        cells.PutItem(row, 9, text);
        CString remark = bar.getRemark();
        remarkBreaks(remark);
        cells.PutItem(row, 10, remark);
    }
    return r;
}

CVor_SortTabrix* CVor_SLTable::SortSteel(CVor_SortTabrix* target)
{
    // A given target is emptied and filled anew; otherwise a new one is made, which passes to the
    // caller.
    if (target) {
        target->clearBars();
        target->clearnAllLineOnly();
    } else {
        target = new CVor_SortTabrix;
    }
    if (m_units.GetSize() < 9 || target->m_units.GetSize() < 7)
        throw std::invalid_argument("quantity list: unit columns");
    target->m_rules = m_rules;
    target->CopyPageSetting(this);
    // The sorted list has these units at other positions: shape, cut length, total length and
    // weight move from 3, 4, 7 and 8 to 2, 3, 5 and 6.
    target->m_units[2] = m_units[3];
    target->m_units[3] = m_units[4];
    target->m_units[5] = m_units[7];
    target->m_units[6] = m_units[8];
    target->m_varHead1.set(&m_varHead1);
    target->m_varHead2.set(&m_varHead2);
    target->m_varHead3.set(&m_varHead3);
    target->m_varFootLeft.set(&m_varFootLeft);
    target->m_varFootMid.set(&m_varFootMid);
    target->m_varFootRight.set(&m_varFootRight);
    if (m_lines.empty())
        return target;
    target->initTableCover();
    CString type, element;
    int m = 1;
    unsigned long long step = 0;
    for (CVor_TableBaseLine* base : m_lines) {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = dynamic_cast<CVor_SLTableLine*>(base);
        if (!line)
            continue;
        if (line->isEleTypeLine()) {
            type = line->getEleType();
            // A new type closes the element before it, so the element's name and count must not
            // carry over to bars that follow directly.
            element.Empty();
            m = 1;
        } else if (line->isElementLine()) {
            element = line->getElement();
            m = line->getEleNum();
        }
        if (line->isNull() || !line->isSteelLine())
            continue;
        // Works on a copy, as the count and the remark are changed for the sorted list while the
        // quantity list keeps its own. 8 bars in an element made 3 times become 24, and the remark
        // ends in (3件).
        CVor_Armix bar;
        bar.set(line->getBar());
        const long long count = (long long)m * bar.getNum();
        bar.setNum(count > INT_MAX ? INT_MAX : count < INT_MIN ? INT_MIN : int(count));
        CString remark;
        remark.Format("%s-%s(%d件)", type.GetString(), element.GetString(), m);
        bar.setRemark(remark);
        target->Add(&bar);
    }
    target->sortSteel();
    return target;
}

void CVor_SLTable::importSetUpArray(const CStringArray& paths)
{
    if (m_units.GetSize() < 4)
        throw std::invalid_argument("quantity list: unit columns");
    std::vector<CVor_TableBaseLine*> gathered;
    for (int p = 0; p < paths.GetSize(); ++p) {
        auto list = std::make_unique<CVor_SetupTable>();
        int opened = 0;
        // A list that fails to open, by answer or by exception, is reported and passed over; the
        // loop goes on with the next path.
        try {
            opened = list->OpenFile(paths[p]);
        } catch (...) {
            opened = 0;
        }
        if (!opened) {
            AfxMessageBox(CString("钢筋配料单无法打开，未能导入：\n") + paths[p], MB_OK);
            continue;
        }
        if (list->m_units.GetSize() < 5)
            throw std::invalid_argument("bar list: unit columns");
        // A list whose shape unit differs is refused rather than converted.
        if (list->m_units[4] != m_units[3]) {
            AfxMessageBox(CString("钢筋配料单与钢筋用量明细表钢筋形状单位不一致，无法导入！\n") + paths[p], MB_OK);
            continue;
        }
        std::vector<CVor_TableBaseLine*> lines = list->transformSL(0);
        // Puts the newer lines in front: files A, B and C end up as C, B, A. The result goes in
        // from index 0, so all of it stands above the lines already in the list.
        lines.insert(lines.end(), gathered.begin(), gathered.end());
        gathered.swap(lines);
    }
    for (size_t k = 0; k < gathered.size(); ++k)
        insertLine(int(k), gathered[k]);
}

namespace {
CStringArray barListsBelow(CString folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/')
        folder += "/";
    CStringArray paths;
    findPldFiles(folder, "*.*", paths);
    return paths;
}
} // namespace

void CVor_SLTable::importSetUp(CString folder)
{
    importSetUpArray(barListsBelow(folder));
}

void CVor_SLTable::importSL(CString folder)
{
    importSetUpArray(barListsBelow(folder));
}

int CVor_SLTable::CheckData(CString& html)
{
    // Adds to html without clearing what it holds. The answer is 1 when nothing was found and 0
    // after any problem; a problem does not end the loop, so one run lists them all.
    html += "<UL>";
    int result = 1;
    struct Taking
    {
        CVor_SLTableLine* line;
        int page, row;
        // The length cut to a whole number for the comparison: 2500.9 and 2500.2 both count as
        // 2500.
        long long mm;
        bool autoLength;
    };
    // Each bar is compared with the ones before it, so a pair is met once.
    std::vector<Taking> earlier;
    static const char* const problems[5] = {"【钢筋编号】错误！", "【钢筋规格】错误！", "【钢筋形状】错误！",
                                            "【断料长度】错误！", "【每件根数】错误！"};
    for (CVor_TableBaseLine* base : m_lines) {
        auto* line = dynamic_cast<CVor_SLTableLine*>(base);
        if (!line || line->isNull() || !line->isSteelLine() || !line->getBar()->isProcess())
            continue;
        CVor_Armix& bar = *line->getBar();
        Taking p{line, 0, 0, 0, bar.isAutoLength() != 0};
        getInfo(line, p.page, p.row);
        const double len = p.autoLength ? double(bar.calculateLength(0, 1.0)) : double(bar.typedLength());
        p.mm = std::isfinite(len) && std::fabs(len) < 9e18 ? (long long)len : 0;
        int code = 0;
        const CString number = htmlEscaped(bar.getSteelId());
        if (!line->isAvailable(code)) {
            result = 0;
            CString item;
            item.Format("<LI>第%d页 第%d行  第 %s 号钢筋信息不完整——", p.page, p.row, number.GetString());
            html += item;
            if (code >= 0 && code < 5)
                html += problems[code];
            // An incomplete bar is not compared itself, but it is kept here, so later bars are
            // still compared with it.
            earlier.push_back(p);
            continue;
        }
        for (const Taking& q : earlier) {
            CVor_Armix& other = *q.line->getBar();
            CString item;
            if (bar.getSteelId() == other.getSteelId()) {
                if (!bar.isSame(&other)) {
                    result = 0;
                    item.Format("\n\n <LI>两根<b>%s号钢筋</b>中<I>（第%d页/第%d行 与 第%d页/第%d行）</I>， 编号相同，但<b>钢筋</b>不同！",
                                number.GetString(), p.page, p.row, q.page, q.row);
                    html += item;
                }
            } else if (bar.getDN() == other.getDN() && bar.getGrade() == other.getGrade() && bar.isSame(&other) &&
                       bar.getRecord() && bar.getRecord()->getSideArraySize() >= 1 && p.mm != q.mm && !(p.autoLength && q.autoLength)) {
                // Reached when the numbers differ. The bars match in grade, diameter and isSame,
                // and the shape has at least one side; a difference in the whole-number length is
                // then reported, unless both lengths are computed.
                result = 0;
                item.Format("\n\n <LI>第%d页/第%d行 <b>第%s号钢筋</b>与第%d页 第%d行 <b>第%s号钢筋</b>， 钢筋规格与形状相同，但<b>长度不同</b>！",
                            p.page, p.row, number.GetString(), q.page, q.row, htmlEscaped(other.getSteelId()).GetString());
                html += item;
            }
        }
        earlier.push_back(p);
    }
    html += "</UL>";
    return result;
}
