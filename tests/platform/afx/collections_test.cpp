// Arrays and lists keep the framework's index and position rules, and a bad index or position is
// an exception, never a write outside the collection.
#include "afxcoll.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Reads through the index operator up to GetSize, so a wrong size shows up as a wrong vector.
template <class A>
std::vector<int> items(const A& a)
{
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(int(a[i]));
    return v;
}

// GetNext returns the element at p and moves p on, to null after the last one. An empty list
// starts with null and gives an empty vector.
template <class L>
std::vector<int> forward(const L& l)
{
    std::vector<int> v;
    for (POSITION p = l.GetHeadPosition(); p;)
        v.push_back(l.GetNext(p));
    return v;
}

// Walks from the tail, so it checks the backward links, which a forward walk would not notice
// being broken.
template <class L>
std::vector<int> backward(const L& l)
{
    std::vector<int> v;
    for (POSITION p = l.GetTailPosition(); p;)
        v.push_back(l.GetPrev(p));
    return v;
}

using V = std::vector<int>;

} // namespace

TEST(CArray, GrowInsertRemove)
{
    CArray<int> a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add(5), 0);
    EXPECT_EQ(a.Add(6), 1);
    a.SetSize(4);
    EXPECT_EQ(items(a), (V{5, 6, 0, 0})); // new elements are zero
    // The last argument is a count: two copies of 9 go in before index 1, and the rest moves up by
    // two.
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(items(a), (V{5, 9, 9, 6, 0, 0}));
    // Removes indexes 2 to 4, which hold 9, 6 and 0.
    a.RemoveAt(2, 3);
    EXPECT_EQ(items(a), (V{5, 9, 0}));
    // Size 3 grows to 6 so that index 5 exists; indexes 3 and 4 are filled with zero.
    a.SetAtGrow(5, 7);
    EXPECT_EQ(items(a), (V{5, 9, 0, 0, 0, 7}));
    a.InsertAt(8, 1); // past the end: grows first
    EXPECT_EQ(items(a), (V{5, 9, 0, 0, 0, 7, 0, 0, 1}));
    a.SetSize(2);
    EXPECT_EQ(a.GetUpperBound(), 1);
    a.ElementAt(0) = 4;
    a.SetAt(1, 3);
    EXPECT_EQ(items(a), (V{4, 3}));

    // The array goes from 4, 3 to 4, 3, 0, 4, and then its last element is inserted in front.
    // Growing may move the storage, so the value must outlive the move.
    a.SetAtGrow(3, a[0]); // the value comes from the array that grows
    a.InsertAt(0, a[3]);
    EXPECT_EQ(items(a), (V{4, 4, 3, 0, 4}));
}

TEST(CArray, BadIndexThrows)
{
    CDWordArray a;
    a.Add(1);
    a.Add(2);
    // The size is 2, so index 2 is the first one outside.
    EXPECT_THROW(a.GetAt(2), std::out_of_range);
    EXPECT_THROW(a[-1], std::out_of_range);
    EXPECT_THROW(a.SetAt(2, 0), std::out_of_range);
    // The start index is valid, but two elements from there would reach index 2. The whole call is
    // refused and not cut down to one element.
    EXPECT_THROW(a.RemoveAt(1, 2), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(-1), std::out_of_range);
    EXPECT_THROW(a.SetSize(-1), std::out_of_range);
    EXPECT_EQ(a.GetSize(), 2); // nothing changed
}

TEST(CArray, AppendAndCopy)
{
    CStringArray a, b;
    a.Add("钢筋");
    a.Add(CString("φ12"));
    b.Add("x");
    // Append returns the index of the first element added, which is the old size.
    EXPECT_EQ(b.Append(a), 1);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b[2], "φ12");
    // The number of elements to copy must be fixed before the array grows, or the copy would chase
    // its own end.
    EXPECT_EQ(b.Append(b), 3); // onto itself
    EXPECT_EQ(b.GetSize(), 6);
    EXPECT_EQ(b[5], "φ12");
    a.Copy(b);
    EXPECT_EQ(a.GetSize(), 6);
    // Copying an array onto itself must keep the elements; emptying the target first would lose
    // the source as well.
    a.Copy(a);
    EXPECT_EQ(a.GetSize(), 6);

    int x = 1, y = 2;
    CTypedPtrArray<CPtrArray, int*> p;
    p.Add(&x);
    p.InsertAt(0, &y);
    EXPECT_EQ(*p[0], 2);
    EXPECT_EQ(p.GetAt(1), &x);
}

TEST(CList, AddWalkInsertRemove)
{
    CList<int> l;
    // A position keeps naming its element while others are added or removed around it, so two and
    // three are used again further down.
    const POSITION two = l.AddTail(2);
    l.AddHead(1);
    l.AddTail(4);
    const POSITION three = l.InsertAfter(two, 3);
    l.InsertBefore(l.GetHeadPosition(), 0);
    // A null position is allowed here: inserting after it appends at the tail, and inserting
    // before it puts the value at the head.
    l.InsertAfter(nullptr, 5);
    l.InsertBefore(nullptr, -1);
    EXPECT_EQ(forward(l), (V{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(backward(l), (V{5, 4, 3, 2, 1, 0, -1}));
    EXPECT_EQ(l.GetCount(), 7);

    EXPECT_EQ(l.GetAt(three), 3);
    // Removing this element ends the use of two only; three still names its neighbour.
    l.RemoveAt(two);
    l.SetAt(three, 30);
    EXPECT_EQ(l.RemoveHead(), -1);
    EXPECT_EQ(l.RemoveTail(), 5);
    EXPECT_EQ(forward(l), (V{0, 1, 30, 4}));
    EXPECT_EQ(l.GetHead(), 0);
    EXPECT_EQ(l.GetTail(), 4);

    EXPECT_EQ(l.Find(30), three);
    // The search begins after the given position, so the element at three itself is not found
    // again.
    EXPECT_EQ(l.Find(30, three), nullptr);
    EXPECT_EQ(l.Find(99), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), 4);
    // Four elements have indexes 0 to 3. Outside that range FindIndex answers null and does not
    // throw.
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);

    CList<int> copy(l);
    // The walk must stop at the original last element, or it would never end. Four elements become
    // eight.
    copy.AddTail(&copy); // onto itself
    EXPECT_EQ(forward(copy), (V{0, 1, 30, 4, 0, 1, 30, 4}));
    // The added list keeps its order at the head, so index 2 holds 30, and the count is 8 + 4 =
    // 12.
    copy.AddHead(&l);
    EXPECT_EQ(copy.GetCount(), 12);
    EXPECT_EQ(forward(copy).front(), 0);
    EXPECT_EQ(copy.GetAt(copy.FindIndex(2)), 30);

    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_THROW(l.RemoveHead(), std::out_of_range);
    EXPECT_THROW(l.GetTail(), std::out_of_range);
    // GetNext changes its argument, so it needs a variable and not a plain nullptr.
    POSITION none = nullptr;
    EXPECT_THROW(l.GetNext(none), std::out_of_range);
}

TEST(CList, TypedPointersAndStrings)
{
    int a = 1, b = 2;
    CTypedPtrList<CObList, int*> sel;
    sel.AddTail(&a);
    sel.AddTail(&b);
    // Pointers are compared by address, not by the values they point to.
    EXPECT_EQ(sel.Find(&b), sel.GetTailPosition());
    EXPECT_EQ(*sel.GetHead(), 1);

    CStringList names;
    names.AddTail("甲");
    names.AddHead("乙");
    EXPECT_EQ(names.GetHead(), "乙");
    EXPECT_NE(names.Find("甲"), nullptr);
}

TEST(CMap, LookupAndWalk)
{
    CMapStringToString m;
    m.SetAt("b", "2");
    m["a"] = "1";
    // Setting a key that exists replaces its value, so the count stays at 2.
    m.SetAt("b", "3");
    CString v;
    EXPECT_TRUE(m.Lookup("b", v));
    EXPECT_EQ(v, "3");
    EXPECT_FALSE(m.Lookup("c", v));
    EXPECT_EQ(m.GetCount(), 2);

    int seen = 0;
    // No order of the entries is assumed: the expected value is chosen by the key, and seen proves
    // that both were visited.
    for (POSITION p = m.GetStartPosition(); p;) {
        CString k, val;
        m.GetNextAssoc(p, k, val);
        EXPECT_EQ(val, k == "a" ? "1" : "3");
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(m.RemoveKey("a"));
    EXPECT_FALSE(m.RemoveKey("a"));
    EXPECT_EQ(m.GetCount(), 1);
}
