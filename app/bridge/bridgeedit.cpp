/*
 * Carries out edits of a bar list as transactions. The caller's revision is checked against the
 * live table's stored bytes, a scratch table is rebuilt from those same bytes, one step runs on
 * it, and only then are its lines swapped into the live table. A step that throws therefore leaves
 * the live lines as they were, and a preview stops before the swap. Undo and redo pass the same
 * checks but act on the live table directly. The steps share a context whose row list is taken
 * before the step runs, so row indexes refer to that state throughout.
 */
#include "bridgeedit.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "bridgedocs.h"
#include "bridgelength.h"
#include "bridgespec.h"
#include "bridgetext.h"
#include "setuptable.h"
#include "template.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

using nlohmann::json;

namespace {

class MissingUnitException : public CException
{
protected:
    CString Message() const override { return CString("The table template lacks a column unit."); }
};

// Has to give the same digits as fingerprintTable for the same stored form, lower-case hexadecimal
// included, since checkedBytes compares the text exactly.
std::string sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Rebuilds the table from bytes, so the step works on line objects of its own and shares none with
// the live table.
std::unique_ptr<CVor_SetupTable> scratchFrom(const std::string& bytes)
{
    CMemFile mem(1024);
    mem.Write(bytes.data(), UINT(bytes.size()));
    // Writing leaves the position at the end; without this the archive would find nothing to read.
    mem.SeekToBegin();
    auto scratch = std::make_unique<CVor_SetupTable>();
    scratch->clearnAllLineOnly();
    CArchive ar(&mem, CArchive::load, 4096);
    scratch->Serialize(ar);
    ar.Close();
    return scratch;
}

json summaryOf(CVor_SetupTable& table)
{
    // Hashes the table as it stands at this moment, so a summary belongs after the change.
    const std::string f = fingerprintTable(table);
    return tableToJson(table, &f);
}

// The live table takes the scratch table's lines; its old lines go with the scratch table.
void commit(CVor_SetupTable& live, CVor_SetupTable& scratch)
{
    // The vector starts empty and is exchanged three times: it takes the new lines, trades them
    // for the live table's old ones, and hands those to the scratch table. No line is copied, and
    // each ends with one owner.
    std::vector<CVor_TableBaseLine*> lines;
    scratch.swapLines(lines);
    live.swapLines(lines);
    scratch.swapLines(lines);
    // The page is set again because the lines under it have changed; a value below 1 becomes page
    // 1.
    const int page = live.getCurPage();
    live.setPageTo(page >= 1 ? page : 1, 1);
    live.commitEdit();
}

// The position also serves as the cell index of text rows in updateCells, so the order of
// kBridgeColumns matters. Names are compared exactly, and an unknown one gives -1.
int columnIndex(const std::string& column)
{
    for (int i = 0; i < 11; ++i)
        if (column == kBridgeColumns[i])
            return i;
    return -1;
}

size_t rowIndex(const json& params, const BridgeRows& rows)
{
    // The size is made signed before 1 is taken off, so an empty table gives an upper bound of -1
    // and not a huge number.
    return size_t(intParam(params, "row", 0, (long long)rows.size() - 1, -1));
}

// The "rows" selection: 1 to 500 distinct row indexes, in request order.
std::vector<size_t> rowSelection(const json& params, const BridgeRows& rows)
{
    const auto it = params.find("rows");
    if (it == params.end() || !it->is_array() || it->empty() || it->size() > 500)
        throwBridgeError("INVALID_ARGUMENT", "rows");
    std::vector<size_t> out;
    std::set<size_t> seen;
    for (const json& entry : *it) {
        // Wrapping the bare index in an object puts a list entry through the same checks as a
        // single "row" parameter.
        const size_t r = rowIndex(json{{"row", entry}}, rows);
        if (!seen.insert(r).second)
            throwBridgeError("DUPLICATE_ROW", "Each row may appear once.");
        out.push_back(r);
    }
    return out;
}

bool isBarLine(const CVor_SetupTableLine* line)
{
    // A line can have the steel type and still be null; renumber and recalculate pass over such
    // lines.
    return line->getType() == VOR_LINE_STEEL && !line->isNull();
}

// Changes are applied in request order, so of two for the same cell the later one stays. If one
// fails, the earlier ones are dropped with the scratch table.
void updateCellsStep(BridgeEditContext& e)
{
    const auto it = e.params.find("changes");
    if (it == e.params.end() || !it->is_array() || it->empty() || it->size() > 500)
        throwBridgeError("INVALID_ARGUMENT", "changes");
    for (const json& change : *it) {
        if (!change.is_object())
            throwBridgeError("INVALID_ARGUMENT", "value");
        const std::string value = stringParam(change, "value", 4000, true);
        const std::string column = stringParam(change, "column", 50, false);
        const size_t row = rowIndex(change, e.rows);
        updateCells(e.scratch, e.rows[row], column, value);
    }
}

void appendRowsStep(BridgeEditContext& e)
{
    const auto it = e.params.find("rows");
    if (it == e.params.end() || !it->is_array() || it->empty() || it->size() > 200)
        throwBridgeError("INVALID_ARGUMENT", "rows");
    for (const json& entry : *it) {
        if (!entry.is_object())
            throwBridgeError("INVALID_ARGUMENT", "type");
        const std::string type = stringParam(entry, "type", 20, false);
        static const std::map<std::string, unsigned> kinds = {
            {"steel", VOR_LINE_STEEL}, {"element", VOR_LINE_ELEMENT}, {"text", VOR_LINE_TEXT}, {"blank", 3}};
        const auto kind = kinds.find(type);
        if (kind == kinds.end())
            throwBridgeError("INVALID_ROW_TYPE", "Use steel, element, text or blank.");
        // Held by a unique_ptr until it joins the table, so a cell that throws below frees the
        // line.
        auto line = std::make_unique<CVor_SetupTableLine>(kind->second);
        line->setNull(0);
        if (kind->second == VOR_LINE_STEEL) {
            // The fields are set to neutral values first, so a cell missing from the request has a
            // defined content. Automatic length is switched off, as updateCells refuses a length
            // cell while it is on.
            CVor_Steel& bar = *line->getSteelBar();
            bar.setSteelId(CString());
            bar.setNum(0);
            bar.m_grade = 0;
            bar.m_dn = 0;
            bar.m_length = 0;
            bar.setAutoLength(0);
            bar.setRecordId(CSteelRecordId(-1, -1));
            const auto cells = entry.find("cells");
            if (cells == entry.end() || !cells->is_object() || cells->empty())
                throwBridgeError("INVALID_ARGUMENT", "cells");
            for (const auto& cell : cells->items()) // keys in byte order
                updateCells(e.scratch, line.get(), cell.key(),
                            stringParam(*cells, cell.key().c_str(), 4000, true));
        } else if (kind->second == VOR_LINE_ELEMENT) {
            line->setElement(utf8ToAnsi(stringParam(entry, "name", 200, false)));
            line->setEleNum(int(intParam(entry, "count", 1, 1000000, 1)));
            if (entry.contains("remark"))
                line->setEleRemark(utf8ToAnsi(stringParam(entry, "remark", 4000, true)));
        } else if (kind->second == VOR_LINE_TEXT) {
            line->SetText(0, utf8ToAnsi(stringParam(entry, "text", 4000, false)));
        }
        e.scratch.addLine(line.release());
    }
}

void deleteRowsStep(BridgeEditContext& e)
{
    // Lines are collected as pointers and all rows are checked before one is removed, so no index
    // shifts while the request is read.
    std::set<const CVor_TableBaseLine*> gone;
    for (size_t r : rowSelection(e.params, e.rows)) {
        CVor_SetupTableLine* line = e.rows[r];
        if (line->getLock())
            throwBridgeError("ROW_LOCKED", "Locked rows cannot be deleted.");
        if (!line->isNull() && line->getType() == VOR_LINE_ELEMENT)
            throwBridgeError("ELEMENT_DELETE_UNSUPPORTED",
                             "Deleting an element changes following quantities; use the native UI.");
        gone.insert(line);
    }
    std::vector<CVor_TableBaseLine*> lines;
    // The swap takes the full list out of the table. Marked lines are deleted, the others go back
    // in their old order. From then on e.rows contains pointers to deleted lines and must not be
    // used again.
    e.scratch.swapLines(lines);
    std::vector<CVor_TableBaseLine*> kept;
    kept.reserve(lines.size());
    for (CVor_TableBaseLine* l : lines) {
        if (gone.count(l))
            delete l;
        else
            kept.push_back(l);
    }
    e.scratch.swapLines(kept);
}

// Locked rows may be copied, unlike in deleteRowsStep, since the source line is not changed.
void copyRowsStep(BridgeEditContext& e)
{
    for (size_t r : rowSelection(e.params, e.rows)) {
        CVor_SetupTableLine* line = e.rows[r];
        if (!line->isNull() && line->getType() == VOR_LINE_ELEMENT)
            throwBridgeError("ELEMENT_COPY_UNSUPPORTED", "Copy element rows explicitly using append_rows.");
        auto copy = std::make_unique<CVor_SetupTableLine>();
        copy->copy(line);
        // e.rows does not grow with the table, so a new copy cannot be picked as a source in the
        // same request.
        e.scratch.addLine(copy.release());
    }
}

// Does not test the existing lock, because this is also the way to unlock a row.
void setLockedStep(BridgeEditContext& e)
{
    const std::vector<size_t> rows = rowSelection(e.params, e.rows);
    const auto locked = e.params.find("locked");
    if (locked == e.params.end() || !locked->is_boolean())
        throwBridgeError("INVALID_ARGUMENT", "locked");
    for (size_t r : rows)
        e.rows[r]->setLock(locked->get<bool>() ? 1 : 0);
}

void setShapeVariablesStep(BridgeEditContext& e)
{
    CVor_SetupTableLine* line = e.rows[rowIndex(e.params, e.rows)];
    if (line->getLock())
        throwBridgeError("ROW_LOCKED", "Unlock first.");
    CVor_Steel* bar = line->getSteelBar();
    if (!isOrdinaryBar(bar))
        throwBridgeError("UNSUPPORTED_STEEL", "Only ordinary steel dimensions are supported.");
    const auto values = e.params.find("values");
    if (values == e.params.end() || !values->is_object() || values->empty() || values->size() > 50)
        throwBridgeError("INVALID_ARGUMENT", "values");
    // Lengths arrive in millimetres and are stored in the drawing unit, so they are divided by
    // this factor. With a drawing in centimetres the factor is 10, and 250 is stored as 25.
    const double drawingToMm = CVor_Template::transUnit(bridgeUnitCode(e.scratch, 4), 0);
    CVor_VariableArray& vars = *bar->getVarArray();
    for (const auto& member : values->items()) {
        if (!member.value().is_number())
            throwBridgeError("INVALID_ARGUMENT", "Dimension must be numeric.");
        const double value = member.value().get<double>();
        if (!std::isfinite(value) || value <= 0 || value > 100000000)
            throwBridgeError("INVALID_ARGUMENT", "Dimension is out of range.");
        CVor_Variable* var = nullptr;
        // Stops at the first variable whose text, converted to UTF-8, equals the key; null entries
        // are skipped.
        for (int i = 0; i < vars.GetSize() && !var; ++i)
            if (vars[i] && ansiToUtf8(vars[i]->m_text) == member.key())
                var = vars[i];
        if (!var)
            throwBridgeError("VARIABLE_NOT_FOUND", "Read get_shape_variables first.");
        const bool count = var->m_varType == VOR_VAR_COUNT;
        // "d" is refused whatever its type. A count takes whole numbers only: 3 passes, while 3.5
        // gets the same error as a read-only variable.
        if ((var->m_varType != VOR_VAR_EDITABLE && !count) || member.key() == "d" ||
            (count && value != std::floor(value)))
            throwBridgeError("READ_ONLY_VARIABLE", "Read get_shape_variables first.");
        // Counts and angles carry no length unit and are stored as given.
        const double factor = count || var->getVarUnit() == VOR_UNIT_DEGREE ? 1.0 : drawingToMm;
        var->m_value = value / factor;
        // The typed value replaces the variable's formula, so the two cannot disagree.
        var->m_formula.Empty();
    }
}

void renumberStep(BridgeEditContext& e)
{
    long long counter = intParam(e.params, "start", 1, 1000000, 1);
    for (CVor_SetupTableLine* line : e.rows) {
        // Locked bars keep their number and use none up: with start 5 and the second of three bars
        // locked, the other two get 5 and 6. As the lock is tested first, a locked complex bar
        // does not stop the run.
        if (!isBarLine(line) || line->getLock())
            continue;
        CVor_Steel* bar = line->getSteelBar();
        if (!isOrdinaryBar(bar))
            throwBridgeError("UNSUPPORTED_STEEL", "Use the native UI to renumber complex steel.");
        bar->setSteelId(CString(std::to_string(counter++).c_str()));
    }
}

void recalculateStep(BridgeEditContext& e)
{
    const int drawing = bridgeUnitCode(e.scratch, 4);
    // The result is not needed; the call makes a table without a unit for this column fail before
    // a bar is touched.
    bridgeUnitCode(e.scratch, 5);
    for (CVor_SetupTableLine* line : e.rows) {
        if (!isBarLine(line))
            continue;
        CVor_Steel* bar = line->getSteelBar();
        // Tested before the lock, so here even a locked complex bar stops the whole step, unlike
        // in renumberStep.
        if (!isOrdinaryBar(bar))
            throwBridgeError("UNSUPPORTED_STEEL", "Use native UI for grouped, tapered or truss steel.");
        // The bar's own values (not a copy's): what the shape gives it is settled into it.
        if (!line->getLock() && bar->isAutoLength())
            bar->settleComputedValues(CVor_Template::transUnit(0, drawing));
    }
}

const std::map<std::string, BridgeEditStep>& editSteps()
{
    // Built on first use and read by both isEditMethod and dispatchEdit, so an entry added here is
    // recognised and run alike.
    static const std::map<std::string, BridgeEditStep> steps = {
        {"update_cells", updateCellsStep},
        {"append_rows", appendRowsStep},
        {"delete_rows", deleteRowsStep},
        {"copy_rows", copyRowsStep},
        {"set_locked", setLockedStep},
        {"set_shape_variables", setShapeVariablesStep},
        {"renumber", renumberStep},
        {"recalculate", recalculateStep},
        {"set_length_mode", setLengthMode},
    };
    return steps;
}

json undoRedo(CVor_SetupTable& live, const std::string& method)
{
    if (method == "undo") {
        if (!live.CanUndo())
            throwBridgeError("NO_UNDO", "No edit to undo.");
        live.Undo();
    } else {
        if (!live.CanRedo())
            throwBridgeError("NO_REDO", "No edit to redo.");
        live.Redo();
    }
    // Set after either move, even when an undo leads back to the state last saved.
    live.setModified(1);
    return summaryOf(live);
}

// The stored form of `live` after the revision and read-only checks.
std::string checkedBytes(CVor_SetupTable& live, const json& params)
{
    const std::string expected = stringParam(params, "expected_revision", 64, false);
    // The bytes that are hashed are also the ones returned, so the scratch table is built from
    // exactly the state whose revision matched.
    std::string bytes = Vor_BridgeTableBytes(live);
    if (sha256(bytes) != expected)
        throwBridgeError("REVISION_CONFLICT", "Read the document again and reconsider the edit; do not blindly retry.");
    // Comes after the revision test, so an outdated request on a read-only table reports the
    // conflict.
    if (live.isReadOnly())
        throwBridgeError("READ_ONLY_DOCUMENT", "This table is read-only.");
    return bytes;
}

} // namespace

// The column must not be negative, as only the upper end is checked.
int bridgeUnitCode(const CVor_SetupTable& table, int column)
{
    if (column >= table.m_units.GetSize())
        throw MissingUnitException();
    return table.m_units[column];
}

// A missing member means false; a value that is not a boolean raises the JSON library's type
// error.
bool previewOnly(const json& params)
{
    const auto it = params.find("preview_only");
    return it != params.end() && it->get<bool>();
}

json runBridgeEdit(CVor_SetupTable& live, const json& params, const BridgeEditStep& step)
{
    const std::string bytes = checkedBytes(live, params);
    std::unique_ptr<CVor_SetupTable> scratch = scratchFrom(bytes);
    const BridgeRows rows = logicalRows(*scratch);
    BridgeEditContext edit{*scratch, rows, params};
    step(edit);
    // Counted afresh, because rows still describes the table before the step.
    if ((long long)logicalRows(*scratch).size() > kBridgeMaxRows)
        throwBridgeError("TABLE_TOO_LARGE", "Maximum 100000 logical rows.");
    // The step has run in full by now, so a preview reports the same step errors as the real edit.
    if (previewOnly(params))
        return {{"preview_only", true}, {"length_review", edit.lengthReview}};
    commit(live, *scratch);
    // Frees the live table's former lines, which commit handed over. After this, edit.scratch and
    // the pointers in rows are dangling; only the review members may still be read.
    scratch.reset();
    json result = summaryOf(live);
    if (edit.reviewed)
        result["length_review"] = edit.lengthReview;
    return result;
}

// Undo and redo are named separately because they have no step that could run on a scratch table.
bool isEditMethod(const std::string& method)
{
    return method == "undo" || method == "redo" || editSteps().count(method) > 0;
}

json dispatchEdit(CVor_SetupTable& live, const std::string& method, const json& params)
{
    if (method == "undo" || method == "redo") {
        // Called for its checks alone; the bytes are not needed.
        checkedBytes(live, params);
        // Undo and redo always act; a preview of them would be a commit in disguise.
        if (params.contains("preview_only") && previewOnly(params))
            throwBridgeError("INVALID_ARGUMENT", "preview_only");
        return undoRedo(live, method);
    }
    const auto step = editSteps().find(method);
    if (step == editSteps().end()) {
        // An unknown method passes the same checks first, so an outdated or read-only table is
        // reported before the name.
        checkedBytes(live, params);
        throwBridgeError("UNKNOWN_METHOD", "Unsupported edit operation.");
    }
    return runBridgeEdit(live, params, step->second);
}

// Writes one cell for both updateCellsStep and appendRowsStep. The tests run from lock to column
// name to row kind, and what a column accepts depends on that kind.
void updateCells(CVor_SetupTable& table, CVor_SetupTableLine* line, const std::string& column, const std::string& value)
{
    if (line->getLock())
        throwBridgeError("ROW_LOCKED", "Unlock the row explicitly before editing.");
    const int col = columnIndex(column);
    if (col < 0)
        throwBridgeError("INVALID_COLUMN", "Read editable fields from list_rows.");
    const CString text = utf8ToAnsi(value);
    const unsigned kind = line->getType();
    // Text rows take any known column as plain text and return before the bar rules below.
    if (kind == VOR_LINE_TEXT) {
        line->SetText(col, text);
        return;
    }
    if (kind == VOR_LINE_ELEMENT) {
        if (column == "steel_no")
            line->setElement(text);
        else if (column == "per_piece")
            line->setEleNum(int(parseFiniteNumber(value, 1, 1000000, true)));
        else if (column == "remark")
            line->setEleRemark(text);
        else
            throwBridgeError("READ_ONLY_CELL", "Only steel_no, per_piece and remark are editable for elements.");
        return;
    }
    CVor_Steel* bar = line->getSteelBar();
    if (!isOrdinaryBar(bar))
        throwBridgeError("UNSUPPORTED_ROW", "Only ordinary steel, element and text rows can be edited.");
    if (column == "steel_no") {
        bar->setSteelId(text);
    } else if (column == "remark") {
        bar->setRemark(text);
    } else if (column == "specification") {
        const BridgeSpecification spec = parseSpecification(QString::fromUtf8(value.data(), qsizetype(value.size())));
        // Diameters 3 and 100 are both allowed. A grade below 1 is refused even when the text
        // could be parsed.
        if (!spec.ok || spec.grade < 1 || spec.diameter < 3 || spec.diameter > 100)
            throwBridgeError("INVALID_SPECIFICATION", "Supply both grade and diameter, for example HRB400/20 or 4/20.");
        bar->m_grade = spec.grade;
        bar->setDN(float(spec.diameter));
        bar->m_steelType = 0;
    } else if (column == "per_piece") {
        bar->setNum(int(parseFiniteNumber(value, 1, 1000000, true)));
    } else if (column == "length") {
        if (bar->isAutoLength())
            throwBridgeError("READ_ONLY_CELL", "This steel uses its shape dimensions to calculate length.");
        const double length = parseFiniteNumber(value, 0.001, 100000000, false);
        // Given in the unit of column 5 and stored in that of column 4: with metres in the first
        // and millimetres in the second, 1.5 is stored as 1500.
        bar->m_length = float(length * CVor_Template::transUnit(bridgeUnitCode(table, 5), bridgeUnitCode(table, 4)));
    } else if (column == "spacing") {
        bar->setJianju(text);
    } else {
        throwBridgeError("READ_ONLY_CELL", "Computed totals, shape selection and start are not editable in this API version.");
    }
    // Reached by bar rows only, after the value was accepted. Clearing the null mark lets
    // isBarLine count a steel line from now on.
    line->setNull(0);
}

void resetNewTable(CVor_SetupTable& table)
{
    table.clearnAllLineOnly();
    table.getUndoStore().clear();
    table.setModified(0);
    table.setPageTo(1, 1);
    // Comes last so that the first undo state is the emptied table; taken earlier, it would be
    // wiped by the clearing of the store.
    table.AddUndo();
}
