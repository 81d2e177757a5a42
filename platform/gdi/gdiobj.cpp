/*
 * Implements the creation, query and deletion of the drawing objects, plus the shared stock set. A
 * Create method checks its input, stores the description in the object's fields and sets m_valid;
 * the query methods refuse to answer until that flag is set. The indirect and convenience forms
 * funnel into one basic form per class, so the checks live in one place. Bitmaps and regions keep
 * their content in Qt's QImage and QRegion, and the code converts between GDI's exclusive right
 * and bottom edges and Qt's inclusive ones.
 */
#include "gdiobj.h"

#include "afxdc.h"

#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <cstring>

// Only the flag is cleared; the fields keep their old values until the next Create. The answer
// tells whether there was a description, so a second call in a row returns FALSE.
BOOL CGdiObject::DeleteObject()
{
    const BOOL was = m_valid;
    m_valid = false;
    return was;
}

namespace {
// Array positions follow the stock numbers: brushes directly, pens from WHITE_PEN, fonts from
// OEM_FIXED_FONT. Position 5 of the fonts, number 15, is filled but FromStock doesn't hand it out.
struct Stock
{
    CBrush brushes[6];
    CPen pens[3];
    CFont fonts[8];
    Stock()
    {
        brushes[WHITE_BRUSH].CreateSolidBrush(RGB(255, 255, 255));
        brushes[LTGRAY_BRUSH].CreateSolidBrush(RGB(192, 192, 192));
        brushes[GRAY_BRUSH].CreateSolidBrush(RGB(128, 128, 128));
        brushes[DKGRAY_BRUSH].CreateSolidBrush(RGB(64, 64, 64));
        brushes[BLACK_BRUSH].CreateSolidBrush(RGB(0, 0, 0));
        LOGBRUSH lb{BS_NULL, 0, 0};
        brushes[NULL_BRUSH].CreateBrushIndirect(&lb);
        pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, 0);
        // The system fonts: 16 pixels high at 96 dpi (cell height), the default face.
        for (int i = 0; i < 8; ++i) {
            // True for i = 0, 1 and 6, that is stock numbers 10, 11 and 16.
            const bool fixed = (i + OEM_FIXED_FONT == OEM_FIXED_FONT || i + OEM_FIXED_FONT == ANSI_FIXED_FONT
                                || i + OEM_FIXED_FONT == SYSTEM_FIXED_FONT);
            fonts[i].CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0,
                                BYTE(fixed ? FIXED_PITCH : VARIABLE_PITCH), "宋体");
        }
    }
};
// Built on the first call, so code that runs during static initialisation can already ask for
// stock objects.
Stock& stock()
{
    static Stock s;
    return s;
}
}

// The pointer refers to an object shared by the whole process and owned by the stock set. Callers
// must not free it, and deleting or recreating its description would change it for everyone.
CGdiObject* CGdiObject::FromStock(int index)
{
    Stock& s = stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return &s.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return &s.pens[index - WHITE_PEN];
    // Number 15 lies inside the font range but names no stock object, hence the explicit
    // exclusion.
    if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != 15)
        return &s.fonts[index - OEM_FIXED_FONT];
    return nullptr;
}

// --- CPen ---------------------------------------------------------------------------------------

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = UINT(style);
    m_width = width < 0 ? 0 : width;
    m_color = color;
    // Dash lengths from an earlier user-style creation would otherwise survive in a reused pen.
    m_user.clear();
    m_valid = true;
    return TRUE;
}

// All checks come before the first assignment, so a refused call leaves the pen as it was,
// including its validity.
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    if (!brush)
        return FALSE;
    const UINT kindBits = UINT(style) & PS_TYPE_MASK;
    const UINT base = UINT(style) & PS_STYLE_MASK;
    // A cosmetic pen is one pixel wide; a user style needs its lengths, and at most 16 of them.
    if (kindBits == PS_COSMETIC && width != 1)
        return FALSE;
    if (base == PS_USERSTYLE && (styleCount <= 0 || styleCount > 16 || !styles))
        return FALSE;
    // A style count is accepted only together with PS_USERSTYLE; for the other styles it must be
    // zero.
    if (base != PS_USERSTYLE && styleCount != 0)
        return FALSE;
    m_style = UINT(style);
    m_width = width < 0 ? 0 : width;
    // A null brush makes a null pen. Only the low style bits are replaced: 0x00010001 (geometric,
    // dashed) becomes 0x00010005, and the cap, join and type bits remain.
    m_color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    if (brush->lbStyle == BS_NULL)
        m_style = (m_style & ~UINT(PS_STYLE_MASK)) | PS_NULL;
    // For styles other than PS_USERSTYLE the range has length zero, which empties the vector even
    // when styles is null.
    m_user.assign(styles, styles + (base == PS_USERSTYLE ? styleCount : 0));
    m_valid = true;
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen(int(lp->lopnStyle), int(lp->lopnWidth.x), lp->lopnColor) : FALSE;
}

// Returns the record size on success and 0 on failure. The style keeps any cap, join and type
// bits, but LOGPEN has no room for user dash lengths.
int CPen::GetLogPen(LOGPEN* lp) const
{
    if (!lp || !m_valid)
        return 0;
    lp->lopnStyle = m_style;
    lp->lopnWidth.x = m_width;
    lp->lopnWidth.y = 0;
    lp->lopnColor = m_color;
    return int(sizeof(LOGPEN));
}

// --- CBrush -------------------------------------------------------------------------------------

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_style = BS_SOLID;
    m_color = color;
    m_hatch = 0;
    m_valid = true;
    return TRUE;
}

// An unknown hatch code is refused before anything is stored, so the previous brush stays usable.
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    m_style = BS_HATCHED;
    m_color = color;
    m_hatch = hatch;
    m_valid = true;
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_NULL:
        m_style = BS_NULL;
        m_color = 0;
        m_hatch = 0;
        m_valid = true;
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CBrush::CreateStockObject(int index)
{
    if (index < WHITE_BRUSH || index > NULL_BRUSH)
        return FALSE;
    // The range check above guarantees that FromStock returns a brush, which the cast depends on.
    // Copying the fields gives this object its own description, so deleting it leaves the shared
    // stock brush alone.
    const auto* b = static_cast<CBrush*>(FromStock(index));
    m_style = b->m_style;
    m_color = b->m_color;
    m_hatch = b->m_hatch;
    m_valid = true;
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* lb) const
{
    if (!lb || !m_valid)
        return 0;
    lb->lbStyle = m_style;
    lb->lbColor = m_color;
    lb->lbHatch = UINT_PTR(m_hatch);
    return int(sizeof(LOGBRUSH));
}

// --- CFont --------------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    m_lf = *lf;
    // The caller's record may fill all 32 bytes without a terminator; this keeps the stored name a
    // proper C string.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    m_valid = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName) {
        // Longer names are cut at a character boundary of code page 936.
        size_t n = 0;
        const size_t len = std::strlen(faceName);
        while (n < len) {
            // A byte from 0x81 up starts a two-byte character unless it is the last byte of the
            // name.
            const size_t step = (static_cast<unsigned char>(faceName[n]) >= 0x81 && n + 1 < len) ? 2 : 1;
            // With sixteen double-byte characters n stops at 30, since another step would reach 32
            // and exceed 31. The record was zeroed, so the terminator is already in place.
            if (n + step > LF_FACESIZE - 1)
                break;
            n += step;
        }
        std::memcpy(lf.lfFaceName, faceName, n);
    }
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Holds tenths of a point for now; CreatePointFontIndirect replaces it with the real height.
    lf.lfHeight = pointSize;
    if (faceName) {
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    }
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONT l = *lf;
    // Tenths of a point to device pixels, then to logical units of the context.
    const double dpiY = dc ? dc->dpiY() : 96.0;
    // A point is 1/72 inch, so tenths divide by 720: 120 at 96 dpi gives 120 * 96 / 720 = 16
    // pixels.
    const double px = lf->lfHeight * dpiY / 720.0;
    long h = std::lround(px);
    if (dc) {
        // Subtracting the mapped zero cancels the context's origin, leaving a pure length; the
        // absolute value covers mappings whose y axis points up.
        const double zero = dc->toLogY(0.0);
        h = std::lround(std::fabs(dc->toLogY(px) - zero));
    }
    // Stored negative so that the point size means character height, whatever sign the caller
    // passed.
    l.lfHeight = -std::labs(h);
    return CreateFontIndirect(&l);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_valid)
        return 0;
    *lf = m_lf;
    return int(sizeof(LOGFONT));
}

// --- CBitmap ------------------------------------------------------------------------------------

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull())
        return FALSE;
    img.fill(Qt::black);
    const double dpiX = dc ? dc->dpiX() : 96.0, dpiY = dc ? dc->dpiY() : 96.0;
    // Qt keeps resolution in dots per metre, and an inch is 0.0254 m: 96 dpi becomes 3780.
    img.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    // A fresh image replaces the pointer instead of overwriting the pixels, so a holder of the
    // earlier shared() pointer keeps the old picture.
    m_image = std::make_shared<QImage>(std::move(img));
    m_valid = true;
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT, const void* bits)
{
    if (!CreateCompatibleBitmap(nullptr, width, height))
        return FALSE;
    // The whole image is copied, so bits must supply 4 bytes per pixel with no row padding: 10 by
    // 2 pixels need 80 bytes.
    if (bits)
        std::memcpy(m_image->bits(), bits, size_t(m_image->sizeInBytes()));
    return TRUE;
}

BOOL CBitmap::Attach(const QImage& image)
{
    if (image.isNull())
        return FALSE;
    m_image = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
    m_valid = true;
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    // An empty image rather than a null pointer, because image() and GetBitmapDimension()
    // dereference m_image without a check.
    m_image = std::make_shared<QImage>();
    return CGdiObject::DeleteObject();
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!bm || !m_valid)
        return 0;
    bm->bmType = 0;
    bm->bmWidth = m_image->width();
    bm->bmHeight = m_image->height();
    bm->bmWidthBytes = LONG(m_image->bytesPerLine());
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    // The pixels are not exposed through the record; callers reach them with image().
    bm->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

// --- CRgn ---------------------------------------------------------------------------------------

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // Corners may come in any order. QRect includes its bottom-right point, so 1 is subtracted: x
    // from 10 to 20 covers columns 10 to 19. Equal coordinates give an empty but valid region.
    QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    setRegion(QRegion(r));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT r)
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    QRect r(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    setRegion(QRegion(r, QRegion::Ellipse));
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    // Any mode other than WINDING is treated as ALTERNATE.
    setRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
    return TRUE;
}

int CRgn::complexity() const
{
    // Tested first because an empty region has no rectangles and would otherwise be reported as
    // complex.
    if (m_region.isEmpty())
        return NULLREGION;
    return m_region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// This region receives the result and need not be valid beforehand. It may also be a or b, since
// the combined region is computed before it is stored. On RGN_ERROR it is unchanged.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!a || !a->m_valid)
        return RGN_ERROR;
    // Handled before b is checked, because CopyRgn passes null for it.
    if (mode == RGN_COPY) {
        setRegion(a->m_region);
        return complexity();
    }
    if (!b || !b->m_valid)
        return RGN_ERROR;
    switch (mode) {
    case RGN_AND: setRegion(a->m_region.intersected(b->m_region)); break;
    case RGN_OR: setRegion(a->m_region.united(b->m_region)); break;
    case RGN_XOR: setRegion(a->m_region.xored(b->m_region)); break;
    case RGN_DIFF: setRegion(a->m_region.subtracted(b->m_region)); break;
    default: return RGN_ERROR;
    }
    return complexity();
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!m_valid)
        return RGN_ERROR;
    m_region.translate(dx, dy);
    return complexity();
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_valid && m_region.contains(QPoint(x, y));
}

int CRgn::GetRgnBox(LPRECT r) const
{
    if (!r || !m_valid)
        return RGN_ERROR;
    // Qt's right and bottom are inclusive, so 1 is added to return the edges CreateRectRgn was
    // given; 10 to 20 comes back as 10 to 20. An empty region yields an all-zero rectangle.
    const QRect b = m_region.boundingRect();
    if (b.isEmpty())
        *r = RECT{0, 0, 0, 0};
    else
        *r = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return complexity();
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    // Two valid empty regions are equal, while an object without a description equals nothing, not
    // even itself.
    return other && m_valid && other->m_valid && m_region == other->m_region;
}
