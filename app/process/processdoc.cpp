/*
 * Fills the tables of a processing list document and keeps the merged sheet in step with the
 * detailed list. The detailed list is the source from which doListSheet and doLiaoPaiTable build
 * the other two tables. Each sheet build stores the list's change count in m_sheetSeen;
 * refreshListSheet compares the two to skip needless rebuilds, and contentChanged voids the stored
 * count.
 */
#include "processdoc.h"

#include "folders.h"
#include "mykorvoapp.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"

IMPLEMENT_DYNAMIC(CVEXAProcessDoc, CVor_TableDocument)

const char* const CVEXAProcessDoc::kVersionText =
    "此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新的版本！";

namespace {
const char* const kTemplateFilter = "加工单模板(*.vptm)|*.vptm||";

const CVor_TableDocument::Kind kKind = {
    "钢筋加工明细单(*.jgd)|*.jgd||", "jgd", ".$jgd", CVEXAProcessDoc::kVersionText, "  保存为",
    "vptm", kTemplateFilter, kTemplateFilter, "加工单单模板(*.vptm)|*.vptm||", kTemplateProcessList, "加工单",
    getProcessTemplateFolder, false, 0, false,
};
}

CString getProcessTemplateFolder()
{
    return Vor_UserDataSubPath("模板/加工表");
}

CVEXAProcessDoc::CVEXAProcessDoc() : CVor_TableDocument(kKind)
{
    processTable = new CVor_ProcessTable;
    processListTable = new CVor_ProcessListTable;
    liaoPaiTable = new CVor_LiaoPaiTable;
    // Must follow the three allocations: listTable and templateCompanions hand out these pointers.
    applyDefaultTemplate();
}

CVEXAProcessDoc::~CVEXAProcessDoc()
{
    // Views let go before the tables they show are deleted.
    detachViews();
    delete processListTable;
    delete liaoPaiTable;
    delete processTable;
}

CVor_TableBase* CVEXAProcessDoc::listTable() const
{
    return processTable;
}

std::vector<CVor_TableDocument::Companion> CVEXAProcessDoc::templateCompanions() const
{
    return {{processListTable, "vptm2"}};
}

CString CVEXAProcessDoc::proposedFileName() const
{
    CString project = processTable->m_varHead1.m_formula;
    CString number = processTable->m_varHead2.m_formula;
    project.TrimLeft();
    number.TrimLeft();
    // With project "A" and no number, "A_" trims to "A"; with neither, the lone "_" trims to
    // nothing and the title is used.
    CString name = project + "_" + number;
    name.Trim('_');
    if (name.IsEmpty())
        name = m_strTitle;
    if (name.GetLength() > 259)
        name = name.Left(259);
    return name;
}

void CVEXAProcessDoc::doListSheet()
{
    processTable->toListSheet(processListTable);
    if (processListTable->getCurPage() < 0)
        processListTable->firstPage();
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
    // No real count is expected to equal this value, so the next refreshListSheet rebuilds even if
    // the list's own count stood still.
    m_sheetSeen = ~0ull;
    CVor_TableDocument::contentChanged();
}
