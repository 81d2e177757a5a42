// The project tree's rebuild and its folder summary:
//
//   projects_bench [projects] [folders] [files] [barlists]     (100, 30, 50, 200)
//
// Rebuild: the registry lists `projects` projects, each with `folders` construction parts of
// `files` bar lists; the reference is the same tree with a tenth of the projects, so the ratio
// should be near 10 when the rebuild grows linearly. Summary: one folder of `barlists` bar lists of
// 20 bars each, summed into a new quantity list (read, convert, save), with its time.
#include "projects/projecttree.h"

#include "codec.h"
#include "barlist/setuptable.h"
#include "steel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
double ms(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A registry folder whose projects each have `folders` parts of `files` empty bar lists.
CString makeRegistry(const QString& root, int projects, int folders, int files)
{
    const QString reg = root + QStringLiteral("/reg");
    QDir().mkpath(reg);
    CVor_ProjectInfo info;
    for (int p = 0; p < projects; ++p) {
        const QString folder = root + QStringLiteral("/p%1").arg(p);
        auto* b = new CVor_BuildingInfo;
        b->m_name = Vor_FromQString(QStringLiteral("p%1").arg(p));
        b->m_path = Vor_FromQString(folder);
        for (int f = 0; f < folders; ++f) {
            const QString part = QStringLiteral("第%1层").arg(f + 1);
            b->AddLayerInfo(Vor_FromQString(part));
            QDir().mkpath(folder + QLatin1Char('/') + part);
            for (int k = 0; k < files; ++k) {
                QFile file(folder + QLatin1Char('/') + part + QStringLiteral("/b%1.pld").arg(k));
                file.open(QIODevice::WriteOnly);
            }
        }
        b->writeFile(b->m_path + "/buildinginfo.xml");
        info.Add(b);
    }
    info.writeFile(Vor_FromQString(reg + QStringLiteral("/projectinfo.xml")));
    return Vor_FromQString(reg);
}

double rebuildTime(const CString& reg, int repeats)
{
    CVEXAProjectTree tree(reg);
    tree.rebuildTree(); // warm the file system's caches
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
        best = std::min(best, ms([&] { tree.rebuildTree(); }));
    return best;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int projects = argc > 1 ? std::atoi(argv[1]) : 100;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 30;
    const int files = argc > 3 ? std::atoi(argv[3]) : 50;
    const int barLists = argc > 4 ? std::atoi(argv[4]) : 200;

    QTemporaryDir big, small, sums;
    const CString bigReg = makeRegistry(big.path(), projects, folders, files);
    const CString smallReg = makeRegistry(small.path(), std::max(1, projects / 10), folders, files);
    const double tBig = rebuildTime(bigReg, 3);
    const double tSmall = rebuildTime(smallReg, 3);
    std::printf("rebuild %d projects x %d folders x %d files: %.1f ms\n", projects, folders, files, tBig);
    std::printf("rebuild %d projects (reference): %.1f ms\n", std::max(1, projects / 10), tSmall);
    std::printf("ratio: %.2f (linear: %.1f)\n", tBig / tSmall, double(projects) / std::max(1, projects / 10));

    // One project, one part of bar lists with 20 bars each.
    const CString reg = makeRegistry(sums.path(), 1, 1, 0);
    const QString partFolder = sums.path() + QStringLiteral("/p0/第1层");
    for (int i = 0; i < barLists; ++i) {
        CVor_SetupTable t;
        for (int k = 0; t.getLineCount() < 20; ++k) {
            CVor_Steel bar;
            CString id;
            id.Format("%d", k);
            bar.setSteelId(id);
            bar.setDN(float(8 + 2 * (k % 12)));
            bar.setNum(1 + k % 7);
            t.Add(bar);
        }
        t.SaveFile(Vor_FromQString(partFolder + QStringLiteral("/l%1.pld").arg(i)));
    }
    CVEXAProjectTree tree(reg);
    tree.rebuildTree();
    CVor_ProjectNode* part = tree.projectsRoot()->children.front()->children.back().get();
    tree.setCurrentNode(part);
    const double tSum = ms([&] { tree.OnSummaryDirectory(); });
    std::printf("folder summary over %d bar lists: %.1f ms\n", barLists, tSum);
    return 0;
}
