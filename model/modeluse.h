#pragma once
// The tables of records in use: the library records that bars draw, one record per id, shared by
// every bar of that id. Two exist for the whole process, one for bar shapes and one for
// start-point sketches. A lookup by id is a hash lookup; a record is read from the library files
// only the first time its id is asked for, and each library file is read at most once until the
// tables are refreshed or cleared.
#include "modelrecord.h"

#include <unordered_map>

class CVor_ModelRecordArrayEx
{
public:
    CVor_ModelRecordArrayEx() = default;
    ~CVor_ModelRecordArrayEx(); // deletes the records
    CVor_ModelRecordArrayEx(const CVor_ModelRecordArrayEx&) = delete;
    CVor_ModelRecordArrayEx& operator=(const CVor_ModelRecordArrayEx&) = delete;

    int GetSize() const { return m_records.GetSize(); }
    CVor_ModelRecord* GetAt(int i) const { return m_records.GetAt(i); }
    CVor_ModelRecord* operator[](int i) const { return m_records.GetAt(i); }
    // Takes the record; answers its index.
    int Add(CVor_ModelRecord* record);
    // The index of the first record with that id, or -1. Records keep the id they were added
    // with; one whose id was changed in place is not found under its old id.
    int Find(CSteelRecordId id) const;
    // Deletes every record.
    void RemoveAll();

private:
    struct Hash
    {
        size_t operator()(const CSteelRecordId& id) const
        {
            return std::hash<unsigned long long>()((static_cast<unsigned long long>(unsigned(id.mainId)) << 32) |
                                                   unsigned(id.subId));
        }
    };
    CVor_ModelRecordArray m_records;
    std::unordered_map<CSteelRecordId, int, Hash> m_index;
};

// The two process-wide tables.
CVor_ModelRecordArrayEx* Armix_UseModelArray();
CVor_ModelRecordArrayEx* Armix_UseStartArray();

// The first record of the table with that id, or null.
CVor_ModelRecord* findRecordById(CVor_ModelRecordArrayEx* array, CSteelRecordId id);
// The index of the record with record's id, a copy of record being appended first when none.
int findOrAddRecord(CVor_ModelRecordArrayEx* array, CVor_ModelRecord* record);

// The record a bar of that id draws: from the model use table, else a copy of the library record
// put into the table, else the placeholder of a missing user shape (null for a null id).
CVor_ModelRecord* Armix_UseModel(CSteelRecordId id);
// The same for a start-point sketch, from the start use table and the start-point library; null
// when no library has it.
CVor_ModelRecord* Armix_UseStart(CSteelRecordId id);

// Deletes every record of the model use table (the start use table stays).
void clearTheUseRecordArray();
// Sets every record of the model use table from the library files, read once for the whole pass;
// records whose id is no longer in the library keep their data.
void refreshTheUseRecordArray();
// Forgets the library files read for lookups, so that the next lookup reads them again (after the
// libraries were saved).
void Armix_ForgetLoadedLibraries();
// How many times a library file was opened for reading in this process (for measuring).
long long Armix_LibraryReadCount();
