/*
 * Implements the bar list document: it owns the bar list and its derived tables, and adds backups
 * to the base class's load and save steps. Five derived sheets are built through buildSheet, which
 * stores a key of the list's state; refreshSheet rebuilds a sheet when its key no longer matches.
 * Long work goes through runJob on the progress dialog's worker. The cutting plan and the sorted
 * list are computed in job objects and installed only after the job finished. Replacing the bar
 * list or marking the document modified moves the stamp that makes the sheets stale.
 */
#include "setupdoc.h"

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

#include <memory>

IMPLEMENT_DYNAMIC(CVEXASetUpDoc, CVor_TableDocument)

namespace {
// While null, the progress and header dialogs take the main window as parent.
QWidget* g_progressParent = nullptr;
CVEXASetUpDoc::HeaderEditor g_headerEditor;

QString q(const CString& s)
{
    return Vor_ToQString(s);
}

// Case is ignored, so two spellings of a path that differ only in case count as the same file.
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
    // readAll returns whatever it got before an error, so without this check a truncated copy
    // could be stored as a good one.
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

// The values are positional, so their order has to follow the fields of Kind. The constructor
// passes this one record to the base class for every bar list document.
const CVor_TableDocument::Kind kKind = {
    "钢筋配料单(*.pld)|*.pld||", "pld", ".$pld", nullptr, "",
    "vtm", "配料单表格模板(*.vtm)|*.vtm||", "表格模板(*.vtm)|*.vtm||", "表格模板(*.vtm)|*.vtm||", kTemplateBarList,
    "配料单", getSetupTemplateFolder, true, MB_ICONQUESTION, true,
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

CString CVEXASetUpDoc::backupName(const CString& path)
{
    // Only a '.' inside the file name counts: "/a.b/file" gives "/a.b/file.bak".
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    // The dot must come after the first character of the name. "x.pld" has slash -1 and dot 1 and
    // gives "x.bak"; "/a/.pld" has slash 2 and dot 3, fails the test and gives "/a/.pld.bak".
    if (dot > slash + 1)
        return path.Left(dot) + ".bak";
    return path + ".bak";
}

// The full name is kept, so "a.pld" gives "a.pld.before-graphics.bak", which cannot collide with
// the ordinary backup "a.bak".
CString CVEXASetUpDoc::graphicsBackupName(const CString& path)
{
    return path + ".before-graphics.bak";
}

CVEXASetUpDoc::CVEXASetUpDoc() : CVor_TableDocument(kKind)
{
    setupTable = new CVor_SetupTable;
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
    // The tables are created before this call because listTable and templateCompanions hand out
    // their pointers. The cover is set up only when a default template was applied.
    if (applyDefaultTemplate())
        setupTable->initTableCover();
    // Comes after template and cover, so the first undo entry already includes them.
    setupTable->AddUndo();
    registerLineCommands();
}

CVEXASetUpDoc::~CVEXASetUpDoc()
{
    // The views hold plain pointers to the tables, so they are detached before any table is
    // deleted.
    detachViews();
    delete setupTable;
    delete summaryTable;
    delete jointTable;
    delete sortTable;
    delete jinHuoTable;
    delete liaoPaiTable;
    delete duanLiaoTable;
    delete contentsTable;
}

CVor_TableBase* CVEXASetUpDoc::listTable() const
{
    return setupTable;
}

std::vector<CVor_TableDocument::Companion> CVEXASetUpDoc::templateCompanions() const
{
    // Each entry pairs a derived table with its template extension. The tags, cutting plan and
    // contents tables have no companion template.
    return {{sortTable, "vtm2"}, {summaryTable, "vtm3"}, {jointTable, "vtm4"}, {jinHuoTable, "vtm5"}};
}

BOOL CVEXASetUpDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The batch lives until the base class has dispatched the command, which groups all of the
    // handler's changes. Saving is left out, as are calls with another code and calls with
    // pHandlerInfo, which in MFC only ask who would handle the command.
    if (nID != ID_FILE_SAVE && nCode == CN_COMMAND && !pHandlerInfo && setupTable) {
        CVor_TableBase::EditBatch batch(*setupTable);
        return CVor_TableDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return CVor_TableDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Takes ownership of fresh. The views must be switched over before the old table is deleted, since
// they keep its pointer.
void CVEXASetUpDoc::replaceSetupTable(CVor_SetupTable* fresh)
{
    // The views showing the list show the new one.
    for (CView* v : GetViews())
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            if (tv->getTable() == setupTable) {
                tv->setTable(fresh);
                fresh->setPageTo(1, 1);
            }
    // Keeps changeStamp from falling back when the new list starts with a low revision. With base
    // 0 and an old revision of 7 the stamp was 7; the base becomes 8, so a new list at revision 0
    // gives 8.
    m_stampBase += setupTable->revision() + 1;
    delete setupTable;
    setupTable = fresh;
    // Sheets built from the old list no longer match the current key and are built again when next
    // refreshed.
    ++m_sheetStamp;
}

bool CVEXASetUpDoc::readFile(const CString& path)
{
    // Reading into a separate table means that a failed read only discards this one, and the
    // document keeps the list it had.
    auto fresh = std::make_unique<CVor_SetupTable>();
    if (!Vor_ReadTableOrFail(*fresh, path, nullptr))
        return false;
    replaceSetupTable(fresh.release());
    return true;
}

void CVEXASetUpDoc::fileOpened(const CString& path)
{
    // Remembers that this file already holds graphics, so saving it again under the same path
    // shows no format notice.
    graphicsFormatPath = setupTable->hasPastedGraphics() ? path : CString();
}

// Returning false cancels the save. An existing copy is not overwritten, so later saves leave the
// earliest one in place, and auto-saves make none.
bool CVEXASetUpDoc::beforeWrite(const CString& path)
{
    const CString before = graphicsBackupName(path);
    if (setupTable->hasPastedGraphics() && !autoSaving && fileExists(path) && !fileExists(before)) {
        if (!copyFile(path, before)) {
            AfxMessageBox("无法保留图形格式升级前的独立备份，保存已取消。", MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void CVEXASetUpDoc::afterSave(const CString& path)
{
    const CString before = graphicsBackupName(path);
    // The notice appears once per path: the path is stored below, and saving under another name
    // shows it again.
    if (setupTable->hasPastedGraphics() && !samePath(graphicsFormatPath, path)) {
        if (fileExists(before))
            AfxMessageBox("此文件含粘贴图形，须使用支持新版图形格式的程序打开。已有原件保留为 .before-graphics.bak 独立备份。",
                          MB_OK | MB_ICONINFORMATION);
        else
            AfxMessageBox("此文件含粘贴图形，须使用支持新版图形格式的程序打开。", MB_OK | MB_ICONINFORMATION);
        graphicsFormatPath = path;
    }
}

// Empty headers still add their separators. The headers "", "X" and "" join to "_X_" and give "X",
// while "A", "" and "B" give "A__B", since only the ends are trimmed.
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

void CVEXASetUpDoc::beforeSaveInPlace()
{
    // The setting counts as on when it is absent. The result of the copy is not used, so a failed
    // copy does not stop the save, unlike in beforeWrite.
    if (Vor_ProfileInt("settings", "autoBak", 1) != 0 && setupTable->isModified() && fileExists(m_strPathName))
        copyFile(m_strPathName, backupName(m_strPathName));
}

// The sorted list is not one of the DerivedSheet values, so no key is kept for it and refreshSheet
// does not handle it.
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

CVor_DerivedSheetKey CVEXASetUpDoc::currentSheetKey() const
{
    return CVor_DerivedSheetKey::current(setupTable, m_sheetStamp);
}

void CVEXASetUpDoc::buildSheet(DerivedSheet which)
{
    // The key is taken first: a change made while building leaves the sheet out of date.
    const CVor_DerivedSheetKey key = currentSheetKey();
    // Blanked before the build starts, so a build that is left early does not keep its former key.
    // The new key is stored only after the build returned.
    m_sheetKeys[which] = CVor_DerivedSheetKey();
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

void CVEXASetUpDoc::clearSheet(DerivedSheet which)
{
    // The key goes together with the contents; otherwise an emptied sheet could still count as
    // current.
    m_sheetKeys[which] = CVor_DerivedSheetKey();
    switch (which) {
    case SheetSummary: summaryTable->clearnAllLineOnly(); break;
    case SheetJoint: jointTable->clearnAllLineOnly(); break;
    case SheetJinHuo: jinHuoTable->clearnAllLineOnly(); break;
    case SheetTags: liaoPaiTable->clearTags(); break;
    case SheetContents: contentsTable->clearnAllLineOnly(); break;
    default: break;
    }
}

std::function<void()>& CVEXASetUpDoc::sheetJobStarts()
{
    static std::function<void()> hook;
    return hook;
}

// Only the keys are reset; the sheets keep their contents until they are rebuilt.
void CVEXASetUpDoc::forgetSheets()
{
    for (CVor_DerivedSheetKey& k : m_sheetKeys)
        k = CVor_DerivedSheetKey();
}

bool CVEXASetUpDoc::refreshSheet(DerivedSheet which)
{
    // SheetCount is the number of sheets, not a sheet, and would index past the end of
    // m_sheetKeys.
    if (which < 0 || which >= SheetCount || !setupTable)
        return false;
    if (m_sheetKeys[which] == currentSheetKey())
        return true;
    // What a build writes into the bar list besides the sheet: put back when it does not finish.
    CVor_SteelYuanCaiDataLib prices = setupTable->getPriceLib();
    // The scope, like the prices and the header texts, is copied before the worker starts, because
    // the build works on the live bar list and not on a copy.
    const int scope = setupTable->m_huizong.m_scope;
    CString purchaseHead[8];
    for (int i = 0; i < 8; ++i)
        purchaseHead[i] = setupTable->m_jinhuoHead[i];
    // The hook is copied into the job here, on the calling thread, so assigning a new hook later
    // does not affect a job already under way.
    if (runJob([this, which, starts = sheetJobStarts()] {
            if (starts)
                starts();
            buildSheet(which);
        }))
        return true;
    // getPriceLib gives access to the list's own library, so this assignment writes the saved
    // prices back into it. Together with scope and header texts this undoes what a cancelled or
    // failed build left behind.
    setupTable->getPriceLib() = prices;
    setupTable->m_huizong.m_scope = scope;
    for (int i = 0; i < 8; ++i)
        setupTable->m_jinhuoHead[i] = purchaseHead[i];
    clearSheet(which);
    return false;
}

bool CVEXASetUpDoc::runJob(const std::function<void()>& job)
{
    CVEXAJinChengDlg dlg(progressParent());
    const BOOL done = dlg.runQuietly(
        [&job](void*) -> long {
            job();
            return 0;
        },
        static_cast<CDocument*>(this));
    // Updated on every run, so that after a false result callers can tell a cancelled job from a
    // failed one.
    m_jobCancelled = dlg.wasCancelled();
    return done != FALSE;
}

bool CVEXASetUpDoc::doDuanLiaoTable()
{
    // Reset here because the paths that return before runJob would otherwise still report the
    // cancel of an earlier job.
    m_jobCancelled = false;
    if (setupTable && duanLiaoTable) {
        int grade = 0;
        float dn = 0;
        // Backing out of the selection ends quietly, without the failure message.
        if (!CVor_SetupTable::selectDuanLiaoSpec(grade, dn))
            return false;
        CVor_DuanLiaoJob job(*setupTable, grade, dn);
        // The worker touches only the job object. finish puts the result into the document
        // afterwards, on the calling thread, so an unfinished job leaves the cutting plan as it
        // was.
        if (runJob([&job] { job.run(); })) {
            job.finish(*setupTable, duanLiaoTable);
            setupTable->setYouhuaSteel(0);
            return true;
        }
        if (m_jobCancelled)
            return false;
    }
    // Reached when the job failed without being cancelled, or when one of the tables is missing.
    AfxMessageBox("转换失败，请重试。", MB_OK | MB_ICONERROR);
    return false;
}

bool CVEXASetUpDoc::regenerateSortList()
{
    m_jobCancelled = false;
    CVor_SortJob job(*setupTable);
    // sortTable is written only by finish below, so returning here leaves the former sorted list
    // untouched.
    if (!runJob([&job] { job.run(); }))
        return false;
    job.finish(*setupTable, sortTable);
    return true;
}

// Editor and dialog work on a copy of the eight texts, so nothing reaches the bar list unless the
// edit was confirmed.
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
        // The test of ok in the loop condition keeps a cancelled dialog from copying anything.
        for (int i = 0; ok && i < 8; ++i)
            texts[i] = dlg.m_values[i];
    }
    if (ok) {
        // Stored before doJinHuo, so the purchase list is built from a bar list that already has
        // the new texts.
        for (int i = 0; i < 8; ++i)
            setupTable->m_jinhuoHead[i] = texts[i];
        doJinHuo();
        SetModifiedFlag(TRUE);
    }
    UpdateAllViews();
}

namespace {
// Adapter that forwards the bridge's calls to the document; its only state of its own is the
// bridge id. It holds a plain reference, which stays valid because the document owns the adapter.
class SetUpBridgeDocument : public BridgeDocument
{
public:
    explicit SetUpBridgeDocument(CVEXASetUpDoc& doc) : m_doc(doc) {}
    // Read from the document at each call, so it follows a replaced bar list. A caller that keeps
    // the pointer across a file load would hold a deleted table.
    CVor_SetupTable* table() override { return m_doc.setupTable; }
    CString bridgeId() const override { return m_id; }
    void setBridgeId(const CString& id) override { m_id = id; }
    CString title() const override { return m_doc.GetTitle(); }
    CString pathName() const override { return m_doc.GetPathName(); }
    // In MFC, FALSE keeps the path out of the recent file list.
    void setPathName(const CString& path) override { m_doc.SetPathName(path, FALSE); }
    bool isModified() const override { return m_doc.IsModified(); }
    void setModified(bool on) override { m_doc.SetModifiedFlag(on ? TRUE : FALSE); }
    void updateAllViews() override { m_doc.UpdateAllViews(); }
    // In MFC closing normally deletes the document, and this adapter goes with it, so callers must
    // not use their pointer afterwards.
    void close() override { m_doc.OnCloseDocument(); }
    unsigned long long changeStamp() const override { return m_doc.changeStamp(); }

private:
    CVEXASetUpDoc& m_doc;
    CString m_id;
};
}

BridgeDocument* CVEXASetUpDoc::bridgeDocument()
{
    // Created on first use and then reused, so the id set by the bridge lasts as long as the
    // document.
    if (!m_bridge)
        m_bridge = std::make_unique<SetUpBridgeDocument>(*this);
    return m_bridge.get();
}

void CVEXASetUpDoc::SetModifiedFlag(BOOL bModified)
{
    // Moves on every TRUE call, even if the document was already modified. Clearing the flag
    // leaves it alone, so sheets stay current across a save.
    if (bModified)
        ++m_sheetStamp;
    CVor_TableDocument::SetModifiedFlag(bModified);
}

unsigned long long CVEXASetUpDoc::changeStamp() const
{
    return m_stampBase + (setupTable ? setupTable->revision() : 0);
}

namespace {
// The bar list's page view in a frame of its own: it goes with its window.
class CVEXASetUpPageView : public CVEXAPaintedView<CVor_SetupView2>
{
protected:
    // The view deletes itself once its window is gone, so it must be created with new and not be
    // deleted by others after that.
    void PostNcDestroy() override { delete this; }
};
}

void Vor_ShowSetUpDoc(CDocument* doc, CMDIChildWnd* frame)
{
    auto* setup = dynamic_cast<CVEXASetUpDoc*>(doc);
    auto* view = new CVEXASetUpPageView;
    CWnd* parent = CWnd::FromHandle(frame);
    // A document frame brings its own window object, which is preferred over the general wrapper
    // as parent of the view.
    if (auto* docFrame = dynamic_cast<CVEXADocFrame*>(frame))
        parent = docFrame->wnd();
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent, 1)) {
        delete view;
        return;
    }
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view->widget());
    if (setup) {
        // Set before the table is handed to the view, so the view starts on the first page. For a
        // document of another type the view stays without a table.
        setup->getSetupTable()->setPageTo(1, 1);
        view->setTable(setup->getSetupTable());
    }
    view->SetDocument(doc);
    frame->SetActiveView(view);
}
