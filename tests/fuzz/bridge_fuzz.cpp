// The agent bridge's request lines, as another program hands them: the line is handled as the
// request loop handles it, with a dispatcher that sends the parameters through the bridge's text,
// number and specification readers. Every response must be one line of valid JSON. One form of
// korvo_fuzz (korvo_fuzz.cpp).
#include "bridgerequest.h"
#include "bridgespec.h"
#include "bridgetext.h"
#include "codec.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const long long kNow = 1765000000000;

nlohmann::json dispatch(const std::string& method, const nlohmann::json& params)
{
    if (method == "text") {
        const std::string text = requireString(params, "text");
        const CString narrow = utf8ToAnsi(text);
        // What was taken in comes back unchanged.
        if (ansiToUtf8(narrow) != text)
            std::abort();
        return text;
    }
    if (method == "number")
        return parseFiniteNumber(requireString(params, "text"), params.value("min", -1e9), params.value("max", 1e9),
                                 params.value("integral", false));
    if (method == "spec") {
        const BridgeSpecification s = parseSpecification(Vor_ToQString(utf8ToAnsi(requireString(params, "text"))));
        if (s.ok && (s.grade < 0 || !(s.diameter >= 0)))
            std::abort();
        return {s.ok, s.grade, s.diameter};
    }
    return params;
}

} // namespace

void korvoFuzzBridgeRequest(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::string response = Vor_BridgeHandleLine(line, dispatch, kNow);
    if (response.empty() || response.back() != '\n' || response.find('\n') != response.size() - 1)
        std::abort();
    if (!nlohmann::json::accept(response))
        std::abort();
}

QByteArray korvoBridgeSeed(int n)
{
    static const char* const methods[] = {"text", "number", "spec", "echo"};
    static const char* const texts[] = {u8"钢筋", "12.5", "HRB400/20", "C4E25"};
    const nlohmann::json request = {{"id", std::to_string(n)},
                                    {"method", methods[n % 4]},
                                    {"params", {{"text", texts[n % 4]}, {"min", 0}, {"max", 100}}},
                                    {"deadline_ms", kNow + 1000}};
    return QByteArray::fromStdString(request.dump());
}
