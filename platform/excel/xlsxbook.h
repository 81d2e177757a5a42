#pragma once
// An xlsx workbook over libxlsxwriter: the file is written when the workbook is closed. Texts and
// names come in as code page 936 and go to the file as UTF-8. Two kinds of sheet:
//   - CVor_XlsxSheet, the worksheet interface (worksheet.h): cells, borders, selection and
//     pictures are kept until the workbook closes, because the library takes a cell's format only
//     with its value;
//   - a plain sheet of the library (AddLibrarySheet) for writers that lay out cells, formats,
//     merges and images themselves.
#include "worksheet.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A cell format as the writers ask for it; equal styles share one library format.
struct CVor_XlsxStyle
{
    enum
    {
        BorderLeft = 1,
        BorderTop = 2,
        BorderRight = 4,
        BorderBottom = 8,
        BorderAll = 15
    };
    enum
    {
        AlignGeneral = 0,
        AlignLeft = 1,
        AlignCenter = 2
    };
    CString font;          // empty: the library's default font
    double size = 0;       // points; 0: default
    bool bold = false;
    int hAlign = AlignGeneral;
    bool vCenter = false;
    bool wrap = false;
    int borders = 0;       // thin lines on the edges given
    int fill = -1;         // 0xRRGGBB solid background, -1 none

    bool operator<(const CVor_XlsxStyle& o) const;
};

class CVor_XlsxWorkbook;

class CVor_XlsxSheet : public CVor_Worksheet
{
public:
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

    // Layout of the sheet (1-based): a cell's style (borders added by SetBorders come on top),
    // column widths and row heights in pixels, a merged title, landscape printing.
    void SetStyle(int row, int col, const CVor_XlsxStyle& style);
    void SetColumnPixels(int col, int pixels);
    void SetRowPixels(int row, int pixels);
    void Merge(const CVor_CellArea& area);
    void SetLandscape(bool on) { m_landscape = on; }
    // Prints one page wide and as many pages tall as needed.
    void SetFitToWidth(bool on) { m_fitWidth = on; }

private:
    friend class CVor_XlsxWorkbook;
    CVor_XlsxSheet(CVor_XlsxWorkbook* book, lxw_worksheet* sheet, const CString& name)
        : m_book(book), m_sheet(sheet), m_name(name)
    {
    }
    // Hands everything to the library; false when it refused anything.
    bool flush();

    struct Cell
    {
        CString text;
        bool hasText = false;
        CVor_XlsxStyle style;
    };
    struct Pic
    {
        QByteArray bytes;
        double left, top;
        std::string description;
    };
    Cell& cell(int row, int col) { return m_cells[{row, col}]; }

    CVor_XlsxWorkbook* m_book;
    lxw_worksheet* m_sheet;
    CString m_name;
    std::map<std::pair<int, int>, Cell> m_cells;
    std::map<int, int> m_colPixels, m_rowPixels;
    std::vector<CVor_CellArea> m_merges;
    std::vector<Pic> m_pictures;
    CVor_CellArea m_selection;
    bool m_hasSelection = false;
    bool m_active = false;
    bool m_landscape = false;
    bool m_fitWidth = false;
};

class CVor_XlsxWorkbook
{
public:
    // The file to write at close (code page 936 path). The library writes the workbook into an
    // anonymous file in memory, which the safe save (safesave.h) then takes to the target: nothing
    // is left beside the target when the process dies, and a read-only target is refused. The
    // library keeps its own temporary files in tmpDir when given, else in the system's temporary
    // folder.
    explicit CVor_XlsxWorkbook(const CString& path, const QString& tmpDir = QString());
    ~CVor_XlsxWorkbook();
    CVor_XlsxWorkbook(const CVor_XlsxWorkbook&) = delete;
    CVor_XlsxWorkbook& operator=(const CVor_XlsxWorkbook&) = delete;

    // False when the workbook could not be made, and after Close.
    bool IsOpen() const { return m_book != nullptr; }
    lxw_workbook* Handle() const { return m_book; }

    // A sheet of the worksheet interface, owned by the workbook; null when refused (a name the
    // format does not allow or one that is taken).
    CVor_XlsxSheet* AddSheet(const CString& name);
    // A plain library sheet; null when refused.
    lxw_worksheet* AddLibrarySheet(const CString& name);
    // The library format of a style, made once; null when it cannot be made.
    lxw_format* Format(const CVor_XlsxStyle& style);

    // Writes the file through the safe save. True when the target holds the workbook and nothing
    // was refused on the way; false otherwise, the target as it was (the workbook is closed either
    // way). A workbook destroyed without Close writes nothing.
    bool Close();
    // Set by a writer that had a call refused; Close then answers false.
    void SetFailed() { m_failed = true; }
    bool HasFailed() const { return m_failed; }

private:
    lxw_workbook* m_book = nullptr;
    CString m_target;
    int m_scratch = -1; // the anonymous file the library writes
    QByteArray m_tmpDir;
    std::vector<std::unique_ptr<CVor_XlsxSheet>> m_sheets;
    std::map<CVor_XlsxStyle, lxw_format*> m_formats;
    bool m_failed = false;
};

// Column width in pixels of a width in character units, as the spreadsheet rounds it.
int Vor_XlsxColumnPixels(double chars);
