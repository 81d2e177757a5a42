/*
 * Builds an xlsx workbook with libxlsxwriter and puts it in place of the target through
 * Vor_SafeSave. Sheets buffer cells, styles, sizes, merges and pictures; Close makes each one
 * flush into the library, lets the library write to an anonymous memory file, and copies that file
 * to the target. Rows and columns are 1-based in the buffers and become 0-based at the library
 * calls. Close works once: it frees the library's book and drops the sheets, so their pointers end
 * there. A failure before the copy leaves the target as it was.
 */
#include "xlsxbook.h"

#include "codec.h"
#include "safesave.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <sys/mman.h>
#include <tuple>
#include <unistd.h>

namespace {
constexpr int kDefaultColPx = 64;
constexpr int kDefaultRowPx = 20;
} // namespace

// Converts a column width in characters to pixels: 7 per character plus 5 of padding, rounded, so
// 8.43 gives 59 + 5 = 64, the default. Below one character 12 per unit applies, so 0.5 gives 6;
// both formulas meet at 12 for a width of 1.
int Vor_XlsxColumnPixels(double chars)
{
    if (chars <= 0)
        return 0;
    if (chars < 1)
        return int(chars * 12 + 0.5);
    return int(chars * 7 + 0.5) + 5;
}

// Orders styles as keys of the format cache. Each property that Format applies must take part
// here, or two different styles would share one library format.
bool CVor_XlsxStyle::operator<(const CVor_XlsxStyle& o) const
{
    return std::make_tuple(std::string(font.GetString()), size, bold, hAlign, vCenter, wrap, borders, fill) <
           std::make_tuple(std::string(o.font.GetString()), o.size, o.bold, o.hAlign, o.vCenter, o.wrap, o.borders,
                           o.fill);
}

// --- the buffered sheet -------------------------------------------------------------------------

void CVor_XlsxSheet::Activate()
{
    m_active = true;
}

void CVor_XlsxSheet::PutValue(int row, int col, const CString& text)
{
    Cell& c = cell(row, col);
    c.text = text;
    c.hasText = true;
}

CString CVor_XlsxSheet::GetValue(int row, int col) const
{
    // Uses find rather than cell(), so asking for a value leaves the buffer as it is.
    auto it = m_cells.find({row, col});
    return it == m_cells.end() ? CString() : it->second.text;
}

void CVor_XlsxSheet::SetBorders(const CVor_CellArea& area, int lineStyle)
{
    // Each cell of the area gets its own entry, hence the limit: three full columns (3145728
    // cells) pass, four (4194304) do not. The product is taken in long because a whole sheet
    // exceeds int.
    if (long(area.row2 - area.row1 + 1) * long(area.col2 - area.col1 + 1) > 4000000L)
        throw CVor_ExcelException("border range too large: " + area.ToString());
    for (int r = area.row1; r <= area.row2; ++r)
        for (int c = area.col1; c <= area.col2; ++c)
            cell(r, c).style.borders = lineStyle ? CVor_XlsxStyle::BorderAll : 0;
}

void CVor_XlsxSheet::SelectArea(const CVor_CellArea& area)
{
    m_selection = area;
    m_hasSelection = true;
}

void CVor_XlsxSheet::ActivateCell(int row, int col)
{
    // The active cell is the first cell of the selection in the file.
    if (!m_hasSelection || row < m_selection.row1 || row > m_selection.row2 || col < m_selection.col1 ||
        col > m_selection.col2)
        SelectArea(CVor_CellArea{row, col, row, col});
}

double CVor_XlsxSheet::ColumnLeft(int col) const
{
    // Widths are summed in pixels and converted at the end, 0.75 points to a pixel at 96 dpi. With
    // column 1 at 100 pixels, column 3 starts at 164 pixels, 123 points.
    long px = 0;
    for (int c = 1; c < col; ++c) {
        auto it = m_colPixels.find(c);
        px += it == m_colPixels.end() ? kDefaultColPx : it->second;
    }
    return px * 0.75;
}

double CVor_XlsxSheet::RowTop(int row) const
{
    long px = long(row - 1) * kDefaultRowPx;
    // Starts from default heights and adds only the differences, so a far row costs no long loop.
    // Stopping at the first key not below `row` relies on ascending keys. With row 2 at 30 pixels,
    // row 4 starts at 60 + 10 = 70 pixels, 52.5 points.
    for (auto it = m_rowPixels.begin(); it != m_rowPixels.end() && it->first < row; ++it)
        px += it->second - kDefaultRowPx;
    return px * 0.75;
}

int CVor_XlsxSheet::InsertPicture(const QByteArray& image, double left, double top, const CString& description)
{
    int w = 0, h = 0;
    if (!Vor_ImageSize(image, w, h) || w <= 0 || h <= 0)
        throw CVor_ExcelException("no picture");
    // Written as negations so that NaN is refused too.
    if (!(left >= 0) || !(top >= 0))
        throw CVor_ExcelException("picture outside the sheet");
    m_pictures.push_back(Pic{Vor_PngAt96Dpi(image), left, top, Vor_ToUtf8(description)});
    return int(m_pictures.size());
}

void CVor_XlsxSheet::SetStyle(int row, int col, const CVor_XlsxStyle& style)
{
    Cell& c = cell(row, col);
    const int borders = c.style.borders;
    c.style = style;
    // Borders set earlier survive a new style. SetStyle can therefore add borders but not remove
    // them; SetBorders with style 0 does that.
    c.style.borders |= borders;
}

void CVor_XlsxSheet::SetColumnPixels(int col, int pixels)
{
    // Also moves what ColumnLeft answers, so set widths before positions are read from the sheet.
    // Pictures keep their points and are matched to cells only in flush.
    m_colPixels[col] = pixels;
}

void CVor_XlsxSheet::SetRowPixels(int row, int pixels)
{
    m_rowPixels[row] = pixels;
}

void CVor_XlsxSheet::Merge(const CVor_CellArea& area)
{
    m_merges.push_back(area);
}

// Hands the buffered sheet to the library. An error is remembered and the rest still goes through;
// the result decides in Close whether the target is replaced.
bool CVor_XlsxSheet::flush()
{
    bool ok = true;
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR)
            ok = false;
    };
    if (m_landscape)
        worksheet_set_landscape(m_sheet);
    // One page wide, with 0 for as many pages tall as needed.
    if (m_fitWidth)
        worksheet_fit_to_pages(m_sheet, 1, 0);
    for (const auto& [c, px] : m_colPixels)
        check(worksheet_set_column_pixels(m_sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), uint32_t(px), nullptr));
    for (const auto& [r, px] : m_rowPixels)
        check(worksheet_set_row_pixels(m_sheet, lxw_row_t(r - 1), uint32_t(px), nullptr));
    // Merges go first: the library fills the merged area with blanks in the first cell's format,
    // and the cell loop below then writes the styles that other cells of the area have of their
    // own.
    for (const CVor_CellArea& a : m_merges) {
        const auto it = m_cells.find({a.row1, a.col1});
        const Cell* first = it == m_cells.end() ? nullptr : &it->second;
        lxw_format* f = first ? m_book->Format(first->style) : nullptr;
        const std::string text = first ? Vor_ToUtf8(first->text) : std::string();
        check(worksheet_merge_range(m_sheet, lxw_row_t(a.row1 - 1), lxw_col_t(a.col1 - 1), lxw_row_t(a.row2 - 1),
                                    lxw_col_t(a.col2 - 1), text.c_str(), f));
    }
    for (const auto& [rc, c] : m_cells) {
        bool merged = false;
        for (const CVor_CellArea& a : m_merges)
            if (rc.first == a.row1 && rc.second == a.col1)
                merged = true;
        // The merge has already written the top-left cell with its text and format.
        if (merged)
            continue;
        lxw_format* f = m_book->Format(c.style);
        const lxw_row_t r = lxw_row_t(rc.first - 1);
        const lxw_col_t col = lxw_col_t(rc.second - 1);
        // A cell without text is still written for its format, so borders and fills show on empty
        // cells.
        if (c.hasText && !c.text.IsEmpty())
            check(worksheet_write_string(m_sheet, r, col, Vor_ToUtf8(c.text).c_str(), f));
        else if (f)
            check(worksheet_write_blank(m_sheet, r, col, f));
    }
    for (Pic& p : m_pictures) {
        // Cell and offset of the top-left corner in pixels.
        long x = std::lround(p.left / 0.75), y = std::lround(p.top / 0.75);
        int col = 1, row = 1;
        for (;; ++col) {
            auto it = m_colPixels.find(col);
            const int w = it == m_colPixels.end() ? kDefaultColPx : it->second;
            // A position right on an edge belongs to the next cell: 192 points are 256 pixels,
            // which four default columns use up, giving column 5 with offset 0. Columns of width 0
            // are passed over, and the last column takes whatever remains.
            if (x < w || col >= VOR_EXCEL_MAX_COL)
                break;
            x -= w;
        }
        for (;; ++row) {
            auto it = m_rowPixels.find(row);
            const int h = it == m_rowPixels.end() ? kDefaultRowPx : it->second;
            if (y < h || row >= VOR_EXCEL_MAX_ROW)
                break;
            y -= h;
        }
        lxw_image_options o = {};
        o.x_offset = int32_t(x);
        o.y_offset = int32_t(y);
        o.x_scale = o.y_scale = 1.0;
        // The picture moves with its cells but keeps its size when they are resized.
        o.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        o.description = p.description.empty() ? nullptr : p.description.data();
        check(worksheet_insert_image_buffer_opt(m_sheet, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                                reinterpret_cast<const unsigned char*>(p.bytes.constData()),
                                                size_t(p.bytes.size()), &o));
    }
    if (m_hasSelection)
        worksheet_set_selection(m_sheet, lxw_row_t(m_selection.row1 - 1), lxw_col_t(m_selection.col1 - 1),
                                lxw_row_t(m_selection.row2 - 1), lxw_col_t(m_selection.col2 - 1));
    if (m_active)
        worksheet_activate(m_sheet);
    return ok;
}

// --- the workbook -------------------------------------------------------------------------------

CVor_XlsxWorkbook::CVor_XlsxWorkbook(const CString& path, const QString& tmpDir)
{
    bool ok = true;
    const std::string utf8 = Vor_ToUtf8(path, &ok);
    // Each early return leaves m_book null, and AddSheet, Format and Close then answer null or
    // false.
    if (!ok || utf8.empty())
        return;
    // The library writes to a file name; the anonymous file is named through /proc.
    m_scratch = ::memfd_create("korvo-workbook", MFD_CLOEXEC);
    if (m_scratch < 0)
        return;
    m_target = path;
    const std::string scratch = "/proc/self/fd/" + std::to_string(m_scratch);
    lxw_workbook_options o = {};
    if (!tmpDir.isEmpty()) {
        m_tmpDir = tmpDir.toUtf8();
        o.tmpdir = m_tmpDir.data();
    }
    m_book = workbook_new_opt(scratch.c_str(), &o);
}

CVor_XlsxWorkbook::~CVor_XlsxWorkbook()
{
    // Never closed: the library's resources go, and nothing is written.
    if (m_book) {
        // Only workbook_close frees the book, so Close has to run; the flag makes it return before
        // the copy to the target.
        m_failed = true;
        Close();
    }
    // Kept open until now because Close reads the finished workbook through it; the memory goes
    // with the last descriptor.
    if (m_scratch >= 0)
        ::close(m_scratch);
}

CVor_XlsxSheet* CVor_XlsxWorkbook::AddSheet(const CString& name)
{
    lxw_worksheet* s = AddLibrarySheet(name);
    if (!s)
        return nullptr;
    // The workbook owns the sheet; the caller's pointer is good until Close or the destructor.
    m_sheets.emplace_back(new CVor_XlsxSheet(this, s, name));
    return m_sheets.back().get();
}

// Answers null for a name the library refuses, such as one already taken or too long. A sheet made
// directly through here is not in m_sheets, so Close does not flush anything into it.
lxw_worksheet* CVor_XlsxWorkbook::AddLibrarySheet(const CString& name)
{
    if (!m_book)
        return nullptr;
    bool ok = true;
    const std::string utf8 = Vor_ToUtf8(name, &ok);
    if (!ok || workbook_validate_sheet_name(m_book, utf8.c_str()) != LXW_NO_ERROR)
        return nullptr;
    return workbook_add_worksheet(m_book, utf8.c_str());
}

lxw_format* CVor_XlsxWorkbook::Format(const CVor_XlsxStyle& s)
{
    if (!m_book)
        return nullptr;
    // Equal styles share one library format, so a large table does not create one per cell. The
    // formats belong to the book, and Close empties this cache with it.
    auto it = m_formats.find(s);
    if (it != m_formats.end())
        return it->second;
    lxw_format* f = workbook_add_format(m_book);
    if (!f)
        return nullptr;
    if (!s.font.IsEmpty())
        format_set_font_name(f, Vor_ToUtf8(s.font).c_str());
    if (s.size > 0)
        format_set_font_size(f, s.size);
    if (s.bold)
        format_set_bold(f);
    if (s.hAlign == CVor_XlsxStyle::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    else if (s.hAlign == CVor_XlsxStyle::AlignCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    // The library keeps horizontal and vertical alignment apart, so this does not undo the call
    // above.
    if (s.vCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.wrap)
        format_set_text_wrap(f);
    if (s.borders & CVor_XlsxStyle::BorderLeft)
        format_set_left(f, LXW_BORDER_THIN);
    if (s.borders & CVor_XlsxStyle::BorderTop)
        format_set_top(f, LXW_BORDER_THIN);
    if (s.borders & CVor_XlsxStyle::BorderRight)
        format_set_right(f, LXW_BORDER_THIN);
    if (s.borders & CVor_XlsxStyle::BorderBottom)
        format_set_bottom(f, LXW_BORDER_THIN);
    // A negative fill means none.
    if (s.fill >= 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(s.fill));
    }
    m_formats[s] = f;
    return f;
}

bool CVor_XlsxWorkbook::Close()
{
    if (!m_book)
        return false;
    // Must come before workbook_close, which writes out what the library holds and then frees it.
    for (auto& s : m_sheets)
        if (!s->flush())
            m_failed = true;
    const lxw_error e = workbook_close(m_book);
    // Cleared even when the close failed, since the book is freed either way; a second Close
    // answers false.
    m_book = nullptr;
    m_sheets.clear();
    m_formats.clear();
    if (e != LXW_NO_ERROR || m_failed)
        return false;
    return Vor_SafeSave(m_target, [this](CFile& f) {
        char chunk[65536];
        for (off_t at = 0;;) {
            // pread takes its own offset, so the descriptor's position plays no part. A workbook
            // of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then 0 ends the loop. An
            // error thrown here makes Vor_SafeSave drop its temporary and answer false.
            const ssize_t n = ::pread(m_scratch, chunk, sizeof chunk, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                AfxThrowFileException(CFileException::hardIO, errno, m_target);
            if (n == 0)
                break;
            f.Write(chunk, UINT(n));
            at += n;
        }
    });
}
