/*
 * Keeps bar-list tables in memory and offers them to the bridge through its document and host
 * interfaces. The host owns the documents and hands out raw pointers, which stay good until a
 * document is closed: close() goes back to the host, which destroys it. Tests act as the user
 * through userEdit and userUndo, which raise the change stamp, and set the host's public fields to
 * steer its answers.
 */
#pragma once
// A host of plain bar-list tables for the bridge's tests: documents without windows.
#include "bridgehost.h"
#include "codec.h"
#include "setuptable.h"
#include "xlsxexport.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace bridge_test {

class PlainHost;

class PlainDoc : public BridgeDocument
{
public:
    PlainDoc(PlainHost& host, const CString& title) : m_host(host), m_title(title) {}
    CVor_SetupTable* table() override { return &m_table; }
    CString bridgeId() const override { return m_id; }
    void setBridgeId(const CString& id) override { m_id = id; }
    CString title() const override { return m_title; }
    CString pathName() const override { return m_path; }
    // The title becomes the part after the last slash: "/w/a.pld" gives "a.pld". Without a slash
    // ReverseFind returns -1 and the whole path is the title.
    void setPathName(const CString& path) override
    {
        m_path = path;
        const int slash = path.ReverseFind('/');
        m_title = path.Mid(slash + 1);
    }
    bool isModified() const override { return m_modified; }
    void setModified(bool on) override { m_modified = on; }
    void updateAllViews() override { ++m_viewUpdates; }
    void close() override;
    // Rises only with the user's edits and undos below; changes made through table() leave it
    // alone.
    unsigned long long changeStamp() const override { return m_stamp; }

    // An edit in the user interface: a text row at the end.
    void userEdit(const char* text)
    {
        CStringArray texts;
        texts.Add(CString(text));
        m_table.Add(texts);
        m_modified = true;
        ++m_stamp;
    }

    // Undo in the table's view: the table's own undo store.
    void userUndo()
    {
        m_table.Undo();
        m_modified = true;
        ++m_stamp;
    }

    CVor_SetupTable m_table;
    int m_viewUpdates = 0;
    unsigned long long m_stamp = 0;

private:
    PlainHost& m_host;
    CString m_id;
    CString m_title;
    CString m_path;
    bool m_modified = false;
};

class PlainHost : public BridgeHost
{
public:
    std::vector<BridgeDocument*> documents() override
    {
        std::vector<BridgeDocument*> out;
        for (auto& d : m_docs)
            out.push_back(d.get());
        return out;
    }
    BridgeDocument* activeDocument() override { return m_active; }
    BridgeDocument* newDocument() override
    {
        if (m_failNew)
            return nullptr;
        // The number only grows, so titles do not repeat after a document is closed. Each document
        // has its own allocation, so pointers handed out survive the vector's growth.
        m_docs.push_back(std::make_unique<PlainDoc>(*this, CString("配料单") + CString(std::to_string(++m_made).c_str())));
        return m_docs.back().get();
    }
    bool editInProgress() override { return m_gate; }
    bool writeWorkbook(CVor_SetupTable& table, const QString& file) override
    {
        // Counts attempts, including those that fail.
        ++m_workbooks;
        CVor_XlsxSheetSpec s;
        s.name = "钢筋配料单";
        s.table = &table;
        s.columns = 11;
        s.rows = [](CVor_XlsxExport&, lxw_worksheet*, int) { return 4; };
        return Vor_WriteXlsx({s}, Vor_FromQString(file), false) == 1;
    }

    void remove(PlainDoc* d)
    {
        // Cleared first, or activeDocument() would return a destroyed document.
        if (m_active == d)
            m_active = nullptr;
        m_docs.erase(std::remove_if(m_docs.begin(), m_docs.end(), [&](auto& p) { return p.get() == d; }),
                     m_docs.end());
    }
    PlainDoc* doc(size_t i) { return m_docs.at(i).get(); }
    size_t count() const { return m_docs.size(); }

    bool m_gate = false;
    bool m_failNew = false;
    BridgeDocument* m_active = nullptr;
    int m_workbooks = 0;

private:
    std::vector<std::unique_ptr<PlainDoc>> m_docs;
    int m_made = 0;
};

// Destroys this object, so neither the method nor its caller may touch the document afterwards.
// Defined here because it needs the complete PlainHost.
inline void PlainDoc::close()
{
    m_host.remove(this);
}

} // namespace bridge_test
