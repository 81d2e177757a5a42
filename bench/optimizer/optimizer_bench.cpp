// Phase-one benchmark: bars used by the optimiser against first-fit decreasing and two lower
// bounds, and the time per solve, for every family and size of yard instance. The reference time
// is first-fit decreasing on the same pieces, measured in the same run. Then the scaling of the
// uniform family (time per piece), the cost of a kerf, the peak memory of a solve over 10000 kinds
// and of one over a 1000000 mm stock (each in a child process of its own), and the time of that
// long-stock solve. Times are processor time of the solving thread.
//
//   optimizer_bench [--seed N] [--kerf MM] [--sizes 10,100,1000,5000] [--scaling 1000,5000,20000]
//                   [--only-table]
#include "odl_api.h"
#include "yard_generator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Times are the processor time of this thread, so that other work on a shared machine does not
// count; both the solve and the reference run on this thread.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec));
    }
};
constexpr std::int64_t kLargest = 12000;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::vector<std::int64_t> pieces(const std::vector<yard::Kind>& kinds)
{
    std::vector<std::int64_t> p;
    for (const yard::Kind& k : kinds)
        p.insert(p.end(), static_cast<std::size_t>(k.quantity), k.lengthMm);
    return p;
}

// First-fit decreasing on the longest stock bar, with the kerf taken between pieces.
std::int64_t firstFitDecreasing(std::vector<std::int64_t> p, std::int64_t kerf, std::int64_t barLength = kLargest)
{
    std::sort(p.begin(), p.end(), std::greater<>());
    std::vector<std::int64_t> room; // space left in each open bar, kerf of the next cut included
    for (std::int64_t len : p) {
        bool placed = false;
        for (std::int64_t& r : room)
            if (r >= len) {
                r -= len + kerf;
                placed = true;
                break;
            }
        if (!placed)
            room.push_back(barLength - len - kerf);
    }
    return static_cast<std::int64_t>(room.size());
}

std::int64_t ceilTotal(const std::vector<std::int64_t>& p)
{
    std::int64_t total = 0;
    for (std::int64_t len : p)
        total += len;
    return (total + kLargest - 1) / kLargest;
}

// Martello and Toth's bound L2 for bins of the longest stock length (kerf not counted).
std::int64_t martelloTothL2(std::vector<std::int64_t> p)
{
    const std::int64_t c = kLargest;
    std::sort(p.begin(), p.end());
    std::vector<std::int64_t> thresholds = {0};
    for (std::int64_t len : p)
        if (2 * len <= c)
            thresholds.push_back(len);
    std::int64_t best = 0;
    for (std::int64_t k : thresholds) {
        std::int64_t n1 = 0, n2 = 0, sum2 = 0, sum3 = 0;
        for (std::int64_t len : p) {
            if (len > c - k)
                ++n1;
            else if (2 * len > c)
                ++n2, sum2 += len;
            else if (len >= k)
                sum3 += len;
        }
        const std::int64_t spare = n2 * c - sum2;
        const std::int64_t extra = sum3 > spare ? (sum3 - spare + c - 1) / c : 0;
        best = std::max(best, n1 + n2 + extra);
    }
    return best;
}

struct Solve {
    std::int64_t bars = -1;
    double seconds = 0;
};

Solve phaseOne(const odl_api& api, const std::string& request)
{
    odl_context* ctx = api.create_context();
    char* out = nullptr;
    size_t length = 0;
    const auto t0 = Clock::now();
    const int rc = api.solve_json(ctx, request.data(), request.size(), &out, &length);
    Solve s;
    s.seconds = seconds(Clock::now() - t0);
    if (rc == ODL_OK && out) {
        const nlohmann::json r = nlohmann::json::parse(std::string(out, length));
        if (r["status"] == "FEASIBLE")
            s.bars = r["objective"]["levelValues"][0]["value"];
    }
    api.free_buffer(ctx, out);
    api.destroy_context(ctx);
    return s;
}

// Runs f until at least minTotal seconds have passed (at least once, at most maxRuns times) and
// returns the median time of one run.
template <typename F>
double medianTime(F f, double minTotal, int maxRuns)
{
    std::vector<double> times;
    double total = 0;
    while (times.empty() || (total < minTotal && static_cast<int>(times.size()) < maxRuns)) {
        const double t = f();
        times.push_back(t);
        total += t;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string yardRequest(const std::vector<yard::Kind>& kinds, const nlohmann::json& stock, std::int64_t kerf)
{
    nlohmann::json demands = nlohmann::json::array();
    for (const yard::Kind& k : kinds)
        demands.push_back({{"itemId", k.itemId}, {"lengthMm", k.lengthMm}, {"quantity", k.quantity}});
    const nlohmann::json request = {{"schemaVersion", "1.0"},
                                    {"requestId", "bench"},
                                    {"demands", demands},
                                    {"newStockTypes", stock},
                                    {"settings", {{"kerfMm", kerf}}}};
    return request.dump();
}

nlohmann::json yardStock()
{
    return {{{"typeId", "9000"}, {"lengthMm", 9000}}, {{"typeId", "12000"}, {"lengthMm", 12000}}};
}

double ffdTime(const std::vector<std::int64_t>& p, std::int64_t kerf, std::int64_t barLength, std::int64_t& bars)
{
    return medianTime(
        [&] {
            const auto t0 = Clock::now();
            bars = firstFitDecreasing(p, kerf, barLength);
            return seconds(Clock::now() - t0);
        },
        0.05, 1000);
}

// Solves the request in a child process and returns the child's peak resident set in MiB, or -1.
double childPeakMiB(const odl_api& api, const std::string& request)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const Solve s = phaseOne(api, request);
        _exit(s.bars >= 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The peak resident set of a child that only forks and exits: what every child starts with.
double childBaselineMiB()
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 10000 kinds of one piece each, lengths as the uniform family spreads them.
std::vector<yard::Kind> manyKinds(std::uint32_t seed)
{
    std::vector<yard::Kind> kinds = yard::generate(yard::Family::UniformMarks, 30000, seed);
    kinds.resize(10000);
    for (yard::Kind& k : kinds)
        k.quantity = 1;
    return kinds;
}

// A 1000000 mm stock and 1600 kinds, each of whose pieces together fill one bar exactly: kind i
// has m pieces of 1000000 / m mm, m one of the divisors below, in turn.
constexpr std::int64_t kLongStock = 1000000;
std::vector<yard::Kind> longStockKinds()
{
    const std::int64_t parts[] = {1, 2, 4, 5, 8, 10, 16, 20, 25, 40};
    std::vector<yard::Kind> kinds;
    for (int i = 0; i < 1600; ++i) {
        const std::int64_t m = parts[i % 10];
        kinds.push_back({"L" + std::to_string(i + 1), kLongStock / m, m});
    }
    return kinds;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint32_t seed = 20261217;
    std::int64_t kerf = 0;
    std::vector<std::int64_t> sizes = {10, 100, 1000, 2000, 5000};
    std::vector<std::int64_t> scaling = {1000, 5000, 20000};
    bool onlyTable = false;
    auto readList = [](const char* text) {
        std::vector<std::int64_t> v;
        for (char* s = const_cast<char*>(text); *s;) {
            v.push_back(std::strtoll(s, &s, 10));
            if (*s == ',')
                ++s;
            else if (*s)
                break;
        }
        return v;
    };
    for (int i = 1; i < argc; i += 2) {
        if (!std::strcmp(argv[i], "--only-table")) {
            onlyTable = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--kerf"))
            kerf = std::strtoll(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--sizes"))
            sizes = readList(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scaling"))
            scaling = readList(argv[i + 1]);
    }

    odl_api api{};
    if (odl_get_api(ODL_ABI_VERSION, sizeof api, &api) != ODL_OK) {
        std::fprintf(stderr, "no function table\n");
        return 1;
    }
    std::printf("%s, seed %u, kerf %lld mm, stock 9000 and 12000 mm\n", api.get_version(), seed,
                static_cast<long long>(kerf));
    std::map<std::int64_t, double> worst; // size -> slowest phase-one solve
    bool allSolved = true;

    // Peak memory first, while this process is still small: every child starts from its parent's pages.
    if (!onlyTable) {
        const double base = childBaselineMiB();
        const std::string many = yardRequest(manyKinds(seed), yardStock(), kerf);
        const auto t0 = std::chrono::steady_clock::now();
        const double peakMany = childPeakMiB(api, many);
        const double tMany = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::vector<yard::Kind> longKinds = longStockKinds();
        const std::string longText =
            yardRequest(longKinds, nlohmann::json::array({{{"typeId", "L"}, {"lengthMm", kLongStock}}}), kerf);
        const double peakLong = childPeakMiB(api, longText);
        std::printf("peak resident set: a bare child %.1f MiB, 10000 kinds %.1f MiB (%.3f s), long stock %.1f MiB\n\n",
                    base, peakMany, tMany, peakLong);
        allSolved = allSolved && peakMany >= 0 && peakLong >= 0;
    }
    std::printf("%-12s %6s %6s | %8s %6s %7s %5s | %11s %9s %9s\n", "family", "pieces", "kinds", "phase1", "FFD",
                "ceil", "L2", "phase1 ms", "FFD ms", "ratio");
    const yard::Family families[] = {yard::Family::Uniform, yard::Family::ShortHeavy, yard::Family::LongHeavy,
                                     yard::Family::FewKindsHighDemand, yard::Family::UniformMarks};
    for (yard::Family family : families) {
        for (std::int64_t size : sizes) {
            const std::vector<yard::Kind> kinds = yard::generate(family, size, seed);
            const std::string text = yardRequest(kinds, yardStock(), kerf);
            const std::vector<std::int64_t> p = pieces(kinds);

            Solve first = phaseOne(api, text);
            allSolved = allSolved && first.bars >= 0;
            const double t1 = first.seconds > 0.5 ? first.seconds
                                                   : medianTime([&] { return phaseOne(api, text).seconds; }, 0.5, 15);
            std::int64_t ffdBars = 0;
            const double tf = ffdTime(p, kerf, kLargest, ffdBars);
            worst[size] = std::max(worst[size], t1);
            std::printf("%-12s %6lld %6zu | %8lld %6lld %7lld %5lld | %11.3f %9.3f %9.1f\n", yard::familyName(family),
                        static_cast<long long>(size), kinds.size(), static_cast<long long>(first.bars),
                        static_cast<long long>(ffdBars), static_cast<long long>(ceilTotal(p)),
                        static_cast<long long>(martelloTothL2(p)), t1 * 1e3, tf * 1e3, tf > 0 ? t1 / tf : 0.0);
            std::fflush(stdout);
        }
    }

    bool ok = allSolved;
    if (!onlyTable) {
        // Scaling of the uniform families: time per piece against the smallest size.
        for (yard::Family family : {yard::Family::Uniform, yard::Family::UniformMarks}) {
            std::printf("\n%s scaling, kerf %lld mm\n%6s %6s | %11s %9s %9s | %12s %10s\n", yard::familyName(family),
                        static_cast<long long>(kerf), "pieces", "kinds", "phase1 ms", "FFD ms", "ratio", "us per piece",
                        "vs first");
            double firstPerPiece = 0;
            for (std::int64_t size : scaling) {
                const std::vector<yard::Kind> kinds = yard::generate(family, size, seed);
                const std::string text = yardRequest(kinds, yardStock(), kerf);
                const Solve first = phaseOne(api, text);
                allSolved = allSolved && first.bars >= 0;
                const double t1 = first.seconds > 0.5
                                      ? first.seconds
                                      : medianTime([&] { return phaseOne(api, text).seconds; }, 0.5, 15);
                std::int64_t ffdBars = 0;
                const double tf = ffdTime(pieces(kinds), kerf, kLargest, ffdBars);
                const double perPiece = t1 / static_cast<double>(size);
                if (firstPerPiece == 0)
                    firstPerPiece = perPiece;
                std::printf("%6lld %6zu | %11.3f %9.3f %9.1f | %12.2f %10.2f\n", static_cast<long long>(size),
                            kinds.size(), t1 * 1e3, tf * 1e3, tf > 0 ? t1 / tf : 0.0, perPiece * 1e6,
                            perPiece / firstPerPiece);
                std::fflush(stdout);
            }
        }

        // The cost of a kerf: 5000 uniform pieces with kerf 0 and with kerf 5, 1 to 4 pieces per kind.
        {
            const std::vector<yard::Kind> kinds = yard::generate(yard::Family::UniformMarks, 5000, seed);
            double t[2];
            const std::int64_t kerfs[2] = {0, 5};
            for (int i = 0; i < 2; ++i) {
                const std::string text = yardRequest(kinds, yardStock(), kerfs[i]);
                const Solve first = phaseOne(api, text);
                allSolved = allSolved && first.bars >= 0;
                t[i] = first.seconds > 0.5 ? first.seconds
                                           : medianTime([&] { return phaseOne(api, text).seconds; }, 0.5, 15);
            }
            std::int64_t ffdBars = 0;
            const double tf = ffdTime(pieces(kinds), 0, kLargest, ffdBars);
            std::printf("\nuniform-marks 5000 pieces: kerf 0 %.3f ms (%.1f x FFD), kerf 5 %.3f ms (%.1f x FFD), kerf 5 / kerf 0 "
                        "%.2f\n",
                        t[0] * 1e3, t[0] / tf, t[1] * 1e3, t[1] / tf, t[1] / t[0]);
        }

        // A long stock: 1600 kinds that each fill a 1000000 mm bar alone.
        {
            const std::vector<yard::Kind> kinds = longStockKinds();
            const std::string text =
                yardRequest(kinds, nlohmann::json::array({{{"typeId", "L"}, {"lengthMm", kLongStock}}}), kerf);
            const Solve first = phaseOne(api, text);
            allSolved = allSolved && first.bars >= 0;
            const double t1 = first.seconds > 0.5 ? first.seconds
                                                   : medianTime([&] { return phaseOne(api, text).seconds; }, 0.5, 15);
            std::int64_t ffdBars = 0;
            const double tf = ffdTime(pieces(kinds), kerf, kLongStock, ffdBars);
            std::printf("\nlong stock %lld mm, %zu kinds: %lld bars (FFD %lld), %.3f ms, FFD %.3f ms, ratio %.1f\n",
                        static_cast<long long>(kLongStock), kinds.size(), static_cast<long long>(first.bars),
                        static_cast<long long>(ffdBars), t1 * 1e3, tf * 1e3, tf > 0 ? t1 / tf : 0.0);
        }

        ok = allSolved;
    }
    const std::pair<std::int64_t, double> limits[] = {{1000, 0.1}, {5000, 1.0}};
    for (const auto& [size, limit] : limits) {
        if (!worst.count(size))
            continue;
        const bool pass = worst[size] <= limit;
        ok = ok && pass;
        std::printf("slowest phase-one solve at %lld pieces: %.3f s (limit %.1f s) %s\n", static_cast<long long>(size),
                    worst[size], limit, pass ? "ok" : "TOO SLOW");
    }
    if (!allSolved)
        std::printf("some instance was not solved\n");
    return ok ? 0 : 1;
}
