// A cell edit in a bar list window with both panes open against both closed:
//
//   frame_bench [lines] [members] [edits]     (10000, 500, 200)
//
// Each edit changes the count of one bar through the bar list view, which tells its frame; the
// frame refreshes the table structure pane once after the edit's event (with the tree in front,
// so it is really rebuilt when the members change). The ratio open/closed near 1 says the panes
// cost the edit next to nothing.
#include "mainframe.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setupframe.h"
#include "setupview.h"
#include "shellids.h"
#include "structurepane.h"

#include <QApplication>
#include <QDockWidget>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
void fill(CVor_SetupTable& t, int lines, int members)
{
    t.clearnAllLineOnly();
    const int per = std::max(1, lines / std::max(1, members));
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % per == 0 && i / per < members) {
            auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / per + 1);
            l->setElement(name);
            l->setEleNum(1 + i % 3);
            l->setNull(0);
            t.addLine(l);
            continue;
        }
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 50);
        bar.setSteelId(id);
        bar.setSteel(3, float(8 + 2 * (i % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + i % 5000);
        bar.setNum(1 + i % 7);
        t.Add(bar);
    }
    t.setPageTo(1, 1);
}

double editsMs(CVor_SetupView2* view, int edits)
{
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < edits; ++k) {
        CString text;
        text.Format("%d", 2 + k % 5);
        view->EndCellEdit(3, 6, text);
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
    const int members = argc > 2 ? std::atoi(argv[2]) : 500;
    const int edits = argc > 3 ? std::atoi(argv[3]) : 200;

    CMykorvoApp app;
    if (!app.InitInstance({}))
        return 1;
    app.mainFrame()->resize(1600, 1000);
    app.mainFrame()->show();
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
    if (!doc)
        return 1;
    auto* frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
    fill(*doc->setupTable, lines, members);
    frame->attachTable(doc->setupTable);
    CVor_SetupView2* view = frame->mainView()->setupView();
    QApplication::processEvents();

    // Both panes open, the structure tree in front.
    frame->pane(CVEXASetUpFrame::PANE_TABLENODE)->raise();
    QApplication::processEvents();
    editsMs(view, 10);
    const double open = editsMs(view, edits);
    const int items = frame->tableNodePane()->tree()->topLevelItem(0)->childCount();

    // Both closed.
    frame->pane(CVEXASetUpFrame::PANE_PROPERTY)->hide();
    frame->pane(CVEXASetUpFrame::PANE_TABLENODE)->hide();
    QApplication::processEvents();
    editsMs(view, 10);
    const double closed = editsMs(view, edits);

    std::printf("bar list window, %d lines, %d members (%d tree items), %d cell edits\n", doc->setupTable->getLineCount(),
                members, items, edits);
    std::printf("  panes open   %9.2f ms  (%.3f ms per edit)\n", open, open / edits);
    std::printf("  panes closed %9.2f ms  (%.3f ms per edit)\n", closed, closed / edits);
    std::printf("  ratio open/closed %.2f\n", open / closed);
    doc->SetModifiedFlag(FALSE);
    return 0;
}
