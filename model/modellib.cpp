// Shape libraries: sub-libraries, the main library with its system and user parts, the
// start-point library, library files, backups and the built-in truss sub-library.
#include "modellib.h"

#include "afxarchive.h"
#include "archivefile.h"
#include "codec.h"
#include "folders.h"
#include "modeluse.h"
#include "safesave.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// Keeps shape libraries in memory as two lists of owned sub-libraries, system and user, and moves
// them between memory and archive files. Loading funnels through readPart, which parses into a
// scratch library and hands the pointers over only when the whole file was read; saving streams
// the part through Vor_StoreArchive. Lookups choose the part from the main id, read its default
// file on first need and record that in m_loaded. The start-point library reuses this machinery
// with its own paths and without the truss. Pointers returned by lookups belong to the library and
// die when their part is replaced.
const char* const VOR_LIB_SYSTEM_FILE = "ZAvudUrereDad.vlb";
const char* const VOR_LIB_USER_FILE = "RIdodAdoziZav.vlb";
const char* const VOR_START_SYSTEM_FILE = "STeelStartStyleSys.vlb";
const char* const VOR_START_USER_FILE = "STeelStartStyleUser.vlb";

// The two start values also split the id space: a lookup treats a main id below 201 as system and
// the rest as user, so 113 is looked for in the system part and 205 in the user part. Changing
// them changes where stored ids are searched.
int CVor_ModelRecordMainLib::m_SysStartIndex = 101;
int CVor_ModelRecordMainLib::m_UseStartIndex = 201;

namespace {

const int kLibVersion = 2;
const int kSubLibVersion = 1;
// The least a stored record takes: the shape part (version, plane, reserved, mirror, six counts,
// multi-value flag) and the record's version, id, flags and kind.
const ULONGLONG kMinRecordBytes = 4 * 5 + 6 * 4 + 4 + 6 * 4;
// A sub-library: version, main id, an empty name, a count.
const ULONGLONG kMinSubLibBytes = 4 + 4 + 1 + 4;

// Counts attempts to parse an existing regular file, failed ones included. A missing file or a
// folder leaves it unchanged.
long long g_libraryReads = 0;

// The clock is a function-local static, built on first use, so it can be set or read from another
// file's static initialiser without depending on initialisation order.
std::function<QDateTime()>& backupClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// True for a folder as well as a file, so callers that need a regular file test isFile()
// themselves.
bool fileExists(const CString& path)
{
    return QFileInfo::exists(Vor_ToQString(path));
}

// Where a library file the user may have saved is read from: the user's copy, else the one
// shipped in data/ beside the program, else the user's (missing) copy.
CString libraryReadPath(const char* name)
{
    const CString user = Vor_UserDataPath() + name;
    if (fileExists(user))
        return user;
    const CString shipped = GetVEXAFilePath() + "data/" + name;
    if (fileExists(shipped))
        return shipped;
    return user;
}

// The test for a usable truss record: it must exist and have both variables. A null record is
// simply not usable, so a lookup result can be passed straight in.
bool hasTrussVariables(CVor_ModelRecord* r)
{
    return r && r->getVar("L") && r->getVar("H");
}

// The array holds plain pointers, so RemoveAll alone would leak the sub-libraries; each one
// deletes its own records in its destructor.
void deleteSubLibs(CVor_ModelRecordSubLibArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        delete array[i];
    array.RemoveAll();
}

bool writeLibraryFile(const CString& path, const Vor_ArchiveBody& body)
{
    // A read-only file (no write permission for its owner, whoever runs the program) stays.
    return Vor_StoreArchive(path, body, nullptr, VOR_ARCHIVE_KEEP_READONLY);
}

} // namespace

long long Armix_LibraryReadCount()
{
    return g_libraryReads;
}

void Armix_SetBackupClock(std::function<QDateTime()> clock)
{
    backupClock() = std::move(clock);
}

QDateTime Armix_BackupTime()
{
    // An empty std::function tests false, which is how setting a null clock brings back the system
    // time.
    return backupClock() ? backupClock()() : QDateTime::currentDateTime();
}

// --- Sub-libraries ----------------------------------------------------------------------------------

CVor_ModelRecordSubLib::~CVor_ModelRecordSubLib()
{
    removeAllModel();
}

// Records carry the main id too, and getModel compares the whole id, so both must change together
// or the records could no longer be found. When the id is already the same the records are not
// touched.
void CVor_ModelRecordSubLib::changeMainId(int id)
{
    if (id == m_mainId)
        return;
    m_mainId = id;
    for (int i = 0; i < m_records.GetSize(); ++i)
        m_records[i]->m_id.mainId = id;
}

CVor_ModelRecord* CVor_ModelRecordSubLib::getModel(CSteelRecordId id)
{
    if (id.mainId != m_mainId)
        return nullptr;
    for (int i = 0; i < m_records.GetSize(); ++i)
        if (m_records[i]->m_id == id)
            return m_records[i];
    return nullptr;
}

// Equality is decided by isSame, not by id, so the id the source record had is dropped. The caller
// keeps its record; the sub-library owns the copy.
CSteelRecordId CVor_ModelRecordSubLib::Add_Copy(CVor_ModelRecord* record)
{
    if (!record)
        return CSteelRecordId::Null();
    // The first equal shape gives its id; otherwise the copy takes the smallest free sub id.
    std::set<int> used;
    for (int i = 0; i < m_records.GetSize(); ++i) {
        if (m_records[i]->isSame(record))
            return m_records[i]->m_id;
        used.insert(m_records[i]->m_id.subId);
    }
    // The loop above ran to its end, so used holds the sub ids of all records. With 1, 2 and 4 in
    // use the copy gets 3: a gap left by a deletion is filled before the numbering grows.
    int candidate = 1;
    while (used.count(candidate))
        ++candidate;
    auto* copy = new CVor_ModelRecord(record);
    copy->m_id = CSteelRecordId(m_mainId, candidate);
    m_records.Add(copy);
    return copy->m_id;
}

void CVor_ModelRecordSubLib::Append(CVor_ModelRecordSubLib* other)
{
    if (!other || other == this)
        return;
    for (int i = 0; i < other->m_records.GetSize(); ++i)
        Add_Copy(other->m_records[i]);
}

void CVor_ModelRecordSubLib::copy(CVor_ModelRecordSubLib* other)
{
    // Copying onto itself must stop here, because the next step deletes the records that would be
    // the source.
    if (!other || other == this)
        return;
    removeAllModel();
    m_mainId = other->m_mainId;
    m_name = other->m_name;
    // The main id is set before this call because Add_Copy stamps it on every copy. Shapes equal
    // by isSame collapse into one, so the result can hold fewer records than other.
    Append(other);
}

void CVor_ModelRecordSubLib::delete_Copy(CSteelRecordId id)
{
    // Walks backwards so that RemoveAt shifts only entries already visited; every record with the
    // id goes, not just the first.
    for (int i = m_records.GetSize() - 1; i >= 0; --i) {
        if (m_records[i]->m_id == id) {
            delete m_records[i];
            m_records.RemoveAt(i);
        }
    }
}

void CVor_ModelRecordSubLib::removeAllModel()
{
    for (int i = 0; i < m_records.GetSize(); ++i)
        delete m_records[i];
    m_records.RemoveAll();
}

// Store and load must keep the same field order: version, main id, name, count, records. Loading
// adds to the records already present, so callers start from a fresh object.
void CVor_ModelRecordSubLib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSubLibVersion << m_mainId << m_name << int(m_records.GetSize());
        for (int i = 0; i < m_records.GetSize(); ++i)
            m_records[i]->Serialize(ar);
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, kSubLibVersion, kSubLibVersion);
    int mainId = 0, count = 0;
    CString name;
    ar >> mainId >> name >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The count comes from the file, so it is checked against the least size of a record, 20 + 24
    // + 4 + 24 = 72 bytes, before anything is allocated for it. A new field in the stored record
    // means revisiting that constant.
    ar.CheckCount(ULONGLONG(count), kMinRecordBytes);
    // Records wait in owning pointers until all are read. If one throws halfway, those already
    // built are freed and this sub-library keeps its old id, name and records.
    std::vector<std::unique_ptr<CVor_ModelRecord>> read;
    for (int i = 0; i < count; ++i) {
        read.push_back(std::make_unique<CVor_ModelRecord>());
        read.back()->Serialize(ar);
    }
    m_mainId = mainId;
    m_name = name;
    for (auto& r : read)
        m_records.Add(r.release());
}

// --- Main library -----------------------------------------------------------------------------------

CVor_ModelRecordMainLib::~CVor_ModelRecordMainLib()
{
    removeAllSubLib();
}

void CVor_ModelRecordMainLib::getVer(int& major, int& minor, int& build) const
{
    major = m_verMajor;
    minor = m_verMinor;
    build = m_verBuild;
}

void CVor_ModelRecordMainLib::setVer(int major, int minor, int build)
{
    m_verMajor = major;
    m_verMinor = minor;
    m_verBuild = build;
}

// Numbers are unique within the part only. With 201 and 203 present in the user part, the new one
// gets 202. The returned pointer stays owned by the library.
CVor_ModelRecordSubLib* CVor_ModelRecordMainLib::AddNewSubLib(CString name, int part)
{
    CVor_ModelRecordSubLibArray* array = partArray(part);
    std::set<int> used;
    for (int i = 0; i < array->GetSize(); ++i)
        used.insert((*array)[i]->m_mainId);
    int candidate = part ? m_SysStartIndex : m_UseStartIndex;
    while (used.count(candidate))
        ++candidate;
    auto* sub = new CVor_ModelRecordSubLib(name);
    sub->changeMainId(candidate);
    array->Add(sub);
    return sub;
}

// Searches by pointer in the given part only, and deletes the object when it is found there. On 1
// the caller's pointer is dead; on 0 nothing was deleted.
int CVor_ModelRecordMainLib::removeSubLib(CVor_ModelRecordSubLib* sub, int part)
{
    CVor_ModelRecordSubLibArray* array = partArray(part);
    for (int i = 0; i < array->GetSize(); ++i) {
        if ((*array)[i] == sub) {
            array->RemoveAt(i);
            delete sub;
            return 1;
        }
    }
    return 0;
}

int CVor_ModelRecordMainLib::removeSubLib(int, int)
{
    return 0;
}

void CVor_ModelRecordMainLib::removeAllSubLib()
{
    deleteSubLibs(m_sysLibs);
    deleteSubLibs(m_useLibs);
}

void CVor_ModelRecordMainLib::sortSubLib(int part)
{
    CVor_ModelRecordSubLibArray* array = partArray(part);
    std::vector<CVor_ModelRecordSubLib*> v;
    for (int i = 0; i < array->GetSize(); ++i)
        v.push_back((*array)[i]);
    // Sorts a separate list of the pointers and writes them back to the same slots, so no
    // sub-library is copied and ownership does not change. Ids 203, 201, 203 become 201, 203, 203
    // with the two 203s in their former order.
    std::stable_sort(v.begin(), v.end(),
                     [](const CVor_ModelRecordSubLib* a, const CVor_ModelRecordSubLib* b) {
                         return a->m_mainId < b->m_mainId;
                     });
    for (int i = 0; i < int(v.size()); ++i)
        array->SetAt(i, v[size_t(i)]);
}

void CVor_ModelRecordMainLib::Serialize(CArchive& ar, int part)
{
    CVor_ModelRecordSubLibArray* array = partArray(part);
    if (ar.IsStoring()) {
        ar << kLibVersion << int(array->GetSize());
        for (int i = 0; i < array->GetSize(); ++i)
            (*array)[i]->Serialize(ar);
        ar << m_verMajor << m_verMinor << m_verBuild;
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, kLibVersion, 1);
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The same guard as for records, with the smallest sub-library taking 4 + 4 + 1 + 4 = 13
    // bytes.
    ar.CheckCount(ULONGLONG(count), kMinSubLibBytes);
    std::vector<std::unique_ptr<CVor_ModelRecordSubLib>> read;
    for (int i = 0; i < count; ++i) {
        read.push_back(std::make_unique<CVor_ModelRecordSubLib>());
        read.back()->Serialize(ar);
    }
    // Version 1 files end after the sub-libraries, so the numbers start from the current ones and
    // stay so unless the file is version 2.
    int major = m_verMajor, minor = m_verMinor, build = m_verBuild;
    if (version >= 2)
        ar >> major >> minor >> build;
    // From here on nothing more is read: the version and the sub-libraries are taken over only
    // once the whole part has parsed.
    setVer(major, minor, build);
    for (auto& s : read)
        array->Add(s.release());
}

CString CVor_ModelRecordMainLib::readPath(int part) const
{
    return libraryReadPath(part ? VOR_LIB_SYSTEM_FILE : VOR_LIB_USER_FILE);
}

CString CVor_ModelRecordMainLib::writePath(int part) const
{
    return Vor_UserDataPath() + (part ? VOR_LIB_SYSTEM_FILE : VOR_LIB_USER_FILE);
}

// The one way in for library files. With replace the old content is deleted only after the new
// file has been read in full; without it the new sub-libraries go behind the old ones, even when
// main ids repeat.
int CVor_ModelRecordMainLib::readPart(const CString& file, int part, bool replace)
{
    const QFileInfo info(Vor_ToQString(file));
    if (!info.exists()) {
        // Nothing saved yet: an empty part; no file is made.
        if (replace)
            deleteSubLibs(*partArray(part));
        return 1;
    }
    if (!info.isFile())
        return 0;
    ++g_libraryReads;
    // Read into a scratch library: a damaged file changes nothing here.
    CVor_ModelRecordMainLib scratch;
    // Seeds the scratch library with the current version numbers, so that reading a version 1 file
    // and copying them back below leaves them as they were.
    scratch.setVer(m_verMajor, m_verMinor, m_verBuild);
    // An empty or cut file is a damaged file (what a save that died may leave), never an empty part.
    if (!Vor_LoadArchive(file, [&](CArchive& ar) { scratch.Serialize(ar, part); }))
        return 0;
    CVor_ModelRecordSubLibArray* target = partArray(part);
    CVor_ModelRecordSubLibArray* source = scratch.partArray(part);
    if (replace)
        deleteSubLibs(*target);
    for (int i = 0; i < source->GetSize(); ++i)
        target->Add((*source)[i]);
    // The sub-libraries now belong to the target. Emptying the scratch array keeps its destructor
    // from deleting them a second time.
    source->RemoveAll();
    scratch.getVer(m_verMajor, m_verMinor, m_verBuild);
    return 1;
}

// Appends, so calling it twice for the same file lists its sub-libraries twice; ensureLoaded is
// the call that replaces. Only the default file marks the part as loaded and brings in the truss.
int CVor_ModelRecordMainLib::loadLib(CString path, int part)
{
    part = part ? 1 : 0;
    const bool byDefault = path.GetLength() < 6;
    if (!readPart(byDefault ? readPath(part) : path, part, false))
        return 0;
    if (byDefault) {
        m_loaded[part] = 1;
        if (part == SYSTEM_PART && bringsTruss())
            insertTrussSubLib();
    }
    return 1;
}

int CVor_ModelRecordMainLib::ensureLoaded(int part, bool reload)
{
    part = part ? 1 : 0;
    // A part that already holds sub-libraries counts as loaded even if they were added by hand or
    // came from another file, so a lookup does not overwrite them with the default file.
    if (!reload && (m_loaded[part] || partArray(part)->GetSize() > 0))
        return 1;
    // The default file replaces what the part held: reading twice never doubles the part.
    if (!readPart(readPath(part), part, true))
        return 0;
    // Also reached when the default file is missing, since readPart reports that as an empty part;
    // later lookups then do not go back to the disk. A failed read leaves the flag alone, so an
    // empty part is tried again.
    m_loaded[part] = 1;
    if (part == SYSTEM_PART && bringsTruss())
        insertTrussSubLib();
    return 1;
}

int CVor_ModelRecordMainLib::saveLib(CString path, int part)
{
    part = part ? 1 : 0;
    const CString file = path.GetLength() < 6 ? writePath(part) : path;
    if (!writeLibraryFile(file, [&](CArchive& ar) { Serialize(ar, part); }))
        return 0;
    // Lookups that read the library files read the new content.
    Armix_ForgetLoadedLibraries();
    return 1;
}

int CVor_ModelRecordMainLib::appendLib(CString path, int part)
{
    part = part ? 1 : 0;
    const QFileInfo info(Vor_ToQString(path));
    // Checked here because readPart takes a missing file for an empty part and would report
    // success for an import that found nothing.
    if (!info.exists() || !info.isFile())
        return 0;
    CVor_ModelRecordMainLib imported;
    // The file is always read into the user list of the temporary library, whichever part is the
    // target; the file itself does not say which part it holds.
    if (!imported.readPart(path, USER_PART, false))
        return 0;
    CVor_ModelRecordSubLibArray* target = partArray(part);
    // Only sub-libraries present before the import can match. If the user part holds 201 and the
    // file brings 205 and then 202, the first is added as 202, and the file's own 202 is not
    // merged into it but added as 203.
    const int targetCount = target->GetSize();
    for (int i = 0; i < imported.m_useLibs.GetSize(); ++i) {
        CVor_ModelRecordSubLib* s = imported.m_useLibs[i];
        CVor_ModelRecordSubLib* match = nullptr;
        for (int j = 0; j < targetCount && !match; ++j)
            if ((*target)[j]->m_mainId == s->m_mainId)
                match = (*target)[j];
        if (match)
            match->Append(s);
        else
            AddNewSubLib(s->m_name, USER_PART)->Append(s);
    }
    return 1;
}

// With loaded 0 the part is read again and its old records are deleted, so pointers from earlier
// calls into that part must not be used afterwards. The result stays owned by the library.
CVor_ModelRecord* CVor_ModelRecordMainLib::getModel(CSteelRecordId id, int loaded)
{
    if (id.isNull())
        return nullptr;
    const int part = id.mainId < m_UseStartIndex ? SYSTEM_PART : USER_PART;
    if (!ensureLoaded(part, loaded == 0))
        return nullptr;
    CVor_ModelRecordSubLibArray* array = partArray(part);
    for (int i = 0; i < array->GetSize(); ++i)
        if (CVor_ModelRecord* r = (*array)[i]->getModel(id))
            return r;
    return nullptr;
}

CVor_ModelRecord* CVor_ModelRecordMainLib::getModel(CString idText, int loaded)
{
    return getModel(CSteelRecordId::setId(idText), loaded);
}

void CVor_ModelRecordMainLib::getModelArray(CStringArray& idTexts, CVor_ModelRecordArray* out)
{
    if (!out || idTexts.GetSize() == 0)
        return;
    // Both parts are loaded up front and the lookups below pass 1, so the files are not read again
    // for each id. Ids not found are skipped, so positions in out need not match those in idTexts;
    // a repeated id gives a separate copy each time.
    ensureLoaded(SYSTEM_PART, false);
    ensureLoaded(USER_PART, false);
    for (int i = 0; i < idTexts.GetSize(); ++i) {
        const CSteelRecordId id = CSteelRecordId::setId(idTexts[i]);
        if (CVor_ModelRecord* r = getModel(id, 1))
            out->Add(new CVor_ModelRecord(r));
    }
}

CString CVor_ModelRecordMainLib::backupPath(int part) const
{
    const QDateTime now = Armix_BackupTime();
    // The stamp stops at the minute, 14:07 ending in 14_07, so two backups of one part within the
    // same minute get the same name.
    const CString stamp = Vor_FromQString(now.toString(QStringLiteral("yyyy_MM_dd_HH_mm")));
    CString path;
    path.Format(part ? "%s系统钢筋库备份_%s.vlb" : "%s用户钢筋库备份_%s.vlb", Vor_UserDataSubPath("userdata"), stamp);
    return path;
}

// Copies the bytes of the file on disk without parsing them: changes in memory that were not saved
// are not in the backup.
int CVor_ModelRecordMainLib::bakLib(CString path, int part)
{
    part = part ? 1 : 0;
    const CString source = readPath(part);
    const CString target = path.GetLength() < 6 ? backupPath(part) : path;
    QFile in(Vor_ToQString(source));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = in.readAll();
    // readAll has no failure result of its own and may return only part of the file, so the error
    // state is checked before the bytes are written anywhere.
    if (in.error() != QFileDevice::NoError)
        return 0;
    in.close();
    const QFileInfo info(Vor_ToQString(target));
    if (info.exists() && !info.isFile())
        return 0;
    return Vor_SafeSave(target, [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); }) ? 1 : 0;
}

int CVor_ModelRecordMainLib::restoreLib(CString path, int part)
{
    if (path.GetLength() <= 5)
        return 0;
    const QFileInfo info(Vor_ToQString(path));
    // A missing file must stop here: readPart with replace would take it for an empty part and
    // clear the library.
    if (!info.exists() || !info.isFile())
        return 0;
    // Changes memory only; the library file keeps its old content until saveLib is called.
    return readPart(path, part ? 1 : 0, true);
}

void CVor_ModelRecordMainLib::insertTrussSubLib()
{
    const CSteelRecordId trussId(113, 1);
    CVor_ModelRecordSubLib* existing = nullptr;
    for (int i = 0; i < m_sysLibs.GetSize() && !existing; ++i)
        if (m_sysLibs[i]->m_mainId == 113)
            existing = m_sysLibs[i];
    // A usable truss already in the library is kept as it is; only a missing or incomplete one is
    // supplied from the built-in bytes.
    if (existing && hasTrussVariables(existing->getModel(trussId)))
        return;
    QByteArray bytes = Armix_TrussSubLibBytes();
    if (bytes.isEmpty())
        return;
    auto sub = std::make_unique<CVor_ModelRecordSubLib>();
    if (!Vor_LoadArchiveBytes(bytes, "truss", [&](CArchive& ar) { sub->Serialize(ar); }))
        return;
    CVor_ModelRecord* truss = sub->getModel(trussId);
    // The built-in data passes the same tests before the library is touched, so a failure up to
    // this point leaves the system part unchanged.
    if (sub->m_mainId != 113 || !hasTrussVariables(truss))
        return;
    if (existing) {
        // Only record 113/1 is exchanged; other records of the sub-library stay. The new one is
        // added directly, as Add_Copy would pick its own number or answer with an equal shape.
        existing->delete_Copy(trussId);
        existing->m_records.Add(new CVor_ModelRecord(truss));
    } else {
        // From here the truss is an ordinary system sub-library, so a later save of the system
        // part writes it to the file too.
        m_sysLibs.Add(sub.release());
    }
}

// --- Start-point library ----------------------------------------------------------------------------

CVor_ModelStartMainLib::CVor_ModelStartMainLib()
{
    m_sysPath = Vor_UserDataPath() + VOR_START_SYSTEM_FILE;
    m_userPath = Vor_UserDataPath() + VOR_START_USER_FILE;
}

CVor_ModelStartMainLib::~CVor_ModelStartMainLib() = default;

CString CVor_ModelStartMainLib::readPath(int part) const
{
    // The path members are public and may be pointed elsewhere; a file found there wins over the
    // usual search of user folder and data/.
    const CString& own = part ? m_sysPath : m_userPath;
    if (fileExists(own))
        return own;
    return libraryReadPath(part ? VOR_START_SYSTEM_FILE : VOR_START_USER_FILE);
}

CString CVor_ModelStartMainLib::writePath(int part) const
{
    return part ? m_sysPath : m_userPath;
}

int CVor_ModelStartMainLib::loadLib(CString path, int part)
{
    part = part ? 1 : 0;
    const bool byDefault = path.GetLength() <= 5;
    if (!readPart(byDefault ? readPath(part) : path, part, false))
        return 0;
    if (byDefault)
        m_loaded[part] = 1;
    return 1;
}

int CVor_ModelStartMainLib::saveLib(CString path, int part)
{
    // The default is resolved to a full path first; the base class then does the writing and drops
    // the cached lookups.
    return CVor_ModelRecordMainLib::saveLib(path.GetLength() <= 5 ? writePath(part ? 1 : 0) : path, part);
}

int CVor_ModelStartMainLib::appendLib(CString path, int part)
{
    part = part ? 1 : 0;
    const QFileInfo info(Vor_ToQString(path));
    if (!info.exists() || !info.isFile())
        return 0;
    CVor_ModelRecordMainLib imported;
    if (!imported.loadLib(path, USER_PART))
        return 0;
    CVor_ModelRecordSubLibArray* target = partArray(part);
    // Fixed before the loop, so imported sub-libraries are compared only with those already here.
    // Two with main id 205 in the file are both added when the target has no 205.
    const int targetCount = target->GetSize();
    for (int i = 0; i < imported.m_useLibs.GetSize(); ++i) {
        CVor_ModelRecordSubLib* s = imported.m_useLibs[i];
        CVor_ModelRecordSubLib* match = nullptr;
        for (int j = 0; j < targetCount && !match; ++j)
            if ((*target)[j]->m_mainId == s->m_mainId)
                match = (*target)[j];
        if (match)
            match->Append(s);
        else
            target->Add(new CVor_ModelRecordSubLib(s));
    }
    return 1;
}

// Does not force a reload, so a returned record stays valid across further calls of this method.
CVor_ModelRecord* CVor_ModelStartMainLib::getStartModel(CSteelRecordId id)
{
    if (id.isNull())
        return nullptr;
    const int part = id.mainId < m_UseStartIndex ? SYSTEM_PART : USER_PART;
    if (!ensureLoaded(part, false))
        return nullptr;
    CVor_ModelRecordSubLibArray* array = partArray(part);
    for (int i = 0; i < array->GetSize(); ++i)
        if (CVor_ModelRecord* r = (*array)[i]->getModel(id))
            return r;
    return nullptr;
}

// --- Flat collection --------------------------------------------------------------------------------

CVor_ModelRecordLib::~CVor_ModelRecordLib()
{
    for (int i = 0; i < m_records.GetSize(); ++i)
        delete m_records[i];
    m_records.RemoveAll();
}

// Records keep the id they came with, unlike in a sub-library. The scan goes through the whole
// list because an equal shape may stand behind a different shape with the same id, and the equal
// one takes precedence.
CSteelRecordId CVor_ModelRecordLib::Add_Copy(CVor_ModelRecord* record)
{
    if (!record)
        return CSteelRecordId::Null();
    bool taken = false;
    for (int i = 0; i < m_records.GetSize(); ++i) {
        if (m_records[i]->isSame(record))
            return m_records[i]->m_id;
        if (m_records[i]->m_id == record->m_id)
            taken = true;
    }
    auto* copy = new CVor_ModelRecord(record);
    // A different shape already has this id: a second 201/3 is stored as 201/403. Callers must use
    // the returned id, not the one they passed in.
    if (taken)
        copy->m_id.subId += 400;
    m_records.Add(copy);
    return copy->m_id;
}

CVor_ModelRecord* CVor_ModelRecordLib::getModel(CSteelRecordId id)
{
    for (int i = 0; i < m_records.GetSize(); ++i)
        if (m_records[i]->m_id == id)
            return m_records[i];
    return nullptr;
}

// --- Version of the shipped library -----------------------------------------------------------------

void getSysLibVer(int& major, int& minor, int& build)
{
    // Uses a temporary library, so no loaded one is disturbed. A missing file counts as an empty
    // part, and the outputs then get the defaults 2009, 1, 1.
    CVor_ModelRecordMainLib lib;
    if (lib.loadLib(CString(), CVor_ModelRecordMainLib::SYSTEM_PART))
        lib.getVer(major, minor, build);
}
