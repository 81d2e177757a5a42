/*
 * Works out the length of a bar under the policy the caller names and answers with a review that
 * sets the source length beside the computed one. setLengthMode finds the bar through
 * lengthPolicyTarget, lets a given `length_mm` replace its source length and passes both to
 * applyLengthPolicy, which needs nothing but a table, a bar and a source length. All lengths are
 * compared in mm; the unit codes of template columns 4 and 5 give the factors. The bar is changed
 * in place and a refusal may leave it half changed, so it must belong to a scratch table.
 */
#include "bridgelength.h"

#include "SetrixInfo.h"
#include "bridgetext.h"
#include "setuptable.h"
#include "template.h"

#include <cmath>

using nlohmann::json;

namespace {

// The bar's length in mm as the table computes it now.
double lengthMm(CVor_SetupTable& table, const CVor_Steel& bar)
{
    return CVor_Template::transUnit(bridgeUnitCode(table, 5), 0) * barLength(table, bar);
}

// The caller computes `v` before the call, so it may be meaningless when `present` is false; the
// flag keeps it out of the answer.
json orNull(double v, bool present)
{
    return present ? json(v) : json(nullptr);
}

} // namespace

BridgeLengthTarget lengthPolicyTarget(BridgeEditContext& edit)
{
    // The cast to a signed type comes before the subtraction, so an empty table gives the upper
    // bound -1 and not a huge unsigned number.
    const long long row = intParam(edit.params, "row", 0, (long long)edit.rows.size() - 1, -1);
    BridgeLengthTarget target;
    target.line = edit.rows[size_t(row)];
    if (target.line->getLock())
        throwBridgeError("ROW_LOCKED", "Unlock before changing the length policy.");
    target.bar = target.line->getSteelBar();
    if (!isOrdinaryBar(target.bar))
        throwBridgeError("UNSUPPORTED_STEEL", "Choose an ordinary single steel row.");
    // An automatic bar keeps sourceMm at 0, which applyLengthPolicy reads as "no source length". A
    // manual length is stored in the unit of column 4: with a factor of 10 to mm, a stored 250
    // becomes 2500.
    if (!target.bar->isAutoLength())
        target.sourceMm = double(target.bar->m_length) *
                          CVor_Template::transUnit(bridgeUnitCode(edit.scratch, 4), 0);
    return target;
}

json applyLengthPolicy(CVor_SetupTable& table, CVor_Steel& bar, const json& params, double sourceMm)
{
    const std::string mode = stringParam(params, "length_mode", 30, false);
    const bool native = mode == "native";
    if (!native && mode != "preserve_input")
        throwBridgeError("LENGTH_POLICY_REQUIRED", "Choose preserve_input or native explicitly.");
    // Only preserve_input needs a source length; native goes on without one and the review then
    // shows null for the source and the difference.
    const bool hasSource = std::isfinite(sourceMm) && sourceMm > 0;
    if (!native && !hasSource)
        throwBridgeError("SOURCE_LENGTH_REQUIRED",
                         "Supply a manual drawing length before applying the shape, or use set_length_mode with length_mm.");
    if (!bar.m_ownRecord)
        throwBridgeError("SHAPE_REQUIRED", "Embed a verified shape before reviewing native length.");

    const double drawingToMm = CVor_Template::transUnit(bridgeUnitCode(table, 4), 0);
    // The bar must be automatic before it is measured, in both modes, otherwise the manual length
    // could be reported as the native one. preserve_input switches it back further down.
    bar.setAutoLength(1);
    const double nativeMm = lengthMm(table, bar);
    if (!std::isfinite(nativeMm) || nativeMm <= 0)
        throwBridgeError("INVALID_NATIVE_LENGTH", "Check shape dimensions and specification.");

    const bool stirrup = bar.m_kind == 1;
    // The hook is measured on a copy, so the bar itself stays as it is. The argument is the factor
    // from mm to the drawing unit, and the product turns the result back into mm.
    const auto allowance = [&](const CVor_Hook& hook) {
        CVor_Armix copy(bar);
        return double(copy.getHookLength(hook, 1.0 / drawingToMm)) * drawingToMm;
    };
    json review = {{"length_mode", mode},
                   {"source_length_mm", orNull(sourceMm, hasSource)},
                   {"native_length_mm", nativeMm},
                   {"difference_mm", orNull(nativeMm - sourceMm, hasSource)},
                   {"dimension_basis", bar.m_outDim ? "outside" : "inside"},
                   {"calculation_mode_code", stirrup ? Info_GetGuSteelLenCalType() : Info_GetSteelLenCalType()},
                   {"adjustment_mode_code", stirrup ? Info_GetGuSteelLenAdjustType() : Info_GetSteelLenAdjustType()},
                   {"hook_allowances_mm", {{"left", allowance(bar.m_hookLeft)}, {"right", allowance(bar.m_hookRight)}}},
                   {"geometry_verified_by_length", false}};

    // A preview skips this check because it is what supplies the number. On a commit with a native
    // length of 2500, an expected 2500.005 passes and 2500.02 is refused.
    if (native && !previewOnly(params)) {
        const auto expected = params.find("expected_native_length_mm");
        if (expected == params.end() || !expected->is_number())
            throwBridgeError("LENGTH_REVIEW_REQUIRED",
                             "Preview with preview_only=true, then supply the returned native_length_mm as "
                             "expected_native_length_mm.");
        const double e = expected->get<double>();
        if (!std::isfinite(e) || std::fabs(e - nativeMm) > 0.01)
            throwBridgeError("CALCULATION_CHANGED", "Native length differs from the reviewed result; preview again.");
    }
    if (!native) {
        bar.setAutoLength(0);
        bar.m_length = float(sourceMm / drawingToMm);
    }
    // Measured again after the mode is settled, so it shows what the table now computes, including
    // the rounding of the source length to float.
    review["final_length_mm"] = lengthMm(table, bar);
    return review;
}

void setLengthMode(BridgeEditContext& edit)
{
    BridgeLengthTarget target = lengthPolicyTarget(edit);
    const auto given = edit.params.find("length_mm");
    if (given != edit.params.end()) {
        // The 0 for a value that is not a number only avoids a JSON type error here; the next line
        // refuses it as INVALID_ARGUMENT, and a null counts as given too.
        const double v = given->is_number() ? given->get<double>() : 0;
        if (!given->is_number() || !std::isfinite(v) || v <= 0 || v > 100000000)
            throwBridgeError("INVALID_ARGUMENT", "length_mm");
        target.sourceMm = v;
    }
    edit.lengthReview = applyLengthPolicy(edit.scratch, *target.bar, edit.params, target.sourceMm);
    edit.reviewed = true;
}
