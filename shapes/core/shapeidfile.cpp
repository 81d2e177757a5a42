/*
 * Converts between lists of shape ids and their text lines, and decides which file a bare name
 * stands for. A read goes from name to path, to bytes, to ids; a write formats the ids and then
 * replaces the user's copy. The name is tested before either direction touches a file. Once a
 * user's copy exists it hides the shipped file of that name, even when it holds no ids.
 */
#include "shapeidfile.h"

#include "codec.h"
#include "folders.h"
#include "prompts.h"
#include "safesave.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {
// atoi without overflow: a run of digits too long for an int saturates.
int readCInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping after each digit keeps the next multiplication within long long. The cap is one
        // above the largest int so that -2147483648 can still come out; a positive value is cut to
        // 2147483647 further down.
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        v = 2147483647LL;
    return int(v);
}
} // namespace

CSteelRecordId parseShapeIdText(const CString& text)
{
    const std::string& s = text.str();
    if (s.size() < 2)
        return CSteelRecordId();
    // Searching from position 1 leaves a leading minus to the main number: "-5-7" gives -5 and 7,
    // which the file reader then drops, and "12-003" gives 12 and 3.
    const size_t dash = s.find('-', 1);
    if (dash == std::string::npos)
        return CSteelRecordId();
    return CSteelRecordId(readCInt(s.substr(0, dash)), readCInt(s.substr(dash + 1)));
}

std::vector<CSteelRecordId> Kurvel_ParseIdFile(const QByteArray& bytes)
{
    std::vector<CSteelRecordId> ids;
    int start = 0;
    const int n = int(bytes.size());
    while (start < n) {
        int end = int(bytes.indexOf('\n', start));
        // The last line may lack its line end; it then runs to the end of the bytes.
        if (end < 0)
            end = n;
        int len = end - start;
        if (len > 0 && bytes[end - 1] == '\r')
            --len;
        if (len > 0) {
            const CString line(bytes.constData() + start, len);
            const CSteelRecordId id = parseShapeIdText(line);
            if (id.mainId >= 0 && id.subId >= 0)
                ids.push_back(id);
        }
        start = end + 1;
    }
    return ids;
}

QByteArray Kurvel_FormatIdFile(const std::vector<CSteelRecordId>& ids, int limit)
{
    QByteArray out;
    // A limit of 0 gives an empty file, and one larger than the list writes the whole list.
    const size_t count = limit < 0 ? ids.size() : std::min(ids.size(), size_t(limit));
    for (size_t i = 0; i < count; ++i) {
        out += ids[i].ToString().GetString();
        out += "\r\n";
    }
    return out;
}

int Kurvel_IsBareFileName(const CString& name)
{
    // The name is appended to a folder path, so a separator or ".." would lead out of that folder.
    if (name.IsEmpty() || name == "." || name == "..")
        return 0;
    if (name.Find('/') >= 0 || name.Find('\\') >= 0 || name.Find('\0') >= 0)
        return 0;
    return 1;
}

CString Kurvel_ShapeFileWritePath(const CString& name)
{
    if (!Kurvel_IsBareFileName(name))
        return CString();
    return Vor_UserDataPath() + name;
}

CString Kurvel_ShapeFileReadPath(const CString& name)
{
    if (!Kurvel_IsBareFileName(name))
        return CString();
    const CString user = Vor_UserDataPath() + name;
    if (QFileInfo(Vor_ToQString(user)).isFile())
        return user;
    const CString shipped = GetVEXAFilePath() + "data/shapes/" + name;
    if (QFileInfo(Vor_ToQString(shipped)).isFile())
        return shipped;
    return CString();
}

bool Kurvel_ReadBytes(const CString& path, QByteArray& bytes)
{
    bytes.clear();
    if (path.IsEmpty())
        return false;
    QFile f(Vor_ToQString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    // After a read error the answer is false, but the bytes read so far stay in the output, and
    // Kurvel_ReadIdFile makes use of them.
    return f.error() == QFileDevice::NoError;
}

bool Kurvel_WriteBytes(const CString& path, const QByteArray& bytes)
{
    CString error;
    // An empty path skips the save and takes the same failure route, message included.
    const bool ok = !path.IsEmpty() && Vor_SafeSave(path, [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); }, &error);
    if (!ok) {
        CString text;
        text.Format("不能保存文件%s", path.GetString());
        if (!error.IsEmpty())
            text += "\n" + error;
        AfxMessageBox(text, MB_ICONWARNING);
    }
    return ok;
}

// The answer 1 says only that the name was acceptable: a file that is missing or cannot be opened
// also gives 1, with an empty list.
int Kurvel_ReadIdFile(const CString& name, std::vector<CSteelRecordId>& ids)
{
    ids.clear();
    if (!Kurvel_IsBareFileName(name))
        return 0;
    QByteArray bytes;
    // A file error keeps what was read so far: readAll answers the bytes it got.
    Kurvel_ReadBytes(Kurvel_ShapeFileReadPath(name), bytes);
    ids = Kurvel_ParseIdFile(bytes);
    return 1;
}

int Kurvel_WriteIdFile(const CString& name, const std::vector<CSteelRecordId>& ids, int limit)
{
    // A refused name gives 0 without a message, unlike a failed save, which Kurvel_WriteBytes
    // reports.
    if (!Kurvel_IsBareFileName(name))
        return 0;
    return Kurvel_WriteBytes(Kurvel_ShapeFileWritePath(name), Kurvel_FormatIdFile(ids, limit)) ? 1 : 0;
}
