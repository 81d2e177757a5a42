#pragma once
// An index over bars for "the first earlier bar that is the same as this one": bars are filed by
// grade, diameter, kind and whole-millimetre length, and a query looks only at the bars whose
// length lies within a millimetre, so merging n bars costs about n look-ups instead of n x n
// comparisons. The answer is the one a walk from the first bar would give.
#include "armix.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CVor_SameBarIndex
{
public:
    // Files the bar under the position (positions are given in ascending order).
    void add(int position, CVor_Armix& bar) { m_buckets[key(bar, 0)].push_back(position); }

    // The smallest filed position whose entry `same` accepts, among the bars that may be the same
    // as this one; -1 when there is none.
    int findFirst(CVor_Armix& bar, const std::function<bool(int)>& same)
    {
        int best = -1;
        const Key at = key(bar, 0); // the bar's length is computed once for the three buckets
        for (int d = -1; d <= 1; ++d) {
            const auto it = m_buckets.find(Key{at.grade, at.dn, at.type, at.mm + d});
            if (it == m_buckets.end())
                continue;
            for (int pos : it->second) {
                if (best >= 0 && pos >= best)
                    break;
                if (same(pos)) {
                    best = pos;
                    break;
                }
            }
        }
        return best;
    }

    void clear() { m_buckets.clear(); }

    // The length the sameness test compares (the computed one for an automatic length).
    static double compareLength(CVor_Armix& bar)
    {
        return bar.isAutoLength() ? double(bar.calculateLength(0, 1)) : double(bar.typedLength());
    }

private:
    struct Key
    {
        int grade;
        float dn;
        int type;
        long long mm;
        bool operator==(const Key& o) const
        {
            return grade == o.grade && dn == o.dn && type == o.type && mm == o.mm;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            uint64_t h = uint64_t(uint32_t(k.grade)) * 0x9E3779B97F4A7C15ull;
            h ^= std::hash<float>()(k.dn) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h ^= uint64_t(uint32_t(k.type)) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
            h ^= uint64_t(k.mm) + 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };

    static Key key(CVor_Armix& bar, int shift)
    {
        const double len = compareLength(bar);
        long long mm = 0;
        if (std::isfinite(len) && std::fabs(len) < 1e15)
            mm = (long long)std::floor(len);
        return Key{bar.getGrade(), bar.getDN(), bar.getSteelType(), mm + shift};
    }

    std::unordered_map<Key, std::vector<int>, KeyHash> m_buckets;
};
