#pragma once
// The agent bridge's dispatcher: routes every method by name, gives the open bar lists stable ids,
// guards every change with a revision text and the edit gate, and carries out the document
// methods (status, list_documents, active_document, new_table, open_table, get_table, save and
// export_xlsx).
//
// A document's revision is the SHA-256 of its table's stored form, "-" and a counter that rises
// whenever that form is found changed and once more for every change the bridge commits.
#include "CString.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

class BridgeDocument;
class BridgeHost;
class BridgeWorkspace;
class CVor_SetupTable;

class BridgeDocuments
{
public:
    BridgeDocuments(const BridgeWorkspace& workspace, BridgeHost* host);
    void setHost(BridgeHost* host) { m_host = host; }

    nlohmann::json dispatch(const std::string& method, const nlohmann::json& params);

    // The open bar lists with the registry brought up to date.
    std::vector<BridgeDocument*> refreshDocuments();
    std::string documentRevision(BridgeDocument* doc);
    nlohmann::json documentToJson(BridgeDocument* doc);

    // Checks a table before its workbook is written: validation unless replaced (null: every table
    // passes).
    void setExportCheck(std::function<bool(CVor_SetupTable&)> check) { m_exportCheck = std::move(check); }
    // How many times a table was serialised and hashed (benchmarks and tests).
    unsigned long long hashCount() const { return m_hashCount; }

    // True while new_table or open_table runs.
    static bool openingDocument();

private:
    std::string fingerprint(BridgeDocument* doc);
    nlohmann::json openTable(const nlohmann::json& params);
    nlohmann::json newTable(const nlohmann::json& params);
    nlohmann::json write(BridgeDocument* doc, const std::string& method, const nlohmann::json& params);
    // An edit method: run on the table, then the revision, modified flag and views follow.
    nlohmann::json edit(BridgeDocument* doc, const std::string& method, const nlohmann::json& params);
    bool gate() const;

    struct Cached
    {
        unsigned long long stamp = 0;
        std::string fingerprint;
    };

    const BridgeWorkspace& m_workspace;
    BridgeHost* m_host;
    std::map<BridgeDocument*, std::string> m_documentIds;
    std::map<BridgeDocument*, std::string> m_fingerprints;
    std::map<BridgeDocument*, unsigned long long> m_revisionCounters;
    std::map<BridgeDocument*, Cached> m_cache;
    std::function<bool(CVor_SetupTable&)> m_exportCheck;
    unsigned long long m_hashCount = 0;
};

// The stored form of the bar list. Reading it changes nothing: what its pages show is settled in
// the table whenever it changes, so showing the table afterwards keeps the same bytes.
std::string Vor_BridgeTableBytes(CVor_SetupTable& table);
// Its SHA-256 in 64 lower-case hexadecimal digits.
std::string fingerprintTable(CVor_SetupTable& table);
// A fresh document id: 36 lower-case characters, no braces.
std::string newDocumentId();
