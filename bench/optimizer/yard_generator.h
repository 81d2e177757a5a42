// Seeded rebar-yard instances: cut lengths of one grade and diameter with their counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yard {

// UniformMarks: uniform lengths, every bar mark 1 to 4 pieces (many kinds, as detailed lists come).
// UniformMm: every piece its own length, uniform over 300 to 11900 mm in whole millimetres, pieces of
// equal length in one kind (a long mixed list: thousands of lengths of 1 to 3 pieces each).
enum class Family { Uniform, ShortHeavy, LongHeavy, FewKindsHighDemand, UniformMarks, UniformMm };

const char* familyName(Family f);

struct Kind {
    std::string itemId;
    std::int64_t lengthMm;
    std::int64_t quantity;
};

// Kinds whose counts add up to exactly pieceCount. Lengths 300 to 11900 mm in steps of 10 mm (of
// 1 mm in UniformMm), counts 1 to 500 per kind; the family decides how lengths and counts are spread.
std::vector<Kind> generate(Family family, std::int64_t pieceCount, std::uint32_t seed);

// The stock a yard buys: 9000 mm and 12000 mm bars, both without limit.
inline const std::int64_t kStockLengths[] = {9000, 12000};

} // namespace yard
