/*
 * Builds the JSON answers of a solve: a plan, a cancellation or an error. For a plan, one pass
 * over the patterns adds up bar counts, residuals and losses while it writes the pattern list, and
 * the summary and objective are then derived from those totals. Lengths and counts in a pattern
 * are per bar, so each is multiplied by the repeat count before it enters a total. Patterns refer
 * to the instance by position, so its demands and stock types must keep the order they had during
 * solving.
 */
#include "response.h"

namespace odl {

namespace {

// The zero test comes first, so an exact fit is FULLY_USED even with a threshold of 0. With a
// threshold of 500, a residual of 500 is REUSABLE and 499 is SCRAP.
const char* residual_class(std::int64_t residual, std::int64_t threshold)
{
    if (residual <= 0)
        return "FULLY_USED";
    if (residual >= threshold)
        return "REUSABLE";
    return "SCRAP";
}

json level(const char* name, std::int64_t value)
{
    // The heuristic proves no lower bound, so the bound and the gap are null rather than 0, which
    // would read as a proven result.
    return json{{"bestBound", nullptr}, {"boundSource", "NONE"}, {"isProvenOptimal", false},
                {"name", name},         {"relativeGap", nullptr}, {"value", value}};
}

} // namespace

std::int64_t total_new_bars(const json& newStockCountByType)
{
    std::int64_t total = 0;
    for (const auto& item : newStockCountByType.items())
        total += item.value().get<std::int64_t>();
    return total;
}

json make_plan_response(const Instance& inst, const std::vector<Pattern>& patterns)
{
    const Settings& s = inst.settings;
    std::int64_t reusableCount = 0, reusableLength = 0, scrapCount = 0, scrapLength = 0;
    std::int64_t inputLength = 0, processLoss = 0;
    json countByType = json::object();
    json patternList = json::array();

    for (std::size_t n = 0; n < patterns.size(); ++n) {
        const Pattern& p = patterns[n];
        // stockIndex must be a valid position here; the default of -1 would index far outside the
        // vector.
        const StockType& stock = inst.stockTypes[static_cast<std::size_t>(p.stockIndex)];
        const std::int64_t r = p.repeatCount;
        const char* cls = residual_class(p.residualLengthMm, s.reusableThresholdMm);
        // The first letters F, R and S tell the classes apart, so a renamed or added class must
        // keep them distinct. A fully used bar adds to neither total.
        if (cls[0] == 'R') {
            reusableCount += r;
            reusableLength += r * p.residualLengthMm;
        } else if (cls[0] == 'S') {
            scrapCount += r;
            scrapLength += r * p.residualLengthMm;
        }
        // Three 6000 mm bars with 5900 mm of pieces and a 60 mm residual each add 18000 to the
        // input and 3 * (6000 - 5900 - 60) = 120 to the process loss.
        inputLength += r * stock.lengthMm;
        // Trims, kerfs and, when the last piece ends within one kerf of the end, the stub that the
        // last cut takes: everything of the bar that is neither a piece nor the residual.
        processLoss += r * (stock.lengthMm - p.usedLengthMm - p.residualLengthMm);
        // Indexing creates a null entry for a type seen for the first time, which counts as 0.
        // Patterns sharing a type add up: repeats of 3 and 2 give 5. A type that no pattern uses
        // does not appear.
        json& typeCount = countByType[stock.typeId];
        typeCount = (typeCount.is_null() ? 0 : typeCount.get<std::int64_t>()) + r;

        json pieces = json::array();
        // pieceCounts runs parallel to the sorted demands and needs an entry for each of them;
        // items absent from this layout are left out.
        for (std::size_t i = 0; i < inst.demands.size(); ++i)
            if (p.pieceCounts[i] > 0)
                pieces.push_back(json{{"itemId", inst.demands[i].itemId},
                                      {"lengthMm", inst.demands[i].lengthMm},
                                      {"quantityPerBar", p.pieceCounts[i]}});
        patternList.push_back(json{{"cutCountPerBar", p.cutCount},
                                   {"patternId", "P" + std::to_string(n + 1)},
                                   {"pieces", std::move(pieces)},
                                   {"repeatCount", r},
                                   {"residualClass", cls},
                                   {"residualLengthMm", p.residualLengthMm},
                                   {"sourceId", stock.typeId},
                                   {"sourceKind", "NEW_STOCK"}});
    }

    // Reusable residuals are not counted as lost. If the 60 mm ends above are scrap, the loss is
    // 180 + 120 = 300 of 18000 mm, a waste rate of about 0.0167.
    const std::int64_t irrecoverable = scrapLength + processLoss;
    const double wasteRate =
        inputLength > 0 ? static_cast<double>(irrecoverable) / static_cast<double>(inputLength) : 0.0;

    // A present value that is not a string makes get throw, so no plan is returned in that case.
    const std::string quality = inst.qualityRequirement ? inst.qualityRequirement->get<std::string>()
                                                        : std::string("BEST_WITHIN_LIMIT");

    json algorithm = {{"requestedEngine", s.algorithmEngine}, {"usedEngine", "HEURISTIC"}};
    // fallbackReason exists only when another engine was asked for, so readers must treat it as
    // optional.
    if (s.algorithmEngine != "HEURISTIC")
        algorithm["fallbackReason"] = "requested engine is not packaged in the phase-one build";

    // Requests with remnants are refused on reading, so the remnant figures are fixed at 0 and the
    // issued input equals the new stock input.
    json summary = {{"demandLengthMm", inst.demandLengthMm},
                    {"demandPieceCount", inst.demandPieceCount},
                    {"generatedReusableCount", reusableCount},
                    {"generatedReusableLengthMm", reusableLength},
                    {"irrecoverableLossLengthMm", irrecoverable},
                    {"issuedInputLengthMm", inputLength},
                    {"newStockCountByType", countByType},
                    {"newStockInputLengthMm", inputLength},
                    {"processLossLengthMm", processLoss},
                    {"scrapResidualCount", scrapCount},
                    {"scrapResidualLengthMm", scrapLength},
                    {"unusedRemnantCount", 0},
                    {"unusedRemnantLengthMm", 0},
                    {"usedRemnantCount", 0},
                    {"usedRemnantInputLengthMm", 0},
                    {"wasteRate", wasteRate}};

    // countByType was copied into the summary, not moved, so it can still be totalled here.
    json objective = {{"levelValues", json::array({level("NEW_BAR_COUNT", total_new_bars(countByType)),
                                                   level("IRRECOVERABLE_LOSS_MM", irrecoverable)})},
                      {"profile", s.objectiveProfile}};

    // No plan is ever marked as proven, so PROVEN_OPTIMAL is the one requirement it fails; other
    // strings, known or not, count as met.
    return json{{"algorithm", std::move(algorithm)},
                {"isProvenOptimal", false},
                {"meetsQualityRequirement", quality != "PROVEN_OPTIMAL"},
                {"objective", std::move(objective)},
                {"patterns", std::move(patternList)},
                {"requestId", inst.requestId},
                {"schemaVersion", "1.0"},
                {"status", "FEASIBLE"},
                {"summary", std::move(summary)},
                {"unusedRemnants", json::array()}};
}

json make_cancelled_response(const std::string& requestId)
{
    // Carries no patterns or summary, so a reader must look at status before it reaches for them.
    return json{{"isProvenOptimal", false},
                {"meetsQualityRequirement", false},
                {"requestId", requestId},
                {"schemaVersion", "1.0"},
                {"status", "CANCELLED"}};
}

json make_error_response(const std::string& requestId, const std::string& code, const std::string& message)
{
    // The status below is the same for every error, so code is what tells one kind of failure from
    // another.
    json error = {{"code", code}, {"message", message}, {"retryable", false}};
    return json{{"errors", json::array({std::move(error)})},
                {"isProvenOptimal", false},
                {"meetsQualityRequirement", false},
                {"requestId", requestId},
                {"schemaVersion", "1.0"},
                {"status", "INVALID_INPUT"}};
}

} // namespace odl
