#pragma once
// The quantity list "钢筋用量明细表" (the ".ylb" document): bars under element-type and element
// heading rows, each bar with a location text, with its own copy of the sort rules and whole-table
// undo. It fills the quantity summary by grade and diameter (CVor_SLSumaryTable) and the joint-type
// summary (CVor_SLSumaryJTtable).
#include "barlist/undo.h"
#include "sortrules.h"
#include "steel.h"
#include "tablebase.h"

#include <QByteArray>

#include <vector>

class CVor_SLSumaryTable;
class CVor_SortTabrix;
class CVor_SLSumaryJTtable;

// Kinds of a quantity-list line.
enum
{
    VOR_SL_STEEL = 0,   // a bar with its location
    VOR_SL_ELEMENT = 1, // "构件编号：" element name and element count
    VOR_SL_ELETYPE = 2  // "构件类型：" element-type text
};

class CVor_SLTableLine : public CVor_TableBaseLine
{
public:
    CVor_SLTableLine();
    explicit CVor_SLTableLine(int kind);
    ~CVor_SLTableLine() override;
    CVor_SLTableLine(const CVor_SLTableLine&) = delete;
    CVor_SLTableLine& operator=(const CVor_SLTableLine&) = delete;

    // Record version 1: kind, null flag, lock, rows, then the element name and count (kind 1), the
    // type text (kind 2) or the location and the bar (kind 0). Another version throws the int -100.
    void Serialize(CArchive& ar) override;
    int isSteelLine() const override { return m_type == VOR_SL_STEEL ? 1 : 0; }
    CVor_Armix* getSteel() const override;
    CVor_TableBaseLine* clone() const override;

    int isElementLine() const { return m_type == VOR_SL_ELEMENT ? 1 : 0; }
    int isEleTypeLine() const { return m_type == VOR_SL_ELETYPE ? 1 : 0; }
    unsigned getKind() const { return m_type; }
    CVor_Steel* getBar() { return &m_steel; }
    const CVor_Steel* getBar() const { return &m_steel; }
    // Bar lines only: the bar is copied in and the line is no longer empty.
    void setSteel(const CVor_Armix* bar);

    void setLocString(const CString& s) { m_loc = s; }
    void setEleType(const CString& s) { m_eleType = s; }
    void setElement(const CString& s) { m_ele = s; }
    void setEleNum(int n) { m_eleNum = n; }
    CString getLocString() const { return m_loc; }
    CString getEleType() const { return m_eleType; }
    CString getElement() const { return m_ele; }
    int getEleNum() const { return m_eleNum; }

    // Becomes a copy of the other line (the bar only for a bar line).
    void copy(const CVor_SLTableLine* other);
    // 1 when both bars are the same bar.
    int compare(const CVor_SLTableLine* other) const;
    // 1 when the bar is complete; else 0 and the code of the first failed test (VOR_PROBLEM_...).
    int isAvailable(int& problem) const;

private:
    CVor_Steel m_steel;
    CString m_loc;
    CString m_eleType;
    CString m_ele;
    int m_eleNum = 1;
};

// The loose summary settings of bodies of versions 2 to 8 (read only; transRule moves them into
// the rules).
struct CVor_SLOldSettings
{
    float reserved = 0;
    double lossPercent = 0;
    int lossBar = 0;
    unsigned sortDN = 0;
    unsigned lossPlace = 0;
    int lossCoil = 0;
    int byGrade = 0;
    int totalPrice = 0;
    int reservedInts[5] = {};
    int stirrupFee = 0;
    float stirrupFeeEach = 0;
    int stirrupAutoCount = 0;
    int stirrupCount = 0;
    int byEleType = 0;
};

class CVor_SLTable : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_SLTable)
public:
    // A new list: presets, then the rules from the user's "sortrule.rul" when it exists.
    CVor_SLTable();
    // A snapshot of the undo store (reads no rules file).
    explicit CVor_SLTable(CVor_UndoSnapshot);
    ~CVor_SLTable() override;

    // The template part, then the body (version 9 written, 1 to 9 read; others throw -100).
    void Serialize(CArchive& ar) override;
    unsigned getTableType() override { return VOR_TABLE_SL_DETAIL; }

    unsigned getSortOrder() override { return m_rules.m_sortDN; }
    unsigned getSortOrderLen() override { return m_rules.m_sortLen; }
    void sortUp() override { m_rules.m_sortDN = 0; }
    void sortDown() override { m_rules.m_sortDN = 1; }
    void sortLong() override { m_rules.m_sortLen = 0; }
    void sortShot() override { m_rules.m_sortLen = 1; }
    void sortLenNone() override { m_rules.m_sortLen = 2; }
    void showZeroNum() override { m_rules.m_showZeroNum = m_rules.m_showZeroNum ? 0 : 1; }
    void guibingShow0() override { m_rules.m_guibingShow = 0; }
    void guibingShow1() override { m_rules.m_guibingShow = 1; }
    void guibingShow2() override { m_rules.m_guibingShow = 2; }
    void guibingShow3() override { m_rules.m_guibingShow = 3; }

    CVor_SortRules& getSortRules() { return m_rules; }
    const CVor_SortRules& getSortRules() const { return m_rules; }
    void setSortRules(const CVor_SortRules& rules) { m_rules = rules; }
    const CVor_SLOldSettings& oldSettings() const { return m_old; }
    // Copies the older settings into the rules.
    void transRule();

    // The bar at a 1-based row of the current page, or null.
    CVor_Armix* getSteel(int row) override;
    // Appends a bar line (a copy of the given bar); no undo step, no page update.
    void Add(const CVor_Armix* bar);
    CVor_SLTableLine* lineAt(int index) const;

    // ---- rows ----
    int InsertRow(CVor_SLTableLine* line);
    void InsertRow();
    void InsertRow(int kind) override;
    void InsertEleRow(const CString& name);
    void InsertEleTypeRow(const CString& name);
    void AddNullLineToEnd() override;
    void addPage() override;
    void CopyRow() override;
    void CutRow() override;
    int canPaste() override;
    void PasteRow() override;
    void InsertClip() override;
    void UpRow() override;
    void DownRow() override;
    void getDefualtValueFromPrvLine(CVor_SLTableLine* line);
    // Takes the lines and inserts them before the first selected row (at the end without one).
    void import(std::vector<CVor_TableBaseLine*> lines);
    void append(const CVor_SLTable* other);
    // Title, fields, design variables, lines and rules become copies of the other's.
    void copy(const CVor_SLTable* other);

    void AddUndo() override;
    void Undo() override;
    void Redo() override;
    int CanUndo() override { return m_undo.canUndo(); }
    int CanRedo() override { return m_undo.canRedo(); }
    const CVor_Undo<CVor_SLTable>& undoStore() const { return m_undo; }

    // ---- the list's own commands ----
    // Numbers the bars 1, 2, ... over the whole table or from 1 in each element; with merge an
    // equal bar numbered before gives its number.
    void numSteel(int wholeTable, int merge);
    void clearNum();
    // Edits the rules in the summary settings dialog; OK marks the table modified and records
    // an undo step. Answers the dialog's result.
    int setSumray();

    // ---- summaries ----
    // Fill the given summary (a new one when null; the caller owns it) and answer it.
    CVor_SLSumaryTable* SummarySTeel(CVor_SLSumaryTable* target);
    CVor_SLSumaryJTtable* SummaryJT(CVor_SLSumaryJTtable* target);
    // The length one bar line adds (in the total-length unit), and the multipliers of its end and
    // middle connections; completes the bar's automatic middle connections.
    void singleSteelAmount(CVor_Armix* bar, int eleNum, double& length, int& endCount, int& midCount);

    // ---- pages, worksheets, imports, the sorted list and the check ----
    // The page: the base painter, then the lines of a table page (the cover gets nothing more).
    void Draw(CDC* dc, CRect& client) override;
    // Fills the grid cells of the current page's lines and paints the grid.
    void fillTable(CDC* dc);
    // Rows 6 on, one per line (empty lines leave blank rows); answers the number of lines plus 1.
    int fillExcel(CVor_Worksheet* sheet) override;
    // The list's own workbook (Schedule, SteelSummary, JointSummary, SteelList).
    void exportExcel() override;
    // Fills the sorted list (a new one when null; the caller owns it) from this list's bars.
    CVor_SortTabrix* SortSteel(CVor_SortTabrix* target);
    // Reads each bar list and puts its lines, as quantity lines, in front of this list's lines (the
    // last file's first). A file that cannot be read, or whose shape unit differs from this list's,
    // is named in a message and adds nothing.
    void importSetUpArray(const CStringArray& paths);
    // The bar lists (".pld") of the folder and its subfolders, imported as above.
    void importSetUp(CString folder);
    void importSL(CString folder);
    // Appends an HTML list of the problems of the bars marked for processing; 1 when none.
    int CheckData(CString& html);

private:
    void initDefaults();
    void insertHeading(int kind, const CString& name);

    CVor_SLOldSettings m_old;
    CVor_SortRules m_rules;
    CVor_Undo<CVor_SLTable> m_undo;
};

// Reads a ".ylb" file's bytes into the table when given, else into a scratch table. 1 read,
// VOR_ERR_VERSION (-100) for an unknown version, 0 for any other fault (also bytes or lines past
// the list file limits, Vor_TableFileLimits). A given table is changed
// only when the bytes read whole.
int Vor_ReadSLTableBytes(const QByteArray& bytes, CVor_SLTable* into = nullptr);

// Text rows of the summaries (only the first eight cells are drawn and exported).
class CVor_SLSumaryTable : public CVor_TableBase
{
public:
    CVor_SLSumaryTable();
    ~CVor_SLSumaryTable() override;
    unsigned getTableType() override { return VOR_TABLE_SL_SUMMARY; }
    void setLanguage(unsigned language) override;
    void Draw(CDC* dc, CRect& client) override;
    int fillExcel(CVor_Worksheet* sheet) override;
    // Appends a row of the texts; no page update, no modified flag.
    CVor_TableTextLine* Add(const CStringArray& texts);

    // ---- what the summaries of the bar list and the quantity list share ----
    // "(含损耗=a%,b%)", or "(含损耗=a%)" without a coil loss, when the rules show a bar loss; else
    // empty.
    static CString lossNote(const CVor_SortRules& rules);
    // The weight with the loss the rules add for its kind: bars above the largest coil diameter,
    // coils up to it.
    static double withLoss(const CVor_SortRules& rules, float dn, double weight);
    // Lengths and weights by diameter class (coils up to the largest coil diameter, bars above
    // it), plain [0] and coated [1] apart.
    struct DiameterClasses
    {
        double wireLen[2] = {0, 0}, wireWeight[2] = {0, 0}, barLen[2] = {0, 0}, barWeight[2] = {0, 0};
        void add(float dn, float coilMaxDN, int coated, double length, double weight);
        // The rows of the coils ("按钢筋直径分类", "d≤12") or of the bars ("d＞12"): a plain row
        // (marked "普通钢筋" when coated ones follow) and a coated row ("环氧树脂涂层钢筋"); a class of
        // coated ones alone has only its coated row, whose weight takes coatedAloneFormat.
        std::vector<CStringArray> rows(bool coils, float coilMaxDN, const char* coatedAloneFormat) const;
    };
};

class CVor_SLSumaryJTtable : public CVor_TableBase
{
public:
    CVor_SLSumaryJTtable();
    ~CVor_SLSumaryJTtable() override;
    unsigned getTableType() override { return VOR_TABLE_JT_SUMMARY; }
    void setLanguage(unsigned language) override;
    void Draw(CDC* dc, CRect& client) override;
    int fillExcel(CVor_Worksheet* sheet) override;
    void Add(const CStringArray& texts);
};

// The texts of a joint record's specification ("25", "25正—25反").
CString Vor_JointSpecText(float dn, int style, int siKou, int siKouOrther, float dnOrther);
