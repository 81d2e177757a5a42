/*
 * Connects the three tabs of a processing list window to their views and to the tables of its
 * document. A tab number selects the view class in Vor_NewProcessTabView and the table in tableOf.
 * Switching tabs only moves the pane, the focus and the active view; the derived tables catch up
 * later, when the view's paint calls beforePaint.
 */
#include "processframe.h"

#include "liaopaiview.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "processdoc.h"
#include "processeditview.h"
#include "processviews.h"
#include "tagview.h"

// Indexed by Tab, so the order must match the enum.
const char16_t* const CVEXA_ProcessMainView::kCaptions[TabCount] = {u"加工明细单", u"加工汇总单", u"钢筋料牌"};

namespace {
template <class View>
CVor_TableViewBase* painted(const std::function<void()>& beforePaint)
{
    auto* v = new View;
    v->beforePaint = beforePaint;
    return v;
}
}

CVor_TableViewBase* Vor_NewProcessTabView(int tab, const std::function<void()>& beforePaint)
{
    switch (tab) {
    case CVEXA_ProcessMainView::TabDetail:
        return painted<CVEXAProcessView>(beforePaint);
    case CVEXA_ProcessMainView::TabSheet:
        return painted<CVEXAProcessListView>(beforePaint);
    case CVEXA_ProcessMainView::TabTags:
        return painted<CVEXALiaoPaiView>(beforePaint);
    default:
        return nullptr;
    }
}

std::vector<const char16_t*> CVEXA_ProcessMainView::captions() const
{
    // The braces hold a begin and an end pointer, not two captions: the vector receives the whole
    // array.
    return {kCaptions, kCaptions + TabCount};
}

CVor_TableViewBase* CVEXA_ProcessMainView::newTabView(int tab, const std::function<void()>& beforePaint)
{
    return Vor_NewProcessTabView(tab, beforePaint);
}

CVEXAProcessDoc* CVEXA_ProcessMainView::processDoc() const
{
    return dynamic_cast<CVEXAProcessDoc*>(GetDocument());
}

CVor_TableBase* CVEXA_ProcessMainView::tableOf(int tab) const
{
    CVEXAProcessDoc* doc = processDoc();
    if (!doc)
        return nullptr;
    switch (tab) {
    case TabDetail:
        return doc->processTable;
    case TabSheet:
        return doc->processListTable;
    case TabTags:
        return doc->liaoPaiTable;
    default:
        return nullptr;
    }
}

void CVEXA_ProcessMainView::beforePaint(int tab)
{
    // Runs before the document check, so the views are matched to the current tables first.
    syncTables();
    CVEXAProcessDoc* doc = processDoc();
    if (!doc)
        return;
    // The sheet and the tag views rebuild their tables from the detailed list when it changed.
    if (tab == TabSheet) {
        // The list is handed over only when it differs, because setDetailList discards the record
        // of the last build; calling it on each paint would rebuild the sheet each time. The view
        // then does the rebuild itself in OnDraw.
        if (auto* sheet = dynamic_cast<CVEXAProcessListView*>(tabView(TabSheet))) {
            if (sheet->detailList() != doc->processTable)
                sheet->setDetailList(doc->processTable);
        } else {
            // Without that view class nothing else compares change counts, so the document does
            // it.
            doc->refreshListSheet();
        }
    } else if (tab == TabTags) {
        if (auto* tags = dynamic_cast<CVEXALiaoPaiView*>(tabView(TabTags)))
            if (tags->processList() != doc->processTable)
                tags->setProcessList(doc->processTable);
    }
}

void CVEXA_ProcessMainView::OnTabChanged()
{
    if (!m_tabs)
        return;
    const int d = m_tabs->GetCurSel();
    // The pane gets true for the detailed list (0) and false for the sheet (1) and the tags (2).
    if (m_frame)
        m_frame->showPaneForTab(d <= 0);
    syncTables();
    // The chosen tab's view becomes the frame's active view: the commands of its menus reach it.
    focus(tabView(d == TabDetail ? TabDetail : d == TabSheet ? TabSheet : TabTags), true);
    // The repaint is what sets off beforePaint, and with it any rebuild that is due.
    if (CVor_TableViewBase* v = tabView(d))
        v->Invalidate();
}

CVEXAProcessDoc* CVEXAProcessFrame::processDoc() const
{
    // GetActiveDocument is not a const method, hence the cast; nothing is changed through it here.
    return dynamic_cast<CVEXAProcessDoc*>(const_cast<CVEXAProcessFrame*>(this)->GetActiveDocument());
}

CVor_TableBase* CVEXAProcessFrame::mainTable() const
{
    CVEXAProcessDoc* doc = processDoc();
    return doc ? doc->processTable : nullptr;
}

void CVEXAProcessFrame::autoSaveDocument()
{
    if (CVEXAProcessDoc* doc = processDoc())
        doc->autoSave();
}
