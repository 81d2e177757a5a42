// Row and element editing of the bar list over the table clipboard, bar numbering and the data
// check.
#include "setuptable.h"

#include "barcheck.h"
#include "clipboard.h"
#include "pastedgraphic.h"
#include "prompts.h"

#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

// The copy is allocated with new and handed out as a bare pointer, so whoever calls this takes
// over freeing it.
CVor_TableBaseLine* CVor_SetupTableLine::clone() const
{
    auto* c = new CVor_SetupTableLine;
    c->copy(this);
    return c;
}

// Lines other than bars count as available at once and leave code untouched, so a caller must set
// code beforehand if it reads it. For a bar, Vor_BarIsComplete gives both the result and the code.
int CVor_SetupTableLine::isAvailable(int& code)
{
    if (m_type != VOR_LINE_STEEL)
        return 1;
    return Vor_BarIsComplete(steel(), code);
}

void CVor_SetupTable::editDone()
{
    commitEdit();
}

// ---- the table clipboard ----

void CVor_SetupTable::CopyRow()
{
    if (getSelectRow() < 0)
        return;
    // Cleared only after the selection check, so a copy with nothing selected keeps the earlier
    // clipboard contents.
    g_tableClipboard.clear();
    // With a single row selected and the cursor in the remark column, only the remark text is
    // copied. On a line that is neither a bar nor an element this falls through to the whole-row
    // copy below.
    if (m_select.size() == 1 && m_curCol == VOR_COL_REMARK) {
        CVor_SetupTableLine* l = getSetupLine(m_select.front());
        if (l && l->isSteelLine()) {
            g_tableClipboard.setText(l->steel().getRemark(), VOR_CLIP_TEXT);
            return;
        }
        if (l && l->isElementLine()) {
            g_tableClipboard.setText(l->getEleRemark(), VOR_CLIP_TEXT);
            return;
        }
    }
    for (CVor_TableBaseLine* l : selectedLines())
        g_tableClipboard.addSetupLine(l, 0);
}

// Cuts whole rows even when the cursor is in the remark column, unlike CopyRow. Locked lines are
// copied to the clipboard but stay in the table.
void CVor_SetupTable::CutRow()
{
    if (getSelectRow() < 0)
        return;
    g_tableClipboard.clear();
    std::vector<CVor_TableBaseLine*> gone;
    for (CVor_TableBaseLine* l : selectedLines()) {
        g_tableClipboard.addSetupLine(l, 0);
        if (!l->getLock())
            gone.push_back(l);
    }
    replaceLines(gone, nullptr, {}, false);
    editDone();
}

// Decides for both paste sources: fresh means the table clipboard is current, graphic that a
// picture can be taken instead. The table clipboard goes first, and when it is refused the graphic
// is not tried. One locked row, or one row without a line, in the selection refuses both.
int CVor_SetupTable::canPasteSource(int fresh, int graphic)
{
    if (m_readOnly)
        return 0;
    for (int row : m_select) {
        CVor_TableBaseLine* l = getLine(row);
        if (!l || l->getLock())
            return 0;
    }
    if (fresh) {
        if (getSelectRow() < 1 || !isContinueSelect())
            return 0;
        CVor_SetupTableLine* first = getSetupLine(getSelectRow());
        // In the remark column of a non-image line only copied text is accepted, and only by a
        // bar. Anywhere else the clipboard must hold table lines, so copied rows cannot be pasted
        // while the cursor is in a bar's remark.
        if (m_curCol == VOR_COL_REMARK && first && !first->isImageLine()) {
            if (!first->isSteelLine() || g_tableClipboard.getKind() != VOR_CLIP_TEXT)
                return 0;
        } else if (g_tableClipboard.getKind() != VOR_CLIP_SETUP) {
            return 0;
        }
        return g_tableClipboard.canPaste();
    }
    if (graphic)
        return canReplaceGraphic();
    return 0;
}

int CVor_SetupTable::canPaste()
{
    return canPasteSource(g_tableClipboard.isCurrent(), CVor_PastedGraphicReference::HasClipboardGraphic());
}

void CVor_SetupTable::PasteRow()
{
    // Both states are read once and passed on, so the message, the permission test and the choice
    // of source below all judge the same clipboard.
    const int fresh = g_tableClipboard.isCurrent();
    const int graphic = CVor_PastedGraphicReference::HasClipboardGraphic();
    if (!fresh && canReplaceGraphic() && !graphic) {
        AfxMessageBox("剪贴板没有可显示的图片或标准 CAD 图形。", MB_OK);
        return;
    }
    if (!canPasteSource(fresh, graphic))
        return;
    // canPasteSource has passed without a current table clipboard, so a graphic is present and its
    // target can be replaced.
    if (!fresh) {
        PasteGraphic();
        return;
    }
    const int col = m_curCol;
    const int firstRow = getSelectRow();
    CVor_SetupTableLine* first = getSetupLine(firstRow);
    if (col == VOR_COL_REMARK && first && first->isSteelLine() && g_tableClipboard.getKind() == VOR_CLIP_TEXT) {
        first->steel().setRemark(g_tableClipboard.getText(VOR_CLIP_TEXT));
        editDone();
        return;
    }
    if (g_tableClipboard.getKind() != VOR_CLIP_SETUP)
        return;
    std::vector<CVor_TableBaseLine*> fresh_lines = g_tableClipboard.getLines(VOR_CLIP_SETUP);
    if (fresh_lines.empty())
        return;
    // The insertion point is the line after the selection, and it must be found before the
    // selected lines are taken out. With rows 3 to 5 selected it is the line at row 6; a null
    // anchor is passed when the last row has no line.
    CVor_TableBaseLine* last = getLine(getSelectRowEnd());
    replaceLines(selectedLines(), last ? nextLine(last) : nullptr, fresh_lines);
    // The first pasted row is selected again only if it still has content after the replacement.
    if (haveContent(firstRow)) {
        AddSelect(firstRow, 1);
        m_curRow = firstRow;
        m_curCol = col;
    }
    editDone();
}

// Inserts the clipboard lines ahead of the first selected row and replaces nothing, so locks on
// the selected rows are not consulted.
void CVor_SetupTable::InsertClip()
{
    if (getSelectRow() < 1 || !isContinueSelect() || g_tableClipboard.getKind() != VOR_CLIP_SETUP ||
        !g_tableClipboard.canPaste())
        return;
    int at = indexOfLine(getLine(getSelectRow()));
    // A selected row that has no line in the table puts the new lines at the end.
    if (at < 0)
        at = getLineCount();
    // Advancing the index keeps the clipboard order: three lines inserted at 4 land at 4, 5 and 6.
    for (CVor_TableBaseLine* l : g_tableClipboard.getLines(VOR_CLIP_SETUP))
        insertLine(at++, l);
    clearSelect();
    setPageTo(m_curPage, 1);
    setModified(1);
}

void CVor_SetupTable::UpRow()
{
    // The edit is committed only if the run really moved; a refused move leaves the table as it
    // was.
    if (moveSelectedRunUp())
        commitEdit();
}

void CVor_SetupTable::DownRow()
{
    if (moveSelectedRunDown())
        commitEdit();
}

// ---- whole elements ----

std::vector<CVor_SetupTableLine*> CVor_SetupTable::getEleSteelList(CVor_SetupTableLine* element)
{
    // Collects what follows the element up to the next element line or the end of the table,
    // whatever kind the lines are. Empty lines between others stay, while trailing ones are
    // dropped: bar, empty, bar, empty, empty gives three lines. An element not in the table gives
    // an empty list.
    std::vector<CVor_SetupTableLine*> out;
    const int at = indexOfLine(element);
    if (at < 0)
        return out;
    for (int i = at + 1; i < getLineCount(); ++i) {
        CVor_SetupTableLine* l = lineAt(i);
        if (l->isElementLine())
            break;
        out.push_back(l);
    }
    while (!out.empty() && out.back()->isNull())
        out.pop_back();
    return out;
}

// Works from the first selected row, which must be the element line itself; a selected bar does
// not lead back to its element.
void CVor_SetupTable::CopyEleRow()
{
    CVor_SetupTableLine* ele = getSetupLine(getSelectRow());
    if (!ele || !ele->isElementLine())
        return;
    g_tableClipboard.clear();
    g_tableClipboard.addSetupLine(ele, 1);
    for (CVor_SetupTableLine* l : getEleSteelList(ele))
        g_tableClipboard.addSetupLine(l, 0);
}

void CVor_SetupTable::CutEleRow()
{
    CVor_SetupTableLine* ele = getSetupLine(getSelectRow());
    if (!ele || !ele->isElementLine())
        return;
    g_tableClipboard.clear();
    std::vector<CVor_TableBaseLine*> gone{ele};
    g_tableClipboard.addSetupLine(ele, 1);
    for (CVor_SetupTableLine* l : getEleSteelList(ele)) {
        g_tableClipboard.addSetupLine(l, 0);
        gone.push_back(l);
    }
    replaceLines(gone, nullptr, {}, false);
    editDone();
}

// Locks are tested line by line, so a locked element can stay while its unlocked bars go. The
// clipboard is left alone.
void CVor_SetupTable::DeleteEleRow()
{
    CVor_SetupTableLine* ele = getSetupLine(getSelectRow());
    if (!ele || !ele->isElementLine())
        return;
    std::vector<CVor_TableBaseLine*> gone;
    if (!ele->getLock())
        gone.push_back(ele);
    for (CVor_SetupTableLine* l : getEleSteelList(ele))
        if (!l->getLock())
            gone.push_back(l);
    replaceLines(gone, nullptr, {}, false);
    editDone();
}

// ---- numbering ----

namespace {

bool isUnnumbered(const CString& number)
{
    return number.IsEmpty() || number == "0";
}

// Bars that can be equal share grade, diameter, kind and a cutting length within 0.1 mm, so
// candidates are looked up under the 0.1 mm slot of the length and its two neighbours.
struct BarKey
{
    int grade;
    float dn;
    int kind;
    long long slot;
    bool operator<(const BarKey& o) const
    {
        return std::tie(grade, dn, kind, slot) < std::tie(o.grade, o.dn, o.kind, o.slot);
    }
};

BarKey keyOf(CVor_Armix& bar)
{
    const float len = bar.isAutoLength() ? bar.calculateLength(0, 1) : bar.typedLength();
    const long long slot = std::isfinite(len) ? (long long)std::floor(double(len) * 10.0) : LLONG_MIN + 1;
    return BarKey{bar.getGrade(), bar.getDN(), bar.getSteelType(), slot};
}

// The reference lines of a numbering run, bucketed by key, each bucket ordered by the position the
// line has in the walk.
class RefIndex
{
public:
    void add(long long pos, const BarKey& key, CVor_SetupTableLine* line) { m_buckets[key].emplace(pos, line); }
    void clear() { m_buckets.clear(); }
    // The first line (by position) that is not `self` and whose bar equals the bar.
    CVor_SetupTableLine* firstEqual(CVor_SetupTableLine* self, const BarKey& key)
    {
        // Neighbouring slots are needed because close lengths can straddle a border: 999.98 falls
        // in slot 9999 and 1000.05 in slot 10000, though they differ by 0.07.
        std::vector<std::pair<long long, CVor_SetupTableLine*>> cands;
        for (long long k = -1; k <= 1; ++k) {
            BarKey near = key;
            near.slot += k;
            auto it = m_buckets.find(near);
            if (it != m_buckets.end())
                cands.insert(cands.end(), it->second.begin(), it->second.end());
        }
        // Each bucket is ordered only within itself, so the joined candidates are sorted again by
        // position. The key merely narrows the search; isSame makes the decision.
        std::sort(cands.begin(), cands.end());
        for (auto& c : cands)
            if (c.second != self && self->steel().isSame(&c.second->steel()))
                return c.second;
        return nullptr;
    }

private:
    std::map<BarKey, std::map<long long, CVor_SetupTableLine*>> m_buckets;
};

} // namespace

// With all set, every unlocked bar is numbered afresh; otherwise only those with an empty or "0"
// number. merge lets equal bars share a number, and without wholeTable the count restarts at an
// unlocked element line.
void CVor_SetupTable::NumberSteel(int merge, int all, int wholeTable)
{
    // Merging with all 0 takes every line of the table as reference: numbered bars (in table order)
    // give their numbers to equal bars, and new numbers continue after the highest one.
    RefIndex refs;
    int counter = 0;
    std::vector<BarKey> keys(m_lines.size());
    for (int i = 0; i < getLineCount(); ++i) {
        CVor_SetupTableLine* l = lineAt(i);
        if (l->isNull() || !l->isSteelLine())
            continue;
        // Keys are stored by line index for both passes, so each length is worked out once.
        keys[size_t(i)] = keyOf(l->steel());
        if (!all && merge) {
            const CString number = l->steel().getSteelId();
            if (!isUnnumbered(number)) {
                // atoi reads leading digits only, so "12a" counts as 12 and "A3" as 0. If the
                // highest number is 7, the first unmatched bar gets 8.
                counter = std::max(counter, atoi(number.GetString()));
                refs.add(i, keys[size_t(i)], l);
            }
        }
    }
    long long appended = 0;
    for (int i = 0; i < getLineCount(); ++i) {
        CVor_SetupTableLine* l = lineAt(i);
        if (l->isNull() || l->getLock())
            continue;
        if (l->isElementLine()) {
            if (!wholeTable) {
                refs.clear();
                counter = 0;
            }
            continue;
        }
        if (!l->isSteelLine())
            continue;
        CVor_Steel& bar = l->steel();
        if (!all && !isUnnumbered(bar.getSteelId()))
            continue;
        // When existing numbers were collected above, a match may also lie further down the table
        // than the bar being numbered.
        CVor_SetupTableLine* same = merge ? refs.firstEqual(l, keys[size_t(i)]) : nullptr;
        if (same) {
            bar.setSteelId(same->steel().getSteelId());
        } else {
            CString number;
            number.Format("%d", ++counter);
            bar.setSteelId(number);
        }
        if (all)
            refs.add(appended++, keys[size_t(i)], l);
        else if (merge)
            refs.add(i, keys[size_t(i)], l);
    }
    setPageTo(m_curPage, 1);
    editDone();
}

void CVor_SetupTable::clearNumber()
{
    for (CVor_TableBaseLine* base : m_lines) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        // A locked line keeps its number, as it keeps everything else.
        if (l->isNull() || !l->isSteelLine() || l->getLock() || !l->steel().isProcess())
            continue;
        l->steel().setSteelId(CString());
    }
    setPageTo(m_curPage, 1);
    editDone();
}

// ---- data check ----

int CVor_SetupTable::CheckData(CString& html)
{
    // Pages are reset before getInfo is asked for the page and row of each bar below.
    resetPages();
    std::vector<CVor_CheckedBar> bars;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isNull() || !l->isSteelLine())
            continue;
        CVor_CheckedBar item;
        // The item points into the table line, so no line may be removed before Vor_CheckBars
        // returns.
        item.bar = &l->steel();
        // A bar with isProcess() 0 is not marked for reporting, yet it still takes part in the
        // comparison with the others.
        item.report = l->steel().isProcess() != 0;
        item.compared = true;
        getInfo(l, item.page, item.row);
        bars.push_back(item);
    }
    return Vor_CheckBars(bars, html);
}
