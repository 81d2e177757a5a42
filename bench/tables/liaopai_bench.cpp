// Painting one page of bar tags of a processing list with 5 000 tags against one with 500, as the
// tag view paints: the tags are rebuilt only when the list changed, so a paint costs one page
// whatever the list holds and the ratio stays near 1. The time of one rebuild is printed too.
//
//   liaopai_bench [small] [large] [repeats]     (500, 5000, 30)
#include "backends.h"
#include "modeluse.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"

#include "benchsupport.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

using benchsupport::best;

// Elements of 20 bars, one tag each.
void fill(CVor_ProcessTable& t, int tags, CSteelRecordId shape)
{
    for (int i = 0; i < tags; ++i) {
        if (i % 20 == 0) {
            auto* e = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
            CString name;
            name.Format("KL%d", i / 20 + 1);
            e->setEle(name);
            e->setSteelNull(1);
            t.addLine(e);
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
    t.setLiaoPaiType(1);
    t.setLiaoPaiDirect(3);
}

struct Result
{
    double paint = 0;
    double rebuild = 0;
    size_t tags = 0;
};

Result run(int tags, int repeats, CSteelRecordId shape)
{
    CVor_ProcessTable list;
    fill(list, tags, shape);
    CVor_LiaoPaiTable sheet;
    unsigned long long seen = ~0ull;
    Result r;
    r.rebuild = best(repeats, [&] { list.toLiaoPaiTable(&sheet); });
    r.tags = sheet.getStore().size();
    Vor_RefreshLiaoPaiTable(list, sheet, seen);
    sheet.setPageTo(1, 1);
    CImageDC dc(1754, 1240);
    CRect client(0, 0, 1754, 1240);
    r.paint = best(repeats, [&] {
        Vor_RefreshLiaoPaiTable(list, sheet, seen);
        sheet.Draw(&dc, client);
    });
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int small = argc > 1 ? std::atoi(argv[1]) : 500;
    const int large = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 30;
    const CSteelRecordId shape = benchsupport::straightShape(95, 1);
    const Result a = run(small, repeats, shape);
    const Result b = run(large, repeats, shape);
    std::printf("paint of page 1, %5zu tags: %8.2f ms (rebuild of all tags %8.2f ms)\n", a.tags, a.paint, a.rebuild);
    std::printf("paint of page 1, %5zu tags: %8.2f ms (rebuild of all tags %8.2f ms)\n", b.tags, b.paint, b.rebuild);
    std::printf("paint ratio %.2f for %.1f times the tags\n", b.paint / a.paint, double(b.tags) / double(a.tags));
    return 0;
}
