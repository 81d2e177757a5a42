// Fills the thumbnail list with 500 shapes and with 50 shapes, in the same run and with the same
// user-id file (read once per fill), and prints the time per fill and the ratio (near 10 when the
// fill grows with the number of shapes and the file costs little).
//   kurvel_bench [repetitions]
#include "recordlistctrl.h"
#include "userid.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;

CVor_ModelRecord* makeRecord(int tag)
{
    auto* r = new CVor_ModelRecord;
    r->AddLSide(150, 60, 150, 240, 1, 0, 0x0000FF);
    r->AddLSide(150, 240, 1350, 240 - tag % 50, 1, 0, 0x0000FF);
    r->AddLSide(1350, 240 - tag % 50, 1350, 60, 1, 0, 0x0000FF);
    r->AddVar("L", 2, "", 750, 225, 40, 6, 0, 0);
    r->AddVar("H", 2, "", 140, 150, 40, 2, 0, 0);
    r->m_id = CSteelRecordId(201 + tag / 900, tag % 900 + 1);
    return r;
}

double fillSeconds(CVor_RecordListCtrl& list, const CVor_RecordList& records, int repetitions)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < repetitions; ++i)
        list.setRecords(&records);
    return std::chrono::duration<double>(Clock::now() - t0).count() / repetitions;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::vector<std::unique_ptr<CVor_ModelRecord>> owned;
    CVor_RecordList large, small;
    for (int i = 0; i < 500; ++i) {
        owned.emplace_back(makeRecord(i));
        large.push_back(owned.back().get());
        if (i < 50)
            small.push_back(owned.back().get());
    }
    {
        CVor_SteelModelUserIdLib ids;
        for (int i = 0; i < 500; i += 2) {
            CString text;
            text.Format("U%d", i);
            ids.addRecord(large[size_t(i)]->getID(), text, 0);
        }
        ids.writeFile("");
    }
    CVor_RecordListCtrl list;
    list.setRecords(&small); // warm up
    const double s50 = fillSeconds(list, small, repetitions * 10);
    const double s500 = fillSeconds(list, large, repetitions);
    std::printf("fill 50 shapes:  %.3f ms\n", s50 * 1e3);
    std::printf("fill 500 shapes: %.3f ms\n", s500 * 1e3);
    std::printf("ratio 500/50:    %.2f\n", s500 / s50);
    return 0;
}
