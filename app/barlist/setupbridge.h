#pragma once
// The agent bridge's view of the program: the open bar list documents, the active one, new ones,
// the edit gate over the main window and the workbook of a bar list.
#include "bridgehost.h"

class CMykorvoApp;
class CVEXASetUpDoc;

class CVEXABridgeHost : public BridgeHost
{
public:
    explicit CVEXABridgeHost(CMykorvoApp& app) : m_app(app) {}
    std::vector<BridgeDocument*> documents() override;
    BridgeDocument* activeDocument() override;
    BridgeDocument* newDocument() override;
    bool editInProgress() override;
    bool writeWorkbook(CVor_SetupTable& table, const QString& file) override;

private:
    CMykorvoApp& m_app;
};
