#include "safesave.h"

#include "afxpath_p.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using korvo_afx_detail::fromQ;
using korvo_afx_detail::nativePath;
using korvo_afx_detail::toQ;

namespace {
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
    const QString tempName = QFileInfo(target).absolutePath() + QStringLiteral("/.") +
                             QFileInfo(target).fileName() + QStringLiteral(".XXXXXX");
    QByteArray templ = QFile::encodeName(tempName);
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(pError, errno, m_target);
        return FALSE;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat st;
    const QByteArray targetBytes = QFile::encodeName(target);
    ::fchmod(fd, ::stat(targetBytes.constData(), &st) == 0 ? (st.st_mode & 07777) : defaultMode());
    m_temp = fromQ(QFile::decodeName(templ));
    m_resolvedTarget = targetBytes;
    AttachDescriptor(fd, m_target);
    return TRUE;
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
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        err = errno;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    const QByteArray temp = nativePath(m_temp);
    if (!err && ::rename(temp.constData(), m_resolvedTarget.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        m_temp = CString();
        fail(pError, err, m_target);
        return FALSE;
    }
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
    if (m_temp.GetLength()) {
        ::unlink(nativePath(m_temp).constData());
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
    if (!file.Commit(&fe)) {
        if (error)
            *error = fe.GetErrorMessage();
        return false;
    }
    return true;
}
