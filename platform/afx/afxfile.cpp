/*
 * Gives the framework's file classes and their exceptions a POSIX base. CFile wraps one
 * descriptor, where a negative m_fd means closed; CMemFile offers the same operations over a
 * memory buffer and tracks its size and position itself. Failed system calls pass their errno
 * through ErrnoToException, which picks a cause, and Message later turns that cause into Chinese
 * text for the user. Open reports failure by its return value, while reading, writing and seeking
 * throw.
 */
#include "afxfile.h"

#include "afxpath_p.h"
#include "codec.h"
#include "prompts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo_afx_detail {
QString toQ(const CString& s)
{
    return Vor_ToQString(s);
}

CString fromQ(const QString& s)
{
    return Vor_FromQString(s);
}

// Paths handed to the system calls below go through this conversion, so the same CString names the
// same file in Open, Remove and Rename.
QByteArray nativePath(const CString& path)
{
    return QFile::encodeName(toQ(path));
}
}

using korvo_afx_detail::nativePath;

// ---- exceptions -------------------------------------------------------------------------------

CException::~CException() = default;

// The help context is cleared even when the call then returns FALSE for a null or zero-sized
// buffer.
BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    const CString text = Message();
    // One byte is kept for the terminating zero: with nMaxError 10 at most 9 bytes are copied. The
    // subtraction cannot wrap, since zero was turned away above.
    const size_t n = std::min<size_t>(size_t(text.GetLength()), size_t(nMaxError) - 1);
    std::memcpy(lpszError, text.GetString(), n);
    lpszError[n] = 0;
    return TRUE;
}

int CException::ReportError(UINT nType, UINT) const
{
    return AfxMessageBox(Message(), nType);
}

// The text is stored in m_what because the returned pointer must outlive this call; a later what()
// on the same object replaces it. Building the text can throw, and letting that escape a noexcept
// function would end the program, hence the fixed fallback.
const char* CException::what() const noexcept
{
    try {
        m_what = Message();
    } catch (...) {
        return "CException";
    }
    return m_what.GetString();
}

CFileException::CFileException(int cause, LONG lOsError, const CString& fileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(fileName)
{
}

// Many errno values share one cause, so the cause alone cannot tell ENOSPC from EFBIG. ThrowErrno
// therefore stores the raw number beside it.
int CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case EBADF:
        return accessDenied;
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return diskFull;
    default:
        return genericException;
    }
}

// Does not return. Callers such as GetLength rely on that and use their results straight after the
// check.
void CFileException::ThrowErrno(int nErrno, const CString& fileName)
{
    throw CFileException(ErrnoToException(nErrno), LONG(nErrno), fileName);
}

CString CFileException::Message() const
{
    // The placeholder keeps the sentences whole when no name was given, as with the exceptions
    // CMemFile throws.
    const CString name = m_strFileName.GetLength() ? m_strFileName : CString("未知文件");
    switch (m_cause) {
    case none:
        return CString("没有错误");
    case fileNotFound:
        return CString("未找到") + name + "。";
    case badPath:
        return name + " 包含无效的路径。";
    case tooManyOpenFiles:
        return CString("由于打开的文件太多，无法打开") + name + "。";
    case accessDenied:
        return CString("拒绝访问") + name + "。";
    case invalidFile:
        return CString("试图使用无效的文件句柄。");
    case removeCurrentDir:
        return CString("无法删除当前目录。");
    case directoryFull:
        return CString("由于目录已满，无法创建") + name + "。";
    case badSeek:
        return CString("在") + name + " 上定位失败。";
    case hardIO:
        return CString("访问") + name + " 时发生硬件 I/O 错误。";
    case sharingViolation:
        return CString("访问") + name + " 时发生共享冲突。";
    case lockViolation:
        return CString("试图锁定") + name + " 中已锁定的区域。";
    case diskFull:
        return CString("写入") + name + " 时磁盘已满。";
    case endOfFile:
        return CString("试图越过") + name + " 的结尾进行访问。";
    default:
        return CString("访问") + name + " 时发生意外错误。";
    }
}

CArchiveException::CArchiveException(int cause, const CString& fileName)
    : m_cause(cause), m_strFileName(fileName)
{
}

CString CArchiveException::Message() const
{
    const CString name = m_strFileName.GetLength() ? m_strFileName : CString("未知文件");
    switch (m_cause) {
    case none:
        return CString("没有错误");
    case readOnly:
        return CString("试图写入正在读取的") + name + "。";
    case endOfFile:
        return CString("试图越过") + name + " 的结尾进行读取。";
    case writeOnly:
        return CString("试图读取正在写入的") + name + "。";
    case badIndex:
        return name + " 的格式不正确。";
    case badClass:
        return name + " 包含意外的对象。";
    case badSchema:
        return name + " 的格式不正确或版本不受支持。";
    default:
        return CString("访问") + name + " 时发生意外错误。";
    }
}

void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName)
{
    throw CFileException(cause, lOsError, CString(lpszFileName));
}

void AfxThrowArchiveException(int cause, const char* lpszArchiveName)
{
    throw CArchiveException(cause, CString(lpszArchiveName));
}

// ---- CFile -------------------------------------------------------------------------------------

CFile::CFile() = default;

// A failed Open leaves no descriptor behind, which matters here because the destructor does not
// run when a constructor throws.
CFile::CFile(const char* lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw e;
}

// Uses Abort and not Close, because Close can throw. An error that shows up only on closing is
// lost here, so a caller who must know of it has to call Close first. With m_bCloseOnDelete off
// the descriptor stays open.
CFile::~CFile()
{
    if (m_fd >= 0 && m_bCloseOnDelete)
        Abort();
}

// Any file already open is closed first, even if the new one then fails to open. On failure the
// object stays closed but keeps the new name.
BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_fd >= 0)
        Abort();
    m_strFileName = lpszFileName ? lpszFileName : "";
    if (pError) {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = m_strFileName;
    }
    int flags = O_CLOEXEC;
    // The low two bits choose the access; a value that is neither modeRead nor modeWrite opens for
    // both.
    switch (nOpenFlags & 3) {
    case modeRead:
        flags |= O_RDONLY;
        break;
    case modeWrite:
        flags |= O_WRONLY;
        break;
    default:
        flags |= O_RDWR;
        break;
    }
    // An existing file is emptied by modeCreate unless modeNoTruncate comes with it; without
    // modeCreate, modeNoTruncate has no effect.
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const QByteArray path = nativePath(m_strFileName);
    int fd = -1;
    if (!path.isEmpty()) {
        do {
            fd = ::open(path.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
    } else {
        // An empty name never reaches the system and is reported as a missing file.
        errno = ENOENT;
    }
    // Saved at once, because the fstat and close below may change errno.
    int err = errno;
    if (fd >= 0) {
        // A folder opens for reading on this system; the framework's file refuses it.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            err = EISDIR;
        }
    }
    if (fd < 0) {
        if (pError) {
            int cause = CFileException::ErrnoToException(err);
            // A missing folder on the way is a bad path, as it is on Windows.
            if (err == ENOENT) {
                // For "/a/b/c.txt" this is "/a/b"; if that cannot be found the cause becomes
                // badPath. For "c.txt" and "/c.txt" it is empty, so the cause stays fileNotFound.
                const QByteArray dir = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
                struct stat st;
                if (!dir.isEmpty() && ::stat(dir.constData(), &st) != 0)
                    cause = CFileException::badPath;
            }
            pError->m_cause = cause;
            pError->m_lOsError = LONG(err);
        }
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

// Loops until nCount bytes have arrived or the file ends, so a result below nCount means the end
// was reached. An error part way throws, and the count read so far is not returned.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    UINT done = 0;
    char* p = static_cast<char*>(lpBuf);
    while (done < nCount) {
        // One call asks for at most 1 GiB, so a 3 GiB request takes at least three rounds.
        const ssize_t n = ::read(m_fd, p + done, std::min<size_t>(nCount - done, size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

// Returns only when all bytes are handed to the system; after an exception part of the data may
// already be in the file.
void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    UINT done = 0;
    const char* p = static_cast<const char*>(lpBuf);
    while (done < nCount) {
        const ssize_t n = ::write(m_fd, p + done, std::min<size_t>(nCount - done, size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strFileName);
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    // An origin that is none of the three becomes -1 and is refused before lseek sees it.
    const int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (whence < 0)
        throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    const off_t pos = ::lseek(m_fd, off_t(lOff), whence);
    if (pos < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName);
    return ULONGLONG(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return ULONGLONG(st.st_size);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    // Moving by zero from the current place yields the offset without changing it.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return ULONGLONG(pos);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, -1, m_strFileName);
    // The range is tested first because a larger value would turn negative as off_t. In that case
    // ftruncate is not called and errno says nothing, so EFBIG is supplied.
    if (dwNewLen > ULONGLONG(LLONG_MAX) || ::ftruncate(m_fd, off_t(dwNewLen)) != 0)
        CFileException::ThrowErrno(dwNewLen > ULONGLONG(LLONG_MAX) ? EFBIG : errno, m_strFileName);
}

void CFile::Flush()
{
    if (m_fd < 0)
        return;
    // EINVAL comes from descriptors that cannot be synced, such as pipes, and is not treated as a
    // failure; neither is EROFS.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before closing, so the object counts as closed even if the error below is thrown,
    // and the destructor cannot close the same number again.
    m_fd = -1;
    // EINTR is not retried: Linux has already released the descriptor, and a second close could
    // hit one newly opened elsewhere.
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowErrno(errno, m_strFileName);
}

// Closes without reporting errors and may be called repeatedly, which suits destructors and
// cleanup.
void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    const std::string& s = m_strFileName.str();
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? m_strFileName : CString(s.substr(slash + 1));
}

CString CFile::GetFileTitle() const
{
    const CString name = GetFileName();
    const std::string& s = name.str();
    // Only the last extension goes: "a.tar.gz" gives "a.tar". A leading dot is not an extension,
    // so ".profile" stays whole.
    const size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : CString(s.substr(0, dot));
}

// Takes over the descriptor, which Close or Abort will then close. It must not be the one already
// held, since that is closed first.
void CFile::AttachDescriptor(int fd, const CString& path)
{
    if (m_fd >= 0)
        Abort();
    m_fd = fd;
    m_strFileName = path;
}

void CFile::Remove(const char* lpszFileName)
{
    const CString name(lpszFileName);
    const QByteArray path = nativePath(name);
    struct stat st;
    // lstat looks at a link itself, so a link to a folder can be removed while a real folder is
    // refused.
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw CFileException(CFileException::accessDenied, EISDIR, name);
    if (::unlink(path.constData()) != 0)
        CFileException::ThrowErrno(errno, name);
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName)
{
    const CString oldName(lpszOldName);
    const QByteArray from = nativePath(oldName);
    const QByteArray to = nativePath(CString(lpszNewName));
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        CFileException::ThrowErrno(errno, oldName);
    // POSIX rename would silently replace an existing target, so one is refused here; even a
    // dangling link counts as existing.
    if (::lstat(to.constData(), &st) == 0)
        throw CFileException(CFileException::accessDenied, EEXIST, oldName);
    if (::rename(from.constData(), to.constData()) != 0)
        CFileException::ThrowErrno(errno, oldName);
}

// ---- CMemFile ----------------------------------------------------------------------------------

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(0)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

// Releases the buffer here, because the base destructor knows nothing of it.
CMemFile::~CMemFile()
{
    Abort();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    // Must come before m_bAutoDelete changes, so that the old buffer is freed or spared under its
    // own flag.
    Abort();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    // A zero grow size means the buffer already holds the file, all of it readable. Otherwise the
    // file starts empty and the buffer is only room to write in.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

// The caller takes the buffer and the file becomes empty, so the length has to be read beforehand.
// A buffer that was allocated here must be released with free.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return p;
}

BOOL CMemFile::Open(const char*, UINT, CFileException* pError)
{
    // A memory file has no name to open.
    if (pError)
        pError->m_cause = CFileException::genericException;
    return FALSE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // A seek may have left the position past the end; returning now keeps the subtraction below
    // from wrapping.
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    const size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_nPosition > SIZE_MAX - nCount)
        throw CFileException(CFileException::diskFull);
    const size_t endPos = m_nPosition + nCount;
    // Growing comes before any change, so a failure leaves contents, size and position as they
    // were.
    if (endPos > m_nBufferSize)
        GrowFile(endPos);
    // With size 4 and position 6, writing 2 bytes zeroes bytes 4 and 5, fills 6 and 7 and makes
    // the size 8.
    if (m_nPosition > m_nFileSize) // a gap left by a seek past the end reads as zeros
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = endPos;
    m_nFileSize = std::max(m_nFileSize, endPos);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = 0;
    if (nFrom == begin)
        base = 0;
    else if (nFrom == current)
        base = LONGLONG(m_nPosition);
    else if (nFrom == end)
        base = LONGLONG(m_nFileSize);
    else
        throw CFileException(CFileException::badSeek);
    // Refuses a result below zero or beyond LLONG_MAX. A position past the end is accepted, and
    // the file grows only when something is written there.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > LLONG_MAX - lOff))
        throw CFileException(CFileException::badSeek);
    m_nPosition = size_t(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > SIZE_MAX)
        throw CFileException(CFileException::diskFull);
    if (dwNewLen > m_nBufferSize)
        GrowFile(size_t(dwNewLen));
    // The buffer may still hold bytes from before an earlier shortening, so the added range is
    // zeroed.
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, size_t(dwNewLen) - m_nFileSize);
    m_nFileSize = size_t(dwNewLen);
    // Shortening pulls the position back to the new end but keeps the buffer's capacity.
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::GrowFile(size_t dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // A grow size of zero marks a fixed buffer, and running out of it is reported as a full disk.
    if (m_nGrowBytes == 0)
        throw CFileException(CFileException::diskFull);
    // In steps of the grow size, but at least half again the buffer, so that writing a large
    // archive costs a number of copies that grows with the logarithm of its size.
    size_t wanted = dwNewLen;
    // The first test keeps the one-and-a-half sum from overflowing; for huge buffers just the
    // needed size is used.
    if (m_nBufferSize <= (SIZE_MAX - m_nBufferSize) / 3 * 2 && wanted < m_nBufferSize + m_nBufferSize / 2)
        wanted = m_nBufferSize + m_nBufferSize / 2;
    size_t newSize = m_nBufferSize;
    if (wanted > newSize) {
        // Rounds up to whole steps: with buffer 8192, grow size 1024 and 8200 needed, wanted is
        // 12288, the 4096 missing bytes make 4 steps and the new size is 12288.
        const size_t steps = (wanted - newSize + m_nGrowBytes - 1) / m_nGrowBytes;
        if (steps > (SIZE_MAX - newSize) / m_nGrowBytes)
            throw CFileException(CFileException::diskFull);
        newSize += steps * m_nGrowBytes;
    }
    BYTE* p = nullptr;
    if (m_bAutoDelete) {
        // Kept in p because a failed realloc returns null and leaves the old block alive;
        // m_lpBuffer must still point to it when the exception is thrown.
        p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newSize));
    } else {
        // A caller's buffer is never reallocated or freed by us; copy it into our own.
        p = static_cast<BYTE*>(std::malloc(newSize));
        if (p && m_nFileSize)
            std::memcpy(p, m_lpBuffer, m_nFileSize);
    }
    if (!p)
        throw CFileException(CFileException::diskFull);
    m_lpBuffer = p;
    m_nBufferSize = newSize;
    // From here on the buffer is our own, even if it began as a caller's.
    m_bAutoDelete = TRUE;
}

// Closing discards the contents; Detach is the way to keep them.
void CMemFile::Close()
{
    Abort();
}

// A caller's buffer is let go but not freed. The grow size survives, so unless it is zero a later
// Write starts a new file.
void CMemFile::Abort()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
}
