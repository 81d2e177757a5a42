#pragma once
// Sees every command handler just before it runs, with the target that owns it and the id; when it
// answers false the handler is skipped (the command still counts as handled). Tests record the
// route with it. Null removes it; the previous observer is answered.
#include "afxtypes.h"

#include <functional>

class CCmdTarget;

using CVor_CommandObserver = std::function<bool(CCmdTarget*, UINT)>;
CVor_CommandObserver Vor_SetCommandObserver(CVor_CommandObserver observer);

// For a target that dispatches a command itself instead of through its handlers: whether the
// handler may run (the observer, when there is one, has seen it and agreed).
bool Vor_CommandMayRun(CCmdTarget* target, UINT nID);
