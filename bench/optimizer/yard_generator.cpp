/*
 * Draws a repeatable list of cut lengths and counts from one seeded random generator. The length
 * and quantity lambdas share it, so the order of their calls shapes the result. UniformMm uses
 * neither and tallies single pieces by length; the other families add kinds until the piece count
 * is used up.
 */
#include "yard_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace yard {

const char* familyName(Family f)
{
    switch (f) {
    case Family::Uniform:
        return "uniform";
    case Family::ShortHeavy:
        return "short-heavy";
    case Family::LongHeavy:
        return "long-heavy";
    case Family::FewKindsHighDemand:
        return "few-kinds";
    case Family::UniformMarks:
        return "uniform-marks";
    case Family::UniformMm:
        return "uniform-mm";
    }
    return "?";
}

std::vector<Kind> generate(Family family, std::int64_t pieceCount, std::uint32_t seed)
{
    // Family enters the seed by its enum value, so reordering the enum changes the lists.
    std::mt19937 rng(seed ^ (static_cast<std::uint32_t>(family) * 0x9E3779B9u) ^ static_cast<std::uint32_t>(pieceCount));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto length = [&] {
        double u = unit(rng);
        // With u = 0.5, ShortHeavy gets 0.125 and 1750 mm, LongHeavy 0.875 and 10450 mm.
        if (family == Family::ShortHeavy)
            u = u * u * u; // most pieces stirrup and link lengths
        else if (family == Family::LongHeavy)
            u = 1.0 - u * u * u; // most pieces near full bar length
        const auto mm = static_cast<std::int64_t>(300 + u * (11900 - 300));
        return std::clamp<std::int64_t>(mm / 10 * 10, 300, 11900);
    };
    auto quantity = [&] {
        if (family == Family::FewKindsHighDemand)
            return std::uniform_int_distribution<std::int64_t>(100, 500)(rng);
        if (family == Family::UniformMarks)
            return std::uniform_int_distribution<std::int64_t>(1, 4)(rng);
        // Mostly small counts, now and then a large one, as bar marks come.
        const double u = unit(rng);
        // This is 500 to the power u: u = 0.5 gives 22, so about half the counts stay that small.
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::exp(u * std::log(500.0))), 1, 500);
    };

    std::vector<Kind> kinds;
    if (family == Family::UniformMm) {
        std::uniform_int_distribution<std::int64_t> mm(300, 11900);
        std::map<std::int64_t, std::int64_t> count; // length -> pieces
        for (std::int64_t i = 0; i < pieceCount; ++i)
            ++count[mm(rng)];
        // The map runs by rising length, so M1 is the shortest.
        for (const auto& [len, q] : count)
            kinds.push_back({"M" + std::to_string(kinds.size() + 1), len, q});
        return kinds;
    }
    std::int64_t left = pieceCount;
    while (left > 0) {
        // The cap keeps the sum exact: with 3 pieces left, a draw of 7 becomes 3, even below the
        // family's usual minimum.
        const std::int64_t q = std::min(left, quantity());
        kinds.push_back({"M" + std::to_string(kinds.size() + 1), length(), q});
        left -= q;
    }
    return kinds;
}

} // namespace yard
