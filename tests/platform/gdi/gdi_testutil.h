#pragma once
// Measuring helpers for rendered images: ink is any pixel clearly darker than white.
#include <QImage>
#include <QRect>

#include "picturecheck.h"

inline bool gdiIsInk(QRgb v, int threshold = 160)
{
    return qGray(v) < threshold;
}

// Bounding box of the ink within an area (the whole image by default); null when there is none.
inline QRect gdiInkBox(const QImage& img, QRect area = QRect())
{
    return korvo_test::inkBox(img, area.isNull() ? img.rect() : area, 160);
}

inline int gdiInkCount(const QImage& img, QRect area = QRect())
{
    return korvo_test::inkIn(img, area.isNull() ? img.rect() : area, 160);
}
