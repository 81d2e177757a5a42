/*
 * Composes paths as QString, creates folders through QDir and hands the results out as CString.
 * Lookups of the per-user folder create it as a side effect, and Vor_FindResource builds on both
 * base folders.
 */
#include "folders.h"

#include "afxpath_p.h"
#include "programname.h"
#include "prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using korvo_afx_detail::fromQ;
using korvo_afx_detail::toQ;

namespace {
CString withSlash(const QString& dir)
{
    CString s = fromQ(dir);
    // An empty name becomes "/".
    if (s.GetLength() == 0 || s.str().back() != '/')
        s += '/';
    return s;
}
}

CString GetVEXAFilePath()
{
    // Worked out once per process; the canonical path follows links, so a start through a symbolic
    // link still gives the real program's folder.
    static const CString dir = withSlash(
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath());
    return dir;
}

CString Vor_UserDataPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QLatin1Char('/') + Vor_ProgramFolderName();
    QDir().mkpath(dir);
    return withSlash(dir);
}

CString Vor_UserDataSubPath(const CString& sub)
{
    const CString path = Vor_UserDataPath() + sub;
    QDir().mkpath(toQ(path));
    return path.GetLength() && path.str().back() == '/' ? path : path + '/';
}

CString Vor_FindResource(const CString& relative)
{
    // Both candidates are built before the search, so the per-user folder is made even when the
    // first one matches.
    const CString candidates[] = {GetVEXAFilePath() + "data/" + relative, Vor_UserDataPath() + relative};
    for (const CString& c : candidates)
        if (QFileInfo::exists(toQ(c)))
            return c;
    return CString();
}

int Vor_CreateDirectory(CString path)
{
    std::string& s = path.str();
    // `s` edits the by-value copy; the size test keeps the root "/" whole.
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    const QString q = toQ(path);
    bool ok = false;
    if (!q.isEmpty()) {
        const QFileInfo info(q);
        if (info.isDir())
            return 1;
        // A file (or a broken link) of that name stays where it is.
        ok = !info.exists() && !info.isSymLink() && QDir().mkpath(q) && QFileInfo(q).isDir();
    }
    if (!ok)
        AfxMessageBox(CString("不能创建目录") + path);
    return ok ? 1 : 0;
}
