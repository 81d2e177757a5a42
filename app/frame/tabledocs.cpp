/*
 * Implements what the table documents share: opening with an offer of the recovery copy, saving,
 * timed saves, line attribute commands and template sets. The table from listTable() holds the
 * data and the modified state, while the Kind given at construction supplies texts, extensions and
 * small differences in behaviour. Manual and timed saves both go through OnSaveDocument, which
 * tells them apart by autoSaveState.saving. autoSaveState.path remembers the copy written last or
 * taken over on opening, so that a real save or a close can remove it.
 */
#include "tabledocs.h"

#include "afxarchive.h"
#include "afxframe.h"
#include "afxwin.h"
#include "cmdobserver.h"
#include "codec.h"
#include "folders.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "tablebase.h"
#include "tableview.h"

#include "SetrixSettings.h"
#include "SteelYuanCai.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

IMPLEMENT_DYNAMIC(CVor_TableDocument, CDocument)

const char* const kVorOpenFailedText = "无法打开文件：文件损坏、格式版本不受支持或无法读取。原有内容未更改。";

namespace {
// An empty function means the system time; Vor_SetAutoSaveClock puts another source in its place.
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

// OpenFile can fail by returning 0 or by throwing, and both end here as one message and false. The
// code -100 selects versionText; when that is null, the general text is shown.
bool Vor_ReadTableOrFail(CVor_TableBase& table, const CString& path, const char* versionText)
{
    int ok = 0;
    bool newer = false;
    try {
        ok = table.OpenFile(path);
    } catch (int code) {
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

CString Vor_RecoveryName(const CString& path)
{
    // Appended after the extension, so the copy lies beside its file: "/a/b.x" gives "/a/b.x$$$".
    return path + "$$$";
}

bool Vor_FileExists(const CString& path)
{
    return !path.IsEmpty() && QFileInfo::exists(q(path));
}

// Hands back the former clock so that a caller can restore it later; passing an empty one returns
// to the system time.
CVor_Clock Vor_SetAutoSaveClock(CVor_Clock clock)
{
    CVor_Clock old = std::move(g_clock);
    g_clock = std::move(clock);
    return old;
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

namespace {
// Tries the file on a fresh table of the same kind, so the open table keeps its content whatever
// the file holds. It shows no message; the caller chooses the words.
bool tableFileReadable(const CVor_TableBase& kind, const CString& path)
{
    std::unique_ptr<CVor_TableBase> scratch(kind.newEmptyTable());
    if (!scratch)
        return false;
    try {
        return scratch->OpenFile(path) != 0;
    } catch (...) {
        return false;
    }
}

void removeFile(const CString& path)
{
    if (!path.IsEmpty())
        QFile::remove(q(path));
}

// A new file name in the auto-save folder, made exclusively: "<time>自动保存[(n)]<ext>".
CString makeUnnamedAutoSaveName(const char* ext)
{
    const CString folder = Vor_UserDataSubPath("autosave");
    const QDateTime t = now();
    const QString stamp = t.isValid() ? t.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒")) : QString();
    const QString suffix = q(CString(ext));
    // The first try has no number and the second ends in "(2)".
    for (int n = 1; n < 10000; ++n) {
        QString name = stamp + QStringLiteral("自动保存");
        if (n > 1)
            name += QStringLiteral("(%1)").arg(n);
        name += suffix;
        const CString full = folder + Vor_FromQString(name);
        const QByteArray native = QFile::encodeName(q(full));
        // O_EXCL makes the test and the creation one step, so two programs saving in the same
        // second cannot get the same name. The empty file keeps the name taken until the save
        // fills it.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        // Any error other than an existing file would not go away with another number, so the name
        // is returned and the save itself meets the problem.
        if (errno != EEXIST)
            return full;
    }
    return folder + Vor_FromQString(stamp + QStringLiteral("自动保存") + suffix);
}

// Offers a recovery copy found beside the opened file: an unreadable one is reported and kept; a
// readable one is offered naming both times. True when the user took it (then take was called).
bool offerRecovery(const CString& path, const std::function<bool(const CString&)>& readable,
                   const std::function<void(const CString&)>& take)
{
    const CString copyName = Vor_RecoveryName(path);
    if (!Vor_FileExists(copyName))
        return false;
    // Tested before the question, so the user is not offered a copy that cannot be opened.
    if (!readable(copyName)) {
        AfxMessageBox("自动恢复副本无法读取，已打开原文件。恢复副本仍保留，未覆盖原文件。", MB_OK | MB_ICONWARNING);
        return false;
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString copyTime = QFileInfo(q(copyName)).lastModified().toString(fmt);
    const QString fileTime = QFileInfo(q(path)).lastModified().toString(fmt);
    // All three texts are put in by one arg() call, so a file name that itself contains "%2" is
    // not substituted again.
    const QString text = QStringLiteral("发现“%1”的自动恢复副本（保存于 %2），原文件保存于 %3。\n"
                                        "是否打开恢复副本？选“否”打开原文件，恢复副本保留到下次保存。")
                             .arg(QFileInfo(q(path)).fileName(), copyTime, fileTime);
    if (AfxMessageBox(Vor_FromQString(text), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    take(copyName);
    return true;
}

// The path up to and including its last '.', when that '.' comes after the first character.
bool companionStem(const CString& path, CString& stem)
{
    // "/t/a.b" gives the stem "/t/a.", so the extensions added to it carry no dot of their own.
    const int dot = path.ReverseFind('.');
    if (dot < 1)
        return false;
    stem = path.Left(dot + 1);
    return true;
}

void loadTemplate(CVor_TableBase* table, const CString& path)
{
    // An exception ends here so that one unreadable file of a template set does not stop the
    // others from loading.
    try {
        table->loadTemplateFromFile(path);
    } catch (...) {
    }
}

struct Code
{
    UINT command;
    int value;
};

// The grades of the two grade bars.
constexpr Code kGrades[] = {
    {32829, 1},  {32830, 2},  {32831, 3},  {32828, 4},  {32832, 32}, {32853, 53}, {33035, 55},
    {33036, 56}, {32995, 11}, {32992, 23}, {32993, 33}, {32994, 42}, {33027, 54}, {32996, 21},
    {32997, 31}, {32999, 41}, {32991, 12}, {32990, 14}, {32989, 10}, {33007, 51}, {33006, 13},
    {33005, 15}, {33004, 16}, {33003, 17}, {33002, 18}, {33000, 19}, {33001, 20},
};
// Diameters in mm.
constexpr Code kDiameters[] = {
    {32848, 6},  {32849, 8},  {32847, 10}, {32833, 12}, {32834, 14}, {32835, 16},
    {32836, 18}, {32837, 20}, {32838, 22}, {32839, 25}, {32840, 28}, {32841, 30},
    {32842, 32}, {32843, 36}, {32844, 38}, {32845, 40}, {32846, 50},
};
// End connection styles.
constexpr Code kConnections[] = {
    {32936, 0}, {32928, 1}, {32929, 2}, {32930, 3}, {32932, 4}, {32931, 5}, {32933, 6}, {32935, 7}, {32934, 8},
};

// Success is reported apart from the value because 0 is a real entry: command 32936 stands for
// connection style 0. value is left as it was when the command is not in the table.
template <size_t N>
bool lookUp(const Code (&table)[N], UINT command, int& value)
{
    for (const Code& c : table)
        if (c.command == command) {
            value = c.value;
            return true;
        }
    return false;
}
}

bool Vor_GradeOfCommand(UINT id, int& grade)
{
    return lookUp(kGrades, id, grade);
}

bool Vor_ConnectionOfCommand(UINT id, int& style)
{
    return lookUp(kConnections, id, style);
}

// The ids do not rise with the size, so the diameter cannot be computed from them: 32848 is 6 mm
// and 32833 is 12 mm.
bool Vor_DiameterOfCommand(UINT id, float& diameter)
{
    int mm = 0;
    if (!lookUp(kDiameters, id, mm))
        return false;
    diameter = float(mm);
    return true;
}

// ---- CVor_TableDocument ----

CVor_TableDocument::CVor_TableDocument(const Kind& kind) : m_kind(kind)
{
    registerDocumentCommands();
}

CVor_TableDocument::~CVor_TableDocument() = default;

void CVor_TableDocument::registerDocumentCommands()
{
    // The range takes in grades, diameters and the commands 32850 to 32852 together;
    // OnLineAttribute sorts them out by id.
    ON_COMMAND_RANGE(32828, 32853, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND_RANGE(33035, 33036, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND(32821, [this] { OnSaveTemplate(); });
    ON_COMMAND(32822, [this] { OnLoadTemplate(); });
    ON_COMMAND(32823, [this] { OnDefaultTemplate(); });
    ON_COMMAND(32913, [this] { OnCancelDefaultTemplate(); });
}

// Cuts the views loose from this document. A table view holds the table as well as the document,
// so both pointers must be cleared or it could still draw from a table that is gone.
void CVor_TableDocument::detachViews()
{
    const std::vector<CView*> views = GetViews();
    for (CView* v : views) {
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            tv->setTable(nullptr);
        v->SetDocument(nullptr);
    }
}

BOOL CVor_TableDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Save is handled ahead of the base class. With pHandlerInfo set the caller asks only who
    // would handle the command, so nothing is saved. TRUE is returned even when Vor_CommandMayRun
    // says no, which ends the routing here.
    if (nID == ID_FILE_SAVE && nCode == CN_COMMAND) {
        if (pHandlerInfo)
            pHandlerInfo->pTarget = this;
        else if (Vor_CommandMayRun(this, nID))
            OnFileSave();
        return TRUE;
    }
    return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVor_TableDocument::Serialize(CArchive& ar)
{
    // The table signals a bad file by throwing an int, while archive code expects a
    // CArchiveException.
    try {
        listTable()->Serialize(ar);
    } catch (int) {
        throw CArchiveException(CArchiveException::badSchema, m_strPathName);
    }
}

BOOL CVor_TableDocument::IsModified()
{
    // The table's own state decides; the base class flag is not consulted.
    CVor_TableBase* table = listTable();
    return table && table->isModified() ? TRUE : FALSE;
}

void CVor_TableDocument::SetModifiedFlag(BOOL bModified)
{
    if (CVor_TableBase* table = listTable()) {
        if (!bModified)
            table->setModified(0);
        else if (!table->isModified())
            table->markStoredChange();
    }
    CDocument::SetModifiedFlag(bModified);
}

bool CVor_TableDocument::readFile(const CString& path)
{
    return Vor_ReadTableOrFail(*listTable(), path, m_kind.versionText);
}

BOOL CVor_TableDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    if (!readFile(path))
        return FALSE;
    // The original is first established as open and unmodified. The recovery offer comes after
    // that, because taking the copy marks the document as modified again.
    fileOpened(path);
    SetModifiedFlag(FALSE);
    offerRecovery(
        path, [this](const CString& name) { return tableFileReadable(*listTable(), name); },
        [this](const CString& name) {
            if (!readFile(name))
                return;
            // Set on the table first, so SetModifiedFlag finds it modified and does not call
            // markStoredChange.
            listTable()->setModified(1);
            SetModifiedFlag(TRUE);
            autoSaveState.path = name;
        });
    UpdateAllViews();
    return TRUE;
}

BOOL CVor_TableDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    // The refusal comes before anything is written or any flag is read.
    if (!beforeWrite(path))
        return FALSE;
    CVor_TableBase* table = listTable();
    // The flags a timed save puts back.
    const int modified = table->isModified();
    const int sort = table->isCanSortSteel();
    const int youhua = table->isCanYouhuaSteel();
    // Read before SaveFile, which may change the table's flags.
    const BOOL docModified = IsModified();
    int ok = 0;
    try {
        ok = table->SaveFile(path);
    } catch (...) {
        ok = 0;
    }
    // Leaves before the clean-up below, so an earlier recovery copy survives a failed save.
    if (!ok) {
        AfxMessageBox("文件保存失败，原文件和未保存的修改已保留。", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // A timed save writes a copy, so the document must still count as unsaved: the flags go back
    // to their former values and no copy is removed.
    if (autoSaveState.saving) {
        table->setModified(modified);
        table->setSortSteel(sort);
        table->setYouhuaSteel(youhua);
        SetModifiedFlag(docModified);
        return TRUE;
    }
    SetModifiedFlag(FALSE);
    // The copies of the former path are of no use now.
    if (!autoSaveState.path.IsEmpty() && autoSaveState.path.CompareNoCase(path) != 0)
        removeFile(autoSaveState.path);
    // m_strPathName is still the former name here. Saving "/a/x" as "/b/y" removes "/a/x$$$"; the
    // comparison spares the file just written.
    if (!m_strPathName.IsEmpty() && Vor_RecoveryName(m_strPathName).CompareNoCase(path) != 0)
        removeFile(Vor_RecoveryName(m_strPathName));
    autoSaveState.path.Empty();
    afterSave(path);
    return TRUE;
}

void CVor_TableDocument::OnCloseDocument()
{
    // Only the copy noted in autoSaveState goes. One that the user turned down on opening is not
    // noted there and stays on disk.
    if (!autoSaveState.path.IsEmpty() && autoSaveState.path.CompareNoCase(m_strPathName) != 0)
        removeFile(autoSaveState.path);
    autoSaveState.path.Empty();
    CDocument::OnCloseDocument();
}

CString CVor_TableDocument::proposedFileName() const
{
    return m_strTitle;
}

void CVor_TableDocument::OnFileSave()
{
    // A document with a name is saved in place through DoSave; one without a name asks for it
    // first.
    if (!m_strPathName.IsEmpty()) {
        beforeSaveInPlace();
        DoSave(m_strPathName);
        return;
    }
    CString folder;
    if (CMykorvoApp* app = CMykorvoApp::instance())
        folder = app->currentProjectPath;
    // An empty folder gets no slash, which would turn the proposal into a path at the root.
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += "/";
    const CString path = Vor_SaveFileDialog(m_kind.fileFilter, m_kind.ext, folder + proposedFileName(),
                                            m_strTitle + m_kind.saveTitleTail);
    if (path.IsEmpty() || !OnSaveDocument(path))
        return;
    // The name changes only after a successful save. Cancelling or failing leaves the document as
    // it was, and OnSaveDocument could still see the former name.
    SetPathName(path, TRUE);
    if (CMykorvoApp* app = CMykorvoApp::instance())
        if (app->mainFrame())
            app->mainFrame()->OnFileSaved();
}

// Chooses among three targets: the document's own file when autoSaveType is 0, its recovery copy
// for other settings, or a file in the auto-save folder when the document has no name.
void CVor_TableDocument::autoSave()
{
    if (!IsModified())
        return;
    CString target;
    if (!m_strPathName.IsEmpty()) {
        if (Vor_ProfileInt("settings", "autoSaveType", 0) == 0) {
            OnFileSave();
            return;
        }
        target = Vor_RecoveryName(m_strPathName);
    } else {
        // The name is made once and reused, so each later timed save overwrites the same file
        // instead of adding another.
        if (autoSaveState.path.IsEmpty())
            autoSaveState.path = makeUnnamedAutoSaveName(m_kind.autoSaveExt);
        target = autoSaveState.path;
    }
    // Set only around this call; it makes OnSaveDocument treat the write as a copy.
    autoSaveState.saving = 1;
    OnSaveDocument(target);
    autoSaveState.saving = 0;
    SetModifiedFlag(TRUE);
    autoSaveState.path = target;
}

void CVor_TableDocument::tableEdited()
{
    if (listTable()->isModified())
        SetModifiedFlag(TRUE);
    UpdateAllViews();
}

// The lookups also act as tests: the first table that knows the id decides which attribute is set.
// An unknown id leaves before tableEdited(), so nothing is marked or redrawn.
void CVor_TableDocument::OnLineAttribute(UINT id)
{
    const CVor_LineSelection sel(*listTable());
    int grade = 0;
    float diameter = 0;
    if (Vor_GradeOfCommand(id, grade))
        sel.setSelLineGrade(grade);
    else if (Vor_DiameterOfCommand(id, diameter))
        sel.setSelLineDN(diameter);
    else if (id == 32850 || id == 32851)
        sel.setSelLineSteelType(id == 32851 ? 1 : 0);
    else if (id == 32852)
        sel.setSelLineMultVar(m_kind.scaledBarToggles ? !sel.isSameMultVarOfSelLine() : 1);
    else
        return;
    tableEdited();
}

CString CVor_TableDocument::defaultTemplate() const
{
    return Vor_ProfileString(kTemplateSection, m_kind.templateEntry);
}

void CVor_TableDocument::setDefaultTemplate(const CString& path)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(kTemplateSection, m_kind.templateEntry, path);
}

// True means that a default is set, not that it was read: loadTemplate swallows failures.
bool CVor_TableDocument::applyDefaultTemplate()
{
    const CString path = defaultTemplate();
    if (path.IsEmpty())
        return false;
    loadTemplateSet(path);
    return true;
}

// A set is the main file plus one file per companion table under the same stem: "/t/a.x" with a
// companion extension "y" also writes "/t/a.y". A path without a usable '.' writes the main file
// alone.
void CVor_TableDocument::saveTemplateSet(const CString& path)
{
    listTable()->saveTemplateFile(path);
    CString stem;
    if (!companionStem(path, stem))
        return;
    for (const Companion& c : templateCompanions())
        c.table->saveTemplateFile(stem + c.ext);
}

void CVor_TableDocument::loadTemplateSet(const CString& path)
{
    loadTemplate(listTable(), path);
    CString stem;
    if (!companionStem(path, stem))
        return;
    for (const Companion& c : templateCompanions())
        loadTemplate(c.table, stem + c.ext);
}

void CVor_TableDocument::OnSaveTemplate()
{
    const CString path = Vor_SaveFileDialog(m_kind.templateSaveFilter, m_kind.templateExt, m_kind.templateFolder());
    if (path.IsEmpty())
        return;
    saveTemplateSet(path);
    if (m_kind.offerDefaultOnSave && AfxMessageBox("是否设为默认模板？", MB_YESNO | m_kind.questionIcon) == IDYES)
        setDefaultTemplate(path);
}

void CVor_TableDocument::OnLoadTemplate()
{
    const CString path = Vor_OpenFileDialog(m_kind.templateOpenFilter, m_kind.templateExt, m_kind.templateFolder());
    if (path.IsEmpty())
        return;
    loadTemplateSet(path);
    // Loading a template alters the table, so it is marked here; contentChanged() then finds it
    // modified and does not call markStoredChange.
    listTable()->setModified(1);
    contentChanged();
}

void CVor_TableDocument::OnDefaultTemplate()
{
    const CString path = Vor_OpenFileDialog(m_kind.templateDefaultFilter, m_kind.templateExt, m_kind.templateFolder(),
                                            "设置默认模板");
    if (!path.IsEmpty())
        setDefaultTemplate(path);
}

void CVor_TableDocument::OnCancelDefaultTemplate()
{
    const CString current = defaultTemplate();
    if (current.IsEmpty())
        return;
    CString question;
    question.Format("确定要取消“%s”作为新建%s的默认模板", current.GetString(), m_kind.listName);
    // An empty path stands for no default, the state that defaultTemplate() and
    // applyDefaultTemplate() test for.
    if (AfxMessageBox(question, MB_YESNO | m_kind.questionIcon) == IDYES)
        setDefaultTemplate("");
}

void CVor_TableDocument::contentChanged()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}

void CVor_TableDocument::UpdateAllViews()
{
    for (CView* v : GetViews())
        if (v)
            v->Invalidate();
}

// Records what a derived sheet depends on: the list and its change count, the caller's stamp, the
// settings revision and the raw material file. A key taken later differs once one of the recorded
// values has changed.
CVor_DerivedSheetKey CVor_DerivedSheetKey::current(const CVor_TableBase* list, unsigned long long stamp)
{
    CVor_DerivedSheetKey k;
    k.built = true;
    k.list = list;
    k.stamp = stamp;
    k.listChanges = list ? list->staleCount() : 0;
    k.settings = Setrix_Revision();
    const QFileInfo raw(Vor_ToQString(Setrix_YuanCaiFile()));
    // Without the file, time and size keep their initial values. Size is recorded beside the time
    // to catch a rewrite that leaves the time unchanged but not the length.
    if (raw.exists()) {
        k.rawTime = raw.lastModified().toMSecsSinceEpoch();
        k.rawSize = raw.size();
    }
    return k;
}
