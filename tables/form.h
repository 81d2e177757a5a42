#pragma once
// The page grid: rows by columns of cells inside one rectangle of logical units (0.1 mm on table
// pages). A table fills the grid of its current page and paints it with OnDraw; the views turn a
// point into a cell with HitTest; the in-place editors sit over the rectangle in which a cell was
// last drawn. The grid is a drawing aid only and is never stored.
#include "afx.h"

#include <vector>

class CDC;
class CVor_Form;
class CVor_Line;
class CVor_ReferenceBase;
class CVor_SteelStartReference;

class CVor_Cell
{
public:
    // An extra text placed at an offset from the cell's top-left corner.
    class CFormstring
    {
    public:
        CString m_text;
        CPoint m_offset;
        int m_height = 0;
        unsigned m_align = 0;
    };

    CVor_Cell(int row, int col);
    CVor_Cell(CDC* dc, CRect rect);
    virtual ~CVor_Cell();
    CVor_Cell(const CVor_Cell&) = delete;
    CVor_Cell& operator=(const CVor_Cell&) = delete;

    // One main content: a text, a shape model, a bar start point or a form; setting one clears
    // the others (a form also turns the border on).
    void SetText(const CString& text, const CString& font);
    void SetModel(CVor_ReferenceBase* model);
    void SetStart(CVor_SteelStartReference* start);
    void SetForm(CVor_Form* form);

    void setFont(const CString& font) { m_font = font; }
    void setTxtHigh(int h) { m_txtHigh = h; }
    void setTextHigh(int h) { m_txtHigh = h; }
    void setTxtWeight(int w) { m_txtWeight = w; }
    void setTxtColor(COLORREF c) { m_txtColor = c; }
    void setbkColor(COLORREF c) { m_bkColor = c; }
    void setTextAligh(unsigned a) { m_align = a; }
    void SetDrawBk(int on) { m_drawBk = on; }
    void SetDrawBorder(int on) { m_drawBorder = on; }
    void SetTriCell(int on) { m_triCell = on; }
    void setZoom(double z) { m_zoom = z; }

    void SetMergeRang(int endRow, int endCol) { m_mergeEndRow = endRow; m_mergeEndCol = endCol; }
    void Merge(CVor_Cell* head) { m_covered = 1; m_head = head; }
    void unMerge() { m_mergeEndRow = m_row; m_mergeEndCol = m_col; m_covered = 0; }
    int isMerged() const { return m_covered; }
    int isMerging() const;
    CVor_Cell* getMergeCell() const { return m_head; }
    // The head cell's rectangle for a covered cell, else the rectangle of the last draw.
    CRect getRect() const;
    int getTxtHigh() const { return m_txtHigh; }

    int AddString(const CString& text, CPoint offset, int height, unsigned align);
    int AddLine(int x1, int y1, int x2, int y2, int width, int style);
    void clearnLineArray();
    void clearnStrArray() { m_strings.clear(); }

    void DrawBk(CDC* dc, int row, int col, CRect rc, int unused = 0);
    void Draw(CDC* dc, int row, int col, CRect rc, int unused = 0);

    CRect m_rect;
    double m_zoom = 1.0;
    int m_mergeEndRow, m_mergeEndCol;
    int m_row, m_col;
    CDC* m_dc = nullptr;
    int m_covered = 0;
    CVor_Cell* m_head = nullptr;
    int m_drawBorder = 1;
    int m_drawBk = 0;
    int m_txtHigh = 10;
    int m_txtWeight = 0;
    CString m_font;
    unsigned m_align = 6;
    int m_triCell = 0;
    COLORREF m_bkColor = RGB(166, 202, 240);
    COLORREF m_txtColor = 0;
    CString m_text;
    CVor_ReferenceBase* m_model = nullptr;         // not owned
    CVor_SteelStartReference* m_start = nullptr;   // not owned; held, not drawn
    CVor_Form* m_form = nullptr;                   // not owned; held, not drawn
    std::vector<CFormstring> m_strings;
    std::vector<CVor_Line*> m_lines;               // owned
};

// Where a shape model of extent (w, h) is drawn inside rc: alignment 6 keeps the model's
// proportions (centred on the long side), any other alignment takes the whole rectangle. `sign` is
// -1 when the context's window and viewport y extents differ in sign. An empty rectangle when the
// extent or the rectangle is empty: the cell then draws nothing after its border.
CRect Vor_FitModelRect(const CRect& rc, double w, double h, unsigned align, int sign);

class CVor_Form
{
public:
    CVor_Form();
    CVor_Form(CDC* dc, CRect rect);
    virtual ~CVor_Form();
    CVor_Form(const CVor_Form&) = delete;
    CVor_Form& operator=(const CVor_Form&) = delete;

    void SetRowCount(int n);
    void SetColumnCount(int n);
    void setRect(CRect rc);
    CRect getRect() const { return m_rect; }
    void resetCellRect();
    int SetRowHeight(int row, int h);
    int SetColumnWidth(int col, int w);
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }
    CVor_Cell* GetCell(int row, int col) const;
    CRect GetCellRect(int row, int col) const;
    int HitTest(CPoint pt, int& row, int& col) const;
    void setBorder(int on) { m_border = on; }
    int getBorder() const { return m_border; }
    void setBorderWidth(int w) { m_borderWidth = w; }
    int getBorderWidth() const { return m_borderWidth; }
    void setCDC(CDC* dc) { m_dc = dc; }
    void setZoom(double z) { m_zoom = z; }
    double getZoom() const { return m_zoom; }

    int setCellText(int row, int col, const CString& text, unsigned align, int height, CPoint unused,
                    const CString& font);
    int setCellTxtFont(int row, int col, const CString& font);
    int setCellTxtHigh(int row, int col, int h);
    int GetCellTxtHigh(int row, int col) const;
    void setAllCellTxtHigh(int h);
    int setCellTxtAlign(int row, int col, unsigned align);
    int setCellTxtColor(int row, int col, COLORREF c);
    int setRowTxtColor(int row, COLORREF c);
    int setCellBkColor(int row, int col, COLORREF c);
    int setRowBkColor(int row, COLORREF c);
    int setColumnBkColor(int col, COLORREF c);
    int setCellDrawBk(int row, int col, int on);
    int setRowDrawBk(int row, int on);
    int setColumnDrawBk(int col, int on);
    int setCellDrawBorder(int row, int col, int on);
    // Rows r1..r2 (a negative r2 means r1 only), columns c1 up to but not including c2.
    void setCellHide(int hide, int r1, int c1, int r2, int c2);
    void setCellMerge(int merge, int r1, int c1, int r2, int c2);
    int setTriCell(int row, int col, int on);
    int setCellModel(int row, int col, CVor_ReferenceBase* model, unsigned align);
    int setCellSteelStart(int row, int col, CVor_SteelStartReference* start, unsigned align);
    int setCellForm(int row, int col, CVor_Form* form);
    int AddCellString(int row, int col, const CString& text, unsigned align, int height, CPoint offset);
    int AddCellLine(int row, int col, int x1, int y1, int x2, int y2, int width, int style);
    int ClearnCellLine(int row, int col);
    void clearnAllCell();

    // Backgrounds, the outer frame, then the contents; merged ranges paint once over their span.
    void OnDraw(CDC* dc);
    // The least height, in device units, of the dimension labels of the sketches in the cells
    // (0: each label's own height).
    void setSketchLabelFloor(int height) { m_sketchLabelFloor = height; }
    int getSketchLabelFloor() const { return m_sketchLabelFloor; }

private:
    CVor_Cell* newCell(int row, int col);
    // The rectangle a cell paints over at (rowTop, colLeft) in the walk: its own, or the span of
    // the range it heads.
    CRect spanRect(const CVor_Cell* cell, const CRect& own) const;

    double m_zoom = 1.0;
    int m_sketchLabelFloor = 0;
    CDC* m_dc = nullptr;
    CRect m_rect;
    int m_rows = 1, m_cols = 1;
    int m_borderWidth = 2;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_border = 1;
    std::vector<std::vector<CVor_Cell*>> m_cells;
};
