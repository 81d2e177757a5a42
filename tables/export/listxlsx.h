#pragma once
// The workbooks of the bar list ("钢筋配料单", "规格排序", "用量汇总", "接头汇总") and of the
// quantity list ("Schedule", "SteelSummary", "JointSummary", "SteelList"): their sheets' data rows
// over the frame of the native workbook export.
#include "CString.h"

#include <vector>

class CVor_SetupTable;
class CVor_SetupTableLine;
class CVor_SLTable;
class CVor_SLSumaryTable;
class CVor_SLSumaryJTtable;
class CVor_SortTabrix;
class CVor_TableBase;
struct CVor_XlsxSheetSpec;

// The label of a bar list's member unit line in a workbook: "A ~ C (1 ~ 4); 各单元之间钢筋不同".
CString Vor_XlsxUnitText(const CVor_SetupTable& table, const CVor_SetupTableLine& line);

// The sheets of a bar list's workbook over the bar list and its derived tables.
std::vector<CVor_XlsxSheetSpec> Vor_SetupTableXlsxSheets(CVor_SetupTable& table, CVor_SortTabrix& sorted,
                                                         CVor_SLSumaryTable& summary, CVor_SLSumaryJTtable& joints);
// The sheets of a quantity list's workbook.
std::vector<CVor_XlsxSheetSpec> Vor_SLTableXlsxSheets(CVor_SLTable& table, CVor_SLSumaryTable& summary,
                                                      CVor_SLSumaryJTtable& joints, CVor_SortTabrix& sorted);
// A sheet of a sorted list ("规格排序", "SteelList") and of a summary table.
CVor_XlsxSheetSpec Vor_SortedXlsxSheet(const CString& name, CVor_SortTabrix& sorted);
CVor_XlsxSheetSpec Vor_SummaryXlsxSheet(const CString& name, CVor_TableBase& summary);

// The bar list's workbook at the path (code page 936): with the dialog the result dialog or the
// error box; without it nothing is shown and 1 means written with every drawing. 0 for a null
// table or an empty path.
int NativeWriteSetupTable(CVor_SetupTable* table, const char* path, int dialog);
// Asks for the path and writes with the dialog; 0 when cancelled or the table is null.
int NativeExportSetupTableXlsx(CVor_SetupTable* table);
// The quantity list's workbook, the same two ways.
int NativeWriteSLTable(CVor_SLTable* table, const CString& path, int dialog);
int NativeExportSLTableXlsx(CVor_SLTable* table);
