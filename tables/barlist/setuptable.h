#pragma once
// The bar list (配料单, ".pld"): member unit, bar, text, element, image and truss lines laid out
// on the pages of the table template, with the undo store, the summary scope, the purchase-list
// header texts and the bar-tag settings.
//
// Files: OpenFile reads into a fresh table and takes its content only when everything was read;
// SaveFile writes through a temporary file beside the target after reading its own bytes back.
// Vor_ReadSetupTable is the reader alone, over bytes, for whoever has them in memory.
#include "sortrules.h"
#include "steel.h"
#include "tablebase.h"
#include "undo.h"

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class CVor_PastedGraphicReference;
namespace korvo_store {
class PieceFile;
}
class CVor_SortTabrix;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_TableContents;
class CVor_SteelJinHuoSumaryTable;
class CVor_YouhuaDuanLiaoTable;
class CVor_LiaoPaiTable;
class CVor_SteelYuanCaiData;
class CVor_SteelYuanCaiDataLib;
class QDateTime;
class CVor_SetupTable;
class CVor_AmoutConnect;
class CVor_AmoutSteel;
class CVor_AmoutGroup;

// The batch mid-length splice edit: the splice and the bars it goes to (what dialog 4012 fills).
struct CVor_MidConnectBatch
{
    int dnScope = 0; // 0 all diameters, 1 the range
    int dnMin = 10;
    int dnMax = 50;
    int pageScope = 1; // 0 current page, 1 whole table, other: the page range
    int pageFrom = 1;
    int pageTo = 1;
    CVor_MidConnect connect;
};
constexpr int VOR_DLG_MIDCONNECT_BATCH = 4012;

// The members a summary covers (dialog 4031): the element lines offered, and on OK those checked.
class CVor_SetupTableLine;
struct CVor_SelectEleRequest
{
    std::vector<CVor_SetupTableLine*> elements;
    std::vector<CVor_SetupTableLine*> chosen;
};
constexpr int VOR_DLG_SELECT_ELEMENTS = 4031;
// The keyword a summary filters on (dialog 4032): radio 0 in the bar number, 1 in the remark.
struct CVor_KeyWordRequest
{
    int radio = 0;
    CString keyword;
    int wholeWord = 0;
};
constexpr int VOR_DLG_KEYWORD_SCOPE = 4032;

// What a stirrup calculator takes from the bar of the selected row and gives back.
struct CVor_StirrupCalc
{
    int unitMode = 0; // the spacing column's unit: 0 mm, 1 cm, 2 m
    // The bar's spacings (densified, normal, lap zone); 0 when empty or not a number.
    double spacing[3] = {0, 0, 0};
    // Hidden column: the design values of the table and the correction-factor index.
    int concrete = 0;
    int seismic = 0;
    int edition = 0;
    int factorIndex = 1;
    // What OK gives: the count per member and the spacings to write (0 or less: empty).
    int count = 0;
    double result[3] = {0, 0, 0};
};
constexpr int VOR_DLG_BEAM_GUJIN = 4014;
constexpr int VOR_DLG_GUJIN_TABLE = 4017;
constexpr int VOR_DLG_COLUMN_GUJIN = 4023;
constexpr int VOR_DLG_WALLCOLUMN_GUJIN = 4025;

// Line kinds of a bar list (kind 3 is not used).
enum
{
    VOR_LINE_UNIT = 0,
    VOR_LINE_STEEL = 1,
    VOR_LINE_TEXT = 2,
    VOR_LINE_ELEMENT = 4,
    VOR_LINE_IMAGE = 5,
    VOR_LINE_HENGJIA = 6
};

// Columns of a bar list.
enum
{
    VOR_COL_NUMBER = 0,
    VOR_COL_SPEC = 1,
    VOR_COL_SPACING = 2,
    VOR_COL_START = 3,
    VOR_COL_SHAPE = 4,
    VOR_COL_LENGTH = 5,
    VOR_COL_PERMEMBER = 6,
    VOR_COL_TOTALNUM = 7,
    VOR_COL_TOTALLEN = 8,
    VOR_COL_TOTALWEIGHT = 9,
    VOR_COL_REMARK = 10,
    VOR_SETUP_COLUMNS = 11
};

// Remark-merge marks of bar lines.
enum
{
    VOR_REMARK_NONE = 0,
    VOR_REMARK_FIRST = 1,
    VOR_REMARK_NEXT = 2
};

// The element name of a new element line and of a damaged one.
extern const char* const VOR_DEFAULT_ELEMENT_NAME;

// What an editor on a bar list cell opens with: the start text, the kind of remembered entries of
// the cell edit dialog (0 none), the multi-line flag of the remark cells, and the variable being
// edited with the reference that holds it. picker: on an empty bar line the column whose picker
// opens instead of an editor (3 start sketch, 4 shape), else 0.
struct CVor_CellEditStart
{
    CString text;
    int kind = 0;
    int multiLine = 0;
    CVor_Variable* var = nullptr;
    CVor_ReferenceBase* ref = nullptr;
    int picker = 0;
};

// A hit of a search with its page and row.
struct CVor_SearchHit
{
    CVor_TableBaseLine* line = nullptr;
    int page = 0;
    int row = 0;
};

// The user shape ids typed into the start and shape cells: the shape library's table answers them
// (the view library installs it); without one no text is a user id. start 1 asks the start-point
// table. Answers the previous lookup.
typedef CSteelRecordId (*VorUserIdLookup)(const CString& text, int start);
VorUserIdLookup Vor_SetUserIdLookup(VorUserIdLookup lookup);
CSteelRecordId Vor_LookUpUserId(const CString& text, int start);

class CVor_SetupTableLine : public CVor_TableBaseLine
{
public:
    // A null, unlocked line of the kind with the user's default member count; an image line gets an
    // empty start-point sketch.
    explicit CVor_SetupTableLine(unsigned kind);
    // A null bar line with member count 0: the form lines are read or copied into.
    CVor_SetupTableLine();
    ~CVor_SetupTableLine() override;
    CVor_SetupTableLine(const CVor_SetupTableLine&) = delete;
    CVor_SetupTableLine& operator=(const CVor_SetupTableLine&) = delete;

    // Line record: version 7, or 8 for an image line holding a pasted graphic.
    void Serialize(CArchive& ar) override;
    int isSteelLine() const override { return m_type == VOR_LINE_STEEL ? 1 : 0; }
    CVor_Armix* getSteel() const override;

    int isUnitLine() const { return m_type == VOR_LINE_UNIT ? 1 : 0; }
    int isTextLine() const { return m_type == VOR_LINE_TEXT ? 1 : 0; }
    int isElementLine() const { return m_type == VOR_LINE_ELEMENT ? 1 : 0; }
    int isImageLine() const { return m_type == VOR_LINE_IMAGE ? 1 : 0; }
    int isHengjiaLine() const { return m_type == VOR_LINE_HENGJIA ? 1 : 0; }

    // The bar of a bar line, else null.
    CVor_Steel* getSteelBar();
    const CVor_Steel* getSteelBar() const;
    // Bar lines only: takes a copy of the bar and becomes not null.
    void setSteel(CVor_Steel* bar);

    // Text lines.
    CString GetText(int i) const;
    void SetText(int i, const CString& text);
    void SetText(const CStringArray& texts);
    void getTextArray(CStringArray& out) const;
    CStringArray* getTextArray();

    // Member unit lines.
    void setUnit(const CString& start, const CString& end, int sameBars);
    CString getUnitStart() const { return ex().m_unitStart; }
    CString getUnitEnd() const { return ex().m_unitEnd; }

    // Element fields (any kind).
    CString getElement() const { return ex().m_element; }
    void setElement(const CString& name) { ex().m_element = name; }
    int getEleNum() const { return ex().m_eleNum; }
    void setEleNum(int n) { ex().m_eleNum = n; }
    CString getEleRemark() const { return ex().m_eleRemark; }
    void setEleRemark(const CString& text) { ex().m_eleRemark = text; }

    // Image lines: the start-point sketch (made empty when missing), null for other kinds.
    CVor_SteelStartReference* getImage();
    // Image lines: drops the pasted graphic and copies the sketch.
    void setImage(CVor_SteelStartReference* ref);
    // The pasted graphic when the image line has one, else its sketch (null for other kinds).
    CVor_ReferenceBase* getDisplayGraphic();
    void setPastedGraphic(const std::shared_ptr<CVor_PastedGraphicReference>& graphic) { ex().m_graphic = graphic; }
    void clearPastedGraphic()
    {
        if (m_extra)
            m_extra->m_graphic.reset();
    }
    int hasPastedGraphic() const { return m_type == VOR_LINE_IMAGE && ex().m_graphic ? 1 : 0; }
    const std::shared_ptr<CVor_PastedGraphicReference>& getPastedGraphic() const { return ex().m_graphic; }

    int getRemarkMerge() const { return m_remarkMerge; }
    void setRemarkMerge(int mark) { m_remarkMerge = mark; }

    // Deep copy of another line; the pasted graphic is shared.
    void copy(const CVor_SetupTableLine* other);
    CVor_TableBaseLine* clone() const override;
    // 1 for a line that is not a bar line and for a complete bar; else 0 with the first missing
    // field in code (VOR_PROBLEM_...).
    int isAvailable(int& code);

    // What a line of another kind than bar or truss holds. Made when first written: most lines of
    // a long list are bars and empty lines, which need none of it.
    struct Extra
    {
        Extra() = default;
        ~Extra();
        Extra(const Extra&) = delete;
        Extra& operator=(const Extra&) = delete;

        std::shared_ptr<CVor_PastedGraphicReference> m_graphic;
        CString m_unitStart;
        CString m_unitEnd;
        int mergeUnitNames = 1;
        int sameBarsInUnits = 1;
        int unitLabelStyle = 2; // 0 unit names, 1 unit locations, 2 names with locations
        CStringArray m_texts;
        CString m_element;
        int m_eleNum = 0;
        CString m_eleRemark;
        CVor_SteelStartReference* m_startRef = nullptr; // owned
    };
    // The fields for writing (made when missing) and for reading (the defaults when missing).
    Extra& ex()
    {
        if (!m_extra)
            m_extra = std::make_unique<Extra>();
        return *m_extra;
    }
    const Extra& ex() const { return m_extra ? *m_extra : noExtra(); }
    // The bar of a bar line. Made when first asked for: lines of other kinds never need it, and
    // it is most of what a line would weigh.
    CVor_Steel& steel() const
    {
        if (!m_bar)
            m_bar = std::make_unique<CVor_Steel>();
        return *m_bar;
    }
    int m_remarkMerge = VOR_REMARK_NONE;

private:
    static const Extra& noExtra();
    std::unique_ptr<Extra> m_extra;
    mutable std::unique_ptr<CVor_Steel> m_bar;
};

// Scope of the summaries and sorted lists of a bar list.
class CVor_HuizongRules
{
public:
    virtual ~CVor_HuizongRules() = default;

    // 1 when the text matches the keyword: equal to it with the whole-word flag, else containing it.
    int PipeiKey(const CString& text) const;
    // Picks the member lines among the table's lines. What is kept is what identifies each member
    // (its name and which member of that name it is), not the line: a delete or an undo frees lines.
    void selectEleHuizong(const std::vector<CVor_SetupTableLine*>& elements,
                          const std::vector<CVor_TableBaseLine*>& lines);
    // The element lines among `lines` that are picked, in table order.
    std::vector<CVor_SetupTableLine*> pickedLines(const std::vector<CVor_TableBaseLine*>& lines) const;
    void selectKeyWordHuizong(const CString& keyword, int wholeWord);

    struct Member
    {
        CString name;
        int occurrence = 0; // 0 the first member of that name in the table
        bool operator==(const Member& o) const { return name == o.name && occurrence == o.occurrence; }
    };

    int m_scope = 0;
    std::vector<Member> m_elements;
    CStringArray m_texts;
    CString m_keyword;
    int m_wholeWord = 0;
};

class CVor_SetupTable : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_SetupTable)
public:
    CVor_SetupTable();
    // A snapshot of the undo store: the defaults of a new table without reading the rules file.
    explicit CVor_SetupTable(CVor_UndoSnapshot);
    ~CVor_SetupTable() override;

    // Template part, then the body (version 8; 2 to 8 read).
    void Serialize(CArchive& ar) override;
    int OpenFile(const CString& path) override;
    int SaveFile(const CString& path) override;
    void setLanguage(unsigned lang) override;
    void InsertRow(int nullFlag) override { InsertSteelRow(nullFlag); }
    void addPage() override;
    void AddNullLineToEnd() override;
    void Undo() override;
    void Redo() override;
    void AddUndo() override;
    int CanUndo() override { return m_undo.canUndo(); }
    int CanRedo() override { return m_undo.canRedo(); }
    CVor_Armix* getSteel(int row) override;
    unsigned getTableType() override { return VOR_TABLE_SETUP; }
    void sortUp() override { m_rules.m_sortDN = 0; }
    void sortDown() override { m_rules.m_sortDN = 1; }
    void sortShot() override { m_rules.m_sortLen = 1; }
    void sortLong() override { m_rules.m_sortLen = 0; }
    void sortLenNone() override { m_rules.m_sortLen = 2; }
    unsigned getSortOrder() override { return m_rules.m_sortDN; }
    unsigned getSortOrderLen() override { return m_rules.m_sortLen; }
    void showZeroNum() override { m_rules.m_showZeroNum = m_rules.m_showZeroNum ? 0 : 1; }
    void guibingShow0() override { m_rules.m_guibingShow = 0; }
    void guibingShow1() override { m_rules.m_guibingShow = 1; }
    void guibingShow2() override { m_rules.m_guibingShow = 2; }
    void guibingShow3() override { m_rules.m_guibingShow = 3; }

    // ---- adding lines at the end (no undo snapshot, no flags) ----
    CVor_SetupTableLine* Add(const CStringArray& texts);
    CVor_SetupTableLine* Add(CVor_Steel* bar);
    CVor_SetupTableLine* Add(CVor_Steel& bar) { return Add(&bar); }
    CVor_SetupTableLine* AddImagLine(CVor_SteelStartReference* ref);
    // Appends copies of the other table's lines; flags and an undo snapshot.
    void append(const CVor_SetupTable* other);
    // Makes this table a snapshot of the other: fields, design values and lines.
    void copy(const CVor_SetupTable* other);

    // ---- inserting before the first selected row ----
    int InsertRow(CVor_SetupTableLine* line);
    CVor_SetupTableLine* InsertSteelRow(int nullFlag);
    CVor_SetupTableLine* InsertTextRow();
    CVor_SetupTableLine* InsertUnitRow();
    CVor_SetupTableLine* InsertImageRow();
    CVor_SetupTableLine* InsertElementRow(const CString& name);

    // ---- shared remarks (no undo snapshot, no flags) ----
    void MergeRemark();
    void unMergeRemark();

    // ---- conversions into the lines of other tables (the caller owns the lines) ----
    // Processing edit lines: the project, storey and element headings, then one line per bar (or
    // per bar and member with splitting by member count), within the summary scope and the tag
    // type. Numbers the bars 1, 2, ... and adds missing specifications to the table's price list.
    std::vector<CVor_TableBaseLine*> transformProcess(int, int);
    // keepPerBar 0: the processing sheet lines, equal bars merged when the rules merge; otherwise
    // the lines of transformProcess carrying the numbers of the sheet lines they went into.
    std::vector<CVor_TableBaseLine*> transformProcessList(int, int, int keepPerBar);

    // Quantity-list lines: an element line per element line (an unnamed one before bars above the
    // first), then the bars; with merge, an equal bar of the same member takes the count.
    std::vector<CVor_TableBaseLine*> transformSL(int merge);
    // The sorted list of the bar list (a new one when null, then owned by the caller): the merged
    // processing bars numbered by their processing ids, their sources in the remark. A scope below
    // 6 replaces the summary scope first.
    CVor_SortTabrix* SortSteel(CVor_SortTabrix* table, unsigned scope);

    // ---- derived sheets (a new one when null, then owned by the caller) ----
    // Length and weight per specification, per member first, with losses, prices, classes and
    // stirrups. A scope below 6 replaces the summary scope; 6 keeps the keyword scope.
    CVor_SLSumaryTable* SummarySTeel(CVor_SLSumaryTable* sheet, unsigned scope);
    // Joints per connection type and size, per member and for the whole table.
    CVor_SLSumaryJTtable* SummaryJT(CVor_SLSumaryJTtable* sheet);
    // One row per member: "name(n件)" with a dotted leader, and its page.
    CVor_TableContents* TableContens(CVor_TableContents* sheet);
    // Stock bars to buy per specification; empty purchase header texts get their defaults here.
    CVor_SteelJinHuoSumaryTable* JinHuo(CVor_SteelJinHuoSumaryTable* sheet);
    // Asks for the grade and diameter (dialog 4030), then the form below; cancel leaves the table.
    CVor_YouhuaDuanLiaoTable* toDuanLiaoTable(CVor_YouhuaDuanLiaoTable* table);
    // The cutting patterns of one grade and diameter (the optimiser, else the built-in search).
    CVor_YouhuaDuanLiaoTable* toDuanLiaoTable(CVor_YouhuaDuanLiaoTable* table, int grade, float dn);
    static int selectDuanLiaoSpec(int& grade, float& dn);
    // The bar tags: a tag per member (with the range of its own bars' tags) and the tags of every
    // processing bar, split into parts by the bar's tags-per-bar value; laid out by the tag layout.
    CVor_LiaoPaiTable* toLiaoPaiTable(CVor_LiaoPaiTable* sheet);

    // ---- summary scope and option dialogs (nothing changes on cancel) ----
    // The members to summarise; 1 on OK (the picked member list replaced), else 0.
    int selectEleHuizong();
    // The keyword and where it is looked for (keyword mode 3 bar number, 4 remark); 1 on OK.
    int selectKeyWordHuizong();
    // The summary options of the sort rules (dialog 4004); OK sets the change flags. The result.
    int setSumray();
    // The table's raw-material records (dialog 4010); OK sets the change flags. The result.
    int setYuanCai();

    // ---- text repair after a code-page loss ----
    void repairTableTexts();

    // ---- pasted graphics ----
    int canReplaceGraphic();
    int canPasteGraphic();
    int ReplaceGraphic(const std::shared_ptr<CVor_PastedGraphicReference>& graphic);
    int PasteGraphic();
    int hasPastedGraphics() const;

    // ---- row editing over the table clipboard ----
    void CopyRow() override;
    void CutRow() override;
    void PasteRow() override;
    void InsertClip() override;
    int canPaste() override;
    // Whether PasteRow can paste, given the freshness of the table clipboard and whether the system
    // clipboard offers a graphic.
    int canPasteSource(int fresh, int graphic);
    void UpRow() override;
    void DownRow() override;
    // Whole elements: the element line of the first selected row with its lines.
    void CopyEleRow();
    void CutEleRow();
    void DeleteEleRow();

    // ---- numbering and the data check ----
    // Numbers the bar lines: merge gives equal bars one number, all renumbers every bar (else
    // only the bars without a number), whole numbers over the table (else from 1 per element).
    void NumberSteel(int merge, int all, int wholeTable);
    // Empties the numbers of the processed bars (locked lines keep theirs).
    void clearNumber();
    // Appends the findings as an HTML list; 1 when nothing was found.
    int CheckData(CString& html);

    // ---- calculators of the selected lines ----
    // Lap length of the selected bars from the design values into their lap-style ends.
    void calSellineSteelJieTouMaogu();
    // Runs dialog 4012 and gives its splice to the chosen bars; IDOK or IDCANCEL (0 without UI).
    int batchEditMidConnect();
    // The table side of the batch edit.
    void applyMidConnectBatch(const CVor_MidConnectBatch& batch);
    // Stirrup count of the bar of the selected row: which 0 the beam span dialog, 1 the beam
    // height table. On OK the count and spacings go into the bar as one undo step. IDOK, IDCANCEL,
    // or 0 when no bar is selected (after saying so) or no dialog is installed.
    int calSellineSteelGenshu(int which);
    // The same with the column storey dialog and the hidden-column dialog.
    int calSelectLineSteelZhuGujin();
    int calSelectLineSteelWallZhuGujin();

    // ---- spacing and start sketch of the selected lines ----
    CString isSameDistFeiOfSelLine() override;
    CString isSameDistMiOfSelLine() override;
    CString isSameDistDaOfSelLine() override;
    void setSelLineDistFei(CString text) override;
    void setSelLineDistMi(CString text) override;
    void setSelLineDistDa(CString text) override;
    CSteelRecordId isSameSteelStartOfSelLIne() override;
    void setSelLineSteelStart(CSteelRecordId id) override;
    void setSelLineStartMirrorHor() override;
    void setSelLineSteelStartVarValue(CString name, CString value) override;
    CString isSameVarStringOfSelLineSteelStart(CString name) override;

    // ---- queries ----
    CVor_Variable* getTabEditVar();
    int isCurShapeCol(int col) override;
    int isEditCurCol() override;
    void setPageToCover() override;
    // Element lines in table order with the page each starts on.
    std::vector<CVor_SetupTableLine*> getAllEleList(CArray<int, int>& pages);
    // The members the summary scope 1 counts: picked by their lines, found again as lines.
    void pickMembers(const std::vector<CVor_SetupTableLine*>& elements)
    {
        m_huizong.selectEleHuizong(elements, m_lines);
    }
    std::vector<CVor_SetupTableLine*> pickedMembers() const { return m_huizong.pickedLines(m_lines); }
    // The lines of an element: after its line up to the next element line, without trailing empty
    // lines; empty for a line that is not in the table.
    std::vector<CVor_SetupTableLine*> getEleSteelList(CVor_SetupTableLine* element);
    // Weight of the element's bars in the unit of column 9; 0 for other lines.
    double getEleSteelweight(CVor_SetupTableLine* element);
    CVor_SetupTableLine* getPrvLine(CVor_SetupTableLine* line, int sameKind, int sameStirrup);
    int getDefualtGrade(float d, CVor_SetupTableLine* line);
    // Repairs the mid-length splices of group bars from their shapes (no undo, no flags).
    void repairMidConnect();
    // Appends the lines of every bar list of the folder (".pld" files); the number of files read.
    int importFromFile(const CString& folder);

    // ---- totals ----
    // Total length (m), bar ends and bars with mid-length splices of one bar line for n members;
    // with storeCounts, refreshes the bar's automatic splice counts (otherwise it only reads).
    void singleSteelAmount(CVor_Steel* bar, int n, double& length, int& ends, int& mids, bool storeCounts = true);
    // The framed summary block, put into the table.
    void Amount(CVor_totalSteelType& opts);
    // The short totals block at the end of the table.
    void Amount() override;
    // The summary of the current page; a width above 0 wraps it into lines of at most that many
    // bytes.
    CString AmountOfCurPage(int width);
    void AmountToString(CStringArray& weights, CStringArray& connects) override;

    // ---- pages and worksheets ----
    // Repairs damaged texts, lays out the page and, on a table page, fills and paints its cells.
    void Draw(CDC* dc, CRect& client) override;
    // The cells of the current page and the selected-weight total. It only reads the lines: the
    // bars' design values, over-stock marks, splice count texts and shared remarks it shows were
    // settled when the table changed or was read (settleStoredValues).
    void fillTable(CDC* dc);
    // Repairs damaged texts and brings every bar's design values, over-stock mark, counted splice
    // texts and shared remark up to date (what the pages show of it).
    void settleStoredValues() override;
    // The same; forgetLengths: a bar that remembered no lengths before keeps none afterwards (a
    // list just read or saved is held, not measured).
    void settleValues(bool forgetLengths);
    // The bar's over-stock mark and the count of its counted splices.
    void settleOverStock(CVor_Steel& bar, double k4);
    // One worksheet row per line of the table from row 6 on, a shape picture per bar; answers one
    // more than the number of lines.
    int fillExcel(CVor_Worksheet* sheet) override;
    // The bar list's own workbook (bar list, sorted list, summary, joint summary).
    void exportExcel() override;
    // A bar copy made ready for a workbook sheet: the drawing's variable height and the page's
    // anchorage, lap and cover values.
    void prepareSheetBar(CVor_Steel& bar);
    double getSelWeight() const { return m_selWeight; }
    // The text wrapped into lines no wider than width (device units of the context's font): pieces
    // end at "}" and line breaks. Gives the line count and the widest line's width.
    static CString SplitCellText(CDC* dc, const CString& text, int width, int& lineCount, int& widest);
    // The text wrapped into the area with the largest height not above txtHigh (at least 1) at
    // which it fits; txtHigh becomes that height.
    static CString fitCellText(CDC* dc, const CString& text, int width, int height, int& txtHigh,
                               const CString& font);
    // "a\nb\n(搭c)" of the bar's spacings.
    static CString spacingCellText(const CVor_Steel& bar);
    CString unitLineLabel(const CVor_SetupTableLine& line) const;
    // Member count for a bar: the nearest element line before it, else the table's default.
    int memberCountBefore(CVor_SetupTableLine* line) const;

    // ---- state ----
    void markSaved() { m_modified = 0; }
    CVor_Undo<CVor_SetupTable>& getUndoStore() { return m_undo; }
    CVor_SetupTableLine* lineAt(int index) const;
    CVor_SetupTableLine* getSetupLine(int row);

    // ---- cell editing and find and replace (the bar list view's) ----
    // What an editor opens with on a cell; point: where the cell was hit (0.1 mm), which picks the
    // variable of columns 3 and 4 and of image lines. 0 when no editor opens (locked or missing
    // line, a column without editor, no editable variable under the point, an empty bar line's
    // picker column).
    int cellEditStart(int row, int col, CPoint point, CVor_CellEditStart& out);
    // The same on the current cell for a typed character: 0 when that character opens no editor
    // there. Columns 3 and 4 edit the marked shape variable.
    int cellCharStart(unsigned ch, CVor_CellEditStart& out);
    // Reads an edited text into the line at the row (1 and above). editVar is the variable being
    // edited (columns 3 and 4, image lines); a shape code replaces it with the first editable
    // variable of the new shape. 1 when the edit was taken: the line is no longer empty (unless a
    // shape code was not known on an empty line), an undo step was recorded and the change flags
    // set; 0 when nothing was done (messages for a wrong specification, an unassigned anchorage
    // standard and a group count out of bounds).
    int EndCellEdit(int row, int col, CString text, CVor_Variable*& editVar);
    // The defaults of a new bar line: a copy of the nearest filled bar line before it (a stirrup's
    // of a stirrup) without the parts the content options leave out, and the next number.
    void getDefualtValueFromPrvLine(CVor_SetupTableLine* line);
    // Clears the parts the content options leave out while the line is still empty.
    void clearNotIncludedContent(CVor_SetupTableLine* line);
    // The first other filled bar line whose number equals the bar's.
    CVor_SetupTableLine* getSameIDSteel(CVor_Steel* bar);
    // The next editable variable of the line's shape after the shape-variable index (marked).
    CVor_Variable* getTabEditVarOf(CVor_SetupTableLine* line);
    // A shape (start 0) or start-sketch (start 1) code: a user id, else an id text; the null id
    // when neither names a shape the libraries hold.
    CSteelRecordId shapeCodeOf(const CString& text, int start);

    // Fields of a search (0 element, 1 number, 2 specification, 3 spacing, 4 shape, 5 shape
    // variable, 6 count per member, 7 remark) and scopes (0 current page, 1 table, 2 pages).
    int isFindLine(CVor_TableBaseLine* line, CString text, unsigned field) override;
    CVor_TableBaseLine* searchNextLine(CVor_TableBaseLine* line, CString text, unsigned field, unsigned scope,
                                       int firstPage, int lastPage) override;
    std::vector<CVor_TableBaseLine*> searchAllLine(CString text, unsigned field, unsigned scope, int firstPage,
                                                   int lastPage) override;
    // All hits with their pages and rows.
    std::vector<CVor_SearchHit> searchAllHits(CString text, unsigned field, unsigned scope, int firstPage,
                                              int lastPage);
    // The result-list text of hit number k.
    CString searchEntryText(int k, const CVor_SearchHit& hit, unsigned field);
    unsigned getUNITType(int row, int col) override;
    CString getUNITString(int row, int col) override;
    // Replaces in one line; 1 when the line changed (no undo step, no flags).
    int replaceInLine(CVor_TableBaseLine* line, unsigned field, const CString& find, const CString& replace);

    // ---- member units ----
    const CStringArray& getUnitArray() const { return m_unitNames; }
    const CStringArray& getUnitlocArray() const { return m_unitLocs; }
    void getUnitArray(CStringArray& names) const { names.Append(m_unitNames); }
    void getUnitlocArray(CStringArray& locs) const { locs.Append(m_unitLocs); }
    // The names from the first equal to start through the one equal to end; 1 when both were found
    // in that order.
    int getUnitArray(const CString& start, const CString& end, CStringArray& names) const;
    // Replace the lists; the change flags are set (no undo step).
    void setUnitArray(const CStringArray& names);
    void setUnitlocArray(const CStringArray& locs);
    CString getUnitStarLoc(int unit) const;
    CString getUnitEndLoc(int unit) const;
    // Locations of the first unit of that name; "" when there is none.
    CString getUnitStarLoc(const CString& name) const;
    CString getUnitEndLoc(const CString& name) const;

    // ---- tag settings ----
    unsigned getLiaopaiType() const { return m_liaopaiType; }
    void setLiaoPaiType(unsigned mode) { m_liaopaiType = mode; }
    unsigned getLiaoPaiDirect() const { return m_liaopaiDirect; }
    void setLiaoPaiDirect(unsigned code) { m_liaopaiDirect = code; }
    int getLiaoPaiGuibing() const { return m_liaopaiGuibing; }
    void setLiaoPaiGuibing(int on) { m_liaopaiGuibing = on; }
    int getLiaoPaiEleChaifen() const { return m_liaopaiEleChaifen; }
    void setLiaoPaiEleChaifen(int on) { m_liaopaiEleChaifen = on; }

    // Members added by the bar list, in declaration order.
    CStringArray m_unitNames;
    CStringArray m_unitLocs;
    int m_defaultEleNum = 1;
    CVor_Undo<CVor_SetupTable> m_undo;
    CVor_SortRules m_rules;
    CString m_jinhuoHead[8];
    double m_selWeight = 0;
    unsigned m_liaopaiType = 1;
    unsigned m_liaopaiDirect = 6;
    int m_liaopaiGuibing = 0;
    int m_liaopaiEleChaifen = 0;
    CVor_HuizongRules m_huizong;
    // Undo snapshots: the lines are kept in their stored form (what copy restores them from),
    // pasted graphics shared as copy shares them.
    void takeUndoSnapshot(const CVor_SetupTable& table);
    std::unique_ptr<BYTE, void (*)(void*)> m_packedLines{nullptr, &std::free};
    size_t m_packedSize = 0;
    // What the next snapshot's lines are expected to pack to when no snapshot came before it
    // (the size of the file they were read from); 0 when unknown.
    size_t m_expectedPackedSize = 0;
    int m_packedCount = 0;
    std::vector<std::shared_ptr<CVor_PastedGraphicReference>> m_packedGraphics;
    // The lines of a packed undo snapshot in order, each as the bytes of its record as a file
    // stores it; null for an image line kept without its pasted graphic.
    class PackedRecords
    {
    public:
        explicit PackedRecords(const CVor_SetupTable* snapshot);
        // False past the last line.
        bool next(const BYTE*& record, size_t& size);

    private:
        const BYTE* m_at = nullptr;
        const BYTE* m_end = nullptr;
        int m_left = 0;
        const BYTE* m_last = nullptr;
        size_t m_lastSize = 0;
    };
    // Save's memory copy: while set, a store into these pieces writes each line that is stored
    // as the newest undo snapshot holds it as a reference to the snapshot's bytes.
    korvo_store::PieceFile* m_shareInto = nullptr;
    // Save's read-back: each line read is handed to the sink and not kept; the lines the sink
    // stored again are what the next store writes in place of the table's own.
    std::function<void(CVor_SetupTableLine&)> m_lineSink;
    // The bytes the read-back had left to read where its lines began.
    ULONGLONG m_sinkBytesLeft = 0;
    struct StoredLines
    {
        std::function<void(CArchive&)> write;
        DWORD count = 0;
    };
    StoredLines m_storedLines;
    // The text repair of one line (element names damaged to question marks).
    void repairLineText(CVor_SetupTableLine& line) const;
    // A load records its one undo snapshot; scratch copies that are only read and stored again
    // (open and save) turn it off.
    bool m_snapshotOnLoad = true;

private:
    void clearContent(CVor_SetupTableLine* line);
    int applyVariableText(CVor_Steel& bar, CVor_Variable* var, CString text);
    int applyCountText(CVor_Steel& bar, const CString& text);
    bool ownsVariable(CVor_SetupTableLine* line, const CVor_Variable* var);
    // The index range of the lines of a search scope.
    std::pair<int, int> scopeRange(unsigned scope, int firstPage, int lastPage);
    void initDefaults();
    // Takes every stored member of the other table (its lines and design values are moved).
    void adoptStored(CVor_SetupTable& other);
    void storeBody(CArchive& ar);
    // The first `count` lines into m_shareInto through ar, shared with the newest undo snapshot
    // where they store as it holds them.
    void storeSharedLines(CArchive& ar, size_t count);
    void loadBody(CArchive& ar);
    // Reads the lines of a packed undo snapshot into this table.
    void unpackLines(const CVor_SetupTable& snapshot);
    CVor_SetupTableLine* insertNew(CVor_SetupTableLine* line);
    // The selected bar lines of the current page (unlocked ones only when asked).
    std::vector<CVor_SetupTableLine*> selectedBars(bool unlockedOnly);
    void editDone();
    // Runs a stirrup calculator over the bar of the selected row and writes back the spacings
    // whose indexes are in `written`.
    int runStirrupCalc(int dialog, std::initializer_list<int> written);
    // One fill of the current page's cells (fillTable), a step per kind of row.
    struct PageFill;
    // The counted bars in table order with their member counts and groups.
    struct Counted;
    std::vector<Counted> countedBars(const std::vector<CVor_TableBaseLine*>& lines, bool pageStart);
    // The totals of the lines; a page start counts from the page's element (the page summary,
    // which only reads the bars).
    void accumulate(std::vector<CVor_AmoutGroup>& groups, std::vector<CVor_AmoutSteel>& steels,
                    std::vector<CVor_AmoutConnect>& connects, const std::vector<CVor_TableBaseLine*>& lines,
                    bool pageStart);
    double unitFactor(int from, int col) const;
    // Anchorage, lap and cover of the bar from the design values (k4: mm to the shape unit).
    void refreshDesignValues(CVor_Armix& bar, double k4);
    void refreshBarDesignValues(CVor_Armix& bar) override;
};

// The purchase list's clock (for the default order number); null restores the system clock.
// Answers the former one.
std::function<QDateTime()> Vor_SetPurchaseClock(std::function<QDateTime()> clock);

// A copy of the bar list for a job on another thread: lines, units, rules, prices, tag settings and
// summary scope (the picked members are the copy's own lines at the same places).
std::unique_ptr<CVor_SetupTable> Vor_CopySetupForJob(const CVor_SetupTable& list);

// The sorted list made away from the caller's thread: the job sorts its own copy of the bar list;
// finish(), on the caller's thread, refills the sorted list from the job's bars and gives the list
// the price records the job added.
class CVor_SortJob
{
public:
    explicit CVor_SortJob(const CVor_SetupTable& list);
    ~CVor_SortJob();
    CVor_SortJob(const CVor_SortJob&) = delete;
    CVor_SortJob& operator=(const CVor_SortJob&) = delete;
    // On the worker thread; touches nothing but the job.
    void run();
    // False when run() did not finish; the table is then left as it was.
    bool finish(CVor_SetupTable& list, CVor_SortTabrix* table);

private:
    std::unique_ptr<CVor_SetupTable> m_copy;
    std::unique_ptr<CVor_SortTabrix> m_result;
    int m_priceCount = 0;
};

// A cutting plan made away from the caller's thread: the job works on its own copy of the bar
// list; finish(), on the caller's thread, fills the table from the job's result and gives the list
// the price records the job added.
class CVor_DuanLiaoJob
{
public:
    CVor_DuanLiaoJob(const CVor_SetupTable& list, int grade, float dn);
    ~CVor_DuanLiaoJob();
    CVor_DuanLiaoJob(const CVor_DuanLiaoJob&) = delete;
    CVor_DuanLiaoJob& operator=(const CVor_DuanLiaoJob&) = delete;
    // On the worker thread; touches nothing but the job.
    void run();
    CVor_YouhuaDuanLiaoTable* finish(CVor_SetupTable& list, CVor_YouhuaDuanLiaoTable* table);

private:
    std::unique_ptr<CVor_SetupTable> m_copy;
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> m_result;
    int m_grade;
    float m_dn;
    int m_priceCount = 0;
};
// The optimiser binding cutting plans use (tests give an unbound one); null: the library beside
// the program.
struct CVor_OptimizerApi;
void Vor_SetCuttingOptimizer(const CVor_OptimizerApi* binding);
// Runs a job on a worker thread, waits for it and finishes it on this thread.
CVor_YouhuaDuanLiaoTable* Vor_DuanLiaoOnWorker(CVor_SetupTable& list, CVor_YouhuaDuanLiaoTable* table, int grade,
                                               float dn);

// Limits of a bar list file: those of every list file (tablebase.h).
using CVor_SetupFileLimits = CVor_TableFileLimits;
CVor_SetupFileLimits Vor_SetupFileLimits();
// Tests lower the limits; returns the former ones.
CVor_SetupFileLimits Vor_SetSetupFileLimits(const CVor_SetupFileLimits& limits);

// Reads a whole bar list file from bytes into a fresh table: null when the bytes are not one (too
// long, damaged, an unknown version). The reason goes into *error when given.
std::unique_ptr<CVor_SetupTable> Vor_ReadSetupTable(const void* data, size_t size, CString* error = nullptr);
