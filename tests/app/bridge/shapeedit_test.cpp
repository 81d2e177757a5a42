// Shapes put on bar rows through the bridge: catalog shapes with the client's values in mm,
// embedded custom shapes and the label scale of a custom shape, each an edit of the runner.
#include "../../model/armix_util.h"
#include "bridgecatalog.h"
#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgerows.h"
#include "modeluse.h"
#include "plainhost.h"
#include "setuptable.h"
#include "shapefixture.h"

#include "SetrixSettings.h"

#include <functional>
#include <memory>

using nlohmann::json;
using namespace bridge_test;

namespace {

// An L of legs A and B (mm) joined at the angle T (degrees) with a 90-degree start hook.
json jointDefinition()
{
    // Builds on the two-leg L of angleDefinition, whose second joint is the literal 90. Naming T
    // there instead turns the angle into a variable the client has to supply.
    json d = angleDefinition();
    d["variables"].push_back({{"name", "T"}, {"unit", "degree"}, {"value", 90}, {"label_at", {1300, 200}}});
    // Index 1 is the second segment, the leg measured by B; its joint is where the two legs meet.
    d["segments"][1]["joint_angle"] = "T";
    return d;
}

// The user library holds 230-001: that L with a count N (default 2) that no side uses.
void writeUserShape(double a = 2000)
{
    // The value a is the stored length of leg A in mm. Another value changes the shape_hash that
    // get_shape returns, which is how the tests play a library edit.
    json d = jointDefinition();
    d["variables"][0]["value"] = a;
    CVor_ModelRecordMainLib lib;
    auto* sub = new CVor_ModelRecordSubLib(CString("形"));
    sub->m_mainId = 230;
    auto* r = new CVor_ModelRecord;
    parseCustomShape(d, *r);
    r->AddVar(CString("N"), 10, 10, 1, 6, 0, 0);
    // AddVar appends, so the new variable is picked up as the last one of the array. It becomes a
    // count here, which is why values such as 2.5 are refused for it and why its value is not
    // scaled like a length.
    CVor_Variable* n = r->m_vars[r->m_vars.GetUpperBound()];
    n->m_varType = VOR_VAR_COUNT;
    n->m_value = n->m_valueE = 2;
    r->m_id = CSteelRecordId(230, 1);
    // The record goes into the sub-library and that into lib as raw pointers, so both have to stay
    // alive until saveLib has written them.
    sub->getModelArray()->Add(r);
    lib.partArray(CVor_ModelRecordMainLib::USER_PART)->Add(sub);
    // ASSERT_EQ needs a function returning void and leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(lib.saveLib(userLibraryFile(), CVor_ModelRecordMainLib::USER_PART), 1);
}

// A new bar list drawn in cm (lengths in mm), filled through the bridge:
//  0 bar "1" HRB400/12, manual 5000 mm    2 text row
//  1 bar "2", locked                       3 bar "4", manual 3000 mm
// The length settings are the fixed ones of the bar tests (outer dimensions).
class ShapeEdit : public ShapeLibraries
{
protected:
    void SetUp() override
    {
        // The base class has to run first: it points XDG_DATA_HOME at a fresh folder, and
        // writeUserShape then writes its library below that folder.
        ShapeLibraries::SetUp();
        clearTheUseRecordArray();
        // The guard is made before fixedSettings changes the global settings, and is let go in
        // TearDown.
        m_settings = std::make_unique<SetrixSettingsGuard>();
        bartest::fixedSettings();
        writeUserShape();
        m_workspace = std::make_unique<BridgeWorkspace>(korvo_test::freshDir("shape-edit-ws"));
        m_docs = std::make_unique<BridgeDocuments>(*m_workspace, &m_host);
        m_id = m_docs->dispatch("new_table", json::object()).at("document_id");
        // This writes to the table directly instead of going through the bridge, so the stamp is
        // raised by hand on the next line.
        table().m_units[4] = 1;
        ++m_host.doc(0)->m_stamp;
        // Cells are sent as texts, lengths in mm even though the list is drawn in cm: "5000" ends
        // up as 500 in the bar.
        const auto bar = [](const char* number, const char* length) {
            return json{{"type", "steel"},
                        {"cells", {{"steel_no", number}, {"specification", "HRB400/12"}, {"per_piece", "2"},
                                   {"length", length}}}};
        };
        // The order of the rows fixes the indexes 0 to 3 that the tests use, so a new row belongs
        // at the end. Row 4 has to stay absent for the label scale test.
        edit("append_rows",
             {{"rows", {bar("1", "5000"), bar("2", "4000"), {{"type", "text"}, {"text", u8"说明"}}, bar("4", "3000")}}});
        // Locked only once the row exists; the tests use it to see that a lock is reported before
        // other errors.
        edit("set_locked", {{"rows", {1}}, {"locked", true}});
        // Read last, so that its hash and dimension basis match the library and the settings just
        // put in place.
        m_shape = getShape("230-001");
    }
    void TearDown() override
    {
        // The documents were built on the workspace and the host, so they go first, while both
        // still exist.
        m_docs.reset();
        m_settings.reset();
        clearTheUseRecordArray();
    }

    CVor_SetupTable& table() { return m_host.doc(0)->m_table; }
    // Looked up again on each call, so that a test sees the bar as the latest edit left it. A row
    // index past the end throws from at().
    CVor_Steel* barAt(int row) { return logicalRows(table()).at(size_t(row))->getSteelBar(); }
    std::string revision() { return m_docs->dispatch("get_table", {{"document_id", m_id}}).at("revision"); }
    json getShape(const char* id) { return m_docs->dispatch("get_shape", {{"shape_id", id}}); }
    json rowShape(int row) { return m_docs->dispatch("get_row_shape", {{"document_id", m_id}, {"row", row}}); }
    json edit(const std::string& method, json params)
    {
        // The parameters are a copy, so a caller can reuse its own object. Filling in the current
        // revision keeps a stale revision from being the cause of a refusal.
        params["document_id"] = m_id;
        params["expected_revision"] = revision();
        return m_docs->dispatch(method, params);
    }
    std::string refused(const std::string& method, const json& params)
    {
        // Gives an empty text when the edit goes through, so a comparison with an expected message
        // fails in that case too.
        return errorOf([&] { edit(method, params); });
    }
    json applyParams(int row = 0)
    {
        // The hash and the basis come from m_shape, not from the library. After a change of
        // library or settings they are out of date until the test reads m_shape again. The values
        // are in mm, T in degrees, and the count is sent as 3.0 to show that a whole number in
        // floating form is accepted.
        return {{"row", row},
                {"shape_id", "230-001"},
                {"shape_hash", m_shape.at("shape_hash")},
                {"dimension_basis", m_shape.at("active_dimension_basis")},
                {"values", {{"A", 1200}, {"B", 400}, {"T", 90}, {"N", 3.0}}},
                {"length_mode", "preserve_input"}};
    }
    json customParams(const json& definition, int row = 0)
    {
        // The hash is taken from the very definition that is sent, so the pair always agrees; a
        // test of the hash check has to overwrite draft_hash afterwards.
        return {{"row", row},
                {"definition", definition},
                {"draft_hash", customShapeHash(definition)},
                {"length_mode", "preserve_input"}};
    }

    // Members are destroyed in reverse order, so m_docs has to stay below the host and the
    // workspace it is built on.
    std::unique_ptr<SetrixSettingsGuard> m_settings;
    PlainHost m_host;
    std::unique_ptr<BridgeWorkspace> m_workspace;
    std::unique_ptr<BridgeDocuments> m_docs;
    std::string m_id;
    json m_shape;
};

CVor_Variable* var(CVor_Steel* bar, const char* name)
{
    // The function returns a value, so ASSERT cannot be used here; EXPECT puts the name of a
    // missing variable into the log.
    CVor_Variable* v = bar->getVar(CString(name));
    EXPECT_NE(v, nullptr) << name;
    return v;
}

TEST_F(ShapeEdit, ApplyShapeStoresMillimetresInTheDrawingUnit)
{
    // The names are gathered in the order get_shape lists them, and the comparison below depends
    // on that order. N is required although no side of the shape uses it.
    json required = json::array();
    for (const json& v : m_shape.at("variables"))
        if (v.at("required_input") == true)
            required.push_back(v.at("name"));
    ASSERT_EQ(required, json({"A", "B", "T", "N"}));

    const json r = edit("apply_shape", applyParams());
    const json& review = r.at("length_review");
    EXPECT_EQ(review.at("source_length_mm"), 5000.0);
    EXPECT_EQ(review.at("final_length_mm"), 5000.0);
    EXPECT_EQ(review.at("dimension_basis"), "outside");

    CVor_Steel* bar = barAt(0);
    EXPECT_EQ(bar->getRecordId(), CSteelRecordId(230, 1));
    ASSERT_NE(bar->m_ownRecord, nullptr);
    // The bar shows its own copy rather than the record in the library, which the end of this test
    // relies on.
    EXPECT_EQ(bar->m_record, bar->m_ownRecord);
    EXPECT_EQ(bar->m_ownRecord->m_id, CSteelRecordId(230, 1));
    // Lengths in cm, the angle and the count as sent.
    const std::pair<const char*, double> stored[] = {{"A", 120}, {"B", 40}, {"T", 90}, {"N", 3}};
    // A is 1200 mm / 10 = 120 cm and B is 400 / 10 = 40. The formulas have to be empty, so that
    // each variable holds a plain number.
    for (const auto& [name, value] : stored) {
        EXPECT_DOUBLE_EQ(var(bar, name)->m_value, value) << name;
        EXPECT_TRUE(var(bar, name)->m_formula.IsEmpty()) << name;
    }
    // The definition has a start hook and a null end hook, hence 1 on the left and 0 on the right.
    // An m_outDim of 1 stands for the "outside" basis.
    EXPECT_EQ(bar->m_hookLeft.m_hook, 1);
    EXPECT_EQ(bar->m_hookRight.m_hook, 0);
    EXPECT_EQ(bar->m_outDim, 1);
    // preserve_input: manual again, 5000 mm kept as 500 cm.
    EXPECT_FALSE(bar->isAutoLength());
    EXPECT_EQ(bar->m_length, 500.0f);

    // The bar keeps its own copy: a later change of the library leaves it as it is.
    const json before = rowShape(0);
    EXPECT_EQ(before.at("shape_id"), "230-001");
    writeUserShape(2500);
    // Makes sure that the library really changed; without this the comparison on the next line
    // would prove nothing.
    EXPECT_NE(getShape("230-001").at("shape_hash"), m_shape.at("shape_hash"));
    EXPECT_EQ(rowShape(0), before);
    EXPECT_DOUBLE_EQ(var(barAt(0), "A")->m_value, 120);
}

TEST_F(ShapeEdit, ApplyShapeRefusalsLeaveTheDocumentAlone)
{
    // None of these 51 names belongs to the shape, yet the expected error is about the argument
    // itself: the size of the object is checked before its names.
    json fiftyOne = json::object();
    for (int i = 0; i < 51; ++i)
        fiftyOne["V" + std::to_string(i)] = 1;
    // Each case starts from fresh valid parameters, so the error can only come from the change
    // made to them.
    const auto with = [&](const std::function<void(json&)>& change) {
        json p = applyParams();
        change(p);
        return p;
    };
    const char* const outOfRange = "INVALID_SHAPE_DIMENSION: Shape dimension out of range.";
    const char* const onlyRequired = "INVALID_SHAPE_DIMENSION: Use only the required variable names from get_shape.";
    // Neighbouring cases tell apart checks that look alike. A hash of 64 letters is well formed
    // but does not match, while one of 201 is refused as an argument. 230-002 is a proper ID
    // without a record, while 230-x is no ID at all. 110-001 and 109-001 are sent with the hash of
    // 230-001 and still give UNSUPPORTED_SHAPE, so the kind of shape is checked before the hash.
    const std::pair<json, const char*> cases[] = {
        {with([](json& p) { p["values"]["d"] = 12; }), onlyRequired},
        {with([](json& p) { p["values"]["lae"] = 300; }), onlyRequired},
        {with([](json& p) { p["values"].erase("B"); }),
         "MISSING_SHAPE_DIMENSION: Supply every required variable from get_shape."},
        // Every required name is checked before any unknown one.
        {with([](json& p) {
             // Two errors at once, T missing and AA unknown; the missing name has to win.
             p["values"].erase("T");
             p["values"]["AA"] = 1;
         }),
         "MISSING_SHAPE_DIMENSION: Supply every required variable from get_shape."},
        {with([](json& p) { p["values"]["N"] = 2.5; }), outOfRange},
        {with([](json& p) { p["values"]["A"] = 0; }), outOfRange},
        {with([](json& p) { p["values"]["B"] = -400; }), outOfRange},
        {with([](json& p) { p["values"]["A"] = 100000001; }), outOfRange},
        {with([](json& p) { p["values"]["A"] = "1200"; }),
         "INVALID_SHAPE_DIMENSION: Shape dimensions must be finite positive numbers."},
        {with([](json& p) { p["values"]["T"] = nullptr; }),
         "INVALID_SHAPE_DIMENSION: Shape dimensions must be finite positive numbers."},
        {with([&](json& p) { p["values"] = fiftyOne; }), "INVALID_ARGUMENT: values"},
        {with([](json& p) { p["values"] = json::array({1200, 400}); }), "INVALID_ARGUMENT: values"},
        {with([](json& p) { p.erase("values"); }), "INVALID_ARGUMENT: values"},
        {with([](json& p) { p["shape_hash"] = std::string(64, 'a'); }),
         "SHAPE_CHANGED: The library record changed; inspect the shape again."},
        {with([](json& p) { p["shape_hash"] = std::string(201, 'a'); }), "INVALID_ARGUMENT: shape_hash"},
        {with([](json& p) { p["dimension_basis"] = "inside"; }),
         "SHAPE_SETTINGS_CHANGED: The active inside/outside dimension mode changed; inspect the shape and "
         "confirm the dimension basis."},
        {with([](json& p) { p.erase("dimension_basis"); }), "INVALID_ARGUMENT: dimension_basis"},
        {with([](json& p) { p["shape_id"] = "110-001"; }),
         "UNSUPPORTED_SHAPE: Groups, tapered bars and trusses are not supported by this operation."},
        {with([](json& p) { p["shape_id"] = "109-001"; }),
         "UNSUPPORTED_SHAPE: Groups, tapered bars and trusses are not supported by this operation."},
        {with([](json& p) { p["shape_id"] = "230-002"; }),
         "SHAPE_NOT_FOUND: Read the current native shape catalog; do not guess IDs."},
        {with([](json& p) { p["shape_id"] = "230-x"; }), "INVALID_SHAPE_ID: Read a shape ID from the native catalog."},
        {with([](json& p) { p.erase("shape_id"); }), "INVALID_ARGUMENT: shape_id"},
        // The row's checks come first, then the shape's, then the length policy's.
        {with([](json& p) {
             // Row 1 is locked and the ID is malformed as well, so the message shows which check
             // comes first.
             p["row"] = 1;
             p["shape_id"] = "230-x";
         }),
         "ROW_LOCKED: Unlock before changing the length policy."},
        {with([](json& p) { p["row"] = 2; }), "UNSUPPORTED_STEEL: Choose an ordinary single steel row."},
        {with([](json& p) { p["length_mode"] = "Native"; }),
         "LENGTH_POLICY_REQUIRED: Choose preserve_input or native explicitly."},
        {with([](json& p) {
             // The mode is wrong in its capital letter and the count is no whole number; the
             // shape's error has to be reported before the one about the length mode.
             p["length_mode"] = "Native";
             p["values"]["N"] = 2.5;
         }),
         outOfRange},
    };
    // The revision alone would miss a change that did not raise it, so the bytes of the table are
    // compared as well. All cases run on the same table, and one comparison at the end covers them
    // together.
    const std::string rev = revision();
    const std::string bytes = Vor_BridgeTableBytes(table());
    for (const auto& [params, message] : cases)
        EXPECT_EQ(refused("apply_shape", params), message) << params.dump();
    EXPECT_EQ(revision(), rev);
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both tables byte by byte.
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == bytes);
}

TEST_F(ShapeEdit, ALibraryEditBetweenReadingAndApplying)
{
    // Only A's stored value differs from what SetUp wrote, and that is enough to make the hash in
    // m_shape out of date.
    writeUserShape(2100);
    EXPECT_EQ(refused("apply_shape", applyParams()), "SHAPE_CHANGED: The library record changed; inspect the shape again.");
    m_shape = getShape("230-001");
    edit("apply_shape", applyParams());
    EXPECT_EQ(barAt(0)->getRecordId(), CSteelRecordId(230, 1));
    // The copy is the record read again, with the client's values: the commit settles the bar as
    // showing its shape does, so the copy carries them too.
    ASSERT_NE(barAt(0)->m_ownRecord, nullptr);
    // 120 is the client's 1200 mm in cm; the record's own 2100 mm would have given 210.
    EXPECT_DOUBLE_EQ(barAt(0)->m_ownRecord->getVar(CString("A"))->m_value, 120);
    EXPECT_DOUBLE_EQ(var(barAt(0), "A")->m_value, 120);
}

TEST_F(ShapeEdit, AChangedDimensionSettingBetweenReadingAndApplying)
{
    // Switches the active basis from outside to inside while m_shape still says "outside". The
    // library is untouched, so the hash still matches and only the basis can be refused.
    Setrix_Settings().calc[0].dimType = 1;
    EXPECT_EQ(refused("apply_shape", applyParams()),
              "SHAPE_SETTINGS_CHANGED: The active inside/outside dimension mode changed; inspect the shape and "
              "confirm the dimension basis.");
    m_shape = getShape("230-001");
    ASSERT_EQ(m_shape.at("active_dimension_basis"), "inside");
    const json r = edit("apply_shape", applyParams());
    EXPECT_EQ(r.at("length_review").at("dimension_basis"), "inside");
    // The bar and its copy of the record each keep the basis, and the two have to agree.
    EXPECT_EQ(barAt(0)->m_outDim, 0);
    EXPECT_EQ(barAt(0)->m_ownRecord->m_outDim, 0);
}

// A straight system shape of one length A: with the fixed settings its native length is A itself.
TEST_F(ShapeEdit, NativeLengthIsPreviewedThenConfirmed)
{
    // This record comes from the system library of the base class and stores A as 1001 mm, so a
    // result of 1200 can only come from the value sent here.
    const json shape = getShape("101-001");
    json p = {{"row", 0},
              {"shape_id", "101-001"},
              {"shape_hash", shape.at("shape_hash")},
              {"dimension_basis", shape.at("active_dimension_basis")},
              {"values", {{"A", 1200}}},
              {"length_mode", "native"},
              {"preview_only", true}};
    const std::string rev = revision();
    const json preview = edit("apply_shape", p);
    EXPECT_EQ(preview.at("preview_only"), true);
    const json& review = preview.at("length_review");
    EXPECT_EQ(review.at("length_mode"), "native");
    EXPECT_DOUBLE_EQ(review.at("native_length_mm").get<double>(), 1200);
    EXPECT_DOUBLE_EQ(review.at("source_length_mm").get<double>(), 5000);
    // The difference is native minus source: 1200 - 5000 = -3800, negative when the bar gets
    // shorter.
    EXPECT_DOUBLE_EQ(review.at("difference_mm").get<double>(), -3800);
    EXPECT_EQ(revision(), rev);
    // The preview calculated with the new shape, but the bar in the table still has none.
    EXPECT_TRUE(barAt(0)->getRecordId().isNull());

    // Having previewed is not enough: the real edit must also carry the length the client saw.
    p.erase("preview_only");
    EXPECT_EQ(refused("apply_shape", p),
              "LENGTH_REVIEW_REQUIRED: Preview with preview_only=true, then supply the returned native_length_mm "
              "as expected_native_length_mm.");
    p["expected_native_length_mm"] = review.at("native_length_mm");
    const json r = edit("apply_shape", p);
    EXPECT_DOUBLE_EQ(r.at("length_review").at("final_length_mm").get<double>(), 1200);
    // Unlike preserve_input, the native mode leaves the bar with an automatic length.
    EXPECT_TRUE(barAt(0)->isAutoLength());
    EXPECT_DOUBLE_EQ(var(barAt(0), "A")->m_value, 120);
    EXPECT_NE(r.at("revision"), rev);
}

TEST_F(ShapeEdit, ApplyCustomShapeEmbedsItWithoutIdOrMirror)
{
    // Row 0 carries a mirrored library shape first.
    edit("apply_shape", applyParams());
    // Mirrored directly on the bar, past the bridge, so the stamp is raised by hand. The mirror
    // and the variable N are what the custom shape has to clear away.
    barAt(0)->Mirror(1);
    ++m_host.doc(0)->m_stamp;

    json d = jointDefinition();
    // The settings stay at outside, so the "inside" found on the bar later must come from the
    // definition.
    d["dimension_basis"] = "inside";
    json bad = d;
    bad["variables"][0]["unit"] = "inch";
    json wrongHash = customParams(d);
    // The hash of the same shape with the "outside" basis: a change of basis alone has to count as
    // a changed draft.
    wrongHash["draft_hash"] = customShapeHash(jointDefinition());
    const std::string rev = revision();
    EXPECT_EQ(refused("apply_custom_shape", wrongHash),
              "DRAFT_CHANGED: Preview the current definition before applying or saving it.");
    // Here the hash fits the bad definition, so the request gets past the hash check and fails on
    // the unit.
    EXPECT_EQ(refused("apply_custom_shape", customParams(bad)), "INVALID_CUSTOM_SHAPE: Use mm or degree.");
    json noHash = customParams(d);
    noHash.erase("draft_hash");
    EXPECT_EQ(refused("apply_custom_shape", noHash), "INVALID_ARGUMENT: draft_hash");
    json preview = customParams(d);
    preview["preview_only"] = true;
    EXPECT_EQ(edit("apply_custom_shape", preview).at("length_review").at("source_length_mm"), 5000.0);
    EXPECT_EQ(revision(), rev);
    // Neither the refusals nor the preview touched the mirrored library shape.
    EXPECT_EQ(barAt(0)->getMirror(), 1u);

    const json r = edit("apply_custom_shape", customParams(d));
    EXPECT_EQ(r.at("length_review").at("dimension_basis"), "inside");
    CVor_Steel* bar = barAt(0);
    EXPECT_TRUE(bar->getRecordId().isNull());
    ASSERT_NE(bar->m_ownRecord, nullptr);
    EXPECT_EQ(bar->getMirror(), 0u);
    EXPECT_EQ(bar->m_outDim, 0);
    EXPECT_EQ(bar->m_hookLeft.m_hook, 1);
    EXPECT_EQ(bar->m_hookLeft.m_ang, unsigned(VOR_HOOK_90));
    EXPECT_EQ(bar->m_hookRight.m_hook, 0);
    // The new shape replaces the old one whole: N belonged to the library shape and is not carried
    // over.
    EXPECT_EQ(bar->getVar(CString("N")), nullptr);
    // The definition's mm in cm, value and upper value alike; the angle as it was.
    const std::pair<const char*, double> stored[] = {{"A", 200}, {"B", 40}, {"T", 90}};
    // A is 2000 mm in the definition and so 200 cm here, B is 400 mm and so 40 cm.
    for (const auto& [name, value] : stored) {
        EXPECT_DOUBLE_EQ(var(bar, name)->m_value, value) << name;
        EXPECT_DOUBLE_EQ(var(bar, name)->m_valueE, value) << name;
    }
    const json shape = rowShape(0);
    EXPECT_EQ(shape.at("shape_id"), nullptr);
    EXPECT_EQ(shape.at("segments").size(), 2u);
    // The cell is given back in mm as text with six decimals, although the bar stores 500 cm.
    EXPECT_EQ(m_docs->dispatch("get_row", {{"document_id", m_id}, {"row", 0}}).at("row_data").at("cells").at("length"),
              "5000.000000");
}

TEST_F(ShapeEdit, CustomShapeLabelScale)
{
    const json d = jointDefinition();
    // Row 0 gets a custom shape and row 3 a library shape, so that both kinds of own copy are at
    // hand.
    edit("apply_custom_shape", customParams(d));
    edit("apply_shape", applyParams(3));
    const std::string rev = revision();
    // Row 1 has no custom shape either, but its lock is reported first. The list ends at row 3, so
    // row 4 is refused as an argument.
    const std::pair<json, const char*> cases[] = {
        {{{"row", 0}, {"label_height_ratio", 0.25}},
         "INVALID_CUSTOM_SHAPE: label_height_ratio must be between 0.02 and 0.20."},
        {{{"row", 0}, {"label_height_ratio", 0.01}},
         "INVALID_CUSTOM_SHAPE: label_height_ratio must be between 0.02 and 0.20."},
        {{{"row", 1}}, "ROW_LOCKED: Unlock before adjusting custom shape labels."},
        {{{"row", 2}}, "CUSTOM_SHAPE_REQUIRED: Choose a steel row with an embedded custom shape."},
        // A library shape, even as the bar's own copy, is no custom shape.
        {{{"row", 3}}, "CUSTOM_SHAPE_REQUIRED: Choose a steel row with an embedded custom shape."},
        {{{"row", 4}}, "INVALID_ARGUMENT: row"},
    };
    for (const auto& [params, message] : cases)
        EXPECT_EQ(refused("set_custom_shape_label_scale", params), message) << params.dump();
    EXPECT_EQ(edit("set_custom_shape_label_scale", {{"row", 0}, {"label_height_ratio", 0.2}, {"preview_only", true}})
                  .at("preview_only"),
              true);
    EXPECT_EQ(revision(), rev);

    // The sketch spans 1300 x 200: the height is the ratio of 1300 (0.13 unless given).
    const json r = edit("set_custom_shape_label_scale", {{"row", 0}, {"label_height_ratio", 0.2}});
    // The label scale does not touch the length, so the answer holds no length review.
    EXPECT_FALSE(r.contains("length_review"));
    for (const char* name : {"A", "B", "T"}) {
        // 0.2 x 1300 = 260. The height has to be set on the bar's variable and on the one in its
        // own record alike.
        EXPECT_EQ(var(barAt(0), name)->m_txtHigh, 260) << name;
        EXPECT_EQ(barAt(0)->m_ownRecord->getVar(CString(name))->m_txtHigh, 260) << name;
    }
    edit("set_custom_shape_label_scale", {{"row", 0}});
    // Without a ratio the default applies afresh, 0.13 x 1300 = 169; the 0.2 of the edit before is
    // not kept.
    EXPECT_EQ(var(barAt(0), "B")->m_txtHigh, 169);
    // The length stays as it was.
    EXPECT_EQ(barAt(0)->m_length, 500.0f);
}

} // namespace
