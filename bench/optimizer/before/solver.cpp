#include "solver.h"

#include <algorithm>

namespace odl {

namespace {

constexpr std::int64_t kMaxUsableMm = 1000000;

// One chunk of the open pieces of a demand: k pieces placed together.
struct Chunk {
    int demand;
    std::int64_t weight; // k x (length + kerf)
    std::int64_t value;  // k x length
};

// The knapsack tables of one search, indexed by fill level; kept between searches of one solve so
// the memory is taken once.
struct Tables {
    std::vector<std::int64_t> best;  // best value, -1 when the fill level cannot be reached
    std::vector<std::int32_t> pred;  // predecessor fill level, -1 for none
    std::vector<std::int32_t> chunk; // chunk of the last improvement, -1 for none
    std::vector<std::uint64_t> reach; // fill levels reached (kerf 0 only)

    void reset(std::int64_t capacity)
    {
        const std::size_t n = static_cast<std::size_t>(capacity) + 1;
        best.assign(n, -1);
        pred.assign(n, -1);
        chunk.assign(n, -1);
        best[0] = 0;
    }
};

// Runs chunks [0, end) over fresh tables. Returns false when the cancel flag was seen.
bool fill_tables(Tables& t, const std::vector<Chunk>& chunks, std::size_t end, std::int64_t capacity,
                 const SolveControl& control)
{
    t.reset(capacity);
    std::int64_t high = 0; // no fill level above this one is reachable yet
    for (std::size_t j = 0; j < end; ++j) {
        if (control.cancelRequested())
            return false;
        const Chunk& ch = chunks[j];
        if (ch.weight > capacity)
            continue;
        const std::int64_t top = std::min(capacity, high + ch.weight);
        std::int64_t* best = t.best.data();
        for (std::int64_t c = top; c >= ch.weight; --c) {
            const std::int64_t from = best[c - ch.weight];
            if (from >= 0 && from + ch.value > best[c]) {
                best[c] = from + ch.value;
                t.pred[c] = static_cast<std::int32_t>(c - ch.weight);
                t.chunk[c] = static_cast<std::int32_t>(j);
            }
        }
        high = top;
    }
    return true;
}

// The same search when no kerf is lost: the value of a fill level is the fill level itself, so a
// level is set once, by the first chunk that reaches it, and never improved afterwards. The
// reached levels are kept as a bit set and shifted a word at a time.
bool fill_tables_no_kerf(Tables& t, const std::vector<Chunk>& chunks, std::int64_t capacity,
                         const SolveControl& control)
{
    t.reset(capacity);
    const std::size_t nbits = static_cast<std::size_t>(capacity) + 1;
    const std::size_t nwords = (nbits + 63) / 64;
    t.reach.assign(nwords, 0);
    t.reach[0] = 1;
    const std::uint64_t lastMask = (nbits % 64) ? ((std::uint64_t{1} << (nbits % 64)) - 1) : ~std::uint64_t{0};
    std::uint64_t* reach = t.reach.data();
    for (std::size_t j = 0; j < chunks.size(); ++j) {
        if (control.cancelRequested())
            return false;
        const Chunk& ch = chunks[j];
        if (ch.weight > capacity)
            continue;
        const std::size_t wordShift = static_cast<std::size_t>(ch.weight) / 64;
        const unsigned bitShift = static_cast<unsigned>(ch.weight % 64);
        // From the top word down, so that every source word still holds its state before this chunk.
        for (std::size_t i = nwords; i-- > wordShift;) {
            const std::size_t s = i - wordShift;
            std::uint64_t shifted = reach[s] << bitShift;
            if (bitShift && s > 0)
                shifted |= reach[s - 1] >> (64 - bitShift);
            std::uint64_t fresh = shifted & ~reach[i];
            if (i == nwords - 1)
                fresh &= lastMask;
            if (!fresh)
                continue;
            reach[i] |= fresh;
            while (fresh) {
                const int b = __builtin_ctzll(fresh);
                fresh &= fresh - 1;
                const std::int64_t c = static_cast<std::int64_t>(i * 64 + static_cast<std::size_t>(b));
                t.best[c] = c;
                t.pred[c] = static_cast<std::int32_t>(c - ch.weight);
                t.chunk[c] = static_cast<std::int32_t>(j);
            }
        }
    }
    return true;
}

} // namespace

bool is_better_candidate(const Candidate& a, const Candidate& b, const std::vector<StockType>& stockTypes)
{
    if (a.usedLengthMm != b.usedLengthMm)
        return a.usedLengthMm > b.usedLengthMm;
    if (a.residualLengthMm != b.residualLengthMm)
        return a.residualLengthMm < b.residualLengthMm;
    return stockTypes[static_cast<std::size_t>(a.stockIndex)].typeId <
           stockTypes[static_cast<std::size_t>(b.stockIndex)].typeId;
}

namespace {

Candidate search_stock(Tables& t, const StockType& stock, int stockIndex, const std::vector<Demand>& demands,
                       const Settings& settings, const SolveControl& control, bool& cancelled)
{
    cancelled = false;
    Candidate cand;
    cand.stockIndex = stockIndex;
    cand.residualLengthMm = stock.lengthMm;
    cand.pieceCounts.assign(demands.size(), 0);

    const std::int64_t usable = stock.lengthMm - settings.headTrimMm - settings.tailTrimMm;
    if (usable <= 0)
        return cand;
    const std::int64_t kerf = settings.kerfMm;
    const std::int64_t capacity = usable + kerf;
    require(usable <= kMaxUsableMm, "stock length exceeds phase-one dynamic-programming limit");

    // Open counts split into chunks of 1, 2, 4, ... pieces, the last chunk taking the rest.
    std::vector<Chunk> chunks;
    for (std::size_t i = 0; i < demands.size(); ++i) {
        std::int64_t left = demands[i].remainingQuantity;
        for (std::int64_t k = 1; left > 0; k *= 2) {
            const std::int64_t take = std::min(k, left);
            left -= take;
            chunks.push_back({static_cast<int>(i), take * (demands[i].lengthMm + kerf), take * demands[i].lengthMm});
        }
    }

    const bool filled = kerf == 0 ? fill_tables_no_kerf(t, chunks, capacity, control)
                                  : fill_tables(t, chunks, chunks.size(), capacity, control);
    if (!filled) {
        cancelled = true;
        return cand;
    }

    // The fullest fill level; among equal values the highest level.
    std::int64_t chosen = 0;
    for (std::int64_t c = 1; c <= capacity; ++c)
        if (t.best[c] >= t.best[chosen])
            chosen = c;
    if (chosen == 0)
        return cand;

    // Walk the chain of chunks that built the chosen level. A cell keeps only its last
    // improvement: when a predecessor was improved again at or after the chunk that used it, the
    // tables are rebuilt as they stood before that chunk, so the walk follows exactly the chain
    // the search found (this only happens when a kerf is lost).
    std::int64_t c = chosen;
    for (;;) {
        const std::int32_t j = t.chunk[c];
        const std::int32_t p = t.pred[c];
        if (j < 0 || p < 0)
            throw std::invalid_argument("internal DP reconstruction failure");
        const Demand& d = demands[static_cast<std::size_t>(chunks[static_cast<std::size_t>(j)].demand)];
        const std::int64_t step = d.lengthMm + kerf;
        if ((c - p) % step != 0)
            throw std::invalid_argument("internal DP quantity reconstruction failure");
        cand.pieceCounts[static_cast<std::size_t>(chunks[static_cast<std::size_t>(j)].demand)] += (c - p) / step;
        if (p <= 0)
            break;
        if (t.chunk[p] >= j && !fill_tables(t, chunks, static_cast<std::size_t>(j), capacity, control)) {
            cancelled = true;
            cand.pieceCounts.assign(demands.size(), 0);
            return cand;
        }
        c = p;
    }

    std::int64_t n = 0;
    std::int64_t used = 0;
    for (std::size_t i = 0; i < demands.size(); ++i) {
        n += cand.pieceCounts[i];
        used += cand.pieceCounts[i] * demands[i].lengthMm;
    }
    std::int64_t residual = usable - kerf * n - used;
    std::int64_t cuts = n;
    if (residual == -kerf) {
        // The last piece ends exactly at the end of the usable length: no cut after it.
        residual = 0;
        cuts = n - 1;
    } else if (residual < 0) {
        // The last piece ends less than one kerf before the end: the last cut takes the stub.
        residual = 0;
    }
    cand.usedLengthMm = used;
    cand.residualLengthMm = residual;
    cand.cutCount = cuts;
    return cand;
}

} // namespace

Candidate best_pattern_for_stock(const StockType& stock, int stockIndex, const std::vector<Demand>& demands,
                                 const Settings& settings, const SolveControl& control, bool& cancelled)
{
    Tables t;
    return search_stock(t, stock, stockIndex, demands, settings, control, cancelled);
}

std::vector<Pattern> run_phase_one(const Instance& inst, const SolveControl& control)
{
    // The open counts and the stock left fall as patterns are applied; the instance stays as read.
    std::vector<Demand> demands = inst.demands;
    std::vector<StockType> stockTypes = inst.stockTypes;
    std::vector<Pattern> patterns;
    Tables tables;
    const std::int64_t total = inst.demandPieceCount;
    std::int64_t open = total;
    control.progress(0, "phase-one heuristic started");
    while (open > 0) {
        if (control.cancelRequested())
            throw Cancelled{};
        Candidate best;
        bool have = false;
        for (std::size_t s = 0; s < stockTypes.size(); ++s) {
            const StockType& stock = stockTypes[s];
            if (stock.availableCount <= 0)
                continue;
            bool cancelled = false;
            Candidate cand = search_stock(tables, stock, static_cast<int>(s), demands, inst.settings, control,
                                          cancelled);
            if (cancelled)
                throw Cancelled{};
            if (cand.usedLengthMm <= 0)
                continue;
            if (!have || is_better_candidate(cand, best, stockTypes)) {
                best = std::move(cand);
                have = true;
            }
        }
        if (!have)
            throw InfeasibleError("available stock is insufficient for the remaining demand");

        StockType& stock = stockTypes[static_cast<std::size_t>(best.stockIndex)];
        std::int64_t repeat = stock.availableCount;
        for (std::size_t i = 0; i < demands.size(); ++i)
            if (best.pieceCounts[i] > 0)
                repeat = std::min(repeat, demands[i].remainingQuantity / best.pieceCounts[i]);
        require(repeat > 0, "internal zero-repeat pattern");

        for (std::size_t i = 0; i < demands.size(); ++i) {
            demands[i].remainingQuantity -= repeat * best.pieceCounts[i];
            open -= repeat * best.pieceCounts[i];
        }
        if (!stock.isUnlimited)
            stock.availableCount -= repeat;
        patterns.push_back(
            {best.stockIndex, repeat, best.usedLengthMm, best.residualLengthMm, best.cutCount, std::move(best.pieceCounts)});
        control.progress(static_cast<int>((total - open) * 1000 / total), "phase-one heuristic progress");
    }
    return patterns;
}

} // namespace odl
