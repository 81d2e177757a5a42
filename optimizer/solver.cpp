#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ODL_WIDE_VECTORS 1
#endif

namespace odl {

// How the search works.
//
// The layout rules run a bounded knapsack over fill levels, one chunk of 1, 2, 4, ... pieces of a
// demand after the other, and rebuild the layout from the cell of the fullest level through the
// chunk that last improved each cell. The same answer is had with far less work:
//
// - Demands of one length follow each other in solving order and form a group. After any leading
//   part of a group's chunks the counts reachable for that length are exactly 0..K (K the pieces of
//   those chunks), so the cells after a whole group depend only on the group's open total. A group
//   is applied as one binary split of its total.
// - A cell's content is the smallest number of pieces that fills that level exactly (the value
//   the rules keep is the level less one kerf per piece). Without a kerf only whether a level can be
//   filled matters, and the cells are a bit set shifted a word at a time.
// - The states after the groups are kept per stock length from step to step. A step changes the
//   open counts of a few groups only. A changed group is applied whole to the state before it;
//   the levels at which its result differs from the kept one travel on, and every later group
//   recomputes only the levels those reach, until no difference is left. When the states of all
//   groups do not fit the memory budget, every s-th one is kept, the others are recomputed from
//   the last one kept when needed, and the recomputation stops at a kept state that comes out as
//   it was.
// - The layout is rebuilt from the kept states: the chunk that last improved a cell, as the tables
//   stood before the chunk of the cell above it in the chain, is found by a search over the groups
//   and, inside the group, by the count of pieces of that length the cell needs.
// - With many lengths (a long mixed list has thousands, of one to three pieces each) the states of
//   all groups do not fit, and a step's differences travel through thousands of them. There the
//   states are kept the other way round: for every level, the groups after which it is first
//   filled and after which it is filled with fewer pieces, with the count (ReachSearch). That is a
//   point or two per level for all groups together, read in the cache, and a level that changes
//   is followed only through the groups that still have pieces. Both ways give the same states,
//   so the same layouts.
// - Without a kerf the colex order of the rules means: the fullest level is filled by the set of
//   chunks whose last chunk comes first in solving order, then the one before it, and so on. So
//   the levels can also be found afresh at every step, the groups in order, a word of 64 levels
//   at a time, noting the group after which each level is first filled, and stopping at the
//   group that first fills the whole bar (nothing fills more, and the walk back only reads the
//   states before it). The walk keeps marks, the levels filled before every k-th group: a step
//   changes the counts of a few groups, and the next walk starts from the last mark before the
//   first of them. That costs less than the points once the short pieces are being used up
//   (most points change at every step) and about as much before; the points take a step only
//   when the counts of pieces it needs with a kerf would not fit their memory.
// - With a kerf and at most two or three pieces to the fullest layout (the layouts of a long mixed
//   list early on), the levels of one, two and three open pieces are found over the
//   open lengths, without bit sets: three pieces only where they are worth more than four could
//   be, within a kerf of the whole bar, which pairs of open lengths and the open lengths as bits
//   soon find when there is such a level.
// - When no two open pieces fit one bar together, the layout is one piece of the longest open
//   length that fits, from its first demand with pieces open, and no search is needed.
// - A group's open count above the pieces that fit one bar counts as that many: a step that
//   lowers it but leaves it above changes no state.
// - Every filled level is a sum of steps (length plus kerf), so the levels are counted in the
//   greatest common divisor of the steps: lengths in whole centimetres give 10 mm without a kerf
//   and 5 mm with a kerf of 5. With a kerf the counts are byte or word cells, taken sixteen or
//   eight to an instruction (32 or 16 where the processor has 256-bit vectors).
// - With a kerf, a group with at least as many open pieces as fit the bar adds any number of them:
//   a level's fewest pieces are those of the level one step below it plus one, where fewer, in
//   one pass from the bottom up instead of one pass per chunk. A group whose pieces are used up
//   keeps no state of its own (the state after it is the one before it), and the levels at which
//   a group's new state differs from the kept one are listed only as far as the next group would
//   follow them one by one; beyond that, or when that group changed too, only whether they differ.
// - The memory of the kept states is handed from one solve to the next on a thread (up to a few
//   MiB): a cutting job solves one request after another, and mapping fresh pages costs more
//   than the states cost to compute.
// - The stock types are searched longest first; a stock type whose usable length is below the
//   length the best layout so far uses cannot win and is not searched in that step. The winner
//   does not depend on the order, since no two stock types compare equal.

namespace {

constexpr std::int64_t kMaxUsableMm = 1000000;
// The kept states of all stock lengths of one solve together.
constexpr std::size_t kStateBudgetBytes = std::size_t{24} << 20;
// Below this many groups every state is kept whole rather than as points per level.
constexpr std::size_t kFewGroups = 128;
// With a kerf, from this many groups on, lengths of a few pieces each are searched as with many
// groups: nearly every step changes the count of a group, which the whole states pay for at every
// level, and the layouts have few pieces, which the counts found afresh pay for.
constexpr std::size_t kFewLengths = 16;
constexpr std::int64_t kFewPiecesPerLength = 4;
// Progress is reported at least this often while a step runs long.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

using Clock = std::chrono::steady_clock;


// Demands of one length, consecutive in solving order.
struct Group {
    std::int64_t lengthMm = 0;
    std::size_t first = 0; // demands [first, last)
    std::size_t last = 0;
    std::int64_t open = 0; // open pieces of the group
};

// Cancel and progress while the search runs. The clock is read after every so much work (in
// cells or words touched), not on every call.
class Ticker {
public:
    Ticker(const SolveControl& control, int perMille) : control_(control), perMille_(perMille), last_(Clock::now()) {}

    // False when the cancel flag is set; reports progress when the last report is long ago.
    bool tick(std::size_t work = 1)
    {
        if (control_.cancelRequested())
            return false;
        work_ += work;
        if (work_ >= kWorkPerClockRead) {
            work_ = 0;
            if (Clock::now() - last_ >= kProgressInterval) {
                control_.progress(perMille_, "phase-one heuristic progress");
                last_ = Clock::now();
            }
        }
        return true;
    }

    void reported(int perMille)
    {
        perMille_ = perMille;
        last_ = Clock::now();
    }

private:
    static constexpr std::size_t kWorkPerClockRead = std::size_t{1} << 16;
    const SolveControl& control_;
    int perMille_;
    Clock::time_point last_;
    std::size_t work_ = 0;
};

// The pieces of a count of one length: 1, 2, 4, ... and the rest, as the chunks split it.
template <typename F>
void for_each_chunk(std::int64_t count, F f)
{
    for (std::int64_t k = 1, left = count; left > 0; k *= 2) {
        const std::int64_t take = std::min(k, left);
        left -= take;
        f(take);
    }
}

// A level whose content differs from the kept state, and the content it had there.
struct Change {
    std::int64_t level;
    std::int64_t was;
};

// Without a kerf: the fill levels that can be reached, one bit each.
struct BitCells {
    using Cell = std::uint64_t;
    std::int64_t capacity = 0;
    std::size_t size = 0; // words
    std::uint64_t lastMask = 0;

    explicit BitCells(std::int64_t cap) : capacity(cap)
    {
        const std::size_t nbits = static_cast<std::size_t>(cap) + 1;
        size = (nbits + 63) / 64;
        lastMask = (nbits % 64) ? ((std::uint64_t{1} << (nbits % 64)) - 1) : ~std::uint64_t{0};
    }

    void init(Cell* s) const
    {
        std::fill(s, s + size, 0);
        s[0] = 1;
    }

    // Adds 0..count pieces of one step to every reached level.
    void apply(Cell* s, std::int64_t step, std::int64_t count) const
    {
        for_each_chunk(count, [&](std::int64_t k) {
            const std::int64_t w = k * step;
            if (w > capacity)
                return;
            const std::size_t wordShift = static_cast<std::size_t>(w) / 64;
            const unsigned bitShift = static_cast<unsigned>(w % 64);
            if (bitShift == 0) {
                for (std::size_t i = size; i-- > wordShift;)
                    s[i] |= s[i - wordShift];
            } else {
                for (std::size_t i = size; i-- > wordShift;) {
                    const std::size_t from = i - wordShift;
                    std::uint64_t shifted = s[from] << bitShift;
                    if (from > 0)
                        shifted |= s[from - 1] >> (64 - bitShift);
                    s[i] |= shifted;
                }
            }
            s[size - 1] &= lastMask;
        });
    }

    // out = in with 0..count pieces of one step added.
    void applyFrom(const Cell* in, Cell* out, std::int64_t step, std::int64_t count) const
    {
        std::copy_n(in, size, out);
        apply(out, step, count);
    }

    // The highest reached level.
    std::int64_t highest(const Cell* s) const
    {
        for (std::size_t i = size; i-- > 0;)
            if (s[i])
                return static_cast<std::int64_t>(i * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(s[i])));
        return 0;
    }

    static bool reached(const Cell* s, std::int64_t c)
    {
        return (s[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1;
    }

    static std::int64_t get(const Cell* s, std::int64_t c) { return reached(s, c) ? 1 : 0; }
    static std::size_t index(std::int64_t c) { return static_cast<std::size_t>(c) / 64; }

    static void set(Cell* s, std::int64_t c, std::int64_t v)
    {
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        Cell& w = s[static_cast<std::size_t>(c) / 64];
        w = v ? (w | bit) : (w & ~bit);
    }

    // One level after adding 0..count pieces of one step, from the levels before.
    static std::int64_t eval(const Cell* in, std::int64_t c, std::int64_t step, std::int64_t count)
    {
        for (std::int64_t m = 0; m <= count && m * step <= c; ++m)
            if (reached(in, c - m * step))
                return 1;
        return 0;
    }

    // How many levels the new state a and the kept state b differ at (counted up to limit + 1);
    // the levels with their kept values, ascending, when at most limit.
    std::size_t diff(const Cell* a, const Cell* b, std::size_t limit, std::vector<Change>& out) const
    {
        out.clear();
        std::size_t n = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] == b[i])
                continue;
            for (std::uint64_t x = a[i] ^ b[i]; x; x &= x - 1) {
                if (++n > limit) {
                    out.clear(); // too many to list: the caller takes the state as changed all over
                    return n;
                }
                const auto c = static_cast<std::int64_t>(i * 64 + static_cast<std::size_t>(__builtin_ctzll(x)));
                out.push_back({c, get(b, c)});
            }
        }
        return n;
    }

    // Whether a level m steps above a changed level can change: it lost its only source, or the
    // new source reaches it where nothing did.
    static bool affects(std::int64_t was, std::int64_t now, std::int64_t /*m*/, std::int64_t above)
    {
        return now < was ? above == 1 : above == 0;
    }

    // Pieces of the fullest level: only reachability counts, so any reached level is "0 pieces".
    static std::int64_t pieces(const Cell* s, std::int64_t c) { return reached(s, c) ? 0 : -1; }
};

// a + b, or the largest value when that does not fit: the count of a level not filled stays "none".
template <typename Cell>
Cell plus(Cell a, Cell b)
{
    const Cell v = static_cast<Cell>(a + b);
    return v < a ? std::numeric_limits<Cell>::max() : v;
}

#if defined(ODL_WIDE_VECTORS)
// Processors with 256-bit vectors take the passes over count cells 32 bytes at a time: chosen once,
// when the library is loaded.
const bool kWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// s[x] = min(s[x], plus(s[x - w], add)) for the levels x from c down to w, a vector of lanes at a
// time; returns the level below the last one done. w is at least the lanes, so that a vector never
// reads a level it writes, and every level read still holds its state from before: the levels are
// done from the top down. The last vector is shifted up onto the one before it when fewer levels
// are left than it holds (doing a level twice gives what once does).
//
// from: out[x] = min(in[x], plus(in[x - w], add)) for the levels x from c up to last (out and in
// apart), the last vector shifted down the same way; returns the first level not done.
//
// closure: out[x] = min(in[x], plus(out[x - w], 1)) for the levels x from w up to last, given out
// below w (in may be out). A vector follows its levels up a row of w at a time, keeping the row
// below in a register (a vector read back from the stores just made would wait for them): rows of
// lanes side by side, the last one shifted down onto the one before it, and at the end one vector
// at the top, whose levels below come from rows done. Returns the first level not done.
//
// Processors with 256-bit vectors take 32 bytes at a time where w allows.
template <typename Cell>
struct VectorMin {
    static constexpr std::int64_t kLanes = std::numeric_limits<std::int64_t>::max(); // no vectors
    static std::int64_t run(Cell*, std::int64_t c, std::int64_t, Cell) { return c; }
    static std::int64_t from(const Cell*, Cell*, std::int64_t c, std::int64_t, std::int64_t, Cell) { return c; }
    static std::int64_t closure(const Cell*, Cell*, std::int64_t, std::int64_t w) { return w; }
};

#if defined(__SSE2__)
inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

template <>
struct VectorMin<std::uint8_t> {
    using Cell = std::uint8_t;
    static constexpr std::int64_t kLanes = 16;

    static __m128i minPlus(__m128i d, __m128i src, __m128i a) { return _mm_min_epu8(d, _mm_adds_epu8(src, a)); }

    static std::int64_t run(Cell* s, std::int64_t c, std::int64_t w, Cell add)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide && w >= 2 * kLanes)
            return runWide(s, c, w, add);
#endif
        const std::int64_t top = c;
        const __m128i a = _mm_set1_epi8(static_cast<char>(add));
        for (; c - kLanes + 1 >= w; c -= kLanes)
            store16(s + c - kLanes + 1, minPlus(load16(s + c - kLanes + 1), load16(s + c - kLanes + 1 - w), a));
        if (c >= w && w + kLanes - 1 <= top) {
            store16(s + w, minPlus(load16(s + w), load16(s), a));
            c = w - 1;
        }
        return c;
    }

    static std::int64_t from(const Cell* in, Cell* out, std::int64_t c, std::int64_t last, std::int64_t w, Cell add)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide)
            return fromWide(in, out, c, last, w, add);
#endif
        const __m128i a = _mm_set1_epi8(static_cast<char>(add));
        for (; c + kLanes - 1 <= last; c += kLanes)
            store16(out + c, minPlus(load16(in + c), load16(in + c - w), a));
        if (c <= last && last - kLanes + 1 >= w) {
            store16(out + last - kLanes + 1, minPlus(load16(in + last - kLanes + 1), load16(in + last - kLanes + 1 - w), a));
            c = last + 1;
        }
        return c;
    }

    static std::int64_t closure(const Cell* in, Cell* out, std::int64_t last, std::int64_t w)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide && w >= 2 * kLanes)
            return closureWide(in, out, last, w);
#endif
        if (w < kLanes)
            return w;
        const __m128i one = _mm_set1_epi8(1);
        // Two rows of lanes at a time, so that their chains of levels overlap in time.
        for (std::int64_t r = 0; r < w; r += 2 * kLanes) {
            const std::int64_t first = std::min(r, w - kLanes);
            const std::int64_t second = std::min(r + kLanes, w - kLanes);
            __m128i v = load16(out + first);
            __m128i u = load16(out + second);
            std::int64_t x = first + w, y = second + w;
            for (; y + kLanes - 1 <= last; x += w, y += w) {
                v = minPlus(load16(in + x), v, one);
                u = minPlus(load16(in + y), u, one);
                store16(out + x, v);
                store16(out + y, u);
            }
            for (; x + kLanes - 1 <= last; x += w) {
                v = minPlus(load16(in + x), v, one);
                store16(out + x, v);
            }
        }
        const std::int64_t x = last - kLanes + 1;
        if (x < w)
            return std::max(w, x + 1);
        store16(out + x, minPlus(load16(in + x), load16(out + x - w), one));
        return last + 1;
    }

#if defined(ODL_WIDE_VECTORS)
    static constexpr std::int64_t kWideLanes = 32;

    __attribute__((target("avx2"))) static __m256i minPlusWide(const void* d, const void* src, __m256i a)
    {
        const __m256i x = _mm256_loadu_si256(static_cast<const __m256i*>(src));
        return _mm256_min_epu8(_mm256_loadu_si256(static_cast<const __m256i*>(d)), _mm256_adds_epu8(x, a));
    }

    __attribute__((target("avx2"))) static std::int64_t runWide(Cell* s, std::int64_t c, std::int64_t w, Cell add)
    {
        const std::int64_t top = c;
        const __m256i a = _mm256_set1_epi8(static_cast<char>(add));
        for (; c - kWideLanes + 1 >= w; c -= kWideLanes) {
            Cell* d = s + c - kWideLanes + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), minPlusWide(d, d - w, a));
        }
        if (c >= w && w + kWideLanes - 1 <= top) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + w), minPlusWide(s + w, s, a));
            c = w - 1;
        }
        return c;
    }

    __attribute__((target("avx2"))) static std::int64_t fromWide(const Cell* in, Cell* out, std::int64_t c,
                                                                  std::int64_t last, std::int64_t w, Cell add)
    {
        const __m256i a = _mm256_set1_epi8(static_cast<char>(add));
        for (; c + kWideLanes - 1 <= last; c += kWideLanes)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), minPlusWide(in + c, in + c - w, a));
        if (c <= last && last - kWideLanes + 1 >= w) {
            const std::int64_t x = last - kWideLanes + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), minPlusWide(in + x, in + x - w, a));
            c = last + 1;
        }
        return c;
    }

    __attribute__((target("avx2"))) static std::int64_t closureWide(const Cell* in, Cell* out, std::int64_t last,
                                                                     std::int64_t w)
    {
        const __m256i one = _mm256_set1_epi8(1);
        // Two rows of lanes at a time, so that their chains of levels overlap in time.
        for (std::int64_t r = 0; r < w; r += 2 * kWideLanes) {
            const std::int64_t first = std::min(r, w - kWideLanes);
            const std::int64_t second = std::min(r + kWideLanes, w - kWideLanes);
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + first));
            __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + second));
            std::int64_t x = first + w, y = second + w;
            for (; y + kWideLanes - 1 <= last; x += w, y += w) {
                v = _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)),
                                    _mm256_adds_epu8(v, one));
                u = _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + y)),
                                    _mm256_adds_epu8(u, one));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + y), u);
            }
            for (; x + kWideLanes - 1 <= last; x += w) {
                v = _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)),
                                    _mm256_adds_epu8(v, one));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
            }
        }
        const std::int64_t x = last - kWideLanes + 1;
        if (x < w)
            return std::max(w, x + 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), minPlusWide(in + x, out + x - w, one));
        return last + 1;
    }
#endif
};

template <>
struct VectorMin<std::uint16_t> {
    using Cell = std::uint16_t;
    static constexpr std::int64_t kLanes = 8;

    static __m128i minPlus(__m128i d, __m128i src, __m128i a)
    {
        const __m128i v = _mm_adds_epu16(src, a);
        return _mm_sub_epi16(d, _mm_subs_epu16(d, v)); // the smaller of d and v
    }

    static std::int64_t run(Cell* s, std::int64_t c, std::int64_t w, Cell add)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide && w >= 2 * kLanes)
            return runWide(s, c, w, add);
#endif
        const std::int64_t top = c;
        const __m128i a = _mm_set1_epi16(static_cast<short>(add));
        for (; c - kLanes + 1 >= w; c -= kLanes)
            store16(s + c - kLanes + 1, minPlus(load16(s + c - kLanes + 1), load16(s + c - kLanes + 1 - w), a));
        if (c >= w && w + kLanes - 1 <= top) {
            store16(s + w, minPlus(load16(s + w), load16(s), a));
            c = w - 1;
        }
        return c;
    }

    static std::int64_t from(const Cell* in, Cell* out, std::int64_t c, std::int64_t last, std::int64_t w, Cell add)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide)
            return fromWide(in, out, c, last, w, add);
#endif
        const __m128i a = _mm_set1_epi16(static_cast<short>(add));
        for (; c + kLanes - 1 <= last; c += kLanes)
            store16(out + c, minPlus(load16(in + c), load16(in + c - w), a));
        if (c <= last && last - kLanes + 1 >= w) {
            store16(out + last - kLanes + 1, minPlus(load16(in + last - kLanes + 1), load16(in + last - kLanes + 1 - w), a));
            c = last + 1;
        }
        return c;
    }

    static std::int64_t closure(const Cell* in, Cell* out, std::int64_t last, std::int64_t w)
    {
#if defined(ODL_WIDE_VECTORS)
        if (kWide && w >= 2 * kLanes)
            return closureWide(in, out, last, w);
#endif
        if (w < kLanes)
            return w;
        const __m128i one = _mm_set1_epi16(1);
        for (std::int64_t r = 0; r < w; r += kLanes) {
            const std::int64_t first = std::min(r, w - kLanes);
            __m128i v = load16(out + first);
            for (std::int64_t x = first + w; x + kLanes - 1 <= last; x += w) {
                v = minPlus(load16(in + x), v, one);
                store16(out + x, v);
            }
        }
        const std::int64_t x = last - kLanes + 1;
        if (x < w)
            return std::max(w, x + 1);
        store16(out + x, minPlus(load16(in + x), load16(out + x - w), one));
        return last + 1;
    }

#if defined(ODL_WIDE_VECTORS)
    static constexpr std::int64_t kWideLanes = 16;

    __attribute__((target("avx2"))) static __m256i minPlusWide(const void* d, const void* src, __m256i a)
    {
        const __m256i x = _mm256_loadu_si256(static_cast<const __m256i*>(src));
        return _mm256_min_epu16(_mm256_loadu_si256(static_cast<const __m256i*>(d)), _mm256_adds_epu16(x, a));
    }

    __attribute__((target("avx2"))) static std::int64_t runWide(Cell* s, std::int64_t c, std::int64_t w, Cell add)
    {
        const std::int64_t top = c;
        const __m256i a = _mm256_set1_epi16(static_cast<short>(add));
        for (; c - kWideLanes + 1 >= w; c -= kWideLanes) {
            Cell* d = s + c - kWideLanes + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), minPlusWide(d, d - w, a));
        }
        if (c >= w && w + kWideLanes - 1 <= top) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + w), minPlusWide(s + w, s, a));
            c = w - 1;
        }
        return c;
    }

    __attribute__((target("avx2"))) static std::int64_t fromWide(const Cell* in, Cell* out, std::int64_t c,
                                                                  std::int64_t last, std::int64_t w, Cell add)
    {
        const __m256i a = _mm256_set1_epi16(static_cast<short>(add));
        for (; c + kWideLanes - 1 <= last; c += kWideLanes)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c), minPlusWide(in + c, in + c - w, a));
        if (c <= last && last - kWideLanes + 1 >= w) {
            const std::int64_t x = last - kWideLanes + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), minPlusWide(in + x, in + x - w, a));
            c = last + 1;
        }
        return c;
    }

    __attribute__((target("avx2"))) static std::int64_t closureWide(const Cell* in, Cell* out, std::int64_t last,
                                                                     std::int64_t w)
    {
        const __m256i one = _mm256_set1_epi16(1);
        for (std::int64_t r = 0; r < w; r += kWideLanes) {
            const std::int64_t first = std::min(r, w - kWideLanes);
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + first));
            for (std::int64_t x = first + w; x + kWideLanes - 1 <= last; x += w) {
                v = _mm256_min_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)),
                                     _mm256_adds_epu16(v, one));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
            }
        }
        const std::int64_t x = last - kWideLanes + 1;
        if (x < w)
            return std::max(w, x + 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), minPlusWide(in + x, out + x - w, one));
        return last + 1;
    }
#endif
};
#endif

// With a kerf: the fewest pieces that fill each level exactly; Cell's largest value for none.
template <typename CellT>
struct CountCells {
    using Cell = CellT;
    static constexpr Cell kNone = std::numeric_limits<Cell>::max();
    std::int64_t capacity = 0;
    std::size_t size = 0;

    explicit CountCells(std::int64_t cap) : capacity(cap), size(static_cast<std::size_t>(cap) + 1) {}

    void init(Cell* s) const
    {
        std::fill(s, s + size, kNone);
        s[0] = 0;
    }

    void apply(Cell* s, std::int64_t step, std::int64_t count) const
    {
        if constexpr (kVectors) {
            if (count > 0 && unbounded(step, count)) {
                closure(s, s, step);
                return;
            }
        }
        apply(s, step, count, 1);
    }

    // Cells taken by vectors (not four-byte counts).
    static constexpr bool kVectors = VectorMin<Cell>::kLanes != std::numeric_limits<std::int64_t>::max();

    // Whether count pieces of one step are as many as fit the bar: then a level's fewest pieces
    // through them are the fewest through the level one step below it, plus one, and one pass
    // from the bottom up adds them all (a step at least a vector long).
    bool unbounded(std::int64_t step, std::int64_t count) const
    {
        return step >= VectorMin<Cell>::kLanes && step <= capacity && count >= capacity / step;
    }

    // out[x] = min(in[x], out[x - step] + 1) from the bottom up (in may be out).
    void closure(const Cell* in, Cell* out, std::int64_t step) const
    {
        if (in != out)
            std::copy_n(in, static_cast<std::size_t>(step), out);
        std::int64_t c = VectorMin<Cell>::closure(in, out, capacity, step);
        for (; c <= capacity; ++c) {
            const Cell v = plus(out[c - step], Cell{1});
            out[c] = in[c] < v ? in[c] : v;
        }
    }

    // The chunks of count pieces from a chunk of `first` pieces on (1, 2, 4, ... and the rest, as
    // the chunks split a count of first - 1 + count pieces).
    void apply(Cell* s, std::int64_t step, std::int64_t count, std::int64_t first) const
    {
        for (std::int64_t k = first, left = count; left > 0; k *= 2) {
            const std::int64_t take = std::min(k, left);
            left -= take;
            const std::int64_t w = take * step;
            if (w > capacity)
                continue;
            // From the top down, so that every source cell still holds its state before this chunk.
            // The counts stay below kNone: a reachable level holds at most capacity / step pieces.
            // take < kNone: a chunk of kNone pieces or more never fits (see make_search).
            const Cell add = static_cast<Cell>(take);
            std::int64_t c = capacity;
            if (w >= VectorMin<Cell>::kLanes)
                c = VectorMin<Cell>::run(s, c, w, add);
            for (; c >= w; --c) {
                const Cell v = plus(s[c - w], add);
                s[c] = s[c] < v ? s[c] : v;
            }
        }
    }

    // out = in with 0..count pieces of one step added: the first chunk read from in, the others
    // in place.
    void applyFrom(const Cell* in, Cell* out, std::int64_t step, std::int64_t count) const
    {
        if (count == 0 || step > capacity) {
            std::copy_n(in, size, out);
            return;
        }
        if constexpr (kVectors) {
            if (unbounded(step, count)) {
                closure(in, out, step);
                return;
            }
        }
        std::copy_n(in, static_cast<std::size_t>(step), out);
        std::int64_t c = VectorMin<Cell>::from(in, out, step, capacity, step, 1);
        for (; c <= capacity; ++c) {
            const Cell v = plus(in[c - step], Cell{1});
            out[c] = in[c] < v ? in[c] : v;
        }
        apply(out, step, count - 1, 2);
    }

    static std::int64_t pieces(const Cell* s, std::int64_t c)
    {
        return s[c] == kNone ? -1 : static_cast<std::int64_t>(s[c]);
    }

    // Cells a whole-state pass takes at a time.
    static std::size_t lanes()
    {
        constexpr std::int64_t k = VectorMin<Cell>::kLanes;
        if (k == std::numeric_limits<std::int64_t>::max())
            return 1;
#if defined(ODL_WIDE_VECTORS)
        if (kWide)
            return 2 * static_cast<std::size_t>(k);
#endif
        return static_cast<std::size_t>(k);
    }

    static std::int64_t get(const Cell* s, std::int64_t c) { return s[c]; }
    static std::size_t index(std::int64_t c) { return static_cast<std::size_t>(c); }
    static void set(Cell* s, std::int64_t c, std::int64_t v) { s[c] = static_cast<Cell>(v); }

    static std::int64_t eval(const Cell* in, std::int64_t c, std::int64_t step, std::int64_t count)
    {
        std::int64_t best = kNone;
        for (std::int64_t m = 0; m <= count && m * step <= c; ++m) {
            const Cell n = in[c - m * step];
            if (n != kNone)
                best = std::min<std::int64_t>(best, n + m);
        }
        return std::min<std::int64_t>(best, kNone);
    }

    // How many levels the new state a and the kept state b differ at (counted up to limit + 1);
    // the levels with their kept values, ascending, when at most limit.
    std::size_t diff(const Cell* a, const Cell* b, std::size_t limit, std::vector<Change>& out) const
    {
        out.resize(limit + 1);
        std::size_t n = 0;
#if defined(ODL_WIDE_VECTORS)
        if (kWide)
            n = diffWide(a, b, limit, out.data());
        else
#endif
            n = diffNarrow(a, b, limit, out.data());
        out.resize(std::min(n, limit));
        return n;
    }

    // The cells that differ in a block of 64 bytes at `at` (a bit for each byte that differs) go
    // to list, while it has room; false when it is full.
    bool listBlock(const Cell* b, std::size_t at, std::uint64_t bits, std::size_t limit, Change* list,
                   std::size_t& n) const
    {
        while (bits) {
            const auto byte = static_cast<std::size_t>(__builtin_ctzll(bits));
            const std::size_t c = at + byte / sizeof(Cell);
            list[n] = {static_cast<std::int64_t>(c), b[c]};
            if (++n > limit)
                return false;
            const std::size_t next = (byte / sizeof(Cell) + 1) * sizeof(Cell); // the cell's other bytes too
            bits = next >= 64 ? 0 : bits & (~std::uint64_t{0} << next);
        }
        return true;
    }

    // The rest of diff after the blocks of 64 bytes, cell by cell.
    std::size_t diffTail(const Cell* a, const Cell* b, std::size_t c, std::size_t limit, Change* list,
                         std::size_t n) const
    {
        for (; c < size; ++c)
            if (a[c] != b[c]) {
                list[n] = {static_cast<std::int64_t>(c), b[c]};
                if (++n > limit)
                    return n;
            }
        return n;
    }

    std::size_t diffNarrow(const Cell* a, const Cell* b, std::size_t limit, Change* list) const
    {
        constexpr std::size_t kCells = 64 / sizeof(Cell);
        std::size_t n = 0, c = 0;
#if defined(__SSE2__)
        for (; c + kCells <= size; c += kCells) {
            std::uint64_t same = 0;
            for (unsigned i = 0; i < 4; ++i) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c) + i);
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c) + i);
                same |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))))
                        << (16 * i);
            }
            if (~same && !listBlock(b, c, ~same, limit, list, n))
                return n;
        }
#endif
        return diffTail(a, b, c, limit, list, n);
    }

#if defined(ODL_WIDE_VECTORS)
    __attribute__((target("avx2"))) std::size_t diffWide(const Cell* a, const Cell* b, std::size_t limit,
                                                         Change* list) const
    {
        constexpr std::size_t kCells = 64 / sizeof(Cell);
        std::size_t n = 0, c = 0;
        for (; c + kCells <= size; c += kCells) {
            const auto* x = reinterpret_cast<const __m256i*>(a + c);
            const auto* y = reinterpret_cast<const __m256i*>(b + c);
            const auto lo = static_cast<unsigned>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(x), _mm256_loadu_si256(y))));
            const auto hi = static_cast<unsigned>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(x + 1), _mm256_loadu_si256(y + 1))));
            const std::uint64_t same = lo | (std::uint64_t{hi} << 32);
            if (~same && !listBlock(b, c, ~same, limit, list, n))
                return n;
        }
        return diffTail(a, b, c, limit, list, n);
    }
#endif

    // Whether the level m steps above a changed level can change: its fewest pieces came through
    // the changed level, which now holds more, or the changed level now gives it fewer.
    static bool affects(std::int64_t was, std::int64_t now, std::int64_t m, std::int64_t above)
    {
        return now > was ? (was != kNone && above == was + m) : now + m < above;
    }
};

// Memory of kept states given back by the searches of this thread, for the next ones: a cutting
// job solves one request after another, and fresh pages cost more to map than the states cost to
// compute. A few blocks of at most kSpareBytes together are kept.
class SpareStores {
public:
    SpareStores() { items_.reserve(kSpareCount + 1); } // giving back never allocates
    ~SpareStores()
    {
        for (const Item& item : items_)
            ::operator delete(item.data);
    }

    // A block of at least `bytes`, or null.
    void* take(std::size_t bytes, std::size_t& size)
    {
        std::size_t best = items_.size();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].bytes >= bytes && (best == items_.size() || items_[i].bytes < items_[best].bytes))
                best = i;
        if (best == items_.size())
            return nullptr;
        void* data = items_[best].data;
        size = items_[best].bytes;
        total_ -= size;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(best));
        return data;
    }

    void give(void* data, std::size_t bytes)
    {
        if (bytes > kSpareBytes) {
            ::operator delete(data);
            return;
        }
        items_.push_back({data, bytes});
        total_ += bytes;
        // The oldest go first.
        while (total_ > kSpareBytes || items_.size() > kSpareCount) {
            total_ -= items_.front().bytes;
            ::operator delete(items_.front().data);
            items_.erase(items_.begin());
        }
    }

private:
    static constexpr std::size_t kSpareBytes = std::size_t{8} << 20;
    static constexpr std::size_t kSpareCount = 6;
    struct Item {
        void* data;
        std::size_t bytes;
    };
    std::vector<Item> items_;
    std::size_t total_ = 0;
};

SpareStores& spareStores()
{
    static thread_local SpareStores spares;
    return spares;
}

// Memory for kept states, left as allocated: a kept state is written before it is first read.
template <typename Cell>
class StateStore {
public:
    StateStore() = default;
    explicit StateStore(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(Cell);
        void* data = spareStores().take(bytes, bytes_);
        if (!data) {
            data = ::operator new(bytes);
            bytes_ = bytes;
        }
        data_ = static_cast<Cell*>(data);
    }
    StateStore(const StateStore&) = delete;
    StateStore& operator=(StateStore&& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(bytes_, o.bytes_);
        return *this;
    }
    ~StateStore()
    {
        if (data_)
            spareStores().give(data_, bytes_);
    }
    Cell* data() { return data_; }

private:
    Cell* data_ = nullptr;
    std::size_t bytes_ = 0;
};

// An array that keeps its contents as it grows, in memory handed from one solve to the next
// (left as allocated: every element is written before it is read).
template <typename T>
class GrowingStore {
public:
    void grow(std::size_t n)
    {
        if (n <= room_)
            return;
        const std::size_t room = std::max(n, 2 * room_);
        StateStore<T> bigger(room);
        if (room_)
            std::copy_n(store_.data(), room_, bigger.data());
        store_ = std::move(bigger);
        room_ = room;
    }
    T* data() { return store_.data(); }
    const T* data() const { return const_cast<StateStore<T>&>(store_).data(); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }

private:
    StateStore<T> store_;
    std::size_t room_ = 0;
};

// The kept states of one stock length across the steps of a solve.
class LengthSearch {
public:
    virtual ~LengthSearch() = default;
    // The fullest layout for the open counts; counts empty when nothing fits. False when cancelled.
    virtual bool layout(const std::vector<Group>& groups, const std::vector<Demand>& demands, Ticker& ticker,
                        std::vector<PieceCount>& counts) = 0;
};

template <typename Cells>
class StateSearch final : public LengthSearch {
    using Cell = typename Cells::Cell;

public:
    StateSearch(std::int64_t capacity, std::int64_t kerf, std::int64_t unit, std::size_t groupCount,
                std::size_t budgetBytes)
        : cells_(capacity), kerf_(kerf), unit_(unit), groups_(groupCount), doneOpen_(groupCount, -1)
    {
        const std::size_t stateBytes = cells_.size * sizeof(Cell);
        const std::size_t fit = std::max<std::size_t>(1, budgetBytes / stateBytes);
        stride_ = std::max<std::size_t>(1, (groups_ + fit - 1) / fit);
        blocks_ = (groups_ + stride_ - 1) / stride_;
        // With every state kept, one more: the spare a group's state is computed into, swapped with
        // the kept one when they differ.
        const std::size_t count = blocks_ + (stride_ == 1 ? 1 : 0);
        store_ = StateStore<Cell>(count * cells_.size);
        states_.resize(count);
        for (std::size_t b = 0; b < count; ++b)
            states_[b] = store_.data() + b * cells_.size;
        initial_.resize(cells_.size);
        cells_.init(initial_.data());
    }

    bool layout(const std::vector<Group>& groups, const std::vector<Demand>& demands, Ticker& ticker,
                std::vector<PieceCount>& counts) override
    {
        counts.clear();
        if (!update(groups, ticker))
            return false;
        const std::int64_t chosen = fullest(finalState());
        if (chosen == 0)
            return true;
        return rebuild(groups, demands, chosen, ticker, counts);
    }

private:
    // Pieces of group g that can take part: more than fit one bar count as many as fit, so that a
    // count that falls but stays above that changes nothing.
    std::int64_t usable(const std::vector<Group>& groups, std::size_t g)
    {
        if (fit_.size() != groups_) {
            fit_.resize(groups_);
            for (std::size_t i = 0; i < groups_; ++i)
                fit_[i] = cells_.capacity / stepOf(groups[i]);
        }
        return std::min(groups[g].open, fit_[g]);
    }

    Cell* block(std::size_t b) { return states_[b]; }

    // With a kerf, a group none of whose pieces take part keeps no state of its own, and the
    // differences of a group's state are listed only as far as the next group follows them.
    // Without a kerf the states are words of bits, and the search as it was is left alone: it
    // would come out faster than the kept points are with a kerf on lists of many lengths of a
    // few pieces each (see make_search), whose kerf costs more time then.
    static constexpr bool kCounted = !std::is_same_v<Cells, BitCells>;

    // With every state kept: the state after group g (-1: before the first). With a kerf, a group
    // none of whose pieces take part keeps no state of its own; the state after it is the one
    // before it.
    const Cell* after(std::ptrdiff_t g)
    {
        while (kCounted && g >= 0 && doneOpen_[static_cast<std::size_t>(g)] == 0)
            --g;
        return g < 0 ? initial_.data() : block(static_cast<std::size_t>(g));
    }

    const Cell* finalState()
    {
        if (stride_ == 1)
            return after(static_cast<std::ptrdiff_t>(groups_) - 1);
        return blocks_ ? block(blocks_ - 1) : initial_.data();
    }
    std::size_t blockEnd(std::size_t b) const { return std::min(groups_, (b + 1) * stride_); } // one past its last group

    // Brings the kept states up to date with the open counts.
    bool update(const std::vector<Group>& groups, Ticker& ticker)
    {
        std::size_t g0 = firstChanged(groups, 0);
        if (g0 == groups_)
            return true;
        if (stride_ == 1)
            return updateEach(groups, ticker, g0);
        std::vector<Cell> work(cells_.size);
        std::size_t b = g0 / stride_;
        std::copy_n(b ? block(b - 1) : initial_.data(), cells_.size, work.data());
        while (b < blocks_) {
            for (std::size_t g = b * stride_; g < blockEnd(b); ++g) {
                if (!ticker.tick(cells_.size))
                    return invalidate();
                cells_.apply(work.data(), stepOf(groups[g]), usable(groups, g));
                doneOpen_[g] = usable(groups, g);
            }
            Cell* kept = block(b);
            if (b >= filled_ || !std::equal(work.begin(), work.end(), kept)) {
                std::copy(work.begin(), work.end(), kept);
                filled_ = std::max(filled_, b + 1);
                ++b; // every later state may change
                continue;
            }
            // This state is as it was: the next ones are too, up to the next changed group.
            const std::size_t next = firstChanged(groups, blockEnd(b));
            if (next == groups_)
                break;
            b = next / stride_;
            std::copy_n(block(b - 1), cells_.size, work.data());
        }
        return true;
    }

    // Every state kept: a group whose open count changed is applied whole; after it only the
    // levels that differ from the kept state travel on, and a later group that did not change
    // recomputes only the levels they reach, as long as they are few.
    bool updateEach(const std::vector<Group>& groups, Ticker& ticker, std::size_t g)
    {
        std::vector<Change>& changed = changed_;
        std::vector<Change>& next = next_;
        changed.clear();
        bool dense = false; // the state before g differs from the kept one at too many levels to list
        if (mark_.size() != static_cast<std::size_t>(cells_.capacity) / 64 + 1)
            mark_.assign(static_cast<std::size_t>(cells_.capacity) / 64 + 1, 0);
        const std::size_t levels = static_cast<std::size_t>(cells_.capacity) + 1;
        const std::size_t listLimit = levels / 64;
        for (; g < groups_; ++g) {
            const Group& group = groups[g];
            const std::int64_t open = usable(groups, g);
            const bool own = doneOpen_[g] != open;
            if (!own && !dense && changed.empty()) {
                g = firstChanged(groups, g);
                if (g == groups_)
                    break;
                --g; // the loop steps onto it
                continue;
            }
            if (kCounted && open == 0 && !own)
                continue; // no state of its own: the differences pass on as they are
            if (!ticker.tick(own || dense ? cells_.size : 16 * changed.size()))
                return invalidate();
            const Cell* in = after(static_cast<std::ptrdiff_t>(g) - 1);
            if (kCounted && open == 0) {
                // Its pieces are used up: the state after it is now the one before it, and
                // differs from its kept state where that one does.
                if (doneOpen_[g] > 0) {
                    const std::size_t limit = listFor(groups, g, listLimit);
                    const std::size_t n = cells_.diff(in, block(g), limit, next);
                    dense = n > limit;
                    if (dense)
                        next.clear();
                } else {
                    dense = true; // no kept state to compare with
                    next.clear();
                }
                filled_ = std::max(filled_, g + 1);
                doneOpen_[g] = 0;
                changed.swap(next);
                continue;
            }
            Cell* out = block(g);
            const std::int64_t step = stepOf(group);
            const std::int64_t reach = open + 1;
            const bool sparse = !own && !dense && changed.size() <= sparseLimit(open);
            if (sparse) {
                // The levels that travel on are mostly the same ones: fetch them for a later group.
                if (g + 2 < groups_) {
                    const Cell* later = block(g + 2);
                    const std::int64_t laterStep = stepOf(groups[g + 2]);
                    for (const Change& ch : changed) {
                        __builtin_prefetch(later + Cells::index(ch.level));
                        if (ch.level + laterStep <= cells_.capacity)
                            __builtin_prefetch(later + Cells::index(ch.level + laterStep));
                    }
                }
                next.clear();
                for (const Change& ch : changed) {
                    const std::int64_t now = Cells::get(in, ch.level);
                    for (std::int64_t c = ch.level, m = 0; m < reach && c <= cells_.capacity; ++m, c += step) {
                        std::uint64_t& w = mark_[static_cast<std::size_t>(c) / 64];
                        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
                        if (w & bit)
                            continue;
                        const std::int64_t above = Cells::get(out, c);
                        if (!Cells::affects(ch.was, now, m, above))
                            continue;
                        w |= bit;
                        const std::int64_t v = Cells::eval(in, c, step, open);
                        if (v != above) {
                            Cells::set(out, c, v);
                            next.push_back({c, above});
                        }
                    }
                }
                for (const Change& ch : changed)
                    for (std::int64_t c = ch.level, m = 0; m < reach && c <= cells_.capacity; ++m, c += step)
                        mark_[static_cast<std::size_t>(c) / 64] = 0;
                dense = false;
            } else if (g >= filled_) {
                // Never computed: nothing to compare with.
                cells_.applyFrom(in, out, step, open);
                filled_ = g + 1;
                dense = true;
                next.clear();
            } else {
                Cell*& spare = states_[blocks_];
                cells_.applyFrom(in, spare, step, open);
                const std::size_t limit = listFor(groups, g, listLimit);
                const std::size_t n = cells_.diff(spare, out, limit, next);
                dense = n > limit;
                if (n)
                    std::swap(states_[g], spare);
                if (dense)
                    next.clear();
            }
            doneOpen_[g] = open;
            changed.swap(next);
        }
        return true;
    }

    // The most levels changed before a group of `open` pieces that it follows one by one; more
    // and it computes its state whole. Levels one change reaches: itself and up to `open` steps
    // above it, each looked at over as many; against the words, or the vectors of counts, a
    // whole-state pass takes.
    std::size_t sparseLimit(std::int64_t open) const
    {
        const auto reach = static_cast<std::size_t>(open + 1);
        if constexpr (std::is_same_v<Cells, BitCells>) {
            return (cells_.size - 1) / (reach * reach * 8);
        } else {
            const std::size_t vectors = cells_.size / Cells::lanes();
            return vectors ? (vectors - 1) / (reach * reach * 2) : 0;
        }
    }

    // How many changed levels after group g are worth listing: the next group with a state of
    // its own follows at most sparseLimit of them, and one whose count changed none (it is
    // computed whole).
    std::size_t listFor(const std::vector<Group>& groups, std::size_t g, std::size_t listLimit)
    {
        if (!kCounted)
            return listLimit;
        for (std::size_t h = g + 1; h < groups_; ++h) {
            const std::int64_t open = usable(groups, h);
            if (doneOpen_[h] != open)
                return 0;
            if (open > 0)
                return std::min(listLimit, sparseLimit(open));
        }
        return 0;
    }

    bool invalidate()
    {
        std::fill(doneOpen_.begin(), doneOpen_.end(), -1);
        return false;
    }

    std::size_t firstChanged(const std::vector<Group>& groups, std::size_t from)
    {
        for (std::size_t g = from; g < groups_; ++g)
            if (doneOpen_[g] != usable(groups, g))
                return g;
        return groups_;
    }

    // The first group g <= gLim after which level c holds at most `want` pieces (gLim itself is
    // taken without a look), and the state before it. Counts only fall from group to group. -1
    // when the cancel flag was seen.
    std::ptrdiff_t findGroup(const std::vector<Group>& groups, std::int64_t c, std::int64_t want, std::ptrdiff_t gLim,
                             Ticker& ticker, const Cell*& before)
    {
        auto holds = [&](const Cell* s) {
            const std::int64_t n = Cells::pieces(s, c);
            return n >= 0 && n <= want;
        };
        if (stride_ == 1) {
            std::ptrdiff_t lo = 0, hi = gLim;
            while (lo < hi) {
                const std::ptrdiff_t mid = lo + (hi - lo) / 2;
                if (holds(after(mid)))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            before = after(lo - 1);
            return lo;
        }
        // The first kept block whose last state holds it, then group by group inside that block.
        const std::size_t bLim = static_cast<std::size_t>(gLim) / stride_;
        std::size_t lo = 0, hi = bLim;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (holds(block(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        scratchA_.resize(cells_.size);
        scratchB_.resize(cells_.size);
        std::copy_n(lo ? block(lo - 1) : initial_.data(), cells_.size, scratchB_.data());
        std::ptrdiff_t g = static_cast<std::ptrdiff_t>(lo * stride_);
        for (; g < gLim; ++g) {
            if (!ticker.tick(cells_.size))
                return -1;
            std::copy(scratchB_.begin(), scratchB_.end(), scratchA_.begin());
            const Group& group = groups[static_cast<std::size_t>(g)];
            cells_.apply(scratchA_.data(), stepOf(group), usable(groups, static_cast<std::size_t>(g)));
            if (holds(scratchA_.data()))
                break;
            scratchA_.swap(scratchB_);
        }
        before = scratchB_.data();
        return g;
    }

    // The fullest level: the largest value (level less one kerf per piece), the highest level on
    // equal values. A level's value is at most the level, so the levels are looked at from the top
    // down until they are no higher than the best value found; runs of levels not filled are
    // passed over a word at a time.
    std::int64_t fullest(const Cell* s) const
    {
        if constexpr (std::is_same_v<Cells, BitCells>) {
            return cells_.highest(s);
        } else {
            std::int64_t bestValue = 0, best = 0;
            for (std::int64_t c = cells_.capacity; c * unit_ > bestValue; --c) {
                if constexpr (sizeof(Cell) == 1) {
                    constexpr std::int64_t kWord = 8;
                    std::uint64_t word;
                    while ((c - kWord + 1) * unit_ > bestValue) {
                        std::memcpy(&word, s + (c - kWord + 1), kWord);
                        if (word != ~std::uint64_t{0})
                            break;
                        c -= kWord;
                    }
                    if (c * unit_ <= bestValue)
                        break;
                }
                const std::int64_t n = Cells::pieces(s, c);
                if (n >= 0 && c * unit_ - kerf_ * n > bestValue) {
                    bestValue = c * unit_ - kerf_ * n;
                    best = c;
                }
            }
            return best;
        }
    }

    // The chunks of group g: demand index and pieces, in the order the rules run them.
    static void chunksOf(const Group& group, const std::vector<Demand>& demands,
                         std::vector<std::pair<std::size_t, std::int64_t>>& out)
    {
        out.clear();
        for (std::size_t d = group.first; d < group.last; ++d)
            for_each_chunk(demands[d].remainingQuantity, [&](std::int64_t k) { out.emplace_back(d, k); });
    }

    // Walks the chain of chunks that built the chosen level. A step of the walk stands at cell c
    // with a limit: the tables as they stood after chunk t_lim of group g_lim (t_lim -1: after the
    // whole group). The chunk that last improved c under that limit is the first one after which c
    // holds the count it holds under the limit.
    bool rebuild(const std::vector<Group>& groups, const std::vector<Demand>& demands, std::int64_t chosen,
                 Ticker& ticker, std::vector<PieceCount>& counts)
    {
        std::vector<std::pair<std::size_t, std::int64_t>> chunks;
        std::map<std::size_t, std::int64_t> taken;

        std::int64_t c = chosen;
        std::ptrdiff_t gLim = static_cast<std::ptrdiff_t>(groups_) - 1;
        std::ptrdiff_t tLim = -1;
        std::int64_t want = Cells::pieces(finalState(), c);
        for (;;) {
            if (!ticker.tick())
                return false;
            const Cell* before = nullptr;
            const std::ptrdiff_t g = findGroup(groups, c, want, gLim, ticker, before);
            if (g < 0)
                return false;
            const Group& group = groups[static_cast<std::size_t>(g)];
            const std::int64_t step = stepOf(group);
            chunksOf(group, demands, chunks);
            std::size_t tEnd = chunks.size();
            if (g == gLim && tLim >= 0)
                tEnd = static_cast<std::size_t>(tLim) + 1;
            std::int64_t kMax = 0;
            for (std::size_t t = 0; t < tEnd; ++t)
                kMax += chunks[t].second;

            // The fewest pieces of this length with which c holds `want`.
            std::int64_t m = 0;
            for (; m <= kMax && m * step <= c; ++m) {
                const std::int64_t n = Cells::pieces(before, c - m * step);
                if (n >= 0 && (kerf_ == 0 || n + m == want))
                    break;
            }
            if (m == 0 || m > kMax || m * step > c)
                throw std::invalid_argument("internal DP reconstruction failure");
            // The first chunk after which m pieces of this length are available.
            std::size_t t = 0;
            for (std::int64_t k = chunks[0].second; k < m; k += chunks[++t].second) {
            }
            const std::size_t d = chunks[t].first;
            const std::int64_t k = chunks[t].second;
            taken[d] += k;
            const std::int64_t p = c - k * step;
            if (p <= 0)
                break;
            // The next cell as the tables stood before this chunk.
            if (t > 0) {
                gLim = g;
                tLim = static_cast<std::ptrdiff_t>(t) - 1;
                if (kerf_ == 0) {
                    want = 0;
                } else {
                    std::int64_t kPrev = 0;
                    for (std::size_t u = 0; u < t; ++u)
                        kPrev += chunks[u].second;
                    want = -1;
                    for (std::int64_t mm = 0; mm <= kPrev && mm * step <= p; ++mm) {
                        const std::int64_t n = Cells::pieces(before, p - mm * step);
                        if (n >= 0 && (want < 0 || n + mm < want))
                            want = n + mm;
                    }
                }
            } else {
                gLim = g - 1;
                tLim = -1;
                want = Cells::pieces(before, p);
            }
            if (want < 0 || gLim < 0)
                throw std::invalid_argument("internal DP reconstruction failure");
            c = p;
        }
        for (const auto& [d, n] : taken)
            counts.push_back({d, n});
        return true;
    }

    // One step of a group in levels.
    std::int64_t stepOf(const Group& group) const { return (group.lengthMm + kerf_) / unit_; }

    Cells cells_;
    std::int64_t kerf_;
    std::int64_t unit_; // millimetres of one level
    std::size_t groups_;
    std::size_t stride_ = 1;
    std::size_t blocks_ = 0;
    std::vector<std::int64_t> doneOpen_; // the pieces of each group that took part when its state was computed
    std::vector<std::int64_t> fit_;      // how many pieces of each group fit one bar
    StateStore<Cell> store_;              // the state after the last group of each block, and a spare
    std::vector<Cell*> states_;           // where each of them is in store_
    std::size_t filled_ = 0;              // the blocks written so far, from the first
    std::vector<Cell> initial_;
    std::vector<std::uint64_t> mark_;
    std::vector<Change> changed_, next_;
    std::vector<Cell> scratchA_, scratchB_; // states recomputed inside a kept block
};

// With few pieces to a bar: for every level, the groups after which it is first filled and, with
// a kerf, after which it is filled with fewer pieces than before, each with its count of pieces
// (mostly one such point per level: a level is first filled with its fewest pieces, as the longest
// lengths come first). These points stand for the states after every group at once, in a few
// bytes per level however many groups there are, and they are read in the cache.
//
// A step lowers the open counts of a few groups; every count of a level only rises. A level is
// looked at again when a point of it lies in such a group, or when a level it may have been filled
// from changed at that point's group. Its points are checked in order: while a point still comes
// out as it was, nothing between it and the next one can change; where one does not, the level is
// followed group by group until it holds what it held before, and the levels filled from it in the
// groups in between are looked at in turn. Levels are looked at from the lowest up, so that every
// level sees its sources as they now stand.
template <bool Counted, typename T>
class ReachSearch final : public LengthSearch {
public:
    ReachSearch(std::int64_t capacity, std::int64_t kerf, std::int64_t unit, std::size_t groupCount,
                std::int64_t mostPieces)
        : capacity_(capacity), kerf_(kerf), unit_(unit), levels_(static_cast<std::size_t>(capacity) + 1),
          most_(Counted ? static_cast<std::size_t>(mostPieces) + 1 : 1), groups_(groupCount)
    {
    }

    // What the search keeps, in bytes, with its buckets at their fullest and a point more for
    // every fourth level; without a kerf also the levels found afresh (a group and a bit or two
    // per level).
    static std::size_t bytes(std::int64_t capacity)
    {
        const std::size_t levels = static_cast<std::size_t>(capacity) + 1;
        return levels * (sizeof(Head) + kBucketSlack * sizeof(std::uint32_t) + sizeof(std::uint32_t) + 2 +
                         sizeof(Point) / 2 + (Counted ? 0 : sizeof(T) + 1));
    }

    bool layout(const std::vector<Group>& groups, const std::vector<Demand>& demands, Ticker& ticker,
                std::vector<PieceCount>& counts) override
    {
        counts.clear();
        std::int64_t chosen = 0;
        const Clock::time_point start = Clock::now();
        fresh_ = afresh_;
        if (fresh_) {
            built_ = false;
            if constexpr (Counted)
                chosen = findAfreshCounted(groups, ticker);
            else
                chosen = findAfresh(groups, ticker);
            if (chosen == kTooManyCounts) {
                // The points take this step, and stay until they cost more again.
                fresh_ = afresh_ = false;
                losses_ = 0;
            } else if (chosen < 0) {
                return false;
            }
        }
        if (!fresh_) {
            const bool wasBuilt = built_;
            if (!(built_ ? update(groups, ticker) : build(groups, ticker))) {
                built_ = false; // built again from the open counts next time
                return false;
            }
            built_ = true;
            chosen = fullest();
            if (!wasBuilt)
                pointSteps_ = 0;
            openGroups_ = 0;
            for (std::size_t g = 0; g < groups_; ++g)
                openGroups_ += eff_[g] != 0;
        }
        const bool ok = chosen == 0 || rebuild(groups, demands, chosen, ticker, counts);
        choose(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
        return ok;
    }

private:
    // A step finds the levels afresh, or brings the points kept from step to step up to date.
    // Afresh, a step starts from the last mark before the first group whose count changed and
    // costs the groups from there to the one that fills the bar, which is less than the points
    // cost once the changes travel through most of them (the short pieces are being used up) and
    // about as much early on, before building them is paid back. So the steps are found afresh;
    // only when the counts of pieces a step needs with a kerf would take more memory than the
    // points, the points take it, and they are kept until they have lately cost more than a step
    // afresh would. Either way gives the same layouts.
    void choose(std::int64_t nanoseconds)
    {
        // A step that took more than four times the average was mostly kept waiting by other
        // work: it counts as four times.
        auto blend = [](std::int64_t& avg, std::int64_t v) { avg = avg < 0 ? v : (3 * avg + std::min(v, 4 * avg)) / 4; };
        if (fresh_) {
            if (freshGroups_ > 0)
                blend(freshPerGroup_, nanoseconds / static_cast<std::int64_t>(freshGroups_));
            return;
        }
        // The step that built the points does not count.
        if (pointSteps_++ == 0)
            return;
        blend(pointsCost_, nanoseconds);
        // Eight steps in a row, so that a step slowed by other work does not decide.
        losses_ = pointsCost_ > (freshPerGroup_ + freshPerGroup_ / 4) * openGroups_ ? losses_ + 1 : 0;
        if (losses_ >= 8)
            afresh_ = true;
    }

    static constexpr int kNone = 0xFF; // no count: the level is not filled
    // The buckets may hold this many entries per level before they are swept.
    static constexpr std::size_t kBucketSlack = 3;

    // A point of a level: after the first t groups it is filled with n pieces (0 without a kerf).
    struct Point {
        T t;
        std::uint8_t n;
    };
    // The first point of a level and how many it has; the others lie in the pool.
    struct PlainHead {
        T t;
        std::uint8_t n;
        std::uint8_t count;
    };
    // With counts also the last point, so that the states after the last change of a level are
    // read without the pool.
    struct CountedHead {
        T t;
        std::uint8_t n;
        std::uint8_t count;
        T lastT;
        std::uint8_t lastN;
    };
    using Head = std::conditional_t<Counted, CountedHead, PlainHead>;

    const Point* more(std::size_t c) const { return pool_.data() + offset_[c]; }

    // The pieces that fill level c with the first t groups; kNone when it is not filled.
    int value(std::size_t c, std::size_t t) const
    {
        const Head& h = head_[c];
        if (h.t > t || h.count == 0)
            return kNone;
        int n = h.n;
        if constexpr (Counted) {
            if (h.count == 1)
                return n;
            if (t >= h.lastT)
                return h.lastN;
            const Point* x = more(c);
            for (std::size_t i = 0; i + 1 < h.count && x[i].t <= t; ++i)
                n = x[i].n;
        }
        return n;
    }

    bool pointAt(std::size_t c, std::size_t t) const
    {
        const Head& h = head_[c];
        if (h.t == t)
            return h.count != 0;
        if (!Counted || h.count <= 1 || h.t > t)
            return false;
        if constexpr (Counted) {
            if (t >= h.lastT)
                return t == h.lastT;
        }
        const Point* x = more(c);
        for (std::size_t i = 0; i + 1 < h.count && x[i].t <= t; ++i)
            if (x[i].t == t)
                return true;
        return false;
    }

    // The first t after which level c holds at most `want` pieces (it does after all groups).
    std::size_t firstAtMost(std::size_t c, int want) const
    {
        const Head& h = head_[c];
        if (h.n <= want)
            return h.t;
        const Point* x = more(c);
        std::size_t i = 0;
        while (x[i].n > want)
            ++i;
        return x[i].t;
    }

    int finalValue(std::size_t c) const
    {
        const Head& h = head_[c];
        if (h.count == 0)
            return kNone;
        if constexpr (Counted)
            return h.lastN;
        return h.n;
    }

    // Sets the points of level c.
    void store(std::size_t c, const Point* p, std::size_t k)
    {
        Head& h = head_[c];
        h.count = static_cast<std::uint8_t>(k);
        if (k == 0)
            return;
        h.t = p[0].t;
        h.n = p[0].n;
        if constexpr (Counted) {
            h.lastT = p[k - 1].t;
            h.lastN = p[k - 1].n;
        }
        if (k == 1)
            return;
        const std::size_t need = k - 1;
        if (need > room_[c]) {
            std::size_t room = 2;
            while (room < need)
                room *= 2;
            room = std::min(room, most_);
            wasted_ += room_[c];
            offset_[c] = static_cast<std::uint32_t>(pool_.size());
            room_[c] = static_cast<std::uint8_t>(room);
            pool_.resize(pool_.size() + room);
        }
        std::copy(p + 1, p + k, pool_.begin() + offset_[c]);
    }

    // Packs the pool when more than half of it is left behind.
    void packPool()
    {
        if (wasted_ * 2 <= pool_.size())
            return;
        std::vector<Point> packed;
        packed.reserve(pool_.size() - wasted_);
        for (std::size_t c = 0; c < levels_; ++c) {
            if (!room_[c])
                continue;
            const std::size_t at = packed.size();
            packed.insert(packed.end(), pool_.begin() + offset_[c], pool_.begin() + offset_[c] + room_[c]);
            offset_[c] = static_cast<std::uint32_t>(at);
        }
        pool_.swap(packed);
        wasted_ = 0;
    }

    void enter(std::size_t g, std::size_t c)
    {
        buckets_[g].push_back(static_cast<std::uint32_t>(c));
        ++bucketTotal_;
    }

    void mark(std::size_t c) { dirty_[c / 64] |= std::uint64_t{1} << (c % 64); }

    // Pieces of group g that can take part: more than fit one bar count as many as fit.
    std::int64_t usable(const std::vector<Group>& groups, std::size_t g) const { return std::min(groups[g].open, fit_[g]); }

    // All points from the open counts, group after group.
    bool build(const std::vector<Group>& groups, Ticker& ticker)
    {
        steps_.resize(groups_);
        fit_.resize(groups_);
        eff_.assign(groups_, 0);
        for (std::size_t g = 0; g < groups_; ++g) {
            steps_[g] = (groups[g].lengthMm + kerf_) / unit_;
            fit_[g] = capacity_ / steps_[g];
        }
        head_.assign(levels_, Head{0, 0, 0});
        head_[0] = Head{0, 0, 1};
        offset_.assign(levels_, 0);
        room_.assign(levels_, 0);
        pool_.clear();
        wasted_ = 0;
        buckets_.assign(groups_, {});
        bucketTotal_ = 0;
        dirty_.assign((levels_ + 63) / 64, 0);
        runBest_.assign((levels_ + 63) / 64, 0);
        runDirty_.assign(runBest_.size(), 1);
        if constexpr (Counted) {
            const CountCells<std::uint8_t> cells(capacity_);
            std::vector<std::uint8_t> work(levels_), before(levels_);
            cells.init(work.data());
            std::vector<Point> points(most_);
            for (std::size_t g = 0; g < groups_; ++g) {
                if (!ticker.tick(levels_))
                    return false;
                eff_[g] = usable(groups, g);
                if (eff_[g] == 0)
                    continue;
                std::copy(work.begin(), work.end(), before.begin());
                cells.apply(work.data(), steps_[g], eff_[g]);
                constexpr std::size_t kBlock = 256;
                for (std::size_t i = 0; i < levels_; i += kBlock) {
                    const std::size_t len = std::min(kBlock, levels_ - i);
                    if (std::memcmp(work.data() + i, before.data() + i, len) == 0)
                        continue;
                    for (std::size_t c = i; c < i + len; ++c) {
                        if (work[c] >= before[c])
                            continue;
                        const Head& h = head_[c];
                        std::size_t k = 0;
                        if (h.count) {
                            points[k++] = {h.t, h.n};
                            for (std::size_t j = 0; j + 1 < h.count; ++j)
                                points[k++] = more(c)[j];
                        }
                        points[k++] = {static_cast<T>(g + 1), work[c]};
                        store(c, points.data(), k);
                        enter(g, c);
                    }
                }
            }
        } else {
            const BitCells cells(capacity_);
            std::vector<std::uint64_t> work(cells.size), before(cells.size);
            cells.init(work.data());
            for (std::size_t g = 0; g < groups_; ++g) {
                if (!ticker.tick(cells.size))
                    return false;
                eff_[g] = usable(groups, g);
                if (eff_[g] == 0)
                    continue;
                std::copy(work.begin(), work.end(), before.begin());
                cells.apply(work.data(), steps_[g], eff_[g]);
                for (std::size_t i = 0; i < cells.size; ++i)
                    for (std::uint64_t fresh = work[i] & ~before[i]; fresh; fresh &= fresh - 1) {
                        const std::size_t c = i * 64 + static_cast<std::size_t>(__builtin_ctzll(fresh));
                        head_[c] = Head{static_cast<T>(g + 1), 0, 1};
                        enter(g, c);
                    }
            }
        }
        findAlive();
        return true;
    }

    // The fewest pieces with which group g fills level c from the state before it (without a
    // kerf 0 when it fills it at all); kNone when it does not.
    int candidate(std::size_t c, std::size_t g) const
    {
        const auto step = static_cast<std::size_t>(steps_[g]);
        const std::int64_t e = eff_[g];
        int best = kNone;
        std::size_t p = c;
        for (std::int64_t m = 1; m <= e && p >= step; ++m) {
            p -= step;
            const int v = value(p, g);
            if (v == kNone)
                continue;
            if constexpr (!Counted)
                return 0;
            best = std::min(best, v + static_cast<int>(m));
        }
        return best;
    }

    // Brings the points up to date with the open counts, which only fall.
    bool update(const std::vector<Group>& groups, Ticker& ticker)
    {
        bool any = false;
        bool emptied = false;
        for (std::size_t g = 0; g < groups_; ++g) {
            const std::int64_t e = usable(groups, g);
            if (e == eff_[g])
                continue;
            eff_[g] = e;
            emptied = emptied || e == 0;
            any = true;
            // What was filled in this group may have needed the pieces it no longer has.
            std::vector<std::uint32_t>& bucket = buckets_[g];
            std::size_t kept = 0;
            for (std::uint32_t c : bucket)
                if (pointAt(c, g + 1)) {
                    bucket[kept++] = c;
                    mark(c);
                }
            bucketTotal_ -= bucket.size() - kept;
            bucket.resize(kept);
        }
        if (!any)
            return true;
        if (emptied)
            findAlive();
        std::size_t work = 0;
        for (std::size_t w = 0; w < dirty_.size(); ++w) {
            while (dirty_[w]) {
                const std::size_t c = w * 64 + static_cast<std::size_t>(__builtin_ctzll(dirty_[w]));
                dirty_[w] &= dirty_[w] - 1;
                work += recompute(c);
                if (work >= 4096) {
                    if (!ticker.tick(work)) {
                        std::fill(dirty_.begin(), dirty_.end(), 0);
                        return false;
                    }
                    work = 0;
                }
            }
        }
        if (!ticker.tick(work))
            return false;
        if (bucketTotal_ > kBucketSlack * levels_)
            sweepBuckets();
        packPool();
        return true;
    }

    // Checks the points of level c against its sources as they now stand; returns the work done.
    std::size_t recompute(std::size_t c)
    {
        const Head h = head_[c];
        std::size_t k = 0;
        Point* old = old_.data();
        if (h.count) {
            old[k++] = {h.t, h.n};
            for (std::size_t j = 0; j + 1 < h.count; ++j)
                old[k++] = more(c)[j];
        }
        Point* now = new_.data();
        std::size_t nk = 0;
        std::size_t work = 0;
        int cur = kNone;    // the new count after the first t groups
        int was = kNone;    // the old one
        std::size_t t = 0;
        std::size_t i = 0;  // the next old point
        bool changed = false;
        for (;;) {
            if (cur == was) {
                // Equal here: only an old point can bring a difference.
                if (i == k)
                    break;
                t = old[i].t;
                was = old[i].n;
                ++i;
                const int v = candidate(c, t - 1);
                ++work;
                if (v < cur) {
                    cur = v;
                    now[nk++] = {static_cast<T>(t), static_cast<std::uint8_t>(v)};
                }
                changed = changed || cur != was;
                continue;
            }
            // Different here: follow the level through the groups that still have pieces until it
            // holds what it held; the levels those groups filled from it are looked at again.
            const std::size_t g = next_[t];
            while (i < k && old[i].t <= g && cur != was) {
                t = old[i].t;
                was = old[i].n;
                ++i;
            }
            if (cur == was)
                continue;
            if (g == groups_)
                break;
            ++work;
            const auto step = static_cast<std::size_t>(steps_[g]);
            const std::int64_t e = eff_[g];
            std::size_t up = c + step;
            for (std::int64_t m = 1; m <= e && up < levels_; ++m, up += step)
                if (pointAt(up, g + 1))
                    mark(up);
            const int v = candidate(c, g);
            t = g + 1;
            if (i < k && old[i].t == t) {
                was = old[i].n;
                ++i;
            }
            if (v < cur) {
                cur = v;
                now[nk++] = {static_cast<T>(t), static_cast<std::uint8_t>(v)};
                if (!pointAt(c, t))
                    enter(g, c);
            }
        }
        if (changed) {
            store(c, now, nk);
            runDirty_[c / 64] = 1;
        }
        return work;
    }

    // For every g, the first group from g on that still has pieces (the number of groups when none
    // has).
    void findAlive()
    {
        next_.resize(groups_ + 1);
        next_[groups_] = static_cast<std::uint32_t>(groups_);
        for (std::size_t g = groups_; g-- > 0;)
            next_[g] = eff_[g] ? static_cast<std::uint32_t>(g) : next_[g + 1];
    }

    // Drops the entries of the buckets whose points moved to other groups, and doubles.
    void sweepBuckets()
    {
        bucketTotal_ = 0;
        std::vector<T> seen(levels_, 0); // the group + 1 whose bucket last took the level
        for (std::size_t g = 0; g < groups_; ++g) {
            std::vector<std::uint32_t>& bucket = buckets_[g];
            std::size_t kept = 0;
            for (std::uint32_t c : bucket)
                if (seen[c] != g + 1 && pointAt(c, g + 1)) {
                    seen[c] = static_cast<T>(g + 1);
                    bucket[kept++] = c;
                }
            bucket.resize(kept);
            bucket.shrink_to_fit();
            bucketTotal_ += kept;
        }
    }

    // The fullest level: the largest value (level less one kerf per piece), the highest level on
    // equal values. The best of every 64 levels is kept; only the runs the last update changed
    // are looked at again.
    std::int64_t fullest()
    {
        const auto levels = static_cast<std::int64_t>(levels_);
        for (std::size_t r = 0; r < runBest_.size(); ++r) {
            if (!runDirty_[r])
                continue;
            runDirty_[r] = 0;
            std::int64_t key = 0; // value x levels + level; 0 for none
            const std::size_t end = std::min(levels_, (r + 1) * 64);
            for (std::size_t c = std::max<std::size_t>(1, r * 64); c < end; ++c) {
                const int n = finalValue(c);
                if (n != kNone) {
                    const auto level = static_cast<std::int64_t>(c);
                    key = std::max(key, (level * unit_ - kerf_ * n) * levels + level);
                }
            }
            runBest_[r] = key;
        }
        return *std::max_element(runBest_.begin(), runBest_.end()) % levels;
    }

    std::int64_t piecesBefore(std::int64_t x, std::size_t g) const
    {
        if (fresh_) {
            const auto c = static_cast<std::size_t>(x);
            if constexpr (Counted) {
                if (c == 0)
                    return 0;
                if (pairs_) {
                    const std::size_t one = firstSingle(x);
                    if (one <= g)
                        return 1;
                    if (firstPair(x, g) <= g)
                        return 2;
                    return layers_ >= 3 && firstTriple(x, g) <= g ? 3 : -1;
                }
                for (std::size_t n = 1; n <= layers_; ++n)
                    if ((layer(n)[c / 64] >> (c % 64) & 1) && firstFilled(c, n) <= g)
                        return static_cast<std::int64_t>(n);
                return -1;
            }
            return (bits_[c / 64 + 1] >> (c % 64) & 1) && firstFilled(c) <= g ? 0 : -1;
        }
        const int v = value(static_cast<std::size_t>(x), g);
        return v == kNone ? -1 : v;
    }

    // The first t after which level c holds at most `want` pieces, from the points or, when this
    // step's levels were found afresh, from the first group that filled it.
    std::size_t firstAt(std::size_t c, int want) const
    {
        if (!fresh_)
            return firstAtMost(c, want);
        if constexpr (Counted) {
            if (pairs_ && want > 0) {
                const auto x = static_cast<std::int64_t>(c);
                const std::size_t one = firstSingle(x);
                if (want == 1)
                    return one;
                const std::size_t two = std::min(one, firstPair(x, one));
                return want == 2 ? two : std::min(two, firstTriple(x, two));
            }
            return want == 0 ? 0 : firstFilled(c, static_cast<std::size_t>(want));
        }
        return firstFilled(c);
    }

    // The groups after which level c is first filled with at most n pieces (without a kerf n is 1),
    // from the notes of the walks afresh; groups_ + 1 when it is not filled.
    std::size_t firstFilled(std::size_t c, std::size_t n = 1) const
    {
        if (c == 0)
            return 0;
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        for (std::uint32_t e = noteHead_[(n - 1) * ((levels_ + 63) / 64) + c / 64]; e != 0; e = notes_[e].prev)
            if (notes_[e].levels & bit)
                return notes_[e].t;
        return groups_ + 1;
    }

    // Drops the notes from `cut` on, written after the mark a walk starts from.
    void dropNotes(std::uint32_t cut)
    {
        for (std::uint32_t e = noteCount_; e-- > cut;)
            noteHead_[notes_[e].word] = notes_[e].prev;
        noteCount_ = cut;
    }

    // Word h of a held_ bit set, without the words above word jTop.
    static std::uint64_t heldUpTo(std::uint64_t m, std::size_t h, std::size_t jTop)
    {
        if (h < jTop / 64 || jTop % 64 == 63)
            return m;
        return m & ((std::uint64_t{2} << (jTop % 64)) - 1);
    }

    // How many words of a held_ bit set hold levels, up to word jTop.
    static std::size_t heldWords(const std::uint64_t* held, std::size_t jTop)
    {
        std::size_t count = 0;
        for (std::size_t h = 0; h <= jTop / 64; ++h)
            count += static_cast<std::size_t>(__builtin_popcountll(heldUpTo(held[h], h, jTop)));
        return count;
    }

    // Shifts the words of `from` that hold levels (held, up to word jTop) by ws words and bs bits
    // into `to`, from the top down, one by one, and hands each word's fresh levels to note(i, f).
    // `from` may be `to`: a word is read before any word above it is written.
    template <class OnFresh>
    static void shiftHeldWords(const std::uint64_t* from, std::uint64_t* to, const std::uint64_t* held,
                               std::size_t jTop, std::size_t ws, unsigned bs, std::size_t words,
                               std::uint64_t lastMask, OnFresh&& note)
    {
        for (std::size_t h = jTop / 64 + 1; h-- > 0;) {
            for (std::uint64_t m = heldUpTo(held[h], h, jTop); m;) {
                const unsigned hi = 63 - static_cast<unsigned>(__builtin_clzll(m));
                m ^= std::uint64_t{1} << hi;
                const std::size_t j = h * 64 + hi;
                const std::uint64_t x = from[j];
                std::size_t i = j + ws;
                std::uint64_t f = x << bs & ~to[i];
                if (i == words - 1)
                    f &= lastMask;
                if (f) {
                    to[i] |= f;
                    note(i, f);
                }
                if (bs && ++i < words) {
                    f = (x >> (64 - bs)) & ~to[i];
                    if (i == words - 1)
                        f &= lastMask;
                    if (f) {
                        to[i] |= f;
                        note(i, f);
                    }
                }
            }
        }
    }

    // The levels filled with at most n pieces, n from 1 to layers_ (with a kerf, found afresh).
    std::uint64_t* layer(std::size_t n) { return bits_.data() + (n - 1) * ((levels_ + 63) / 64 + 1) + 1; }
    const std::uint64_t* layer(std::size_t n) const
    {
        return bits_.data() + (n - 1) * ((levels_ + 63) / 64 + 1) + 1;
    }

    // With a kerf, the levels found afresh as with none, but for every count n of pieces up to a
    // limit the levels filled with at most n of them, and the group after which each is first so
    // filled. A level that needs more pieces than the limit is worth at most the bar less one kerf
    // per piece over the limit; when the fullest level found is worth more, it is the fullest of
    // all, and the walk back only reads counts within the limit. Else the limit is raised, from two
    // to three and then by two, up to the most open pieces that fit one bar. The search stops at
    // the group that first fills the whole bar with one piece, or with two or three when no open
    // piece alone, nor two open pieces together, can be worth as much. With a limit of two or three
    // the levels are found over the open lengths instead, without bit sets (fullestPair; and
    // fullestTriple, when it soon finds them). Returns the fullest
    // level, -1 when cancelled, kTooManyCounts when the counts needed would take more memory than
    // the points.
    static constexpr std::int64_t kTooManyCounts = -2;

    std::int64_t findAfreshCounted(const std::vector<Group>& groups, Ticker& ticker)
    {
        if (steps_.size() != groups_) {
            steps_.resize(groups_);
            fit_.resize(groups_);
            for (std::size_t g = 0; g < groups_; ++g) {
                steps_[g] = (groups[g].lengthMm + kerf_) / unit_;
                fit_[g] = capacity_ / steps_[g];
            }
        }
        const std::int64_t barMm = capacity_ * unit_;
        const std::int64_t usableMm = barMm - kerf_;
        findOpen(groups);
        // The most open pieces that fit one bar: as many of the shortest as fit. With that many
        // counts nothing is left out.
        std::size_t most = 0;
        std::int64_t filled = 0;
        for (std::size_t i = pairOpen_.size(); i-- > 0 && most < most_ - 1;) {
            const std::size_t g = pairOpen_[i];
            const std::int64_t step = groups[g].lengthMm + kerf_;
            std::int64_t n = std::min(groups[g].open, static_cast<std::int64_t>(most_));
            for (; n > 0 && filled + step <= barMm && most < most_ - 1; --n) {
                filled += step;
                ++most;
            }
            if (n > 0)
                break;
        }
        most = std::max<std::size_t>(1, most);
        // As many counts as the last layout had pieces: the layouts of a list change slowly.
        std::size_t limit = std::min(most, std::max<std::size_t>(2, lastPieces_));
        freshGroups_ = 0;
        // Whether fewer open pieces than n can be worth more than the bar filled with n (n = 2
        // and 3): one piece longer than the usable length less n - 1 kerfs, or two whose lengths
        // add up to more than the usable length less two kerfs and at most less one.
        const std::int64_t longest = pairOpen_.empty() ? 0 : groups[pairOpen_.front()].lengthMm;
        beatsTwo_ = longest > usableMm - kerf_;
        bool threeKnown = false; // beatsThree_ is found when three counts are first needed
        pairs_ = false;
        for (;;) {
            std::int64_t bestValue = 0;
            std::int64_t chosen = 0;
            bool found = false;
            if (limit >= 3 && !threeKnown) {
                beatsThree_ = longest > usableMm - 2 * kerf_ || pairBetween(groups, usableMm - 2 * kerf_, usableMm - kerf_);
                threeKnown = true;
            }
            if (limit == 2) {
                // At most two pieces: the fullest level is found over the open lengths themselves.
                chosen = fullestPair(bestValue);
                pairs_ = true;
                layers_ = 2;
                found = true;
            } else if (limit == 3) {
                // Three pieces too, as long as they are found soon enough.
                found = fullestTriple(chosen, bestValue, limit < most);
            }
            if (!found) {
                pairs_ = false;
                if (!fillLayers(groups, ticker, limit))
                    return -1;
                chosen = fullestLayered(bestValue);
            }
            if (chosen == 0 || limit >= most || bestValue > barMm - kerf_ * static_cast<std::int64_t>(limit + 1)) {
                lastPieces_ = chosen == 0 ? 2 : static_cast<std::size_t>(piecesBefore(chosen, groups_));
                return chosen;
            }
            // From two pieces to three, which are found over the open lengths too; else by two.
            limit = std::min(most, limit == 2 ? limit + 1 : limit + 2);
            // The bit sets and first groups of that many counts must fit the budget of the points.
            if (limit * levels_ * (sizeof(T) + 1) > bytes(capacity_))
                return kTooManyCounts;
        }
    }

    // With at most two pieces the levels are those of one open piece and of two, and the fullest,
    // the group after which a level is first filled and the pieces it needs are found over the
    // open lengths, longest first, without bit sets: the same levels and groups as the bit sets of
    // two counts would give. The fullest level of one or two pieces; bestValue its value.
    std::int64_t fullestPair(std::int64_t& bestValue)
    {
        std::int64_t single = 0; // the longest step that fits (every open group's does)
        if (!pairOpen_.empty())
            single = pairStep_.front();
        std::int64_t pair = 0; // the largest sum of two steps that fits
        for (std::size_t i = 0; i < pairOpen_.size(); ++i)
            if (pairCount_[i] >= 2)
                pair = std::max(pair, 2 * pairStep_[i]);
        if (pairOpen_.size() >= 2) {
            std::size_t i = 0, j = pairOpen_.size() - 1;
            while (i < j) {
                const std::int64_t sum = pairStep_[i] + pairStep_[j];
                if (sum > capacity_) {
                    ++i;
                } else {
                    pair = std::max(pair, sum);
                    --j;
                }
            }
        }
        // The highest value; on equal values the higher level. A pair's level filled by one piece
        // too is that piece's, not above the longest.
        const std::int64_t v1 = single > 0 ? single * unit_ - kerf_ : 0;
        const std::int64_t v2 = pair > 0 ? pair * unit_ - 2 * kerf_ : 0;
        bestValue = std::max(v1, v2);
        if (pair > 0 && v2 >= v1)
            return pair;
        return single;
    }

    // The first open group from `from` on whose step taken `parts` times is at most x (the steps
    // fall from the first open group to the last); their count when none.
    std::size_t firstStepAtMost(std::int64_t x, std::int64_t parts = 1, std::size_t from = 0) const
    {
        const auto at = std::partition_point(pairStep_.begin() + static_cast<std::ptrdiff_t>(from), pairStep_.end(),
                                             [&](std::int64_t step) { return parts * step > x; });
        return static_cast<std::size_t>(at - pairStep_.begin());
    }

    // Whether one open piece fills level c (when the steps fall).
    bool openLevel(std::size_t c) const { return openBits_[c / 64] >> (c % 64) & 1; }

    // The groups after which level x is first filled with one open piece; past the last group
    // when none.
    std::size_t firstSingle(std::int64_t x) const
    {
        if (pairsFall_) {
            const auto c = static_cast<std::size_t>(x);
            return openLevel(c) ? openGroup_[c] + std::size_t{1} : groups_ + 1;
        }
        const std::size_t lo = firstStepAtMost(x);
        return lo < pairOpen_.size() && pairStep_[lo] == x ? pairOpen_[lo] + std::size_t{1} : groups_ + 1;
    }

    // The groups after which level x is first filled with two open pieces, when that is at most
    // lim; past the last group otherwise.
    std::size_t firstPair(std::int64_t x, std::size_t lim) const
    {
        // The walk back asks for the same levels again, with other limits.
        std::size_t known = 0;
        if (pairMemo_.recall(x, lim, groups_, known))
            return known;
        const std::size_t t = firstPairScan(x, lim);
        pairMemo_ = {x, lim, t};
        return t;
    }

    std::size_t firstPairScan(std::int64_t x, std::size_t lim) const
    {
        // The first group after which two open pieces fill x is that of the shorter one: the
        // first j (of the steps, falling) with a step i <= j that makes up x. From the first j
        // whose step is at most half of x on, i falls as j rises.
        const std::size_t size = pairOpen_.size();
        const std::size_t lo = firstStepAtMost(x, 2);
        if (pairsFall_) {
            // The longer partner among the levels of one open piece at once.
            for (std::size_t j = lo; j < size && pairOpen_[j] + std::size_t{1} <= lim; ++j) {
                const auto other = static_cast<std::size_t>(x - pairStep_[j]);
                if (openLevel(other) &&
                    (static_cast<std::int64_t>(other) != pairStep_[j] || pairCount_[j] >= 2))
                    return pairOpen_[j] + std::size_t{1};
            }
            return groups_ + 1;
        }
        std::size_t i = lo;
        for (std::size_t j = lo; j < size && pairOpen_[j] + std::size_t{1} <= lim; ++j) {
            const std::int64_t want = x - pairStep_[j];
            while (pairStep_[i] < want) {
                if (i == 0)
                    return groups_ + 1;
                --i;
            }
            if (pairStep_[i] == want && (i != j || pairCount_[i] >= 2 || (i > 0 && pairStep_[i - 1] == want)))
                return pairOpen_[j] + std::size_t{1};
        }
        return groups_ + 1;
    }

    // With at most three pieces: the fullest level of one, two or three open pieces, the level of
    // three pieces when it is worth at least as much as the fullest of fewer (on equal values it
    // is the higher level) and, when four pieces can fit (more), more than any of four or more
    // can be, which only a level within a kerf of the whole bar is. The whole bar filled with
    // three is the fullest when no open piece alone, nor two together, can be worth as much (as
    // the walks with bit sets stop there), and the fullest of fewer is not needed then. False
    // when the three pieces take too long to find (the levels of fewer pieces to a bar lie far
    // below the bar) or the lengths do not fall one after the other: the bit sets of three
    // counts take the step then.
    bool fullestTriple(std::int64_t& chosen, std::int64_t& bestValue, bool more)
    {
        if (!pairsFall_)
            return false;
        pairs_ = true;
        layers_ = 3;
        const std::int64_t barMm = capacity_ * unit_;
        const auto valueOf = [&](std::int64_t level) { return level * unit_ - 3 * kerf_; };
        std::int64_t level = 0;
        if (more) {
            // Above the bar less four kerfs.
            level = highestTriple((barMm - kerf_) / unit_ + 1);
            if (level < 0)
                return false;
            if (level == capacity_ && !beatsThree_) {
                chosen = level;
                bestValue = valueOf(level);
                return true;
            }
            chosen = fullestPair(bestValue);
        } else {
            chosen = fullestPair(bestValue);
            level = highestTriple((bestValue + 3 * kerf_ + unit_ - 1) / unit_);
            if (level < 0)
                return false;
        }
        if (level > 0 && valueOf(level) >= bestValue) {
            chosen = level;
            bestValue = valueOf(level);
        }
        return true;
    }

    // The highest level from low up that three open pieces fill: pairs of open lengths, the
    // longest first, the third found among the levels of one open piece at once. 0 when none,
    // -1 when that takes too long.
    std::int64_t highestTriple(std::int64_t low) const
    {
        const std::size_t size = pairOpen_.size();
        if (size == 0 || low > capacity_)
            return 0;
        const std::int64_t shortest = pairStep_[size - 1];
        std::int64_t best = 0;
        std::size_t work = 0;
        const std::size_t budget = kTripleWork + 4 * size;
        for (std::size_t i = 0; i < size && best < capacity_; ++i) {
            const std::int64_t si = pairStep_[i];
            if (3 * si < low)
                break;
            // The second piece, at most the first and leaving room for the shortest.
            const std::int64_t most = capacity_ - si - shortest;
            for (std::size_t j = firstStepAtMost(most, 1, i); j < size; ++j) {
                const std::int64_t sj = pairStep_[j];
                if (si + 2 * sj < low)
                    break;
                if (j == i && pairCount_[i] < 2)
                    continue;
                if (++work > budget)
                    return -1;
                // The third piece, at most the second: the highest open level that makes up
                // low or more.
                const std::int64_t from = std::max(low - si - sj, shortest);
                for (std::int64_t t = std::min(capacity_ - si - sj, sj); t >= from; --t) {
                    t = highestOpen(from, t);
                    if (t < 0)
                        break;
                    if (t == sj && pairCount_[j] < (j == i ? 3 : 2))
                        continue;
                    best = si + sj + t;
                    low = best + 1;
                    break;
                }
                if (best == capacity_)
                    break;
            }
        }
        return best;
    }

    // The highest level from lo to hi that one open piece fills; -1 when none.
    std::int64_t highestOpen(std::int64_t lo, std::int64_t hi) const
    {
        auto w = static_cast<std::size_t>(hi) / 64;
        std::uint64_t m = openBits_[w] & (~std::uint64_t{0} >> (63 - hi % 64));
        for (;;) {
            if (m) {
                const auto t = static_cast<std::int64_t>(w * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(m)));
                return t >= lo ? t : -1;
            }
            if (w == 0 || static_cast<std::int64_t>(w * 64) <= lo)
                return -1;
            m = openBits_[--w];
        }
    }

    // The groups after which level x is first filled with three open pieces, when that is at
    // most lim; past the last group otherwise.
    std::size_t firstTriple(std::int64_t x, std::size_t lim) const
    {
        std::size_t known = 0;
        if (tripleMemo_.recall(x, lim, groups_, known))
            return known;
        const std::size_t t = firstTripleScan(x, lim);
        tripleMemo_ = {x, lim, t};
        return t;
    }

    std::size_t firstTripleScan(std::int64_t x, std::size_t lim) const
    {
        // The first group after which three open pieces fill x is that of the shortest one: the
        // first k (of the steps, falling) at most a third of x with a pair of steps at least its
        // own that makes up the rest.
        const std::size_t size = pairOpen_.size();
        const std::size_t lo = firstStepAtMost(x, 3);
        for (std::size_t k = lo; k < size && pairOpen_[k] + std::size_t{1} <= lim; ++k) {
            const std::int64_t rest = x - pairStep_[k];
            // The shorter of the pair at j, from k up to the longer steps while it is the shorter.
            for (std::size_t j = k;; --j) {
                const std::int64_t sj = pairStep_[j];
                if (2 * sj > rest)
                    break;
                const auto other = static_cast<std::size_t>(rest - sj);
                if (openLevel(other)) {
                    // Pieces of one group: as many as it has open.
                    const bool fits = j != k ? (static_cast<std::int64_t>(other) != sj || pairCount_[j] >= 2)
                                             : pairCount_[k] >= (static_cast<std::int64_t>(other) == sj ? 3 : 2);
                    if (fits)
                        return pairOpen_[k] + std::size_t{1};
                }
                if (j == 0)
                    break;
            }
        }
        return groups_ + 1;
    }

    // The groups with open pieces that fit one bar (pairOpen_), their steps and how many of each
    // fit, from the open counts, which only fall: the groups of the last step that are still open.
    void findOpen(const std::vector<Group>& groups)
    {
        pairMemo_ = tripleMemo_ = FirstMemo{};
        if (!openFound_) {
            openFound_ = true;
            pairsFall_ = true;
            openBits_.assign((levels_ + 63) / 64, 0);
            openGroup_.assign(levels_, 0);
            for (std::size_t g = 0; g < groups_; ++g) {
                if (std::min(groups[g].open, fit_[g]) > 0) {
                    pairsFall_ = pairsFall_ && (pairStep_.empty() || pairStep_.back() > steps_[g]);
                    pairOpen_.push_back(static_cast<std::uint32_t>(g));
                    pairStep_.push_back(steps_[g]);
                    pairCount_.push_back(0);
                    const auto c = static_cast<std::size_t>(steps_[g]);
                    openBits_[c / 64] |= std::uint64_t{1} << (c % 64);
                    openGroup_[c] = static_cast<std::uint32_t>(g);
                }
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pairOpen_.size(); ++i) {
            const std::size_t g = pairOpen_[i];
            const std::int64_t e = std::min(groups[g].open, fit_[g]);
            if (e > 0) {
                pairOpen_[kept] = pairOpen_[i];
                pairStep_[kept] = pairStep_[i];
                pairCount_[kept++] = static_cast<std::uint8_t>(std::min<std::int64_t>(e, 3));
            } else if (pairsFall_) {
                const auto c = static_cast<std::size_t>(pairStep_[i]);
                openBits_[c / 64] &= ~(std::uint64_t{1} << (c % 64));
            }
        }
        pairOpen_.resize(kept);
        pairStep_.resize(kept);
        pairCount_.resize(kept);
    }

    // Whether two open pieces (of pairOpen_) have lengths that add up to more than lo and at
    // most hi.
    bool pairBetween(const std::vector<Group>& groups, std::int64_t lo, std::int64_t hi) const
    {
        // The groups run from the longest length down: i from the front, j from the back.
        std::size_t i = 0, j = pairOpen_.size();
        while (i < j) {
            const Group& first = groups[pairOpen_[i]];
            const std::int64_t a = first.lengthMm;
            if (i == j - 1) // one length left: two of its pieces
                return first.open >= 2 && 2 * a > lo && 2 * a <= hi;
            const std::int64_t sum = a + groups[pairOpen_[j - 1]].lengthMm;
            if (sum > hi)
                ++i; // a with the shortest is too long: a with any
            else if (sum <= lo)
                --j; // the shortest with the longest is too short: with any
            else
                return true;
        }
        return false;
    }

    bool fillLayers(const std::vector<Group>& groups, Ticker& ticker, std::size_t limit)
    {
        layers_ = limit;
        const std::size_t words = (levels_ + 63) / 64;
        const std::size_t hw = (words + 63) / 64; // words of held_ per count
        const std::size_t from = resumeFrom(groups, words + 1, limit);
        std::size_t top = 0; // no word above this one holds a filled level
        if (from == 0) {
            bits_.assign(limit * (words + 1), 0);
            for (std::size_t n = 1; n <= limit; ++n)
                layer(n)[0] = 1;
            // The notes of counts beyond the limit are kept too: marks of more counts may be read
            // again.
            noteHead_.assign(markCap_ * words, 0);
            notes_.grow(1);
            notes_[0] = Note{0, 0, 0, 0};
            noteCount_ = 1;
        } else {
            bits_.resize(limit * (words + 1));
            const std::size_t j = from / markEvery_;
            top = restoreMark(j, limit, bits_.data());
            dropNotes(markNotes_[j]);
        }
        held_.assign(limit * hw, 0);
        for (std::size_t n = 1; n <= limit; ++n)
            for (std::size_t i = 0; i <= top; ++i)
                held_[(n - 1) * hw + i / 64] |= std::uint64_t{layer(n)[i] != 0} << (i % 64);
        std::uint32_t count = noteCount_;
        const std::uint64_t lastMask = levels_ % 64 ? (std::uint64_t{1} << (levels_ % 64)) - 1 : ~std::uint64_t{0};
        const std::size_t fullWord = static_cast<std::size_t>(capacity_) / 64;
        const std::uint64_t fullBit = std::uint64_t{1} << (capacity_ % 64);
        walkedTo_ = groups_;
        std::size_t appliedAtMark = freshGroups_; // the groups applied when the last mark was passed
        for (std::size_t g = from; g < groups_; ++g) {
            if (g % markEvery_ == 0) {
                noteCount_ = count;
                saveMark(g / markEvery_, limit, bits_.data(), top, freshGroups_ == appliedAtMark);
                appliedAtMark = freshGroups_;
            }
            const std::int64_t e = std::min(groups[g].open, fit_[g]);
            walked_[g] = e;
            if (e == 0)
                continue;
            if (!ticker.tick((top + 1) * limit)) {
                marksValid_ = 0;
                noteCount_ = count;
                return false;
            }
            ++freshGroups_;
            // Every chunk notes at most one word per count and word.
            notes_.grow(count + static_cast<std::size_t>(64 - __builtin_clzll(static_cast<std::uint64_t>(e))) *
                                    (limit * words + 1));
            Note* const notes = notes_.data();
            std::uint32_t* const heads = noteHead_.data();
            std::uint64_t* const held = held_.data();
            const auto t = static_cast<T>(g + 1);
            for_each_chunk(e, [&](std::int64_t k) {
                const std::int64_t w = k * steps_[g];
                if (w > capacity_)
                    return;
                const auto ws = static_cast<std::size_t>(w) / 64;
                const auto bs = static_cast<unsigned>(w % 64);
                const std::size_t newTop = std::min(words - 1, top + ws + 1);
                const std::size_t jTop = std::min(top, words - 1 - ws);
                // Most pieces first, so that every layer read still holds its state before this chunk.
                for (std::size_t n = limit; n > static_cast<std::size_t>(k); --n) {
                    std::uint64_t* __restrict d = layer(n);
                    const std::uint64_t* __restrict a = layer(n - static_cast<std::size_t>(k));
                    std::uint32_t* const head = heads + (n - 1) * words;
                    std::uint64_t* const heldD = held + (n - 1) * hw;
                    const std::uint64_t* const heldA = held + (n - 1 - static_cast<std::size_t>(k)) * hw;
                    auto note = [&](std::size_t i, std::uint64_t fresh) {
                        notes[count] = Note{fresh, head[i], t, static_cast<NoteWord>((n - 1) * words + i)};
                        head[i] = count++;
                        heldD[i / 64] |= std::uint64_t{1} << (i % 64);
                    };
                    if (4 * heldWords(heldA, jTop) <= jTop + 1) {
                        // Few words hold levels: those alone, one by one.
                        shiftHeldWords(a, d, heldA, jTop, ws, bs, words, lastMask, note);
                        continue;
                    }
                    constexpr std::size_t kBlock = 8;
                    for (std::size_t i0 = ws; i0 <= newTop; i0 += kBlock) {
                        const std::size_t i1 = std::min(i0 + kBlock, newTop + 1);
                        std::uint64_t v[kBlock];
                        std::uint64_t fresh = 0;
                        for (std::size_t i = i0; i < i1; ++i) {
                            v[i - i0] = d[i] | a[i - ws] << bs | (a[i - ws - 1] >> 1) >> (63 - bs);
                            fresh |= v[i - i0] & ~d[i];
                        }
                        if (!fresh)
                            continue;
                        if (i1 == words)
                            v[i1 - 1 - i0] &= lastMask;
                        for (std::size_t i = i0; i < i1; ++i) {
                            if (const std::uint64_t f = v[i - i0] & ~d[i])
                                note(i, f);
                            d[i] = v[i - i0];
                        }
                    }
                }
                // k pieces alone.
                if (static_cast<std::size_t>(k) <= limit) {
                    const auto n = static_cast<std::size_t>(k);
                    std::uint64_t& word = layer(n)[ws];
                    const std::uint64_t bit = std::uint64_t{1} << bs;
                    if (!(word & bit)) {
                        word |= bit;
                        const std::size_t key = (n - 1) * words + ws;
                        notes[count] = Note{bit, heads[key], t, static_cast<NoteWord>(key)};
                        heads[key] = count++;
                        held[(n - 1) * hw + ws / 64] |= std::uint64_t{1} << (ws % 64);
                    }
                }
                top = newTop;
            });
            // The whole bar with one piece is worth the most there is; with two or three, the
            // most unless fewer pieces can be worth more.
            if ((layer(1)[fullWord] & fullBit) || (limit >= 2 && (layer(2)[fullWord] & fullBit) && !beatsTwo_) ||
                (limit >= 3 && (layer(3)[fullWord] & fullBit) && !beatsThree_)) {
                walkedTo_ = g + 1;
                break;
            }
        }
        noteCount_ = count;
        return true;
    }

    // The fullest level of the layers: the largest value (level less one kerf per piece), the
    // highest level on equal values; bestValue its value.
    std::int64_t fullestLayered(std::int64_t& bestValue) const
    {
        std::int64_t best = 0;
        bestValue = 0;
        for (std::int64_t c = capacity_; c * unit_ - kerf_ > bestValue; --c) {
            const auto i = static_cast<std::size_t>(c);
            for (std::size_t n = 1; n <= layers_; ++n) {
                if (layer(n)[i / 64] >> (i % 64) & 1) {
                    const std::int64_t v = c * unit_ - kerf_ * static_cast<std::int64_t>(n);
                    if (v > bestValue) {
                        bestValue = v;
                        best = c;
                    }
                    break;
                }
            }
        }
        return best;
    }

    // The walks afresh keep marks: the levels filled (every count's bit set) before every k-th
    // group, as the last walks left them. A step changes the open counts of a few groups; the marks
    // before the first of them still hold, and the walk starts from the last such mark. The group
    // after which a level is first filled is kept as well: the levels filled at a mark were first
    // filled before it, by groups whose counts have not changed. Returns the group the walk starts
    // from (0 for a walk from the start), with `layers` counts of pieces in the marks it reads and
    // writes; a mark of fewer counts cannot be read.
    std::size_t resumeFrom(const std::vector<Group>& groups, std::size_t stride, std::size_t layers)
    {
        if (markEvery_ == 0)
            walked_.assign(groups_, 0);
        if (stride != markStride_ || layers > markCap_) {
            // Marks of more counts: they start over, in the same memory (fresh pages cost more
            // than the marks save), further apart.
            if (markRoom_ == 0) {
                markRoom_ = std::min(kMarkBytes / sizeof(std::uint64_t), (groups_ / kMarkEvery + 1) * stride * most_);
                marks_ = StateStore<std::uint64_t>(markRoom_);
            }
            markStride_ = stride;
            markCap_ = layers;
            markEvery_ = std::max<std::size_t>(kMarkEvery, (groups_ + 1) * stride * layers / markRoom_);
            while ((groups_ / markEvery_ + 1) * stride * layers > markRoom_)
                ++markEvery_;
            const std::size_t marks = groups_ / markEvery_ + 1;
            markTop_.assign(marks, 0);
            markLayers_.assign(marks, 0);
            markNotes_.assign(marks, 0);
            markSlot_.assign(marks, 0);
            marksValid_ = 0;
        }
        if (marksValid_ == 0)
            return 0;
        std::size_t g = 0;
        while (g < walkedTo_ && std::min(groups[g].open, fit_[g]) == walked_[g])
            ++g;
        std::size_t j = std::min(marksValid_ - 1, g / markEvery_);
        while (j > 0 && markLayers_[j] < layers)
            --j;
        // The walk starts from mark j: it holds.
        marksValid_ = j + 1;
        return j * markEvery_;
    }

    // Writes mark j (the next one) from the bit sets of `layers` counts at `bits`, each of
    // markStride_ words; `same` when no group took part since mark j - 1, whose words it then
    // shares.
    void saveMark(std::size_t j, std::size_t layers, const std::uint64_t* bits, std::size_t top, bool same)
    {
        if (j != marksValid_)
            return;
        ++marksValid_;
        markTop_[j] = top;
        markNotes_[j] = noteCount_;
        if (same && j > 0 && markLayers_[j - 1] >= layers) {
            markSlot_[j] = markSlot_[j - 1];
            markLayers_[j] = markLayers_[j - 1];
            return;
        }
        markSlot_[j] = j;
        markLayers_[j] = layers;
        std::uint64_t* m = marks_.data() + j * markStride_ * markCap_;
        for (std::size_t n = 0; n < layers; ++n)
            std::copy(bits + n * markStride_, bits + n * markStride_ + top + 2, m + n * markStride_);
    }

    // Reads mark j into the bit sets of `layers` counts at `bits`; returns its top word.
    std::size_t restoreMark(std::size_t j, std::size_t layers, std::uint64_t* bits)
    {
        const std::uint64_t* m = marks_.data() + markSlot_[j] * markStride_ * markCap_;
        const std::size_t top = markTop_[j];
        for (std::size_t n = 0; n < layers; ++n) {
            std::copy(m + n * markStride_, m + n * markStride_ + top + 2, bits + n * markStride_);
            std::fill(bits + n * markStride_ + top + 2, bits + (n + 1) * markStride_, 0);
        }
        return top;
    }

    // Without a kerf, the levels filled found afresh from the open counts, the groups in order, a
    // word of levels at a time, noting the levels of every word first filled by each group (see
    // Note; firstFilled reads them). The groups after the one that first fills the whole bar are
    // not looked at: the fullest level is then the bar, and the walk back only reads states before
    // that group. Returns the fullest level, -1 when cancelled.
    std::int64_t findAfresh(const std::vector<Group>& groups, Ticker& ticker)
    {
        if (steps_.size() != groups_) {
            steps_.resize(groups_);
            fit_.resize(groups_);
            for (std::size_t g = 0; g < groups_; ++g) {
                steps_[g] = (groups[g].lengthMm + kerf_) / unit_;
                fit_[g] = capacity_ / steps_[g];
            }
        }
        // One word more below the levels, always empty, read as the word below level 0.
        const std::size_t words = (levels_ + 63) / 64;
        const std::size_t from = resumeFrom(groups, words + 1, 1);
        spare_.assign(words + 1, 0);
        std::size_t top = 0; // no word above this one holds a filled level
        // Every note but the first (none) holds levels first filled.
        notes_.grow(levels_ + 1);
        if (from == 0) {
            bits_.assign(words + 1, 0);
            bits_[1] = 1;
            noteHead_.assign(words, 0);
            notes_[0] = Note{0, 0, 0, 0};
            noteCount_ = 1;
        } else {
            bits_.resize(words + 1);
            const std::size_t j = from / markEvery_;
            top = restoreMark(j, 1, bits_.data());
            dropNotes(markNotes_[j]);
        }
        held_.assign((words + 63) / 64, 0);
        for (std::size_t i = 0; i <= top; ++i)
            held_[i / 64] |= std::uint64_t{bits_[i + 1] != 0} << (i % 64);
        std::uint64_t* const held = held_.data();
        Note* const notes = notes_.data();
        std::uint32_t* const heads = noteHead_.data();
        std::uint32_t count = noteCount_;
        // A note of word i's levels first filled with the group, when there are any.
        auto note = [&](std::size_t i, std::uint64_t fresh, T t) {
            if (fresh) {
                notes[count] = Note{fresh, heads[i], t, static_cast<NoteWord>(i)};
                heads[i] = count++;
                held[i / 64] |= std::uint64_t{1} << (i % 64);
            }
        };
        const std::uint64_t lastMask = levels_ % 64 ? (std::uint64_t{1} << (levels_ % 64)) - 1 : ~std::uint64_t{0};
        const std::size_t fullWord = static_cast<std::size_t>(capacity_) / 64 + 1;
        const std::uint64_t fullBit = std::uint64_t{1} << (capacity_ % 64);
        freshGroups_ = 0;
        walkedTo_ = groups_;
        std::size_t appliedAtMark = 0; // the groups applied when the last mark was passed
        for (std::size_t g = from; g < groups_; ++g) {
            if (g % markEvery_ == 0) {
                noteCount_ = count;
                saveMark(g / markEvery_, 1, bits_.data(), top, freshGroups_ == appliedAtMark);
                appliedAtMark = freshGroups_;
            }
            const std::int64_t e = std::min(groups[g].open, fit_[g]);
            walked_[g] = e;
            if (e == 0)
                continue;
            if (!ticker.tick(top + 1)) {
                marksValid_ = 0;
                return -1;
            }
            ++freshGroups_;
            const auto t = static_cast<T>(g + 1);
            for_each_chunk(e, [&](std::int64_t k) {
                const std::int64_t w = k * steps_[g];
                if (w > capacity_)
                    return;
                const auto ws = static_cast<std::size_t>(w) / 64;
                const auto bs = static_cast<unsigned>(w % 64);
                const std::size_t newTop = std::min(words - 1, top + ws + 1);
                // The words that hold levels and shift into the bit set, from the top down: one by
                // one when they are few (a long piece early on shifts only the words of the
                // shortest levels), else all of them, eight at a time.
                const std::size_t jTop = std::min(top, words - 1 - ws);
                if (4 * heldWords(held, jTop) <= jTop + 1) {
                    std::uint64_t* s = bits_.data() + 1;
                    shiftHeldWords(s, s, held, jTop, ws, bs, words, lastMask,
                                   [&](std::size_t i, std::uint64_t f) { note(i, f, t); });
                    top = newTop;
                    return;
                }
                constexpr std::size_t kBlock = 8;
                if (ws >= kBlock) {
                    // In place, from the top down, eight words at a time: the words a block reads
                    // lie below it and still hold their state before this chunk.
                    std::uint64_t* s = bits_.data() + 1;
                    for (std::size_t i1 = newTop + 1; i1 > ws;) {
                        const std::size_t i0 = std::max(ws, i1 >= kBlock ? i1 - kBlock : 0);
                        std::uint64_t v[kBlock];
                        std::uint64_t fresh = 0;
                        for (std::size_t i = i0; i < i1; ++i) {
                            v[i - i0] = s[i] | s[i - ws] << bs | (s[i - ws - 1] >> 1) >> (63 - bs);
                            fresh |= v[i - i0] & ~s[i];
                        }
                        if (fresh) {
                            if (i1 == words)
                                v[i1 - 1 - i0] &= lastMask;
                            for (std::size_t i = i0; i < i1; ++i) {
                                note(i, v[i - i0] & ~s[i], t);
                                s[i] = v[i - i0];
                            }
                        }
                        i1 = i0;
                    }
                    top = newTop;
                    return;
                }
                const std::uint64_t* __restrict a = bits_.data() + 1;
                std::uint64_t* __restrict b = spare_.data() + 1;
                std::copy(a, a + ws, b);
                // Eight words at a time; the levels first filled are looked for where there are any.
                for (std::size_t i0 = ws; i0 <= newTop; i0 += kBlock) {
                    const std::size_t i1 = std::min(i0 + kBlock, newTop + 1);
                    std::uint64_t fresh = 0;
                    for (std::size_t i = i0; i < i1; ++i) {
                        const std::uint64_t v = a[i] | a[i - ws] << bs | (a[i - ws - 1] >> 1) >> (63 - bs);
                        fresh |= v & ~a[i];
                        b[i] = v;
                    }
                    if (!fresh)
                        continue;
                    if (i1 == words)
                        b[words - 1] &= lastMask;
                    for (std::size_t i = i0; i < i1; ++i)
                        note(i, b[i] & ~a[i], t);
                }
                bits_.swap(spare_);
                top = newTop;
            });
            if (bits_[fullWord] & fullBit) {
                walkedTo_ = g + 1;
                break;
            }
        }
        noteCount_ = count;
        for (std::size_t i = top + 1; i-- > 0;)
            if (bits_[i + 1])
                return static_cast<std::int64_t>(i * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(bits_[i + 1])));
        return 0;
    }

    // Walks the chain of chunks that built the chosen level, as StateSearch::rebuild does, with
    // the state before a group read from the points.
    bool rebuild(const std::vector<Group>& groups, const std::vector<Demand>& demands, std::int64_t chosen,
                 Ticker& ticker, std::vector<PieceCount>& counts)
    {
        std::vector<std::pair<std::size_t, std::int64_t>>& chunks = chunks_;
        std::map<std::size_t, std::int64_t> taken;

        std::int64_t c = chosen;
        std::ptrdiff_t gLim = static_cast<std::ptrdiff_t>(groups_) - 1;
        std::ptrdiff_t tLim = -1;
        std::int64_t want = piecesBefore(c, groups_);
        for (;;) {
            if (!ticker.tick())
                return false;
            // The first group after which c holds at most `want` pieces; gLim when none before it.
            const std::ptrdiff_t g = std::min<std::ptrdiff_t>(
                static_cast<std::ptrdiff_t>(firstAt(static_cast<std::size_t>(c), static_cast<int>(want))) - 1, gLim);
            if (g < 0)
                throw std::invalid_argument("internal DP reconstruction failure");
            const auto before = static_cast<std::size_t>(g); // the state before group g
            const Group& group = groups[before];
            const std::int64_t step = steps_[before];
            chunks.clear();
            for (std::size_t d = group.first; d < group.last; ++d)
                for_each_chunk(demands[d].remainingQuantity, [&](std::int64_t k) { chunks.emplace_back(d, k); });
            std::size_t tEnd = chunks.size();
            if (g == gLim && tLim >= 0)
                tEnd = static_cast<std::size_t>(tLim) + 1;
            std::int64_t kMax = 0;
            for (std::size_t t = 0; t < tEnd; ++t)
                kMax += chunks[t].second;

            // The fewest pieces of this length with which c holds `want`.
            std::int64_t m = 0;
            for (; m <= kMax && m * step <= c; ++m) {
                const std::int64_t n = piecesBefore(c - m * step, before);
                if (n >= 0 && (kerf_ == 0 || n + m == want))
                    break;
            }
            if (m == 0 || m > kMax || m * step > c)
                throw std::invalid_argument("internal DP reconstruction failure");
            // The first chunk after which m pieces of this length are available.
            std::size_t t = 0;
            for (std::int64_t k = chunks[0].second; k < m; k += chunks[++t].second) {
            }
            const std::size_t d = chunks[t].first;
            const std::int64_t k = chunks[t].second;
            taken[d] += k;
            const std::int64_t p = c - k * step;
            if (p <= 0)
                break;
            // The next cell as the tables stood before this chunk.
            if (t > 0) {
                gLim = g;
                tLim = static_cast<std::ptrdiff_t>(t) - 1;
                if (kerf_ == 0) {
                    want = 0;
                } else {
                    std::int64_t kPrev = 0;
                    for (std::size_t u = 0; u < t; ++u)
                        kPrev += chunks[u].second;
                    want = -1;
                    for (std::int64_t mm = 0; mm <= kPrev && mm * step <= p; ++mm) {
                        const std::int64_t n = piecesBefore(p - mm * step, before);
                        if (n >= 0 && (want < 0 || n + mm < want))
                            want = n + mm;
                    }
                }
            } else {
                gLim = g - 1;
                tLim = -1;
                want = piecesBefore(p, before);
            }
            if (want < 0 || gLim < 0)
                throw std::invalid_argument("internal DP reconstruction failure");
            c = p;
        }
        for (const auto& [d, n] : taken)
            counts.push_back({d, n});
        return true;
    }

    std::int64_t capacity_;
    std::int64_t kerf_;
    std::int64_t unit_; // millimetres of one level
    std::size_t levels_;
    std::size_t most_; // the most points a level can have: one per count of pieces
    std::size_t groups_;
    bool built_ = false;
    std::vector<std::int64_t> steps_;   // length + kerf of each group
    std::vector<std::int64_t> fit_;     // how many pieces of each group fit one bar
    std::vector<std::int64_t> eff_;     // the pieces of each group that take part, as the points stand
    std::vector<Head> head_;            // per level
    std::vector<std::uint32_t> offset_; // per level: where its further points lie in the pool
    std::vector<std::uint8_t> room_;    // per level: how many further points fit there
    std::vector<Point> pool_;
    std::size_t wasted_ = 0;                          // pool entries no level uses
    std::vector<std::vector<std::uint32_t>> buckets_; // per group: levels that may have a point in it
    std::size_t bucketTotal_ = 0;
    std::vector<std::uint32_t> next_;  // per group: the first group from it on with pieces
    std::vector<std::uint64_t> dirty_; // levels to look at
    std::vector<std::int64_t> runBest_; // the best level of every 64
    std::vector<std::uint8_t> runDirty_;
    std::vector<Point> old_ = std::vector<Point>(most_ + 1), new_ = std::vector<Point>(most_ + 1);
    std::vector<std::pair<std::size_t, std::int64_t>> chunks_;
    bool fresh_ = false;                      // this step's levels were found afresh
    bool pairs_ = false;                      // with a kerf, afresh, of at most two pieces (fullestPair)
    std::vector<std::uint32_t> pairOpen_;     // then the groups with open pieces
    std::vector<std::int64_t> pairStep_;      // their steps
    std::vector<std::uint8_t> pairCount_;     // and how many of each fit one bar, at most three
    bool pairsFall_ = true;                   // the steps fall from one open group to the next
    // The last level asked of firstPair or firstTriple this step: the first group after which it
    // is so filled, as looked for up to lim (past the last group when not found by then).
    struct FirstMemo {
        std::int64_t x = -1;
        std::size_t lim = 0;
        std::size_t t = 0;
        // The answer for x up to `upTo`, when this one tells it.
        bool recall(std::int64_t level, std::size_t upTo, std::size_t groups, std::size_t& out) const
        {
            if (level != x)
                return false;
            if (t <= lim) { // the first of all
                out = t <= upTo ? t : groups + 1;
                return true;
            }
            out = groups + 1;
            return upTo <= lim;
        }
    };
    mutable FirstMemo pairMemo_, tripleMemo_;
    bool openFound_ = false;                  // pairOpen_ holds every group that may still be open
    std::vector<std::uint64_t> openBits_;     // when the steps fall: the levels one open piece fills
    std::vector<std::uint32_t> openGroup_;    // and for each of them, its group
    static constexpr std::size_t kTripleWork = 1024; // pairs tried for three pieces, besides 4 per group
    bool afresh_ = true;                      // the next step finds them afresh
    std::int64_t freshPerGroup_ = -1;         // the time of a step afresh per group it applied lately, ns
    std::int64_t pointsCost_ = -1;            // the time of a step with the points lately, ns
    std::size_t pointSteps_ = 0;              // steps with the points since they were built
    std::size_t losses_ = 0;                  // steps in a row the points have lately cost more
    std::size_t freshGroups_ = 0;             // the groups the last step afresh applied
    std::size_t openGroups_ = 0;              // the groups with open pieces
    std::vector<std::uint64_t> bits_, spare_; // the levels filled, found afresh
    static constexpr std::size_t kMarkEvery = 8;              // groups between marks, at least
    static constexpr std::size_t kMarkBytes = std::size_t{2} << 20; // the marks of one search, at most
    StateStore<std::uint64_t> marks_;         // the marks of the walks afresh
    std::size_t markRoom_ = 0;                // words allocated for them
    std::vector<std::size_t> markTop_;        // per mark: no word above this one holds a filled level
    std::vector<std::size_t> markLayers_;     // per mark: the counts of pieces it holds
    std::vector<std::size_t> markSlot_;       // per mark: where its words lie (its own or an earlier mark's)
    std::size_t markEvery_ = 0;               // groups from one mark to the next
    std::size_t markStride_ = 0;              // words of one count's bit set in a mark
    std::size_t markCap_ = 0;                 // the counts of pieces one mark has room for
    std::size_t marksValid_ = 0;              // marks [0, this) hold for the open counts of the walk
    std::vector<std::int64_t> walked_;        // per group: the pieces the walks took of it
    std::size_t walkedTo_ = 0;                // the groups the last walk took
    // The levels of a word (of one count's bit set, with a kerf) first filled by a group, and the
    // note of the same word before it (0: none; note 0 holds no levels).
    using NoteWord = std::conditional_t<Counted, std::uint32_t, std::uint16_t>;
    struct Note {
        std::uint64_t levels;
        std::uint32_t prev;
        T t; // the groups after which they are filled
        NoteWord word; // the word, after the words of the fewer counts of pieces (with a kerf)
    };
    GrowingStore<Note> notes_;                // the notes of the last walks, in the order of the groups
    std::vector<std::uint32_t> noteHead_;     // per word (and count, with a kerf): its last note
    std::uint32_t noteCount_ = 0;             // notes [0, this) hold
    std::vector<std::uint32_t> markNotes_;    // per mark: the notes written before it
    std::vector<std::uint64_t> held_;         // per count and word of the bit sets: whether it holds a level
    std::size_t layers_ = 2;                  // with a kerf: the counts of pieces found afresh
    std::size_t lastPieces_ = 2;              // with a kerf: the pieces of the last layout found afresh
    bool beatsTwo_ = true, beatsThree_ = true; // fewer pieces may be worth more than the full bar with 2, 3
};

// capacity and shortestStep in levels of unit millimetres.
std::unique_ptr<LengthSearch> make_search(std::int64_t capacity, std::int64_t kerf, std::int64_t unit,
                                          std::int64_t shortestStep, std::size_t groupCount, std::size_t budgetBytes,
                                          std::int64_t pieceCount)
{
    const std::int64_t mostPieces = capacity / shortestStep;
    // Many lengths and few pieces to a bar: the points of every level, when they fit the budget.
    // With few lengths the kept states are small and their whole-state passes cost less, unless
    // (with a kerf) every length has only a few pieces.
    const bool many = groupCount >= kFewGroups ||
                      (kerf > 0 && groupCount >= kFewLengths &&
                       pieceCount <= kFewPiecesPerLength * static_cast<std::int64_t>(groupCount));
    if (many && mostPieces < 64 && groupCount < 0xFFFFFFFEu) {
        const bool narrow = groupCount < 0xFFFEu;
        if (kerf == 0) {
            if (narrow && ReachSearch<false, std::uint16_t>::bytes(capacity) <= budgetBytes)
                return std::make_unique<ReachSearch<false, std::uint16_t>>(capacity, kerf, unit, groupCount, mostPieces);
            if (!narrow && ReachSearch<false, std::uint32_t>::bytes(capacity) <= budgetBytes)
                return std::make_unique<ReachSearch<false, std::uint32_t>>(capacity, kerf, unit, groupCount, mostPieces);
        } else {
            if (narrow && ReachSearch<true, std::uint16_t>::bytes(capacity) <= budgetBytes)
                return std::make_unique<ReachSearch<true, std::uint16_t>>(capacity, kerf, unit, groupCount, mostPieces);
            if (!narrow && ReachSearch<true, std::uint32_t>::bytes(capacity) <= budgetBytes)
                return std::make_unique<ReachSearch<true, std::uint32_t>>(capacity, kerf, unit, groupCount, mostPieces);
        }
    }
    if (kerf == 0)
        return std::make_unique<StateSearch<BitCells>>(capacity, kerf, unit, groupCount, budgetBytes);
    if (mostPieces < 255)
        return std::make_unique<StateSearch<CountCells<std::uint8_t>>>(capacity, kerf, unit, groupCount, budgetBytes);
    if (mostPieces < 65535)
        return std::make_unique<StateSearch<CountCells<std::uint16_t>>>(capacity, kerf, unit, groupCount, budgetBytes);
    return std::make_unique<StateSearch<CountCells<std::uint32_t>>>(capacity, kerf, unit, groupCount, budgetBytes);
}

std::vector<Group> make_groups(const std::vector<Demand>& demands)
{
    std::vector<Group> groups;
    for (std::size_t i = 0; i < demands.size(); ++i) {
        if (groups.empty() || groups.back().lengthMm != demands[i].lengthMm)
            groups.push_back({demands[i].lengthMm, i, i, 0});
        groups.back().last = i + 1;
        groups.back().open += demands[i].remainingQuantity;
    }
    return groups;
}

// The candidate of a stock type from the counts of its layout.
Candidate make_candidate(const StockType& stock, int stockIndex, const std::vector<Demand>& demands,
                         const Settings& settings, std::vector<PieceCount> counts)
{
    Candidate cand;
    cand.stockIndex = stockIndex;
    cand.residualLengthMm = stock.lengthMm;
    if (counts.empty())
        return cand;
    const std::int64_t usable = stock.lengthMm - settings.headTrimMm - settings.tailTrimMm;
    const std::int64_t kerf = settings.kerfMm;
    std::int64_t n = 0;
    std::int64_t used = 0;
    for (const PieceCount& pc : counts) {
        n += pc.count;
        used += pc.count * demands[pc.demand].lengthMm;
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
    cand.pieces = std::move(counts);
    return cand;
}

// The searches of one solve, one per usable length, made when first needed.
class Searches {
public:
    Searches(const Instance& inst) : settings_(inst.settings)
    {
        std::vector<std::int64_t> lengths;
        for (const StockType& s : inst.stockTypes) {
            const std::int64_t usable = s.lengthMm - settings_.headTrimMm - settings_.tailTrimMm;
            if (usable > 0 && std::find(lengths.begin(), lengths.end(), usable) == lengths.end())
                lengths.push_back(usable);
        }
        budget_ = kStateBudgetBytes / std::max<std::size_t>(1, lengths.size());
        for (const Demand& d : inst.demands)
            pieces_ += d.remainingQuantity;
        shortestStep_ = settings_.kerfMm + 1;
        if (!inst.demands.empty())
            shortestStep_ = inst.demands.back().lengthMm + settings_.kerfMm;
        // Every filled level is a sum of steps: the levels are counted in their greatest common
        // divisor (lengths in whole centimetres and an odd kerf give 5 mm).
        unit_ = 0;
        for (const Demand& d : inst.demands)
            unit_ = std::gcd(unit_, d.lengthMm + settings_.kerfMm);
        unit_ = std::max<std::int64_t>(1, unit_);
    }

    // The layout of one usable length; the same length is searched once per step.
    bool layout(std::int64_t usable, const std::vector<Group>& groups, const std::vector<Demand>& demands,
                Ticker& ticker, std::size_t stepNo, std::vector<PieceCount>& counts)
    {
        Entry& e = entries_[usable];
        if (e.step == stepNo) {
            counts = e.counts;
            return true;
        }
        if (!e.search) {
            require(usable <= kMaxUsableMm, "stock length exceeds phase-one dynamic-programming limit");
            e.search = make_search((usable + settings_.kerfMm) / unit_, settings_.kerfMm, unit_, shortestStep_ / unit_,
                                   groups.size(), budget_, pieces_);
        }
        if (!onePieceLayout(usable, groups, demands, e, counts) && !e.search->layout(groups, demands, ticker, counts))
            return false;
        e.step = stepNo;
        e.counts = counts;
        return true;
    }

private:
    struct Entry;

    // When no two open pieces fit one bar together, the fullest layout is one piece of the longest
    // length that fits, from the first demand of that length with pieces open (the first chunk of
    // its group); with a kerf too, as a level of one piece is worth its length. False when two
    // pieces may fit.
    bool onePieceLayout(std::int64_t usable, const std::vector<Group>& groups, const std::vector<Demand>& demands,
                        Entry& e, std::vector<PieceCount>& counts)
    {
        // The two shortest open pieces; groups only empty, so the last open group only moves down.
        lastOpen_ = std::min(lastOpen_, groups.size());
        while (lastOpen_ > 0 && groups[lastOpen_ - 1].open == 0)
            --lastOpen_;
        if (lastOpen_ == 0)
            return false;
        const Group& shortest = groups[lastOpen_ - 1];
        std::int64_t pair = 0;
        if (shortest.open >= 2) {
            pair = 2 * shortest.lengthMm;
        } else {
            std::size_t g = lastOpen_ - 1;
            while (g > 0 && groups[g - 1].open == 0)
                --g;
            if (g > 0)
                pair = shortest.lengthMm + groups[g - 1].lengthMm;
        }
        if (pair && pair + settings_.kerfMm <= usable)
            return false;
        // The longest open length that fits: the groups before the first that fits never fit,
        // and open groups only empty, so the first open one that fits only moves up.
        while (e.firstFit < lastOpen_ && (groups[e.firstFit].open == 0 || groups[e.firstFit].lengthMm > usable))
            ++e.firstFit;
        counts.clear();
        if (e.firstFit >= lastOpen_)
            return true; // nothing fits
        const Group& g = groups[e.firstFit];
        for (std::size_t d = g.first; d < g.last; ++d)
            if (demands[d].remainingQuantity > 0) {
                counts.push_back({d, 1});
                return true;
            }
        throw std::invalid_argument("internal DP reconstruction failure");
    }

    struct Entry {
        std::unique_ptr<LengthSearch> search;
        std::size_t firstFit = 0; // no group before this one has an open piece that fits
        std::size_t step = static_cast<std::size_t>(-1);
        std::vector<PieceCount> counts;
    };
    const Settings& settings_;
    std::size_t budget_ = kStateBudgetBytes;
    std::int64_t shortestStep_ = 1;
    std::int64_t pieces_ = 0; // the open pieces when the solve started
    std::int64_t unit_ = 1;
    std::map<std::int64_t, Entry> entries_;
    std::size_t lastOpen_ = std::numeric_limits<std::size_t>::max(); // no group from this one on has open pieces
};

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

Candidate best_pattern_for_stock(const StockType& stock, int stockIndex, const std::vector<Demand>& demands,
                                 const Settings& settings, const SolveControl& control, bool& cancelled)
{
    cancelled = false;
    const std::int64_t usable = stock.lengthMm - settings.headTrimMm - settings.tailTrimMm;
    if (usable <= 0)
        return make_candidate(stock, stockIndex, demands, settings, {});
    Instance inst;
    inst.demands = demands;
    inst.stockTypes = {stock};
    inst.settings = settings;
    Searches searches(inst);
    Ticker ticker(control, 0);
    std::vector<PieceCount> counts;
    if (!searches.layout(usable, make_groups(demands), demands, ticker, 0, counts)) {
        cancelled = true;
        return make_candidate(stock, stockIndex, demands, settings, {});
    }
    return make_candidate(stock, stockIndex, demands, settings, std::move(counts));
}

std::vector<Pattern> run_phase_one(const Instance& inst, const SolveControl& control)
{
    // The open counts and the stock left fall as patterns are applied; the instance stays as read.
    std::vector<Demand> demands = inst.demands;
    std::vector<StockType> stockTypes = inst.stockTypes;
    std::vector<Group> groups = make_groups(demands);
    std::vector<std::size_t> groupOf(demands.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t d = groups[g].first; d < groups[g].last; ++d)
            groupOf[d] = g;
    std::vector<Pattern> patterns;
    Searches searches(inst);
    // Stock types longest first, so that shorter ones that cannot win need no search.
    std::vector<std::size_t> byLength(stockTypes.size());
    for (std::size_t s = 0; s < byLength.size(); ++s)
        byLength[s] = s;
    std::stable_sort(byLength.begin(), byLength.end(),
                     [&](std::size_t a, std::size_t b) { return stockTypes[a].lengthMm > stockTypes[b].lengthMm; });
    const std::int64_t total = inst.demandPieceCount;
    std::int64_t open = total;
    control.progress(0, "phase-one heuristic started");
    Ticker ticker(control, 0);
    std::vector<PieceCount> counts;
    for (std::size_t stepNo = 0; open > 0; ++stepNo) {
        if (control.cancelRequested())
            throw Cancelled{};
        Candidate best;
        bool have = false;
        for (std::size_t s : byLength) {
            const StockType& stock = stockTypes[s];
            if (stock.availableCount <= 0)
                continue;
            const std::int64_t usable = stock.lengthMm - inst.settings.headTrimMm - inst.settings.tailTrimMm;
            if (usable <= 0)
                continue;
            // A layout never uses more than the usable length: a shorter stock cannot beat one that
            // already uses more. The order of the searches does not change the winner.
            if (have && best.usedLengthMm > usable)
                continue;
            if (!searches.layout(usable, groups, demands, ticker, stepNo, counts))
                throw Cancelled{};
            Candidate cand = make_candidate(stock, static_cast<int>(s), demands, inst.settings, counts);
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
        for (const PieceCount& pc : best.pieces)
            repeat = std::min(repeat, demands[pc.demand].remainingQuantity / pc.count);
        require(repeat > 0, "internal zero-repeat pattern");

        for (const PieceCount& pc : best.pieces) {
            demands[pc.demand].remainingQuantity -= repeat * pc.count;
            groups[groupOf[pc.demand]].open -= repeat * pc.count;
            open -= repeat * pc.count;
        }
        if (!stock.isUnlimited)
            stock.availableCount -= repeat;
        patterns.push_back(
            {best.stockIndex, repeat, best.usedLengthMm, best.residualLengthMm, best.cutCount, std::move(best.pieces)});
        const int perMille = static_cast<int>((total - open) * 1000 / total);
        control.progress(perMille, "phase-one heuristic progress");
        ticker.reported(perMille);
    }
    return patterns;
}

} // namespace odl
