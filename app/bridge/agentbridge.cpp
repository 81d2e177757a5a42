#include "agentbridge.h"

// The bridge itself comes with its own module; until then nothing starts.
void startAgentBridge()
{
}

void stopAgentBridge()
{
}

bool isBridgeOpeningDocument()
{
    return false;
}
