#include "gradeglyph.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>

int gdiGradeOfChar(QChar c)
{
    switch (c.unicode()) {
    case 0xE001: return 2;
    case 0xE002: return 3;
    case 0xE003: return 4;
    case 0xE00E: return 6;
    default: return 0;
    }
}

void gdiPaintGradeGlyph(QPainter& p, const QPointF& origin, double em, double hscale, int code, const QColor& color)
{
    const double o = em;                 // cell height of the ideographic fonts equals the em
    const double z = 0.6 * o;            // symbol size
    const double cx = origin.x() + kGradeGlyphAdvance * em * hscale / 2;
    const double cy = origin.y() - 0.38 * em;   // middle of the em box above the baseline
    auto X = [&](double dx) { return cx + dx * hscale; };

    QPen pen(color);
    pen.setWidthF(std::max(1.0, o * 0.07));
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);

    QPainterPath path;
    const double rx = 0.23 * o * hscale, ry = 0.16 * o;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    auto bar = [&](double dx, double down, double up) {
        path.moveTo(X(dx), cy + down);
        path.lineTo(X(dx), cy - up);
    };
    auto stroke = [&](double y, double along, double back) {
        path.moveTo(X(-back), y);
        path.lineTo(X(along), y);
    };
    if (code == 2 || code == 6 || code == 1) {
        bar(0, 0.28 * o, 0.31 * o);
        if (code == 2)
            stroke(cy + 0.28 * o, 0.21 * o, 0.24 * o);
    } else {
        bar(-0.18 * z, 0.26 * o, 0.30 * o);
        bar(0.16 * z, 0.26 * o, 0.30 * o);
        stroke(cy + 0.28 * o, 0.21 * o, 0.26 * o);
        if (code == 4)
            stroke(cy - 0.28 * o, 0.21 * o, 0.26 * o);
    }
    p.drawPath(path);
    p.restore();
}
