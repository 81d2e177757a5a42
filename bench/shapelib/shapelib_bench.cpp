// Loads the system shape library shipped beside the program (data/ZAvudUrereDad.vlb) a number of
// times through the library code, and reads the same file's bytes with QFile in the same run;
// prints the time per load and the ratio to the plain read.
//   shapelib_bench [count] [library file]
#include "modellib.h"

#include "codec.h"
#include "folders.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

volatile long long g_sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const CString path = argc > 2 ? Vor_FromQString(QString::fromLocal8Bit(argv[2]))
                                  : GetVEXAFilePath() + "data/" + VOR_LIB_SYSTEM_FILE;
    const QString qpath = Vor_ToQString(path);
    if (!QFile::exists(qpath)) {
        std::fprintf(stderr, "no library at %s\n", path.GetString());
        return 1;
    }

    auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        QFile f(qpath);
        if (f.open(QIODevice::ReadOnly))
            g_sink = g_sink + f.readAll().size();
    }
    const double raw = secondsSince(t0) / count;

    int shapes = 0;
    double first = 0;
    t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t1 = Clock::now();
        CVor_ModelRecordMainLib lib;
        if (!lib.loadLib(path, CVor_ModelRecordMainLib::SYSTEM_PART)) {
            std::fprintf(stderr, "cannot read %s\n", path.GetString());
            return 1;
        }
        if (i == 0) {
            first = secondsSince(t1);
            for (int s = 0; s < lib.getSyslibArray()->GetSize(); ++s)
                shapes += (*lib.getSyslibArray())[s]->getModelArray()->GetSize();
        }
    }
    const double load = secondsSince(t0) / count;

    std::printf("library  %s: %d shapes, %lld bytes\n", path.GetString(), shapes,
                (long long)QFile(qpath).size());
    std::printf("first load   %10.3f ms\n", first * 1e3);
    std::printf("load         %10.3f ms per load (%d loads)\n", load * 1e3, count);
    std::printf("plain read   %10.3f ms per read\n", raw * 1e3);
    std::printf("ratio        %10.1f x the plain read\n", raw > 0 ? load / raw : 0.0);
    return 0;
}
