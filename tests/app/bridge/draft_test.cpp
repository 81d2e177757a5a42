// Custom shape definitions: every check with its message, the record they become, the draft hash.
#include "bridgedraft.h"
#include "bridgetext.h"
#include "modelrecord.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using nlohmann::json;

namespace {

// One straight bar 1300 sketch units long, dimension A of 1000 mm.
json straightBar()
{
    // Each call parses a fresh copy, so a test can change it freely. As it stands it converts
    // without error, which means that a case built on it fails because of its own change.
    return json::parse(R"({
        "steel_type": "bar", "dimension_basis": "outside", "start_hook": null, "end_hook": null,
        "start": [100, 150],
        "segments": [{"type": "line", "to": [1400, 150], "length_formula": "A", "joint_angle": 0}],
        "variables": [{"name": "A", "unit": "mm", "value": 1000, "label_at": [750, 120]}]})");
}

json dim(const char* name, const char* unit, double value)
{
    // nlohmann::json makes an object of a list whose elements are all pairs starting with a
    // string, while the pair {10, 10} stays an array and becomes the label point. The value is a
    // double, so these dimensions arrive as floating-point numbers, unlike the integer 1000 in
    // straightBar.
    return {{"name", name}, {"unit", unit}, {"value", value}, {"label_at", {10, 10}}};
}

// "" when the definition converts, else the error text.
std::string convert(const json& definition)
{
    // A new record for each call keeps one case from seeing what another left. Only BridgeError is
    // caught, so an exception from the JSON library leaves this function and fails the test that
    // called it.
    CVor_ModelRecord record;
    try {
        parseCustomShape(definition, record);
    } catch (const BridgeError& e) {
        return e.what();
    }
    return "";
}

json& seg(json& d, size_t i = 0)
{
    // Returns a reference into d, so assigning to a member changes the definition in place and
    // assigning to the result replaces the whole segment.
    return d["segments"][i];
}

// An L: the straight bar, then a second line upwards at 90 degrees with formula B.
void addUpLeg(json& d, const json& angle = 90)
{
    // Upwards means a smaller y: the line runs from 150 to 10. B goes to the end of the variables,
    // so a dimension pushed earlier by the caller stands before it. The angle is passed as JSON
    // because it may be a number or the name of a dimension.
    d["variables"].push_back(dim("B", "mm", 300));
    d["segments"].push_back({{"type", "line"}, {"to", {1400, 10}}, {"length_formula", "B"}, {"joint_angle", angle}});
}

struct Case
{
    const char* name;
    // Changes a valid definition in place. The message leaves out the "INVALID_CUSTOM_SHAPE: "
    // prefix, which the test adds.
    std::function<void(json&)> edit;
    const char* message; // "" = accepted
};

// Many rows come in pairs on both sides of a limit, such as 0.5 mm, which rounds to length 0, and
// 1 mm, which does not. The formula of 81 bytes is 1 + 40 + 40 and also breaks the sum syntax, but
// the length is reported, so that check comes first.
const Case kCases[] = {
    {"plain bar", [](json&) {}, ""},
    {"half-circle arc",
     [](json& d) {
         // The ends are 200 apart and the arc point lies 100 from the middle of the chord, so this
         // is exactly a half circle, the largest arc accepted.
         d["start"] = {0, 0};
         seg(d) = {{"type", "arc"}, {"to", {200, 0}}, {"through", {100, 100}}, {"length_formula", "A"}, {"joint_angle", 0}};
     },
     ""},
    {"arc point beyond the half circle",
     [](json& d) {
         // One unit further out, 101 over half a chord of 100, the arc is longer than a half
         // circle and is refused.
         d["start"] = {0, 0};
         seg(d) = {{"type", "arc"}, {"to", {200, 0}}, {"through", {100, 101}}, {"length_formula", "A"}, {"joint_angle", 0}};
     },
     "Invalid or unsupported native arc; specify an on-arc point on a nondegenerate minor arc."},
    {"arc point on the chord",
     [](json& d) {
         // Three points on one line have no circle through them, so there is no arc to build.
         d["start"] = {0, 0};
         seg(d) = {{"type", "arc"}, {"to", {200, 0}}, {"through", {100, 0}}, {"length_formula", "A"}, {"joint_angle", 0}};
     },
     "Invalid or unsupported native arc; specify an on-arc point on a nondegenerate minor arc."},
    {"multiplier 10", [](json& d) { seg(d)["length_formula"] = "10*A"; }, ""},
    {"multipliers above 10",
     [](json& d) {
         // B without a factor counts as 1, so the sum is 10 + 1 = 11. The row before shows that 10
         // alone is accepted, which makes the limit inclusive.
         d["variables"].push_back(dim("B", "mm", 5));
         seg(d)["length_formula"] = "10*A+B";
     },
     "Sum of length multipliers must be positive and at most 10."},
    {"zero multiplier", [](json& d) { seg(d)["length_formula"] = "0*A"; },
     "Sum of length multipliers must be positive and at most 10."},
    {"halves of one name", [](json& d) { seg(d)["length_formula"] = "0.5*A+0.5*A"; }, ""},
    {"trailing plus", [](json& d) { seg(d)["length_formula"] = "A+"; }, "Use a sum of dimensions, e.g. A or 2*A+B."},
    {"factor after the name", [](json& d) { seg(d)["length_formula"] = "A*2"; },
     "Use a sum of dimensions, e.g. A or 2*A+B."},
    {"two factors", [](json& d) { seg(d)["length_formula"] = "2*A*3"; }, "Use a sum of dimensions, e.g. A or 2*A+B."},
    {"blanks",
     [](json& d) {
         // B is defined here, so the blanks round the plus are the one thing left to refuse.
         d["variables"].push_back(dim("B", "mm", 5));
         seg(d)["length_formula"] = "A + B";
     },
     "Use a sum of dimensions, e.g. A or 2*A+B."},
    {"empty formula", [](json& d) { seg(d)["length_formula"] = ""; }, "Invalid length formula."},
    {"81-byte formula", [](json& d) { seg(d)["length_formula"] = "A" + std::string(40, ' ') + std::string(40, 'B'); },
     "Invalid length formula."},
    {"undefined name", [](json& d) { seg(d)["length_formula"] = "C"; }, "Undefined length dimension."},
    {"degree dimension as length",
     [](json& d) {
         // T exists, but its unit is degree. A length formula accepts mm dimensions only, and the
         // message is the same as for a name that is not defined.
         d["variables"].push_back(dim("T", "degree", 45));
         seg(d)["length_formula"] = "A+T";
     },
     "Undefined length dimension."},
    {"0.5 mm rounds to zero", [](json& d) { d["variables"][0]["value"] = 0.5; },
     "A segment length rounds to zero in the native engine."},
    {"1 mm", [](json& d) { d["variables"][0]["value"] = 1; }, ""},
    {"fractional coordinate", [](json& d) { d["start"] = json::parse("[1500.0, 0]"); },
     "Sketch coordinates must fit the native 1500 x 300 canvas."},
    {"x beyond the canvas", [](json& d) { d["start"] = {1501, 0}; },
     "Sketch coordinates must fit the native 1500 x 300 canvas."},
    {"negative x", [](json& d) { d["start"] = {-1, 0}; }, "Sketch coordinates must fit the native 1500 x 300 canvas."},
    {"three coordinates", [](json& d) { d["start"] = {1, 2, 3}; }, "Expected a sketch point [x,y]."},
    {"canvas corners",
     [](json& d) {
         // Both limits belong to the canvas: 0 and 1500 are valid for x, 0 and 300 for y.
         d["start"] = {0, 0};
         seg(d)["to"] = {1500, 300};
     },
     ""},
    {"first joint angle 0.0", [](json& d) { seg(d)["joint_angle"] = 0.0; }, ""},
    {"first joint angle as text", [](json& d) { seg(d)["joint_angle"] = "0"; },
     "The first segment must have joint_angle 0."},
    {"later joint angle 0", [](json& d) { addUpLeg(d, 0); }, "Dimension outside supported range."},
    {"later joint angle text", [](json& d) { addUpLeg(d, "90"); }, "Undefined angle dimension."},
    {"mm dimension as angle", [](json& d) { addUpLeg(d, "A"); }, "Undefined angle dimension."},
    {"angle dimension used only as angle",
     [](json& d) {
         // T appears in no length formula. Naming it as joint angle is enough to count as used,
         // otherwise the check for unused dimensions would refuse it.
         d["variables"].push_back(dim("T", "degree", 90));
         addUpLeg(d, "T");
     },
     ""},
    {"unused dimension", [](json& d) { d["variables"].push_back(dim("B", "mm", 5)); },
     "Each dimension must be used by at least one formula."},
    {"name with digit and underscore",
     [](json& d) {
         // The name and the formula have to change together, or the formula would refer to an
         // undefined dimension.
         d["variables"][0]["name"] = "A1_B";
         seg(d)["length_formula"] = "A1_B";
     },
     ""},
    {"lower-case name", [](json& d) { d["variables"][0]["name"] = "a"; },
     "Dimension names must be unique uppercase identifiers."},
    {"leading digit", [](json& d) { d["variables"][0]["name"] = "1A"; },
     "Dimension names must be unique uppercase identifiers."},
    {"13 characters", [](json& d) { d["variables"][0]["name"] = "ABCDEFGHIJKLM"; },
     "Dimension names must be unique uppercase identifiers."},
    {"repeated name", [](json& d) { d["variables"].push_back(dim("A", "mm", 5)); },
     "Dimension names must be unique uppercase identifiers."},
    {"unit cm", [](json& d) { d["variables"][0]["unit"] = "cm"; }, "Use mm or degree."},
    {"value as text", [](json& d) { d["variables"][0]["value"] = "5"; }, "Expected a numeric dimension."},
    {"value above the range", [](json& d) { d["variables"][0]["value"] = 1000001; }, "Dimension outside supported range."},
    {"no dimensions", [](json& d) { d["variables"] = json::array(); }, "Define 1 to 32 dimensions."},
    {"33 segments before faulty dimensions",
     [](json& d) {
         // This definition has two faults, 33 segments and no dimensions. The message is about the
         // segments, which fixes the order of the two checks; a client sees the first fault only.
         d["segments"] = json::array();
         for (int i = 0; i < 33; ++i)
             d["segments"].push_back(straightBar()["segments"][0]);
         d["variables"] = json::array();
     },
     "Supply 1 to 32 ordered sides."},
    {"segment of no length", [](json& d) { seg(d)["to"] = {100, 150}; }, "A segment needs distinct endpoints."},
    {"line with an on-arc point", [](json& d) { seg(d)["through"] = {700, 100}; },
     "Expected a line or an arc with an on-arc point."},
    {"unknown segment type", [](json& d) { seg(d)["type"] = "spline"; }, "Expected a line or an arc with an on-arc point."},
    {"unknown steel type", [](json& d) { d["steel_type"] = "beam"; }, "Unknown steel type."},
    {"unknown basis", [](json& d) { d["dimension_basis"] = 1; }, "Specify inside or outside dimensions."},
    {"hook of 45 degrees", [](json& d) { d["end_hook"] = {{"angle_degrees", 45}, {"direction", "up"}}; },
     "Hook angle must be 90, 135 or 180 degrees."},
    {"hook direction left", [](json& d) { d["start_hook"] = {{"angle_degrees", 135.0}, {"direction", "left"}}; },
     "Specify the hook direction in the native local frame."},
    {"label ratio 0.20", [](json& d) { d["label_height_ratio"] = 0.20; }, ""},
    {"label ratio 0.21", [](json& d) { d["label_height_ratio"] = 0.21; }, "label_height_ratio must be between 0.02 and 0.20."},
};

TEST(CustomShape, DefinitionChecksInOrderWithTheirMessages)
{
    for (const Case& c : kCases) {
        json d = straightBar();
        c.edit(d);
        // The first character of the message tells whether the case is accepted: an empty text
        // starts with the terminating zero and gives an empty expectation, which is what convert
        // returns on success.
        const std::string expected = *c.message ? std::string("INVALID_CUSTOM_SHAPE: ") + c.message : "";
        EXPECT_EQ(convert(d), expected) << c.name;
    }
}

TEST(CustomShape, MissingMembersFailInTheJsonLibrary)
{
    for (const char* member : {"steel_type", "start_hook", "segments", "variables"}) {
        json d = straightBar();
        // A member that is absent is not reported as INVALID_CUSTOM_SHAPE. It surfaces as an
        // exception of the JSON library, so a caller of parseCustomShape has to be ready for both
        // kinds.
        d.erase(member);
        CVor_ModelRecord record;
        EXPECT_THROW(parseCustomShape(d, record), json::exception) << member;
    }
    json d = straightBar();
    // A member of the wrong type can end the same way: the formula is read as text, and a number
    // there throws in the library.
    seg(d)["length_formula"] = 5;
    CVor_ModelRecord record;
    EXPECT_THROW(parseCustomShape(d, record), json::exception);
}

TEST(CustomShape, ConversionFillsTheRecord)
{
    json d = straightBar();
    d["steel_type"] = "stirrup";
    d["dimension_basis"] = "inside";
    d["start_hook"] = {{"angle_degrees", 135}, {"direction", "down"}};
    // T is pushed before addUpLeg appends B, which gives the order A, T, B that the checks by
    // index below rely on.
    d["variables"].push_back(dim("T", "degree", 60));
    addUpLeg(d, "T");
    CVor_ModelRecord r;
    parseCustomShape(d, r);

    EXPECT_EQ(r.m_kind, 1);
    // Inside dimensions give 0 here. The record also has no ID yet after the conversion.
    EXPECT_EQ(r.m_outDim, 0);
    EXPECT_TRUE(r.getID().isNull());
    EXPECT_EQ(r.m_leftHook.m_hook, 1);
    EXPECT_EQ(r.m_leftHook.m_ang, unsigned(VOR_HOOK_135));
    EXPECT_EQ(r.m_leftHook.m_direct, unsigned(VOR_HOOK_COUNTERCLOCKWISE));
    // A null hook switches the end off with m_hook 0, but its angle and direction still get the
    // values for 90 degrees and counterclockwise instead of being left unset.
    EXPECT_EQ(r.m_rightHook.m_hook, 0);
    EXPECT_EQ(r.m_rightHook.m_ang, unsigned(VOR_HOOK_90));
    EXPECT_EQ(r.m_rightHook.m_direct, unsigned(VOR_HOOK_COUNTERCLOCKWISE));

    // The five standard variables first, unchanged in type; then the dimensions in order.
    ASSERT_EQ(r.getVarArraySize(), 8);
    const char* names[] = {"d", "lae", "lle", "la", "bhc", "A", "T", "B"};
    // Label height: the sketch spans 1300 x 140, 0.13 of 1300 is 169.
    for (int i = 0; i < 8; ++i) {
        const CVor_Variable* v = r.m_vars[i];
        EXPECT_EQ(v->m_text, CString(names[i]));
        // The first five are hidden and the dimensions of the definition editable, so the user is
        // offered just the latter.
        EXPECT_EQ(v->m_varType, i < 5 ? VOR_VAR_HIDDEN : VOR_VAR_EDITABLE) << names[i];
        if (i >= 5) {
            EXPECT_EQ(v->m_txtHigh, 169) << names[i];
            EXPECT_EQ(v->m_align, 6u);
        }
    }
    EXPECT_EQ(r.m_vars[6]->getVarUnit(), unsigned(VOR_UNIT_DEGREE));
    EXPECT_EQ(r.m_vars[7]->m_value, 300);
    // Both value members take the number from the definition; checking one would not show that the
    // other was filled.
    EXPECT_EQ(r.m_vars[7]->m_valueE, 300);

    ASSERT_EQ(r.getSideArraySize(), 2);
    EXPECT_EQ(r.m_sides[0]->m_lengthFormula, CString("A"));
    EXPECT_EQ(r.m_sides[0]->m_angleFormula, CString("0"));
    EXPECT_EQ(r.m_sides[1]->m_angleFormula, CString("T"));
    // The length comes from the formula and the dimension, not from the drawing: the line is 1300
    // units long in the sketch, but A is 1000.
    EXPECT_EQ(r.m_sides[0]->m_length, 1000);
    EXPECT_EQ(r.m_sides[1]->m_length, 300);
    // The angle follows T as well, so it is 60 although the sketch shows a right angle. The sketch
    // gives the picture and the formulas give the measures.
    EXPECT_DOUBLE_EQ(r.m_sides[1]->m_angle, 60);
    EXPECT_EQ(r.m_sides[1]->m_color, 255u);
}

TEST(CustomShape, CollinearLinesStayTwoSidesAndNumericAnglesAreWrittenOut)
{
    // A joint angle of 180 means straight on, so both lines lie on the x axis. They could be drawn
    // as one line, but each has its own formula and so has to stay a side.
    json d = json::parse(R"({
        "steel_type": "bar", "dimension_basis": "outside", "start_hook": null, "end_hook": null,
        "start": [0, 0],
        "segments": [{"type": "line", "to": [100, 0], "length_formula": "A", "joint_angle": 0},
                     {"type": "line", "to": [200, 0], "length_formula": "2*B", "joint_angle": 180}],
        "variables": [{"name": "A", "unit": "mm", "value": 400, "label_at": [50, 20]},
                      {"name": "B", "unit": "mm", "value": 250, "label_at": [150, 20]}]})");
    CVor_ModelRecord r;
    parseCustomShape(d, r);
    ASSERT_EQ(r.getSideArraySize(), 2);
    EXPECT_EQ(r.m_sides[0]->getEnd(), CPoint(100, 0));
    // The second side starts where the first ends. A segment in the definition names its end point
    // alone, so the start is carried over from the one before.
    EXPECT_EQ(r.m_sides[1]->getStart(), CPoint(100, 0));
    EXPECT_EQ(r.m_sides[1]->getEnd(), CPoint(200, 0));
    EXPECT_EQ(r.m_sides[0]->m_length, 400);
    // The factor is applied to the value: 2 * 250 = 500.
    EXPECT_EQ(r.m_sides[1]->m_length, 500);
    // A numeric angle is stored as formula text with six decimals, while the 0 of a first segment
    // is stored as "0".
    EXPECT_EQ(r.m_sides[1]->m_angleFormula, CString("180.000000"));
    // A sketch 200 x 0 wide: 0.13 of it is 26; a tiny one still gets height 1.
    EXPECT_EQ(r.m_vars[5]->m_txtHigh, 26);
    // The sketch shrinks to a width of 2, and 0.13 of that is 0.26, which would come to height 0
    // without the lower limit of 1.
    d["segments"][1]["to"] = {2, 0};
    d["segments"][0]["to"] = {1, 0};
    CVor_ModelRecord small;
    parseCustomShape(d, small);
    EXPECT_EQ(small.m_vars[5]->m_txtHigh, 1);
}

std::string sha256(const std::string& s)
{
    // Computes the digest directly with Qt as 64 lower-case hex digits, so the expected hash below
    // does not depend on customShapeHash.
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(CustomShape, DraftHashIsOverTheCanonicalText)
{
    // The text has extra blanks and its members out of order. The canonical form sorts the keys at
    // each level and drops the blanks. It is far from a complete definition, so hashing does not
    // check the shape.
    const std::string text = R"({ "variables": [ {"value": 2, "name": "A"} ],  "steel_type": "bar" })";
    const std::string canonical = R"({"steel_type":"bar","variables":[{"name":"A","value":2}]})";
    // The hashed text begins with a fixed line ended by a newline, then the canonical JSON.
    // Changing either one changes the hashes that clients hold.
    EXPECT_EQ(customShapeHash(json::parse(text)), sha256("tolm-custom-layout-v2\n" + canonical));

    const std::string reordered = R"({"steel_type":"bar",
        "variables":[{"name":"A","value":2}]})";
    EXPECT_EQ(customShapeHash(json::parse(reordered)), customShapeHash(json::parse(text)));
    // 2 and 2.0 are equal as numbers, but they are written differently in the canonical text, so a
    // client must send the definition with the same kind of number it previewed.
    const std::string asFloat = R"({"steel_type":"bar","variables":[{"name":"A","value":2.0}]})";
    EXPECT_NE(customShapeHash(json::parse(asFloat)), customShapeHash(json::parse(text)));
    // Members that the shape does not need count as well, even one with an empty text.
    const std::string extra = R"({"steel_type":"bar","variables":[{"name":"A","value":2}],"note":""})";
    EXPECT_NE(customShapeHash(json::parse(extra)), customShapeHash(json::parse(text)));
    EXPECT_EQ(customShapeHash(json::parse(text)).size(), 64u);
}

TEST(CustomShape, DraftHashCheck)
{
    const json d = straightBar();
    const std::string hash = customShapeHash(d);
    EXPECT_NO_THROW(checkDraftHash({{"draft_hash", hash}}, d));
    // Returns the error text, or an empty string when the hash is accepted. The definition d stays
    // the same throughout and only the parameters vary.
    const auto error = [&](const json& params) {
        try {
            checkDraftHash(params, d);
        } catch (const BridgeError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // An absent hash, an empty one and one of 201 characters are all refused as a bad argument,
    // before the question whether the draft changed.
    EXPECT_EQ(error(json::object()), "INVALID_ARGUMENT: draft_hash");
    EXPECT_EQ(error({{"draft_hash", ""}}), "INVALID_ARGUMENT: draft_hash");
    EXPECT_EQ(error({{"draft_hash", std::string(201, 'a')}}), "INVALID_ARGUMENT: draft_hash");
    json changed = d;
    // The hash is well formed but belongs to a definition in which A is 1001 and not 1000. That is
    // reported as a changed draft, so the client knows to preview again and not to repair its
    // request.
    changed["variables"][0]["value"] = 1001;
    EXPECT_EQ(error({{"draft_hash", customShapeHash(changed)}}),
              "DRAFT_CHANGED: Preview the current definition before applying or saving it.");
}

} // namespace
