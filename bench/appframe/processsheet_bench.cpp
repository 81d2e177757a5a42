// Painting the processing sheet of a detailed processing list twice without an edit, against the
// first paint: the sheet view rebuilds the sheet only when the list, its order or its totals
// changed, so the second paint costs one page while the first merges every line of the list.
//
//   processsheet_bench [lines] [repeats]     (5000, 10)
//
// Each round makes a fresh view over the list (so its first paint rebuilds), paints it once and
// then again; the best times of both paints and their ratio are printed.
#include "modelrecord.h"
#include "modeluse.h"
#include "process/processtable.h"
#include "processviews.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
CSteelRecordId straightShape()
{
    const CSteelRecordId rid(95, 1);
    if (!findRecordById(Armix_UseModelArray(), rid)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = rid;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return rid;
}

// Elements of 20 bars; the bars repeat every 400 lines, so the sheet merges them.
void fill(CVor_ProcessTable& t, int lines)
{
    const CSteelRecordId shape = straightShape();
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % 20 == 0) {
            auto* e = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
            CString name;
            name.Format("KL%d", i / 20 + 1);
            e->setEle(name);
            e->setSteelNull(1);
            t.addLine(e);
            continue;
        }
        CVor_ProcessSteel bar;
        bar.setRecordId(shape);
        bar.setSteel(3, float(8 + 2 * (i % 10)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 50 * (i % 40));
        bar.setNum(1 + i % 5);
        CString number;
        number.Format("%d", i % 20 + 1);
        bar.setSteelId(number);
        bar.setNull(0);
        t.Add(&bar);
    }
    t.regenData();
}

double paintMs(QWidget* w)
{
    const auto start = std::chrono::steady_clock::now();
    w->repaint();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 10;

    CVor_ProcessTable list;
    fill(list, lines);
    CDocument doc;
    double first = 1e300, second = 1e300;
    int rebuilds = 0;
    for (int r = 0; r < repeats; ++r) {
        CVor_ProcessListTable sheet;
        CVEXAProcessListView view;
        view.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 1200, 900), nullptr, 1);
        view.SetDocument(&doc);
        view.setTable(&sheet);
        view.setDetailList(&list);
        view.widget()->show();
        QApplication::processEvents();
        // Showing the window may already have painted it: the round starts from an unbuilt sheet.
        view.setDetailList(&list);
        const int before = view.rebuildCount();
        first = std::min(first, paintMs(view.widget()));
        second = std::min(second, paintMs(view.widget()));
        rebuilds += view.rebuildCount() - before;
        view.SetDocument(nullptr);
    }
    std::printf("processing sheet of %d lines: first paint %8.2f ms, second paint %8.2f ms\n", list.getLineCount(),
                first, second);
    std::printf("second/first %.3f (%d rebuilds in %d rounds of two paints)\n", second / first, rebuilds, repeats);
    return 0;
}
