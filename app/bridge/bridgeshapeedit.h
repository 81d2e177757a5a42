#pragma once
// Shape edits of one bar row, steps of the edit runner (bridgeedit.h):
//
// - apply_shape puts a catalog shape on the row's bar: the client names the shape with the
//   `shape_hash` and `dimension_basis` it read from get_shape and supplies exactly the required
//   variables in `values` (lengths in mm, stored in the table's drawing unit; degrees and counts as
//   sent). The bar keeps its own copy of the library record, so later library edits leave it alone.
// - apply_custom_shape embeds a previewed custom definition (bridgedraft.h) whose `draft_hash`
//   still matches; the bar's record id becomes null and its mirror setting none.
// - set_custom_shape_label_scale sizes the dimension labels of an embedded custom shape.
//
// The first two take the row's source length before the shape changes and apply the length policy
// afterwards (bridgelength.h); its review is the method's length_review.
#include "bridgeedit.h"

#include <string>

// True for the three methods above.
bool isShapeEditMethod(const std::string& method);
// The edit step of one of them; UNKNOWN_METHOD for any other name.
BridgeEditStep shapeEditStep(const std::string& method);

void applyShapeStep(BridgeEditContext& edit);
void applyCustomShapeStep(BridgeEditContext& edit);
void setCustomShapeLabelScaleStep(BridgeEditContext& edit);
