/*
 * Keeps one global picker pointer and turns its answer into a plain yes or no for the caller.
 */
#include "shapepicker.h"

namespace {
CVor_ShapePicker* g_picker = nullptr;
}

CVor_ShapePicker::~CVor_ShapePicker() = default;

CVor_ShapePicker* Kurvel_SetShapePicker(CVor_ShapePicker* picker)
{
    CVor_ShapePicker* previous = g_picker;
    g_picker = picker;
    return previous;
}

CVor_ShapePicker* Kurvel_GetShapePicker()
{
    return g_picker;
}

bool Kurvel_PickRowShape(CSteelRecordId* rowId, int start)
{
    if (!rowId || !g_picker)
        return false;
    // The picker writes into a local, so no answer but a full OK can alter the row.
    CSteelRecordId picked;
    const int rc = start ? g_picker->pickStart(&picked) : g_picker->pickSteel(&picked);
    if (rc != 1 || picked.isNull())
        return false;
    *rowId = picked;
    return true;
}
