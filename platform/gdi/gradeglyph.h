#pragma once
// Grade signs: the Chinese rebar grade symbols (a ring crossed by bars, with strokes) that no font
// holds. One geometry serves both painters: the text writer of the bar model, which paints the
// "%%" grade tokens of table and sketch texts on any device context, and the text output of this
// layer, which paints the user-defined characters of code page 936 that stand for grade signs:
//
//   0xAAA2 (U+E001)  HRB335: a ring crossed by one bar, with a foot stroke
//   0xAAA3 (U+E002)  HRB400: a ring crossed by two bars, with a foot stroke
//   0xAAA4 (U+E003)  HRB500: a ring crossed by two bars, with foot and top strokes
//   0xAAAF (U+E00E)  a ring crossed by one bar (like the HPB300 sign)
//
// Sizes are fractions of the cell height o of the text; the sign itself is z = 0.6 o wide. The
// ring is an ellipse of half-axes 0.23 o x 0.16 o around the sign's centre.
#include <QChar>

class QPainter;
class QPointF;
class QColor;

// What a sign is made of: a ring crossed by one to three bars, a foot stroke below, a top stroke
// above.
struct CVor_GradeSign
{
    int bars = 1;
    bool foot = false;
    bool top = false;
};

// The signs there are: a ring with one bar; one bar and a foot; two bars and a foot; two bars, foot
// and top; three bars, foot and top. The grade table of the bar model gives each grade one of them.
constexpr CVor_GradeSign kGradeSignOne{1, false, false};
constexpr CVor_GradeSign kGradeSignOneFoot{1, true, false};
constexpr CVor_GradeSign kGradeSignTwo{2, true, false};
constexpr CVor_GradeSign kGradeSignTwoTop{2, true, true};
constexpr CVor_GradeSign kGradeSignThree{3, true, true};

constexpr double kGradeRingRx = 0.23;
constexpr double kGradeRingRy = 0.16;
// Advance of one sign, as a fraction of the em height (= the sign's size z).
constexpr double kGradeGlyphAdvance = 0.6;

// One straight move from a point: along the text (or back, when negative) or up (down when
// negative), by `amount` times the unit: the cell height o, the sign size z, or the signed height L
// (o with the sign of the device's y orientation, so that a flipped device flips the bars).
enum class VorSignUnit
{
    Cell,
    Size,
    SignedHeight
};
struct CVor_SignMove
{
    bool up;
    double amount;
    VorSignUnit unit;
};
// A stroke: from the sign's centre move to its base, then draw from base + `from` to base + `to`.
struct CVor_SignStroke
{
    CVor_SignMove base, from, to;
};
// The strokes of a sign (at most five); answers their number.
int gdiGradeSignStrokes(const CVor_GradeSign& sign, CVor_SignStroke out[5]);

// The sign a character of the private-use area stands for; false when it is not a grade sign.
bool gdiGradeSignOfChar(QChar c, CVor_GradeSign* sign);
// Paints the sign with its origin on the baseline at the left edge of its advance; em in device
// pixels; the painter's transform carries the text's rotation.
void gdiPaintGradeGlyph(QPainter& p, const QPointF& origin, double em, double hscale, const CVor_GradeSign& sign,
                        const QColor& color);
