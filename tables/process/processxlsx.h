#pragma once
// The processing list's own workbook: "Detail" (the detailed list) and "Summary" (the processing
// sheet built from it).
#include "processtable.h"

#include <vector>

struct CVor_XlsxSheetSpec;

// The two sheets over the list and a sheet already built from it (both must outlive the writing).
std::vector<CVor_XlsxSheetSpec> Vor_ProcessTableXlsxSheets(CVor_ProcessTable& table, CVor_ProcessListTable& sheet);
// Writes the workbook to the path; with the dialog as the export does, without it as the bridge
// does (1 only when nothing failed, drawings included). 0 for a null table or an empty path.
int NativeWriteProcessTable(CVor_ProcessTable* table, const CString& path, int dialog);
// Asks for the path and writes the workbook with the result dialog; 0 when cancelled or null.
int NativeExportProcessTableXlsx(CVor_ProcessTable* table);
