#pragma once
// The agent bridge: another program of the same user reads and edits the open bar lists. Started at
// start-up when the environment asks for it, stopped at exit.

// Starts the bridge when KORVO's bridge variable asks for it and none runs; failures are reported to
// stderr only and the program runs on.
void startAgentBridge();
// Stops and deletes the bridge; nothing when none runs.
void stopAgentBridge();
// True while the bridge is opening or creating a document.
bool isBridgeOpeningDocument();
