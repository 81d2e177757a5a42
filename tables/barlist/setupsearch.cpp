// Find and replace over the lines of a bar list: which lines match a text in one field, the next
// hit and all hits of a scope, the texts the find dialog lists, and replacing in one line.
#include "setuptable.h"

#include "steelspec.h"
#include "variable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Finds a text in one field of the bar list's lines and replaces it there. isFindLine decides
// whether a single line matches, and the next-hit search, the search for all hits and the
// replacement go through it, so they agree on what a match is. scopeRange first turns a scope into
// a half-open range of line indexes, which the searches then walk. Field numbers tie the parts
// together: a cell is mapped to its field number and to its text, and these are the same numbers
// that searching and replacing switch on.
bool contains(const CString& text, const CString& part)
{
    return !part.IsEmpty() && text.Find(part) >= 0;
}

// The spacings a search text names: its parts between the spacing separators.
std::vector<CString> spacingsOf(const CString& text)
{
    std::vector<CString> out;
    CString part;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte from 0x81 up begins a two-byte character, whose second byte can equal a
        // backslash. Both bytes are copied together so that such a character does not split a
        // part.
        if (c >= 0x81 && i + 1 < text.GetLength()) {
            part += text.Mid(i, 2);
            ++i;
            continue;
        }
        if (c == ';' || c == '/' || c == '\\' || c == '\'' || c == ',') {
            part.Trim();
            if (!part.IsEmpty())
                out.push_back(part);
            part.Empty();
        } else {
            part += char(c);
        }
    }
    // The last part has no separator after it and is added here. Empty parts are dropped, so
    // "100;;200/" gives 100 and 200.
    part.Trim();
    if (!part.IsEmpty())
        out.push_back(part);
    return out;
}

CString specText(const CVor_Steel& bar)
{
    return Steel_SpecToString(bar.getGrade(), bar.getDN(), bar.getSteelType());
}

// Replaces every occurrence; answers how many there were.
int replaceAll(CString& text, const CString& find, const CString& replace)
{
    if (find.IsEmpty())
        return 0;
    return text.Replace(find, replace);
}

} // namespace

int CVor_SetupTable::isFindLine(CVor_TableBaseLine* base, CString text, unsigned field)
{
    auto* l = static_cast<CVor_SetupTableLine*>(base);
    if (!l || l->isNull() || text.IsEmpty())
        return 0;
    // Field 0 is found only on element lines and field 7 on element and bar lines; the remaining
    // fields need a bar, which the check further down ensures.
    if (field == 0)
        return l->isElementLine() && contains(l->getElement(), text) ? 1 : 0;
    if (field == 7) {
        if (l->isElementLine())
            return contains(l->getEleRemark(), text) ? 1 : 0;
        return l->isSteelLine() && contains(l->steel().getRemark(), text) ? 1 : 0;
    }
    if (!l->isSteelLine())
        return 0;
    CVor_Steel& bar = l->steel();
    switch (field) {
    case 1: return contains(bar.getSteelId(), text) ? 1 : 0;
    case 2: {
        int grade = 0;
        float d = 0;
        if (!Steel_ParseInput(text, grade, d))
            return 0;
        // A text that yields neither a grade nor a diameter of at least 1 matches nothing.
        // Otherwise the part that was left out does not restrict the match: grade 0 with diameter
        // 12 finds 12 bars of every grade. The negated comparison also catches a diameter that is
        // not a number.
        if (!(d >= 1) && grade <= 0)
            return 0;
        if (grade > 0 && grade != bar.getGrade())
            return 0;
        if (d > 0 && std::fabs(d - bar.getDN()) > 0.1)
            return 0;
        return 1;
    }
    case 3: {
        // A bar matches when one of its spacings is one of the spacings searched for.
        const std::vector<CString> wanted = spacingsOf(text);
        // Whole spacings are compared, not pieces of text: "100" does not find 1000, but "150"
        // finds a bar with 100 and 150.
        for (const CString* s : {&bar.m_jianju1, &bar.m_jianju2, &bar.m_jianju3})
            if (!s->IsEmpty() && std::find(wanted.begin(), wanted.end(), *s) != wanted.end())
                return 1;
        return 0;
    }
    case 4: {
        // A text that gives a null id matches no bar, not even one whose own id is null.
        const CSteelRecordId id = CSteelRecordId::setId(text);
        return !id.isNull() && id == bar.getRecordId() ? 1 : 0;
    }
    case 5: return bar.findVar(text) ? 1 : 0;
    case 6: return bar.getNum() == std::atoi(text.GetString()) ? 1 : 0;
    default: return 0;
    }
}

std::pair<int, int> CVor_SetupTable::scopeRange(unsigned scope, int firstPage, int lastPage)
{
    const int pages = resetPages();
    int from = 0, to = int(m_lines.size());
    // Pages count from 1, so the current-page scope has no lines while the cover, page 0, is
    // shown.
    if (scope == 0 && m_curPage < 1)
        return {0, 0};
    if (scope == 0 || scope == 2) {
        int a = scope == 0 ? m_curPage : firstPage, b = scope == 0 ? m_curPage : lastPage;
        // The two pages may come in either order and are cut to the pages that exist. With 5
        // pages, 9 and 2 become 2 to 5, while 7 to 9 leaves nothing and gives an empty range.
        if (a > b)
            std::swap(a, b);
        a = std::max(a, 1);
        b = std::min(b, pages);
        if (a > b)
            return {0, 0};
        const std::vector<CVor_TableBaseLine*> first = getlineOfPage(a, a);
        from = first.empty() ? 0 : indexOfLine(first.front());
        const std::vector<CVor_TableBaseLine*> last = getlineOfPage(b, b);
        // The end is one past the last line. A page without lines at either end makes from and to
        // equal, so the searches find nothing.
        to = last.empty() ? from : indexOfLine(last.back()) + 1;
        if (first.empty())
            from = to;
    }
    return {from, to};
}

CVor_TableBaseLine* CVor_SetupTable::searchNextLine(CVor_TableBaseLine* line, CString text, unsigned field,
                                                    unsigned scope, int firstPage, int lastPage)
{
    if (text.IsEmpty())
        return nullptr;
    const auto [from, to] = scopeRange(scope, firstPage, lastPage);
    // Without a line the search starts after the selected row's line, and if there is none either,
    // at the start of the scope.
    if (!line)
        line = getLine(m_curRow);
    int start = from;
    if (line) {
        const int at = indexOfLine(line);
        // A starting line outside the scope ends the search; it does not jump into the scope. The
        // search also does not wrap around, so repeated calls with the last hit end in null.
        if (at < from || at >= to)
            return nullptr;
        start = at + 1;
    }
    for (int i = start; i < to; ++i) {
        CVor_TableBaseLine* l = m_lines[size_t(i)];
        if (!isFindLine(l, text, field))
            continue;
        // A match in field 5 is a bar line, so steel() can be used here. The old marks are cleared
        // before the found variable gets status 2, as the other order would wipe the new mark.
        if (field == 5) {
            CVor_Steel& bar = static_cast<CVor_SetupTableLine*>(l)->steel();
            CVor_Variable* v = bar.findVar(text);
            bar.clearVarStatus();
            if (v)
                v->setStatus(2);
        }
        return l;
    }
    return nullptr;
}

std::vector<CVor_SearchHit> CVor_SetupTable::searchAllHits(CString text, unsigned field, unsigned scope,
                                                          int firstPage, int lastPage)
{
    std::vector<CVor_SearchHit> out;
    if (text.IsEmpty())
        return out;
    const auto [from, to] = scopeRange(scope, firstPage, lastPage);
    // Pages and rows come from one walk over the pages, not from a lookup per hit.
    const int pages = resetPages();
    // The position of a line in the whole list, counted across pages. It can be compared with from
    // and to only because the pages hold the lines in list order without gaps.
    int index = 0;
    for (int p = 1; p <= pages && index < to; ++p) {
        const std::vector<CVor_TableBaseLine*> lines = getlineOfPage(p, p);
        // Pages that end before the scope are skipped whole. With 20 lines a page and from at 40,
        // pages 1 and 2 only move index to 40 and matching begins on page 3.
        if (index + int(lines.size()) <= from) {
            index += int(lines.size());
            continue;
        }
        int row = 0;
        for (CVor_TableBaseLine* l : lines) {
            // Rows are added before the test and for misses too, so a hit reports the last row its
            // line takes. Lines of 1, 2 and 1 rows report 1, 3 and 4.
            row += l->getRows();
            if (index >= from && index < to && isFindLine(l, text, field))
                out.push_back({l, p, row});
            ++index;
        }
    }
    return out;
}

std::vector<CVor_TableBaseLine*> CVor_SetupTable::searchAllLine(CString text, unsigned field, unsigned scope,
                                                               int firstPage, int lastPage)
{
    std::vector<CVor_TableBaseLine*> out;
    for (const CVor_SearchHit& h : searchAllHits(text, field, scope, firstPage, lastPage))
        out.push_back(h.line);
    return out;
}

CString CVor_SetupTable::searchEntryText(int k, const CVor_SearchHit& hit, unsigned field)
{
    CString s;
    s.Format("%d、第%d页，第%d行——", k, hit.page, hit.row);
    auto* l = static_cast<CVor_SetupTableLine*>(hit.line);
    CString detail;
    // Hits of field 0 are element lines by isFindLine, so the element is read without another
    // check.
    if (field == 0) {
        detail.Format("构件编号：%s  件数：%d件。  %s  ", l->getElement(), l->getEleNum(), l->getEleRemark());
    } else if (l->isSteelLine()) {
        CVor_Steel& bar = l->steel();
        const CString shape = bar.getRecordId().ToString();
        if (field == 3)
            detail.Format("钢筋编号：%s。规格：%s。 间距：%s  ", bar.getSteelId(), specText(bar), bar.JianjutoString());
        else if (field == 6)
            detail.Format(" 规格：%s。  大样编号：%s 。每件根数：%d ", specText(bar), shape, bar.getNum());
        else if (field == 7)
            detail.Format("钢筋编号：%s； 规格：%s ；  备注：%s ", bar.getSteelId(), specText(bar), bar.getRemark());
        else
            detail.Format("钢筋编号：%s。  规格：%s。  大样编号：%s  ", bar.getSteelId(), specText(bar), shape);
    }
    return s + detail;
}

unsigned CVor_SetupTable::getUNITType(int row, int col)
{
    CVor_SetupTableLine* l = getSetupLine(row);
    if (!l)
        return 0xFFFFFFFFu;
    // Columns 0 to 3 of an element line all stand for its name, and getUNITString uses the same
    // range.
    if (l->isElementLine())
        return col >= 0 && col <= 3 ? 0u : 0xFFFFFFFFu;
    if (!l->isSteelLine())
        return 0xFFFFFFFFu;
    switch (col) {
    case VOR_COL_NUMBER: return 1;
    case VOR_COL_SPEC: return 2;
    case VOR_COL_SPACING: return 3;
    // While a variable of the shape is in use the cell stands for that variable, otherwise for the
    // shape's number. getUNITString makes the same choice, so type and text fit together.
    case VOR_COL_SHAPE: return l->steel().getUsingVar() ? 5 : 4;
    case VOR_COL_PERMEMBER: return 6;
    case VOR_COL_REMARK: return 7;
    default: return 0xFFFFFFFFu;
    }
}

CString CVor_SetupTable::getUNITString(int row, int col)
{
    CVor_SetupTableLine* l = getSetupLine(row);
    CString s;
    if (!l || l->isNull())
        return s;
    if (l->isElementLine())
        return col >= 0 && col <= 3 ? l->getElement() : s;
    if (!l->isSteelLine())
        return s;
    CVor_Steel& bar = l->steel();
    switch (col) {
    case VOR_COL_NUMBER: return bar.getSteelId();
    case VOR_COL_SPEC: return specText(bar);
    case VOR_COL_SPACING:
        // Spacings are joined with a separator that spacingsOf splits on, so a cell's text can be
        // searched for as it is. 100, empty and 200 give "100;200".
        for (const CString* p : {&bar.m_jianju1, &bar.m_jianju2, &bar.m_jianju3}) {
            if (p->IsEmpty())
                continue;
            if (!s.IsEmpty())
                s += ";";
            s += *p;
        }
        return s;
    case VOR_COL_SHAPE:
        if (CVor_Variable* v = bar.getUsingVar()) {
            // An editable value is shown without its fraction, cut and not rounded: 249.9 gives
            // 249. Types not named here leave the text empty.
            if (v->m_varType == VOR_VAR_EDITABLE)
                s.Format("%d", int(v->m_value));
            else if (v->m_varType == VOR_VAR_COMPUTED || v->m_varType == VOR_VAR_TEXT)
                s = v->m_formula;
            return s;
        }
        return bar.getRecordId().ToString();
    case VOR_COL_PERMEMBER: s.Format("%d", bar.getNum()); return s;
    case VOR_COL_REMARK: return bar.getRemark();
    default: return s;
    }
}

int CVor_SetupTable::replaceInLine(CVor_TableBaseLine* base, unsigned field, const CString& find,
                                   const CString& replace)
{
    auto* l = static_cast<CVor_SetupTableLine*>(base);
    // The match is tested again here, so the caller may pass a line that has changed since it was
    // found. Locked lines and lines no longer in the list stay as they are.
    if (!l || indexOfLine(l) < 0 || find.IsEmpty() || find == replace || l->getLock() || !isFindLine(l, find, field))
        return 0;
    if (field == 0) {
        CString name = l->getElement();
        const int n = replaceAll(name, find, replace);
        l->setElement(name);
        return n > 0 ? 1 : 0;
    }
    if (field == 7) {
        // The match above leaves only element and bar lines for field 7, so a line that is not an
        // element has a bar.
        CString text = l->isElementLine() ? l->getEleRemark() : l->steel().getRemark();
        const int n = replaceAll(text, find, replace);
        if (l->isElementLine())
            l->setEleRemark(text);
        else
            l->steel().setRemark(text);
        return n > 0 ? 1 : 0;
    }
    if (!l->isSteelLine())
        return 0;
    CVor_Steel& bar = l->steel();
    switch (field) {
    case 1: {
        CString number = bar.getSteelId();
        const int n = replaceAll(number, find, replace);
        bar.setSteelId(number);
        return n > 0 ? 1 : 0;
    }
    case 2: {
        // The text searched for only selects the line; the replacement is then read as a whole
        // specification. The old values are kept to tell whether anything really changed.
        const int grade = bar.getGrade(), kind = bar.getSteelType();
        const float d = bar.getDN();
        if (!Steel_ApplyInput(replace, bar, 0))
            return 0;
        return (grade != bar.getGrade() || kind != bar.getSteelType() || d != bar.getDN()) ? 1 : 0;
    }
    case 3: {
        const CString before[3] = {bar.m_jianju1, bar.m_jianju2, bar.m_jianju3};
        // The replacement is set as the bar's whole spacing text, not just in place of the spacing
        // found. Replacing 150 by 200 on a bar with 100 and 150 passes "200" alone.
        bar.setJianju(replace);
        return (before[0] != bar.m_jianju1 || before[1] != bar.m_jianju2 || before[2] != bar.m_jianju3) ? 1 : 0;
    }
    case 4: {
        const CSteelRecordId id = CSteelRecordId::setId(replace);
        if (id.isNull() || id == bar.getRecordId())
            return 0;
        bar.setRecordId(id);
        return 1;
    }
    case 5: {
        int changed = 0;
        const double from = std::atof(find.GetString());
        CVor_VariableArray* vars = bar.getVarArray();
        for (int i = 0; i < vars->GetSize(); ++i) {
            CVor_Variable* v = vars->GetAt(i);
            // Formulas are changed as text, so a part of a formula can be replaced, while the
            // types below are compared as numbers.
            if (v->m_varType == VOR_VAR_COMPUTED || v->m_varType == VOR_VAR_TEXT) {
                changed += replaceAll(v->m_formula, find, replace) > 0 ? 1 : 0;
            } else if (v->m_varType == VOR_VAR_EDITABLE || v->m_varType == VOR_VAR_COUNT) {
                const double to = bar.calVarValue(replace, 0);
                // Values within 0.1 of the number searched for count as equal: 250 finds 250.05
                // but not 250.2. The start and end values are tested separately, so one can change
                // while the other stays.
                if (std::fabs(v->m_value - from) < 0.1 && v->m_value != to) {
                    v->m_value = to;
                    ++changed;
                }
                if (std::fabs(v->m_valueE - from) < 0.1 && v->m_valueE != to) {
                    v->m_valueE = to;
                    ++changed;
                }
            }
        }
        // Run once after the loop, so that the bar is synchronised with the final values of its
        // variables.
        if (changed)
            bar.syncSpecificationVariables();
        return changed ? 1 : 0;
    }
    case 6: {
        const int n = std::atoi(replace.GetString());
        if (n == bar.getNum())
            return 0;
        bar.setNum(n);
        return 1;
    }
    default: return 0;
    }
}
