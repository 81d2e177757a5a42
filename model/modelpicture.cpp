// Shape pictures.
#include "modelpicture.h"

#include "modelrecord.h"
#include "modelreference.h"

namespace {

// Prepares a white bitmap of width x height pixels in a memory context at 90 logical units per inch
// and lets paint draw into its rectangle in logical units.
template <typename Paint>
void renderPicture(CBitmap& bitmap, int width, int height, CDC* dc, Paint paint)
{
    CDC screen;
    if (!dc) {
        screen.CreateCompatibleDC(nullptr);
        dc = &screen;
    }
    // The caller may pass a bitmap that still holds an earlier picture. It is released before the
    // new one is created, so after a failed creation the old picture is gone too.
    bitmap.DeleteObject();
    if (!bitmap.CreateCompatibleBitmap(dc, width, height))
        return;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // The mapping mode comes first because GDI ignores the extents in the fixed modes. At 96
    // pixels per inch, 90 logical units cover 96 pixels, so a 192 pixel wide bitmap becomes a
    // rectangle 180 units wide after DPtoLP.
    const int oldMode = mem.SetMapMode(MM_ANISOTROPIC);
    mem.SetWindowExt(90, 90);
    mem.SetViewportExt(mem.GetDeviceCaps(LOGPIXELSX), mem.GetDeviceCaps(LOGPIXELSY));
    CRect rc(0, 0, width, height);
    mem.DPtoLP(&rc);
    mem.SetBkColor(RGB(255, 255, 255));
    mem.SetBkMode(TRANSPARENT);
    mem.FillSolidRect(&rc, RGB(255, 255, 255));
    paint(mem, rc);
    mem.SetMapMode(oldMode);
    // A bitmap can be selected into one context at a time, so it is taken out here before the
    // caller uses it.
    if (oldBitmap)
        mem.SelectObject(oldBitmap);
    mem.DeleteDC();
}

} // namespace

void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelRecord* record, int width, int height, CDC* dc, unsigned flags)
{
    if (!record || width <= 0 || height <= 0)
        return;
    // The origin is 0, 0; names are off, values on, and pens are drawn at factor 0.5.
    renderPicture(bitmap, width, height, dc, [&](CDC& mem, CRect& rc) {
        record->DrawEx(&mem, 0x00FF00, 0x0000FF, 0, 0xFF0000, 0, 0, flags, &rc, 0, 1, 0.5);
    });
}

void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelRecord* record, const CVor_BarShape& bar, int width, int height,
                         CDC* dc, unsigned flags)
{
    if (!record || width <= 0 || height <= 0)
        return;
    renderPicture(bitmap, width, height, dc, [&](CDC& mem, CRect& rc) {
        record->DrawFor(bar, &mem, 0x00FF00, 0x0000FF, 0, 0xFF0000, 0, 0, flags, &rc, 0, 1, 0.5);
    });
}

void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelReference* reference, int width, int height, CDC* dc,
                         unsigned flags)
{
    if (!reference || width <= 0 || height <= 0)
        return;
    renderPicture(bitmap, width, height, dc, [&](CDC& mem, CRect& rc) {
        reference->Draw(&mem, 0x00FF00, 0x0000FF, 0xFF0000, 0, 0, flags, &rc, 0, 0.2);
    });
}
