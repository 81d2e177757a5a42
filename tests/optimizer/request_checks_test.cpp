// Every check of a solve request, in the order the checks run, with its message and status.
#include "odl_client.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// A valid request of one demand and one stock type, edited by each case.
json base()
{
    // The numbers sit on an edge: three 3000 mm pieces fill the 9000 mm bar exactly, so even a
    // small kerf or trim changes the plan.
    return json::parse(R"({"schemaVersion":"1.0","requestId":"q",)"
                       R"("demands":[{"itemId":"A","lengthMm":3000,"quantity":3}],)"
                       R"("newStockTypes":[{"typeId":"S9","lengthMm":9000}]})");
}

// Works on a fresh copy of the base, so no case can affect another. The value replaces the old one
// whole and is not merged into it. A json object holds a key once, so a text with a repeated key
// has to be written by hand.
json with(const char* key, const json& value)
{
    json r = base();
    r[key] = value;
    return r;
}

json settings(const json& s)
{
    return with("settings", s);
}

json demands(const json& d)
{
    return with("demands", d);
}

// Drops S9 but keeps the demand for 3000 mm pieces, so a stock list that passes the entry checks
// is then tested for fit against that length.
json stock(const json& s)
{
    return with("newStockTypes", s);
}

// Each entry is wrong by itself, so the message tells which check ran first: 10001 entries must be
// reported as too many, while 10000 get past the count and fail on the entry type.
json manyMalformedDemands(std::size_t n)
{
    return demands(json(std::vector<json>(n, json("not an object"))));
}

struct Case {
    const char* name;
    // A std::string and not a pointer, because one text carries a NUL byte with more characters
    // after it, which a C string would cut off.
    std::string text;
    const char* status;
    const char* code;
    std::string message;      // exact, or a prefix when prefixOnly
    // Empty for failures up to and including the requestId check, because the reply can only echo
    // an id that has been read; later failures expect q.
    const char* requestId;
    // In this table 1 stands for a refused request and 0 for a well-formed one without a feasible
    // plan, so 0 does not mean that a plan exists.
    int rc;
    // Set for syntax errors, where the text after the exception id depends on the input. Library
    // messages about wrong types are compared in full, so a library release that words them
    // differently fails those rows.
    bool prefixOnly = false;
};

// Several rows break two rules at once to pin the order. A kerf of -1 together with demands [1]
// must report the settings. A demand with length 0 and no quantity reports the missing field,
// since both fields are read before either range is tested. Length 1000001 with quantity 0 reports
// the length. Moving a check in the solver changes the message of such a row.
std::vector<Case> cases()
{
    const char* II = "INVALID_INPUT";
    const char* IJ = "INVALID_JSON";
    // The with helper can only set a key, so each missing field needs its own copy of the base
    // with that key erased.
    json noRequestId = base();
    noRequestId.erase("requestId");
    json noSchema = base();
    noSchema.erase("schemaVersion");
    json noDemands = base();
    noDemands.erase("demands");
    json noStock = base();
    noStock.erase("newStockTypes");
    // Equal to the base demand. Placed before the number 5, it shows that entries after a valid
    // one are still checked; given twice, it makes the repeated itemId.
    const json dA = {{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 3}};
    // 1000.0 is a floating-point value to the parser and 100000000000000000000 does not fit 64
    // bits, so neither counts as an integer length. 18446744073709551615 is 2^64 - 1, which
    // becomes -1 as a signed 64-bit number. For totals, 1 + INT64_MAX overflows, while INT64_MAX
    // alone can be added to zero and then fails the limit. With trims of 3000 and 3001, 2999 mm of
    // the 9000 remain, 1 mm short of the piece.
    return {
        // 1. the text
        {"not json", "cutting plan please", II, IJ, "[json.exception.parse_error.101]", "", 1, true},
        {"comment", R"({"a":1} // note)", II, IJ, "[json.exception.parse_error.101]", "", 1, true},
        {"trailing comma", R"({"a":1,})", II, IJ, "[json.exception.parse_error.101]", "", 1, true},
        {"white space only", "  \n ", II, IJ, "[json.exception.parse_error.101]", "", 1, true},
        {"NUL after the value", base().dump() + std::string(1, '\0') + "{}", II, IJ, "[json.exception.parse_error.101]",
         "", 1, true},
        // 2. the root
        {"root not an object", "[1,2]", II, II, "request must be a JSON object", "", 1},
        // 3. requestId
        {"requestId missing", noRequestId.dump(), II, II, "missing field: requestId", "", 1},
        {"requestId not a string", with("requestId", 7).dump(), II, II, "field must be string: requestId", "", 1},
        // 4. schemaVersion
        {"schemaVersion missing", noSchema.dump(), II, II, "missing field: schemaVersion", "q", 1},
        {"schemaVersion 1.00", with("schemaVersion", "1.00").dump(), II, II, "unsupported schemaVersion", "q", 1},
        {"schemaVersion numeric", with("schemaVersion", 1.0).dump(), II, II, "field must be string: schemaVersion", "q",
         1},
        // 5.-7. the arrays
        {"demands missing", noDemands.dump(), II, II, "demands must be a non-empty array", "q", 1},
        {"demands an object", demands(json::object()).dump(), II, II, "demands must be a non-empty array", "q", 1},
        {"demands empty", demands(json::array()).dump(), II, II, "demands must be a non-empty array", "q", 1},
        {"10001 malformed demands", manyMalformedDemands(10001).dump(), II, II, "too many demand kinds", "q", 1},
        {"10000 malformed demands pass the count", manyMalformedDemands(10000).dump(), II, II,
         "each demand must be an object", "q", 1},
        {"stock missing", noStock.dump(), II, II, "newStockTypes must be a non-empty array", "q", 1},
        {"stock empty, demands malformed", [] { json r = manyMalformedDemands(2); r["newStockTypes"] = json::array(); return r.dump(); }(),
         II, II, "newStockTypes must be a non-empty array", "q", 1},
        // 8.-10. settings lengths
        {"settings not an object", settings(json::array()).dump(), II, IJ,
         "[json.exception.type_error.306] cannot use value() with array", "q", 1},
        {"settings null", settings(nullptr).dump(), II, IJ, "[json.exception.type_error.306] cannot use value() with null",
         "q", 1},
        {"kerf a string", settings({{"kerfMm", "2"}}).dump(), II, IJ,
         "[json.exception.type_error.302] type must be number, but is string", "q", 1},
        {"head trim a boolean", settings({{"headTrimMm", true}}).dump(), II, IJ,
         "[json.exception.type_error.302] type must be number, but is boolean", "q", 1},
        {"kerf negative", settings({{"kerfMm", -1}}).dump(), II, II, "settings lengths must be non-negative integers", "q", 1},
        {"threshold beyond 64 bits", R"({"schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":1,"quantity":1}],"newStockTypes":[{"typeId":"S","lengthMm":9}],"settings":{"reusableThresholdMm":1e300}})",
         II, II, "settings lengths must be non-negative integers", "q", 1},
        {"tail trim unsigned wraps", R"({"schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":1,"quantity":1}],"newStockTypes":[{"typeId":"S","lengthMm":9}],"settings":{"tailTrimMm":18446744073709551615}})",
         II, II, "settings lengths must be non-negative integers", "q", 1},
        {"sign tested before limit", settings({{"reusableThresholdMm", 2000000}, {"tailTrimMm", -3}}).dump(), II, II,
         "settings lengths must be non-negative integers", "q", 1},
        {"head trim above limit", settings({{"headTrimMm", 1000001}}).dump(), II, II,
         "settings lengths exceed phase-one limits", "q", 1},
        {"settings before demands", [] { json r = settings({{"kerfMm", -1}}); r["demands"] = json::array({1}); return r.dump(); }(),
         II, II, "settings lengths must be non-negative integers", "q", 1},
        // 11. remnants
        {"remnants an object", with("remnants", json::object()).dump(), II, II, "remnants must be an array", "q", 1},
        {"remnants not empty", with("remnants", json::array({1})).dump(), II, II,
         "phase-one engine does not yet optimize initial remnants", "q", 1},
        // 12.-13. setting strings
        {"profile other", settings({{"objectiveProfile", "MIN_WASTE"}}).dump(), II, II,
         "phase-one engine supports only MIN_NEW_BARS", "q", 1},
        {"profile a number", settings({{"objectiveProfile", 1}}).dump(), II, IJ,
         "[json.exception.type_error.302] type must be string, but is number", "q", 1},
        {"engine without fallback", settings({{"algorithmEngine", "MIP"}, {"fallbackPolicy", "STRICT"}}).dump(), II, II,
         "requested engine is not available in the phase-one build", "q", 1},
        {"policy a number", settings({{"fallbackPolicy", 0}}).dump(), II, IJ,
         "[json.exception.type_error.302] type must be string, but is number", "q", 1},
        // 14. demands, entry by entry
        {"demand not an object", demands({dA, 5}).dump(), II, II, "each demand must be an object", "q", 1},
        {"itemId missing", demands({{{"lengthMm", 1}, {"quantity", 1}}}).dump(), II, II, "missing field: itemId", "q", 1},
        {"itemId a number", demands({{{"itemId", 7}}}).dump(), II, II, "field must be string: itemId", "q", 1},
        {"itemId empty", demands({{{"itemId", ""}}}).dump(), II, II, "demand itemId must be non-empty and unique", "q", 1},
        {"itemId repeated", demands({dA, dA}).dump(), II, II, "demand itemId must be non-empty and unique", "q", 1},
        {"length with a fraction", R"({"schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":1000.0,"quantity":1}],"newStockTypes":[{"typeId":"S","lengthMm":9}]})",
         II, II, "field must be integer: lengthMm", "q", 1},
        {"length beyond 64 bits", R"({"schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":100000000000000000000,"quantity":1}],"newStockTypes":[{"typeId":"S","lengthMm":9}]})",
         II, II, "field must be integer: lengthMm", "q", 1},
        {"length 0 and no quantity", demands({{{"itemId", "A"}, {"lengthMm", 0}}}).dump(), II, II,
         "missing field: quantity", "q", 1},
        {"quantity a string", demands({{{"itemId", "A"}, {"lengthMm", 1}, {"quantity", "1"}}}).dump(), II, II,
         "field must be integer: quantity", "q", 1},
        {"length 0", demands({{{"itemId", "A"}, {"lengthMm", 0}, {"quantity", 1}}}).dump(), II, II,
         "demand lengthMm is outside phase-one limits", "q", 1},
        {"length above limit", demands({{{"itemId", "A"}, {"lengthMm", 1000001}, {"quantity", 0}}}).dump(), II, II,
         "demand lengthMm is outside phase-one limits", "q", 1},
        {"length unsigned wraps", R"({"schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":18446744073709551615,"quantity":1}],"newStockTypes":[{"typeId":"S","lengthMm":9}]})",
         II, II, "demand lengthMm is outside phase-one limits", "q", 1},
        {"quantity 0", demands({{{"itemId", "A"}, {"lengthMm", 1}, {"quantity", 0}}}).dump(), II, II,
         "demand quantity must be positive", "q", 1},
        {"total above limit", demands({{{"itemId", "A"}, {"lengthMm", 1}, {"quantity", 100000000}},
                                       {{"itemId", "B"}, {"lengthMm", 1}, {"quantity", 1}}})
                                  .dump(),
         II, II, "total demand quantity is too large", "q", 1},
        {"total overflows", demands({{{"itemId", "A"}, {"lengthMm", 1}, {"quantity", 1}},
                                     {{"itemId", "B"}, {"lengthMm", 1}, {"quantity", INT64_MAX}}})
                                .dump(),
         II, II, "integer overflow: demand quantity", "q", 1},
        {"huge first quantity", demands({{{"itemId", "A"}, {"lengthMm", 1}, {"quantity", INT64_MAX}}}).dump(), II, II,
         "total demand quantity is too large", "q", 1},
        {"demands before stock", [] { json r = demands({{{"itemId", ""}}}); r["newStockTypes"] = json::array({1}); return r.dump(); }(),
         II, II, "demand itemId must be non-empty and unique", "q", 1},
        // 16. stock types, entry by entry
        {"stock not an object", stock({1}).dump(), II, II, "each new stock type must be an object", "q", 1},
        {"typeId missing", stock({{{"lengthMm", 9000}}}).dump(), II, II, "missing field: typeId", "q", 1},
        {"typeId empty", stock({{{"typeId", ""}, {"lengthMm", 9000}}}).dump(), II, II,
         "stock typeId must be non-empty and unique", "q", 1},
        {"typeId repeated", stock({{{"typeId", "S"}, {"lengthMm", 9000}}, {{"typeId", "S"}, {"lengthMm", 6000}}}).dump(),
         II, II, "stock typeId must be non-empty and unique", "q", 1},
        {"stock length missing", stock({{{"typeId", "S"}}}).dump(), II, II, "missing field: lengthMm", "q", 1},
        {"stock length 0", stock({{{"typeId", "S"}, {"lengthMm", 0}}}).dump(), II, II,
         "stock lengthMm is outside phase-one limits", "q", 1},
        {"maxQuantity a string", stock({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", "2"}}}).dump(), II, II,
         "field must be integer: maxQuantity", "q", 1},
        {"maxQuantity null", stock({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", nullptr}}}).dump(), II, II,
         "field must be integer: maxQuantity", "q", 1},
        {"maxQuantity negative", stock({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", -1}}}).dump(), II, II,
         "stock maxQuantity must be non-negative", "q", 1},
        // 17. the fit test
        {"all stock exhausted", stock({{{"typeId", "S"}, {"lengthMm", 9000}, {"maxQuantity", 0}}}).dump(), "INFEASIBLE",
         "NO_FEASIBLE_PLAN", "at least one demand item cannot fit any available stock", "q", 0},
        {"too short after trims", [] { json r = settings({{"headTrimMm", 3000}, {"tailTrimMm", 3001}}); return r.dump(); }(),
         "INFEASIBLE", "NO_FEASIBLE_PLAN", "at least one demand item cannot fit any available stock", "q", 0},
    };
}

} // namespace

// Runs the whole table as one test. An EXPECT failure lets the row go on, but a failed ASSERT
// returns from the function, so the rows after it are not run.
TEST(OdlRequestChecks, EveryCheckInOrder)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const odl_test::Reply r = odl_test::solve(c.text);
        EXPECT_EQ(r.rc, c.rc);
        // Must hold before the parsing below. rc is tested first so that a wrong value is still
        // reported.
        ASSERT_TRUE(r.delivered);
        const json j = r.json();
        EXPECT_EQ(j["status"], c.status);
        EXPECT_EQ(j["requestId"], c.requestId);
        // Checking stops at the first failure, so a request with several faults still yields one
        // error. The next line reads element 0 and needs it to exist.
        ASSERT_EQ(j["errors"].size(), 1u);
        const json& e = j["errors"][0];
        EXPECT_EQ(e["code"], c.code);
        const std::string message = e["message"];
        // rfind with start position 0 can match only at the beginning, which makes it a
        // starts-with test: 0 on a match, npos otherwise.
        if (c.prefixOnly)
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        else
            EXPECT_EQ(message, c.message);
        EXPECT_EQ(e["retryable"], false);
        // A reply with errors has no plan part, and that includes INFEASIBLE with rc 0. A reader
        // has to look at the status before it takes patterns or summary.
        EXPECT_FALSE(j.contains("patterns"));
        EXPECT_FALSE(j.contains("summary"));
    }
}

// Inputs at the edges that pass.
TEST(OdlRequestChecks, EdgesThatPass)
{
    // Several texts are close to refused ones. Trims of 3000 + 3000 leave exactly the 3000 mm
    // piece. Engine MIP passes without a fallbackPolicy but not with STRICT. A tail trim of -0.5
    // is cut to 0 and so is not negative. schemaVersion 2 alone would be unsupported. Item and
    // type ids need to be unique only within their own list.
    struct Pass {
        const char* name;
        std::string text;
    } passes[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + base().dump()},
        {"empty remnants", with("remnants", json::array()).dump()},
        {"other engine, fallback absent", settings({{"algorithmEngine", "MIP"}}).dump()},
        {"kerf fraction cut toward zero", settings({{"kerfMm", 2.7}, {"tailTrimMm", -0.5}}).dump()},
        {"demand exactly stock minus trims", settings({{"headTrimMm", 3000}, {"tailTrimMm", 3000}}).dump()},
        {"itemId equal to a typeId", demands({{{"itemId", "S9"}, {"lengthMm", 100}, {"quantity", 1}}}).dump()},
        {"repeated key: the last counts", R"({"schemaVersion":"2","schemaVersion":"1.0","requestId":"q","demands":[{"itemId":"A","lengthMm":3000,"quantity":3}],"newStockTypes":[{"typeId":"S9","lengthMm":9000}]})"},
        {"short stock never used", stock({{{"typeId", "T"}, {"lengthMm", 10}}, {{"typeId", "S9"}, {"lengthMm", 9000}}}).dump()},
        {"unknown keys ignored", with("comment", "x").dump()},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        const odl_test::Reply r = odl_test::solve(p.text);
        // rc alone is not enough here, because an infeasible request returns 0 as well; the status
        // below tells the two apart.
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.json()["status"], "FEASIBLE") << r.text;
    }
    // The kerf 2.7 is taken as 2: three 3000 mm pieces do not fit 9000 mm with two 2 mm cuts.
    const json j = odl_test::solve(settings({{"kerfMm", 2.7}}).dump()).json();
    // The first bar holds two pieces and is cut after each, 2 cuts of 2 mm; the second holds one,
    // 1 cut of 2 mm: 6 mm in total. A kerf kept at 2.7 would give 8.1.
    EXPECT_EQ(j["summary"]["processLossLengthMm"], 2 * 2 + 1 * 2);
}

// A 10000-kind request is accepted (the limit is inclusive).
TEST(OdlRequestChecks, TenThousandKindsAccepted)
{
    json d = json::array();
    for (int i = 0; i < 10000; ++i)
        d.push_back({{"itemId", "K" + std::to_string(i)}, {"lengthMm", 1}, {"quantity", 1}});
    const odl_test::Reply r = odl_test::solve(odl_test::request(d, {{{"typeId", "S"}, {"lengthMm", 10000}}}).dump());
    EXPECT_EQ(r.rc, 0);
    // 10000 pieces of 1 mm fill the single 10000 mm bar with nothing to spare, so any length lost
    // to kerf or trims would force a second bar.
    EXPECT_EQ(r.json()["summary"]["newStockCountByType"]["S"], 1);
}
