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
    void doSortSteel();
    void doSummarySTeel();
    void doSummaryJT();
    // The sorted list rebuilt on the progress dialog's worker; false when the job failed.
    bool regenerateSortList();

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
};

// The template folder of the quantity list in the per-user data folder ("模板/算量表").
CString getQuantityTemplateFolder();
