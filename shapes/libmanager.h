#pragma once
// The library manager as the pickers, the group editor and the C entries reach it. The installed
// one is the manager dialog (CVor_SteelModelLibDlg); tests install their own.
#include "modelrecord.h"

#include <memory>

class CVor_LibraryManager
{
public:
    virtual ~CVor_LibraryManager();
    // start: 1 for the start-point library, 0 for bar shapes. A copy of the shape chosen with OK;
    // null for cancel and for OK without a shape.
    virtual std::unique_ptr<CVor_ModelRecord> pick(int start) = 0;
    // As the C entries pick: 1 for OK (the record set from the chosen shape, kept as it was when
    // none was chosen), 2 otherwise.
    virtual int pickInto(int start, CVor_ModelRecord* record);
    virtual void manage(int start, int maintenance) = 0;
};

// Installs a manager (not owned; null brings back the dialog) and answers the previous one.
CVor_LibraryManager* Kurvel_SetLibraryManager(CVor_LibraryManager* manager);
// The installed manager, never null.
CVor_LibraryManager* Kurvel_GetLibraryManager();
