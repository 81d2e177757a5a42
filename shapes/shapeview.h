#pragma once
// A view that draws one shape model into its window, fitted, on black, in the model's own colours.
#include "afxwin.h"

class CVor_ShapeModel;

class CVor_ShapeView : public CView
{
public:
    CVor_ShapeView();
    ~CVor_ShapeView() override;

    // The window class is always there: answers 1.
    static BOOL RegisterWindowClass();
    // The model drawn (not owned; null draws none); the caller repaints.
    void setModel(CVor_ShapeModel* model) { m_pModel = model; }
    void OnDraw(CDC* dc) override;

    CVor_ShapeModel* m_pModel = nullptr;
};
