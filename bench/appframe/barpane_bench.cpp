// Stepping the current row in a bar list window with the property pane open against closed:
//
//   barpane_bench [lines] [steps]     (10000, 1000)
//
// Each step moves the current row down (or up, at the turn) through the bar list view, which tells
// its frame; the frame hands the table to the property pane once after the step's event. On a bar
// row the pane updates its bar page in place. The ratio open/closed says what the pane costs a step.
#include "barproppane.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "propertygrid.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setupview.h"

#include <QApplication>
#include <QDockWidget>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
void fill(CVor_SetupTable& t, int lines)
{
    t.clearnAllLineOnly();
    for (int i = 0; t.getLineCount() < lines; ++i) {
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 50);
        bar.setSteelId(id);
        bar.setSteel(i % 4 == 0 ? 1 : 3, float(8 + 2 * (i % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + i % 5000);
        bar.setNum(1 + i % 7);
        t.Add(bar);
    }
    t.setPageTo(1, 1);
}

double stepsMs(CVor_SetupView2* view, int steps)
{
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
        // Down through the first page's rows and back up.
        if ((k / 20) % 2 == 0)
            view->OnSelectNext();
        else
            view->OnSelectPrev();
        QApplication::processEvents();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVO_NO_AUTO_UPDATE_CHECK", "1");
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;

    CMykorvoApp app;
    if (!app.InitInstance({}))
        return 1;
    app.mainFrame()->resize(1600, 1000);
    app.mainFrame()->show();
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
    if (!doc)
        return 1;
    auto* frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
    fill(*doc->setupTable, lines);
    CVor_SetupTable* t = doc->setupTable;
    t->clearSelect();
    t->AddSelect(1, 0);
    t->setCurRow(1);
    frame->attachTable(t);
    CVor_SetupView2* view = frame->mainView()->setupView();
    frame->pane(CVEXASetUpFrame::PANE_PROPERTY)->show();
    frame->pane(CVEXASetUpFrame::PANE_PROPERTY)->raise();
    QApplication::processEvents();
    CSteelPropertiesPane* pane = frame->propertiesPane();
    if (!pane)
        return 1;

    stepsMs(view, 20);
    QTreeWidgetItem* before = pane->grid()->item(CSteelPropertiesPane::ID_GRADE);
    const double open = stepsMs(view, steps);
    const bool inPlace = pane->grid()->item(CSteelPropertiesPane::ID_GRADE) == before && before;
    // The pane's own share: its in-place refresh alone, painted.
    const auto r0 = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
        pane->refresh(0);
        QApplication::processEvents();
    }
    const double refreshOnly = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count();
    const auto u0 = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k)
        pane->refreshSteelPage();
    const double unpainted = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - u0).count();
    QApplication::processEvents();

    frame->pane(CVEXASetUpFrame::PANE_PROPERTY)->hide();
    frame->pane(CVEXASetUpFrame::PANE_TABLENODE)->hide();
    QApplication::processEvents();
    stepsMs(view, 20);
    const double closed = stepsMs(view, steps);

    std::printf("bar list window, %d lines, %d row steps (bar page refreshed in place: %s)\n",
                t->getLineCount(), steps, inPlace ? "yes" : "no");
    std::printf("  pane open    %9.2f ms  (%.3f ms per step)\n", open, open / steps);
    std::printf("  pane closed  %9.2f ms  (%.3f ms per step)\n", closed, closed / steps);
    std::printf("  ratio open/closed %.2f\n", open / closed);
    std::printf("  the pane's refresh alone: %.3f ms per step painted, %.3f ms unpainted\n", refreshOnly / steps,
                unpainted / steps);
    doc->SetModifiedFlag(FALSE);
    return 0;
}
