#pragma once
// Window stand-ins over Qt Widgets: CWnd over a QWidget, the document and view pair, device
// contexts of a window, and the controls (edit, combo box, list box, button) and dialogs the
// views open.
//
// A CWnd is a C++ object that drives one QWidget (its "window", m_hWnd). Qt's events of the widget
// are turned into window messages with their numbers (keys, characters, mouse, wheel, focus, paint,
// scroll bars) and go through the MFC course: PreTranslateMessage of the window and then of its
// parents for keyboard and mouse input, then WindowProc, whose answer for a message nobody handles
// is DefWindowProc: Qt's own processing of the event. SendMessage calls WindowProc at once;
// PostMessage queues the message and delivers it later in the same course as input. A message that
// did not come from Qt (sent or posted) gets its default effect synthesised: a character is typed,
// a text set, a font given, a window closed.
//
// Lifetime: a window made by Create belongs to its object, which destroys it in its destructor.
// When the widget goes (DestroyWindow, WM_CLOSE, its parent deleted), the object forgets it and
// PostNcDestroy runs; self-deleting windows (in-place editors) delete themselves there.
#include "afx.h"
#include "afxcmd.h"
#include "afxdc.h"
#include "afxdoc.h"
#include "prompts.h"
#include "winmsg.h"

#include <QPointer>

#include <functional>
#include <map>

class QEvent;
class QObject;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;
class QPushButton;
class QDialog;
class QPrinter;
class QScrollBar;
class CVor_WndHook;
class CDocument;
class CWnd;

// The window of a handle: the CWnd attached to the widget, or null.
BOOL IsWindow(HWND hWnd);
// High bit set (negative) while the key is down: VK_SHIFT, VK_CONTROL, VK_MENU, mouse buttons.
short GetKeyState(int vk);
// The widget with the keyboard focus.
HWND GetFocus();
// The cursor shape of the window under the pointer (IDC_ARROW, IDC_IBEAM, IDC_CROSS, IDC_SIZEALL,
// IDC_WAIT); kept per window by CWnd::SetCursorShape.
int GetSystemMetrics(int index);
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3

// A window is a command target: views take commands before their documents and frames.
class CWnd : public CCmdTarget
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);

    // A plain child window (a QWidget) at the rectangle in the parent's client coordinates; a top
    // level window without a parent. WS_VISIBLE shows it.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    // Drives an existing widget (the object does not own it).
    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Subclasses the widget of a child control of the parent by its id.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    virtual BOOL DestroyWindow();

    // --- Messages ---------------------------------------------------------------------------------
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A handler of the window's message map for a message the class does not handle itself.
    void OnMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);
    // The message being handled (null outside a handler).
    const MSG* GetCurrentMessage() const { return m_current; }

    // --- Window ------------------------------------------------------------------------------------
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner) { m_owner = owner; }
    DWORD GetStyle() const { return m_style; }
    UINT GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(UINT id) { m_id = id; }
    CWnd* GetDlgItem(UINT id) const;
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    void EnableWindow(BOOL enable = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_font; }
    void SetCapture() {}
    // The cursor shown over the window (IDC_...).
    void SetCursorShape(int idc);
    int GetCursorShape() const { return m_cursor; }

    // --- Scroll bars (range 0 to 100 until set) -----------------------------------------------------
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL IsScrollBarShown(int bar) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    QScrollBar* scrollBar(int bar) const;

    // Called after the widget is gone; self-deleting windows delete themselves here.
    virtual void PostNcDestroy() {}

    // --- For the stand-ins -------------------------------------------------------------------------
    // Dispatches a message in the course of input: PreTranslateMessage of the window and its
    // parents, then WindowProc. Answers true when some window took it.
    bool dispatchInput(MSG& msg, QEvent* event);
    bool handleEvent(QObject* watched, QEvent* event);
    QWidget* widget() const { return m_hWnd; }

protected:
    // Makes the object drive the widget; owned windows are destroyed with the object.
    void attachWidget(QWidget* w, bool owned);
    // The widget for Create; controls make their own kind.
    virtual QWidget* createWidget(QWidget* parent);
    // The widget that takes the keyboard and mouse (the widget itself, or its viewport).
    virtual QWidget* inputWidget() const { return m_hWnd; }
    // Synthesised effects of messages that did not come from Qt.
    virtual LRESULT defaultFor(UINT message, WPARAM wParam, LPARAM lParam);
    void layoutScrollBars();
public:
    void widgetDestroyed();
protected:

    DWORD m_style = 0;
    UINT m_id = 0;
    CFont* m_font = nullptr;
    CWnd* m_owner = nullptr;
    int m_cursor = IDC_ARROW;

private:
    friend class CVor_WndHook;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_map;
    CVor_WndHook* m_hook = nullptr;
    bool m_owned = false;
    const MSG* m_current = nullptr;
    QEvent* m_currentEvent = nullptr;
    bool m_defaultDone = false;
    QPointer<QScrollBar> m_bars[2];
    int m_barShown[2] = {0, 0};
    int m_barPos[2] = {0, 0};
    int m_barMin[2] = {0, 0};
    int m_barMax[2] = {100, 100};
    bool m_inScrollAction = false;
    bool m_deferDefault = false;
};

// Print dialog data (the fields of PRINTDLG the program uses).
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_RETURNDC 0x00000100

struct PRINTDLG
{
    DWORD Flags = 0;
    WORD nFromPage = 1;
    WORD nToPage = 1;
    WORD nMinPage = 1;
    WORD nMaxPage = 1;
    WORD nCopies = 1;
};

// The print dialog: QPrintDialog over a printer of its own. Tests answer it through SetHook.
class CPrintDialog
{
public:
    explicit CPrintDialog(BOOL printSetupOnly = FALSE, DWORD flags = 0, CWnd* parent = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK or IDCANCEL; the dialog's choices come back in m_pd and the printer.
    INT_PTR DoModal();
    QPrinter* GetPrinter() const { return m_printer; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintAll() const { return !PrintRange() && !(m_pd.Flags & PD_SELECTION); }

    PRINTDLG m_pd;

    // Replaces the dialog (tests): the hook sees the dialog with its data and printer and answers
    // IDOK or IDCANCEL. Null restores the Qt dialog.
    using Hook = std::function<INT_PTR(CPrintDialog&)>;
    static void SetHook(Hook hook);

private:
    QPrinter* m_printer;
    CWnd* m_parent;
};

// What the framework's print loop passes to a view.
struct CPrintInfo
{
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;
    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    CPrintDialog* m_pPD;
    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    CRect m_rectDraw;
};

class CView : public CWnd
{
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Shows the document: the view joins the document's views (and leaves those of the one before).
    void SetDocument(CDocument* document);
    // Commands go to the view's own handlers, then to its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    // The standard preparation: the print dialog; 0 when it is cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);

protected:
    QWidget* createWidget(QWidget* parent) override;

    CDocument* m_pDocument = nullptr;
};

// A context that paints the window: inside its paint message it draws on the widget; elsewhere
// it measures and maps like the window's screen and draws nothing.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    CWnd* m_wnd;
};

// A context of the window's client area for mapping and measuring (resolution and size of the
// window); it draws nothing (a widget is painted only in its paint message).
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* wnd);
};

// --- Controls ---------------------------------------------------------------------------------------

// An edit control: QLineEdit, or QPlainTextEdit with ES_MULTILINE. Texts are code page 936; a
// multi-line control shows "\r\n" as line breaks.
class CEdit : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Replaces the selection (undoable).
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    void SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const;
    BOOL IsMultiLine() const { return (m_style & ES_MULTILINE) != 0; }
    QLineEdit* lineEdit() const;
    QPlainTextEdit* textEdit() const;

protected:
    QWidget* createWidget(QWidget* parent) override;
    QWidget* inputWidget() const override;
    LRESULT defaultFor(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A combo box: QComboBox, editable unless CBS_DROPDOWNLIST. Its edit part is the child of id 1001.
class CComboBox : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int FindStringExact(int start, LPCTSTR text) const;
    void GetLBText(int index, CString& text) const;
    int SetItemHeight(int index, UINT height);
    int SetDroppedWidth(UINT width);
    int GetDroppedWidth() const { return m_droppedWidth; }
    void SetHorizontalExtent(UINT) {}
    void SetEditSel(int start, int end);
    QComboBox* comboBox() const;

protected:
    QWidget* createWidget(QWidget* parent) override;
    int m_droppedWidth = 0;
};

// A list box: QListWidget.
class CListBox : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void GetText(int index, CString& text) const;
    QListWidget* listWidget() const;

protected:
    QWidget* createWidget(QWidget* parent) override;
};

// A push button: QPushButton; a click sends WM_COMMAND (id, BN_CLICKED) to the parent.
class CButton : public CWnd
{
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    QPushButton* button() const;

protected:
    QWidget* createWidget(QWidget* parent) override;
    CString m_caption;
};

#define BN_CLICKED 0
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2

// A dialog: QDialog. Sizes in dialog units (4 x 8 base units of the dialog font: one unit is 1.5
// pixels across and 1.625 pixels down). Create makes it modeless, hidden; DoModal runs it.
class CDialog : public CWnd
{
public:
    CDialog() = default;
    // Makes the dialog window with its caption and size; the derived class adds its controls in
    // OnInitDialog.
    BOOL CreateDialogWindow(LPCTSTR caption, int widthDlu, int heightDlu, CWnd* parent);
    virtual BOOL OnInitDialog() { return TRUE; }
    INT_PTR DoModal();
    void EndDialog(int result);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    QDialog* dialog() const;
    // Dialog units to pixels.
    static CRect MapDialogRect(int x, int y, int cx, int cy);

protected:
    QWidget* createWidget(QWidget* parent) override;
    CString m_caption;
    CSize m_sizeDlu;
    bool m_modal = false;
};

// Starts a program given by an absolute path, without a shell and without arguments; 0 when the
// path is empty, relative, not an executable file, or the start fails.
int Vor_StartProgram(const CString& path);
