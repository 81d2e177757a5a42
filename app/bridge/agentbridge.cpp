/*
 * Owns the one running bridge and ties its parts together: the server passes a request to the
 * documents object, which works with the workspace and the host's bar lists. The host is
 * remembered apart from the bridge, so it can be set before the start or exchanged while the
 * bridge runs. The accessors give null until a start has fully succeeded.
 */
#include "agentbridge.h"

#include "bridgedocs.h"
#include "bridgepath.h"
#include "bridgeserver.h"
#include "bridgetext.h"

#include <cstdio>
#include <memory>

namespace {

struct AgentBridge
{
    std::unique_ptr<BridgeWorkspace> workspace;
    std::unique_ptr<BridgeDocuments> documents;
    std::unique_ptr<BridgeServer> server;
};

std::unique_ptr<AgentBridge> g_bridge;
BridgeHost* g_host = nullptr;

} // namespace

void setAgentBridgeHost(BridgeHost* host)
{
    g_host = host;
    if (g_bridge)
        g_bridge->documents->setHost(host);
}

void startAgentBridge()
{
    if (qEnvironmentVariable("PEMSARAL_MFC_MCP") != QLatin1String("1") || g_bridge)
        return;
    auto bridge = std::make_unique<AgentBridge>();
    try {
        bridge->workspace = std::make_unique<BridgeWorkspace>(qEnvironmentVariable("PEMSARAL_MFC_WORKSPACE"));
        std::string name = qEnvironmentVariable("PEMSARAL_MFC_PIPE").toStdString();
        if (name.empty())
            name = "pemsaral-mfc-mcp";
        bridge->documents = std::make_unique<BridgeDocuments>(*bridge->workspace, g_host);
        BridgeDocuments* docs = bridge->documents.get();
        bridge->server = std::make_unique<BridgeServer>(
            [docs](const std::string& method, const nlohmann::json& params) { return docs->dispatch(method, params); });
        bridge->server->listen(name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return;
    } catch (...) {
        std::fprintf(stderr, "Pemsaral MCP initialization failed.\n");
        return;
    }
    // Published after listen has succeeded; on an exception the local object takes the parts built
    // so far with it and g_bridge stays empty.
    g_bridge = std::move(bridge);
}

void stopAgentBridge()
{
    // g_bridge is emptied first, so the accessors answer null during the teardown; the server goes
    // before the documents its handler points to.
    std::unique_ptr<AgentBridge> bridge = std::move(g_bridge);
    if (bridge) {
        bridge->server.reset();
        bridge->documents.reset();
    }
}

bool isBridgeOpeningDocument()
{
    return BridgeDocuments::openingDocument();
}

BridgeServer* agentBridgeServer()
{
    return g_bridge ? g_bridge->server.get() : nullptr;
}

const BridgeWorkspace* agentBridgeWorkspace()
{
    return g_bridge ? g_bridge->workspace.get() : nullptr;
}
