#pragma once
// CVEXASetUpDoc: the bar list document (配料单, ".pld"). It owns the bar list and the seven tables
// derived from it (one per further tab of its window), opens a file into a fresh table, offers an
// auto-save recovery copy, saves with the optional ".bak" copy and the one-time copy kept before a
// file is first stored with pasted graphics, auto-saves, and regenerates the derived tables.
//
// Files beside the document:
//   "<path>$$$"                    recovery copy written by auto-save ("autoSaveType" not 0)
//   autosave/<time>自动保存.$pld     auto-save of an unnamed document, in the per-user data folder;
//                                  the name is made exclusively and kept until a normal save
//   "<path up to its last '.'>.bak" copy of the previous file on a user save ("autoBak")
//   "<path>.before-graphics.bak"   copy of the previous file before its first save with graphics
//
// A recovery copy is never applied silently: opening asks whether to take it (naming both times).
// Closing a document without saving deletes the recovery copy or unnamed auto-save it wrote.
#include "afxdoc.h"
#include "tabledocs.h"

#include <QDateTime>

#include <functional>
#include <memory>

class BridgeDocument;
class CArchive;
class QWidget;
class CVor_SetupTable;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_SortTabrix;
class CVor_SteelJinHuoSumaryTable;
class CVor_LiaoPaiTable;
class CVor_YouhuaDuanLiaoTable;
class CVor_TableContents;

class CVEXASetUpDoc : public CDocument
{
    DECLARE_DYNAMIC(CVEXASetUpDoc)
public:
    CVEXASetUpDoc();
    ~CVEXASetUpDoc() override;
    CVEXASetUpDoc(const CVEXASetUpDoc&) = delete;
    CVEXASetUpDoc& operator=(const CVEXASetUpDoc&) = delete;

    // The archive goes to the bar list; any integer it throws becomes a bad-schema archive error.
    void Serialize(CArchive& ar) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Opens into a fresh table; on failure says so and keeps table, title and modified flag. A
    // readable recovery copy beside the file is offered (Yes takes it, modified; No keeps it on disk
    // until the next normal save); an unreadable one is reported and kept.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Writes the bar list through the safe save (see the file list above for the backups).
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Deletes the recovery copy or unnamed auto-save this document wrote, then closes.
    void OnCloseDocument() override;
    // Save (Ctrl+S): ".bak" of the previous file when "autoBak" is on and the list is modified; an
    // unnamed document asks for a path with a proposed name made of the first three header fields.
    void OnFileSave();
    // The proposed file name of an unnamed document: the three header values without leading
    // blanks, joined with '_', with '_' trimmed from both ends.
    CString proposedFileName() const;
    // Timed save of a modified document: in place ("autoSaveType" 0), to the recovery copy, or for
    // an unnamed document to its file in the auto-save folder. The document stays modified unless
    // it was saved in place.
    void autoSave();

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
    // Repaints every view of the document.
    void UpdateAllViews();
    // The document is modified exactly when its bar list is: the flag lives in the table, where
    // every edit's commit sets it. Setting it here marks (or clears) the table's.
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    // Moves whenever the bar list may have changed: the table's revision, and a table replaced by
    // another (opening, a recovery copy taken).
    unsigned long long changeStamp() const;
    // The document as the agent bridge sees it; lives as long as the document.
    BridgeDocument* bridgeDocument();

    // ---- line-attribute commands of the selected lines ----
    // Hooks and connections act on the left end with Ctrl, the right end with Shift, both ends
    // with both or neither (and always both without a view).
    void OnLineAttribute(UINT id);
    void OnMoreGrade(UINT id);
    void OnHookStyle(UINT id);
    void OnConnectStyle(UINT id);
    void OnSteelStart(UINT id);
    void OnMirrorHor();
    void OnMirrorVer();
    void OnAutoCalLength();

    // ---- templates ----
    void OnSaveTemplate();
    void OnLoadTemplate();
    void OnDefaultTemplate();
    void OnCancelDefaultTemplate();
    // Stores the templates of the bar list and its companions ("vtm2".."vtm5") under the path.
    void saveTemplateSet(const CString& path);
    // Loads such a set; a missing companion leaves its table as it was.
    void loadTemplateSet(const CString& path);

    // ---- the tables (owned; the derived ones live as long as the document) ----
    CVor_SetupTable* getSetupTable() const { return setupTable; }
    CVor_SetupTable* setupTable = nullptr;
    CVor_SLSumaryTable* summaryTable = nullptr;
    CVor_SLSumaryJTtable* jointTable = nullptr;
    CVor_SortTabrix* sortTable = nullptr;
    CVor_SteelJinHuoSumaryTable* jinHuoTable = nullptr;
    CVor_LiaoPaiTable* liaoPaiTable = nullptr;
    CVor_YouhuaDuanLiaoTable* duanLiaoTable = nullptr;
    CVor_TableContents* contentsTable = nullptr;

    // The auto-save or recovery copy this document last wrote or picked up; empty when none.
    CVor_AutoSaveState autoSaveState;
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

private:
    unsigned long long m_stampBase = 0; // revisions of the bar lists this document replaced
    // What a sheet was built from: the list, the document's stamp and the list's count of changes,
    // the settings' revision and the raw-material file's time and size.
    // Moves when the document is marked modified, not when it takes the list's flag over.
    unsigned long long m_sheetStamp = 0;
    struct SheetKey
    {
        bool built = false;
        const CVor_SetupTable* list = nullptr;
        unsigned long long stamp = 0;
        unsigned long long listChanges = 0;
        unsigned long long settings = 0;
        long long rawTime = 0;
        long long rawSize = -1;
        bool operator==(const SheetKey& o) const
        {
            return built == o.built && list == o.list && stamp == o.stamp && listChanges == o.listChanges &&
                   settings == o.settings &&
                   rawTime == o.rawTime && rawSize == o.rawSize;
        }
    };
    SheetKey currentSheetKey() const;
    void buildSheet(DerivedSheet which);
    void clearSheet(DerivedSheet which);
    SheetKey m_sheetKeys[SheetCount];
    int m_sheetBuilds = 0;
    bool m_jobCancelled = false;
    std::unique_ptr<BridgeDocument> m_bridge;
    // Takes the new bar list in place of the old one (deleted), also in the views showing it.
    void replaceSetupTable(CVor_SetupTable* fresh);
    void registerLineCommands();
    void registerTemplateCommands();
    void chosenEnds(bool& left, bool& right) const;
    void afterTableEdit();
    void mirrored();
    void loadCompanionTemplates(const CString& mainTemplate);
    bool offerRecovery(const CString& path);
};

// Whether a file (or anything) exists under the path.
bool fileExists(const CString& path);

// Template folders of the bar list in the per-user data folder, made when missing: "模板" for table
// template sets, "封面模板/配料单" for cover templates.
CString getSetupTemplateFolder();
CString getCoverTemplateFolder();

class CMDIChildWnd;
// The bar list's view in a new frame of the document (a page view of its bar list).
void Vor_ShowSetUpDoc(CDocument* doc, CMDIChildWnd* frame);
