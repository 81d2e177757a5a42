#pragma once
// User shape ids: a free text of the user's own for a library shape or start-point sketch, typed
// into a bar list cell instead of the shape's id. One file for bar shapes, "steeluseIdLib.xml", one
// for start-point sketches, "startuseIdLib.xml", both in the per-user data folder.
//
// File form: the declaration line and CR LF, root STEEL_USERIDLIB, one USERID element per entry in
// table order holding RECORDID ("%d-%.3d") and USERID (the text), one element per line.
//
// Callers open a table with a fresh object each time: construct, read, look up or alter, write when
// altered, destroy. Texts are compared exactly (case, whole text, no trimming).
#include "steelrecordid.h"

#include <QByteArray>

#include <vector>

class CVor_SteelModelUserId
{
public:
    CVor_SteelModelUserId() = default;
    CVor_SteelModelUserId(CSteelRecordId id, const CString& text) : m_id(id), m_useId(text) {}
    CVor_SteelModelUserId(const CVor_SteelModelUserId& other) = default;
    virtual ~CVor_SteelModelUserId();
    CVor_SteelModelUserId& operator=(const CVor_SteelModelUserId& other) = default;

    CSteelRecordId getRecordId() const { return m_id; }
    CString getUseId() const { return m_useId; }

    CSteelRecordId m_id;
    CString m_useId;
};

class CVor_SteelModelUserIdLib
{
public:
    CVor_SteelModelUserIdLib() = default;
    virtual ~CVor_SteelModelUserIdLib();
    CVor_SteelModelUserIdLib(const CVor_SteelModelUserIdLib&) = delete;
    CVor_SteelModelUserIdLib& operator=(const CVor_SteelModelUserIdLib&) = delete;

    // An empty text removes the id's entry (1). A text another entry holds: 0 without overwrite;
    // with overwrite that entry takes the id and an entry that had the id before goes (1). Else the
    // id's entry takes the text or a new entry is appended (1).
    int addRecord(CSteelRecordId id, CString text, int overwrite);
    // The first entry with the text / the id, or null; the entry belongs to the table.
    CVor_SteelModelUserId* getModelUserId(CString text);
    CVor_SteelModelUserId* getModelUserId(CSteelRecordId id);
    // The id of the first entry with the text; the null id when none.
    CSteelRecordId getRecordId(CString text);
    // The text of the first entry with the id; empty when none.
    CString getUseId(CSteelRecordId id);
    void removeAll();
    int GetSize() const { return int(m_entries.size()); }
    const CVor_SteelModelUserId* GetAt(int i) const { return m_entries[size_t(i)]; }

    // Loads the table from path, or from the bar-shape / start-point file for an empty path. A
    // missing, empty or malformed file gives an empty table and creates nothing.
    void readFile(CString path);
    void readStartFile(CString path);
    // Writes the table through the safe save; answers 0 (and reports it through the prompts seam)
    // when the file could not be written, which keeps it as it was.
    int writeFile(CString path);
    int writeStartFile(CString path);

    // The table from file bytes (what readFile does after reading the file); answers 0 for bytes
    // that are not a user-id file, which leave the table empty.
    int readBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // Default files.
    static CString steelFilePath();
    static CString startFilePath();

private:
    std::vector<CVor_SteelModelUserId*> m_entries;
};
