/*
 * Runs one edit in a floating window made of a text box, a list of remembered texts and a delete
 * button. The box catches the keys that steer the edit and passes them to the dialog, where Up and
 * Down walk the list and Enter finishes. Enter, a double click in the list, closing the window and
 * losing the focus all meet in endEdit, which gives the text to the view once and destroys the
 * window. setRecordType has to come before beginEdit, which loads the remembered texts of that
 * section.
 */
#include "tableeditdlg.h"

#include "codec.h"
#include "editrecord.h"
#include "tableview.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {
// One flag for all dialogs: the ending never runs twice at a time.
bool g_dialogEnding = false;
}

// --- The edit box ---------------------------------------------------------------------------------

BOOL CVor_TableDlgEdit::PreTranslateMessage(MSG* msg)
{
    // A key may be addressed to the edit window or to the Qt widget inside it that takes the
    // input; messages for other windows pass untouched.
    if (msg->hwnd != m_hWnd && msg->hwnd != inputWidget())
        return FALSE;
    if (m_multiLine) {
        if (msg->wParam == VK_RETURN
            && (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP || msg->message == WM_SYSCHAR)) {
            // Alt+Enter puts a line break into the text on the key-down. The matching key-up and
            // character messages are swallowed so that they cause nothing further.
            if (msg->message == WM_SYSKEYDOWN)
                ReplaceSel("\r\n", TRUE);
            return TRUE;
        }
        if (msg->message == WM_KEYDOWN
            && (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
            // Sent straight to WindowProc as a character, so these keys steer the edit and are not
            // used up as text or for moving between controls.
            SendMessage(WM_CHAR, msg->wParam);
            return TRUE;
        }
    }
    // This also holds for the multi-line box: the arrows pick a remembered text there and do not
    // move the caret between lines.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
        m_dlg->onEditKeyDown(UINT(msg->wParam));
        return TRUE;
    }
    return msg->message == WM_SYSCHAR;
}

LRESULT CVor_TableDlgEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        if (wParam == VK_RETURN || wParam == VK_TAB || wParam == VK_ESCAPE) {
            m_lastKey = UINT(wParam);
            // In the one-line box Esc puts the starting text back, and the edit later ends with
            // that text. The multi-line box keeps its text and is cancelled in endEdit through
            // m_lastKey.
            if (!m_multiLine && wParam == VK_ESCAPE)
                SetWindowText(m_initial);
            m_dlg->onEditChar(UINT(wParam));
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The base class handles the message first, because onFocusLeft can end the edit and
        // destroy this window.
        const LRESULT r = CVor_RemarkEdit::WindowProc(message, wParam, lParam);
        m_dlg->onFocusLeft(reinterpret_cast<QWidget*>(wParam));
        return r;
    }
    default: break;
    }
    return CVor_RemarkEdit::WindowProc(message, wParam, lParam);
}

// --- The dialog ---------------------------------------------------------------------------------------

CVor_TableEditDlg::CVor_TableEditDlg(CWnd* view) : m_edit(this), m_view(view)
{
    SetOwner(view);
}

// The watch's lambda holds a pointer to this object, so it must not outlive it. endEdit
// disconnects it too, and a second disconnect does no harm.
CVor_TableEditDlg::~CVor_TableEditDlg()
{
    QObject::disconnect(m_focusWatch);
}

BOOL CVor_TableEditDlg::Create(CWnd*)
{
    if (!CreateDialogWindow("表格编辑对话框", 141, 99, nullptr))
        return FALSE;
    // A floating tool window of the view's main window.
    QWidget* top = m_view && m_view->GetSafeHwnd() ? m_view->GetSafeHwnd()->window() : nullptr;
    // Changing the parent hides a Qt widget, so the dialog stays invisible until the caller shows
    // it.
    m_hWnd->setParent(top, Qt::Tool);
    m_hWnd->setProperty("korvo_dialog_id", int(IDD));
    return TRUE;
}

BOOL CVor_TableEditDlg::OnInitDialog()
{
    // Position and size in dialog units. The list ends at 16 + 68 = 84, and the button at 87 + 12
    // = 99, the height given in Create.
    const CRect e = MapDialogRect(2, 2, 138, 12);
    const CRect l = MapDialogRect(3, 16, 138, 68);
    const CRect b = MapDialogRect(0, 87, 54, 12);
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, e, this, IDC_EDIT);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL, l, this, IDC_LIST);
    m_delete.Create("删除选中记录", WS_CHILD | WS_VISIBLE | WS_TABSTOP, b, this, IDC_DELETE);
    // The edit box reports its own loss of focus; this watch also covers the list and the button.
    // A change to no widget at all is passed over here.
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, m_hWnd, [this](QWidget* old, QWidget* now) {
        if (old && isInside(old) && now && !isInside(now))
            onFocusLeft(now);
    });
    return TRUE;
}

bool CVor_TableEditDlg::isInside(QWidget* w) const
{
    return m_hWnd && w && (w == m_hWnd || m_hWnd->isAncestorOf(w));
}

void CVor_TableEditDlg::beginEdit(const CRect& cell, DWORD, int row, int col, const CString& text, UINT firstKey,
                                  int multiLine)
{
    m_text = text;
    m_initial = text;
    m_edit.m_initial = text;
    m_row = row;
    m_col = col;
    m_lastKey = 0;
    m_edit.m_lastKey = 0;
    m_ended = false;
    m_cellRect = cell;
    if (multiLine) {
        // The box is made again three times as tall and multi-line; the list and button move down.
        CRect e = MapDialogRect(2, 2, 138, 12);
        // Twice the height is added: a box 20 pixels high grows by 40 to 60, and the list, the
        // button and the window move or grow by the same 40.
        const int added = 2 * e.Height();
        // The font is fetched while the old window still exists, then given to the new one.
        CFont* font = m_edit.GetFont();
        m_edit.DestroyWindow();
        m_edit.m_multiLine = 1;
        e.bottom += added;
        m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE, e,
                      this, IDC_EDIT);
        if (font)
            m_edit.SetFont(font);
        m_edit.GetSafeHwnd()->raise();
        CRect l = MapDialogRect(3, 16, 138, 68), b = MapDialogRect(0, 87, 54, 12);
        l.OffsetRect(0, added);
        b.OffsetRect(0, added);
        m_list.MoveWindow(&l);
        m_delete.MoveWindow(&b);
        const CRect size = MapDialogRect(0, 0, 141, 99);
        dialog()->setFixedSize(size.Width(), size.Height() + added);
        m_edit.SetFocus();
    }
    m_list.ResetContent();
    CStringArray entries;
    table_getEditRecordArray(entries, m_section);
    for (int i = 0; i < entries.GetSize(); ++i)
        m_list.AddString(entries.GetAt(i));
    m_listIndex = -1;
    m_edit.SetWindowText(text);
    if (cell.Width() > 0 && cell.Height() > 0 && m_edit.GetSafeHwnd()) {
        // The window is placed so that the edit box, and not the window's corner, covers the cell.
        // With the box at (3, 3) inside the window and the cell at (200, 100), the window goes to
        // (197, 97).
        const QPoint offset = m_edit.GetSafeHwnd()->mapTo(m_hWnd, QPoint(0, 0));
        m_hWnd->move(cell.left - offset.x(), cell.top - offset.y());
    }
    m_edit.SetFocus();
    // The listed codes just open the box with its text selected. Backspace (8) puts the caret at
    // the end and removes the last character. Another key replaces the selected text: "5" over
    // "120" leaves "5". The key is posted, so it arrives after this setup is done.
    if (firstKey == 1 || firstKey == 9 || firstKey == 13 || (firstKey >= 32 && firstKey <= 37) || firstKey == 39) {
        m_edit.SetSel(0, -1);
    } else if (firstKey == 8) {
        if (auto* le = m_edit.lineEdit())
            le->end(false);
        else if (auto* te = m_edit.textEdit())
            te->moveCursor(QTextCursor::End);
        m_edit.PostMessage(WM_CHAR, 8);
    } else {
        m_edit.SetSel(0, -1);
        m_edit.PostMessage(firstKey >= 128 ? WM_IME_CHAR : WM_CHAR, firstKey);
    }
}

void CVor_TableEditDlg::onEditChar(UINT ch)
{
    m_lastKey = ch;
    if (m_edit.m_multiLine || ch == VK_RETURN) {
        // The edit ends here (Esc cancels a multi-line edit); the view takes the focus and the key.
        endEdit();
        // m_view is read after endEdit, so this object must survive the handing over of its text;
        // EndFengmianEdit keeps a finished dialog alive for that reason.
        if (m_view) {
            m_view->SetFocus();
            m_view->SendMessage(WM_CHAR, ch);
        }
        return;
    }
    // Tab and Esc of the one-line box go on to the view; the edit goes on until the focus leaves.
    if (m_view)
        m_view->SendMessage(WM_CHAR, ch);
    SetFocus();
}

// Nothing is selected at first, so sel is -1: Down then takes entry 0 and Up does nothing. At
// either end of the list, or with an empty list, the text stays.
void CVor_TableEditDlg::onEditKeyDown(UINT key)
{
    const int count = m_list.GetCount();
    const int sel = m_list.GetCurSel();
    if (key == VK_UP && sel > 0)
        takeEntry(sel - 1);
    else if (key == VK_DOWN && sel < count - 1)
        takeEntry(sel + 1);
}

void CVor_TableEditDlg::takeEntry(int index)
{
    m_listIndex = index;
    m_list.SetCurSel(index);
    CString entry;
    m_list.GetText(index, entry);
    m_edit.SetWindowText(entry);
    m_edit.SetFocus();
    m_edit.SetSel(0, -1);
}

// A focus that goes to no widget counts as leaving and ends the edit.
void CVor_TableEditDlg::onFocusLeft(QWidget* to)
{
    if (to && isInside(to))
        return;
    endEdit();
}

LRESULT CVor_TableEditDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            const int sel = m_list.GetCurSel();
            if (sel >= 0) {
                takeEntry(sel);
                if (code == LBN_DBLCLK)
                    endEdit();
            }
            return 0;
        }
        if (id == IDC_DELETE && code == BN_CLICKED) {
            const int sel = m_list.GetCurSel();
            CString entry;
            m_list.GetText(sel, entry);
            if (sel >= 0 && !entry.IsEmpty()) {
                table_delEditRecordArray(entry, m_section);
                m_list.DeleteString(UINT(sel));
                m_listIndex = -1;
            }
            return 0;
        }
    }
    if (message == WM_CLOSE) {
        endEdit();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CVor_TableEditDlg::endEdit()
{
    if (m_ended || g_dialogEnding || !m_hWnd)
        return;
    g_dialogEnding = true;
    // Set before the text is handed over, because the view's work and the hiding of the window can
    // move the focus and call this method again.
    m_ended = true;
    CString text;
    m_edit.GetWindowText(text);
    const bool multi = m_edit.m_multiLine != 0;
    if (multi)
        text = Vor_MultiLineStoredForm(text);
    m_text = text;
    // A one-line edit is never cancelled here; its Esc has already restored the starting text.
    const bool cancelled = multi && (m_lastKey == VK_ESCAPE || m_edit.m_lastKey == VK_ESCAPE);
    auto* view = dynamic_cast<CVor_TableViewBase*>(m_view);
    if (view && !cancelled) {
        CVor_TableBase* table = view->getTable();
        // Page 0 is the cover, whose fields are stored by another method than the cells of the
        // list.
        if (!table || table->getCurPage() != 0)
            view->EndCellEdit(m_row, m_col, text);
        else
            view->EndFengmianEdit(text);
        table_setEditRecordArray(text, m_section);
    }
    // Disconnected before hiding, since hiding moves the focus and would set off the watch.
    QObject::disconnect(m_focusWatch);
    if (m_hWnd)
        m_hWnd->hide();
    DestroyWindow();
    g_dialogEnding = false;
}
