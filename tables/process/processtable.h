#pragma once
// The processing lists. CVor_ProcessListTable is the processing sheet "钢筋加工单": one row per
// distinct processed bar with the counts of equal bars added up and all their tag numbers, then
// optional totals of stirrups, bent bars and straight bars. CVor_ProcessTable is the detailed
// processing list "钢筋加工明细单" (the ".jgd" document): processed bars under project, story,
// element-type and element headings, edited row by row with whole-table undo.
#include "processline.h"
#include "barlist/undo.h"

#include <QByteArray>

#include <list>

class CVor_AmoutSteel;
class CVor_LiaoPaiTable;

// A running total of one grade, diameter and kind (amount in metres).
struct CVor_ProcessAmount
{
    int m_grade = 0;
    float m_dn = 0;
    int m_type = 0;
    double m_amount = 0;
};
using CVor_ProcessAmountList = std::list<CVor_ProcessAmount>;

// Adds the amount to the total of the bar's grade, diameter and kind, or appends a new total.
void Vor_AddProcessAmount(const CVor_Armix& bar, double amount, CVor_ProcessAmountList& list);
// Stable sort by ascending diameter, then grade code, then kind.
void sortSteelAmountList(CVor_ProcessAmountList& list);

class CVor_ProcessListTable : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_ProcessListTable)
public:
    CVor_ProcessListTable();
    ~CVor_ProcessListTable() override;

    unsigned getTableType() override { return VOR_TABLE_PROCESS_LIST; }
    void Draw(CDC* dc, CRect& client) override;

    // Appends a bar line; a given bar is taken with setSteel and numbered lines-before + 1.
    virtual void Add(CVor_ProcessSteel* bar);
    void Add(CVor_ProcessSteel& bar) { Add(&bar); }
    // Appends a text row.
    void Add(const CStringArray& texts);
    // Merges the bar into the equal bar of the sheet, or appends a copy without its remark.
    void join(CVor_ProcessSteel& bar);

    // Fills the page grid of the current page.
    virtual void fillTable(CDC* dc);
    int fillExcel(CVor_Worksheet* sheet) override;
    // The lines of the page with lines longer than the rows left split across pages; a
    // continuation carries the index of its first tag label in its tag offset.
    virtual std::vector<CVor_TableBaseLine*> getlineOfPage(int page);
    using CVor_TableBase::getlineOfPage;

    unsigned getSortOrder() override { return m_sortOrder; }
    void sortUp() override { m_sortOrder = 0; }
    void sortDown() override { m_sortOrder = 1; }
    void sortNo() override { m_sortOrder = 2; }
    int isStateGu() const { return (m_state & 1) ? 1 : 0; }
    int isStateGuai() const { return (m_state & 2) ? 1 : 0; }
    int isStateZhi() const { return (m_state & 4) ? 1 : 0; }
    void setStateGu(int on) { setBit(1, on); }
    void setStateGuai(int on) { setBit(2, on); }
    void setStateZhi(int on) { setBit(4, on); }
    unsigned getStateFlags() const { return m_state; }
    void setStateFlags(unsigned s) { m_state = s; }
    int getReserved() const { return m_reserved; }
    int getYuancaiFlag() const { return m_yuancai; }
    void setYuancaiFlag(int on) { m_yuancai = on; }

    // Labels of a bar's tags ("料牌 %d" or "料牌 %d.%d") and their texts, in tag order.
    static void tagLabels(const CVor_ProcessSteel& bar, CStringArray& labels, CStringArray& texts);

    // Texts shared by pages and worksheets: the cut length (the shape column's unit converted to
    // the cut-length column's) and the count.
    CString lengthText(CVor_ProcessSteel& bar, int shapeCol, int lenCol) const;
    static CString countText(const CVor_ProcessSteel& bar);
    // One bar's cut length in the unit: computed or stored.
    static double oneBarLength(CVor_ProcessSteel& bar, int unit);

protected:
    friend class CVor_ProcessTable;
    void setBit(unsigned bit, int on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
    // Screen colours of a page row: locked, selected, the current cell.
    void colourRow(int row, const CVor_TableBaseLine* line);
    // The line's tag labels (from its tag offset) and tag texts into its two tag cells.
    void fillTags(int row, CVor_ProcessTableListLine* line, int labelCol, int textCol, double scale);

    int m_yuancai = 1;
    unsigned m_sortOrder = 1;
    int m_reserved = 1;
    unsigned m_state = 0;
};

class CVor_ProcessTable : public CVor_ProcessListTable
{
    DECLARE_SERIAL(CVor_ProcessTable)
public:
    CVor_ProcessTable();
    // A snapshot of the undo store.
    explicit CVor_ProcessTable(CVor_UndoSnapshot);
    ~CVor_ProcessTable() override;

    // The template part, then the body (version 4 written, 1 to 4 read; others throw -100).
    void Serialize(CArchive& ar) override;
    unsigned getTableType() override { return VOR_TABLE_PROCESS_DETAIL; }

    void Add(CVor_ProcessSteel* bar) override;
    using CVor_ProcessListTable::Add;
    CVor_Armix* getSteel(int row) override;
    unsigned getLiaopaiType() const { return m_liaopaiType; }
    void setLiaoPaiType(unsigned t)
    {
        m_liaopaiType = t;
        ++m_changes;
    }
    unsigned getLiaoPaiDirect() const { return m_liaopaiDirect; }
    void setLiaoPaiDirect(unsigned d)
    {
        m_liaopaiDirect = d;
        ++m_changes;
    }
    // Grows with every recorded edit, undo, redo and tag option: what the tag sheet was built
    // from is still current while it stays the same.
    unsigned long long changeCount() const { return m_changes; }
    // A change made without an undo step (a bar's automatic-length flag) still moves the count.
    void noteChange() { ++m_changes; }

    // Appends the problems as HTML; 1 when there is none.
    int CheckData(CString& html);
    // This table's title, fields, design variables and lines become copies of the other's.
    void copy(const CVor_ProcessTable* other);
    void append(const CVor_ProcessTable* other);
    // Takes the lines and inserts them before the first selected row (at the end without one).
    void import(std::vector<CVor_TableBaseLine*> lines);
    // Numbers the usable bars' tags 1, 2, ... (the others -1), then re-lays the page.
    void regenData();
    void getDefualtValueFromPrvLine(CVor_ProcessTableEditLine* line);
    // Fills the sheet (a new one when null; the caller owns it) and answers it.
    CVor_ProcessListTable* toListSheet(CVor_ProcessListTable* sheet);
    // Fills the bar tag sheet (a new one when null; the caller owns it) with the tags of the list's
    // tag kind and answers it. Throws std::invalid_argument for a list of fewer than five unit
    // columns (the given sheet is then already emptied).
    CVor_LiaoPaiTable* toLiaoPaiTable(CVor_LiaoPaiTable* sheet);

    // ---- rows ----
    int InsertRow(CVor_ProcessTableEditLine* line);
    void InsertRow();
    void InsertRow(int kind) override;
    void InsertEleRow(const CString& name);
    void InsertEleTypeRow(const CString& name);
    void InsertStoryRow(const CString& name);
    void InsertProjectRow(const CString& name);
    void AddNullLineToEnd() override;
    void addPage() override;
    void CopyRow() override;
    void CutRow() override;
    int canPaste() override;
    void PasteRow() override;
    void InsertClip() override;
    void UpRow() override;
    void DownRow() override;

    void AddUndo() override;
    void Undo() override;
    void Redo() override;
    int CanUndo() override { return m_undo.canUndo(); }
    int CanRedo() override { return m_undo.canRedo(); }
    const CVor_Undo<CVor_ProcessTable>& undoStore() const { return m_undo; }

    void fillTable(CDC* dc) override;
    int fillExcel(CVor_Worksheet* sheet) override;
    // The list's own two-sheet workbook (processxlsx.h).
    void exportExcel() override;

private:
    void initDefaults();
    void insertHeading(unsigned kind, const CString& name);
    CVor_ProcessTableEditLine* editLine(int index) const;

    unsigned m_liaopaiType = 0;
    unsigned m_liaopaiDirect = 6;
    unsigned long long m_changes = 0;
    CVor_Undo<CVor_ProcessTable> m_undo;
};

// Reads a ".jgd" file's bytes into the table when given, else into a scratch table. 1 read,
// VOR_ERR_VERSION (-100) for an unknown version, 0 for any other fault (also bytes or lines past
// the list file limits, Vor_TableFileLimits). A given table is changed
// only when the bytes read whole.
int Vor_ReadProcessTableBytes(const QByteArray& bytes, CVor_ProcessTable* into = nullptr);
