// Reading and checking a solve request.
#pragma once

#include "odl_types.h"

#include <string>

namespace odl {

// Parses and checks the request text in the fixed order of its rules and builds the instance.
// Raises the JSON library's exceptions, std::invalid_argument or InfeasibleError. requestIdOut
// receives the request id as soon as it has been read, so that error responses can echo it.
Instance read_request(const std::string& text, std::string& requestIdOut);

std::string required_string(const json& object, const char* key);
std::int64_t required_integer(const json& object, const char* key);

// Solving order: length descending, then item id ascending in byte order.
void sort_demands(std::vector<Demand>& demands);

} // namespace odl
