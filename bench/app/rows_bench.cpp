// The agent bridge's row reads over bar lists of 10 000 and 100 000 lines:
//
//   rows_bench [small] [large] [repeats]     (10000, 100000, 3)
//
// list_rows asks for the last page of 200 rows, validate checks the whole table; both walk every
// row, so ten times the rows should take about ten times as long (not a hundred). The tables are
// members of 20 lines each (an element row, then manual bars whose numbers repeat in every member,
// so validation compares every bar with the first of its number and reports each repeat).
#include "bridgerows.h"
#include "setuptable.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

using nlohmann::json;

namespace {

void fill(CVor_SetupTable& t, int lines)
{
    t.clearnAllLineOnly();
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % 20 == 0) {
            auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            l->setNull(0);
            CString name;
            name.Format("KL%d", i / 20 + 1);
            l->setElement(name);
            l->setEleNum(1 + i % 3);
            t.addLine(l);
            continue;
        }
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 20);
        bar.setSteelId(id);
        bar.setSteel(3, float(8 + 2 * (i % 20 % 12)), 0);
        bar.setNum(1 + i % 7);
        bar.setAutoLength(0);
        bar.setLength(1000 + 100 * (i % 20));
        bar.setJianju("100/200");
        bar.setRemark("梁底筋|通长");
        t.Add(bar);
    }
}

double bestMs(int repeats, const std::function<void()>& f)
{
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;

    CVor_SetupTable a, b;
    fill(a, small);
    fill(b, large);
    bool sound = true;
    const auto lastPage = [&](CVor_SetupTable& t, int lines) {
        const int offset = lines > 200 ? lines - 200 : 0;
        const json page = dispatchRead(t, "list_rows", {{"offset", offset}, {"limit", 200}});
        sound = sound && page.at("total") == lines && page.at("items").size() == size_t(lines - offset) &&
                !page.at("has_more").get<bool>();
    };
    const auto validate = [&](CVor_SetupTable& t, int lines) {
        const json v = dispatchRead(t, "validate", json::object());
        sound = sound && v.at("checked_rows") == lines && !v.at("issues").empty();
    };
    const double listSmall = bestMs(repeats, [&] { lastPage(a, small); });
    const double listLarge = bestMs(repeats, [&] { lastPage(b, large); });
    const double valSmall = bestMs(repeats, [&] { validate(a, small); });
    const double valLarge = bestMs(repeats, [&] { validate(b, large); });

    std::printf("bridge row reads, %d against %d lines (best of %d)\n", large, small, repeats);
    std::printf("  list_rows, last page of 200:  %10.2f ms  %10.2f ms   ratio %.2f\n", listSmall, listLarge,
                listLarge / listSmall);
    std::printf("  validate:                     %10.2f ms  %10.2f ms   ratio %.2f\n", valSmall, valLarge,
                valLarge / valSmall);
    std::printf("  answers complete: %s\n", sound ? "yes" : "NO");
    return sound ? 0 : 1;
}
