/*
 * Keeps a grid of cells and paints it on a CDC. The form owns its cells and the sizes of rows and
 * columns; a cell carries a text or a model, plus strings and lines laid over it. Changing the
 * counts or the rectangle evens out sizes, so this comes before single heights and widths are set.
 * A merge removes no cell: the head remembers the end of its span and the covered cells point back
 * to it. OnDraw walks the grid twice, first for backgrounds and then for contents, and HitTest
 * follows the same layout.
 */
#include "form.h"

#include "afxdc.h"
#include "drawobject.h"
#include "referencebase.h"
#include "variable.h"
#include "vorstring.h"

#include <cmath>
#include <cstdlib>

// ---- CVor_Cell --------------------------------------------------------------------------------

CVor_Cell::CVor_Cell(int row, int col) : m_mergeEndRow(row), m_mergeEndCol(col), m_row(row), m_col(col) {}

CVor_Cell::CVor_Cell(CDC* dc, CRect rect)
    : m_rect(rect), m_mergeEndRow(0), m_mergeEndCol(0), m_row(0), m_col(0), m_dc(dc)
{
}

CVor_Cell::~CVor_Cell()
{
    // The lines made by AddLine belong to the cell; model, start and form are bare pointers that
    // it does not free.
    clearnLineArray();
}

void CVor_Cell::SetText(const CString& text, const CString& font)
{
    m_text = text;
    m_font = font;
    m_model = nullptr;
    m_form = nullptr;
}

void CVor_Cell::SetModel(CVor_ReferenceBase* model)
{
    m_model = model;
    m_start = nullptr;
    m_form = nullptr;
    m_text.Empty();
}

void CVor_Cell::SetStart(CVor_SteelStartReference* start)
{
    m_start = start;
    m_model = nullptr;
    m_form = nullptr;
    m_text.Empty();
}

void CVor_Cell::SetForm(CVor_Form* form)
{
    m_form = form;
    m_model = nullptr;
    m_start = nullptr;
    m_text.Empty();
    m_drawBorder = 1;
}

int CVor_Cell::isMerging() const
{
    // The end must lie beyond the cell in one direction and not before it in the other: for cell
    // (2,1) an end of (2,3) is a span, while (2,1) and (1,3) are not.
    return ((m_mergeEndCol > m_col && m_mergeEndRow >= m_row) || (m_mergeEndRow > m_row && m_mergeEndCol >= m_col))
               ? 1
               : 0;
}

CRect CVor_Cell::getRect() const
{
    if (m_covered && m_head)
        return m_head->m_rect;
    return m_rect;
}

int CVor_Cell::AddString(const CString& text, CPoint offset, int height, unsigned align)
{
    CFormstring s;
    s.m_text = text;
    s.m_offset = offset;
    s.m_height = height;
    s.m_align = align;
    m_strings.push_back(s);
    return int(m_strings.size()) - 1;
}

int CVor_Cell::AddLine(int x1, int y1, int x2, int y2, int width, int style)
{
    // The cell owns this line until clearnLineArray. Its points count from the cell's upper left
    // corner, which Draw passes as the origin.
    auto* line = new CVor_Line;
    line->m_start.set(x1, y1);
    line->m_end.set(x2, y2);
    line->m_lineWidth = width;
    line->m_lineStyle = unsigned(style);
    m_lines.push_back(line);
    return 1;
}

void CVor_Cell::clearnLineArray()
{
    for (CVor_Line* l : m_lines)
        delete l;
    m_lines.clear();
}

void CVor_Cell::DrawBk(CDC* dc, int, int, CRect rc, int)
{
    if (!dc || !m_drawBk)
        return;
    dc->FillSolidRect(&rc, m_bkColor);
    dc->SetBkColor(m_bkColor);
}

namespace {
// Answers 1 when window and viewport heights have the same sign and -1 when the y axis is flipped,
// so that Draw can shift text the right way.
int sameYSign(CDC* dc)
{
    const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
    return ((w.cy >= 0) == (v.cy >= 0)) ? 1 : -1;
}

void frame(CDC* dc, const CRect& rc)
{
    dc->MoveTo(rc.right, rc.top);
    dc->LineTo(rc.left, rc.top);
    dc->LineTo(rc.left, rc.bottom);
    dc->LineTo(rc.right, rc.bottom);
    dc->LineTo(rc.right, rc.top);
}

std::vector<CString> split(const CString& text, char sep)
{
    // Empty parts are kept, "a||b" giving three, and an empty text gives one empty part. The
    // result thus has at least one entry, which the division by the line count in Draw relies on.
    std::vector<CString> parts;
    int from = 0;
    for (;;) {
        const int at = text.Find(sep, from);
        if (at < 0) {
            parts.push_back(text.Mid(from));
            break;
        }
        parts.push_back(text.Mid(from, at - from));
        from = at + 1;
    }
    return parts;
}
} // namespace

CRect Vor_FitModelRect(const CRect& rc, double w, double h, unsigned align, int sign)
{
    if (w <= 0 || h <= 0 || rc.Width() == 0 || rc.Height() == 0)
        return CRect();
    CRect out = rc;
    const double W = rc.right - rc.left, H = rc.bottom - rc.top;
    const double r = h / w;
    const double A = std::fabs(H / W);
    // 6 is centred; other alignments keep the whole rectangle, as does a model of the same
    // proportions. In a 200 x 200 box a 100 x 50 model has r = 0.5 and A = 1, so the width stays
    // and the height becomes 100, from 50 to 150. The sign keeps top and bottom in order on a
    // flipped axis.
    if (align == 6 && A > r) {
        const double cy = (rc.top + rc.bottom) / 2.0;
        const double d = sign * int(std::fabs(W) * r) * 0.5;
        out.top = int(cy - d);
        out.bottom = int(cy + d);
    } else if (align == 6 && A < r) {
        const double cx = (rc.left + rc.right) / 2.0;
        const double d = int(std::fabs(H) / r) * 0.5;
        out.left = int(cx - d);
        out.right = int(cx + d);
    }
    return out;
}

void CVor_Cell::Draw(CDC* dc, int, int, CRect rc, int)
{
    if (!dc)
        return;
    dc->SetBkMode(TRANSPARENT);
    // The full rectangle is kept before the border takes a pixel on each side, so getRect gives
    // the cell's outer bounds.
    m_rect = rc;
    const int s = sameYSign(dc);
    CPen pen(PS_SOLID, int(2 * m_zoom), RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);

    if (m_drawBorder) {
        frame(dc, rc);
        rc.DeflateRect(1, 1);
    }

    if (m_model) {
        int w = 0, h = 0;
        m_model->getRecordExtend(w, h);
        CRect area = Vor_FitModelRect(rc, w, h, m_align, s);
        if (area.IsRectNull()) {
            // The pen is a local object, so the old one must be selected again before this early
            // exit as well.
            dc->SelectObject(oldPen);
            return;
        }
        const int saved = dc->SaveDC();
        m_model->Draw(dc, 0, 0, 0, area.left, area.top, 0, &area, 0, m_zoom);
        dc->RestoreDC(saved);
    }

    if (!m_model && !m_text.IsEmpty()) {
        const COLORREF oldColor = dc->SetTextColor(m_txtColor);
        if (m_triCell) {
            // The diagonal joins the lower right and upper left corners. "a|b" puts a
            // right-aligned in the upper right half and b from the left in the lower left half; a
            // text without "|" leaves just the diagonal.
            dc->MoveTo(rc.right, rc.bottom);
            dc->LineTo(rc.left, rc.top);
            const std::vector<CString> parts = split(m_text, '|');
            if (parts.size() >= 2) {
                const int y = rc.top + (rc.bottom - rc.top) / 2;
                writeText(dc, parts[0], CPoint(rc.left + (rc.right - rc.left) * 9 / 10, y), m_txtHigh, 0, 10, m_font,
                          m_txtWeight, m_zoom);
                writeText(dc, parts[1], CPoint(rc.left + m_txtHigh, y), m_txtHigh, 0, 0, m_font, m_txtWeight, m_zoom);
            }
        } else {
            const std::vector<CString> lines = split(m_text, '\n');
            const int n = int(lines.size());
            // The 1.6 centres the block of lines. A height of 52 with 2 lines gives a step p of 20
            // and an f of 16, so the line centres lie at 16 and 36, evenly about 26. One line in a
            // height of 32 lands at 16.
            const int p = int((rc.bottom - rc.top) / (n - 1 + 1.6));
            const int f = int(0.8 * p);
            dc->SetTextAlign(m_align);
            int x = rc.left;
            if (m_align == 6)
                x = rc.left + (rc.right - rc.left) / 2;
            else if (m_align == 0)
                x = int(rc.left + 0.2 * m_txtHigh);
            else if (m_align == 2)
                x = int(rc.right - 0.2 * m_txtHigh);
            for (int i = 0; i < n; ++i) {
                // y is the upper edge of the text, half its height off the line's centre; s turns
                // the direction on a flipped axis.
                const int y = int(rc.top + i * p + f - s * m_txtHigh * 0.5);
                writeText(dc, lines[size_t(i)], CPoint(x, y), m_txtHigh, 0, m_align, m_font, m_txtWeight, m_zoom);
            }
        }
        dc->SetTextColor(oldColor);
    }

    // These are drawn over a model as well as over text, with the text colour already put back, so
    // m_txtColor does not reach them.
    for (const CFormstring& str : m_strings)
        writeText(dc, str.m_text, CPoint(rc.left + str.m_offset.x, rc.top + str.m_offset.y), str.m_height, 0,
                  str.m_align, m_font, 0, m_zoom);
    for (CVor_Line* line : m_lines)
        line->draw(dc, 1.0, rc.left, rc.top, 0, 0, CPoint(0, 0), 1.0);
    dc->SelectObject(oldPen);
}

// ---- CVor_Form --------------------------------------------------------------------------------

CVor_Form::CVor_Form() : m_rowHeights(1, 0), m_colWidths(1, 0)
{
    // The grid starts with one cell and the count setters refuse less than 1, so the divisions in
    // resetCellRect meet no zero.
    m_cells.assign(1, std::vector<CVor_Cell*>(1, nullptr));
    m_cells[0][0] = newCell(0, 0);
}

CVor_Form::CVor_Form(CDC* dc, CRect rect) : CVor_Form()
{
    // The sizes are still 0 and OnDraw skips rows and columns of size 0, so setRect, new counts or
    // single sizes must follow.
    m_dc = dc;
    m_rect = rect;
}

CVor_Form::~CVor_Form()
{
    for (auto& row : m_cells)
        for (CVor_Cell* c : row)
            delete c;
}

CVor_Cell* CVor_Form::newCell(int row, int col)
{
    auto* c = new CVor_Cell(row, col);
    c->SetForm(this);
    return c;
}

void CVor_Form::SetRowCount(int n)
{
    if (n == m_rows || n < 1)
        return;
    // Integer division drops the rest: 100 over 3 rows gives 33 each. The heights are all set
    // anew, so earlier ones are lost, and pointers to the cells of removed rows become invalid.
    const int h = (m_rect.bottom - m_rect.top) / n;
    if (n < m_rows) {
        for (int r = n; r < m_rows; ++r)
            for (CVor_Cell* c : m_cells[size_t(r)])
                delete c;
        m_cells.resize(size_t(n));
    } else {
        for (int r = m_rows; r < n; ++r) {
            std::vector<CVor_Cell*> row(size_t(m_cols), nullptr);
            for (int c = 0; c < m_cols; ++c)
                row[size_t(c)] = newCell(r, c);
            m_cells.push_back(std::move(row));
        }
    }
    m_rows = n;
    m_rowHeights.assign(size_t(n), h);
}

void CVor_Form::SetColumnCount(int n)
{
    if (n == m_cols || n < 1)
        return;
    const int w = (m_rect.right - m_rect.left) / n;
    // Each row is changed alike, so all rows keep the same number of entries, which the column
    // setters rely on when they index.
    for (int r = 0; r < m_rows; ++r) {
        auto& row = m_cells[size_t(r)];
        if (n < m_cols) {
            for (int c = n; c < m_cols; ++c)
                delete row[size_t(c)];
            row.resize(size_t(n));
        } else {
            for (int c = m_cols; c < n; ++c)
                row.push_back(newCell(r, c));
        }
    }
    m_cols = n;
    m_colWidths.assign(size_t(n), w);
}

void CVor_Form::setRect(CRect rc)
{
    // The even sizes replace those from SetRowHeight and SetColumnWidth, so the rectangle has to
    // be set before them.
    m_rect = rc;
    resetCellRect();
}

void CVor_Form::resetCellRect()
{
    m_rowHeights.assign(size_t(m_rows), (m_rect.bottom - m_rect.top) / m_rows);
    m_colWidths.assign(size_t(m_cols), (m_rect.right - m_rect.left) / m_cols);
}

int CVor_Form::SetRowHeight(int row, int h)
{
    // A height of 0 is accepted and hides the row. m_rect is left alone, so the sum of the heights
    // may differ from it.
    if (row < 0 || row >= m_rows || h < 0)
        return 0;
    m_rowHeights[size_t(row)] = h;
    return 1;
}

int CVor_Form::SetColumnWidth(int col, int w)
{
    if (col < 0 || col >= m_cols || w < 0)
        return 0;
    m_colWidths[size_t(col)] = w;
    return 1;
}

int CVor_Form::GetRowHeight(int row) const
{
    return (row < 0 || row >= m_rows) ? -1 : m_rowHeights[size_t(row)];
}

int CVor_Form::GetColumnWidth(int col) const
{
    return (col < 0 || col >= m_cols) ? -1 : m_colWidths[size_t(col)];
}

CVor_Cell* CVor_Form::GetCell(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return nullptr;
    return m_cells[size_t(row)][size_t(col)];
}

CRect CVor_Form::GetCellRect(int row, int col) const
{
    // The answer covers the cell alone, without its merge span. With heights 30 and 20, widths of
    // 50 and an origin of 0, cell (1,1) runs from 50,30 to 100,50.
    if (!GetCell(row, col) || m_rowHeights[size_t(row)] == 0)
        return CRect();
    int top = m_rect.top;
    for (int r = 0; r < row; ++r)
        top += m_rowHeights[size_t(r)];
    int left = m_rect.left;
    for (int c = 0; c < col; ++c)
        left += m_colWidths[size_t(c)];
    return CRect(left, top, left + m_colWidths[size_t(col)], top + m_rowHeights[size_t(row)]);
}

int CVor_Form::HitTest(CPoint pt, int& row, int& col) const
{
    int top = m_rect.top;
    for (int r = 0; r < m_rows; ++r) {
        const int h = m_rowHeights[size_t(r)];
        if (h == 0)
            continue;
        int left = m_rect.left;
        for (int c = 0; c < m_cols; ++c) {
            const int w = m_colWidths[size_t(c)];
            if (w == 0)
                continue;
            CRect rc(left, top, left + w, top + h);
            // Sizes are negative when m_rect runs backwards, and PtInRect finds nothing in a
            // rectangle with swapped sides.
            rc.NormalizeRect();
            if (rc.PtInRect(pt)) {
                const CVor_Cell* cell = m_cells[size_t(r)][size_t(c)];
                // A hit on a covered cell is reported as its head, so callers get the cell that is
                // drawn there.
                if (cell->isMerged() && cell->getMergeCell()) {
                    row = cell->getMergeCell()->m_row;
                    col = cell->getMergeCell()->m_col;
                } else {
                    row = r;
                    col = c;
                }
                return 1;
            }
            left += w;
        }
        top += h;
    }
    return 0;
}

// Declares `cell` and leaves the calling method with 0 if there is none, so it fits methods that
// return int, once per scope.
#define VOR_CELL_OR_ZERO(r, c)                                                                      \
    CVor_Cell* cell = GetCell(r, c);                                                               \
    if (!cell)                                                                                     \
        return 0;

int CVor_Form::setCellText(int row, int col, const CString& text, unsigned align, int height, CPoint,
                           const CString& font)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->SetText(text, font);
    cell->m_align = align;
    cell->m_txtHigh = height;
    return 1;
}

int CVor_Form::setCellTxtFont(int row, int col, const CString& font)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_font = font;
    return 1;
}

int CVor_Form::setCellTxtHigh(int row, int col, int h)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_txtHigh = h;
    return 1;
}

int CVor_Form::GetCellTxtHigh(int row, int col) const
{
    const CVor_Cell* cell = GetCell(row, col);
    return cell ? cell->m_txtHigh : 0;
}

void CVor_Form::setAllCellTxtHigh(int h)
{
    for (auto& row : m_cells)
        for (CVor_Cell* c : row)
            c->m_txtHigh = h;
}

int CVor_Form::setCellTxtAlign(int row, int col, unsigned align)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_align = align;
    return 1;
}

int CVor_Form::setCellTxtColor(int row, int col, COLORREF c)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_txtColor = c;
    return 1;
}

int CVor_Form::setRowTxtColor(int row, COLORREF c)
{
    if (row < 0 || row >= m_rows)
        return 0;
    for (CVor_Cell* cell : m_cells[size_t(row)])
        cell->m_txtColor = c;
    return 1;
}

// The colour shows once setCellDrawBk, or its row or column form, has turned the background on.
int CVor_Form::setCellBkColor(int row, int col, COLORREF c)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_bkColor = c;
    return 1;
}

int CVor_Form::setRowBkColor(int row, COLORREF c)
{
    if (row < 0 || row >= m_rows)
        return 0;
    for (CVor_Cell* cell : m_cells[size_t(row)])
        cell->m_bkColor = c;
    return 1;
}

int CVor_Form::setColumnBkColor(int col, COLORREF c)
{
    if (col < 0 || col >= m_cols)
        return 0;
    for (auto& row : m_cells)
        row[size_t(col)]->m_bkColor = c;
    return 1;
}

int CVor_Form::setCellDrawBk(int row, int col, int on)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_drawBk = on;
    return 1;
}

int CVor_Form::setRowDrawBk(int row, int on)
{
    if (row < 0 || row >= m_rows)
        return 0;
    for (CVor_Cell* cell : m_cells[size_t(row)])
        cell->m_drawBk = on;
    return 1;
}

int CVor_Form::setColumnDrawBk(int col, int on)
{
    if (col < 0 || col >= m_cols)
        return 0;
    for (auto& row : m_cells)
        row[size_t(col)]->m_drawBk = on;
    return 1;
}

int CVor_Form::setCellDrawBorder(int row, int col, int on)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_drawBorder = on;
    return 1;
}

void CVor_Form::setCellHide(int hide, int r1, int c1, int r2, int c2)
{
    // A negative r2 means the single row r1. The last row is included but column c2 is not: c1 = 1
    // and c2 = 3 change columns 1 and 2.
    if (r2 < 0)
        r2 = r1;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c < c2; ++c)
            if (CVor_Cell* cell = GetCell(r, c))
                cell->m_drawBorder = hide ? 0 : 1;
}

void CVor_Form::setCellMerge(int merge, int r1, int c1, int r2, int c2)
{
    CVor_Cell* head = GetCell(r1, c1);
    // Here both ends are included. A reversed range or a missing head changes nothing. Undoing
    // needs the same range, since just the cells named here are released.
    if (r2 < r1 || c2 < c1 || !head)
        return;
    if (merge)
        head->SetMergeRang(r2, c2);
    else
        head->unMerge();
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            CVor_Cell* cell = GetCell(r, c);
            if (!cell || cell == head)
                continue;
            if (merge)
                cell->Merge(head);
            else
                cell->unMerge();
        }
}

int CVor_Form::setTriCell(int row, int col, int on)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->m_triCell = on;
    return 1;
}

// The cell keeps the bare pointer, so the model must live as long as the form may draw it.
// Alignment 6 fits it in proportion; others give it the whole cell.
int CVor_Form::setCellModel(int row, int col, CVor_ReferenceBase* model, unsigned align)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->SetModel(model);
    cell->m_align = align;
    return 1;
}

int CVor_Form::setCellSteelStart(int row, int col, CVor_SteelStartReference* start, unsigned align)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->SetStart(start);
    cell->m_align = align;
    return 1;
}

int CVor_Form::setCellForm(int row, int col, CVor_Form* form)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->SetForm(form);
    return 1;
}

int CVor_Form::AddCellString(int row, int col, const CString& text, unsigned align, int height, CPoint offset)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->AddString(text, offset, height, align);
    return 1;
}

int CVor_Form::AddCellLine(int row, int col, int x1, int y1, int x2, int y2, int width, int style)
{
    VOR_CELL_OR_ZERO(row, col)
    return cell->AddLine(x1, y1, x2, y2, width, style);
}

int CVor_Form::ClearnCellLine(int row, int col)
{
    VOR_CELL_OR_ZERO(row, col)
    cell->clearnLineArray();
    return 1;
}

void CVor_Form::clearnAllCell()
{
    // Counts and sizes stay, so the form can be filled again in the same layout; SetText also
    // drops the models and forms.
    for (auto& row : m_cells)
        for (CVor_Cell* c : row) {
            c->SetText(CString(), CString());
            c->m_align = 6;
            c->m_txtHigh = 10;
            c->m_drawBk = 0;
            c->m_drawBorder = 1;
            c->clearnLineArray();
            c->m_covered = 0;
            c->m_head = nullptr;
            c->unMerge();
        }
}

CRect CVor_Form::spanRect(const CVor_Cell* cell, const CRect& own) const
{
    if (cell->isMerging()) {
        const CRect last = GetCellRect(cell->m_mergeEndRow, cell->m_mergeEndCol);
        // An end cell outside the grid or in a hidden row has an empty rectangle, and the cell
        // then keeps its own.
        if (!last.IsRectNull())
            return CRect(own.left, own.top, last.right, last.bottom);
    }
    return own;
}

void CVor_Form::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    const CVor_SketchLabelFloor labels(m_sketchLabelFloor);
    // The backgrounds are all filled before the contents, or the fill of a later cell could cover
    // borders and text of neighbours drawn before it.
    for (int pass = 0; pass < 2; ++pass) {
        int top = m_rect.top;
        for (int r = 0; r < m_rows; ++r) {
            const int h = m_rowHeights[size_t(r)];
            if (h == 0)
                continue;
            int left = m_rect.left;
            for (int c = 0; c < m_cols; ++c) {
                const int w = m_colWidths[size_t(c)];
                if (w == 0)
                    continue;
                CVor_Cell* cell = m_cells[size_t(r)][size_t(c)];
                cell->m_zoom = m_zoom;
                const CRect rc = spanRect(cell, CRect(left, top, left + w, top + h));
                // Covered cells are not painted, as their head spans them, yet they still move
                // left on so that later cells keep their place.
                if (!cell->isMerged()) {
                    if (pass == 0) {
                        cell->DrawBk(dc, r, c, rc);
                    } else {
                        cell->m_drawBorder = m_border;
                        cell->Draw(dc, r, c, rc);
                    }
                }
                left += w;
            }
            top += h;
        }
        // The outer frame comes after the fills, which could cover it, and before the cells'
        // contents.
        if (pass == 0 && m_border) {
            CPen pen(PS_SOLID, m_borderWidth, RGB(0, 0, 0));
            CPen* old = dc->SelectObject(&pen);
            frame(dc, m_rect);
            dc->SelectObject(old);
        }
    }
    dc->RestoreDC(saved);
}
