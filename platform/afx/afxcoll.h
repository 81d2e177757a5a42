#pragma once
// Arrays, lists and maps with the members and rules of the framework's collections.
//
// Arrays: Add returns the new element's index, SetSize(n) zero-fills new elements of plain types,
// InsertAt and SetAtGrow past the end grow the array. An index outside the array throws
// std::out_of_range (GetAt, SetAt, ElementAt, operator[], RemoveAt): a fault is reported at once,
// never turned into a write outside the array.
//
// Lists: a POSITION names one element; GetNext/GetPrev return the element at the position and
// move the position on (to null past the end). A null position or an empty list where an element
// is needed throws std::out_of_range. A position is valid until its element is removed.
//
// The typed pointer collections hold the pointer type itself; their first template argument
// (CPtrArray, CObList...) only says what the framework built them on.
#include "CString.h"
#include "afxtypes.h"

#include <map>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

struct VorPositionTag;
typedef VorPositionTag* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1L))

class CObArray;
class CObList;

namespace vor_detail {
[[noreturn]] void throwIndex(const char* what);
}

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray
{
    static_assert(!std::is_same<TYPE, bool>::value, "use BOOL: elements are handed out by reference");

public:
    CArray() = default;

    int GetSize() const { return int(m_v.size()); }
    int GetCount() const { return int(m_v.size()); }
    BOOL IsEmpty() const { return m_v.empty(); }
    int GetUpperBound() const { return int(m_v.size()) - 1; }

    // New elements are value-initialised (zero for plain types). growBy is accepted and ignored:
    // storage grows geometrically.
    void SetSize(int newSize, int growBy = -1)
    {
        (void)growBy;
        if (newSize < 0)
            vor_detail::throwIndex("CArray::SetSize: negative size");
        m_v.resize(size_t(newSize));
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    const TYPE& GetAt(int i) const { return m_v[check(i)]; }
    TYPE& GetAt(int i) { return m_v[check(i)]; }
    void SetAt(int i, ARG_TYPE e) { m_v[check(i)] = e; }
    TYPE& ElementAt(int i) { return m_v[check(i)]; }
    const TYPE& ElementAt(int i) const { return m_v[check(i)]; }
    TYPE& operator[](int i) { return m_v[check(i)]; }
    const TYPE& operator[](int i) const { return m_v[check(i)]; }
    TYPE* GetData() { return m_v.data(); }
    const TYPE* GetData() const { return m_v.data(); }

    void SetAtGrow(int i, ARG_TYPE e)
    {
        if (i < 0)
            vor_detail::throwIndex("CArray::SetAtGrow: negative index");
        TYPE copy(e); // e may be an element of this array
        if (size_t(i) >= m_v.size())
            m_v.resize(size_t(i) + 1);
        m_v[size_t(i)] = std::move(copy);
    }
    int Add(ARG_TYPE e)
    {
        m_v.push_back(e);
        return int(m_v.size()) - 1;
    }
    // Returns the index of the first appended element.
    int Append(const CArray& src)
    {
        const int old = GetSize();
        if (&src == this) {
            const std::vector<TYPE> copy(m_v);
            m_v.insert(m_v.end(), copy.begin(), copy.end());
        } else {
            m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        }
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_v = src.m_v;
    }

    // An index past the end grows the array first.
    void InsertAt(int index, ARG_TYPE e, int count = 1)
    {
        if (index < 0 || count < 0)
            vor_detail::throwIndex("CArray::InsertAt: negative index or count");
        TYPE copy(e);
        if (size_t(index) > m_v.size())
            m_v.resize(size_t(index));
        m_v.insert(m_v.begin() + index, size_t(count), copy);
    }
    void InsertAt(int start, const CArray* src)
    {
        if (!src || start < 0)
            vor_detail::throwIndex("CArray::InsertAt: negative index or no array");
        const std::vector<TYPE> copy(src->m_v);
        if (size_t(start) > m_v.size())
            m_v.resize(size_t(start));
        m_v.insert(m_v.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count < 0 || index > GetSize() - count)
            vor_detail::throwIndex("CArray::RemoveAt: outside the array");
        m_v.erase(m_v.begin() + index, m_v.begin() + index + count);
    }

private:
    size_t check(int i) const
    {
        if (i < 0 || size_t(i) >= m_v.size())
            vor_detail::throwIndex("CArray: index outside the array");
        return size_t(i);
    }

    std::vector<TYPE> m_v;
};

class CStringArray : public CArray<CString, const CString&>
{
};
class CPtrArray : public CArray<void*, void*>
{
};
class CDWordArray : public CArray<DWORD, DWORD>
{
};
class CUIntArray : public CArray<UINT, UINT>
{
};
class CWordArray : public CArray<WORD, WORD>
{
};
class CByteArray : public CArray<BYTE, BYTE>
{
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE>
{
    static_assert(std::is_pointer<TYPE>::value, "CTypedPtrArray holds pointers");
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList
{
    struct Node
    {
        Node* next;
        Node* prev;
        TYPE data;
    };

public:
    CList() = default;
    explicit CList(int blockSize) { (void)blockSize; }
    CList(const CList& o) { AddTail(&o); }
    CList& operator=(const CList& o)
    {
        if (&o != this) {
            RemoveAll();
            AddTail(&o);
        }
        return *this;
    }
    ~CList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return need(m_head)->data; }
    const TYPE& GetHead() const { return need(m_head)->data; }
    TYPE& GetTail() { return need(m_tail)->data; }
    const TYPE& GetTail() const { return need(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = need(m_head);
        TYPE v(std::move(n->data));
        unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        Node* n = need(m_tail);
        TYPE v(std::move(n->data));
        unlink(n);
        return v;
    }

    POSITION AddHead(ARG_TYPE e) { return pos(link(new Node{nullptr, nullptr, TYPE(e)}, nullptr, m_head)); }
    POSITION AddTail(ARG_TYPE e) { return pos(link(new Node{nullptr, nullptr, TYPE(e)}, m_tail, nullptr)); }
    void AddHead(const CList* o)
    {
        if (!o)
            return;
        const CList copy(*o);
        for (Node* n = copy.m_tail; n; n = n->prev)
            AddHead(n->data);
    }
    void AddTail(const CList* o)
    {
        if (!o)
            return;
        const int count = o->m_count; // o may be this list
        Node* n = o->m_head;
        for (int i = 0; i < count; ++i, n = n->next)
            AddTail(n->data);
    }
    void RemoveAll()
    {
        while (m_head)
            unlink(m_head);
    }

    POSITION GetHeadPosition() const { return pos(m_head); }
    POSITION GetTailPosition() const { return pos(m_tail); }
    TYPE& GetNext(POSITION& p)
    {
        Node* n = need(node(p));
        p = pos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& p) const
    {
        Node* n = need(node(p));
        p = pos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& p)
    {
        Node* n = need(node(p));
        p = pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& p) const
    {
        Node* n = need(node(p));
        p = pos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION p) { return need(node(p))->data; }
    const TYPE& GetAt(POSITION p) const { return need(node(p))->data; }
    void SetAt(POSITION p, ARG_TYPE e) { need(node(p))->data = e; }
    void RemoveAt(POSITION p) { unlink(need(node(p))); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION p, ARG_TYPE e)
    {
        if (!p)
            return AddHead(e);
        Node* at = node(p);
        return pos(link(new Node{nullptr, nullptr, TYPE(e)}, at->prev, at));
    }
    POSITION InsertAfter(POSITION p, ARG_TYPE e)
    {
        if (!p)
            return AddTail(e);
        Node* at = node(p);
        return pos(link(new Node{nullptr, nullptr, TYPE(e)}, at, at->next));
    }

    // The first element equal to value after startAfter (from the head when null); null if none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        for (Node* n = startAfter ? node(startAfter)->next : m_head; n; n = n->next)
            if (n->data == value)
                return pos(n);
        return nullptr;
    }
    // The position of the element at index; null outside the list.
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return pos(n);
    }

private:
    static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* node(POSITION p) { return reinterpret_cast<Node*>(p); }
    static Node* need(Node* n)
    {
        if (!n || n == reinterpret_cast<Node*>(BEFORE_START_POSITION))
            vor_detail::throwIndex("CList: no element at this position");
        return n;
    }
    Node* link(Node* n, Node* prev, Node* next)
    {
        n->prev = prev;
        n->next = next;
        (prev ? prev->next : m_head) = n;
        (next ? next->prev : m_tail) = n;
        ++m_count;
        return n;
    }
    void unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        --m_count;
        delete n;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

class CPtrList : public CList<void*, void*>
{
public:
    using CList::CList;
};
class CStringList : public CList<CString, const CString&>
{
public:
    using CList::CList;
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public CList<TYPE, TYPE>
{
    static_assert(std::is_pointer<TYPE>::value, "CTypedPtrList holds pointers");

public:
    using CList<TYPE, TYPE>::CList;
};

// A map in key order (the framework's order is unspecified, so callers cannot rely on any).
// Positions walk the map with GetStartPosition / GetNextAssoc; they stay valid while the map is
// not changed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap
{
    using Map = std::map<KEY, VALUE>;

public:
    int GetCount() const { return int(m_m.size()); }
    int GetSize() const { return int(m_m.size()); }
    BOOL IsEmpty() const { return m_m.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const auto it = m_m.find(KEY(key));
        if (it == m_m.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    VALUE& operator[](ARG_KEY key) { return m_m[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { m_m[KEY(key)] = value; }
    BOOL RemoveKey(ARG_KEY key) { return m_m.erase(KEY(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_m.clear(); }

    POSITION GetStartPosition() const { return m_m.empty() ? nullptr : pos(&*m_m.begin()); }
    void GetNextAssoc(POSITION& p, KEY& key, VALUE& value) const
    {
        if (!p)
            vor_detail::throwIndex("CMap: no element at this position");
        const auto* entry = reinterpret_cast<const typename Map::value_type*>(p);
        key = entry->first;
        value = entry->second;
        auto it = m_m.find(entry->first);
        ++it;
        p = it == m_m.end() ? nullptr : pos(&*it);
    }

private:
    static POSITION pos(const typename Map::value_type* e)
    {
        return reinterpret_cast<POSITION>(const_cast<typename Map::value_type*>(e));
    }

    Map m_m;
};

class CMapStringToString : public CMap<CString, const char*, CString, const char*>
{
};
class CMapStringToPtr : public CMap<CString, const char*, void*, void*>
{
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*>
{
};
