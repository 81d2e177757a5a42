#pragma once
// Which length rules a bar follows after the bridge gives it a shape or changes its length mode.
//
// The caller says it explicitly: "preserve_input" keeps the length of the drawing it works from
// (the source length) as the bar's manual length; "native" switches the bar to the length the
// bar model computes from the shape under the user's settings. Either way the answer is a length
// review that sets the source length beside the native one. The native mode is a handshake: a
// preview shows native_length_mm, and only a request that repeats it as
// `expected_native_length_mm` (within 0.01 mm of the length computed again) commits.
#include "bridgeedit.h"

#include <nlohmann/json.hpp>

class CVor_Steel;

// The bar of the row named by the "row" parameter of a length-policy method, with its source
// length in mm (0 for an automatic bar, else the manual length). Refuses a locked row
// (ROW_LOCKED) and a row that is not an ordinary bar (UNSUPPORTED_STEEL).
struct BridgeLengthTarget
{
    CVor_SetupTableLine* line = nullptr;
    CVor_Steel* bar = nullptr;
    double sourceMm = 0;
};
BridgeLengthTarget lengthPolicyTarget(BridgeEditContext& edit);

// Applies "length_mode" to the bar with the source length `sourceMm` and answers the review.
// Reads `length_mode`, `preview_only` and `expected_native_length_mm` from `params`.
nlohmann::json applyLengthPolicy(CVor_SetupTable& table, CVor_Steel& bar, const nlohmann::json& params,
                                 double sourceMm);

// set_length_mode: the target, `length_mm` (when given) as the source length, then the policy.
void setLengthMode(BridgeEditContext& edit);
