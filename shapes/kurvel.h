#pragma once
// What the rest of the program calls of the shape library: eight C entries, each running one modal
// dialog with no parent window, and the installation of the pickers the table views use.
//
// The three pickers taking a CSteelRecordId* answer 1 for OK, having written the picked id (the
// null id when nothing was selected), and 2 for every other end, leaving the id as it was.
#include "modelrecord.h"

#define KURVEL_EXPORT __attribute__((visibility("default")))

extern "C" {
// Quick picker over the groups of "steelLib.xml" and the bar-shape library.
KURVEL_EXPORT int quickSelectSteelNew(CSteelRecordId* id);
// Quick picker over the groups of "startLib.xml" and the start-point library.
KURVEL_EXPORT int quickSelectStartNew(CSteelRecordId* id);
// Category picker.
KURVEL_EXPORT int quickSelectSteel(CSteelRecordId* id);
// The shape drawing editor on a fresh start-point sketch: 1 after OK, else 0; nothing is kept.
KURVEL_EXPORT int drawModel();
// The library manager as a picker: 1 with the caller's record set from the chosen one, else 2.
KURVEL_EXPORT int getSteelModel(CVor_ModelRecord* record);
KURVEL_EXPORT int getSteelStart(CVor_ModelRecord* record);
// The library manager for managing; returns when it closes.
KURVEL_EXPORT void manageLib(int maintenance);
KURVEL_EXPORT void manageStartLib(int maintenance);
}

// Installs the shape library's pickers for the table views (called once at the program's start):
// bar shapes through quickSelectSteel when the user's habit asks for the category picker, else
// quickSelectSteelNew; start points through quickSelectStartNew.
void Kurvel_InstallPickers();
