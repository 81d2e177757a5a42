/*
 * Turns the text of a version file into a VersionInfo, and decides which addresses are acceptable.
 * parseVersionFile first collects all lines into a map keyed "section/name", then takes the
 * version, the address and the texts from it; it fills info only after the last check. Url::parse
 * is the common gate for the version file's own address, redirect targets and the download
 * address, and compares hosts with a process-wide list guarded by g_hostsMutex.
 */
#include "versionfile.h"

#include "appnames.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <map>

#ifndef KORVO_UPDATE_HOSTS
#define KORVO_UPDATE_HOSTS ""
#endif

namespace UpdateCheck {

namespace {

QMutex g_hostsMutex;

// Hands out a reference to the shared list, so callers must hold g_hostsMutex for as long as they
// use it. The list is filled from the build setting on first use.
QStringList& hostList()
{
    static QStringList hosts = [] {
        QStringList out;
        for (const QString& h : QString::fromUtf8(KORVO_UPDATE_HOSTS).split(u',', Qt::SkipEmptyParts))
            out << toLowerAscii(trim(h));
        return out;
    }();
    return hosts;
}

// Only text is folded, so prefix must be given in lower case. A text shorter than the prefix
// simply does not match.
bool startsWithLower(const QString& text, QStringView prefix)
{
    return toLowerAscii(text.left(prefix.size())) == prefix;
}

// Characters an address may hold: visible ASCII less '"', '<', '>' and '\\', or U+00A0 and above.
bool urlCharOk(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x21 && u <= 0x7E)
        return u != u'"' && u != u'<' && u != u'>' && u != u'\\';
    return u >= 0xA0;
}

} // namespace

// Returns a copy, which stays valid after the lock is released even if setAllowedHosts replaces
// the list.
QStringList allowedHosts()
{
    QMutexLocker lock(&g_hostsMutex);
    return hostList();
}

// Entries are lower-cased because Url::parse looks up a lower-case host. They are not trimmed,
// unlike those from the build setting, so a stray space would keep an entry from matching.
void setAllowedHosts(const QStringList& hosts)
{
    QMutexLocker lock(&g_hostsMutex);
    hostList().clear();
    for (const QString& h : hosts)
        hostList() << toLowerAscii(h);
}

// Removes just space, tab, CR and LF, where QString::trimmed() would also take other Unicode
// spaces. Taking CR is what lets parseVersionFile split at LF and still read CRLF files.
QString trim(const QString& text)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Changes A to Z alone ('A' is 65, plus 32 gives 'a' at 97). Other letters keep their form, so
// comparing keys and hosts does not depend on Unicode case rules.
QString toLowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool isNewer(const Version& a, const Version& b)
{
    for (size_t i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return false;
}

Version programVersion()
{
    return {uint32_t(kVersion[0]), uint32_t(kVersion[1]), uint32_t(kVersion[2]), uint32_t(kVersion[3])};
}

bool parseVersion(const QString& text, Version& version)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    Version v{};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        // Five digits reach 99999 at most, so n cannot overflow before the check against 65535.
        if (p.isEmpty() || p.size() > 5)
            return false;
        uint32_t n = 0;
        for (QChar c : p) {
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + uint32_t(c.unicode() - u'0');
        }
        if (n > 65535)
            return false;
        v[size_t(i)] = n;
    }
    if (v[0] == 0)
        return false;
    // The century is added only if the next two parts could be a month and a day: "24.5.17"
    // becomes 2024.5.17, while "24.13.1" stays as it is.
    if (v[0] >= 20 && v[0] <= 99 && v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= 31)
        v[0] += 2000;
    version = v;
    return true;
}

bool Url::parse(const QString& url, bool allowHttp, Url* out)
{
    if (url.size() > 8192)
        return false;
    bool secure = false;
    qsizetype rest = 0;
    if (startsWithLower(url, u"https://")) {
        secure = true;
        rest = 8;
    } else if (allowHttp && startsWithLower(url, u"http://")) {
        rest = 7;
    } else {
        return false;
    }
    for (QChar c : url)
        if (!urlCharOk(c))
            return false;
    qsizetype end = rest;
    while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#')
        ++end;
    QString authority = toLowerAscii(url.mid(rest, end - rest));
    const QString defPort = secure ? QStringLiteral(":443") : QStringLiteral(":80");
    // "h:443" under https and "h" are the same host to the list. Another port stays part of the
    // name and must be listed with it.
    if (authority.size() > defPort.size() && authority.endsWith(defPort))
        authority.chop(defPort.size());
    // The whole authority is compared, not a part or an ending of it, so a sub-domain or a "user@"
    // in front does not match a plain host entry.
    if (authority.isEmpty() || !allowedHosts().contains(authority))
        return false;
    // Looked for in the lower-case copy so that "%0D" and "%0d" are both caught.
    const QString lower = toLowerAscii(url);
    if (lower.contains(u"%00") || lower.contains(u"%0d") || lower.contains(u"%0a"))
        return false;
    if (out) {
        QString path = url.mid(end);
        const qsizetype hash = path.indexOf(u'#');
        if (hash >= 0)
            path.truncate(hash);
        if (path.isEmpty() || path.startsWith(u'?'))
            path.prepend(u'/');
        out->host = authority;
        out->path = path;
        out->secure = secure;
    }
    return true;
}

// The query and fragment are cut first, so "/a.ZIP?x=1" counts as a package and "/page?f=a.zip"
// does not.
bool isAllowedDownload(const QString& url)
{
    QString u = url;
    const qsizetype cut = u.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        u.truncate(cut);
    u = toLowerAscii(u);
    // The package kinds of the publisher, with the Linux ones.
    static const char16_t* const kinds[] = {u".exe", u".msi", u".zip", u".rar", u".7z", u".msix", u".appx",
                                            u".deb", u".rpm", u".appimage"};
    for (const char16_t* k : kinds)
        if (u.endsWith(QStringView(k)))
            return true;
    return false;
}

bool parseVersionFile(const QString& text, int architecture, bool pro, bool allowHttp, VersionInfo& info,
                      uint32_t& parseCode)
{
    // parseCode is set ahead of each stage, so a plain return false reports the stage reached: 1
    // for the form of the file, 2 for the version.
    parseCode = 1;
    if (text.isEmpty() || text.size() > 65536 || text.contains(QChar(0)))
        return false;
    QStringView body(text);
    if (body.startsWith(QChar(0xFEFF)))
        body = body.mid(1);

    std::map<QString, QString> entries;
    QString section;
    bool haveSection = false;
    for (QStringView raw : body.split(u'\n')) {
        const QString line = trim(raw.toString());
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // 66 characters are the two brackets and a name of up to 64, the same limit that keys
            // have below.
            if (!line.endsWith(u']') || line.size() > 66 || line.size() < 2)
                return false;
            section = toLowerAscii(trim(line.mid(1, line.size() - 2)));
            haveSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Refuses a line without "=", with nothing before it, or outside a named section.
        if (eq < 1 || eq > 64 || !haveSection || section.isEmpty())
            return false;
        const QString name = section + u'/' + toLowerAscii(trim(line.left(eq)));
        // A repeated key refuses the whole file, as neither value could be preferred. Names are
        // folded first, so "Title" and "title" in one section collide.
        if (entries.count(name))
            return false;
        entries[name] = trim(line.mid(eq + 1));
    }
    auto has = [&](const char16_t* key) { return entries.count(QString::fromUtf16(key)) > 0; };
    auto value = [&](const QString& key) {
        const auto it = entries.find(key);
        return it == entries.end() ? QString() : it->second;
    };

    // The version: one dotted text, separate numbers, or both agreeing.
    parseCode = 2;
    const bool verGiven = has(u"version/ver1") || has(u"version/ver2") || has(u"version/ver3") ||
                          has(u"version/ver4");
    Version fromParts{};
    if (verGiven) {
        // A missing middle part leaves an empty field: ver1 and ver3 alone give "1..3", which
        // parseVersion refuses.
        QString t = value(QStringLiteral("version/ver1")) + u'.' + value(QStringLiteral("version/ver2")) + u'.' +
                    value(QStringLiteral("version/ver3"));
        if (has(u"version/ver4"))
            t += u'.' + value(QStringLiteral("version/ver4"));
        if (!parseVersion(t, fromParts))
            return false;
    }
    Version version{};
    const QString whole = value(QStringLiteral("version/version"));
    if (!whole.isEmpty()) {
        if (!parseVersion(whole, version))
            return false;
        // Compared as numbers after parsing, so "24.5.17" agrees with separate parts 2024, 5 and
        // 17. An empty version entry counts as absent.
        if (verGiven && version != fromParts)
            return false;
    } else {
        if (!verGiven)
            return false;
        version = fromParts;
    }

    // The download address: the first non-empty key of the edition and architecture.
    const QString arch = architecture == 1 ? QStringLiteral("x64") : QStringLiteral("x86");
    // The flag tells whether a key names an architecture. For pro on x64 the order is urlprox64,
    // urlx64, urlpro. The first non-empty value is final: if it is refused below, later keys are
    // not tried.
    std::vector<std::pair<QString, bool>> keys;
    if (pro)
        keys = {{QStringLiteral("url/urlpro") + arch, true},
                {QStringLiteral("url/url") + arch, true},
                {QStringLiteral("url/urlpro"), false}};
    else
        keys = {{QStringLiteral("url/url") + arch, true}, {QStringLiteral("url/url"), false}};
    QString url;
    bool fromArch = false;
    for (const auto& k : keys) {
        url = value(k.first);
        if (!url.isEmpty()) {
            fromArch = k.second;
            break;
        }
    }
    if (url.isEmpty()) {
        parseCode = 3;
        return false;
    }
    if (!Url::parse(url, allowHttp)) {
        parseCode = 4;
        return false;
    }
    // A key without an architecture may not point straight at a package file; the same address
    // under an architecture key passes.
    if (!fromArch && isAllowedDownload(url)) {
        parseCode = 5;
        return false;
    }
    const QString title = value(QStringLiteral("update/title"));
    const QString rawNotes = value(QStringLiteral("update/notes"));
    if (title.size() > 256 || rawNotes.size() > 4096) {
        parseCode = 1;
        return false;
    }
    // "\n" written as two characters becomes CRLF and a doubled backslash becomes one, so "a\\nb"
    // keeps a backslash and an n. Any other backslash stays. No replacement is longer than its
    // source, so notes stays within 4096 too.
    QString notes;
    for (qsizetype i = 0; i < rawNotes.size(); ++i) {
        if (rawNotes[i] == u'\\' && i + 1 < rawNotes.size() && rawNotes[i + 1] == u'n') {
            notes += QStringLiteral("\r\n");
            ++i;
        } else if (rawNotes[i] == u'\\' && i + 1 < rawNotes.size() && rawNotes[i + 1] == u'\\') {
            notes += u'\\';
            ++i;
        } else {
            notes += rawNotes[i];
        }
    }
    info.version = version;
    info.downloadUrl = url;
    info.title = title;
    info.notes = notes;
    info.urlFromArchKey = fromArch;
    parseCode = 0;
    return true;
}

} // namespace UpdateCheck

QString formatVersionText(const UpdateCheck::Version& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}
