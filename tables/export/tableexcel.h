#pragma once
// The spreadsheet export of any table: a workbook of one sheet laid out as the table kind's
// template (title, three header fields, caption row, data from row 6), filled by the table's
// fillExcel, bordered, saved through the safe save, then opened.
#include "CString.h"

class CVor_TableBase;
class CVor_Worksheet;
class CVor_XlsxSheet;

// The sheet name, template file and last bordered column of a table type; false for a type
// without a template.
bool Vor_ExcelTemplateOf(unsigned tableType, CString& sheetName, CString& templateName, char& lastColumn);

// What the template workbook held: column widths, the title and header lines, the captions.
void Vor_LayOutExcelTemplate(const CVor_TableBase& table, CVor_XlsxSheet& sheet, char lastColumn);

// Writes the title block, lets the table fill its rows, borders A5 to the last column and row,
// selects and activates A6 and activates the sheet. Throws CVor_ExcelException when the sheet
// refuses a call.
void Vor_FillExcelSheet(CVor_TableBase& table, CVor_Worksheet& sheet, char lastColumn);

// The whole export to the path (asked for when empty); 1 when the workbook was written.
int Vor_ExportTableExcel(CVor_TableBase* table, const CString& path = CString());

#define VOR_EXCEL_START_FAILED "创建Excel服务失败!"
#define VOR_EXCEL_NO_TEMPLATE "这种表格没有Excel模板，不能导出到Excel。"
