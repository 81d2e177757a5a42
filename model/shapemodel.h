#pragma once
// The shape model: a bar shape sketch in an integer plane of drawing units. It owns the bar's
// centre line (an ordered chain of sides with connection marks between pieces), auxiliary lines,
// arcs and circles, free texts and the variables that dimension the shape; it edits, draws,
// compares, copies and stores them. Shape records derive from it.
#include "afxcoll.h"
#include "afxobject.h"
#include "side.h"
#include "variable.h"
#include "vorstring.h"

typedef CTypedPtrArray<CPtrArray, CVor_Text*> CVor_TextArray;
typedef CTypedPtrArray<CPtrArray, CVor_Variable*> CVor_VariableArray;
typedef CTypedPtrArray<CPtrArray, CVor_Line*> CVor_LineArray;
typedef CTypedPtrArray<CPtrArray, CVor_Arc*> CVor_ArcArray;
typedef CTypedPtrArray<CPtrArray, CVor_Circle*> CVor_CircleArray;
typedef CTypedPtrArray<CPtrArray, CVor_Side*> CVor_SideArray;

class CVor_DrawObjList : public CTypedPtrList<CObList, CVor_DrawObject*>
{
public:
    CVor_DrawObjList() : CTypedPtrList<CObList, CVor_DrawObject*>(10) {}
};

class CVor_ShapeModel : public CObject
{
public:
    CVor_ShapeModel();
    ~CVor_ShapeModel() override;
    CVor_ShapeModel(const CVor_ShapeModel&) = delete;
    CVor_ShapeModel& operator=(const CVor_ShapeModel&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void Mirror(unsigned int flags);
    // Draws sides in sideColour, lines, arcs and circles in lineColour, variables (but those of
    // type 2) and texts in textColour, fitted into rect (scale 1 without one). A negative penFactor
    // takes m_penFactor. sideStyle >= 0 draws the sides in that line style for this call only.
    virtual void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                      int originX, int originY, unsigned int notRead, CRect* rect, int showName, int showValue,
                      double penFactor, int sideStyle = -1);
    // The same in each object's own colour, with the mirror flags given.
    virtual void Draw2(int notRead, CDC* dc, int originX, int originY, unsigned int mirrorFlags, CRect* rect,
                       int showName, int showValue, double penFactor, int sideStyle = -1);

    void AddLine(int x1, int y1, int x2, int y2, int lineWidth, int lineStyle, unsigned long colour);
    void AddArc(int x1, int y1, int x2, int y2, int x3, int y3, int lineWidth, int lineStyle, unsigned long colour);
    void AddCircle(int cx, int cy, int radius, int lineWidth, int lineStyle, unsigned long colour);
    void AddText(CString text, int x, int y, int height, int alignment, int angle, unsigned long colour, int print);
    void AddVar(CString name, int x, int y, int height, int alignment, int angle, unsigned long colour);
    void AddVar(CString name, int type, CString formula, int x, int y, int height, int alignment, int angle,
                unsigned long colour);
    void AddVar(CVor_Variable* variable);
    void AddLSide(int x1, int y1, int x2, int y2, int lineWidth, int lineStyle, unsigned long colour);
    void AddArcSide(int x1, int y1, int x2, int y2, int x3, int y3, int lineWidth, int lineStyle,
                    unsigned long colour);
    // Splits the first straight side under (x, y) with a connection mark.
    void AddConnect(unsigned int kind, int x, int y, CString text);

    int getLineArraySize() const { return m_lines.GetSize(); }
    int getArcArraySize() const { return m_arcs.GetSize(); }
    int getCircleArraySize() const { return m_circles.GetSize(); }
    int getSideArraySize() const { return m_sides.GetSize(); }
    int getTextArraySize() const { return m_texts.GetSize(); }
    int getVarArraySize() const { return m_vars.GetSize(); }

    CVor_Variable* getVar(CString name);
    CVor_Side* getPrvSide(int index);
    CVor_Side* getNextSide(int index);
    CVor_DrawObjList* getShapeList();
    CVor_DrawObject* HitTest(CPoint p);
    void deleteObject(CVor_DrawObject* obj);
    int DeleteSide(CVor_DrawObject* obj);
    void clearShape();
    void set(CVor_ShapeModel* other);
    int isSame(CVor_ShapeModel* other);
    int CompareShape(CVor_ShapeModel* other);
    void MirrorHor();
    void MirrorVer();
    double getDrawScale(CRect* rect);
    void setRectH(int h) { m_rectH = h; }
    void setRectW(int w) { m_rectW = w; }
    void setShowVar(int show) { m_showVar = show; }
    void setShowValue(int show) { m_showValue = show; }
    // The centre the sketch mirrors about: the middle of the plane.
    CPoint mirrorCentre() const { return CPoint(m_rectW / 2, m_rectH / 2); }

    int m_rectH = 300;
    int m_rectW = 1500;
    double m_penFactor = 1.0;
    unsigned int m_mirror = 0;
    int m_multiVal = 0;
    int m_showVar = 1;
    int m_showLine = 1;
    int m_showValue = 1;
    int m_reserved = 0;
    CVor_TextArray m_texts;
    CVor_VariableArray m_vars;
    CVor_LineArray m_lines;
    CVor_ArcArray m_arcs;
    CVor_CircleArray m_circles;
    CVor_SideArray m_sides;
    CVor_DrawObjList m_objList;

private:
    // The reference direction at the end of a side: its start and a point B on its direction.
    static void chainDirection(CVor_Side* last, CPoint& a, CPoint& b);
};
