#pragma once
// Native workbook export: the lists write themselves as xlsx workbooks through libxlsxwriter,
// without an office program. This part owns the workbook file and its name, the eight cell
// formats, the frame of every sheet (title block, column widths, caption row, frozen panes,
// filter), the drawn images and the result dialog; the lists give the sheets and their data rows.
//
//   CVor_XlsxSheetSpec s;
//   s.name = "钢筋配料单";
//   s.table = &list;
//   s.columns = 11;
//   s.rows = [&](CVor_XlsxExport& x, lxw_worksheet* ws, int columns) { ...; return lastRow; };
//   return Vor_ExportXlsx(list, {s});          // asks for the path, shows the result
//   return Vor_WriteXlsx({s}, path, false);    // the bridge: a given absolute path, no dialog
//
// The workbook reaches the target through the safe save only when everything was written, so a
// failed export leaves an existing file as it was, and a read-only target is refused.
#include "CString.h"
#include "xlsxbook.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class CVor_TableBase;

// Cell formats F1 .. F8.
enum
{
    VOR_XF_TITLE = 1,      // 16 pt bold, centred
    VOR_XF_HEADER = 2,     // header field, left
    VOR_XF_CAPTION = 3,    // column caption: bold, centred, wrapped, thin borders, light blue
    VOR_XF_BODY = 4,       // centred, wrapped, thin borders
    VOR_XF_AFTERIMAGE = 5, // as the body without the left border (the cell after a drawing)
    VOR_XF_IMAGE = 6,      // drawing cell: each border set on its own
    VOR_XF_LEFT = 7,       // body aligned left
    VOR_XF_GROUP = 8       // group line: bold, left, light grey-blue
};

// Texts of the export.
#define VOR_XLSX_FAILED_TEXT "XLSX 导出失败，请检查输出路径和文件权限。\n"
#define VOR_XLSX_DRAWING_FAILED "大样图生成失败"

// One workbook being written (the export context). Destroying it closes a workbook still open
// and removes its temporary files.
class CVor_XlsxExport
{
public:
    // The workbook goes to `file`; the library's temporary files to a folder of its own.
    explicit CVor_XlsxExport(const CString& file);
    ~CVor_XlsxExport();

    bool isOpen() const { return m_book && m_book->IsOpen(); }
    // False when the library's temporary folder or the workbook could not be made.
    bool started() const { return isOpen() && !m_broken; }
    lxw_format* format(int f) const { return f >= 1 && f <= 8 ? m_formats[f] : nullptr; }
    // Notes a refused call; answers whether the call succeeded.
    bool check(int libraryError);
    void setFailed() { m_failed = true; }
    bool failed() const { return m_failed; }
    int failedDrawings() const { return m_failedDrawings; }
    void addFailedDrawing() { ++m_failedDrawings; }

    // The sheet frame: adds the sheet, sets printing, panes, column widths, row heights, the
    // title block and the caption row. `columns` is C (0: the table's), `drawingColumn` D (-1:
    // none), `captionHeight` in pixels, `firstColumnWidth` the pixel width of column 1 (0: from the
    // template). Answers the sheet (null when refused: the failure is noted) and the column count.
    lxw_worksheet* addSheet(const CString& name, const CVor_TableBase& table, int columns, int drawingColumn,
                            bool landscape, int captionHeight, int firstColumnWidth, int* columnCount);
    // The filter over the caption row and the data rows, when there are data rows (last >= 5).
    void finishSheet(lxw_worksheet* sheet, int lastRow, int columns);

    // A text through the cell-text rule; an empty text as a formatted blank.
    void writeText(lxw_worksheet* sheet, int row, int col, const CString& text, int f);
    // A text over columns a to b of a row: merged when a < b.
    void writeMerged(lxw_worksheet* sheet, int row, int a, int b, const CString& text, int f);
    void setRowPixels(lxw_worksheet* sheet, int row, int pixels);

    // A drawn image, made at three times its cell size, shown at a third with offsets of 3 and 4
    // pixels, moving with its cell but keeping its size. Equal images are stored once. A failure
    // is counted as a failed drawing and answered false.
    bool insertImage(lxw_worksheet* sheet, int row, int col, const QImage& image, const char* description);

    // Writes the file (closing the workbook); true when written and nothing was refused.
    bool close();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<CVor_XlsxWorkbook> m_book;
    lxw_format* m_formats[9] = {};
    bool m_failed = false;
    bool m_broken = false; // the workbook or a format could not be made: no sheet is written
    int m_failedDrawings = 0;
    QHash<QByteArray, QByteArray> m_png; // pixels' digest -> PNG bytes
    std::vector<QByteArray> m_kept;      // image bytes until the workbook is closed
};

// PNG bytes of an image: 8-bit RGB, unfiltered rows deflated for speed, no resolution
// (shown at 96 dpi); empty when the image is null.
QByteArray Vor_EncodePng(const QImage& image);

// The cell-text rule: "\r\n" and a lone "\r" become "\n", table-font grade codes their
// spreadsheet form.
CString Vor_XlsxCellText(const CString& text);

// One sheet of a workbook.
struct CVor_XlsxSheetSpec
{
    CString name;
    const CVor_TableBase* table = nullptr;
    int columns = 0;
    int drawingColumn = -1;
    bool landscape = false;
    int captionHeight = 30;
    int firstColumnWidth = 0;
    // Writes the data rows from row 5 on; answers the last row written (4 when none).
    std::function<int(CVor_XlsxExport& x, lxw_worksheet* sheet, int columns)> rows;
};

// The chosen path with ".xlsx" appended when it is shorter than 5 characters or ends otherwise.
CString Vor_XlsxPath(const CString& chosen);

// Writes the sheets to the path. With the dialog: the result dialog (or the error box), answer 1
// when written. Without (the bridge): a path that is not absolute or does not end in ".xlsx" is
// refused, nothing is shown, and the answer is 1 only when nothing failed, drawings included.
int Vor_WriteXlsx(const std::vector<CVor_XlsxSheetSpec>& sheets, const CString& path, bool dialog);
// Asks for the path (default name from the table's header fields and the time) and writes with
// the dialog; 0 when the user cancels.
int Vor_ExportXlsx(const CVor_TableBase& table, const std::vector<CVor_XlsxSheetSpec>& sheets);

// The result dialog: answers whether the user chose to open the file.
bool Vor_ShowXlsxExportResult(const CString& path, int failedDrawings);

// The program's title, the caption of the export's dialogs.
#define VOR_PROGRAM_TITLE "柯沃算料表"
