// The solver's answers, byte for byte, for a fixed set of seeded requests: rebar-yard families from
// 10 to 5000 pieces on one or several stock types, kerf 0 and 1 to 12 mm, trims and limited stock,
// small yards where exact fills and stubs under one kerf are common, and requests that fail their
// checks. The expected answers were written by an earlier, plainer search and are kept compressed
// in tests/data/optimizer/same_plans.txt.gz, one line per request: the result code, a tab and the
// response text. Long mixed lists (every piece its own length in whole millimetres: 1000, 5000
// and 20000 pieces, thousands of lengths of one to a few pieces) with kerf 0 and 5 have their
// answers, from the same plainer search, in same_plans_wide.txt.gz. Long bars of many short pieces
// (a state of a length too large to keep after every group, counts above 255 pieces to a bar) and
// lists in whole centimetres with trims, with and without a kerf, have theirs in
// same_plans_long.txt.gz.
//
// KORVO_WRITE_SAME_PLANS=<file> writes the answers of the library at hand to <file>.<first index>
// (uncompressed), one file per test, instead of comparing.
#include "odl_client.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// splitmix64: the same numbers on every platform and standard library.
struct Rng {
    std::uint64_t s;
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    long long pick(long long lo, long long hi) // lo..hi inclusive
    {
        return lo + static_cast<long long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

enum Family { Uniform, ShortHeavy, LongHeavy, FewKinds, UniformMarks, FamilyCount };

// The yard families of the benchmark: lengths 300 to 11900 mm in steps of 10 mm.
json yardDemands(Rng& rng, Family family, long long pieces)
{
    json demands = json::array();
    long long left = pieces;
    while (left > 0) {
        double u = rng.unit();
        if (family == ShortHeavy)
            u = u * u * u;
        else if (family == LongHeavy)
            u = 1.0 - u * u * u;
        const long long len = std::min(11900LL, std::max(300LL, static_cast<long long>(300 + u * 11600) / 10 * 10));
        long long q = 1;
        if (family == FewKinds)
            q = rng.pick(100, 500);
        else if (family == UniformMarks)
            q = rng.pick(1, 4);
        else
            q = std::min(500LL, std::max(1LL, static_cast<long long>(std::exp(rng.unit() * std::log(500.0)))));
        q = std::min(q, left);
        demands.push_back({{"itemId", "M" + std::to_string(demands.size() + 1)}, {"lengthMm", len}, {"quantity", q}});
        left -= q;
    }
    return demands;
}

json yardRequest(Rng& rng, int index)
{
    const Family family = static_cast<Family>(index % FamilyCount);
    // Mostly small lists, some of a few hundred pieces and a few of thousands.
    const long long r = rng.pick(0, 99);
    long long pieces = r < 75 ? rng.pick(10, 150) : r < 98 ? rng.pick(150, 600) : rng.pick(600, 5000);
    if (family == UniformMarks && pieces > 2000)
        pieces = rng.pick(800, 2000);
    json settings = json::object();
    if (rng.pick(0, 1))
        settings["kerfMm"] = rng.pick(1, 12);
    if (rng.pick(0, 3) == 0) {
        settings["headTrimMm"] = rng.pick(0, 50);
        settings["tailTrimMm"] = rng.pick(0, 50);
    }
    if (rng.pick(0, 2) == 0)
        settings["reusableThresholdMm"] = rng.pick(0, 3000);

    json stock = json::array();
    switch (rng.pick(0, 3)) {
    case 0: // the yard's two lengths, unlimited
        stock = {{{"typeId", "9000"}, {"lengthMm", 9000}}, {{"typeId", "12000"}, {"lengthMm", 12000}}};
        break;
    case 1: // one length
        stock = {{{"typeId", "S"}, {"lengthMm", rng.pick(0, 1) ? 12000 : 12100}}};
        break;
    case 2: { // several lengths, some limited; may run out on the way
        const long long n = rng.pick(2, 4);
        for (long long t = 0; t < n; ++t) {
            json s = {{"typeId", "T" + std::to_string(rng.pick(0, 99))}, {"lengthMm", rng.pick(600, 1200) * 10 + rng.pick(0, 9)}};
            if (rng.pick(0, 1))
                s["maxQuantity"] = rng.pick(0, pieces / 2 + 1);
            if (!stock.empty() && stock.back()["typeId"] == s["typeId"])
                s["typeId"] = s["typeId"].get<std::string>() + "b";
            stock.push_back(s);
        }
        if (rng.pick(0, 3))
            stock.push_back({{"typeId", "U12"}, {"lengthMm", 12000}});
        break;
    }
    default: // equal lengths under different names, and a limited longer one
        stock = {{{"typeId", "B"}, {"lengthMm", 12000}},
                 {{"typeId", "A"}, {"lengthMm", 12000}},
                 {{"typeId", "C"}, {"lengthMm", 13000}, {"maxQuantity", rng.pick(0, 20)}}};
        break;
    }
    return odl_test::request(yardDemands(rng, family, pieces), stock, settings);
}

// Small yards: short bars, so exact fills, stubs under one kerf and rebuilt chains are common.
json smallRequest(Rng& rng)
{
    json settings = json::object();
    if (rng.pick(0, 2))
        settings["kerfMm"] = rng.pick(1, 12);
    if (rng.pick(0, 2) == 0) {
        settings["headTrimMm"] = rng.pick(0, 15);
        settings["tailTrimMm"] = rng.pick(0, 15);
    }
    const long long trims = settings.value("headTrimMm", 0LL) + settings.value("tailTrimMm", 0LL);
    json demands = json::array();
    const long long kinds = rng.pick(1, 8);
    long long longest = 0;
    for (long long k = 0; k < kinds; ++k) {
        const long long len = rng.pick(0, 3) == 0 ? rng.pick(1, 20) : rng.pick(20, 200);
        longest = std::max(longest, len);
        demands.push_back({{"itemId", std::string(1, static_cast<char>('a' + rng.pick(0, 25))) + std::to_string(k)},
                           {"lengthMm", len},
                           {"quantity", rng.pick(1, 12)}});
    }
    json stock = json::array();
    const long long types = rng.pick(0, 2);
    for (long long t = 0; t < types; ++t) {
        json s = {{"typeId", "T" + std::to_string(t)}, {"lengthMm", rng.pick(10, 450)}};
        if (rng.pick(0, 1))
            s["maxQuantity"] = rng.pick(0, 4);
        stock.push_back(s);
    }
    stock.push_back({{"typeId", "U"}, {"lengthMm", longest + trims + rng.pick(0, 250)}});
    if (rng.pick(0, 1))
        std::swap(stock.front(), stock.back());
    return odl_test::request(demands, stock, settings);
}

// Requests that fail their checks or the stock, one edit of a small valid request each.
std::vector<std::string> checkRequests()
{
    const json base = odl_test::request(
        {{{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 3}}, {{"itemId", "B"}, {"lengthMm", 2000}, {"quantity", 2}}},
        {{{"typeId", "S9"}, {"lengthMm", 9000}}});
    auto with = [&](const char* key, const json& v) {
        json r = base;
        r[key] = v;
        return r.dump();
    };
    auto without = [&](const char* key) {
        json r = base;
        r.erase(key);
        return r.dump();
    };
    auto setting = [&](const char* key, const json& v) { return with("settings", json{{key, v}}); };
    const json a = {{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 3}};
    return {
        "cutting plan please",
        "[1,2]",
        base.dump() + " x",
        without("requestId"),
        with("requestId", 7),
        without("schemaVersion"),
        with("schemaVersion", "2.0"),
        without("demands"),
        with("demands", json::array()),
        with("demands", json::array({1})),
        with("demands", json::array({a, a})),
        with("demands", json::array({{{"itemId", ""}, {"lengthMm", 1}, {"quantity", 1}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 0}, {"quantity", 1}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 1000001}, {"quantity", 1}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 1.5}, {"quantity", 1}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 100}, {"quantity", 0}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 100}, {"quantity", 100000001}}})),
        with("demands", json::array({{{"itemId", "A"}, {"lengthMm", 100}}})),
        without("newStockTypes"),
        with("newStockTypes", json::array()),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 0}}})),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", -1}}})),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 2500}}})),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", 0}}})),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", 1}}})),
        with("newStockTypes", json::array({{{"typeId", "S"}, {"lengthMm", 9000}}, {{"typeId", "S"}, {"lengthMm", 9000}}})),
        with("newStockTypes",
             json::array({{{"typeId", "S"}, {"lengthMm", 6000}, {"maxQuantity", 1}},
                          {{"typeId", "R"}, {"lengthMm", 5000}, {"maxQuantity", 1}}})),
        with("remnants", json::array({{{"id", "r"}}})),
        with("remnants", json::array()),
        with("remnants", 3),
        setting("kerfMm", -1),
        setting("kerfMm", 1000001),
        setting("kerfMm", 2.9),
        setting("kerfMm", "5"),
        setting("headTrimMm", 4000),
        setting("tailTrimMm", 3001),
        setting("reusableThresholdMm", 5000),
        setting("objectiveProfile", "MIN_WASTE"),
        setting("algorithmEngine", "EXACT"),
        with("settings", json{{"algorithmEngine", "EXACT"}, {"fallbackPolicy", "FAIL"}}),
        setting("qualityRequirement", "PROVEN_OPTIMAL"),
        setting("qualityRequirement", "FAST"),
        with("settings", 5),
    };
}

// A long mixed list: every piece its own length, uniform over 300 to 11900 mm in whole
// millimetres, pieces of equal length in one demand; stock 12000 mm.
json wideRequest(Rng& rng, long long pieces, long long kerf)
{
    std::map<long long, long long> count; // length -> pieces
    for (long long i = 0; i < pieces; ++i)
        ++count[rng.pick(300, 11900)];
    json demands = json::array();
    for (const auto& [len, q] : count)
        demands.push_back({{"itemId", "W" + std::to_string(demands.size() + 1)}, {"lengthMm", len}, {"quantity", q}});
    return odl_test::request(demands, {{{"typeId", "12000"}, {"lengthMm", 12000}}}, {{"kerfMm", kerf}});
}

// The long mixed lists: 1000, 5000 and 20000 pieces, each with kerf 0 and kerf 5.
std::vector<std::string> wideRequests()
{
    std::vector<std::string> out;
    for (const long long pieces : {1000LL, 5000LL, 20000LL}) {
        for (const long long kerf : {0LL, 5LL}) {
            Rng rng{20261217u + static_cast<std::uint64_t>(pieces)}; // the same list with either kerf
            out.push_back(wideRequest(rng, pieces, kerf).dump());
        }
    }
    return out;
}

// Long bars of many short pieces: every piece its own length in whole millimetres, one to three of
// each; and lists in whole centimetres with trims, so that the levels are counted in 5 or 10 mm.
std::vector<std::string> longBarRequests()
{
    std::vector<std::string> out;
    struct Case {
        long long kinds, shortest, longest, stock, kerf, step, trim;
    };
    const Case cases[] = {
        {400, 300, 1700, 100000, 3, 1, 0},   // counts above 255, kept every few groups
        {400, 300, 1700, 100000, 0, 1, 0},   // without a kerf, kept after every group
        {300, 300, 1700, 1000000, 0, 1, 0},  // without a kerf, kept every few groups
        {60, 20, 90, 12000, 1, 1, 0},        // counts above 255, kept after every group
        {250, 300, 11900, 12000, 5, 10, 15}, // whole centimetres, a kerf and trims
        {250, 300, 11900, 12000, 0, 10, 15},
        {60, 300, 11900, 12000, 5, 10, 0},
    };
    Rng rng{20261218};
    for (const Case& c : cases) {
        std::map<long long, long long> count; // length -> pieces
        while (static_cast<long long>(count.size()) < c.kinds)
            count[rng.pick(c.shortest / c.step, c.longest / c.step) * c.step] = rng.pick(1, 3);
        json demands = json::array();
        for (const auto& [len, q] : count)
            demands.push_back({{"itemId", "L" + std::to_string(demands.size() + 1)}, {"lengthMm", len}, {"quantity", q}});
        json settings = {{"kerfMm", c.kerf}};
        if (c.trim)
            settings["headTrimMm"] = settings["tailTrimMm"] = c.trim;
        out.push_back(odl_test::request(demands, {{{"typeId", "S"}, {"lengthMm", c.stock}}}, settings).dump());
    }
    return out;
}

constexpr int kYardRequests = 2000;
constexpr int kSmallRequests = 400;

// Every request of the set, in a fixed order.
std::vector<std::string> allRequests()
{
    std::vector<std::string> out;
    Rng rng{20261217};
    for (int i = 0; i < kYardRequests; ++i)
        out.push_back(yardRequest(rng, i).dump());
    for (int i = 0; i < kSmallRequests; ++i)
        out.push_back(smallRequest(rng).dump());
    for (std::string& r : checkRequests())
        out.push_back(std::move(r));
    return out;
}

std::vector<std::string> readExpected(const std::string& path)
{
    std::vector<std::string> lines;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return lines;
    std::string text;
    char buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

std::string answerLine(const odl_test::Reply& r)
{
    return std::to_string(r.rc) + "\t" + r.text;
}

// The requests [from, to) of a set against their expected answers.
void compareSlice(const std::vector<std::string>& requests, const std::vector<std::string>& expected,
                  std::size_t from, std::size_t to)
{
    if (const char* out = std::getenv("KORVO_WRITE_SAME_PLANS")) {
        std::ofstream f(std::string(out) + "." + std::to_string(from), std::ios::binary);
        for (std::size_t i = from; i < std::min(to, requests.size()); ++i)
            f << answerLine(odl_test::solve(requests[i])) << '\n';
        GTEST_SKIP() << "answers written to " << out << "." << from;
    }
    ASSERT_EQ(expected.size(), requests.size());
    int faults = 0;
    for (std::size_t i = from; i < std::min(to, requests.size()) && faults < 5; ++i) {
        const std::string got = answerLine(odl_test::solve(requests[i]));
        if (got == expected[i])
            continue;
        ++faults;
        std::size_t at = 0;
        while (at < got.size() && at < expected[i].size() && got[at] == expected[i][at])
            ++at;
        ADD_FAILURE() << "request " << i << ": " << requests[i].substr(0, 600) << "\nfirst difference at byte " << at
                      << "\nexpected: " << expected[i].substr(at > 80 ? at - 80 : 0, 240)
                      << "\ngot:      " << got.substr(at > 80 ? at - 80 : 0, 240);
    }
}

void compareSlice(std::size_t from, std::size_t to)
{
    static const std::vector<std::string> requests = allRequests();
    static const std::vector<std::string> expected = readExpected(KORVO_TEST_DATA "/optimizer/same_plans.txt.gz");
    compareSlice(requests, expected, from, to);
}

} // namespace

// Four slices, so that the test pass can run them side by side.
TEST(OdlSamePlans, YardsFirstQuarter)
{
    compareSlice(0, kYardRequests / 4);
}

TEST(OdlSamePlans, YardsSecondQuarter)
{
    compareSlice(kYardRequests / 4, kYardRequests / 2);
}

TEST(OdlSamePlans, YardsSecondHalf)
{
    compareSlice(kYardRequests / 2, kYardRequests);
}

TEST(OdlSamePlans, SmallYardsAndFailedChecks)
{
    compareSlice(kYardRequests, std::size_t(-1));
}

TEST(OdlSamePlans, LongMixedListsWithAndWithoutKerf)
{
    compareSlice(wideRequests(), readExpected(KORVO_TEST_DATA "/optimizer/same_plans_wide.txt.gz"), 0, 4);
}

// 20000 pieces: 9558 of the 11601 lengths open at the start, of one to eight pieces each.
TEST(OdlSamePlans, LongMixedListsOf20000Pieces)
{
    compareSlice(wideRequests(), readExpected(KORVO_TEST_DATA "/optimizer/same_plans_wide.txt.gz"), 4, 6);
}

TEST(OdlSamePlans, LongBarsOfShortPiecesAndListsInCentimetres)
{
    compareSlice(longBarRequests(), readExpected(KORVO_TEST_DATA "/optimizer/same_plans_long.txt.gz"), 0,
                 std::size_t(-1));
}
