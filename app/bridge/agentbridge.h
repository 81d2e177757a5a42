#pragma once
// The agent bridge: another program of the same user reads and edits the open bar lists. Started at
// start-up when the environment asks for it, stopped at exit.
//
// PEMSARAL_MFC_MCP must be exactly "1"; PEMSARAL_MFC_PIPE names the socket (default
// "pemsaral-mfc-mcp"); PEMSARAL_MFC_WORKSPACE is the one folder whose files the bridge may read
// and write.
#include <QString>

class BridgeHost;
class BridgeServer;
class BridgeWorkspace;

// Starts the bridge when KORVO's bridge variable asks for it and none runs; failures are reported to
// stderr only and the program runs on.
void startAgentBridge();
// Stops and deletes the bridge; nothing when none runs.
void stopAgentBridge();
// True while the bridge is opening or creating a document.
bool isBridgeOpeningDocument();

// The open bar lists the bridge works on; the program installs its own before the bridge starts.
// Without one the bridge sees no document and creates none.
void setAgentBridgeHost(BridgeHost* host);

// The running bridge's server and workspace (null when none runs).
BridgeServer* agentBridgeServer();
const BridgeWorkspace* agentBridgeWorkspace();
