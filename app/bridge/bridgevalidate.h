#pragma once
// What makes a bar list unfit for export or for quantity totals, and the quantities by
// specification of a fit one; the read methods validate, summary and get_shape_variables.
#include <nlohmann/json.hpp>

#include <string>

class CVor_SetupTable;

// {"valid", "issues", "checked_rows"}: issues in row order, each row's checks in a fixed order
// (the row's own calculation error, the element count, every shape dimension, the bar number,
// a number another bar already uses). Reads only: bars are compared on copies.
nlohmann::json validateTable(CVor_SetupTable& table);

// {"valid", "issues", "items", "totals"}: count, metres and kilograms per specification text in
// ascending byte order and summed over all bars; no items and null totals unless valid.
nlohmann::json summarizeTable(CVor_SetupTable& table);

bool isCheckReadMethod(const std::string& method);
nlohmann::json dispatchCheckRead(CVor_SetupTable& table, const std::string& method, const nlohmann::json& params);
