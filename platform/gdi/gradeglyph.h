#pragma once
// Grade symbols of the private-use area. Code page 936 texts carry the grade signs of HRB335,
// HRB400 and HRB500 (and one more single-bar sign) as user-defined characters, which no installed
// font holds; the drawing layer paints them itself:
//
//   0xAAA2 (U+E001)  grade 2, HRB335: a ring crossed by one vertical bar, with a foot stroke
//   0xAAA3 (U+E002)  grade 3, HRB400: a ring crossed by two vertical bars, with a foot stroke
//   0xAAA4 (U+E003)  grade 4, HRB500: a ring crossed by two vertical bars, with foot and top strokes
//   0xAAAF (U+E00E)  grade 6: a ring crossed by one vertical bar (like the HPB300 sign)
//
// The proportions are those of the grade symbols the table painter draws for "%%" tokens: the ring
// is an ellipse of half-axes 0.23 x 0.16 of the font's cell height around the middle of the
// ideographic em box; bars run from 0.28 below to 0.31 above that centre. A symbol advances by
// 0.6 of the em height.
#include <QChar>

class QPainter;
class QPointF;
class QColor;

// The grade code a character stands for, or 0 when it is not a grade character.
int gdiGradeOfChar(QChar c);
// Advance of one symbol, as a fraction of the em height.
constexpr double kGradeGlyphAdvance = 0.6;
// Paints the symbol with its origin on the baseline at the left edge of its advance; em in device
// pixels; the painter's transform carries the text's rotation.
void gdiPaintGradeGlyph(QPainter& p, const QPointF& origin, double em, double hscale, int code, const QColor& color);
