/*
 * Turns files of shape ids into lists of records for two pickers and writes picks and group edits
 * back as ids. An id is looked up first among the records a picker already holds, then in the
 * library, and what the library finds is copied into the held records. The lists carry plain
 * pointers to records owned elsewhere, so the holder has to outlive them. Both pickers load a list
 * on first use, and a list must be loaded before it is changed or written, or the entries in its
 * file would be lost.
 */
#include "pickermodel.h"

#include "modellib.h"
#include "shapeidfile.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
// The wait cursor while files are read or written, when there is a screen to show it on.
struct WaitCursor
{
    WaitCursor()
    {
        // With no application object, or one without a GUI, the cast gives null and the cursor is
        // left alone. m_on remembers this so that each restore matches one set on Qt's cursor
        // stack.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    bool m_on = false;
};

std::vector<CSteelRecordId> idsOf(const CVor_RecordList& list)
{
    std::vector<CSteelRecordId> ids;
    ids.reserve(list.size());
    for (CVor_ModelRecord* r : list)
        ids.push_back(r->getID());
    return ids;
}
} // namespace

CVor_HeldRecords::~CVor_HeldRecords() = default;

CVor_ModelRecord* CVor_HeldRecords::find(CSteelRecordId id) const
{
    for (const auto& r : m_records)
        if (r->getID() == id)
            return r.get();
    return nullptr;
}

// Does not look for an existing copy: holding the same id twice keeps both, and find() then
// answers the older one. Earlier pointers stay valid when the vector grows, since it moves the
// owners and not the records.
CVor_ModelRecord* CVor_HeldRecords::holdCopy(CVor_ModelRecord* record)
{
    if (!record)
        return nullptr;
    m_records.push_back(std::make_unique<CVor_ModelRecord>(record));
    return m_records.back().get();
}

// The same object or an equal one by isSame() counts. A null record matches just a null entry.
bool Kurvel_ContainsShape(const CVor_RecordList& list, CVor_ModelRecord* record)
{
    for (CVor_ModelRecord* r : list)
        if (r == record || (record && r->isSame(record)))
            return true;
    return false;
}

CVor_LibraryReader::CVor_LibraryReader(int start) : m_start(start) {}
CVor_LibraryReader::~CVor_LibraryReader() = default;

CVor_ModelRecord* CVor_LibraryReader::find(CSteelRecordId id)
{
    if (id.mainId < 0 || id.subId < 0)
        return nullptr;
    if (m_start) {
        // Every lookup reads the start-point library again.
        auto lib = std::make_unique<CVor_ModelStartMainLib>();
        // Taken before the move, which empties lib. Replacing m_lib drops the library of the
        // previous lookup, so copy a found record before calling find() again.
        CVor_ModelStartMainLib* start = lib.get();
        m_lib = std::move(lib);
        return start->getStartModel(id);
    }
    if (!m_lib)
        m_lib = std::make_unique<CVor_ModelRecordMainLib>();
    return m_lib->getModel(id, 1);
}

// Appends to the list in file order and skips ids the library does not know. An id that occurs
// twice gives two entries pointing to one held record.
void Kurvel_ReadIdFileInto(const CString& name, int start, int hideAux, CVor_HeldRecords& held, CVor_RecordList& list)
{
    if (name.IsEmpty())
        return;
    WaitCursor wait;
    std::vector<CSteelRecordId> ids;
    Kurvel_ReadIdFile(name, ids);
    CVor_LibraryReader lib(start);
    for (const CSteelRecordId& id : ids) {
        if (CVor_ModelRecord* r = held.find(id)) {
            list.push_back(r);
            continue;
        }
        CVor_ModelRecord* found = lib.find(id);
        if (!found)
            continue;
        // Set before the copy is made, so it affects newly read records; one that was already held
        // keeps its setting.
        if (hideAux)
            found->m_showLine = 0;
        list.push_back(held.holdCopy(found));
    }
}

// ---- quick picker

CVor_QuickPickerModel::CVor_QuickPickerModel(int start) : m_bStart(start ? 1 : 0) {}

// The reference lets the caller both read and store the tab. Each of the two libraries has its own
// value, shared by all pickers in the process.
int& CVor_QuickPickerModel::lastTab(int start)
{
    static int s_nLastSteelTab = 0;
    static int s_nLastStartTab = 0;
    return start ? s_nLastStartTab : s_nLastSteelTab;
}

CString CVor_QuickPickerModel::libraryCaption() const
{
    return m_bStart ? CString("从示意图库调用") : CString("从钢筋库调用");
}

// Names, files, lists and loaded flags run parallel by index, so an unpaired list leaves all four
// empty. The held records stay, and a later load finds them again.
void CVor_QuickPickerModel::readGroupList()
{
    m_groupNames.clear();
    m_groupFiles.clear();
    m_groups.clear();
    m_loaded.clear();
    CVor_GroupList list;
    Kurvel_ReadGroupList(m_bStart, list);
    if (!list.paired())
        return;
    m_groupNames = list.names;
    m_groupFiles = list.files;
    m_groups.resize(m_groupNames.size());
    m_loaded.assign(m_groupNames.size(), 0);
}

int CVor_QuickPickerModel::writeGroupList()
{
    CVor_GroupList list;
    list.names = m_groupNames;
    list.files = m_groupFiles;
    return Kurvel_WriteGroupList(m_bStart, list);
}

void CVor_QuickPickerModel::loadGroup(int index)
{
    if (index < 0 || index >= groupCount() || m_loaded[size_t(index)])
        return;
    // Marked before reading, so a file that yields nothing is not read again and entries are not
    // appended twice.
    m_loaded[size_t(index)] = 1;
    Kurvel_ReadIdFileInto(m_groupFiles[size_t(index)], m_bStart, 0, m_held, m_groups[size_t(index)]);
}

// Does not load: before loadGroup() has run for the index, the list is empty.
CVor_RecordList* CVor_QuickPickerModel::group(int index)
{
    if (index < 0 || index >= groupCount())
        return nullptr;
    return &m_groups[size_t(index)];
}

int CVor_QuickPickerModel::writeGroupFile(int index)
{
    if (index < 0 || index >= groupCount() || m_groupFiles[size_t(index)].IsEmpty())
        return 0;
    WaitCursor wait;
    return Kurvel_WriteIdFile(m_groupFiles[size_t(index)], idsOf(m_groups[size_t(index)]), index == 0 ? 17 : -1);
}

CSteelRecordId CVor_QuickPickerModel::takeLibraryPick(CVor_ModelRecord* chosen)
{
    if (!chosen)
        return CSteelRecordId();
    CVor_ModelRecord* copy = m_held.holdCopy(chosen);
    if (groupCount() > 0) {
        // Load first: the insert and the write below need the entries already in the file, and a
        // later load would append them behind the new one.
        loadGroup(0);
        CVor_RecordList& first = m_groups[0];
        if (!Kurvel_ContainsShape(first, copy)) {
            first.insert(first.begin(), copy);
            writeGroupFile(0);
        }
    }
    return copy->getID();
}

// Rebuilds the group from the ids in records, dropping those found neither held nor in the
// library. Pass a separate list, because the group's own is cleared before records is read.
void CVor_QuickPickerModel::applyGroupEdit(int index, const CString& name, const CVor_RecordList& records)
{
    if (index < 0 || index >= groupCount())
        return;
    if (!(name == m_groupNames[size_t(index)])) {
        m_groupNames[size_t(index)] = name;
        writeGroupList();
    }
    CVor_RecordList& list = m_groups[size_t(index)];
    list.clear();
    m_loaded[size_t(index)] = 1;
    CVor_LibraryReader lib(m_bStart);
    for (CVor_ModelRecord* r : records) {
        const CSteelRecordId id = r->getID();
        if (CVor_ModelRecord* held = m_held.find(id)) {
            list.push_back(held);
        } else if (CVor_ModelRecord* found = lib.find(id)) {
            list.push_back(m_held.holdCopy(found));
        }
    }
    writeGroupFile(index);
}

// ---- category picker

int CVor_CategoryPickerModel::s_nLastCategory = 0;

CVor_CategoryPickerModel::CVor_CategoryPickerModel() = default;

CString CVor_CategoryPickerModel::tabCaption(int tab)
{
    static const char* const captions[] = {"最近调用", "梁", "柱", "墙", "板", "楼梯", "基础", "钢筋库"};
    return (tab >= 0 && tab <= LIBRARY_TAB) ? CString(captions[tab]) : CString();
}

// A tab outside the categories falls back to the first name, so -1 gives recentSteel.dat.
CString CVor_CategoryPickerModel::tabFile(int tab)
{
    static const char* const files[] = {"recentSteel.dat", "beamSteel.dat",  "columnsteel.dat", "wallsteel.dat",
                                        "slabsteel.dat",   "stairsteel.dat", "basesteel.dat"};
    return CString(files[(tab >= 1 && tab <= CATEGORY_COUNT) ? tab : 0]);
}

CVor_RecordList* CVor_CategoryPickerModel::list(int tab)
{
    if (tab < 1 || tab > CATEGORY_COUNT)
        tab = RECENT;
    if (!m_loaded[tab]) {
        m_loaded[tab] = 1;
        // All tabs share m_held, so a shape listed under two tabs is one record in both.
        Kurvel_ReadIdFileInto(tabFile(tab), 0, 1, m_held, m_lists[tab]);
    }
    return &m_lists[tab];
}

// Puts the caller's pointer in the recent list without copying it, so the record must live as long
// as that list. A shape already listed keeps its place. Null adds nothing and answers a default
// id, yet the file is still written.
CSteelRecordId CVor_CategoryPickerModel::takePick(CVor_ModelRecord* record)
{
    CVor_RecordList& recent = *list(RECENT);
    CSteelRecordId id;
    if (record) {
        if (!Kurvel_ContainsShape(recent, record))
            recent.insert(recent.begin(), record);
        id = record->getID();
    }
    writeRecentList();
    return id;
}

CSteelRecordId CVor_CategoryPickerModel::takeLibraryPick(CVor_ModelRecord* chosen)
{
    if (!chosen)
        return CSteelRecordId();
    // Copied because the chosen record belongs to the caller's library, while the recent list
    // keeps its pointer.
    CVor_ModelRecord* copy = m_held.holdCopy(chosen);
    CVor_RecordList& recent = *list(RECENT);
    if (!Kurvel_ContainsShape(recent, copy))
        recent.insert(recent.begin(), copy);
    writeRecentList();
    return copy->getID();
}

int CVor_CategoryPickerModel::writeRecentList()
{
    WaitCursor wait;
    // Reads m_lists directly, so list(RECENT) must have run before. The limit goes to the writer
    // alone; the list in memory is not shortened.
    return Kurvel_WriteIdFile(tabFile(RECENT), idsOf(m_lists[RECENT]), RECENT_LIMIT);
}
