/*
 * Checks names and does the copies, renames and path tests for the project tree. Vor_CopyNoReplace
 * tests the target and the nesting, then hands over to copyTree, which recurses through folders
 * and gives what is not a folder to copyFile. Vor_RenameNoReplace first asks the kernel for a
 * rename that refuses an existing target and otherwise falls back to other calls. The nesting and
 * in-use tests share canonicalParts and startsWithParts, which compare whole path parts.
 */
#include "projectfiles.h"

#include "codec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
QByteArray native(const CString& path)
{
    return QFile::encodeName(Vor_ToQString(path));
}

// Accepts regular files only, tested on the open descriptor. A target that was begun is unlinked
// again after a read, write or close error.
bool copyFile(const QByteArray& from, const QByteArray& to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL: the copy is made new or not at all.
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take less than it was given: if 65536 bytes were read and 40000 written, the
        // next turn starts at buf + 40000 with 25536 left.
        while (done < n) {
            const ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // close can report a delayed write error, so it counts towards success as well.
    if (::close(out) != 0)
        ok = false;
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

bool copyTree(const QString& from, const QString& to)
{
    const QByteArray nto = QFile::encodeName(to);
    struct stat st {};
    // stat follows symbolic links, so a link is copied as the file or folder it points to.
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return copyFile(QFile::encodeName(from), nto);
    // mkdir fails on an existing folder, which keeps a copy from being merged into one.
    if (::mkdir(nto.constData(), st.st_mode & 0777) != 0)
        return false;
    const QStringList entries =
        QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (!copyTree(from + QLatin1Char('/') + e, to + QLatin1Char('/') + e))
            return false;
    return true;
}

QStringList canonicalParts(const CString& path)
{
    QFileInfo fi(Vor_ToQString(path));
    QString c = fi.canonicalFilePath();
    // The canonical path is empty when nothing is at the path; the absolute path is then cleaned
    // as text, with links left unresolved.
    if (c.isEmpty())
        c = QDir::cleanPath(fi.absoluteFilePath());
    return c.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// An empty head is a prefix of any path, so the root folder holds everything.
bool startsWithParts(const QStringList& whole, const QStringList& head)
{
    if (head.size() > whole.size())
        return false;
    for (int i = 0; i < head.size(); ++i)
        if (whole[i] != head[i])
            return false;
    return true;
}
}

bool Vor_IsAcceptableName(const CString& name)
{
    if (name.IsEmpty() || name.Find("..") >= 0)
        return false;
    const std::string& s = name.str();
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
            ++i; // a double-byte character: its trail byte is no '\' or '/'
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

CString Vor_RefusedNameMessage()
{
    return "名称不能为空，也不能含有“/”、“\\”、“..”或控制字符！";
}

CString Vor_TimeStamp(const QDateTime& when, const char* pattern)
{
    // The pattern is a code page 936 literal like every plain literal of the program.
    return Vor_FromQString(when.toString(Vor_ToQString(CString(pattern))));
}

bool Vor_CopyNoReplace(const CString& from, const CString& to)
{
    const QString qf = Vor_ToQString(from), qt = Vor_ToQString(to);
    // exists() follows links and is false for a broken one, so a link at the target is asked for
    // separately.
    if (qf.isEmpty() || qt.isEmpty() || QFileInfo::exists(qt) || QFileInfo(qt).isSymLink())
        return false;
    const QStringList src = canonicalParts(from);
    const QStringList dst = canonicalParts(to);
    if (startsWithParts(dst, src))
        return false; // a folder into itself would never end
    return copyTree(qf, qt);
}

bool Vor_RenameNoReplace(const CString& from, const CString& to)
{
    if (from.IsEmpty() || to.IsEmpty())
        return false;
    const QByteArray f = native(from), t = native(to);
#ifdef SYS_renameat2
    // RENAME_NOREPLACE (1): the rename fails with EEXIST when the target is there.
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), 1u) == 0)
        return true;
    // These two errors are taken to mean that the call or the flag is not supported; any other,
    // EEXIST included, is final.
    if (errno != ENOSYS && errno != EINVAL)
        return false;
#endif
    // A file system without the flag: link and unlink keep a file from being replaced; a folder is
    // renamed only when nothing is at the target.
    struct stat st {};
    if (::lstat(f.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        // For a moment the file has both names; when link fails, the source is still untouched.
        if (::link(f.constData(), t.constData()) != 0)
            return false;
        ::unlink(f.constData());
        return true;
    }
    struct stat tt {};
    if (::lstat(t.constData(), &tt) == 0)
        return false;
    return ::rename(f.constData(), t.constData()) == 0;
}

bool Vor_PathInUse(const CString& path, const std::vector<CString>& openDocuments)
{
    if (path.IsEmpty())
        return false;
    const QStringList p = canonicalParts(path);
    for (const CString& doc : openDocuments) {
        if (doc.IsEmpty())
            continue;
        if (startsWithParts(canonicalParts(doc), p))
            return true;
    }
    return false;
}

bool Vor_PathExists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    struct stat st {};
    // lstat looks at the entry itself, so a broken symbolic link also counts as something at the
    // path.
    return ::lstat(native(path).constData(), &st) == 0;
}

bool Vor_IsFolder(const CString& path)
{
    return !path.IsEmpty() && QFileInfo(Vor_ToQString(path)).isDir();
}
