#pragma once
// Shape ids: a sub-library number and a record number within it, shown as "101-001". Ids from 101
// to 200 name records of the system library, from 201 those of the user library.
#include "CString.h"

class CVor_ModelRecord;

class CSteelRecordId
{
public:
    CSteelRecordId() = default;
    CSteelRecordId(int main, int sub) : mainId(main), subId(sub) {}

    static CSteelRecordId Null() { return CSteelRecordId(); }
    void setNull() { mainId = subId = -1; }
    int isNull() const { return (mainId < 0 || subId < 0) ? 1 : 0; }
    void set(CSteelRecordId other) { *this = other; }

    // 1 for a user-library id (main id 201 to 399).
    int isUseLib() const { return (mainId >= 201 && mainId <= 399) ? 1 : 0; }

    // "%d-%.3d": 101-001, 201-1234; a null id gives -1--001.
    CString ToString() const;
    // Reads "101-001", "201-12", and the six digits of an id written without the hyphen ("101001",
    // "101abc001"); a text without a hyphen shorter than 4 characters gives a null id.
    static CSteelRecordId setId(CString text);

    // The placeholder shown for a user shape that is not in the library: a record with a note
    // naming this id, put into the model use table so that later lookups find it there.
    CVor_ModelRecord* makeMissingShapeRecord() const;

    bool operator==(const CSteelRecordId& o) const { return mainId == o.mainId && subId == o.subId; }
    bool operator!=(const CSteelRecordId& o) const { return !(*this == o); }
    // By main id, then by sub id: a strict ordering, so ids can be sorted and used as keys.
    bool operator<(const CSteelRecordId& o) const
    {
        return mainId != o.mainId ? mainId < o.mainId : subId < o.subId;
    }

    int mainId = -1;
    int subId = -1;
};
