// The shape catalog: categories of both libraries, paging, shape ids, shape JSON and its hash, and
// the shape of a bar row.
#include "bridgecatalog.h"
#include "bridgedocs.h"
#include "bridgepath.h"
#include "plainhost.h"
#include "SetrixSettings.h"
#include "setuptable.h"
#include "shapefixture.h"

#include <QCryptographicHash>
#include <QFile>

using nlohmann::json;
using namespace bridge_test;

namespace {

using Catalog = ShapeLibraries;

// Id 110 appears twice in the expected list because categories sharing an id are listed
// separately, each with its own count.
TEST_F(Catalog, CategoriesOfBothLibrariesWithTheUserRevision)
{
    const json r = dispatchShapeTool("list_shape_categories", json::object());
    const json expected = json::parse(u8R"([
        {"category_id": 101, "count": 3, "library": "system", "name": "直筋"},
        {"category_id": 109, "count": 1, "library": "system", "name": "接头"},
        {"category_id": 110, "count": 25, "library": "system", "name": "箍筋"},
        {"category_id": 110, "count": 2, "library": "system", "name": "重号"},
        {"category_id": 201, "count": 3, "library": "user", "name": "我的"},
        {"category_id": 205, "count": 0, "library": "user", "name": "空"}])");
    // The built-in truss category (113) comes with every system library.
    json got = json::array();
    // The truss category is counted apart, so the fixed list below depends neither on its position
    // nor on its name and count.
    int trusses = 0;
    for (const json& c : r.at("categories"))
        c.at("category_id") == 113 ? void(++trusses) : got.push_back(c);
    EXPECT_EQ(trusses, 1);
    // JSON arrays compare element by element, so this checks the order of the categories as well
    // as their contents.
    EXPECT_EQ(got, expected);
    const QByteArray bytes = fileBytes(userLibraryFile());
    // The revision is the SHA-256 of the file's raw bytes as lowercase hex, so any rewrite with
    // other contents changes it.
    EXPECT_EQ(r.at("user_library_revision"),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString());
}

// A missing user library is no error for the category list, which simply has no user entries.
// Asking for a shape whose id lies in the user range does fail.
TEST_F(Catalog, WithoutAUserLibraryOnlySystemCategories)
{
    QFile::remove(Vor_ToQString(userLibraryFile()));
    const json r = dispatchShapeTool("list_shape_categories", json::object());
    EXPECT_EQ(r.at("user_library_revision"), "");
    for (const json& c : r.at("categories"))
        EXPECT_EQ(c.at("library"), "system");
    EXPECT_EQ(errorOf([] { dispatchShapeTool("get_shape", {{"shape_id", "201-001"}}); }),
              "LIBRARY_UNAVAILABLE: The requested native shape library is missing.");
}

TEST_F(Catalog, ABadUserLibraryFormatIsSaid)
{
    QFile f(Vor_ToQString(userLibraryFile()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The explicit length of 8 keeps the zero bytes; a QByteArray made from the bare literal would
    // end at the first of them.
    f.write(QByteArray("\x03\0\0\0\0\0\0\0", 8));
    f.close();
    EXPECT_EQ(errorOf([] { dispatchShapeTool("list_shape_categories", json::object()); }),
              "INVALID_USER_LIBRARY: Unsupported user library format.");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Two bytes are too few for the four-byte format word, and this gives the same error as a
    // wrong word. It is also asked through list_shapes, so both listing methods are covered.
    f.write("\x02\0", 2);
    f.close();
    EXPECT_EQ(errorOf([] { dispatchShapeTool("list_shapes", {{"category_id", 201}}); }),
              "INVALID_USER_LIBRARY: Unsupported user library format.");
}

TEST_F(Catalog, ADamagedOrNewerUserLibraryCannotBeRead)
{
    // The format word is right; what follows is cut, of a newer version or claims more than it holds.
    const QByteArray good = fileBytes(userLibraryFile());
    // The changes below write to bytes 4 to 8, which must exist. Bytes 0 to 3 hold the format
    // word, 4 to 7 the category count, and the first category starts at 8.
    ASSERT_GT(good.size(), 16);
    QByteArray newer = good;
    newer[8] = char(99); // the first category's version
    QByteArray cut = good.left(good.size() / 2);
    QByteArray huge = good;
    // Read as a little-endian 32-bit number, ff ff ff 7f is 2147483647, the largest positive
    // value, so a reader that trusted the count would try to go far past the end of the file.
    huge[4] = huge[5] = huge[6] = char(0xff);
    huge[7] = char(0x7f); // two thousand million categories
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"newer", newer}, {"cut in half", cut}, {"category count", huge}, {"format word only", good.left(4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(Vor_ToQString(userLibraryFile()));
        // Truncating and writing a complete variant each time keeps the cases independent: none
        // builds on the damage of the one before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        for (const char* method : {"list_shape_categories", "get_shape"}) {
            SCOPED_TRACE(method);
            // get_shape needs an id from the user range to reach the damaged file. The category
            // list fails here too, unlike with a missing file, where it still answers.
            const json params = std::string(method) == "get_shape" ? json{{"shape_id", "201-001"}} : json::object();
            EXPECT_EQ(errorOf([&] { dispatchShapeTool(method, params); }),
                      "LIBRARY_UNAVAILABLE: The native shape library could not be read.");
        }
    }
}

TEST_F(Catalog, PagesOfACategoryTheFirstOfTwoWithOneId)
{
    struct Page
    {
        int offset;
        size_t items;
        // Built from nullptr this is a JSON null, which is what next_offset must be when no
        // further page exists.
        json next;
        const char* first;
    };
    // With 25 shapes and a limit of 10, offset 10 gives 110-011 to 110-020 and points to 20.
    // Offset 20 leaves five and ends the paging. Offset 30 lies past the end and gives an empty
    // page, not an error, with the total still 25.
    const Page pages[] = {{10, 10, 20, "110-011"}, {20, 5, nullptr, "110-021"}, {30, 0, nullptr, nullptr}};
    for (const Page& p : pages) {
        const json r = dispatchShapeTool("list_shapes", {{"category_id", 110}, {"offset", p.offset}, {"limit", 10}});
        EXPECT_EQ(r.at("total"), 25) << p.offset;
        EXPECT_EQ(r.at("category_name"), u8"箍筋");
        EXPECT_EQ(r.at("items").size(), p.items) << p.offset;
        EXPECT_EQ(r.at("next_offset"), p.next) << p.offset;
        if (p.first)
            EXPECT_EQ(r.at("items")[0].at("shape_id"), p.first);
    }
    // Without offset and limit ten items come back. They are summaries: the segments are left to
    // get_shape, which keeps a page short.
    const json byDefault = dispatchShapeTool("list_shapes", {{"category_id", 110}});
    EXPECT_EQ(byDefault.at("items").size(), 10u);
    EXPECT_FALSE(byDefault.at("items")[0].contains("segments"));
    // The second sub-library with id 110 is never what the id names.
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "110-001"}}).at("variables")[5].at("name"), "A");
    EXPECT_EQ(dispatchShapeTool("list_shapes", {{"category_id", 201}}).at("total"), 3);
}

TEST_F(Catalog, ParameterFaults)
{
    // Types are checked as strictly as ranges: 10.0 is refused for being a floating-point number
    // and "110" for being a string. The ids 0 and 1000000 are out of range, while 150 and 202 are
    // valid numbers that no category has, so they get a different error code.
    const std::pair<json, const char*> cases[] = {
        {{{"category_id", 110}, {"limit", 21}}, "INVALID_ARGUMENT: limit"},
        {{{"category_id", 110}, {"limit", 0}}, "INVALID_ARGUMENT: limit"},
        {{{"category_id", 110}, {"limit", 10.0}}, "INVALID_ARGUMENT: limit"},
        {{{"category_id", 110}, {"offset", -1}}, "INVALID_ARGUMENT: offset"},
        {{{"category_id", 110}, {"offset", 1000001}}, "INVALID_ARGUMENT: offset"},
        {{{"category_id", 0}}, "INVALID_ARGUMENT: category_id"},
        {{{"category_id", 1000000}}, "INVALID_ARGUMENT: category_id"},
        {{{"category_id", "110"}}, "INVALID_ARGUMENT: category_id"},
        {json::object(), "INVALID_ARGUMENT: category_id"},
        {{{"category_id", 150}}, "CATEGORY_NOT_FOUND: Read list_shape_categories first."},
        {{{"category_id", 202}}, "CATEGORY_NOT_FOUND: Read list_shape_categories first."},
    };
    // The whole message is compared, so the text after the code is fixed too; the dumped
    // parameters name the case that failed.
    for (const auto& [params, message] : cases)
        EXPECT_EQ(errorOf([&] { dispatchShapeTool("list_shapes", params); }), message) << params.dump();
    EXPECT_EQ(errorOf([] { dispatchShapeTool("get_shape", json::object()); }), "INVALID_ARGUMENT: shape_id");
    EXPECT_EQ(errorOf([] { dispatchShapeTool("draw_shape", json::object()); }),
              "UNKNOWN_METHOD: Unsupported shape catalog operation.");
}

TEST_F(Catalog, ShapeIdTexts)
{
    // Each part needs one to six digits and a value above zero. Digits are counted, not the value:
    // 0001234 is refused for its seven digits although 1234 would fit. A leading space, a letter,
    // a second dash or a missing part is refused as well.
    for (const char* bad : {"0-001", "101-", "-001", "1234567-001", "101-0001234", "101-00a", "101-001-1", "101",
                            "101-000", " 101-001"})
        EXPECT_EQ(errorOf([&] { parseShapeId(bad); }), "INVALID_SHAPE_ID: Read a shape ID from the native catalog.")
            << bad;
    EXPECT_EQ(parseShapeId("101-1"), CSteelRecordId(101, 1));
    EXPECT_EQ(parseShapeId("101-001"), CSteelRecordId(101, 1));
    EXPECT_EQ(parseShapeId("999999-999999"), CSteelRecordId(999999, 999999));
    // The complete answers are compared, so the shape_id returned must not depend on how the
    // request wrote it.
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "101-1"}}),
              dispatchShapeTool("get_shape", {{"shape_id", "101-001"}}));
    // The id is well formed, but category 101 has only three shapes, so the fault is reported by
    // the lookup and not by the parser.
    EXPECT_EQ(errorOf([] { dispatchShapeTool("get_shape", {{"shape_id", "101-009"}}); }),
              "SHAPE_NOT_FOUND: Read the current native shape catalog; do not guess IDs.");
    // A user-range id is looked up in the user library only.
    EXPECT_EQ(errorOf([] { dispatchShapeTool("get_shape", {{"shape_id", "201-003"}}); }),
              "SHAPE_NOT_FOUND: Read the current native shape catalog; do not guess IDs.");
}

TEST_F(Catalog, ShapeJson)
{
    // A user shape made from the angle definition: a hook at its start, two legs.
    {
        // dispatchShapeTool takes user shapes from the library file, so the record has to be saved
        // before it can be asked for. The assertion on saveLib stops the test there instead of
        // letting the later checks fail for want of the shape.
        CVor_ModelRecordMainLib lib;
        auto* sub = new CVor_ModelRecordSubLib(CString("角"));
        sub->m_mainId = 230;
        auto* r = new CVor_ModelRecord;
        parseCustomShape(angleDefinition(), *r);
        r->m_id = CSteelRecordId(230, 7);
        sub->getModelArray()->Add(r);
        lib.partArray(0)->Add(sub);
        ASSERT_EQ(lib.saveLib(userLibraryFile(), 0), 1);
    }
    const json s = dispatchShapeTool("get_shape", {{"shape_id", "230-7"}});
    // Asked for as 230-7, the shape answers with its number padded to three digits.
    EXPECT_EQ(s.at("shape_id"), "230-007");
    EXPECT_EQ(s.at("supported"), true);
    EXPECT_EQ(s.at("is_group"), false);
    EXPECT_EQ(s.at("steel_type"), 0);
    EXPECT_EQ(s.at("has_left_hook"), true);
    EXPECT_EQ(s.at("has_right_hook"), false);
    EXPECT_EQ(s.at("hooks").at("left"),
              json::parse(R"({"present": true, "angle_degrees": 90, "native_direction_code": 8,
                  "direction_note": "Direction is in the native shape's local coordinates; inspect the preview."})"));
    // The right hook is absent, yet its entry is still there with a null angle, so a client can
    // read both sides in the same way.
    EXPECT_EQ(s.at("hooks").at("right").at("angle_degrees"), nullptr);
    EXPECT_EQ(s.at("library_dimension_basis"), "outside");
    const json& vars = s.at("variables");
    ASSERT_EQ(vars.size(), 7u);
    // Whole objects are compared, so an extra key fails as well: d must come without the
    // label_height_sketch that B has. B is a required input and d is not.
    EXPECT_EQ(vars[0], json::parse(R"({"name": "d", "unit": "mm", "required_input": false, "native_type": 0,
                                       "formula": ""})"));
    EXPECT_EQ(vars[6], json::parse(R"({"name": "B", "unit": "mm", "required_input": true, "native_type": 2,
                                       "formula": "", "label_height_sketch": 169})"));
    ASSERT_EQ(s.at("segments").size(), 2u);
    // The second leg runs straight down the sketch, 200 units from y 250 to y 50, while its real
    // length is the formula B. The angle is a formula text too, so 90 appears with six decimals.
    EXPECT_EQ(s.at("segments")[1], json::parse(R"({"type": "line", "start": [1400, 250], "end": [1400, 50],
                  "third_point_raw": [0, 0], "length_formula": "B", "angle_formula": "90.000000"})"));
    EXPECT_EQ(s.at("coordinate_note"),
              "Sketch coordinates are for preview only, not millimetres; formulas are native library data.");

    // The same stored record gives the same hash; a changed one another.
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "230-007"}}).at("shape_hash"), s.at("shape_hash"));
    {
        CVor_ModelRecordMainLib lib;
        ASSERT_EQ(lib.loadLib(userLibraryFile(), 0), 1);
        (*lib.partArray(0))[0]->getModel(CSteelRecordId(230, 7))->getVar("B")->m_value = 401;
        ASSERT_EQ(lib.saveLib(userLibraryFile(), 0), 1);
    }
    // Only the stored value of B was changed. The variable entries checked above show no value, so
    // the hash has to cover more of the record than those entries do.
    EXPECT_NE(dispatchShapeTool("get_shape", {{"shape_id", "230-007"}}).at("shape_hash"), s.at("shape_hash"));
}

TEST_F(Catalog, SupportedShapesAndTheActiveBasis)
{
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "110-001"}}).at("supported"), false);
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "109-001"}}).at("supported"), false);
    EXPECT_EQ(dispatchShapeTool("get_shape", {{"shape_id", "101-001"}}).at("supported"), true);
    // One field at a time is set to a refused value and put back before the next, so each refusal
    // has a single cause.
    CVor_ModelRecord r;
    r.m_steelGroup = 1;
    EXPECT_FALSE(isSupportedShape(&r));
    r.m_steelGroup = 0;
    r.m_kind = 2;
    EXPECT_FALSE(isSupportedShape(&r));
    r.m_kind = 0;
    r.m_multiVal = 1;
    EXPECT_FALSE(isSupportedShape(&r));
    EXPECT_FALSE(isSupportedShape(nullptr));

    // The settings are shared by the whole process and s refers to them directly, so they are
    // copied here and put back at the end. The checks between are EXPECT, which carries on after a
    // failure and so still reaches the restoring line.
    SetrixSettings& s = Setrix_Settings();
    const SetrixSettings saved = s;
    // A bar with the default kind reads calc[0] and a record of kind 1 reads calc[1]; 0 means
    // outside and 1 inside. Swapping the two values below shows that each record follows its own
    // entry.
    s.calc[0].dimType = 0;
    s.calc[1].dimType = 1;
    CVor_ModelRecord bar, stirrup;
    stirrup.m_kind = 1;
    EXPECT_EQ(activeDimensionBasis(bar), "outside");
    EXPECT_EQ(activeDimensionBasis(stirrup), "inside");
    s.calc[0].dimType = 1;
    s.calc[1].dimType = 0;
    EXPECT_EQ(activeDimensionBasis(bar), "inside");
    EXPECT_EQ(activeDimensionBasis(stirrup), "outside");
    s = saved;
}

TEST_F(Catalog, RowShapeThroughTheDocumentDispatcher)
{
    QTemporaryDir workspace;
    BridgeWorkspace ws(workspace.path());
    PlainHost host;
    // Constructed from the workspace and the host, so it is declared after both and destroyed
    // before them.
    BridgeDocuments docs(ws, &host);
    CVor_SetupTable& t = static_cast<PlainDoc*>(host.newDocument())->m_table;
    // The rows are numbered from zero in the order they are added, so the table must be empty
    // first: row 0 is text, rows 1 and 2 are bars.
    t.clearnAllLineOnly();
    CStringArray texts;
    texts.Add(CString("说明"));
    t.Add(texts);
    CVor_Steel bar;
    bar.setSteel(3, 12, 0);
    bar.setNum(1);
    t.Add(bar);
    CVor_SetupTableLine* custom = t.Add(bar);
    // Only the second bar gets a record of its own, so row 1 stays a steel row without a shape.
    // The record's id is a default one that names no catalog shape, which is why the answer has a
    // null shape_id but still one segment.
    custom->getSteel()->m_ownRecord = shapeRecord(CSteelRecordId());

    // The dispatcher gives out the document ids, so the test reads the id from the list first and
    // passes it with every row request.
    const std::string id = docs.dispatch("list_documents", json::object()).at("documents")[0].at("document_id");
    const auto rowShape = [&](int row) { return docs.dispatch("get_row_shape", {{"document_id", id}, {"row", row}}); };
    EXPECT_EQ(errorOf([&] { rowShape(0); }), "NOT_STEEL: Select a steel row.");
    EXPECT_EQ(errorOf([&] { rowShape(1); }), "NO_SHAPE: This row does not contain a shape.");
    const json r = rowShape(2);
    EXPECT_EQ(r.at("shape_id"), nullptr);
    EXPECT_EQ(r.at("segments").size(), 1u);
    EXPECT_EQ(r.at("document_id"), id);
    // The catalog methods need no document.
    EXPECT_EQ(docs.dispatch("list_shapes", {{"category_id", 101}}).at("total"), 3);
}

} // namespace
