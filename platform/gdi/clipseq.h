#pragma once
// The system clipboard's sequence number: a counter that advances every time the contents of the
// clipboard change (QClipboard::dataChanged), in this program or in another one. Tables compare it
// with the number taken when they copied rows, to tell whether the user has copied something
// else since.
#include "afxtypes.h"

// The current number. The first call (with a GUI application object present) starts following
// the clipboard.
DWORD GetClipboardSequenceNumber();
// Advances the number as a clipboard change does (tests, and programs without a clipboard).
void Vor_AdvanceClipboardSequence();
