#pragma once
// What a picture shows, for tests that render a window or a page: where a widget lies in a grab of
// its window, what is drawn inside a rectangle, and how far a rendering strays from a reviewed
// reference image.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace korvo_test {

// Where `w` lies in a grab of `top`, clipped to it; empty when `w` is hidden or not inside `top`.
inline QRect placeIn(const QWidget* w, const QWidget* top)
{
    if (!w || !top || !w->isVisible() || !(w == top || top->isAncestorOf(w)))
        return {};
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size()).intersected(top->rect());
}

// Where a rectangle of a view's viewport (an item's visualRect, a tree's visualItemRect) lies in a
// grab of `top`, clipped to the part of the view one sees; empty when it is out of sight.
inline QRect viewportPlaceIn(const QAbstractItemView* view, const QRect& rect, const QWidget* top)
{
    const QRect seen = placeIn(view ? view->viewport() : nullptr, top);
    if (seen.isEmpty())
        return {};
    return rect.translated(view->viewport()->mapTo(top, QPoint(0, 0))).intersected(seen);
}

// Where the item at `index` lies in a grab of `top` (see viewportPlaceIn).
inline QRect itemPlaceIn(const QAbstractItemView* view, const QModelIndex& index, const QWidget* top)
{
    return index.isValid() ? viewportPlaceIn(view, view->visualRect(index), top) : QRect();
}

// A pixel darker than `level` (grey 0 to 255).
inline bool isInk(QRgb c, int level = 128)
{
    return qGray(c) < level;
}

// The pixels of `rect` (clipped to the image) for which `pred` holds.
template <typename Pred>
int countPixels(const QImage& img, QRect rect, Pred pred)
{
    rect = rect.intersected(img.rect());
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Pixels of `rect` within `tolerance` of `color` on every channel.
inline int pixelsNear(const QImage& img, const QRect& rect, QColor color, int tolerance = 24)
{
    return countPixels(img, rect, [&](QRgb c) {
        return std::abs(qRed(c) - color.red()) <= tolerance && std::abs(qGreen(c) - color.green()) <= tolerance &&
               std::abs(qBlue(c) - color.blue()) <= tolerance;
    });
}

// Pixels of `rect` darker than `level`.
inline int inkIn(const QImage& img, const QRect& rect, int level = 128)
{
    return countPixels(img, rect, [&](QRgb c) { return isInk(c, level); });
}

// Pixels of `rect` whose grey differs by more than `difference` from the commonest grey there: what
// stands out from a background of any colour (white text on a blue tab, a picture on a button).
inline int markedIn(const QImage& img, QRect rect, int difference = 64)
{
    rect = rect.intersected(img.rect());
    int counts[256] = {};
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[qGray(img.pixel(x, y))];
    const int background = int(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
    return countPixels(img, rect, [&](QRgb c) { return std::abs(qGray(c) - background) > difference; });
}

// The smallest rectangle holding every pixel of `rect` that is darker than `level`; empty when none.
inline QRect inkBox(const QImage& img, QRect rect, int level = 128)
{
    rect = rect.intersected(img.rect());
    int left = rect.right() + 1, top = rect.bottom() + 1, right = rect.left() - 1, bottom = rect.top() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (isInk(img.pixel(x, y), level)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of the ink of `a` that lies farther than `r` pixels from any ink of `b` (1 when `a` has
// none): small when both show the same strokes in the same places, whatever the anti-aliasing.
inline double strayInk(const QImage& a, const QImage& b, int r, int level = 128)
{
    int ink = 0, stray = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!isInk(a.pixel(x, y), level))
                continue;
            ++ink;
            bool near = false;
            for (int dy = -r; dy <= r && !near; ++dy)
                for (int dx = -r; dx <= r && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < b.width() && yy < b.height() && isInk(b.pixel(xx, yy), level);
                }
            stray += near ? 0 : 1;
        }
    return ink ? double(stray) / ink : 1.0;
}

// A view that shows a page of a table, as a grab of `top` shows it: white paper over a good part of
// the view, with ink on it.
inline void expectPageShown(const QImage& img, const QWidget* view, const QWidget* top)
{
    const QRect at = placeIn(view, top);
    ASSERT_FALSE(at.isEmpty());
    EXPECT_GT(pixelsNear(img, at, Qt::white, 4), at.width() * at.height() / 5) << "paper";
    EXPECT_GT(inkIn(img, at), 1000) << "ink on the paper";
}

// A dialog as its picture shows it: every visible button, box, text field and label lies wholly
// inside the dialog and shows something (its text, its frame), and no two buttons, boxes or text
// fields cover each other (a label may reach under the box it names).
inline void expectControlsLaidOut(const QImage& img, const QWidget* dlg)
{
    std::vector<std::pair<QRect, QString>> placed;
    for (const QWidget* w : dlg->findChildren<QWidget*>()) {
        const bool label = qobject_cast<const QLabel*>(w);
        const bool control = label || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
                             qobject_cast<const QLineEdit*>(w);
        // Parts of a compound control (the text field of an editable box) come with it.
        if (!control || !w->isVisible() || qobject_cast<const QComboBox*>(w->parentWidget()))
            continue;
        const QRect at(w->mapTo(dlg, QPoint(0, 0)), w->size());
        QString name = QString::fromLatin1(w->metaObject()->className());
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            name += QLatin1Char(' ') + b->text();
        else if (auto* l = qobject_cast<const QLabel*>(w))
            name += QLatin1Char(' ') + l->text();
        EXPECT_TRUE(dlg->rect().contains(at)) << name.toStdString() << " leaves the dialog";
        EXPECT_GT(markedIn(img, at, 48), 0) << name.toStdString() << " shows nothing";
        if (label)
            continue;
        for (const auto& [other, otherName] : placed)
            EXPECT_FALSE(other.intersects(at)) << name.toStdString() << " covers " << otherName.toStdString();
        placed.emplace_back(at, name);
    }
    EXPECT_FALSE(placed.empty());
}

// Compares `image` with the reviewed reference image `name` under tests/data: the same size, and at
// most `tolerance` of either's ink farther than 2 pixels from the other's. With
// KORVO_UPDATE_REFERENCE=1 the image is first written as the new reference, in grey (look at it
// before committing it).
inline ::testing::AssertionResult matchesReference(const QImage& image, const QString& name, double tolerance = 0.02)
{
    const QString path = dataDir() + QLatin1Char('/') + name;
    // Grey levels are all the comparison reads, and they keep the reference small.
    if (qEnvironmentVariableIntValue("KORVO_UPDATE_REFERENCE") == 1 &&
        !image.convertToFormat(QImage::Format_Grayscale8).save(path))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    const QImage reference(path);
    if (reference.isNull())
        return ::testing::AssertionFailure() << "missing reference " << path.toStdString();
    if (reference.size() != image.size())
        return ::testing::AssertionFailure() << name.toStdString() << ": size differs from the reference";
    const double extra = strayInk(image, reference, 2), missing = strayInk(reference, image, 2);
    if (extra >= tolerance || missing >= tolerance)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << extra * 100 << " % of the ink is not in the reference, "
                                             << missing * 100 << " % of the reference's ink is missing";
    return ::testing::AssertionSuccess();
}

} // namespace korvo_test
