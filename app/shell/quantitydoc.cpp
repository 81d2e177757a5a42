/*
 * Keeps a quantity list with its three derived tables (summary, joint summary and sorted list) and
 * handles their files, templates and rebuilding. The two summaries are rebuilt by refreshSheet()
 * when a key made of the list, its revision, the settings and the raw material file no longer
 * matches the one stored at the last build. The sorted list has no such key: regenerateSortList()
 * builds it under a progress dialog and empties it if the build does not finish. The list's own
 * modified flag decides whether the document is modified. Manual and timed saves share
 * OnSaveDocument(), which restores the earlier flags after a timed one.
 */
#include "quantitydoc.h"

#include "cmdobserver.h"

#include "afxarchive.h"
#include "afxframe.h"
#include "afxwin.h"
#include "derived/sorttabrix.h"
#include "folders.h"
#include "inputdlgs.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "quantity/sltable.h"
#include "tableview.h"

#include "SetrixSettings.h"
#include "codec.h"

#include <QFileInfo>

IMPLEMENT_DYNAMIC(CVEXASLDoc, CDocument)

const char* const CVEXASLDoc::kVersionText =
    "此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新版本！";

namespace {
// Shared by all documents and not owned. Null makes regenerateSortList() fall back to the main
// window.
QWidget* g_progressParent = nullptr;

struct Code
{
    UINT command;
    float value;
};

// These ids and values are the same as in processdoc.cpp, since both documents answer the same
// commands; a change to one set belongs in the other too.
constexpr Code kGrades[] = {{32829, 1},  {32830, 2},  {32831, 3},  {32832, 32},
                            {32828, 4},  {32853, 53}, {33035, 55}, {33036, 56}};
constexpr Code kDiameters[] = {
    {32848, 6},  {32849, 8},  {32847, 10}, {32833, 12}, {32834, 14}, {32835, 16},
    {32836, 18}, {32837, 20}, {32838, 22}, {32839, 25}, {32840, 28}, {32841, 30},
    {32842, 32}, {32843, 36}, {32844, 38}, {32845, 40}, {32846, 50},
};

// Leaves the value alone on a miss, so that OnLineAttribute() can go on to the next table.
template <size_t N>
bool lookUp(const Code (&table)[N], UINT command, float& value)
{
    for (const Code& c : table)
        if (c.command == command) {
            value = c.value;
            return true;
        }
    return false;
}

const char* const kFilter = "算量单模板(*.vstm)|*.vstm||";

CString defaultTemplate()
{
    return Vor_ProfileString(kTemplateSection, kTemplateQuantity);
}

void setDefaultTemplate(const CString& path)
{
    Vor_WriteProfileString(kTemplateSection, kTemplateQuantity, path);
}

// Failures are swallowed on purpose of the callers' flow: one template of a set that cannot be
// read must not stop the others or the creation of the document.
template <class Table>
void loadTemplate(Table* table, const CString& path)
{
    try {
        table->loadTemplateFromFile(path);
    } catch (...) {
    }
}
}

CString getQuantityTemplateFolder()
{
    return Vor_UserDataSubPath("模板/算量表");
}

// The pointer is not tracked, so it has to be set back to null before the widget is destroyed.
void CVEXASLDoc::setProgressParent(QWidget* parent)
{
    g_progressParent = parent;
}

CVEXASLDoc::CVEXASLDoc()
{
    slTable = new CVor_SLTable;
    const CString tpl = defaultTemplate();
    if (!tpl.IsEmpty())
        loadTemplate(slTable, tpl);
    jointTable = new CVor_SLSumaryJTtable;
    summaryTable = new CVor_SLSumaryTable;
    sortTable = new CVor_SortTabrix;
    if (!tpl.IsEmpty()) {
        CString stem;
        // Each derived table has its own suffix: vstm2 for the summary, vstm3 for the joint
        // summary, vstm4 for the sorted list. saveTemplateSet() and loadTemplateSet() use the same
        // assignment and must stay in agreement with it.
        if (Vor_CompanionStem(tpl, stem)) {
            loadTemplate(summaryTable, stem + "vstm2");
            loadTemplate(jointTable, stem + "vstm3");
            loadTemplate(sortTable, stem + "vstm4");
        }
    }
    // The first undo step is taken after the default template is in place, so it records the list
    // with that layout.
    slTable->AddUndo();
    registerCommands();
}

CVEXASLDoc::~CVEXASLDoc()
{
    // Views may still exist when the document goes. They lose their table and document here,
    // before the deletes below, so a late paint does not reach freed memory.
    const std::vector<CView*> views = GetViews();
    for (CView* v : views) {
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            tv->setTable(nullptr);
        v->SetDocument(nullptr);
    }
    delete slTable;
    delete jointTable;
    delete summaryTable;
    delete sortTable;
}

void CVEXASLDoc::registerCommands()
{
    ON_COMMAND_RANGE(32828, 32853, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND_RANGE(33035, 33036, [this](UINT id) { OnLineAttribute(id); });
    // Handled, so that it counts as done.
    ON_COMMAND(32903, [] {});
    ON_COMMAND(32821, [this] { OnSaveTemplate(); });
    ON_COMMAND(32822, [this] { OnLoadTemplate(); });
    ON_COMMAND(32823, [this] { OnDefaultTemplate(); });
    ON_COMMAND(32913, [this] { OnCancelDefaultTemplate(); });
}

// A call with handler info is a question about who handles Save and gets this document as the
// answer; a call without it saves if the command may run. Both end here with TRUE, so the base
// class does not handle Save a second time.
BOOL CVEXASLDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == ID_FILE_SAVE && nCode == CN_COMMAND) {
        if (pHandlerInfo)
            pHandlerInfo->pTarget = this;
        else if (Vor_CommandMayRun(this, nID))
            OnFileSave();
        return TRUE;
    }
    return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVEXASLDoc::Serialize(CArchive& ar)
{
    try {
        slTable->Serialize(ar);
    } catch (int) {
        throw CArchiveException(CArchiveException::badSchema, m_strPathName);
    }
}

BOOL CVEXASLDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    if (!Vor_ReadTableOrFail(*slTable, path, kVersionText))
        return FALSE;
    slTable->setModified(0);
    // Set after reading, so that a freshly opened list may be sorted; OnSaveDocument() reads this
    // flag back through isCanSortSteel() to carry it across a save.
    slTable->setSortSteel(1);
    SetModifiedFlag(FALSE);
    Vor_OfferRecovery(
        path, [this](const CString& name) { return Vor_TableFileReadable(*slTable, name); },
        [this](const CString& name) {
            if (!Vor_ReadTableOrFail(*slTable, name, kVersionText))
                return;
            slTable->setModified(1);
            SetModifiedFlag(TRUE);
            autoSaveState.path = name;
        });
    UpdateAllViews();
    return TRUE;
}

BOOL CVEXASLDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    const int tableModified = slTable->isModified();
    // Saving must not alter whether the list may be sorted, so this flag is noted beside the
    // modified flags and put back on each of the three ways out below.
    const int needSort = slTable->isCanSortSteel();
    const BOOL docModified = IsModified();
    int ok = 0;
    try {
        ok = slTable->SaveFile(path);
    } catch (...) {
        ok = 0;
    }
    // Used when the save failed and after a timed save: in both cases the user's changes are still
    // not in the named file.
    auto restore = [&] {
        slTable->setModified(tableModified);
        slTable->setSortSteel(needSort);
    };
    if (!ok) {
        restore();
        AfxMessageBox("文件保存失败，原文件和未保存的修改已保留。", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (autoSaveState.saving) {
        restore();
        SetModifiedFlag(docModified);
        return TRUE;
    }
    // After a real save the modified flag is cleared, while the sorting flag still goes back to
    // its earlier value.
    slTable->setModified(0);
    slTable->setSortSteel(needSort);
    SetModifiedFlag(FALSE);
    Vor_DropAutoSaveCopies(autoSaveState, m_strPathName, path);
    return TRUE;
}

void CVEXASLDoc::OnCloseDocument()
{
    // Comes before the base call, which may delete the document.
    Vor_DropCopyOnClose(autoSaveState, m_strPathName);
    CDocument::OnCloseDocument();
}

void CVEXASLDoc::OnFileSave()
{
    if (!m_strPathName.IsEmpty()) {
        DoSave(m_strPathName);
        return;
    }
    Vor_SaveUnnamedDocument(*this, "钢筋用量明细表(*.ylb)|*.ylb||", "ylb", m_strTitle, m_strTitle,
                            [this](const CString& path) { return OnSaveDocument(path) != FALSE; });
}

void CVEXASLDoc::autoSave()
{
    Vor_AutoSaveDocument(*this, autoSaveState, ".$ylb", [this] { OnFileSave(); });
}

// Each id ends in at most one setter: 32830 is found as grade 2, 32848 as diameter 6, and 32851
// sets kind 1 where 32850 sets kind 0. An unknown id returns before the repaint.
void CVEXASLDoc::OnLineAttribute(UINT id)
{
    float value = 0;
    if (lookUp(kGrades, id, value))
        slTable->setSelLineGrade(int(value));
    else if (lookUp(kDiameters, id, value))
        slTable->setSelLineDN(value);
    else if (id == 32850 || id == 32851)
        slTable->setSelLineSteelType(id == 32851 ? 1 : 0);
    else if (id == 32852)
        slTable->setSelLineMultVar(1);
    else
        return;
    UpdateAllViews();
    if (slTable->isModified())
        SetModifiedFlag(TRUE);
}

void CVEXASLDoc::saveTemplateSet(const CString& path)
{
    slTable->saveTemplateFile(path);
    CString stem;
    if (!Vor_CompanionStem(path, stem))
        return;
    summaryTable->saveTemplateFile(stem + "vstm2");
    jointTable->saveTemplateFile(stem + "vstm3");
    sortTable->saveTemplateFile(stem + "vstm4");
}

void CVEXASLDoc::loadTemplateSet(const CString& path)
{
    // The list's template is loaded even when no companion stem can be formed; in that case the
    // three derived tables keep their layout.
    loadTemplate(slTable, path);
    CString stem;
    if (!Vor_CompanionStem(path, stem))
        return;
    loadTemplate(summaryTable, stem + "vstm2");
    loadTemplate(jointTable, stem + "vstm3");
    loadTemplate(sortTable, stem + "vstm4");
}

void CVEXASLDoc::OnSaveTemplate()
{
    const CString path = Vor_SaveFileDialog(kFilter, "vstm", getQuantityTemplateFolder());
    if (path.IsEmpty())
        return;
    saveTemplateSet(path);
    // The set is written before the question, so declining still leaves a template that can be
    // loaded or made the default later.
    if (AfxMessageBox("是否设为默认模板？", MB_YESNO) == IDYES)
        setDefaultTemplate(path);
}

void CVEXASLDoc::OnLoadTemplate()
{
    const CString path = Vor_OpenFileDialog(kFilter, "vstm", getQuantityTemplateFolder());
    if (path.IsEmpty())
        return;
    loadTemplateSet(path);
    // A new layout counts as a change to the list, so the table is marked as well as the document.
    slTable->setModified(1);
    contentChanged();
}

void CVEXASLDoc::OnDefaultTemplate()
{
    const CString path = Vor_OpenFileDialog(kFilter, "vstm", getQuantityTemplateFolder(), "设置默认模板");
    if (!path.IsEmpty())
        setDefaultTemplate(path);
}

void CVEXASLDoc::OnCancelDefaultTemplate()
{
    const CString current = defaultTemplate();
    // Without a default there is nothing to cancel, so no question is asked.
    if (current.IsEmpty())
        return;
    CString question;
    question.Format("确定要取消“%s”作为新建算量单的默认模板", current.GetString());
    if (AfxMessageBox(question, MB_YESNO) == IDYES)
        setDefaultTemplate("");
}

void CVEXASLDoc::doSortSteel()
{
    slTable->SortSteel(sortTable);
}

void CVEXASLDoc::doSummarySTeel()
{
    // The key is cleared before the build, so one that ends in an exception does not leave the old
    // key claiming that the sheet is current.
    m_sheetKeys[SheetSummary] = SheetKey();
    ++m_sheetBuilds;
    slTable->SummarySTeel(summaryTable);
    // Built here, on the main thread: what the build itself stored (price records taken on) is
    // part of what the sheet shows.
    m_sheetKeys[SheetSummary] = currentSheetKey();
}

void CVEXASLDoc::doSummaryJT()
{
    m_sheetKeys[SheetJoint] = SheetKey();
    ++m_sheetBuilds;
    slTable->SummaryJT(jointTable);
    // Taken after the build, as for the summary, so a change the build makes to the list does not
    // cause another rebuild at once.
    m_sheetKeys[SheetJoint] = currentSheetKey();
}

// Collects what a summary depends on. The raw material file enters by time and size: saved again
// at the same length it still gives a new key through its time in milliseconds, and its appearance
// or removal changes the key too. A missing file leaves both fields at their initial values.
CVEXASLDoc::SheetKey CVEXASLDoc::currentSheetKey() const
{
    SheetKey k;
    k.built = true;
    k.list = slTable;
    k.revision = slTable ? slTable->revision() : 0;
    k.listChanges = slTable ? slTable->staleCount() : 0;
    k.settings = Setrix_Revision();
    const QFileInfo raw(Vor_ToQString(Setrix_YuanCaiFile()));
    if (raw.exists()) {
        k.rawTime = raw.lastModified().toMSecsSinceEpoch();
        k.rawSize = raw.size();
    }
    return k;
}

// Does nothing for a value outside the enumeration's range or when the stored key equals the
// present one. Whatever is not SheetSummary builds the joint summary, so a further kind of sheet
// would need its own branch.
void CVEXASLDoc::refreshSheet(DerivedSheet which)
{
    if (!slTable || which < 0 || which >= SheetCount || m_sheetKeys[which] == currentSheetKey())
        return;
    if (which == SheetSummary)
        doSummarySTeel();
    else
        doSummaryJT();
}

// Returns a reference to one hook shared by all documents, empty until something is assigned to
// it. It is built on first use, so code that runs during static initialization can reach it.
std::function<void()>& CVEXASLDoc::sortJobStarts()
{
    static std::function<void()> hook;
    return hook;
}

// Returns true when the build ran to its end. On false m_jobCancelled tells a cancelled build from
// another failure, so it is reset before the start and read from the dialog afterwards.
bool CVEXASLDoc::regenerateSortList()
{
    m_jobCancelled = false;
    QWidget* parent = g_progressParent;
    if (!parent)
        parent = AfxGetMainWnd();
    CVEXAJinChengDlg dlg(parent);
    // The hook is copied into the job, so assigning a new one while the job runs does not affect
    // it. It is called just before the sort begins.
    const BOOL done = dlg.runQuietly(
        [this, starts = sortJobStarts()](void*) -> long {
            if (starts)
                starts();
            doSortSteel();
            return 0;
        },
        static_cast<CDocument*>(this));
    m_jobCancelled = dlg.wasCancelled();
    if (!done) {
        // A build left part way holds part of the list: nothing is shown until one ends.
        sortTable->clearBars();
        sortTable->clearnAllLineOnly();
    }
    return done != FALSE;
}

// Marks the list and document and asks for a repaint; the summaries are not rebuilt until
// refreshSheet() is called for them.
void CVEXASLDoc::contentChanged()
{
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}

void CVEXASLDoc::UpdateAllViews()
{
    for (CView* v : GetViews())
        if (v)
            v->Invalidate();
}

// Asks the list itself, so a change made directly in the table counts even if nobody has called
// SetModifiedFlag().
BOOL CVEXASLDoc::IsModified()
{
    return slTable && slTable->isModified() ? TRUE : FALSE;
}

// Passes the flag to the list first, because IsModified() reads it there; setting the base class's
// flag alone would have no effect on the answer.
void CVEXASLDoc::SetModifiedFlag(BOOL bModified)
{
    Vor_MarkTableModified(slTable, bModified);
    CDocument::SetModifiedFlag(bModified);
}
