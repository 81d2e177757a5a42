#pragma once
// Shape libraries. Two libraries exist, bar shapes and start-point sketches; each has a system part
// shipped with the program and a user part the user extends. A part is a list of named
// sub-libraries, each a list of shape records numbered within it; a part is stored in one library
// file (".vlb").
//
// Files: the user's copies live in the per-user data folder; a part the user never saved is read
// from data/ beside the program. Backups go to "userdata" in the per-user data folder.
//
// Operations answer 1 for success and 0 for failure and show nothing. A failed read or write
// leaves the library in memory and the file on disk as they were.
#include "modelrecord.h"

#include <QDateTime>

#include <functional>

class CArchive;

class CVor_ModelRecordSubLib
{
public:
    CVor_ModelRecordSubLib() = default;
    explicit CVor_ModelRecordSubLib(CString name) : m_name(name) {}
    explicit CVor_ModelRecordSubLib(CVor_ModelRecordSubLib* other) { copy(other); }
    virtual ~CVor_ModelRecordSubLib();
    CVor_ModelRecordSubLib(const CVor_ModelRecordSubLib&) = delete;
    CVor_ModelRecordSubLib& operator=(const CVor_ModelRecordSubLib&) = delete;

    int MainId() const { return m_mainId; }
    CString name() const { return m_name; }
    void changName(CString name) { m_name = name; }
    CVor_ModelRecordArray* getModelArray() { return &m_records; }
    // Sets the main id of the sub-library and of every record.
    void changeMainId(int id);

    // The first record with that id, or null (also for another sub-library's main id).
    CVor_ModelRecord* getModel(CSteelRecordId id);
    // The id of an equal shape already here, else of a new copy numbered with the smallest free
    // sub id; a null record gives a null id.
    CSteelRecordId Add_Copy(CVor_ModelRecord* record);
    void Append(CVor_ModelRecordSubLib* other);
    // Takes other's main id and name and copies of its records, renumbered from 1.
    void copy(CVor_ModelRecordSubLib* other);
    void delete_Copy(CSteelRecordId id);
    void removeAllModel();

    // Version 1: main id, name, records. Another version throws the int -100.
    void Serialize(CArchive& ar);

    int m_mainId = 0;
    CString m_name;
    CVor_ModelRecordArray m_records;
};

typedef CTypedPtrArray<CPtrArray, CVor_ModelRecordSubLib*> CVor_ModelRecordSubLibArray;

class CVor_ModelRecordMainLib
{
public:
    enum { USER_PART = 0, SYSTEM_PART = 1 };
    static int m_SysStartIndex; // 101
    static int m_UseStartIndex; // 201

    CVor_ModelRecordMainLib() = default;
    virtual ~CVor_ModelRecordMainLib();
    CVor_ModelRecordMainLib(const CVor_ModelRecordMainLib&) = delete;
    CVor_ModelRecordMainLib& operator=(const CVor_ModelRecordMainLib&) = delete;

    // Writes the part to its file (the default one for a path shorter than 6 characters) through
    // a temporary file; 0 for a read-only target or a failed write.
    virtual int saveLib(CString path, int part);
    // Appends the sub-libraries of a library file to the part. A missing file reads as an empty
    // part and is not created. A damaged file (an empty or cut one too) or a version this program
    // does not know gives 0 and adds nothing. The default system file also brings in the built-in truss sub-library.
    virtual int loadLib(CString path, int part);
    // Merges another library file into the part; 0 when it cannot be read.
    virtual int appendLib(CString path, int part);

    CVor_ModelRecordSubLibArray* getSyslibArray() { return &m_sysLibs; }
    CVor_ModelRecordSubLibArray* getUselibArray() { return &m_useLibs; }
    CVor_ModelRecordSubLibArray* partArray(int part) { return part ? &m_sysLibs : &m_useLibs; }
    void getVer(int& major, int& minor, int& build) const;
    void setVer(int major, int minor, int build);

    // A new empty sub-library with the smallest main id of the part's range that no sub-library
    // of the part has.
    CVor_ModelRecordSubLib* AddNewSubLib(CString name, int part);
    int removeSubLib(CVor_ModelRecordSubLib* sub, int part);
    int removeSubLib(int index, int part);
    void removeAllSubLib();
    // By main id; equal ids keep their order.
    void sortSubLib(int part);

    // The library record of the id. The part of the id's range is read from its default file
    // when loaded is 0 or when this object has not read it yet; a part is read at most once per
    // call and replaces what the part held.
    CVor_ModelRecord* getModel(CSteelRecordId id, int loaded);
    CVor_ModelRecord* getModel(CString idText, int loaded);
    // Appends to out a new copy (owned by the caller) of the record of each id text found.
    void getModelArray(CStringArray& idTexts, CVor_ModelRecordArray* out);

    // Copies the part's library file to path, or to a backup named after the clock in the
    // backup folder when path is shorter than 6 characters. 0 when the copy fails.
    int bakLib(CString path, int part);
    // Replaces the part by the content of a backup file; 0 (library unchanged) for a short path,
    // a missing or damaged file.
    int restoreLib(CString path, int part);

    // One part: version 2, the sub-libraries, the three version fields. Loading reads versions 1
    // and 2 and appends the sub-libraries to the part; another version throws the int -100.
    void Serialize(CArchive& ar, int part);

    // The backup name a path shorter than 6 characters stands for.
    CString backupPath(int part) const;
    // The default file of a part: where it is read from and where it is written.
    virtual CString readPath(int part) const;
    virtual CString writePath(int part) const;

    CVor_ModelRecordSubLibArray m_sysLibs;
    CVor_ModelRecordSubLibArray m_useLibs;
    int m_verMajor = 2009;
    int m_verMinor = 1;
    int m_verBuild = 1;

protected:
    // Reads a library file into the part (replacing or appending); 1 on success, 0 with nothing
    // changed on failure. A missing file reads as an empty part; an empty file is damaged.
    int readPart(const CString& file, int part, bool replace);
    // Reads the default file of the part unless this object already did.
    int ensureLoaded(int part, bool reload);
    void insertTrussSubLib();
    // Whether reading the default system part brings in the built-in truss sub-library.
    virtual bool bringsTruss() const { return true; }
    int m_loaded[2] = {0, 0};
};

// The start-point library: the same with its own files.
class CVor_ModelStartMainLib : public CVor_ModelRecordMainLib
{
public:
    CVor_ModelStartMainLib();
    ~CVor_ModelStartMainLib() override;

    int saveLib(CString path, int part) override;
    int loadLib(CString path, int part) override;
    int appendLib(CString path, int part) override;
    CString readPath(int part) const override;
    CString writePath(int part) const override;

    // The start-point record of the id; each part is read once per object.
    CVor_ModelRecord* getStartModel(CSteelRecordId id);

    CString m_sysPath;
    CString m_userPath;

protected:
    bool bringsTruss() const override { return false; }
};

// A flat collection of records.
class CVor_ModelRecordLib
{
public:
    CVor_ModelRecordLib() = default;
    virtual ~CVor_ModelRecordLib();
    CVor_ModelRecordLib(const CVor_ModelRecordLib&) = delete;
    CVor_ModelRecordLib& operator=(const CVor_ModelRecordLib&) = delete;

    // The id of an equal shape, else of a new copy (its sub id raised by 400 when the id is taken).
    CSteelRecordId Add_Copy(CVor_ModelRecord* record);
    CVor_ModelRecord* getModel(CSteelRecordId id);

    CVor_ModelRecordArray m_records;
};

// The version of the shipped bar-shape library; the outputs stay as they are when it cannot be read.
void getSysLibVer(int& major, int& minor, int& build);

// The built-in truss sub-library (main id 113) in its stored form.
const QByteArray& Armix_TrussSubLibBytes();

// The clock that names backups; null restores the system clock.
void Armix_SetBackupClock(std::function<QDateTime()> clock);
// The local time of that clock now.
QDateTime Armix_BackupTime();

// File names of the four library parts.
extern const char* const VOR_LIB_SYSTEM_FILE; // "ZAvudUrereDad.vlb"
extern const char* const VOR_LIB_USER_FILE;   // "RIdodAdoziZav.vlb"
extern const char* const VOR_START_SYSTEM_FILE; // "STeelStartStyleSys.vlb"
extern const char* const VOR_START_USER_FILE;   // "STeelStartStyleUser.vlb"
