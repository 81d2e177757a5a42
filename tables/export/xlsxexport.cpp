/*
 * Builds workbooks from a list of sheet specs, with the library behind them called directly for
 * cells, merges and drawings. Vor_WriteXlsx makes one CVor_XlsxExport, and for each spec calls
 * addSheet for the head rows, the spec's own function for the data rows and finishSheet for the
 * filter, then closes. Errors of library calls gather in m_failed and are settled in close, which
 * gives up the whole file. Drawings that fail are only counted, and the workbook is still written.
 * Rows and columns count from 0 here: captions are in row 4 and data starts in row 5.
 */
#include "xlsxexport.h"

#include "codec.h"
#include "exportcommon.h"
#include "prompts.h"
#include "steelgrade.h"
#include "tablebase.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// A code outside 0 to 5 gives null, and addSheet then adds no unit line to the caption; it passes
// -1 for a column without a unit.
const char* unitText(int code)
{
    static const char* const texts[] = {"mm", "cm", "m", "g", "kg", "t"};
    return code >= 0 && code <= 5 ? texts[code] : nullptr;
}

} // namespace

namespace {
// PNG stores its numbers with the highest byte first, whatever the machine's own order.
void putBe32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void putChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    putBe32(out, quint32(data.size()));
    // The checksum covers the type and the data but not the length before them, so the start is
    // noted after the length is written.
    const int at = out.size();
    out.append(type, 4).append(data);
    putBe32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + at), uInt(out.size() - at))));
}
} // namespace

// Builds the PNG in memory: signature, header, one block of deflated rows and the end chunk. An
// empty result means the image was null or couldn't be compressed.
QByteArray Vor_EncodePng(const QImage& image)
{
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return QByteArray();
    const int w = rgb.width(), h = rgb.height();
    QByteArray raw;
    raw.reserve(h * (3 * w + 1));
    for (int y = 0; y < h; ++y) {
        raw.append('\0'); // no filter: line drawings on white deflate well as they are
        // Only 3 * w bytes of a row are taken, as QImage pads its rows to a multiple of four
        // bytes. With the filter byte, an image of 100 x 50 gives 50 * 301 = 15050 bytes.
        raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * w);
    }
    // n goes in as the room available and comes out as the size used, so the array is cut to it
    // afterwards.
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray idat(int(n), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(idat.data()), &n, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return QByteArray();
    idat.truncate(int(n));
    QByteArray ihdr;
    putBe32(ihdr, quint32(w));
    putBe32(ihdr, quint32(h));
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", QByteArray());
    return png;
}

CString Vor_XlsxCellText(const CString& text)
{
    CString s = text;
    // The pair must go first; replacing single returns before it would turn one line break into
    // two.
    s.Replace("\r\n", "\n");
    s.Replace('\r', '\n');
    Steel_ReplaceTableStringToExcelString(s);
    return s;
}

// --- the context --------------------------------------------------------------------------------

CVor_XlsxExport::CVor_XlsxExport(const CString& file)
{
    m_tmp = std::make_unique<QTemporaryDir>();
    if (!m_tmp->isValid()) {
        m_failed = m_broken = true;
        return;
    }
    m_book = std::make_unique<CVor_XlsxWorkbook>(file, m_tmp->path());
    if (!m_book->IsOpen()) {
        m_failed = m_broken = true;
        return;
    }
    const CString font = "Microsoft YaHei";
    auto style = [&](double size, bool bold, int align, bool wrap, int borders, int fill) {
        CVor_XlsxStyle s;
        s.font = font;
        s.size = size;
        s.bold = bold;
        s.hAlign = align;
        s.vCenter = true;
        s.wrap = wrap;
        s.borders = borders;
        s.fill = fill;
        return s;
    };
    const int all = CVor_XlsxStyle::BorderAll;
    // The position in the array is the format number that the VOR_XF_ names stand for, so the
    // order must not change. Entry 0 only fills the place, and the loop below starts at 1.
    const CVor_XlsxStyle styles[9] = {
        {},
        style(16, true, CVor_XlsxStyle::AlignCenter, false, 0, -1),
        style(10, false, CVor_XlsxStyle::AlignLeft, false, 0, -1),
        style(10, true, CVor_XlsxStyle::AlignCenter, true, all, 0xD9EAF7),
        style(10, false, CVor_XlsxStyle::AlignCenter, true, all, -1),
        style(10, false, CVor_XlsxStyle::AlignCenter, true, all & ~CVor_XlsxStyle::BorderLeft, -1),
        style(10, false, CVor_XlsxStyle::AlignCenter, true, all, -1),
        style(10, false, CVor_XlsxStyle::AlignLeft, true, all, -1),
        style(10, true, CVor_XlsxStyle::AlignLeft, true, all, 0xEEF4F8),
    };
    for (int f = 1; f <= 8; ++f) {
        // F6 sets each border on its own and so is a format of its own even where F4 looks alike.
        if (f == VOR_XF_IMAGE) {
            lxw_format* x = workbook_add_format(m_book->Handle());
            if (x) {
                format_set_font_name(x, "Microsoft YaHei");
                format_set_font_size(x, 10);
                format_set_align(x, LXW_ALIGN_CENTER);
                format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
                format_set_text_wrap(x);
                format_set_top(x, LXW_BORDER_THIN);
                format_set_bottom(x, LXW_BORDER_THIN);
                format_set_left(x, LXW_BORDER_THIN);
                format_set_right(x, LXW_BORDER_THIN);
            }
            m_formats[f] = x;
        } else {
            m_formats[f] = m_book->Format(styles[f]);
        }
        if (!m_formats[f])
            m_failed = m_broken = true;
    }
}

CVor_XlsxExport::~CVor_XlsxExport()
{
    // Never closed: nothing is written.
    if (isOpen()) {
        // Close still has to run to end the workbook, and the mark before it keeps an abandoned
        // export from reaching the target.
        m_book->SetFailed();
        m_book->Close();
    }
}

// Notes an error and lets the work go on. A later success doesn't clear the mark, so callers
// needn't look at the result: close sees it.
bool CVor_XlsxExport::check(int e)
{
    if (e != LXW_NO_ERROR)
        m_failed = true;
    return e == LXW_NO_ERROR;
}

lxw_worksheet* CVor_XlsxExport::addSheet(const CString& name, const CVor_TableBase& table, int columns,
                                         int drawingColumn, bool landscape, int captionHeight, int firstColumnWidth,
                                         int* columnCount)
{
    // The count comes from the caller, else from the table, else from its captions, and is at
    // least 1. It is handed back before anything can fail, so the caller has it even with a null
    // sheet.
    int c = columns > 0 ? columns : table.getColumnNum();
    if (c <= 0)
        c = int(table.m_captions.GetSize());
    c = std::max(c, 1);
    if (columnCount)
        *columnCount = c;
    if (!isOpen() || m_broken) {
        m_failed = true;
        return nullptr;
    }
    lxw_worksheet* ws = m_book->AddLibrarySheet(name);
    if (!ws) {
        m_failed = true;
        return nullptr;
    }
    if (landscape)
        worksheet_set_landscape(ws);
    // One page wide and as many pages tall as the rows need; the next call keeps the five head
    // rows in view while scrolling.
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_freeze_panes(ws, 5, 0);

    lxw_format* body = format(VOR_XF_BODY);
    for (int col = 0; col < c; ++col) {
        // firstColumnWidth applies to column index 1, the second one of the sheet, and is given in
        // pixels. It takes the place of the table's own width.
        if (col == 1 && firstColumnWidth > 0) {
            check(worksheet_set_column_pixels(ws, lxw_col_t(col), lxw_col_t(col), uint32_t(firstColumnWidth), body));
            continue;
        }
        double width = 11;
        if (col < int(table.m_widths.GetSize()) && table.m_widths[col] > 0)
            width = std::clamp(table.m_widths[col] * 0.82, 6.0, 40.0);
        check(worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width, body));
    }
    // Comes after the loop because it replaces the width set there for the drawing column.
    if (drawingColumn >= 0 && drawingColumn < c)
        check(worksheet_set_column_pixels(ws, lxw_col_t(drawingColumn), lxw_col_t(drawingColumn), 190, body));

    setRowPixels(ws, 0, 30);
    for (int r = 1; r <= 3; ++r)
        setRowPixels(ws, r, 21);
    setRowPixels(ws, 4, captionHeight);

    writeMerged(ws, 0, 0, c - 1, table.m_varTitle.m_formula, VOR_XF_TITLE);
    const CVor_Variable* fields[3] = {&table.m_varHead1, &table.m_varHead2, &table.m_varHead3};
    for (int i = 0; i < 3; ++i) {
        const CString& label = fields[i]->m_text;
        const CString& value = fields[i]->m_formula;
        // With both parts the line reads "label: value"; with one part it is that part alone,
        // without a colon, and with neither it is empty.
        CString text = !label.IsEmpty() && !value.IsEmpty() ? label + ": " + value : label.IsEmpty() ? value : label;
        writeMerged(ws, 1 + i, 0, c - 1, text, VOR_XF_HEADER);
    }
    for (int col = 0; col < c; ++col) {
        CString caption = col < int(table.m_captions.GetSize()) ? table.m_captions[col] : CString();
        const int unit = col < int(table.m_units.GetSize()) ? table.m_units[col] : -1;
        if (const char* u = unitText(unit))
            caption += CString("\n(") + u + ")";
        writeText(ws, 4, col, caption, VOR_XF_CAPTION);
    }
    return ws;
}

// lastRow counts from 0, so 4 means that only the captions were written, and no filter is set.
// Otherwise it spans the captions to the last row.
void CVor_XlsxExport::finishSheet(lxw_worksheet* sheet, int lastRow, int columns)
{
    if (sheet && lastRow >= 5)
        check(worksheet_autofilter(sheet, 4, 0, lxw_row_t(lastRow), lxw_col_t(std::max(columns, 1) - 1)));
}

void CVor_XlsxExport::writeText(lxw_worksheet* sheet, int row, int col, const CString& text, int f)
{
    if (!sheet)
        return;
    const CString cell = Vor_XlsxCellText(text);
    if (cell.IsEmpty()) {
        // An empty cell is still written as a blank with its format, so that its borders are
        // drawn.
        check(worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(col), format(f)));
        return;
    }
    check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), Vor_ToUtf8(cell).c_str(), format(f)));
}

void CVor_XlsxExport::writeMerged(lxw_worksheet* sheet, int row, int a, int b, const CString& text, int f)
{
    if (!sheet)
        return;
    // The library refuses to merge a single cell, which would mark the export as failed. The head
    // rows of a sheet with one column come this way.
    if (a >= b) {
        writeText(sheet, row, a, text, f);
        return;
    }
    const std::string utf8 = Vor_ToUtf8(Vor_XlsxCellText(text));
    check(worksheet_merge_range(sheet, lxw_row_t(row), lxw_col_t(a), lxw_row_t(row), lxw_col_t(b), utf8.c_str(),
                                format(f)));
}

void CVor_XlsxExport::setRowPixels(lxw_worksheet* sheet, int row, int pixels)
{
    if (sheet)
        check(worksheet_set_row_pixels(sheet, lxw_row_t(row), uint32_t(pixels), nullptr));
}

// Puts a drawing at a cell and returns whether it worked. A failure raises the count of failed
// drawings but leaves m_failed alone, so one bad drawing doesn't cost the user the workbook.
bool CVor_XlsxExport::insertImage(lxw_worksheet* sheet, int row, int col, const QImage& image, const char* description)
{
    // The stored image may not exceed 32 MiB as a 24-bit BMP.
    const long long bmp = 54 + static_cast<long long>(image.height()) * ((image.width() * 24LL + 31) / 32) * 4;
    if (!sheet || image.isNull() || bmp > 0x2000000LL) {
        ++m_failedDrawings;
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Equal drawings are encoded once and found again by a digest of their pixels. It is fed row
    // by row to leave out the padding, whose content doesn't belong to the picture.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (int y = 0; y < rgb.height(); ++y)
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3));
    // The size is part of the key because equal bytes can have different shapes: white images of 2
    // x 3 and 3 x 2 are both 18 bytes.
    digest.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
    const QByteArray key = digest.result();
    auto it = m_png.find(key);
    if (it == m_png.end()) {
        const QByteArray png = Vor_EncodePng(rgb);
        if (png.isEmpty()) {
            ++m_failedDrawings;
            return false;
        }
        it = m_png.insert(key, png);
    }
    const QByteArray& bytes = it.value();
    lxw_image_options o = {};
    o.x_offset = 3;
    o.y_offset = 4;
    // Shown at a third of its pixel size, so the drawing keeps finer detail for print and zoom:
    // 540 pixels take up about 180, which fits the 190 pixel drawing column.
    o.x_scale = o.y_scale = 1.0 / 3.0;
    o.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
    std::string desc = description ? description : "";
    o.description = desc.empty() ? nullptr : desc.data();
    const lxw_error e = worksheet_insert_image_buffer_opt(sheet, lxw_row_t(row), lxw_col_t(col),
                                                          reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                          size_t(bytes.size()), &o);
    if (e != LXW_NO_ERROR) {
        ++m_failedDrawings;
        return false;
    }
    return true;
}

// Ends the export and returns true only when the file was delivered and no call was refused.
// Without an open workbook, as after a failed constructor, it returns false.
bool CVor_XlsxExport::close()
{
    if (!m_book || !m_book->IsOpen())
        return false;
    // A refused call anywhere fails the whole export: nothing reaches the target.
    if (m_failed)
        m_book->SetFailed();
    const bool ok = m_book->Close();
    m_png.clear();
    return ok && !m_failed;
}

// --- files, dialogs -----------------------------------------------------------------------------

CString Vor_XlsxPath(const CString& chosen)
{
    // The ending is added and never exchanged: "list.xls" becomes "list.xls.xlsx".
    if (chosen.GetLength() < 5 || !Vor_HasExtension(chosen, ".xlsx"))
        return chosen + ".xlsx";
    return chosen;
}

// Only asks: true means the user wants the file opened, and the caller does it. Failed drawings
// add a line with their number and turn the icon into a warning.
bool Vor_ShowXlsxExportResult(const CString& path, int failedDrawings)
{
    CString text = "EXCEL表格文件导出完成\n" + path;
    if (failedDrawings > 0) {
        CString n;
        n.Format("\n%d", failedDrawings);
        text += n + "个大样图未能生成。";
    }
    text += "\n\n是否立即打开文件？";
    const UINT icon = failedDrawings > 0 ? MB_ICONWARNING : MB_ICONINFORMATION;
    return Vor_MessageBox(text, VOR_PROGRAM_TITLE, MB_YESNO | icon) == IDYES;
}

// Writes the sheets in the order given. With the dialog, a workbook that lacks some drawings still
// counts as written and gives 1; without it the same case gives 0 and nothing is shown.
int Vor_WriteXlsx(const std::vector<CVor_XlsxSheetSpec>& sheets, const CString& path, bool dialog)
{
    if (path.IsEmpty())
        return 0;
    const QString target = Vor_ToQString(path);
    // Without the dialog nobody could correct the path, so it must be absolute and end in .xlsx
    // already.
    if (!dialog && (!QFileInfo(target).isAbsolute() || !Vor_HasExtension(path, ".xlsx")))
        return 0;
    auto failed = [&]() {
        if (dialog)
            Vor_MessageBox(VOR_XLSX_FAILED_TEXT + path, VOR_PROGRAM_TITLE, MB_OK | MB_ICONERROR);
        return 0;
    };
    // The workbook reaches the target through the safe save when it is closed.
    bool ok = false;
    int failedDrawings = 0;
    {
        CVor_XlsxExport x(path);
        for (const CVor_XlsxSheetSpec& s : sheets) {
            if (!s.table) {
                // The loop goes on after a failure, but the mark makes close reject the whole
                // workbook.
                x.setFailed();
                continue;
            }
            int columns = 0;
            lxw_worksheet* ws = x.addSheet(s.name, *s.table, s.columns, s.drawingColumn, s.landscape,
                                           s.captionHeight, s.firstColumnWidth, &columns);
            if (!ws)
                continue;
            // Stays at the caption row when the spec has no row function or it throws, so
            // finishSheet sets no filter.
            int last = 4;
            if (s.rows) {
                try {
                    last = s.rows(x, ws, columns);
                } catch (...) {
                    x.setFailed();
                }
            }
            x.finishSheet(ws, last, columns);
        }
        // Both results are taken out of the block because the export object, with its temporary
        // folder, is gone before the file is opened.
        ok = x.close();
        failedDrawings = x.failedDrawings();
    }
    if (!ok)
        return failed();
    if (!dialog)
        return failedDrawings == 0 ? 1 : 0;
    if (Vor_ShowXlsxExportResult(path, failedDrawings) && !Vor_OpenExportedFile(path))
        Vor_MessageBox("无法使用系统默认程序打开该文件，但文件已成功保存。\n" + path, VOR_PROGRAM_TITLE,
                       MB_OK | MB_ICONWARNING);
    return 1;
}

// Asks for the path, with a default name made from the table and the time, and writes with the
// dialog. Cancelling gives 0 without a message.
int Vor_ExportXlsx(const CVor_TableBase& table, const std::vector<CVor_XlsxSheetSpec>& sheets)
{
    const CString name = Vor_XlsxDefaultName(table, QDateTime::currentDateTime());
    const CString chosen = Vor_SaveFileDialog("Excel Workbook (*.xlsx)|*.xlsx||", "xlsx", name);
    if (chosen.IsEmpty())
        return 0;
    return Vor_WriteXlsx(sheets, Vor_XlsxPath(chosen), true);
}
