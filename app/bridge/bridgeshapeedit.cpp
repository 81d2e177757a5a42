/*
 * Puts a catalog shape or a client's own definition on a bar, and sizes the labels of the latter.
 * Both shape steps follow one path: take the length target, check the request, embed a record the
 * bar owns, reload the bar's variables and hooks, convert lengths to the drawing unit, and let
 * finishShapeStep() apply the length policy. The target has to come first because it carries the
 * source length from before the change.
 */
#include "bridgeshapeedit.h"

#include "bridgecatalog.h"
#include "bridgedraft.h"
#include "bridgelength.h"
#include "bridgetext.h"
#include "modelrecord.h"
#include "setuptable.h"
#include "template.h"

#include <cmath>
#include <memory>
#include <set>

using nlohmann::json;

namespace {

// Millimetres per drawing unit: the unit of the table's fifth column.
double drawingFactor(const CVor_SetupTable& table)
{
    return CVor_Template::transUnit(bridgeUnitCode(table, 4), 0);
}

// `record` becomes the shape the bar uses and owns; its former own record goes.
void embedRecord(CVor_Steel& bar, std::unique_ptr<CVor_ModelRecord> record)
{
    // m_record may still point at the record deleted here, so nothing may read it until it is set
    // again below. The record passed in must not be the bar's present own record.
    delete bar.m_ownRecord;
    bar.m_ownRecord = record.release();
    bar.m_record = bar.m_ownRecord;
}

// The names get_shape marks as required input (UTF-8, in byte order).
std::set<std::string> requiredNames(CVor_ModelRecord& record)
{
    std::set<std::string> names;
    for (const json& v : variablesToJson(record))
        if (v.at("required_input").get<bool>())
            names.insert(v.at("name").get<std::string>());
    return names;
}

// The client's `values`: exactly the required names, each once.
const json& checkedValues(const json& params, const std::set<std::string>& required)
{
    const auto values = params.find("values");
    if (values == params.end() || !values->is_object() || values->size() > 50)
        throwBridgeError("INVALID_ARGUMENT", "values");
    // The two loops together demand an exact match: the first finds names that are lacking, the
    // second names that are extra.
    for (const std::string& name : required)
        if (!values->contains(name))
            throwBridgeError("MISSING_SHAPE_DIMENSION", "Supply every required variable from get_shape.");
    for (const auto& member : values->items())
        if (!required.count(member.key()))
            throwBridgeError("INVALID_SHAPE_DIMENSION", "Use only the required variable names from get_shape.");
    return *values;
}

// One dimension as the bar stores it: lengths in the drawing unit, degrees and counts as sent.
double storedDimension(const json& v, const CVor_Variable& var, double factor)
{
    if (!v.is_number())
        throwBridgeError("INVALID_SHAPE_DIMENSION", "Shape dimensions must be finite positive numbers.");
    const double x = v.get<double>();
    const bool count = var.m_varType == VOR_VAR_COUNT;
    // Counts must be whole, so 3 passes and 2.5 does not. The upper limit applies to the number as
    // sent, before any conversion.
    if (!std::isfinite(x) || x <= 0 || x > 100000000 || (count && x != std::floor(x)))
        throwBridgeError("INVALID_SHAPE_DIMENSION", "Shape dimension out of range.");
    // With 10 mm to the drawing unit, 250 is stored as 25, while an angle of 45 stays 45.
    return count || var.getVarUnit() == VOR_UNIT_DEGREE ? x : x / factor;
}

void finishShapeStep(BridgeEditContext& edit, const BridgeLengthTarget& target)
{
    // sourceMm was taken before the edit; a length measured at this point would already be that of
    // the new shape.
    edit.lengthReview = applyLengthPolicy(edit.scratch, *target.bar, edit.params, target.sourceMm);
    edit.reviewed = true;
}

} // namespace

bool isShapeEditMethod(const std::string& method)
{
    // shapeEditStep() must know the same names, or a method accepted here ends in UNKNOWN_METHOD.
    return method == "apply_shape" || method == "apply_custom_shape" || method == "set_custom_shape_label_scale";
}

BridgeEditStep shapeEditStep(const std::string& method)
{
    if (method == "apply_shape")
        return applyShapeStep;
    if (method == "apply_custom_shape")
        return applyCustomShapeStep;
    if (method == "set_custom_shape_label_scale")
        return setCustomShapeLabelScaleStep;
    throwBridgeError("UNKNOWN_METHOD", "Unsupported edit operation.");
}

void applyShapeStep(BridgeEditContext& edit)
{
    const BridgeLengthTarget target = lengthPolicyTarget(edit);
    CVor_Steel& bar = *target.bar;
    const json& params = edit.params;

    const CSteelRecordId id = parseShapeId(stringParam(params, "shape_id", 200, false));
    CatalogLibrarySet libraries;
    CVor_ModelRecord* record = findShapeRecord(libraries, id);
    if (!isSupportedShape(record))
        throwBridgeError("UNSUPPORTED_SHAPE", "Groups, tapered bars and trusses are not supported by this operation.");
    // The hash and the dimension basis tie the request to what the client saw. If either differs,
    // its values may mean something else, so the step ends before the bar is changed.
    if (stringParam(params, "shape_hash", 200, false) != shapeFingerprint(*record))
        throwBridgeError("SHAPE_CHANGED", "The library record changed; inspect the shape again.");
    if (stringParam(params, "dimension_basis", 200, false) != activeDimensionBasis(*record))
        throwBridgeError("SHAPE_SETTINGS_CHANGED", "The active inside/outside dimension mode changed; inspect the "
                                                   "shape and confirm the dimension basis.");
    const std::set<std::string> required = requiredNames(*record);
    const json& values = checkedValues(params, required);

    // The model points the bar at the shape (its hooks, group data, the outer-dimension flag of the
    // active setting, the diameter in "d"); then the bar gets its own copy of the catalog's record.
    bar.setRecordId(id);
    // The flag as setRecordId() left it is saved here and written to both the copy and the bar, so
    // that the two agree whatever the library record holds.
    const int outer = bar.m_outDim;
    auto copy = std::make_unique<CVor_ModelRecord>();
    copy->set(record);
    copy->m_outDim = outer;
    // Taken before the move leaves copy empty. The pointer stays usable because the bar owns the
    // record from then on.
    CVor_ModelRecord* own = copy.get();
    embedRecord(bar, std::move(copy));
    bar.m_outDim = outer;
    bar.getVarArrayFromRecord(own);
    bar.m_kind = own->m_kind;
    bar.clearMidConnectArray();
    bar.getHookFromRecord(record);
    bar.setAutoLength(1);

    const double factor = drawingFactor(edit.scratch);
    CVor_VariableArray& vars = *bar.getVarArray();
    for (int i = 0; i < vars.GetSize(); ++i) {
        CVor_Variable* var = vars[i];
        const auto given = required.find(ansiToUtf8(var->m_text));
        // Variables outside the required set keep the value and formula loaded from the record.
        if (given == required.end())
            continue;
        var->m_value = storedDimension(values.at(*given), *var, factor);
        // The formula goes, so that the client's number alone defines the dimension.
        var->m_formula.Empty();
    }
    target.line->setNull(0);
    finishShapeStep(edit, target);
}

void applyCustomShapeStep(BridgeEditContext& edit)
{
    const BridgeLengthTarget target = lengthPolicyTarget(edit);
    CVor_Steel& bar = *target.bar;
    const json& definition = edit.params.at("definition");
    // The hash is checked before the definition is parsed, and an error in either comes before the
    // first change to the bar.
    checkDraftHash(edit.params, definition);
    auto record = std::make_unique<CVor_ModelRecord>();
    parseCustomShape(definition, *record);

    // A null id together with an own record is how setCustomShapeLabelScaleStep() knows a custom
    // shape. A bar with a catalog shape has an own record too, but it carries the catalog's id.
    bar.setRecordId(CSteelRecordId(-1, -1));
    CVor_ModelRecord* own = record.get();
    embedRecord(bar, std::move(record));
    bar.Mirror(0);
    bar.m_kind = own->m_kind;
    bar.m_outDim = own->m_outDim;
    bar.clearMidConnectArray();
    bar.getHookFromRecord(own);
    bar.getVarArrayFromRecord(own);
    // The definition's millimetres and the standard lengths alike, in the drawing unit.
    const double factor = drawingFactor(edit.scratch);
    CVor_VariableArray& vars = *bar.getVarArray();
    for (int i = 0; i < vars.GetSize(); ++i) {
        CVor_Variable* var = vars[i];
        // Only editable millimetre variables are divided; counts and angles stay as loaded. With
        // 10 mm to the unit, a length of 300 becomes 30, and m_valueE follows it.
        if (var->m_varType == VOR_VAR_EDITABLE && var->getVarUnit() == VOR_UNIT_MM) {
            var->m_value /= factor;
            var->m_valueE = var->m_value;
        }
    }
    bar.setAutoLength(1);
    target.line->setNull(0);
    finishShapeStep(edit, target);
}

void setCustomShapeLabelScaleStep(BridgeEditContext& edit)
{
    // The fallback of -1 lies outside the range, which makes the row a required parameter. With no
    // rows the maximum is -1 as well, so no index is accepted.
    const long long row = intParam(edit.params, "row", 0, (long long)edit.rows.size() - 1, -1);
    CVor_SetupTableLine* line = edit.rows[size_t(row)];
    if (line->getLock())
        throwBridgeError("ROW_LOCKED", "Unlock before adjusting custom shape labels.");
    CVor_Steel* bar = line->isSteelLine() ? line->getSteelBar() : nullptr;
    if (!bar || !bar->m_ownRecord || !bar->getRecordId().isNull() || !isOrdinaryBar(bar))
        throwBridgeError("CUSTOM_SHAPE_REQUIRED", "Choose a steel row with an embedded custom shape.");
    const auto given = edit.params.find("label_height_ratio");
    const double ratio = given == edit.params.end() ? 0.13 : given->get<double>();
    // The height worked out for the embedded record goes to the bar's editable variables as well;
    // variables of other types keep theirs.
    const int height = sizeCustomLabels(*bar->m_ownRecord, ratio);
    CVor_VariableArray& vars = *bar->getVarArray();
    for (int i = 0; i < vars.GetSize(); ++i)
        if (vars[i]->m_varType == VOR_VAR_EDITABLE)
            vars[i]->setTxtHigh(height);
}
