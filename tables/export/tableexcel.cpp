/*
 * Exports one table to a workbook of one sheet. Vor_ExportTableExcel looks up the table type,
 * settles the path, and opens the book on a temporary folder. Vor_LayOutExcelTemplate then sets
 * widths, title style, labels and captions, and Vor_FillExcelSheet adds the values and lets the
 * table write its rows. The layout must come first, because the filling writes over its label
 * cells. Closing the book delivers the file, and only then is it opened for the user.
 */
#include "tableexcel.h"

#include "codec.h"
#include "exportcommon.h"
#include "prompts.h"
#include "tablebase.h"
#include "xlsxbook.h"
#include "xlsxexport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

bool Vor_ExcelTemplateOf(unsigned type, CString& sheetName, CString& templateName, char& lastColumn)
{
    struct Row
    {
        unsigned type;
        const char* sheet;
        const char* file;
        char last;
    };
    // The processing sheet's worksheet leaves out its total length and weight columns: eight
    // columns, bordered to H.
    static const Row rows[] = {
        {VOR_TABLE_SETUP, "配料单", "pld.xlt", 'K'},
        {VOR_TABLE_PROCESS_DETAIL, "加工明细单", "jgd.xlt", 'I'},
        {VOR_TABLE_SL_DETAIL, "钢筋用量明细表", "ylb.xlt", 'J'},
        {VOR_TABLE_PROCESS_LIST, "加工汇总单", "jgd.xlt", 'H'},
        {VOR_TABLE_SL_SUMMARY, "钢筋用量汇总表", "ylb.xlt", 'F'},
        {VOR_TABLE_JT_SUMMARY, "钢筋接头汇总表", "ylb.xlt", 'F'},
    };
    // A type outside the list clears the outputs, so no value of an earlier call stays behind.
    for (const Row& r : rows)
        if (r.type == type) {
            sheetName = r.sheet;
            templateName = r.file;
            lastColumn = r.last;
            return true;
        }
    sheetName.Empty();
    templateName.Empty();
    lastColumn = 0;
    return false;
}

void Vor_LayOutExcelTemplate(const CVor_TableBase& table, CVor_XlsxSheet& sheet, char lastColumn)
{
    // The letter gives the count: 'K' makes 11 columns.
    const int columns = lastColumn - 'A' + 1;
    // The table column shown in each worksheet column.
    static const int kProcessSheet[8] = {0, 1, 2, 3, 4, 7, 8, 9};
    const bool processSheet = const_cast<CVor_TableBase&>(table).getTableType() == VOR_TABLE_PROCESS_LIST;
    // Turns a worksheet column, counted from 1, into a table column, counted from 0. On the
    // processing sheet column 6 shows table column 7, as 5 and 6 are left out; elsewhere it shows
    // table column 5.
    auto source = [&](int c) { return processSheet && c >= 1 && c <= 8 ? kProcessSheet[c - 1] : c - 1; };
    sheet.SetFitToWidth(true);
    for (int c = 1; c <= columns; ++c) {
        // Widths are scaled by 0.82 and kept within 6 to 40: 20 gives 16.4, 5 gives 6 and 60 gives
        // 40. A missing or zero width gives 11.
        const int width = source(c) < int(table.m_widths.GetSize()) ? table.m_widths[source(c)] : 0;
        sheet.SetColumnPixels(c, Vor_XlsxColumnPixels(width > 0 ? std::clamp(width * 0.82, 6.0, 40.0) : 11));
    }
    CVor_XlsxStyle title;
    title.size = 16;
    title.bold = true;
    title.hAlign = CVor_XlsxStyle::AlignCenter;
    title.vCenter = true;
    sheet.SetStyle(1, 1, title);
    sheet.Merge(CVor_CellArea{1, 1, 1, columns});
    sheet.SetRowPixels(1, 30);
    const CVor_Variable* fields[3] = {&table.m_varHead1, &table.m_varHead2, &table.m_varHead3};
    for (int i = 0; i < 3; ++i)
        sheet.PutValue(2 + i, 1, fields[i]->m_text + "：");
    CVor_XlsxStyle caption;
    caption.bold = true;
    caption.hAlign = CVor_XlsxStyle::AlignCenter;
    caption.vCenter = true;
    caption.wrap = true;
    // The mapping only rises, so the first column without a caption ends the loop.
    for (int c = 1; c <= columns && source(c) < int(table.m_captions.GetSize()); ++c) {
        sheet.PutValue(5, c, table.m_captions[source(c)]);
        sheet.SetStyle(5, c, caption);
    }
    sheet.SetRowPixels(5, 36);
}

void Vor_FillExcelSheet(CVor_TableBase& table, CVor_Worksheet& sheet, char lastColumn)
{
    CVor_ExcelRange cells = sheet.Cells();
    cells.PutItem(1, 1, table.m_varTitle.m_formula);
    const CVor_Variable* fields[3] = {&table.m_varHead1, &table.m_varHead2, &table.m_varHead3};
    for (int i = 0; i < 3; ++i)
        if (i > 0 || !fields[i]->m_formula.IsEmpty())
            cells.PutItem(2 + i, 1, fields[i]->m_text + "：" + fields[i]->m_formula);
    // The count returned is that of the data rows, which start at row 6. With 20 rows and 'K' the
    // border runs from A5 to K25; with none it covers the caption row alone.
    const int n = table.fillExcel(&sheet);
    CString end;
    end.Format("%c%d", lastColumn, n + 5);
    sheet.Range("A5", end).GetBorders().SetLineStyle(1);
    CVor_ExcelRange a6 = sheet.Range("A6", "A6");
    a6.Select();
    a6.Activate();
    sheet.Activate();
}

int Vor_ExportTableExcel(CVor_TableBase* table, const CString& chosen)
{
    if (!table)
        return 0;
    CString sheetName, templateName;
    char last = 0;
    // Checked before the path is asked for, so a table without a template doesn't lead the user
    // through a file dialog first.
    if (!Vor_ExcelTemplateOf(table->getTableType(), sheetName, templateName, last)) {
        AfxMessageBox(VOR_EXCEL_NO_TEMPLATE, MB_OK | MB_ICONWARNING);
        return 0;
    }
    CString path = chosen;
    if (path.IsEmpty()) {
        path = Vor_SaveFileDialog("Excel Workbook (*.xlsx)|*.xlsx||", "xlsx",
                                  Vor_XlsxDefaultName(*table, QDateTime::currentDateTime()));
        if (path.IsEmpty())
            return 0;
    }
    // Settled before the failure message is built, so messages name the path really written.
    path = Vor_XlsxPath(path);

    // The spreadsheet's working folder; without it nothing can be started.
    QTemporaryDir work;
    if (!work.isValid()) {
        AfxMessageBox(VOR_EXCEL_START_FAILED, MB_OK);
        return 0;
    }
    auto failed = [&]() {
        Vor_MessageBox(VOR_XLSX_FAILED_TEXT + path, VOR_PROGRAM_TITLE, MB_OK | MB_ICONERROR);
        return 0;
    };
    bool written = false;
    {
        // The workbook reaches the target through the safe save when it is closed.
        CVor_XlsxWorkbook book(path, work.path());
        if (!book.IsOpen()) {
            AfxMessageBox(VOR_EXCEL_START_FAILED, MB_OK);
            return 0;
        }
        CVor_XlsxSheet* sheet = book.AddSheet(sheetName);
        if (!sheet)
            return failed();
        Vor_LayOutExcelTemplate(*table, *sheet, last);
        try {
            Vor_FillExcelSheet(*table, *sheet, last);
        } catch (const CVor_ExcelException& e) {
            // The mark must precede Close, or a half-filled sheet would be delivered to the
            // target.
            book.SetFailed();
            book.Close();
            AfxMessageBox(e.m_text, MB_OK | MB_ICONERROR);
            return 0;
        }
        // Close tells whether the file was delivered, so its result and not the filling decides
        // success.
        written = book.Close();
    }
    if (!written)
        return failed();
    // A file that can't be opened is still an export that worked: the user gets a warning and the
    // result stays 1.
    if (!Vor_OpenExportedFile(path))
        Vor_MessageBox("无法使用系统默认程序打开该文件，但文件已成功保存。\n" + path, VOR_PROGRAM_TITLE,
                       MB_OK | MB_ICONWARNING);
    return 1;
}

void CVor_TableBase::exportExcel()
{
    // The result can be dropped, since the failures have already been shown to the user there.
    Vor_ExportTableExcel(this);
}
