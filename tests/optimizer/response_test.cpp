// Plans and responses: the worked example as exact text, the settings that change it, tie-breaks,
// limited stock, kerf at the end of a bar and the error statuses.
#include "odl_client.h"

#include <gtest/gtest.h>

using nlohmann::json;
using odl_test::request;
using odl_test::solve;

namespace {

const json kWorkedDemands = {{{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 3}},
                             {{"itemId", "B"}, {"lengthMm", 2000}, {"quantity", 2}}};
const json kS9 = {{{"typeId", "S9"}, {"lengthMm", 9000}}};

// Null settings stand for none: the plain worked request solves, although a request that carries
// settings null is refused. The fixed id r1 makes the whole reply text predictable.
json worked(const json& settings = json())
{
    json r = request(kWorkedDemands, kS9, settings);
    r["requestId"] = "r1";
    return r;
}

// The pattern lines of a plan as "source pieces x repeat residual class cuts".
std::vector<std::string> outline(const json& plan)
{
    // The worked example gives S9 A*3 x1 r0 FULLY_USED c2, then S9 B*2 x1 r5000 REUSABLE c2.
    // Patterns and pieces keep the order of the plan, so a comparison checks that order too, but
    // not patternId, sourceKind or piece lengths.
    std::vector<std::string> lines;
    for (const json& p : plan["patterns"]) {
        std::string s = p["sourceId"].get<std::string>();
        for (const json& piece : p["pieces"])
            s += " " + piece["itemId"].get<std::string>() + "*" + std::to_string(piece["quantityPerBar"].get<int>());
        s += " x" + std::to_string(p["repeatCount"].get<long long>()) + " r" +
             std::to_string(p["residualLengthMm"].get<long long>()) + " " + p["residualClass"].get<std::string>() +
             " c" + std::to_string(p["cutCountPerBar"].get<long long>());
        lines.push_back(s);
    }
    return lines;
}

} // namespace

TEST(OdlResponse, WorkedExampleExactText)
{
    const odl_test::Reply r = solve(worked().dump());
    EXPECT_EQ(r.rc, 0);
    // The first bar takes three A and needs 2 cuts, because the last piece ends with the bar. The
    // second takes two B and also needs 2, because the remaining 5000 mm are cut off. Input 18000
    // = 13000 demand + 5000 reusable, so the loss is 0. Comparing text also pins key order, number
    // format and the absence of further fields.
    EXPECT_EQ(r.text,
              R"({"algorithm":{"requestedEngine":"HEURISTIC","usedEngine":"HEURISTIC"},"isProvenOptimal":false,)"
              R"("meetsQualityRequirement":true,"objective":{"levelValues":[{"bestBound":null,"boundSource":"NONE",)"
              R"("isProvenOptimal":false,"name":"NEW_BAR_COUNT","relativeGap":null,"value":2},{"bestBound":null,)"
              R"("boundSource":"NONE","isProvenOptimal":false,"name":"IRRECOVERABLE_LOSS_MM","relativeGap":null,)"
              R"("value":0}],"profile":"MIN_NEW_BARS"},"patterns":[{"cutCountPerBar":2,"patternId":"P1","pieces":)"
              R"([{"itemId":"A","lengthMm":3000,"quantityPerBar":3}],"repeatCount":1,"residualClass":"FULLY_USED",)"
              R"("residualLengthMm":0,"sourceId":"S9","sourceKind":"NEW_STOCK"},{"cutCountPerBar":2,"patternId":"P2",)"
              R"("pieces":[{"itemId":"B","lengthMm":2000,"quantityPerBar":2}],"repeatCount":1,"residualClass":)"
              R"("REUSABLE","residualLengthMm":5000,"sourceId":"S9","sourceKind":"NEW_STOCK"}],"requestId":"r1",)"
              R"("schemaVersion":"1.0","status":"FEASIBLE","summary":{"demandLengthMm":13000,"demandPieceCount":5,)"
              R"("generatedReusableCount":1,"generatedReusableLengthMm":5000,"irrecoverableLossLengthMm":0,)"
              R"("issuedInputLengthMm":18000,"newStockCountByType":{"S9":2},"newStockInputLengthMm":18000,)"
              R"("processLossLengthMm":0,"scrapResidualCount":0,"scrapResidualLengthMm":0,"unusedRemnantCount":0,)"
              R"("unusedRemnantLengthMm":0,"usedRemnantCount":0,"usedRemnantInputLengthMm":0,"wasteRate":0.0},)"
              R"("unusedRemnants":[]})");
}

TEST(OdlResponse, ThresholdTurnsTheRestIntoScrap)
{
    // The second bar leaves 5000 mm, which is below 6000 and so becomes scrap. Kerf and trims are
    // not set, so the irrecoverable loss is that scrap alone.
    const odl_test::Reply r = solve(worked({{"reusableThresholdMm", 6000}}).dump());
    ASSERT_EQ(r.rc, 0);
    const json j = r.json();
    EXPECT_EQ(j["patterns"][1]["residualClass"], "SCRAP");
    const json& s = j["summary"];
    EXPECT_EQ(s["scrapResidualCount"], 1);
    EXPECT_EQ(s["scrapResidualLengthMm"], 5000);
    EXPECT_EQ(s["generatedReusableCount"], 0);
    EXPECT_EQ(s["irrecoverableLossLengthMm"], 5000);
    EXPECT_EQ(j["objective"]["levelValues"][1]["value"], 5000);
    // 5000 / 18000. The text is searched so that the printed digits are checked and not just the
    // parsed value; the closing brace shows that wasteRate ends the summary.
    EXPECT_NE(r.text.find(R"("wasteRate":0.2777777777777778})"), std::string::npos) << r.text;
}

TEST(OdlResponse, QualityAndEngineSettings)
{
    // The heuristic proves nothing, so the requirement is not met, yet the plan is still returned
    // as FEASIBLE. A caller that needs proof must read the flag.
    json j = solve(worked({{"qualityRequirement", "PROVEN_OPTIMAL"}}).dump()).json();
    EXPECT_EQ(j["status"], "FEASIBLE");
    EXPECT_EQ(j["meetsQualityRequirement"], false);

    const odl_test::Reply fb = solve(worked({{"algorithmEngine", "MIP"}, {"fallbackPolicy", "SAFE_FALLBACK"}}).dump());
    EXPECT_EQ(fb.rc, 0);
    EXPECT_NE(fb.text.find(R"("algorithm":{"fallbackReason":"requested engine is not packaged in the phase-one build",)"
                           R"("requestedEngine":"MIP","usedEngine":"HEURISTIC"})"),
              std::string::npos);

    // A quality requirement of the wrong type is only noticed when the plan is written.
    const odl_test::Reply bad = solve(worked({{"qualityRequirement", 3}}).dump());
    EXPECT_EQ(bad.rc, 1);
    j = bad.json();
    EXPECT_EQ(j["errors"][0]["code"], "INVALID_JSON");
    EXPECT_EQ(j["requestId"], "r1");
    // The same wrong type goes unnoticed here: the plan needs two bars and one is allowed, so
    // solving fails before a plan is written.
    json infeasible = worked({{"qualityRequirement", 3}});
    infeasible["newStockTypes"][0]["maxQuantity"] = 1;
    EXPECT_EQ(solve(infeasible.dump()).json()["errors"][0]["code"], "NO_FEASIBLE_PLAN");
}

TEST(OdlResponse, ErrorResponsesExactText)
{
    odl_test::Reply r = solve("{");
    EXPECT_EQ(r.rc, 1);
    // The rest of the message is library text, so the start and the tail of the reply are matched
    // separately. requestId is empty because no id could be read.
    EXPECT_EQ(r.text.rfind(R"({"errors":[{"code":"INVALID_JSON","message":"[json.exception.parse_error.101] )", 0), 0u);
    EXPECT_NE(r.text.find(R"("retryable":false}],"isProvenOptimal":false,"meetsQualityRequirement":false,)"
                          R"("requestId":"","schemaVersion":"1.0","status":"INVALID_INPUT"})"),
              std::string::npos);

    json j = worked();
    // One bar takes the three A and leaves both B without stock. Each piece fits S9 by itself, so
    // the early fit test passes and the shortage appears during solving, with a message of its
    // own.
    j["newStockTypes"][0]["maxQuantity"] = 1;
    r = solve(j.dump());
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, R"({"errors":[{"code":"NO_FEASIBLE_PLAN","message":"available stock is insufficient for the )"
                      R"(remaining demand","retryable":false}],"isProvenOptimal":false,"meetsQualityRequirement":false,)"
                      R"("requestId":"r1","schemaVersion":"1.0","status":"INFEASIBLE"})");
}

TEST(OdlResponse, InvalidUtf8InTheParseMessageLeavesNoResponse)
{
    // The syntax error quotes the bytes last read; they cannot be written as UTF-8.
    const odl_test::Reply r = solve("{\"a\":\xFF");
    // Unlike other syntax errors, which return 1 with a reply. Here there is no text, so the reply
    // must not be parsed.
    EXPECT_EQ(r.rc, 5);
    EXPECT_FALSE(r.delivered);
}

TEST(OdlResponse, ChineseTextStaysRawUtf8)
{
    // The escapes keep the bytes independent of the source file's encoding. A u8 literal converts
    // to std::string only up to C++17; in C++20 it is made of char8_t.
    const std::string id = u8"\u7b8d\u7b4b-1"; // 箍筋-1
    json d = {{{"itemId", id}, {"lengthMm", 1000}, {"quantity", 2}}};
    json req = request(d, kS9);
    req["requestId"] = u8"\u4efb\u52a1";
    const odl_test::Reply r = solve(req.dump());
    ASSERT_EQ(r.rc, 0);
    EXPECT_NE(r.text.find("\"itemId\":\"" + id + "\""), std::string::npos);
    EXPECT_NE(r.text.find(std::string("\"requestId\":\"") + u8"\u4efb\u52a1" + "\""), std::string::npos);
    EXPECT_EQ(r.text.find("\\u"), std::string::npos);
}

// Kerf counts only where something is cut: 1000 in 1000 needs no cut, 995 + 5 ends at 1000 with
// one. With trims 5 and 15, 8980 mm are usable; two pieces and two 10 mm cuts take 6000 and leave
// 2980, too short for a third 2990. Five pieces at two per bar repeat twice, as a third full bar
// would need six. Type ids compare by byte, so B comes before a and b.
TEST(OdlHeuristic, LayoutCases)
{
    struct Case {
        const char* name;
        json demands;
        json stock;
        json settings;
        std::vector<std::string> expected;
    } cases[] = {
        {"exact end with kerf: no cut", {{{"itemId", "A"}, {"lengthMm", 1000}, {"quantity", 1}}},
         {{{"typeId", "S"}, {"lengthMm", 1000}}}, {{"kerfMm", 5}}, {"S A*1 x1 r0 FULLY_USED c0"}},
        {"one kerf short of the end: residual 0, one cut", {{{"itemId", "A"}, {"lengthMm", 995}, {"quantity", 1}}},
         {{{"typeId", "S"}, {"lengthMm", 1000}}}, {{"kerfMm", 5}}, {"S A*1 x1 r0 FULLY_USED c1"}},
        {"equal lengths: smaller typeId wins", {{{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 2}}},
         {{{"typeId", "b"}, {"lengthMm", 6000}}, {{"typeId", "B"}, {"lengthMm", 6000}}, {{"typeId", "a"}, {"lengthMm", 6000}}},
         json(), {"B A*2 x1 r0 FULLY_USED c1"}},
        {"fuller layout wins over request order", {{{"itemId", "A"}, {"lengthMm", 5000}, {"quantity", 2}}},
         {{{"typeId", "S6"}, {"lengthMm", 6000}}, {{"typeId", "S10"}, {"lengthMm", 10000}}}, json(),
         {"S10 A*2 x1 r0 FULLY_USED c1"}},
        {"equal use: smaller residual wins", {{{"itemId", "A"}, {"lengthMm", 5000}, {"quantity", 1}}},
         {{{"typeId", "S9"}, {"lengthMm", 9000}}, {{"typeId", "S6"}, {"lengthMm", 6000}}}, json(),
         {"S6 A*1 x1 r1000 REUSABLE c1"}},
        {"limited stock runs out, next type takes over", {{{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 9}}},
         {{{"typeId", "S9"}, {"lengthMm", 9000}, {"maxQuantity", 2}}, {{"typeId", "S8"}, {"lengthMm", 8000}}}, json(),
         {"S9 A*3 x2 r0 FULLY_USED c2", "S8 A*2 x1 r2000 REUSABLE c2", "S8 A*1 x1 r5000 REUSABLE c1"}},
        {"solving order: longest first, then item id bytes",
         {{{"itemId", "b"}, {"lengthMm", 2000}, {"quantity", 1}},
          {{"itemId", "ab"}, {"lengthMm", 2000}, {"quantity", 1}},
          {{"itemId", "a"}, {"lengthMm", 2000}, {"quantity", 1}},
          {{"itemId", "Z"}, {"lengthMm", 2500}, {"quantity", 1}}},
         {{{"typeId", "S"}, {"lengthMm", 12000}}}, json(), {"S Z*1 a*1 ab*1 b*1 x1 r3500 REUSABLE c4"}},
        {"trims and kerf", {{{"itemId", "A"}, {"lengthMm", 2990}, {"quantity", 6}}},
         {{{"typeId", "S"}, {"lengthMm", 9000}}}, {{"kerfMm", 10}, {"headTrimMm", 5}, {"tailTrimMm", 15}},
         {"S A*2 x3 r2980 REUSABLE c2"}},
        {"repeat bounded by the open pieces", {{{"itemId", "A"}, {"lengthMm", 4000}, {"quantity", 5}}},
         {{{"typeId", "S"}, {"lengthMm", 8000}}}, json(), {"S A*2 x2 r0 FULLY_USED c1", "S A*1 x1 r4000 REUSABLE c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const odl_test::Reply r = solve(request(c.demands, c.stock, c.settings).dump());
        ASSERT_EQ(r.rc, 0) << r.text;
        EXPECT_EQ(outline(r.json()), c.expected) << r.text;
    }
}

TEST(OdlHeuristic, LimitedStockWithNothingLeftIsInfeasible)
{
    // Two bars hold 3 pieces each, 6 of 9, and no other type can take the remaining 3. The reply
    // is then an error and not a partial plan.
    const json r = solve(request({{{"itemId", "A"}, {"lengthMm", 3000}, {"quantity", 9}}},
                                 {{{"typeId", "S9"}, {"lengthMm", 9000}, {"maxQuantity", 2}}})
                             .dump())
                       .json();
    EXPECT_EQ(r["status"], "INFEASIBLE");
    EXPECT_EQ(r["errors"][0]["message"], "available stock is insufficient for the remaining demand");
}

TEST(OdlResponse, PlanTextIsTheCanonicalPrintOfItself)
{
    // Names that need escaping or sort in byte order, several stock types, every residual class,
    // a fallback engine: the plan text is written directly, and must read back and print the same.
    const std::string names[] = {"quote\"d", "back\\slash", "tab\there", "line\nfeed", "bell\x07", "slash/",
                                 u8"\u7b8d\u7b4b", "Z", "a", "~"};
    json demands = json::array();
    int n = 0;
    // The comma joins push_back and ++n into one statement, so n changes only after the entry is
    // built. Lengths run from 700 to 4750 mm, quantities repeat 1, 2, 3.
    for (const std::string& name : names)
        demands.push_back({{"itemId", name}, {"lengthMm", 700 + 450 * n}, {"quantity", 1 + n % 3}}), ++n;
    // The demand adds up to 52450 mm and the two limited types offer 9000 + 2 * 12000 = 33000, so
    // an unlimited type has to be used too. The 6000 mm one can take even the longest piece.
    const json stock = {{{"typeId", "b\"9"}, {"lengthMm", 9000}, {"maxQuantity", 1}},
                        {{"typeId", "B12"}, {"lengthMm", 12000}, {"maxQuantity", 2}},
                        {{"typeId", u8"\u77ed"}, {"lengthMm", 3000}},
                        {{"typeId", "a\\6"}, {"lengthMm", 6000}}};
    for (const json& settings : {json{{"kerfMm", 3}, {"reusableThresholdMm", 1000}},
                                 json{{"algorithmEngine", "MIP\t2"}, {"headTrimMm", 20}, {"tailTrimMm", 5}}}) {
        json req = request(demands, stock, settings);
        req["requestId"] = "id \"1\"\x1f";
        const odl_test::Reply r = solve(req.dump());
        ASSERT_EQ(r.rc, 0) << r.text;
        const json j = json::parse(r.text);
        // dump sorts the keys and has one way to print a value, so equal text means that the
        // writer uses the same key order, escapes and number format.
        EXPECT_EQ(j.dump(), r.text);
        // The round trip alone would not notice an id that was changed before it was written; this
        // compares it with what was sent.
        EXPECT_EQ(j["requestId"], req["requestId"]);
        // With a single type the order of keys in this object would go untested.
        EXPECT_GE(j["summary"]["newStockCountByType"].size(), 2u) << r.text;
    }
}
