#pragma once
// CVEXASetUpDoc: the bar list document (配料单, ".pld"). It owns the bar list and the seven tables
// derived from it (one per further tab of its window) and regenerates the derived tables; the file,
// its recovery and auto-save copies and the modified state are a table document's (tabledocs.h).
// What the bar list adds: a file opens into a fresh table, and a save keeps the optional ".bak"
// copy and the one-time copy kept before a file is first stored with pasted graphics.
//
// Files beside the document, besides a table document's:
//   "<path up to its last '.'>.bak" copy of the previous file on a user save ("autoBak")
//   "<path>.before-graphics.bak"   copy of the previous file before its first save with graphics
// Its table templates are ".vtm" with the companions "vtm2" (sorted list), "vtm3" (summary), "vtm4"
// (joint summary) and "vtm5" (purchase list).
#include "setuptemplates.h"
#include "tabledocs.h"

#include <QDateTime>

#include <functional>
#include <memory>

class BridgeDocument;
class QWidget;
class CVor_SetupTable;
class CVor_LineSelection;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_SortTabrix;
class CVor_SteelJinHuoSumaryTable;
class CVor_LiaoPaiTable;
class CVor_YouhuaDuanLiaoTable;
class CVor_TableContents;

class CVEXASetUpDoc : public CVor_TableDocument
{
    DECLARE_DYNAMIC(CVEXASetUpDoc)
public:
    CVEXASetUpDoc();
    ~CVEXASetUpDoc() override;

    CVor_TableBase* listTable() const override;
    // A command is one edit of the list, however many fields it sets.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The proposed file name of an unnamed document: the three header values without leading
    // blanks, joined with '_', with '_' trimmed from both ends.
    CString proposedFileName() const override;

    // ---- regeneration of the derived tables ----
    // The sheets of the further tabs that are built straight from the bar list.
    enum DerivedSheet
    {
        SheetSummary,
        SheetJoint,
        SheetJinHuo,
        SheetTags,
        SheetContents,
        SheetCount
    };
    // Brings the sheet up to date for its tab. It is built again only when the bar list, the
    // settings or the raw-material file changed since it was built; otherwise it is left as it is.
    // The build runs on the progress dialog's worker (runQuietly): one still running after the
    // show delay shows the dialog, and "取消" there leaves the sheet empty and the bar list as it
    // was. False when the build was cancelled or failed (the sheet is then empty).
    bool refreshSheet(DerivedSheet which);
    // Whether the last job of refreshSheet, regenerateSortList or doDuanLiaoTable was cancelled
    // in the progress dialog.
    bool jobCancelled() const { return m_jobCancelled; }
    // How many times refreshSheet built a sheet.
    int sheetBuilds() const { return m_sheetBuilds; }
    // The sheets count as out of date: the next refreshSheet builds them.
    void forgetSheets();
    // Runs on the worker before each sheet build of refreshSheet (default: nothing).
    static std::function<void()>& sheetJobStarts();
    // The do... functions build their sheet at once, and it counts as current afterwards.
    void doSortSteel();
    void doSummarySTeel();
    void doSummaryJT();
    void doJinHuo();
    void doLiaoPaiTable();
    void doTableContens();
    // Asks for grade and diameter, then builds the cutting plan from a copy of the bar list on the
    // progress dialog's worker and installs it here; clears the out-of-date flag on success. False
    // (after "转换失败，请重试。") when the job failed, false without a message when cancelled.
    bool doDuanLiaoTable();
    // The sorted list built from a copy of the bar list on the progress dialog's worker and
    // installed here; false when the job failed (the sorted list is left as it was). The caller
    // clears the out-of-date flag.
    bool regenerateSortList();

    // The purchase-list header texts in dialog 243; OK takes them, regenerates the purchase list
    // and marks the document modified. Views are refreshed in every case.
    void editTiHuoHeader();
    // Marking the document modified (not clearing it: a save) also makes the derived sheets out of
    // date.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // Moves whenever the bar list may have changed: the table's revision, and a table replaced by
    // another (opening, a recovery copy taken).
    unsigned long long changeStamp() const;
    // The document as the agent bridge sees it; lives as long as the document.
    BridgeDocument* bridgeDocument();

    // ---- line-attribute commands of the selected lines ----
    // Hooks and connections act on the left end with Ctrl, the right end with Shift, both ends
    // with both or neither (and always both without a view).
    void OnMoreGrade(UINT id);
    void OnHookStyle(UINT id);
    void OnConnectStyle(UINT id);
    void OnSteelStart(UINT id);
    void OnMirrorHor();
    void OnMirrorVer();
    void OnAutoCalLength();

    // ---- the tables (owned; the derived ones live as long as the document) ----
    CVor_SetupTable* getSetupTable() const { return setupTable; }
    // The selected lines of the bar list.
    CVor_LineSelection selection() const;
    CVor_SetupTable* setupTable = nullptr;
    CVor_SLSumaryTable* summaryTable = nullptr;
    CVor_SLSumaryJTtable* jointTable = nullptr;
    CVor_SortTabrix* sortTable = nullptr;
    CVor_SteelJinHuoSumaryTable* jinHuoTable = nullptr;
    CVor_LiaoPaiTable* liaoPaiTable = nullptr;
    CVor_YouhuaDuanLiaoTable* duanLiaoTable = nullptr;
    CVor_TableContents* contentsTable = nullptr;

    // The auto-save or recovery copy this document last wrote or picked up; empty when none.
    CString& autoSavePath = autoSaveState.path;
    int& autoSaving = autoSaveState.saving;
    // The path already stored with pasted graphics (opened or saved so); empty otherwise.
    CString graphicsFormatPath;

    // ---- seams ----
    using Clock = std::function<QDateTime()>;
    // The clock of auto-save names; null restores the system clock. Answers the former one.
    static Clock setClock(Clock clock);
    // The parent of the progress and header dialogs (default: the main window).
    static void setProgressParent(QWidget* parent);
    // The purchase-header editor: edits the eight texts, true on OK. Null restores the dialog
    // "提货单信息编辑".
    using HeaderEditor = std::function<bool(CString (&texts)[8])>;
    static HeaderEditor setHeaderEditor(HeaderEditor editor);
    // The keys held at a command (default: the keyboard's state). Null restores the default.
    using Modifiers = std::function<Qt::KeyboardModifiers()>;
    static Modifiers setModifiers(Modifiers modifiers);

    // The names of the files beside a document.
    static CString recoveryName(const CString& path);
    static CString backupName(const CString& path);
    static CString graphicsBackupName(const CString& path);

protected:
    std::vector<Companion> templateCompanions() const override;
    // Into a fresh table, which takes the old one's place.
    bool readFile(const CString& path) override;
    void fileOpened(const CString& path) override;
    // The copy kept before a file is first stored with pasted graphics.
    bool beforeWrite(const CString& path) override;
    // A file now stored with pasted graphics says so, once.
    void afterSave(const CString& path) override;
    // ".bak" of the previous file when "autoBak" is on and the list is modified.
    void beforeSaveInPlace() override;

private:
    unsigned long long m_stampBase = 0; // revisions of the bar lists this document replaced
    // The stamp of the derived sheets' keys: moves when the document is marked modified, not when it
    // takes the list's flag over.
    unsigned long long m_sheetStamp = 0;
    CVor_DerivedSheetKey currentSheetKey() const;
    void buildSheet(DerivedSheet which);
    void clearSheet(DerivedSheet which);
    CVor_DerivedSheetKey m_sheetKeys[SheetCount];
    int m_sheetBuilds = 0;
    bool m_jobCancelled = false;
    std::unique_ptr<BridgeDocument> m_bridge;
    // Takes the new bar list in place of the old one (deleted), also in the views showing it.
    void replaceSetupTable(CVor_SetupTable* fresh);
    // Runs the job on the progress dialog's worker (runQuietly); true when it finished, and
    // jobCancelled() tells whether it was cancelled.
    bool runJob(const std::function<void()>& job);
    void registerLineCommands();
    void chosenEnds(bool& left, bool& right) const;
    void mirrored();
};

// Whether a file (or anything) exists under the path.
bool fileExists(const CString& path);

class CMDIChildWnd;
// The bar list's view in a new frame of the document (a page view of its bar list).
void Vor_ShowSetUpDoc(CDocument* doc, CMDIChildWnd* frame);
