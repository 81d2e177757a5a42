#pragma once
// The page and layout description every table carries: paper, orientation and margins, the title
// and the seven header and footer fields, the column captions with their widths and units, the row
// geometry, the page-summary options and the cover page. Every table file begins with its stored
// form; written alone (or followed by a table's body) it is a table template file.
#include "afx.h"
#include "cover.h"
#include "variable.h"

// Unit codes of columns and exports.
enum
{
    VOR_TUNIT_NONE = -1,
    VOR_TUNIT_MM = 0,
    VOR_TUNIT_CM = 1,
    VOR_TUNIT_M = 2,
    VOR_TUNIT_G = 3,
    VOR_TUNIT_KG = 4,
    VOR_TUNIT_T = 5
};

// Indexes of the eight header and footer fields, in the order of their text heights.
enum
{
    VOR_FIELD_TITLE = 0,
    VOR_FIELD_TOPRIGHT = 1,
    VOR_FIELD_HEAD1 = 2,
    VOR_FIELD_HEAD2 = 3,
    VOR_FIELD_HEAD3 = 4,
    VOR_FIELD_FOOTLEFT = 5,
    VOR_FIELD_FOOTMID = 6,
    VOR_FIELD_FOOTRIGHT = 7,
    VOR_FIELD_COUNT = 8
};

// A column-property record (caption and two integers); the template keeps its columns in three
// parallel arrays and never builds one.
class CVor_Colprop : public CObject
{
    DECLARE_DYNAMIC(CVor_Colprop)
public:
    CVor_Colprop(const CString& caption = CString(), int value1 = 0, int value2 = 0)
        : m_caption(caption), m_value1(value1), m_value2(value2)
    {
    }
    CString m_caption;
    int m_value1;
    int m_value2;
};

// Bounds of what a stored template may set, far beyond any real form: lengths in mm (paper sides,
// margins, gutter, row heights, caption text), text heights and borders in 0.1 mm, rows per page,
// columns and column widths in percent. Reading a template brings every value inside them, so no
// page computation can overflow and drawing a page costs what the page holds.
constexpr int VOR_TEMPLATE_MAX_MM = 5000;
constexpr int VOR_TEMPLATE_MAX_01MM = 20000;
constexpr int VOR_TEMPLATE_MAX_ROWS = 1000;
constexpr int VOR_TEMPLATE_MAX_WIDTH = 1000;

class CVor_Template : public CObject
{
    DECLARE_SERIAL(CVor_Template)
public:
    CVor_Template();
    ~CVor_Template() override;
    CVor_Template(const CVor_Template&) = delete;
    CVor_Template& operator=(const CVor_Template&) = delete;

    // The template part: version 9 written, 3 to 9 read (0 and below read as 5); any other
    // version throws the int -100.
    void Serialize(CArchive& ar) override;

    // Paper size in mm for the paper code and orientation (0 for an unknown paper code).
    int getRealW() const;
    int getRealH() const;
    // Factor turning a value in unit `from` into unit `to`; 1 across lengths and weights.
    static double transUnit(int from, int to);

    int getRowNum() const { return m_rowNum; }
    int getColumnNum() const { return m_columnNum; }
    int getDayangVarHigh() const { return m_dayangVarHigh; }
    int isTitleColorBk() const { return m_titleColorBk; }
    void setTitleColorBk(int on) { m_titleColorBk = on; }
    void setTitle(const CString& text) { m_varTitle.m_formula = text; }

    // The stretch column takes 100 minus the other widths (when it is a valid column).
    void adjustColWidth();
    // Page geometry only (orientation, margins, heights, column count, rows).
    void CopyPageSetting(const CVor_Template* source);
    // Applies another template (page, columns, title and cover; not the field texts).
    void loadTemplate(const CVor_Template* source);
    // Template files: the whole stored form of this object through its Serialize; reading takes
    // the template part only. Both answer 1 on success, 0 otherwise (an empty path, a missing
    // file, a file or archive error). The int -100 of an unknown version reaches the caller.
    int loadTemplateFromFile(const CString& path);
    int saveTemplateFile(const CString& path);

    // The field by index (VOR_FIELD_...).
    CVor_Variable* field(int index);
    const CVor_Variable* field(int index) const;

    // Fields, in declaration order.
    int m_showTitle = 1;
    CVor_Variable m_varTitle;
    CVor_Variable m_varTopRight;
    CVor_Variable m_varHead1, m_varHead2, m_varHead3;
    CVor_Variable m_varFootLeft, m_varFootMid, m_varFootRight;
    int m_txtHigh[VOR_FIELD_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0}; // 0.1 mm, by VOR_FIELD_...
    int m_marginTop = 0, m_marginBottom = 0, m_marginLeft = 0, m_marginRight = 0; // mm
    int m_gutter = 0;            // mm
    unsigned m_gutterPos = 0;    // 0 left, 1 top, else none
    unsigned m_pageNumStyle = 0; // 0 "page x of n" above the grid, 1 "- x -" at the bottom
    unsigned m_paper = 9;        // 8 A3, 9 A4, 11 A5, 12 B4, 13 B5, 5 custom
    int m_customW = 0, m_customH = 0; // mm
    int m_orientation = 0;       // 1 portrait, 2 landscape
    unsigned m_language = 0;     // 0 Chinese, 1 English
    int m_titleRowHigh = 0;      // mm, caption row
    int m_titleColorBk = 1;
    int m_rowHigh = 0;           // mm
    int m_rowNum = 0;
    unsigned m_fixedRows = 0;
    int m_pageSummary = 0;
    int m_sumWeight = 1, m_sumLength = 1, m_sumConnect = 1;
    int m_pageSummaryRows = 2;
    int m_columnNum = 0;
    int m_stretchCol = 0;
    CStringArray m_captions;
    CArray<int, int> m_widths; // percent of the grid width
    CArray<int, int> m_units;  // VOR_TUNIT_...
    int m_titleTxtHigh = 0;    // mm, captions and the page number
    double m_spare = 1.0;
    double m_outerBorder = 4.0; // 0.1 mm
    int m_dayangVarHigh = -1;   // 0.1 mm, -1 none set
    int m_hasCover = 0;
    CVor_TableCover m_cover;

protected:
    // Pads the three column arrays up to the column count (" ", 0, -1); never shrinks them.
    void padColumns(int count);
    // Brings every page value inside the bounds above.
    void limitLayout();
};
