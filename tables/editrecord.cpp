/*
 * Keeps lists of earlier cell entries in memory and moves them to and from a marked text file. The
 * get, set and delete calls reach a list through its section number, while loading and saving
 * address the lists by the marker number in the file. Vor_TabrixStart must run before entries are
 * added, because loading empties the lists first, and Vor_TabrixEnd writes them back.
 */
#include "editrecord.h"

#include "folders.h"
#include "safesave.h"

#include <QCursor>
#include <QGuiApplication>

#include <array>
#include <string>

namespace {
// Lists are indexed by marker number, 1 to 8, so there are nine and slot 0 stays empty.
constexpr int kLists = 9;
constexpr int kKeptList = 8;
constexpr int kSharedList = 7;
constexpr int kMaxWritten = 17;

// The lists are built on first use, so a call made during static initialisation also finds them
// ready.
std::array<CStringArray, kLists>& lists()
{
    static std::array<CStringArray, kLists> l;
    return l;
}

// Section 8 also goes to the shared list here; the kept list is reached only by loading, saving
// and clearing.
int listOf(int section)
{
    return (section >= 1 && section <= 6) ? section : kSharedList;
}

// The marker number of a line ("##n##", n 1 to 8), else 0.
int markerOf(const CString& line)
{
    // The whole line must be five bytes: "##3##" gives 3, while "##9##" and "##3## " give 0 and
    // count as ordinary text.
    if (line.GetLength() != 5 || line.Left(2) != "##" || line.Right(2) != "##")
        return 0;
    const char c = line.GetAt(2);
    return (c >= '1' && c <= '8') ? c - '0' : 0;
}

// Shows the wait cursor while a file is read or written.
class WaitCursor
{
public:
    WaitCursor()
    {
        // A process without a GUI application has no cursor to set, so the destructor restores one
        // only when m_on says it was changed.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on = false;
};
} // namespace

extern "C" void table_getEditRecordArray(CStringArray& out, int section)
{
    const CStringArray& l = lists()[size_t(listOf(section))];
    for (int i = 0; i < l.GetSize(); ++i)
        out.Add(l.GetAt(i));
}

extern "C" void table_setEditRecordArray(CString text, int section)
{
    if (text.IsEmpty() || markerOf(text))
        return;
    CStringArray& l = lists()[size_t(listOf(section))];
    for (int i = 0; i < l.GetSize(); ++i)
        if (l.GetAt(i) == text) {
            // Taking the old entry out before inserting keeps the text from appearing twice: with
            // A, B, C, entering C gives C, A, B.
            l.RemoveAt(i);
            break;
        }
    l.InsertAt(0, text);
}

extern "C" void table_delEditRecordArray(CString text, int section)
{
    if (text.IsEmpty())
        return;
    CStringArray& l = lists()[size_t(listOf(section))];
    for (int i = 0; i < l.GetSize(); ++i)
        if (l.GetAt(i) == text) {
            l.RemoveAt(i);
            return;
        }
}

void Vor_ClearEditRecords()
{
    for (CStringArray& l : lists())
        l.RemoveAll();
}

CString Vor_EditRecordPath()
{
    return Vor_UserDataSubPath("userdata") + "user_EditRecord.dat";
}

void Vor_LoadEditRecords(const CString& path)
{
    Vor_ClearEditRecords();
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone))
        return;
    WaitCursor wait;
    // Whatever could be read before a file error counts.
    std::string bytes;
    try {
        char buf[4096];
        while (const UINT n = file.Read(buf, sizeof buf))
            bytes.append(buf, n);
    } catch (const CException&) {
    }
    // 0 means that no marker has been seen yet, and such lines are dropped.
    int current = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        // A last line without a line end is taken too; pos then passes the end and the loop stops.
        if (nl == std::string::npos)
            nl = bytes.size();
        size_t len = nl - pos;
        while (len > 0 && bytes[pos + len - 1] == '\r')
            --len;
        const CString text(bytes.data() + pos, int(len));
        pos = nl + 1;
        if (text.IsEmpty())
            continue;
        if (const int m = markerOf(text)) {
            current = m;
            continue;
        }
        if (current)
            lists()[size_t(current)].Add(text);
    }
}

bool Vor_SaveEditRecords(const CString& path)
{
    WaitCursor wait;
    return Vor_SafeSave(path, [](CFile& f) {
        static const int order[] = {1, 2, 3, 4, 5, 6, kKeptList, kSharedList};
        CString out;
        for (int n : order) {
            out += "##";
            out += char('0' + n);
            out += "##\r\n";
            const CStringArray& l = lists()[size_t(n)];
            // The limit applies only to writing. Of 20 entries the first 17, the most recent, go
            // to the file, and the other three last until the process ends.
            for (int i = 0; i < l.GetSize() && i < kMaxWritten; ++i) {
                out += l.GetAt(i);
                out += "\r\n";
            }
        }
        f.Write(out.GetString(), UINT(out.GetLength()));
    });
}

void Vor_TabrixStart()
{
    Vor_LoadEditRecords(Vor_EditRecordPath());
}

bool Vor_TabrixEnd()
{
    return Vor_SaveEditRecords(Vor_EditRecordPath());
}
