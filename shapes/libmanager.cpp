/*
 * Sends requests for a library shape through one replaceable manager pointer.
 * Kurvel_GetLibraryManager answers the installed manager, or a static dialog-backed object when
 * there is none, and that object opens a fresh modal dialog for each call. A manager that
 * overrides just pick and manage gets pickInto from the base class, which builds it on pick.
 */
#include "libmanager.h"

#include "steelmodellibdlg.h"

namespace {
// The manager dialog, made without a parent window for each call.
class DialogManager : public CVor_LibraryManager
{
public:
    std::unique_ptr<CVor_ModelRecord> pick(int start) override
    {
        CVor_SteelModelLibDlg dlg;
        dlg.m_bStart = start;
        if (dlg.DoModal() != 1 || !dlg.result())
            return nullptr;
        // The result comes from the dialog's model, which is destroyed with dlg, so the caller
        // gets a record of its own.
        return std::make_unique<CVor_ModelRecord>(dlg.result());
    }
    int pickInto(int start, CVor_ModelRecord* record) override
    {
        CVor_SteelModelLibDlg dlg;
        dlg.m_bStart = start;
        if (dlg.DoModal() != 1)
            return 2;
        if (record && dlg.result())
            record->set(dlg.result());
        return 1;
    }
    void manage(int start, int maintenance) override
    {
        CVor_SteelModelLibDlg dlg;
        dlg.m_bStart = start;
        dlg.m_bMaintenance = maintenance;
        dlg.DoModal();
    }
};

DialogManager g_dialog;
CVor_LibraryManager* g_manager = nullptr;
} // namespace

CVor_LibraryManager::~CVor_LibraryManager() = default;

int CVor_LibraryManager::pickInto(int start, CVor_ModelRecord* record)
{
    std::unique_ptr<CVor_ModelRecord> chosen = pick(start);
    if (!chosen)
        return 2;
    if (record)
        record->set(chosen.get());
    return 1;
}

CVor_LibraryManager* Kurvel_SetLibraryManager(CVor_LibraryManager* manager)
{
    // Read through the getter, so the first caller gets the dialog manager rather than null.
    CVor_LibraryManager* previous = Kurvel_GetLibraryManager();
    g_manager = manager;
    return previous;
}

CVor_LibraryManager* Kurvel_GetLibraryManager()
{
    return g_manager ? g_manager : &g_dialog;
}
