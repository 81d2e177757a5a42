#pragma once
// How the editing views of the tables ask for a shape: through one installed picker, so the tables
// need no windows. The program installs the shape library's pickers at start; without one every
// pick is a cancel. A picker answers 1 for OK (the id written, possibly the null id when nothing
// was selected) and 2 for cancel (the id untouched).
#include "steelrecordid.h"

class CVor_ShapePicker
{
public:
    virtual ~CVor_ShapePicker();
    // A bar shape, by the picker the user's habit chooses.
    virtual int pickSteel(CSteelRecordId* id) = 0;
    // A start-point sketch.
    virtual int pickStart(CSteelRecordId* id) = 0;
};

// Installs a picker (not owned; null removes it) and answers the previous one.
CVor_ShapePicker* Kurvel_SetShapePicker(CVor_ShapePicker* picker);
CVor_ShapePicker* Kurvel_GetShapePicker();

// The pick of a row's shape: true and *rowId replaced only when the picker gave OK with a shape.
// OK without a selection (the null id) is no choice, so the row keeps its shape.
bool Kurvel_PickRowShape(CSteelRecordId* rowId, int start);
