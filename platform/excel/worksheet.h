#pragma once
// The worksheet interface through which a table writes itself into a spreadsheet, in the terms of
// the spreadsheet automation it stands in for: a sheet with its cells (1-based rows and columns,
// "A1" references), ranges that are given borders, selected and activated, and pictures inserted
// from memory at a position in points. Two sheets implement it: CVor_RecordSheet, which lists the
// calls for tests, and CVor_XlsxSheet (xlsxbook.h), which writes an xlsx workbook.
//
//   int fill(CVor_Worksheet* sheet)
//   {
//       sheet->Cells().PutItem(6, 1, "1");
//       CVor_ExcelRange r = sheet->Range("E6");
//       r.Select();
//       sheet->InsertPicture(png, r.GetLeft() + 2, r.GetTop() + 3, "picture");
//       sheet->Range("A5", "F6").GetBorders().SetLineStyle(1);
//   }
//
// A call the sheet refuses (a reference that is no cell, a row or column outside the sheet, a text
// longer than a cell holds) throws CVor_ExcelException, as the automation error did.
#include "CString.h"

#include <QByteArray>

#include <map>
#include <string>
#include <utility>
#include <vector>

class CVor_ExcelException
{
public:
    explicit CVor_ExcelException(const CString& text) : m_text(text) {}
    CString m_text;
};

// Sheet limits and the longest cell text (in characters).
constexpr int VOR_EXCEL_MAX_ROW = 1048576;
constexpr int VOR_EXCEL_MAX_COL = 16384;
constexpr int VOR_EXCEL_MAX_TEXT = 32767;

// "A1" .. "XFD1048576" (letters in either case, optional '$' before each part) to a 1-based row
// and column; false for anything else.
bool Vor_ParseCellRef(const CString& ref, int& row, int& col);
// 1-based column to its letters ("A", "Z", "AA", ...); empty outside the sheet.
CString Vor_ColumnName(int col);
CString Vor_CellRef(int row, int col);

// A rectangle of cells, 1-based and inclusive.
struct CVor_CellArea
{
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    bool operator==(const CVor_CellArea& o) const
    {
        return row1 == o.row1 && col1 == o.col1 && row2 == o.row2 && col2 == o.col2;
    }
    CString ToString() const; // "A5:F6"
};

class CVor_Worksheet;

class CVor_ExcelBorders
{
public:
    CVor_ExcelBorders(CVor_Worksheet* sheet, const CVor_CellArea& area) : m_sheet(sheet), m_area(area) {}
    // 1 continuous thin lines on every cell edge of the range, 0 none.
    void SetLineStyle(int style);

private:
    CVor_Worksheet* m_sheet;
    CVor_CellArea m_area;
};

class CVor_ExcelRange
{
public:
    CVor_ExcelRange(CVor_Worksheet* sheet, const CVor_CellArea& area) : m_sheet(sheet), m_area(area) {}
    const CVor_CellArea& Area() const { return m_area; }
    // Item(row, column), counted from the range's top-left cell as 1, 1.
    void PutItem(int row, int col, const CString& text);
    CString GetItem(int row, int col) const;
    CVor_ExcelBorders GetBorders() const { return CVor_ExcelBorders(m_sheet, m_area); }
    void Select();
    void Activate();
    // Position of the range's top-left corner in points.
    double GetLeft() const;
    double GetTop() const;

private:
    CVor_Worksheet* m_sheet;
    CVor_CellArea m_area;
};

class CVor_Worksheet
{
public:
    virtual ~CVor_Worksheet();

    virtual CString GetName() const = 0;
    virtual void Activate() = 0;

    // The whole sheet: Cells().PutItem(row, col, text) writes cell (row, col).
    CVor_ExcelRange Cells();
    // The range from cell1 to cell2 (either corner first); throws for a reference that is no cell.
    CVor_ExcelRange Range(const CString& cell1, const CString& cell2);
    CVor_ExcelRange Range(const CString& cell) { return Range(cell, cell); }

    // ---- what the ranges call; rows and columns 1-based, checked by the callers ----
    virtual void PutValue(int row, int col, const CString& text) = 0;
    virtual CString GetValue(int row, int col) const = 0;
    virtual void SetBorders(const CVor_CellArea& area, int lineStyle) = 0;
    virtual void SelectArea(const CVor_CellArea& area) = 0;
    virtual void ActivateCell(int row, int col) = 0;
    // Column's left and row's top edge in points.
    virtual double ColumnLeft(int col) const = 0;
    virtual double RowTop(int row) const = 0;

    // A picture from memory (PNG, JPEG or BMP bytes, its pixels shown at 96 dpi) with its top-left
    // corner at (left, top) points. Answers the picture's number from 1.
    virtual int InsertPicture(const QByteArray& image, double left, double top,
                              const CString& description = CString()) = 0;

    // Checks of the callers; throw CVor_ExcelException.
    static void CheckCell(int row, int col);
    static void CheckText(const CString& text);
};

// The name the sheet gets in the table's slot.
typedef CVor_Worksheet _Worksheet;

// Default sheet geometry: columns of 64 pixels (48 points), rows of 20 pixels (15 points).
constexpr double VOR_EXCEL_DEFAULT_COL_PT = 48.0;
constexpr double VOR_EXCEL_DEFAULT_ROW_PT = 15.0;

// A sheet in memory that records what is done to it, for tests. Cells may be given beforehand, as
// a template's cells are. Every call is listed, e.g. "Put(A1,\"title\")", "Borders(A5:F6,1)",
// "Select(A6:A6)", "ActivateCell(A6)", "Activate", "Picture(1,180x32,8.00,78.00,\"desc\")" (texts
// in UTF-8).
class CVor_RecordSheet : public CVor_Worksheet
{
public:
    explicit CVor_RecordSheet(const CString& name = "Sheet1") : m_name(name) {}

    struct Picture
    {
        QByteArray bytes;
        int width = 0, height = 0; // pixels, read from the image's header; 0 when unknown
        double left = 0, top = 0;
        CString description;
    };

    CString GetName() const override { return m_name; }
    void Activate() override;
    void PutValue(int row, int col, const CString& text) override;
    CString GetValue(int row, int col) const override;
    void SetBorders(const CVor_CellArea& area, int lineStyle) override;
    void SelectArea(const CVor_CellArea& area) override;
    void ActivateCell(int row, int col) override;
    double ColumnLeft(int col) const override;
    double RowTop(int row) const override;
    int InsertPicture(const QByteArray& image, double left, double top,
                      const CString& description = CString()) override;

    // A cell's text given before the sheet is used (a template's content); not recorded.
    void Preset(int row, int col, const CString& text) { m_cells[{row, col}] = text; }
    bool HasValue(int row, int col) const { return m_cells.count({row, col}) != 0; }
    const std::map<std::pair<int, int>, CString>& Values() const { return m_cells; }
    const std::vector<std::string>& Records() const { return m_records; }
    const std::vector<std::pair<CVor_CellArea, int>>& Borders() const { return m_borders; }
    const CVor_CellArea& Selection() const { return m_selection; }
    const std::vector<Picture>& Pictures() const { return m_pictures; }
    bool IsActive() const { return m_active; }

private:
    CString m_name;
    std::map<std::pair<int, int>, CString> m_cells;
    std::vector<std::string> m_records;
    std::vector<std::pair<CVor_CellArea, int>> m_borders;
    CVor_CellArea m_selection;
    std::vector<Picture> m_pictures;
    bool m_active = false;
};

// Pixel size of PNG, JPEG or BMP bytes; false when the header is not one of them.
bool Vor_ImageSize(const QByteArray& bytes, int& width, int& height);

// PNG bytes without their resolution chunk, so a spreadsheet shows one image pixel per screen pixel
// (96 dpi); other bytes come back unchanged.
QByteArray Vor_PngAt96Dpi(const QByteArray& png);
