/*
 * Turns one line of JSON text into one line of answer and turns failures of a request into error
 * answers. Parsing, the checks of the envelope and the deadline, and the dispatched method run in
 * that order inside one try block, so a refused request does not reach the dispatcher. Result or
 * error, the answer passes through the same serialiser, which enforces the output limit.
 */
#include "bridgerequest.h"

#include "afxfile.h"
#include "bridgetext.h"

#include <cstdint>

using nlohmann::json;

namespace {

// The request line read as one JSON text. Nesting is refused while it is being read, so that no
// later step (a copy, a comparison, the response) recurses deeper than the limit.
json parseRequest(const std::string& line)
{
    // The parser reports the outermost object at depth 0, so 64 levels have depths 0 to 63 and the
    // 65th, at depth 64, is refused. Throwing ends the parse at once; returning false would merely
    // drop the value.
    const json::parser_callback_t limit = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kBridgeMaxNesting)
            throwBridgeError("INVALID_REQUEST", "Nest objects and arrays at most 64 levels deep.");
        return true;
    };
    return json::parse(line, limit);
}

} // namespace

std::string Vor_BridgeResponseLine(const json& response)
{
    // Replacing bad UTF-8 matters because dump would otherwise throw, and Vor_BridgeHandleLine
    // calls this outside its try block.
    std::string line = response.dump(-1, ' ', false, json::error_handler_t::replace);
    line += '\n';
    if ((long long)line.size() > kBridgeMaxOutput) {
        json tooLarge = {{"id", response.value("id", json())},
                         {"error", {{"code", "RESPONSE_TOO_LARGE"}, {"message", "Reduce the query range."}}}};
        line = tooLarge.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    }
    return line;
}

std::string Vor_BridgeHandleLine(const std::string& line, const BridgeDispatch& dispatch, long long nowMs)
{
    // Stays null until the line has been parsed, so a line that is no JSON is answered with a null
    // id.
    json id;
    json response;
    try {
        const json request = parseRequest(line);
        id = request.value("id", json());
        const auto params = request.find("params");
        if (!request.is_object() || !id.is_string() || params == request.end() || !params->is_object())
            throwBridgeError("INVALID_REQUEST", "Expected id, method and params.");
        const long long now = nowMs;
        const auto deadline = request.find("deadline_ms");
        bool inTime = false;
        if (deadline != request.end() && deadline->is_number_integer()) {
            // The parser stores non-negative integers as unsigned; comparing them unsigned keeps
            // huge values from wrapping to negative ones. With now = 1000000, the values 1000000
            // to 1030000 pass and 1030001 is refused.
            if (deadline->is_number_unsigned()) {
                const auto d = deadline->get<std::uint64_t>();
                inTime = d <= std::uint64_t(now) + 30000 && d >= std::uint64_t(now);
            } else {
                const auto d = deadline->get<std::int64_t>();
                inTime = d >= now && d <= now + 30000;
            }
        }
        if (!inTime)
            throwBridgeError("DEADLINE_EXCEEDED",
                             "Request expired or has an invalid deadline; read current state before retrying.");
        const std::string method = requireString(request, "method");
        response = {{"id", id}, {"result", dispatch(method, json(*params))}};
    } catch (const CException&) {
        response = {{"id", id},
                    {"error",
                     {{"code", "NATIVE_ERROR"},
                      {"message", "Native operation failed; inspect the current document before retrying."}}}};
    } catch (const std::exception& e) {
        response = {{"id", id}, {"error", {{"code", "BRIDGE_ERROR"}, {"message", e.what()}}}};
    } catch (...) {
        response = {{"id", id}, {"error", {{"code", "NATIVE_ERROR"}, {"message", "Native operation failed."}}}};
    }
    return Vor_BridgeResponseLine(response);
}
