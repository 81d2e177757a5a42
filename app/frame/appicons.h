// The program's own icon and the icons of its three document kinds, drawn in code so that the
// window, the desktop entry and the file manager show the same pictures at every size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

enum class KorvoIcon
{
    Program,      // the program: a bent bar on the program's blue tile
    BarList,      // .pld
    ProcessList,  // .jgd
    QuantityList  // .ylb
};

// Every icon, in the order above.
constexpr KorvoIcon kKorvoIcons[] = {KorvoIcon::Program, KorvoIcon::BarList, KorvoIcon::ProcessList,
                                     KorvoIcon::QuantityList};
// The pixel sizes the icon theme gets a picture of.
constexpr int kKorvoIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The theme name of an icon: "korvo" for the program, "application-x-korvo-pld" ... for the
// document kinds (the names the desktop derives from their MIME types).
QString Vor_KorvoIconName(KorvoIcon icon);
// The theme folder the icon belongs in: "apps" or "mimetypes".
QString Vor_KorvoIconContext(KorvoIcon icon);

// Draws the icon into the square `box`.
void Vor_DrawKorvoIcon(QPainter& p, const QRectF& box, KorvoIcon icon);
// The icon as a transparent picture of size x size pixels.
QImage Vor_KorvoIconImage(KorvoIcon icon, int size);
// The icon as PNG and as SVG bytes.
QByteArray Vor_KorvoIconPng(KorvoIcon icon, int size);
QByteArray Vor_KorvoIconSvg(KorvoIcon icon);

// Writes the whole icon theme tree (hicolor/<n>x<n>/<context>/<name>.png and
// hicolor/scalable/<context>/<name>.svg) under `folder`; false when a file cannot be written.
bool Vor_WriteKorvoIconTheme(const QString& folder);
