#pragma once
// A child process that holds a library's lock (the flock on the lock file beside the library) until
// the object is destroyed, as another program writing the library would.
#include "codec.h"
#include "librarylock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo_test {

class ChildLockHolder
{
public:
    // Answers once the child holds the lock (held() false when it could not take it).
    explicit ChildLockHolder(const CString& libraryPath)
    {
        // Only system calls after the fork: the parent may have other threads.
        const QByteArray path = QFile::encodeName(Vor_ToQString(CVor_LibraryLock::lockPath(libraryPath)));
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char answer = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char c;
            (void)!::read(done[0], &c, 1);
            if (answer == 'y')
                ::unlink(path.constData());
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        char answer = 'n';
        if (::read(ready[0], &answer, 1) == 1)
            m_held = answer == 'y';
        ::close(ready[0]);
    }
    ~ChildLockHolder() { stop(); }
    ChildLockHolder(const ChildLockHolder&) = delete;
    ChildLockHolder& operator=(const ChildLockHolder&) = delete;

    bool held() const { return m_held; }
    // Lets the child release the lock and waits for it to end.
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::close(m_done);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_held = false;
};

} // namespace korvo_test
