/*
 * Turns the text of a solve request into a checked Instance, or throws at the first rule that is
 * broken. read_request works from the outside in: syntax, request id, version, presence of the
 * arrays, settings, demands, stock types, and last whether each demand fits some bar. That order
 * decides which message a request with several mistakes gets, so moving a check changes the
 * answers. The small readers above it fetch single fields: settings fall back to defaults, while
 * fields of demands and stock types must exist with the right type, except maxQuantity, which may
 * be absent.
 */
#include "request.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace odl {

namespace {

// Together these limits keep later sums small: at most 100000000 pieces of at most 1000000 mm give
// 10^14 mm, far below the 64-bit maximum of about 9.2 * 10^18.
constexpr std::int64_t kMaxLengthMm = 1000000;
constexpr std::size_t kMaxDemandKinds = 10000;
constexpr std::int64_t kMaxPieceTotal = 100000000;
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// A settings length: any JSON number, a fraction cut toward zero, a number outside the signed
// 64-bit range taken as the most negative value (so that the sign test refuses it). Other types
// are refused by the JSON library's own type error.
std::int64_t setting_length(const json& settings, const char* key)
{
    if (!settings.is_object())
        return settings.value(key, std::int64_t{0}); // raises the library's type error
    const auto it = settings.find(key);
    if (it == settings.end())
        return 0;
    if (it->is_number_float()) {
        // 3.9 becomes 3, and -0.5 becomes 0 and so passes the sign test. An integer literal too
        // large even for 64 unsigned bits is also held as a floating-point number and ends up
        // here.
        const double d = it->get<double>();
        // -2^63 <= d < 2^63, written so that NaN falls outside as well
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
        return kInt64Min;
    }
    // A value above 2^63 - 1 wraps to a negative one, which the sign test in read_request then
    // refuses.
    if (it->is_number_unsigned())
        return static_cast<std::int64_t>(it->get<std::uint64_t>());
    return it->get<std::int64_t>(); // integers, and the type error for everything else
}

std::string setting_string(const json& settings, const char* key, const char* fallback)
{
    // The fallback applies just to an absent key; a key that is present with another type, null
    // included, raises the library's type error.
    return settings.value(key, std::string(fallback));
}

} // namespace

void require(bool condition, const char* message)
{
    if (!condition)
        throw std::invalid_argument(message);
}

std::int64_t checked_add(std::int64_t total, std::int64_t addend, const char* label)
{
    // Only a positive addend can pass the upper limit, and subtracting it from the maximum cannot
    // itself overflow. Both callers add positive amounts, so the lower limit needs no test.
    if (addend > 0 && total > kInt64Max - addend)
        throw std::invalid_argument(std::string("integer overflow: ") + label);
    return total + addend;
}

// An empty string is accepted here; callers that need text, as for itemId and typeId, test for it
// themselves.
std::string required_string(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw std::invalid_argument(std::string("missing field: ") + key);
    if (!it->is_string())
        throw std::invalid_argument(std::string("field must be string: ") + key);
    return it->get<std::string>();
}

std::int64_t required_integer(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw std::invalid_argument(std::string("missing field: ") + key);
    // The library stores non-negative literals as unsigned, so ordinary values take this branch.
    // 18446744073709551615 becomes -1 and fails the caller's lower limit.
    if (it->is_number_unsigned())
        return static_cast<std::int64_t>(it->get<std::uint64_t>()); // wraps, then fails its range test
    // Stricter than setting_length: 5.0 is a floating-point number to the library and is refused
    // here, though a settings length may be written that way.
    if (!it->is_number_integer())
        throw std::invalid_argument(std::string("field must be integer: ") + key);
    return it->get<std::int64_t>();
}

void sort_demands(std::vector<Demand>& demands)
{
    // Item ids are unique by now, so no two demands compare equal and the result does not depend
    // on the request's order: A 1200, B 3000, C 1200 becomes B, A, C.
    std::sort(demands.begin(), demands.end(), [](const Demand& a, const Demand& b) {
        if (a.lengthMm != b.lengthMm)
            return a.lengthMm > b.lengthMm;
        return a.itemId < b.itemId; // byte order; a prefix comes first
    });
}

Instance read_request(const std::string& text, std::string& requestIdOut)
{
    const json root = json::parse(text);
    // The JSON reader stops at a NUL byte as if the text ended there; the whole text counts, so a
    // NUL after the value is refused like any other byte that is not white space.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        throw json::parse_error::create(101, nul + 1, "syntax error while parsing value - unexpected NUL byte; expected end of input",
                                        nullptr);
    require(root.is_object(), "request must be a JSON object");

    Instance inst;
    inst.requestId = required_string(root, "requestId");
    // Handed out before the remaining rules run, since an exception would otherwise lose the id.
    requestIdOut = inst.requestId;

    require(required_string(root, "schemaVersion") == "1.0", "unsupported schemaVersion");

    const auto demandsIt = root.find("demands");
    require(demandsIt != root.end() && demandsIt->is_array() && !demandsIt->empty(),
            "demands must be a non-empty array");
    require(demandsIt->size() <= kMaxDemandKinds, "too many demand kinds");

    const auto stockIt = root.find("newStockTypes");
    require(stockIt != root.end() && stockIt->is_array() && !stockIt->empty(),
            "newStockTypes must be a non-empty array");

    static const json emptySettings = json::object();
    const auto settingsIt = root.find("settings");
    // Defaults replace only a missing settings member. One that is present but not an object, even
    // null, fails in the first setting_length call.
    const json& settings = settingsIt != root.end() ? *settingsIt : emptySettings;

    Settings& s = inst.settings;
    s.reusableThresholdMm = setting_length(settings, "reusableThresholdMm");
    s.kerfMm = setting_length(settings, "kerfMm");
    s.headTrimMm = setting_length(settings, "headTrimMm");
    s.tailTrimMm = setting_length(settings, "tailTrimMm");
    const std::int64_t lengths[] = {s.reusableThresholdMm, s.kerfMm, s.headTrimMm, s.tailTrimMm};
    // Two passes, so a negative length is reported before one that is too large, whichever field
    // comes first.
    for (std::int64_t v : lengths)
        require(v >= 0, "settings lengths must be non-negative integers");
    for (std::int64_t v : lengths)
        require(v <= kMaxLengthMm, "settings lengths exceed phase-one limits");

    const auto remnantsIt = root.find("remnants");
    if (remnantsIt != root.end()) {
        require(remnantsIt->is_array(), "remnants must be an array");
        require(remnantsIt->empty(), "phase-one engine does not yet optimize initial remnants");
    }

    s.objectiveProfile = setting_string(settings, "objectiveProfile", "MIN_NEW_BARS");
    require(s.objectiveProfile == "MIN_NEW_BARS", "phase-one engine supports only MIN_NEW_BARS");
    s.algorithmEngine = setting_string(settings, "algorithmEngine", "HEURISTIC");
    s.fallbackPolicy = setting_string(settings, "fallbackPolicy", "SAFE_FALLBACK");
    // Any other engine name passes as long as the fallback policy is SAFE_FALLBACK; the response
    // then names the heuristic as the engine used.
    require(s.algorithmEngine == "HEURISTIC" || s.fallbackPolicy == "SAFE_FALLBACK",
            "requested engine is not available in the phase-one build");

    std::unordered_set<std::string> itemIds;
    inst.demands.reserve(demandsIt->size());
    for (const json& entry : *demandsIt) {
        require(entry.is_object(), "each demand must be an object");
        Demand d;
        d.itemId = required_string(entry, "itemId");
        // insert reports false for an id already in the set, so one expression covers both the
        // empty and the repeated id.
        require(!d.itemId.empty() && itemIds.insert(d.itemId).second,
                "demand itemId must be non-empty and unique");
        d.lengthMm = required_integer(entry, "lengthMm");
        d.quantity = required_integer(entry, "quantity");
        require(d.lengthMm >= 1 && d.lengthMm <= kMaxLengthMm, "demand lengthMm is outside phase-one limits");
        require(d.quantity >= 1, "demand quantity must be positive");
        // The quantity has no upper limit of its own yet, so the sum is checked for overflow
        // before it is compared with the cap.
        inst.demandPieceCount = checked_add(inst.demandPieceCount, d.quantity, "demand quantity");
        require(inst.demandPieceCount <= kMaxPieceTotal, "total demand quantity is too large");
        // Dividing the maximum avoids forming the product that is being tested.
        require(kInt64Max / d.quantity >= d.lengthMm, "demand length total overflow");
        inst.demandLengthMm = checked_add(inst.demandLengthMm, d.lengthMm * d.quantity, "demand length");
        d.remainingQuantity = d.quantity;
        inst.demands.push_back(std::move(d));
    }
    sort_demands(inst.demands);

    std::unordered_set<std::string> typeIds;
    inst.stockTypes.reserve(stockIt->size());
    for (const json& entry : *stockIt) {
        require(entry.is_object(), "each new stock type must be an object");
        StockType t;
        t.typeId = required_string(entry, "typeId");
        require(!t.typeId.empty() && typeIds.insert(t.typeId).second, "stock typeId must be non-empty and unique");
        t.lengthMm = required_integer(entry, "lengthMm");
        require(t.lengthMm >= 1 && t.lengthMm <= kMaxLengthMm, "stock lengthMm is outside phase-one limits");
        // Without maxQuantity the type gets 100000000 bars, as many as the largest permitted
        // number of pieces, so one bar per piece would still be covered. An explicit 0 is valid
        // and keeps the type in the list, but no demand can fit it.
        if (entry.find("maxQuantity") == entry.end()) {
            t.isUnlimited = true;
            t.availableCount = kUnlimitedStockCount;
        } else {
            t.availableCount = required_integer(entry, "maxQuantity");
            require(t.availableCount >= 0, "stock maxQuantity must be non-negative");
        }
        inst.stockTypes.push_back(std::move(t));
    }

    for (const Demand& d : inst.demands) {
        const bool fits = std::any_of(inst.stockTypes.begin(), inst.stockTypes.end(), [&](const StockType& t) {
            // Only the trims are taken off, since a piece alone on a bar may end right at the tail
            // trim. With 6000 mm stock and trims of 10 and 10, a 5980 mm piece fits and 5981 does
            // not.
            return t.availableCount > 0 && t.lengthMm - s.headTrimMm - s.tailTrimMm >= d.lengthMm;
        });
        if (!fits)
            throw InfeasibleError("at least one demand item cannot fit any available stock");
    }

    if (settings.is_object()) {
        const auto q = settings.find("qualityRequirement");
        // Stored without a type check; a value that is not a string raises its error only when
        // make_plan_response reads it.
        if (q != settings.end())
            inst.qualityRequirement = *q;
    }
    return inst;
}

} // namespace odl
