// The derived sheets of a bar list grow with the list: the quantity summary, the sorted list and
// the bar tags of 5 000 bar lines against 20 000, in the same run (the printed ratios are near 4 when each bar
// costs a look-up, near 16 when bars are compared in pairs).
//
//   barlist_derived_bench [small] [repeats]     (5000, 3)
#include "process/liaopaitable.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "sorttabrix.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using benchsupport::best;

// Members of 20 bars; each bar kind comes four times, so the number of kinds grows with the list.
void fill(CVor_SetupTable& t, int bars)
{
    t.clearnAllLineOnly();
    t.m_rules.m_guibing = 1;
    t.m_rules.m_guibingShow = 3;
    const CSteelRecordId shape = benchsupport::straightShape(97, 902);
    for (int i = 0; i < bars; ++i) {
        if (i % 20 == 0) {
            auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / 20 + 1);
            e->setElement(name);
            e->setEleNum(2);
            e->setNull(0);
            t.addLine(e);
        }
        CVor_Steel bar;
        bar.setRecordId(shape);
        const int kind = i % std::max(1, bars / 4);
        bar.setSteel(kind % 3 == 0 ? 1 : 3, float(8 + 2 * (kind % 10)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 10 * (kind / 10));
        bar.setNum(1 + i % 5);
        CString id;
        id.Format("%d", i % 20 + 1);
        bar.setSteelId(id);
        t.Add(bar)->setNull(0);
    }
}

void report(const char* what, int small, double ts, double tl)
{
    std::printf("%-14s %6d lines %9.2f ms   %6d lines %9.2f ms   ratio %.2f (4 is linear)\n", what, small, ts,
                small * 4, tl, tl / ts);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    CVor_SetupTable a, b;
    fill(a, small);
    fill(b, small * 4);

    CVor_SLSumaryTable summary;
    report("summary", small, best(repeats, [&] { a.SummarySTeel(&summary, 0); }),
           best(repeats, [&] { b.SummarySTeel(&summary, 0); }));
    CVor_SortTabrix sorted;
    report("sorted list", small, best(repeats, [&] { a.SortSteel(&sorted, 0); }),
           best(repeats, [&] { b.SortSteel(&sorted, 0); }));
    CVor_LiaoPaiTable tags;
    a.setLiaoPaiType(0);
    b.setLiaoPaiType(0);
    report("tags", small, best(repeats, [&] { a.toLiaoPaiTable(&tags); }),
           best(repeats, [&] { b.toLiaoPaiTable(&tags); }));
    return 0;
}
