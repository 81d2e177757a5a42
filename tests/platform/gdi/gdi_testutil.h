#pragma once
// Measuring helpers for rendered images: ink is any pixel clearly darker than white.
#include <QImage>
#include <QRect>

inline bool gdiIsInk(QRgb v, int threshold = 160)
{
    return qGray(v) < threshold;
}

// Bounding box of the ink within an area (the whole image by default); null when there is none.
inline QRect gdiInkBox(const QImage& img, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    area = area.intersected(img.rect());
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (gdiIsInk(img.pixel(x, y))) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    if (l == INT_MAX)
        return QRect();
    return QRect(QPoint(l, t), QPoint(r, b));
}

inline int gdiInkCount(const QImage& img, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    area = area.intersected(img.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += gdiIsInk(img.pixel(x, y)) ? 1 : 0;
    return n;
}
