#pragma once
// What the two shape pickers keep, without their windows: the held records (copies of library
// records the picker owns), the lists shown (views into the held records, a record may be listed
// twice), the tabs remembered between runs and the files the picks are written to.
//
// Quick picker: one group per LIB of the mode's list file, read lazily from its group file; a pick
// from the library goes to the front of group 0, whose file keeps at most 17 ids. Category picker:
// the recent list and six fixed categories; every OK puts the pick at the front of the recent list,
// whose file keeps at most 12 ids.
#include "grouplist.h"
#include "modelrecord.h"

#include <memory>
#include <vector>

typedef std::vector<CVor_ModelRecord*> CVor_RecordList;

// Owned copies of library records.
class CVor_HeldRecords
{
public:
    CVor_HeldRecords() = default;
    ~CVor_HeldRecords();
    CVor_HeldRecords(const CVor_HeldRecords&) = delete;
    CVor_HeldRecords& operator=(const CVor_HeldRecords&) = delete;

    // The first held record with the id, else null.
    CVor_ModelRecord* find(CSteelRecordId id) const;
    // Takes a copy of the record and answers it.
    CVor_ModelRecord* holdCopy(CVor_ModelRecord* record);
    int size() const { return int(m_records.size()); }

private:
    std::vector<std::unique_ptr<CVor_ModelRecord>> m_records;
};

// The same pointer, or a record with the same drawing (CVor_ShapeModel::isSame).
bool Kurvel_ContainsShape(const CVor_RecordList& list, CVor_ModelRecord* record);

// The library record of an id, read by a library object made for `lib` (the bar-shape library
// reads its files once per object; start points read the start-point library).
class CVor_LibraryReader
{
public:
    explicit CVor_LibraryReader(int start);
    ~CVor_LibraryReader();
    CVor_ModelRecord* find(CSteelRecordId id);

private:
    int m_start;
    std::unique_ptr<class CVor_ModelRecordMainLib> m_lib;
};

// Appends to list the held record of every id of the named id file: the held one when there is
// one, else a copy of the library record (with the auxiliary geometry hidden when asked); ids no
// library holds are left out. A missing file adds nothing and creates nothing.
void Kurvel_ReadIdFileInto(const CString& name, int start, int hideAux, CVor_HeldRecords& held, CVor_RecordList& list);

class CVor_QuickPickerModel
{
public:
    explicit CVor_QuickPickerModel(int start);

    // The list file of the mode: captions and files. A malformed file (captions and files not
    // paired) leaves out every group but never the library tab.
    void readGroupList();
    int writeGroupList();
    int groupCount() const { return int(m_groups.size()); }
    // Group tabs then the library tab.
    int tabCount() const { return groupCount() + 1; }
    CString libraryCaption() const;

    // Reads a group's file the first time it is asked for.
    void loadGroup(int index);
    CVor_RecordList* group(int index);
    // Writes the group's ids to its file (group 0: at most 17); 0 when not written.
    int writeGroupFile(int index);

    // A pick from the library: a held copy goes to the front of group 0 unless the group already
    // shows the same drawing, and group 0's file is rewritten. Answers the pick's id.
    CSteelRecordId takeLibraryPick(CVor_ModelRecord* chosen);
    // After the group editor's OK: a new caption rewrites the list file; the group becomes the
    // records of the editor by id (held, else from the library) and its file is rewritten.
    void applyGroupEdit(int index, const CString& name, const CVor_RecordList& records);

    // The tab remembered per mode for the run of the program.
    static int& lastTab(int start);

    int m_bStart;
    std::vector<CString> m_groupNames;
    std::vector<CString> m_groupFiles;
    std::vector<CVor_RecordList> m_groups;
    std::vector<int> m_loaded;
    CVor_HeldRecords m_held;
};

class CVor_CategoryPickerModel
{
public:
    enum { RECENT = 0, CATEGORY_COUNT = 6, LIBRARY_TAB = 7, RECENT_LIMIT = 12 };
    CVor_CategoryPickerModel();

    static CString tabCaption(int tab);
    // The file of tab 0 to 6 (tabs outside 1 to 6 mean the recent list).
    static CString tabFile(int tab);
    // The list of a tab, read from its file the first time; tabs outside 1 to 6 mean the recent list.
    CVor_RecordList* list(int tab);

    // OK on a record of a shown list (or none): a record not yet in the recent list goes to its
    // front; the recent file then gets the first 12 ids. Answers the id (null without a record).
    CSteelRecordId takePick(CVor_ModelRecord* record);
    // A pick from the library: held copy, front of the recent list, recent file written.
    CSteelRecordId takeLibraryPick(CVor_ModelRecord* chosen);
    int writeRecentList();

    // The current tab for the run of the program.
    static int s_nLastCategory;

    CVor_RecordList m_lists[CATEGORY_COUNT + 1];
    int m_loaded[CATEGORY_COUNT + 1] = {0, 0, 0, 0, 0, 0, 0};
    CVor_HeldRecords m_held;
};
