#pragma once
// The base of every table: the template, the lines with the selection and the current cell, the
// paging state with the page grid of the current page, the design parameters (external
// variables), the raw-material prices, and the file frame in which every table file is read and
// written.
//
// Paging: the lines fall onto pages by the page rule (a line that does not fit in the rows left on
// a page opens the next one). The start of every page is kept and brought up to date from the
// first changed line, so turning to or drawing page k does not walk the lines before it. Code that
// changes the line list or a line's row count outside the operations here calls linesChanged().
#include "SteelYuanCai.h"
#include "anchorage.h"
#include "selection.h"
#include "steelrecordid.h"
#include "form.h"
#include "template.h"

#include <functional>
#include <vector>

class CDC;
class CVor_Armix;
class CVor_Worksheet;

// Table types (getTableType).
enum
{
    VOR_TABLE_BASE = 0,
    VOR_TABLE_SETUP = 1,
    VOR_TABLE_PROCESS_DETAIL = 2,
    VOR_TABLE_SL_DETAIL = 3,
    VOR_TABLE_PURCHASE = 6,
    VOR_TABLE_PROCESS_LIST = 20,
    VOR_TABLE_LIAOPAI = 21,
    VOR_TABLE_SL_SUMMARY = 31,
    VOR_TABLE_JT_SUMMARY = 32
};

// Current row while a header or footer field is the current item.
constexpr int VOR_ROW_FIELD = -100;

class CVor_TableBaseLine
{
public:
    CVor_TableBaseLine() = default;
    virtual ~CVor_TableBaseLine() = default;
    CVor_TableBaseLine(const CVor_TableBaseLine&) = default;
    CVor_TableBaseLine& operator=(const CVor_TableBaseLine&) = default;

    virtual void Serialize(CArchive&) {}
    virtual int getRows() const { return m_rows < 1 ? 1 : m_rows; }
    virtual int getLock() const { return m_lock; }
    virtual void setShow(int show) { m_show = show; }
    virtual bool isGreat(const CVor_TableBaseLine&) const { return false; }
    virtual int isNull() const { return m_null; }
    virtual void setNull(int null) { m_null = null; }
    virtual bool operator==(const CVor_TableBaseLine&) const { return true; }
    virtual bool lessthan(const CVor_TableBaseLine*&) const { return true; }
    virtual int isSteelLine() const { return 0; }
    virtual CVor_Armix* getSteel() const { return nullptr; }

    unsigned getType() const { return m_type; }
    void setType(unsigned type) { m_type = type; }
    int getShow() const { return m_show; }
    COLORREF getTextColor() const { return m_textColor; }
    void setTextColor(COLORREF c) { m_textColor = c; }
    void setLock(int lock) { m_lock = lock; }
    // A count of 0 or below stores 1. A table holding the line must be told (linesChanged) when
    // the row count changes.
    void setRows(int rows) { m_rows = rows > 0 ? rows : 1; }
    // A deep copy of the line as its own kind (what the table clipboard holds and hands out).
    // Line kinds that can be copied between tables override it; the base copies the base part.
    virtual CVor_TableBaseLine* clone() const { return new CVor_TableBaseLine(*this); }
    bool operator<(const CVor_TableBaseLine& other) const { return isGreat(other); }

protected:
    unsigned m_type = 0;
    int m_null = 0;
    int m_show = 1;
    COLORREF m_textColor = 0;
    int m_spare = 0;
    int m_lock = 0;
    int m_rows = 1;
};

// A line of cell texts, used by the contents page and by the derived tables.
class CVor_TableTextLine : public CVor_TableBaseLine
{
public:
    CVor_TableTextLine() = default;
    explicit CVor_TableTextLine(const CStringArray& texts) { m_texts.Copy(texts); }
    CVor_TableTextLine(const CVor_TableTextLine& other) : CVor_TableBaseLine(other) { m_texts.Copy(other.m_texts); }
    CVor_TableBaseLine* clone() const override { return new CVor_TableTextLine(*this); }
    CStringArray m_texts;
};

// Options of the framed summary block of a bar list (1 = on).
class CVor_totalSteelType
{
public:
    CVor_totalSteelType() = default;
    CVor_totalSteelType(const CVor_totalSteelType&) = default;
    CVor_totalSteelType& operator=(const CVor_totalSteelType&) = default;
    virtual ~CVor_totalSteelType() = default;
    int sumLength = 1;  // total lengths
    int sumWeight = 1;  // weights
    int sumConnect = 1; // connection types
    int wholeTable = 1; // the whole-table part
    int perElement = 1; // one part per member
    // 0 appends the block at the end of the table, any other value inserts it at the start; 1
    // also puts a blank row after it.
    int place = 0;
};

// Limits of a list file (bar list, processing list, quantity list and every other table kind
// stored through OpenFile and SaveFile), the same for open and save so every saved file opens
// again: a file longer than maxBytes is not read, a body of more than maxLines lines is damaged,
// and a save that would break either is refused.
struct CVor_TableFileLimits
{
    unsigned maxLines = 100000;
    unsigned long long maxBytes = 536870912ull; // 512 MiB
};
CVor_TableFileLimits Vor_TableFileLimits();
// Tests lower the limits; returns the former ones.
CVor_TableFileLimits Vor_SetTableFileLimits(const CVor_TableFileLimits& limits);

// Dialogs that table operations open (the design-parameters dialog, 4019, and later ones) live in
// the view library, which installs the handler that runs them; Tabrix links no widgets. The
// handler answers the dialog's result (IDOK, IDCANCEL); without one nothing opens and 0 comes back.
class CVor_TableBase;

typedef int (*VorTableDialogHandler)(int dialog, CVor_TableBase* table, void* arg);
VorTableDialogHandler Vor_SetTableDialogHandler(VorTableDialogHandler handler);
int Vor_RunTableDialog(int dialog, CVor_TableBase* table, void* arg = nullptr);
constexpr int VOR_DLG_TABLE_EXVAR = 4019;
// The summary settings dialog: arg is the CVor_SortRules to edit, changed only on OK.
constexpr int VOR_DLG_TABLE_SUMMARY_SET = 4004;
// The raw-material dialog over the table's own records; OK marks the table modified.
constexpr int VOR_DLG_TABLE_YUANCAI = 4010;

class CVor_TableBase : public CVor_Template
{
    DECLARE_SERIAL(CVor_TableBase)
public:
    CVor_TableBase();
    ~CVor_TableBase() override;

    // The template part (the table kinds append their own part); a table read is not modified.
    void Serialize(CArchive& ar) override;

    // ---- virtual operations of every table ----
    // Paints the current page (table page or cover) for the screen or the printer.
    virtual void Draw(CDC* dc, CRect& client);
    virtual void initExVarArray() {}
    virtual void initTableCover();
    virtual void resetTableCover();
    virtual int saveTableCoverToFile(const CString& path) { return m_cover.saveToFile(path); }
    virtual int loadTableCoverfromFile(const CString& path) { return m_cover.loadFromFile(path); }
    virtual void setPageToCover() {}
    // 1 when the file was read (written); 0 for an empty path, a missing file, a file or archive
    // error. The int -100 of an unknown version reaches the caller. A file that cannot be read
    // leaves the table as it was, and a failed save leaves the old file.
    virtual int OpenFile(const CString& path);
    virtual int SaveFile(const CString& path);
    // A new, empty table of this kind (OpenFile reads into one first). Kinds declared with
    // DECLARE_SERIAL get it from their runtime class; others override it. Null when it cannot
    // make one of the same kind.
    virtual CVor_TableBase* newEmptyTable() const;
    virtual void setReadOnly(int on) { m_readOnly = on; }
    virtual int isReadOnly() const { return m_readOnly; }
    virtual void setLanguage(unsigned lang) { m_language = lang; }
    virtual void CopyRow() {}
    virtual void PasteRow() {}
    virtual void CutRow() {}
    virtual void InsertRow(int) {}
    virtual void InsertClip() {}
    virtual int canCopy() { return getSelectRow() >= 0 ? 1 : 0; }
    virtual int canPaste() { return 0; }
    virtual void textbig() {}
    virtual void textsmall() {}
    virtual void UpRow() {}
    virtual void DownRow() {}
    virtual void DeleteRow();
    virtual void Amount() {}
    virtual void AmountToString(CStringArray&, CStringArray&) {}
    virtual int HitTest(CPoint point, int& row, int& col);
    virtual CVor_TableBaseLine* getLine(int row);
    virtual int haveContent(int row);
    virtual int isEditCurCol() { return 1; }
    virtual int resetPages();
    virtual void addPage() {}
    virtual void delPage();
    virtual void firstPage();
    virtual void endPage();
    virtual void nextPage();
    virtual void PrevPage();
    virtual void setPageTo(int page, int recount);
    virtual void setCurPage(CVor_TableBaseLine* line);
    virtual std::vector<CVor_TableBaseLine*> getlineOfPage(int page, int lastPage);
    virtual void AddNullLineToEnd() {}
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void AddUndo() {}
    // Brings what the table keeps computed from its own content (values its pages show) up to
    // date. Every commit does it before its undo step, and a table read from bytes does it, so
    // showing the table afterwards writes nothing; doing it twice gives the same bytes.
    virtual void settleStoredValues() {}
    virtual int CanUndo() { return 0; }
    virtual int CanRedo() { return 0; }
    virtual void clearnAllLine();
    virtual void clearnAllLineOnly();
    virtual void clearnAllLineButLock();
    virtual void getInfo(const CVor_TableBaseLine* line, int& page, int& row);
    // The same for the line at an index of the table, without looking for it.
    void getInfoOfIndex(int index, int& page, int& row);
    virtual CVor_Armix* getSteel(int) { return nullptr; }
    // Shared values of the selected bar lines (the bar list answers them; the base has none).
    virtual CString isSameDistFeiOfSelLine() { return CString(); }
    virtual CString isSameDistMiOfSelLine() { return CString(); }
    virtual CString isSameDistDaOfSelLine() { return CString(); }
    virtual void setSelLineDistFei(CString) {}
    virtual void setSelLineDistMi(CString) {}
    virtual void setSelLineDistDa(CString) {}
    virtual CSteelRecordId isSameSteelStartOfSelLIne() { return CSteelRecordId(-1, -1); }
    virtual void setSelLineSteelStart(CSteelRecordId) {}
    virtual void setSelLineStartMirrorHor() {}
    virtual void setSelLineSteelStartVarValue(CString, CString) {}
    virtual CString isSameVarStringOfSelLineSteelStart(CString) { return CString(); }

    // ---- whole-table line properties (the selected lines' own are on CVor_LineSelection) ----
    // The text height of every unlocked bar line.
    void setAllLineSteelTextHigh(int h);
    // Locks (unlocks) every line.
    void lockAllRow();
    void unlockAllRow();

    // Opens the design-parameters dialog on the table (IDOK, IDCANCEL; 0 when none can open).
    int editExVar();
    virtual unsigned getTableType() { return VOR_TABLE_BASE; }
    virtual void sortUp() {}
    virtual void sortDown() {}
    virtual void sortShot() {}
    virtual void sortLong() {}
    virtual void sortLenNone() {}
    virtual void sortNo() {}
    virtual unsigned getSortOrder() { return 0; }
    virtual unsigned getSortOrderLen() { return 0; }
    virtual void showZeroNum() {}
    virtual void setState(unsigned) {}
    virtual void guibingShow0() {}
    virtual void guibingShow1() {}
    virtual void guibingShow2() {}
    virtual void guibingShow3() {}
    virtual int isCurShapeCol(int) { return 0; }
    virtual unsigned getUNITType(int, int) { return 0xFFFFFFFFu; }
    virtual CString getUNITString(int, int) { return CString(); }
    virtual CVor_TableBaseLine* searchNextLine(CVor_TableBaseLine*, CString, unsigned, unsigned, int, int)
    {
        return nullptr;
    }
    virtual std::vector<CVor_TableBaseLine*> searchAllLine(CString, unsigned, unsigned, int, int) { return {}; }
    virtual int isFindLine(CVor_TableBaseLine*, CString, unsigned) { return 0; }
    // The spreadsheet export of the table: a worksheet laid out like the table's template, filled
    // by fillExcel and saved as a workbook; the lists with a workbook of their own replace it.
    virtual void exportExcel();
    // Writes the table's rows into the worksheet from row 6 on and answers the number of data
    // rows for the borders; the base writes nothing and answers 1.
    virtual int fillExcel(CVor_Worksheet* sheet)
    {
        (void)sheet;
        return 1;
    }

    // ---- selection and navigation ----
    void AddSelect(int row, int newSelection);
    void clearSelect();
    int getSelectRow() const;
    int getSelectRowEnd() const;
    const std::vector<int>& getSelection() const { return m_select; }
    int isSelected(int row) const;
    // More than one row selected.
    int isMultSelect() const;
    // 1 for one row or one run of neighbouring rows; 0 for gaps, no selection or no table page.
    int isContinueSelect() const;
    // Moves every selected row by n (rows move with inserted or removed lines).
    void selectAddOne(int n);
    void selectAllofPage();
    int isCurRowVisible() const;
    // The line after (before) the given one in the whole table; null at the ends or when foreign.
    CVor_TableBaseLine* nextLine(CVor_TableBaseLine* line) const;
    CVor_TableBaseLine* prevLine(CVor_TableBaseLine* line) const;
    // 0 next row, 1 rows were skipped, 2 next page, 3 a page was added.
    int SelectNext();
    void SelectPrev();
    void SelectNextCol();
    void SelectPrevCol();
    int getCurLineNum() const;
    CRect getCurRowRect() const;
    CRect getRect(int row, int col) const;
    int getTxtHight(int row, int col) const;
    CVor_TableBaseLine* getPrvLine(CVor_TableBaseLine* line, int sameType) const;
    CVor_TableBaseLine* getPrvTypeLine(CVor_TableBaseLine* line, unsigned type) const;
    std::vector<CVor_TableBaseLine*> getLinelist() const { return m_lines; }
    // 0 sorts by the lines' order (stable), 1 sorts and reverses, other values do nothing.
    void SortList(unsigned order);
    void clearNullLineOfEnd();
    void copy(const CVor_TableBase* other);

    // ---- the lines ----
    const std::vector<CVor_TableBaseLine*>& getLines() const { return m_lines; }
    const std::vector<CVor_TableBaseLine*>& getPageLines() const { return m_pageLines; }
    int getLineCount() const { return int(m_lines.size()); }
    // The table takes the line.
    void addLine(CVor_TableBaseLine* line);
    void insertLine(int index, CVor_TableBaseLine* line);
    // Takes the line out of the table without deleting it; null for an index outside the lines.
    CVor_TableBaseLine* takeLine(int index);
    int indexOfLine(const CVor_TableBaseLine* line) const;
    // The lines from `fromIndex` on changed (added, removed or of other row counts).
    void linesChanged(int fromIndex = 0);
    // Exchanges the table's whole line list with `lines` (ownership moves both ways); the page's
    // lines and the selection are cleared and the pages are laid out again when next shown.
    void swapLines(std::vector<CVor_TableBaseLine*>& lines);

    // ---- row editing shared by the table kinds ----
    // The lines shown at the selected rows, in selection order.
    std::vector<CVor_TableBaseLine*> selectedLines();
    // Moves the selected run (one run, first row above 1) up one line; the selection follows, the
    // current column becomes -1 and the page is laid again. 0 when nothing moved.
    int moveSelectedRunUp();
    // Moves the selected run (first row above 0) down one line; a run that ends the table stays.
    // The selection follows in any case. 0 when no line moved.
    int moveSelectedRunDown();
    // Deletes the given lines of the table (the caller gathered them) and inserts the new lines
    // (the table takes them) before the anchor line, else at the end; with trimEnd the null lines
    // at the end go. The page is laid again and the selection cleared.
    void replaceLines(const std::vector<CVor_TableBaseLine*>& gone, CVor_TableBaseLine* anchor,
                      const std::vector<CVor_TableBaseLine*>& fresh, bool trimEnd = true);

    // ---- rows per page ----
    // Rows per page as the page rule and every device use it: the stored count when fixed rows is
    // on, else computed once from the paper in 0.1 mm and stored; never below 1.
    int pageRowNum();
    // Refuses a count below 1 (answers 0).
    int setRowNum(int rows);
    // The grid rectangle of a table page in 0.1 mm (before the rows are trimmed).
    CRect getGridPageRect(int* footerBand = nullptr, int* headerGap = nullptr) const;

    // ---- design parameters ----
    double getExVarVal(const CString& name) const;
    void setExVarVal(const CString& name, const CString& text);
    void setExVarVal(const CString& name, double value);
    const std::vector<CVor_Variable*>& getExVars() const { return m_exVars; }
    // The anchorage and lap rules under the table's design parameters (what the page, the cell
    // keywords, the properties pane and the selected-line settings all use).
    CVor_AnchorageRules anchorageRules() const;
    // Writes the table's anchorage and lap lengths and cover into the bar's standard variables (la,
    // lae, lle, bhc) so its formulas read them; tables without design parameters leave it.
    virtual void refreshBarDesignValues(CVor_Armix&) {}

    // ---- state ----
    int getCurRow() const { return m_curRow; }
    int getCurCol() const { return m_curCol; }
    void setCurRow(int row) { m_curRow = row; }
    // Leaving the shape column ends the shape-variable walk; entering it starts one.
    void setCurCol(int col);
    int getCurPage() const { return m_curPage; }
    int getPages() const { return m_pages; }
    double getScale() const { return m_scale; }
    // Refuses a zoom that is not a positive finite number (answers 0).
    int setScale(double zoom);
    CRect getPaperRect() const { return m_paperRect; }
    CPoint getPaperptO() const { return m_paperO; }
    double getUnitsPer01mm() const { return m_unitsPer01; }
    int isModified() const { return m_modified; }
    // Marking the table modified also moves its revision; clearing it (after a save) does not.
    void setModified(int on);
    // The one way an edit of the table lands: what the pages show is settled, then the undo step
    // (unless the edit records none), the modified state and the revision move together.
    void commitEdit(bool undoStep = true);
    // A change the table stores that no derived sheet depends on (price records taken on, header
    // texts): settled, modified and a new revision, no undo step, the derived tables keep their
    // state.
    void markStoredChange();
    // Moves with every change of the table's content: an edit, an undo or redo, a load. Whoever
    // keeps something computed from the table (a fingerprint, a derived sheet) compares it.
    unsigned long long revision() const { return m_revision; }
    void moveRevision() { ++m_revision; }
    // While one lives, the table's edits gather into one commit made when the outermost ends: a
    // command that sets several fields of the selected bars is one undo step.
    class EditBatch
    {
    public:
        explicit EditBatch(CVor_TableBase& table) : m_table(table) { ++m_table.m_batchDepth; }
        ~EditBatch();
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;

    private:
        CVor_TableBase& m_table;
    };
    // While one lives, markStoredChange only notes that it was asked for; the outermost makes it
    // once when it ends. A build that takes on many price records settles the table once.
    class StoredChangeBatch
    {
    public:
        explicit StoredChangeBatch(CVor_TableBase& table) : m_table(table) { ++m_table.m_storedBatchDepth; }
        ~StoredChangeBatch();
        StoredChangeBatch(const StoredChangeBatch&) = delete;
        StoredChangeBatch& operator=(const StoredChangeBatch&) = delete;

    private:
        CVor_TableBase& m_table;
    };
    int haveFengmian() const { return m_hasCover; }
    void setFengmian(int on) { m_hasCover = on; }
    int isCanSortSteel() const { return m_needSort; }
    void setSortSteel(int on)
    {
        m_needSort = on;
        if (on)
            ++m_staleCount;
    }
    int isCanYouhuaSteel() const { return m_needYouhua; }
    void setYouhuaSteel(int on)
    {
        m_needYouhua = on;
        if (on)
            ++m_staleCount;
    }
    // Grows whenever the table is marked modified or its sorted list or cutting plan out of date:
    // a sheet made from the table is still current while it stays the same.
    unsigned long long staleCount() const { return m_staleCount; }
    void refreshCurPage() { setPageTo(m_curPage, 1); }
    int getDingzhiNum() const { return 0; }
    int isShapeVarStart() const { return m_shapeVarPos < 0; }
    int isShapeVarEnd() const { return m_shapeVarPos > 100; }
    void setShapeVarStart() { m_shapeVarPos = -1; }
    void setShapeVarEnd() { m_shapeVarPos = 101; }
    CVor_Form* getForm() const { return m_form; }
    CVor_SteelYuanCaiDataLib& getPriceLib() { return m_priceLib; }
    // The price record of a specification: the table's own, else a copy of the library's, else a
    // new unpriced one with a 12 m stock, both added to the table's list (a stored change).
    CVor_SteelYuanCaiData* priceRecord(float dn, int grade, int type, const CVor_SteelYuanCaiDataLib& library);

    // Scroll arithmetic of the zoomed page (view rectangle in device units).
    void getScollUnit(CRect view, double zoom, float& unitX, float& unitY) const;
    // Scroll positions that bring the device point to the view centre at the new zoom; 0 at a zoom
    // of 1 or below, where the page does not scroll.
    void getScollPosWhenPtOnCenter(CPoint point, CRect view, double unused, double zoom, float& posX,
                                   float& posY) const;

    // A header or footer field as last drawn (device units of that draw), by VOR_FIELD_...; null
    // when it was not drawn.
    const CVor_Variable* getDrawnField(int index) const
    {
        return (index >= 0 && index < VOR_FIELD_COUNT && m_fieldDrawn[index]) ? &m_drawnFields[index] : nullptr;
    }

    // Page space (0.1 mm) to device, as last drawn.
    CPoint pageToDevice(double x, double y) const;

    float m_scrollX = 0, m_scrollY = 0;
    float m_scrollUnitX = 0, m_scrollUnitY = 0;

protected:
    // ---- row editing shared by the editable lists (rowedit.cpp), over the helpers above ----
    // Inserts the line before the line of the first selected row (the table takes it); 0 without
    // a selection (the caller still owns the line).
    int insertAtSelection(CVor_TableBaseLine* line);
    // Fills the rest of the last page with empty lines made by `make` when it is shown.
    void fillLastPage(const std::function<CVor_TableBaseLine*()>& make);
    // Appends a page of empty lines made by `make`, goes to the last page, records an undo step.
    void appendPage(const std::function<CVor_TableBaseLine*()>& make);
    // Clipboard operations over the lines of one clipboard kind (VOR_CLIP_...).
    void copyRows(int clipKind);
    // Moves the selected lines to the clipboard; then modified and one undo step.
    void cutRows(int clipKind);
    int canPasteRows(int clipKind);
    // Replaces the selected lines by the clipboard's; 1 when done (the caller finishes the step).
    int pasteRows(int clipKind);
    // Inserts the clipboard's lines before the first selected row; modified and one undo step.
    void insertClipRows(int clipKind);

protected:
    // The page painter's parts.
    void drawPaper(CDC* dc, const CRect& client);
    void drawTablePage(CDC* dc);
    void drawCoverPage(CDC* dc);
    void drawField(CDC* dc, int index, CPoint pagePoint, int showName);
    void fitPaper(const CRect& view, double zoom, int& a, int& b) const;
    // Page lines of the current page from the page starts.
    void loadPageLines();
    void updatePageStarts();
    void leaveShapeVarWalk();
    CString coverText(const CString& text) const;
    // The three change flags and one undo step.
    void selectionChanged();

    CRect m_paperRect;
    double m_scale = 1.0;
    int m_spareFlag = 1;
    int m_modified = 0;
    unsigned long long m_revision = 0;
    int m_batchDepth = 0;
    int m_batchCommits = 0;  // commits gathered by the open batch
    bool m_batchUndo = false; // one of them takes an undo step
    int m_storedBatchDepth = 0;
    bool m_storedPending = false; // a stored change noted by the open StoredChangeBatch
    int m_readOnly = 1;
    int m_needSort = 1;
    int m_needYouhua = 1;
    unsigned long long m_staleCount = 0;
    double m_unitsPer01 = 1.0;
    int m_pages = 1;
    int m_curRow = -1;
    int m_curCol = -1;
    int m_curPage = -1;
    int m_shapeVarPos = -1;
    CPoint m_paperO;
    CPoint m_printOffset; // (60, 50) while printing on a printer, else (0, 0)
    bool m_printing = false;
    // The sheet writes its page number in its own layout; the page painter writes none.
    bool m_ownPageNumber = false;
    std::vector<int> m_select;
    std::vector<CVor_TableBaseLine*> m_lines;     // owned
    std::vector<CVor_TableBaseLine*> m_pageLines; // lines of the current page
    CVor_Form* m_form;
    CVor_SteelYuanCaiDataLib m_priceLib;
    std::vector<CVor_Variable*> m_exVars; // owned

    // Fields as last drawn, in device units, for the hit test.
    CVor_Variable m_drawnFields[VOR_FIELD_COUNT];
    bool m_fieldDrawn[VOR_FIELD_COUNT] = {};

private:
    std::vector<int> m_pageStarts; // index of the first line of page k + 1
    int m_pagesDirtyFrom = 0;      // lines from here on are not yet placed; INT_MAX when all are
    int m_pagesRowNum = 0;         // rows per page the starts were made with
};
