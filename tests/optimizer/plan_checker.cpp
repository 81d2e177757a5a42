/*
 * Recomputes a cutting plan from the request and lists each disagreement as text. The request is
 * first turned into lookup maps of demands and stock; each pattern is then checked on its own
 * while its figures, multiplied by its repeat count, are added to running totals. Only after the
 * last pattern are the totals compared with the demand, the stock limits, the summary and the
 * objective. Checking goes on after a fault, so one bad pattern can also cause faults in the
 * totals.
 */
#include "plan_checker.h"

#include <map>
#include <set>

namespace odl_test {

using nlohmann::json;

namespace {

// Gives the fallback when the object is not an object or lacks the key. A float is cut to its
// whole part, so a kerf written as 5.0 reads as 5.
long long num(const json& object, const char* key, long long fallback = 0)
{
    if (!object.is_object() || !object.contains(key))
        return fallback;
    const json& v = object[key];
    return v.is_number_float() ? static_cast<long long>(v.get<double>()) : v.get<long long>();
}

} // namespace

std::vector<std::string> checkPlan(const json& request, const json& response)
{
    std::vector<std::string> faults;
    auto fault = [&](const std::string& s) { faults.push_back(s); };
    // Replies with another status need not have patterns or a summary; a cancelled one has
    // neither. Nothing further is read from them.
    if (response.value("status", "") != "FEASIBLE") {
        fault("status is not FEASIBLE");
        return faults;
    }
    const json settings = request.value("settings", json::object());
    const long long kerf = num(settings, "kerfMm"), head = num(settings, "headTrimMm"), tail = num(settings, "tailTrimMm");
    const long long threshold = num(settings, "reusableThresholdMm");

    std::map<std::string, std::pair<long long, long long>> demands; // id -> length, quantity
    long long demandLength = 0, demandPieces = 0;
    for (const json& d : request["demands"]) {
        demands[d["itemId"]] = {d["lengthMm"], d["quantity"]};
        demandLength += d["lengthMm"].get<long long>() * d["quantity"].get<long long>();
        demandPieces += d["quantity"].get<long long>();
    }
    // The value -1 keeps "no limit" apart from a limit of 0, which allows no bar at all.
    std::map<std::string, std::pair<long long, long long>> stock; // id -> length, limit (-1 unlimited)
    for (const json& t : request["newStockTypes"])
        stock[t["typeId"]] = {t["lengthMm"], t.contains("maxQuantity") ? t["maxQuantity"].get<long long>() : -1};

    std::map<std::string, long long> cut, barsByType;
    long long input = 0, loss = 0, scrap = 0, scrapCount = 0, reusable = 0, reusableCount = 0;
    long long index = 0;
    for (const json& p : response["patterns"]) {
        ++index;
        const std::string where = "pattern " + std::to_string(index) + ": ";
        // Ids must run P1, P2, P3 in the order of the list.
        if (p["patternId"] != "P" + std::to_string(index))
            fault(where + "patternId");
        if (p["sourceKind"] != "NEW_STOCK")
            fault(where + "sourceKind");
        const auto st = stock.find(p["sourceId"]);
        if (st == stock.end()) {
            fault(where + "unknown sourceId");
            // Without a stock length nothing else can be checked, so the pattern is also left out
            // of the totals.
            continue;
        }
        const long long r = p["repeatCount"], stockLen = st->second.first;
        if (r < 1)
            fault(where + "repeatCount below 1");
        long long n = 0, used = 0;
        // Items already met in this pattern; a second entry for the same item is a fault.
        std::set<std::string> seen;
        for (const json& piece : p["pieces"]) {
            const auto d = demands.find(piece["itemId"]);
            const long long q = piece["quantityPerBar"];
            // The order of the tests matters: d may be dereferenced only once it is known not to
            // be the end iterator.
            if (d == demands.end() || !seen.insert(d->first).second || q < 1 || piece["lengthMm"] != d->second.first) {
                fault(where + "bad piece " + piece.dump());
                continue;
            }
            n += q;
            used += q * d->second.first;
            // Pieces per bar times repeats, summed over all patterns that cut the item.
            cut[d->first] += q * r;
        }
        if (n == 0)
            fault(where + "no pieces");
        // Space left after the last piece once trims and the cuts between pieces are taken.
        const long long slack = stockLen - head - tail - used - kerf * (n - 1);
        const long long residual = p["residualLengthMm"], cuts = p["cutCountPerBar"];
        // With slack left, one more cut frees the last piece. Take 1000 mm stock, one piece of 997
        // and kerf 5: slack is 3, so there is 1 cut and the residual is max(0, 3 - 5) = 0. With no
        // slack the bar's end serves as the last edge and n - 1 cuts are enough.
        if (slack < 0)
            fault(where + "bar overfilled by " + std::to_string(-slack) + " mm");
        else if (slack == 0 && (cuts != n - 1 || residual != 0))
            fault(where + "exact fit needs n-1 cuts and no residual");
        else if (slack > 0 && (cuts != n || residual != std::max(0LL, slack - kerf)))
            fault(where + "residual or cut count wrong: " + p.dump());
        const long long barLoss = stockLen - used - residual;
        // Holds only if the last cut fits whole. In the example above the bar loses 3 mm, not the
        // 5 mm of a full kerf, so the formula is skipped. With 9000 mm stock, two pieces of 2000
        // and kerf 5, slack is 4995, residual 4990, and the loss 10 is two cuts of 5.
        if (slack >= kerf && barLoss != kerf * cuts + head + tail)
            fault(where + "process loss differs from kerf x cuts + trims");
        // Zero is tested first, so a threshold of 0 does not make an empty residual reusable. A
        // residual equal to the threshold is reusable.
        const char* cls = residual <= 0 ? "FULLY_USED" : residual >= threshold ? "REUSABLE" : "SCRAP";
        if (p["residualClass"] != cls)
            fault(where + "residual class");
        input += r * stockLen;
        loss += r * barLoss;
        if (residual > 0 && residual >= threshold) {
            reusable += r * residual;
            reusableCount += r;
        } else if (residual > 0) {
            scrap += r * residual;
            scrapCount += r;
        }
        barsByType[st->first] += r;
    }
    // An item that was never cut gets a count of 0 from the map here and is reported too; cutting
    // too many is as much a fault as too few.
    for (const auto& [id, d] : demands)
        if (cut[id] != d.second)
            fault("item " + id + " cut " + std::to_string(cut[id]) + " times, demanded " + std::to_string(d.second));
    long long bars = 0;
    for (const auto& [id, count] : barsByType) {
        bars += count;
        if (stock[id].second >= 0 && count > stock[id].second)
            fault("stock " + id + " used beyond its limit");
    }

    const json& s = response["summary"];
    // The remnant figures must be 0 because only new stock is accepted as a source, and for the
    // same reason issued input equals new stock input.
    const std::pair<const char*, long long> expected[] = {
        {"demandLengthMm", demandLength},       {"demandPieceCount", demandPieces},
        {"generatedReusableCount", reusableCount}, {"generatedReusableLengthMm", reusable},
        {"irrecoverableLossLengthMm", scrap + loss}, {"issuedInputLengthMm", input},
        {"newStockInputLengthMm", input},       {"processLossLengthMm", loss},
        {"scrapResidualCount", scrapCount},     {"scrapResidualLengthMm", scrap},
        {"unusedRemnantCount", 0},              {"unusedRemnantLengthMm", 0},
        {"usedRemnantCount", 0},                {"usedRemnantInputLengthMm", 0}};
    // The type counts as well: a value written as 5.0 is not an integer and fails.
    for (const auto& [key, value] : expected)
        if (!s.contains(key) || !s[key].is_number_integer() || s[key].get<long long>() != value)
            fault(std::string("summary ") + key + " is " + (s.contains(key) ? s[key].dump() : "missing") +
                  ", expected " + std::to_string(value));
    // Uses the reported figures alone, so it tests whether the summary agrees with itself.
    if (s.value("newStockInputLengthMm", 0LL) !=
        s.value("demandLengthMm", 0LL) + s.value("processLossLengthMm", 0LL) + s.value("scrapResidualLengthMm", 0LL) +
            s.value("generatedReusableLengthMm", 0LL))
        fault("accounting identity broken");
    // Holds only types that were used, so a type listed with 0 bars is a fault.
    if (s["newStockCountByType"] != json(barsByType))
        fault("newStockCountByType");
    // Compared without tolerance: the reported rate must be exactly the double this division
    // gives.
    const double rate = input > 0 ? static_cast<double>(scrap + loss) / static_cast<double>(input) : 0.0;
    if (!s["wasteRate"].is_number_float() || s["wasteRate"].get<double>() != rate)
        fault("wasteRate");
    // The order is fixed: bar count first, then scrap and process loss together.
    const json& levels = response["objective"]["levelValues"];
    if (levels.size() != 2 || levels[0]["name"] != "NEW_BAR_COUNT" || levels[0]["value"] != bars ||
        levels[1]["name"] != "IRRECOVERABLE_LOSS_MM" || levels[1]["value"] != scrap + loss)
        fault("objective levels");
    return faults;
}

} // namespace odl_test
