#pragma once
// Texts of shape sketches and tables. A text may hold grade tokens: "%%" and the grade's table
// character (grade code + 64, so "%%A" is grade 1, "%%C" grade 3); the text writer draws them as
// grade symbols and the width estimate counts them as spaces.
#include "drawobject.h"

class CVor_String : public CVor_DrawObject
{
    DECLARE_SERIAL(CVor_String)
public:
    CVor_String();
    // Copies what set copies, and the status.
    explicit CVor_String(const CVor_String* other);
    ~CVor_String() override;

    void Move(CPoint offset) override;
    // The box of the four outline corners (normalised, not inflated).
    void LocateRect(CRect& rc) override;
    void setStatus(unsigned status) override { m_status = status; }
    void setTxtHigh(int height) override { m_txtHigh = height; }
    void setTxtAlign(unsigned align) override { m_align = align; }
    void setPrint(int print) override { m_print = print; }
    virtual int HitTest(CPoint p);

    int InRect(CRect r);
    // The four corners of the text's box. An alignment other than 0, 2 and 6 gives all four at the
    // anchor point (an empty outline that nothing hits).
    void getOutlinePt(CPoint& p1, CPoint& p2, CPoint& p3, CPoint& p4);
    void mirror(unsigned flags, CPoint centre);
    // Copies position, text, height, angle, alignment, colour, font name, print flag and group
    // index; not the status.
    void set(const CVor_String* other);

    CVor_Point m_point;   // anchor in drawing units
    int m_txtHigh = 1;    // drawing units (beside the point: a variable of every bar holds this)
    CString m_text;
    int m_angle = 0;      // degrees
    unsigned m_align = 0; // 0 left, 2 right, 6 centre
    CString m_fontName;
};

class CVor_Text : public CVor_String
{
    DECLARE_SERIAL(CVor_Text)
public:
    CVor_Text();
    explicit CVor_Text(const CVor_Text* other);
    ~CVor_Text() override;
    void Serialize(CArchive& ar) override;

    void draw(CDC* dc, unsigned long color, double scale, int offsetX, int offsetY, unsigned mirrorFlags,
              CPoint mirrorCentre, double penFactor);
    void draw(CDC* dc, double scale, int offsetX, int offsetY, unsigned mirrorFlags, CPoint mirrorCentre,
              double penFactor);
};

// Draws a text with grade tokens: height in device units, angle in degrees, align a text-align
// value (horizontal 0 left, 2 right, 6 centre; vertical 0 top, 8 bottom, 24 baseline).
void writeText(CDC* dc, CString text, CPoint at, int height, int angle, unsigned align, CString fontName, int weight,
               double penFactor);
// Width of a text in units of 0.55 x the text height, without a device.
double getFontWidth(CString text);

// The grade code of the token character after "%%", or 0 when it is none.
int Vor_GradeTokenCode(char ch);
// Paints one grade symbol centred at `centre`: size and signed height in device units, angle in
// radians.
void drawGradeText(CDC* dc, CPoint centre, int size, int signedHeight, double angle, int code, COLORREF color,
                   double penFactor);
// Width by which the symbol of a code exceeds its placeholder (only 55 and 56 do).
int gradeGlyphExtraWidth(CDC* dc, int code, int height, int placeholderWidth);
// Width of a text in the context's current font.
int getTextWidth(CDC* dc, const CString& text);
