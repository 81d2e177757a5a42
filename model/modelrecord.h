#pragma once
// Shape records: one parametric bar shape of a library. A record is a shape model with an id, the
// default end hooks, the default and the actual mid-length connections, the outer-dimension flag,
// the calculation kind and the bar-group flag. It evaluates its formulas, compares itself with
// another record as a bar geometry, draws the detailed sketch and reads or writes a single-shape
// file (".stl").
#include "hook.h"
#include "shapemodel.h"
#include "steelrecordid.h"

#include <vector>

class CVor_MidConnect;
typedef CTypedPtrArray<CPtrArray, CVor_MidConnect*> CVor_MidConnectArray;

// What one bar brings to the shape it uses: its variables and end conditions. A record is shared
// by every bar of its shape; it evaluates and draws with these and keeps its own values.
struct CVor_BarShape
{
    // The bar's variables: each of the record's variables takes the values, unit, text height,
    // status and (unless it is computed) the formula of its first namesake here. Null: the
    // record's own.
    const CVor_VariableArray* vars = nullptr;
    // The value of the variable d when >= 0.
    double diameter = -1;
    // Computed and formula-driven variables from their formulas; off, they show what vars holds.
    bool evaluate = true;
    int multiVal = 0;
    // Null: the record's own hooks and no end connections.
    const CVor_Hook* leftHook = nullptr;
    const CVor_Hook* rightHook = nullptr;
    const CVor_Connect* leftConnect = nullptr;
    const CVor_Connect* rightConnect = nullptr;
    // Diameter of the sketch (the labels of sleeves name the other bar's when it differs); < 0:
    // the record's own.
    float dn = -1;
};

// A record's variables and sides evaluated for one bar, in the record's order.
struct CVor_ShapeValues
{
    struct Var
    {
        double value = 0;
        double valueE = 0;
        double valueD = 0;
    };
    struct Side
    {
        int length = 0;  // mm
        double angle = 0; // bend angle to the previous side, degrees
        int markValue = 0;
    };
    std::vector<Var> vars;
    std::vector<Side> sides;
};

class CVor_ModelRecord : public CVor_ShapeModel
{
public:
    // An empty shape with the standard variables d (10), lae, lle, la and bhc (0), all hidden.
    CVor_ModelRecord();
    explicit CVor_ModelRecord(CVor_ModelRecord* other);
    ~CVor_ModelRecord() override;
    CVor_ModelRecord(const CVor_ModelRecord&) = delete;
    CVor_ModelRecord& operator=(const CVor_ModelRecord&) = delete;

    // The shape part (its own version), then the record part (version 5; 1 to 5 read). A version
    // this program does not know throws the int -100.
    void Serialize(CArchive& ar) override;

    // The detailed sketch with textColour for both texts and variables.
    void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour, int originX,
              int originY, unsigned int mirrorFlags, CRect* rect, int showName, int showValue, double penFactor,
              int sideStyle = -1) override;
    // Sides, lines, variables and texts, hooks, and the labels of the bar's end connections.
    void DrawEx(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                unsigned long varColour, int originX, int originY, unsigned int mirrorFlags, CRect* rect,
                int showName, int showValue, double penFactor);

    // The shape model's set, then hooks, outer-dimension flag, id, default mid connection, kind,
    // bar-group flag and copies of the mid connections; the connection pointers are cleared and
    // the sketch diameter is kept.
    void set(CVor_ModelRecord* other);
    using CVor_ShapeModel::set;

    CSteelRecordId getID() const { return m_id; }
    int haveHookLeft() const { return m_leftHook.m_hook; }
    int haveHookRight() const { return m_rightHook.m_hook; }
    void setDN(float dn) { m_dn = dn; }
    void setDiaVal(double d);
    void setSteelLineStyle(int style);

    void AddMidConnect(CVor_MidConnect connect);
    void clearMidConnectArray();
    // Appends default mid connections (counted from the stock length off) or deletes them from
    // the front until there are n.
    void setMidConnectSize(int n);

    // Takes unit, values, step, formula, text height and status of the first namesake in source
    // for each of the record's variables.
    void SetVarValue(CVor_VariableArray* source);

    // The variables (and, with sides, the side lengths, angles and mark values; selector as for
    // calculateSideLen) under a bar's values, the way calculateSideLen evaluates them, without
    // changing the record.
    void evaluate(const CVor_BarShape& bar, unsigned int selector, bool sides, CVor_ShapeValues& out) const;
    // The detailed sketch under a bar's values and end conditions (as DrawEx, with textColour for
    // texts and variables); the record is not changed.
    void DrawFor(const CVor_BarShape& bar, CDC* dc, unsigned long lineColour, unsigned long sideColour,
                 unsigned long textColour, unsigned long varColour, int originX, int originY,
                 unsigned int mirrorFlags, CRect* rect, int showName, int showValue, double penFactor);

    // Computed and editable variables from their formulas, then the counts of counted mid
    // connections.
    void calculateVarValue();
    // calculateVarValue, then mark values, side lengths and angles (selector: 1 upper values,
    // 2 value plus step, else values).
    void calculateSideLen(unsigned int selector);

    // 1 when the two describe the same bar geometry (the turns all equal or all inverted), each
    // with its own side values, or with the given evaluations.
    int CompareReal(CVor_ModelRecord* other);
    int CompareReal(const CVor_ModelRecord& other, const CVor_ShapeValues& mine, const CVor_ShapeValues& theirs) const;
    // 1 when other is the same bar geometry listed from its end.
    int CompareRealReverse(CVor_ModelRecord* other);
    int CompareRealReverse(const CVor_ModelRecord& other, const CVor_ShapeValues& mine,
                           const CVor_ShapeValues& theirs) const;

    // Single-shape files. readFile answers 1 when the record was read, 0 for a missing, empty, cut
    // or otherwise unreadable file, which leaves the record unchanged and creates nothing. saveFile writes through a temporary file; 0 for a short path, a read-only target or
    // a failed write.
    int readFile(CString path);
    int saveFile(CString path);

    int getMidConnectSize() const { return m_midConnects.GetSize(); }

    // The index in the model (start) use table of the record with this record's id; a copy of
    // this record is appended first when the table has none.
    int findOrAddUseModel();
    int findOrAddUseStart();

    // End connections the record's own sketch labels (a bar's are given to DrawFor); not owned.
    CVor_Connect* m_leftConnect = nullptr;
    CVor_Connect* m_rightConnect = nullptr;
    CVor_Hook m_leftHook;
    CVor_Hook m_rightHook;
    CVor_MidConnect m_midConnect;
    CVor_MidConnectArray m_midConnects;
    int m_steelGroup = 0;
    int m_outDim = 1;
    CSteelRecordId m_id;
    int m_kind = 0;
    float m_dn = 10.0f; // diameter of the detailed sketch; not copied, not stored

private:
    void addMissingStandardVars();
    void drawSketch(const CVor_VariableArray& vars, const CVor_Hook& leftHook, const CVor_Hook& rightHook,
                    const CVor_Connect* leftConnect, const CVor_Connect* rightConnect, float dn, int multiVal,
                    CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                    unsigned long varColour, int ox, int oy, unsigned int mirror, CRect* rect, int showName,
                    int showValue, double penFactor);
};

// A start-point sketch: a record on a 400 x 300 plane.
class CVor_ModelStart : public CVor_ModelRecord
{
public:
    CVor_ModelStart();
    ~CVor_ModelStart() override;
};

typedef CTypedPtrArray<CPtrArray, CVor_ModelRecord*> CVor_ModelRecordArray;
