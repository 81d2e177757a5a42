/*
 * Runs the two editors that lie over a table cell: a text box, on one or several lines, and a
 * combo box. Enter, Tab, Escape or the loss of the focus leads to endEdit, which sends the parent
 * a WM_NOTIFY with the text, cell and last key and then closes the control. The m_ended flag keeps
 * this to one notice, since moving the focus to the parent can itself end the edit. Multi-line
 * text is shown with CR LF and handed over with "|" between its lines.
 */
#include "inplaceedit.h"

#include "codec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

namespace {
// One flag for all text boxes: the ending never runs twice at a time.
bool g_textBoxEnding = false;
}

// Brings every kind of line end to "|" first and then to CR LF, so "a|b|c" becomes three lines. CR
// LF must be replaced before a lone CR, or one line end would give two.
CString Vor_MultiLineDisplayForm(CString text)
{
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    text.Replace("\n", "|");
    text.Replace("|", "\r\n");
    return text;
}

// The reverse: "a", CR LF, "b" is handed over as "a|b". A bar in the text itself cannot be told
// from a line end.
CString Vor_MultiLineStoredForm(CString text)
{
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    text.Replace("\n", "|");
    return text;
}

// --- CVor_RemarkEdit -----------------------------------------------------------------------------------

LRESULT CVor_RemarkEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_multiLine)
        return CEdit::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        const CString shown = Vor_MultiLineDisplayForm(CString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return CEdit::WindowProc(message, wParam, LPARAM(shown.GetString()));
    }
    case WM_CHAR:
        // The bar separates lines in the stored form, so typing one starts a new line.
        if (wParam == '|') {
            ReplaceSel("\r\n", TRUE);
            return 0;
        }
        // Sent on as WM_PASTE so that pasted text passes through the conversion below.
        if (wParam == 0x16) { // Ctrl+V
            SendMessage(WM_PASTE);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        // Alt+Enter starts a new line, because plain Enter ends the edit in the in-place box.
        if (wParam == VK_RETURN) {
            ReplaceSel("\r\n", TRUE);
            return 0;
        }
        break;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (wParam == VK_RETURN)
            return 0;
        break;
    case WM_GETDLGCODE: return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_PASTE: {
        if (IsReadOnly())
            return 0;
        QString clip = QApplication::clipboard()->text();
        const qsizetype nul = clip.indexOf(QChar(0));
        if (nul >= 0)
            clip.truncate(nul);
        bool ok = true;
        const CString bytes = Vor_FromQString(clip, &ok);
        ReplaceSel(Vor_MultiLineDisplayForm(bytes).GetString(), TRUE);
        return 0;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// --- CVor_InPlaceedit ----------------------------------------------------------------------------------

CVor_InPlaceedit::CVor_InPlaceedit(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int col,
                                   const CString& text, UINT firstKey, int multiLine)
    : m_row(row), m_col(col), m_initial(text), m_rect(rect)
{
    // Must be set before SetWindowText, because the WM_SETTEXT handler converts line ends only in
    // multi-line mode.
    m_multiLine = multiLine;
    style |= WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    if (multiLine) {
        style &= ~DWORD(ES_AUTOHSCROLL);
        style |= WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
    }
    if (parent)
        m_font = parent->GetFont();
    Create(style, rect, parent, id);
    if (!m_hWnd)
        return;
    SetWindowText(text);
    fitHeightToFont();
    SetFocus();
    // firstKey decides the opening state. 1, 9, 13 and 32 to 40 select the whole text and type
    // nothing. 8 puts the caret at the end and deletes the last character, so "120" becomes "12".
    // Another key replaces the selected text: "5" over "120" leaves "5".
    if (firstKey == 1 || firstKey == 9 || firstKey == 13 || (firstKey >= 32 && firstKey <= 40)) {
        SetSel(0, -1);
    } else if (firstKey == 8) {
        SetSel(-1, 0);
        if (auto* le = lineEdit())
            le->end(false);
        else if (auto* te = textEdit())
            te->moveCursor(QTextCursor::End);
        PostMessage(WM_CHAR, 8);
    } else {
        SetSel(0, -1);
        PostMessage(firstKey > 127 ? WM_IME_CHAR : WM_CHAR, firstKey);
    }
}

BOOL CVor_InPlaceedit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd && msg->hwnd != inputWidget())
        return FALSE;
    if (m_multiLine) {
        if (msg->wParam == VK_RETURN) {
            if (msg->message == WM_SYSKEYDOWN) {
                ReplaceSel("\r\n", TRUE);
                return TRUE;
            }
            if (msg->message == WM_SYSKEYUP || msg->message == WM_SYSCHAR)
                return TRUE;
        }
        if (msg->message == WM_KEYDOWN
            && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            // These keys are turned into WM_CHAR, which ends the edit, before the multi-line
            // control can take them as text.
            SendMessage(WM_CHAR, msg->wParam);
            return TRUE;
        }
    }
    // No frame accelerators while the box has the keys.
    return msg->message == WM_SYSCHAR;
}

LRESULT CVor_InPlaceedit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KILLFOCUS:
        CVor_RemarkEdit::WindowProc(message, wParam, lParam);
        // Losing the focus, for example by a click elsewhere, sends the text as Enter does, unless
        // Escape was the last key.
        endEdit();
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_SETFONT: {
        const LRESULT r = CVor_RemarkEdit::WindowProc(message, wParam, lParam);
        fitHeightToFont();
        return r;
    }
    case WM_CHAR:
        if (wParam == VK_RETURN || wParam == VK_TAB || wParam == VK_ESCAPE) {
            onChar(UINT(wParam));
            return 0;
        }
        {
            const LRESULT r = CVor_RemarkEdit::WindowProc(message, wParam, lParam);
            // The text must hold the new character before its width is measured; the window may
            // have gone during the base call.
            if (!m_multiLine && m_hWnd)
                onChar(UINT(wParam));
            return r;
        }
    default: break;
    }
    return CVor_RemarkEdit::WindowProc(message, wParam, lParam);
}

void CVor_InPlaceedit::fitHeightToFont()
{
    // A box over a small cell or a sketch's variable is never lower than a line of its font: it
    // grows about its middle.
    QWidget* w = GetSafeHwnd();
    if (!w)
        return;
    const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int need = QFontMetrics(w->font()).height() + 2 * frame + 2;
    if (m_rect.Height() >= need)
        return;
    // With need 20, a cell from 100 to 110 has its middle at 105, and the box then runs from 95 to
    // 115.
    const int middle = (m_rect.top + m_rect.bottom) / 2;
    m_rect.top = middle - need / 2;
    m_rect.bottom = m_rect.top + need;
    MoveWindow(&m_rect);
}

void CVor_InPlaceedit::onChar(UINT ch)
{
    CWnd* parent = GetParent();
    switch (ch) {
    case VK_RETURN:
        // m_lastKey is set before the focus moves, since the loss of focus may already send the
        // notice; the endEdit call then returns at once. The parent gets Enter after the edit is
        // applied, but Tab and Escape before the edit ends.
        m_lastKey = VK_RETURN;
        if (parent) {
            parent->SetFocus();
            endEdit();
            parent->SendMessage(WM_CHAR, VK_RETURN);
        }
        return;
    case VK_TAB:
        m_lastKey = VK_TAB;
        if (parent) {
            parent->SendMessage(WM_CHAR, VK_TAB);
            parent->SetFocus();
            endEdit();
        }
        return;
    case VK_ESCAPE:
        SetWindowText(m_initial);
        m_lastKey = VK_ESCAPE;
        if (parent) {
            parent->SendMessage(WM_CHAR, VK_ESCAPE);
            parent->SetFocus();
            endEdit();
        }
        return;
    default: break;
    }
    // A one-line box grows to the right with its text, up to the parent's right edge.
    QLineEdit* le = lineEdit();
    if (!le || !parent)
        return;
    const int needed = QFontMetrics(le->font()).horizontalAdvance(le->text() + QStringLiteral("  "))
                       + 2 * le->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    if (needed <= le->width())
        return;
    CRect client;
    parent->GetClientRect(&client);
    // Only the right edge moves. With left 100, needed 90 and a client width of 180, the edge goes
    // to 180, not 190. The box does not shrink when text is deleted.
    const int right = std::min<int>(client.right, m_rect.left + needed);
    if (right > m_rect.right) {
        m_rect.right = right;
        MoveWindow(&m_rect);
    }
}

void CVor_InPlaceedit::endEdit()
{
    if (m_ended || g_textBoxEnding || !m_hWnd)
        return;
    g_textBoxEnding = true;
    m_ended = true;
    CString text;
    GetWindowText(text);
    if (m_multiLine)
        text = Vor_MultiLineStoredForm(text);
    CVor_EditEndInfo info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = VOR_EDIT_END_CODE;
    info.kind = 1;
    info.row = m_row;
    info.col = m_col;
    // Points into a local string, so the parent must copy it while it handles the notice. After
    // Escape it is null although textLen still has the length, so the pointer is what tells a
    // cancel.
    info.text = m_lastKey == VK_ESCAPE ? nullptr : text.GetString();
    info.textLen = text.GetLength();
    info.lastKey = m_lastKey;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&info));
    SendMessage(WM_CLOSE);
    g_textBoxEnding = false;
}

// --- CVor_InPlaceList ----------------------------------------------------------------------------------

BOOL CVor_ComboEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd)
        return FALSE;
    return msg->message == WM_SYSCHAR;
}

LRESULT CVor_ComboEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        m_list->focusLeft(reinterpret_cast<QWidget*>(wParam));
        return r;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Ctrl with Page Up, Page Down, End, Home or an arrow ends the edit on key down; Escape,
        // Tab and Enter end it on key up.
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool nav = wParam >= VK_PRIOR && wParam <= VK_DOWN;
        const bool ends = message == WM_KEYUP && (wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN);
        if ((message == WM_KEYDOWN && ctrl && nav) || ends) {
            // Passed on to the combo box, which ends the edit.
            return m_list->SendMessage(message, wParam, lParam);
        }
        break;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

CVor_InPlaceList::CVor_InPlaceList(CWnd* parent, CRect& rect, DWORD style, UINT id, int row, int col,
                                   const CStringArray& items, const CString& text, UINT firstKey)
    : m_edit(this), m_initial(text), m_row(row), m_col(col)
{
    // rect belongs to the caller and is changed: its bottom takes in the drop-down list and its
    // right edge may move out. The cell's own height is kept for the selection field.
    const int cellHeight = rect.Height();
    rect.bottom += m_listLines * cellHeight + GetSystemMetrics(SM_CYHSCROLL);
    if (parent)
        m_font = parent->GetFont();
    // The control shows its selection field at the cell's height; the list drops below it.
    const CRect field(rect.left, rect.top, rect.right, rect.top + cellHeight);
    if (!Create(style | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_AUTOHSCROLL, field, parent, id))
        return;
    for (int i = 0; i < items.GetSize(); ++i)
        AddString(items.GetAt(i));
    const QFontMetrics fm(comboBox()->font());
    int widest = 0;
    for (int i = 0; i < items.GetSize(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(Vor_ToQString(items.GetAt(i))));
    // Room for the longest entry, the scroll bar and two spaces. The box widens to this but is
    // never made narrower than the cell.
    const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + fm.horizontalAdvance(QStringLiteral("  "));
    if (rect.Width() < width)
        rect.right = rect.left + width;
    MoveWindow(rect.left, rect.top, rect.Width(), cellHeight);
    SetDroppedWidth(UINT(width));
    const int index = FindStringExact(-1, text);
    if (index >= 0)
        SetCurSel(index);
    else if (comboBox()->isEditable())
        comboBox()->setEditText(Vor_ToQString(text));
    if ((style & 0x3) == CBS_DROPDOWNLIST) {
        SetFocus();
        return;
    }
    // Routes the keys and focus changes of the inner text field through m_edit; done before
    // SetFocus so that it is in place when typing starts.
    m_edit.SubclassDlgItem(1001, this);
    SetFocus();
    // 1 and 13 put the caret at the end, 8 also deletes the last character, 33 to 40 select the
    // text, and another key replaces it.
    if (firstKey == 1 || firstKey == 13) {
        SetEditSel(-1, 0);
        comboBox()->lineEdit()->end(false);
    } else if (firstKey == 8) {
        comboBox()->lineEdit()->end(false);
        m_edit.SendMessage(WM_CHAR, 8);
    } else if (firstKey >= 33 && firstKey <= 40) {
        SetEditSel(0, -1);
    } else {
        SetEditSel(0, -1);
        m_edit.SendMessage(firstKey > 127 ? WM_IME_CHAR : WM_CHAR, firstKey);
    }
}

void CVor_InPlaceList::focusLeft(QWidget* to)
{
    // Moving to the control's own parts or to its dropped list is not the end of the edit. A null
    // target, as when the focus leaves the application, does end it.
    if (to && m_hWnd && (to == m_hWnd || m_hWnd->isAncestorOf(to)))
        return;
    if (to && comboBox() && comboBox()->view() && (to == comboBox()->view() || comboBox()->view()->isAncestorOf(to)))
        return;
    endEdit();
}

LRESULT CVor_InPlaceList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KILLFOCUS: {
        const LRESULT r = CComboBox::WindowProc(message, wParam, lParam);
        // Other styles report the loss of focus through m_edit.
        if ((m_style & 0x3) == CBS_DROPDOWNLIST)
            focusLeft(reinterpret_cast<QWidget*>(wParam));
        return r;
    }
    case WM_KEYDOWN:
        if (GetKeyState(VK_CONTROL) < 0 && wParam >= VK_PRIOR && wParam <= VK_DOWN) {
            m_lastKey = UINT(wParam);
            if (CWnd* p = GetParent())
                p->SetFocus();
            endEdit();
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE && comboBox()) {
            const int index = FindStringExact(-1, m_initial);
            if (index >= 0)
                SetCurSel(index);
            else if (comboBox()->isEditable())
                comboBox()->setEditText(Vor_ToQString(m_initial));
        }
        if (wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN) {
            // Set before SetFocus, because the loss of focus may end the edit and send this key.
            m_lastKey = UINT(wParam);
            if (CWnd* p = GetParent())
                p->SetFocus();
            endEdit();
            return 0;
        }
        break;
    default: break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

void CVor_InPlaceList::endEdit()
{
    if (m_ended || !m_hWnd)
        return;
    // Set before the notice goes out, so that a focus change while the parent handles it cannot
    // send another.
    m_ended = true;
    CString text;
    GetWindowText(text);
    CVor_EditEndInfo info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = VOR_EDIT_END_CODE;
    info.kind = 5;
    info.row = m_row;
    info.col = m_col;
    info.text = m_lastKey == VK_ESCAPE ? nullptr : text.GetString();
    info.textLen = text.GetLength();
    info.lastKey = m_lastKey;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), LPARAM(&info));
    PostMessage(WM_CLOSE);
    if (m_hWnd)
        SendMessage(WM_CLOSE);
}
