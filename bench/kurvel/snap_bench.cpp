// Snapping on a 1920 x 1080 pixel canvas at 96 dpi: the nearest grid point computed from the grid's
// layout against the walk over all grid points, on the same pointer positions (a regular sweep
// that hits every tie between points, and scattered positions inside and around the canvas). Both
// must give the same answers; prints the time per snap of each and the ratio walk / computed.
//   snap_bench [sweep step in canvas units]
#include "drawcanvas.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {
using Clock = std::chrono::steady_clock;
}

int main(int argc, char** argv)
{
    const int step = argc > 1 ? std::max(1, std::atoi(argv[1])) : 29;
    CVor_DrawCanvas canvas;
    canvas.setDpi(96, 96);
    canvas.setClientSize(1920, 1080);
    const CVor_GridLayout& grid = canvas.m_grid;
    const std::vector<CPoint>& points = canvas.m_gridPoints;
    const CSize size = canvas.canvasSize();

    std::vector<CPoint> probes;
    for (int x = -50; x <= size.cx + 50; x += step)
        for (int y = -50; y <= size.cy + 50; y += step)
            probes.emplace_back(x, y);
    // Every midpoint between neighbouring columns and rows: the ties.
    for (int i = 0; i <= grid.columns; ++i)
        for (int j = 0; j <= grid.rows; ++j)
            probes.emplace_back(i * grid.step + grid.step / 2, j * grid.step + grid.step / 2);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> rx(-200, size.cx + 200), ry(-200, size.cy + 200);
    for (int i = 0; i < 5000; ++i)
        probes.emplace_back(rx(random), ry(random));

    std::vector<CPoint> walked(probes.size()), computed(probes.size());
    auto t0 = Clock::now();
    for (size_t i = 0; i < probes.size(); ++i)
        walked[i] = Kurvel_SnapWalk(points, probes[i]);
    const double walk = std::chrono::duration<double>(Clock::now() - t0).count();
    // The computed snap is fast: repeat it to get a measurable time.
    const int repeat = 50;
    t0 = Clock::now();
    for (int r = 0; r < repeat; ++r)
        for (size_t i = 0; i < probes.size(); ++i)
            computed[i] = Kurvel_SnapNearest(grid, probes[i]);
    const double fast = std::chrono::duration<double>(Clock::now() - t0).count() / repeat;

    size_t differ = 0;
    for (size_t i = 0; i < probes.size(); ++i)
        differ += walked[i] != computed[i];
    std::printf("canvas %ld x %ld units, %zu grid points (step %d), %zu positions\n", long(size.cx), long(size.cy),
                points.size(), grid.step, probes.size());
    std::printf("walk over all points: %.3f us per snap\n", walk * 1e6 / probes.size());
    std::printf("computed nearest:     %.4f us per snap\n", fast * 1e6 / probes.size());
    std::printf("different answers: %zu\n", differ);
    std::printf("ratio walk / computed: %.1f\n", walk / fast);
    return differ == 0 ? 0 : 1;
}
