// Cell editing of a bar list: what an editor opens with, which typed characters open one, how an
// edited text is read into the line, and the defaults a new bar line takes from the line before it.
#include "setuptable.h"

#include "SetrixInfo.h"
#include "bartext.h"
#include "formula.h"
#include "modellib.h"
#include "modeluse.h"
#include "prompts.h"
#include "steelgrade.h"
#include "variable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Null until Vor_SetUserIdLookup installs a function. Without one, Vor_LookUpUserId returns a
// default id and shapeCodeOf goes on to parse the text itself.
VorUserIdLookup g_userIdLookup = nullptr;

// Bounds of what a count cell takes: the group count of a bar with varying dimensions.
constexpr int kMaxGroupCount = 10000;

CString fmt1(double v)
{
    CString s;
    s.Format("%.1f", v);
    return s;
}

// Characters that open no editor on a column of a bar line.
bool refusedChar(int col, unsigned ch)
{
    if (ch > 127)
        return false;
    const char c = char(ch);
    // strchr also matches the terminating zero of its list, so without the c != 0 test a zero
    // character would count as refused.
    if (col == VOR_COL_SPEC)
        return c != 0 && std::strchr(" []{}*/", c) != nullptr;
    if (col == VOR_COL_START || col == VOR_COL_SHAPE || col == VOR_COL_LENGTH)
        return c != 0 && std::strchr(" \"'*/:;[]{}", c) != nullptr;
    if (col == VOR_COL_PERMEMBER)
        return c != 0 && std::strchr("\"'*/:;[]{}", c) != nullptr;
    return false;
}

// The first separator of the list found in the text, in the list's order of preference.
int firstOf(const CString& text, const char* order)
{
    // The order of the list beats the position in the text: with "|,;/\\" the text "3,4|5" splits
    // at the bar, index 3, not at the comma.
    for (const char* c = order; *c; ++c) {
        const int i = text.Find(*c);
        if (i >= 0)
            return i;
    }
    return -1;
}

// Grade codes, both ends included, for which EndCellEdit refuses anchorage lengths in the start
// and shape columns.
bool isHighStrengthUnassigned(int grade)
{
    return grade >= 53 && grade <= 56;
}

// A plain substring test on a lower-cased copy, so "LaE" is caught through "la", and so is any
// longer word that contains it.
bool mentionsAnchorage(CString text)
{
    text.MakeLower();
    return text.Find("la") >= 0 || text.Find("lle") >= 0;
}

// count = int(v + m) for v above 0, else int(v - low * m).
int roundCount(double v, double m, double low)
{
    // With m = 0.5, 2.5 becomes 3.0 and gives 3, while 2.4 becomes 2.9 and gives 2. Below zero the
    // offset is subtracted, scaled by low: with low = 1.0, -2.5 gives -3.
    const double x = v > 0 ? v + m : v - low * m;
    // Converting a double outside the range of int is undefined, so such values and non-finite
    // ones become 0 before the cast.
    if (!std::isfinite(x) || x > 2147483647.0 || x < -2147483648.0)
        return 0;
    // The cast truncates, so the small nudge away from zero keeps a sum that lands a hair under 3
    // from becoming 2.
    return int(x + (x >= 0 ? 1e-9 : -1e-9));
}

} // namespace

// Hands back the previous function so that a caller can restore it later.
VorUserIdLookup Vor_SetUserIdLookup(VorUserIdLookup lookup)
{
    VorUserIdLookup old = g_userIdLookup;
    g_userIdLookup = lookup;
    return old;
}

CSteelRecordId Vor_LookUpUserId(const CString& text, int start)
{
    return g_userIdLookup ? g_userIdLookup(text, start) : CSteelRecordId();
}

// ---- new-line defaults ----

void CVor_SetupTable::getDefualtValueFromPrvLine(CVor_SetupTableLine* line)
{
    if (!line)
        return;
    CVor_SetupTableLine* prev = getPrvLine(line, 1, line->isSteelLine() ? line->steel().isGuJin() : 0);
    // A true answer for option 0 turns off taking over anything from the previous line.
    if (!prev || Info_UserCustomContentIsClude(0))
        return;
    if (line->isSteelLine() && prev->isSteelLine()) {
        // The whole bar is copied first and clearContent then removes what the user's options
        // leave out. The next number has to be set after that, or the clearing or the copy would
        // replace it.
        line->steel().set(&prev->steel());
        const CString number = prev->steel().getSteelId();
        clearContent(line);
        if (!number.IsEmpty() && Info_UserCustomContentIsClude(1))
            line->steel().setSteelId(getNextNumberText(number));
    }
}

// Each option bit keeps one group of values, and a group whose bit is off is reset: 1 number, 2
// diameter, 4 spacing, 8 start sketch, 16 shape and hooks, 32 variables, 64 count, 128 remark.
void CVor_SetupTable::clearContent(CVor_SetupTableLine* line)
{
    if (!line || !line->isSteelLine())
        return;
    CVor_Steel& bar = line->steel();
    if (!Info_UserCustomContentIsClude(32))
        bar.setVarZero();
    if (!Info_UserCustomContentIsClude(2))
        bar.setDN(0);
    if (!Info_UserCustomContentIsClude(64))
        bar.setNum(0);
    if (!Info_UserCustomContentIsClude(128))
        bar.setRemark(CString());
    if (!Info_UserCustomContentIsClude(4)) {
        bar.m_jianju1.Empty();
        bar.m_jianju2.Empty();
        bar.m_jianju3.Empty();
    }
    if (!Info_UserCustomContentIsClude(16)) {
        bar.setRecordId(CSteelRecordId(-1, -1));
        bar.setHookLeft(CVor_Hook());
        bar.setHookRight(CVor_Hook());
    }
    if (!Info_UserCustomContentIsClude(1))
        bar.setSteelId(CString());
    if (!Info_UserCustomContentIsClude(8))
        bar.m_startRef.setRecordId(CSteelRecordId(-1, -1));
}

// Does nothing to a line that is already real, so editing one cell of a filled line never wipes
// the others. EndCellEdit must therefore call it before it clears the null mark.
void CVor_SetupTable::clearNotIncludedContent(CVor_SetupTableLine* line)
{
    if (line && line->isNull())
        clearContent(line);
}

CVor_SetupTableLine* CVor_SetupTable::getSameIDSteel(CVor_Steel* bar)
{
    if (!bar)
        return nullptr;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        // The bar itself is excluded by address, since its own line is normally in m_lines with
        // the same number. Of several matches the first in list order wins.
        if (l->isSteelLine() && !l->isNull() && &l->steel() != bar && l->steel().getSteelId() == bar->getSteelId())
            return l;
    }
    return nullptr;
}

// ---- what an editor opens with ----

int CVor_SetupTable::cellEditStart(int row, int col, CPoint point, CVor_CellEditStart& out)
{
    // Returns 1 when a text editor should open and 0 when not. Resetting `out` first keeps values
    // of an earlier cell from leaking through, but a 0 can still come with `picker` set.
    out = CVor_CellEditStart();
    CVor_SetupTableLine* l = getSetupLine(row);
    if (!l || l->getLock())
        return 0;
    out.multiLine = 0;
    if (l->isTextLine()) {
        out.text = l->GetText(col);
        out.kind = 7;
        return 1;
    }
    if (l->isElementLine()) {
        if (col >= 1 && col <= 4) {
            out.text = l->getElement();
            out.kind = 7;
        } else if (col == VOR_COL_PERMEMBER) {
            out.text.Format("%d", l->getEleNum());
            out.kind = 5;
        } else if (col == 9 || col == VOR_COL_REMARK) {
            out.text = l->getEleRemark();
            out.kind = 6;
            out.multiLine = 1;
        } else {
            return 0;
        }
        return 1;
    }
    if (l->isImageLine()) {
        if (l->hasPastedGraphic())
            return 0;
        CVor_SteelStartReference* ref = l->getImage();
        CVor_Variable* v = ref ? ref->getSelectVar(point) : nullptr;
        out.var = v;
        out.ref = ref;
        // The test relies on the order of the type constants: anything below VOR_VAR_EDITABLE,
        // like a point that hits no variable, opens no editor.
        if (!v || v->m_varType < VOR_VAR_EDITABLE)
            return 0;
        out.text = v->m_varType == VOR_VAR_TEXT ? v->m_formula : fmt1(v->m_value);
        out.kind = 3;
        return 1;
    }
    if (!l->isSteelLine())
        return 0;
    if (l->isNull()) {
        // On an empty line the shape and start columns ask for a picker instead of a text editor,
        // reported as a 0 result with the column in `picker`. Other columns open blank.
        if (col == VOR_COL_SHAPE || col == VOR_COL_START) {
            out.picker = col;
            return 0;
        }
        return 1;
    }
    CVor_Steel& bar = l->steel();
    switch (col) {
    case VOR_COL_NUMBER: out.text = bar.getSteelId(); out.kind = 1; return 1;
    case VOR_COL_SPEC: out.text = Steel_EditSpecText(bar.getGrade(), bar.getDN()); out.kind = 2; return 1;
    case VOR_COL_SPACING:
        out.text.Format("%s;%s;%s", bar.m_jianju1, bar.m_jianju2, bar.m_jianju3);
        out.kind = 3;
        return 1;
    case VOR_COL_START:
    case VOR_COL_SHAPE: {
        // The start sketch is a separate reference owned by the bar, while the shape is the bar
        // object itself, hence the two sources for one pointer.
        CVor_ReferenceBase* ref = col == VOR_COL_START ? static_cast<CVor_ReferenceBase*>(&bar.m_startRef) : &bar;
        CVor_Variable* v = ref->getSelectVar(point);
        if (!v || v->m_varType < VOR_VAR_EDITABLE)
            return 0;
        out.var = v;
        out.ref = ref;
        out.kind = col == VOR_COL_START ? 8 : 4;
        // The order of the tests decides what is shown. A varying bar shows its values, such as
        // 100.0~250.0 in the shape column, even if a formula is stored. Otherwise a stored formula
        // is shown with a leading '=', which applyVariableText needs to take it as a formula
        // again.
        if (v->m_varType == VOR_VAR_TEXT)
            out.text = v->m_formula;
        else if (col == VOR_COL_START && bar.isMultiVal())
            out.text.Format("%.1f;%.1f;%.1f", v->m_value, v->m_valueE, v->m_valueD);
        else if (col == VOR_COL_SHAPE && bar.isMultiVal())
            out.text.Format("%.1f~%.1f", v->m_value, v->m_valueE);
        else if (col == VOR_COL_SHAPE && !v->m_formula.IsEmpty())
            out.text.Format("=%s", v->m_formula);
        else
            out.text = fmt1(v->m_value);
        return 1;
    }
    case VOR_COL_LENGTH:
        if (bar.isAutoLength())
            return 0;
        out.text = fmt1(bar.m_length);
        return 1;
    case VOR_COL_PERMEMBER:
        // A varying bar shows the group count before the bar count, so 3 groups of 12 read "3|12";
        // applyCountText splits the text in the same order.
        if (bar.isMultiVal())
            out.text.Format("%d|%d", bar.getMultiGroup(), bar.getNum());
        else
            out.text.Format("%d", bar.getNum());
        out.kind = 5;
        return 1;
    case VOR_COL_REMARK: out.text = bar.getRemark(); out.kind = 6; out.multiLine = 1; return 1;
    default: return 0;
    }
}

int CVor_SetupTable::cellCharStart(unsigned ch, CVor_CellEditStart& out)
{
    out = CVor_CellEditStart();
    const int row = m_curRow, col = m_curCol;
    // A plus or minus sign opens no editor on any kind of line.
    if (row <= 0 || col < 0 || ch == '+' || ch == '-')
        return 0;
    CVor_SetupTableLine* l = getSetupLine(row);
    if (!l || l->getLock())
        return 0;
    if (l->isTextLine() || l->isElementLine())
        return cellEditStart(row, col, CPoint(0, 0), out);
    if (!l->isSteelLine())
        return 0;
    if (col == VOR_COL_TOTALNUM || col == VOR_COL_TOTALLEN || col == VOR_COL_TOTALWEIGHT || col > VOR_COL_REMARK)
        return 0;
    CVor_Steel& bar = l->steel();
    if (col == VOR_COL_START || col == VOR_COL_SHAPE) {
        if (refusedChar(col, ch))
            return 0;
        // A key press has no click point, so the variable comes from getUsingVar() rather than
        // from a position in the sketch.
        CVor_Variable* v = bar.getUsingVar();
        if (!v || v->m_varType < VOR_VAR_EDITABLE)
            return 0;
        out.var = v;
        out.ref = &bar;
        out.kind = col == VOR_COL_START ? 8 : 4;
        if (v->m_mutiVal)
            out.text.Format("%.1f;%.1f;%.1f", v->m_value, v->m_valueE, v->m_valueD);
        else
            out.text = fmt1(v->m_value);
        return 1;
    }
    if (l->isNull()) {
        out.multiLine = col == VOR_COL_REMARK ? 1 : 0;
        return 1;
    }
    if (refusedChar(col, ch))
        return 0;
    // The dummy point does no harm: the start and shape columns, which would look up a variable by
    // position, have already returned above.
    return cellEditStart(row, col, CPoint(0, 0), out);
}

// ---- reading an edited text into a line ----

int CVor_SetupTable::applyVariableText(CVor_Steel& bar, CVor_Variable* var, CString text)
{
    // A leading '=' marks the text as a formula to be kept; it is cut off before anything is
    // evaluated.
    bool formula = false;
    if (!text.IsEmpty() && text[0] == '=') {
        text = text.Mid(1);
        formula = true;
    }
    const CString name = var->m_text;
    // Text variables are stored as typed, without splitting at separators or evaluation.
    if (var->m_varType == VOR_VAR_TEXT) {
        var->m_formula = text;
        bar.setVarValue(name, text);
        bar.syncSpecificationVariables();
        return 1;
    }
    const int sep = firstOf(text, "~',;");
    const int stirrup = bar.isGuJin();
    const CVor_AnchorageRules rules = anchorageRules();
    auto resolve = [&](const CString& s) { return rules.resolveAnchorageKeywords(bar, s); };
    auto valueOf = [&](const CString& typedText) {
        // A plain number equals its own atof value and is kept as typed, decimals included. For
        // "10*25" atof stops at 10 while the evaluation gives 250, so the value counts as computed
        // and goes through Info_GetSteelDataEnd. Angles skip that step.
        const double typed = std::atof(typedText.GetString());
        double value = bar.calVarValue(resolve(typedText), 0);
        if (!std::isfinite(value))
            value = 0;
        // The clamp to 2e9 either way keeps the conversion to int within range.
        if (var->getVarUnit() != VOR_UNIT_DEGREE && std::fabs(value - typed) > 0.001)
            value = Info_GetSteelDataEnd(int(std::trunc(std::clamp(value, -2e9, 2e9))), stirrup, 0);
        return value;
    };
    const CString first = sep < 0 ? text : text.Left(sep);
    if (formula && bar.checkFormulaString(first))
        var->m_formula = first;
    else if (!formula)
        var->m_formula.Empty();
    double value = valueOf(first);
    // setNvalue may store something other than what it was given, so the value is read back before
    // it is written to the bar.
    if (sep < 0 && (name == "N" || name == "n")) {
        var->setNvalue(value);
        value = var->m_value;
    }
    double end = value;
    // The part after the separator is used only for a varying bar; otherwise the end value equals
    // the start value. "100~250" sets both ends, while "100~" keeps the end value already stored.
    if (sep >= 0 && bar.isMultiVal()) {
        const CString rest = text.Mid(sep + 1);
        if (!rest.IsEmpty()) {
            double e = bar.calVarValue(resolve(rest), 0);
            if (!std::isfinite(e))
                e = 0;
            end = Info_GetSteelDataEnd(int(std::trunc(std::clamp(e, -2e9, 2e9))), stirrup, 0);
        } else {
            end = var->m_valueE;
        }
    }
    var->m_value = value;
    var->m_valueE = end;
    // The variable and the bar's values by name are both updated, and the specification variables
    // are synchronised last, once start and end are in place.
    bar.setVarValue(name, value);
    bar.setVarValueE(name, end);
    bar.syncSpecificationVariables();
    return 1;
}

// Compares addresses only and never reads through `var`, so a pointer whose line has since been
// replaced can still be tested. EndCellEdit depends on this.
bool CVor_SetupTable::ownsVariable(CVor_SetupTableLine* line, const CVor_Variable* var)
{
    auto holds = [var](CVor_ReferenceBase* ref) {
        if (!ref)
            return false;
        CVor_VariableArray* vars = ref->getVarArray();
        for (int i = 0; i < vars->GetSize(); ++i)
            if (vars->GetAt(i) == var)
                return true;
        return false;
    };
    if (line->isImageLine())
        return holds(line->getImage());
    return line->isSteelLine() && (holds(&line->steel()) || holds(&line->steel().m_startRef));
}

// Tries the installed lookup first, then reads the text as an id. Either result must also exist,
// as a start sketch or as a model; otherwise a null id tells the caller that the code is unknown.
CSteelRecordId CVor_SetupTable::shapeCodeOf(const CString& text, int start)
{
    CSteelRecordId id = Vor_LookUpUserId(text, start);
    if (id.isNull())
        id = CSteelRecordId::setId(text);
    if (id.isNull())
        return CSteelRecordId();
    if (start) {
        if (!Armix_UseStart(id))
            return CSteelRecordId();
    } else if (!findRecordById(Armix_UseModelArray(), id)) {
        // The library is asked only when the model is not among those already in use.
        CVor_ModelRecordMainLib lib;
        if (!lib.getModel(id, 0))
            return CSteelRecordId();
    }
    return id;
}

int CVor_SetupTable::applyCountText(CVor_Steel& bar, const CString& text)
{
    // The setting is the first decimal digit that rounds up. With 5, m is 0.5 and 2.5 gives 3;
    // with 1, m is 0.9 and 2.1 already gives 3.
    const int digit = std::clamp(Info_UserCustomGenshuJinwei(), 1, 9);
    const double m = (10 - digit) * 0.1;
    // Only a varying bar has two numbers to separate. For any other bar a '/' or ',' stays part of
    // the text given to formulaString.
    const int sep = bar.isMultiVal() ? firstOf(text, "|,;/\\") : -1;
    if (sep < 0) {
        const double v = formulaString(text);
        // Checked before rounding because roundCount turns huge or non-finite values into 0, which
        // would pass the later limit. That later check is still needed: 10000.5 with m = 0.5 gives
        // 10001.0, passes here and rounds to 10001.
        if (bar.isMultiVal() && (!std::isfinite(v) || v + m > kMaxGroupCount + 1)) {
            AfxMessageBox("分组数不能超过10000组。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        const int n = roundCount(v, m, 0.1);
        if (!bar.isMultiVal()) {
            bar.setNum(n);
            return 1;
        }
        if (n > kMaxGroupCount) {
            AfxMessageBox("分组数不能超过10000组。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        bar.setMultiGroup(n);
        return 1;
    }
    // "3|12" means 3 groups and a count of 12. "|12" keeps the present group count, while "3|"
    // sets the count to 0.
    const CString a = text.Left(sep), b = text.Mid(sep + 1);
    const double bv = b.IsEmpty() ? 0 : formulaString(b);
    const int count = roundCount(bv, m, 1.0);
    int groups = bar.getMultiGroup();
    if (!a.IsEmpty()) {
        const double av = formulaString(a) + m;
        if (!std::isfinite(av) || av > kMaxGroupCount + 1) {
            AfxMessageBox("分组数不能超过10000组。", MB_OK | MB_ICONWARNING);
            return 0;
        }
        groups = int(av + 1e-9);
        if (groups > kMaxGroupCount) {
            AfxMessageBox("分组数不能超过10000组。", MB_OK | MB_ICONWARNING);
            return 0;
        }
    }
    // Both numbers are written only after the group count has passed its checks, so a refused text
    // leaves the bar as it was.
    bar.setNum(count);
    bar.setMultiGroup(groups);
    return 1;
}

// Returns 0 when the edit is refused and 1 once it is committed. `editVar` goes both ways: coming
// in it names the variable being edited, and after a new shape code it holds the next variable to
// edit, or null.
int CVor_SetupTable::EndCellEdit(int row, int col, CString text, CVor_Variable*& editVar)
{
    text.Trim();
    CVor_SetupTableLine* l = getSetupLine(row);
    if (row < 1 || !l || l->getLock())
        return 0;
    // A variable of another line (or of a line an undo replaced) is none: only the line's own
    // variables are written.
    if (editVar && !ownsVariable(l, editVar))
        editVar = nullptr;
    // Set when an unknown shape or start code was typed on an empty line, so that the line does
    // not become real; the edit is still committed.
    bool keepNull = false;
    if (l->isTextLine()) {
        if (col < 0 || col >= VOR_SETUP_COLUMNS)
            return 0;
        l->SetText(col, text);
    } else if (l->isElementLine()) {
        if (col >= 0 && col <= 4)
            l->setElement(text);
        else if (col == 5 || col == 6) {
            const double v = formulaString(text);
            l->setEleNum(std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(v) : 0);
        } else if (col >= 7 && col <= 10)
            l->setEleRemark(text);
    } else if (l->isImageLine()) {
        if (!l->hasPastedGraphic() && editVar) {
            if (editVar->m_varType == VOR_VAR_TEXT)
                editVar->m_formula = text;
            else
                editVar->m_value = std::atof(text.GetString());
        }
    } else if (l->isSteelLine()) {
        const bool wasNull = l->isNull() != 0;
        // Leaving an empty line without typing anything must neither fill it with defaults nor
        // make it real.
        if (wasNull && text.IsEmpty())
            return 0;
        CVor_Steel& bar = l->steel();
        if (wasNull)
            getDefualtValueFromPrvLine(l);
        // Tested after the defaults are taken over, because the grade may only just have been
        // copied from the previous line.
        if (isHighStrengthUnassigned(bar.getGrade()) && (col == VOR_COL_START || col == VOR_COL_SHAPE)
            && mentionsAnchorage(text)) {
            AfxMessageBox("HRB600/HRB600E/HRB630/HRB630E 的锚固设计标准尚未指定，请先选择设计标准，再计算 la、lae 或 lle。",
                          MB_OK | MB_ICONWARNING);
            return 0;
        }
        clearNotIncludedContent(l);
        switch (col) {
        case VOR_COL_NUMBER:
            bar.setSteelId(text);
            if (wasNull) {
                // Typing the number of an existing bar on an empty line copies that bar. The
                // number is set again afterwards because the clearing step may have emptied it.
                if (CVor_SetupTableLine* same = getSameIDSteel(&bar)) {
                    bar.set(&same->steel());
                    clearNotIncludedContent(l);
                    bar.setSteelId(text);
                }
            }
            break;
        case VOR_COL_SPEC:
            if (text.IsEmpty())
                return 0;
            if (!Steel_ApplyInput(text, bar, 0)) {
                AfxMessageBox(Steel_BadInputMessage(text), MB_OK | MB_ICONWARNING);
                return 0;
            }
            break;
        case VOR_COL_SPACING:
            // Emptied first so that no part of the old spacing outlives a shorter new text.
            bar.m_jianju1.Empty();
            bar.m_jianju2.Empty();
            bar.m_jianju3.Empty();
            bar.setJianju(text);
            break;
        case VOR_COL_START:
        case VOR_COL_SHAPE:
            // With a variable the text is its value; without one it is read as a shape code.
            if (editVar) {
                applyVariableText(bar, editVar, text);
                break;
            }
            {
                const CSteelRecordId id = shapeCodeOf(text, col == VOR_COL_START);
                if (id.isNull()) {
                    keepNull = wasNull;
                    break;
                }
                if (col == VOR_COL_START) {
                    bar.m_startRef.setRecordId(id);
                    break;
                }
                bar.setRecordId(id);
                if (wasNull) {
                    // The defaults copy the whole previous bar, its shape included, so the typed
                    // id has to be set again below. The hooks are zeroed so that the previous
                    // bar's do not carry over to the new shape.
                    getDefualtValueFromPrvLine(l);
                    bar.m_hookLeft.m_hook = 0;
                    bar.m_hookRight.m_hook = 0;
                    bar.setRecordId(id);
                }
                if (!Info_UserCustomContentIsClude(32))
                    bar.setVarZero();
                setShapeVarStart();
                editVar = getTabEditVarOf(l);
            }
            break;
        case VOR_COL_LENGTH: {
            const double v = formulaString(text);
            bar.m_length = std::isfinite(v) ? float(v) : 0.0f;
            break;
        }
        case VOR_COL_PERMEMBER:
            if (!applyCountText(bar, text))
                return 0;
            break;
        case VOR_COL_REMARK: {
            CString remark = text;
            // Backslashes are stored as bars, so "a\b" becomes "a|b".
            remark.Replace("\\", "|");
            bar.setRemark(remark);
            break;
        }
        default: break;
        }
    } else {
        return 0;
    }
    if (!keepNull)
        l->setNull(0);
    commitEdit();
    return 1;
}

CVor_Variable* CVor_SetupTable::getTabEditVarOf(CVor_SetupTableLine* line)
{
    if (!line || !line->isSteelLine())
        return nullptr;
    // The position is advanced before use, so starting from -1 the first call gives variable 0 and
    // the next gives variable 1. Any negative start is brought to -1 first.
    if (m_shapeVarPos < 0)
        m_shapeVarPos = -1;
    ++m_shapeVarPos;
    return line->steel().getVarByIndex(m_shapeVarPos);
}
