// An independent check of a cutting plan against its request, written from the rules of the plan
// alone: every demanded piece cut exactly once, no bar overfilled, stock limits kept, residuals,
// cuts and classes consistent, and every summary figure recomputed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace odl_test {

// The faults found; empty when the plan is sound. The response must have status "FEASIBLE".
std::vector<std::string> checkPlan(const nlohmann::json& request, const nlohmann::json& response);

} // namespace odl_test
