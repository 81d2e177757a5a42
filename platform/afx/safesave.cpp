/*
 * Writes a new version of a file into a temporary beside the target and swaps it in by rename.
 * Open checks the target, clears leftovers of dead processes and makes the temporary; Write fills
 * it; Commit syncs, closes and renames it; Discard removes it when the save is given up. A
 * non-empty m_temp marks a save in progress, and a process-wide set under a mutex tells this
 * process's running saves from its leftovers. Vor_SafeSave runs the whole sequence and turns
 * exceptions into false plus a message.
 */
#include "safesave.h"

#include "afxpath_p.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using korvo_afx_detail::fromQ;
using korvo_afx_detail::toQ;

namespace {
// mkostemp creates its file with mode 0600, so a new target needs the mode an ordinary create
// would give. umask reports the old mask only while setting a new one, hence the second call that
// puts it back. With mask 022 the result is 0644.
mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void fail(CFileException* pError, int err, const CString& name)
{
    if (pError) {
        pError->m_cause = CFileException::ErrnoToException(err);
        pError->m_lOsError = LONG(err);
        pError->m_strFileName = name;
    }
}

std::atomic<long long> g_diskRoom{-1};

// The temporaries of the saves in progress in this process.
std::mutex g_liveMutex;
// Callers hold g_liveMutex for as long as they use the set.
std::set<QByteArray>& liveTemps()
{
    static std::set<QByteArray> live;
    return live;
}

void setLive(const QByteArray& temp, bool live)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    if (live)
        liveTemps().insert(temp);
    else
        liveTemps().erase(temp);
}

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process id in the name of a temporary of a save of `base` ("." base "." pid "." 6 letters),
// or 0 when the name is not one.
long tempOwner(const char* name, const QByteArray& prefix)
{
    const size_t len = std::strlen(name);
    if (len < size_t(prefix.size()) + 9 || std::memcmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return 0;
    const char* p = name + prefix.size();
    const char* end = name + len;
    long pid = 0;
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 10)
        pid = pid * 10 + (*p++ - '0');
    // What is left must be the dot and six letters, 7 in all: for base "a.txt",
    // ".a.txt.1234.Ab12Cd" gives 1234. An eleventh digit also fails here, since the loop stops
    // after ten.
    if (p == digits || p >= end || *p != '.' || end - p != 7)
        return 0;
    for (const char* q = p + 1; q < end; ++q)
        if (!isAlnum(*q))
            return 0;
    return pid;
}

// Removes the temporaries that saves of the target left behind when they died: those named after a
// process that no longer runs, and this process's own that no save in progress holds.
void removeStaleTemps(const QByteArray& dir, const QByteArray& base)
{
    const QByteArray prefix = '.' + base + '.';
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    const long self = long(::getpid());
    while (const dirent* e = ::readdir(d)) {
        const long pid = tempOwner(e->d_name, prefix);
        if (pid <= 0)
            continue;
        const QByteArray path = dir + '/' + QByteArray(e->d_name);
        bool dead = false;
        // Our own id proves nothing: the file may belong to a running save, or to an earlier
        // process that had the same id. The live set decides, so the path must be spelled as Open
        // spells it.
        if (pid == self) {
            std::lock_guard<std::mutex> lock(g_liveMutex);
            dead = liveTemps().count(path) == 0;
        } else {
            // Signal 0 sends nothing and only tests for the process. EPERM means it runs under
            // another user, so only ESRCH counts as dead.
            dead = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        }
        struct stat st;
        // lstat does not follow links, so a link that happens to bear such a name is left alone.
        if (dead && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.constData());
    }
    ::closedir(d);
}
}

void Vor_SetSafeSaveDiskRoom(long long bytes)
{
    g_diskRoom = bytes;
}

CVor_SaveFile::~CVor_SaveFile()
{
    Discard();
}

BOOL CVor_SaveFile::Open(const char* lpszTargetName, UINT, CFileException* pError)
{
    Discard();
    m_committed = FALSE;
    m_target = lpszTargetName ? lpszTargetName : "";
    if (m_target.GetLength() == 0) {
        fail(pError, ENOENT, m_target);
        return FALSE;
    }
    // A link is followed: the new content replaces the file it points to.
    QString target = toQ(m_target);
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString dest = info.symLinkTarget();
        if (!dest.isEmpty())
            target = dest;
    }
    if (QFileInfo(target).isDir()) {
        fail(pError, EISDIR, m_target);
        return FALSE;
    }
    const QByteArray targetBytes = QFile::encodeName(target);
    struct stat st;
    // Rename needs rights on the folder, not on the file it replaces, so write permission has to
    // be checked explicitly.
    const bool exists = ::stat(targetBytes.constData(), &st) == 0;
    // A read-only file stays as it is, whoever runs the program.
    if (exists && S_ISREG(st.st_mode) &&
        ((st.st_mode & S_IWUSR) == 0 || ::access(targetBytes.constData(), W_OK) != 0)) {
        fail(pError, EACCES, m_target);
        return FALSE;
    }
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray base = QFile::encodeName(QFileInfo(target).fileName());
    removeStaleTemps(dir, base);
    QByteArray templ = dir + "/." + base + '.' + QByteArray::number(qint64(::getpid())) + ".XXXXXX";
    // Fills in the X's inside templ, which from here on holds the real name. The file shares the
    // target's folder because rename cannot cross file systems.
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(pError, errno, m_target);
        return FALSE;
    }
    setLive(templ, true);
    // The new file keeps the permissions of the one it replaces.
    ::fchmod(fd, exists ? (st.st_mode & 07777) : defaultMode());
    m_temp = fromQ(QFile::decodeName(templ));
    m_tempNative = templ;
    m_resolvedTarget = targetBytes;
    m_written = 0;
    AttachDescriptor(fd, m_target);
    return TRUE;
}

void CVor_SaveFile::Write(const void* lpBuf, UINT nCount)
{
    const long long room = g_diskRoom;
    UINT part = nCount;
    // With room 10, 8 bytes written and 5 more asked for, 2 are written and the call then throws.
    // The comparison keeps the unsigned subtraction from wrapping once the room is used up.
    if (room >= 0)
        part = UINT(std::min<ULONGLONG>(nCount, ULONGLONG(room) > m_written ? ULONGLONG(room) - m_written : 0));
    if (part)
        CFile::Write(lpBuf, part);
    m_written += part;
    if (part < nCount)
        throw CFileException(CFileException::diskFull, ENOSPC, m_target);
}

BOOL CVor_SaveFile::Commit(CFileException* pError)
{
    if (m_committed)
        return TRUE;
    if (m_fd < 0 || m_temp.GetLength() == 0) {
        fail(pError, EBADF, m_target);
        return FALSE;
    }
    int err = 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        err = errno;
    const int fd = m_fd;
    // Cleared before the close so that a later Abort cannot close the same number again.
    m_fd = -1;
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    const QByteArray temp = m_tempNative;
    // The rename swaps in one step: a reader sees the old file or the new one. Using the resolved
    // path keeps a symbolic link in place.
    if (!err && ::rename(temp.constData(), m_resolvedTarget.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        setLive(temp, false);
        m_temp = CString();
        fail(pError, err, m_target);
        return FALSE;
    }
    setLive(temp, false);
    m_temp = CString();
    m_committed = TRUE;
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(m_resolvedTarget)).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return TRUE;
}

void CVor_SaveFile::Close()
{
    // After a commit, an Abort or a failed Commit there is nothing left to do, so Close can be
    // repeated.
    if (m_committed || m_temp.GetLength() == 0)
        return;
    CFileException e;
    if (!Commit(&e))
        throw e;
}

void CVor_SaveFile::Abort()
{
    Discard();
}

void CVor_SaveFile::Discard()
{
    CFile::Abort();
    // Commit empties m_temp, so discarding afterwards leaves the new target alone.
    if (m_temp.GetLength()) {
        const QByteArray temp = m_tempNative;
        ::unlink(temp.constData());
        setLive(temp, false);
        m_temp = CString();
    }
}

bool Vor_SafeSave(const CString& path, const std::function<void(CFile&)>& writer, CString* error)
{
    CVor_SaveFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &fe)) {
        if (error)
            *error = fe.GetErrorMessage();
        return false;
    }
    // Each return from a handler destroys `file`, whose destructor removes the temporary.
    try {
        writer(file);
    } catch (const CException& e) {
        if (error)
            *error = e.GetErrorMessage();
        return false;
    } catch (const std::exception& e) {
        if (error)
            *error = CString(e.what());
        return false;
    } catch (...) {
        if (error)
            *error = CString("保存") + path + " 失败。";
        return false;
    }
    // A writer that already closed the file has committed it, and Commit then just answers TRUE;
    // one that aborted it gets EBADF here.
    if (!file.Commit(&fe)) {
        if (error)
            *error = fe.GetErrorMessage();
        return false;
    }
    return true;
}
