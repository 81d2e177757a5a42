/*
 * Reads, saves, auto-saves and recovers the bar list and builds the other tables from it. Opening
 * and recovery read into a separate table, which replaceSetupTable swaps in only after a
 * successful read. Each derived sheet remembers a key of what it was built from;
 * SetModifiedFlag(TRUE) and a table swap raise m_sheetStamp, which makes those keys differ, and
 * refreshSheet then builds again. Long builds run on the progress dialog's worker, and their
 * results are kept only when the job finishes. The document owns its tables and deletes them after
 * detaching its views.
 */
#include "setupdoc.h"

#include "cmdobserver.h"

#include "afxarchive.h"
#include "bridgehost.h"
#include "afxframe.h"
#include "afxwin.h"
#include "codec.h"
#include "docframes.h"
#include "contents.h"
#include "folders.h"
#include "inputdlgs.h"
#include "jinhuotable.h"
#include "process/liaopaitable.h"
#include "mainframe.h"
#include "optiondlgs.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "safesave.h"
#include "setupview.h"
#include "tabviews.h"
#include "setuptable.h"
#include "quantity/sltable.h"
#include "sorttabrix.h"
#include "youhuatable.h"

#include "SetrixSettings.h"
#include "SteelYuanCai.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

IMPLEMENT_DYNAMIC(CVEXASetUpDoc, CDocument)

namespace {
// Not owned; while it is null the dialogs use the main window.
QWidget* g_progressParent = nullptr;
// When set, editTiHuoHeader calls this in place of its dialog.
CVEXASetUpDoc::HeaderEditor g_headerEditor;

QString q(const CString& s)
{
    return Vor_ToQString(s);
}

int profileInt(const char* section, const char* entry, int def)
{
    return Vor_ProfileInt(section, entry, def);
}

CString profileString(const char* section, const char* entry)
{
    return Vor_ProfileString(section, entry);
}

// Compares the text only, ignoring case; two different spellings of one location count as
// different paths.
bool samePath(const CString& a, const CString& b)
{
    return a.CompareNoCase(b) == 0;
}

// A copy of the file through the safe save; false when it could not be read or written.
bool copyFile(const CString& from, const CString& to)
{
    QFile in(q(from));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so without this test a partly read file could
    // be kept as a full copy.
    if (in.error() != QFileDevice::NoError)
        return false;
    return Vor_SafeSave(to, [&bytes](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); });
}

QWidget* progressParent()
{
    if (g_progressParent)
        return g_progressParent;
    return AfxGetMainWnd();
}

// The modified flags of the bar list and of the document, put back after a save that must not
// clear them.
struct Flags
{
    int modified, sort, youhua;
    BOOL doc;
};
}

bool fileExists(const CString& path)
{
    return Vor_FileExists(path);
}

CVEXASetUpDoc::Clock CVEXASetUpDoc::setClock(Clock clock)
{
    return Vor_SetAutoSaveClock(std::move(clock));
}

void CVEXASetUpDoc::setProgressParent(QWidget* parent)
{
    g_progressParent = parent;
}

CVEXASetUpDoc::HeaderEditor CVEXASetUpDoc::setHeaderEditor(HeaderEditor editor)
{
    HeaderEditor old = std::move(g_headerEditor);
    g_headerEditor = std::move(editor);
    return old;
}

CString CVEXASetUpDoc::recoveryName(const CString& path)
{
    return Vor_RecoveryName(path);
}

// Replaces the last extension: "/a/job.v2.pld" gives "/a/job.v2.bak".
CString CVEXASetUpDoc::backupName(const CString& path)
{
    // Only a '.' inside the file name counts: "/a.b/file" gives "/a.b/file.bak".
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    // A dot that starts the file name is no extension: for "/a/.pld" the slash is at 2 and the dot
    // at 3, so the result is "/a/.pld.bak". Without a slash, ReverseFind gives -1 and the same
    // test still holds.
    if (dot > slash + 1)
        return path.Left(dot) + ".bak";
    return path + ".bak";
}

// Keeps the whole name, so "a.pld" gives "a.pld.before-graphics.bak" and cannot collide with the
// "a.bak" of backupName, which is overwritten by later saves.
CString CVEXASetUpDoc::graphicsBackupName(const CString& path)
{
    return path + ".before-graphics.bak";
}

CVEXASetUpDoc::CVEXASetUpDoc()
{
    setupTable = new CVor_SetupTable;
    const CString tpl = profileString(kTemplateSection, kTemplateBarList);
    if (!tpl.IsEmpty()) {
        // A template that cannot be loaded must not stop the document from being created; the
        // cover is set up in either case.
        try {
            setupTable->loadTemplateFromFile(tpl);
        } catch (...) {
        }
        setupTable->initTableCover();
    }
    jointTable = new CVor_SLSumaryJTtable;
    summaryTable = new CVor_SLSumaryTable;
    summaryTable->setTitle("钢筋配料汇总表");
    if (summaryTable->m_captions.GetSize() > 0)
        summaryTable->m_captions[0] = "构件编号";
    duanLiaoTable = new CVor_YouhuaDuanLiaoTable;
    sortTable = new CVor_SortTabrix;
    jinHuoTable = new CVor_SteelJinHuoSumaryTable;
    liaoPaiTable = new CVor_LiaoPaiTable;
    contentsTable = new CVor_TableContents;
    loadCompanionTemplates(tpl);
    // Recorded after the template is loaded, so the first undo step already contains it.
    setupTable->AddUndo();
    autoSavePath.Empty();
    registerLineCommands();
    registerTemplateCommands();
}

CVEXASetUpDoc::~CVEXASetUpDoc()
{
    // Views that outlive the document (their frames go later) must not reach it or its tables.
    const std::vector<CView*> views = GetViews();
    // The loop walks a copy of the view list, so it stays valid even if SetDocument changes the
    // document's own list.
    for (CView* v : views) {
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            tv->setTable(nullptr);
        v->SetDocument(nullptr);
    }
    delete setupTable;
    delete summaryTable;
    delete jointTable;
    delete sortTable;
    delete jinHuoTable;
    delete liaoPaiTable;
    delete duanLiaoTable;
    delete contentsTable;
}

BOOL CVEXASetUpDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own save comes before the framework's.
    if (nID == ID_FILE_SAVE && nCode == CN_COMMAND) {
        // With pHandlerInfo the caller only asks who handles the command, so the target is filled
        // in and nothing is saved.
        if (pHandlerInfo)
            pHandlerInfo->pTarget = this;
        else if (Vor_CommandMayRun(this, nID))
            OnFileSave();
        // Returned even when the command may not run; otherwise routing would go on to the
        // framework's own save.
        return TRUE;
    }
    if (nCode == CN_COMMAND && !pHandlerInfo && setupTable) {
        // A command is one edit of the list, however many fields it sets.
        CVor_TableBase::EditBatch batch(*setupTable);
        return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVEXASetUpDoc::Serialize(CArchive& ar)
{
    try {
        setupTable->Serialize(ar);
    } catch (int) {
        // The table reports a failed read or write by throwing an int. It is turned into the
        // archive exception that callers of Serialize expect, with the path for the message; other
        // exceptions pass through unchanged.
        throw CArchiveException(CArchiveException::badSchema, m_strPathName);
    }
}

// Takes ownership of fresh and deletes the current table, so no pointer to the old one may be kept
// across this call. Views are moved over before the delete.
void CVEXASetUpDoc::replaceSetupTable(CVor_SetupTable* fresh)
{
    // The views showing the list show the new one.
    for (CView* v : GetViews())
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            if (tv->getTable() == setupTable) {
                tv->setTable(fresh);
                fresh->setPageTo(1, 1);
            }
    // Keeps changeStamp growing although the new table counts its revisions afresh. With base 0
    // and revision 7 the stamp was 7; the base becomes 8, so even revision 0 gives a new value.
    m_stampBase += setupTable->revision() + 1;
    delete setupTable;
    setupTable = fresh;
    // The table pointer in the sheet key is not enough, because a later table may be allocated at
    // the address of a deleted one.
    ++m_sheetStamp;
}

// Until the whole file has been read, the current list stays in place, and a failed read returns
// with it untouched. A null path is treated as an empty one.
BOOL CVEXASetUpDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    auto fresh = std::make_unique<CVor_SetupTable>();
    if (!Vor_ReadTableOrFail(*fresh, path, nullptr))
        return FALSE;
    replaceSetupTable(fresh.release());
    // Remembers a file that already contains pasted graphics, so saving to the same path does not
    // show the format notice again.
    graphicsFormatPath = setupTable->hasPastedGraphics() ? path : CString();
    setupTable->markSaved();
    SetModifiedFlag(FALSE);
    // Comes after the flags are cleared, because accepting a recovery copy marks the document
    // modified again. Declining it does not make the open fail.
    offerRecovery(path);
    return TRUE;
}

// The two callbacks share one table: the check reads the copy into it, and acceptance installs
// that same table without reading again. The accepted name must therefore be the one last checked.
bool CVEXASetUpDoc::offerRecovery(const CString& path)
{
    std::unique_ptr<CVor_SetupTable> copy;
    auto readable = [&copy](const CString& name) {
        copy = std::make_unique<CVor_SetupTable>();
        try {
            return copy->OpenFile(name) != 0;
        } catch (...) {
            return false;
        }
    };
    return Vor_OfferRecovery(path, readable, [&](const CString& name) {
        replaceSetupTable(copy.release());
        // The recovered list differs from the file on disk, so it counts as unsaved, and sorting
        // and optimisation count as due again.
        setupTable->setModified(1);
        setupTable->setSortSteel(1);
        setupTable->setYouhuaSteel(1);
        SetModifiedFlag(TRUE);
        autoSavePath = name;
    });
}

// Saves the list to the path for both normal saves and auto-saves. Any failure returns FALSE
// before the flags are cleared or recovery copies are dropped, so the document still counts as
// unsaved.
BOOL CVEXASetUpDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    const bool graphics = setupTable->hasPastedGraphics() != 0;
    const CString before = graphicsBackupName(path);
    // Before pasted graphics first go into an existing file, that file is copied aside. An
    // existing copy is never replaced, so it keeps the state from before the first such save.
    // Auto-saves skip this.
    if (graphics && !autoSaving && fileExists(path) && !fileExists(before)) {
        if (!copyFile(path, before)) {
            AfxMessageBox("无法保留图形格式升级前的独立备份，保存已取消。", MB_OK | MB_ICONERROR);
            return FALSE;
        }
    }
    const Flags flags{setupTable->isModified(), setupTable->isCanSortSteel(), setupTable->isCanYouhuaSteel(),
                      IsModified()};
    int ok = 0;
    try {
        ok = setupTable->SaveFile(path);
    } catch (...) {
        ok = 0;
    }
    if (!ok) {
        AfxMessageBox("文件保存失败，原文件和未保存的修改已保留。", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // An auto-save does not count as the user's save: the flags taken before writing go back, and
    // the recovery copies stay.
    if (autoSaving) {
        setupTable->setModified(flags.modified);
        setupTable->setSortSteel(flags.sort);
        setupTable->setYouhuaSteel(flags.youhua);
        SetModifiedFlag(flags.doc);
        return TRUE;
    }
    SetModifiedFlag(FALSE);
    Vor_DropAutoSaveCopies(autoSaveState, m_strPathName, path);
    // The notice appears once per path: graphicsFormatPath is set afterwards, and further saves
    // there stay quiet.
    if (graphics && !samePath(graphicsFormatPath, path)) {
        if (fileExists(before))
            AfxMessageBox("此文件含粘贴图形，须使用支持新版图形格式的程序打开。已有原件保留为 .before-graphics.bak 独立备份。",
                          MB_OK | MB_ICONINFORMATION);
        else
            AfxMessageBox("此文件含粘贴图形，须使用支持新版图形格式的程序打开。", MB_OK | MB_ICONINFORMATION);
        graphicsFormatPath = path;
    }
    return TRUE;
}

void CVEXASetUpDoc::OnCloseDocument()
{
    // Closing without saving: the copies this document wrote are of no use any more.
    Vor_DropCopyOnClose(autoSaveState, m_strPathName);
    // Comes last because, as in MFC, the base call may delete the document; no member may be used
    // after it.
    CDocument::OnCloseDocument();
}

// Joins the three head fields with underscores and strips those at the ends: "", "B", "" gives
// "_B_" and then "B", while "A", "", "C" keeps both inner ones as "A__C". Three empty fields give
// an empty name.
CString CVEXASetUpDoc::proposedFileName() const
{
    CString parts[3];
    const CVor_Variable* fields[3] = {&setupTable->m_varHead1, &setupTable->m_varHead2, &setupTable->m_varHead3};
    for (int i = 0; i < 3; ++i) {
        parts[i] = fields[i]->m_formula;
        parts[i].TrimLeft();
    }
    CString name = parts[0] + "_" + parts[1] + "_" + parts[2];
    name.Trim('_');
    if (name.GetLength() > 259)
        name = name.Left(259);
    return name;
}

void CVEXASetUpDoc::OnFileSave()
{
    if (!m_strPathName.IsEmpty()) {
        // The backup must be taken before DoSave, while the file still holds the previous state.
        // An unmodified list makes none, so saving twice does not replace the older backup with a
        // copy of the current file.
        if (profileInt("settings", "autoBak", 1) != 0 && setupTable->isModified() && fileExists(m_strPathName))
            copyFile(m_strPathName, backupName(m_strPathName));
        DoSave(m_strPathName);
        return;
    }
    Vor_SaveUnnamedDocument(*this, "钢筋配料单(*.pld)|*.pld||", "pld", proposedFileName(), m_strTitle,
                            [this](const CString& path) { return OnSaveDocument(path) != FALSE; });
}

void CVEXASetUpDoc::autoSave()
{
    Vor_AutoSaveDocument(*this, autoSaveState, ".$pld", [this] { OnFileSave(); });
}

// Sorts at once on the calling thread, with no progress dialog; regenerateSortList is the variant
// that can be cancelled.
void CVEXASetUpDoc::doSortSteel()
{
    setupTable->SortSteel(sortTable, 0);
}

void CVEXASetUpDoc::doSummarySTeel()
{
    buildSheet(SheetSummary);
}

void CVEXASetUpDoc::doSummaryJT()
{
    buildSheet(SheetJoint);
}

void CVEXASetUpDoc::doJinHuo()
{
    buildSheet(SheetJinHuo);
}

void CVEXASetUpDoc::doLiaoPaiTable()
{
    buildSheet(SheetTags);
}

void CVEXASetUpDoc::doTableContens()
{
    buildSheet(SheetContents);
}

CVEXASetUpDoc::SheetKey CVEXASetUpDoc::currentSheetKey() const
{
    SheetKey k;
    // A blank key has built unset, so it can never equal a current one; blanking a key is how a
    // sheet is marked out of date.
    k.built = true;
    k.list = setupTable;
    k.stamp = m_sheetStamp;
    k.listChanges = setupTable ? setupTable->staleCount() : 0;
    k.settings = Setrix_Revision();
    const QFileInfo raw(Vor_ToQString(Setrix_YuanCaiFile()));
    // A missing raw-material file leaves the time and size at their defaults, so its appearing or
    // disappearing changes the key as well.
    if (raw.exists()) {
        k.rawTime = raw.lastModified().toMSecsSinceEpoch();
        k.rawSize = raw.size();
    }
    return k;
}

void CVEXASetUpDoc::buildSheet(DerivedSheet which)
{
    // The key is taken first: a change made while building leaves the sheet out of date.
    const SheetKey key = currentSheetKey();
    // Blank while the build runs, so a build that throws leaves the sheet out of date.
    m_sheetKeys[which] = SheetKey();
    ++m_sheetBuilds;
    switch (which) {
    case SheetSummary: setupTable->SummarySTeel(summaryTable, 0); break;
    case SheetJoint: setupTable->SummaryJT(jointTable); break;
    case SheetJinHuo: setupTable->JinHuo(jinHuoTable); break;
    case SheetTags: setupTable->toLiaoPaiTable(liaoPaiTable); break;
    case SheetContents: setupTable->TableContens(contentsTable); break;
    default: return;
    }
    m_sheetKeys[which] = key;
}

// Empties the sheet and blanks its key together; with the key left in place, refreshSheet would
// take the empty sheet for a current one.
void CVEXASetUpDoc::clearSheet(DerivedSheet which)
{
    m_sheetKeys[which] = SheetKey();
    switch (which) {
    case SheetSummary: summaryTable->clearnAllLineOnly(); break;
    case SheetJoint: jointTable->clearnAllLineOnly(); break;
    case SheetJinHuo: jinHuoTable->clearnAllLineOnly(); break;
    case SheetTags: liaoPaiTable->clearTags(); break;
    case SheetContents: contentsTable->clearnAllLineOnly(); break;
    default: break;
    }
}

// Returned by reference so that a caller can assign the hook; refreshSheet copies it when it
// starts a job.
std::function<void()>& CVEXASetUpDoc::sheetJobStarts()
{
    static std::function<void()> hook;
    return hook;
}

// Leaves the table contents alone; each sheet is built again at its next refreshSheet.
void CVEXASetUpDoc::forgetSheets()
{
    for (SheetKey& k : m_sheetKeys)
        k = SheetKey();
}

// Returns true at once when the sheet's key still matches, without a dialog. Otherwise it builds
// on the worker, and false means an invalid request, a failure or a cancel.
bool CVEXASetUpDoc::refreshSheet(DerivedSheet which)
{
    if (which < 0 || which >= SheetCount || !setupTable)
        return false;
    if (m_sheetKeys[which] == currentSheetKey())
        return true;
    // What a build writes into the bar list besides the sheet: put back when it does not finish.
    CVor_SteelYuanCaiDataLib prices = setupTable->getPriceLib();
    const int scope = setupTable->m_huizong.m_scope;
    CString purchaseHead[8];
    for (int i = 0; i < 8; ++i)
        purchaseHead[i] = setupTable->m_jinhuoHead[i];
    CVEXAJinChengDlg dlg(progressParent());
    const BOOL done = dlg.runQuietly(
        [this, which, starts = sheetJobStarts()](void*) -> long {
            if (starts)
                starts();
            buildSheet(which);
            return 0;
        },
        static_cast<CDocument*>(this));
    m_jobCancelled = dlg.wasCancelled();
    if (done)
        return true;
    // Failure and cancel are undone alike, so a build that stopped halfway leaves no changed
    // prices, scope or purchase heads in the bar list.
    setupTable->getPriceLib() = prices;
    setupTable->m_huizong.m_scope = scope;
    for (int i = 0; i < 8; ++i)
        setupTable->m_jinhuoHead[i] = purchaseHead[i];
    clearSheet(which);
    return false;
}

// Works in three stages: the job is set up from the list here, run() does the calculation on the
// worker, and finish() writes the result back on this thread. Giving up the choice of grade and
// diameter returns false without a message.
bool CVEXASetUpDoc::doDuanLiaoTable()
{
    m_jobCancelled = false;
    if (setupTable && duanLiaoTable) {
        int grade = 0;
        float dn = 0;
        if (!CVor_SetupTable::selectDuanLiaoSpec(grade, dn))
            return false;
        CVor_DuanLiaoJob job(*setupTable, grade, dn);
        CVEXAJinChengDlg dlg(progressParent());
        const BOOL done = dlg.runQuietly(
            [&job](void*) -> long {
                job.run();
                return 0;
            },
            static_cast<CDocument*>(this));
        m_jobCancelled = dlg.wasCancelled();
        if (done) {
            job.finish(*setupTable, duanLiaoTable);
            // Cleared only after the cutting table has been filled, so a failed or cancelled job
            // leaves the optimisation still due.
            setupTable->setYouhuaSteel(0);
            return true;
        }
        // A cancel is the user's own choice and stays silent; a failure goes on to the message
        // below.
        if (m_jobCancelled)
            return false;
    }
    AfxMessageBox("转换失败，请重试。", MB_OK | MB_ICONERROR);
    return false;
}

// The job does not get sortTable until finish(), so a failed or cancelled run writes nothing into
// it.
bool CVEXASetUpDoc::regenerateSortList()
{
    m_jobCancelled = false;
    CVor_SortJob job(*setupTable);
    CVEXAJinChengDlg dlg(progressParent());
    const BOOL done = dlg.runQuietly(
        [&job](void*) -> long {
            job.run();
            return 0;
        },
        static_cast<CDocument*>(this));
    m_jobCancelled = dlg.wasCancelled();
    if (!done)
        return false;
    job.finish(*setupTable, sortTable);
    return true;
}

// Edits a copy of the eight head texts and writes them back only on acceptance; the purchase sheet
// is then built anew, since it uses them.
void CVEXASetUpDoc::editTiHuoHeader()
{
    CString texts[8];
    for (int i = 0; i < 8; ++i)
        texts[i] = setupTable->m_jinhuoHead[i];
    bool ok = false;
    if (g_headerEditor) {
        ok = g_headerEditor(texts);
    } else {
        CVEXATiHuoTableSetDlg dlg(progressParent());
        for (int i = 0; i < 8; ++i)
            dlg.m_values[i] = texts[i];
        ok = dlg.DoModal() == IDOK;
        for (int i = 0; ok && i < 8; ++i)
            texts[i] = dlg.m_values[i];
    }
    if (ok) {
        for (int i = 0; i < 8; ++i)
            setupTable->m_jinhuoHead[i] = texts[i];
        doJinHuo();
        SetModifiedFlag(TRUE);
    }
    UpdateAllViews();
}

namespace {
// Presents the document through the bridge interface. It holds no list data: the table is looked
// up at every call, because opening or recovering a file replaces it.
class SetUpBridgeDocument : public BridgeDocument
{
public:
    explicit SetUpBridgeDocument(CVEXASetUpDoc& doc) : m_doc(doc) {}
    CVor_SetupTable* table() override { return m_doc.setupTable; }
    CString bridgeId() const override { return m_id; }
    void setBridgeId(const CString& id) override { m_id = id; }
    CString title() const override { return m_doc.GetTitle(); }
    CString pathName() const override { return m_doc.GetPathName(); }
    // FALSE keeps the path out of the recent-files list.
    void setPathName(const CString& path) override { m_doc.SetPathName(path, FALSE); }
    bool isModified() const override { return m_doc.IsModified(); }
    void setModified(bool on) override { m_doc.SetModifiedFlag(on ? TRUE : FALSE); }
    void updateAllViews() override { m_doc.UpdateAllViews(); }
    void close() override { m_doc.OnCloseDocument(); }
    unsigned long long changeStamp() const override { return m_doc.changeStamp(); }

private:
    CVEXASetUpDoc& m_doc;
    CString m_id;
};
}

// Created at the first call and reused afterwards, so the bridge id stays with the document. The
// document owns it, and the pointer is invalid once the document is gone.
BridgeDocument* CVEXASetUpDoc::bridgeDocument()
{
    if (!m_bridge)
        m_bridge = std::make_unique<SetUpBridgeDocument>(*this);
    return m_bridge.get();
}

// The list's own flag decides, not the one in CDocument; without a list the answer is FALSE.
BOOL CVEXASetUpDoc::IsModified()
{
    return setupTable && setupTable->isModified() ? TRUE : FALSE;
}

void CVEXASetUpDoc::SetModifiedFlag(BOOL bModified)
{
    Vor_MarkTableModified(setupTable, bModified);
    // Marking (not clearing: a save) makes the derived sheets out of date.
    if (bModified)
        ++m_sheetStamp;
    CDocument::SetModifiedFlag(bModified);
}

unsigned long long CVEXASetUpDoc::changeStamp() const
{
    return m_stampBase + (setupTable ? setupTable->revision() : 0);
}

void CVEXASetUpDoc::UpdateAllViews()
{
    for (CView* v : GetViews())
        if (v)
            v->Invalidate();
}

namespace {
// The bar list's page view in a frame of its own: it goes with its window.
class CVEXASetUpPageView : public CVEXAPaintedView<CVor_SetupView2>
{
protected:
    // The view deletes itself when its window is destroyed, so it must be created with new and
    // nobody else may delete it afterwards.
    void PostNcDestroy() override { delete this; }
};
}

void Vor_ShowSetUpDoc(CDocument* doc, CMDIChildWnd* frame)
{
    auto* setup = dynamic_cast<CVEXASetUpDoc*>(doc);
    auto* view = new CVEXASetUpPageView;
    CWnd* parent = CWnd::FromHandle(frame);
    if (auto* docFrame = dynamic_cast<CVEXADocFrame*>(frame))
        parent = docFrame->wnd();
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent, 1)) {
        delete view;
        return;
    }
    // The layout fits the view to the frame, so the rectangle given to Create is only a starting
    // size.
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view->widget());
    // A document of another type still gets the view, but with no table in it.
    if (setup) {
        setup->getSetupTable()->setPageTo(1, 1);
        view->setTable(setup->getSetupTable());
    }
    view->SetDocument(doc);
    frame->SetActiveView(view);
}
