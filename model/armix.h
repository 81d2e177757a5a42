#pragma once
// One bar: a reference to a library shape with the bar's own values (CVor_ModelReference) plus
// number text, count, grade and diameter, steel type, computed or manual length, remark, own bend
// factors, truss parameters and bar-tag number. It computes the cutting length from the shape's
// side lengths, the bend deductions and the hook additions under the user's length settings,
// rounds it by the user's rounding rule, splits a spliced bar into pieces, counts the bends and
// decides whether two bars are the same bar for merging.
//
// Lengths are in mm; the length operations take a scale from mm to the caller's unit (1 mm, 0.1 cm,
// 0.001 m).
#include "afxcoll.h"
#include "modelreference.h"

#include <cstdint>
#include <memory>
#include <vector>

// Truss (lattice girder) parameters; the fifth is the girder height of a truss-series bar.
class CVor_HengjiaSteel
{
public:
    CVor_HengjiaSteel() = default;
    ~CVor_HengjiaSteel() = default;
    CVor_HengjiaSteel(const CVor_HengjiaSteel&) = default;
    CVor_HengjiaSteel& operator=(const CVor_HengjiaSteel&) = default;

    int m_first = 8;
    int m_second = 3;
    int m_third = 6;
    int m_fourth = 1;
    int m_height = 800;
};

class CVor_Armix : public CVor_ModelReference
{
public:
    CVor_Armix();
    CVor_Armix(const CVor_Armix& other);
    CVor_Armix& operator=(const CVor_Armix& other)
    {
        set(&other);
        return *this;
    }
    ~CVor_Armix() override;

    void setRecordId(CSteelRecordId id) override;
    using CVor_ModelReference::set;
    virtual void set(const CVor_Armix* other);
    virtual int compareDuanTou(CVor_Armix* other);
    virtual int compareDuanTouR(CVor_Armix* other);

    bool operator==(const CVor_Armix& other) const;
    bool operator<(const CVor_Armix& other) const;

    // Accessors.
    float getDN() const { return m_dn; }
    void setDN(float d);
    int getNum() const { return m_num; }
    void setNum(int n) { m_num = n; }
    int getGrade() const { return m_grade; }
    int getSteelType() const { return m_steelType; }
    int isAutoLength() const { return m_autoLength; }
    void setAutoLength(int on) { m_autoLength = on; }
    void setLength(int length) { m_length = float(length); }
    CString getSteelId() const { return m_steelId; }
    void setSteelId(CString text) { m_steelId = text; }
    CString getRemark() const { return m_remark; }
    void setRemark(CString text) { m_remark = text; }
    unsigned int getLiaopaiNum() const { return m_liaopaiNum; }
    void setLiaopaiNum(unsigned int n) { m_liaopaiNum = n; }
    int isHengjia() const { return m_steelType == 2 ? 1 : 0; }
    void setHengjia() { m_steelType = 2; }
    void setHengjia(int height, int diameter, int grade, int first, int second);
    void setSteel(int grade, float d, int steelType);
    void setLa(float v) { setVarValue(CString("la"), double(v)); }
    void setLae(float v) { setVarValue(CString("lae"), double(v)); }
    void setLle(float v) { setVarValue(CString("lle"), double(v)); }
    void setBhc(float v) { setVarValue(CString("bhc"), double(v)); }
    static void setSort(unsigned int mode) { m_sort = mode; }
    // How many cutting lengths were evaluated from the shape in this process (for measuring).
    static long long lengthEvaluationCount();
    static unsigned int getSort() { return m_sort; }

    // 1 when the bar may not be bent as its shape is drawn (a high-strength grade that the bend
    // diameters of the settings refuse). A manual length is kept, not wiped, but getLength answers
    // 0 for a refused bar, so it weighs nothing while it is refused. m_refused is the mark the last
    // settling stored.
    int isRefused() const;
    // The typed length of a manual bar as every table counts it: what the user typed, or 0 while
    // the bar is refused. The typed value stays stored and counts again once the refusal ends.
    float typedLength() const;

    // Lengths; `which`: 1 upper values of a multi-value bar, 2 value plus step, else the values.
    // They compute and answer; the bar is not changed (settleComputedValues stores what a bar
    // keeps of them).
    float calculateLength(unsigned int which, double scale) const;
    float calculateGroupLength(CArray<float, float>& lengths, CArray<int, int>& counts, unsigned int which,
                               double scale) const;
    float getLength(unsigned int which, double scale) const;
    float calculateZhesunLength(float angle, int startKind, int endKind, int outer) const;
    float getHookLength(CVor_Hook hook, double scale) const;
    float getWanZheNeiJing(float angle) const;
    float getBarDiameter() const;
    // The bend count: the shape's sides and the hooks (0 without a shape).
    int getZheshu() const;
    int isSame(CVor_Armix* other);
    // Stores what the bar keeps of its length computation, as the pages show and the stored forms
    // carry it: the variables' kinds from the shape and the specification's values (d, a truss's
    // H and height), the automatic length, the refusal mark, the bend count, and in the bar's own
    // copy of a user shape the bar's values and the sides they make (d in the unit shapeScale
    // turns mm into). The settling of a table calls it for every bar.
    void settleComputedValues(double shapeScale = 1.0);
    // Forgets the remembered lengths, so that a bar that is only held carries none; the next
    // length asked for is computed again.
    void dropLengthCaches() { m_caches.reset(); }
    bool hasLengthCaches() const { return m_caches != nullptr; }
    void syncSpecificationVariables();

    CString m_steelId;
    int m_num = 0;
    int m_grade = 1;
    int m_steelType = 0;
    int m_autoLength = 1;
    float m_length = 100.0f;
    int m_aux = 0;
    int m_chaochang = 0;
    int m_zheshu = 0;
    int m_ownFactors = 0;
    float m_factorBelow91 = 5.0f;
    float m_factor180 = 2.5f;
    float m_factor135 = 4.0f;
    CString m_remark;
    float m_dn = 10.0f;
    unsigned int m_liaopaiNum = 1;
    CVor_HengjiaSteel m_hengjia;
    int m_refused = 0; // not stored; what the last settling found (isRefused computes it)

    static unsigned int m_sort;

protected:
    // Diameter rule: end connections that were joined to a bar of the old diameter follow it.
    void applyDiameter(float d);
    bool isHighStrength() const;
    double specDiameter() const override { return m_dn; }
    float sketchDiameter() const override { return getBarDiameter(); }
    int refusesBending(const CVor_ModelRecord& record, const CVor_ShapeValues& shape) const;
    // The shape evaluated under the bar's values (d in the caller's unit) into shape: the
    // variables as the specification makes them (d, a truss's H), whether or not they were
    // settled into the bar yet.
    void evaluateShape(const CVor_ModelRecord& record, unsigned int which, double scale,
                       CVor_ShapeValues& shape) const;
    // Whether the bar's variables already hold what the shape's kinds and the specification give
    // them (what settling stores).
    bool variablesInLine(const CVor_ModelRecord* record) const;
    bool specificationInLine() const;
    // The specification's values in vars: every d takes the diameter, and the first H of a truss
    // bar of the truss shape follows d.
    void applySpecification(CVor_VariableArray& vars) const;
    bool trussFollowsD() const;
    // The comparison of isSame on bars whose variables are in line.
    int sameBar(const CVor_Armix& other) const;
    // The shape record as getRecord resolves it, without keeping it.
    CVor_ModelRecord* currentRecord() const;
    int calcType() const;
    int adjustType(bool forHooks) const;
    double hookAddition(const CVor_Hook& hook, double scale) const;

    // What one length computation finds. zheshu < 0: no shape to count.
    struct LengthResult
    {
        float length = 0;
        int refused = 0;
        int zheshu = -1;
    };
    // The cutting length with what it finds; from the remembered lengths when nothing it reads
    // changed.
    LengthResult lengthResult(unsigned int which, double scale) const;

    // The last cutting length per value selector, keyed by a hash of everything the computation
    // reads (the bar's values and end conditions, the shape's formulas, the length settings), so
    // that asking again for an unchanged bar - as merging does for every pair it compares - costs
    // a hash instead of a formula evaluation.
    struct LengthCache
    {
        uint64_t key = 0;
        double scale = 0;
        bool valid = false;
        float result = 0;
        int refused = 0;
        int zheshu = 0;
    };
    uint64_t lengthInputsHash(const CVor_ModelRecord* record, unsigned int which, double scale) const;
    LengthResult computeLength(const CVor_ModelRecord* record, unsigned int which, double scale) const;
    // The same for the pieces of a spliced bar (what getLength reads).
    struct GroupCache
    {
        uint64_t key = 0;
        double scale = 0;
        bool valid = false;
        std::vector<float> lengths;
        std::vector<int> counts;
        float result = 0;
    };
    float computeGroupLength(const CVor_ModelRecord* record, CArray<float, float>& lengths, CArray<int, int>& counts,
                             unsigned int which, double scale) const;
    // Made when a length is first asked for, so that a bar that is only held (a list being read,
    // stored or kept for undo) does not carry them. Remembering is not a change of the bar.
    struct LengthCaches
    {
        LengthCache length[3];
        GroupCache group[3];
    };
    LengthCaches& caches() const;
    void copyCaches(const CVor_Armix& other);
    mutable std::unique_ptr<LengthCaches> m_caches;
};

// Applies a typed specification to a bar: 1 when it was applied, else 0 with the bar unchanged.
int Steel_ApplyInput(CString text, CVor_Armix& bar, int defaultGrade);
// What is said when a typed specification cannot be read: the text, then the forms that work, each
// with examples.
CString Steel_BadInputMessage(const CString& text);
// The examples the message names, every one of them a specification Steel_ApplyInput takes.
const std::vector<CString>& Steel_InputExamples();
