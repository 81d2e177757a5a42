// Phase-one benchmark: bars used by the optimiser against first-fit decreasing and two lower
// bounds, and the time per solve, for every family and size of yard instance. The reference time
// is first-fit decreasing on the same pieces, measured in the same run. Then the scaling of the
// uniform family (time per piece), the cost of a kerf, the peak memory of a solve over 10000 kinds
// and of one over a 1000000 mm stock (each in a child process of its own), and the time of that
// long-stock solve. Times are processor time of the solving thread.
//
// Then, for every family and size, the cost of a kerf: the time with kerf 5 against the time with
// kerf 0 (goal: at most 1.5 times), and both against the optimiser before its states were kept. And a long mixed list (every piece its own length, uniform over
// 300 to 11900 mm, stock 12000 mm) at 1000, 5000 and 20000 pieces with kerf 0 and 5, against the
// optimiser as it stood before its search kept states from step to step (before/, loaded beside
// this library in the same run; goal: at least 10 times faster, the same plans byte for byte),
// and the peak memory of both over 10000 kinds with kerf 0 and 5 (goal: below 64 MiB). The
// reference solves sizes up to --before-max pieces; a reference child stops after
// --before-seconds.
//
//   optimizer_bench [--seed N] [--kerf MM] [--sizes 10,100,1000,5000] [--scaling 1000,5000,20000]
//                   [--wide 1000,5000,20000] [--before-max 5000] [--before-seconds 300]
//                   [--before PATH] [--only-table]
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

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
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

Solve phaseOne(const odl_api& api, const std::string& request, std::string* response = nullptr)
{
    odl_context* ctx = api.create_context();
    char* out = nullptr;
    size_t length = 0;
    const auto t0 = Clock::now();
    const int rc = api.solve_json(ctx, request.data(), request.size(), &out, &length);
    Solve s;
    s.seconds = seconds(Clock::now() - t0);
    if (response)
        *response = std::to_string(rc) + "\t" + std::string(out ? out : "", out ? length : 0);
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
// With a time limit the child is stopped after that many seconds; stopped tells whether it was,
// and the peak is then the peak so far.
double childPeakMiB(const odl_api& api, const std::string& request, unsigned limitSeconds = 0,
                    bool* stopped = nullptr)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (limitSeconds)
            alarm(limitSeconds);
        const Solve s = phaseOne(api, request);
        _exit(s.bars >= 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    const bool alarmed = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    if (stopped)
        *stopped = alarmed;
    if (!alarmed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The function table of a library file loaded beside this program's own.
bool loadLibrary(const char* path, odl_api& api)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::printf("reference not loaded: %s\n", dlerror());
        return false;
    }
    using GetApi = int (*)(uint32_t, uint32_t, odl_api*);
    const auto get = reinterpret_cast<GetApi>(dlsym(handle, "odl_get_api"));
    return get && get(ODL_ABI_VERSION, sizeof api, &api) == ODL_OK;
}

// The best of runs of f until at least minTotal seconds have passed (at least once, at most
// maxRuns times): the run least disturbed by other work.
template <typename F>
double bestTime(F f, double minTotal, int maxRuns)
{
    double best = f();
    double total = best;
    for (int runs = 1; total < minTotal && runs < maxRuns; ++runs) {
        const double t = f();
        best = std::min(best, t);
        total += t;
    }
    return best;
}

double solveTime(const odl_api& api, const std::string& text, bool& solved)
{
    const Solve first = phaseOne(api, text);
    solved = solved && first.bars >= 0;
    if (first.seconds > 1.0)
        return first.seconds;
    return std::min(first.seconds, bestTime([&] { return phaseOne(api, text).seconds; }, 1.0, 15));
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
    std::vector<std::int64_t> wide = {1000, 5000, 20000};
    std::int64_t beforeMax = 5000;
    unsigned beforeSeconds = 300;
    const char* beforePath = KORVO_SEKTO_BEFORE;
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
        else if (!std::strcmp(argv[i], "--wide"))
            wide = readList(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--before-max"))
            beforeMax = std::strtoll(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--before-seconds"))
            beforeSeconds = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--before"))
            beforePath = argv[i + 1];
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
    odl_api before{};
    bool haveBefore = false;
    bool ok64 = true;      // peak memory below 64 MiB
    bool okKerf = true;    // kerf 5 at most 1.5 times kerf 0
    bool okBefore = true;  // at least 10 times faster than before, the same plans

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
        std::printf("peak resident set: a bare child %.1f MiB, 10000 kinds %.1f MiB (%.3f s), long stock %.1f MiB\n",
                    base, peakMany, tMany, peakLong);
        allSolved = allSolved && peakMany >= 0 && peakLong >= 0;

        // 10000 kinds with kerf 0 and 5, this library and the reference.
        haveBefore = loadLibrary(beforePath, before);
        for (const std::int64_t k : {std::int64_t{0}, std::int64_t{5}}) {
            const std::string text = yardRequest(manyKinds(seed), yardStock(), k);
            const double now = childPeakMiB(api, text);
            bool stopped = false;
            const double then = haveBefore ? childPeakMiB(before, text, beforeSeconds, &stopped) : -1;
            const bool pass = now >= 0 && now < 64;
            ok64 = ok64 && pass;
            std::printf("10000 kinds, kerf %lld: peak %.1f MiB (goal below 64 MiB: %s), before %.1f MiB%s\n",
                        static_cast<long long>(k), now, pass ? "ok" : "MISSED", then,
                        stopped ? " (so far; stopped)" : "");
        }
        std::printf("\n");
    }
    std::printf("%-12s %6s %6s | %8s %6s %7s %5s | %11s %9s %9s\n", "family", "pieces", "kinds", "phase1", "FFD",
                "ceil", "L2", "phase1 ms", "FFD ms", "ratio");
    const yard::Family families[] = {yard::Family::Uniform, yard::Family::ShortHeavy, yard::Family::LongHeavy,
                                     yard::Family::FewKindsHighDemand, yard::Family::UniformMarks,
                                     yard::Family::UniformMm};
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
        // The cost of a kerf on every family and size: kerf 5 against kerf 0, the best of runs; and
        // the optimiser before its states were kept, on the same requests (up to --before-max pieces).
        std::printf("\nkerf cost, stock 9000 and 12000 mm; before: the optimiser before its states were kept\n"
                    "%-13s %6s %6s | %10s %10s | %12s | %11s %11s | %9s %9s\n",
                    "family", "pieces", "kinds", "kerf 0 ms", "kerf 5 ms", "kerf 5 / 0", "before 0 ms", "before 5 ms",
                    "speed-up 0", "speed-up 5");
        double worstKerf = 0;
        for (yard::Family family : families) {
            for (std::int64_t size : sizes) {
                const std::vector<yard::Kind> kinds = yard::generate(family, size, seed);
                const std::string text0 = yardRequest(kinds, yardStock(), 0);
                const std::string text5 = yardRequest(kinds, yardStock(), 5);
                const double t0 = solveTime(api, text0, allSolved);
                const double t5 = solveTime(api, text5, allSolved);
                worstKerf = std::max(worstKerf, t5 / t0);
                std::printf("%-13s %6lld %6zu | %10.3f %10.3f | %12.2f", yard::familyName(family),
                            static_cast<long long>(size), kinds.size(), t0 * 1e3, t5 * 1e3, t5 / t0);
                if (haveBefore && size <= beforeMax) {
                    bool solvedBefore = true;
                    const double b0 = solveTime(before, text0, solvedBefore);
                    const double b5 = solveTime(before, text5, solvedBefore);
                    std::printf(" | %11.3f %11.3f | %9.1f %9.1f", b0 * 1e3, b5 * 1e3, b0 / t0, b5 / t5);
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        okKerf = worstKerf <= 1.5;
        std::printf("largest kerf 5 / kerf 0: %.2f (goal at most 1.5) %s\n", worstKerf, okKerf ? "ok" : "MISSED");

        // A long mixed list against the optimiser before its search kept states, in this run.
        std::printf("\n%s, stock 12000 mm, against the optimiser before (%s)\n%6s %6s %5s | %10s %11s %9s %6s | %11s\n",
                    yard::familyName(yard::Family::UniformMm), haveBefore ? "loaded" : "not loaded", "pieces", "kinds",
                    "kerf", "now ms", "before ms", "speed-up", "same", "kerf 5 / 0");
        const nlohmann::json stock12 = nlohmann::json::array({{{"typeId", "12000"}, {"lengthMm", 12000}}});
        for (std::int64_t size : wide) {
            const std::vector<yard::Kind> kinds = yard::generate(yard::Family::UniformMm, size, seed);
            double nowKerf0 = 0;
            for (const std::int64_t k : {std::int64_t{0}, std::int64_t{5}}) {
                const std::string text = yardRequest(kinds, stock12, k);
                const double now = solveTime(api, text, allSolved);
                if (k == 0)
                    nowKerf0 = now;
                std::printf("%6lld %6zu %5lld | %10.3f", static_cast<long long>(size), kinds.size(),
                            static_cast<long long>(k), now * 1e3);
                if (haveBefore && size <= beforeMax) {
                    std::string a, b;
                    phaseOne(api, text, &a);
                    const Solve then = phaseOne(before, text, &b);
                    const bool pass = then.seconds >= 10 * now && a == b;
                    okBefore = okBefore && pass;
                    std::printf(" %11.3f %9.1f %6s", then.seconds * 1e3, then.seconds / now, a == b ? "yes" : "NO");
                } else {
                    std::printf(" %11s %9s %6s", "-", "-", "-");
                }
                if (k == 5)
                    std::printf(" | %11.2f", now / nowKerf0);
                std::printf("\n");
                std::fflush(stdout);
                if (k == 5 && now > 1.5 * nowKerf0)
                    okKerf = false;
            }
        }
        std::printf("goals: at least 10 x faster than before with the same plans %s; kerf 5 at most 1.5 x kerf 0 %s; "
                    "peak below 64 MiB %s\n",
                    okBefore ? "ok" : "MISSED", okKerf ? "ok" : "MISSED", ok64 ? "ok" : "MISSED");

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

        ok = allSolved && okKerf && okBefore && ok64;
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
