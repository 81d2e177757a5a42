#pragma once
// The named dimensions of one bar in the client's units (mm, degree, count), with the factor to
// the stored values and whether the bridge writes a literal value into them.
#include <nlohmann/json.hpp>

class CVor_Armix;
class CVor_SetupTable;

// literal_editable only for ordinary bars' dimensions and counts other than the diameter "d".
// NOT_STEEL when there is no bar; a length variable in a template without the drawing unit is the
// table's own error.
nlohmann::json getShapeVariables(CVor_SetupTable& table, CVor_Armix* bar);
