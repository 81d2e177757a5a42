/*
 * Paints one model on a black client area, in a mapping where 254 logical units span an inch, so a
 * unit is a tenth of a millimetre. The saved device state is restored afterwards.
 */
#include "shapeview.h"

#include "shapemodel.h"

CVor_ShapeView::CVor_ShapeView()
{
    RegisterWindowClass();
}

CVor_ShapeView::~CVor_ShapeView() = default;

BOOL CVor_ShapeView::RegisterWindowClass()
{
    return TRUE;
}

void CVor_ShapeView::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    else
        client = CRect(0, 0, 0, 0);
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
    dc->DPtoLP(&client);
    dc->FillSolidRect(&client, RGB(0, 0, 0));
    if (m_pModel)
        m_pModel->Draw2(1, dc, 0, 0, 0, &client, 0, 1, -1.0);
    dc->RestoreDC(saved);
}
