// What a bar list costs in memory against its file size: a list of 100 000 empty lines and one of
// 100 000 bars, each opened and saved in a fresh process of this program.
//
//   barlist_memory_bench [lines]     (100000)
//   barlist_memory_bench --write <folder> [lines]
//                                    only writes the two lists (empty.pld, bars.pld) into the
//                                    folder, to be opened under a heap profiler with --measure
//
// For each list it prints the file size, the heap a line holds once the list is open, and the
// peak memory of the open and of the save above the process's own fixed cost (its memory once it
// has opened and saved a small list, so the code those use is paged in, before the list is
// touched), each also as a multiple of the file size.
//
// One run on one (shared, heavily loaded) machine, this bench and barlist_bench (open against a
// plain read of the same bytes, save against a plain read and flushed write), before and after the
// save's memory copy took the lines that store as the newest undo snapshot holds them from that
// snapshot instead of holding a copy of its own, and the small value parts of a bar (hooks, end
// connections, splices, truss figures, the points of its variables) stopped carrying a table of
// virtual functions:
//
//   100 000 lines                 before              after               goal
//   empty line, heap per line     73 B                73 B
//   bar line, heap per line       2 413 B             2 312 B
//   empty lines, open / save peak 2.60x / 3.58x       2.60x / 2.60x       4x the file
//   bars, open / save peak        3.83x / 4.82x       3.66x / 3.70x       4x the file
//   open                          2 946 ms            2 837 ms
//   save, as made / as opened     2 103 / 1 490 ms    1 679 / 1 192 ms
//   plain read, plain write       706 ms, 111 ms      564 ms, 114 ms
//   open, x the plain read        4.17x               5.03x               3x
//   save, x read + write          2.57x               2.48x               3x
//
// (the file of empty lines is 2.8 MB, the file of bars 63.1 MB. The machine's plain read of the
// same 63 MB took between 0.56 s and 1.2 s from run to run, faulting in fresh memory being most of
// it, so the open's ratio moved between 2.6x and 5x with the same code. Earlier work took the empty
// line from 313 B to 74 B and the bar line from 3 044 B to 2 414 B, the bars' open peak from 5.13x
// and the empty lines' from 11.85x.)
//
// What a bar line holds now: the line 64 B and its place in the list 8 B, the bar 672 B (was
// 720 B), four standard variables 4 x 192 B (was 4 x 208 B) and the array pointing to them, one
// splice record with its array about 110 B, and in the undo snapshot its stored record (631 B)
// with what the bar holds beyond it and the record's sizes, about 670 B. An empty line: the line
// 64 B, its place 8 B and a byte in the undo snapshot.
#include "afxfile.h"
#include "setuptable.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A field of /proc/self/status in kB.
long statusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long v = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            v = std::atol(line + n + 1);
            break;
        }
    std::fclose(f);
    return v;
}

// Starts a new peak of the resident set at the present size.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void fillEmpty(CVor_SetupTable& t, int lines)
{
    t.clearnAllLineOnly();
    for (int i = 0; i < lines; ++i) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_HENGJIA);
        l->setNull(0);
        t.addLine(l);
    }
}

void fillBars(CVor_SetupTable& t, int lines)
{
    t.clearnAllLineOnly();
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

// The child: opens the file (and saves it for "save"), prints
// "<fixed kB> <heap per line bytes> <open peak kB> <save peak kB>". The fixed cost is what the
// process holds once it has opened and saved a small list (the code those take paged in), before
// the list is touched.
int measure(const char* path, int lines)
{
    {
        const CString warm = CString((std::string(path) + ".warm").c_str());
        CVor_SetupTable small;
        fillBars(small, 200);
        CVor_SetupTable opened;
        if (!small.SaveFile(warm) || !opened.OpenFile(warm) || !opened.SaveFile(warm))
            return 2;
        std::remove(warm.GetString());
    }
    malloc_trim(0);
    const long fixedKb = statusKb("VmRSS");
    resetPeak();
    const size_t heap0 = heapInUse();
    auto t = std::make_unique<CVor_SetupTable>();
    if (!t->OpenFile(CString(path)))
        return 2;
    const long openPeak = statusKb("VmHWM") - fixedKb;
    const double perLine = double(heapInUse() - heap0) / lines;
    resetPeak();
    const CString copy = CString((std::string(path) + ".copy").c_str());
    if (!t->SaveFile(copy))
        return 3;
    const long savePeak = statusKb("VmHWM") - fixedKb;
    std::printf("%ld %.1f %ld %ld\n", fixedKb, perLine, openPeak, savePeak);
    return 0;
}

void report(const char* what, const std::string& exe, const CString& path, int lines)
{
    long long size = 0;
    {
        CFile f(path, CFile::modeRead);
        size = (long long)f.GetLength();
    }
    const std::string cmd = "'" + exe + "' --measure '" + std::string(path.GetString()) + "' " + std::to_string(lines);
    FILE* p = popen(cmd.c_str(), "r");
    long fixedKb = 0, openPeak = 0, savePeak = 0;
    double perLine = 0;
    const int got = p ? std::fscanf(p, "%ld %lf %ld %ld", &fixedKb, &perLine, &openPeak, &savePeak) : 0;
    if (p)
        pclose(p);
    if (got != 4) {
        std::printf("%-12s measuring failed\n", what);
        return;
    }
    const double mb = size / 1e6;
    std::printf("%-12s %7d lines %8.2f MB file (%6.1f B/line)  heap %8.1f B/line\n", what, lines, mb,
                double(size) / lines, perLine);
    std::printf("%-12s open peak %8.1f MB = %6.2f x file   save peak %8.1f MB = %6.2f x file   (fixed cost %.1f MB)\n",
                "", openPeak * 1024 / 1e6, openPeak * 1024.0 / size, savePeak * 1024 / 1e6,
                savePeak * 1024.0 / size, fixedKb * 1024 / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc > 3 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], std::atoi(argv[3]));
    const bool writeOnly = argc > 2 && std::strcmp(argv[1], "--write") == 0;
    const int lines = writeOnly ? (argc > 3 ? std::max(1, std::atoi(argv[3])) : 100000)
                                : (argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000);
    QTemporaryDir tempDir;
    const QString dir = writeOnly ? QString::fromLocal8Bit(argv[2]) : tempDir.path();
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const CString empty = CString(QDir(dir).filePath(QStringLiteral("empty.pld")).toUtf8().constData());
    const CString bars = CString(QDir(dir).filePath(QStringLiteral("bars.pld")).toUtf8().constData());
    {
        CVor_SetupTable t;
        fillEmpty(t, lines);
        if (!t.SaveFile(empty))
            return 1;
        fillBars(t, lines);
        if (!t.SaveFile(bars))
            return 1;
    }
    if (writeOnly)
        return 0;
    std::printf("peaks are above the process's fixed cost; the goal is at most 4 x the file\n");
    report("empty lines", exe, empty, lines);
    report("bars", exe, bars, lines);
    return 0;
}
