/*
 * Keeps a processing list together with the two sheets derived from it, and carries its opening,
 * saving, line attributes and templates. The detailed list holds the data that is read and
 * written; the sheets are filled from it on request, and a remembered change count tells whether
 * the merged sheet is out of date. The list's modified flag decides whether the document counts as
 * modified, so code that changes one has to keep the other in step. Saving runs through
 * OnSaveDocument() for manual and timed saves alike, and autoSaveState.saving tells them apart.
 */
#include "processdoc.h"

#include "cmdobserver.h"

#include "afxarchive.h"
#include "afxframe.h"
#include "afxwin.h"
#include "folders.h"
#include "mykorvoapp.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "prompts.h"
#include "tableview.h"

IMPLEMENT_DYNAMIC(CVEXAProcessDoc, CDocument)

const char* const CVEXAProcessDoc::kVersionText =
    "此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新的版本！";

namespace {
// Pairs a command id with the value it sets. Grades and diameters share the type, so grades are
// held as float and cast back to int in OnLineAttribute().
struct Code
{
    UINT command;
    float value;
};

// The grades of the "钢筋规格" bar.
constexpr Code kGrades[] = {{32829, 1},  {32830, 2},  {32831, 3},  {32832, 32},
                            {32828, 4},  {32853, 53}, {33035, 55}, {33036, 56}};
// Diameters in mm.
constexpr Code kDiameters[] = {
    {32848, 6},  {32849, 8},  {32847, 10}, {32833, 12}, {32834, 14}, {32835, 16},
    {32836, 18}, {32837, 20}, {32838, 22}, {32839, 25}, {32840, 28}, {32841, 30},
    {32842, 32}, {32843, 36}, {32844, 38}, {32845, 40}, {32846, 50},
};

// On a miss the value is left as it was, which lets the caller try one table after the other with
// the same variable.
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

const char* const kFilter = "加工单模板(*.vptm)|*.vptm||";

// An empty result means that no default is set; storing an empty path is how the default is
// cancelled.
CString defaultTemplate()
{
    return Vor_ProfileString(kTemplateSection, kTemplateProcessList);
}

void setDefaultTemplate(const CString& path)
{
    Vor_WriteProfileString(kTemplateSection, kTemplateProcessList, path);
}

// A template that cannot be loaded is passed over without a message: creating a document or
// loading the rest of a set must go on without it.
template <class Table>
void loadTemplate(Table* table, const CString& path)
{
    try {
        table->loadTemplateFromFile(path);
    } catch (...) {
    }
}
}

CString getProcessTemplateFolder()
{
    return Vor_UserDataSubPath("模板/加工表");
}

CVEXAProcessDoc::CVEXAProcessDoc()
{
    processTable = new CVor_ProcessTable;
    const CString tpl = defaultTemplate();
    if (!tpl.IsEmpty())
        loadTemplate(processTable, tpl);
    processListTable = new CVor_ProcessListTable;
    liaoPaiTable = new CVor_LiaoPaiTable;
    CString stem;
    // The companion is the same stem with another suffix. This rule is repeated in
    // saveTemplateSet() and loadTemplateSet(), and the three must agree or a saved pair is not
    // found again.
    if (!tpl.IsEmpty() && Vor_CompanionStem(tpl, stem))
        loadTemplate(processListTable, stem + "vptm2");
    registerCommands();
}

CVEXAProcessDoc::~CVEXAProcessDoc()
{
    // Views that outlive the document (their frames go later) must not reach it or its tables.
    const std::vector<CView*> views = GetViews();
    // The loop runs over a local copy of the list, so views may be detached without disturbing it.
    // It has to finish before the tables are deleted below.
    for (CView* v : views) {
        if (auto* tv = dynamic_cast<CVor_TableViewBase*>(v))
            tv->setTable(nullptr);
        v->SetDocument(nullptr);
    }
    delete processListTable;
    delete liaoPaiTable;
    delete processTable;
}

void CVEXAProcessDoc::registerCommands()
{
    // OnLineAttribute() knows each id in both ranges: grades 32828 to 32832, 32853, 33035 and
    // 33036, diameters 32833 to 32849, kinds 32850 and 32851, and the scaled bar 32852.
    ON_COMMAND_RANGE(32828, 32853, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND_RANGE(33035, 33036, [this](UINT id) { OnLineAttribute(id); });
    ON_COMMAND(32821, [this] { OnSaveTemplate(); });
    ON_COMMAND(32822, [this] { OnLoadTemplate(); });
    ON_COMMAND(32823, [this] { OnDefaultTemplate(); });
    ON_COMMAND(32913, [this] { OnCancelDefaultTemplate(); });
}

// Takes Save before the base class can. With handler info the caller merely asks who handles the
// command, so the document is named and nothing is saved. Otherwise the save runs if it is
// allowed, and TRUE is returned even if not, so the command stops here.
BOOL CVEXAProcessDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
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

// An int thrown by the table is turned into an archive exception that carries the path; exceptions
// of other types pass through unchanged.
void CVEXAProcessDoc::Serialize(CArchive& ar)
{
    try {
        processTable->Serialize(ar);
    } catch (int) {
        throw CArchiveException(CArchiveException::badSchema, m_strPathName);
    }
}

BOOL CVEXAProcessDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    if (!Vor_ReadTableOrFail(*processTable, path, kVersionText))
        return FALSE;
    // Reading may leave the list marked as changed, so both flags are cleared before a recovery
    // copy is offered, which may set them again.
    processTable->setModified(0);
    SetModifiedFlag(FALSE);
    Vor_OfferRecovery(
        path, [this](const CString& name) { return Vor_TableFileReadable(*processTable, name); },
        [this](const CString& name) {
            if (!Vor_ReadTableOrFail(*processTable, name, kVersionText))
                return;
            // Recovered content differs from the named file, so it counts as unsaved. The copy's
            // path goes into autoSaveState, which is handed to the calls that drop copies after a
            // save or on closing.
            processTable->setModified(1);
            SetModifiedFlag(TRUE);
            autoSaveState.path = name;
        });
    UpdateAllViews();
    return TRUE;
}

BOOL CVEXAProcessDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    // Both flags are noted before SaveFile() runs, because a failed or timed save has to put back
    // the state from before it.
    const int tableModified = processTable->isModified();
    const BOOL docModified = IsModified();
    int ok = 0;
    try {
        // An exception is treated like a result of 0, so both kinds of failure restore the flag
        // and show one message.
        ok = processTable->SaveFile(path);
    } catch (...) {
        ok = 0;
    }
    if (!ok) {
        processTable->setModified(tableModified);
        AfxMessageBox("文件保存失败，原文件和未保存的修改已保留。", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // A timed save leaves the document as unsaved as it was: a list modified before the save is
    // still modified after it, and closing can still ask about it.
    if (autoSaveState.saving) {
        processTable->setModified(tableModified);
        SetModifiedFlag(docModified);
        return TRUE;
    }
    processTable->setModified(0);
    SetModifiedFlag(FALSE);
    // The document's present path and the path just written are both passed, as they differ when
    // the list is saved under another name.
    Vor_DropAutoSaveCopies(autoSaveState, m_strPathName, path);
    return TRUE;
}

void CVEXAProcessDoc::OnCloseDocument()
{
    // Done before the base call, since closing an MFC document can delete it and its members must
    // not be used afterwards.
    Vor_DropCopyOnClose(autoSaveState, m_strPathName);
    CDocument::OnCloseDocument();
}

// "A" and "7" give "A_7"; an empty project gives "_7", trimmed to "7"; two empty heads give "_",
// trimmed to nothing, so the title is used. The result is cut to 259 characters.
CString CVEXAProcessDoc::proposedFileName() const
{
    CString project = processTable->m_varHead1.m_formula;
    CString number = processTable->m_varHead2.m_formula;
    project.TrimLeft();
    number.TrimLeft();
    CString name = project + "_" + number;
    name.Trim('_');
    if (name.IsEmpty())
        name = m_strTitle;
    if (name.GetLength() > 259)
        name = name.Left(259);
    return name;
}

void CVEXAProcessDoc::OnFileSave()
{
    if (!m_strPathName.IsEmpty()) {
        DoSave(m_strPathName);
        return;
    }
    Vor_SaveUnnamedDocument(*this, "钢筋加工明细单(*.jgd)|*.jgd||", "jgd", proposedFileName(), m_strTitle + "  保存为",
                            [this](const CString& path) { return OnSaveDocument(path) != FALSE; });
}

void CVEXAProcessDoc::autoSave()
{
    Vor_AutoSaveDocument(*this, autoSaveState, ".$jgd", [this] { OnFileSave(); });
}

// Tries the tables in turn. 32839 is no grade but is found among the diameters as 25, so
// setSelLineDN(25) runs. The document is flagged when the list reports a change, so a command that
// altered no line leaves it clean.
void CVEXAProcessDoc::OnLineAttribute(UINT id)
{
    float value = 0;
    if (lookUp(kGrades, id, value))
        processTable->setSelLineGrade(int(value));
    else if (lookUp(kDiameters, id, value))
        processTable->setSelLineDN(value);
    else if (id == 32850 || id == 32851)
        processTable->setSelLineSteelType(id == 32851 ? 1 : 0);
    else if (id == 32852)
        processTable->setSelLineMultVar(1);
    else
        return;
    if (processTable->isModified())
        SetModifiedFlag(TRUE);
    UpdateAllViews();
}

void CVEXAProcessDoc::saveTemplateSet(const CString& path)
{
    processTable->saveTemplateFile(path);
    CString stem;
    if (Vor_CompanionStem(path, stem))
        processListTable->saveTemplateFile(stem + "vptm2");
}

void CVEXAProcessDoc::loadTemplateSet(const CString& path)
{
    loadTemplate(processTable, path);
    CString stem;
    if (Vor_CompanionStem(path, stem))
        loadTemplate(processListTable, stem + "vptm2");
}

void CVEXAProcessDoc::OnSaveTemplate()
{
    const CString path = Vor_SaveFileDialog(kFilter, "vptm", getProcessTemplateFolder());
    if (!path.IsEmpty())
        saveTemplateSet(path);
}

void CVEXAProcessDoc::OnLoadTemplate()
{
    const CString path = Vor_OpenFileDialog(kFilter, "vptm", getProcessTemplateFolder());
    if (path.IsEmpty())
        return;
    loadTemplateSet(path);
    // The pages look different now: the list has changed and is shown again.
    processTable->setModified(1);
    contentChanged();
}

void CVEXAProcessDoc::OnDefaultTemplate()
{
    // Just the path is stored, for documents created later; the open list keeps its present
    // layout.
    const CString path =
        Vor_OpenFileDialog("加工单单模板(*.vptm)|*.vptm||", "vptm", getProcessTemplateFolder(), "设置默认模板");
    if (!path.IsEmpty())
        setDefaultTemplate(path);
}

void CVEXAProcessDoc::OnCancelDefaultTemplate()
{
    const CString current = defaultTemplate();
    if (current.IsEmpty())
        return;
    CString question;
    question.Format("确定要取消“%s”作为新建加工单的默认模板", current.GetString());
    if (AfxMessageBox(question, MB_YESNO) == IDYES)
        setDefaultTemplate("");
}

void CVEXAProcessDoc::doListSheet()
{
    processTable->toListSheet(processListTable);
    // A sheet without a current page is put on its first one; otherwise the page on show is kept
    // across the rebuild.
    if (processListTable->getCurPage() < 0)
        processListTable->firstPage();
    // Noted after the build, so refreshListSheet() compares against the list as the sheet now
    // shows it.
    m_sheetSeen = processTable->changeCount();
}

void CVEXAProcessDoc::refreshListSheet()
{
    if (m_sheetSeen != processTable->changeCount())
        doListSheet();
}

void CVEXAProcessDoc::doLiaoPaiTable()
{
    try {
        processTable->toLiaoPaiTable(liaoPaiTable);
    } catch (const std::exception&) {
        // A list of too few unit columns has no tags; the sheet stays empty.
    }
}

void CVEXAProcessDoc::contentChanged()
{
    // The largest value stands for "not built", so the next refreshListSheet() rebuilds even if
    // the list's change count has not moved.
    m_sheetSeen = ~0ull;
    SetModifiedFlag(TRUE);
    UpdateAllViews();
}

// Asks for a repaint and no more; a derived sheet that is out of date has to be rebuilt by its own
// method.
void CVEXAProcessDoc::UpdateAllViews()
{
    for (CView* v : GetViews())
        if (v)
            v->Invalidate();
}

// The list's own flag is the answer, not the one kept by the base class; before a list exists the
// document counts as unmodified.
BOOL CVEXAProcessDoc::IsModified()
{
    return processTable && processTable->isModified() ? TRUE : FALSE;
}

void CVEXAProcessDoc::SetModifiedFlag(BOOL bModified)
{
    Vor_MarkTableModified(processTable, bModified);
    CDocument::SetModifiedFlag(bModified);
}
