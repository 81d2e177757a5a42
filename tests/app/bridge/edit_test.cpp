// The bridge's edits of a bar list: all-or-nothing batches on a scratch copy, the commit into the
// table's own undo history, previews, revisions and the length policy of shaped bars.
#include "../../model/armix_util.h"
#include "agentbridge.h"
#include "bridgeclient.h"
#include "bridgedocs.h"
#include "bridgeserver.h"
#include "bridgeedit.h"
#include "bridgepath.h"
#include "bridgerequest.h"
#include "bridgetext.h"
#include "plainhost.h"
#include "setuptable.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using namespace bridge_test;

namespace {

// Turns the outcome of f into a string that a test can compare whole. A BridgeError gives its own
// text, another standard exception gets the prefix "other: ", and a normal return gives an empty
// string. An edit that goes through where a refusal was expected therefore fails the comparison
// instead of passing unnoticed.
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

// Reads the number behind the first dash of a revision, so "0-1" gives 1. Tests compare this part
// because it shows how many steps an edit took, while the part before the dash depends on the
// content.
long long counter(const std::string& revision)
{
    return std::stoll(revision.substr(revision.find('-') + 1));
}

// Id of the shape that SetUp registers and that fill gives to bar 7; both must use the same one
// for the bar to find its L and n.
const CSteelRecordId kUserShape(205, 1);

// A bar list opened through the bridge (new_table), then filled as the user would:
//  0 element KL1 x2          5 empty bar line (a blank row)
//  1 bar "1" HRB400/20 6 m   6 text row
//  2 bar "2" locked          7 bar "7" with an embedded straight shape L = 1500, automatic length
//  3 element KL2 x1          8 grouped bar "8"
//  4 bar "4" HRB400/12 2 m   9 blank line (kind 3)
class BridgeEdit : public bartest::BarTest
{
protected:
    // Registers the shape, then builds workspace and documents in that order, because the
    // documents take a reference to the workspace and the address of the host. The table is opened
    // through dispatch, so its id and revision are those a client would get.
    void SetUp() override
    {
        BarTest::SetUp();
        CVor_ModelRecord* shape = bartest::addShape(kUserShape, {bartest::side("L")}, {{"L", 1500}, {"n", 2}});
        // Marks n as a count rather than a dimension. The tests depend on this: n = 3 is accepted,
        // while n = 2.5 is refused as a read-only variable.
        shape->getVar(CString("n"))->m_varType = VOR_VAR_COUNT;
        m_workspace = std::make_unique<BridgeWorkspace>(korvo_test::freshDir("edit-ws"));
        m_docs = std::make_unique<BridgeDocuments>(*m_workspace, &m_host);
        m_id = m_docs->dispatch("new_table", json::object()).at("document_id");
    }

    // Writes rows 0 to 9 straight into the table, without dispatch or revision checks. The tests
    // address rows by these indexes, so inserting or reordering a line here shifts nearly all
    // expectations below.
    void fill()
    {
        CVor_SetupTable& t = table();
        t.clearnAllLineOnly();
        element(t, "KL1", 2);
        bar(t, "1", 20, 3, 6000);
        // The lock makes row 2 the one that edits, deletes and shape changes must refuse.
        bar(t, "2", 20, 1, 3450)->setLock(1);
        element(t, "KL2", 1);
        bar(t, "4", 12, 2, 2000);
        // The cast selects the overload of Add that takes a bar pointer. The resulting empty bar
        // line reads as blank but can still be filled: CellEdits turns it into a steel row.
        t.Add(static_cast<CVor_Steel*>(nullptr));
        CStringArray texts;
        texts.Add(CString("说明"));
        t.Add(texts);
        // No length is set and automatic length is left on, so the length of this bar follows from
        // L of its shape, 1500 at first. Tests that change L rely on that.
        CVor_Steel shaped;
        shaped.setSteelId(CString("7"));
        shaped.setSteel(3, 10, 0);
        shaped.setNum(1);
        shaped.setRecordId(kUserShape);
        t.Add(shaped);
        // A group number is enough to make bar 8 complex steel: cell edits, renumber and
        // recalculate refuse it, the last two for the whole table.
        bar(t, "8", 12, 2, 2000)->getSteelBar()->m_steelGroup = 1;
        // A blank line of its own kind. Unlike the empty bar line at row 5 it accepts no cell
        // edits and answers UNSUPPORTED_ROW.
        auto* blank = new CVor_SetupTableLine(3);
        blank->setNull(0);
        t.addLine(blank);
        // Records the filled table as a state of the undo history, so undoing the first bridge
        // edit leads back to exactly these rows.
        t.AddUndo();
        // The rows were written past the bridge, so the stamp is raised by hand to mark the
        // document as changed. Tests that touch the table directly later on do the same.
        ++m_host.doc(0)->m_stamp;
    }

    // Appends an element line. Its count multiplies the bars that follow it up to the next
    // element, which is where totals such as 2 x 3 pieces come from.
    static void element(CVor_SetupTable& t, const char* name, int count)
    {
        auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
        l->setNull(0);
        l->setElement(CString(name));
        l->setEleNum(count);
        t.addLine(l);
    }
    // Appends a straight bar with a manual length, automatic length being switched off. It returns
    // the line that Add made, not the local b, so the caller can lock or group the bar inside the
    // table.
    static CVor_SetupTableLine* bar(CVor_SetupTable& t, const char* number, float d, int perPiece, int length)
    {
        CVor_Steel b;
        b.setSteelId(CString(number));
        b.setSteel(3, d, 0);
        b.setNum(perPiece);
        b.setAutoLength(0);
        b.setLength(length);
        return t.Add(b);
    }

    PlainDoc* doc() { return m_host.doc(0); }
    // Direct access to the live table, used to prepare states and to compare bytes. Changes made
    // through it pass no revision check.
    CVor_SetupTable& table() { return doc()->m_table; }
    // Asks the bridge afresh on each call, since a commit or a user undo makes an earlier answer
    // stale.
    std::string revision() { return m_docs->dispatch("get_table", {{"document_id", m_id}}).at("revision"); }
    json row(int index) { return m_docs->dispatch("get_row", {{"document_id", m_id}, {"row", index}}).at("row_data"); }
    // Index as in the bridge's rows, not a raw line number. An index out of range throws; a
    // negative one becomes a huge size_t and throws as well.
    CVor_Steel* barAt(int index) { return logicalRows(table()).at(size_t(index))->getSteelBar(); }

    // An edit at the current revision unless the parameters name one.
    json edit(const std::string& method, json params = json::object())
    {
        // params is a copy, so the caller's JSON stays as written and can still be printed in a
        // failure message.
        params["document_id"] = m_id;
        if (!params.contains("expected_revision"))
            params["expected_revision"] = revision();
        return m_docs->dispatch(method, params);
    }
    // Runs an edit that should fail and returns its error text. As edit fills in the current
    // revision, a case meets REVISION_CONFLICT only if it names a revision itself.
    std::string refused(const std::string& method, const json& params = json::object())
    {
        return errorOf([&] { edit(method, params); });
    }

    // Declared before the workspace and documents and therefore destroyed after them; the
    // documents hold a pointer to this host.
    PlainHost m_host;
    std::unique_ptr<BridgeWorkspace> m_workspace;
    std::unique_ptr<BridgeDocuments> m_docs;
    std::string m_id;
};

// Builds one entry for update_cells. The value is text even for numbers, as in "2.5", because the
// bridge parses cell input itself.
json change(int row, const char* column, const std::string& value)
{
    return {{"row", row}, {"column", column}, {"value", value}};
}

// Runs every refusal against the same filled table and checks three things each time: the exact
// error, the revision and the table bytes. The first case puts two valid changes before one on the
// locked row 2, so equal bytes prove that the valid ones were dropped too.
TEST_F(BridgeEdit, RefusedEditsChangeNothing)
{
    fill();
    // Each entry would be valid on its own, so 501 changes and 201 rows are refused for their
    // number alone.
    std::vector<json> tooMany(501, change(1, "remark", "x"));
    std::vector<json> tooManyRows(201, {{"type", "blank"}});
    // The row index picks the obstacle: 2 is locked, 3 is an element, 6 a text, 8 grouped, 9 a
    // blank of kind 3, and 10 lies just past the last row. In the deletion of {4, 2} row 4 would
    // be allowed, and row 2 stops the batch. The row 1.0 is refused although it equals a whole
    // number, since an integer is required.
    struct Case
    {
        const char* method;
        json params;
        // The complete text, code and message, compared for equality; rewording a message in the
        // bridge breaks the case.
        std::string error;
    } cases[] = {
        {"update_cells", {{"changes", {change(1, "remark", "a"), change(4, "remark", "b"), change(2, "remark", "c")}}},
         "ROW_LOCKED: Unlock the row explicitly before editing."},
        {"update_cells", {{"changes", {change(1, "specification", "HRB400/2")}}},
         "INVALID_SPECIFICATION: Supply both grade and diameter, for example HRB400/20 or 4/20."},
        {"update_cells", {{"changes", {change(1, "per_piece", "")}}},
         "INVALID_NUMBER: Use a finite decimal number, without units or formulas."},
        {"update_cells", {{"changes", {change(1, "per_piece", "2.5")}}},
         "INVALID_NUMBER: Number is out of range or is not a supported literal."},
        {"update_cells", {{"changes", {change(1, "length", "0")}}},
         "INVALID_NUMBER: Number is out of range or is not a supported literal."},
        {"update_cells", {{"changes", {change(7, "length", "1000")}}},
         "READ_ONLY_CELL: This steel uses its shape dimensions to calculate length."},
        {"update_cells", {{"changes", {change(1, "total_weight", "1")}}},
         "READ_ONLY_CELL: Computed totals, shape selection and start are not editable in this API version."},
        {"update_cells", {{"changes", {change(0, "spacing", "200")}}},
         "READ_ONLY_CELL: Only steel_no, per_piece and remark are editable for elements."},
        {"update_cells", {{"changes", {change(1, "weight", "1")}}}, "INVALID_COLUMN: Read editable fields from list_rows."},
        {"update_cells", {{"changes", {change(9, "steel_no", "9")}}},
         "UNSUPPORTED_ROW: Only ordinary steel, element and text rows can be edited."},
        {"update_cells", {{"changes", {change(8, "remark", "x")}}},
         "UNSUPPORTED_ROW: Only ordinary steel, element and text rows can be edited."},
        {"update_cells", {{"changes", {change(6, "remark", u8"\U0001F600")}}},
         "UNSUPPORTED_CHARACTER: This MFC edition cannot store one or more supplied characters."},
        {"update_cells", {{"changes", {change(10, "remark", "x")}}}, "INVALID_ARGUMENT: row"},
        {"update_cells", {{"changes", {{{"row", 1}, {"column", "remark"}}}}}, "INVALID_ARGUMENT: value"},
        {"update_cells", {{"changes", {7}}}, "INVALID_ARGUMENT: value"},
        {"update_cells", {{"changes", json::array()}}, "INVALID_ARGUMENT: changes"},
        {"update_cells", {{"changes", tooMany}}, "INVALID_ARGUMENT: changes"},
        {"append_rows", {{"rows", {{{"type", "steel"}, {"cells", json::object()}}}}}, "INVALID_ARGUMENT: cells"},
        {"append_rows", {{"rows", {{{"type", "image"}}}}}, "INVALID_ROW_TYPE: Use steel, element, text or blank."},
        {"append_rows", {{"rows", {{{"type", "text"}, {"text", "a"}}, {{"type", "element"}, {"name", "B"}, {"count", 0}}}}},
         "INVALID_ARGUMENT: count"},
        {"append_rows", {{"rows", tooManyRows}}, "INVALID_ARGUMENT: rows"},
        {"delete_rows", {{"rows", {1, 1}}}, "DUPLICATE_ROW: Each row may appear once."},
        {"delete_rows", {{"rows", {4, 2}}}, "ROW_LOCKED: Locked rows cannot be deleted."},
        {"delete_rows", {{"rows", {3}}},
         "ELEMENT_DELETE_UNSUPPORTED: Deleting an element changes following quantities; use the native UI."},
        {"delete_rows", {{"rows", {1.0}}}, "INVALID_ARGUMENT: row"},
        {"copy_rows", {{"rows", {1, 0}}}, "ELEMENT_COPY_UNSUPPORTED: Copy element rows explicitly using append_rows."},
        {"set_locked", {{"rows", {1}}}, "INVALID_ARGUMENT: locked"},
        {"set_shape_variables", {{"row", 7}, {"values", {{"L", 0}}}}, "INVALID_ARGUMENT: Dimension is out of range."},
        {"set_shape_variables", {{"row", 7}, {"values", {{"L", "10"}}}}, "INVALID_ARGUMENT: Dimension must be numeric."},
        {"set_shape_variables", {{"row", 7}, {"values", {{"n", 2.5}}}}, "READ_ONLY_VARIABLE: Read get_shape_variables first."},
        {"set_shape_variables", {{"row", 7}, {"values", {{"d", 20}}}}, "READ_ONLY_VARIABLE: Read get_shape_variables first."},
        {"set_shape_variables", {{"row", 7}, {"values", {{"L", 2000}, {"Q", 1}}}}, "VARIABLE_NOT_FOUND: Read get_shape_variables first."},
        {"set_shape_variables", {{"row", 2}, {"values", {{"L", 10}}}}, "ROW_LOCKED: Unlock first."},
        {"set_shape_variables", {{"row", 6}, {"values", {{"L", 10}}}},
         "UNSUPPORTED_STEEL: Only ordinary steel dimensions are supported."},
        {"renumber", {{"start", 10}}, "UNSUPPORTED_STEEL: Use the native UI to renumber complex steel."},
        {"renumber", {{"start", 0}}, "INVALID_ARGUMENT: start"},
        {"recalculate", {}, "UNSUPPORTED_STEEL: Use native UI for grouped, tapered or truss steel."},
        {"redo", {}, "NO_REDO: No edit to redo."},
        {"undo", {{"preview_only", true}}, "INVALID_ARGUMENT: preview_only"},
        {"frobnicate", {}, "UNKNOWN_METHOD: Unsupported edit operation."},
        {"update_cells", {{"expected_revision", "0-1"}, {"changes", {change(1, "remark", "x")}}},
         "REVISION_CONFLICT: Read the document and reconsider changes before retrying."},
    };
    // Taken once before the loop. The cases share one table, so a refusal that left a trace would
    // also show up in the cases after it.
    const std::string before = Vor_BridgeTableBytes(table());
    const std::string rev = revision();
    // Undo entries and view updates are counted over the whole loop and compared at its end, which
    // catches a refused edit that restored the content but still added an entry or repainted.
    const int undos = table().getUndoStore().undoCount();
    const int views = doc()->m_viewUpdates;
    for (const Case& c : cases) {
        EXPECT_EQ(refused(c.method, c.params), c.error) << c.method << " " << c.params.dump();
        EXPECT_EQ(revision(), rev) << c.params.dump();
        EXPECT_TRUE(Vor_BridgeTableBytes(table()) == before) << c.params.dump();
    }
    // preview_only that is no boolean ends the request with the JSON error.
    EXPECT_EQ(refused("update_cells", {{"preview_only", "yes"}, {"changes", {change(1, "remark", "x")}}}).rfind("other: ", 0),
              0u);
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == before);
    EXPECT_EQ(table().getUndoStore().undoCount(), undos);
    EXPECT_EQ(doc()->m_viewUpdates, views);

    // The read-only state is checked after the revision.
    table().setReadOnly(1);
    // The current revision is filled in by edit, so the request passes that check and reaches the
    // read-only one.
    EXPECT_EQ(refused("update_cells", {{"changes", {change(1, "remark", "x")}}}),
              "READ_ONLY_DOCUMENT: The table is read-only.");
    // Calls the edit runner directly on the table, below the documents. It expects a bare
    // fingerprint as revision, without a counter, and has its own check with slightly different
    // wording.
    EXPECT_EQ(errorOf([&] { dispatchEdit(table(), "undo", {{"expected_revision", fingerprintTable(table())}}); }),
              "READ_ONLY_DOCUMENT: This table is read-only.");
    // Cleared first, so the bytes are compared in the state in which the snapshot was taken.
    table().setReadOnly(0);
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == before);
}

// One batch edits bar, element, text and empty bar line together, then reads the results both from
// the bar objects and through get_row.
TEST_F(BridgeEdit, CellEdits)
{
    fill();
    table().m_units[5] = 2; // length column in m, drawing unit mm
    // The unit was changed directly in the table, so the document has to be marked as changed
    // before the next edit.
    ++doc()->m_stamp;
    // Changes apply in order within the batch. For row 5 the number "5a" turns the empty line into
    // a bar, and the following per_piece acts on that bar. On the element row per_piece means the
    // element count, and steel_no its name.
    edit("update_cells", {{"changes",
                           {change(1, "length", "3.45"), change(1, "specification", "HRB400E/25"), change(1, "remark", u8"梁"),
                            change(1, "spacing", "100/200"), change(4, "remark", ""), change(0, "per_piece", "3"),
                            change(0, "steel_no", "KL9"), change(6, "total_weight", u8"合计"), change(5, "steel_no", "5a"),
                            change(5, "per_piece", "4")}}});
    const CVor_Steel* b = barAt(1);
    // Input is in the unit of the column and storage in drawing units: 3.45 m becomes 3450 mm, and
    // get_row converts it back to "3.450000".
    EXPECT_EQ(b->m_length, 3450.0f);
    EXPECT_EQ(b->getGrade(), 33);
    EXPECT_EQ(b->getDN(), 25.0f);
    EXPECT_EQ(b->getRemark(), CString("梁"));
    // The slash of the input separates two spacings, which the bar writes with a semicolon.
    EXPECT_EQ(b->JianjutoString(), CString("100;200"));
    EXPECT_EQ(row(1).at("cells").at("length"), "3.450000");
    EXPECT_EQ(row(4).at("cells").at("remark"), "");
    const json element = row(0);
    EXPECT_EQ(element.at("cells").at("steel_no"), "KL9");
    EXPECT_EQ(element.at("element_count"), 3);
    // A text row accepts text in the total_weight column, which is a computed and read-only value
    // for a bar.
    EXPECT_EQ(row(6).at("cells").at("total_weight"), u8"合计");
    // The empty bar line became a steel row.
    const json filled = row(5);
    EXPECT_EQ(filled.at("type"), "steel");
    EXPECT_EQ(filled.at("cells").at("steel_no"), "5a");
    EXPECT_EQ(filled.at("cells").at("per_piece"), "4");
}

// One table goes through all row operations in sequence, so each step works with the indexes that
// the step before left behind.
TEST_F(BridgeEdit, AppendDeleteCopyLockAndRenumber)
{
    fill();
    // The four new rows go to the end, as 10 to 13, after the ten from fill.
    json r = edit("append_rows",
                  {{"rows",
                    {{{"type", "element"}, {"name", "KL3"}, {"count", 2}, {"remark", u8"三层"}},
                     {{"type", "steel"}, {"cells", {{"specification", "HRB400/20"}, {"per_piece", "3"}, {"length", "6000"}}}},
                     {{"type", "text"}, {"text", u8"说明"}},
                     {{"type", "blank"}}}}});
    EXPECT_EQ(r.at("row_count"), 14u);
    // The new bar belongs to the element appended just before it, KL3, and not to an earlier one.
    const json appended = row(11);
    EXPECT_EQ(appended.at("element"), "KL3");
    EXPECT_EQ(appended.at("cells").at("length"), "6000.000000");
    // 2 elements x 3 pieces x 6 m = 36 m.
    EXPECT_EQ(appended.at("calculated").at("length_m"), 36.0);
    EXPECT_EQ(row(10).at("cells").at("remark"), u8"三层");
    // The text of a text row lands in its first column, which reads as steel_no.
    EXPECT_EQ(row(12).at("cells").at("steel_no"), u8"说明");
    EXPECT_EQ(row(13).at("type"), "blank");

    // Indexes are those before the edit, in any order.
    edit("delete_rows", {{"rows", {13, 4, 1}}});
    // With 13, 4 and 1 gone, 11 rows remain. The old row 2 is now 1, the old 5 is 3, the shaped
    // bar 7 is at 5, the grouped bar 8 at 6 and the appended bar at 9.
    EXPECT_EQ(row(1).at("cells").at("steel_no"), "2");
    EXPECT_EQ(row(3).at("type"), "blank");

    // A locked row copies locked; the grouped bar locked, renumber skips the locked bars.
    edit("copy_rows", {{"rows", {1}}});
    // The copy goes to the end, index 11, and keeps both the number "2" and the lock.
    EXPECT_TRUE(row(11).at("locked").get<bool>());
    EXPECT_EQ(row(11).at("cells").at("steel_no"), "2");
    // Row 6 is the grouped bar, which would otherwise make renumber refuse the whole table.
    edit("set_locked", {{"rows", {6}}, {"locked", true}});
    // The lock helps renumber only; recalculate still refuses because of the grouped bar.
    EXPECT_EQ(refused("recalculate"), "UNSUPPORTED_STEEL: Use native UI for grouped, tapered or truss steel.");
    edit("renumber", {{"start", 10}});
    std::vector<std::string> numbers;
    // The unlocked bars are at 5 and 9 and get 10 and 11. Rows 1, 6 and 11 are locked and keep
    // "2", "8" and "2"; they use up no number. The elements and the blank row 3 stay as they were.
    for (int i : {0, 1, 2, 3, 5, 6, 9, 11})
        numbers.push_back(row(i).at("cells").at("steel_no"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"KL1", "2", "KL2", "", "10", "8", "11", "2"}));
    EXPECT_EQ(row(5).at("cells").at("steel_no"), "10");
    edit("set_locked", {{"rows", {6, 1}}, {"locked", false}});
    EXPECT_FALSE(row(1).at("locked").get<bool>());
}

// Follows one remark through preview, commit, undo by the user and redo by the bridge, comparing
// with the bytes and revision taken at the start.
TEST_F(BridgeEdit, RevisionsPreviewsAndTheSharedUndoHistory)
{
    fill();
    const std::string start = revision();
    const std::string bytes = Vor_BridgeTableBytes(table());
    // Cleared so that the flag seen after the commit can come only from the bridge.
    doc()->setModified(false);
    const int views = doc()->m_viewUpdates;

    // A preview changes nothing and answers no length review.
    json r = edit("update_cells", {{"changes", {change(1, "remark", u8"新")}}, {"preview_only", true}});
    EXPECT_EQ(r.at("preview_only"), true);
    // The preview has the length_review key with a null value, while the commit further down has
    // no such key at all.
    EXPECT_TRUE(r.at("length_review").is_null());
    EXPECT_EQ(r.at("revision"), start);
    EXPECT_FALSE(doc()->isModified());
    EXPECT_EQ(doc()->m_viewUpdates, views);
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == bytes);

    // A commit counts two: the edit and the changed content.
    r = edit("update_cells", {{"changes", {change(1, "remark", u8"新")}}});
    EXPECT_EQ(counter(r.at("revision")), counter(start) + 2);
    EXPECT_FALSE(r.contains("preview_only"));
    EXPECT_FALSE(r.contains("length_review"));
    EXPECT_TRUE(r.at("modified").get<bool>());
    EXPECT_TRUE(r.at("can_undo").get<bool>());
    EXPECT_TRUE(doc()->isModified());
    // The commit refreshes the views exactly once.
    EXPECT_EQ(doc()->m_viewUpdates, views + 1);
    EXPECT_EQ(row(1).at("cells").at("remark"), u8"新");
    // The old revision, also with the right fingerprint, is stale now.
    EXPECT_EQ(refused("undo", {{"expected_revision", start}}),
              "REVISION_CONFLICT: Read the document and reconsider changes before retrying.");

    // The user's undo in the view reverts the bridge's edit; the bridge's redo brings it back.
    doc()->userUndo();
    // Equal bytes show that the bridge's commit is a single step in the history the user works
    // with.
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == bytes);
    EXPECT_EQ(row(1).at("cells").at("remark"), "");
    // The user's undo has moved the revision on, and edit fetches the new one before it sends the
    // redo.
    r = edit("redo");
    EXPECT_EQ(row(1).at("cells").at("remark"), u8"新");
    EXPECT_TRUE(r.at("can_undo").get<bool>());
    r = edit("undo");
    EXPECT_TRUE(Vor_BridgeTableBytes(table()) == bytes);
    EXPECT_TRUE(r.at("can_redo").get<bool>());
}

// Length modes of the shaped bar: a switch to native needs a preview and then the reviewed length
// as confirmation, while preserve_input needs the length from the drawing.
TEST_F(BridgeEdit, ShapeVariablesAndTheLengthHandshake)
{
    fill();
    EXPECT_TRUE(row(7).at("calculated").at("shape_embedded").get<bool>());
    EXPECT_EQ(row(7).at("cells").at("length"), "1500.000000");
    // Both variables change in one edit. L sets the automatic length, so it goes from 1500 to
    // 2000.
    edit("set_shape_variables", {{"row", 7}, {"values", {{"n", 3}, {"L", 2000}}}});
    EXPECT_EQ(row(7).at("cells").at("length"), "2000.000000");

    // Aims the parameters at row 7, working on a copy.
    const auto policy = [&](json p) {
        p["row"] = 7;
        return p;
    };
    // Native: preview, then confirm with the length shown.
    json review = edit("set_length_mode", policy({{"length_mode", "native"}, {"preview_only", true}})).at("length_review");
    // Kept as the client would keep it, to be sent back as expected_native_length_mm.
    const double native = review.at("native_length_mm");
    EXPECT_EQ(native, 2000.0);
    // The bar is automatic and no length_mm was given, so there is no source length and nothing to
    // form a difference with.
    EXPECT_TRUE(review.at("source_length_mm").is_null());
    EXPECT_TRUE(review.at("difference_mm").is_null());
    EXPECT_EQ(review.at("hook_allowances_mm"), json({{"left", 0.0}, {"right", 0.0}}));
    EXPECT_EQ(review.at("dimension_basis"), "outside");
    EXPECT_EQ(review.at("geometry_verified_by_length"), false);
    // Cases without a row get row 7. The confirmation must be a number, so the string "2000"
    // counts as none at all, and 2000.02 is too far from the native 2000.
    struct Case
    {
        json params;
        std::string error;
    } cases[] = {
        {{{"length_mode", "native"}}, "LENGTH_REVIEW_REQUIRED: Preview with preview_only=true, then supply the returned "
                                      "native_length_mm as expected_native_length_mm."},
        {{{"length_mode", "native"}, {"expected_native_length_mm", "2000"}}, "LENGTH_REVIEW_REQUIRED: Preview with "
                                      "preview_only=true, then supply the returned native_length_mm as expected_native_length_mm."},
        {{{"length_mode", "native"}, {"expected_native_length_mm", native + 0.02}},
         "CALCULATION_CHANGED: Native length differs from the reviewed result; preview again."},
        {{{"length_mode", "Native"}}, "LENGTH_POLICY_REQUIRED: Choose preserve_input or native explicitly."},
        {json::object(), "INVALID_ARGUMENT: length_mode"},
        {{{"length_mode", "preserve_input"}},
         "SOURCE_LENGTH_REQUIRED: Supply a manual drawing length before applying the shape, or use set_length_mode with "
         "length_mm."},
        {{{"length_mode", "preserve_input"}, {"length_mm", 0}}, "INVALID_ARGUMENT: length_mm"},
        {{{"length_mode", "preserve_input"}, {"length_mm", "5000"}}, "INVALID_ARGUMENT: length_mm"},
        {{{"length_mode", "preserve_input"}, {"row", 1}}, "SHAPE_REQUIRED: Embed a verified shape before reviewing native length."},
        {{{"length_mode", "native"}, {"row", 2}}, "ROW_LOCKED: Unlock before changing the length policy."},
        {{{"length_mode", "native"}, {"row", 8}}, "UNSUPPORTED_STEEL: Choose an ordinary single steel row."},
        {{{"length_mode", "native"}, {"row", 6}}, "UNSUPPORTED_STEEL: Choose an ordinary single steel row."},
    };
    const std::string bytes = Vor_BridgeTableBytes(table());
    const std::string rev = revision();
    for (const Case& c : cases) {
        // Copied because the row is filled in and the case itself is const.
        json p = c.params;
        if (!p.contains("row"))
            p["row"] = 7;
        EXPECT_EQ(refused("set_length_mode", p), c.error) << p.dump();
        EXPECT_EQ(revision(), rev);
        EXPECT_TRUE(Vor_BridgeTableBytes(table()) == bytes);
    }
    // 2000.005 is accepted where 2000.02 was refused, so the comparison allows for small rounding
    // differences. The result is the calculated 2000, not the number sent.
    json r = edit("set_length_mode", policy({{"length_mode", "native"}, {"expected_native_length_mm", native + 0.005}}));
    EXPECT_EQ(r.at("length_review").at("final_length_mm"), 2000.0);
    // The bar was automatic already: the content is the same, the edit still counts.
    EXPECT_EQ(counter(r.at("revision")), counter(rev) + 1);

    // Preserve the drawing's 5000 mm: the bar becomes manual, the review sets it beside the native.
    // In a table drawn in cm the shape's L is 2000 cm.
    table().m_units[4] = 1;
    ++doc()->m_stamp;
    // Needs no preview first, since the length given is the one that is kept.
    review = edit("set_length_mode", policy({{"length_mode", "preserve_input"}, {"length_mm", 5000}})).at("length_review");
    EXPECT_EQ(review.at("source_length_mm"), 5000.0);
    // L = 2000 is now read as centimetres, hence 20000 mm. The difference is native minus source:
    // 20000 - 5000 = 15000.
    EXPECT_EQ(review.at("native_length_mm"), 20000.0);
    EXPECT_EQ(review.at("difference_mm"), 15000.0);
    EXPECT_EQ(review.at("final_length_mm"), 5000.0);
    EXPECT_FALSE(barAt(7)->isAutoLength());
    // Stored in the drawing unit: 5000 mm are 500 cm.
    EXPECT_EQ(barAt(7)->m_length, 500.0f);
    EXPECT_EQ(row(7).at("calculated").at("length_mode"), "manual");
}

// The limit counts the rows the table would have afterwards. It stands at exactly 100000, so a
// single blank row is one too many.
TEST_F(BridgeEdit, TheRowLimitHoldsAfterTheEdit)
{
    CVor_SetupTable& t = table();
    t.clearnAllLineOnly();
    // Filled directly, because append_rows takes far fewer rows per request.
    for (int i = 0; i < 100000; ++i) {
        auto* l = new CVor_SetupTableLine(VOR_LINE_TEXT);
        l->SetText(0, CString("t"));
        t.addLine(l);
    }
    ++doc()->m_stamp;
    const std::string bytes = Vor_BridgeTableBytes(t);
    EXPECT_EQ(refused("append_rows", {{"rows", {{{"type", "blank"}}}}}), "TABLE_TOO_LARGE: Maximum 100000 logical rows.");
    EXPECT_TRUE(Vor_BridgeTableBytes(t) == bytes);
}

// The size of the reply is limited apart from the number of rows: the same table fails at 200 rows
// and passes at 150.
TEST_F(BridgeEdit, AResponseOfTwoHundredLongRowsIsTooLarge)
{
    CVor_SetupTable& t = table();
    t.clearnAllLineOnly();
    const CString long4000(std::string(4000, 'x').c_str());
    for (int i = 0; i < 200; ++i) {
        CStringArray texts;
        // 11 columns of 4000 characters make 44000 per row: 8.8 million characters for 200 rows
        // and 6.6 million for 150.
        for (int c = 0; c < 11; ++c)
            texts.Add(long4000);
        t.Add(texts);
    }
    ++doc()->m_stamp;
    // Sends a whole request line through the line handler instead of calling dispatch, because the
    // size is judged on the finished reply. Errors arrive here as JSON and not as exceptions.
    const auto listRows = [&](int limit) {
        const std::string line =
            json({{"id", "r"}, {"method", "list_rows"}, {"params", {{"document_id", m_id}, {"limit", limit}}}, {"deadline_ms", 1000}})
                .dump();
        return json::parse(Vor_BridgeHandleLine(
            line, [&](const std::string& m, const json& p) { return m_docs->dispatch(m, p); }, 1000));
    };
    EXPECT_EQ(listRows(200).at("error").at("code"), "RESPONSE_TOO_LARGE");
    EXPECT_EQ(listRows(150).at("result").at("items").size(), 150u);
}

// Starts from a table with a row, two recorded states and the modified flag, so that each of them
// visibly has to be reset.
TEST(BridgeEditRunner, ResetNewTableStartsTheHistoryEmpty)
{
    CVor_SetupTable t;
    CStringArray texts;
    texts.Add(CString("a"));
    t.Add(texts);
    t.AddUndo();
    t.AddUndo();
    t.setModified(1);
    resetNewTable(t);
    EXPECT_EQ(logicalRows(t).size(), 0u);
    // The one entry left is the empty starting state. It is what a later undo returns to, so by
    // itself it offers nothing to undo.
    EXPECT_EQ(t.getUndoStore().undoCount(), 1);
    EXPECT_FALSE(t.CanUndo());
    EXPECT_FALSE(t.isModified());
}

// The exchanges an agent makes over the socket: a new table, rows appended, read back and edited.
TEST(BridgeEditSocket, NewTableAppendReadAndEdit)
{
    // The runtime folder and both environment variables have to be in place before
    // startAgentBridge runs.
    PrivateRuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().isEmpty());
    qputenv("PEMSARAL_MFC_MCP", "1");
    qputenv("PEMSARAL_MFC_WORKSPACE", korvo_test::freshDir("edit-socket").toUtf8());
    PlainHost host;
    setAgentBridgeHost(&host);
    startAgentBridge();
    // An assertion rather than an expectation, because the next line dereferences the server.
    ASSERT_NE(agentBridgeServer(), nullptr);
    const QString socket = agentBridgeServer()->socketPath();
    // Sends one request and parses the reply. The deadline is an absolute time in milliseconds, 20
    // seconds from now.
    const auto call = [&](const char* method, const json& params) {
        const json request = {{"id", method}, {"method", method}, {"params", params},
                              {"deadline_ms", QDateTime::currentMSecsSinceEpoch() + 20000}};
        const Reply reply = exchangePumping(socket, request.dump() + "\n");
        // The first newline must be the last byte, so the reply is exactly one line.
        EXPECT_EQ(reply.bytes.find('\n'), reply.bytes.size() - 1);
        return json::parse(reply.bytes);
    };

    const json created = call("new_table", json::object());
    const std::string id = created.at("result").at("document_id");
    EXPECT_EQ(counter(created.at("result").at("revision")), 1);
    const json appended = call(
        "append_rows",
        {{"document_id", id},
         {"expected_revision", created.at("result").at("revision")},
         {"rows",
          {{{"type", "element"}, {"name", "KL1"}, {"count", 2}},
           {{"type", "steel"}, {"cells", {{"specification", "HRB400/20"}, {"per_piece", "3"}, {"length", "6000"}}}},
           {{"type", "text"}, {"text", u8"说明"}}}}});
    const json table = appended.at("result");
    EXPECT_EQ(table.at("row_count"), 3u);
    // The new table starts at 1 and a commit adds two, which gives 3.
    EXPECT_EQ(counter(table.at("revision")), 3);
    const std::string revision = table.at("revision");

    // Two of the three rows fit the page, so more remain and the next page starts at offset 2.
    const json page = call("list_rows", {{"document_id", id}, {"limit", 2}}).at("result");
    EXPECT_EQ(page.at("has_more"), true);
    EXPECT_EQ(page.at("next_offset"), 2);
    EXPECT_EQ(page.at("total"), 3);
    const json bar = page.at("items").at(1);
    EXPECT_EQ(bar.at("cells").at("length"), "6000.000000");
    // 3 per piece x 2 elements = 6 bars, and 6 x 6 m = 36 m.
    EXPECT_EQ(bar.at("cells").at("total_count"), "6.000000");
    EXPECT_EQ(bar.at("calculated").at("length_m"), 36.0);
    EXPECT_EQ(bar.at("calculated").at("count"), 6.0);

    // Edits one cell of the bar at the revision given by the caller, so stale revisions can be
    // tried too. preview_only is left out unless it is wanted.
    const auto update = [&](const std::string& rev, const char* column, const char* value, bool preview) {
        json params = {{"document_id", id},
                       {"expected_revision", rev},
                       {"changes", {{{"row", 1}, {"column", column}, {"value", value}}}}};
        if (preview)
            params["preview_only"] = true;
        return call("update_cells", params);
    };
    // For refused edits the message starts with the error code and a colon; the part before the
    // colon is compared.
    const auto code = [](const json& answer) {
        const std::string message = answer.at("error").at("message");
        return message.substr(0, message.find(':'));
    };
    // The revision from new_table has been stale since the append.
    EXPECT_EQ(code(update(created.at("result").at("revision"), "remark", "x", false)), "REVISION_CONFLICT");
    EXPECT_EQ(code(update(revision, "specification", "HRB400/2", false)), "INVALID_SPECIFICATION");
    const json preview = update(revision, "remark", "x", true).at("result");
    EXPECT_EQ(preview.at("preview_only"), true);
    EXPECT_TRUE(preview.at("length_review").is_null());
    EXPECT_EQ(preview.at("revision"), revision);
    // Read with a separate request, to confirm that the preview left the document itself alone and
    // not just its own answer.
    EXPECT_EQ(call("get_table", {{"document_id", id}}).at("result").at("revision"), revision);

    // The bridge is stopped before the host pointer is cleared, and both happen while the local
    // host still exists.
    stopAgentBridge();
    setAgentBridgeHost(nullptr);
    // Unset so that tests run later in the same process do not inherit the bridge settings.
    for (const char* v : {"PEMSARAL_MFC_MCP", "PEMSARAL_MFC_WORKSPACE"})
        qunsetenv(v);
}

} // namespace
