/*
 * Turns cell references and range calls into checked, 1-based calls on a worksheet, and reads
 * image headers. A range or borders object only holds a sheet pointer and an area and forwards to
 * the sheet's virtual methods, so the sheet must outlive it. Bounds and text length are checked on
 * the way, before a sheet implementation sees them. CVor_RecordSheet is the implementation here:
 * it keeps cells, borders and pictures in memory and adds a text line for each call that changes
 * something.
 */
#include "worksheet.h"

#include "codec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Reads letters as base 26 with digits 1 to 26, then the row: "AB12" gives column 1 * 26 + 2 = 28
// and row 12. The limits of three letters and seven digits keep the sums small, and a row starting
// with 0 is refused. row and col are written only on success.
bool Vor_ParseCellRef(const CString& ref, int& row, int& col)
{
    const char* p = ref.GetString();
    if (*p == '$')
        ++p;
    long c = 0;
    int letters = 0;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        if (++letters > 3)
            return false;
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
    }
    if (*p == '$')
        ++p;
    long r = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 7 || (digits == 1 && *p == '0'))
            return false;
        r = r * 10 + (*p - '0');
    }
    if (*p || letters == 0 || digits == 0 || c > VOR_EXCEL_MAX_COL || r > VOR_EXCEL_MAX_ROW)
        return false;
    row = int(r);
    col = int(c);
    return true;
}

CString Vor_ColumnName(int col)
{
    if (col < 1 || col > VOR_EXCEL_MAX_COL)
        return CString();
    std::string s;
    // There is no zero digit, so 1 is taken off before each division: 28 gives 27 % 26 = 1, "B",
    // then 27 / 26 = 1, "A", hence "AB".
    for (int c = col; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return CString(s.c_str());
}

CString Vor_CellRef(int row, int col)
{
    CString s = Vor_ColumnName(col);
    if (s.IsEmpty() || row < 1 || row > VOR_EXCEL_MAX_ROW)
        return CString();
    s.AppendFormat("%d", row);
    return s;
}

CString CVor_CellArea::ToString() const
{
    return Vor_CellRef(row1, col1) + ":" + Vor_CellRef(row2, col2);
}

// --- ranges -------------------------------------------------------------------------------------

void CVor_ExcelBorders::SetLineStyle(int style)
{
    m_sheet->SetBorders(m_area, style);
}

void CVor_ExcelRange::PutItem(int row, int col, const CString& text)
{
    // Offsets count from 1, so item (2, 3) of a range at E6 is row 7, column 7, cell G7. Only the
    // sheet's bounds are checked; an item may lie outside the range.
    const int r = m_area.row1 + row - 1, c = m_area.col1 + col - 1;
    CVor_Worksheet::CheckCell(r, c);
    CVor_Worksheet::CheckText(text);
    m_sheet->PutValue(r, c, text);
}

CString CVor_ExcelRange::GetItem(int row, int col) const
{
    const int r = m_area.row1 + row - 1, c = m_area.col1 + col - 1;
    CVor_Worksheet::CheckCell(r, c);
    return m_sheet->GetValue(r, c);
}

void CVor_ExcelRange::Select()
{
    m_sheet->SelectArea(m_area);
}

void CVor_ExcelRange::Activate()
{
    m_sheet->ActivateCell(m_area.row1, m_area.col1);
}

double CVor_ExcelRange::GetLeft() const
{
    return m_sheet->ColumnLeft(m_area.col1);
}

double CVor_ExcelRange::GetTop() const
{
    return m_sheet->RowTop(m_area.row1);
}

// --- the sheet ----------------------------------------------------------------------------------

CVor_Worksheet::~CVor_Worksheet() = default;

CVor_ExcelRange CVor_Worksheet::Cells()
{
    return CVor_ExcelRange(this, CVor_CellArea{1, 1, VOR_EXCEL_MAX_ROW, VOR_EXCEL_MAX_COL});
}

CVor_ExcelRange CVor_Worksheet::Range(const CString& cell1, const CString& cell2)
{
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!Vor_ParseCellRef(cell1, r1, c1) || !Vor_ParseCellRef(cell2, r2, c2))
        throw CVor_ExcelException("no cell reference: " + cell1 + ", " + cell2);
    CVor_CellArea a;
    // Sorting the corners gives row1 <= row2 and col1 <= col2, which loops over an area rely on:
    // "F6", "A5" becomes A5:F6.
    a.row1 = std::min(r1, r2);
    a.row2 = std::max(r1, r2);
    a.col1 = std::min(c1, c2);
    a.col2 = std::max(c1, c2);
    return CVor_ExcelRange(this, a);
}

void CVor_Worksheet::CheckCell(int row, int col)
{
    if (row < 1 || row > VOR_EXCEL_MAX_ROW || col < 1 || col > VOR_EXCEL_MAX_COL) {
        CString s;
        s.Format("cell outside the sheet: row %d, column %d", row, col);
        throw CVor_ExcelException(s);
    }
}

void CVor_Worksheet::CheckText(const CString& text)
{
    // The limit counts characters of the converted text. The stored length is tested first to
    // spare short texts the conversion; 20000 double-byte characters take 40000 bytes and still
    // pass.
    if (text.GetLength() > VOR_EXCEL_MAX_TEXT && Vor_ToQString(text).size() > VOR_EXCEL_MAX_TEXT)
        throw CVor_ExcelException("text longer than a cell holds");
}

// --- image headers ------------------------------------------------------------------------------

namespace {
// Big-endian 32 bits at `at`; the caller makes sure that four bytes are there. uchar stops a byte
// above 0x7F from being sign-extended.
unsigned be32(const QByteArray& b, int at)
{
    return (unsigned(uchar(b[at])) << 24) | (unsigned(uchar(b[at + 1])) << 16) | (unsigned(uchar(b[at + 2])) << 8) |
           unsigned(uchar(b[at + 3]));
}
int le32(const QByteArray& b, int at)
{
    return int(unsigned(uchar(b[at])) | (unsigned(uchar(b[at + 1])) << 8) | (unsigned(uchar(b[at + 2])) << 16) |
               (unsigned(uchar(b[at + 3])) << 24));
}
} // namespace

// Reads just the header and leaves width and height untouched when it answers false.
bool Vor_ImageSize(const QByteArray& b, int& width, int& height)
{
    if (b.size() >= 24 && b.startsWith("\x89PNG\r\n\x1a\n")) {
        // The 8-byte signature, the chunk length and the chunk type come first, so the width
        // starts at 16 and the height at 20.
        width = int(be32(b, 16));
        height = int(be32(b, 20));
        return true;
    }
    if (b.size() >= 26 && b.startsWith("BM")) {
        width = le32(b, 18);
        // A negative BMP height means the rows are stored top down.
        height = std::abs(le32(b, 22));
        return true;
    }
    if (b.size() >= 4 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8) {
        int at = 2;
        while (at + 9 < b.size() && uchar(b[at]) == 0xFF) {
            const uchar marker = uchar(b[at + 1]);
            const int len = (uchar(b[at + 2]) << 8) | uchar(b[at + 3]);
            // The frame headers C0 to CF carry the size; C4, C8 and CC lie in that span but are
            // not frame headers. Height comes before width.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = (uchar(b[at + 5]) << 8) | uchar(b[at + 6]);
                width = (uchar(b[at + 7]) << 8) | uchar(b[at + 8]);
                return true;
            }
            // The length counts its own two bytes but not the marker's two. Even a length of 0
            // moves on, so the loop ends.
            at += 2 + len;
        }
    }
    return false;
}

QByteArray Vor_PngAt96Dpi(const QByteArray& png)
{
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return png;
    QByteArray out = png.left(8);
    int at = 8;
    while (at + 12 <= png.size()) {
        const long len = long(be32(png, at));
        // A chunk is 12 bytes (length, type, checksum) plus its data. One that claims more than is
        // left means damaged input, which goes back unchanged.
        if (len < 0 || len > png.size() - at - 12)
            return png;
        // Each checksum covers its own chunk only, so the others stay valid when this one is
        // dropped.
        if (png.mid(at + 4, 4) != "pHYs")
            out.append(png.constData() + at, int(len + 12));
        at += int(len + 12);
    }
    // Stray bytes after the last whole chunk also bring back the original.
    return at == png.size() ? out : png;
}

// --- the recording sheet ------------------------------------------------------------------------

namespace {
std::string quoted(const CString& s)
{
    return "\"" + Vor_ToUtf8(s) + "\"";
}
} // namespace

void CVor_RecordSheet::Activate()
{
    m_active = true;
    m_records.push_back("Activate");
}

void CVor_RecordSheet::PutValue(int row, int col, const CString& text)
{
    m_cells[{row, col}] = text;
    m_records.push_back("Put(" + std::string(Vor_CellRef(row, col).GetString()) + "," + quoted(text) + ")");
}

CString CVor_RecordSheet::GetValue(int row, int col) const
{
    // Looked up with find, so reading neither creates a cell nor adds a record.
    auto it = m_cells.find({row, col});
    return it == m_cells.end() ? CString() : it->second;
}

void CVor_RecordSheet::SetBorders(const CVor_CellArea& area, int lineStyle)
{
    m_borders.emplace_back(area, lineStyle);
    m_records.push_back("Borders(" + std::string(area.ToString().GetString()) + "," + std::to_string(lineStyle) + ")");
}

void CVor_RecordSheet::SelectArea(const CVor_CellArea& area)
{
    m_selection = area;
    m_records.push_back("Select(" + std::string(area.ToString().GetString()) + ")");
}

void CVor_RecordSheet::ActivateCell(int row, int col)
{
    // Recorded only; Selection() keeps its value.
    m_records.push_back("ActivateCell(" + std::string(Vor_CellRef(row, col).GetString()) + ")");
}

double CVor_RecordSheet::ColumnLeft(int col) const
{
    // Column 5 starts at 4 * 48 = 192 points.
    return (col - 1) * VOR_EXCEL_DEFAULT_COL_PT;
}

double CVor_RecordSheet::RowTop(int row) const
{
    return (row - 1) * VOR_EXCEL_DEFAULT_ROW_PT;
}

int CVor_RecordSheet::InsertPicture(const QByteArray& image, double left, double top, const CString& description)
{
    Picture p;
    p.bytes = image;
    // Checked before anything is stored, so a refused image leaves no picture and no record.
    if (!Vor_ImageSize(image, p.width, p.height))
        throw CVor_ExcelException("no picture");
    p.left = left;
    p.top = top;
    p.description = description;
    m_pictures.push_back(p);
    char buf[160];
    std::snprintf(buf, sizeof buf, "Picture(%d,%dx%d,%.2f,%.2f,", int(m_pictures.size()), p.width, p.height, left, top);
    // The description is appended outside the fixed buffer, so its length does not matter.
    m_records.push_back(buf + quoted(description) + ")");
    return int(m_pictures.size());
}
