// The quantity list's summary by grade and diameter and its numbering with merging, over a list
// of 20 000 bars against the same list of 5 000 bars in the same run. Both walk the list once (the
// raw-material file is read once per summary, equal bars are found through an index), so each
// printed ratio should stay near 4.
//
//   quantity_bench [small] [repeats]     (5000, 3); the large list has four times as many bars
#include "modelrecord.h"
#include "modeluse.h"
#include "quantity/sltable.h"

#include "benchsupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using benchsupport::best;

CSteelRecordId shape()
{
    return benchsupport::straightShape(95, 7);
}

// Element types of 10 elements of 20 bars; every spec and length recurs, so merging finds bars.
void fill(CVor_SLTable& t, int bars)
{
    static const float sizes[] = {6, 8, 10, 12, 14, 16, 18, 20, 22, 25, 28, 32};
    int n = 0;
    for (int e = 0; n < bars; ++e) {
        if (e % 10 == 0) {
            auto* type = new CVor_SLTableLine(VOR_SL_ELETYPE);
            CString name;
            name.Format("类型%d", e / 10 % 8);
            type->setEleType(name);
            t.addLine(type);
        }
        auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
        element->setElement("KL");
        element->setEleNum(1 + e % 4);
        t.addLine(element);
        for (int i = 0; i < 20 && n < bars; ++i, ++n) {
            CVor_Steel bar;
            bar.setRecordId(shape());
            bar.setSteel(1 + n % 4, sizes[n % 12], n % 9 == 0 ? 1 : 0);
            bar.setAutoLength(0);
            bar.setLength(1000 + 250 * (n * 7 % 997));
            bar.setNum(1 + n % 6);
            bar.m_kind = n % 5 == 0 ? 1 : 0;
            bar.setSteelId("0");
            t.Add(&bar);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const int small = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    CVor_SLTable a{CVor_UndoSnapshot{}}, b{CVor_UndoSnapshot{}};
    fill(a, small);
    fill(b, small * 4);
    auto summary = [](CVor_SLTable& t) {
        return [&t] { std::unique_ptr<CVor_SLSumaryTable> s(t.SummarySTeel(nullptr)); };
    };
    auto numbering = [](CVor_SLTable& t) { return [&t] { t.numSteel(1, 1); }; };
    const double sa = best(repeats, summary(a)), sb = best(repeats, summary(b));
    const double na = best(repeats, numbering(a)), nb = best(repeats, numbering(b));
    std::printf("SummarySTeel  %6d bars %9.2f ms   %6d bars %9.2f ms   ratio %.2f\n", small, sa, small * 4, sb,
                sb / sa);
    std::printf("numSteel(1,1) %6d bars %9.2f ms   %6d bars %9.2f ms   ratio %.2f\n", small, na, small * 4, nb,
                nb / na);
    return 0;
}
