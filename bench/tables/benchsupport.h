// Timing and fixtures shared by the table benchmarks.
#pragma once

#include "modelrecord.h"
#include "modeluse.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace benchsupport {

// The best of `repeats` runs of f in milliseconds; prepare, when given, runs untimed before each.
inline double best(int repeats, const std::function<void()>& f, const std::function<void()>& prepare = {})
{
    double b = 1e300;
    for (int i = 0; i < repeats; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        f();
        const auto end = std::chrono::steady_clock::now();
        b = std::min(b, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return b;
}

// A one-side straight shape under the given id in the table of records in use, added once.
inline CSteelRecordId straightShape(int group, int id)
{
    const CSteelRecordId rid(group, id);
    if (!findRecordById(Armix_UseModelArray(), rid)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = rid;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return rid;
}

} // namespace benchsupport
