#pragma once
// CMemDCNew: a scoped off-screen context for drawing without flicker. A view's OnDraw makes one over
// the area to paint, draws into it as into the real context, and the finished picture is copied to
// the real context when the object ends. On a printing context it draws straight through.
#include "afxdc.h"
#include "gdiobj.h"

class CMemDCNew : public CDC
{
public:
    // The area is the rectangle given (logical units of pDC) or pDC's clip box.
    explicit CMemDCNew(CDC* pDC, const CRect* pRect = nullptr);
    ~CMemDCNew() override;

    CMemDCNew* operator->() { return this; }
    operator CMemDCNew*() { return this; }

    BOOL IsMemDC() const { return m_bMemDC; }
    const CRect& area() const { return m_rect; }

private:
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};
