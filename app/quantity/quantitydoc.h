#pragma once
// CVEXASLDoc: the quantity list document (用量表, ".ylb"). It owns the quantity table and the three
// tables made from it (the summary by grade and diameter, the joint summary and the sorted
// specification list); the file, its copies and the modified state are a table document's
// (tabledocs.h). Its table templates are ".vstm" with the companions "vstm2" to "vstm4".
#include "tabledocs.h"

class QWidget;
class CVor_SLTable;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_SortTabrix;

class CVEXASLDoc : public CVor_TableDocument
{
    DECLARE_DYNAMIC(CVEXASLDoc)
public:
    // The tables, the default template set when one is set, and the first undo step.
    CVEXASLDoc();
    ~CVEXASLDoc() override;

    CVor_TableBase* listTable() const override;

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

    CVor_SLTable* slTable = nullptr;
    CVor_SLSumaryTable* summaryTable = nullptr;
    CVor_SLSumaryJTtable* jointTable = nullptr;
    CVor_SortTabrix* sortTable = nullptr;

    static const char* const kVersionText;
    // The parent of the progress dialog (default: the main window).
    static void setProgressParent(QWidget* parent);

protected:
    std::vector<Companion> templateCompanions() const override;
    // An opened list's sorted list counts as out of date.
    void fileOpened(const CString& path) override;

private:
    CVor_DerivedSheetKey currentSheetKey() const;
    CVor_DerivedSheetKey m_sheetKeys[SheetCount];
    int m_sheetBuilds = 0;
    bool m_jobCancelled = false;
};

// The template folder of the quantity list in the per-user data folder ("模板/算量表").
CString getQuantityTemplateFolder();
