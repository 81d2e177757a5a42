// Bar-list rows as the bridge shows them: row objects, the table summary and the row reads.
#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgerequest.h"
#include "bridgerows.h"
#include "bridgetext.h"
#include "plainhost.h"
#include "setuptable.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using namespace bridge_test;

namespace {

// Turns the outcome of a call into text that a case table can compare. A BridgeError gives its
// bare message, another std::exception gets the prefix "other: ", and a call that throws nothing
// gives an empty string. A thrown value of a different type, such as an int, passes through.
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

CVor_SetupTableLine* addElement(CVor_SetupTable& t, const char* name, int count, const char* remark)
{
    // The line is filled before it goes into the table, and the same pointer is returned. Callers
    // in these tests do not delete it.
    auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    l->setNull(0);
    l->setElement(CString(name));
    l->setEleNum(count);
    l->setEleRemark(CString(remark));
    t.addLine(l);
    return l;
}

// A manual bar of `length` mm.
CVor_SetupTableLine* addBar(CVor_SetupTable& t, const char* number, int grade, float d, int perPiece, int length,
                            const char* remark = "")
{
    // The bar is built on the stack and handed to the table, which returns the line it made.
    // Callers use that line for what the parameters do not cover, such as the lock, the spacing or
    // the group mark.
    CVor_Steel bar;
    bar.setSteelId(CString(number));
    bar.setSteel(grade, d, 0);
    bar.setNum(perPiece);
    // Automatic length is switched off before the length is set, so the row reports the given
    // millimetres and the mode "manual".
    bar.setAutoLength(0);
    bar.setLength(length);
    bar.setRemark(CString(remark));
    return t.Add(bar);
}

// The cells go in by column order. In the fixture's text row the first lands in steel_no, the
// second in specification and the eleventh in remark.
void addText(CVor_SetupTable& t, std::initializer_list<const char*> cells)
{
    CStringArray texts;
    for (const char* c : cells)
        texts.Add(CString(c));
    t.Add(texts);
}

void addEmpty(CVor_SetupTable& t)
{
    // The cast picks the overload that takes a bar pointer. A null bar gives an empty line, which
    // the bridge lists as "blank" when other lines follow it.
    t.Add(static_cast<CVor_Steel*>(nullptr));
}

// Every row kind: a bar above the first element, an element, bars (valid, locked, invalid,
// grouped), a text row, a blank row between lines, an image line and empty lines at the end.
void fixture(CVor_SetupTable& t)
{
    t.clearnAllLineOnly();
    // Bars above the first element multiply by this count instead of an element's. Row 0 has 2
    // pieces, so its total is 2 * 3 = 6.
    t.m_defaultEleNum = 3;
    addBar(t, "0", 3, 8, 2, 1000);
    // From here on the rows belong to KL1 with 2 members. Row 2 has 3 pieces of 6 m, which gives 3
    // * 2 = 6 bars and 36 m.
    addElement(t, "KL1", 2, "二层");
    CVor_SetupTableLine* first = addBar(t, "1", 3, 20, 3, 6000, "梁底");
    first->getSteelBar()->setJianju(CString("200"));
    // The lock turns off each editable flag of this row, but its values are still computed: 1 * 2
    // = 2 bars of 3.45 m make 6.9 m.
    addBar(t, "2", 33, 20, 1, 3450)->setLock(1);
    addEmpty(t);
    // This grade and diameter are refused as a calculation. The cells still show the table's own
    // totals, 4 * 2 = 8 bars, while "calculated" leaves out count, length and weight and the row
    // carries INVALID_STEEL.
    addBar(t, "3", 99, 2.5f, 4, 1000);
    CVor_SetupTableLine* grouped = addBar(t, "4", 3, 12, 2, 2000);
    // The group mark alone makes the row unsupported for calculation: its length and total cells
    // are empty and none of its cells can be edited.
    grouped->getSteelBar()->m_steelGroup = 1;
    addText(t, {"说明", "HRB400 钢筋", "", "", "", "", "", "", "", "", "见图"});
    CVor_SteelStartReference sketch;
    t.AddImagLine(&sketch)->setNull(0);
    addEmpty(t);
    addEmpty(t);
}

// Calls the row reads on a bare table, with no document, workspace or revision around it. Faults
// come out as exceptions, which is what errorOf needs.
json read(CVor_SetupTable& t, const char* method, const json& params = json::object())
{
    return dispatchRead(t, method, params);
}

} // namespace

TEST(BridgeRows, ListRowsOfEveryRowKind)
{
    CVor_SetupTable t;
    fixture(t);
    // The expected reply is compared as text, so it also pins the key order, which the JSON
    // library sorts by name, and the number format. Row 3 shows the difference between the two
    // number forms: the cell has "17.043000" with six decimals, while "calculated" has the plain
    // double 17.043000000000003. An element row puts its name in steel_no and its member count in
    // per_piece.
    const std::string golden = std::string(R"({"has_more":false,"items":[)") +
        u8R"({"calculated":{"automatic_length":false,"count":6.0,"diameter_mm":8.0,"grade":3,"length_m":6.0,"length_mode":"manual","shape_embedded":false,"weight_kg":2.37},"calculation_error":"","cells":{"length":"1000.000000","per_piece":"2","remark":"","shape":"","spacing":"","specification":"HRB400/8","start":"","steel_no":"0","total_count":"6.000000","total_length":"6.000000","total_weight":"2.370000"},"editable":{"length":true,"per_piece":true,"remark":true,"shape":false,"spacing":true,"specification":true,"start":false,"steel_no":true,"total_count":false,"total_length":false,"total_weight":false},"element":"","element_count":3,"locked":false,"row":0,"type":"steel"},)" +
        u8R"({"calculated":{},"calculation_error":"","cells":{"length":"","per_piece":"2","remark":"二层","shape":"","spacing":"","specification":"","start":"","steel_no":"KL1","total_count":"","total_length":"","total_weight":""},"editable":{"length":false,"per_piece":true,"remark":true,"shape":false,"spacing":false,"specification":false,"start":false,"steel_no":true,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":1,"type":"element"},)" +
        u8R"({"calculated":{"automatic_length":false,"count":6.0,"diameter_mm":20.0,"grade":3,"length_m":36.0,"length_mode":"manual","shape_embedded":false,"weight_kg":88.92},"calculation_error":"","cells":{"length":"6000.000000","per_piece":"3","remark":"梁底","shape":"","spacing":"200","specification":"HRB400/20","start":"","steel_no":"1","total_count":"6.000000","total_length":"36.000000","total_weight":"88.920000"},"editable":{"length":true,"per_piece":true,"remark":true,"shape":false,"spacing":true,"specification":true,"start":false,"steel_no":true,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":2,"type":"steel"},)" +
        u8R"({"calculated":{"automatic_length":false,"count":2.0,"diameter_mm":20.0,"grade":33,"length_m":6.9,"length_mode":"manual","shape_embedded":false,"weight_kg":17.043000000000003},"calculation_error":"","cells":{"length":"3450.000000","per_piece":"1","remark":"","shape":"","spacing":"","specification":"HRB400E/20","start":"","steel_no":"2","total_count":"2.000000","total_length":"6.900000","total_weight":"17.043000"},"editable":{"length":false,"per_piece":false,"remark":false,"shape":false,"spacing":false,"specification":false,"start":false,"steel_no":false,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":true,"row":3,"type":"steel"},)" +
        u8R"({"calculated":{},"calculation_error":"","cells":{"length":"","per_piece":"","remark":"","shape":"","spacing":"","specification":"","start":"","steel_no":"","total_count":"","total_length":"","total_weight":""},"editable":{"length":false,"per_piece":false,"remark":false,"shape":false,"spacing":false,"specification":false,"start":false,"steel_no":false,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":4,"type":"blank"},)" +
        u8R"({"calculated":{"automatic_length":false,"diameter_mm":2.5,"grade":99,"length_mode":"manual","shape_embedded":false},"calculation_error":"INVALID_STEEL: check specification, length, dimensions and count.","cells":{"length":"1000.000000","per_piece":"4","remark":"","shape":"","spacing":"","specification":"99/2.5","start":"","steel_no":"3","total_count":"8.000000","total_length":"8.000000","total_weight":"0.308500"},"editable":{"length":true,"per_piece":true,"remark":true,"shape":false,"spacing":true,"specification":true,"start":false,"steel_no":true,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":5,"type":"steel"},)" +
        u8R"({"calculated":{"automatic_length":false,"diameter_mm":12.0,"grade":3,"length_mode":"manual","shape_embedded":false},"calculation_error":"UNSUPPORTED_STEEL: grouped, tapered or truss steel requires native UI verification.","cells":{"length":"","per_piece":"2","remark":"","shape":"","spacing":"","specification":"HRB400/12","start":"","steel_no":"4","total_count":"","total_length":"","total_weight":""},"editable":{"length":false,"per_piece":false,"remark":false,"shape":false,"spacing":false,"specification":false,"start":false,"steel_no":false,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":6,"type":"steel"},)" +
        u8R"({"calculated":{},"calculation_error":"","cells":{"length":"","per_piece":"","remark":"见图","shape":"","spacing":"","specification":"HRB400 钢筋","start":"","steel_no":"说明","total_count":"","total_length":"","total_weight":""},"editable":{"length":true,"per_piece":true,"remark":true,"shape":true,"spacing":true,"specification":true,"start":true,"steel_no":true,"total_count":true,"total_length":true,"total_weight":true},"element":"KL1","element_count":2,"locked":false,"row":7,"type":"text"},)" +
        u8R"({"calculated":{},"calculation_error":"UNSUPPORTED_ROW: this row needs native UI verification.","cells":{"length":"","per_piece":"","remark":"","shape":"","spacing":"","specification":"","start":"","steel_no":"","total_count":"","total_length":"","total_weight":""},"editable":{"length":false,"per_piece":false,"remark":false,"shape":false,"spacing":false,"specification":false,"start":false,"steel_no":false,"total_count":false,"total_length":false,"total_weight":false},"element":"KL1","element_count":2,"locked":false,"row":8,"type":"unsupported"})" +
        R"(],"next_offset":null,"total":9})";
    // 200 is the largest limit the reads accept, and it is far above the 9 rows, so the whole
    // table comes back in one page with a null next_offset.
    EXPECT_EQ(read(t, "list_rows", {{"limit", 200}}).dump(), golden);
}

TEST(BridgeRows, ComputedCellsFollowTheColumnUnits)
{
    // Length column in cm, totals in cm and t: the cells change, the computed values do not.
    CVor_SetupTable t;
    // The table is cleared first so that the element is row 0 and the bar is row 1, the row read
    // below.
    t.clearnAllLineOnly();
    addElement(t, "KL1", 2, "");
    addBar(t, "1", 3, 20, 3, 6000);
    // The index is the column: 5 is the length, 8 the total length and 9 the total weight. With
    // code 1 the 6000 mm length reads 600, and the total of 3 * 2 bars, 36 m, reads 3600.
    t.m_units[5] = 1;
    t.m_units[8] = 1;
    t.m_units[9] = 5;
    const json row = read(t, "get_row", {{"row", 1}}).at("row_data");
    EXPECT_EQ(row.at("cells").at("length"), "600.000000");
    EXPECT_EQ(row.at("cells").at("total_count"), "6.000000");
    EXPECT_EQ(row.at("cells").at("total_length"), "3600.000000");
    // The values under "calculated" stay in metres whatever the column shows, so a client can use
    // them without knowing the units.
    EXPECT_EQ(row.at("calculated").at("length_m"), 36.0);
    EXPECT_EQ(row.at("calculated").at("count"), 6.0);
    const json summary = tableToJson(t);
    // The factor follows the length column: one centimetre is 10 mm. The drawing unit is separate
    // and stays at 1.
    EXPECT_EQ(summary.at("length_unit_to_mm"), 10.0);
    EXPECT_EQ(summary.at("drawing_unit_to_mm"), 1.0);
    EXPECT_EQ(summary.at("row_count"), 2u);

    // A template without the unit of the length column fails as the table's own error.
    t.m_units.SetSize(5);
    // Five entries leave indexes 0 to 4, so reading the unit of column 5 fails inside the table.
    // The request goes through the line handler because that is where a foreign exception becomes
    // an error reply; a direct dispatchRead would throw it at the test.
    const json answer = json::parse(Vor_BridgeHandleLine(
        json({{"id", "1"}, {"method", "get_row"}, {"params", {{"row", 1}}}, {"deadline_ms", 1000}}).dump(),
        [&](const std::string& m, const json& p) { return dispatchRead(t, m, p); }, 1000));
    EXPECT_EQ(answer.at("error").at("code"), "NATIVE_ERROR");
}

TEST(BridgeRows, ElementContextAndEditability)
{
    // Uses the full fixture because the flags must be checked on each row kind, and the row
    // numbers below are those of fixture().
    CVor_SetupTable t;
    fixture(t);
    // A default member count below 2 gives rows above the first element a count of 1.
    t.m_defaultEleNum = 0;
    // Row 0 has 2 pieces, so a member count of 1 gives a total of 2. Rows after the element keep
    // its count and are not touched by the default.
    json rows = read(t, "list_rows").at("items");
    EXPECT_EQ(rows[0].at("element"), "");
    EXPECT_EQ(rows[0].at("element_count"), 1);
    EXPECT_EQ(rows[0].at("cells").at("total_count"), "2.000000");
    EXPECT_EQ(rows[3].at("element"), "KL1");

    // A read-only table edits nothing; neither does a locked element row.
    t.setReadOnly(1);
    t.getLines()[1]->setLock(1);
    rows = read(t, "list_rows").at("items");
    t.setReadOnly(0);
    const json open = read(t, "list_rows").at("items");
    // Covers each column flag of each row, also those of the text row, which are all true while
    // the table is open.
    for (size_t i = 0; i < rows.size(); ++i)
        for (const auto& flag : rows[i].at("editable"))
            EXPECT_FALSE(flag.get<bool>()) << i;
    // The locked element still shows its name but cannot be edited. The lock does not spread to
    // the bars below it: row 2 stays editable.
    EXPECT_FALSE(open[1].at("editable").at("steel_no").get<bool>());
    EXPECT_EQ(open[1].at("cells").at("steel_no"), "KL1");
    EXPECT_TRUE(open[2].at("editable").at("steel_no").get<bool>());
}

TEST(BridgeRows, PagingAndQueries)
{
    CVor_SetupTable empty;
    empty.clearnAllLineOnly();
    // An empty table is a normal answer with no items, not an error.
    EXPECT_EQ(read(empty, "list_rows"), json::parse(R"({"items":[],"total":0,"has_more":false,"next_offset":null})"));

    CVor_SetupTable t;
    fixture(t);
    // Reduces a page to its table row numbers. For a query these have gaps, which shows that a hit
    // keeps its place in the table.
    const auto rowsOf = [](const json& page) {
        std::vector<int> out;
        for (const auto& r : page.at("items"))
            out.push_back(r.at("row"));
        return out;
    };
    // 66 characters of three bytes are 198, and "ab" makes 200: the longest query accepted. The
    // refused list adds one more letter. The limit therefore counts UTF-8 bytes, since the text
    // has only 68 characters.
    const std::string chinese200 = [] {
        std::string s;
        for (int i = 0; i < 66; ++i)
            s += u8"说";
        return s + "ab";
    }();
    // `total` counts the matching rows, not those on the page, and `next` is the offset to ask for
    // next or null at the end.
    struct Case
    {
        const char* method;
        json params;
        std::vector<int> rows;
        int total;
        json next;
    } cases[] = {
        {"list_rows", {{"limit", 2}}, {0, 1}, 9, 2},
        {"list_rows", {{"offset", 8}, {"limit", 2}}, {8}, 9, nullptr},
        {"list_rows", {{"offset", 20}}, {}, 9, nullptr},
        // Every ordinary bar, valid or not, through its computed cells.
        {"find_rows", {{"query", "000000"}}, {0, 2, 3, 5}, 4, nullptr},
        // Both grades with the name inside, the grouped bar and the text row; case matters.
        {"find_rows", {{"query", "HRB400"}}, {0, 2, 3, 6, 7}, 5, nullptr},
        {"list_rows", {{"query", "HRB400"}, {"offset", 1}, {"limit", 2}}, {2, 3}, 5, 3},
        {"find_rows", {{"query", "hrb400"}}, {}, 0, nullptr},
        {"find_rows", {{"query", u8"见图"}}, {7}, 1, nullptr},
        {"find_rows", {{"query", chinese200}}, {}, 0, nullptr},
    };
    // Offsets count matches, not table rows. "HRB400" matches rows 0, 2, 3, 6 and 7; offset 1 with
    // limit 2 skips row 0 and gives rows 2 and 3, and the next offset is 1 + 2 = 3. An offset past
    // the end gives an empty page with the true total.
    for (const Case& c : cases) {
        const json page = read(t, c.method, c.params);
        EXPECT_EQ(rowsOf(page), c.rows) << c.params.dump();
        EXPECT_EQ(page.at("total"), c.total) << c.params.dump();
        EXPECT_EQ(page.at("next_offset"), c.next) << c.params.dump();
        // has_more must agree with next_offset, so a client may page on either of them.
        EXPECT_EQ(page.at("has_more"), !c.next.is_null()) << c.params.dump();
    }

    // The limits are tried just outside their ends, and numbers must be JSON integers: 2.0 is
    // refused as well as "2". The query with a zero byte needs the length argument, or the string
    // would end at "a". Row 9 exists in the table as an empty end line but is out of range for the
    // bridge. The largest unsigned value is there because a careless conversion to a signed type
    // would turn it into -1.
    struct Refused
    {
        const char* method;
        json params;
        const char* error;
    } refused[] = {
        {"list_rows", {{"limit", 0}}, "INVALID_ARGUMENT: limit"},
        {"list_rows", {{"limit", 201}}, "INVALID_ARGUMENT: limit"},
        {"list_rows", {{"limit", 2.0}}, "INVALID_ARGUMENT: limit"},
        {"list_rows", {{"limit", "2"}}, "INVALID_ARGUMENT: limit"},
        {"list_rows", {{"offset", -1}}, "INVALID_ARGUMENT: offset"},
        {"list_rows", {{"offset", 1000001}}, "INVALID_ARGUMENT: offset"},
        {"find_rows", {{"query", chinese200 + "c"}}, "INVALID_ARGUMENT: query"},
        {"find_rows", {{"query", 5}}, "INVALID_ARGUMENT: query"},
        {"find_rows", {{"query", std::string("a\0b", 3)}}, "INVALID_ARGUMENT: query"},
        {"get_row", json::object(), "INVALID_ARGUMENT: row"},
        {"get_row", {{"row", 9}}, "INVALID_ARGUMENT: row"},
        {"get_row", {{"row", -1}}, "INVALID_ARGUMENT: row"},
        {"get_row", {{"row", 18446744073709551615ull}}, "INVALID_ARGUMENT: row"},
        {"no_such_read", json::object(), "UNKNOWN_METHOD: Unsupported read operation."},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(errorOf([&] { read(t, r.method, r.params); }), r.error) << r.params.dump();
    // Row 8 is the last one in range, the counterpart of the refused row 9. A row that cannot be
    // calculated can still be read.
    EXPECT_EQ(read(t, "get_row", {{"row", 8}}).at("row_data").at("type"), "unsupported");
}

// The same reads, now through the document layer, which finds the table by its ID and adds
// document_id and revision to the answer.
TEST(BridgeRows, DocumentsCarryTheTableSummaryAndReadsNeedNoRevision)
{
    const QString ws = korvo_test::freshDir("bridge-rows");
    // The host is declared before the documents that hold its pointer, so it is destroyed after
    // them.
    PlainHost host;
    BridgeWorkspace workspace(ws);
    BridgeDocuments docs(workspace, &host);
    const json made = docs.dispatch("new_table", json::object());
    // The new table is the host's first document. The fixture fills its table directly, not
    // through a bridge edit, so the summary must be read after this step.
    PlainDoc* doc = host.doc(0);
    fixture(doc->m_table);
    const std::string id = made.at("document_id");
    const json table = docs.dispatch("get_table", {{"document_id", id}});
    EXPECT_EQ(table.at("row_count"), 9u);
    EXPECT_EQ(table.at("kind"), 1);
    EXPECT_EQ(table.at("native_suffix"), "pld");
    // One code per column, in column order. Indexes 5, 8 and 9 are the entries that
    // ComputedCellsFollowTheColumnUnits changes from these defaults.
    EXPECT_EQ(table.at("column_unit_codes"), json::parse("[-1,-1,0,-1,0,0,-1,-1,2,4,-1]"));
    EXPECT_EQ(table.at("columns").size(), 11u);
    EXPECT_EQ(table.at("columns")[10], "remark");
    // The document list holds the very same object as get_table, so a new summary field has to
    // appear in both.
    EXPECT_EQ(docs.dispatch("list_documents", json::object()).at("documents")[0], table);

    // The serialized table is kept to compare after the reads. Equal bytes show that computing
    // cells and totals for an answer leaves the document unchanged.
    const std::string bytes = Vor_BridgeTableBytes(doc->m_table);
    const json page = docs.dispatch("list_rows", {{"document_id", id}, {"limit", 1}});
    EXPECT_EQ(page.at("document_id"), id);
    // The requests name no revision, but the reply carries the current one, and it is the same as
    // before the read.
    EXPECT_EQ(page.at("revision"), table.at("revision"));
    EXPECT_EQ(page.at("items").size(), 1u);
    EXPECT_EQ(docs.dispatch("get_row", {{"document_id", id}, {"row", 2}}).at("row_data").at("cells").at("steel_no"), "1");
    EXPECT_EQ(Vor_BridgeTableBytes(doc->m_table), bytes);
}
