// Run-time classes, creation by name, and the arrays and lists of object pointers.
#include "afxarchive.h"
#include "afxobarray.h"
#include "afxobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Stores a version number ahead of its data. Loading has to read the same items in the same order,
// since the archive holds no field names to find them by.
class TShape : public CObject
{
    DECLARE_SERIAL(TShape)
public:
    int m_width = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << int(1) << m_width;
        else {
            int v;
            ar >> v;
            // The version is checked before the width is read, because it says how the data after
            // it is laid out.
            Vor_CheckVersion(v, 1);
            ar >> m_width;
        }
    }
};

// Calls the base class first in both directions, so the stream holds version, width, label. Moving
// that call on one side only would make loading read the label's bytes as the version.
class TLine : public TShape
{
    DECLARE_SERIAL(TLine)
public:
    CString m_label;
    void Serialize(CArchive& ar) override
    {
        TShape::Serialize(ar);
        if (ar.IsStoring())
            ar << m_label;
        else
            ar >> m_label;
    }
};

// Has run-time class information only: IsKindOf works, but the class cannot be created by name and
// does not count as serializable.
class TPlain : public CObject
{
    DECLARE_DYNAMIC(TPlain)
};

// Adds dynamic creation but no serialization. Its objects also serve as the elements in the array
// and list tests.
class TMade : public CObject
{
    DECLARE_DYNCREATE(TMade)
};

// The second argument is the link that IsKindOf climbs, so it must name the real C++ base class.
// The third is the schema number, which the test reads back as m_wSchema.
IMPLEMENT_SERIAL(TShape, CObject, 0)
IMPLEMENT_SERIAL(TLine, TShape, 0)
IMPLEMENT_DYNAMIC(TPlain, CObject)
IMPLEMENT_DYNCREATE(TMade, CObject)

TEST(RuntimeClass, IsKindOfFollowsTheBaseClasses)
{
    TLine line;
    TShape shape;
    TPlain plain;
    const struct
    {
        const CObject* obj;
        CRuntimeClass* cls;
        BOOL expected;
    } cases[] = {
        {&line, RUNTIME_CLASS(TLine), TRUE},   {&line, RUNTIME_CLASS(TShape), TRUE},
        {&line, RUNTIME_CLASS(CObject), TRUE}, {&line, RUNTIME_CLASS(TPlain), FALSE},
        {&shape, RUNTIME_CLASS(TLine), FALSE}, {&plain, RUNTIME_CLASS(CObject), TRUE},
        {&plain, TShape::GetThisClass(), FALSE}, {&line, nullptr, FALSE},
    };
    for (const auto& c : cases) {
        // One row passes a null class, for which IsKindOf answers FALSE, so the trace text must
        // not read a name through it.
        SCOPED_TRACE(::testing::Message() << c.obj->GetRuntimeClass()->m_lpszClassName << " / "
                                          << (c.cls ? c.cls->m_lpszClassName : "null"));
        EXPECT_EQ(c.obj->IsKindOf(c.cls), c.expected);
    }
    // The class is looked up through a virtual call, so a base pointer to a TLine still reports
    // TLine.
    const CObject* asBase = &line;
    EXPECT_EQ(asBase->GetRuntimeClass(), RUNTIME_CLASS(TLine));
    EXPECT_STREQ(asBase->GetRuntimeClass()->m_lpszClassName, "TLine");
    EXPECT_TRUE(line.IsSerializable());
    EXPECT_FALSE(plain.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(TLine)->m_wSchema, 0u);
}

TEST(RuntimeClass, CreationByClassAndByName)
{
    // The caller owns the created object, hence the unique_ptr.
    std::unique_ptr<CObject> a(CRuntimeClass::CreateObject("TLine"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(TLine)));
    std::unique_ptr<CObject> b(RUNTIME_CLASS(TMade)->CreateObject());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetRuntimeClass(), RUNTIME_CLASS(TMade));
    // Each class has a single CRuntimeClass object, so classes are compared by pointer.
    EXPECT_EQ(CRuntimeClass::FromName("TMade"), RUNTIME_CLASS(TMade));

    // Classes without dynamic creation, and unknown names, give nothing.
    EXPECT_EQ(RUNTIME_CLASS(TPlain)->CreateObject(), nullptr);
    // TPlain exists but cannot be created, and it answers with null just like an unknown or null
    // name, so one null check covers all three.
    EXPECT_EQ(CRuntimeClass::CreateObject("TPlain"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject(nullptr), nullptr);
}

// The class name is written before the object's data. The reader takes the name, creates an object
// of that class and lets its virtual Serialize read the rest, without knowing the type beforehand.
TEST(RuntimeClass, ObjectsRoundTripThroughTheirClassName)
{
    TLine line;
    line.m_width = 42;
    line.m_label = "箍筋";
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        ar << CString(line.GetRuntimeClass()->m_lpszClassName);
        line.Serialize(ar);
        // Close flushes the archive's buffer into the memory file, which must happen before the
        // file is rewound and read.
        ar.Close();
    }
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load);
    CString name;
    ar >> name;
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(name));
    ASSERT_TRUE(obj);
    obj->Serialize(ar);
    // The cast relies on the stored name having been "TLine"; the check above shows only that some
    // object was made.
    const auto* back = static_cast<TLine*>(obj.get());
    EXPECT_EQ(back->m_width, 42);
    EXPECT_TRUE(back->m_label == "箍筋");
}

namespace {
// The array or list as a string of object names, nulls as '.'.
std::string names(const CObArray& a, const TMade* objs)
{
    // The letter is the element's index in objs, so &objs[2] gives 'C'. This holds only if every
    // non-null pointer in the array points into objs.
    std::string s;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        s += a[i] ? char('A' + (static_cast<const TMade*>(a[i]) - objs)) : '.';
    return s;
}

// Walks the list from both ends and compares the results, so each call also checks the links in
// both directions and the count. GetNext and GetPrev return the element at p and then move p,
// which becomes null past the last one.
std::string names(const CObList& l, const TMade* objs)
{
    std::string s;
    for (POSITION p = l.GetHeadPosition(); p;) {
        const TMade* o = static_cast<const TMade*>(l.GetNext(p));
        s += o ? char('A' + (o - objs)) : '.';
    }
    std::string back;
    for (POSITION p = l.GetTailPosition(); p;) {
        const TMade* o = static_cast<const TMade*>(l.GetPrev(p));
        back.insert(back.begin(), o ? char('A' + (o - objs)) : '.');
    }
    EXPECT_EQ(s, back) << "forward and backward walks differ";
    EXPECT_EQ(INT_PTR(s.size()), l.GetCount());
    return s;
}
}

TEST(ObArray, FrameworkSemantics)
{
    TMade o[6];
    CObArray a;
    EXPECT_EQ(a.Add(&o[0]), 0);
    EXPECT_EQ(a.Add(&o[1]), 1);
    a.InsertAt(1, &o[2], 2); // A C C B
    EXPECT_EQ(names(a, o), "ACCB");
    a.InsertAt(6, &o[3]); // past the end: nulls up to the place
    EXPECT_EQ(names(a, o), "ACCB..D");
    a.RemoveAt(4, 2);
    EXPECT_EQ(names(a, o), "ACCBD");
    // Index 6 in an array of five grows it to seven and leaves a null in slot 5.
    a.SetAtGrow(6, &o[4]);
    EXPECT_EQ(names(a, o), "ACCBD.E");
    // The source is the array as it was before the call: A, then the seven old elements "ACCBD.E",
    // then the remaining "CCBD.E", 14 in all.
    a.InsertAt(1, &a); // an array inserted into itself
    EXPECT_EQ(names(a, o), "AACCBD.ECCBD.E");
    EXPECT_EQ(a.GetUpperBound(), 13);
    CObArray b;
    b.Copy(a);
    b.SetSize(2);
    // Append returns the index of the first element added, here the old size 2.
    EXPECT_EQ(b.Append(a), 2);
    EXPECT_EQ(names(b, o), "AAAACCBD.ECCBD.E");
    EXPECT_THROW(a.GetAt(14), std::out_of_range);
    // Index 13 is valid, but a count of 2 would reach past the last element.
    EXPECT_THROW(a.RemoveAt(13, 2), std::out_of_range);
    EXPECT_THROW(a.SetAt(-1, nullptr), std::out_of_range);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ObList, FrameworkSemantics)
{
    TMade o[6];
    CObList l;
    l.AddTail(&o[1]);
    const POSITION a = l.AddHead(&o[0]);
    const POSITION c = l.AddTail(&o[2]);
    EXPECT_EQ(names(l, o), "ABC");
    l.InsertAfter(a, &o[3]);
    // Position c is still good after the insertion before it; positions name elements, not
    // indexes.
    l.InsertBefore(c, &o[4]);
    l.InsertBefore(nullptr, &o[5]); // null: at the head
    l.InsertAfter(nullptr, &o[5]);  // null: at the tail
    EXPECT_EQ(names(l, o), "FADBECF");
    const POSITION f1 = l.Find(&o[5]);
    EXPECT_EQ(f1, l.GetHeadPosition());
    // A search with a start position begins after it, so passing the last hit finds the next one,
    // and passing the tail finds nothing.
    EXPECT_EQ(l.Find(&o[5], f1), l.GetTailPosition());
    EXPECT_EQ(l.Find(&o[5], l.GetTailPosition()), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), &o[1]);
    EXPECT_EQ(l.FindIndex(7), nullptr);
    l.RemoveAt(l.FindIndex(3));
    EXPECT_EQ(names(l, o), "FADECF");
    EXPECT_EQ(l.RemoveHead(), &o[5]);
    EXPECT_EQ(l.RemoveTail(), &o[5]);
    l.AddTail(&l); // a list appended to itself doubles once
    EXPECT_EQ(names(l, o), "ADECADEC");
    // The elements put in front keep their order. Pushing them to the head one at a time would
    // begin the list with "CEDA".
    l.AddHead(&l);
    EXPECT_EQ(names(l, o), "ADECADECADECADEC");
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_THROW(l.RemoveHead(), std::out_of_range);
    EXPECT_THROW(l.GetTail(), std::out_of_range);
}
