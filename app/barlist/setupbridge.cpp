/*
 * Answers the agent bridge by walking the application's document template and main window, and
 * hands out the bridge object of each bar list document. The pointers are borrowed: each document
 * owns its bridge object, so they end with it. A missing template, window or matching document
 * gives an empty list or null.
 */
#include "setupbridge.h"

#include "afxframe.h"
#include "codec.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setuptable.h"
#include "listxlsx.h"

std::vector<BridgeDocument*> CVEXABridgeHost::documents()
{
    std::vector<BridgeDocument*> out;
    if (!m_app.setUpTemplate)
        return out;
    for (CDocument* d : m_app.setUpTemplate->GetDocuments())
        if (auto* doc = dynamic_cast<CVEXASetUpDoc*>(d))
            out.push_back(doc->bridgeDocument());
    return out;
}

BridgeDocument* CVEXABridgeHost::activeDocument()
{
    CMainFrame* main = m_app.mainFrame();
    CMDIChildWnd* child = main ? main->MDIGetActive() : nullptr;
    auto* doc = child ? dynamic_cast<CVEXASetUpDoc*>(child->GetActiveDocument()) : nullptr;
    return doc ? doc->bridgeDocument() : nullptr;
}

BridgeDocument* CVEXABridgeHost::newDocument()
{
    if (!m_app.setUpTemplate)
        return nullptr;
    // By the MFC convention a null path asks the template for a new, untitled document.
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(m_app.setUpTemplate->OpenDocumentFile(nullptr));
    return doc ? doc->bridgeDocument() : nullptr;
}

bool CVEXABridgeHost::editInProgress()
{
    return Vor_QtEditInProgress(m_app.mainFrame());
}

bool CVEXABridgeHost::writeWorkbook(CVor_SetupTable& table, const QString& file)
{
    // The bar list's own workbook, without dialogs; true only when every sheet and drawing was written.
    const CString path = Vor_FromQString(file);
    // Any result other than 1 is reported as failure.
    return NativeWriteSetupTable(&table, path, 0) == 1;
}
