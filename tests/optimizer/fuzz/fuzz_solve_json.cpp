// libFuzzer target for solve_json: any byte string goes in; the call must return one of its codes
// with a well-formed response, every plan must pass the independent plan checker, and nothing may
// crash, leak or hang.
#include "odl_api.h"
#include "plan_checker.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const odl_api& api()
{
    static odl_api table = [] {
        odl_api t{};
        if (odl_get_api(ODL_ABI_VERSION, sizeof t, &t) != ODL_OK)
            std::abort();
        return t;
    }();
    return table;
}

double number(const nlohmann::json& object, const char* key, double fallback)
{
    if (!object.is_object() || !object.contains(key) || !object[key].is_number())
        return fallback;
    return std::fabs(object[key].get<double>());
}

// The heuristic has no time limit: a few valid requests (long bars, many kinds, huge counts) run
// for minutes by design. The fuzzer skips those by a rough bound on the knapsack work, so that a
// timeout always means a real hang.
bool tooExpensive(const nlohmann::json& r)
{
    if (!r.is_object() || !r.contains("demands") || !r["demands"].is_array() || !r.contains("newStockTypes") ||
        !r["newStockTypes"].is_array())
        return false;
    double chunks = 0, pieces = 0, longest = 0;
    for (const auto& d : r["demands"]) {
        const double q = std::min(number(d, "quantity", 1), 1e9);
        chunks += std::log2(q + 1) + 1;
        pieces += q;
    }
    for (const auto& s : r["newStockTypes"])
        longest = std::max(longest, std::min(number(s, "lengthMm", 1), 2e6));
    const nlohmann::json settings = r.contains("settings") ? r["settings"] : nlohmann::json::object();
    longest += std::min(number(settings, "kerfMm", 0), 2e6);
    const double work = longest * chunks * static_cast<double>(r["newStockTypes"].size()) * std::min(pieces, 1000.0);
    return work > 2e8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json request = nlohmann::json::parse(text, nullptr, false);
    if (!request.is_discarded() && tooExpensive(request))
        return -1; // not added to the corpus

    odl_context* ctx = api().create_context();
    char* out = nullptr;
    size_t length = 0;
    const int rc = api().solve_json(ctx, text.data(), text.size(), &out, &length);
    if (size == 0) {
        if (rc != ODL_INVALID_ARGUMENT || out)
            std::abort();
    } else if (rc == ODL_INTERNAL_ERROR && !out) {
        // only when the error message itself cannot be written
    } else {
        if (!out || out[length] != '\0' || std::strlen(out) != length)
            std::abort();
        const nlohmann::json response = nlohmann::json::parse(std::string(out, length));
        const std::string status = response.at("status");
        const bool consistent = (rc == 0 && (status == "FEASIBLE" || status == "INFEASIBLE")) ||
                                (rc == 1 && status == "INVALID_INPUT") || (rc == 5 && status == "INTERNAL_ERROR");
        if (!consistent) {
            std::fprintf(stderr, "result %d with status %s\n", rc, status.c_str());
            std::abort();
        }
        if (status == "FEASIBLE") {
            const auto faults = odl_test::checkPlan(request, response);
            if (!faults.empty()) {
                std::fprintf(stderr, "unsound plan: %s\n%s\n", faults.front().c_str(), out);
                std::abort();
            }
        }
    }
    api().free_buffer(ctx, out);
    if (api().destroy_context(ctx) != ODL_OK)
        std::abort();
    return 0;
}
