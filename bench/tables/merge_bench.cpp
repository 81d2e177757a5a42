// Merging equal bars scales with the number of bars: the quantity lines (transformSL with merge)
// and the sorted list of a bar list of 5 000 bars against one of 20 000 bars, with merging on (the
// printed ratios are near 4 when a merge costs a look-up, near 16 when it compares all pairs).
//
//   merge_bench [small] [repeats]     (5000, 3)
#include "modelrecord.h"
#include "modeluse.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "sorttabrix.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using benchsupport::best;

CSteelRecordId shape()
{
    return benchsupport::straightShape(97, 901);
}

// Members of 20 bars (members of 100 bars for the quantity lines, which merge within a member);
// each bar kind comes four times, so the number of kinds grows with the list
// and three bars in four merge into an earlier one.
void fill(CVor_SetupTable& t, int bars, int memberBars = 20)
{
    t.clearnAllLineOnly();
    t.m_rules.m_guibing = 1;
    t.m_rules.m_guibingShow = 0;
    for (int i = 0; i < bars; ++i) {
        if (i % memberBars == 0) {
            auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / memberBars + 1);
            e->setElement(name);
            e->setEleNum(2);
            e->setNull(0);
            t.addLine(e);
        }
        CVor_Steel bar;
        bar.setRecordId(shape());
        const int kind = memberBars == 20 ? i % std::max(1, bars / 4) : (i / memberBars) * 25 + i % 25;
        bar.setSteel(3, float(10 + 2 * (kind % 10)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 10 * (kind / 10));
        bar.setNum(1 + i % 5);
        CString id;
        id.Format("%d", i % 20 + 1);
        bar.setSteelId(id);
        t.Add(bar)->setNull(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int large = small * 4;

    CVor_SetupTable qa, qb;
    fill(qa, small, 100);
    fill(qb, large, 100);
    size_t smallQ = 0, largeQ = 0;
    auto quantity = [](CVor_SetupTable& t, size_t& made) {
        std::vector<CVor_TableBaseLine*> lines = t.transformSL(1);
        made = lines.size();
        for (CVor_TableBaseLine* l : lines)
            delete l;
    };
    const double qs = best(repeats, [&] { quantity(qa, smallQ); });
    const double ql = best(repeats, [&] { quantity(qb, largeQ); });
    std::printf("quantity lines, %d bars: %.1f ms (%zu lines)\n", small, qs, smallQ);
    std::printf("quantity lines, %d bars: %.1f ms (%zu lines)\n", large, ql, largeQ);
    std::printf("ratio %d/%d bars: %.2f (4 is linear)\n", large, small, ql / qs);

    CVor_SetupTable a, b;
    fill(a, small);
    fill(b, large);
    CVor_SortTabrix sorted;
    const double ts = best(repeats, [&] { a.SortSteel(&sorted, 6); });
    const size_t smallLines = sorted.getLines().size();
    const double tl = best(repeats, [&] { b.SortSteel(&sorted, 6); });
    std::printf("sorted list, %d bars: %.1f ms (%zu lines)\n", small, ts, smallLines);
    std::printf("sorted list, %d bars: %.1f ms (%zu lines)\n", large, tl, sorted.getLines().size());
    std::printf("ratio %d/%d bars: %.2f (4 is linear)\n", large, small, tl / ts);
    return 0;
}
