#include "libmanager.h"

namespace {
class StubManager : public CVor_LibraryManager
{
public:
    std::unique_ptr<CVor_ModelRecord> pick(int) override { return nullptr; }
    void manage(int, int) override {}
};

StubManager g_stub;
CVor_LibraryManager* g_manager = nullptr;
} // namespace

CVor_LibraryManager::~CVor_LibraryManager() = default;

CVor_LibraryManager* Kurvel_SetLibraryManager(CVor_LibraryManager* manager)
{
    CVor_LibraryManager* previous = Kurvel_GetLibraryManager();
    g_manager = manager;
    return previous;
}

CVor_LibraryManager* Kurvel_GetLibraryManager()
{
    return g_manager ? g_manager : &g_stub;
}
