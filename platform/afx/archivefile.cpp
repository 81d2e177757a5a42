/*
 * Loads from a path, from memory and from a caller's file all end in runLoad, which builds the
 * archive, runs the reader and turns exceptions into false. Reads by path pass openForReading
 * first, so they share its refusals and messages. Storing hands Vor_SafeSave a callback that wraps
 * the file it is given in a storing archive.
 */
#include "archivefile.h"

#include "afxpath_p.h"
#include "safesave.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

using korvo_afx_detail::toQ;

namespace {
void say(CString* error, const CString& text)
{
    if (error)
        *error = text;
}

// Runs the reader over a loading archive on `file`; the one place where what a reader throws
// becomes an answer.
bool runLoad(CFile& file, const CString& name, const Vor_ArchiveBody& reader, CString* error, UINT flags)
{
    // A CVor_JobStopped matches none of the handlers below, so a stopped job leaves through here
    // to the code that started it.
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = name;
        reader(ar);
        ar.Abort();
        return true;
    } catch (const CException& e) {
        say(error, e.GetErrorMessage());
    } catch (int code) {
        // Only the version code is passed on, and only on request; *error then stays as it was.
        // Other ints get the general format message.
        if (code == VOR_ERR_VERSION && (flags & VOR_ARCHIVE_PASS_VERSION))
            throw;
        say(error, code == VOR_ERR_VERSION ? name + " 的版本较新，本程序不能读取。"
                                           : name + " 的格式不正确或版本不受支持。");
    } catch (const std::exception& e) {
        say(error, name + " 读取失败：" + CString(e.what()));
    }
    return false;
}
}

namespace {
bool openForReading(const CString& path, CFile& file, CString* error)
{
    if (path.IsEmpty()) {
        say(error, CFileException(CFileException::badPath).GetErrorMessage());
        return false;
    }
    const QFileInfo info(toQ(path));
    // On Linux a folder can be opened for reading and fails only at the first read, so it is
    // refused here. A missing path goes on, and Open reports it.
    if (info.exists() && !info.isFile()) {
        say(error, CFileException(CFileException::accessDenied, EISDIR, path).GetErrorMessage());
        return false;
    }
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &fe)) {
        say(error, fe.GetErrorMessage());
        return false;
    }
    return true;
}
}

bool Vor_LoadArchive(const CString& path, const Vor_ArchiveBody& reader, CString* error, UINT flags)
{
    CFile file;
    if (!openForReading(path, file, error))
        return false;
    const bool ok = runLoad(file, path, reader, error, flags);
    file.Abort();
    return ok;
}

bool Vor_ReadFileBytes(const CString& path, QByteArray& bytes, CString* error)
{
    CFile file;
    if (!openForReading(path, file, error))
        return false;
    // Collected apart from `bytes`, so a read error halfway leaves the caller's array unchanged.
    QByteArray read;
    try {
        char chunk[65536];
        for (UINT n; (n = file.Read(chunk, sizeof chunk)) > 0;)
            read.append(chunk, qsizetype(n));
    } catch (const CException& e) {
        say(error, e.GetErrorMessage());
        file.Abort();
        return false;
    }
    file.Abort();
    bytes = read;
    return true;
}

bool Vor_LoadArchiveBytes(const QByteArray& bytes, const CString& name, const Vor_ArchiveBody& reader,
                          CString* error, UINT flags)
{
    // A loading archive only reads its file, so the bytes are read where they are.
    CMemFile mem(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), UINT(bytes.size()));
    return runLoad(mem, name, reader, error, flags);
}

bool Vor_LoadArchiveFile(CFile& file, const CString& name, const Vor_ArchiveBody& reader, CString* error,
                         UINT flags)
{
    // The file belongs to the caller, so unlike Vor_LoadArchive nothing here calls Abort on it
    // afterwards.
    return runLoad(file, name, reader, error, flags);
}

bool Vor_StoreArchive(const CString& path, const Vor_ArchiveBody& writer, CString* error, UINT)
{
    if (path.IsEmpty()) {
        say(error, CFileException(CFileException::badPath).GetErrorMessage());
        return false;
    }
    return Vor_SafeSave(path, [&](CFile& f) {
        CArchive ar(&f, CArchive::store);
        ar.m_strFileName = path;
        writer(ar);
        // Closing inside the callback writes out the archive's buffer while the file is still
        // open, before the safe save goes on. An exception from it reaches Vor_SafeSave like one
        // from the writer.
        ar.Close();
    }, error);
}
