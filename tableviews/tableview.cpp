/*
 * Shows a table in a scrollable, zoomable window and turns messages, keys and mouse actions into
 * calls on that table. WindowProc sends the application's own messages to the On... handlers,
 * which change the table, repaint and, where the surroundings must follow, call notice. Drawing
 * and hit testing share one mapping, and m_hPos and m_vPos hold the scroll position as a
 * percentage that OnDraw gives to the table. At most one editor is meant to be open: the in-place
 * box, the list or the edit dialog, and endEdit closes whichever there is. The table belongs to
 * the document and may be null, so the handlers test for it.
 */
#include "tableview.h"

#include "SetrixInfo.h"
#include "bartext.h"
#include "codec.h"
#include "cover.h"
#include "inplaceedit.h"
#include "printdc.h"
#include "printpreview.h"
#include "tableeditdlg.h"
#include "variable.h"

#include <QPrinter>
#include <QRubberBand>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
const char* const kCalculatorKey = "Tools/Calculator";

// Scroll positions run from 0 to 100 whatever the page size or the zoom.
float clampPos(double v)
{
    return float(std::clamp(v, 0.0, 100.0));
}

// The template field of a field number (0 title, 1 to 3 header, 4 to 6 footer).
int fieldIndex(int field)
{
    static const int map[7] = {VOR_FIELD_TITLE,    VOR_FIELD_HEAD1,   VOR_FIELD_HEAD2,   VOR_FIELD_HEAD3,
                               VOR_FIELD_FOOTLEFT, VOR_FIELD_FOOTMID, VOR_FIELD_FOOTRIGHT};
    return (field >= 0 && field < 7) ? map[field] : -1;
}
} // namespace

CVor_TableViewBase::CVor_TableViewBase()
{
    // Every table view prints its table and shows its print preview.
    ON_COMMAND(ID_FILE_PRINT, [this] { OnFilePrint(); });
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, [this](CCmdUI* ui) { ui->Enable(m_table != nullptr); });
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, [this] { Vor_PrintPreview(this); });
    ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, [this](CCmdUI* ui) { ui->Enable(m_table != nullptr); });
}

CVor_TableViewBase::~CVor_TableViewBase()
{
    // The table belongs to the document, which may be gone already (the program closes its
    // documents before its windows): an editor still open here ends without writing into it.
    m_table = nullptr;
    closeSearchDlg();
    endEdit();
    delete m_cellEditDlg;
    m_cellEditDlg = nullptr;
}

// Takes over the positions and moves the bars; the redraw is left to the caller.
void CVor_TableViewBase::setScrollPositions(float h, float v)
{
    m_hPos = h;
    m_vPos = v;
    scrollFollows();
}

void CVor_TableViewBase::setModify(int flag)
{
    if (CDocument* d = GetDocument())
        d->SetModifiedFlag(flag);
}

// --- Mapping ------------------------------------------------------------------------------------------

void CVor_TableViewBase::setMapping(CDC* dc)
{
    // 254 logical units make one inch, so a unit is a tenth of a millimetre with y running
    // downward. At 96 dots per inch 254 units are 96 pixels, and 100 units (10 mm) are about 38.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
}

// The conversions set up the same mapping as OnDraw on a temporary window DC, so a mouse point
// lands in the coordinates the table was drawn in.
void CVor_TableViewBase::DPtoLP(CPoint& p)
{
    CClientDC dc(this);
    setMapping(&dc);
    dc.DPtoLP(&p, 1);
}

void CVor_TableViewBase::DPtoLP(CRect& r)
{
    CClientDC dc(this);
    setMapping(&dc);
    dc.DPtoLP(&r);
}

void CVor_TableViewBase::LPtoDP(CPoint& p)
{
    CClientDC dc(this);
    setMapping(&dc);
    dc.LPtoDP(&p, 1);
}

void CVor_TableViewBase::LPtoDP(CRect& r)
{
    CClientDC dc(this);
    setMapping(&dc);
    dc.LPtoDP(&r);
}

// Both ends of a horizontal line are converted and subtracted, so an offset of the origin cancels
// out. The result is never negative: 254 at 96 dots per inch gives 96.
void CVor_TableViewBase::LPtoDP(int& length)
{
    CPoint a(0, 0), b(length, 0);
    LPtoDP(a);
    LPtoDP(b);
    length = std::abs(b.x - a.x);
}

CRect CVor_TableViewBase::clientLP()
{
    CRect r;
    GetClientRect(&r);
    DPtoLP(r);
    return r;
}

// --- Drawing ------------------------------------------------------------------------------------------

void CVor_TableViewBase::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    if (m_table) {
        // Below a scale of about 1.1 the page counts as fitting the window: the bars disappear and
        // both positions go back to 0. So 1.05 hides them and 1.2 shows them.
        if (m_table->getScale() - 1.0 < 0.1) {
            ShowScrollBar(SB_BOTH, FALSE);
            m_hPos = m_vPos = 0;
            SetScrollPos(SB_HORZ, 0);
            SetScrollPos(SB_VERT, 0);
        } else {
            ShowScrollBar(SB_BOTH, TRUE);
        }
    }
    CRect client;
    GetClientRect(&client);
    // The caller's mapping is remembered here and put back at the end, because the DC may be used
    // further after this call.
    const int oldMode = dc->GetMapMode();
    const CSize oldWin = dc->GetWindowExt(), oldVp = dc->GetViewportExt();
    setMapping(dc);
    dc->DPtoLP(&client);
    // The grey surroundings of the page belong to the screen and are left out on a printer.
    if (!dc->IsPrinting()) {
        CGdiObject* old = dc->SelectStockObject(GRAY_BRUSH);
        dc->Rectangle(&client);
        dc->SelectObject(old);
    }
    if (m_table) {
        // The table reads its scroll position from these two members, so they must be set before
        // Draw.
        m_table->m_scrollX = m_hPos;
        m_table->m_scrollY = m_vPos;
        m_table->Draw(dc, client);
    }
    dc->SetMapMode(oldMode);
    // Extents can be set only in these two mapping modes; the others have fixed ones that come
    // back with SetMapMode.
    if (oldMode == MM_ANISOTROPIC || oldMode == MM_ISOTROPIC) {
        dc->SetWindowExt(oldWin);
        dc->SetViewportExt(oldVp);
    }
}

void CVor_TableViewBase::scrollFollows()
{
    SetScrollPos(SB_HORZ, int(m_hPos));
    SetScrollPos(SB_VERT, int(m_vPos));
}

// Climbs from the parent by at most two more levels and stops early where there is no further
// window. The topmost window reached gets the table, and because the message is sent and not
// posted, it has been handled when this returns.
void CVor_TableViewBase::notice()
{
    CWnd* target = GetParent();
    for (int i = 0; i < 2 && target; ++i) {
        CWnd* up = target->GetParent();
        if (!up || !up->GetSafeHwnd())
            break;
        target = up;
    }
    if (target)
        target->SendMessage(VOR_WM_TABLENOTICE, 0, LPARAM(m_table));
}

// --- Messages -------------------------------------------------------------------------------------------

LRESULT CVor_TableViewBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                            CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_PAINT: {
        // Nothing is painted here; the application's views draw with OnDraw.
        CPaintDC dc(this);
        return 0;
    }
    // Reports the background as erased. OnDraw fills the whole client area itself, and erasing
    // first would make the window flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
        OnLButtonUp(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_FILE_PRINT) {
            OnFilePrint();
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* info = reinterpret_cast<const CVor_EditEndInfo*>(lParam);
        if (info && info->hdr.code == VOR_EDIT_END_CODE) {
            const bool fromEdit = m_inPlaceEdit && info->hdr.hwndFrom == m_inPlaceEdit->GetSafeHwnd();
            // The editor has finished, so the view forgets it before storing the text. A later
            // endEdit must not reach for a window that is closing.
            if (fromEdit)
                m_inPlaceEdit = nullptr;
            if (m_inPlaceList && info->hdr.hwndFrom == m_inPlaceList->GetSafeHwnd())
                m_inPlaceList = nullptr;
            // The base view stores a finished cover-field edit; derived views store their cells.
            if (fromEdit && info->text && NowFengmian())
                EndFengmianEdit(CString(info->text, info->textLen));
            return 0;
        }
        break;
    }
    case VOR_WM_ZOOMIN: return OnZoomIn(wParam, lParam);
    case VOR_WM_ZOOMOUT: return OnZoomOut(wParam, lParam);
    case VOR_WM_ZOOMFIT: return OnZoomFit(wParam, lParam);
    case VOR_WM_ZOOMWIN: return OnZoomWin(wParam, lParam);
    case VOR_WM_NEXTPAGE: return OnNextPage(wParam, lParam);
    case VOR_WM_PRVPAGE: return OnPrvPage(wParam, lParam);
    case VOR_WM_FIRSTPAGE: return OnFirstPage(wParam, lParam);
    case VOR_WM_ENDPAGE: return OnEndPage(wParam, lParam);
    case VOR_WM_ADDPAGE: return OnAddPage(wParam, lParam);
    case VOR_WM_DELPAGE: return OnDelPage(wParam, lParam);
    case VOR_WM_COVERPAGE: return OnCoverPage(wParam, lParam);
    case VOR_WM_INSERTROW: return OnInsertRow(wParam, lParam);
    case VOR_WM_DELETEROW: return OnDeleteRow(wParam, lParam);
    case VOR_WM_COPY: return OnCopy(wParam, lParam);
    case VOR_WM_PASTE: return OnPaste(wParam, lParam);
    case VOR_WM_MOVEUP: return OnMoveUp(wParam, lParam);
    case VOR_WM_MOVEDOWN: return OnMoveDown(wParam, lParam);
    case VOR_WM_ROWLOCK: return OnRowLock(wParam, lParam);
    case VOR_WM_ROWUNLOCK: return OnRowUnLock(wParam, lParam);
    case VOR_WM_UNDO: return OnUndo(wParam, lParam);
    case VOR_WM_REDO: return OnRedo(wParam, lParam);
    default: break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

// --- Zoom and pages -------------------------------------------------------------------------------------

LRESULT CVor_TableViewBase::OnZoomIn(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    // This command makes the page smaller, by a fifth each time and not below 0.6: 1.0, 0.8, 0.64,
    // 0.6.
    m_table->setScale(std::max(0.6, m_table->getScale() * 0.8));
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnZoomOut(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    // The exact comparison works because std::min stores precisely 4.0 at the limit. From 1.0 it
    // takes eight steps of 1.2 to get there.
    if (m_table->getScale() == 4.0)
        return 0;
    m_table->setScale(std::min(4.0, m_table->getScale() * 1.2));
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnZoomFit(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    m_table->setScale(1.0);
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnZoomWin(WPARAM, LPARAM)
{
    // Only arms the mode. The next click in OnLButtonDown sets one corner of the rectangle and the
    // click after it sets the other and zooms.
    m_zoomWinMode = 1;
    return 0;
}

// Shared by the four page commands: 0 next, 1 previous, 2 first, otherwise last. The editor is
// closed before the turn, so that its text belongs to the page it was opened on. Row 1 of the new
// page becomes the selected and current row. Callers must have checked m_table.
void CVor_TableViewBase::pageTurned(int kind)
{
    endEdit();
    switch (kind) {
    case 0: m_table->nextPage(); break;
    case 1: m_table->PrevPage(); break;
    case 2: m_table->firstPage(); break;
    default: m_table->endPage(); break;
    }
    m_table->AddSelect(1, 1);
    m_table->setCurRow(1);
    if (kind <= 1)
        notice();
    repaint();
    setCurRowVisible();
}

LRESULT CVor_TableViewBase::OnNextPage(WPARAM, LPARAM)
{
    if (m_table)
        pageTurned(0);
    return 0;
}

LRESULT CVor_TableViewBase::OnPrvPage(WPARAM, LPARAM)
{
    if (m_table)
        pageTurned(1);
    return 0;
}

LRESULT CVor_TableViewBase::OnFirstPage(WPARAM, LPARAM)
{
    if (m_table)
        pageTurned(2);
    return 0;
}

LRESULT CVor_TableViewBase::OnEndPage(WPARAM, LPARAM)
{
    if (m_table)
        pageTurned(3);
    return 0;
}

LRESULT CVor_TableViewBase::OnAddPage(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    endEdit();
    m_table->addPage();
    m_table->clearSelect();
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnDelPage(WPARAM, LPARAM)
{
    // With an in-place box open the page is not deleted, and the edit goes on undisturbed.
    if (!m_table || (m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd()))
        return 0;
    m_table->delPage();
    m_table->clearSelect();
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnCoverPage(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    // An open edit ends while its own page is still the current one.
    endEdit();
    m_table->setPageToCover();
    repaint();
    notice();
    setCurRowVisible();
    return 0;
}

// --- Rows ------------------------------------------------------------------------------------------------

LRESULT CVor_TableViewBase::OnInsertRow(WPARAM w, LPARAM)
{
    if (!m_table)
        return 0;
    // The message parameter goes on to the table; from the keyboard it is 1 for Shift+Insert and 0
    // for Insert alone.
    m_table->InsertRow(int(w));
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnDeleteRow(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    m_table->DeleteRow();
    repaint();
    notice();
    return 0;
}

LRESULT CVor_TableViewBase::OnCopy(WPARAM, LPARAM)
{
    if (m_table)
        m_table->CopyRow();
    return 0;
}

LRESULT CVor_TableViewBase::OnPaste(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    m_table->PasteRow();
    repaint();
    notice();
    return 0;
}

LRESULT CVor_TableViewBase::OnMoveUp(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    m_table->UpRow();
    notice();
    setCurRowVisible();
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnMoveDown(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    m_table->DownRow();
    notice();
    setCurRowVisible();
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnRowLock(WPARAM, LPARAM)
{
    if (m_table)
        selection().lockRow();
    return 0;
}

LRESULT CVor_TableViewBase::OnRowUnLock(WPARAM, LPARAM)
{
    if (m_table)
        selection().unlockRow();
    return 0;
}

LRESULT CVor_TableViewBase::OnUndo(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    // The search dialog is closed before the list changes under it.
    if (m_searchDlg && m_searchDlg->GetSafeHwnd())
        m_searchDlg->SendMessage(WM_CLOSE);
    // A step taken back changes the list: the document is modified (and its watchers see it).
    const bool step = m_table->CanUndo() != 0;
    m_table->Undo();
    if (step)
        setModify(TRUE);
    repaint();
    return 0;
}

LRESULT CVor_TableViewBase::OnRedo(WPARAM, LPARAM)
{
    if (!m_table)
        return 0;
    // Asked before the step, because afterwards the answer would be about the following step. An
    // empty redo thus leaves the document's modified flag alone.
    const bool step = m_table->CanRedo() != 0;
    m_table->Redo();
    if (step)
        setModify(TRUE);
    repaint();
    return 0;
}

void CVor_TableViewBase::OnCutRow()
{
    if (!m_table)
        return;
    m_table->CutRow();
    repaint();
    notice();
}

void CVor_TableViewBase::OnRowLockAll()
{
    if (m_table)
        m_table->lockAllRow();
}

void CVor_TableViewBase::OnRowUnLockAll()
{
    if (m_table)
        m_table->unlockAllRow();
}

int CVor_TableViewBase::canCopy()
{
    return m_table ? m_table->canCopy() : 0;
}

int CVor_TableViewBase::canPaste()
{
    return m_table ? m_table->canPaste() : 0;
}

int CVor_TableViewBase::canUndo()
{
    return m_table ? m_table->CanUndo() : 0;
}

int CVor_TableViewBase::canRedo()
{
    return m_table ? m_table->CanRedo() : 0;
}

void CVor_TableViewBase::ZoomScale(double f)
{
    if (!m_table)
        return;
    m_table->setScale(f);
    repaint();
}

// Turns to a page by its number and starts at row 1 there, as pageTurned does for the relative
// commands.
void CVor_TableViewBase::pageTo(int page)
{
    if (!m_table)
        return;
    m_table->setPageTo(page, 1);
    m_table->AddSelect(1, 1);
    m_table->setCurRow(1);
    repaint();
    setCurRowVisible();
}

void CVor_TableViewBase::OnSelectAllLineOfPage()
{
    if (!m_table)
        return;
    m_table->selectAllofPage();
    repaint();
}

// The edit ends before the selection moves, so its text is not mixed up with the row that becomes
// current.
void CVor_TableViewBase::OnSelectNext()
{
    if (!m_table)
        return;
    endEdit();
    m_table->SelectNext();
    repaint();
    notice();
    setCurRowVisible();
}

void CVor_TableViewBase::OnSelectPrev()
{
    if (!m_table)
        return;
    endEdit();
    m_table->SelectPrev();
    repaint();
    notice();
    setCurRowVisible();
}

void CVor_TableViewBase::doTextbig()
{
    if (!m_table)
        return;
    if (m_table->getCurPage() != 0) {
        selection().setSelLineTextBig();
    } else if (CVor_Variable* v = m_table->m_cover.getCurVar()) {
        // The product is cut to a whole number: 50 becomes 55 and 45 becomes 49. On the cover just
        // the current field changes, on other pages the selected lines.
        v->m_txtHigh = int(v->m_txtHigh * 1.1);
    }
}

void CVor_TableViewBase::doTextsmall()
{
    if (!m_table)
        return;
    if (m_table->getCurPage() != 0) {
        selection().setSelLineTextSmall();
    } else if (CVor_Variable* v = m_table->m_cover.getCurVar()) {
        // Cut down as well, so enlarging and then reducing need not give the old height back: 50
        // goes to 55 and then to 49.
        v->m_txtHigh = int(v->m_txtHigh * 0.9);
    }
}

// Page 0 is the cover. Without a table the answer is 0.
int CVor_TableViewBase::NowFengmian()
{
    return (m_table && m_table->getCurPage() == 0) ? 1 : 0;
}

// Counts the in-place box and the in-place list; the floating edit dialog is not included.
int CVor_TableViewBase::isHaveEditWnd()
{
    return ((m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd()) || (m_inPlaceList && m_inPlaceList->GetSafeHwnd())) ? 1
                                                                                                                  : 0;
}

// Scrolls by just as much as brings the current row into the window. With no selected row it does
// nothing. When the row sticks out at both ends, its bottom or right edge decides.
void CVor_TableViewBase::setCurRowVisible()
{
    if (!m_table || m_table->getSelectRow() <= 0)
        return;
    const CRect client = clientLP();
    const CRect row = m_table->getCurRowRect();
    double dy = 0, dx = 0;
    if (row.bottom > client.bottom)
        dy = row.bottom - client.bottom;
    else if (row.top < client.top)
        dy = row.top - client.top;
    if (row.right > client.right)
        dx = row.right - client.right;
    else if (row.left < client.left)
        dx = row.left - client.left;
    // Without scroll units (the page fits the window) nothing scrolls.
    const double ux = m_table->m_scrollUnitX, uy = m_table->m_scrollUnitY;
    // The overhang is turned into steps of the scroll position. A row 35 units below the window
    // with a scroll unit of 10 gives 3 steps, the fraction being dropped. A unit of 0 is kept out
    // of the division.
    const int sx = ux > 0 ? int(std::trunc(dx / ux)) : 0;
    const int sy = uy > 0 ? int(std::trunc(dy / uy)) : 0;
    if (!sx && !sy)
        return;
    if (m_hPos >= 0 && m_hPos <= 100)
        m_hPos = clampPos(m_hPos + sx);
    if (m_vPos >= 0 && m_vPos <= 100)
        m_vPos = clampPos(m_vPos + sy);
    scrollFollows();
    repaint();
}

// --- Scrolling ---------------------------------------------------------------------------------------------

namespace {
// Works out the new position from 0 to 100. The arrows move by 1 and a page by 5, stopping at the
// ends: 3 goes to 0 and 97 to 100. A dragged thumb gives its position directly, and other codes
// change nothing.
int scrolled(int p, UINT code, UINT thumb)
{
    switch (code) {
    case SB_LINEUP:
    case SB_TOP: return p > 0 ? p - 1 : p;
    case SB_LINEDOWN:
    case SB_BOTTOM: return p < 100 ? p + 1 : p;
    case SB_PAGEUP: return p > 0 ? (p < 6 ? 0 : p - 5) : p;
    case SB_PAGEDOWN: return p < 100 ? (p > 94 ? 100 : p + 5) : p;
    case SB_THUMBTRACK: return int(thumb);
    default: return p;
    }
}
}

void CVor_TableViewBase::OnHScroll(UINT code, UINT pos)
{
    // Starts from the position the bar shows, not from m_hPos, and then writes the result to both
    // so that they agree.
    const int p = scrolled(GetScrollPos(SB_HORZ), code, pos);
    m_hPos = float(p);
    SetScrollPos(SB_HORZ, p);
    Default();
    repaint();
}

void CVor_TableViewBase::OnVScroll(UINT code, UINT pos)
{
    const int p = scrolled(GetScrollPos(SB_VERT), code, pos);
    m_vPos = float(p);
    SetScrollPos(SB_VERT, p);
    Default();
    repaint();
}

// The user's settings say what the wheel does alone, with Shift and with Ctrl: 0 scrolls, 1 zooms
// around the pointer, 2 turns pages. Ctrl is tested first, so Ctrl and Shift together act as Ctrl.
BOOL CVor_TableViewBase::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    int action;
    if (flags & MK_CONTROL)
        action = Info_UserCustomCtrlGunLun();
    else if (flags & MK_SHIFT)
        action = Info_UserCustomShiftGunLun();
    else
        action = Info_UserCustomGunLun();
    if (action == 0) {
        if (delta > 0) {
            if (m_vPos > 0)
                m_vPos -= 5;
        } else if (m_vPos < 100) {
            m_vPos += 5;
        }
        SetScrollPos(SB_VERT, int(m_vPos));
    } else if (action == 1 && m_table) {
        // The wheel message brings screen coordinates, so the point goes first to the window's
        // pixels and then to the table's units.
        CPoint point = screenPoint;
        ScreenToClient(&point);
        DPtoLP(point);
        const CRect client = clientLP();
        const double factor = m_table->getScale();
        double f;
        if (delta < 0) {
            f = std::max(0.6, factor * 0.8);
        } else {
            // At the upper limit nothing is left to do. The test for exactly 20.0 holds because
            // std::min stores that very value.
            if (factor == 20.0)
                return TRUE;
            f = std::min(20.0, factor * 1.2);
        }
        if (f > 1.0) {
            ShowScrollBar(SB_BOTH, TRUE);
            float h = 0, v = 0;
            m_table->getScollPosWhenPtOnCenter(point, client, factor, f, h, v);
            m_hPos = clampPos(h);
            m_vPos = clampPos(v);
            m_table->setScale(f);
            scrollFollows();
        }
    } else if (action == 2 && m_table) {
        // Turning the wheel toward the user goes to the next page, turning it away to the previous
        // one.
        if (delta < 0)
            m_table->nextPage();
        else
            m_table->PrevPage();
    }
    repaint();
    Default();
    return TRUE;
}

// --- Mouse -----------------------------------------------------------------------------------------------------

void CVor_TableViewBase::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_table)
        return;
    // A click anywhere in the view finishes a running edit before the selection or the current
    // cell can change.
    endEdit();
    CPoint lp = point;
    DPtoLP(lp);
    // On the cover the field under the pointer becomes its current one, or -1 for none. A double
    // click edits the field chosen here.
    if (m_table->getCurPage() == 0) {
        int crow = -1, ccol = -1;
        m_table->m_cover.HitTest(lp, crow, ccol);
        m_table->m_cover.m_curRow = crow;
        m_table->m_cover.m_curCol = ccol;
    }
    int row = -1, col = -1;
    if (!m_table->HitTest(lp, row, col)) {
        m_table->clearSelect();
    } else if (row == 0 || row == VOR_ROW_FIELD || row > m_table->pageRowNum()) {
        m_table->clearSelect();
        m_table->setCurRow(row);
        m_table->setCurCol(col);
    } else if (!m_table->haveContent(row) || row < 0) {
        m_table->clearSelect();
    } else if (flags & MK_CONTROL) {
        m_table->AddSelect(row, 0);
    } else if (flags & MK_SHIFT) {
        // A range runs from the selected row to the clicked one, and the anchor itself is not
        // added twice. With anchor 3 and a click on 6 the loop adds 4, 5 and 6; with anchor 6 and
        // a click on 3 it adds 3, 4 and 5.
        const int anchor = m_table->getSelectRow();
        m_table->AddSelect(anchor, 1);
        // No row was selected before, so the click selects its row as a plain one would.
        if (anchor < 1) {
            m_table->AddSelect(row, 1);
        } else if (row > anchor) {
            for (int r = anchor + 1; r <= row; ++r)
                m_table->AddSelect(r, 0);
        } else {
            for (int r = row; r <= anchor - 1; ++r)
                m_table->AddSelect(r, 0);
        }
    } else {
        m_table->AddSelect(row, 1);
        // The first click on a cell makes it current, and a further click on the same cell opens
        // its editor. The comparison must come before setCurRow and setCurCol, or the first click
        // would open it already.
        if (row == m_table->getCurRow() && col == m_table->getCurCol()) {
            EditCell(row, col, lp);
        } else {
            if (row != m_table->getCurRow())
                m_table->setCurRow(row);
            if (col != m_table->getCurCol())
                m_table->setCurCol(col);
        }
    }
    if (m_zoomWinMode && m_mouseState == 0) {
        m_mouseState = 1;
        // First corner of the zoom rectangle. The corners are kept in window pixels, which is also
        // what the rubber band needs.
        m_zoomStart = m_bandCorner = m_prevBandCorner = point;
        if (!m_band && GetSafeHwnd())
            m_band = new QRubberBand(QRubberBand::Rectangle, GetSafeHwnd());
        if (m_band) {
            m_band->setGeometry(QRect(point.x, point.y, 0, 0));
            m_band->show();
        }
    } else if (m_zoomWinMode && m_mouseState == 1) {
        // Second corner: the mode is switched off at once, so one command gives one zoom.
        m_zoomWinMode = 0;
        m_mouseState = 0;
        m_zoomEnd = point;
        if (m_band)
            m_band->hide();
        ShowScrollBar(SB_BOTH, TRUE);
        CRect client;
        GetClientRect(&client);
        double w = client.Width(), h = client.Height();
        double dx = std::abs(m_zoomEnd.x - m_zoomStart.x), dy = std::abs(m_zoomEnd.y - m_zoomStart.y);
        // Two clicks in line with each other give no rectangle. The window's own size stands in,
        // the ratio becomes 1 and the scale stays as it was; it also avoids dividing by zero.
        if (dx == 0 || dy == 0) {
            dx = w;
            dy = h;
        }
        const double old = m_table->getScale();
        // The smaller ratio is used so that the whole rectangle fits. In a window of 800 by 600 a
        // rectangle of 200 by 100 gives 4 and 6, and the scale is multiplied by 4.
        const double f = old * std::min(w / dx, h / dy);
        CPoint centre(int((m_zoomStart.x + m_zoomEnd.x) * 0.5), int((m_zoomStart.y + m_zoomEnd.y) * 0.5));
        DPtoLP(centre);
        const CRect clientL = clientLP();
        SendMessage(VOR_WM_ZOOMED, 0, 0);
        // At a factor of 1 or below the page does not scroll: both positions are 0.
        float hp = 0, vp = 0;
        m_table->getScollPosWhenPtOnCenter(centre, clientL, old, f, hp, vp);
        m_hPos = clampPos(hp);
        m_vPos = clampPos(vp);
        m_table->setScale(f);
        scrollFollows();
        repaint();
    } else {
        // An ordinary press also starts a possible drag of the page. Its anchor is kept in logical
        // units, the units in which OnMouseMove measures.
        m_mouseState = 1;
        m_dragAnchor = lp;
        repaint();
    }
    Default();
    UpdateWindow();
}

// The middle button can drag the page like the left one but leaves the selection and the current
// cell alone.
void CVor_TableViewBase::OnMButtonDown(UINT, CPoint point)
{
    endEdit();
    m_mouseState = 1;
    m_dragAnchor = point;
    DPtoLP(m_dragAnchor);
    repaint();
    Default();
}

void CVor_TableViewBase::OnLButtonUp(UINT, CPoint)
{
    // In zoom window mode the state must outlast the release of the button, because the second
    // corner comes with a separate click.
    if (!m_zoomWinMode)
        m_mouseState = 0;
    Default();
}

void CVor_TableViewBase::OnMouseMove(UINT flags, CPoint point)
{
    if (m_mouseState == 1 && m_zoomWinMode) {
        SetCursorShape(IDC_CROSS);
        m_bandCorner = point;
        if (m_band) {
            // normalized swaps the corners where needed, so the band can also be drawn upward or
            // to the left.
            const QRect r = QRect(QPoint(m_zoomStart.x, m_zoomStart.y), QPoint(point.x, point.y)).normalized();
            m_band->setGeometry(r);
        }
    } else if (m_mouseState == 1 && (flags & (MK_LBUTTON | MK_MBUTTON)) && m_table) {
        CPoint lp = point;
        DPtoLP(lp);
        if (m_table->getPaperRect().PtInRect(lp)) {
            SetCursorShape(IDC_SIZEALL);
            // The scroll units say how many logical units one step of the position stands for.
            // They are 0 when the page does not scroll, and the drag then has no effect.
            const double ux = m_table->m_scrollUnitX, uy = m_table->m_scrollUnitY;
            const int dx = ux > 0 ? int(std::trunc((lp.x - m_dragAnchor.x) / ux)) : 0;
            const int dy = uy > 0 ? int(std::trunc((lp.y - m_dragAnchor.y) / uy)) : 0;
            if (dx || dy) {
                if (m_hPos >= 0 && m_hPos <= 100)
                    m_hPos = clampPos(m_hPos - dx);
                if (m_vPos >= 0 && m_vPos <= 100)
                    m_vPos = clampPos(m_vPos - dy);
                scrollFollows();
                repaint();
                // The anchor moves only when a step was made, so small movements add up. With a
                // unit of 10, a move of 7 does nothing, and 6 more make 13 and one step.
                m_dragAnchor = lp;
            }
        }
    } else if (m_table) {
        CPoint lp = point;
        DPtoLP(lp);
        int row = -1, col = -1;
        // The order of the tests matters: HitTest fills row and col, which haveContent and
        // isCanEditVar then use. The text cursor shows only over something that can be edited.
        const bool editable = m_table->getPaperRect().PtInRect(lp) && m_table->HitTest(lp, row, col)
                              && m_table->haveContent(row) && row > 0 && isCanEditVar(row, col, lp);
        SetCursorShape(editable ? IDC_IBEAM : IDC_ARROW);
    }
    m_prevBandCorner = m_bandCorner;
    Default();
}

// Here a double click acts on the cover only. The field to edit is the cover's current one, chosen
// by the button press before it.
void CVor_TableViewBase::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_table && m_table->getCurPage() == 0) {
        CPoint lp = point;
        DPtoLP(lp);
        int row = -1, col = -1;
        m_table->HitTest(lp, row, col);
        EditTableCoverVar(row, col, point, this);
    }
    Default();
}

// --- Keyboard -----------------------------------------------------------------------------------------------------

CString CVor_TableViewBase::calculatorPath()
{
    // A missing setting comes back as an empty path.
    return Vor_FromQString(QSettings().value(QString::fromLatin1(kCalculatorKey)).toString());
}

void CVor_TableViewBase::setCalculatorPath(const CString& path)
{
    QSettings().setValue(QString::fromLatin1(kCalculatorKey), Vor_ToQString(path));
}

void CVor_TableViewBase::startCalculator()
{
    // Only a program named by an absolute path in the settings is started, never through a shell.
    Vor_StartProgram(calculatorPath());
}

void CVor_TableViewBase::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_F12)
        startCalculator();
    Default();
}

BOOL CVor_TableViewBase::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != GetSafeHwnd())
        return CView::PreTranslateMessage(msg);
    // A title, header or footer field is current. Enter or F2 opens its editor, and a printable
    // character opens it too and is then passed on.
    if (m_table && m_table->getCurRow() == VOR_ROW_FIELD) {
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_F2)) {
            EditoutSideVar(VOR_ROW_FIELD, m_table->getCurCol(), CPoint(0, 0), this);
            return TRUE;
        }
        if ((msg->message == WM_CHAR || msg->message == WM_IME_CHAR) && msg->wParam > 31) {
            EditoutSideVar(VOR_ROW_FIELD, m_table->getCurCol(), CPoint(0, 0), this);
            // Posted to the new box, whose text is wholly selected, so the character replaces it.
            // When the edit dialog is used instead, m_inPlaceEdit is null and the character merely
            // opens the dialog.
            if (m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd())
                m_inPlaceEdit->PostMessage(msg->message, msg->wParam, msg->lParam);
            return TRUE;
        }
    }
    // A view without a table counts as read-only.
    const int readOnly = m_table ? m_table->isReadOnly() : 1;
    // The real key state is asked for at every message, because a key released while another
    // window had the focus never sent its key-up here.
    m_ctrlDown = GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (msg->message == WM_KEYDOWN) {
        const bool ctrl = m_ctrlDown != 0;
        const bool noEditor = !(m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd());
        switch (msg->wParam) {
        case VK_SHIFT: m_shiftDown = 1; break;
        case VK_CONTROL: m_ctrlDown = 1; break;
        case VK_PRIOR: OnPrvPage(); break;
        case VK_NEXT: OnNextPage(); break;
        case VK_END: OnEndPage(); break;
        case VK_HOME: OnFirstPage(); break;
        case VK_LEFT:
        case VK_SUBTRACT:
        case VK_RIGHT:
        case VK_ADD:
            if (m_table) {
                // While an in-place box is open the arrows belong to the text, so the current
                // column stays where it is.
                if (noEditor) {
                    if (msg->wParam == VK_LEFT || msg->wParam == VK_SUBTRACT)
                        m_table->SelectPrevCol();
                    else
                        m_table->SelectNextCol();
                }
                repaint();
                setCurRowVisible();
            }
            break;
        case VK_UP:
            if (ctrl)
                OnMoveUp();
            else
                OnSelectPrev();
            break;
        case VK_DOWN:
            if (ctrl)
                OnMoveDown();
            else
                OnSelectNext();
            break;
        case VK_INSERT:
            if (ctrl)
                insertClipBoard();
            else
                OnInsertRow(shift ? 1 : 0);
            break;
        case VK_DELETE:
            // Delete must not remove a row while the user is editing text.
            if (noEditor)
                OnDeleteRow();
            break;
        case 'A':
            if (ctrl) {
                OnSelectAllLineOfPage();
                m_ctrlDown = 0;
            }
            break;
        case 'C':
        case 'V':
        case 'X':
            if (ctrl) {
                if (!readOnly) {
                    if (msg->wParam == 'C')
                        OnCopy();
                    else if (msg->wParam == 'V')
                        OnPaste();
                    else
                        OnCutRow();
                }
                m_ctrlDown = 0;
            }
            break;
        case 'F':
        case 'H':
            if (ctrl) {
                SearchAndReplace(msg->wParam == 'F' ? 0 : 1);
                // The search dialog takes the focus, and the release of Ctrl may go there, so the
                // flag is cleared now.
                m_ctrlDown = 0;
            }
            break;
        case 'Z':
            // No undo is done at this place; OnUndo runs from its own message.
            if (ctrl)
                m_ctrlDown = 0;
            break;
        case VK_F10: startCalculator(); break;
        default: break;
        }
    } else if (msg->message == WM_KEYUP) {
        if (msg->wParam == VK_SHIFT)
            m_shiftDown = 0;
        else if (msg->wParam == VK_CONTROL)
            m_ctrlDown = 0;
    }
    // Keys handled in the switch are passed on as well. The branches for a current field are
    // different: they return TRUE and use the key up.
    return CView::PreTranslateMessage(msg);
}

// --- Field editing ---------------------------------------------------------------------------------------------------

void CVor_TableViewBase::AdjustEditRectForText(CRect& rect, CString text, int height)
{
    rect.NormalizeRect();
    const int a = std::max(std::abs(height), 12);
    const int len = std::max(text.GetLength(), 3);
    const int width = std::max(2 * a + (a * len * 3) / 4, (7 * a) / 2);
    const int h = a + 8;
    if (rect.Width() < width) {
        rect.left = (rect.left + rect.right) / 2 - width / 2;
        rect.right = rect.left + width;
    }
    if (rect.Height() < h) {
        rect.top = (rect.top + rect.bottom) / 2 - h / 2;
        rect.bottom = rect.top + h;
    }
}

// Turns a field's place on the page into window pixels and gives the box some air around the text.
// height returns the text height in pixels, which the callers use for the font and for
// AdjustEditRectForText.
void CVor_TableViewBase::prepareFieldRect(CVor_Variable* drawn, CRect& rect, int& height)
{
    drawn->LocateRect(rect);
    LPtoDP(rect);
    rect.NormalizeRect();
    height = drawn->m_txtHigh;
    LPtoDP(height);
    // Alignment 6 grows around the centre, to 1.4 times the width and 1.4 times the text height. A
    // field from 100 to 200 becomes 80 to 220.
    if (drawn->m_align == 6) {
        const int half = (rect.right - rect.left) / 2;
        const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        rect.left = cx - int(1.4 * half);
        rect.right = cx + int(1.4 * half);
        rect.top = cy - int(0.7 * height);
        rect.bottom = cy + int(0.7 * height);
    } else {
        // Other alignments keep the width and hang from the top edge: with a text height of 20 and
        // a top of 50 the box runs from 44 to 74.
        rect.top -= int(0.3 * height);
        rect.bottom = rect.top + int(1.5 * height);
    }
}

void CVor_TableViewBase::openFieldEditor(const CRect& rect, int row, int col, const CString& text, int height,
                                         const CString& fontName)
{
    // The earlier box must be closed before m_editFont is rebuilt below, as it may still be
    // drawing with that font.
    if (m_inPlaceEdit && m_inPlaceEdit->GetSafeHwnd())
        endEdit();
    auto* edit = new CVor_InPlaceedit(this, rect, 0x50810081, VOR_FIELD_EDIT_ID, row, col, text, 1, 0);
    m_inPlaceEdit = edit;
    // The font is a member because the control gets a pointer to it, so it has to live as long as
    // the box does.
    m_editFont.DeleteObject();
    m_editFont.CreateFont(height, 0, 0, 0, 600, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, FF_ROMAN | VARIABLE_PITCH,
                          fontName.IsEmpty() ? "宋体" : fontName.GetString());
    edit->SendMessage(WM_SETFONT, WPARAM(&m_editFont), TRUE);
    // All text is selected and the caret scrolled into view, so typing replaces the old content.
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET);
}

// Edits a title, header or footer field. var is the stored field that supplies the text, and drawn
// is the field as last laid out, which supplies the place. Only text fields are opened, and a
// field that has no drawn form is passed over.
void CVor_TableViewBase::EditoutSideVar(int row, int field, CPoint, CWnd*)
{
    if (!m_table || row != VOR_ROW_FIELD)
        return;
    const int index = fieldIndex(field);
    if (index < 0)
        return;
    CVor_Variable* var = m_table->field(index);
    m_curEditVar = var;
    if (var->m_varType != VOR_VAR_TEXT)
        return;
    const CVor_Variable* drawn = m_table->getDrawnField(index);
    if (!drawn)
        return;
    CRect rect;
    int height = 0;
    prepareFieldRect(const_cast<CVor_Variable*>(drawn), rect, height);
    const CString text = var->m_formula;
    AdjustEditRectForText(rect, text, height);
    // The user's setting decides: nonzero opens the box in the page, zero the floating dialog with
    // its remembered texts.
    if (Info_GetUserCustomTableEditMode()) {
        openFieldEditor(rect, VOR_ROW_FIELD, field, text, height, var->m_fontName);
        return;
    }
    // A running edit ends first. After that the dialog kept from an earlier edit can be deleted,
    // since none of its methods is still at work.
    endEdit();
    m_retiredDlg.reset();
    // beginEdit expects screen coordinates, because the dialog is a window of its own.
    ClientToScreen(&rect);
    auto* dlg = new CVor_TableEditDlg(this);
    if (!dlg->Create()) {
        delete dlg;
        return;
    }
    // The view takes ownership only once the window exists; a dialog whose creation failed was
    // deleted above.
    m_cellEditDlg = dlg;
    dlg->setRecordType(6);
    dlg->beginEdit(rect, 0x50810081, VOR_ROW_FIELD, field, text, 1, 0);
    dlg->ShowWindow(SW_SHOW);
}

// Edits the cover's current field, whatever row and column are passed; these just travel along to
// the editor. In-place editing takes text fields only, while the dialog opens for the other kinds
// too.
void CVor_TableViewBase::EditTableCoverVar(int row, int col, CPoint, CWnd*)
{
    if (!m_table || m_table->getCurPage() != 0)
        return;
    CVor_Variable* var = m_table->m_cover.getCurVar();
    m_curEditVar = var;
    if (!var)
        return;
    const CString text = var->m_formula;
    if (Info_GetUserCustomTableEditMode()) {
        if (var->m_varType != VOR_VAR_TEXT)
            return;
        CRect rect;
        int height = 0;
        prepareFieldRect(var, rect, height);
        AdjustEditRectForText(rect, text, height);
        openFieldEditor(rect, row, col, text, height, var->m_fontName);
        return;
    }
    endEdit();
    m_retiredDlg.reset();
    // An empty rectangle tells beginEdit not to place the dialog over a cell, so it stays where
    // the window system puts it.
    CRect rect(0, 0, 0, 0);
    ClientToScreen(&rect);
    auto* dlg = new CVor_TableEditDlg(this);
    if (!dlg->Create()) {
        delete dlg;
        return;
    }
    m_cellEditDlg = dlg;
    dlg->setRecordType(-1);
    dlg->beginEdit(rect, col == 10 ? 0x508100C5 : 0x50810081, row, col, text, 1, 0);
    dlg->ShowWindow(SW_SHOW);
}

void CVor_TableViewBase::EndFengmianEdit(CString text)
{
    // The text is stored only if the field being edited is still the cover's current one;
    // otherwise it is dropped.
    if (m_table && m_curEditVar && m_curEditVar == m_table->m_cover.getCurVar()) {
        m_curEditVar->m_formula = text;
        repaint();
    }
    // The dialog is handing over its text: it is deleted later, not forgotten.
    if (m_cellEditDlg) {
        // This can be called from inside the dialog's own endEdit, so deleting it here would pull
        // the object away under a running method. m_retiredDlg keeps it until the next dialog is
        // opened, another one is retired or the view goes.
        m_retiredDlg.reset(m_cellEditDlg);
        m_cellEditDlg = nullptr;
    }
}

void CVor_TableViewBase::endEdit()
{
    CWnd* edit = m_inPlaceEdit;
    CWnd* list = m_inPlaceList;
    CVor_TableEditDlg* dlg = m_cellEditDlg;
    // The members are cleared before an editor is told to end. Ending can call back into the view,
    // and a nested endEdit then finds nothing to do. EndFengmianEdit likewise finds no dialog to
    // retire, so the delete at the end is the only one.
    m_inPlaceEdit = nullptr;
    m_inPlaceList = nullptr;
    m_cellEditDlg = nullptr;
    if (auto* e = dynamic_cast<CVor_InPlaceedit*>(edit); e && e->GetSafeHwnd())
        e->endEdit();
    if (auto* l = dynamic_cast<CVor_InPlaceList*>(list); l && l->GetSafeHwnd())
        l->endEdit();
    if (dlg && dlg->GetSafeHwnd())
        dlg->endEdit();
    // The dialog's endEdit has returned by now, so deleting is possible. The box and the list are
    // told to end but are not deleted here.
    delete dlg;
}

// --- Find and replace ------------------------------------------------------------------------------------------

namespace {
// Moves a floating dialog of a view over the view, wholly on the screen.
void placeOverView(QWidget* dialog, QWidget* view)
{
    if (!dialog || !view)
        return;
    dialog->adjustSize();
    // Over the upper right part of the view, title bar and all inside the screen's free area.
    const QSize size = dialog->size();
    const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    const QPoint viewTopRight = view->mapToGlobal(QPoint(view->width(), 0));
    // With the view's top right corner at (1200, 100), a dialog 400 wide and a title bar value of
    // 38, the dialog goes to (776, 162).
    QPoint at(viewTopRight.x() - size.width() - 24, viewTopRight.y() + titleBar + 24);
    if (QScreen* screen = view->screen()) {
        const QRect free = screen->availableGeometry();
        // std::clamp needs an upper bound that is not below the lower one. The inner max ensures
        // this when the dialog is wider than the screen, and the dialog then starts at the left
        // edge.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - size.width())));
        at.setY(std::clamp(at.y(), free.top() + titleBar, std::max(free.top() + titleBar, free.bottom() - size.height())));
    }
    dialog->move(at);
}
} // namespace

// Search works only in views of type 1. The dialog is made on first use and shown again while it
// exists, so a view has one at a time. If its window cannot be made, the object is deleted and the
// view stays without one.
void CVor_TableViewBase::SearchAndReplace(int mode)
{
    if (getViewType() != 1 || !m_table)
        return;
    endEdit();
    if (!m_searchDlg) {
        CVor_SearchDlgBase* dlg = createSearchDlg();
        if (!dlg || !dlg->GetSafeHwnd()) {
            delete dlg;
            return;
        }
        m_searchDlg = dlg;
        dlg->attachView(this, mode);
        placeOverView(dlg->GetSafeHwnd(), GetSafeHwnd());
    }
    m_searchDlg->ShowWindow(SW_SHOW);
    m_searchDlg->SetFocus();
}

void CVor_TableViewBase::closeSearchDlg()
{
    CVor_SearchDlgBase* dlg = m_searchDlg;
    // Cleared before the window is destroyed, so a report through OnSearchDialogClosed during that
    // call finds nothing left to clear.
    m_searchDlg = nullptr;
    if (dlg && dlg->GetSafeHwnd())
        dlg->DestroyWindow();
}

// The pointer is only compared and never followed, so a dialog that is already closing may be
// passed. A dialog other than the view's own is ignored.
void CVor_TableViewBase::OnSearchDialogClosed(CDialog* dialog)
{
    if (dialog && dialog == m_searchDlg)
        m_searchDlg = nullptr;
}

void CVor_TableViewBase::showDlg(unsigned cmd)
{
    if (m_searchDlg && m_searchDlg->GetSafeHwnd())
        m_searchDlg->ShowWindow(int(cmd));
    if (m_cellEditDlg && m_cellEditDlg->GetSafeHwnd())
        m_cellEditDlg->ShowWindow(int(cmd));
}

// --- Printing -----------------------------------------------------------------------------------------------------------

void CVor_TableViewBase::OnFilePrint()
{
    if (!m_table)
        return;
    const int n = m_table->resetPages();
    // The cover is page 0, so printing starts at 0 with a cover and at 1 without one.
    const int first = m_table->haveFengmian() ? 0 : 1;
    const int current = m_table->getCurPage();
    CPrintDialog dlg(FALSE, PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_COLLATE, this);
    dlg.m_pd.nMinPage = WORD(first);
    // The upper limit is kept from falling below the first page, as it would with an empty table.
    dlg.m_pd.nMaxPage = WORD(std::max(n, first));
    dlg.m_pd.nFromPage = dlg.m_pd.nToPage = WORD(std::max(current, first));
    if (dlg.DoModal() != IDOK)
        return;
    int from = first, to = n;
    if (dlg.PrintRange()) {
        from = dlg.GetFromPage();
        to = dlg.GetToPage();
    }
    const int copies = std::max(1, dlg.GetCopies());
    const bool collate = dlg.PrintCollate();
    QPrinter* printer = dlg.GetPrinter();
    printer->setPageOrientation(m_table->m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    CPrinterDC dc(printer);
    OnPrepareDC(&dc);
    const int started = dc.StartDoc(m_table->m_varTitle.m_formula.GetString());
    int outcome = started > 0 ? 1 : 0;
    bool printedAny = false;
    int lastEnd = 0;
    // Prints one page: the table is turned to it, mapped for paper and drawn. The result of
    // EndPage tells the loops below whether to go on.
    auto printPage = [&](int page) {
        m_table->setPageTo(page, 0);
        dc.StartPage();
        setPrintMapMode(&dc, 1);
        CRect r(1, 1, 100, 100);
        m_table->Draw(&dc, r);
        const int e = dc.EndPage();
        printedAny = true;
        lastEnd = e;
        return e > 0;
    };
    // A page that fails ends the printing; the document is then aborted.
    if (started > 0) {
        bool ok = true;
        // Collated, two copies of pages 1 to 3 come out as 1 2 3 1 2 3; otherwise as 1 1 2 2 3 3.
        // Both loops stop at the first page that fails.
        if (collate) {
            for (int c = 0; c < copies && ok; ++c)
                for (int p = from; p <= to && ok; ++p)
                    ok = printPage(p);
        } else {
            for (int p = from; p <= to && ok; ++p)
                for (int c = 0; c < copies && ok; ++c)
                    ok = printPage(p);
        }
    }
    // The last page decides whether the job is completed or aborted. If no page was printed, the
    // result of StartDoc stands.
    if (printedAny)
        outcome = lastEnd > 0 ? 1 : 0;
    if (outcome)
        dc.EndDoc();
    else
        dc.AbortDoc();
    // Printing has turned the table's pages, so the page the user was looking at is put back.
    m_table->setPageTo(current, 1);
    repaint();
}

BOOL CVor_TableViewBase::OnPreparePrinting(CPrintInfo* info)
{
    if (!info)
        return FALSE;
    if (m_table) {
        // The range starts at page 1 and ends there at the earliest, even for an empty table.
        info->SetMinPage(1);
        info->SetMaxPage(std::max(1, m_table->getPages()));
        info->m_nCurPage = UINT(std::max(0, m_table->getCurPage()));
        info->m_pPD->m_pd.nFromPage = info->m_pPD->m_pd.nToPage = WORD(info->m_nCurPage);
    }
    return DoPreparePrinting(info);
}

void CVor_TableViewBase::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!m_table || !dc || !info)
        return;
    setPrintMapMode(dc, 1);
    // Turns the table to the requested page and leaves it there; putting the shown page back is
    // not done here.
    m_table->setPageTo(int(info->m_nCurPage), 1);
    CRect r(1, 1, 100, 100);
    m_table->Draw(dc, r);
}
