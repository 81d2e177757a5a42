/*
 * Brings the installed library up to the published version in a chain that alternates between two
 * threads: a worker fetches and writes a file, then a member function on the user-interface thread
 * decides whether to go on. start() leads to versionFileArrived(), which begins the second fetch
 * only for a newer version, then to libraryArrived() and install(). m_running stays true along the
 * whole chain and keeps a second run out, while the cancel flag is shared with the worker.
 * Outcomes that are reported end in finish(); a cancelled run ends without it.
 */
#include "libupdate.h"

#include "updatejob.h"

#include "archivefile.h"
#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "modeluse.h"
#include "prompts.h"
#include "safesave.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

#include <cstdio>

#ifndef KORVO_LIBRARY_VERSION_URL
#define KORVO_LIBRARY_VERSION_URL ""
#endif
#ifndef KORVO_LIBRARY_DOWNLOAD_URL
#define KORVO_LIBRARY_DOWNLOAD_URL ""
#endif

using namespace UpdateCheck;

namespace {

// Guards the four settings below. The accessors copy values in or out under the lock, so no caller
// holds a reference into them.
QMutex g_mutex;
QString g_versionUrl = QString::fromUtf8(KORVO_LIBRARY_VERSION_URL);
QString g_folderUrl = QString::fromUtf8(KORVO_LIBRARY_DOWNLOAD_URL);
qint64 g_maxBytes = 32 << 20;
std::function<bool(int)> g_stepHook;

const char* const kVersionFile = "versionlib.ini";
const char* const kRemoteName = "ZAvudUrereDad.exe";
const char* const kBackupName = "ZAvudUrereDad.bak";
const char* const kDownloadName = "ZAvudUrereDad.new";

// GetPrivateProfileInt: the leading decimal digits (with a sign) of the value, the default when
// the key is missing, 0 when the value starts with no number.
int iniInt(const QByteArray& content, const char* section, const char* key, int def)
{
    QByteArray current;
    for (const QByteArray& raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // A header without its closing bracket gives an empty section name, so the keys under
            // it are not taken for those of the section before.
            current = close < 0 ? QByteArray() : line.mid(1, close - 1).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || current.compare(section, Qt::CaseInsensitive) != 0 ||
            line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray v = line.mid(eq + 1).trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < v.size() && (v[i] == '-' || v[i] == '+'))
            negative = v[i++] == '-';
        long long n = 0;
        // The bound on n ends the loop long before a long long could overflow, however many digits
        // the file holds. "12abc" gives 12, "-3" gives -3 and "abc" gives 0.
        while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < (1LL << 32))
            n = n * 10 + (v[i++] - '0');
        return int(negative ? -n : n);
    }
    return def;
}

// Through the safe save: the library is later renamed from this file over the installed one, so
// its bytes must be on the disk first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    return Vor_SafeSave(Vor_FromQString(path), [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); });
}

bool step(int n)
{
    // The hook is copied under the lock but called without it: the mutex is not recursive, so a
    // hook that used one of the static setters would otherwise deadlock.
    std::function<bool(int)> hook;
    {
        QMutexLocker lock(&g_mutex);
        hook = g_stepHook;
    }
    return !hook || hook(n);
}

// Runs the work on a worker and hands its outcome to `back` on the user-interface thread, as long
// as the receiver still exists.
template <class Work, class Back>
void onWorker(CVor_LibraryUpdate* receiver, Work work, Back back)
{
    // The guard is tested only inside the call queued to the application object's thread. The
    // receiver must be destroyed on that thread too, so that it cannot vanish between the test and
    // back().
    QPointer<CVor_LibraryUpdate> guard(receiver);
    startWorker([guard, work, back]() mutable {
        auto outcome = work();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, back, outcome]() mutable {
            if (guard)
                back(outcome);
        });
    });
}

} // namespace

CVor_LibraryUpdate::CVor_LibraryUpdate(QObject* parent) : QObject(parent) {}

CVor_LibraryUpdate::~CVor_LibraryUpdate()
{
    cancel();
}

void CVor_LibraryUpdate::cancel()
{
    // Null until the first start(). The worker holds its own reference to the flag, so the flag
    // outlives this object when the destructor cancels a running fetch.
    if (m_cancel)
        m_cancel->store(true);
}

QString CVor_LibraryUpdate::versionFileUrl()
{
    QMutexLocker lock(&g_mutex);
    return g_versionUrl;
}

QString CVor_LibraryUpdate::downloadFolderUrl()
{
    QMutexLocker lock(&g_mutex);
    return g_folderUrl;
}

void CVor_LibraryUpdate::setUrls(const QString& versionFile, const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_versionUrl = versionFile;
    g_folderUrl = folder;
}

qint64 CVor_LibraryUpdate::maxLibraryBytes()
{
    QMutexLocker lock(&g_mutex);
    return g_maxBytes;
}

void CVor_LibraryUpdate::setMaxLibraryBytes(qint64 bytes)
{
    QMutexLocker lock(&g_mutex);
    g_maxBytes = bytes;
}

void CVor_LibraryUpdate::setReplaceStepHook(std::function<bool(int)> hook)
{
    QMutexLocker lock(&g_mutex);
    g_stepHook = std::move(hook);
}

bool CVor_LibraryUpdate::start()
{
    if (m_running)
        return false;
    m_running = true;
    // A fresh flag for each run, so an earlier cancel() does not stop this one.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_folder = Vor_ToQString(Vor_UserDataPath());
    // File names are appended without a separator, so the folder path must already end with one.
    const QString ini = m_folder + QString::fromLatin1(kVersionFile);
    const QString url = versionFileUrl();
    using Outcome = std::pair<Result, bool>;
    onWorker(
        this,
        [url, ini, stop = m_cancel] {
            FetchOutcome f = fetchUrl(url, false, *stop, FetchLimits(), QByteArrayLiteral("*/*"));
            // Nothing is written after a failed fetch; a failed write is reported separately,
            // because the fetch result would still say Ok.
            const bool written = f.result.code == Ok && writeFile(ini, f.body);
            return Outcome(f.result, written);
        },
        [this](const Outcome& o) { versionFileArrived(o.first, o.second); });
    return true;
}

void CVor_LibraryUpdate::versionFileArrived(const Result& result, bool written)
{
    const QString ini = m_folder + QString::fromLatin1(kVersionFile);
    if (cancelled()) {
        // A cancel that came after the fetch had finished is caught here; the file is removed and
        // the run ends without a message or onFinished.
        QFile::remove(ini);
        m_running = false;
        return;
    }
    if (result.code != Ok || !written) {
        QFile::remove(ini);
        finish(QStringLiteral("网络连接失败！"));
        return;
    }
    QByteArray content;
    {
        QFile f(ini);
        // At most 64 KiB is read. If the file cannot be opened, content stays empty and the
        // defaults below give version 1.0.1.
        if (f.open(QIODevice::ReadOnly))
            content = f.read(1 << 16);
    }
    const int v1 = iniInt(content, "Version", "Ver1", 1);
    const int v2 = iniInt(content, "Version", "Ver2", 0);
    const int v3 = iniInt(content, "Version", "Ver3", 1);
    QFile::remove(ini);
    int major = 0, minor = 0, build = 0;
    getSysLibVer(major, minor, build);
    // The first part that differs decides. Published 2.0.5 against installed 1.9.9 is newer
    // because 2 > 1; 1.9.9 against 1.9.9 falls through to 9 > 9 and is not.
    const bool newer = v1 != major ? v1 > major : v2 != minor ? v2 > minor : v3 > build;
    if (!newer) {
        finish(QStringLiteral("目前钢筋大样库没有更新"));
        return;
    }
    const QString url = downloadFolderUrl() + QString::fromLatin1(kRemoteName);
    const QString local = m_folder + QString::fromLatin1(kDownloadName);
    // Read here, so a later setMaxLibraryBytes() does not change a download already under way.
    const qint64 cap = maxLibraryBytes();
    using Outcome = std::pair<Result, bool>;
    onWorker(
        this,
        [url, local, cap, stop = m_cancel] {
            FetchLimits limits;
            limits.maxBytes = cap;
            // Ten minutes in milliseconds; the version file above is fetched with the default
            // limits instead.
            limits.budgetMs = 600000;
            FetchOutcome f = fetchUrl(url, false, *stop, limits, QByteArrayLiteral("*/*"));
            const bool written = f.result.code == Ok && writeFile(local, f.body);
            return Outcome(f.result, written);
        },
        [this, v1, v2, v3](const Outcome& o) { libraryArrived(o.first, o.second, v1, v2, v3); });
}

void CVor_LibraryUpdate::libraryArrived(const Result& result, bool written, int major, int minor, int build)
{
    if (cancelled()) {
        QFile::remove(m_folder + QString::fromLatin1(kDownloadName));
        m_running = false;
        return;
    }
    if (result.code != Ok || !written) {
        QFile::remove(m_folder + QString::fromLatin1(kDownloadName));
        finish(QStringLiteral("更新失败！原有钢筋大样库保持不变。"));
        return;
    }
    install(major, minor, build);
}

void CVor_LibraryUpdate::install(int major, int minor, int build)
{
    const QString local = m_folder + QString::fromLatin1(kDownloadName);
    const QString target = m_folder + QString::fromLatin1(VOR_LIB_SYSTEM_FILE);
    const QString backup = m_folder + QString::fromLatin1(kBackupName);
    // Serves the failures up to and including the rename, while the installed file has not been
    // replaced; only the download has to be removed.
    auto fail = [&] {
        QFile::remove(local);
        finish(QStringLiteral("更新失败！原有钢筋大样库保持不变。"));
    };
    // The download must be a shape library of the published version.
    {
        // The block destroys lib before the file it was loaded from is renamed. The size test
        // turns away a missing or empty download before any load is tried.
        CVor_ModelRecordMainLib lib;
        int a = -1, b = -1, c = -1;
        if (QFileInfo(local).size() <= 0 || !lib.loadLib(Vor_FromQString(local), CVor_ModelRecordMainLib::SYSTEM_PART))
            return fail();
        lib.getVer(a, b, c);
        if (a != major || b != minor || c != build)
            return fail();
    }
    // A false answer leaves at once without finish(), so the files stay as they are at that point
    // and m_running stays true.
    if (!step(1))
        return;
    // The installed library (the user's copy, else the one shipped beside the program) is kept.
    CString installed = Vor_UserDataPath() + VOR_LIB_SYSTEM_FILE;
    if (!QFileInfo::exists(Vor_ToQString(installed)))
        installed = GetVEXAFilePath() + "data/" + VOR_LIB_SYSTEM_FILE;
    // With no library in either place there is nothing to back up and the installation goes on.
    // One that exists but cannot be read or saved stops the update before the rename.
    if (QFileInfo::exists(Vor_ToQString(installed))) {
        QByteArray old;
        if (!Vor_ReadFileBytes(installed, old) ||
            !Vor_SafeSave(Vor_FromQString(backup), [&](CFile& f) { f.Write(old.constData(), UINT(old.size())); }))
            return fail();
    }
    if (!step(2))
        return;
    // One rename puts the new library in place: the old one stays until it is replaced whole.
    if (std::rename(QFile::encodeName(local).constData(), QFile::encodeName(target).constData()) != 0)
        return fail();
    if (!step(3))
        return;
    // Comes after the rename: libraries forgotten earlier could be loaded again from the old file.
    Armix_ForgetLoadedLibraries();
    finish(QStringLiteral("钢筋大样库更新成功"));
}

void CVor_LibraryUpdate::finish(const QString& text)
{
    // Cleared before the message box and the callback, so start() is accepted again from
    // onFinished.
    m_running = false;
    AfxMessageBox(Vor_FromQString(text), MB_OK);
    if (onFinished)
        onFinished(text);
}
