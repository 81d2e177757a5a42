#pragma once
// The base view of every table: maps the window to the table's 0.1 mm units, zooms and scrolls,
// turns pages, prints, turns clicks into selections, drags to pan, handles the keyboard shortcuts of
// all table views, opens the editors of header, footer and cover fields, and receives the private
// messages by which the main frame drives the active view (WM_USER+1 to +41). It tells its frame
// after row and page changes with WM_USER+42 (lParam the table).
//
// The view paints nothing on WM_PAINT itself: the application's views call OnDraw with a paint
// context. Qt's backing store buffers the window, so a page is never seen half drawn.
#include "afxwin.h"
#include "tablebase.h"

#include <memory>

class QRubberBand;
class CVor_Variable;
class CVor_TableEditDlg;
class CVor_TableViewBase;

// Private messages of the table views.
enum
{
    VOR_WM_ZOOMIN = WM_USER + 1,
    VOR_WM_ZOOMOUT = WM_USER + 2,
    VOR_WM_ZOOMFIT = WM_USER + 3,
    VOR_WM_ZOOMWIN = WM_USER + 4,
    VOR_WM_ZOOMED = WM_USER + 5,
    VOR_WM_NEXTPAGE = WM_USER + 10,
    VOR_WM_PRVPAGE = WM_USER + 11,
    VOR_WM_FIRSTPAGE = WM_USER + 12,
    VOR_WM_ENDPAGE = WM_USER + 13,
    VOR_WM_ADDPAGE = WM_USER + 14,
    VOR_WM_DELPAGE = WM_USER + 15,
    VOR_WM_COVERPAGE = WM_USER + 16,
    VOR_WM_INSERTROW = WM_USER + 20,
    VOR_WM_DELETEROW = WM_USER + 21,
    VOR_WM_COPY = WM_USER + 23,
    VOR_WM_PASTE = WM_USER + 24,
    VOR_WM_MOVEUP = WM_USER + 25,
    VOR_WM_MOVEDOWN = WM_USER + 26,
    VOR_WM_ROWLOCK = WM_USER + 27,
    VOR_WM_ROWUNLOCK = WM_USER + 28,
    VOR_WM_UNDO = WM_USER + 40,
    VOR_WM_REDO = WM_USER + 41,
    VOR_WM_TABLENOTICE = WM_USER + 42
};

// Control id of the in-place editor of a field.
constexpr UINT VOR_FIELD_EDIT_ID = 8221;

// The find and replace dialog of the bar list view; the base view only opens, shows and closes it.
class CVor_SearchDlgBase : public CDialog
{
public:
    // Binds the dialog to the view; mode 0 find, 1 replace.
    virtual void attachView(CVor_TableViewBase* view, int mode) = 0;
};

class CVor_TableViewBase : public CView
{
public:
    CVor_TableViewBase();
    ~CVor_TableViewBase() override;

    CVor_TableBase* getTable() const { return m_table; }
    void setTable(CVor_TableBase* table) { m_table = table; }
    // The selected lines of the view's table (there must be one).
    CVor_LineSelection selection() const { return CVor_LineSelection(*m_table); }
    float getHPos() const { return m_hPos; }
    float getVPos() const { return m_vPos; }
    void setScrollPositions(float h, float v);
    int isCtrlKeyDown() const { return m_ctrlDown; }
    int isShiftKeyDown() const { return m_shiftDown; }
    CVor_Variable* getCurEditVar() const { return m_curEditVar; }
    void setCurEditVar(CVor_Variable* var) { m_curEditVar = var; }
    void setModify(int flag);
    CWnd* getInPlaceEdit() const { return m_inPlaceEdit; }
    CWnd* getInPlaceList() const { return m_inPlaceList; }
    CVor_TableEditDlg* getCellEditDlg() const { return m_cellEditDlg; }
    CVor_SearchDlgBase* getSearchDlg() const { return m_searchDlg; }
    int getMouseState() const { return m_mouseState; }
    int isZoomWinMode() const { return m_zoomWinMode; }

    // --- the 0.1 mm mapping of the window ---
    void DPtoLP(CPoint& p);
    void DPtoLP(CRect& r);
    void LPtoDP(CPoint& p);
    void LPtoDP(CRect& r);
    void LPtoDP(int& length);

    void OnDraw(CDC* dc) override;

    // --- virtual operations of the table views ---
    virtual double getsellineWeight() { return 0.0; }
    virtual void autoSave() {}
    virtual void EditCell(int, int, CPoint) {}
    virtual int isCanEditVar(int, int, CPoint) { return 0; }
    virtual void EditoutSideVar(int row, int field, CPoint pt, CWnd* parent);
    virtual void EditTableCoverVar(int row, int col, CPoint pt, CWnd* parent);
    virtual void endEdit();
    virtual void EndCellEdit(int, int, CString) {}
    virtual void EndFengmianEdit(CString text);
    virtual int getViewType() { return 0; }
    virtual void insertClipBoard() {}
    virtual void OnSelectNext();
    virtual void OnSelectPrev();
    // The find and replace dialog of the view (the bar list view makes one); null here.
    virtual CVor_SearchDlgBase* createSearchDlg() { return nullptr; }

    // --- handlers of the private messages (0 without a table) ---
    LRESULT OnZoomIn(WPARAM = 0, LPARAM = 0);
    LRESULT OnZoomOut(WPARAM = 0, LPARAM = 0);
    LRESULT OnZoomFit(WPARAM = 0, LPARAM = 0);
    LRESULT OnZoomWin(WPARAM = 0, LPARAM = 0);
    LRESULT OnNextPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnPrvPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnFirstPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnEndPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnAddPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnDelPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnCoverPage(WPARAM = 0, LPARAM = 0);
    LRESULT OnInsertRow(WPARAM w = 0, LPARAM = 0);
    LRESULT OnDeleteRow(WPARAM = 0, LPARAM = 0);
    LRESULT OnCopy(WPARAM = 0, LPARAM = 0);
    LRESULT OnPaste(WPARAM = 0, LPARAM = 0);
    LRESULT OnMoveUp(WPARAM = 0, LPARAM = 0);
    LRESULT OnMoveDown(WPARAM = 0, LPARAM = 0);
    LRESULT OnRowLock(WPARAM = 0, LPARAM = 0);
    LRESULT OnRowUnLock(WPARAM = 0, LPARAM = 0);
    LRESULT OnUndo(WPARAM = 0, LPARAM = 0);
    LRESULT OnRedo(WPARAM = 0, LPARAM = 0);
    void OnCutRow();
    void OnCopyRow() { OnCopy(); }
    void OnRowLockAll();
    void OnRowUnLockAll();
    void doCopy() { OnCopy(); }
    void doCut() { OnCutRow(); }
    void doDelete() { OnDeleteRow(); }
    void doPaste() { OnPaste(); }
    void doUndo() { OnUndo(); }
    void doRedo() { OnRedo(); }
    void DoZoomOut() { OnZoomOut(); }
    // Called by derived views from their key handlers: F12 starts the calculator.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT, UINT, UINT) {}

    int canCopy();
    int canPaste();
    int canUndo();
    int canRedo();
    void ZoomScale(double f);
    void pageTo(int page);
    void OnSelectAllLineOfPage();
    void doTextbig();
    void doTextsmall();
    int NowFengmian();
    int isHaveEditWnd();
    void setCurRowVisible();

    // --- field editing, find and printing ---
    void AdjustEditRectForText(CRect& rect, CString text, int height);
    void SearchAndReplace(int mode);
    void closeSearchDlg();
    void OnSearchDialogClosed(CDialog* dialog);
    void showDlg(unsigned cmd);
    void OnFilePrint();
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC*, CPrintInfo*) override {}
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    // --- window messages ---
    void OnHScroll(UINT code, UINT pos);
    void OnVScroll(UINT code, UINT pos);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    // The calculator of F10 and F12: an absolute path in the settings ("Tools/Calculator"); empty
    // starts nothing.
    static CString calculatorPath();
    static void setCalculatorPath(const CString& path);

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The 0.1 mm mapping on a context.
    static void setMapping(CDC* dc);
    void repaint() { Invalidate(TRUE); }
    // WM_USER+42 to the frame.
    void notice();
    void scrollFollows();
    void startCalculator();
    void pageTurned(int kind); // 0 next, 1 previous, 2 first, 3 last
    // Opens the in-place editor of a field over the rectangle (client pixels).
    void openFieldEditor(const CRect& rect, int row, int col, const CString& text, int height,
                         const CString& fontName);
    void prepareFieldRect(CVor_Variable* drawn, CRect& rect, int& height);
    CRect clientLP();

    CVor_TableBase* m_table = nullptr;
    float m_hPos = 0, m_vPos = 0;
    int m_ctrlDown = 0, m_shiftDown = 0;
    int m_mouseState = 0;
    int m_zoomWinMode = 0;
    CPoint m_zoomStart, m_zoomEnd;
    CPoint m_dragAnchor;
    CPoint m_bandCorner, m_prevBandCorner;
    CFont m_editFont;
    CWnd* m_inPlaceEdit = nullptr;
    CWnd* m_inPlaceList = nullptr;
    CVor_TableEditDlg* m_cellEditDlg = nullptr;
    CVor_SearchDlgBase* m_searchDlg = nullptr;
    CVor_Variable* m_curEditVar = nullptr;
    QRubberBand* m_band = nullptr;
    // A dialog that ended while it was handing over its text; deleted before the next one opens.
    std::unique_ptr<CVor_TableEditDlg> m_retiredDlg;
};
