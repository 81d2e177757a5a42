#pragma once
// CVEXASLDoc: the quantity list document (用量表, ".ylb"). It owns the quantity table and the three
// tables made from it (the summary by grade and diameter, the joint summary and the sorted
// specification list), opens a file into the quantity table only when the whole file reads, saves
// through the table's safe save, auto-saves by the user's settings with the recovery copy
// "<path>$$$", and keeps table templates (".vstm" with its companions "vstm2" to "vstm4").
#include "afxdoc.h"
#include "tabledocs.h"

#include <functional>

class CArchive;
class QWidget;
class CVor_SLTable;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_SortTabrix;

class CVEXASLDoc : public CDocument
{
    DECLARE_DYNAMIC(CVEXASLDoc)
public:
    // The tables, the default template set when one is set, and the first undo step.
    CVEXASLDoc();
    ~CVEXASLDoc() override;
    CVEXASLDoc(const CVEXASLDoc&) = delete;
    CVEXASLDoc& operator=(const CVEXASLDoc&) = delete;

    void Serialize(CArchive& ar) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Modified exactly when the list is (see CVEXASetUpDoc).
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;

    // As the processing list: a file is read whole or refused (version message for a newer one),
    // and a readable recovery copy is offered.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    // Save (Ctrl+S): an unnamed list asks for a path proposing the document title and takes it only
    // when the save succeeded.
    void OnFileSave();
    void autoSave();

    // "钢筋规格" bar: grade, diameter, kind and scaled bar of the selected lines.
    void OnLineAttribute(UINT id);

    // ---- templates ----
    void OnSaveTemplate();
    void OnLoadTemplate();
    void OnDefaultTemplate();
    void OnCancelDefaultTemplate();
    void saveTemplateSet(const CString& path);
    void loadTemplateSet(const CString& path);

    // ---- the derived tables ----
    // The do... functions build their sheet at once; the summaries count as current afterwards.
    void doSortSteel();
    void doSummarySTeel();
    void doSummaryJT();
    // The summaries of the tabs, built again only when the list (its revision), the settings or
    // the raw-material file changed since they were built.
    enum DerivedSheet
    {
        SheetSummary,
        SheetJoint,
        SheetCount
    };
    void refreshSheet(DerivedSheet which);
    // How many times a summary was built.
    int sheetBuilds() const { return m_sheetBuilds; }
    // The sorted list rebuilt on the progress dialog's worker: a job still running after the show
    // delay shows the dialog, and "取消" there leaves the sorted list empty. False when the job
    // failed or was cancelled.
    bool regenerateSortList();
    // Whether the last regenerateSortList was cancelled in the progress dialog.
    bool jobCancelled() const { return m_jobCancelled; }
    // Runs on the worker before each sorted-list build (default: nothing).
    static std::function<void()>& sortJobStarts();

    // Marks the document modified (the list changed) and repaints its views.
    void contentChanged();
    void UpdateAllViews();

    CVor_SLTable* slTable = nullptr;
    CVor_SLSumaryTable* summaryTable = nullptr;
    CVor_SLSumaryJTtable* jointTable = nullptr;
    CVor_SortTabrix* sortTable = nullptr;

    CVor_AutoSaveState autoSaveState;

    static const char* const kVersionText;
    // The parent of the progress dialog (default: the main window).
    static void setProgressParent(QWidget* parent);

private:
    void registerCommands();

    // What a summary was built from.
    struct SheetKey
    {
        bool built = false;
        const CVor_SLTable* list = nullptr;
        unsigned long long revision = 0;
        unsigned long long listChanges = 0;
        unsigned long long settings = 0;
        long long rawTime = 0;
        long long rawSize = -1;
        bool operator==(const SheetKey& o) const
        {
            return built == o.built && list == o.list && revision == o.revision && listChanges == o.listChanges &&
                   settings == o.settings && rawTime == o.rawTime && rawSize == o.rawSize;
        }
    };
    SheetKey currentSheetKey() const;
    SheetKey m_sheetKeys[SheetCount];
    int m_sheetBuilds = 0;
    bool m_jobCancelled = false;
};

// The template folder of the quantity list in the per-user data folder ("模板/算量表").
CString getQuantityTemplateFolder();
