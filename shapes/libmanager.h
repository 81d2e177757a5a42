#pragma once
// The library manager as the pickers and the group editor reach it: run as a picker it answers a
// copy of the chosen record, or null when it was cancelled; run for managing it returns when it
// closes. Until the manager's window is built the installed one is a stub that picks nothing and
// manages nothing; tests install their own.
#include "modelrecord.h"

#include <memory>

class CVor_LibraryManager
{
public:
    virtual ~CVor_LibraryManager();
    // start: 1 for the start-point library, 0 for bar shapes.
    virtual std::unique_ptr<CVor_ModelRecord> pick(int start) = 0;
    virtual void manage(int start, int maintenance) = 0;
};

// Installs a manager (not owned; null brings back the stub) and answers the previous one.
CVor_LibraryManager* Kurvel_SetLibraryManager(CVor_LibraryManager* manager);
// The installed manager, never null.
CVor_LibraryManager* Kurvel_GetLibraryManager();
