/*
 * Carries the file steps of a table document as free functions: a trial or real read, the recovery
 * offer, the timed save, the first save and the clean-up. What differs between documents comes in
 * as callbacks, extensions and a CVor_AutoSaveState owned by the caller. A timed save leaves the
 * name of its copy in that state, and the same state must reach the drop functions after a normal
 * save or on close, which delete the copy and empty the name. Writing, offering and deleting a
 * recovery copy all derive its name from the document path through one function, so they meet on
 * the same file.
 */
#include "tabledocs.h"

#include "afxdoc.h"
#include "codec.h"
#include "folders.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "tablebase.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

const char* const kVorOpenFailedText = "无法打开文件：文件损坏、格式版本不受支持或无法读取。原有内容未更改。";

namespace {
CVor_Clock g_clock;

QString q(const CString& s)
{
    return Vor_ToQString(s);
}

QDateTime now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}
}

bool Vor_ReadTableOrFail(CVor_TableBase& table, const CString& path, const char* versionText)
{
    int ok = 0;
    bool newer = false;
    try {
        ok = table.OpenFile(path);
    } catch (int code) {
        // Only the integer -100 selects versionText. Other integers, other exceptions and a zero
        // result from OpenFile all end in the general message.
        newer = code == -100;
        ok = 0;
    } catch (...) {
        ok = 0;
    }
    if (ok)
        return true;
    AfxMessageBox(newer && versionText ? versionText : kVorOpenFailedText, MB_OK | MB_ICONERROR);
    return false;
}

bool Vor_TableFileReadable(const CVor_TableBase& kind, const CString& path)
{
    // The trial read goes into a throwaway table made by kind, so kind keeps its content. When
    // kind makes none, the file counts as unreadable.
    std::unique_ptr<CVor_TableBase> scratch(kind.newEmptyTable());
    if (!scratch)
        return false;
    try {
        return scratch->OpenFile(path) != 0;
    } catch (...) {
        return false;
    }
}

CString Vor_RecoveryName(const CString& path)
{
    return path + "$$$";
}

bool Vor_FileExists(const CString& path)
{
    return !path.IsEmpty() && QFileInfo::exists(q(path));
}

void Vor_RemoveFile(const CString& path)
{
    if (!path.IsEmpty())
        QFile::remove(q(path));
}

CVor_Clock Vor_SetAutoSaveClock(CVor_Clock clock)
{
    CVor_Clock old = std::move(g_clock);
    g_clock = std::move(clock);
    return old;
}

CString Vor_MakeUnnamedAutoSaveName(const char* ext)
{
    const CString folder = Vor_UserDataSubPath("autosave");
    const QDateTime t = now();
    // An invalid time gives an empty stamp, and the name then starts at the fixed text.
    const QString stamp = t.isValid() ? t.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒")) : QString();
    const QString suffix = q(CString(ext));
    // The first try carries no number. If that name is taken, n = 2 gives "...自动保存(2)" before the
    // extension.
    for (int n = 1; n < 10000; ++n) {
        QString name = stamp + QStringLiteral("自动保存");
        if (n > 1)
            name += QStringLiteral("(%1)").arg(n);
        name += suffix;
        const CString full = folder + Vor_FromQString(name);
        const QByteArray native = QFile::encodeName(q(full));
        // O_EXCL makes the test and the creation one step, so two callers within the same second
        // cannot both get one name. The empty file then holds the name until the save.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        // Only a taken name is worth another number. After any other error the name is returned
        // with no file created here.
        if (errno != EEXIST)
            return full;
    }
    return folder + Vor_FromQString(stamp + QStringLiteral("自动保存") + suffix);
}

void Vor_AutoSaveDocument(CDocument& doc, CVor_AutoSaveState& state, const char* unnamedExt,
                          const std::function<void()>& saveInPlace)
{
    if (!doc.IsModified())
        return;
    const CString pathName = doc.GetPathName();
    if (!pathName.IsEmpty()) {
        if (Vor_ProfileInt("settings", "autoSaveType", 0) == 0) {
            saveInPlace();
            return;
        }
        const CString name = Vor_RecoveryName(pathName);
        // Must be set before OnSaveDocument, which can tell a timed save from a normal one only by
        // this flag.
        state.saving = 1;
        doc.OnSaveDocument(name);
        state.saving = 0;
        // The document's own file is still old, so the edits must go on counting as unsaved.
        doc.SetModifiedFlag(TRUE);
        state.path = name;
        return;
    }
    // The name is made once and reused, so later timed saves write to the same file.
    if (state.path.IsEmpty())
        state.path = Vor_MakeUnnamedAutoSaveName(unnamedExt);
    state.saving = 1;
    doc.OnSaveDocument(state.path);
    state.saving = 0;
    doc.SetModifiedFlag(TRUE);
}

void Vor_DropAutoSaveCopies(CVor_AutoSaveState& state, const CString& formerPath, const CString& savedPath)
{
    // When the user saved onto the copy itself, it is now the document's file and must stay.
    if (!state.path.IsEmpty() && state.path.CompareNoCase(savedPath) != 0)
        Vor_RemoveFile(state.path);
    // Also removes a recovery copy that state.path does not know, such as one declined at opening.
    if (!formerPath.IsEmpty() && Vor_RecoveryName(formerPath).CompareNoCase(savedPath) != 0)
        Vor_RemoveFile(Vor_RecoveryName(formerPath));
    state.path.Empty();
}

void Vor_DropCopyOnClose(CVor_AutoSaveState& state, const CString& pathName)
{
    if (!state.path.IsEmpty() && state.path.CompareNoCase(pathName) != 0)
        Vor_RemoveFile(state.path);
    state.path.Empty();
}

bool Vor_OfferRecovery(const CString& path, const std::function<bool(const CString&)>& readable,
                       const std::function<void(const CString&)>& take)
{
    const CString copyName = Vor_RecoveryName(path);
    if (!Vor_FileExists(copyName))
        return false;
    // Tested before asking, so the user is not offered a copy that cannot be read.
    if (!readable(copyName)) {
        AfxMessageBox("自动恢复副本无法读取，已打开原文件。恢复副本仍保留，未覆盖原文件。", MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString copyTime = QFileInfo(q(copyName)).lastModified().toString(fmt);
    const QString fileTime = QFileInfo(q(path)).lastModified().toString(fmt);
    const QString text = QStringLiteral("发现“%1”的自动恢复副本（保存于 %2），原文件保存于 %3。\n"
                                        "是否打开恢复副本？选“否”打开原文件，恢复副本保留到下次保存。")
                             .arg(QFileInfo(q(path)).fileName(), copyTime, fileTime);
    if (AfxMessageBox(Vor_FromQString(text), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    take(copyName);
    return true;
}

bool Vor_CompanionStem(const CString& path, CString& stem)
{
    const int dot = path.ReverseFind('.');
    // No '.' gives -1 and a leading one 0, both refused; "a.vtm" gives the stem "a.".
    if (dot < 1)
        return false;
    stem = path.Left(dot + 1);
    return true;
}

CString Vor_ProfileString(const char* section, const char* entry)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(section, entry, "") : CString();
}

int Vor_ProfileInt(const char* section, const char* entry, int def)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, entry, def)) : def;
}

void Vor_WriteProfileString(const char* section, const char* entry, const CString& value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(section, entry, value);
}

bool Vor_SaveUnnamedDocument(CDocument& doc, const char* filter, const char* ext, const CString& proposal,
                             const CString& title, const std::function<bool(const CString&)>& save)
{
    CString folder;
    if (CMykorvoApp* app = CMykorvoApp::instance())
        folder = app->currentProjectPath;
    // An empty folder stays empty, since adding "/" would turn the proposal into a path at the
    // root.
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += "/";
    const CString path = Vor_SaveFileDialog(filter, ext, folder + proposal, title);
    if (path.IsEmpty())
        return false;
    if (!save(path))
        return false;
    doc.SetPathName(path, TRUE);
    if (CMykorvoApp* app = CMykorvoApp::instance())
        if (app->mainFrame())
            app->mainFrame()->OnFileSaved();
    return true;
}

void Vor_MarkTableModified(CVor_TableBase* table, int on)
{
    if (!table)
        return;
    if (!on) {
        table->setModified(0);
        return;
    }
    // A table already modified is not marked again, so repeated calls add no further change.
    if (!table->isModified())
        table->markStoredChange();
}
