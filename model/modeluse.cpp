// The process-wide tables of records in use and the libraries read to fill them.
#include "modeluse.h"

#include "modellib.h"

#include <memory>

namespace {

// Libraries kept between lookups. They can be dropped at any time without harming the tables,
// which hold copies of the library records.
struct LookupLibraries
{
    std::unique_ptr<CVor_ModelRecordMainLib> model;
    std::unique_ptr<CVor_ModelStartMainLib> start;
};

LookupLibraries& lookupLibraries()
{
    static LookupLibraries libs;
    return libs;
}

CVor_ModelRecordMainLib* modelLibrary()
{
    auto& p = lookupLibraries().model;
    // Created at the first lookup, and again at the first one after Armix_ForgetLoadedLibraries
    // has reset the pointer.
    if (!p)
        p = std::make_unique<CVor_ModelRecordMainLib>();
    return p.get();
}

CVor_ModelStartMainLib* startLibrary()
{
    auto& p = lookupLibraries().start;
    if (!p)
        p = std::make_unique<CVor_ModelStartMainLib>();
    return p.get();
}

} // namespace

// --- The table --------------------------------------------------------------------------------------

CVor_ModelRecordArrayEx::~CVor_ModelRecordArrayEx()
{
    RemoveAll();
}

// The table takes ownership and deletes the record in RemoveAll. The id must be set beforehand,
// because the index is keyed by the id the record has at this moment.
int CVor_ModelRecordArrayEx::Add(CVor_ModelRecord* record)
{
    const int index = m_records.Add(record);
    m_index.emplace(record->m_id, index); // the first record of an id stays the one found
    return index;
}

int CVor_ModelRecordArrayEx::Find(CSteelRecordId id) const
{
    const auto it = m_index.find(id);
    if (it == m_index.end())
        return -1;
    // A record whose id was changed in place is looked for the slow way.
    if (m_records.GetAt(it->second)->m_id == id)
        return it->second;
    for (int i = 0; i < m_records.GetSize(); ++i)
        if (m_records.GetAt(i)->m_id == id)
            return i;
    return -1;
}

// The index goes too, since it holds positions in the array just emptied.
void CVor_ModelRecordArrayEx::RemoveAll()
{
    for (int i = 0; i < m_records.GetSize(); ++i)
        delete m_records.GetAt(i);
    m_records.RemoveAll();
    m_index.clear();
}

CVor_ModelRecordArrayEx* Armix_UseModelArray()
{
    static CVor_ModelRecordArrayEx table;
    return &table;
}

CVor_ModelRecordArrayEx* Armix_UseStartArray()
{
    static CVor_ModelRecordArrayEx table;
    return &table;
}

CVor_ModelRecord* findRecordById(CVor_ModelRecordArrayEx* array, CSteelRecordId id)
{
    if (!array)
        return nullptr;
    const int i = array->Find(id);
    return i >= 0 ? array->GetAt(i) : nullptr;
}

// When the id is present the given record is ignored and the existing position returned. Otherwise
// a copy is added, so the caller keeps ownership of its record.
int findOrAddRecord(CVor_ModelRecordArrayEx* array, CVor_ModelRecord* record)
{
    if (!array || !record)
        return -1;
    const int i = array->Find(record->m_id);
    if (i >= 0)
        return i;
    return array->Add(new CVor_ModelRecord(record));
}

int CVor_ModelRecord::findOrAddUseModel()
{
    return findOrAddRecord(Armix_UseModelArray(), this);
}

int CVor_ModelRecord::findOrAddUseStart()
{
    return findOrAddRecord(Armix_UseStartArray(), this);
}

CVor_ModelRecord* CSteelRecordId::makeMissingShapeRecord() const
{
    auto* r = new CVor_ModelRecord;
    CString text;
    text.Format("大样编号%d-%d为用户大样，未找到", mainId, subId);
    r->AddText(text, 700, 150, 80, 6, 0, 0xFFFFFF, 1);
    // Set before Add, which indexes by id. As the placeholder stays in the table, later lookups of
    // this id find it and do not search the library again.
    r->m_id = *this;
    Armix_UseModelArray()->Add(r);
    return r;
}

// --- Resolving ids ----------------------------------------------------------------------------------

CVor_ModelRecord* Armix_UseModel(CSteelRecordId id)
{
    if (id.isNull())
        return nullptr;
    CVor_ModelRecordArrayEx* table = Armix_UseModelArray();
    if (CVor_ModelRecord* r = findRecordById(table, id))
        return r;
    // Returns the table's copy, not the library's record, so the result outlives the library.
    if (CVor_ModelRecord* lib = modelLibrary()->getModel(id, 1))
        return table->GetAt(findOrAddRecord(table, lib));
    return id.makeMissingShapeRecord();
}

CVor_ModelRecord* Armix_UseStart(CSteelRecordId id)
{
    if (id.isNull())
        return nullptr;
    CVor_ModelRecordArrayEx* table = Armix_UseStartArray();
    if (CVor_ModelRecord* r = findRecordById(table, id))
        return r;
    if (CVor_ModelRecord* lib = startLibrary()->getStartModel(id))
        return table->GetAt(findOrAddRecord(table, lib));
    // Nothing is remembered for a missing sketch, so the next request searches the library again.
    return nullptr;
}

void Armix_ForgetLoadedLibraries()
{
    lookupLibraries().model.reset();
    lookupLibraries().start.reset();
}

// Empties the table of bar shapes but not that of start sketches, though both libraries are
// dropped.
void clearTheUseRecordArray()
{
    Armix_UseModelArray()->RemoveAll();
    Armix_ForgetLoadedLibraries();
}

// Overwrites the records in place, so pointers held by bars stay valid and show the new shape. A
// record the library lacks keeps its content; a placeholder is filled once its shape is found.
void refreshTheUseRecordArray()
{
    Armix_ForgetLoadedLibraries();
    CVor_ModelRecordMainLib lib;
    CVor_ModelRecordArrayEx* table = Armix_UseModelArray();
    for (int i = 0; i < table->GetSize(); ++i) {
        CVor_ModelRecord* r = table->GetAt(i);
        if (CVor_ModelRecord* found = lib.getModel(r->m_id, 1))
            r->set(found);
    }
}
