// Thousands of random requests, kerf 0 and above 0: every plan passes the independent checker, and
// with kerf 0 every plan is the one the layout rules give, step by step (a plain reference search
// that reads the knapsack cells as they stand after the last chunk).
#include "odl_client.h"
#include "plan_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using nlohmann::json;

namespace {

// The reference: the layout rules in their plainest form. Returns the plan outline, or the
// failure message when the rules break down (a layout ending within one kerf of the end is
// reported once the plan is complete).
struct RefPattern {
    std::string source;
    long long repeat, residual, cuts;
    std::vector<std::pair<std::string, long long>> pieces;
    bool operator==(const RefPattern& o) const
    {
        return source == o.source && repeat == o.repeat && residual == o.residual && cuts == o.cuts &&
               pieces == o.pieces;
    }
};

struct RefResult {
    std::string failure; // empty on success
    std::vector<RefPattern> patterns;
};

RefResult reference(const json& req)
{
    struct D {
        std::string id;
        long long len, open;
    };
    struct S {
        std::string id;
        long long len, avail;
        bool unlimited;
    };
    std::vector<D> ds;
    for (const json& d : req["demands"])
        ds.push_back({d["itemId"], d["lengthMm"], d["quantity"]});
    std::sort(ds.begin(), ds.end(), [](const D& a, const D& b) { return a.len != b.len ? a.len > b.len : a.id < b.id; });
    std::vector<S> ss;
    for (const json& t : req["newStockTypes"])
        ss.push_back({t["typeId"], t["lengthMm"], t.value("maxQuantity", 100000000LL), !t.contains("maxQuantity")});
    const json set = req.value("settings", json::object());
    const long long kerf = set.value("kerfMm", 0LL), trims = set.value("headTrimMm", 0LL) + set.value("tailTrimMm", 0LL);

    RefResult out;
    bool negative = false;
    long long open = 0;
    for (const D& d : ds)
        open += d.open;
    while (open > 0) {
        bool have = false;
        long long bestUsed = 0, bestRes = 0, bestCuts = 0;
        std::size_t bestStock = 0;
        std::vector<long long> bestCounts;
        for (std::size_t s = 0; s < ss.size(); ++s) {
            if (ss[s].avail <= 0)
                continue;
            const long long usable = ss[s].len - trims, cap = usable + kerf;
            if (usable <= 0)
                continue;
            std::vector<long long> val(cap + 1, -1), pred(cap + 1, -1), idx(cap + 1, -1);
            val[0] = 0;
            for (std::size_t i = 0; i < ds.size(); ++i)
                for (long long k = 1, left = ds[i].open; left > 0; k *= 2) {
                    const long long take = std::min(k, left);
                    left -= take;
                    const long long w = take * (ds[i].len + kerf), v = take * ds[i].len;
                    for (long long c = cap; c >= w; --c)
                        if (val[c - w] >= 0 && val[c - w] + v > val[c]) {
                            val[c] = val[c - w] + v;
                            pred[c] = c - w;
                            idx[c] = static_cast<long long>(i);
                        }
                }
            long long c = 0;
            for (long long f = 1; f <= cap; ++f)
                if (val[f] >= val[c])
                    c = f;
            if (c == 0)
                continue;
            std::vector<long long> counts(ds.size(), 0);
            for (;;) {
                const long long i = idx[c], p = pred[c];
                counts[i] += (c - p) / (ds[i].len + kerf);
                if (p <= 0)
                    break;
                c = p;
            }
            long long n = 0, used = 0;
            for (std::size_t i = 0; i < ds.size(); ++i) {
                n += counts[i];
                used += counts[i] * ds[i].len;
            }
            long long res = usable - kerf * n - used, cuts = n;
            if (res == -kerf) {
                res = 0;
                cuts = n - 1;
            } else if (res < 0) {
                // Counted as the library counts it, so that the walk goes on to later steps.
                negative = true;
                res = 0;
            }
            const bool better = !have || used > bestUsed || (used == bestUsed && res < bestRes) ||
                                (used == bestUsed && res == bestRes && ss[s].id < ss[bestStock].id);
            if (better) {
                have = true;
                bestUsed = used;
                bestRes = res;
                bestCuts = cuts;
                bestStock = s;
                bestCounts = counts;
            }
        }
        if (!have) {
            out.failure = "available stock is insufficient for the remaining demand";
            return out;
        }
        long long repeat = ss[bestStock].avail;
        for (std::size_t i = 0; i < ds.size(); ++i)
            if (bestCounts[i] > 0)
                repeat = std::min(repeat, ds[i].open / bestCounts[i]);
        if (repeat <= 0) {
            out.failure = "internal zero-repeat pattern";
            return out;
        }
        RefPattern p{ss[bestStock].id, repeat, bestRes, bestCuts, {}};
        for (std::size_t i = 0; i < ds.size(); ++i)
            if (bestCounts[i] > 0) {
                p.pieces.emplace_back(ds[i].id, bestCounts[i]);
                ds[i].open -= repeat * bestCounts[i];
                open -= repeat * bestCounts[i];
            }
        if (!ss[bestStock].unlimited)
            ss[bestStock].avail -= repeat;
        out.patterns.push_back(std::move(p));
    }
    if (negative)
        out.failure = "internal negative residual";
    return out;
}

std::vector<RefPattern> outline(const json& response)
{
    std::vector<RefPattern> v;
    for (const json& p : response["patterns"]) {
        RefPattern r{p["sourceId"], p["repeatCount"], p["residualLengthMm"], p["cutCountPerBar"], {}};
        for (const json& piece : p["pieces"])
            r.pieces.emplace_back(piece["itemId"], piece["quantityPerBar"]);
        v.push_back(std::move(r));
    }
    return v;
}

// Small yards: short bars keep each solve cheap and make exact fits and stubs under one kerf common.
json randomRequest(std::mt19937& rng, bool withKerf)
{
    auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
    json settings = json::object();
    if (withKerf)
        settings["kerfMm"] = pick(1, 12);
    if (pick(0, 2) == 0) {
        settings["headTrimMm"] = pick(0, 15);
        settings["tailTrimMm"] = pick(0, 15);
    }
    if (pick(0, 1) == 0)
        settings["reusableThresholdMm"] = pick(0, 120);
    const long long trims = settings.value("headTrimMm", 0LL) + settings.value("tailTrimMm", 0LL);

    json demands = json::array();
    const long long kinds = pick(1, 4);
    long long longest = 0;
    for (long long k = 0; k < kinds; ++k) {
        const long long len = pick(0, 3) == 0 ? pick(1, 20) : pick(20, 200);
        longest = std::max(longest, len);
        demands.push_back({{"itemId", std::string(1, static_cast<char>('a' + pick(0, 25))) + std::to_string(k)},
                           {"lengthMm", len},
                           {"quantity", pick(1, 8)}});
    }
    json stock = json::array();
    const long long types = pick(0, 2);
    for (long long t = 0; t < types; ++t) {
        json s = {{"typeId", "T" + std::to_string(t)}, {"lengthMm", pick(10, 450)}};
        if (pick(0, 1) == 0)
            s["maxQuantity"] = pick(0, 4);
        stock.push_back(s);
    }
    // One unlimited type that takes every piece, so the request is always feasible.
    stock.push_back({{"typeId", "U"}, {"lengthMm", longest + trims + pick(0, 250)}});
    std::shuffle(stock.begin(), stock.end(), rng);
    return odl_test::request(demands, stock, settings);
}

} // namespace

TEST(OdlRandomPlans, EveryValidRequestGivesASoundPlan)
{
    std::mt19937 rng(20261217);
    std::map<std::string, int> plainFailures;
    for (int round = 0; round < 2000; ++round) {
        const bool withKerf = round % 2 == 1;
        const json req = randomRequest(rng, withKerf);
        const odl_test::Reply r = odl_test::solve(req.dump());
        ASSERT_EQ(r.rc, 0) << req.dump() << "\n" << r.text;
        const json resp = r.json();
        const std::vector<std::string> faults = odl_test::checkPlan(req, resp);
        ASSERT_TRUE(faults.empty()) << req.dump() << "\n" << r.text << "\n" << faults.front();

        const RefResult ref = reference(req);
        if (!withKerf) {
            ASSERT_TRUE(ref.failure.empty()) << req.dump();
            ASSERT_TRUE(outline(resp) == ref.patterns) << req.dump() << "\n" << r.text;
        } else if (!ref.failure.empty()) {
            ++plainFailures[ref.failure]; // the plain rules fail here; the plan above is sound all the same
        }
    }
    // The random requests do reach the layouts the plain rules cannot handle.
    EXPECT_GT(plainFailures["internal negative residual"], 50);
}

TEST(OdlRandomPlans, LayoutsEndingWithinOneKerf)
{
    // 997 mm on 1000 mm with a 5 mm kerf: the piece ends 3 mm before the end; the last cut takes
    // the stub, the bar counts as fully used and the loss is what the bar really loses.
    json req = odl_test::request({{{"itemId", "A"}, {"lengthMm", 997}, {"quantity", 2}}},
                                 {{{"typeId", "S"}, {"lengthMm", 1000}}}, {{"kerfMm", 5}});
    odl_test::Reply r = odl_test::solve(req.dump());
    ASSERT_EQ(r.rc, 0) << r.text;
    json resp = r.json();
    EXPECT_TRUE(odl_test::checkPlan(req, resp).empty());
    EXPECT_EQ(resp["patterns"][0]["residualLengthMm"], 0);
    EXPECT_EQ(resp["patterns"][0]["cutCountPerBar"], 1);
    EXPECT_EQ(resp["patterns"][0]["residualClass"], "FULLY_USED");
    EXPECT_EQ(resp["summary"]["processLossLengthMm"], 6);
    EXPECT_EQ(reference(req).failure, "internal negative residual");
}

TEST(OdlRandomPlans, RebuiltLayoutNeverTakesMoreThanIsOpen)
{
    // Reading the cells as they stand after the last chunk rebuilds a layout with more pieces of
    // an item than are open here; the chain the search really found is rebuilt instead.
    json req = odl_test::request({{{"itemId", "a"}, {"lengthMm", 25}, {"quantity", 5}},
                                  {{"itemId", "b"}, {"lengthMm", 10}, {"quantity", 4}},
                                  {{"itemId", "c"}, {"lengthMm", 6}, {"quantity", 1}}},
                                 {{{"typeId", "S"}, {"lengthMm", 39}}}, {{"kerfMm", 1}});
    ASSERT_EQ(reference(req).failure, "internal zero-repeat pattern");
    const odl_test::Reply r = odl_test::solve(req.dump());
    ASSERT_EQ(r.rc, 0) << r.text;
    const std::vector<std::string> faults = odl_test::checkPlan(req, r.json());
    EXPECT_TRUE(faults.empty()) << r.text;
}
