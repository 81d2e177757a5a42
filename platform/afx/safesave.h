#pragma once
// Saving without ever truncating the only good copy: the bytes go to a temporary file in the
// target's folder, which is flushed to the disk and then renamed over the target. When anything
// fails the target is untouched and the caller is told.
//
//   CString error;
//   if (!Vor_SafeSave(path, [&](CFile& f) {
//           CArchive ar(&f, CArchive::store);
//           table.Serialize(ar);
//           ar.Close();
//       }, &error))
//       ... report error ...
//
// A writer that throws (any exception) means nothing is replaced; the exception is not passed on.
//
// A read-only target (no write permission for its owner, or none for whoever runs the program) is
// refused, as the framework refuses to open it for writing; the new file keeps the target's mode.
// The temporary file is named ".<name>.<process id>.XXXXXX"; a save finds the temporaries that a
// save of the same target left when its process died, and removes them.
#include "CString.h"
#include "afxfile.h"

#include <QByteArray>

#include <functional>

// A CFile that writes a new version of a file. Open makes the temporary file beside the target;
// Commit (or Close, which throws CFileException when the commit fails) flushes, closes and renames
// it over the target; Abort, or destroying it uncommitted, throws the temporary file away.
class CVor_SaveFile : public CFile
{
public:
    CVor_SaveFile() = default;
    ~CVor_SaveFile() override;

    // FALSE when the temporary file cannot be made (missing or read-only folder, ...).
    BOOL Open(const char* lpszTargetName, UINT nOpenFlags = modeCreate | modeWrite,
              CFileException* pError = nullptr) override;
    // TRUE when the target now holds what was written (also when it was committed before).
    BOOL Commit(CFileException* pError = nullptr);
    BOOL IsCommitted() const { return m_committed; }
    void Write(const void* lpBuf, UINT nCount) override;
    void Close() override;
    void Abort() override;

    CString GetTargetPath() const { return m_target; }
    // The temporary file while the save is open, empty after Commit or Abort: a caller may read back
    // what it wrote (after Flush) before it commits.
    CString GetTempPath() const { return m_temp; }

private:
    void Discard();

    CString m_target;
    CString m_temp;
    QByteArray m_tempNative;
    QByteArray m_resolvedTarget;
    BOOL m_committed = FALSE;
    ULONGLONG m_written = 0;
};

// Test hook: every save finds only `bytes` of room on the disk, as on a disk that fills up: the
// write that reaches the end is cut short and fails with ENOSPC. A negative value lifts the limit.
void Vor_SetSafeSaveDiskRoom(long long bytes);

// Runs the writer over a CVor_SaveFile for `path` and commits it. Answers true when the target holds
// the new content; false otherwise, with a message in *error when given.
bool Vor_SafeSave(const CString& path, const std::function<void(CFile&)>& writer, CString* error = nullptr);
