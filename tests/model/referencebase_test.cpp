// Variable copies of a shape reference: binding, finding and setting by name, multi-value steps,
// stepping through editable variables, mirroring and comparing.
#include "armix_util.h"

#include "backends.h"

using namespace bartest;

namespace {

// Counts the hook mirror calls.
class CountingReference : public CVor_ModelReference
{
public:
    void MirrorHook(unsigned int which) override
    {
        ++calls;
        CVor_ModelReference::MirrorHook(which);
    }
    int calls = 0;
};

class ReferenceBaseTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        CVor_ModelRecord* r = addShape(CSteelRecordId(150, 1), {side("L"), side("H", "90")}, {{"L", 3000}, {"H", 500}});
        // A text variable and a computed one.
        r->AddVar(CString("T"), 3, CString("note"), 10, 10, 40, 0, 0, 0);
        r->AddVar(CString("C"), 1, CString("L+H"), 10, 10, 40, 0, 0, 0);
    }
};

} // namespace

TEST_F(ReferenceBaseTest, BindingCopiesTheRecordVariables)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(CSteelRecordId(150, 1));
    ASSERT_NE(ref.m_record, nullptr);
    EXPECT_EQ(ref.getVarValue(CString("L")), 3000);
    EXPECT_EQ(ref.getVarValue(CString("H")), 500);
    EXPECT_DOUBLE_EQ(ref.getVarValue(CString("X")), -1.111);
    EXPECT_DOUBLE_EQ(ref.getVarValueE(CString("X")), -1.111);
    // Own copies: editing the bar leaves the record alone.
    ref.setVarValue(CString("L"), 4000.0);
    EXPECT_EQ(ref.m_record->getVar(CString("L"))->m_value, 3000);
    EXPECT_EQ(ref.getVarString(CString("T")), CString("note"));
    EXPECT_EQ(ref.getVarString(CString("L")), CString());
}

TEST_F(ReferenceBaseTest, MultiValueSteps)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(CSteelRecordId(150, 1));
    ref.setMultiVal(1);
    ref.setMultiGroup(4);
    ref.setVarValue(CString("L"), 3000.0);
    ref.setVarValueE(CString("L"), 3600.0);
    CVor_Variable* L = ref.getVar(CString("L"));
    EXPECT_DOUBLE_EQ(L->m_valueD, 200);
    ref.setMultiGroup(1);
    EXPECT_DOUBLE_EQ(L->m_valueD, 1);
    ref.setMultiVal(0);
    EXPECT_DOUBLE_EQ(L->m_valueE, 3000);
    EXPECT_DOUBLE_EQ(L->m_valueD, 0);

    // Text setters: a formula over the bar's variables, a type 3 variable keeps the text.
    ref.setVarValue(CString("H"), 500.0);
    ref.setVarValue(CString("L"), CString("H*2"));
    EXPECT_DOUBLE_EQ(ref.getVarValue(CString("L")), 1000);
    ref.setVarValue(CString("T"), CString("H*2"));
    EXPECT_EQ(ref.getVarString(CString("T")), CString("H*2"));
    ref.setVarValueE(CString("L"), CString("H*3"));
    EXPECT_DOUBLE_EQ(ref.getVarValueE(CString("L")), 1500);
}

TEST_F(ReferenceBaseTest, SteppingThroughEditableVariables)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(CSteelRecordId(150, 1));
    // Types 0, 2, 1, 2 in that order.
    CVor_VariableArray vars;
    const int types[] = {0, 2, 1, 2};
    for (int t : types) {
        auto* v = new CVor_Variable;
        v->m_varType = t;
        vars.Add(v);
    }
    ref.setVarArray(&vars);
    for (int i = 0; i < vars.GetSize(); ++i)
        delete vars[i];

    int index = 0;
    EXPECT_EQ(ref.getVarByIndex(index), ref.m_varArray[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(ref.m_varArray[1]->m_status, 2u);
    EXPECT_EQ(ref.getUsingVar(), ref.m_varArray[1]);
    index = 2;
    EXPECT_EQ(ref.getVarByIndex(index), ref.m_varArray[3]);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(ref.m_varArray[1]->m_status, 0u);
    EXPECT_EQ(ref.m_varArray[3]->m_status, 2u);
    index = 4;
    EXPECT_EQ(ref.getVarByIndex(index), nullptr);
    EXPECT_EQ(ref.m_varArray[3]->m_status, 2u); // untouched
    ref.clearVarStatus();
    EXPECT_EQ(ref.getUsingVar(), nullptr);
}

TEST_F(ReferenceBaseTest, FindVarByValueOrFormula)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(CSteelRecordId(150, 1));
    EXPECT_EQ(ref.findVar(CString("500")), ref.getVar(CString("H")));
    // A formula text reads as the integer 0, which the step 0 of L already matches.
    EXPECT_EQ(ref.findVar(CString("L+H")), ref.getVar(CString("L")));
    // With ranges on every editable variable, only the formula of C matches.
    ref.setMultiVal(1);
    ref.setMultiGroup(2);
    ref.setVarValueE(CString("L"), 3200.0);
    ref.setVarValueE(CString("H"), 600.0);
    ref.getVar(CString("T"))->m_value = ref.getVar(CString("T"))->m_valueE = ref.getVar(CString("T"))->m_valueD = 7;
    ref.getVar(CString("C"))->m_value = ref.getVar(CString("C"))->m_valueE = ref.getVar(CString("C"))->m_valueD = 3500;
    EXPECT_EQ(ref.findVar(CString("L+H")), ref.getVar(CString("C")));
    // The hidden d (10) is skipped.
    EXPECT_EQ(ref.findVar(CString("10")), nullptr);
    CVor_ModelReference unbound(0u);
    EXPECT_EQ(unbound.findVar(CString("500")), nullptr);
}

TEST_F(ReferenceBaseTest, MirrorFlags)
{
    CountingReference ref;
    ref.Mirror(1);
    ref.Mirror(1);
    EXPECT_EQ(ref.calls, 1);
    ref.Mirror(3);
    ref.MirrorHor();
    EXPECT_EQ(ref.getMirror(), 2u);
    ref.Mirror(3);
    ref.MirrorVer();
    EXPECT_EQ(ref.getMirror(), 1u);

    // Hook directions: 8 and 16 with which 1 gives 16 and 16.
    CVor_ModelReference hooks(0u);
    hooks.m_hookLeft.m_direct = 8;
    hooks.m_hookRight.m_direct = 16;
    hooks.MirrorHook(1);
    EXPECT_EQ(hooks.m_hookLeft.m_direct, 16u);
    EXPECT_EQ(hooks.m_hookRight.m_direct, 16u);
}

TEST_F(ReferenceBaseTest, SameVariablesForwardsAndBackwards)
{
    addShape(CSteelRecordId(150, 2), {side("A"), side("B", "90"), side("C", "90")}, {{"A", 300}, {"B", 1000}, {"C", 300}});
    CVor_ModelReference a(0u), b(0u);
    a.setRecordId(CSteelRecordId(150, 2));
    b.setRecordId(CSteelRecordId(150, 2));
    // Variables in order d, lae, lle, la, bhc, A, B, C: only the editable A, B, C are compared.
    EXPECT_EQ(a.isSameVar(&b, 1), 1);
    b.setVarValue(CString("A"), 400.0);
    EXPECT_EQ(a.isSameVar(&b, 1), 0);
    // Read backwards, the editable ones meet hidden ones of the other: not symmetric.
    EXPECT_EQ(a.isSameVar(&a, 0), 0);
}

// After a draw, the rectangle of a variable's label maps back to that variable, plain and mirrored.
TEST_F(ReferenceBaseTest, LabelRectanglesMapBackToTheirVariables)
{
    CVor_ModelReference ref(0u);
    ref.setRecordId(CSteelRecordId(150, 1));
    CVor_Variable* H = ref.getVar(CString("H"));
    CRect out;
    for (unsigned mirror : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mirror);
        ref.Mirror(mirror);
        CRect rect(0, 0, 3000, 600);
        CRecordDC dc;
        ref.Draw(&dc, 0, 0x0000FF, 0, 40, 30, 0, &rect, 1, 1.0);
        ASSERT_GT(ref.getScale(), 0);
        ASSERT_EQ(ref.LocateVarRect(H, out), 1);
        EXPECT_LE(out.left, out.right);
        EXPECT_LE(out.top, out.bottom);
        const CPoint centre((out.left + out.right) / 2, (out.top + out.bottom) / 2);
        EXPECT_EQ(ref.getSelectVar(centre), H);
        EXPECT_EQ(ref.getSelectVar(CPoint(-5000, -5000)), nullptr);
    }
    EXPECT_EQ(ref.LocateVarRect(nullptr, out), 0);
}
