#pragma once
// One request line of the agent bridge and its response line, apart from the transport.
//
// The request is one JSON object, nested at most kBridgeMaxNesting levels deep: `id` (string, echoed), `method` (non-empty string), `params`
// (object) and `deadline_ms` (Unix milliseconds, an integer from now to now + 30 000). Every
// failure becomes the error object of the response: the table's own exceptions (CException) as
// NATIVE_ERROR, every other standard exception as BRIDGE_ERROR with its text, anything else as
// NATIVE_ERROR. The response is compact, its keys sorted, UTF-8 unescaped (bytes that are no
// UTF-8 replaced), and replaced by RESPONSE_TOO_LARGE beyond 8 MiB with its newline.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

using BridgeDispatch = std::function<nlohmann::json(const std::string& method, const nlohmann::json& params)>;

constexpr long long kBridgeMaxOutput = 8388608;
// The deepest nesting of objects and arrays a request line may have, the request object itself
// counting as the first level; a deeper line is refused (INVALID_REQUEST) while it is parsed.
constexpr int kBridgeMaxNesting = 64;

std::string Vor_BridgeHandleLine(const std::string& line, const BridgeDispatch& dispatch, long long nowMs);
// The response line (with its newline) of a response object.
std::string Vor_BridgeResponseLine(const nlohmann::json& response);
