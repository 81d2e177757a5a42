/*
 * Turns the page's command texts into numbers and builds the JSON state that goes back to it.
 * Parsing is strict: a text must match one accepted spelling exactly, with no spaces, signs or
 * leading zeros. The index a recent command carries is the one buildHomeState wrote for that
 * entry, counted separately for sheets and projects. Paths pass through homeEntryName for display
 * and through homeJsonString before they enter the JSON.
 */
#include "homemessages.h"

#include "update/versionfile.h"

namespace {

// Accepts ASCII digits only. Empty text fails, so callers may read front() once this has returned
// true.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

} // namespace

QString tutorialVideoFileName(uint32_t number)
{
    static const char* const names[] = {"tutorial-truss.mp4", "tutorial-shape-copy.mp4",
                                        "tutorial-table-export.mp4", "tutorial-mcp-entry.mp4",
                                        "tutorial-first-rebar-sheet.mp4"};
    if (number >= sizeof(names) / sizeof(names[0]))
        return QString();
    return QString::fromLatin1(names[number]);
}

bool parseHomeMessage(const QString& text, uint32_t& type, uint32_t& index, uint32_t& revision)
{
    index = 0;
    revision = 0;
    static const char16_t* const plain[] = {u"home:ready",        u"home:new-sheet",    u"home:open-sheet",
                                            u"home:new-project",  u"home:open-project", u"home:tutorial",
                                            u"home:check-update"};
    // The position in the table is the message type, so its order must follow HomeMessageType:
    // "home:open-sheet" stands at 2, which is kHomeOpenSheet.
    for (uint32_t t = 0; t < 7; ++t)
        if (text == QStringView(plain[t])) {
            type = t;
            return true;
        }

    const QString video = QStringLiteral("home:video:");
    // The prefix has 11 characters, so a length of 12 leaves exactly one digit. "home:video:4"
    // gives index 4, while "home:video:5" is refused because no file name belongs to it.
    if (text.size() == 12 && text.startsWith(video)) {
        const QChar d = text.at(11);
        if (d < u'0' || d > u'9' || tutorialVideoFileName(uint32_t(d.unicode() - u'0')).isEmpty())
            return false;
        type = kHomeVideo;
        index = uint32_t(d.unicode() - u'0');
        return true;
    }

    uint32_t kind = 0;
    QStringView rest;
    const QString sheet = QStringLiteral("home:recent-sheet:");
    const QString project = QStringLiteral("home:recent-project:");
    if (text.startsWith(sheet) && text.size() > sheet.size()) {
        kind = kHomeRecentSheet;
        rest = QStringView(text).mid(sheet.size());
    } else if (text.startsWith(project) && text.size() > project.size()) {
        kind = kHomeRecentProject;
        rest = QStringView(text).mid(project.size());
    } else {
        return false;
    }
    // What remains is "<revision>:<index>": "home:recent-sheet:12:3" gives revision 12 and index
    // 3. A further colon ends up in the index part and fails the digit test there.
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView rev = rest.left(colon);
    const QStringView idx = rest.mid(colon + 1);
    // Five digits at most keep toUInt far from overflow. A leading zero is refused, which also
    // rules out revision 0.
    if (rev.size() > 5 || !allDigits(rev) || rev.front() == u'0')
        return false;
    const uint32_t revValue = rev.toUInt();
    if (revValue < 1 || revValue > 65535)
        return false;
    // A lone "0" is a valid index, but "07" is not, so each index has one spelling.
    if (idx.size() > 2 || !allDigits(idx) || (idx.size() == 2 && idx.front() == u'0'))
        return false;
    const uint32_t idxValue = idx.toUInt();
    if (idxValue >= 32)
        return false;
    type = kind;
    index = idxValue;
    revision = revValue;
    return true;
}

// "C:\work\bridge\" gives "bridge". A text without separators is returned whole, and one made only
// of separators gives an empty name.
QString homeEntryName(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && (path.at(end - 1) == u'\\' || path.at(end - 1) == u'/'))
        --end;
    const QString trimmed = path.left(end);
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'\\'), trimmed.lastIndexOf(u'/'));
    return cut < 0 ? trimmed : trimmed.mid(cut + 1);
}

QString homeJsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || u == u'&' || u == u'<' || u == u'>' || u == 0x2028 || u == 0x2029) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString homeEdition()
{
    return QStringLiteral("柯沃算料表 标准版");
}

QString homeVersion()
{
    return formatVersionText(UpdateCheck::programVersion());
}

QString buildHomeState(uint32_t revision, const QStringList& sheets, const QStringList& projects)
{
    QString s = QStringLiteral("{\"type\":\"home-state\",\"revision\":") + QString::number(revision) +
                QStringLiteral(",\"edition\":") + homeJsonString(homeEdition()) + QStringLiteral(",\"version\":") +
                homeJsonString(homeVersion()) + QStringLiteral(",\"recent\":[");
    // Shared by both calls of the lambda, so a comma also separates the last sheet from the first
    // project, and none appears when either list is empty. The index restarts at 0 for each kind.
    bool first = true;
    auto entries = [&](const QStringList& paths, const QString& kind) {
        for (int i = 0; i < paths.size(); ++i) {
            if (!first)
                s += u',';
            first = false;
            s += QStringLiteral("{\"kind\":\"") + kind + QStringLiteral("\",\"index\":") + QString::number(i) +
                 QStringLiteral(",\"name\":") + homeJsonString(homeEntryName(paths[i])) +
                 QStringLiteral(",\"path\":") + homeJsonString(paths[i]) + u'}';
        }
    };
    entries(sheets, QStringLiteral("sheet"));
    entries(projects, QStringLiteral("project"));
    s += QStringLiteral("]}");
    return s;
}
