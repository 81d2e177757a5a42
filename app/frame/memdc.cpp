/*
 * The constructor fixes the area and sets up one of two outputs, a bitmap or the printing
 * context's own, and the destructor undoes the same one, so the real context must outlive this
 * object.
 */
#include "memdc.h"

CMemDCNew::CMemDCNew(CDC* pDC, const CRect* pRect) : m_pDC(pDC)
{
    if (!pDC)
        return;
    if (pRect)
        m_rect = *pRect;
    else
        pDC->GetClipBox(&m_rect);
    m_bMemDC = !pDC->IsPrinting();
    if (m_bMemDC) {
        CreateCompatibleDC(pDC);
        CRect device = m_rect;
        // The bitmap is sized in device pixels: at two pixels per unit, 100 logical units need
        // 200.
        pDC->LPtoDP(&device);
        device.NormalizeRect();
        m_bitmap.CreateCompatibleBitmap(pDC, device.Width(), device.Height());
        m_pOldBitmap = SelectObject(&m_bitmap);
        SetMapMode(pDC->GetMapMode());
        SetWindowExt(pDC->GetWindowExt());
        SetViewportExt(pDC->GetViewportExt());
        pDC->DPtoLP(&device);
        m_rect = device;
        SetWindowOrg(m_rect.left, m_rect.top);
    } else {
        shareOutputOf(*pDC);
    }
    FillSolidRect(&m_rect, pDC->GetBkColor());
}

CMemDCNew::~CMemDCNew()
{
    if (!m_pDC)
        return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
        // m_bitmap is destroyed before the CDC base, so it must be deselected first.
        SelectObject(m_pOldBitmap);
    } else {
        // The painter and the call list belong to the real context.
        detachPainter();
        setLog(nullptr);
    }
}
