/*
 * Runs a table view's print path into a Qt preview dialog or onto a printer, and names the keys a
 * table view keeps for itself. Vor_PrintPreview prepares the print information and the dialog;
 * each paint request then calls Vor_PrintPages, which draws the whole page range again. The print
 * information is a local that the paint handler refers to, so the dialog has to finish before the
 * function returns.
 */
#include "printpreview.h"

#include "printdc.h"
#include "printsetup.h"
#include "tableview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

std::function<int(QPrintPreviewDialog&)>& Vor_PrintPreviewRunner()
{
    static std::function<int(QPrintPreviewDialog&)> run = [](QPrintPreviewDialog& dlg) { return dlg.exec(); };
    return run;
}

void Vor_PrintPreview(CVor_TableViewBase* view)
{
    CVor_TableBase* table = view ? view->getTable() : nullptr;
    if (!table)
        return;
    table->resetPages();
    const int current = table->getCurPage();
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!view->OnPreparePrinting(&info))
        return;
    // The preview shows every page, the cover first when the table has one.
    info.SetMinPage(table->haveFengmian() ? 0 : 1);
    QPrinter* printer = info.m_pPD->GetPrinter();
    printer->setPageOrientation(table->m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dlg(printer, view->widget());
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [view, &info](QPrinter* p) { Vor_PrintPages(view, p, &info); });
    Vor_PrintPreviewRunner()(dlg);
    // The table is asked for again after the dialog's event loop instead of trusting the earlier
    // pointer; a null one skips the restore.
    if (CVor_TableBase* t = view->getTable()) {
        t->setPageTo(current, 1);
        view->Invalidate(TRUE);
    }
}

void Vor_PrintPages(CVor_TableViewBase* view, QPrinter* printer, CPrintInfo* info)
{
    CVor_TableBase* table = view ? view->getTable() : nullptr;
    if (!table || !printer || !info)
        return;
    CPrinterDC dc(printer);
    view->OnBeginPrinting(&dc, info);
    if (dc.StartDoc(table->m_varTitle.m_formula.GetString()) > 0) {
        // Page 0 is the cover: a range of 0 to 3 draws four pages, 1 to 3 leaves the cover out.
        for (UINT page = info->GetMinPage(); page <= info->GetMaxPage() && info->m_bContinuePrinting; ++page) {
            info->m_nCurPage = page;
            view->OnPrepareDC(&dc, info);
            dc.StartPage();
            view->OnPrint(&dc, info);
            if (dc.EndPage() <= 0)
                break;
        }
        dc.EndDoc();
    }
    // Runs even when StartDoc failed, to pair with OnBeginPrinting.
    view->OnEndPrinting(&dc, info);
}

bool Vor_TableViewKeepsKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl matters for the letters alone: Ctrl+C is kept, a plain C is not.
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F10: return true;
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_F:
    case Qt::Key_H: return ctrl;
    default: return false;
    }
}
