/*
 * Passes the calls made on the target to its table view, holding no state of the table itself. The
 * view must be set before any call, since it is used without a test, whereas its table may be
 * absent: the queries that read the table then answer false, 0 pages or a scale of 1.0.
 */
#include "tabletarget.h"

#include "tableview.h"

bool CVEXATableTarget::canCopy() { return view->canCopy() != 0; }
bool CVEXATableTarget::canPaste() { return view->canPaste() != 0; }
bool CVEXATableTarget::canUndo() { return view->canUndo() != 0; }
bool CVEXATableTarget::canRedo() { return view->canRedo() != 0; }
int CVEXATableTarget::getViewType() { return view->getViewType(); }
// The table is tested first, so a view without one counts as not showing the cover.
bool CVEXATableTarget::showsCover() { return view->getTable() && view->getTable()->getCurPage() == 0; }
bool CVEXATableTarget::hasTable() { return view->getTable() != nullptr; }
void CVEXATableTarget::OnDeleteRow() { view->OnDeleteRow(0, 0); }
void CVEXATableTarget::OnCopy() { view->OnCopy(0, 0); }
void CVEXATableTarget::OnSelectAllLineOfPage() { view->OnSelectAllLineOfPage(); }
void CVEXATableTarget::OnCutRow() { view->OnCutRow(); }
void CVEXATableTarget::OnPaste() { view->OnPaste(0, 0); }
void CVEXATableTarget::OnUndo() { view->OnUndo(0, 0); }
void CVEXATableTarget::OnRedo() { view->OnRedo(0, 0); }
void CVEXATableTarget::SearchAndReplace(int mode) { view->SearchAndReplace(mode); }
void CVEXATableTarget::doTextbig() { view->doTextbig(); }
void CVEXATableTarget::doTextsmall() { view->doTextsmall(); }

void CVEXATableTarget::setSelLineTextColor(COLORREF color)
{
    // Without a table the colour is dropped and the selection is not touched.
    if (view->getTable())
        view->selection().setSelLineTextColor(color);
}

void CVEXATableTarget::setSelLineHighNum(int rows)
{
    if (view->getTable())
        view->selection().setSelLineHighNum(rows);
}

void CVEXATableTarget::repaint() { view->Invalidate(TRUE); }

LRESULT CVEXATableTarget::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return view->SendMessage(message, wParam, lParam);
}

void CVEXATableTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    view->PostMessage(message, wParam, lParam);
}

int CVEXATableTarget::getPages() { return view->getTable() ? view->getTable()->getPages() : 0; }
int CVEXATableTarget::getCurPage()
{
    CVor_TableBase* t = view->getTable();
    // The raw page number goes through Vor_ShownPage together with the page count, while
    // showsCover compares the raw number with 0.
    return t ? Vor_ShownPage(t->getCurPage(), t->getPages()) : 0;
}
bool CVEXATableTarget::hasCoverPage() { return view->getTable() && view->getTable()->haveFengmian(); }
// A scale of 1.0 leaves sizes unchanged for a caller that multiplies by it.
double CVEXATableTarget::getScale() { return view->getTable() ? view->getTable()->getScale() : 1.0; }
void CVEXATableTarget::pageTo(int page) { view->pageTo(page); }
void CVEXATableTarget::ZoomScale(double factor) { view->ZoomScale(factor); }
double CVEXATableTarget::getsellineWeight() { return view->getsellineWeight(); }
// Any nonzero value shows the dialog; the view expects a window show command, not a flag.
void CVEXATableTarget::showDlg(int show) { view->showDlg(show ? SW_SHOW : SW_HIDE); }
