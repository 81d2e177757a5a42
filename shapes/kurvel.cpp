/*
 * Runs each dialog of the shape library modally from a plain C function and turns its answer into
 * the function's result code, with KurvelPicker offering the same pickers to the table views.
 */
#include "kurvel.h"

#include "SetrixInfo.h"
#include "drawrecorddlg.h"
#include "libmanager.h"
#include "selectsteeldlg.h"
#include "selectsteelnewdlg.h"
#include "shapepicker.h"

namespace {
int runQuickPicker(CSteelRecordId* id, int start)
{
    CVor_SelectSeelNewDlg dlg;
    dlg.m_bStart = start;
    if (dlg.DoModal() != 1)
        return 2;
    // A null id is accepted: the dialog still runs and only the answer is returned.
    if (id)
        *id = dlg.m_id;
    return 1;
}

class KurvelPicker : public CVor_ShapePicker
{
public:
    int pickSteel(CSteelRecordId* id) override
    {
        // The setting is read at each pick, so a change applies from the next one.
        return Info_GetUserCustomSteelSelectMode() ? quickSelectSteel(id) : quickSelectSteelNew(id);
    }
    int pickStart(CSteelRecordId* id) override { return quickSelectStartNew(id); }
};
} // namespace

extern "C" {
int quickSelectSteelNew(CSteelRecordId* id)
{
    return runQuickPicker(id, 0);
}

int quickSelectStartNew(CSteelRecordId* id)
{
    return runQuickPicker(id, 1);
}

int quickSelectSteel(CSteelRecordId* id)
{
    CVor_SelectSteelDlg dlg;
    if (dlg.DoModal() != 1)
        return 2;
    if (id)
        *id = dlg.m_id;
    return 1;
}

int drawModel()
{
    // A fresh start-point sketch, drawn and then dropped: only the answer is returned.
    CVor_ModelStart start;
    // Declared after start, so it is destroyed first and never outlives the record it points to.
    CVor_DrawRecordDlg dlg;
    dlg.setRecord(&start);
    return dlg.DoModal() == 1 ? 1 : 0;
}

int getSteelModel(CVor_ModelRecord* record)
{
    // 0 selects the bar shapes and 1 the start points, here and in manage().
    return Kurvel_GetLibraryManager()->pickInto(0, record);
}

int getSteelStart(CVor_ModelRecord* record)
{
    return Kurvel_GetLibraryManager()->pickInto(1, record);
}

void manageLib(int maintenance)
{
    Kurvel_GetLibraryManager()->manage(0, maintenance);
}

void manageStartLib(int maintenance)
{
    Kurvel_GetLibraryManager()->manage(1, maintenance);
}
}

void Kurvel_InstallPickers()
{
    // Static because its address stays in use after this function returns.
    static KurvelPicker picker;
    Kurvel_SetShapePicker(&picker);
}
