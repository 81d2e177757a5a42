#pragma once
// A bar list as the agent bridge shows it: a flat list of logical rows (the table's lines without
// the empty lines at its end), each one JSON object of eleven text cells with their edit flags and
// the values the bar model computes, one summary object for the table, and the read methods that
// page, search and fetch rows.
//
// Computed cells are written with six decimals and a point whatever the user's locale. A bar's
// automatic length is computed on a copy of the bar, so reading never changes a document.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class CVor_Armix;
class CVor_Hook;
class CVor_SetupTable;
class CVor_SetupTableLine;

// The eleven column names, in column order.
extern const char* const kBridgeColumns[11];

using BridgeRows = std::vector<CVor_SetupTableLine*>;

BridgeRows logicalRows(CVor_SetupTable& table);

// The element governing a row: the nearest element row at or above it.
struct BridgeElement
{
    std::string name; // UTF-8
    int count = 1;
};
// The governing element of every row, found in one pass.
std::vector<BridgeElement> elementContexts(CVor_SetupTable& table, const BridgeRows& rows);

nlohmann::json rowToJson(CVor_SetupTable& table, const BridgeRows& rows, size_t index, const BridgeElement& element);
// The cutting length of one ordinary bar in the table's length unit.
double barLength(CVor_SetupTable& table, const CVor_Armix& bar);
nlohmann::json hookToJson(const CVor_Hook& hook);
// The table summary; `revision` replaces the table's own fingerprint when given.
nlohmann::json tableToJson(CVor_SetupTable& table, const std::string* revision = nullptr);

// Reads of a table that need no revision: list_rows, find_rows, get_row (and the rest of the read
// names, which answer UNKNOWN_METHOD until they are served).
bool isReadMethod(const std::string& method);
nlohmann::json dispatchRead(CVor_SetupTable& table, const std::string& method, const nlohmann::json& params);

// Parameters shared by the table methods: a JSON integer (no fraction, no exponent) within range,
// the default when absent (a default outside the range makes it required); a string of at most
// `maxBytes` UTF-8 bytes without NUL. Failures are INVALID_ARGUMENT with the parameter's name.
long long intParam(const nlohmann::json& params, const char* name, long long minimum, long long maximum,
                   long long fallback);
std::string stringParam(const nlohmann::json& params, const char* name, size_t maxBytes, bool emptyAllowed);
