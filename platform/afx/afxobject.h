#pragma once
// CObject with run-time class information: the class name, the stored-form schema, the base class,
// and creation of an object by its class, or by its class name for classes that can be created
// dynamically.
//
//   class CVor_Line : public CVor_DrawObject { DECLARE_SERIAL(CVor_Line) ... };
//   IMPLEMENT_SERIAL(CVor_Line, CVor_DrawObject, 0)          // in the .cpp
//   if (obj->IsKindOf(RUNTIME_CLASS(CVor_Line))) ...
//   CObject* o = CRuntimeClass::CreateObject("CVor_Line");
//
// Objects write and read their stored forms through their own Serialize; the archive has no object
// tags, so DECLARE_SERIAL adds no archive operators: it is DECLARE_DYNCREATE with a schema.
#include "afxtypes.h"

class CArchive;
class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for classes that are not serialisable
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Classes made with IMPLEMENT_DYNCREATE or IMPLEMENT_SERIAL, by name; null when unknown.
    static CRuntimeClass* FromName(const char* lpszClassName);
    static CObject* CreateObject(const char* lpszClassName);
};

// Enters a class into the table of classes creatable by name while its library is loaded.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(const CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

private:
    const CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

class CObject
{
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    // Objects that have a stored form override it; the base writes and reads nothing.
    virtual void Serialize(CArchive& ar);
    // The diagnostic pair of the framework: nothing to check or print here.
    virtual void AssertValid() const;
    virtual void Dump() const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    // A CObject has no state; derived classes may copy themselves.
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    static CRuntimeClass* GetThisClass();                                                          \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define KORVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                 \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, int(sizeof(class_name)), UINT(wSchema), pfnNew,                               \
        RUNTIME_CLASS(base_class_name)};                                                           \
    CRuntimeClass* class_name::GetThisClass() { return RUNTIME_CLASS(class_name); }                \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    KORVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* class_name::CreateObject() { return new class_name; }                                 \
    KORVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)    \
    static const AFX_CLASSINIT korvo_classinit_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                 \
    KORVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)   \
    static const AFX_CLASSINIT korvo_classinit_##class_name(RUNTIME_CLASS(class_name));
