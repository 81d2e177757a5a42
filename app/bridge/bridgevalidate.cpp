/*
 * Checks the logical rows of a table and, when they have no issues, sums their quantities by
 * specification. validateRows is the shared core: it renders each row to JSON, collects the
 * issues, and hands the rendered rows to summarizeTable so that they need not be rendered twice.
 * dispatchCheckRead routes the three read methods, and for the shape variables it first resolves
 * the row and its lock state. Findings about the table are returned as issues, while an unknown
 * method is thrown as a BridgeError.
 */
#include "bridgevalidate.h"

#include "armix.h"
#include "bridgerows.h"
#include "bridgeshape.h"
#include "bridgetext.h"
#include "setuptable.h"

#include <cmath>
#include <map>
#include <unordered_map>

using nlohmann::json;

namespace {

// The variables every shape carries, which may stay 0.
bool allowedZero(const CVor_Variable& v)
{
    // Both conditions must hold: a hidden variable with a nonzero value gets no exemption here,
    // and neither does a visible one at 0.
    if (v.m_varType != VOR_VAR_HIDDEN || v.m_value != 0)
        return false;
    for (const char* name : {"lle", "lae", "la", "bhc"})
        if (v.m_text == CString(name))
            return true;
    return false;
}

std::string trimmed(const std::string& s)
{
    const char* space = " \t\r\n\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    // The length counts both ends: in "  12 " the first kept index is 2 and the last is 3, so 3 -
    // 2 + 1 = 2 characters remain.
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Validation; the rendered rows are kept for the caller when asked.
json validateRows(CVor_SetupTable& table, std::vector<json>* rendered)
{
    const BridgeRows rows = logicalRows(table);
    const std::vector<BridgeElement> elements = elementContexts(table, rows);
    struct FirstUse
    {
        size_t row;
        const CVor_Armix* bar;
    };
    // Maps each trimmed bar number to the first row that carries it. The bar pointers are borrowed
    // from the table, which must keep its bars while this runs.
    std::unordered_map<std::string, FirstUse> numbers;
    json issues = json::array();
    for (size_t i = 0; i < rows.size(); ++i) {
        json row = rowToJson(table, rows, i, elements[i]);
        // This reference and the one to the type point into row, so row may be moved away only at
        // the end of the pass.
        const std::string& error = row.at("calculation_error").get_ref<const std::string&>();
        if (!error.empty())
            issues.push_back({{"row", i}, {"message", error}});
        const std::string& type = row.at("type").get_ref<const std::string&>();
        CVor_SetupTableLine* line = rows[i];
        if (type == "element" && line->getEleNum() < 1)
            issues.push_back({{"row", i}, {"message", "INVALID_ELEMENT_COUNT"}});
        if (type == "steel") {
            CVor_Steel* bar = line->getSteelBar();
            for (int k = 0; k < bar->m_varArray.GetSize(); ++k) {
                const CVor_Variable& v = *bar->m_varArray[k];
                // A dimension passes when it is finite and above 0. NaN and infinity fail here,
                // and allowedZero does not excuse them, since neither equals 0.
                if ((std::isfinite(v.m_value) && v.m_value > 0) || allowedZero(v))
                    continue;
                issues.push_back({{"row", i}, {"variable", ansiToUtf8(v.m_text)}, {"message", "INVALID_SHAPE_DIMENSION"}});
            }
            const std::string number = trimmed(ansiToUtf8(bar->getSteelId()));
            if (number.empty() || number == "0")
                issues.push_back({{"row", i}, {"message", "MISSING_STEEL_NO"}});
            // Later bars are compared with the first holder, not with each other. If rows 2, 5 and
            // 9 carry number 7, rows 5 and 9 are both checked against row 2, and a mismatch is
            // reported on the later row with other_row 2.
            const auto found = numbers.find(number);
            if (found == numbers.end()) {
                numbers.emplace(number, FirstUse{i, bar});
            } else {
                // Comparing computes lengths: on copies, so the table stays as it was.
                CVor_Armix first(*found->second.bar);
                CVor_Armix mine(*bar);
                if (!first.isSame(&mine))
                    issues.push_back({{"row", i}, {"other_row", found->second.row}, {"message", "CONFLICTING_STEEL_NO"}});
            }
        }
        if (rendered)
            rendered->push_back(std::move(row));
    }
    // Taken before issues is moved into the result, because a moved-from array could no longer
    // tell.
    const bool valid = issues.empty();
    return {{"valid", valid}, {"issues", std::move(issues)}, {"checked_rows", rows.size()}};
}

// The row a read method names.
CVor_SetupTableLine* rowParam(CVor_SetupTable& table, const json& params, bool& locked)
{
    const BridgeRows rows = logicalRows(table);
    const long long index = intParam(params, "row", 0, (long long)rows.size() - 1, -1);
    CVor_SetupTableLine* line = rows[size_t(index)];
    // Either lock is enough: the line's own, or a table that is read-only as a whole.
    locked = line->getLock() != 0 || table.isReadOnly() != 0;
    return line;
}

} // namespace

json validateTable(CVor_SetupTable& table)
{
    return validateRows(table, nullptr);
}

json summarizeTable(CVor_SetupTable& table)
{
    std::vector<json> rows;
    json validation = validateRows(table, &rows);
    json out = {{"valid", validation.at("valid")}, {"issues", std::move(validation.at("issues"))}};
    // One issue anywhere withholds every quantity, so a client cannot mistake a partial sum for
    // the total. The null totals also differ from the zeros that a valid table without bars gives.
    if (!out.at("valid").get<bool>()) {
        out["items"] = json::array();
        out["totals"] = nullptr;
        return out;
    }
    struct Sums
    {
        double count = 0, lengthM = 0, weightKg = 0;
        void add(const json& calc)
        {
            count += calc.at("count").get<double>();
            lengthM += calc.at("length_m").get<double>();
            weightKg += calc.at("weight_kg").get<double>();
        }
        json toJson() const { return {{"count", count}, {"length_m", lengthM}, {"weight_kg", weightKg}}; }
    };
    std::map<std::string, Sums> bySpecification; // byte order of the text
    Sums totals;
    for (const json& row : rows) {
        if (row.at("type") != "steel")
            continue;
        const json& calc = row.at("calculated");
        // Specifications are grouped by their exact text, so two spellings that differ by one
        // space form two items. Each bar goes into its group and into the totals, which keeps the
        // two in step.
        bySpecification[row.at("cells").at("specification").get<std::string>()].add(calc);
        totals.add(calc);
    }
    json items = json::array();
    for (const auto& [specification, sums] : bySpecification) {
        json item = sums.toJson();
        item["specification"] = specification;
        items.push_back(std::move(item));
    }
    out["items"] = std::move(items);
    out["totals"] = totals.toJson();
    return out;
}

bool isCheckReadMethod(const std::string& method)
{
    return method == "validate" || method == "summary" || method == "get_shape_variables";
}

json dispatchCheckRead(CVor_SetupTable& table, const std::string& method, const json& params)
{
    if (method == "validate")
        return validateTable(table);
    if (method == "summary")
        return summarizeTable(table);
    bool locked = false;
    CVor_SetupTableLine* line = rowParam(table, params, locked);
    if (method == "get_shape_variables") {
        // A line that is not a steel line has no bar to offer, so null is passed for it.
        json variables = getShapeVariables(table, line->isSteelLine() ? line->getSteelBar() : nullptr);
        // The lock can only take editability away: variables already marked as not editable stay
        // so in an unlocked row.
        if (locked)
            for (json& v : variables)
                v["literal_editable"] = false;
        return {{"variables", std::move(variables)}};
    }
    throwBridgeError("UNKNOWN_METHOD", "Unsupported read operation.");
}
