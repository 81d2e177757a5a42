/*
 * Sets up a quantity list document around one editable table and builds three sheets from it: two
 * summaries and a sorted bar list. Each summary keeps a key of the state it was built from, and
 * refreshSheet rebuilds it only when that key no longer matches. The sorted list has no key; the
 * quantity table carries its out-of-date flag, and its build can run on a progress dialog's
 * worker.
 */
#include "quantitydoc.h"

#include "afxframe.h"
#include "afxwin.h"
#include "derived/sorttabrix.h"
#include "folders.h"
#include "inputdlgs.h"
#include "mykorvoapp.h"
#include "quantity/sltable.h"

#include "SetrixSettings.h"
#include "codec.h"

#include <QFileInfo>

IMPLEMENT_DYNAMIC(CVEXASLDoc, CVor_TableDocument)

const char* const CVEXASLDoc::kVersionText =
    "此文件版本与您使用的程序版本不符，无法正常显示。\n若想正常显示表格内容，请升级柯沃算料表到最新版本！";

namespace {
QWidget* g_progressParent = nullptr;

const char* const kTemplateFilter = "算量单模板(*.vstm)|*.vstm||";

const CVor_TableDocument::Kind kKind = {
    "钢筋用量明细表(*.ylb)|*.ylb||", "ylb", ".$ylb", CVEXASLDoc::kVersionText, "",
    "vstm", kTemplateFilter, kTemplateFilter, kTemplateFilter, kTemplateQuantity, "算量单",
    getQuantityTemplateFolder, true, 0, false,
};
}

CString getQuantityTemplateFolder()
{
    return Vor_UserDataSubPath("模板/算量表");
}

void CVEXASLDoc::setProgressParent(QWidget* parent)
{
    g_progressParent = parent;
}

CVEXASLDoc::CVEXASLDoc() : CVor_TableDocument(kKind)
{
    slTable = new CVor_SLTable;
    jointTable = new CVor_SLSumaryJTtable;
    summaryTable = new CVor_SLSumaryTable;
    sortTable = new CVor_SortTabrix;
    // The tables must exist by now, since templateCompanions hands out their pointers. The first
    // undo step comes after the template, so that it is recorded with the template already
    // applied.
    applyDefaultTemplate();
    slTable->AddUndo();
    // Handled, so that it counts as done.
    ON_COMMAND(32903, [] {});
}

CVEXASLDoc::~CVEXASLDoc()
{
    // Views go first, because they draw from the tables deleted below.
    detachViews();
    delete slTable;
    delete jointTable;
    delete summaryTable;
    delete sortTable;
}

CVor_TableBase* CVEXASLDoc::listTable() const
{
    return slTable;
}

std::vector<CVor_TableDocument::Companion> CVEXASLDoc::templateCompanions() const
{
    return {{summaryTable, "vstm2"}, {jointTable, "vstm3"}, {sortTable, "vstm4"}};
}

void CVEXASLDoc::fileOpened(const CString&)
{
    // The main view's OnTabChanged sets this back to 0 once a rebuild succeeds.
    slTable->setSortSteel(1);
}

void CVEXASLDoc::doSortSteel()
{
    slTable->SortSteel(sortTable);
}

void CVEXASLDoc::doSummarySTeel()
{
    // Blanked before the build, so that a build that throws leaves no old key claiming the sheet
    // is current.
    m_sheetKeys[SheetSummary] = CVor_DerivedSheetKey();
    ++m_sheetBuilds;
    slTable->SummarySTeel(summaryTable);
    // Built here, on the main thread: what the build itself stored (price records taken on) is
    // part of what the sheet shows.
    m_sheetKeys[SheetSummary] = currentSheetKey();
}

void CVEXASLDoc::doSummaryJT()
{
    m_sheetKeys[SheetJoint] = CVor_DerivedSheetKey();
    ++m_sheetBuilds;
    slTable->SummaryJT(jointTable);
    m_sheetKeys[SheetJoint] = currentSheetKey();
}

CVor_DerivedSheetKey CVEXASLDoc::currentSheetKey() const
{
    return CVor_DerivedSheetKey::current(slTable, slTable ? slTable->revision() : 0);
}

void CVEXASLDoc::refreshSheet(DerivedSheet which)
{
    if (!slTable || which < 0 || which >= SheetCount || m_sheetKeys[which] == currentSheetKey())
        return;
    if (which == SheetSummary)
        doSummarySTeel();
    else
        doSummaryJT();
}

std::function<void()>& CVEXASLDoc::sortJobStarts()
{
    static std::function<void()> hook;
    return hook;
}

bool CVEXASLDoc::regenerateSortList()
{
    m_jobCancelled = false;
    QWidget* parent = g_progressParent;
    if (!parent)
        parent = AfxGetMainWnd();
    CVEXAJinChengDlg dlg(parent);
    // The hook is copied here on the calling thread, so replacing it during a job does not touch
    // the running worker.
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
