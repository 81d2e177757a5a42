// Numbering a bar list with equal bars sharing numbers, and the data check, on 5 000 and on
// 20 000 bars. Both look equal bars up in buckets instead of comparing every pair, so four times
// the bars should take about four times as long; a pass over all pairs takes sixteen times.
//
//   barlist_number_bench [small] [repeats]     (5000, 3); the large list has four times as many
//
// Prints the times and the ratio large / small of each operation.
#include "modelrecord.h"
#include "modeluse.h"
#include "setuptable.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The best of repeats runs of f, prepare run untimed before each.
double best(int repeats, const std::function<void()>& prepare, const std::function<void()>& f)
{
    return benchsupport::best(repeats, f, prepare);
}

CSteelRecordId shape()
{
    return benchsupport::straightShape(98, 1);
}

// Members of 40 bars; about every third bar repeats an earlier one of the list.
std::unique_ptr<CVor_SetupTable> makeList(int bars)
{
    auto t = std::make_unique<CVor_SetupTable>();
    t->clearnAllLineOnly();
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < bars; ++i) {
        if (i % 40 == 0) {
            auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / 40 + 1);
            e->setElement(name);
            e->setEleNum(1);
            e->setNull(0);
            t->addLine(e);
        }
        const unsigned r = next();
        const unsigned pick = r % 3 == 0 && i > 0 ? next() % unsigned(i) : unsigned(i);
        CVor_Steel bar;
        bar.setRecordId(shape());
        bar.setSteel(3, float(8 + 2 * (pick % 12)), 0);
        bar.setAutoLength(0);
        bar.setLength(int(1000 + 10 * (pick * 7919u % 1100u)));
        bar.setNum(1 + int(pick % 5));
        t->Add(bar);
    }
    t->setPageTo(1, 1);
    return t;
}

struct Times
{
    double number = 0, fill = 0, check = 0;
};

Times measure(int bars, int repeats)
{
    Times out;
    std::unique_ptr<CVor_SetupTable> t = makeList(bars);
    auto clear = [&] {
        for (CVor_TableBaseLine* l : t->getLines())
            if (auto* bar = static_cast<CVor_SetupTableLine*>(l)->getSteelBar())
                bar->setSteelId(CString());
    };
    out.number = best(repeats, clear, [&] { t->NumberSteel(1, 1, 1); });
    // Only the bars without a number: every other bar loses its number first.
    auto halve = [&] {
        int k = 0;
        for (CVor_TableBaseLine* l : t->getLines())
            if (auto* bar = static_cast<CVor_SetupTableLine*>(l)->getSteelBar())
                if (k++ % 2)
                    bar->setSteelId(CString());
    };
    out.fill = best(repeats, halve, [&] { t->NumberSteel(1, 0, 1); });
    out.check = best(repeats, [] {}, [&] {
        CString html;
        t->CheckData(html);
    });
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const Times a = measure(small, repeats);
    const Times b = measure(4 * small, repeats);
    std::printf("bars %d / %d (a pass over all pairs gives a ratio of 16)\n", small, 4 * small);
    std::printf("numbering, equal bars share:   %9.1f ms  %9.1f ms  ratio %.2f\n", a.number, b.number,
                b.number / a.number);
    std::printf("numbering the unnumbered:      %9.1f ms  %9.1f ms  ratio %.2f\n", a.fill, b.fill, b.fill / a.fill);
    std::printf("data check:                    %9.1f ms  %9.1f ms  ratio %.2f\n", a.check, b.check,
                b.check / a.check);
    return 0;
}
