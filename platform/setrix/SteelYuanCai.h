#pragma once
// Raw-material data: stock lengths and prices of bar specifications (grade, diameter, kind).
// A library is stored in a table's file (Serialize) and in the XML price file "KUCUN.xml":
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <YuanCai version="1">
//     <Steel grade="3" dn="20" type="0" price="4200" length="12"/>
//   </YuanCai>
#include "CString.h"
#include "afxobject.h"

#include <vector>

class CArchive;

// One raw-material record.
class CVor_SteelYuanCaiData
{
public:
    CVor_SteelYuanCaiData() = default;
    CVor_SteelYuanCaiData(float dn, int grade, int type, float price, int length);
    CVor_SteelYuanCaiData(const CVor_SteelYuanCaiData& other) = default;
    CVor_SteelYuanCaiData& operator=(const CVor_SteelYuanCaiData& other) = default;
    virtual ~CVor_SteelYuanCaiData() = default;

    bool isSpec(float dn, int grade, int type) const;

    float m_dn = 0;     // diameter, mm
    int m_grade = 0;    // grade code (12 cold-rolled ribbed, 14 cold-rolled twisted)
    int m_type = 0;     // 0 plain bar, 1 epoxy-coated bar
    float m_price = 0;  // yuan per tonne; 0 or less: not priced
    int m_length = 0;   // stock length in metres; negative: coiled material; 0: not given
};

// A raw-material library: an ordered list of records it owns.
class CVor_SteelYuanCaiDataLib : public CObject
{
    DECLARE_SERIAL(CVor_SteelYuanCaiDataLib)
public:
    CVor_SteelYuanCaiDataLib() = default;
    CVor_SteelYuanCaiDataLib(const CVor_SteelYuanCaiDataLib& other);
    CVor_SteelYuanCaiDataLib& operator=(const CVor_SteelYuanCaiDataLib& other);
    ~CVor_SteelYuanCaiDataLib() override;

    // Replaces the records with those of the XML file; 1 on success, 0 when the file is missing
    // or malformed (the records then stay as they were).
    int readFile(CString path);
    // Writes the records to the XML file through a temporary file; 1 on success, 0 on failure
    // (the old file is then untouched).
    int writeFile(CString path) const;

    // The record of a specification, or null.
    CVor_SteelYuanCaiData* getYuanCai(float dn, int grade, int type) const;
    // Appends a record; the pointer form takes ownership, the other stores a copy.
    void AddData(CVor_SteelYuanCaiData* data);
    void AddData(const CVor_SteelYuanCaiData& data);

    int GetSize() const { return int(m_data.size()); }
    // The record at the index, or null outside the list.
    CVor_SteelYuanCaiData* GetAt(int index) const;
    void RemoveAll();

    // Stored form: int version 1, int count, then per record float diameter, int grade, int type,
    // float price, int length.
    void Serialize(CArchive& ar) override;

private:
    std::vector<CVor_SteelYuanCaiData*> m_data;
};

// The default raw-material price file "KUCUN.xml" in the per-user data folder: the file the
// raw-material dialog edits when given no path, and the one every reader of the default prices uses.
CString Setrix_YuanCaiFile();
