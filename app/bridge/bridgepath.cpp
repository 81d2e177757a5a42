/*
 * Turns a path text into a place beneath one workspace folder and reads or writes files there
 * without following links. A BridgeWorkspace holds a descriptor of its folder, and each open
 * starts from that descriptor. resolve checks the text and splits it into folder and name;
 * openFile and writeFile walk the tree again from the descriptor, because it may have changed
 * since. Writing goes through a locked staging file in the target folder that is renamed over the
 * final name, and stale staging files are swept first. The low-level functions report by errno,
 * which the class methods turn into BridgeErrors.
 */
#include "bridgepath.h"

#include "bridgetext.h"
#include "codec.h"

#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Shared by all workspaces of the process: when set, openBeneath skips openat2 and walks the
// components itself.
bool g_forceWalk = false;
void (*g_beforeWrite)() = nullptr;

[[noreturn]] void badFormat()
{
    throwBridgeError("INVALID_PATH", "Use an absolute local drive path under 260 characters, without streams.");
}

[[noreturn]] void reparse()
{
    throwBridgeError("PATH_REPARSE_POINT", "Use a real directory, not a link or junction.");
}

// Opens `rel` below `root` and returns a descriptor the caller must close, or -1 with errno set.
// Callers rely on two values: ELOOP for a link on the way and EXDEV for a path that would leave
// the root. Both the kernel call and the walk below report them.
int openBeneath(int root, const std::string& rel, int flags)
{
    if (!g_forceWalk) {
        open_how how{};
        how.flags = uint64_t(flags | O_CLOEXEC);
        // The mode field stays zero, since openat2 refuses a mode when no file is to be created.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const int fd = int(syscall(SYS_openat2, root, rel.empty() ? "." : rel.c_str(), &how, sizeof how));
        // Only ENOSYS, a kernel without openat2, leads on to the walk; any other error is the
        // final answer.
        if (fd >= 0 || errno != ENOSYS)
            return fd;
    }
    // One component at a time, none of them followed when it is a link.
    int cur = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // `cur` is a descriptor of its own, so the loop can close it at each step while `root` stays
    // open for the caller.
    if (cur < 0)
        return -1;
    size_t start = 0;
    while (start < rel.size()) {
        size_t slash = rel.find('/', start);
        if (slash == std::string::npos)
            slash = rel.size();
        const std::string part = rel.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        // The walk refuses any "..", even one that would stay below the root. errno is set after
        // close, which could overwrite it.
        if (part == "..") {
            close(cur);
            errno = EXDEV;
            return -1;
        }
        // Only the last component gets the caller's flags. In "out/a.pld", "out" ends at slash 3
        // of 9 and is opened as a folder, while "a.pld" has no slash after it, so `slash` is 9 and
        // it is the last.
        const bool last = slash >= rel.size();
        const int next = openat(cur, part.c_str(), (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
        // Kept at once, because fstatat and close may both change errno.
        int saved = errno;
        struct stat st;
        if (next < 0 && saved == ENOTDIR && fstatat(cur, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            saved = ELOOP; // a link where a folder should be
        close(cur);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        cur = next;
    }
    return cur;
}

} // namespace

// Gives the absolute path without empty, "." and ".." components, or throws. The text is settled
// first, then each remaining component is looked at on disk; one that does not exist yet passes,
// so a path for a new file can be normalized.
QString normalizePath(const QString& text)
{
    // The null character is refused because the system calls below take C strings and would see a
    // shorter path.
    if (text.isEmpty() || text.size() > 259 || text[0] != QLatin1Char('/') || text.contains(QChar(0)))
        badFormat();
    QStringList parts;
    for (const QString& part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // A ".." at the top is dropped, as the system does at the root: "/a/../../b" becomes "/b".
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    const QString path = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (path.size() >= 260)
        throwBridgeError("INVALID_PATH", "Cannot normalize path.");
    // For "/ws/out/a.pld" this checks "/ws", "/ws/out" and the file itself. lstat looks at the
    // link and not at its target, so a dangling link is refused too.
    QString prefix;
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        struct stat st;
        if (lstat(prefix.toUtf8().constData(), &st) == 0 && S_ISLNK(st.st_mode))
            reparse();
        if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
            throwBridgeError("INVALID_PATH", "Trailing dots/spaces are not supported.");
    }
    return path;
}

// Compares text only, so both paths must be normalized already. The added slash keeps
// "/data/ws2/x" out of "/data/ws", and the size test keeps the workspace folder itself out.
bool isInsideWorkspace(const QString& path, const QString& workspace)
{
    const QByteArray p = path.toUtf8();
    QByteArray w = workspace.toUtf8();
    if (!w.endsWith('/'))
        w += '/';
    return p.size() > w.size() && p.startsWith(w);
}

BridgeWorkspace::BridgeWorkspace(const QString& text)
{
    m_path = normalizePath(text);
    if (m_path == QLatin1String("/"))
        throwBridgeError("INVALID_WORKSPACE", "Set PEMSARAL_MFC_WORKSPACE to an existing local directory.");
    // The descriptor stays open for the object's life, so later opens reach this same folder even
    // if its path is renamed or replaced. When this open fails there is nothing to close, which
    // matters because the destructor does not run after a throw here.
    m_fd = open(m_path.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno == ELOOP)
            reparse();
        throwBridgeError("INVALID_WORKSPACE", "Set PEMSARAL_MFC_WORKSPACE to an existing local directory.");
    }
}

BridgeWorkspace::~BridgeWorkspace()
{
    if (m_fd >= 0)
        close(m_fd);
}

void BridgeWorkspace::setForceComponentWalk(bool on)
{
    g_forceWalk = on;
}

// The hook is shared by all workspaces and runs at the start of writeFile, after resolve but
// before the target folder is opened. Null turns it off.
void BridgeWorkspace::setBeforeWriteHook(void (*hook)())
{
    g_beforeWrite = hook;
}

// An empty `folder` opens the workspace itself. The caller closes the descriptor; on -1 errno
// tells why.
int BridgeWorkspace::openFolder(const std::string& folder) const
{
    return openBeneath(m_fd, folder, O_RDONLY | O_DIRECTORY);
}

// Checks the path parameter from text to disk and fills in folder, name and whether the file
// exists. The result is a snapshot: no descriptor is kept, so openFile and writeFile check the way
// again.
BridgePath BridgeWorkspace::resolve(const nlohmann::json& params, bool mustExist, const char* extension) const
{
    const std::string text = requireString(params, "path");
    const QString wide = Vor_ToQString(utf8ToAnsi(text));
    BridgePath r;
    r.path = normalizePath(wide);
    if (!isInsideWorkspace(r.path, m_path))
        throwBridgeError("PATH_OUTSIDE_WORKSPACE", "The path must be inside PEMSARAL_MFC_WORKSPACE.");
    if (!r.path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
        throwBridgeError("WRONG_EXTENSION", "Use .pld for native files or .xlsx for Excel export.");
    // The prefix is cut in UTF-8 bytes, not characters. With the workspace "/data/ws" (8 bytes and
    // a slash), "/data/ws/out/a.pld" leaves "out/a.pld", hence folder "out" and name "a.pld".
    const std::string rel = r.path.toUtf8().mid(m_path.toUtf8().size() + (m_path.endsWith(QLatin1Char('/')) ? 0 : 1)).toStdString();
    const size_t slash = rel.rfind('/');
    r.folder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    r.name = slash == std::string::npos ? rel : rel.substr(slash + 1);

    const int dir = openFolder(r.folder);
    if (dir < 0) {
        if (errno == ELOOP)
            reparse();
        if (errno == EXDEV)
            throwBridgeError("PATH_OUTSIDE_WORKSPACE", "The path must be inside PEMSARAL_MFC_WORKSPACE.");
        // Any other failure to open the folder counts as a missing file for a reader and as a
        // missing folder for a writer.
        if (mustExist)
            throwBridgeError("FILE_NOT_FOUND", "The requested file does not exist.");
        throwBridgeError("PARENT_NOT_FOUND", "Create the output directory first.");
    }
    struct stat st;
    const int rc = fstatat(dir, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    // Closed before the checks, since each of them may throw.
    close(dir);
    r.exists = rc == 0;
    if (r.exists && S_ISLNK(st.st_mode))
        reparse();
    if (r.exists && S_ISDIR(st.st_mode))
        throwBridgeError("INVALID_PATH", "Expected a file.");
    if (mustExist && !r.exists)
        throwBridgeError("FILE_NOT_FOUND", "The requested file does not exist.");
    return r;
}

// Opens for reading and hands the descriptor to the caller, who closes it. A link put in the way
// since resolve is still refused here.
int BridgeWorkspace::openFile(const BridgePath& p) const
{
    const std::string rel = p.folder.empty() ? p.name : p.folder + '/' + p.name;
    const int fd = openBeneath(m_fd, rel, O_RDONLY);
    if (fd < 0) {
        if (errno == ELOOP || errno == EXDEV)
            reparse();
        throwBridgeError("FILE_NOT_FOUND", "The requested file does not exist.");
    }
    return fd;
}

void BridgeWorkspace::writeFile(const BridgePath& p, const std::string& bytes, bool overwrite) const
{
    if (g_beforeWrite)
        g_beforeWrite();
    const int dir = openFolder(p.folder);
    if (dir < 0) {
        if (errno == ELOOP)
            reparse();
        if (errno == EXDEV)
            throwBridgeError("PATH_OUTSIDE_WORKSPACE", "The path must be inside PEMSARAL_MFC_WORKSPACE.");
        throwBridgeError("WRITE_FAILED", "Cannot create a staging file in the output directory.");
    }
    const int rc = Vor_BridgeReplaceFile(dir, p.name.c_str(), bytes.data(), bytes.size(), overwrite);
    close(dir);
    // EEXIST comes only from the final rename without overwrite; a clash of staging names is
    // retried and ends as EIO at worst.
    if (rc == EEXIST)
        throwBridgeError("FILE_EXISTS", "Choose a new path or explicitly request overwrite=true.");
    if (rc != 0)
        throwBridgeError("WRITE_FAILED", "Cannot write output (destination may exist, be locked, or native export failed).");
}

namespace {

// "mcp", one to six upper-case hexadecimal digits, ".tmp": the staging files of the writes below.
bool isStagingName(const char* name)
{
    if (std::strncmp(name, "mcp", 3) != 0)
        return false;
    // Must match the names Vor_BridgeReplaceFile makes: "mcp1A2F.tmp" fits, while "mcp.tmp",
    // "mcp1a.tmp" and a name with seven digits do not.
    size_t digits = 0;
    const char* p = name + 3;
    while ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F')) {
        ++p;
        ++digits;
    }
    return digits >= 1 && digits <= 6 && std::strcmp(p, ".tmp") == 0;
}

// Device and inode together identify a file whatever its name, which shows whether a name still
// leads to the file held open.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the staging files in the folder that no live writer holds: a writer keeps its staging
// file locked from its creation to its rename, and the lock dies with the process, so an unlocked
// one was left by a writer killed halfway. Only regular files of the staging name pattern are
// touched, and only when the name still leads to the file that was found unlocked.
void removeStaleStagingFiles(int dirfd)
{
    // Opening "." again gives the listing its own read position, so that of `dirfd` is not moved.
    const int list = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list < 0)
        return;
    // The entries are read in place through a struct that starts with 64-bit fields, hence the
    // alignment.
    alignas(8) char buf[8192];
    for (;;) {
        const long n = syscall(SYS_getdents64, list, buf, sizeof buf);
        // Zero is the end of the folder and a negative value an error; either just ends the sweep,
        // which is never a reason for the write to fail.
        if (n <= 0)
            break;
        for (long off = 0; off < n;) {
            struct Entry
            {
                uint64_t ino;
                int64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* e = reinterpret_cast<const Entry*>(buf + off);
            // Advanced before the checks, so that each `continue` moves on to the next entry.
            off += e->reclen;
            if (!isStagingName(e->name))
                continue;
            // O_NONBLOCK keeps the open from hanging on a pipe that happens to bear such a name;
            // O_NOFOLLOW skips links.
            const int fd = openat(dirfd, e->name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat held, named;
            // The order matters: the name is compared only once the lock is held, and the lock
            // stays until close, after the unlink. A file whose writer is alive fails at the
            // non-blocking lock.
            if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                fstatat(dirfd, e->name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
                unlinkat(dirfd, e->name, 0);
            close(fd);
        }
    }
    close(list);
}

} // namespace

// Writes `data` as `name` in the folder and returns 0 or an errno value; `dirfd` stays open. The
// staging file lies in the same folder, so the rename stays within one file system and a reader
// finds either the old file or the complete new one.
int Vor_BridgeReplaceFile(int dirfd, const char* name, const char* data, size_t size, bool overwrite)
{
    removeStaleStagingFiles(dirfd);
    char staging[32];
    int fd = -1;
    // The seed only spreads the names; O_EXCL is what ensures that a name is new. The mask below
    // keeps the number to 24 bits, at most six hexadecimal digits, as isStagingName expects.
    unsigned seed = unsigned(getpid()) * 2654435761u ^ unsigned(size);
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        seed = seed * 1103515245u + 12345u + unsigned(attempt);
        std::snprintf(staging, sizeof staging, "mcp%X.tmp", seed & 0xFFFFFFu);
        fd = openat(dirfd, staging, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try; any other error would come back with
        // each name.
        if (fd < 0 && errno != EEXIST)
            return errno ? errno : EIO;
        if (fd < 0)
            continue;
        // Held from here to the rename, so that no other writer's sweep takes it. A sweep that
        // took it between the creation and the lock has removed it: then another name is tried.
        struct stat held, named;
        // Waits for a sweep that holds the lock just now, and starts over when a signal interrupts
        // the wait.
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (fstat(fd, &held) != 0 || fstatat(dirfd, staging, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(held, named)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return EIO;
    int err = 0;
    size_t done = 0;
    // write may take fewer bytes than asked: of 10000, a first call that takes 4096 leaves 5904
    // for the next, from offset 4096. Zero progress counts as EIO, so the loop cannot spin
    // forever. With size 0 the file stays empty and is still renamed.
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!err && fsync(fd) != 0)
        err = errno;
    // RENAME_NOREPLACE makes the existence check and the rename one step, so a file that appeared
    // since resolve is kept and EEXIST is returned.
    if (!err && renameat2(dirfd, staging, dirfd, name, overwrite ? 0 : RENAME_NOREPLACE) != 0)
        err = errno ? errno : EIO;
    if (err)
        unlinkat(dirfd, staging, 0);
    // The lock ends only here, after the rename; the bytes are on the disk since the fsync.
    close(fd);
    if (err)
        return err;
    // Asks for the rename itself to reach the disk. The new file is already in place, so the
    // result does not change the answer.
    fsync(dirfd);
    return 0;
}
