#include "uiscale.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstdlib>

namespace {
int g_dpiOverride = 0;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (p < 0) != (c < 0);
    long long q = (std::llabs(p) + half) / std::llabs(static_cast<long long>(c));
    if (negative)
        q = -q;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return int(q);
}

int uiScalePercentForDpi(int dpi)
{
    if (dpi <= 0)
        dpi = 96;
    int percent = MulDiv(dpi, 100, 96);
    if (percent < 150)
        percent = 150;
    if (percent > 225)
        percent = 225;
    return percent;
}

void setUiDpiOverride(int dpi)
{
    g_dpiOverride = dpi > 0 ? dpi : 0;
}

int uiDpiX()
{
    if (g_dpiOverride)
        return g_dpiOverride;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchX()) : 96;
}

int uiDpiY()
{
    if (g_dpiOverride)
        return g_dpiOverride;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInchY()) : 96;
}

int uiScalePercent()
{
    return uiScalePercentForDpi(uiDpiX());
}

int scaleByUi(int n)
{
    return MulDiv(n, uiScalePercent(), 100);
}

void scaleDialogForDpi(QWidget* dialog)
{
    if (!dialog)
        return;
    const int s = uiScalePercent();
    dialog->resize(MulDiv(dialog->width(), s, 100), MulDiv(dialog->height(), s, 100));
    for (QObject* o : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        const QRect r = w->geometry();
        const int left = MulDiv(r.left(), s, 100);
        const int top = MulDiv(r.top(), s, 100);
        const int right = MulDiv(r.left() + r.width(), s, 100);
        const int bottom = MulDiv(r.top() + r.height(), s, 100);
        w->setGeometry(left, top, right - left, bottom - top);
    }
}

int pointsToFontHeight(int points)
{
    return -MulDiv(points, uiDpiY(), 72);
}

QFont uiFont(int points, int weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The pixel size the LOGFONT height gives at the shell's DPI.
    f.setPixelSize(-pointsToFontHeight(points));
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return f;
}

void setChildFonts(QWidget* parent, const QFont* font)
{
    if (!parent)
        return;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        w->setFont(font ? *font : QApplication::font());
    }
}
