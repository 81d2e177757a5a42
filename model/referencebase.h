#pragma once
// References to library shapes: what a bar (or a start-point sketch, or a picture of a bar list)
// keeps of the shape it uses. The record itself is shared; the reference holds its own copies of
// the record's variables with this bar's values, the record id, the multi-value group state, the
// mirror flags and where it was last drawn (so that a mouse point maps back to a variable label).
#include "afxgeo.h"
#include "afxobject.h"
#include "shapemodel.h"
#include "steelrecordid.h"

class CDC;
class CVor_ModelRecord;

class CVor_ReferenceBase : public CObject
{
public:
    CVor_ReferenceBase();
    // Releases the array only: derived classes delete the variables they own.
    ~CVor_ReferenceBase() override;
    CVor_ReferenceBase(const CVor_ReferenceBase&) = delete;
    CVor_ReferenceBase& operator=(const CVor_ReferenceBase&) = delete;

    // Virtual operations, in the order callers rely on.
    void Serialize(CArchive& ar) override;
    virtual CVor_ModelRecord* getRecord();
    virtual void setRecordId(CSteelRecordId id);
    virtual void setVarArray(CVor_VariableArray* array);
    virtual void getVarArrayFromRecord(CVor_ModelRecord* record);
    virtual void refreshVarArrayFromRecord(CVor_ModelRecord* record);
    virtual void getRecordExtend(int& width, int& height);
    virtual void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour, int x,
                      int y, unsigned int notUsed, CRect* rect, int showName, double ratio);
    virtual void MirrorVer();
    virtual void MirrorHor();
    virtual void Mirror(unsigned int flags);
    virtual void MirrorHook(unsigned int which);
    virtual void setVarValue(CString name, CString text);
    virtual void setVarValue(CString name, double value);
    virtual void setVarValueE(CString name, CString text);
    virtual void setVarValueE(CString name, double value);
    virtual double getVarValue(CString name);
    virtual double getVarValueE(CString name);
    virtual CString getVarString(CString name);
    virtual void calvarValueD(CString name);
    virtual CVor_Variable* getSelectVar(CPoint point);
    virtual CVor_Variable* getVarByIndex(int& index);
    virtual CVor_Variable* getUsingVar();
    virtual CVor_Variable* findVar(CString text);
    virtual double getScale();

    CSteelRecordId getRecordId() const { return m_recordId; }
    double getMapRatio() const { return m_mapRatio; }
    void setMapRatio(double ratio) { m_mapRatio = ratio; }
    int isOneSide();

    CVor_Variable* getVar(CString name);
    void clearVarStatus();
    int LocateVarRect(CVor_Variable* variable, CRect& out);
    int isSameVar(CVor_ReferenceBase* other, int sameOrder);

    double calVarValue(CString text, unsigned selector);
    int checkFormulaString(CString text);

    void setMultiGroup(int n);
    void setMultiVal(int on);
    int getMultiGroup() const { return m_multiGroup; }
    void setVarHigh(int h);
    void setVarBig();
    void setVarSmall();

    unsigned int getMirror() const { return m_mirror; }
    int getVarCount() const { return m_varArray.GetSize(); }
    CVor_VariableArray* getVarArray() { return &m_varArray; }

    CVor_VariableArray m_varArray;
    CVor_ModelRecord* m_record = nullptr;    // not owned
    CVor_ModelRecord* m_ownRecord = nullptr; // owned by the derived class that makes it
    int m_multiGroup = 1;
    int m_multiVal = 0;
    unsigned int m_mirror = 0;
    CSteelRecordId m_recordId;
    double m_mapRatio = 1.0;
    CRect m_rect;
    int m_originX = 0;
    int m_originY = 0;

protected:
    // m_record, resolved through getRecord when not set yet.
    CVor_ModelRecord* resolveRecord();
    // The step of a multi-value variable under the current group settings.
    void recomputeStep(CVor_Variable* v) const;
    void deleteVariables();
};
