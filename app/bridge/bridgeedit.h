#pragma once
// The agent bridge's edits of a bar list.
//
// Every edit except undo and redo runs on a scratch copy of the live table (its stored form read
// into a new table) and is all-or-nothing: the first failure throws a BridgeError and the live
// table, its undo store and the document stay exactly as they were. A successful edit is either
// previewed (nothing changes) or committed: the scratch table's line list replaces the live
// table's, the table is marked modified, laid out again and records one undo snapshot in its own
// undo store, the store the table views' undo and redo use, so the user's undo reverts a bridge
// edit and the bridge's undo reverts the user's.
//
// Row indexes in the parameters refer to the logical rows of the table as it was before the edit
// (`BridgeEditContext::rows`), also while an edit removes or adds lines.
#include "bridgerows.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class CVor_SetupTable;
class CVor_SetupTableLine;

constexpr long long kBridgeMaxRows = 100000;

// What an edit step works on.
struct BridgeEditContext
{
    CVor_SetupTable& scratch;
    // The scratch table's logical rows before the step ran.
    const BridgeRows& rows;
    const nlohmann::json& params;
    // Set by a step that reviews a bar's length (see bridgelength.h); null otherwise.
    nlohmann::json lengthReview = nullptr;
    bool reviewed = false;
};
using BridgeEditStep = std::function<void(BridgeEditContext&)>;

// Runs one edit on `live`: checks `expected_revision` (the bare fingerprint of the table's stored
// form) and the read-only state, builds the scratch table, runs `step`, refuses a result above
// 100 000 logical rows, then previews or commits. The result of a commit is the table summary
// (its revision the new fingerprint) with "length_review" when the step set one; a preview is
// {"preview_only": true, "length_review": review or null}. Other bridge methods that change a
// table (shapes) call this with their own step.
nlohmann::json runBridgeEdit(CVor_SetupTable& live, const nlohmann::json& params, const BridgeEditStep& step);

// True for the names dispatchEdit carries out.
bool isEditMethod(const std::string& method);
// One edit method by name: update_cells, append_rows, delete_rows, copy_rows, set_locked,
// set_shape_variables, renumber, recalculate, set_length_mode, undo and redo. undo and redo act on
// the live table's undo store at once and never preview. Any other name: UNKNOWN_METHOD.
nlohmann::json dispatchEdit(CVor_SetupTable& live, const std::string& method, const nlohmann::json& params);

// `preview_only`: false when absent; a present value must be a JSON boolean (else the JSON type
// error ends the request).
bool previewOnly(const nlohmann::json& params);

// One cell of one line, as update_cells edits it (also the cells of appended bar rows). `value`
// is UTF-8.
void updateCells(CVor_SetupTable& table, CVor_SetupTableLine* line, const std::string& column,
                 const std::string& value);

// The table of a newly created document: no lines, no undo history but the empty table, not
// modified, laid out from page 1.
void resetNewTable(CVor_SetupTable& table);

// The unit code of a column of the table's template; a template too short for it is the table's
// own error (NATIVE_ERROR).
int bridgeUnitCode(const CVor_SetupTable& table, int column);
