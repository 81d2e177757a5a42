#pragma once
// A test's say over the table dialogs: none are installed when the scope begins (a test installs
// the program's own with Vor_InstallTableDialogs), and the handler there was before is back when
// it ends, so no test leaves its dialogs to the tests after it in the same process.
#include "tablebase.h"

class TableDialogsScope
{
public:
    TableDialogsScope() : m_before(Vor_SetTableDialogHandler(nullptr)) {}
    ~TableDialogsScope() { Vor_SetTableDialogHandler(m_before); }
    TableDialogsScope(const TableDialogsScope&) = delete;
    TableDialogsScope& operator=(const TableDialogsScope&) = delete;

private:
    VorTableDialogHandler m_before;
};
