#pragma once
// The label of a member unit line: the unit names from the start unit through the end unit, their
// locations, and whether the bars differ between the units.
#include "afx.h"

// names and locs are the bar list's unit lists (unit i runs from location i to location i + 1).
// style 0 names, 1 locations, 2 names with locations; any other style gives the names (with the
// suffix for a range), as a preview does before a style is chosen.
CString Vor_UnitLabel(const CStringArray& names, const CStringArray& locs, const CString& start, const CString& end,
                      int mergeUnitNames, int sameBarsInUnits, int unitLabelStyle);
