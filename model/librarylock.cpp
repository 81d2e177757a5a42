#include "librarylock.h"

#include "codec.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CVor_LibraryLock::~CVor_LibraryLock()
{
    release();
}

CString CVor_LibraryLock::lockPath(const CString& libraryPath)
{
    return libraryPath + ".mcp-lock";
}

CVor_LibraryLock::Result CVor_LibraryLock::acquire(const CString& libraryPath)
{
    release();
    const QByteArray path = QFile::encodeName(Vor_ToQString(lockPath(libraryPath)));
    // A holder removes the file before it lets go, so a lock taken on a file that is no longer
    // the one at the path guards nothing: try again on the new file.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return UNWRITABLE;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? BUSY : UNWRITABLE;
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = path;
            return LOCKED;
        }
        ::close(fd);
    }
    return BUSY;
}

void CVor_LibraryLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so nobody takes a lock on a file about to vanish.
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
