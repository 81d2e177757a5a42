#include "response.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace odl {

namespace {

const char* residual_class(std::int64_t residual, std::int64_t threshold)
{
    if (residual <= 0)
        return "FULLY_USED";
    if (residual >= threshold)
        return "REUSABLE";
    return "SCRAP";
}

// A JSON text written straight into one string, in the form the JSON library gives its own values
// (keys sorted, no spaces), without building the values first: a plan of thousands of patterns is
// written in a fraction of the time.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    Writer& raw(const char* text)
    {
        out_ += text;
        return *this;
    }

    // "key": as the next member of an object; the first member of an object comes without a comma.
    Writer& key(const char* name)
    {
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return *this;
    }

    Writer& number(std::int64_t v)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
        return *this;
    }

    // A string as the JSON library escapes it: texts without quotes, backslashes or control
    // characters are copied, the others handed to the library.
    Writer& string(const std::string& text)
    {
        const bool plain = std::none_of(text.begin(), text.end(), [](char ch) {
            const auto u = static_cast<unsigned char>(ch);
            return u < 0x20 || ch == '"' || ch == '\\' || u >= 0x80;
        });
        if (plain) {
            out_ += '"';
            out_ += text;
            out_ += '"';
        } else {
            out_ += json(text).dump();
        }
        return *this;
    }

    Writer& real(double v)
    {
        out_ += json(v).dump();
        return *this;
    }

private:
    std::string& out_;
};

void write_level(Writer& w, const char* name, std::int64_t value)
{
    w.raw("{\"bestBound\":null,\"boundSource\":\"NONE\",\"isProvenOptimal\":false,\"name\":\"")
        .raw(name)
        .raw("\",\"relativeGap\":null,\"value\":")
        .number(value)
        .raw("}");
}

} // namespace

std::string write_plan_response(const Instance& inst, const std::vector<Pattern>& patterns)
{
    const Settings& s = inst.settings;
    // Raises the library's type error for a requirement that is not a string, before any text.
    const std::string quality = inst.qualityRequirement ? inst.qualityRequirement->get<std::string>()
                                                        : std::string("BEST_WITHIN_LIMIT");
    std::int64_t reusableCount = 0, reusableLength = 0, scrapCount = 0, scrapLength = 0;
    std::int64_t inputLength = 0, processLoss = 0, bars = 0;
    std::map<std::string, std::int64_t> countByType; // in the byte order of the type ids

    std::size_t pieceTotal = 0;
    for (const Pattern& p : patterns) {
        const StockType& stock = inst.stockTypes[static_cast<std::size_t>(p.stockIndex)];
        const std::int64_t r = p.repeatCount;
        const char* cls = residual_class(p.residualLengthMm, s.reusableThresholdMm);
        if (cls[0] == 'R') {
            reusableCount += r;
            reusableLength += r * p.residualLengthMm;
        } else if (cls[0] == 'S') {
            scrapCount += r;
            scrapLength += r * p.residualLengthMm;
        }
        inputLength += r * stock.lengthMm;
        // Trims, kerfs and, when the last piece ends within one kerf of the end, the stub that the
        // last cut takes: everything of the bar that is neither a piece nor the residual.
        processLoss += r * (stock.lengthMm - p.usedLengthMm - p.residualLengthMm);
        countByType[stock.typeId] += r;
        bars += r;
        pieceTotal += p.pieces.size();
    }

    const std::int64_t irrecoverable = scrapLength + processLoss;
    const double wasteRate =
        inputLength > 0 ? static_cast<double>(irrecoverable) / static_cast<double>(inputLength) : 0.0;

    std::string out;
    out.reserve(1024 + patterns.size() * 200 + pieceTotal * 64);
    Writer w(out);
    w.raw("{").key("algorithm").raw("{");
    if (s.algorithmEngine != "HEURISTIC")
        w.key("fallbackReason").raw("\"requested engine is not packaged in the phase-one build\",");
    w.key("requestedEngine").string(s.algorithmEngine).raw(",").key("usedEngine").raw("\"HEURISTIC\"},");
    w.key("isProvenOptimal").raw("false,").key("meetsQualityRequirement");
    w.raw(quality != "PROVEN_OPTIMAL" ? "true," : "false,");
    w.key("objective").raw("{").key("levelValues").raw("[");
    write_level(w, "NEW_BAR_COUNT", bars);
    w.raw(",");
    write_level(w, "IRRECOVERABLE_LOSS_MM", irrecoverable);
    w.raw("],").key("profile").string(s.objectiveProfile).raw("},");
    w.key("patterns").raw("[");
    for (std::size_t n = 0; n < patterns.size(); ++n) {
        const Pattern& p = patterns[n];
        const StockType& stock = inst.stockTypes[static_cast<std::size_t>(p.stockIndex)];
        w.raw(n ? ",{" : "{").key("cutCountPerBar").number(p.cutCount).raw(",").key("patternId").raw("\"P");
        w.number(static_cast<std::int64_t>(n + 1)).raw("\",").key("pieces").raw("[");
        for (std::size_t i = 0; i < p.pieces.size(); ++i) {
            const PieceCount& pc = p.pieces[i];
            const Demand& d = inst.demands[pc.demand];
            w.raw(i ? ",{" : "{").key("itemId").string(d.itemId).raw(",").key("lengthMm").number(d.lengthMm);
            w.raw(",").key("quantityPerBar").number(pc.count).raw("}");
        }
        w.raw("],").key("repeatCount").number(p.repeatCount).raw(",").key("residualClass").raw("\"");
        w.raw(residual_class(p.residualLengthMm, s.reusableThresholdMm)).raw("\",");
        w.key("residualLengthMm").number(p.residualLengthMm).raw(",").key("sourceId").string(stock.typeId);
        w.raw(",").key("sourceKind").raw("\"NEW_STOCK\"}");
    }
    w.raw("],").key("requestId").string(inst.requestId).raw(",");
    w.key("schemaVersion").raw("\"1.0\",").key("status").raw("\"FEASIBLE\",");
    w.key("summary").raw("{").key("demandLengthMm").number(inst.demandLengthMm);
    w.raw(",").key("demandPieceCount").number(inst.demandPieceCount);
    w.raw(",").key("generatedReusableCount").number(reusableCount);
    w.raw(",").key("generatedReusableLengthMm").number(reusableLength);
    w.raw(",").key("irrecoverableLossLengthMm").number(irrecoverable);
    w.raw(",").key("issuedInputLengthMm").number(inputLength);
    w.raw(",").key("newStockCountByType").raw("{");
    bool first = true;
    for (const auto& [typeId, count] : countByType) {
        w.raw(first ? "" : ",").string(typeId).raw(":").number(count);
        first = false;
    }
    w.raw("},").key("newStockInputLengthMm").number(inputLength);
    w.raw(",").key("processLossLengthMm").number(processLoss);
    w.raw(",").key("scrapResidualCount").number(scrapCount);
    w.raw(",").key("scrapResidualLengthMm").number(scrapLength);
    w.raw(",").key("unusedRemnantCount").raw("0,").key("unusedRemnantLengthMm").raw("0,");
    w.key("usedRemnantCount").raw("0,").key("usedRemnantInputLengthMm").raw("0,");
    w.key("wasteRate").real(wasteRate).raw("},").key("unusedRemnants").raw("[]}");
    return out;
}

json make_cancelled_response(const std::string& requestId)
{
    return json{{"isProvenOptimal", false},
                {"meetsQualityRequirement", false},
                {"requestId", requestId},
                {"schemaVersion", "1.0"},
                {"status", "CANCELLED"}};
}

json make_error_response(const std::string& requestId, const std::string& code, const std::string& message)
{
    json error = {{"code", code}, {"message", message}, {"retryable", false}};
    return json{{"errors", json::array({std::move(error)})},
                {"isProvenOptimal", false},
                {"meetsQualityRequirement", false},
                {"requestId", requestId},
                {"schemaVersion", "1.0"},
                {"status", "INVALID_INPUT"}};
}

} // namespace odl
