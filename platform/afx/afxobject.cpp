/*
 * Answers questions about a class at run time. Each CRuntimeClass record points to that of its
 * base, and IsDerivedFrom follows these links upwards. AFX_CLASSINIT objects enter records into a
 * table by name when constructed and take them out when destroyed, and FromName and the static
 * CreateObject look them up there.
 */
#include "afxobject.h"

#include <cstring>
#include <map>
#include <string>

namespace {
std::map<std::string, const CRuntimeClass*>& classTable()
{
    // Created on first use, so an AFX_CLASSINIT object with static lifetime can register whatever
    // the order of initialisation, and the table is destroyed after it.
    static std::map<std::string, const CRuntimeClass*> table;
    return table;
}
}

// The 0xFFFF is what IsSerializable tests for, and the null creator makes CreateObject answer
// null.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetThisClass()
{
    return RUNTIME_CLASS(CObject);
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

CObject::~CObject() = default;

void CObject::Serialize(CArchive&)
{
}

void CObject::AssertValid() const
{
}

void CObject::Dump() const
{
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        // Compare by name as well: a class seen through two libraries is the same class.
        if (c == pBaseClass || std::strcmp(c->m_lpszClassName, pBaseClass->m_lpszClassName) == 0)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    const auto& table = classTable();
    const auto it = table.find(lpszClassName);
    return it == table.end() ? nullptr : const_cast<CRuntimeClass*>(it->second);
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName)
{
    const CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) : m_pClass(pNewClass)
{
    if (pNewClass && pNewClass->m_lpszClassName)
        classTable()[pNewClass->m_lpszClassName] = pNewClass;
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    if (!m_pClass || !m_pClass->m_lpszClassName)
        return;
    auto& table = classTable();
    const auto it = table.find(m_pClass->m_lpszClassName);
    // A later class of the same name replaces the entry, and then the earlier one must not remove
    // it.
    if (it != table.end() && it->second == m_pClass)
        table.erase(it);
}
