/*
 * Builds default file names for exports and opens the finished files. Header texts pass through
 * Vor_ExportNamePart, which works on code page 936 bytes, and are joined with a time stamp into
 * the PDF or workbook name. Opening goes through one replaceable function shared by the whole
 * process, with the desktop service as the fallback.
 */
#include "exportcommon.h"

#include "codec.h"
#include "tablebase.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

bool isLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// The range takes in ASCII values such as 0x5C, the backslash, and 0x7C, the bar. This is why the
// bytes must be read in pairs before forbidden characters are replaced.
bool isTrail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

CVor_FileOpener& opener()
{
    static CVor_FileOpener o;
    return o;
}

} // namespace

CString Vor_ExportNamePart(const CString& text, bool workbook)
{
    CString in = text;
    in.Trim();
    const std::string s = in.GetString();
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (isLead(c)) {
            if (i + 1 < s.size() && isTrail(static_cast<unsigned char>(s[i + 1]))) {
                out += s[i];
                out += s[i + 1];
                ++i;
            }
            continue; // a lead byte without its trail byte is no character
        }
        // 0x80 and 0xFF lie outside the lead byte range and are dropped like control characters.
        if (c < 0x20 || c == 0x7F || c == 0x80 || c == 0xFF) {
            if (workbook && (c == '\r' || c == '\n'))
                out += ' ';
            continue;
        }
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            out += '_';
            break;
        default:
            out += char(c);
        }
    }
    // Each pass removes one underscore and searches again, so "a___b" becomes "a__b" and then
    // "a_b".
    if (workbook)
        for (size_t p; (p = out.find("__")) != std::string::npos;)
            out.erase(p, 1);
    // Windows does not keep trailing blanks and full stops in file names. A text of full stops
    // only ends up empty here and gets the default name below.
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty())
        out = workbook ? "unnamed" : "table";
    if (out.size() > 80) {
        // The walk starts at the front because a trail byte can look like a lead byte. With 79
        // single bytes followed by a double-byte character, 79 + 2 passes 80, so the cut is at 79.
        size_t cut = 0;
        while (cut < out.size()) {
            const size_t len = isLead(static_cast<unsigned char>(out[cut])) ? 2 : 1;
            if (cut + len > 80)
                break;
            cut += len;
        }
        out.resize(cut);
    }
    return CString(out.c_str());
}

CString Vor_ExportTimeStamp(const QDateTime& time)
{
    return Vor_FromQString(time.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

CString Vor_PdfDefaultName(const CVor_TableBase& table, const QDateTime& time)
{
    CString name;
    name.Format("%s_%s_%s", Vor_ExportNamePart(table.m_varHead1.m_formula, false),
                Vor_ExportNamePart(table.m_varHead2.m_formula, false), Vor_ExportTimeStamp(time));
    return name + ".pdf";
}

CString Vor_XlsxDefaultName(const CVor_TableBase& table, const QDateTime& time)
{
    auto hasLocation = [](const CString& label) {
        return label.Find("Location") >= 0 || label.Find("location") >= 0;
    };
    CString second = table.m_varHead2.m_formula;
    // The third header is used only when its label names a location and the second one's does not;
    // in every other case the second stays.
    if (!hasLocation(table.m_varHead2.m_text) && hasLocation(table.m_varHead3.m_text))
        second = table.m_varHead3.m_formula;
    CString name;
    name.Format("%s_%s_%s.xlsx", Vor_ExportNamePart(table.m_varHead1.m_formula, true),
                Vor_ExportNamePart(second, true), Vor_ExportTimeStamp(time));
    return name;
}

CVor_FileOpener Vor_SetExportOpener(CVor_FileOpener o)
{
    CVor_FileOpener old = opener();
    opener() = std::move(o);
    return old;
}

bool Vor_OpenExportedFile(const CString& path)
{
    const QString p = Vor_ToQString(path);
    // An empty function means that no replacement is set, so the desktop service takes over.
    if (opener())
        return opener()(p);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(p));
}

bool Vor_HasExtension(const CString& path, const char* extension)
{
    const int n = int(std::char_traits<char>::length(extension));
    return path.GetLength() >= n && path.Right(n).CompareNoCase(extension) == 0;
}
