// Calculators of the selected bar lines (lap length, batch mid-length splices) and the spacing and
// start-sketch properties of the selected lines.
#include "setuptable.h"

#include "SetrixInfo.h"

#include <algorithm>
#include <functional>

// Gathers the selected bar lines of the page for the spacing and start-sketch methods below.
// Queries pass false, so locked lines still count when values are compared; setters pass true, so
// locked lines are not written. The result holds the line pointers of m_pageLines, not copies, so
// writing through them changes the table itself.
std::vector<CVor_SetupTableLine*> CVor_SetupTable::selectedBars(bool unlockedOnly)
{
    std::vector<CVor_SetupTableLine*> out;
    // Row numbers start at 1 while m_pageLines starts at 0, so row 1 is element 0.
    for (int r = 1; r <= int(m_pageLines.size()); ++r) {
        if (!isSelected(r))
            continue;
        auto* l = static_cast<CVor_SetupTableLine*>(m_pageLines[size_t(r - 1)]);
        if (!l || !l->isSteelLine() || (unlockedOnly && l->getLock()))
            continue;
        out.push_back(l);
    }
    return out;
}

// ---- lap length ----

namespace {
// Styles for which the lap calculator takes an end's own style; with any other value it turns to
// the other end.
bool isLapStyle(int style)
{
    return style == 1 || style == 4 || style == 5;
}
} // namespace

// Settles on one style for the whole selection: the left end's if it is a lap style, else the
// right end's, else 1. The length is then written only to ends that have exactly that style. With
// left 4 and right 5 only the left is written; with left 2 and right 5 only the right; with 2 on
// both, neither.
void CVor_SetupTable::calSellineSteelJieTouMaogu()
{
    const CVor_LineSelection sel(*this);
    const int left = sel.isSameConnect_Style_LeftOfSelLine();
    const int right = sel.isSameConnect_Style_RightOfSelLine();
    const int style = isLapStyle(left) ? left : isLapStyle(right) ? right : 1;
    const int length = sel.selLineJointLength(style);
    if (length <= 0)
        return;
    if (left == style)
        sel.setSelLineConnect_Len_Left(length);
    if (right == style)
        sel.setSelLineConnect_Len_Right(length);
}

// ---- batch mid-length splices ----

int CVor_SetupTable::batchEditMidConnect()
{
    CVor_MidConnectBatch batch;
    const int answer = Vor_RunTableDialog(VOR_DLG_MIDCONNECT_BATCH, this, &batch);
    if (answer == IDOK)
        applyMidConnectBatch(batch);
    return answer;
}

// Scope 0 is the current page, 1 the whole list, anything else a page range whose ends may come in
// either order, so 5 to 2 reads as 2 to 5. Lines that fail a filter are skipped one by one, and
// editDone runs once at the end even when no line matched.
void CVor_SetupTable::applyMidConnectBatch(const CVor_MidConnectBatch& batch)
{
    std::vector<CVor_TableBaseLine*> scope;
    if (batch.pageScope == 0)
        scope = m_pageLines;
    else if (batch.pageScope == 1)
        scope = m_lines;
    else
        scope = getlineOfPage(std::min(batch.pageFrom, batch.pageTo), std::max(batch.pageFrom, batch.pageTo));
    for (CVor_TableBaseLine* base : scope) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        // Locked lines stay as they are, as under every other row operation.
        if (l->isNull() || !l->isSteelLine() || l->getLock())
            continue;
        CVor_Steel& bar = l->steel();
        // Both bounds are inclusive: with 12 to 16, diameters 12 and 16 pass and 10 is skipped.
        // The bounds count only when dnScope is 1.
        if (batch.dnScope == 1 && (bar.getDN() < float(batch.dnMin) || bar.getDN() > float(batch.dnMax)))
            continue;
        if (bar.getRecordId().mainId == 109 || bar.isSteelGroup())
            continue;
        bar.setMideConnect(batch.connect);
    }
    editDone();
}

// ---- spacing and start sketch ----

namespace {

// The spacing-text rule: the first non-empty text is taken; a later different text ends the scan
// with an empty one.
CString sameText(const std::vector<CVor_SetupTableLine*>& lines, const std::function<CString(CVor_Steel&)>& read)
{
    CString result;
    for (CVor_SetupTableLine* l : lines) {
        const CString v = read(l->steel());
        // Empty texts before the first filled one are passed over, but one after it counts as
        // different: "" then "200" gives "200", while "200" then "" gives "".
        if (result.IsEmpty())
            result = v;
        else if (v != result)
            return CString();
    }
    return result;
}

} // namespace

// The field numbers do not follow the method order: Fei is m_jianju2, Mi is m_jianju1 and Da is
// m_jianju3. The setters below must keep the same pairing.
CString CVor_SetupTable::isSameDistFeiOfSelLine()
{
    return sameText(selectedBars(false), [](CVor_Steel& b) { return b.m_jianju2; });
}

CString CVor_SetupTable::isSameDistMiOfSelLine()
{
    return sameText(selectedBars(false), [](CVor_Steel& b) { return b.m_jianju1; });
}

CString CVor_SetupTable::isSameDistDaOfSelLine()
{
    return sameText(selectedBars(false), [](CVor_Steel& b) { return b.m_jianju3; });
}

namespace {
// Writes every selected unlocked bar line; `real` makes an empty line a real one.
int writeBars(const std::vector<CVor_SetupTableLine*>& lines, bool real, const std::function<void(CVor_Steel&)>& write)
{
    // The count lets callers skip editDone when nothing was written. Locks are not tested here, so
    // the list must come from selectedBars(true).
    int changed = 0;
    for (CVor_SetupTableLine* l : lines) {
        write(l->steel());
        if (real)
            l->setNull(0);
        ++changed;
    }
    return changed;
}
} // namespace

void CVor_SetupTable::setSelLineDistFei(CString text)
{
    if (writeBars(selectedBars(true), true, [&](CVor_Steel& b) { b.m_jianju2 = text; }))
        editDone();
}

void CVor_SetupTable::setSelLineDistMi(CString text)
{
    if (writeBars(selectedBars(true), true, [&](CVor_Steel& b) { b.m_jianju1 = text; }))
        editDone();
}

void CVor_SetupTable::setSelLineDistDa(CString text)
{
    if (writeBars(selectedBars(true), true, [&](CVor_Steel& b) { b.m_jianju3 = text; }))
        editDone();
}

// A result of (-1, -1) means either that no line has a start sketch or that they differ. As in
// sameText, null ids before the first real one are ignored.
CSteelRecordId CVor_SetupTable::isSameSteelStartOfSelLIne()
{
    CSteelRecordId result(-1, -1);
    for (CVor_SetupTableLine* l : selectedBars(false)) {
        l->steel().m_startRef.getRecord();
        const CSteelRecordId id = l->steel().m_startRef.getRecordId();
        if (result.isNull())
            result = id;
        else if (!(id == result))
            return CSteelRecordId(-1, -1);
    }
    return result;
}

void CVor_SetupTable::setSelLineSteelStart(CSteelRecordId id)
{
    if (writeBars(selectedBars(true), true, [&](CVor_Steel& b) { b.m_startRef.setRecordId(id); }))
        editDone();
}

// Passes false for `real`, as setSelLineSteelStartVarValue does, so an empty line stays empty;
// setting a spacing or a start record makes it a real one.
void CVor_SetupTable::setSelLineStartMirrorHor()
{
    if (writeBars(selectedBars(true), false, [](CVor_Steel& b) { b.m_startRef.MirrorHor(); }))
        editDone();
}

void CVor_SetupTable::setSelLineSteelStartVarValue(CString name, CString value)
{
    if (writeBars(selectedBars(true), false, [&](CVor_Steel& b) { b.m_startRef.setVarValue(name, value); }))
        editDone();
}

CString CVor_SetupTable::isSameVarStringOfSelLineSteelStart(CString name)
{
    const CString notSame("NOTSAME");
    CString result = notSame;
    // An empty string is a valid shared value here, so a flag marks the first line instead of an
    // emptiness test. Values "" and "5" therefore give NOTSAME, and so does an empty selection.
    bool first = true;
    for (CVor_SetupTableLine* l : selectedBars(false)) {
        const CString v = l->steel().m_startRef.getVarString(name);
        if (first) {
            result = v;
            first = false;
        } else if (v != result) {
            return notSame;
        }
    }
    return result;
}
