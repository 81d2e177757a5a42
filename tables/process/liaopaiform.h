#pragma once
// The painter of one bar tag card. A page layout of the tag sheet makes one painter per page and,
// for every card slot, sets the origin, scale, unit, highlight and weight, hands over the texts and
// the bar (setData) and calls the draw operation of its card form. Every box is drawn through one
// scratch grid cell (border, text with grade symbols, shape sketch); the painter itself draws only
// the frames and the cut marks.
//
// Card units are 0.1 mm at scale 1, from the card origin (the top-left corner of the inner frame);
// card y runs down the printed page whatever the sign of the context's y mapping.
#include "afx.h"

class CDC;
class CVor_Cell;
class CVor_ModelReference;

class CVor_LiaoPaiForm
{
public:
    CVor_LiaoPaiForm(CDC* dc, CPoint origin, double scale);
    ~CVor_LiaoPaiForm() = default;
    CVor_LiaoPaiForm(const CVor_LiaoPaiForm&) = delete;
    CVor_LiaoPaiForm& operator=(const CVor_LiaoPaiForm&) = delete;

    // The texts and the bar (not owned, may be null) of the next card; the weight, origin, scale,
    // unit and background stay.
    void setData(const CString& project, const CString& story, const CString& eleType, const CString& liaopaiNum,
                 const CString& remark, const CString& ele, const CString& steelNum, const CString& count,
                 const CString& guige, const CString& length, CVor_ModelReference* steel);

    void OnDraw(CDC* dc);    // layout 0: upper and lower part, one above the other
    void OnDrawH(CDC* dc);   // layout 1: the two parts side by side
    void OnDrawJ(CDC* dc);   // layout 2: simple card
    void OnDrawJ43(CDC* dc); // layout 7: simple card, wider
    void OnDrawJ2(CDC* dc);  // layout 3: tall card with weight
    void OnDrawJ2H(CDC* dc); // layout 4: tall card folded into two halves
    // Layout 5 (wide 0: 500 wide) or 6 (610 wide): the tall card without weight.
    void OnDrawModel6(CDC* dc, int wide);

    CString m_project;
    CString m_story;
    CString m_jiagongNum; // kept; no card form prints it
    CString m_eleType;
    CString m_liaopaiNum;
    CString m_remark;
    CString m_ele;
    CString m_steelNum;
    CString m_count;
    CString m_guige;
    CString m_weight; // set by the page layouts
    CString m_length;
    CVor_ModelReference* m_pSteel = nullptr; // not owned
    double m_mapRatio = 1.0;
    int m_unit = 0; // cut-length caption: 0 mm, 1 cm, other m
    CDC* m_pDC;
    CPoint m_pt;
    double m_scale;
    int m_drawBk = 0;
    COLORREF m_bkColor = RGB(204, 236, 255);

    // The caption of the cut-length box for the unit.
    static const char* lengthCaption(int unit);
    // The element text of the tall cards: story, "__" and type when both are there, a line break
    // when anything came before, then the element.
    CString elementText() const;

private:
    CPoint at(CDC* dc, int x, int y) const;
    CRect box(CDC* dc, int x1, int y1, int x2, int y2) const;
    // One box through the cell: border flag, alignment (6 centre, 0 left, 2 right), font, height.
    void text(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2, const CString& text, const char* font,
              int height, unsigned align = 6, int border = 1);
    void shape(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2);
    // The frame lines of a rectangle in a pen of the width (card units times the scale).
    void frame(CDC* dc, int x1, int y1, int x2, int y2, int width);
    void polyline(CDC* dc, std::initializer_list<CPoint> points, int width);
    // Background and border of an outer area through the cell.
    void outer(CDC* dc, CVor_Cell& cell, int x1, int y1, int x2, int y2);
    void prepare(CVor_Cell& cell) const;
    // The upper part of the standard card (tag number to remark) at the x offset.
    void upperPart(CDC* dc, CVor_Cell& cell, int dx);
    // The lower part of the standard card at the offset: element, two bands of texts, the shape.
    void lowerPart(CDC* dc, CVor_Cell& cell, int dx, int dy, int eleBottom);
    // The simple card of width W (layouts 2 and 7) with its text heights.
    void simple(CDC* dc, int W, int hInfo, int hEle, int hRest);
    // The tall card of width W; with weight the weight row sits above the captions.
    void tall(CDC* dc, int W, bool weight);
    const char* countCaption() const;
    int lengthHeight() const;
};
