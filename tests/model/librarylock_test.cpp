// The lock of a library file: one holder at a time, in this process or another, the lock file
// present only while held, and a folder where no lock file can be made.
#include "librarylock.h"

#include "childlock.h"
#include "codec.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

CString libraryIn(const char* name)
{
    return Vor_FromQString(korvo_test::freshDir(name)) + "/RIdodAdoziZav.vlb";
}

bool lockFileExists(const CString& library)
{
    return QFileInfo::exists(Vor_ToQString(CVor_LibraryLock::lockPath(library)));
}

} // namespace

TEST(LibraryLock, OneHolderAtATimeAndTheFileOnlyWhileHeld)
{
    const CString library = libraryIn("lock-one");
    {
        CVor_LibraryLock first;
        ASSERT_EQ(first.acquire(library), CVor_LibraryLock::LOCKED);
        EXPECT_TRUE(lockFileExists(library));
        CVor_LibraryLock second;
        EXPECT_EQ(second.acquire(library), CVor_LibraryLock::BUSY);
        EXPECT_FALSE(second.isHeld());
        first.release();
        EXPECT_FALSE(lockFileExists(library));
        EXPECT_EQ(second.acquire(library), CVor_LibraryLock::LOCKED);
    }
    // The destructor lets go.
    EXPECT_FALSE(lockFileExists(library));
    CVor_LibraryLock again;
    EXPECT_EQ(again.acquire(library), CVor_LibraryLock::LOCKED);
}

TEST(LibraryLock, AnotherProcessHoldingItMakesTheLibraryBusyUntilItLetsGo)
{
    const CString library = libraryIn("lock-child");
    korvo_test::ChildLockHolder child(library);
    ASSERT_TRUE(child.held());
    CVor_LibraryLock mine;
    EXPECT_EQ(mine.acquire(library), CVor_LibraryLock::BUSY);
    child.stop();
    EXPECT_FALSE(lockFileExists(library));
    EXPECT_EQ(mine.acquire(library), CVor_LibraryLock::LOCKED);
}

TEST(LibraryLock, AFolderWithoutRoomForTheLockFileIsUnwritable)
{
    const CString library = Vor_FromQString(korvo_test::freshDir("lock-missing")) + "/no-such-folder/RIdodAdoziZav.vlb";
    CVor_LibraryLock lock;
    EXPECT_EQ(lock.acquire(library), CVor_LibraryLock::UNWRITABLE);
    EXPECT_FALSE(lock.isHeld());
}
