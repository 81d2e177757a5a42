#pragma once
// The lock every writer of a shape library file holds while it writes: the library commands of the
// library manager and the agent bridge. It is an exclusive flock on "<library>.mcp-lock" beside the
// library file; the lock file exists only while the lock is held, and the kernel drops the lock when
// the holder dies. Taking it never waits: a library someone else is writing is reported busy.
#include "CString.h"

#include <QByteArray>

class CVor_LibraryLock
{
public:
    enum Result
    {
        LOCKED = 1,
        BUSY = 0,      // another holder has it
        UNWRITABLE = -1 // the lock file cannot be made (read-only or missing folder)
    };

    CVor_LibraryLock() = default;
    ~CVor_LibraryLock();
    CVor_LibraryLock(const CVor_LibraryLock&) = delete;
    CVor_LibraryLock& operator=(const CVor_LibraryLock&) = delete;

    // Takes the lock of the library file at libraryPath; a lock already held by this object is
    // released first.
    Result acquire(const CString& libraryPath);
    // Removes the lock file and drops the lock; nothing when none is held.
    void release();
    bool isHeld() const { return m_fd >= 0; }

    static CString lockPath(const CString& libraryPath);

private:
    int m_fd = -1;
    QByteArray m_path;
};
