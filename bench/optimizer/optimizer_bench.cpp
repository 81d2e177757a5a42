// Phase-one benchmark: bars used by the optimiser against first-fit decreasing and two lower
// bounds, and the time per solve, for every family and size of yard instance. The reference time
// is first-fit decreasing on the same pieces, measured in the same run.
//
//   optimizer_bench [--seed N] [--kerf MM] [--sizes 10,100,1000,5000]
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

namespace {

using Clock = std::chrono::steady_clock;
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
std::int64_t firstFitDecreasing(std::vector<std::int64_t> p, std::int64_t kerf)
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
            room.push_back(kLargest - len - kerf);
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

} // namespace

int main(int argc, char** argv)
{
    std::uint32_t seed = 20261217;
    std::int64_t kerf = 0;
    std::vector<std::int64_t> sizes = {10, 100, 1000, 2000, 5000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--kerf"))
            kerf = std::strtoll(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--sizes")) {
            sizes.clear();
            for (char* s = argv[i + 1]; *s;) {
                sizes.push_back(std::strtoll(s, &s, 10));
                if (*s == ',')
                    ++s;
            }
        }
    }

    odl_api api{};
    if (odl_get_api(ODL_ABI_VERSION, sizeof api, &api) != ODL_OK) {
        std::fprintf(stderr, "no function table\n");
        return 1;
    }
    std::printf("%s, seed %u, kerf %lld mm, stock 9000 and 12000 mm\n", api.get_version(), seed,
                static_cast<long long>(kerf));
    std::printf("%-12s %6s %6s | %8s %6s %7s %5s | %11s %9s %9s\n", "family", "pieces", "kinds", "phase1", "FFD",
                "ceil", "L2", "phase1 ms", "FFD ms", "ratio");

    const yard::Family families[] = {yard::Family::Uniform, yard::Family::ShortHeavy, yard::Family::LongHeavy,
                                     yard::Family::FewKindsHighDemand};
    std::map<std::int64_t, double> worst; // size -> slowest phase-one solve
    bool allSolved = true;
    for (yard::Family family : families) {
        for (std::int64_t size : sizes) {
            const std::vector<yard::Kind> kinds = yard::generate(family, size, seed);
            nlohmann::json demands = nlohmann::json::array();
            for (const yard::Kind& k : kinds)
                demands.push_back({{"itemId", k.itemId}, {"lengthMm", k.lengthMm}, {"quantity", k.quantity}});
            const nlohmann::json request = {
                {"schemaVersion", "1.0"},
                {"requestId", "bench"},
                {"demands", demands},
                {"newStockTypes", {{{"typeId", "9000"}, {"lengthMm", 9000}}, {{"typeId", "12000"}, {"lengthMm", 12000}}}},
                {"settings", {{"kerfMm", kerf}}}};
            const std::string text = request.dump();
            const std::vector<std::int64_t> p = pieces(kinds);

            Solve first = phaseOne(api, text);
            allSolved = allSolved && first.bars >= 0;
            const double t1 = medianTime([&] { return phaseOne(api, text).seconds; }, 0.5, 15);
            std::int64_t ffdBars = 0;
            const double tf = medianTime(
                [&] {
                    const auto t0 = Clock::now();
                    ffdBars = firstFitDecreasing(p, kerf);
                    return seconds(Clock::now() - t0);
                },
                0.05, 1000);
            worst[size] = std::max(worst[size], t1);
            std::printf("%-12s %6lld %6zu | %8lld %6lld %7lld %5lld | %11.3f %9.3f %9.1f\n", yard::familyName(family),
                        static_cast<long long>(size), kinds.size(), static_cast<long long>(first.bars),
                        static_cast<long long>(ffdBars), static_cast<long long>(ceilTotal(p)),
                        static_cast<long long>(martelloTothL2(p)), t1 * 1e3, tf * 1e3, tf > 0 ? t1 / tf : 0.0);
            std::fflush(stdout);
        }
    }

    bool ok = allSolved;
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
