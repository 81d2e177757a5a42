#pragma once
// CVEXAProcessDoc: the processing list document (加工单, ".jgd"). It owns the detailed list and the
// two sheets made from it (the merged processing sheet and the bar tag sheet); the file, its copies
// and the modified state are a table document's (tabledocs.h). Its table templates are ".vptm"
// with the companion "vptm2".
#include "tabledocs.h"

class CVor_ProcessTable;
class CVor_ProcessListTable;
class CVor_LiaoPaiTable;

class CVEXAProcessDoc : public CVor_TableDocument
{
    DECLARE_DYNAMIC(CVEXAProcessDoc)
public:
    // The tables, with the default template (and its companion) when one is set.
    CVEXAProcessDoc();
    ~CVEXAProcessDoc() override;

    CVor_TableBase* listTable() const override;
    // "工程名称" and "加工单号" without leading blanks joined by '_', '_' trimmed from both ends; the
    // document title when nothing remains.
    CString proposedFileName() const override;

    // ---- the sheets ----
    // The processing sheet rebuilt from the detailed list.
    void doListSheet();
    // Rebuilds the processing sheet only when the detailed list changed since the last build.
    void refreshListSheet();
    // The tag sheet rebuilt with the list's tag layout and generation mode.
    void doLiaoPaiTable();

    // Marks the document modified (the list changed), the processing sheet out of date, and
    // repaints its views.
    void contentChanged() override;

    CVor_ProcessTable* processTable = nullptr;
    CVor_ProcessListTable* processListTable = nullptr;
    CVor_LiaoPaiTable* liaoPaiTable = nullptr;

    // The message shown for a file written by a newer version.
    static const char* const kVersionText;

protected:
    std::vector<Companion> templateCompanions() const override;

private:
    unsigned long long m_sheetSeen = ~0ull;
};

// The template folder of the processing list in the per-user data folder ("模板/加工表"), made when
// missing.
CString getProcessTemplateFolder();
