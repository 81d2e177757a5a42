/*
 * Describes a grade sign as a few strokes measured from the ring's centre and paints ring and
 * strokes as one path. A private-use character is first mapped to a sign; the sign is then
 * expanded into moves that carry a unit each, and the painter resolves those units to pixels. The
 * stroke list holds no pixel values, so a painter with another y orientation can resolve it in its
 * own way.
 */
#include "gradeglyph.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>

int gdiGradeSignStrokes(const CVor_GradeSign& sign, CVor_SignStroke out[5])
{
    using U = VorSignUnit;
    int n = 0;
    if (sign.bars <= 1) {
        // One bar through the ring; its foot sits at the bar's lower end.
        out[n++] = {{false, 0, U::Cell}, {true, -0.28, U::SignedHeight}, {true, 0.31, U::SignedHeight}};
        if (sign.foot)
            out[n++] = {{true, -0.28, U::SignedHeight}, {false, 0.21, U::Cell}, {false, -0.24, U::Cell}};
        return n;
    }
    // Two bars stand left and right of the centre, and only a third one takes the centre itself.
    // The places are in sign sizes: -0.18 is 0.108 o to the left.
    const double places[3] = {-0.18, 0.16, 0.0};
    // The cap of three bars keeps the total, with foot and top, within the five entries of out.
    for (int i = 0; i < std::min(sign.bars, 3); ++i)
        out[n++] = {{false, places[i], U::Size}, {true, -0.26, U::SignedHeight}, {true, 0.30, U::SignedHeight}};
    if (sign.foot)
        out[n++] = {{true, -0.28, U::Cell}, {false, 0.21, U::Cell}, {false, -0.26, U::Cell}};
    if (sign.top)
        out[n++] = {{true, 0.28, U::Cell}, {false, 0.21, U::Cell}, {false, -0.26, U::Cell}};
    return n;
}

bool gdiGradeSignOfChar(QChar c, CVor_GradeSign* sign)
{
    CVor_GradeSign s;
    switch (c.unicode()) {
    case 0xE001: s = kGradeSignOneFoot; break; // HRB335
    case 0xE002: s = kGradeSignTwo; break;     // HRB400
    case 0xE003: s = kGradeSignTwoTop; break;  // HRB500
    case 0xE00E: s = kGradeSignOne; break;     // single bar
    default: return false;
    }
    if (sign)
        *sign = s;
    return true;
}

void gdiPaintGradeGlyph(QPainter& p, const QPointF& origin, double em, double hscale, const CVor_GradeSign& sign,
                        const QColor& color)
{
    const double o = em; // cell height of the ideographic fonts equals the em
    const double cx = origin.x() + kGradeGlyphAdvance * em * hscale / 2;
    const double cy = origin.y() - 0.38 * em; // middle of the em box above the baseline

    QPen pen(color);
    pen.setWidthF(std::max(1.0, o * 0.07));
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);

    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), kGradeRingRx * o * hscale, kGradeRingRy * o);
    // Screen y grows downwards; the painter's transform turns the whole sign.
    auto move = [&](QPointF at, const CVor_SignMove& m) {
        // Cell and SignedHeight are both o here, because the subtraction in y below already gives
        // the upward direction.
        const double unit = m.unit == VorSignUnit::Size ? kGradeGlyphAdvance * o : o;
        const double len = m.amount * unit;
        return m.up ? QPointF(at.x(), at.y() - len) : QPointF(at.x() + len * hscale, at.y());
    };
    CVor_SignStroke strokes[5];
    const int n = gdiGradeSignStrokes(sign, strokes);
    for (int i = 0; i < n; ++i) {
        const QPointF base = move(QPointF(cx, cy), strokes[i].base);
        path.moveTo(move(base, strokes[i].from));
        path.lineTo(move(base, strokes[i].to));
    }
    p.drawPath(path);
    p.restore();
}
