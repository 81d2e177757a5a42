/*
 * Presents the lines of a steel table as JSON rows and answers the read requests on them.
 * logicalRows fixes which lines count and thereby the row numbers; elementContexts then works out,
 * for each of these rows, the element it belongs to. rowToJson needs both, because the totals of a
 * bar are multiplied by the count of its element. dispatchRead builds the lists afresh for each
 * listing or single row, so row numbers refer to the table as it is at that call.
 */
#include "bridgerows.h"

#include "bridgecatalog.h"

#include "bridgedocs.h"
#include "bridgespec.h"
#include "bridgetext.h"
#include "bridgevalidate.h"
#include "codec.h"
#include "setuptable.h"
#include "steelgrade.h"

#include <charconv>
#include <cmath>

using nlohmann::json;

// The position in this list is also the table's column number: the text rows read GetText(j) by
// it, and the unit lookups use 4 for shape, 5 for length, 8 for total_length and 9 for
// total_weight. Reordering the names would put values under the wrong keys.
const char* const kBridgeColumns[11] = {"steel_no",    "specification", "spacing",      "start",
                                        "shape",       "length",        "per_piece",    "total_count",
                                        "total_length", "total_weight", "remark"};

namespace {

// A unit the table's template does not list.
class MissingUnitException : public CException
{
protected:
    CString Message() const override { return CString("The table template lacks a column unit."); }
};

// Raises a CException for a column beyond the unit list, which the request handler reports as
// NATIVE_ERROR. The lower bound is not checked, so callers pass a valid column.
int unitCode(const CVor_SetupTable& table, int column)
{
    if (column >= table.m_units.GetSize())
        throw MissingUnitException();
    return table.m_units[column];
}

std::string fixed6(double v)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so 400 are enough.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string(std::isnan(v) ? "nan" : v < 0 ? "-inf" : "inf");
}

// Six significant digits without trailing zeros: 12.0 gives "12" and 12.5 gives "12.5".
std::string shortNumber(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string recordIdText(const CSteelRecordId& id)
{
    return id.isNull() ? std::string() : ansiToUtf8(id.ToString());
}

json emptyCells()
{
    json j = json::object();
    for (const char* c : kBridgeColumns)
        j[c] = "";
    return j;
}

json noEdits()
{
    json j = json::object();
    for (const char* c : kBridgeColumns)
        j[c] = false;
    return j;
}

// Fills a row that rowToJson has prepared with empty cells and nothing editable, so whatever is
// not set here keeps those defaults. Descriptive cells come first, since they can be given for any
// bar; lengths and weights follow for ordinary bars alone.
void steelRow(CVor_SetupTable& table, CVor_Steel& bar, const BridgeElement& element, json& row)
{
    json& cells = row["cells"];
    json& editable = row["editable"];
    json& calc = row["calculated"];
    cells["steel_no"] = ansiToUtf8(bar.getSteelId());
    cells["remark"] = ansiToUtf8(bar.getRemark());
    const QString grade = gradeName(bar.getGrade());
    // A grade without a name is shown by its number, and the check further down reports the row as
    // invalid.
    cells["specification"] = (grade.isEmpty() ? std::to_string(bar.getGrade()) : grade.toStdString()) + "/" +
                             shortNumber(bar.getDN());
    cells["spacing"] = ansiToUtf8(bar.JianjutoString());
    const bool embedded = bar.m_ownRecord != nullptr;
    const CSteelRecordId shapeId = bar.getRecordId();
    cells["shape"] = embedded && shapeId.isNull() ? std::string("custom") : recordIdText(shapeId);
    cells["start"] = recordIdText(bar.m_startRef.getRecordId());
    cells["per_piece"] = std::to_string(bar.getNum());

    const bool automatic = bar.isAutoLength() != 0;
    calc["grade"] = unsigned(bar.getGrade());
    calc["diameter_mm"] = double(bar.getDN());
    calc["automatic_length"] = automatic;
    calc["shape_embedded"] = embedded;
    calc["length_mode"] = automatic ? "native" : "manual";
    if (embedded) {
        calc["dimension_basis"] = bar.m_outDim ? "outside" : "inside";
        calc["hooks"] = {{"left", hookToJson(bar.m_hookLeft)}, {"right", hookToJson(bar.m_hookRight)}};
    }
    // Leaving here keeps the length and total cells empty and the whole row not editable, so no
    // figure is shown that this calculation does not cover.
    if (!isOrdinaryBar(&bar)) {
        row["calculation_error"] =
            "UNSUPPORTED_STEEL: grouped, tapered or truss steel requires native UI verification.";
        return;
    }

    const double length = barLength(table, bar);
    const double count = double(bar.getNum()) * double(element.count);
    // Length of all pieces together, in metres. A bar of 2500 mm with 4 per piece in an element
    // counted 3 times has count 12 and gives 2500 * 12 * 0.001 = 30 m.
    const double lengthM = CVor_Template::transUnit(unitCode(table, 5), 2) * count * length;
    const double weightKg = Steel_UnitWeight(bar.getGrade(), bar.getDN()) * lengthM;
    const bool invalid = !std::isfinite(length) || !std::isfinite(weightKg) || length <= 0 || bar.getNum() < 1 ||
                         element.count < 1 || bar.getDN() < 3 || grade.isEmpty() || weightKg <= 0;
    // An invalid bar gets no length_m, weight_kg or count under "calculated", yet its cells below
    // are still filled with the computed figures. Code that sums up must therefore look at
    // calculation_error or "calculated", not at the cells.
    if (invalid) {
        row["calculation_error"] = "INVALID_STEEL: check specification, length, dimensions and count.";
    } else {
        calc["length_m"] = lengthM;
        calc["weight_kg"] = weightKg;
        calc["count"] = count;
    }
    cells["length"] = fixed6(length);
    cells["total_count"] = fixed6(count);
    // The metre and kilogram figures are converted back into the units of their own columns, which
    // may differ from the unit of the single length.
    cells["total_length"] = fixed6(CVor_Template::transUnit(2, unitCode(table, 8)) * lengthM);
    cells["total_weight"] = fixed6(CVor_Template::transUnit(4, unitCode(table, 9)) * weightKg);
    for (const char* c : {"steel_no", "specification", "spacing", "per_piece", "remark"})
        editable[c] = true;
    // An automatic length follows from the shape, so it can be typed over only in manual mode.
    editable["length"] = !automatic;
}

// Plain substring search, case-sensitive, over the cell texts; the element name and the calculated
// values are not searched. Each cell must be a string, as get_ref throws for another type.
bool matches(const json& row, const std::string& query)
{
    if (query.empty())
        return true;
    for (const auto& cell : row.at("cells"))
        if (cell.get_ref<const std::string&>().find(query) != std::string::npos)
            return true;
    return false;
}

} // namespace

BridgeRows logicalRows(CVor_SetupTable& table)
{
    const auto& lines = table.getLines();
    size_t end = lines.size();
    // Only the empty lines at the end are dropped; one between filled lines keeps its number. Five
    // lines with the second, fourth and fifth empty give three rows.
    while (end > 0 && lines[end - 1]->isNull())
        --end;
    BridgeRows rows;
    rows.reserve(end);
    for (size_t i = 0; i < end; ++i)
        rows.push_back(static_cast<CVor_SetupTableLine*>(lines[i]));
    return rows;
}

// Answers one entry per row, at the same index. An element line changes the running name and count
// before its own entry is stored, so it belongs to itself and holds until the next element line.
// With a default count of 0, the rows bar, element counted 3, bar get the counts 1, 3, 3.
std::vector<BridgeElement> elementContexts(CVor_SetupTable& table, const BridgeRows& rows)
{
    BridgeElement current;
    current.count = table.m_defaultEleNum >= 2 ? table.m_defaultEleNum : 1;
    std::vector<BridgeElement> out;
    out.reserve(rows.size());
    for (CVor_SetupTableLine* line : rows) {
        if (!line->isNull() && line->getType() == VOR_LINE_ELEMENT) {
            current.name = ansiToUtf8(line->getElement());
            current.count = line->getEleNum();
        }
        out.push_back(current);
    }
    return out;
}

// Length of one piece in the unit of the length column. Both the computed and the typed length are
// taken as drawing units and converted at the end: 2500 with millimetres as drawing unit and
// metres in the column gives 2.5. Working on a copy keeps the calculation away from the table's
// bar.
double barLength(CVor_SetupTable& table, const CVor_Armix& bar)
{
    const int drawing = unitCode(table, 4);
    const int lengthUnit = unitCode(table, 5);
    double value;
    if (bar.isAutoLength()) {
        CVor_Armix copy(bar);
        value = copy.getLength(0, CVor_Template::transUnit(0, drawing));
    } else {
        CVor_Armix copy(bar);
        value = copy.typedLength();
    }
    return value * CVor_Template::transUnit(drawing, lengthUnit);
}

json hookToJson(const CVor_Hook& hook)
{
    // Stays null without a hook and also for an angle code other than the three below, so
    // "present" can be true while the angle is null.
    json angle = nullptr;
    if (hook.m_hook) {
        if (hook.m_ang == VOR_HOOK_90)
            angle = 90;
        else if (hook.m_ang == VOR_HOOK_135)
            angle = 135;
        else if (hook.m_ang == VOR_HOOK_180)
            angle = 180;
    }
    return {{"present", hook.m_hook != 0}, {"angle_degrees", angle}, {"native_direction_code", hook.m_direct}};
}

json rowToJson(CVor_SetupTable& table, const BridgeRows& rows, size_t index, const BridgeElement& element)
{
    if (index >= rows.size())
        throwBridgeError("ROW_NOT_FOUND", "Read list_rows again.");
    CVor_SetupTableLine* line = rows[index];
    json row = {{"row", index},
                {"locked", line->getLock() != 0},
                {"element", element.name},
                {"element_count", element.count},
                {"cells", emptyCells()},
                {"editable", noEdits()},
                {"calculated", json::object()},
                {"calculation_error", ""}};
    const unsigned kind = line->getType();
    if (line->isNull() || kind == 3) {
        row["type"] = "blank";
    } else if (kind == VOR_LINE_ELEMENT) {
        row["type"] = "element";
        row["cells"]["steel_no"] = ansiToUtf8(line->getElement());
        row["cells"]["per_piece"] = std::to_string(line->getEleNum());
        row["cells"]["remark"] = ansiToUtf8(line->getEleRemark());
        for (const char* c : {"steel_no", "per_piece", "remark"})
            row["editable"][c] = true;
    } else if (kind == VOR_LINE_TEXT) {
        row["type"] = "text";
        for (int j = 0; j < 11; ++j) {
            row["cells"][kBridgeColumns[j]] = ansiToUtf8(line->GetText(j));
            row["editable"][kBridgeColumns[j]] = true;
        }
    } else if (kind == VOR_LINE_STEEL && line->getSteelBar()) {
        row["type"] = "steel";
        steelRow(table, *line->getSteelBar(), element, row);
    } else {
        row["type"] = "unsupported";
        row["calculation_error"] = "UNSUPPORTED_ROW: this row needs native UI verification.";
    }
    // Comes last because it overrides whatever the branches above allowed; the cells stay
    // readable.
    if (line->getLock() || table.isReadOnly())
        row["editable"] = noEdits();
    return row;
}

json tableToJson(CVor_SetupTable& table, const std::string* revision)
{
    json units = json::array();
    for (int i = 0; i < table.m_units.GetSize(); ++i)
        units.push_back(table.m_units[i]);
    json columns = json::array();
    for (const char* c : kBridgeColumns)
        columns.push_back(c);
    // A caller that already has the fingerprint passes it in and saves computing it again.
    return {{"revision", revision ? *revision : fingerprintTable(table)},
            {"kind", 1},
            {"native_suffix", "pld"},
            {"row_count", unsigned(logicalRows(table).size())},
            {"modified", table.isModified() != 0},
            {"read_only", table.isReadOnly() != 0},
            {"can_undo", table.CanUndo() != 0},
            {"can_redo", table.CanRedo() != 0},
            {"column_unit_codes", units},
            {"length_unit_to_mm", CVor_Template::transUnit(unitCode(table, 5), 0)},
            {"drawing_unit_to_mm", CVor_Template::transUnit(unitCode(table, 4), 0)},
            {"summary_units", {{"length", "m"}, {"weight", "kg"}}},
            {"columns", columns}};
}

long long intParam(const json& params, const char* name, long long minimum, long long maximum, long long fallback)
{
    const auto it = params.find(name);
    if (it == params.end()) {
        // A fallback outside the range makes the parameter mandatory, as get_row does with -1 for
        // a minimum of 0.
        if (fallback < minimum || fallback > maximum)
            throwBridgeError("INVALID_ARGUMENT", name);
        return fallback;
    }
    if (it->is_number_unsigned()) {
        const auto v = it->get<unsigned long long>();
        // The sign of the maximum is tested before the cast, since -1 would turn into the largest
        // unsigned value. An empty table gives get_row the range 0 to -1, and each row number is
        // then refused.
        if (maximum >= 0 && v <= (unsigned long long)maximum && (long long)v >= minimum)
            return (long long)v;
    } else if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        if (v >= minimum && v <= maximum)
            return v;
    }
    throwBridgeError("INVALID_ARGUMENT", name);
}

std::string stringParam(const json& params, const char* name, size_t maxBytes, bool emptyAllowed)
{
    const auto it = params.find(name);
    if (it == params.end() || !it->is_string())
        throwBridgeError("INVALID_ARGUMENT", name);
    const std::string& s = it->get_ref<const std::string&>();
    // The limit counts bytes, not characters: 200 bytes hold 66 Chinese characters of three bytes
    // each.
    if (s.size() > maxBytes || (!emptyAllowed && s.empty()) || s.find('\0') != std::string::npos)
        throwBridgeError("INVALID_ARGUMENT", name);
    return s;
}

// A name listed here also needs a branch in dispatchRead or must be known to isCheckReadMethod;
// otherwise it ends as UNKNOWN_METHOD.
bool isReadMethod(const std::string& method)
{
    for (const char* m : {"get_table", "list_rows", "get_row", "find_rows", "validate", "summary",
                          "get_shape_variables", "get_row_shape"})
        if (method == m)
            return true;
    return false;
}

json dispatchRead(CVor_SetupTable& table, const std::string& method, const json& params)
{
    if (method == "get_table")
        return tableToJson(table);
    if (method == "list_rows" || method == "find_rows") {
        const long long offset = intParam(params, "offset", 0, 1000000, 0);
        const long long limit = intParam(params, "limit", 1, 200, 50);
        const std::string query = params.contains("query") ? stringParam(params, "query", 200, true) : std::string();
        const BridgeRows rows = logicalRows(table);
        const std::vector<BridgeElement> elements = elementContexts(table, rows);
        json items = json::array();
        long long total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            json row = rowToJson(table, rows, i, elements[i]);
            if (!matches(row, query))
                continue;
            // Offset and limit count matching rows, not table rows, and the loop runs on past a
            // full page to complete the total. With 120 matches, offset 50 and limit 50, matches
            // 50 to 99 are returned and next_offset is 100; an offset of 500 gives no items and a
            // null next_offset.
            if (total >= offset && (long long)items.size() < limit)
                items.push_back(std::move(row));
            ++total;
        }
        const long long next = offset + (long long)items.size();
        const bool more = next < total;
        return {{"items", items},
                {"total", total},
                {"has_more", more},
                {"next_offset", more ? json(next) : json(nullptr)}};
    }
    if (method == "get_row") {
        const BridgeRows rows = logicalRows(table);
        const long long index = intParam(params, "row", 0, (long long)rows.size() - 1, -1);
        // Even a single row needs the pass over the table, because its element line may stand
        // anywhere above it.
        const std::vector<BridgeElement> elements = elementContexts(table, rows);
        return {{"row_data", rowToJson(table, rows, size_t(index), elements[size_t(index)])}};
    }
    if (method == "get_row_shape")
        return getRowShape(table, params);
    // Validation, quantities and the variables of one bar.
    if (isCheckReadMethod(method))
        return dispatchCheckRead(table, method, params);
    throwBridgeError("UNKNOWN_METHOD", "Unsupported read operation.");
}
