#pragma once
// The published version file of a release, version texts, and the rules for the addresses the
// update check may fetch or offer. Pure text processing: no network, no files.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace UpdateCheck {

// Four numbers: major, minor, build, revision.
using Version = std::array<uint32_t, 4>;

struct VersionInfo
{
    Version version{};
    QString downloadUrl;
    QString title;
    QString notes;
    bool urlFromArchKey = false;
};

struct Url
{
    QString host; // lower case, without the default port
    QString path; // begins with "/", query kept, fragment removed
    bool secure = false;

    // True when the address may be fetched or offered: "https://" (or "http://" when allowHttp),
    // one of the allowed hosts exactly, no control or space characters, no encoded NUL, CR or LF.
    static bool parse(const QString& url, bool allowHttp, Url* out = nullptr);
};

// The hosts the addresses may name ("host" or "host:port", lower case). The list comes from the
// build; tests put in their own.
QStringList allowedHosts();
void setAllowedHosts(const QStringList& hosts);

// Accepts the version file; on refusal answers false, sets parseCode (1 to 5) and leaves info alone.
bool parseVersionFile(const QString& text, int architecture, bool pro, bool allowHttp, VersionInfo& info,
                      uint32_t& parseCode);
// "1.2.3" or "1.2.3.4"; a date-like first part 20..99 is taken as 2020..2099.
bool parseVersion(const QString& text, Version& version);
// True when a package file (.exe, .msi, .zip, ...) is named, whatever follows "?" or "#".
bool isAllowedDownload(const QString& url);
QString trim(const QString& text);
QString toLowerAscii(const QString& text);
// True when a is newer than b (the first differing number decides).
bool isNewer(const Version& a, const Version& b);
// The program's own version.
Version programVersion();

} // namespace UpdateCheck

// "2026.10.17.12": always four parts.
QString formatVersionText(const UpdateCheck::Version& version);
