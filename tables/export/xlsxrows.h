#pragma once
// What the data rows of every exported workbook sheet share: numbers as text in a column's unit
// with the screen's rounding, the specification text and grade mark of a bar, lengths, counts and
// totals of a bar, spacings, bar tags, and the row kinds (bar row, group row, text row) with their
// heights and cell formats.
#include "CString.h"

#include <QImage>

class CVor_Armix;
class CVor_ProcessSteel;
class CVor_ReferenceBase;
class CVor_XlsxExport;
struct lxw_worksheet;

// Row heights in pixels.
constexpr int VOR_XLSX_BAR_ROW = 58;
constexpr int VOR_XLSX_GROUP_ROW = 26;
constexpr int VOR_XLSX_TEXT_ROW = 24;

// A number in a unit code: no decimals for mm and any other code, one for cm, three for m; a last
// "0" after the point is shortened away (12.0 -> 12 in cm, 2.500 -> 2.50 in m).
CString Vor_XlsxNumber(double value, int unit);

// "HRB400 Φ12", "φ Φ6.5", "HRB400 Φ8环"; a truss series gives its series text.
CString Vor_XlsxSpecText(int grade, float d, int kind);
// The grade mark in the table font: "%%C12", "%%s20", "%%A6.5"; a truss series its series text.
CString Vor_XlsxGradeMarkText(int grade, float d, int kind);
// The grade mark drawn on a 168 x 84 white bitmap and cut to its ink (null when it cannot be made).
QImage Vor_XlsxGradeMark(int grade, float d, int kind);

// Lengths, counts and totals of a bar. unitD is the drawing column's unit, the other unit the
// column written. m is the number of elements (below 1 counts as 1).
CString Vor_XlsxLengthText(CVor_Armix& bar, int unitD, int unitL);
CString Vor_XlsxCountText(const CVor_Armix& bar);
CString Vor_XlsxTotalCountText(const CVor_Armix& bar, int m);
// The total length T of the bar's count times m, in unitD.
double Vor_XlsxTotal(CVor_Armix& bar, int m, int unitD);
CString Vor_XlsxTotalLengthText(CVor_Armix& bar, int m, int unitD, int unit);
CString Vor_XlsxTotalWeightText(CVor_Armix& bar, int m, int unitD, int unit);

// "a", "a\nb", "a\nb\n(搭c)" of the three spacing texts read as integers.
CString Vor_XlsxSpacingText(const CString& normal, const CString& dense, const CString& lap);

// The tag numbers ("料牌 3", "料牌 3.1") and the tag materials of the tags from..to-1 (to below 0:
// to the last), each joined by "\n".
void Vor_XlsxTagTexts(const CVor_ProcessSteel& bar, int from, int to, CString& numbers, CString& materials);

// Row writers of a sheet being written.
class CVor_XlsxRows
{
public:
    CVor_XlsxRows(CVor_XlsxExport& x, lxw_worksheet* sheet, int columns) : m_x(x), m_sheet(sheet), m_columns(columns)
    {
    }

    int columns() const { return m_columns; }
    CVor_XlsxExport& out() { return m_x; }

    // A 58 px row whose cells start empty: the drawing column in F6, the column after it in F5,
    // the rest in F4.
    void barRow(int row, int drawingColumn);
    // A 24 px row whose cells start empty in F4.
    void textRow(int row);
    // A 26 px row with one text merged across all columns in F8.
    void groupRow(int row, const CString& text);
    void text(int row, int col, const CString& text, int format);
    // The specification text and, over it, the grade mark.
    void spec(int row, int col, const CVor_Armix& bar);
    // The shape drawing of the bar; "大样图生成失败" in F7 when it cannot be made or placed. A bar
    // with a typed length and no shape gets nothing.
    void drawing(int row, int col, CVor_Armix& bar);
    // An image line: a picture of the graphic h pixels high across the sheet at column 0, in a row
    // of h + 8 pixels with one blank merged over columns 0 to last.
    void imageRow(int row, CVor_ReferenceBase* graphic, int lineRows, int last);

    // The picture height of an image line of that many rows: 48 px a row, kept within 144..320.
    static int imageHeight(int lineRows);
    // The wide picture of an image line's graphic: 2160 px wide, three times h high.
    static QImage wideImage(CVor_ReferenceBase* graphic, int h);

private:
    CVor_XlsxExport& m_x;
    lxw_worksheet* m_sheet;
    int m_columns;
};
