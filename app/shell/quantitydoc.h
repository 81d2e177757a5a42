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
    void doSortSteel();
    void doSummarySTeel();
    void doSummaryJT();
    // The sorted list rebuilt on the progress dialog's worker; false when the job failed.
    bool regenerateSortList();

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
};

// The template folder of the quantity list in the per-user data folder ("模板/算量表").
CString getQuantityTemplateFolder();
