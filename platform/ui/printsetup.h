#pragma once
// The printer as the user set it up (File > printer set-up): the print dialogs and the preview
// start from its printer and paper. Lives as long as the process.
class QPrinter;

QPrinter* Vor_SetupPrinter();
