#pragma once
// CDC: the device context the drawing code of the program speaks to. It keeps the state of a
// Windows device context (mapping mode, window and viewport, selected pen, brush, font and bitmap,
// text alignment and colours, background mode, clipping, current position, raster operation) and
// draws through a QPainter in device pixels, with the rounding and direction rules of the Windows
// drawing interface:
//   - logical to device: d = (l - windowOrg) * viewportExt / windowExt + viewportOrg, rounded to the
//     nearest pixel;
//   - rectangles exclude their right and bottom edges;
//   - arcs run counter-clockwise as seen on the device (SetArcDirection reverses it), whatever the
//     orientation of the logical y axis;
//   - font heights: negative = character (em) height, positive = cell height, in logical units;
//     escapement in tenths of a degree, counter-clockwise as seen on the device.
// Texts are code page 936 bytes and are converted once per drawing call. The private-use grade
// characters of the user-defined area (0xAAA2, 0xAAA3, 0xAAA4, 0xAAAF) are drawn as grade symbols
// (gradeglyph.h), not taken from a font.
//
// Back ends: a paint device (a widget in its paint event, an image, a PDF writer), an attached
// painter, a memory context over a selected CBitmap, a printer (korvo_gdiprint) and the recording
// context (CRecordDC), which draws nothing and lists every call with its arguments in logical
// units. A context without a device measures like a 96 dpi screen.
#include "gdiobj.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

class QPainter;
class QPaintDevice;
class QPen;
class QBrush;
class QPainterPath;

class CDC
{
public:
    // A context without a device: it measures text and maps like a 96 dpi screen and draws nothing.
    CDC();
    // Draws on a paint device (a widget inside its paint event, an image, a PDF writer) through a
    // painter of its own for the life of the context.
    explicit CDC(QPaintDevice* device);
    // Draws through a running painter that the caller owns.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context: resolution of dc (or of the screen), drawing into the bitmap selected into
    // it; a 1 x 1 bitmap until one is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // The printing flag: set by the printer and PDF back ends; page painters may set it on an
    // image context that renders a printed page.
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }

    int GetDeviceCaps(int index) const;

    // --- Mapping ---------------------------------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const { return m_st.mapMode; }
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const { return CSize(int(m_st.winExtX), int(m_st.winExtY)); }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return CPoint(m_st.winOrgX, m_st.winOrgY); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const { return CSize(int(m_st.vpExtX), int(m_st.vpExtY)); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return CPoint(m_st.vpOrgX, m_st.vpOrgY); }
    CPoint OffsetViewportOrg(int dx, int dy);

    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(LPSIZE size) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void DPtoLP(LPSIZE size) const;

    // --- Objects ---------------------------------------------------------------------------------
    // Each returns the object selected before (a stock object when none of the caller's was).
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // Memory contexts only; null elsewhere.
    CBitmap* SelectObject(CBitmap* bitmap);
    // Selects the region as clip region; answers the region's kind like SelectClipRgn.
    int SelectObject(CRgn* rgn);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const { return m_selPen; }
    CBrush* GetCurrentBrush() const { return m_selBrush; }
    CFont* GetCurrentFont() const { return m_selFont; }
    CBitmap* GetCurrentBitmap() const { return m_selBitmap; }

    int SaveDC();
    BOOL RestoreDC(int savedDC);

    // --- Attributes ------------------------------------------------------------------------------
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_st.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_st.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_st.bkMode; }
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const { return m_st.textAlign; }
    int SetROP2(int mode);
    int GetROP2() const { return m_st.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_st.polyFill; }
    int SetArcDirection(int dir);
    int GetArcDirection() const { return m_st.arcDir; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_st.stretchMode; }

    // --- Clipping (rectangles in logical units, regions in device units) ------------------------
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    // Null removes the clip region.
    int SelectClipRgn(CRgn* rgn);
    int SelectClipRgn(CRgn* rgn, int mode);
    // Clip box in logical units (the whole device when nothing clips).
    int GetClipBox(LPRECT r) const;
    BOOL PtVisible(int x, int y) const;

    // --- Lines and shapes (logical units) -------------------------------------------------------
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return CPoint(m_st.cpX, m_st.cpY); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int ew, int eh);
    BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    // The arc of the ellipse in the box from the ray through (x3, y3) to the ray through (x4, y4).
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT r, POINT start, POINT end)
    {
        return Arc(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
    }
    BOOL ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL ArcTo(LPCRECT r, POINT start, POINT end)
    {
        return ArcTo(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
    }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT r, POINT start, POINT end)
    {
        return Pie(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
    }
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Chord(LPCRECT r, POINT start, POINT end)
    {
        return Chord(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
    }
    void FillRect(LPCRECT r, CBrush* brush);
    // Fills with the colour and, like the framework's, leaves it as the background colour.
    void FillSolidRect(LPCRECT r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
    // A frame one logical unit wide, inside the rectangle.
    void FrameRect(LPCRECT r, CBrush* brush);
    void InvertRect(LPCRECT r);
    void DrawFocusRect(LPCRECT r);
    COLORREF SetPixel(int x, int y, COLORREF c);
    COLORREF GetPixel(int x, int y) const;

    // --- Text (logical units; texts in code page 936) -----------------------------------------
    BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    // dx: the advance of each byte in logical units (a two-byte character advances by the sum of
    // its two entries).
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, const int* dx = nullptr);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const int* dx = nullptr)
    {
        return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()), dx);
    }
    // Answers the height of the text in logical units (0 on failure); DT_CALCRECT measures only.
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format)
    {
        return DrawText(text.GetString(), text.GetLength(), rect, format);
    }
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const;
    int GetTextFace(int count, LPTSTR face) const;

    // --- Bitmaps --------------------------------------------------------------------------------
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop);
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop);
    // Paints an image scaled into a rectangle in device pixels, clipped to `clip` (device pixels)
    // and to the context's clip region; the mapping mode does not apply. Recorded as
    // "DrawDeviceImage(left,top,right,bottom,clipLeft,clipTop,clipRight,clipBottom)".
    BOOL DrawDeviceImage(const CRect& target, const QImage& image, const CRect& clip);

    // --- Documents and pages (printer and PDF back ends; no-ops elsewhere) --------------------
    virtual int StartDoc(LPCTSTR docName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

    // --- Access for the back ends and the view layer -------------------------------------------
    QPainter* painter() const { return m_painter; }
    double dpiX() const { return m_dev.dpiX; }
    double dpiY() const { return m_dev.dpiY; }
    // Logical to device as floating point (no rounding), and back.
    double toDevX(double lx) const;
    double toDevY(double ly) const;
    double toLogX(double dx) const;
    double toLogY(double dy) const;
    // Device pixels per logical unit, as magnitudes.
    double scaleX() const;
    double scaleY() const;

protected:
    struct Device
    {
        double dpiX = 96, dpiY = 96;
        int width = 1920, height = 1080;     // printable area, device pixels
        int physWidth = 1920, physHeight = 1080;
        int offsetX = 0, offsetY = 0;        // printable area within the paper
        int technology = DT_RASDISPLAY;
        int bitsPixel = 32;
    };
    struct PenDesc
    {
        UINT style = PS_SOLID;
        int width = 0;
        COLORREF color = 0;
        std::vector<DWORD> user;
    };
    struct BrushDesc
    {
        UINT style = BS_SOLID;
        COLORREF color = RGB(255, 255, 255);
        int hatch = 0;
    };
    struct State
    {
        int mapMode = MM_TEXT;
        double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
        double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
        PenDesc pen;
        BrushDesc brush;
        LOGFONT font{};
        COLORREF textColor = 0;
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = 0;
        int rop2 = R2_COPYPEN;
        int polyFill = ALTERNATE;
        int arcDir = AD_COUNTERCLOCKWISE;
        int stretchMode = BLACKONWHITE;
        bool hasClip = false;
        QRegion clip;                        // device pixels
        int cpX = 0, cpY = 0;
    };
    struct Saved
    {
        State st;
        CPen* pen;
        CBrush* brush;
        CFont* font;
    };

    // Back ends describe their device and hand over their painter (owned when own is true).
    void setDevice(const Device& d);
    void attachPainter(QPainter* p, bool own);
    void detachPainter();
    // Draws straight through another context: its device, state, painter (not owned), printing flag
    // and call list, for a context that stands in for it (a memory context while printing).
    void shareOutputOf(const CDC& other);
    // Device description of a paint device.
    static Device describe(QPaintDevice* device);
    // The recording context lists calls here.
    void setLog(std::vector<std::string>* log) { m_log = log; }
    void log(const std::string& entry) const;

    Device m_dev;
    State m_st;

private:
    friend struct GdiTextEngine;
    void initDefaults();
    void applyClip();
    bool beginShape(bool withBrush);
    void endShape();
    void strokeFill(const QPainterPath& path, bool fill);
    void drawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void applyRop();
    QPointF dev(double lx, double ly) const;
    // The device box of a closed figure, shrunk for an inside-frame pen.
    QRectF figureBox(int l, int t, int r, int b) const;
    QPen makePen() const;
    QBrush makeBrush(const BrushDesc& b) const;
    bool drawTextRun(int x, int y, UINT options, LPCRECT rect, const char* text, int count, const int* dx);

    QPainter* m_painter = nullptr;
    bool m_ownPainter = false;
    std::vector<Saved> m_saved;
    CPen* m_selPen = nullptr;
    CBrush* m_selBrush = nullptr;
    CFont* m_selFont = nullptr;
    CBitmap* m_selBitmap = nullptr;
    std::shared_ptr<QImage> m_bitmapImage;   // memory contexts: the image being drawn on
    bool m_memory = false;
    std::unique_ptr<CBitmap> m_defaultBitmap;
    std::vector<std::string>* m_log = nullptr;
    mutable QImage m_metrics;                // measuring surface at the device resolution
};
