/*
 * Picks the home data folder and writes time-stamped start-up stages to a log inside it. Each log
 * call looks the folder up again through homeDataDirectory, so a changed environment variable
 * takes effect with the next line. When the folder or the log cannot be made or opened, the call
 * returns without a report.
 */
#include "homelog.h"

#include "codec.h"
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<QTime()>& logClock()
{
    static std::function<QTime()> clock;
    return clock;
}

// A folder named by the environment is used only when it is the user's own, private folder.
bool usableOwnFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        const QString parent = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(parent) || ::mkdir(p.constData(), 0700) != 0)
            return false;
        // The first lstat filled nothing in, and the umask may have taken bits from 0700, so the
        // new folder is read back and must pass the same test as an existing one.
        if (::lstat(p.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

} // namespace

HomeDataFolder homeDataDirectory()
{
    HomeDataFolder out;
    const QString env = qEnvironmentVariable("TOLM_HOME_DATA_DIR");
    if (!env.isEmpty() && env.size() <= 32767) {
        if (usableOwnFolder(env)) {
            out.path = env;
            return out;
        }
        // The refusal is returned together with the default path chosen below.
        out.refused = true;
    }
    const QString user = Vor_ToQString(Vor_UserDataPath());
    if (!user.isEmpty())
        out.path = QDir(user).filePath(QStringLiteral("HomeData"));
    return out;
}

void writeHomeHostLog(const char* stage, uint32_t code, bool truncate)
{
    const HomeDataFolder folder = homeDataDirectory();
    if (folder.path.isEmpty() || !QDir().mkpath(folder.path))
        return;
    QFile f(QDir(folder.path).filePath(QStringLiteral("home-host.log")));
    if (!f.open(QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append)))
        return;
    const QTime now = logClock() ? logClock()() : QTime::currentTime();
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%02u:%02u:%02u %s 0x%08X\r\n", unsigned(now.hour()),
                                unsigned(now.minute()), unsigned(now.second()), stage, unsigned(code));
    // snprintf returns the length the whole line needs, 22 characters plus the stage. A stage of
    // more than 137 characters would be cut, so its line is dropped.
    if (n <= 0 || n >= int(sizeof line))
        return;
    f.write(line, n);
}

void Vor_SetHomeLogClock(std::function<QTime()> clock)
{
    logClock() = std::move(clock);
}
