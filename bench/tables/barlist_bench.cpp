// A bar list of 100 000 lines: opening it, saving it and recording one undo snapshot of it, each
// against a plain read and write of the same file bytes in the same run.
//
//   barlist_bench [lines] [repeats]     (100000, 3)
//
// The plain write flushes to the disk as the save does; the save also writes the table to memory,
// reads it back and writes the copy that was read (its safety), so its ratio says what that costs.
// The save is timed twice: of the list as made in memory (no undo snapshot) and of the list as
// opened, whose memory copy shares the lines its undo snapshot holds.
//
// One run, 100 000 lines (63.1 MB), Release, the shared 8-core machine at load 1; the ratio is to the
// plain read plus the plain write (goal: open and save within 3x):
//                        before (fb5592e)      after
//   open                 1 200 ms, 3.70x       800 ms, 2.41x
//   save                   792 ms, 2.44x       611 ms, 1.84x
//   save, as opened        625 ms, 1.93x       459 ms, 1.38x
//   undo snapshot          321 ms              137 ms
// Three runs of each, one after the other: open 3.70-5.49x before, 2.41-2.84x after; save 2.44-3.50x
// before, 1.84-2.24x after. Fresh memory is most of an open's time on this machine (a page fault costs
// about 13 us, and the open touches 225 MB), so the figures move with the machine's load.
#include "afxfile.h"
#include "setuptable.h"

#include <QDir>
#include "benchsupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <malloc.h>
#include <time.h>

namespace {

using benchsupport::best;

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The best of `repeats` runs as `best` gives it, and the processor time of that run in `cpu`
// (on a loaded machine the clock also counts the time others had the processor). Each run
// starts from a tidied heap: what an earlier step freed (a list's hundred thousand lines) is
// sorted back into the allocator's bins before the clock starts, not in the next step's first
// allocation, whichever step that is.
double bestWithCpu(int repeats, const std::function<void()>& f, double& cpu)
{
    double wall = 1e300;
    for (int i = 0; i < repeats; ++i) {
        malloc_trim(0);
        const double c0 = cpuMs();
        const double w = best(1, f);
        if (w < wall) {
            wall = w;
            cpu = cpuMs() - c0;
        }
    }
    return wall;
}

void fill(CVor_SetupTable& t, int lines)
{
    for (int i = 0; t.getLineCount() < lines; ++i) {
        if (i % 50 == 0) {
            auto* e = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
            CString name;
            name.Format("KL%d", i / 50 + 1);
            e->setElement(name);
            e->setNull(0);
            t.addLine(e);
            continue;
        }
        CVor_Steel bar;
        CString id;
        id.Format("%d", i % 50);
        bar.setSteelId(id);
        bar.setDN(float(8 + 2 * (i % 12)));
        bar.setNum(1 + i % 7);
        bar.setJianju("100/200");
        bar.setRemark("梁底筋|通长");
        t.Add(bar);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const CString path = CString(QDir(dir.path()).filePath(QStringLiteral("bench.pld")).toUtf8().constData());
    const CString plainPath = CString(QDir(dir.path()).filePath(QStringLiteral("plain.pld")).toUtf8().constData());

    CVor_SetupTable t;
    fill(t, lines);
    if (!t.SaveFile(path)) {
        std::fprintf(stderr, "cannot save %s\n", path.GetString());
        return 1;
    }
    std::string bytes;
    {
        CFile f(path, CFile::modeRead);
        bytes.resize(size_t(f.GetLength()));
        f.Read(bytes.data(), UINT(bytes.size()));
    }

    double readCpu = 0, writeCpu = 0, openCpu = 0, saveCpu = 0;
    const double read = bestWithCpu(repeats, [&] {
        CFile f(path, CFile::modeRead);
        std::string b(size_t(f.GetLength()), '\0');
        f.Read(b.data(), UINT(b.size()));
    }, readCpu);
    const double write = bestWithCpu(repeats, [&] {
        CFile f(plainPath, CFile::modeCreate | CFile::modeWrite);
        f.Write(bytes.data(), UINT(bytes.size()));
        f.Flush();
        f.Close();
    }, writeCpu);
    const double reference = read + write;
    const double open = bestWithCpu(repeats, [&] {
        CVor_SetupTable u;
        if (!u.OpenFile(path))
            std::abort();
    }, openCpu);
    const double save = bestWithCpu(repeats, [&] {
        if (!t.SaveFile(path))
            std::abort();
    }, saveCpu);
    // A list as opened holds an undo snapshot of its lines, which the save's memory copy shares.
    double savedOpenedCpu = 0;
    CVor_SetupTable opened;
    if (!opened.OpenFile(path))
        std::abort();
    const double saveOpened = bestWithCpu(repeats, [&] {
        if (!opened.SaveFile(path))
            std::abort();
    }, savedOpenedCpu);
    const double snapshot = best(repeats, [&] { t.AddUndo(); });

    std::printf("bar list of %d lines, %.1f MB stored\n", t.getLineCount(), bytes.size() / 1e6);
    std::printf("plain read %.1f ms + plain write %.1f ms = reference %.1f ms (processor %.1f + %.1f ms)\n", read,
                write, reference, readCpu, writeCpu);
    std::printf("open      %8.1f ms  ratio %6.2f  (%6.2f x the plain read)   processor %8.1f ms\n", open,
                open / reference, open / read, openCpu);
    std::printf("save      %8.1f ms  ratio %6.2f  (%6.2f x the plain write)  processor %8.1f ms\n", save,
                save / reference, save / write, saveCpu);
    std::printf("save, as opened %8.1f ms  ratio %6.2f  processor %8.1f ms\n", saveOpened, saveOpened / reference,
                savedOpenedCpu);
    std::printf("snapshot  %8.1f ms  ratio %6.2f\n", snapshot, snapshot / reference);
    return 0;
}
