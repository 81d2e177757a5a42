/*
 * Draws the program icon and three document icons with QPainter and writes them out as an icon
 * theme folder. Vor_DrawKorvoIcon is the single drawing entry: the PNG path paints into an image
 * of the wanted size, the SVG path into a generator, so both show the same design. Shapes are
 * placed as fractions of the box width, which lets one routine serve all sizes, with minimum pen
 * widths and dropped details for small ones. Vor_WriteKorvoIconTheme loops over icons and sizes
 * and leaves files with unchanged bytes alone.
 */
#include "appicons.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

const QColor kProgramBlue(0, 90, 160);

struct DocumentLook
{
    const char* ext;  // the label on the page
    QColor color;     // the label band and the motif
};

DocumentLook lookOf(KorvoIcon icon)
{
    switch (icon) {
    case KorvoIcon::BarList:
        return {"PLD", kProgramBlue};
    case KorvoIcon::ProcessList:
        return {"JGD", QColor(206, 98, 20)};
    case KorvoIcon::QuantityList:
        return {"YLB", QColor(30, 130, 70)};
    case KorvoIcon::Program:
        break;
    }
    // The program icon ends here with an empty label; it is drawn by drawProgram, which does not
    // use this look.
    return {"", kProgramBlue};
}

// A stirrup: a closed bent bar with its two hooks crossing into the corner, drawn in a unit box.
QPainterPath stirrup(const QRectF& r)
{
    QPainterPath path;
    // The shorter side sets the hook, so it fits a wide box as well as a tall one. A box of 100 by
    // 60 gives 25.2: the path starts at (25.2, 15.6), runs through the top left corner and round
    // the box back to it, and ends at (15.6, 25.2).
    const double hook = std::min(r.width(), r.height()) * 0.42;
    path.moveTo(r.left() + hook, r.top() + hook * 0.62);
    path.lineTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top());
    path.lineTo(r.left() + hook * 0.62, r.top() + hook);
    return path;
}

void drawProgram(QPainter& p, const QRectF& box)
{
    // The width alone sets the scale, so the box is expected to be square.
    const double s = box.width();
    const QRectF tile = box.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, kProgramBlue.lighter(125));
    fill.setColorAt(1, kProgramBlue.darker(115));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, s * 0.18, s * 0.18);
    p.fillPath(tilePath, fill);

    // The bent bar in white, a straight ribbed bar under it in the steel's orange.
    const QRectF bar(box.left() + s * 0.24, box.top() + s * 0.2, s * 0.52, s * 0.44);
    // The lower limit keeps the bar visible in small icons: at 16 pixels 0.085 of the width is
    // 1.36, so 1.5 is used; at 32 it is 2.72.
    QPen pen(Qt::white, std::max(1.5, s * 0.085), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // drawPath also fills with the current brush, so a brush left on the caller's painter would
    // fill the stirrup.
    p.setBrush(Qt::NoBrush);
    p.drawPath(stirrup(bar));

    const double y = box.top() + s * 0.8;
    QPen straight(QColor(255, 176, 60), std::max(1.5, s * 0.075), Qt::SolidLine, Qt::RoundCap);
    p.setPen(straight);
    p.drawLine(QPointF(box.left() + s * 0.2, y), QPointF(box.left() + s * 0.8, y));
    if (s >= 32) {
        // Ribs on the straight bar.
        QPen rib(QColor(255, 176, 60), std::max(1.0, s * 0.03), Qt::SolidLine, Qt::RoundCap);
        p.setPen(rib);
        for (int i = 0; i < 6; ++i) {
            // The ribs are centred from 0.25 to 0.75 of the width, inside the bar's own span of
            // 0.2 to 0.8.
            const double x = box.left() + s * (0.25 + i * 0.1);
            p.drawLine(QPointF(x - s * 0.025, y - s * 0.06), QPointF(x + s * 0.025, y + s * 0.06));
        }
    }
}

void drawDocument(QPainter& p, const QRectF& box, KorvoIcon icon)
{
    const DocumentLook look = lookOf(icon);
    const double s = box.width();
    const double fold = s * 0.24;
    // In a box 100 wide the page covers 14 to 86 across and 4 to 96 down. The motif area below
    // then takes 24 to 58 down and the label band 62 to 86, so changing one of these fractions can
    // make them overlap.
    const QRectF page(box.left() + s * 0.14, box.top() + s * 0.04, s * 0.72, s * 0.92);

    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), std::max(1.0, s / 32.0)));
    p.setBrush(QColor(252, 252, 252));
    p.drawPath(sheet);

    // The sheet's outline leaves its top right corner cut off; this darker triangle fills the
    // inner side of the cut and reads as the folded flap.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(214, 214, 214));
    p.drawPath(corner);

    // The motif above the label: rows of a list, a bent bar, or columns of quantities.
    const QRectF art(page.left() + s * 0.1, page.top() + s * 0.2, page.width() - s * 0.2, s * 0.34);
    const double w = std::max(1.0, s * 0.06);
    // Clears the grey of the folded corner, which would otherwise fill the paths of the motifs.
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case KorvoIcon::BarList: {
        QPen row(QColor(150, 150, 150), std::max(1.0, s * 0.035));
        p.setPen(row);
        for (int i = 0; i < 3; ++i) {
            const double y = art.top() + art.height() * (0.2 + i * 0.33);
            // The rows start at 0.45 of the motif's width, leaving a gap beside the bent bar,
            // which reaches only to 0.32.
            p.drawLine(QPointF(art.left() + art.width() * 0.45, y), QPointF(art.right(), y));
        }
        p.setPen(QPen(look.color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath l;
        l.moveTo(art.left(), art.top());
        l.lineTo(art.left(), art.bottom());
        l.lineTo(art.left() + art.width() * 0.32, art.bottom());
        p.drawPath(l);
        break;
    }
    case KorvoIcon::ProcessList: {
        p.setPen(QPen(look.color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF r(art.left() + art.width() * 0.18, art.top() + art.height() * 0.05,
                       art.width() * 0.64, art.height() * 0.9);
        p.drawPath(stirrup(r));
        break;
    }
    case KorvoIcon::QuantityList: {
        p.setPen(Qt::NoPen);
        p.setBrush(look.color);
        const double heights[] = {0.45, 0.8, 0.6, 1.0};
        // Four columns of one unit each, 1.45 units apart, fit the six units: the last runs from
        // 4.75 to 5.75.
        const double bw = art.width() / 6.0;
        for (int i = 0; i < 4; ++i) {
            // Each column is measured up from the bottom edge, so all four stand on one line; the
            // tallest fills the full height.
            const double h = art.height() * heights[i];
            p.drawRect(QRectF(art.left() + bw * (0.4 + i * 1.45), art.bottom() - h, bw, h));
        }
        break;
    }
    case KorvoIcon::Program:
        break;
    }

    // The label band with the file extension.
    const QRectF band(page.left(), page.bottom() - s * 0.34, page.width(), s * 0.24);
    // The motif's pen is still set here and would draw an outline round the band.
    p.setPen(Qt::NoPen);
    p.setBrush(look.color);
    p.drawRect(band);
    if (s >= 24) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        // At 24 pixels the band is 5.76 high, and 0.72 of that truncates to 4, so the minimum of 6
        // applies; at 48 the size is 8.
        f.setPixelSize(std::max(6, int(band.height() * 0.72)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignCenter, QString::fromLatin1(look.ext));
    }
}

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    // A file that is absent or cannot be read counts as changed and is written anew.
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return true;
    old.close();
    QSaveFile out(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves the old file
    // as it was.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

QString Vor_KorvoIconName(KorvoIcon icon)
{
    switch (icon) {
    case KorvoIcon::Program:
        return QStringLiteral("korvo");
    case KorvoIcon::BarList:
        return QStringLiteral("application-x-korvo-pld");
    case KorvoIcon::ProcessList:
        return QStringLiteral("application-x-korvo-jgd");
    case KorvoIcon::QuantityList:
        return QStringLiteral("application-x-korvo-ylb");
    }
    return {};
}

QString Vor_KorvoIconContext(KorvoIcon icon)
{
    return icon == KorvoIcon::Program ? QStringLiteral("apps") : QStringLiteral("mimetypes");
}

void Vor_DrawKorvoIcon(QPainter& p, const QRectF& box, KorvoIcon icon)
{
    // The hints, pens, brushes and fonts set while drawing are undone by the restore, so the
    // caller's painter comes back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (icon == KorvoIcon::Program)
        drawProgram(p, box);
    else
        drawDocument(p, box, icon);
    p.restore();
}

QImage Vor_KorvoIconImage(KorvoIcon icon, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before an icon with transparent
    // edges is painted on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    Vor_DrawKorvoIcon(p, QRectF(0, 0, size, size), icon);
    p.end();
    return img;
}

QByteArray Vor_KorvoIconPng(KorvoIcon icon, int size)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    Vor_KorvoIconImage(icon, size).save(&buf, "PNG");
    return bytes;
}

QByteArray Vor_KorvoIconSvg(KorvoIcon icon)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buf);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(Vor_KorvoIconName(icon));
    QPainter p(&svg);
    Vor_DrawKorvoIcon(p, QRectF(0, 0, 256, 256), icon);
    // The generator completes the document when painting ends, so bytes must not be returned
    // before this.
    p.end();
    return bytes;
}

bool Vor_WriteKorvoIconTheme(const QString& folder)
{
    bool ok = true;
    for (KorvoIcon icon : kKorvoIcons) {
        const QString file = Vor_KorvoIconName(icon);
        const QString ctx = Vor_KorvoIconContext(icon);
        for (int size : kKorvoIconSizes) {
            const QString dir = QStringLiteral("%1/hicolor/%2x%2/%3").arg(folder).arg(size).arg(ctx);
            // ok stands last in the chain so that the write is still tried after an earlier
            // failure; put first, it would skip all remaining files. One failure still makes the
            // final result false. Size 48 goes to a folder named 48x48.
            ok = QDir().mkpath(dir) && writeIfChanged(dir + QLatin1Char('/') + file + QStringLiteral(".png"),
                                                      Vor_KorvoIconPng(icon, size)) && ok;
        }
        const QString dir = QStringLiteral("%1/hicolor/scalable/%2").arg(folder, ctx);
        ok = QDir().mkpath(dir) &&
             writeIfChanged(dir + QLatin1Char('/') + file + QStringLiteral(".svg"), Vor_KorvoIconSvg(icon)) && ok;
    }
    return ok;
}
