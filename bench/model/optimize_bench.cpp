// The built-in cutting search against a first-fit-decreasing packing of the same pieces, in the
// same run: 20 piece kinds of 50 to 11900 mm cut from 12000 mm stock, several random lists.
// Prints per list the time and the stock bars each method uses, then the totals and ratios.
//   optimize_bench [lists] [seed]
#include "optimize.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Stock bar length in mm. It must stay at least as long as the longest piece makeDemand can draw
// (11900), because firstFitDecreasing opens a new bar with kStock - p left and never checks for a
// negative rest.
const int kStock = 12000;
const int kKinds = 20;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Two kinds may draw the same length and stay separate entries, told apart by their last argument,
// 1 to kKinds. The order in which length(rng) and count(rng) are evaluated is up to the compiler,
// so a seed repeats its lists only within one build.
std::list<CVor_OptimizeUnit> makeDemand(std::mt19937& rng)
{
    std::uniform_int_distribution<int> length(50, 11900);
    std::uniform_int_distribution<int> count(1, 40);
    std::list<CVor_OptimizeUnit> demand;
    for (int i = 0; i < kKinds; ++i)
        demand.emplace_back(length(rng), count(rng), i % 3 == 0, i + 1);
    return demand;
}

// Every piece on its own, longest first, each into the first bar it fits.
int firstFitDecreasing(const std::list<CVor_OptimizeUnit>& demand)
{
    std::vector<int> pieces;
    for (const CVor_OptimizeUnit& u : demand)
        pieces.insert(pieces.end(), size_t(u.m_count), u.m_length);
    std::sort(pieces.begin(), pieces.end(), [](int a, int b) { return a > b; });
    std::vector<int> room;
    for (int p : pieces) {
        // Bars are searched in the order they were opened, not by best fit. Pieces of 7000, 6000
        // and 5000 leave 5000 in the first bar, open a second with 6000 left, then the 5000 goes
        // into the first bar and leaves 0: two bars.
        auto it = std::find_if(room.begin(), room.end(), [p](int r) { return r >= p; });
        if (it == room.end())
            room.push_back(kStock - p);
        else
            *it -= p;
    }
    return int(room.size());
}

// A pattern stands for m_multiplier equal bars, so multipliers of 4, 2 and 1 give 7 bars from 3
// patterns.
int barsOf(const std::list<CVor_OptimizeCombine>& patterns)
{
    int bars = 0;
    for (const CVor_OptimizeCombine& p : patterns)
        bars += p.m_multiplier;
    return bars;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Text that is not a number reads as 0 and is raised to 1, so at least one list runs.
    const int lists = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 20261217u;
    // Read before anything changes the limits, both for the printout and to put them back at the
    // end.
    const OptimizeSteelLimits limits = Steel_OptimizeLimits();
    std::printf("%d lists of %d piece kinds, 50-11900 mm, stock %d mm\n", lists, kKinds, kStock);
    std::printf("search bounds: %ld steps, depth %d, %d ms per pattern, %d ms per call\n", limits.nodes,
                limits.depth, limits.milliseconds, limits.callMilliseconds);
    std::printf("%4s %8s %10s %6s %10s %6s %8s\n", "list", "pieces", "search s", "bars", "ffd s", "bars", "lower");

    // One generator serves all lists, so asking for more lists leaves the earlier ones unchanged.
    std::mt19937 rng(seed);
    double tSearch = 0, tFfd = 0;
    long barsSearch = 0, barsFfd = 0, barsLower = 0;
    for (int n = 0; n < lists; ++n) {
        const std::list<CVor_OptimizeUnit> demand = makeDemand(rng);
        long pieces = 0;
        long long total = 0;
        for (const CVor_OptimizeUnit& u : demand) {
            pieces += u.m_count;
            total += (long long)u.m_length * u.m_count;
        }
        // Rounds up: 24001 mm gives 36000 / 12000 = 3 bars. No cutting can use fewer, since this
        // ignores whether the pieces fit together.
        const int lower = int((total + kStock - 1) / kStock);

        // The search works on a copy, whose counts are read afterwards to find pieces left over;
        // demand stays whole for the first-fit run.
        std::list<CVor_OptimizeUnit> work = demand;
        std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(kStock, -1)};
        std::list<CVor_OptimizeCombine> patterns;
        auto t0 = Clock::now();
        OptimizeSteel(work, stock, patterns);
        const double ts = secondsSince(t0);
        const int bs = barsOf(patterns);

        t0 = Clock::now();
        const int bf = firstFitDecreasing(demand);
        const double tf = secondsSince(t0);

        bool complete = true;
        for (const CVor_OptimizeUnit& u : work)
            complete = complete && u.m_count <= 0;
        std::printf("%4d %8ld %10.4f %6d %10.6f %6d %8d%s\n", n + 1, pieces, ts, bs, tf, bf, lower,
                    complete ? "" : "  (demand left over!)");
        tSearch += ts;
        tFfd += tf;
        barsSearch += bs;
        barsFfd += bf;
        barsLower += lower;
    }
    std::printf("total: search %.3f s, %ld bars; first-fit-decreasing %.6f s, %ld bars; lower bound %ld bars\n",
                tSearch, barsSearch, tFfd, barsFfd, barsLower);
    std::printf("ratio search/ffd: time %.1f, bars %.3f\n", tFfd > 0 ? tSearch / tFfd : 0.0,
                barsFfd > 0 ? double(barsSearch) / double(barsFfd) : 0.0);

    // What the bounds are for: many short pieces that never fill a bar exactly.
    std::list<CVor_OptimizeUnit> shortPieces;
    // Even i adds 28 mm per step and odd i 14 mm, giving 50, 64, 106 and so on. All lengths are
    // even, so no sum of them can reach the odd 12001 mm stock and each bar keeps at least 1 mm of
    // waste.
    for (int i = 0; i < kKinds; ++i)
        shortPieces.emplace_back(50 + 14 * i * (i % 2 ? 1 : 2), 500, 0, i + 1);
    std::printf("many short pieces: %d kinds of 50-582 mm x 500, stock 12001 mm\n", kKinds);
    double tBounded = 0;
    // The bounded pass must come first: it needs the limits still untouched, and its time is the
    // divisor of the ratio printed by the second pass.
    for (int unbounded = 0; unbounded < 2; ++unbounded) {
        if (unbounded)
            Steel_SetOptimizeLimits({2000000000L, 1000000, 3600000, 3600000});
        std::list<CVor_OptimizeUnit> work = shortPieces;
        std::list<CVor_SteelYuanCai> stock = {CVor_SteelYuanCai(kStock + 1, -1)};
        std::list<CVor_OptimizeCombine> patterns;
        const auto t0 = Clock::now();
        OptimizeSteel(work, stock, patterns);
        const double t = secondsSince(t0);
        if (!unbounded)
            tBounded = t;
        std::printf("  %-10s %8.3f s  %6d bars  %4zu patterns\n", unbounded ? "unbounded" : "bounded", t,
                    barsOf(patterns), patterns.size());
        if (unbounded)
            std::printf("  ratio unbounded/bounded time %.1f\n", tBounded > 0 ? t / tBounded : 0.0);
    }
    Steel_SetOptimizeLimits(limits);
    return 0;
}
