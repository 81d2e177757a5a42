/*
 * Implements two containers of CObject pointers. The array keeps its pointers in one block from
 * realloc, in which the first m_nSize slots are in use and m_nMaxSize fit; every growth goes
 * through SetSize, which may move the block, so references from ElementAt and pointers from
 * GetData must not be kept across it. The list allocates one node per element, and a POSITION is
 * simply the node's address, valid until that node is removed. A bad array index or a GetAt at a
 * null position throws a standard exception.
 */
#include "afxobarray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CObList, CObject)

// ---- CObArray ---------------------------------------------------------------------------------

CObArray::~CObArray()
{
    std::free(m_pData);
}

void CObArray::CheckIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nSize)
        throw std::out_of_range("CObArray index");
}

void CObArray::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        throw std::invalid_argument("CObArray size");
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    // Size 0 gives the block back, so RemoveAll releases memory while RemoveAt, even of every
    // element, keeps the capacity.
    if (nNewSize == 0) {
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (nNewSize <= m_nMaxSize) {
        // Slots beyond the size can still hold pointers from before an earlier shrink; they are
        // cleared when they come back into use.
        if (nNewSize > m_nSize)
            std::fill(m_pData + m_nSize, m_pData + nNewSize, nullptr);
        m_nSize = nNewSize;
        return;
    }
    // Grow by the step, or by an eighth of the size between 4 and 1024 when no step is set.
    INT_PTR grow = m_nGrowBy;
    if (grow == 0)
        grow = std::min<INT_PTR>(1024, std::max<INT_PTR>(4, m_nSize / 8));
    // A full array of 10 with no step set grows by 4, so adding one element gives room for 14; a
    // request for 100 exceeds that and gets exactly 100.
    const INT_PTR newMax = std::max(nNewSize, m_nMaxSize + grow);
    if (size_t(newMax) > SIZE_MAX / sizeof(CObject*))
        throw std::bad_alloc();
    // The result goes into a local first: when realloc fails the old block is still valid, and the
    // array keeps its elements and size.
    auto* p = static_cast<CObject**>(std::realloc(m_pData, size_t(newMax) * sizeof(CObject*)));
    if (!p)
        throw std::bad_alloc();
    std::fill(p + m_nSize, p + nNewSize, nullptr);
    m_pData = p;
    m_nSize = nNewSize;
    m_nMaxSize = newMax;
}

void CObArray::FreeExtra()
{
    if (m_nSize == m_nMaxSize)
        return;
    // Reached after RemoveAt took the last element. Handled apart because realloc to zero bytes
    // has no dependable result.
    if (m_nSize == 0) {
        std::free(m_pData);
        m_pData = nullptr;
        m_nMaxSize = 0;
        return;
    }
    auto* p = static_cast<CObject**>(std::realloc(m_pData, size_t(m_nSize) * sizeof(CObject*)));
    if (p) {
        m_pData = p;
        m_nMaxSize = m_nSize;
    }
}

CObject* CObArray::GetAt(INT_PTR nIndex) const
{
    CheckIndex(nIndex);
    return m_pData[nIndex];
}

void CObArray::SetAt(INT_PTR nIndex, CObject* newElement)
{
    CheckIndex(nIndex);
    m_pData[nIndex] = newElement;
}

CObject*& CObArray::ElementAt(INT_PTR nIndex)
{
    CheckIndex(nIndex);
    return m_pData[nIndex];
}

void CObArray::SetAtGrow(INT_PTR nIndex, CObject* newElement)
{
    if (nIndex < 0)
        throw std::out_of_range("CObArray index");
    // With 3 elements, index 5 makes the size 6 and leaves slots 3 and 4 null. The -1 keeps the
    // growth step as it is.
    if (nIndex >= m_nSize)
        SetSize(nIndex + 1, -1);
    m_pData[nIndex] = newElement;
}

INT_PTR CObArray::Add(CObject* newElement)
{
    const INT_PTR i = m_nSize;
    SetAtGrow(i, newElement);
    return i;
}

INT_PTR CObArray::Append(const CObArray& src)
{
    // SetSize would change src.m_nSize as well if both were one array, and the copy below would
    // then count twice as many elements.
    if (this == &src)
        throw std::invalid_argument("CObArray::Append to itself");
    const INT_PTR old = m_nSize;
    SetSize(m_nSize + src.m_nSize);
    if (src.m_nSize)
        std::memcpy(m_pData + old, src.m_pData, size_t(src.m_nSize) * sizeof(CObject*));
    return old;
}

void CObArray::Copy(const CObArray& src)
{
    if (this == &src)
        return;
    SetSize(src.m_nSize);
    if (src.m_nSize)
        std::memcpy(m_pData, src.m_pData, size_t(src.m_nSize) * sizeof(CObject*));
}

void CObArray::InsertAt(INT_PTR nIndex, CObject* newElement, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0) {
        if (nIndex < 0 || nCount < 0)
            throw std::out_of_range("CObArray::InsertAt");
        return;
    }
    if (nIndex >= m_nSize) {
        // Past the end: the array grows with nulls up to the insertion point.
        SetSize(nIndex + nCount, -1);
    } else {
        // Inserting 2 at index 1 of [a, b, c] makes the size 5 and moves b and c to slots 3 and 4,
        // leaving 1 and 2 to be filled. The two ranges can overlap, hence memmove.
        const INT_PTR old = m_nSize;
        SetSize(m_nSize + nCount, -1);
        std::memmove(m_pData + nIndex + nCount, m_pData + nIndex, size_t(old - nIndex) * sizeof(CObject*));
    }
    std::fill(m_pData + nIndex, m_pData + nIndex + nCount, newElement);
}

void CObArray::InsertAt(INT_PTR nStartIndex, const CObArray* pNewArray)
{
    if (!pNewArray || nStartIndex < 0)
        throw std::invalid_argument("CObArray::InsertAt");
    if (pNewArray->m_nSize == 0)
        return;
    // Copy first: the source may be this array.
    const INT_PTR n = pNewArray->m_nSize;
    CObject** copy = static_cast<CObject**>(std::malloc(size_t(n) * sizeof(CObject*)));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, pNewArray->m_pData, size_t(n) * sizeof(CObject*));
    InsertAt(nStartIndex, nullptr, n);
    std::memcpy(m_pData + nStartIndex, copy, size_t(n) * sizeof(CObject*));
    std::free(copy);
}

void CObArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize)
        throw std::out_of_range("CObArray::RemoveAt");
    const INT_PTR moveCount = m_nSize - (nIndex + nCount);
    if (moveCount)
        std::memmove(m_pData + nIndex, m_pData + nIndex + nCount, size_t(moveCount) * sizeof(CObject*));
    m_nSize -= nCount;
}

// ---- CObList ----------------------------------------------------------------------------------

struct CObList::Node
{
    Node* pNext;
    Node* pPrev;
    CObject* data;
};

// The block size is accepted and has no effect, as nodes are allocated one at a time.
CObList::CObList(INT_PTR)
{
}

CObList::~CObList()
{
    RemoveAll();
}

CObList::Node* CObList::NewNode(Node* prev, Node* next, CObject* value)
{
    // The initialiser follows the order of the fields in Node, next before prev, which is the
    // reverse of the parameters. Only the new node is linked here; the callers connect its
    // neighbours and the ends of the list.
    Node* n = new Node{next, prev, value};
    ++m_nCount;
    return n;
}

void CObList::FreeNode(Node* n)
{
    delete n;
    --m_nCount;
}

CObject*& CObList::GetHead()
{
    if (!m_pNodeHead)
        throw std::out_of_range("CObList::GetHead on an empty list");
    return m_pNodeHead->data;
}

CObject* CObList::GetHead() const
{
    if (!m_pNodeHead)
        throw std::out_of_range("CObList::GetHead on an empty list");
    return m_pNodeHead->data;
}

CObject*& CObList::GetTail()
{
    if (!m_pNodeTail)
        throw std::out_of_range("CObList::GetTail on an empty list");
    return m_pNodeTail->data;
}

CObject* CObList::GetTail() const
{
    if (!m_pNodeTail)
        throw std::out_of_range("CObList::GetTail on an empty list");
    return m_pNodeTail->data;
}

CObject* CObList::RemoveHead()
{
    CObject* v = GetHead();
    RemoveAt(pos(m_pNodeHead));
    return v;
}

CObject* CObList::RemoveTail()
{
    CObject* v = GetTail();
    RemoveAt(pos(m_pNodeTail));
    return v;
}

POSITION CObList::AddHead(CObject* newElement)
{
    Node* n = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead)
        m_pNodeHead->pPrev = n;
    else
        m_pNodeTail = n;
    m_pNodeHead = n;
    return pos(n);
}

POSITION CObList::AddTail(CObject* newElement)
{
    Node* n = NewNode(m_pNodeTail, nullptr, newElement);
    if (m_pNodeTail)
        m_pNodeTail->pNext = n;
    else
        m_pNodeHead = n;
    m_pNodeTail = n;
    return pos(n);
}

void CObList::AddHead(CObList* pNewList)
{
    if (!pNewList)
        return;
    // From the tail backwards keeps the other list's order; a list added to itself is safe since
    // the count of elements to take is fixed first.
    INT_PTR n = pNewList->m_nCount;
    Node* p = pNewList->m_pNodeTail;
    // When a list is added to itself, the new nodes come to stand before the old head and the walk
    // would run on into them; the count ends it, so [a, b] becomes [a, b, a, b].
    while (n-- > 0 && p) {
        Node* prev = p->pPrev;
        AddHead(p->data);
        p = prev;
    }
}

void CObList::AddTail(CObList* pNewList)
{
    if (!pNewList)
        return;
    INT_PTR n = pNewList->m_nCount;
    Node* p = pNewList->m_pNodeHead;
    while (n-- > 0 && p) {
        Node* next = p->pNext;
        AddTail(p->data);
        p = next;
    }
}

void CObList::RemoveAll()
{
    Node* p = m_pNodeHead;
    while (p) {
        Node* next = p->pNext;
        delete p;
        p = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
}

POSITION CObList::GetHeadPosition() const
{
    return pos(m_pNodeHead);
}

POSITION CObList::GetTailPosition() const
{
    return pos(m_pNodeTail);
}

CObject*& CObList::GetNext(POSITION& rPosition)
{
    Node* n = node(rPosition);
    if (!n)
        throw std::out_of_range("CObList::GetNext past the end");
    // Moves on before returning, so after the last element rPosition is null, which ends the
    // caller's loop; another call then throws.
    rPosition = pos(n->pNext);
    return n->data;
}

CObject* CObList::GetNext(POSITION& rPosition) const
{
    return const_cast<CObList*>(this)->GetNext(rPosition);
}

CObject*& CObList::GetPrev(POSITION& rPosition)
{
    Node* n = node(rPosition);
    if (!n)
        throw std::out_of_range("CObList::GetPrev past the start");
    rPosition = pos(n->pPrev);
    return n->data;
}

CObject* CObList::GetPrev(POSITION& rPosition) const
{
    return const_cast<CObList*>(this)->GetPrev(rPosition);
}

CObject*& CObList::GetAt(POSITION position)
{
    Node* n = node(position);
    if (!n)
        throw std::out_of_range("CObList::GetAt at a null position");
    return n->data;
}

CObject* CObList::GetAt(POSITION position) const
{
    return const_cast<CObList*>(this)->GetAt(position);
}

void CObList::SetAt(POSITION position, CObject* newElement)
{
    GetAt(position) = newElement;
}

void CObList::RemoveAt(POSITION position)
{
    Node* n = node(position);
    if (!n)
        throw std::out_of_range("CObList::RemoveAt at a null position");
    // A missing neighbour means the node is at that end, so the head or tail moves instead;
    // removing the only node sets both to null.
    if (n->pPrev)
        n->pPrev->pNext = n->pNext;
    else
        m_pNodeHead = n->pNext;
    if (n->pNext)
        n->pNext->pPrev = n->pPrev;
    else
        m_pNodeTail = n->pPrev;
    FreeNode(n);
}

POSITION CObList::InsertBefore(POSITION position, CObject* newElement)
{
    Node* old = node(position);
    // A null position means the front of the list here, and the back in InsertAfter.
    if (!old)
        return AddHead(newElement);
    // The new node takes over old's predecessor, so old->pPrev may change only after that
    // predecessor has been linked to it.
    Node* n = NewNode(old->pPrev, old, newElement);
    if (old->pPrev)
        old->pPrev->pNext = n;
    else
        m_pNodeHead = n;
    old->pPrev = n;
    return pos(n);
}

POSITION CObList::InsertAfter(POSITION position, CObject* newElement)
{
    Node* old = node(position);
    if (!old)
        return AddTail(newElement);
    Node* n = NewNode(old, old->pNext, newElement);
    if (old->pNext)
        old->pNext->pPrev = n;
    else
        m_pNodeTail = n;
    old->pNext = n;
    return pos(n);
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const
{
    // The search begins behind startAfter, so passing the last result steps through duplicates.
    // Pointers are compared, not the objects they point to.
    Node* n = startAfter ? node(startAfter)->pNext : m_pNodeHead;
    for (; n; n = n->pNext)
        if (n->data == searchValue)
            return pos(n);
    return nullptr;
}

POSITION CObList::FindIndex(INT_PTR nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return nullptr;
    // The range check leaves the walk no way past the tail; its length grows with the index.
    Node* n = m_pNodeHead;
    while (nIndex-- > 0)
        n = n->pNext;
    return pos(n);
}
