#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps and regions. An object holds its description;
// a device context copies the description when the object is selected, so deleting or changing an
// object afterwards never reaches into a context.
#include "gdidefs.h"
#include "CString.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

class CDC;

class CGdiObject
{
public:
    enum Kind { None, Pen, Brush, Font, Bitmap, Region };

    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    virtual Kind kind() const = 0;
    // True while the object holds a description (after a successful Create...).
    BOOL IsValid() const { return m_valid; }
    // Drops the description; the object can be created again.
    virtual BOOL DeleteObject();
    // The process-wide stock object of an index (WHITE_BRUSH ... DEFAULT_GUI_FONT), or null.
    static CGdiObject* FromStock(int index);

protected:
    bool m_valid = false;
};

class CPen : public CGdiObject
{
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // A plain integer colour (a literal 0 would otherwise also read as a null brush pointer).
    CPen(int style, int width, int color) { CreatePen(style, width, COLORREF(color)); }
    CPen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr)
    {
        CreatePen(style, width, brush, styleCount, styles);
    }

    Kind kind() const override { return Pen; }
    // Width in logical units; 0 draws one device pixel.
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, int color) { return CreatePen(style, width, COLORREF(color)); }
    // A pen as ExtCreatePen makes it: PS_GEOMETRIC or PS_COSMETIC, end cap and join flags, and for
    // PS_USERSTYLE the dash and gap lengths (logical units for geometric pens).
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* lp);
    int GetLogPen(LOGPEN* lp) const;

    UINT style() const { return m_style; }
    int width() const { return m_width; }
    COLORREF color() const { return m_color; }
    const std::vector<DWORD>& userStyle() const { return m_user; }

private:
    UINT m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = 0;
    std::vector<DWORD> m_user;
};

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }

    Kind kind() const override { return Brush; }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb);
    BOOL CreateStockObject(int index);
    int GetLogBrush(LOGBRUSH* lb) const;

    UINT style() const { return m_style; }
    COLORREF color() const { return m_color; }
    int hatch() const { return m_hatch; }

private:
    UINT m_style = BS_SOLID;
    COLORREF m_color = 0;
    int m_hatch = 0;
};

class CFont : public CGdiObject
{
public:
    CFont() = default;

    Kind kind() const override { return Font; }
    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName);
    // Size in tenths of a point, converted with the context's vertical mapping (screen when null).
    BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const;
    const LOGFONT& logFont() const { return m_lf; }

private:
    LOGFONT m_lf{};
};

// A bitmap is an image of 32-bit pixels with a resolution (dots per inch).
class CBitmap : public CGdiObject
{
public:
    CBitmap() = default;

    Kind kind() const override { return Bitmap; }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes = 1, UINT bitsPerPixel = 32, const void* bits = nullptr);
    // Takes a copy of an image (converted to 32-bit pixels).
    BOOL Attach(const QImage& image);
    BOOL DeleteObject() override;
    int GetBitmap(BITMAP* bm) const;
    CSize GetBitmapDimension() const { return CSize(m_image->width(), m_image->height()); }

    QImage& image() { return *m_image; }
    const QImage& image() const { return *m_image; }
    // The image shared with a memory context the bitmap is selected into.
    const std::shared_ptr<QImage>& shared() const { return m_image; }

private:
    std::shared_ptr<QImage> m_image = std::make_shared<QImage>();
};

// A region in device units.
class CRgn : public CGdiObject
{
public:
    CRgn() = default;

    Kind kind() const override { return Region; }
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT r);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY; answers NULLREGION, SIMPLEREGION, COMPLEXREGION
    // or RGN_ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    int OffsetRgn(int dx, int dy);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    int GetRgnBox(LPRECT r) const;
    BOOL EqualRgn(const CRgn* other) const;

    const QRegion& region() const { return m_region; }
    void setRegion(const QRegion& r) { m_region = r; m_valid = true; }
    int complexity() const;

private:
    QRegion m_region;
};
