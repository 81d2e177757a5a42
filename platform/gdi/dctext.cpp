// Text of the device context: fonts from LOGFONT, measuring, TextOut, ExtTextOut and DrawText.
#include "afxdc.h"

#include "gditext.h"
#include "gradeglyph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// COLORREF keeps red in its lowest byte, so the channels go through the Get macros: 0x000000FF
// comes out as pure red. The QColor built from three channels is fully opaque.
QColor qc(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Face substitutes: the faces the program names, and the faces installed here.
QStringList familiesFor(const QString& face, int charSet)
{
    static const QString serifCjk = QStringLiteral("Noto Serif CJK SC");
    static const QString sansCjk = QStringLiteral("Noto Sans CJK SC");
    const QString f = face.trimmed();
    if (f == QStringLiteral(u"宋体") || f.compare(QStringLiteral("SimSun"), Qt::CaseInsensitive) == 0
        || f == QStringLiteral(u"新宋体") || f.compare(QStringLiteral("NSimSun"), Qt::CaseInsensitive) == 0)
        return {serifCjk};
    if (f == QStringLiteral(u"黑体") || f == QStringLiteral(u"微软雅黑")
        || f.compare(QStringLiteral("SimHei"), Qt::CaseInsensitive) == 0
        || f.compare(QStringLiteral("Microsoft YaHei"), Qt::CaseInsensitive) == 0)
        return {sansCjk};
    if (f.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Liberation Serif"), serifCjk};
    if (f.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Liberation Sans"), sansCjk};
    // With no face name the character set decides: ANSI_CHARSET gets the Latin sans face, any
    // other set the CJK serif face.
    if (f.isEmpty())
        return {charSet == ANSI_CHARSET ? QStringLiteral("Liberation Sans") : serifCjk, serifCjk};
    return {f, serifCjk};
}

// Goes by the family name alone. The answer switches resolve() between the fixed em box
// proportions and metrics measured from the font, so a CJK family without these letters in its
// name is measured like a Latin one.
bool isCjkFamily(const QString& family)
{
    return family.contains(QStringLiteral("CJK"));
}

// Cell height (ascent + descent) per em of a family, measured once (drawing runs on the user
// interface thread only).
double cellPerEm(const QFont& base, const QImage& surface)
{
    static QHash<QString, double> cache;
    const QString key = base.families().join(QLatin1Char('|')) + QString::number(base.weight())
                        + (base.italic() ? QStringLiteral("i") : QString());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont f(base);
    f.setStretch(100);
    f.setPixelSize(1000);
    QFontMetricsF fm(f, &surface);
    const double v = (fm.ascent() + fm.descent()) / 1000.0;
    // Metrics that come out at or near zero would make the division by this ratio blow up, so
    // anything up to 0.2 is replaced by 1, which treats the cell as equal to the em.
    const double r = v > 0.2 ? v : 1.0;
    cache.insert(key, r);
    return r;
}

}

// A font as the device draws it, in device pixels.
struct GdiFont
{
    QFont font;
    // Sizes the grade symbols, which are painted as shapes and do not come from the font.
    double em = 16;
    double ascent = 14;
    // Together with ascent this is the height of a text line and of the opaque background box.
    double descent = 2;
    double avgWidth = 8;
    double maxWidth = 16;
    double hscale = 1.0;      // horizontal stretch of the grade symbols
    double escapement = 0;    // degrees, counter-clockwise on the device
};

// A stretch of text drawn in one go. Joined in order, the runs of a layout give back the whole
// string, one QChar after the other; draw() counts on that when it matches characters to
// positions.
struct GdiRun
{
    QString text;
    // When set, text holds exactly one character and sign is filled in; otherwise sign is not
    // read.
    bool grade = false;
    CVor_GradeSign sign;
    double advance = 0;
};

// The steps shared by measuring and drawing: resolve() turns the LOGFONT of the context into
// device metrics, layout() splits a string into runs with that font, width() adds them up and
// draw() paints them. Measuring and drawing must use the same GdiFont and layout, or extents
// reported to the program will not match what appears.
struct GdiTextEngine
{
    // Works in a fixed order: the em size from lfHeight, then the vertical metrics, then the
    // unstretched widths, and only then the stretch for lfWidth, which is a ratio against those
    // widths. Nothing is cached here but the ratio from cellPerEm(), so each call follows the
    // current font and mapping.
    static GdiFont resolve(const CDC& dc)
    {
        const LOGFONT& lf = dc.m_st.font;
        GdiFont g;
        const QString face = gdiToQString(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
        const QStringList fams = familiesFor(face, lf.lfCharSet);
        QFont f;
        f.setFamilies(fams);
        // A weight of 0 means "don't care" and becomes normal; the clamp keeps other values within
        // the 1 to 1000 that QFont accepts.
        f.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight), 1, 1000)));
        f.setItalic(lf.lfItalic != 0);
        f.setUnderline(lf.lfUnderline != 0);
        f.setStrikeOut(lf.lfStrikeOut != 0);
        f.setKerning(false);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        const bool cjk = isCjkFamily(fams.front());
        // For a CJK family the cell is taken to be the em itself, so heights of 16 and -16 give
        // the same size.
        const double ratio = cjk ? 1.0 : cellPerEm(f, dc.m_metrics);
        const double sy = dc.scaleY();
        double em;
        // A negative lfHeight asks for the em height, a positive one for the whole cell. With a
        // scale of 1 and a ratio of 1.15, -16 gives an em of 16 pixels, while 16 gives about 13.9,
        // whose cell is then 16 high.
        if (lf.lfHeight < 0)
            em = -double(lf.lfHeight) * sy;
        else if (lf.lfHeight > 0)
            em = double(lf.lfHeight) * sy / ratio;
        else
            em = dc.m_dev.dpiY / 6.0 / ratio;     // the default: a 16 pixel cell at 96 dpi
        // QFont needs a point size above zero, and a tiny height or scale could otherwise reach
        // it.
        em = std::max(em, 0.01);
        // The size is set in points because that allows fractions, while setPixelSize() takes
        // whole pixels only. At 96 dpi an em of 16 pixels becomes 12 points.
        f.setPointSizeF(em * 72.0 / dc.m_dev.dpiY);
        g.em = em;
        if (cjk) {
            // The ideographic em box: 0.88 above the baseline, 0.12 below.
            g.ascent = 0.88 * em;
            g.descent = 0.12 * em;
        } else {
            QFontMetricsF fm(f, &dc.m_metrics);
            // Rescales the measured ascent and descent so that their sum is exactly ratio * em.
            // For a positive lfHeight that sum is the requested cell height, whatever rounding the
            // font metrics carry at this size.
            const double k = ratio * em / std::max(1e-9, fm.ascent() + fm.descent());
            g.ascent = fm.ascent() * k;
            g.descent = fm.descent() * k;
        }
        double natural;
        {
            QFontMetricsF fm(f, &dc.m_metrics);
            natural = cjk ? em * 0.5 : fm.averageCharWidth();
            g.maxWidth = cjk ? em : fm.maxWidth();
        }
        // An lfWidth of 0 keeps the natural proportions. Otherwise the sign is dropped and the
        // stretch is a percentage of the natural average: a CJK em of 16 has a natural width of 8,
        // so a wanted width of 6 gives 75 and an hscale of 0.75. The clamp is the range QFont
        // allows. avgWidth keeps the requested value, not the one rounded to a whole percent.
        if (lf.lfWidth != 0 && natural > 0) {
            const double want = std::fabs(double(lf.lfWidth)) * dc.scaleX();
            const int stretch = std::clamp(int(std::lround(100.0 * want / natural)), 1, 4000);
            f.setStretch(stretch);
            g.hscale = stretch / 100.0;
            g.avgWidth = want;
            g.maxWidth *= g.hscale;
        } else {
            g.avgWidth = natural;
        }
        // lfEscapement counts tenths of a degree, so 900 is a quarter turn.
        g.escapement = lf.lfEscapement / 10.0;
        g.font = f;
        return g;
    }

    // Collects ordinary characters until a grade symbol turns up, so that each stretch between
    // symbols is measured and drawn as a whole. An empty string gives no runs and therefore a
    // width of 0.
    static std::vector<GdiRun> layout(const CDC& dc, const GdiFont& g, const QString& s)
    {
        std::vector<GdiRun> runs;
        QFontMetricsF fm(g.font, &dc.m_metrics);
        QString cur;
        auto flush = [&]() {
            if (!cur.isEmpty()) {
                GdiRun r;
                r.text = cur;
                r.advance = fm.horizontalAdvance(cur);
                runs.push_back(r);
                cur.clear();
            }
        };
        for (QChar c : s) {
            CVor_GradeSign sign;
            if (gdiGradeSignOfChar(c, &sign)) {
                // The pending text has to go out before the symbol, or the runs would lose the
                // order of the string.
                flush();
                GdiRun r;
                r.text = QString(c);
                r.grade = true;
                r.sign = sign;
                // The symbol is not part of the font, so the stretch set on the QFont does not
                // reach it; hscale applies the same stretch by hand.
                r.advance = kGradeGlyphAdvance * g.em * g.hscale;
                runs.push_back(r);
            } else {
                cur += c;
            }
        }
        flush();
        return runs;
    }

    static double width(const std::vector<GdiRun>& runs)
    {
        double w = 0;
        for (const auto& r : runs)
            w += r.advance;
        return w;
    }

    // Draws runs with the reference point at device ref; align holds TA_ flags; positions (when
    // given) place each character along the baseline instead of the font's advances.
    static void draw(CDC& dc, const GdiFont& g, const std::vector<GdiRun>& runs, QPointF ref, UINT align,
                     const std::vector<double>* positions, double totalWidth, bool opaque)
    {
        // Without an active painter nothing is drawn, while callers can still measure and move the
        // current position.
        QPainter* p = dc.m_painter;
        if (!p || !p->isActive())
            return;
        p->save();
        // Moving the origin to the reference point first makes the text turn about that point, and
        // lets alignment offsets be worked out along the turned baseline. QPainter::rotate() turns
        // clockwise, hence the minus sign for the escapement.
        p->translate(ref);
        if (g.escapement != 0)
            p->rotate(-g.escapement);
        double x0 = 0;
        // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first;
        // otherwise centred text would be taken for right-aligned. TA_BASELINE and TA_BOTTOM below
        // overlap in the same way.
        if ((align & TA_CENTER) == TA_CENTER)
            x0 = -totalWidth / 2;
        else if (align & TA_RIGHT)
            x0 = -totalWidth;
        double base;
        if ((align & TA_BASELINE) == TA_BASELINE)
            base = 0;
        else if (align & TA_BOTTOM)
            base = -g.descent;
        else
            base = g.ascent;
        // Filled before any glyph so that it lies behind them. The box spans totalWidth from the
        // aligned start and one full cell in height, and it turns with the text.
        if (opaque)
            p->fillRect(QRectF(x0, base - g.ascent, totalWidth, g.ascent + g.descent), qc(dc.m_st.bkColor));
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setFont(g.font);
        p->setPen(qc(dc.m_st.textColor));
        p->setBackgroundMode(Qt::TransparentMode);
        double x = x0;
        // Runs on across all runs without being reset, since positions holds one entry for each
        // QChar of the whole string.
        size_t ci = 0;
        for (const auto& r : runs) {
            if (positions) {
                for (QChar c : r.text) {
                    const double px = x0 + (*positions)[ci++];
                    if (r.grade)
                        gdiPaintGradeGlyph(*p, QPointF(px, base), g.em, g.hscale, r.sign, qc(dc.m_st.textColor));
                    else
                        p->drawText(QPointF(px, base), QString(c));
                }
            } else {
                // The symbol takes the text colour and shares the baseline with the text around
                // it.
                if (r.grade)
                    gdiPaintGradeGlyph(*p, QPointF(x, base), g.em, g.hscale, r.sign, qc(dc.m_st.textColor));
                else
                    p->drawText(QPointF(x, base), r.text);
            }
            x += r.advance;
        }
        p->restore();
    }
};

// --- Measuring ----------------------------------------------------------------------------------

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    // Widths and heights are computed in device pixels and divided by the scale only at the end,
    // so rounding happens once for the whole string. An empty text still reports the full line
    // height, with a width of 0.
    const GdiFont g = GdiTextEngine::resolve(*this);
    const QString s = gdiToQString(text, count < 0 ? int(text ? std::strlen(text) : 0) : count);
    const double w = GdiTextEngine::width(GdiTextEngine::layout(*this, g, s));
    return CSize(int(std::lround(w / scaleX())), int(std::lround((g.ascent + g.descent) / scaleY())));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    if (!tm)
        return FALSE;
    const GdiFont g = GdiTextEngine::resolve(*this);
    const LOGFONT& lf = m_st.font;
    const double sx = scaleX(), sy = scaleY();
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = LONG(std::lround((g.ascent + g.descent) / sy));
    tm->tmAscent = LONG(std::lround(g.ascent / sy));
    // Taken as a difference so that ascent and descent add up to the height after rounding. With
    // 10.5 and 3.5, separate rounding gives 11 and 4, but the height is 14; this way the descent
    // is 3.
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    // The part of the cell beyond the em. It is 0 for a CJK family, where cell and em are equal.
    tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - LONG(std::lround(g.em / sy)));
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = LONG(std::lround(g.avgWidth / sx));
    tm->tmMaxCharWidth = LONG(std::lround(g.maxWidth / sx));
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = int(std::lround(m_dev.dpiX));
    tm->tmDigitizedAspectY = int(std::lround(m_dev.dpiY));
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // Outline fonts; the low bit is set for variable pitch, as Windows reports it.
    tm->tmPitchAndFamily = BYTE((lf.lfPitchAndFamily & 0xF0) | 0x06 | ((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

// Without a usable buffer the result is the size needed, terminator included; with one it is the
// number of bytes copied, without the terminator. For "Arial" that is 6 with a null pointer, and 3
// with a count of 4, which stores "Ari".
int CDC::GetTextFace(int count, LPTSTR face) const
{
    const int len = int(strnlen(m_st.font.lfFaceName, LF_FACESIZE));
    if (!face || count <= 0)
        return len + 1;
    const int n = std::min(len, count - 1);
    std::memcpy(face, m_st.font.lfFaceName, size_t(n));
    face[n] = 0;
    return n;
}

// --- Drawing ------------------------------------------------------------------------------------

bool CDC::drawTextRun(int x, int y, UINT options, LPCRECT rect, const char* text, int count, const int* dx)
{
    if (count < 0)
        return false;
    // With TA_UPDATECP the caller's coordinates are ignored and the text starts at the stored
    // current position.
    const bool updateCp = (m_st.textAlign & TA_UPDATECP) != 0;
    if (updateCp) {
        x = m_st.cpX;
        y = m_st.cpY;
    }
    const GdiFont g = GdiTextEngine::resolve(*this);
    const QString s = gdiToQString(text, count);
    const auto runs = GdiTextEngine::layout(*this, g, s);
    double total = GdiTextEngine::width(runs);
    std::vector<double> positions;
    // dx has one entry per byte of text, but positions needs one per character. With dx {6, 7, 7}
    // and an ASCII letter followed by a two-byte character, the positions are 0 and 6 and the
    // total is 20, each times scaleX(). The test of b against count keeps the reading inside dx.
    if (dx) {
        // Per-byte advances; a two-byte character of code page 936 takes both of its entries.
        double acc = 0;
        int b = 0;
        for (QChar c : s) {
            positions.push_back(acc * scaleX());
            // Code page 936 stores ASCII and the euro sign (0x80) in one byte, all else in two.
            const int bytes = (c.unicode() < 0x80 || c.unicode() == 0x20AC) ? 1 : 2;
            for (int k = 0; k < bytes && b < count; ++k, ++b)
                acc += dx[b];
        }
        total = acc * scaleX();
    }
    QPainter* p = m_painter;
    if (p && p->isActive() && m_st.rop2 != R2_NOP) {
        QRect clip;
        if (rect) {
            // The corners are copied, so the caller's rectangle is left alone. An axis may be
            // flipped by the mapping, so minimum and maximum restore the order. QRect built from
            // two points includes both of them, hence the -1: edges 10 and 20 cover pixels 10 to
            // 19.
            POINT q[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
            LPtoDP(q, 2);
            clip = QRect(QPoint(std::min(q[0].x, q[1].x), std::min(q[0].y, q[1].y)),
                         QPoint(std::max(q[0].x, q[1].x) - 1, std::max(q[0].y, q[1].y) - 1));
        }
        p->save();
        if (rect && (options & ETO_OPAQUE))
            p->fillRect(clip, qc(m_st.bkColor));
        // An existing clip is narrowed, never widened; replacing it is allowed only when the
        // context has none.
        if (rect && (options & ETO_CLIPPED))
            p->setClipRect(clip, m_st.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
        // Snaps the start to a whole device pixel, halves going up, so 10.5 becomes 11.
        const QPointF ref(std::floor(toDevX(x) + 0.5), std::floor(toDevY(y) + 0.5));
        GdiTextEngine::draw(*this, g, runs, ref, m_st.textAlign, dx ? &positions : nullptr, total,
                            m_st.bkMode == OPAQUE && !(options & ETO_OPAQUE));
        p->restore();
    }
    if (updateCp) {
        const int wl = int(std::lround(total / scaleX())) * (m_st.vpExtX / m_st.winExtX < 0 ? -1 : 1);
        const double rad = g.escapement * M_PI / 180.0;
        // Centred text leaves the current position where it is. The branch is empty but needed,
        // because TA_CENTER would otherwise also pass the TA_RIGHT test.
        if ((m_st.textAlign & TA_CENTER) == TA_CENTER) {
        } else if (m_st.textAlign & TA_RIGHT) {
            m_st.cpX -= int(std::lround(wl * std::cos(rad)));
        } else {
            m_st.cpX += int(std::lround(wl * std::cos(rad)));
        }
    }
    return true;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count)
{
    if (!text)
        return FALSE;
    if (count < 0)
        count = int(std::strlen(text));
    log("TextOut(" + std::to_string(x) + "," + std::to_string(y) + ",\"" + gdiToUtf8(text, count) + "\")");
    return drawTextRun(x, y, 0, nullptr, text, count, nullptr) ? TRUE : FALSE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, const int* dx)
{
    std::string e = "ExtTextOut(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(options);
    if (rect)
        e += ",(" + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right)
             + "," + std::to_string(rect->bottom) + ")";
    // A null text is logged as an empty string.
    e += ",\"" + (text ? gdiToUtf8(text, int(count)) : std::string()) + "\")";
    log(e);
    if (!text || count == 0) {
        // An empty text with ETO_OPAQUE only fills the rectangle.
        if (rect && (options & ETO_OPAQUE) && m_painter && m_painter->isActive()) {
            POINT q[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
            LPtoDP(q, 2);
            m_painter->fillRect(QRect(QPoint(std::min(q[0].x, q[1].x), std::min(q[0].y, q[1].y)),
                                      QPoint(std::max(q[0].x, q[1].x) - 1, std::max(q[0].y, q[1].y) - 1)),
                                qc(m_st.bkColor));
        }
        // Having nothing to draw counts as success. This path returns before drawTextRun(), so the
        // current position stays as it is.
        return TRUE;
    }
    return drawTextRun(x, y, options, rect, text, int(count), dx) ? TRUE : FALSE;
}

// Prepares the string first (prefixes, tabs, line breaks), then wraps and shortens it against the
// rectangle in device pixels, and finally either reports the size or draws. The order matters:
// measuring must see the text as it will be drawn.
int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = int(std::strlen(text));
    log("DrawText(\"" + gdiToUtf8(text, count) + "\",(" + std::to_string(rect->left) + "," + std::to_string(rect->top)
        + "," + std::to_string(rect->right) + "," + std::to_string(rect->bottom) + ")," + std::to_string(format) + ")");
    const GdiFont g = GdiTextEngine::resolve(*this);
    QString s = gdiToQString(text, count);
    // An ampersand is dropped and the character after it is kept as it is, so "&&" yields one
    // ampersand and a trailing one disappears: "A&&B&" becomes "A&B".
    if (!(format & DT_NOPREFIX)) {
        QString t;
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('&') && i + 1 < s.size())
                ++i;
            else if (s[i] == QLatin1Char('&'))
                continue;
            t += s[i];
        }
        s = t;
    }
    if (format & DT_EXPANDTABS)
        s.replace(QLatin1Char('\t'), QStringLiteral("        "));
    // With the carriage returns gone, a CR LF pair counts as one line break.
    s.remove(QLatin1Char('\r'));
    QStringList lines;
    // The replacement works on a copy because QString::replace() changes the string in place. In
    // the other branch, splitting an empty string still gives one empty line, so the height is
    // never zero lines.
    if (format & DT_SINGLELINE)
        lines << QString(s).replace(QLatin1Char('\n'), QLatin1Char(' '));
    else
        lines = s.split(QLatin1Char('\n'));

    // The rectangle in device pixels.
    POINT q[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(q, 2);
    const QRectF box(QPointF(std::min(q[0].x, q[1].x), std::min(q[0].y, q[1].y)),
                     QPointF(std::max(q[0].x, q[1].x), std::max(q[0].y, q[1].y)));
    auto measure = [&](const QString& line) { return GdiTextEngine::width(GdiTextEngine::layout(*this, g, line)); };

    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        QStringList wrapped;
        for (const QString& line : lines) {
            QString rest = line;
            while (!rest.isEmpty() && measure(rest) > box.width()) {
                // Starting at 1 guarantees that each pass uses up at least one character, so the
                // loop ends even when the box is narrower than a single glyph.
                int cut = 1;
                while (cut < rest.size() && measure(rest.left(cut + 1)) <= box.width())
                    ++cut;
                // Prefer the last space within the fitting part.
                const int sp = rest.left(cut + 1).lastIndexOf(QLatin1Char(' '));
                int take = cut;
                // The search for a space includes the first character that no longer fits, so a
                // word ending exactly at the edge stays whole. With room for three characters, "ab
                // cd" has cut 3, finds the space at 2, and gives "ab" and then "cd". Without a
                // usable space the line breaks between characters.
                if (sp > 0)
                    take = sp;
                wrapped << rest.left(take);
                rest = rest.mid(take);
                if (rest.startsWith(QLatin1Char(' ')))
                    rest = rest.mid(1);
            }
            wrapped << rest;
        }
        lines = wrapped;
    }
    if (format & DT_END_ELLIPSIS) {
        for (QString& line : lines) {
            if (measure(line) > box.width()) {
                const QString dots = QStringLiteral("...");
                // Shortens from the end until the text and the dots fit together. In a box too
                // narrow even for the dots, the line ends up as the dots alone.
                while (!line.isEmpty() && measure(line + dots) > box.width())
                    line.chop(1);
                line += dots;
            }
        }
    }
    // Whole pixels keep the spacing of the lines even, and the minimum of 1 keeps tiny fonts from
    // stacking all lines at the same place.
    const double lineH = std::max(1.0, std::round(g.ascent + g.descent));
    const double totalH = lineH * lines.size();
    double maxW = 0;
    for (const QString& line : lines)
        maxW = std::max(maxW, measure(line));
    const int heightLog = int(std::lround(totalH / scaleY()));
    // Only the rectangle is changed and nothing is drawn. With DT_WORDBREAK the width may shrink
    // but not grow: lines at most 150 wide in a rectangle of 200 bring it to 150.
    if (format & DT_CALCRECT) {
        const int wl = int(std::lround(maxW / scaleX()));
        const int sxs = m_st.vpExtX / m_st.winExtX < 0 ? -1 : 1;
        const int sys = m_st.vpExtY / m_st.winExtY < 0 ? -1 : 1;
        if (!(format & DT_WORDBREAK) || wl < std::abs(rect->right - rect->left))
            rect->right = rect->left + sxs * wl;
        rect->bottom = rect->top + sys * heightLog;
        return heightLog;
    }
    double top = box.top();
    // Vertical placement applies to single-line text only; several lines start at the top. A line
    // of 16 in a box of 40 is centred 12 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = box.top() + (box.height() - lineH) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom() - lineH;
    }
    if (m_painter && m_painter->isActive()) {
        m_painter->save();
        if (!(format & DT_NOCLIP))
            m_painter->setClipRect(box, m_st.hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
        // draw() turns text by the escapement, so a copy without it keeps these lines level in the
        // rectangle. Layout can go on using g, as it does not look at the escapement.
        GdiFont flat = g;
        flat.escapement = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const auto runs = GdiTextEngine::layout(*this, g, lines[i]);
            const double w = GdiTextEngine::width(runs);
            double x = box.left();
            UINT align = TA_TOP;
            // x is only the reference point; draw() shifts the line by half or all of its width
            // according to the matching TA_ flag.
            if (format & DT_CENTER) {
                x = (box.left() + box.right()) / 2;
                align |= TA_CENTER;
            } else if (format & DT_RIGHT) {
                x = box.right();
                align |= TA_RIGHT;
            }
            GdiTextEngine::draw(*this, flat, runs, QPointF(x, top + i * lineH), align, nullptr, w, m_st.bkMode == OPAQUE);
        }
        m_painter->restore();
    }
    // The result runs from the top of the rectangle to the bottom of the placed line, not just the
    // line height: 12 + 16 = 28 in the centred case.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return int(std::lround((top - box.top() + lineH) / scaleY()));
    return heightLog;
}

// Makes a font for widgets from the same face substitutes as the device text, but takes lfHeight
// directly as pixels, without the mapping or resolution of a context.
QFont gdiWidgetFont(const LOGFONT& lf)
{
    const QString face = gdiToQString(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
    QFont f;
    f.setFamilies(familiesFor(face, lf.lfCharSet));
    // -16 gives 16 pixels; a positive 16 is a cell height and gives 14.
    const int h = std::abs(int(lf.lfHeight));
    // A cell height holds about 1.15 em of a CJK face.
    f.setPixelSize(std::max(1, lf.lfHeight < 0 ? h : int(std::lround(h / 1.15))));
    // A weight of 0 leaves QFont's default. Others are cut down to a multiple of ten and held
    // between 100 and 900, so 555 becomes 550.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight / 10 * 10), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    return f;
}
