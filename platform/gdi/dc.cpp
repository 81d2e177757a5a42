/*
 * Implements a GDI-style device context on top of QPainter. A drawing call first writes its
 * logical arguments to the log, if one is attached, then maps coordinates through the window and
 * viewport settings in m_st to whole device pixels and paints if a painter is active. Without a
 * painter the state, mapping and log still work, which is what a recording context relies on. Qt
 * pens, brushes and raster operations are rebuilt from m_st for each shape, while the clip lives
 * in the painter and has to be pushed to it whenever it changes.
 */
#include "afxdc.h"

#include "gditext.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Halves go towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Pixel
// spacing therefore stays even where a shape crosses the origin.
double roundHalf(double v)
{
    return std::floor(v + 0.5);
}

// MulDiv: a * b / c rounded half away from zero.
long mulDiv(long a, long b, long c)
{
    if (c == 0)
        return -1;
    const double v = double(a) * double(b) / double(c);
    // The sign is taken off before rounding, so -5 * 1 / 2 = -2.5 gives -3, where roundHalf would
    // give -2.
    return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Drops the top byte and prints the rest as 0xBBGGRR, so RGB(255, 0, 0) becomes 0x0000FF.
std::string hex(COLORREF c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

std::string ints(std::initializer_list<long> v)
{
    std::string s;
    for (long x : v) {
        if (!s.empty())
            s += ',';
        s += std::to_string(x);
    }
    return s;
}

std::string pts(const POINT* p, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += '(' + std::to_string(p[i].x) + ',' + std::to_string(p[i].y) + ')';
    }
    return s;
}

QColor qc(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
}

// --- Construction -------------------------------------------------------------------------------

CDC::CDC()
{
    initDefaults();
    setDevice(Device());
}

// Opens a painter of its own, which detachPainter later ends and deletes. With a null device the
// context still keeps state and mapping but paints nothing.
CDC::CDC(QPaintDevice* device)
{
    initDefaults();
    if (device) {
        setDevice(describe(device));
        auto* p = new QPainter(device);
        attachPainter(p, true);
    } else {
        setDevice(Device());
    }
}

// Borrows the caller's painter, which must stay alive while this context draws. Its transform,
// render hints and clip are changed by attachPainter and are not put back afterwards.
CDC::CDC(QPainter* painter)
{
    initDefaults();
    if (painter && painter->device()) {
        setDevice(describe(painter->device()));
        attachPainter(painter, false);
    } else {
        setDevice(Device());
    }
}

CDC::~CDC()
{
    // An owned painter has to end while its target still exists; the bitmap image held here is
    // released only after this body, with the other members.
    detachPainter();
}

void CDC::initDefaults()
{
    // Each selection is held twice: the object pointer is what the next SelectObject hands back,
    // and the attributes copied into m_st are what drawing uses. Both must be set together.
    m_st = State();
    m_selPen = static_cast<CPen*>(CGdiObject::FromStock(BLACK_PEN));
    m_selBrush = static_cast<CBrush*>(CGdiObject::FromStock(WHITE_BRUSH));
    m_selFont = static_cast<CFont*>(CGdiObject::FromStock(SYSTEM_FONT));
    m_st.pen.style = PS_SOLID;
    // Width 0 stands for a line one pixel wide under any mapping, see makePen.
    m_st.pen.width = 0;
    m_st.pen.color = 0;
    m_st.brush = BrushDesc();
    m_st.font = m_selFont->logFont();
}

CDC::Device CDC::describe(QPaintDevice* device)
{
    Device d;
    d.dpiX = device->logicalDpiX();
    d.dpiY = device->logicalDpiY();
    // An image stores dots per metre, which keeps the fraction that the integer logicalDpiX loses:
    // 3780 dots per metre give 3780 * 0.0254 = 96.012 dpi.
    if (device->devType() == QInternal::Image) {
        const auto* img = static_cast<QImage*>(device);
        if (img->dotsPerMeterX() > 0)
            d.dpiX = img->dotsPerMeterX() * 0.0254;
        if (img->dotsPerMeterY() > 0)
            d.dpiY = img->dotsPerMeterY() * 0.0254;
    }
    d.width = d.physWidth = device->width();
    d.height = d.physHeight = device->height();
    d.technology = (device->devType() == QInternal::Printer)
                       ? DT_RASPRINTER
                       : DT_RASDISPLAY;
    d.bitsPixel = device->depth() > 0 ? device->depth() : 32;
    return d;
}

// Besides storing the description, gives a one-pixel image the same resolution. 96 dpi is 96 /
// 0.0254 = 3779.5, rounded to 3780 dots per metre.
void CDC::setDevice(const Device& d)
{
    m_dev = d;
    m_metrics = QImage(1, 1, QImage::Format_RGB32);
    m_metrics.setDotsPerMeterX(int(std::lround(d.dpiX / 0.0254)));
    m_metrics.setDotsPerMeterY(int(std::lround(d.dpiY / 0.0254)));
}

void CDC::attachPainter(QPainter* p, bool own)
{
    detachPainter();
    m_painter = p;
    m_ownPainter = own;
    if (m_painter && m_painter->isActive()) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        // Coordinates reach the painter already mapped to device pixels, so a transform left on it
        // would move them a second time.
        m_painter->resetTransform();
        applyClip();
    }
}

void CDC::detachPainter()
{
    // Only a painter created by this context is ended and deleted; a borrowed one is just
    // forgotten and stays active for its owner.
    if (m_painter && m_ownPainter) {
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownPainter = false;
}

// Draws through the other context's painter without owning it, so the other must keep that painter
// while this one is in use. The state is a copy and the two diverge from here on, but the clip set
// on the painter is common to both. Saved levels and the selected bitmap are not taken over.
void CDC::shareOutputOf(const CDC& other)
{
    detachPainter();
    setDevice(other.m_dev);
    m_st = other.m_st;
    m_selPen = other.m_selPen;
    m_selBrush = other.m_selBrush;
    m_selFont = other.m_selFont;
    m_bPrinting = other.m_bPrinting;
    m_log = other.m_log;
    m_painter = other.m_painter;
    m_ownPainter = false;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    detachPainter();
    Device d = dc ? dc->m_dev : Device();
    d.width = d.physWidth = 1;
    d.height = d.physHeight = 1;
    d.offsetX = d.offsetY = 0;
    d.technology = DT_RASDISPLAY;
    setDevice(d);
    // Has to be set before the SelectObject below, which turns bitmaps away on a context that is
    // not a memory one.
    m_memory = true;
    m_defaultBitmap = std::make_unique<CBitmap>();
    m_defaultBitmap->CreateCompatibleBitmap(dc, 1, 1);
    m_selBitmap = nullptr;
    // Opens the painter on the 1 x 1 bitmap and sets the device size from it; a larger bitmap
    // selected later replaces both.
    SelectObject(m_defaultBitmap.get());
    log("CreateCompatibleDC()");
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    // The painter goes first because it may still be drawing on the bitmap image released next.
    detachPainter();
    m_bitmapImage.reset();
    m_selBitmap = nullptr;
    m_memory = false;
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case TECHNOLOGY: return m_dev.technology;
    // Pixels to millimetres: 1920 pixels at 96 dpi are 1920 * 25.4 / 96 = 508 mm.
    case HORZSIZE: return int(std::lround(m_dev.width * 25.4 / m_dev.dpiX));
    case VERTSIZE: return int(std::lround(m_dev.height * 25.4 / m_dev.dpiY));
    case HORZRES: return m_dev.width;
    case VERTRES: return m_dev.height;
    case BITSPIXEL: return m_dev.bitsPixel;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case LOGPIXELSX: return int(std::lround(m_dev.dpiX));
    case LOGPIXELSY: return int(std::lround(m_dev.dpiY));
    // Paper size and offset are reported for printers only; other devices answer 0.
    case PHYSICALWIDTH: return m_dev.technology == DT_RASPRINTER ? m_dev.physWidth : 0;
    case PHYSICALHEIGHT: return m_dev.technology == DT_RASPRINTER ? m_dev.physHeight : 0;
    case PHYSICALOFFSETX: return m_dev.technology == DT_RASPRINTER ? m_dev.offsetX : 0;
    case PHYSICALOFFSETY: return m_dev.technology == DT_RASPRINTER ? m_dev.offsetY : 0;
    default: return 0;
    }
}

// Does nothing without a log. A method that passes its work to another logging method sets m_log
// to null for that time, so that one call leaves one entry.
void CDC::log(const std::string& entry) const
{
    if (m_log)
        m_log->push_back(entry);
}

// --- Mapping ------------------------------------------------------------------------------------

namespace {
// Shrinks the viewport extent of the axis with more pixels per unit until both scales match,
// keeping its sign. A window of 100 x 100 on a viewport of 200 x 100 has scales 2 and 1, so vx
// becomes 200 * 1 / 2 = 100.
void fixIsotropic(double& vx, double& vy, double wx, double wy)
{
    if (vx == 0 || vy == 0 || wx == 0 || wy == 0)
        return;
    const double xdim = std::fabs(vx / wx), ydim = std::fabs(vy / wy);
    if (xdim > ydim) {
        const double mincx = vx >= 0 ? 1 : -1;
        vx = std::floor(vx * ydim / xdim + 0.5);
        // An extent rounded down to zero would later be a divisor in toLogX, so it becomes 1 or -1
        // in its old direction.
        if (vx == 0)
            vx = mincx;
    } else if (ydim > xdim) {
        const double mincy = vy >= 0 ? 1 : -1;
        vy = std::floor(vy * xdim / ydim + 0.5);
        if (vy == 0)
            vy = mincy;
    }
}
}

int CDC::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    log("SetMapMode(" + std::to_string(mode) + ")");
    const int old = m_st.mapMode;
    State& s = m_st;
    s.mapMode = mode;
    // An inch of logical units spans an inch of pixels, and the negative y extent makes y grow
    // upwards. In MM_LOMETRIC at 96 dpi, 254 units are 96 pixels, so y = 254 lies 96 pixels above
    // the origin.
    auto metric = [&](double unitsPerInch) {
        s.winExtX = s.winExtY = unitsPerInch;
        s.vpExtX = std::lround(m_dev.dpiX);
        s.vpExtY = -std::lround(m_dev.dpiY);
    };
    switch (mode) {
    case MM_TEXT: s.winExtX = s.winExtY = s.vpExtX = s.vpExtY = 1; break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    // The isotropic mode takes over the extents of the previous mode and only evens out the
    // scales; the anisotropic mode, in the default branch, keeps them as they are. The origins
    // survive every change of mode.
    case MM_ISOTROPIC: fixIsotropic(s.vpExtX, s.vpExtY, s.winExtX, s.winExtY); break;
    default: break;
    }
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = GetWindowExt();
    // The other modes have fixed extents, so the call is ignored there: no log entry, no change,
    // and the current extent is returned.
    if (m_st.mapMode != MM_ISOTROPIC && m_st.mapMode != MM_ANISOTROPIC)
        return old;
    // An extent of zero is refused because the mapping divides by it.
    if (cx == 0 || cy == 0)
        return old;
    log("SetWindowExt(" + ints({cx, cy}) + ")");
    m_st.winExtX = cx;
    m_st.winExtY = cy;
    // The viewport extent is trimmed in place and its former size is not remembered. In isotropic
    // mode set the window extent first and the viewport extent second, so that the trimming starts
    // from the full viewport.
    if (m_st.mapMode == MM_ISOTROPIC)
        fixIsotropic(m_st.vpExtX, m_st.vpExtY, m_st.winExtX, m_st.winExtY);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = GetViewportExt();
    if (m_st.mapMode != MM_ISOTROPIC && m_st.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return old;
    log("SetViewportExt(" + ints({cx, cy}) + ")");
    m_st.vpExtX = cx;
    m_st.vpExtY = cy;
    if (m_st.mapMode == MM_ISOTROPIC)
        fixIsotropic(m_st.vpExtX, m_st.vpExtY, m_st.winExtX, m_st.winExtY);
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = GetWindowOrg();
    log("SetWindowOrg(" + ints({x, y}) + ")");
    m_st.winOrgX = x;
    m_st.winOrgY = y;
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    const CPoint old = GetWindowOrg();
    return SetWindowOrg(old.x + dx, old.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = GetViewportOrg();
    log("SetViewportOrg(" + ints({x, y}) + ")");
    m_st.vpOrgX = x;
    m_st.vpOrgY = y;
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = GetViewportOrg();
    return SetViewportOrg(old.x + dx, old.y + dy);
}

// Unrounded mapping between logical and device units. With window extent 1000, viewport extent
// 200, window origin 0 and viewport origin 50, logical 500 gives 500 * 200 / 1000 + 50 = 150;
// toLogX turns 150 back into 500.
double CDC::toDevX(double lx) const { return (lx - m_st.winOrgX) * m_st.vpExtX / m_st.winExtX + m_st.vpOrgX; }
double CDC::toDevY(double ly) const { return (ly - m_st.winOrgY) * m_st.vpExtY / m_st.winExtY + m_st.vpOrgY; }
double CDC::toLogX(double dx) const { return (dx - m_st.vpOrgX) * m_st.winExtX / m_st.vpExtX + m_st.winOrgX; }
double CDC::toLogY(double dy) const { return (dy - m_st.vpOrgY) * m_st.winExtY / m_st.vpExtY + m_st.winOrgY; }
// Pixels per logical unit without the direction of the axis, for lengths such as pen widths and
// corner radii.
double CDC::scaleX() const { return std::fabs(m_st.vpExtX / m_st.winExtX); }
double CDC::scaleY() const { return std::fabs(m_st.vpExtY / m_st.winExtY); }

QPointF CDC::dev(double lx, double ly) const
{
    // Each corner is rounded by itself, so two shapes sharing a logical edge also share its device
    // pixel.
    return QPointF(roundHalf(toDevX(lx)), roundHalf(toDevY(ly)));
}

void CDC::LPtoDP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        points[i].x = LONG(roundHalf(toDevX(points[i].x)));
        points[i].y = LONG(roundHalf(toDevY(points[i].y)));
    }
}

void CDC::LPtoDP(LPRECT r) const
{
    // Reads the rectangle as two points, left-top and right-bottom. The corners are not sorted, so
    // on an axis that runs the other way their order is reversed.
    if (r)
        LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::LPtoDP(LPSIZE s) const
{
    if (!s)
        return;
    // A size ignores the origins and the axis direction, and rounds halves away from zero. In
    // MM_LOMETRIC at 96 dpi, 100 units become 100 * 96 / 254 = 37.8, hence 38.
    s->cx = LONG(mulDiv(s->cx, long(std::fabs(m_st.vpExtX)), long(std::fabs(m_st.winExtX))));
    s->cy = LONG(mulDiv(s->cy, long(std::fabs(m_st.vpExtY)), long(std::fabs(m_st.winExtY))));
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        points[i].x = LONG(roundHalf(toLogX(points[i].x)));
        points[i].y = LONG(roundHalf(toLogY(points[i].y)));
    }
}

void CDC::DPtoLP(LPRECT r) const
{
    if (r)
        DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::DPtoLP(LPSIZE s) const
{
    if (!s)
        return;
    s->cx = LONG(mulDiv(s->cx, long(std::fabs(m_st.winExtX)), long(std::fabs(m_st.vpExtX))));
    s->cy = LONG(mulDiv(s->cy, long(std::fabs(m_st.winExtY)), long(std::fabs(m_st.vpExtY))));
}

// --- Objects ------------------------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pen)
{
    // A null or invalid object leaves the selection as it was and writes no log entry; the brush
    // and font versions behave alike.
    if (!pen || !pen->IsValid())
        return nullptr;
    std::string e = "SelectPen(" + ints({long(pen->style()), pen->width()}) + "," + hex(pen->color());
    for (DWORD d : pen->userStyle())
        e += "," + std::to_string(d);
    log(e + ")");
    CPen* old = m_selPen;
    m_selPen = pen;
    // Drawing reads these copies, so changing the pen object later has no effect here until it is
    // selected again.
    m_st.pen.style = pen->style();
    m_st.pen.width = pen->width();
    m_st.pen.color = pen->color();
    m_st.pen.user = pen->userStyle();
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->IsValid())
        return nullptr;
    log("SelectBrush(" + std::to_string(brush->style()) + "," + hex(brush->color()) + ","
        + std::to_string(brush->hatch()) + ")");
    CBrush* old = m_selBrush;
    m_selBrush = brush;
    m_st.brush.style = brush->style();
    m_st.brush.color = brush->color();
    m_st.brush.hatch = brush->hatch();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->IsValid())
        return nullptr;
    const LOGFONT& lf = font->logFont();
    log("SelectFont(" + ints({lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfCharSet})
        + ",\"" + gdiToUtf8(lf.lfFaceName, -1) + "\")");
    CFont* old = m_selFont;
    m_selFont = font;
    m_st.font = lf;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // Bitmaps can be selected into memory contexts only, since elsewhere the painter belongs to a
    // real output.
    if (!m_memory || !bitmap || !bitmap->IsValid() || bitmap->image().isNull())
        return nullptr;
    log("SelectBitmap(" + ints({bitmap->image().width(), bitmap->image().height()}) + ")");
    CBitmap* old = m_selBitmap;
    // The painter on the previous image must end before m_bitmapImage is replaced.
    detachPainter();
    m_selBitmap = bitmap;
    m_bitmapImage = bitmap->shared();
    // Only the size changes with a bitmap. The resolution stays that of the context, so m_dev is
    // updated directly and the metrics image from setDevice remains valid.
    Device d = m_dev;
    d.width = d.physWidth = m_bitmapImage->width();
    d.height = d.physHeight = m_bitmapImage->height();
    m_dev = d;
    auto* p = new QPainter(m_bitmapImage.get());
    attachPainter(p, true);
    // When nothing was selected before, the caller receives the default 1 x 1 bitmap, which can be
    // selected again to let go of its own.
    return old ? old : m_defaultBitmap.get();
}

int CDC::SelectObject(CRgn* rgn)
{
    return SelectClipRgn(rgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    switch (object->kind()) {
    case CGdiObject::Pen: return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Brush: return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Font: return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
    // A region is copied into the clip and there is no previous object to hand back, so null does
    // not mean failure here.
    case CGdiObject::Region: SelectClipRgn(static_cast<CRgn*>(object)); return nullptr;
    default: return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int index)
{
    CGdiObject* o = CGdiObject::FromStock(index);
    if (!o)
        return nullptr;
    log("SelectStockObject(" + std::to_string(index) + ")");
    std::vector<std::string>* keep = m_log;
    // Muted so that the selection below does not add a SelectPen, SelectBrush or SelectFont entry
    // to the one just written.
    m_log = nullptr;
    CGdiObject* old = SelectObject(o);
    m_log = keep;
    return old;
}

int CDC::SaveDC()
{
    log("SaveDC()");
    // Levels count from 1, and the returned number is the one to give to RestoreDC. The selected
    // bitmap is not part of a level.
    m_saved.push_back(Saved{m_st, m_selPen, m_selBrush, m_selFont});
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    const int n = int(m_saved.size());
    // Negative numbers count back from the newest level: with three saved, -1 gives 3 + 1 - 1 = 3
    // and -3 gives 1. Zero and levels that do not exist fail without any change.
    const int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
    if (level < 1 || level > n)
        return FALSE;
    log("RestoreDC(" + std::to_string(savedDC) + ")");
    // Copied first, because the resize below destroys this entry along with all levels saved after
    // it. Restoring level 1 of 3 leaves the stack empty.
    const Saved s = m_saved[size_t(level - 1)];
    m_saved.resize(size_t(level - 1));
    m_st = s.st;
    m_selPen = s.pen;
    m_selBrush = s.brush;
    m_selFont = s.font;
    // The painter still holds the clip from before. Pens, brushes and the raster operation need no
    // such step, as each shape sets them afresh.
    applyClip();
    return TRUE;
}

// --- Attributes ---------------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF c)
{
    log("SetTextColor(" + hex(c) + ")");
    const COLORREF old = m_st.textColor;
    // Only the 24 colour bits are kept, so a later call returns the colour without anything the
    // top byte held.
    m_st.textColor = c & 0xFFFFFF;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    log("SetBkColor(" + hex(c) + ")");
    const COLORREF old = m_st.bkColor;
    m_st.bkColor = c & 0xFFFFFF;
    return old;
}

int CDC::SetBkMode(int mode)
{
    // Zero is not a valid mode, so a caller can tell a refused call from the previous mode; the
    // other mode setters below follow the same rule.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    log("SetBkMode(" + std::to_string(mode) + ")");
    const int old = m_st.bkMode;
    m_st.bkMode = mode;
    return old;
}

UINT CDC::SetTextAlign(UINT flags)
{
    log("SetTextAlign(" + std::to_string(flags) + ")");
    const UINT old = m_st.textAlign;
    m_st.textAlign = flags;
    return old;
}

int CDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    log("SetROP2(" + std::to_string(mode) + ")");
    const int old = m_st.rop2;
    m_st.rop2 = mode;
    return old;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    log("SetPolyFillMode(" + std::to_string(mode) + ")");
    const int old = m_st.polyFill;
    m_st.polyFill = mode;
    return old;
}

int CDC::SetArcDirection(int dir)
{
    if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE)
        return 0;
    log("SetArcDirection(" + std::to_string(dir) + ")");
    const int old = m_st.arcDir;
    m_st.arcDir = dir;
    return old;
}

int CDC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    log("SetStretchBltMode(" + std::to_string(mode) + ")");
    const int old = m_st.stretchMode;
    m_st.stretchMode = mode;
    return old;
}

// --- Clipping -----------------------------------------------------------------------------------

namespace {
// Maps both corners and sorts them, so reversed rectangles and upward axes give a proper QRect.
// Right and bottom are excluded: 10 to 20 in MM_TEXT covers the ten pixels 10 to 19.
QRect devRectOf(const CDC& dc, int l, int t, int r, int b)
{
    POINT p[2] = {{l, t}, {r, b}};
    dc.LPtoDP(p, 2);
    const int x1 = std::min(p[0].x, p[1].x), x2 = std::max(p[0].x, p[1].x);
    const int y1 = std::min(p[0].y, p[1].y), y2 = std::max(p[0].y, p[1].y);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

int kindOf(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}

// Has to run after every change to m_st.clip or m_st.hasClip. The clip is kept in device pixels,
// so changing the mapping later does not move it.
void CDC::applyClip()
{
    if (!m_painter || !m_painter->isActive())
        return;
    if (m_st.hasClip)
        m_painter->setClipRegion(m_st.clip);
    else
        m_painter->setClipping(false);
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    log("IntersectClipRect(" + ints({l, t, r, b}) + ")");
    const QRegion rect(devRectOf(*this, l, t, r, b));
    if (m_st.hasClip)
        m_st.clip = m_st.clip.intersected(rect);
    else
        m_st.clip = rect;
    // Kept apart from the region itself: an empty region with hasClip set hides everything, while
    // hasClip unset means no clipping at all.
    m_st.hasClip = true;
    applyClip();
    return kindOf(m_st.clip);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    log("ExcludeClipRect(" + ints({l, t, r, b}) + ")");
    const QRegion rect(devRectOf(*this, l, t, r, b));
    // A rectangle can only be cut out of something, so an unclipped context starts from a square
    // reaching about 67 million pixels each way from the origin.
    if (!m_st.hasClip)
        m_st.clip = QRegion(QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE));
    m_st.clip = m_st.clip.subtracted(rect);
    m_st.hasClip = true;
    applyClip();
    return kindOf(m_st.clip);
}

int CDC::SelectClipRgn(CRgn* rgn)
{
    return SelectClipRgn(rgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    if (!rgn) {
        // Null with RGN_COPY removes the clip; there is nothing to combine in the other modes.
        if (mode != RGN_COPY)
            return RGN_ERROR;
        log("SelectClipRgn(null)");
        m_st.hasClip = false;
        m_st.clip = QRegion();
        applyClip();
        return SIMPLEREGION;
    }
    if (!rgn->IsValid())
        return RGN_ERROR;
    // The region is used as device pixels, without mapping. QRect::right is the last pixel inside,
    // so 1 is added to log the excluded edge.
    const QRect b = rgn->region().boundingRect();
    log("SelectClipRgn(" + ints({b.left(), b.top(), b.right() + 1, b.bottom() + 1, mode}) + ")");
    const QRegion& r = rgn->region();
    const QRegion all(QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE));
    // Without a clip the combining modes work on the huge square, so RGN_DIFF cuts a hole into an
    // otherwise open surface.
    const QRegion cur = m_st.hasClip ? m_st.clip : all;
    switch (mode) {
    case RGN_COPY: m_st.clip = r; break;
    case RGN_AND: m_st.clip = cur.intersected(r); break;
    case RGN_OR: m_st.clip = cur.united(r); break;
    case RGN_XOR: m_st.clip = cur.xored(r); break;
    case RGN_DIFF: m_st.clip = cur.subtracted(r); break;
    default: return RGN_ERROR;
    }
    m_st.hasClip = true;
    applyClip();
    return kindOf(m_st.clip);
}

int CDC::GetClipBox(LPRECT r) const
{
    if (!r)
        return RGN_ERROR;
    QRect b = m_st.hasClip ? m_st.clip.boundingRect() : QRect(0, 0, m_dev.width, m_dev.height);
    if (m_st.hasClip && b.isEmpty()) {
        *r = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // The edges just outside the box are mapped, not the last pixels inside, so the logical
    // rectangle excludes its right and bottom edges like any other.
    POINT p[2] = {{b.left(), b.top()}, {b.right() + 1, b.bottom() + 1}};
    DPtoLP(p, 2);
    r->left = std::min(p[0].x, p[1].x);
    r->right = std::max(p[0].x, p[1].x);
    r->top = std::min(p[0].y, p[1].y);
    r->bottom = std::max(p[0].y, p[1].y);
    // A logical y axis that grows upwards keeps top above bottom, as the Windows drawing context does.
    if (m_st.vpExtY / m_st.winExtY < 0)
        std::swap(r->top, r->bottom);
    return m_st.hasClip ? kindOf(m_st.clip) : SIMPLEREGION;
}

BOOL CDC::PtVisible(int x, int y) const
{
    const QPointF d = dev(x, y);
    const QPoint p(int(d.x()), int(d.y()));
    if (m_st.hasClip)
        return m_st.clip.contains(p);
    return p.x() >= 0 && p.y() >= 0 && p.x() < m_dev.width && p.y() < m_dev.height;
}

// --- Pens, brushes and raster operations --------------------------------------------------------

QPen CDC::makePen() const
{
    const PenDesc& p = m_st.pen;
    const UINT base = p.style & PS_STYLE_MASK;
    if (base == PS_NULL)
        return QPen(Qt::NoPen);
    const bool geometric = (p.style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // Widths follow the horizontal scale and are at least one pixel: a width of 3 at 0.5 pixels
    // per unit is 1.5, rounded to 2.
    double w = p.width == 0 ? 1.0 : std::max(1.0, roundHalf(p.width * scaleX()));
    // Cosmetic pens with a dash list of their own or the alternate pattern are one pixel wide
    // whatever width they carry.
    if ((p.style & PS_TYPE_MASK) == PS_COSMETIC && (p.user.size() || base == PS_ALTERNATE))
        w = 1.0;
    QPen pen(qc(p.color));
    pen.setWidthF(w);
    Qt::PenCapStyle cap = Qt::RoundCap;
    if ((p.style & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE)
        cap = Qt::SquareCap;
    else if ((p.style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT)
        cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if ((p.style & PS_JOIN_MASK) == PS_JOIN_BEVEL)
        join = Qt::BevelJoin;
    else if ((p.style & PS_JOIN_MASK) == PS_JOIN_MITER)
        join = Qt::MiterJoin;
    // Round or square ends would lengthen each dash of a thin line and close up its gaps.
    if (w <= 1.0 && !geometric)
        cap = Qt::FlatCap;
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    QVector<qreal> dashes;
    // Qt measures dashes in pen widths, so pixel lengths are divided by the width: one pixel of a
    // pen 4 wide is 0.25.
    auto cosmetic = [&](std::initializer_list<double> px) {
        for (double v : px)
            dashes << v / w;
    };
    const bool wide = w > 1.0;
    // Wide pens scale their pattern with the width, while thin ones use fixed pixel lengths. A
    // dashed pen 4 wide draws 12 pixels and skips 4; a thin one draws 18 and skips 6.
    switch (base) {
    case PS_DASH: wide ? (void)(dashes << 3 << 1) : cosmetic({18, 6}); break;
    case PS_DOT: wide ? (void)(dashes << 1 << 1) : cosmetic({3, 3}); break;
    case PS_DASHDOT: wide ? (void)(dashes << 3 << 1 << 1 << 1) : cosmetic({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: wide ? (void)(dashes << 3 << 1 << 1 << 1 << 1 << 1) : cosmetic({9, 3, 3, 3, 3, 3}); break;
    case PS_ALTERNATE: cosmetic({1, 1}); break;
    case PS_USERSTYLE: {
        // Geometric lengths are logical units; cosmetic ones are pixels.
        const double unit = geometric ? scaleX() : 1.0;
        for (DWORD d : p.user)
            dashes << std::max(1e-3, d * unit / w);
        // Qt expects dash and gap in pairs. An odd list is repeated, so 5,2,1 becomes 5,2,1,5,2,1
        // and dashes and gaps swap roles in the second half.
        if (dashes.size() % 2)
            dashes += QVector<qreal>(dashes);
        break;
    }
    default: break;
    }
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

QBrush CDC::makeBrush(const BrushDesc& b) const
{
    if (b.style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (b.style == BS_HATCHED) {
        static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number is the index, so the order of the table matters. Numbers outside 0 to 5
        // take the nearest end: 9 gives the diagonal cross.
        return QBrush(qc(b.color), hs[std::clamp(b.hatch, 0, 5)]);
    }
    return QBrush(qc(b.color));
}

void CDC::applyRop()
{
    QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
    switch (m_st.rop2) {
    case R2_XORPEN: m = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOTXORPEN: m = QPainter::RasterOp_NotSourceXorDestination; break;
    case R2_NOT: m = QPainter::RasterOp_NotDestination; break;
    case R2_MASKPEN: m = QPainter::RasterOp_SourceAndDestination; break;
    case R2_MERGEPEN: m = QPainter::RasterOp_SourceOrDestination; break;
    case R2_NOTCOPYPEN: m = QPainter::RasterOp_NotSource; break;
    case R2_NOTMASKPEN: m = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case R2_NOTMERGEPEN: m = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_MASKPENNOT: m = QPainter::RasterOp_SourceAndNotDestination; break;
    case R2_MERGEPENNOT: m = QPainter::RasterOp_NotSourceOrDestination; break;
    case R2_MASKNOTPEN: m = QPainter::RasterOp_NotSourceAndDestination; break;
    // Covers R2_COPYPEN, which is plain painting, and also R2_BLACK and R2_WHITE, for which
    // beginShape has already replaced the colours.
    default: break;
    }
    m_painter->setCompositionMode(m);
}

// Loads pen, brush, background and raster operation from m_st into the painter. When it returns
// false nothing was set and there may be no painter, so the caller must neither draw nor call
// endShape.
bool CDC::beginShape(bool withBrush)
{
    if (!m_painter || !m_painter->isActive() || m_st.rop2 == R2_NOP)
        return false;
    QPen pen = makePen();
    QBrush brush = withBrush ? makeBrush(m_st.brush) : QBrush(Qt::NoBrush);
    if (m_st.rop2 == R2_BLACK || m_st.rop2 == R2_WHITE) {
        const QColor c = m_st.rop2 == R2_BLACK ? Qt::black : Qt::white;
        // Absent pens and brushes stay absent; only what would be painted turns black or white.
        if (pen.style() != Qt::NoPen)
            pen.setColor(c);
        if (brush.style() != Qt::NoBrush)
            brush.setColor(c);
    }
    m_painter->setPen(pen);
    m_painter->setBrush(brush);
    // In opaque mode the gaps of dashed lines and hatches are filled with the background colour.
    m_painter->setBackgroundMode(m_st.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->setBackground(QBrush(qc(m_st.bkColor)));
    applyRop();
    return true;
}

void CDC::endShape()
{
    // FillRect, SetPixel and others paint without setting a mode themselves, so a raster operation
    // left on would distort them.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::strokeFill(const QPainterPath& path, bool fill)
{
    if (!beginShape(fill))
        return;
    m_painter->drawPath(path);
    endShape();
}

// --- Lines and shapes ---------------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    log("MoveTo(" + ints({x, y}) + ")");
    const CPoint old = GetCurrentPosition();
    // Kept in logical units, so a change of mapping before the next LineTo also moves the starting
    // point on the device.
    m_st.cpX = x;
    m_st.cpY = y;
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    log("LineTo(" + ints({x, y}) + ")");
    if (beginShape(false)) {
        m_painter->drawLine(dev(m_st.cpX, m_st.cpY), dev(x, y));
        endShape();
    }
    // Moves even when nothing was painted, so that later lines and their start points come out the
    // same with or without a painter.
    m_st.cpX = x;
    m_st.cpY = y;
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    log("Polyline(" + pts(points, count) + ")");
    // Starts at its own first point and neither uses nor moves the current position, unlike
    // PolylineTo.
    QPainterPath path(dev(points[0].x, points[0].y));
    for (int i = 1; i < count; ++i)
        path.lineTo(dev(points[i].x, points[i].y));
    strokeFill(path, false);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!points || count < 1)
        return FALSE;
    log("PolylineTo(" + pts(points, count) + ")");
    QPainterPath path(dev(m_st.cpX, m_st.cpY));
    for (int i = 0; i < count; ++i)
        path.lineTo(dev(points[i].x, points[i].y));
    strokeFill(path, false);
    m_st.cpX = points[count - 1].x;
    m_st.cpY = points[count - 1].y;
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    log("Polygon(" + pts(points, count) + ")");
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << dev(points[i].x, points[i].y);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    // Decides about overlaps: the centre of a five-pointed star drawn in one stroke is filled with
    // WINDING and left empty with ALTERNATE.
    path.setFillRule(m_st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    strokeFill(path, true);
    return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polygons)
{
    if (!points || !counts || polygons < 1)
        return FALSE;
    // All polygons go into one path so that the fill rule works across them: with ALTERNATE, a
    // small polygon inside a large one becomes a hole.
    QPainterPath path;
    path.setFillRule(m_st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    std::string e;
    int k = 0;
    for (int j = 0; j < polygons; ++j) {
        // Leaves before the log entry and the painting, so a bad count has no partial result.
        if (counts[j] < 2)
            return FALSE;
        QPolygonF poly;
        for (int i = 0; i < counts[j]; ++i, ++k)
            poly << dev(points[k].x, points[k].y);
        path.addPolygon(poly);
        path.closeSubpath();
        // By now k has passed this polygon, so its points start at k - counts[j]: with counts 3
        // and 4, k is 7 after the second one, which begins at 3.
        e += (j ? ";" : "") + pts(points + k - counts[j], counts[j]);
    }
    log("PolyPolygon(" + e + ")");
    strokeFill(path, true);
    return TRUE;
}

namespace {
// The outline box of a shape in device pixels: right and bottom edges excluded.
QRectF shapeBox(const QPointF& a, const QPointF& b)
{
    const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const double t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    // The pen runs along the path and covers its last pixel, so a shape from 0 to 10 gets a path 9
    // wide and paints pixels 0 to 9. Degenerate boxes stop at zero size.
    return QRectF(l, t, std::max(0.0, r - l - 1), std::max(0.0, bt - t - 1));
}
}

QRectF CDC::figureBox(int l, int t, int r, int b) const
{
    QRectF box = shapeBox(dev(l, t), dev(r, b));
    // An inside-frame pen draws the figure shrunk so that the whole width of the pen stays inside
    // the bounds.
    const PenDesc& p = m_st.pen;
    if ((p.style & PS_STYLE_MASK) == PS_INSIDEFRAME && p.width > 0) {
        const double w = std::max(1.0, roundHalf(p.width * scaleX()));
        // Half the pen lies outside the path, so a pen 5 wide moves each side in by 2. The limit
        // of half the box keeps a small figure from turning inside out.
        const double d = std::min({(w - 1) / 2, box.width() / 2, box.height() / 2});
        if (d > 0)
            box.adjust(d, d, -d, -d);
    }
    return box;
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    log("Rectangle(" + ints({l, t, r, b}) + ")");
    QPainterPath path;
    path.addRect(figureBox(l, t, r, b));
    strokeFill(path, true);
    return TRUE;
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int ew, int eh)
{
    log("RoundRect(" + ints({l, t, r, b, ew, eh}) + ")");
    QPainterPath path;
    // The corner arguments are full ellipse diameters, while Qt wants radii: 20 units at 1.5
    // pixels per unit are 30 pixels, a radius of 15.
    const double rx = std::fabs(ew * scaleX()) / 2, ry = std::fabs(eh * scaleY()) / 2;
    path.addRoundedRect(figureBox(l, t, r, b), rx, ry);
    strokeFill(path, true);
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    log("Ellipse(" + ints({l, t, r, b}) + ")");
    QPainterPath path;
    path.addEllipse(figureBox(l, t, r, b));
    strokeFill(path, true);
    return TRUE;
}

namespace {
// Qt's arc angles are those of the ellipse's parameter, counter-clockwise on the device in degrees.
double paramAngle(const QRectF& box, const QPointF& p)
{
    // A ray from the centre meets the ellipse at a parameter other than the ray's own angle unless
    // the radii are equal. With radii 20 and 10, a ray at 45 degrees gives atan2(20, 10) = 63.4
    // degrees. The y difference is negated because device y grows downwards.
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    const double phi = std::atan2(-(p.y() - c.y()), p.x() - c.x());
    return std::atan2(rx * std::sin(phi), ry * std::cos(phi)) * 180.0 / M_PI;
}
}

// Common body of the four arc calls; kind indexes the table of names and selects start, closing
// and filling. The third and fourth points only give directions from the centre and need not lie
// on the ellipse.
void CDC::drawArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    static const char* names[] = {"Arc", "ArcTo", "Pie", "Chord"};
    log(std::string(names[kind]) + "(" + ints({x1, y1, x2, y2, x3, y3, x4, y4}) + ")");
    const QRectF box = shapeBox(dev(x1, y1), dev(x2, y2));
    const double a0 = paramAngle(box, QPointF(toDevX(x3), toDevY(y3)));
    const double a1 = paramAngle(box, QPointF(toDevX(x4), toDevY(y4)));
    double sweep;
    if (m_st.arcDir == AD_COUNTERCLOCKWISE) {
        // Adding 720 keeps the dividend positive, as both angles lie between -180 and 180. From 90
        // to 0 degrees this gives 630 mod 360 = 270 counter-clockwise. Equal angles would give no
        // arc and are taken as the full ellipse.
        sweep = std::fmod(a1 - a0 + 720.0, 360.0);
        if (sweep <= 1e-9)
            sweep = 360.0;
    } else {
        sweep = std::fmod(a0 - a1 + 720.0, 360.0);
        if (sweep <= 1e-9)
            sweep = 360.0;
        // Qt draws clockwise for a negative sweep.
        sweep = -sweep;
    }
    QPainterPath path;
    // ArcTo starts at the current position and Pie at the centre, and arcTo joins that point to
    // the arc with a straight line. Arc and Chord start on the ellipse itself.
    if (kind == 1)
        path.moveTo(dev(m_st.cpX, m_st.cpY));
    else if (kind == 2)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, a0);
    path.arcTo(box, a0, sweep);
    const QPointF end = path.currentPosition();
    if (kind >= 2)
        path.closeSubpath();
    strokeFill(path, kind >= 2);
    // Only ArcTo moves the current position. The end is known in device pixels, so it is mapped
    // back and rounded to logical units, with or without a painter.
    if (kind == 1) {
        m_st.cpX = int(roundHalf(toLogX(end.x())));
        m_st.cpY = int(roundHalf(toLogY(end.y())));
    }
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    drawArcShape(0, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    drawArcShape(1, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    drawArcShape(2, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    drawArcShape(3, x1, y1, x2, y2, x3, y3, x4, y4);
    return TRUE;
}

void CDC::FillRect(LPCRECT r, CBrush* brush)
{
    if (!r || !brush || !brush->IsValid())
        return;
    log("FillRect(" + ints({r->left, r->top, r->right, r->bottom}) + "," + std::to_string(brush->style()) + ","
        + hex(brush->color()) + ")");
    if (!m_painter || !m_painter->isActive())
        return;
    // The brush passed in is used and the selected one is left alone, which is why makeBrush takes
    // a description instead of reading m_st.
    BrushDesc b;
    b.style = brush->style();
    b.color = brush->color();
    b.hatch = brush->hatch();
    m_painter->setBackgroundMode(m_st.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->setBackground(QBrush(qc(m_st.bkColor)));
    m_painter->fillRect(devRectOf(*this, r->left, r->top, r->right, r->bottom), makeBrush(b));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (!r)
        return;
    // The background colour stays changed after the call, and the log shows a SetBkColor entry
    // ahead of the FillSolidRect one.
    SetBkColor(c);
    log("FillSolidRect(" + ints({r->left, r->top, r->right, r->bottom}) + "," + hex(c) + ")");
    if (m_painter && m_painter->isActive())
        m_painter->fillRect(devRectOf(*this, r->left, r->top, r->right, r->bottom), qc(c));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}

void CDC::FrameRect(LPCRECT r, CBrush* brush)
{
    if (!r || !brush || !brush->IsValid())
        return;
    log("FrameRect(" + ints({r->left, r->top, r->right, r->bottom}) + "," + hex(brush->color()) + ")");
    if (!m_painter || !m_painter->isActive())
        return;
    const QRect d = devRectOf(*this, r->left, r->top, r->right, r->bottom);
    if (d.isEmpty())
        return;
    // The frame is one logical unit thick on each axis, but at least one pixel.
    const int tx = std::max(1, int(roundHalf(scaleX()))), ty = std::max(1, int(roundHalf(scaleY())));
    BrushDesc b;
    b.style = brush->style();
    b.color = brush->color();
    b.hatch = brush->hatch();
    const QBrush qb = makeBrush(b);
    // Four filled strips along the inner edges. Each is limited to the size of the rectangle, so a
    // frame thicker than the rectangle does not spill over.
    m_painter->fillRect(QRect(d.left(), d.top(), d.width(), std::min(ty, d.height())), qb);
    // QRect::bottom is the last row inside: ten rows from 0 have bottom 9, so a strip one pixel
    // high starts at 9 + 1 - 1 = 9.
    m_painter->fillRect(QRect(d.left(), d.bottom() + 1 - std::min(ty, d.height()), d.width(), std::min(ty, d.height())), qb);
    m_painter->fillRect(QRect(d.left(), d.top(), std::min(tx, d.width()), d.height()), qb);
    m_painter->fillRect(QRect(d.right() + 1 - std::min(tx, d.width()), d.top(), std::min(tx, d.width()), d.height()), qb);
}

void CDC::InvertRect(LPCRECT r)
{
    if (!r)
        return;
    log("InvertRect(" + ints({r->left, r->top, r->right, r->bottom}) + ")");
    if (!m_painter || !m_painter->isActive())
        return;
    // This mode flips the pixels already there and ignores the colour given, so a second call
    // restores them.
    m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    m_painter->fillRect(devRectOf(*this, r->left, r->top, r->right, r->bottom), Qt::black);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::DrawFocusRect(LPCRECT r)
{
    if (!r)
        return;
    log("DrawFocusRect(" + ints({r->left, r->top, r->right, r->bottom}) + ")");
    if (!m_painter || !m_painter->isActive())
        return;
    const QRect d = devRectOf(*this, r->left, r->top, r->right, r->bottom);
    if (d.width() < 1 || d.height() < 1)
        return;
    // A dotted frame drawn by inverting every other pixel, so drawing it twice removes it.
    QPen pen(Qt::white);
    pen.setWidth(1);
    pen.setDashPattern({1, 1});
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    // In opaque mode the gaps between the dots would be painted too, and the second drawing could
    // not undo the first.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->drawRect(QRectF(d.left(), d.top(), d.width() - 1, d.height() - 1));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {
QImage* imageOf(QPainter* p)
{
    // The device type is checked before the cast; for other devices there are no pixels to read
    // and the result is null.
    if (p && p->isActive() && p->device() && p->device()->devType() == QInternal::Image)
        return static_cast<QImage*>(p->device());
    return nullptr;
}
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    log("SetPixel(" + ints({x, y}) + "," + hex(c) + ")");
    if (!m_painter || !m_painter->isActive())
        return COLORREF(-1);
    const QPointF d = dev(x, y);
    // Sets a single device pixel whatever the scale. The return value is the colour asked for, not
    // one read back from the device.
    m_painter->fillRect(QRect(int(d.x()), int(d.y()), 1, 1), qc(c));
    return c & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Pixels can be read only where the painter draws on an image; anything else, like a point
    // outside the image, answers COLORREF(-1).
    const QImage* img = imageOf(m_painter);
    if (!img)
        return COLORREF(-1);
    const QPointF d = dev(x, y);
    const QPoint p(int(d.x()), int(d.y()));
    if (!img->rect().contains(p))
        return COLORREF(-1);
    const QRgb v = img->pixel(p);
    return RGB(qRed(v), qGreen(v), qBlue(v));
}

// --- Bitmaps ------------------------------------------------------------------------------------

BOOL CDC::DrawDeviceImage(const CRect& t, const QImage& image, const CRect& clip)
{
    // Target and clip are device pixels already, so neither passes through the mapping.
    log("DrawDeviceImage(" + ints({t.left, t.top, t.right, t.bottom, clip.left, clip.top, clip.right, clip.bottom}) +
        ")");
    // With no painter the call counts as done if it was recorded, and as failed otherwise.
    if (!m_painter || !m_painter->isActive())
        return m_log ? TRUE : FALSE;
    if (image.isNull() || t.Width() <= 0 || t.Height() <= 0)
        return FALSE;
    QRegion region(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    if (m_st.hasClip)
        region = region.intersected(m_st.clip);
    // The combined clip is meant for this image alone and is not stored in m_st, so the painter's
    // own clip is saved and brought back.
    m_painter->save();
    m_painter->setClipRegion(region);
    m_painter->drawImage(QRect(t.left, t.top, t.Width(), t.Height()), image);
    m_painter->restore();
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    if (!src)
        return PatBlt(x, y, w, h, rop);
    // The source spans the same logical size in its own mapping.
    const double sw = src->toDevX(xs + w) - src->toDevX(xs);
    const double sh = src->toDevY(ys + h) - src->toDevY(ys);
    const int swl = int(roundHalf(src->toLogX(src->toDevX(xs) + sw))) - xs;
    const int shl = int(roundHalf(src->toLogY(src->toDevY(ys) + sh))) - ys;
    std::vector<std::string>* keep = m_log;
    log("BitBlt(" + ints({x, y, w, h, xs, ys, long(rop)}) + ")");
    // The BitBlt entry is already written; StretchBlt does the work without adding a second one.
    m_log = nullptr;
    const BOOL ok = StretchBlt(x, y, w, h, src, xs, ys, swl, shl, rop);
    m_log = keep;
    return ok;
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    log("StretchBlt(" + ints({x, y, w, h, xs, ys, ws, hs, long(rop)}) + ")");
    if (!src)
        return FALSE;
    // A recording context has nothing to copy to and reports success without looking at the source
    // pixels.
    if (!m_painter || !m_painter->isActive())
        return TRUE;
    // A bitmap selected into the source comes first, then an image its painter draws on. Any other
    // source cannot be read and the copy fails.
    const QImage* srcImg = src->m_bitmapImage ? src->m_bitmapImage.get() : imageOf(src->m_painter);
    if (!srcImg || srcImg->isNull())
        return FALSE;
    QRectF dr(QPointF(roundHalf(toDevX(x)), roundHalf(toDevY(y))), QPointF(roundHalf(toDevX(x + w)), roundHalf(toDevY(y + h))));
    QRectF sr(QPointF(roundHalf(src->toDevX(xs)), roundHalf(src->toDevY(ys))),
              QPointF(roundHalf(src->toDevX(xs + ws)), roundHalf(src->toDevY(ys + hs))));
    // Mirroring when a rectangle runs backwards.
    bool mirrorX = (dr.width() < 0) != (sr.width() < 0), mirrorY = (dr.height() < 0) != (sr.height() < 0);
    // Normalizing loses the direction, so the mirror flags are worked out before it. If source and
    // target both run backwards, the two reversals cancel out.
    dr = dr.normalized();
    sr = sr.normalized();
    // Works on a separate copy of the pixels, so source and target may overlap in the same image.
    QImage part = srcImg->copy(sr.toRect());
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case SRCCOPY: break;
    case SRCPAINT: m = QPainter::RasterOp_SourceOrDestination; break;
    case SRCAND: m = QPainter::RasterOp_SourceAndDestination; break;
    case SRCINVERT: m = QPainter::RasterOp_SourceXorDestination; break;
    // Remaining codes are tried as pattern operations, without a PatBlt entry in the log; codes
    // PatBlt does not know return FALSE.
    default: {
        std::vector<std::string>* keep = m_log;
        m_log = nullptr;
        const BOOL r = PatBlt(x, y, w, h, rop);
        m_log = keep;
        return r;
    }
    }
    // Only HALFTONE smooths while scaling. The hint is switched off again below so that it does
    // not carry over to other image drawing.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_st.stretchMode == HALFTONE);
    m_painter->setCompositionMode(m);
    m_painter->drawImage(dr, part);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    log("PatBlt(" + ints({x, y, w, h, long(rop)}) + ")");
    if (!m_painter || !m_painter->isActive())
        return TRUE;
    // Negative sizes extend to the left or upwards: x = 10 with w = -5 in MM_TEXT covers pixels 5
    // to 9.
    const QRect d = devRectOf(*this, x, y, x + w, y + h);
    switch (rop) {
    case BLACKNESS: m_painter->fillRect(d, Qt::black); return TRUE;
    case WHITENESS: m_painter->fillRect(d, Qt::white); return TRUE;
    // Uses the selected brush, unlike FillRect, and replaces the pixels without regard to the ROP2
    // mode.
    case PATCOPY: m_painter->fillRect(d, makeBrush(m_st.brush)); return TRUE;
    case DSTINVERT:
        m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        m_painter->fillRect(d, Qt::black);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return TRUE;
    default: return FALSE;
    }
}

// --- Documents and pages ------------------------------------------------------------------------

int CDC::StartDoc(LPCTSTR) { return 1; }
// The steps succeed without doing anything here, so a printing loop also runs on an image or a
// recording context; CPagedDC overrides them where pages exist.
int CDC::StartPage() { return 1; }
int CDC::EndPage() { return 1; }
int CDC::EndDoc() { return 1; }
int CDC::AbortDoc() { return 1; }
