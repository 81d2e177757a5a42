#pragma once
// Whole files in their stored form: the one way every reader and writer of an archive file opens
// the file, runs the archive and turns what went wrong into an answer.
//
// Reading: the file is opened, a loading CArchive (4096-byte buffer, m_strFileName set) runs the
// reader, and every error it throws (file and archive exceptions, std::exception, the int of an
// unknown version) ends the read with false and a message. Readers read into a fresh object and
// take it over only when the read succeeded, so a damaged file changes nothing:
//
//   CVor_Thing fresh;
//   if (!Vor_LoadArchive(path, [&](CArchive& ar) { fresh.Serialize(ar); }, &error))
//       return 0;            // nothing changed; the caller that owns the window shows `error`
//   takeOver(fresh);        // cannot fail
//
// Vor_LoadFresh is that pattern in one call.
//
// Writing: Vor_StoreArchive runs the writer over a storing CArchive on the safe save
// (safesave.h): a temporary file beside the target, flushed and renamed over it. Any failure
// leaves the target's old bytes and answers false with a message.
//
// Neither opens a window: the message goes back to the caller.
#include "CString.h"
#include "afxarchive.h"

#include <QByteArray>

#include <functional>
#include <utility>

using Vor_ArchiveBody = std::function<void(CArchive&)>;

enum : UINT
{
    // Loading: the int VOR_ERR_VERSION of an unknown version is thrown on to the caller (after the
    // reader failed, so nothing was taken over) instead of being answered as false.
    VOR_ARCHIVE_PASS_VERSION = 0x1,
    // Storing: a target its owner may not write (mode without u+w, or not writable by us) is not
    // replaced; the save answers false. The safe save now refuses such a target for every save, so
    // this flag only says so at the call.
    VOR_ARCHIVE_KEEP_READONLY = 0x2,
};

// Reads the file at `path` through `reader`. True when the reader returned; false for an empty
// path, a missing file, a folder, a file that cannot be opened or any error the reader threw, with
// a message in *error when given.
bool Vor_LoadArchive(const CString& path, const Vor_ArchiveBody& reader, CString* error = nullptr,
                     UINT flags = 0);
// The whole content of the file at `path` (same failures as Vor_LoadArchive's opening).
bool Vor_ReadFileBytes(const CString& path, QByteArray& bytes, CString* error = nullptr);
// The same over bytes held in memory; `name` stands for the file in messages.
bool Vor_LoadArchiveBytes(const QByteArray& bytes, const CString& name, const Vor_ArchiveBody& reader,
                          CString* error = nullptr, UINT flags = 0);

// The same over a file of the caller's, read from where it stands.
bool Vor_LoadArchiveFile(CFile& file, const CString& name, const Vor_ArchiveBody& reader, CString* error = nullptr,
                         UINT flags = 0);

// Writes the file at `path` through `writer` and the safe save. True when the target holds the
// new bytes; false (target unchanged) otherwise, with a message in *error when given.
bool Vor_StoreArchive(const CString& path, const Vor_ArchiveBody& writer, CString* error = nullptr,
                      UINT flags = 0);

// Loads into `fresh` with `read(fresh, ar)` and, only when that succeeded, calls `takeOver(fresh)`.
template <class T, class Read, class TakeOver>
bool Vor_LoadFresh(const CString& path, T& fresh, Read&& read, TakeOver&& takeOver, CString* error = nullptr,
                   UINT flags = 0)
{
    if (!Vor_LoadArchive(path, [&](CArchive& ar) { read(fresh, ar); }, error, flags))
        return false;
    std::forward<TakeOver>(takeOver)(fresh);
    return true;
}
