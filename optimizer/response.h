// Writing responses: the plan, the cancellation and the error responses.
#pragma once

#include "odl_types.h"

namespace odl {

// The text of the "FEASIBLE" response for the patterns found, as the JSON library would print it.
// Raises the library's type error when the request's qualityRequirement is not a string.
std::string write_plan_response(const Instance& inst, const std::vector<Pattern>& patterns);

json make_cancelled_response(const std::string& requestId);

// An error response with status "INVALID_INPUT"; the caller replaces the status for the other kinds.
json make_error_response(const std::string& requestId, const std::string& code, const std::string& message);

// Reads, solves and answers one request; failures become error responses with their result code.
// Only a failure while an error response is written escapes.
SolveOutcome solve_request(const std::string& requestText, const SolveControl& control);

} // namespace odl
