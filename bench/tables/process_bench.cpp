// Renumbering and checking a detailed processing list (regenData followed by CheckData) of 5 000
// and of 20 000 bars, and the ratio of the two times; the same for building its sheet. Equal bars are found through an index, so
// four times the bars should take about four times as long (a pass comparing every bar with every
// earlier one would take sixteen times).
//
//   process_bench [small] [large] [repeats]     (5000, 20000, 5)
#include "modeluse.h"
#include "process/processtable.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using benchsupport::best;

// Four shapes of one to four straight sides in the table of records in use.
void addShapes()
{
    for (int k = 1; k <= 4; ++k) {
        auto* r = new CVor_ModelRecord;
        r->m_id = CSteelRecordId(95, k);
        for (int i = 0; i < k; ++i)
            r->AddLSide(100, 100 + i * 50, 1400, 100 + i * 50, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
}

// Elements of 40 bars each under a story heading every 25 elements; the bars of an element repeat
// in every seventh element, under the same numbers, as in a real list (whose check finds little).
void fill(CVor_ProcessTable& t, int bars)
{
    int element = 0;
    for (int i = 0; i < bars; ++i) {
        if (i % 40 == 0) {
            if (element % 25 == 0) {
                auto* story = new CVor_ProcessTableEditLine(VOR_PEDIT_STORY);
                CString name;
                name.Format("%d层", element / 25 + 1);
                story->setStory(name);
                story->setSteelNull(1);
                t.addLine(story);
            }
            auto* e = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
            CString name;
            name.Format("KL%d", ++element);
            e->setEle(name);
            e->setSteelNull(1);
            t.addLine(e);
        }
        const int k = i % 40;
        CVor_ProcessSteel bar;
        bar.setRecordId(CSteelRecordId(95, 1 + k % 4));
        bar.setSteel(3, float(8 + 2 * (k % 10)), 0);
        bar.setAutoLength(0);
        bar.setLength(1000 + 50 * k + (element % 7) * 10);
        bar.setNum(1 + (i % 5));
        CString number;
        number.Format("%d-%d", element % 7, k + 1);
        bar.setSteelId(number);
        bar.setNull(0);
        t.Add(&bar);
    }
}

double run(int bars, int repeats, int& problems, double& sheet)
{
    CVor_ProcessTable t;
    fill(t, bars);
    const double check = best(repeats, [&] {
        t.regenData();
        CString html;
        t.CheckData(html);
        problems = html.GetLength();
    });
    CVor_ProcessListTable s;
    sheet = best(repeats, [&] { t.toListSheet(&s); });
    return check;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    addShapes();
    int reportSmall = 0, reportLarge = 0;
    double sheetSmall = 0, sheetLarge = 0;
    const double a = run(small, repeats, reportSmall, sheetSmall);
    const double b = run(large, repeats, reportLarge, sheetLarge);
    std::printf("regenData + CheckData, %6d bars: %9.1f ms (report %d bytes)\n", small, a, reportSmall);
    std::printf("regenData + CheckData, %6d bars: %9.1f ms (report %d bytes)\n", large, b, reportLarge);
    std::printf("ratio %.2f for %.1f times the bars (a pass over all earlier bars: %.1f)\n", b / a,
                double(large) / small, double(large) * large / (double(small) * small));
    std::printf("toListSheet: %.1f ms and %.1f ms, ratio %.2f\n", sheetSmall, sheetLarge, sheetLarge / sheetSmall);
    return 0;
}
