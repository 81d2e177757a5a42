#include "quantitydoc.h"

#include "afxframe.h"
#include "afxwin.h"
#include "derived/sorttabrix.h"
#include "folders.h"
#include "inputdlgs.h"
#include "mykorvoapp.h"
#include "quantity/sltable.h"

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
    applyDefaultTemplate();
    slTable->AddUndo();
    // Handled, so that it counts as done.
    ON_COMMAND(32903, [] {});
}

CVEXASLDoc::~CVEXASLDoc()
{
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
    slTable->setSortSteel(1);
}

void CVEXASLDoc::doSortSteel()
{
    slTable->SortSteel(sortTable);
}

void CVEXASLDoc::doSummarySTeel()
{
    slTable->SummarySTeel(summaryTable);
}

void CVEXASLDoc::doSummaryJT()
{
    slTable->SummaryJT(jointTable);
}

bool CVEXASLDoc::regenerateSortList()
{
    QWidget* parent = g_progressParent;
    if (!parent)
        parent = AfxGetMainWnd();
    CVEXAJinChengDlg dlg(parent);
    return dlg.runWithProgress(
               [this](void*) -> long {
                   doSortSteel();
                   return 0;
               },
               static_cast<CDocument*>(this)) != FALSE;
}
