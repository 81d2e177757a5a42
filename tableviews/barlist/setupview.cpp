/*
 * Turns keys, mouse clicks and commands into changes of a CVor_SetupTable. WindowProc hands
 * messages to the handlers; EditCell and EditCurCell open an editor over a cell, and its text
 * comes back through EndCellEdit. m_curEditVar links the two ends: it names the drawing variable
 * being edited, if there is one. The commands fetch the table, return if there is none, change it,
 * and finish by repainting and marking the document modified. Where commitEdit is called, it
 * closes the undo step and comes before that finish.
 */
#include "setupview.h"

#include "SetrixInfo.h"
#include "codec.h"
#include "folders.h"
#include "inplaceedit.h"
#include "prompts.h"
#include "safesave.h"
#include "searchdlg.h"
#include "shapepicker.h"
#include "tableeditdlg.h"
#include "uniteditdlg.h"
#include "userid.h"
#include "variable.h"
#include "virtualkeys.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// The user ids of the shape library answer the shape and start codes typed into the cells.
CSteelRecordId lookUpUserId(const CString& text, int start)
{
    // The library is read anew on each lookup, so a code added to its file since the last one is
    // found.
    CVor_SteelModelUserIdLib lib;
    if (start)
        lib.readStartFile(CString());
    else
        lib.readFile(CString());
    return lib.getRecordId(text);
}

// Initialising this constant at program start registers the lookup; the comma expression then
// yields true. The constructor's mention of it keeps it from counting as unused.
const bool g_userIdsInstalled = (Vor_SetUserIdLookup(&lookUpUserId), true);

// The shortcut keys of the selected bars are keys (virtual key codes), never characters: the code of
// the character "'" is the Right key's, "[" and "]" are the Windows keys', "*" and "/" Print and Help.
bool isStar(UINT key)
{
    // VK_OEM_6 is the "]" key on a US keyboard, and VK_OEM_4 below is "[".
    return key == VK_MULTIPLY || key == VK_OEM_6;
}

bool isSlash(UINT key)
{
    return key == VK_DIVIDE || key == VK_F12 || key == VK_OEM_4;
}

} // namespace

CVor_SetupView2::CVor_SetupView2()
{
    (void)g_userIdsInstalled;
}

CVor_SetupView2::~CVor_SetupView2() = default;

// Returns a reference to the stored function, so a caller can install another runner and answer
// the unit dialog without showing it. A runner must return IDOK for the changes to be taken.
std::function<int(CVor_UnitEditDlg&)>& CVor_SetupView2::unitDialogRunner()
{
    static std::function<int(CVor_UnitEditDlg&)> run = [](CVor_UnitEditDlg& d) {
        return d.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    return run;
}

// Replaceable in the same way. By the time it runs the report is on disk, so failing to open it is
// a warning and nothing is undone.
std::function<void(const CString&)>& CVor_SetupView2::reportOpener()
{
    static std::function<void(const CString&)> open = [](const CString& path) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Vor_ToQString(path))))
            AfxMessageBox("检查报告已写入，但系统中没有可以打开它的程序：\n" + path, MB_OK | MB_ICONWARNING);
    };
    return open;
}

// The name is fixed, so a new report replaces the previous one.
CString CVor_SetupView2::checkReportPath()
{
    const QString folder = Vor_ToQString(Vor_UserDataPath());
    return Vor_FromQString(QDir(folder).filePath(QStringLiteral("配料单检查报告.html")));
}

// Doesn't close an undo step; a command that needs one calls commitEdit or editDone first.
void CVor_SetupView2::changed(bool withNotice)
{
    repaint();
    if (withNotice)
        notice();
    setModify(1);
}

void CVor_SetupView2::editDone()
{
    if (CVor_SetupTable* t = setupTable()) {
        t->commitEdit();
    }
}

double CVor_SetupView2::getsellineWeight()
{
    CVor_SetupTable* t = setupTable();
    return t ? t->m_selWeight : 0.0;
}

LRESULT CVor_SetupView2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The key and mouse cases return without calling the base WindowProc, because the handlers
    // decide themselves what the base class or the default processing still gets.
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_PASTE_GRAPHIC) {
            OnPasteGraphic();
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* info = reinterpret_cast<const CVor_EditEndInfo*>(lParam);
        // Other notifications may carry a shorter structure behind the same header, so nothing
        // beyond hdr may be read until the code has matched.
        if (!info || info->hdr.code != VOR_EDIT_END_CODE || NowFengmian())
            break;
        // A late message from an editor that has already been replaced must not write into the
        // current cell.
        if (!m_inPlaceEdit || info->hdr.hwndFrom != m_inPlaceEdit->GetSafeHwnd())
            break;
        // The editor is closing itself, so the pointer is dropped before its text is stored. A
        // null text means the edit ended with nothing to store.
        m_inPlaceEdit = nullptr;
        if (!info->text)
            return 0;
        EndCellEdit(info->row, info->col, CString(info->text, info->textLen));
        // A shape variable typed and ended with Tab or Enter goes on to the shape's next variable, so
        // that the values of a shape are typed one after the other.
        if (info->col == VOR_COL_SHAPE && m_table && m_table->getCurRow() == info->row
            && m_table->getCurCol() == VOR_COL_SHAPE) {
            if (info->lastKey == VK_TAB)
                TabEditShapeVar();
            else if (info->lastKey == VK_RETURN)
                EnterEditShapeVar();
        }
        return 0;
    }
    default: break;
    }
    return CVor_TableViewBase::WindowProc(message, wParam, lParam);
}

// --- Editors ---------------------------------------------------------------------------------------

void CVor_SetupView2::fitRemarkEditRect(CRect& rect, int height)
{
    CRect client;
    GetClientRect(&client);
    // Room for three text lines plus 8, at least the cell's height and at most the window's. With
    // a height of -20 and a cell 30 high this gives 68; if the cell starts at 360 in a window 400
    // high, the box moves up to span 332 to 400.
    int h = std::max(3 * std::abs(height) + 8, rect.Height());
    h = std::min(h, client.Height());
    rect.bottom = rect.top + h;
    if (rect.bottom > client.bottom) {
        rect.top -= rect.bottom - client.bottom;
        rect.bottom = client.bottom;
    }
    // A cell that starts above the visible part is shifted down as a whole, keeping its height.
    if (rect.top < client.top) {
        rect.bottom += client.top - rect.top;
        rect.top = client.top;
    }
}

// Opens one of two editors. The edit window in the cell is used when the user's setting asks for
// it or when a typed character opened the cell; otherwise the edit dialog appears. A firstKey of 1
// stands for no character. rect and height are already in device units.
void CVor_SetupView2::openCellEditor(int row, int col, const CVor_CellEditStart& start, CRect rect, int height,
                                     UINT firstKey)
{
    if (start.multiLine)
        fitRemarkEditRect(rect, height);
    const DWORD style = start.multiLine ? 0x50A010C4 : 0x50810081;
    if (Info_GetUserCustomTableEditMode() || firstKey != 1) {
        // A running editor must hand over its text before m_inPlaceEdit is overwritten.
        if (m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd())
            endEdit();
        auto* edit = new CVor_InPlaceedit(this, rect, style, VOR_FIELD_EDIT_ID, row, col, start.text, 1,
                                          start.multiLine);
        m_inPlaceEdit = edit;
        // WM_SETFONT passes a font that the edit window doesn't own, so the font is a member that
        // lives as long as the edit. The old one has to go before CreateFont can fill the object
        // again.
        m_editFont.DeleteObject();
        m_editFont.CreateFont(height, 0, 0, 0, 600, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, FF_ROMAN | VARIABLE_PITCH, "Times New Roman");
        edit->SendMessage(WM_SETFONT, WPARAM(&m_editFont), TRUE);
        // Everything is selected, so the typed character inserted below replaces the old text
        // instead of being added to it.
        edit->SendMessage(EM_SETSEL, 0, -1);
        if (firstKey != 1) {
            const char typedChar[2] = {char(firstKey), 0};
            CString typed(typedChar);
            if (start.multiLine)
                typed = Vor_MultiLineDisplayForm(typed);
            edit->ReplaceSel(typed, TRUE);
        }
        return;
    }
    endEdit();
    // The dialog that handed over its text last time is no longer running its own code, so it can
    // be destroyed now.
    m_retiredDlg.reset();
    // The dialog is a window of its own and needs screen coordinates, while the in-place edit uses
    // those of the view.
    ClientToScreen(&rect);
    auto* dlg = new CVor_TableEditDlg(this);
    if (!dlg->Create()) {
        delete dlg;
        return;
    }
    m_cellEditDlg = dlg;
    dlg->setRecordType(start.kind);
    dlg->beginEdit(rect, style, row, col, start.text, 1, start.multiLine);
    dlg->ShowWindow(SW_SHOW);
}

void CVor_SetupView2::EditCell(int row, int col, CPoint point)
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    CVor_CellEditStart start;
    // Some cells have no text to edit but a picker. For the shape and start columns it opens here;
    // another refused cell does nothing.
    if (!t->cellEditStart(row, col, point, start)) {
        if (start.picker == VOR_COL_SHAPE)
            changeSteel(row, col);
        else if (start.picker == VOR_COL_START)
            changeStart(row, col);
        return;
    }
    CRect rect = t->getRect(row, col);
    int height = t->getTxtHight(row, col);
    if (start.var) {
        m_curEditVar = start.var;
        start.ref->LocateVarRect(start.var, rect);
        // The variable's text height is divided by the drawing's scale: 300 at scale 2.5 gives
        // 120. A scale of zero or less would break the division, so the height is then taken as it
        // is.
        const double scale = start.ref->getScale();
        height = scale > 0 ? int(start.var->m_txtHigh / scale) : start.var->m_txtHigh;
    }
    LPtoDP(rect);
    // The mapping to device units can swap top and bottom when the logical y axis points up.
    rect.NormalizeRect();
    LPtoDP(height);
    if (start.var)
        AdjustEditRectForText(rect, start.text, height);
    openCellEditor(row, col, start, rect, height, 1);
}

// The counterpart of EditCell for a typed character: the table decides whether the current cell
// accepts it, and the character goes on to the editor as its first input.
void CVor_SetupView2::EditCurCell(UINT ch)
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    CVor_CellEditStart start;
    if (!t->cellCharStart(ch, start))
        return;
    const int row = t->getCurRow(), col = t->getCurCol();
    CRect rect = t->getRect(row, col);
    int height = t->getTxtHight(row, col);
    if (start.var) {
        m_curEditVar = start.var;
        CRect vr;
        // If the variable can't be located, the editor covers the whole cell with the cell's own
        // text height.
        if (start.ref->LocateVarRect(start.var, vr)) {
            rect = vr;
            const double scale = start.ref->getScale();
            height = scale > 0 ? int(start.var->m_txtHigh / scale) : start.var->m_txtHigh;
        }
    }
    LPtoDP(rect);
    rect.NormalizeRect();
    LPtoDP(height);
    // Over a variable the box is as wide and as high as its text needs, as when it opens by Enter.
    if (start.var)
        AdjustEditRectForText(rect, start.text, height);
    // At least 12 device units, so that the text can still be read when the page is shown very
    // small.
    openCellEditor(row, col, start, rect, std::max(height, 12), ch);
}

// Tells whether the point hits a variable of an editable type. An image line that shows a pasted
// graphic has no variables to hit, and for a bar only the shape and start columns have them.
int CVor_SetupView2::isCanEditVar(int row, int col, CPoint point)
{
    CVor_SetupTable* t = setupTable();
    CVor_SetupTableLine* l = t ? t->getSetupLine(row) : nullptr;
    if (!l)
        return 0;
    CVor_Variable* v = nullptr;
    if (l->isImageLine() && !l->hasPastedGraphic())
        v = l->getImage()->getSelectVar(point);
    else if (l->isSteelLine() && col == VOR_COL_SHAPE)
        v = l->steel().getSelectVar(point);
    else if (l->isSteelLine() && col == VOR_COL_START)
        v = l->steel().m_startRef.getSelectVar(point);
    return v && v->m_varType >= VOR_VAR_EDITABLE ? 1 : 0;
}

void CVor_SetupView2::EndCellEdit(int row, int col, CString text)
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    // Rows below 1 aren't table lines but texts outside them: a field of the sheet, or the cover
    // when the current page is 0. A cover text is stored only if the variable being edited is
    // still the cover's current one.
    if (row < 1) {
        text.Trim();
        if (row == VOR_ROW_FIELD) {
            if (m_curEditVar && m_curEditVar->m_varType == VOR_VAR_TEXT)
                m_curEditVar->m_formula = text;
        } else if (t->getCurPage() == 0 && m_curEditVar && m_curEditVar == t->m_cover.getCurVar()) {
            m_curEditVar->m_formula = text;
        }
        editDone();
    } else {
        CVor_Variable* var = m_curEditVar;
        // If the table refuses the text, the method stops here: the editor pointers stay and
        // nothing is marked as modified.
        if (!t->EndCellEdit(row, col, text, var))
            return;
        m_curEditVar = var;
    }
    m_inPlaceEdit = nullptr;
    if (m_cellEditDlg) {
        // The dialog is handing its text over: deleted later.
        m_retiredDlg.reset(m_cellEditDlg);
        m_cellEditDlg = nullptr;
    }
    changed();
}

// Once created, the dialog deletes itself when its window is destroyed. Only a dialog whose window
// couldn't be created is deleted here.
CVor_SearchDlgBase* CVor_SetupView2::createSearchDlg()
{
    auto* dlg = new CVor_SearchDlg;
    if (!dlg->Create(this)) {
        delete dlg;
        return nullptr;
    }
    return dlg;
}

void CVor_SetupView2::insertClipBoard()
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    t->InsertClip();
    t->commitEdit();
    changed();
}

// --- Lines -------------------------------------------------------------------------------------------

void CVor_SetupView2::insertSteelLine()
{
    if (CVor_SetupTable* t = setupTable()) {
        t->InsertRow(0);
        changed();
    }
}

void CVor_SetupView2::insertSteelBlankLine()
{
    if (CVor_SetupTable* t = setupTable()) {
        t->InsertRow(1);
        changed();
    }
}

// Inserts a line and repaints but doesn't mark the document modified; that is left to the callers.
// The result is null without a table or for a kind not listed.
CVor_SetupTableLine* CVor_SetupView2::InsertLine(LINETYPE kind)
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return nullptr;
    CVor_SetupTableLine* l = nullptr;
    switch (kind) {
    case UNIT: l = t->InsertUnitRow(); break;
    case STEEL: l = t->InsertSteelRow(0); break;
    case TEXT: l = t->InsertTextRow(); break;
    case ELEMENT: l = t->InsertElementRow(CString()); break;
    case IMAGE: l = t->InsertImageRow(); break;
    default: break;
    }
    repaint();
    return l;
}

void CVor_SetupView2::insertTextLine()
{
    if (!m_table)
        return;
    InsertLine(TEXT);
    notice();
    setModify(1);
}

void CVor_SetupView2::insertElementLine()
{
    if (!m_table)
        return;
    InsertLine(ELEMENT);
    notice();
    setModify(1);
}

void CVor_SetupView2::insertImageLine()
{
    if (!m_table)
        return;
    InsertLine(IMAGE);
    setModify(1);
}

void CVor_SetupView2::insertUnitLine()
{
    if (!m_table)
        return;
    // The new line goes straight to the unit dialog. The document is marked modified there, on
    // Cancel too, because the line stays in the table.
    CVor_SetupTableLine* l = InsertLine(UNIT);
    if (l && l->isUnitLine())
        EditUnitLine(l);
}

// --- Numbering and totals ------------------------------------------------------------------------------

int CVor_SetupView2::confirmNumbering(const char* question)
{
    // The numbering commands ask first because they clear or overwrite the number column; an
    // answer other than yes leaves the table unchanged.
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {
const char* const kRenumber = "\n此命令将把钢筋编号列所有内容清空并自动重新编号，请确认是否进行此操作？";
}

void CVor_SetupView2::ClearNum()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering("\n此命令将把钢筋编号列所有内容清空，请确认是否进行此操作？"))
        return;
    t->clearNumber();
    changed();
}

void CVor_SetupView2::NumEleSteel()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering(kRenumber))
        return;
    // The five numbering commands differ in these three flags. The third is 0 here and in
    // NumEleSteelGui and 1 in the other three; the second is 0 only in NumSteelOfNoNum; the first
    // separates NumEleSteel from NumEleSteelGui, and NumSteelAllNoSame from NumSteelAll.
    t->NumberSteel(0, 1, 0);
    changed();
}

void CVor_SetupView2::NumEleSteelGui()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering(kRenumber))
        return;
    t->NumberSteel(1, 1, 0);
    changed();
}

void CVor_SetupView2::NumSteelAll()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering(kRenumber))
        return;
    t->NumberSteel(1, 1, 1);
    t->commitEdit();
    changed();
}

void CVor_SetupView2::NumSteelAllNoSame()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering(kRenumber))
        return;
    t->NumberSteel(0, 1, 1);
    t->commitEdit();
    changed();
}

void CVor_SetupView2::NumSteelOfNoNum()
{
    CVor_SetupTable* t = setupTable();
    if (!t || !confirmNumbering(kRenumber))
        return;
    t->NumberSteel(1, 0, 1);
    t->commitEdit();
    changed();
}

// Totalling isn't treated as an edit: both overloads repaint without marking the document
// modified.
void CVor_SetupView2::OnAmount()
{
    if (CVor_SetupTable* t = setupTable()) {
        t->Amount();
        repaint();
    }
}

void CVor_SetupView2::OnAmount(CVor_totalSteelType& options)
{
    if (CVor_SetupTable* t = setupTable()) {
        t->Amount(options);
        repaint();
    }
}

void CVor_SetupView2::EditMidConnect()
{
    if (CVor_SetupTable* t = setupTable()) {
        t->batchEditMidConnect();
        changed();
    }
}

// --- The data check and the import ---------------------------------------------------------------------

CString CVor_SetupView2::checkTable()
{
    // Returns the path of the report it wrote. The result is empty without a table, when the data
    // passes the check, or when the file can't be written.
    CVor_SetupTable* t = setupTable();
    if (!t)
        return CString();
    const QDateTime now = QDateTime::currentDateTime();
    CString head;
    head.Format("<html><HEAD>\n<meta charset=\"UTF-8\">\n<TITLE>配料单检查报告</TITLE>\n<BODY>\n<p><CENTER><B><FONT SIZE=\"8\" "
                "COLOR=\"blue\">检查报告</FONT></B></CENTER></p>");
    CString time;
    time.Format("\n<p><b><I><FONT SIZE=\"2\" COLOR=\"#0033FF\">检查时间：%d-%d-%d %d:%d</FONT></I></b><br><p>\n ",
                now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute());
    CString found;
    // A nonzero result means that no row was faulty; otherwise found holds the report's body.
    if (t->CheckData(found)) {
        AfxMessageBox("钢筋行数据检查通过！", MB_OK | MB_ICONINFORMATION);
        return CString();
    }
    const CString report = head + time + found + "\n</BODY>\n</HTML>";
    // Written as UTF-8, as its head declares, whatever the table's texts are.
    const std::string bytes = Vor_ToUtf8(report);
    const CString path = checkReportPath();
    CString error;
    // The length is in bytes, not characters: a Chinese character takes three bytes in UTF-8.
    if (!Vor_SafeSave(path, [&](CFile& f) { f.Write(bytes.data(), UINT(bytes.size())); }, &error)) {
        AfxMessageBox("检查报告无法写入：" + path + (error.IsEmpty() ? CString() : "\n" + error), MB_OK | MB_ICONWARNING);
        return CString();
    }
    reportOpener()(path);
    return path;
}

int CVor_SetupView2::importFrom()
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return 0;
    const CString path = Vor_OpenFileDialog("钢筋配料单(*.pld)|*.pld||", "*.pld", "*.pld");
    if (path.IsEmpty())
        return 0;
    // The file is read into a table of its own, so an unreadable or unsuitable one leaves the
    // current table untouched.
    CVor_SetupTable scratch;
    if (!scratch.OpenFile(path)) {
        AfxMessageBox("无法读取钢筋配料单：" + path, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // The sizes are checked before the shape column's unit is indexed. The units must agree, or
    // the same number in a shape would mean different lengths in the two parts of the table.
    if (scratch.m_units.GetSize() < 5 || t->m_units.GetSize() < 5
        || scratch.m_units[VOR_COL_SHAPE] != t->m_units[VOR_COL_SHAPE]) {
        AfxMessageBox("导入的表格与本表钢筋形状单位不一致，无法导入！", MB_OK);
        return 0;
    }
    // Done before the append, or the imported lines would follow the empty lines at the end.
    t->clearNullLineOfEnd();
    t->append(&scratch);
    changed();
    return 1;
}

// --- Pickers and line editors -------------------------------------------------------------------------

void CVor_SetupView2::pickShape(CVor_SetupTableLine* l, bool byDoubleClick)
{
    // Common to the Space key and the double click. Locked lines and lines that aren't bars are
    // refused before the picker opens, and cancelling it changes nothing.
    CVor_SetupTable* t = setupTable();
    if (!t || !l || !l->isSteelLine() || l->getLock())
        return;
    CSteelRecordId id;
    if (!Kurvel_PickRowShape(&id, 0))
        return;
    CVor_Steel& bar = l->steel();
    // An unused line first takes default values from the line before it, less the contents the
    // user has excluded. This precedes setRecordId, so the defaults can't overwrite the picked
    // shape.
    if (l->isNull()) {
        t->getDefualtValueFromPrvLine(l);
        t->clearNotIncludedContent(l);
    }
    // Both hook settings are reset, so the new shape doesn't inherit those of the old one.
    bar.m_hookLeft.m_hook = 0;
    bar.m_hookRight.m_hook = 0;
    bar.setRecordId(id);
    // Setting 32 keeps the variable values when the shape changes, but a double click also needs
    // setting 0 to be off. With both on, Space keeps the values and a double click zeroes them.
    const bool keepValues = byDoubleClick
                                ? (Info_UserCustomContentIsClude(32) && !Info_UserCustomContentIsClude(0))
                                : Info_UserCustomContentIsClude(32) != 0;
    if (!keepValues)
        bar.setVarZero();
    // Restarts the walk through the variables, then makes the first one current so that typing
    // begins there.
    t->setShapeVarStart();
    m_curEditVar = t->getTabEditVarOf(l);
    l->setNull(0);
    editDone();
    changed();
}

void CVor_SetupView2::changeSteel(int row, int)
{
    CVor_SetupTable* t = setupTable();
    if (t)
        pickShape(t->getSetupLine(row), false);
}

void CVor_SetupView2::changeStart(int row, int)
{
    CVor_SetupTable* t = setupTable();
    CVor_SetupTableLine* l = t ? t->getSetupLine(row) : nullptr;
    if (!l || !l->isSteelLine() || l->getLock())
        return;
    CSteelRecordId id;
    if (!Kurvel_PickRowShape(&id, 1))
        return;
    l->steel().m_startRef.setRecordId(id);
    l->setNull(0);
    editDone();
    changed();
}

void CVor_SetupView2::EditImageLine(CVor_SetupTableLine* l)
{
    if (!setupTable() || !l || !l->isImageLine() || l->getLock())
        return;
    CSteelRecordId id;
    if (!Kurvel_PickRowShape(&id, 1))
        return;
    l->getImage()->setRecordId(id);
    // A pasted graphic would hide the picked drawing's variables from isCanEditVar, so it is
    // dropped.
    l->clearPastedGraphic();
    l->setNull(0);
    editDone();
    changed();
}

void CVor_SetupView2::EditUnitLine(CVor_SetupTableLine* l)
{
    CVor_SetupTable* t = setupTable();
    if (!t || !l || !l->isUnitLine() || l->getLock())
        return;
    // The dialog works on copies of the unit range, the options and the table's unit lists; they
    // are written back only on IDOK.
    CVor_UnitEditDlg dlg(GetSafeHwnd() ? GetSafeHwnd()->window() : nullptr);
    dlg.m_start = l->getUnitStart();
    dlg.m_end = l->getUnitEnd();
    dlg.mergeUnitNames = l->ex().mergeUnitNames;
    dlg.sameBarsInUnits = l->ex().sameBarsInUnits;
    dlg.unitLabelStyle = l->ex().unitLabelStyle;
    dlg.m_names.Copy(t->getUnitArray());
    dlg.m_locs.Copy(t->getUnitlocArray());
    if (unitDialogRunner()(dlg) == IDOK) {
        t->setUnitArray(dlg.m_names);
        t->setUnitlocArray(dlg.m_locs);
        l->setUnit(dlg.m_start, dlg.m_end, 0);
        l->ex().mergeUnitNames = dlg.mergeUnitNames;
        l->ex().sameBarsInUnits = dlg.sameBarsInUnits;
        l->ex().unitLabelStyle = dlg.unitLabelStyle;
        l->setNull(0);
        editDone();
    }
    // Reached after Cancel as well, which insertUnitLine relies on for its new line.
    notice();
    setModify(1);
}

void CVor_SetupView2::OnPasteGraphic()
{
    CVor_SetupTable* t = setupTable();
    if (t && t->PasteGraphic()) {
        repaint();
        setModify(1);
    }
}

int CVor_SetupView2::OnUpdatePasteGraphic()
{
    CVor_SetupTable* t = setupTable();
    return t && t->canPasteGraphic() ? 1 : 0;
}

// --- Shape variables ----------------------------------------------------------------------------------

void CVor_SetupView2::TabEditShapeVar()
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    if (t->getCurRow() > 0 && t->getCurCol() == VOR_COL_SHAPE) {
        // Each call steps to the shape's next variable and gives null after the last one; Tab then
        // leaves the cell for the next column.
        CVor_Variable* v = t->getTabEditVar();
        if (v)
            m_curEditVar = v;
        else
            t->SelectNextCol();
    } else {
        t->SelectNextCol();
    }
    repaint();
}

void CVor_SetupView2::EnterEditShapeVar()
{
    CVor_SetupTable* t = setupTable();
    if (!t || t->getCurRow() <= 0 || t->getCurCol() != VOR_COL_SHAPE)
        return;
    CVor_Variable* v = t->getTabEditVar();
    // Unlike Tab, Enter stays in the cell: after the last variable the walk restarts at the first.
    // A shape without variables gives null again, and m_curEditVar keeps its value.
    if (!v) {
        t->setShapeVarStart();
        v = t->getTabEditVar();
    }
    if (v)
        m_curEditVar = v;
    repaint();
}

// --- Keys and mouse ----------------------------------------------------------------------------------

void CVor_SetupView2::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CVor_SetupTable* t = setupTable();
    if (!t) {
        Default();
        return;
    }
    CVor_SetupTableLine* l = t->getSetupLine(t->getCurRow());
    switch (key) {
    case VK_TAB:
        TabEditShapeVar();
        setCurRowVisible();
        // Returns without the base class, so Tab isn't handled a second time there. The other keys
        // go on to it after the switch.
        return;
    case VK_RETURN:
        EditCell(t->getCurRow(), t->getCurCol(), CPoint(0, 0));
        if (l && l->isSteelLine() && t->getCurCol() == VOR_COL_SHAPE)
            EnterEditShapeVar();
        break;
    case VK_SPACE:
        if (!l)
            break;
        if (l->isSteelLine() && t->getCurCol() == VOR_COL_SHAPE)
            changeSteel(t->getCurRow(), VOR_COL_SHAPE);
        else if (l->isSteelLine() && t->getCurCol() == VOR_COL_START)
            changeStart(t->getCurRow(), VOR_COL_START);
        else if (l->isUnitLine())
            EditUnitLine(l);
        else if (l->isImageLine())
            EditImageLine(l);
        repaint();
        break;
    case VK_F2: OnAmount(); break;
    // The function keys have consecutive codes, so VK_F1 + 2 is F3, and + 5 to + 8 are F6 to F9.
    case VK_F1 + 2: checkTable(); break;
    case VK_F1 + 5:
    case VK_F12: insertElementLine(); break;
    case VK_F1 + 6: insertImageLine(); break;
    case VK_F1 + 7: insertTextLine(); break;
    case VK_F1 + 8: insertUnitLine(); break;
    default: break;
    }
    CVor_TableViewBase::OnKeyDown(key, repeat, flags);
}

// Changes the selected bars when a key is released, because a held key repeats its key-down
// message and would mirror a shape over and over. The current column decides what the key does.
void CVor_SetupView2::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    CVor_SetupTable* t = setupTable();
    CVor_SetupTableLine* l = t ? t->getSetupLine(t->getCurRow()) : nullptr;
    if (l) {
        const int col = t->getCurCol();
        const bool bar = l->isSteelLine() != 0;
        bool acted = false;
        if (bar && (isStar(key) || isSlash(key))) {
            const bool star = isStar(key);
            acted = true;
            switch (col) {
            case VOR_COL_SPEC: CVor_LineSelection(*t).setSelLineGrade(star ? 2 : 1); break;
            case VOR_COL_SHAPE:
                if (star)
                    CVor_LineSelection(*t).setSelLineModelMirrorVer();
                else
                    CVor_LineSelection(*t).setSelLineModelMirrorHor();
                break;
            // Star passes 0 and slash 1 here, the reverse of the per-member column below.
            case VOR_COL_LENGTH: CVor_LineSelection(*t).setSelLineAutoCal(star ? 0 : 1); break;
            case VOR_COL_PERMEMBER: t->calSellineSteelGenshu(star ? 1 : 0); break;
            // In another column the key has no effect, so no repaint is needed.
            default: acted = false; break;
            }
        } else if (key == VK_OEM_1) {
            if (bar && col >= VOR_COL_SHAPE && col <= VOR_COL_PERMEMBER) {
                CVor_LineSelection(*t).setSelLineMultVar(0);
                acted = true;
            }
        } else if (key == VK_OEM_7) {
            // Steps on as Tab does, whatever the line or column. col was read before the step, so
            // the test below uses the column in which the key was released.
            TabEditShapeVar();
            if (bar && col >= VOR_COL_SHAPE && col <= VOR_COL_PERMEMBER)
                CVor_LineSelection(*t).setSelLineMultVar(1);
            acted = true;
        }
        if (acted)
            repaint();
    }
    CVor_TableViewBase::OnKeyUp(key, repeat, flags);
    Default();
}

void CVor_SetupView2::OnChar(UINT ch, UINT, UINT)
{
    if (!m_table)
        return;
    // Only printable ASCII opens an editor; control characters such as Backspace (8) and Enter
    // (13) don't.
    if (ch >= 32 && ch <= 126)
        EditCurCell(ch);
    Default();
}

void CVor_SetupView2::OnLButtonDown(UINT flags, CPoint point)
{
    CVor_TableViewBase::OnLButtonDown(flags, point);
    // After the base class, so that the notice follows its handling of the click.
    if (m_table)
        notice();
}

void CVor_SetupView2::OnLButtonDblClk(UINT flags, CPoint point)
{
    CVor_SetupTable* t = setupTable();
    if (!t)
        return;
    // A running editor hands over its text before the click can open a picker on the same line.
    endEdit();
    if (t->getCurPage() != 0) {
        // A copy is converted to logical units for the hit test, because the base class still
        // needs the device point at the end.
        CPoint lp = point;
        DPtoLP(lp);
        int row = -1, col = -1;
        t->HitTest(lp, row, col);
        if (row == VOR_ROW_FIELD && col >= 0) {
            EditoutSideVar(VOR_ROW_FIELD, col, lp, this);
        } else if (row > 0 && t->haveContent(row)) {
            CVor_SetupTableLine* l = t->getSetupLine(row);
            const int selected = t->getSelectRow();
            // The clicked line decides which picker opens, but the picked shape or start goes to
            // the selected row, which must therefore exist.
            if (l && l->isSteelLine() && col == VOR_COL_SHAPE && !l->getLock() && t->getSetupLine(selected)) {
                pickShape(t->getSetupLine(selected), true);
            } else if (l && l->isSteelLine() && col == VOR_COL_START && t->getSetupLine(selected)) {
                changeStart(selected, col);
            } else if (l && l->isImageLine()) {
                EditImageLine(l);
                repaint();
            } else if (l && l->isUnitLine()) {
                EditUnitLine(l);
                repaint();
            }
        }
    }
    CVor_TableViewBase::OnLButtonDblClk(flags, point);
}
