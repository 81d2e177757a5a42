// Find all over a bar list of 5 000 and of 20 000 lines: every hit gets its page and row from one
// walk over the pages, so four times the lines should take about four times as long (a lookup of
// each hit's place from the start of the table would take sixteen times).
//
//   barlist_find_bench [small] [repeats]     (5000, 3); the large list has four times as many
//
// Prints the times, the hit counts and the ratio large / small.
#include "setuptable.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Bars numbered 1, 2, ...; every second one holds "5" in its number, so hits are many.
std::unique_ptr<CVor_SetupTable> makeList(int lines)
{
    auto t = std::make_unique<CVor_SetupTable>();
    t->clearnAllLineOnly();
    const CSteelRecordId shape = benchsupport::straightShape(98, 1);
    for (int i = 0; i < lines; ++i) {
        CVor_Steel bar;
        bar.setRecordId(shape);
        bar.setSteel(3, float(8 + 2 * (i % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + i % 997);
        bar.setNum(1 + i % 5);
        CString number;
        number.Format(i % 2 ? "A%d" : "5-%d", i + 1);
        bar.setSteelId(number);
        t->Add(bar);
    }
    t->setPageTo(1, 1);
    return t;
}

struct Result
{
    double ms = 0;
    size_t hits = 0;
};

Result measure(int lines, int repeats)
{
    std::unique_ptr<CVor_SetupTable> t = makeList(lines);
    Result r;
    r.ms = benchsupport::best(repeats, [&] {
        std::vector<CVor_SearchHit> hits = t->searchAllHits(CString("5"), 1, 1, 1, 1);
        int k = 0;
        for (const CVor_SearchHit& h : hits)
            (void)t->searchEntryText(++k, h, 1);
        r.hits = hits.size();
    });
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const Result a = measure(small, repeats);
    const Result b = measure(4 * small, repeats);
    std::printf("lines %d / %d (a lookup per hit from the table's start gives a ratio of 16)\n", small, 4 * small);
    std::printf("find all with result texts: %9.1f ms (%zu hits)  %9.1f ms (%zu hits)  ratio %.2f\n", a.ms, a.hits,
                b.ms, b.hits, b.ms / a.ms);
    return 0;
}
