// What the bridge finds wrong with a bar list, its quantities by specification, a bar's shape and
// its variables in the client's units.
#include "../../model/armix_util.h"

#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgerequest.h"
#include "bridgerows.h"
#include "bridgecatalog.h"
#include "bridgetext.h"
#include "bridgevalidate.h"
#include "plainhost.h"
#include "setuptable.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using namespace bartest;
using namespace bridge_test;

namespace {

// The two library shapes the tests draw on, both in category 150; the bridge writes such an id as
// category and three-digit number, so kBent appears as 150-002.
const CSteelRecordId kStraight(150, 1); // one side L
const CSteelRecordId kBent(150, 2);     // sides L and H, an angle a and a count n besides

// Gives the message of what f throws, or an empty string when it throws nothing, so comparing with
// "" asserts success. BridgeError is caught first and its text returned bare; another standard
// exception gets a prefix, so it cannot pass for an expected bridge message. Exceptions outside
// std::exception go through to the caller.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BridgeError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return std::string();
}

// Holds one setup table and two library shapes. The helpers append rows to the table in the order
// they are called, so the row numbers in the expected answers are found by counting the calls from
// 0. The tests then query it through read, mostly without a document or host around it.
class BridgeValidate : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        addShape(kStraight, {side("L")}, {{"L", 3000}});
        m_bent = addShape(kBent, {side("L"), side("H", "90")}, {{"L", 3000}, {"H", 500}, {"a", 45}, {"n", 4}});
        // addShape is given only names and values. The unit and the type are set afterwards, so
        // that a is reported in degrees and n as a count and neither is treated as a length.
        m_bent->getVar(CString("a"))->m_varUnit = VOR_UNIT_DEGREE;
        m_bent->getVar(CString("n"))->m_varType = VOR_VAR_COUNT;
        m_bent->m_leftHook = hook(VOR_HOOK_135);
        // Starts the tests with no rows, so the first row a test adds is row 0.
        t.clearnAllLineOnly();
    }

    // The bars that follow belong to this element until the next one, and its count multiplies
    // them: 2 doubles their quantities, 0 makes them invalid.
    void element(const char* name, int count)
    {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setNull(0);
        l->setElement(CString(name));
        l->setEleNum(count);
        t.addLine(l);
    }
    // A bar whose length comes from the straight shape.
    CVor_SetupTableLine* shaped(const char* number, double length, CSteelRecordId id = kStraight)
    {
        CVor_Steel bar;
        bar.setSteelId(CString(number));
        bar.setSteel(3, 20, 0);
        bar.setNum(2);
        bar.setRecordId(id);
        // With automatic length the bar's length follows from its variables, so an L of -5 spoils
        // both the dimension and the bar's length. The added line is returned so that a test can
        // change the bar further in place.
        bar.setVarValue(CString("L"), length);
        bar.setAutoLength(1);
        return t.Add(bar);
    }
    // The length is typed in and no shape is set, so such a bar has no shape dimensions for a test
    // to go wrong on. Grade 3 is reported as HRB400 and 33 as HRB400E; 99 serves as an invalid
    // grade.
    CVor_SetupTableLine* manual(const char* number, int grade, float d, int perPiece, int length)
    {
        CVor_Steel bar;
        bar.setSteelId(CString(number));
        bar.setSteel(grade, d, 0);
        bar.setNum(perPiece);
        bar.setAutoLength(0);
        bar.setLength(length);
        return t.Add(bar);
    }
    // The same text goes into all 11 cells. The row is not a bar, yet it takes a row number like
    // the others.
    void text(const std::string& cell)
    {
        CStringArray texts;
        for (int i = 0; i < 11; ++i)
            texts.Add(CString(cell.c_str()));
        t.Add(texts);
    }
    // Reaches the variable of the bar held by the table, so a change made through it is seen by
    // the next read.
    CVor_Variable* var(CVor_SetupTableLine* line, const char* name)
    {
        return line->getSteelBar()->getVar(CString(name));
    }
    json read(const char* method, const json& params = json::object())
    {
        return dispatchRead(t, method, params);
    }

    CVor_SetupTable t;
    CVor_ModelRecord* m_bent = nullptr;
};

} // namespace

TEST_F(BridgeValidate, IssuesInRowOrderWithEachRowsChecksInOrder)
{
    // Each case builds its rows in an emptied table and gives the issues as JSON text. They are
    // compared as parsed values, so the order of keys does not matter but the order of issues
    // does.
    struct Case
    {
        const char* what;
        std::function<void()> build;
        const char* issues;
    } cases[] = {
        {"no rows", [] {}, "[]"},
        {"a number used again by another bar, then by the same bar as the first",
         [&] {
             // Each bar is compared with the first one of its number, not with its predecessor.
             // Row 1 differs from row 0 in length; row 2 equals row 0 and is not reported,
             // although it differs from row 1.
             shaped("1", 3000);
             shaped("1", 4000);
             shaped("1", 3000);
         },
         R"([{"message":"CONFLICTING_STEEL_NO","other_row":0,"row":1}])"},
        {"numbers are compared trimmed",
         [&] {
             // Blanks and the tab are dropped, so the three share number 12. Only row 2 differs in
             // length, and it names row 0 as the other.
             shaped(" 12 ", 3000);
             shaped("12", 3000);
             shaped("12\t", 3100);
         },
         R"([{"message":"CONFLICTING_STEEL_NO","other_row":0,"row":2}])"},
        {"a standard variable may stay 0 only while hidden",
         [&] {
             shaped("1", 3000);
             // Both bars have the same values; only the second one's variable is made editable, so
             // the value 0 is reported for row 1 alone.
             var(shaped("2", 3000), "lae")->m_varType = VOR_VAR_EDITABLE;
         },
         R"([{"message":"INVALID_SHAPE_DIMENSION","row":1,"variable":"lae"}])"},
        {"an element without members makes its bars invalid",
         [&] {
             // Row 1 is invalid through the element above it. The same bar data under KL2, with
             // one member, raises nothing at row 3.
             element("KL1", 0);
             manual("1", 3, 20, 1, 1000);
             element("KL2", 1);
             manual("2", 3, 20, 1, 1000);
         },
         R"([{"message":"INVALID_ELEMENT_COUNT","row":0},)"
         R"({"message":"INVALID_STEEL: check specification, length, dimensions and count.","row":1}])"},
        {"two bars without number",
         [&] {
             // Empty, 0 and a blank all count as no number, and such bars are still compared with
             // each other. Rows 0 and 1 are alike, so only row 2 with its 2000 also conflicts,
             // after its own missing-number issue.
             manual("", 3, 20, 1, 1000);
             manual("0", 3, 20, 1, 1000);
             manual(" ", 3, 20, 1, 2000);
         },
         R"([{"message":"MISSING_STEEL_NO","row":0},{"message":"MISSING_STEEL_NO","row":1},)"
         R"({"message":"MISSING_STEEL_NO","row":2},{"message":"CONFLICTING_STEEL_NO","other_row":0,"row":2}])"},
        {"a grouped bar still has its variables and number checked",
         [&] {
             shaped("1", 3000);
             CVor_SetupTableLine* group = shaped("1", -5);
             // The group replaces the INVALID_STEEL that an L of -5 brings in the last case by
             // UNSUPPORTED_STEEL; the checks of dimension and number still follow.
             group->getSteelBar()->m_steelGroup = 1;
         },
         R"([{"message":"UNSUPPORTED_STEEL: grouped, tapered or truss steel requires native UI verification.","row":1},)"
         R"({"message":"INVALID_SHAPE_DIMENSION","row":1,"variable":"L"},)"
         R"({"message":"CONFLICTING_STEEL_NO","other_row":0,"row":1}])"},
        {"the row's own error comes before its dimensions",
         [&] {
             // The text takes row 0, so the bar is reported as row 1.
             text("说明");
             shaped("1", -5);
         },
         R"([{"message":"INVALID_STEEL: check specification, length, dimensions and count.","row":1},)"
         R"({"message":"INVALID_SHAPE_DIMENSION","row":1,"variable":"L"}])"},
    };
    for (const Case& c : cases) {
        t.clearnAllLineOnly();
        c.build();
        // The expected row count comes from logicalRows, so a case has to state only its issues.
        const size_t rows = logicalRows(t).size();
        const json issues = json::parse(c.issues);
        EXPECT_EQ(read("validate"), json({{"valid", issues.empty()}, {"issues", issues}, {"checked_rows", rows}}))
            << c.what;
    }
}

TEST_F(BridgeValidate, ValidationReadsOnly)
{
    element("KL1", 2);
    shaped("1", 3000);
    shaped("1", 4000);
    CVor_SetupTableLine* autoBar = shaped("2", 2500);
    autoBar->getSteelBar()->m_length = 1; // a stale stored length: reading must not refresh it
    // A snapshot of the table as bytes, which would also show a silent change such as a recomputed
    // length.
    const std::string before = Vor_BridgeTableBytes(t);
    // The two bars numbered 1 differ in length, so validation really has something to report here
    // while it must still write nothing.
    EXPECT_FALSE(read("validate").at("valid").get<bool>());
    read("summary");
    EXPECT_EQ(Vor_BridgeTableBytes(t), before);
}

TEST_F(BridgeValidate, SummaryBySpecification)
{
    element("KL1", 2);
    manual("1", 33, 20, 1, 1000); // HRB400E/20
    manual("2", 3, 20, 3, 6000);  // HRB400/20
    manual("3", 3, 20, 1, 2000);
    // Names a specification but is no bar, so it must add nothing to the HRB400 figures.
    text("HRB400/20");
    json s = read("summary");
    EXPECT_EQ(s.at("valid"), true);
    EXPECT_EQ(s.at("issues"), json::array());
    const json& items = s.at("items");
    ASSERT_EQ(items.size(), 2u);
    // "/" sorts before "E".
    EXPECT_EQ(items[0].at("specification"), "HRB400/20");
    EXPECT_EQ(items[1].at("specification"), "HRB400E/20");
    // The element has 2 members. Bar 2 gives 2 x 3 = 6 pieces and 36 m, bar 3 gives 2 pieces and 4
    // m, together 8 and 40 m. The weight is 40 x 2.47 = 98.8 kg, and for the 2 m of HRB400E 4.94
    // kg.
    EXPECT_DOUBLE_EQ(items[0].at("count").get<double>(), 8);
    EXPECT_DOUBLE_EQ(items[0].at("length_m").get<double>(), 40);
    EXPECT_NEAR(items[0].at("weight_kg").get<double>(), 98.8, 1e-9);
    EXPECT_DOUBLE_EQ(items[1].at("count").get<double>(), 2);
    EXPECT_DOUBLE_EQ(items[1].at("length_m").get<double>(), 2);
    EXPECT_NEAR(items[1].at("weight_kg").get<double>(), 4.94, 1e-9);
    EXPECT_DOUBLE_EQ(s.at("totals").at("count").get<double>(), 10);
    EXPECT_DOUBLE_EQ(s.at("totals").at("length_m").get<double>(), 42);
    EXPECT_NEAR(s.at("totals").at("weight_kg").get<double>(), 103.74, 1e-9);

    // One invalid bar: no quantities at all.
    manual("4", 99, 20, 1, 1000);
    // The element, three bars and the text fill rows 0 to 4, so the bad bar is row 5. The items
    // and totals of the valid rows are withheld too, so a partial sum cannot be taken for the
    // whole.
    s = read("summary");
    EXPECT_EQ(s, json::parse(R"({"valid":false,"items":[],"totals":null,"issues":[)"
                             R"({"row":5,"message":"INVALID_STEEL: check specification, length, dimensions and count."}]})"));
}

TEST_F(BridgeValidate, ExportRefusesATableThatDoesNotValidate)
{
    const QString ws = korvo_test::freshDir("bridge-validate-export");
    PlainHost host;
    BridgeWorkspace workspace(ws);
    BridgeDocuments docs(workspace, &host);
    const std::string id = docs.dispatch("new_table", json::object()).at("document_id");
    CVor_SetupTable& table = host.doc(0)->m_table;
    const auto exportTo = [&](const char* name) {
        // The revision is read just before each export, so an error comes from validation and not
        // from an outdated revision.
        const json d = docs.dispatch("get_table", {{"document_id", id}});
        return errorOf([&] {
            docs.dispatch("export_xlsx", {{"document_id", id},
                                          {"expected_revision", d.at("revision")},
                                          {"path", (ws + QLatin1Char('/') + QLatin1String(name)).toStdString()}});
        });
    };
    CVor_Steel bar;
    bar.setSteelId(CString("1"));
    bar.setSteel(3, 20, 0);
    bar.setNum(1);
    bar.setAutoLength(0);
    bar.setLength(1000);
    table.Add(bar);
    // The same bar object is added a second time with only its number emptied, so the missing
    // number is the one thing to object to.
    bar.setSteelId(CString(""));
    CVor_SetupTableLine* unnumbered = table.Add(bar);
    // The table is edited directly and not through the bridge, so the stamp is raised by hand to
    // mark the change. The same is needed after the correction below.
    ++host.doc(0)->m_stamp;
    EXPECT_EQ(exportTo("bad.xlsx"), "VALIDATION_FAILED: Fix validate issues before exporting.");
    EXPECT_FALSE(QFile::exists(ws + QStringLiteral("/bad.xlsx")));

    unnumbered->getSteelBar()->setSteelId(CString("2"));
    ++host.doc(0)->m_stamp;
    // An empty string means that nothing was thrown; giving the bar a number was enough to make
    // the table exportable.
    EXPECT_EQ(exportTo("good.xlsx"), "");
    EXPECT_TRUE(QFile::exists(ws + QStringLiteral("/good.xlsx")));
}

TEST_F(BridgeValidate, ShapeVariablesInTheClientsUnits)
{
    // A length in the table counts in the drawing unit while the client gets millimetres. With cm
    // the factor is 10, so the 120 set below is reported as 1200.
    t.m_units[4] = 1; // drawing unit cm
    CVor_SetupTableLine* bar = shaped("1", 120, kBent);
    CVor_SetupTableLine* locked = shaped("2", 120, kBent);
    locked->setLock(1);
    CVor_SetupTableLine* group = shaped("3", 120, kBent);
    group->getSteelBar()->m_steelGroup = 1;
    text("说明");

    // Allows lookup by name. Two variables of one name would fall together here, and the
    // comparison of sizes below would then fail.
    const auto byName = [](const json& variables) {
        std::map<std::string, json> out;
        for (const json& v : variables.at("variables"))
            out[v.at("name")] = v;
        return out;
    };
    auto vars = byName(read("get_shape_variables", {{"row", 0}}));
    EXPECT_EQ(vars.at("L"), json::parse(R"({"name":"L","value":1200.0,"formula":"","unit":"mm",)"
                                        R"("native_unit_to_display_unit":10.0,"literal_editable":true})"));
    EXPECT_EQ(vars.at("a").at("unit"), "degree");
    EXPECT_EQ(vars.at("a").at("value"), 45.0);
    // The drawing unit applies to lengths only: the angle keeps its 45 and the count its 4.
    EXPECT_EQ(vars.at("a").at("native_unit_to_display_unit"), 1.0);
    EXPECT_EQ(vars.at("n").at("unit"), "count");
    EXPECT_EQ(vars.at("n").at("value"), 4.0);
    EXPECT_EQ(vars.at("n").at("literal_editable"), true);
    EXPECT_EQ(vars.at("d").at("literal_editable"), false);
    EXPECT_EQ(vars.at("lae").at("literal_editable"), false);
    // The answer leaves out none of the bar's variables, those that cannot be edited included.
    EXPECT_EQ(vars.size(), size_t(bar->getSteelBar()->getVarCount()));

    // A locked row, a read-only table and a bar that is not ordinary offer nothing to write.
    for (int row : {1, 2})
        for (const auto& [name, v] : byName(read("get_shape_variables", {{"row", row}})))
            EXPECT_FALSE(v.at("literal_editable").get<bool>()) << row << name;
    // Row 0 was editable a moment ago, so the table's flag alone makes the difference. It is taken
    // back for the queries that follow.
    t.setReadOnly(1);
    EXPECT_FALSE(byName(read("get_shape_variables", {{"row", 0}})).at("L").at("literal_editable").get<bool>());
    t.setReadOnly(0);

    // Row 3 is the text row and exists but is no bar; row 4 lies past the end and is therefore a
    // bad argument.
    EXPECT_EQ(errorOf([&] { read("get_shape_variables", {{"row", 3}}); }), "NOT_STEEL: Select a steel row.");
    EXPECT_EQ(errorOf([&] { read("get_shape_variables", {{"row", 4}}); }), "INVALID_ARGUMENT: row");
    // Leaves indexes 0 to 3 and so takes away the drawing unit at 4. The read must then throw and
    // not answer with an assumed factor.
    t.m_units.SetSize(4);
    EXPECT_THROW(read("get_shape_variables", {{"row", 0}}), CException);
}

TEST_F(BridgeValidate, RowShapeLeavesTheLibraryRecordAlone)
{
    shaped("1", 3000, kBent);
    // The library record as the bars see it under the active setting (outside dimensions), and
    // its own flag as it was.
    m_bent->m_outDim = 0;
    // Taken while the flag is 0, to compare with the answer's hash, which must be the one for
    // outside dimensions.
    const std::string insideHash = shapeFingerprint(*m_bent);
    const json shape = read("get_row_shape", {{"row", 0}});
    // The record is shared with the library, so a read that works with outside dimensions has to
    // leave its flag at 0.
    EXPECT_EQ(m_bent->m_outDim, 0);
    EXPECT_EQ(shape.at("shape_id"), "150-002");
    EXPECT_EQ(shape.at("library_dimension_basis"), "outside");
    EXPECT_EQ(shape.at("active_dimension_basis"), "outside");
    EXPECT_NE(shape.at("shape_hash"), insideHash);
    // The flag is set by hand only now, after the answer was given, to compute the hash that the
    // answer should carry.
    m_bent->m_outDim = 1;
    EXPECT_EQ(shape.at("shape_hash"), shapeFingerprint(*m_bent));
    EXPECT_EQ(shape.at("hooks").at("left").at("angle_degrees"), 135);
    EXPECT_EQ(shape.at("segments").size(), 2u);
}

TEST_F(BridgeValidate, AnAnswerTooLargeIsRefusedWhole)
{
    // 200 rows of 11 cells with 4000 characters hold 8.8 million characters, 150 rows hold 6.6
    // million. The answers for the two limits lie on either side of the largest size allowed.
    const std::string cell(4000, 'x');
    for (int i = 0; i < 200; ++i)
        text(cell);
    const auto ask = [&](int limit) {
        // Goes through the line handler from request text to reply text, with a callback that
        // reads this test's table.
        return json::parse(Vor_BridgeHandleLine(
            json({{"id", "1"}, {"method", "list_rows"}, {"params", {{"limit", limit}}}, {"deadline_ms", 1000}}).dump(),
            [&](const std::string& m, const json& p) { return dispatchRead(t, m, p); }, 1000));
    };
    // The reply holds an error in place of a shortened list, so a client cannot mistake part of
    // the rows for the whole.
    EXPECT_EQ(ask(200).at("error"),
              json::parse(R"({"code":"RESPONSE_TOO_LARGE","message":"Reduce the query range."})"));
    const json page = ask(150);
    EXPECT_EQ(page.at("result").at("items").size(), 150u);
    // 50 rows remain, so the page says where the next one starts.
    EXPECT_EQ(page.at("result").at("next_offset"), 150);
}
