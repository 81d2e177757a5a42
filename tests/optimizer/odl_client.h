// Test-side access to the optimiser through its C function table only.
#pragma once

#include "odl_api.h"

#include <nlohmann/json.hpp>
#include <string>

namespace odl_test {

struct Reply {
    int rc = -1;
    std::string text;     // the response text, empty when none was delivered
    bool delivered = false;
    nlohmann::json json() const { return nlohmann::json::parse(text); }
};

// The table, fetched once.
const odl_api& api();

// One solve on a fresh context.
Reply solve(const std::string& request);

// A request with every demand {itemId, lengthMm, quantity} and stock {typeId, lengthMm[, maxQuantity]}.
nlohmann::json request(const nlohmann::json& demands, const nlohmann::json& stock,
                       const nlohmann::json& settings = nlohmann::json());

} // namespace odl_test
