// Painting a full bar list page with a long page summary at zoom 4 against the same page without
// the summary: the ratio shows what fitting the summary text into its cell costs.
//
//   barlist_page_bench [repeats]     (20)
#include "backends.h"
#include "setuptable.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

using benchsupport::best;

// One full page of bars of many specifications, so the summary has many entries.
void fill(CVor_SetupTable& t, CSteelRecordId shape)
{
    t.clearnAllLineOnly();
    const int rows = t.pageRowNum();
    for (int i = 0; i < rows; ++i) {
        CVor_Steel bar;
        bar.setRecordId(shape);
        bar.setSteel(1 + i % 4, float(6 + 2 * (i % 14)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 250 * i);
        bar.setNum(1 + i % 7);
        CString number;
        number.Format("%d", i + 1);
        bar.setSteelId(number);
        t.Add(bar);
    }
}

double paint(CVor_SetupTable& t, int repeats)
{
    CImageDC dc(1240, 1754);
    CRect client(0, 0, 1240, 1754);
    t.setScale(4.0);
    t.setPageTo(1, 1);
    return best(repeats, [&] { t.Draw(&dc, client); });
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const CSteelRecordId shape = benchsupport::straightShape(98, 160);
    CVor_SetupTable with;
    fill(with, shape);
    with.m_pageSummary = 1;
    CVor_SetupTable without;
    fill(without, shape);
    without.m_pageSummary = 0;
    const double a = paint(without, repeats);
    const double b = paint(with, repeats);
    std::printf("page without summary: %8.2f ms\n", a);
    std::printf("page with summary:    %8.2f ms (%d characters)\n", b, with.AmountOfCurPage(0).GetLength());
    std::printf("summary ratio %.2f\n", b / a);
    return 0;
}
