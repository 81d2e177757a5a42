#pragma once
// What the agent bridge needs of the program's open bar lists. The program's documents implement
// it; tests use plain tables. Texts are code page 936 (CString) as the documents keep them.
#include "CString.h"

#include <QString>

#include <vector>

class CVor_SetupTable;

class BridgeDocument
{
public:
    virtual ~BridgeDocument() = default;
    // The document's bar list (never null while the document is listed).
    virtual CVor_SetupTable* table() = 0;
    // The bridge's id of the document: empty until the bridge gives one, never stored in a file.
    virtual CString bridgeId() const = 0;
    virtual void setBridgeId(const CString& id) = 0;
    virtual CString title() const = 0;
    // Full path; empty for a document never saved.
    virtual CString pathName() const = 0;
    // Sets path and title only (the recent-file list is left alone).
    virtual void setPathName(const CString& path) = 0;
    virtual bool isModified() const = 0;
    virtual void setModified(bool on) = 0;
    virtual void updateAllViews() = 0;
    // Closes the document and its windows; the object is gone afterwards.
    virtual void close() = 0;
    // Advances whenever the table may have changed other than through the bridge (an edit in a
    // view, an undo, a reload); the bridge hashes the table again only when it moved.
    virtual unsigned long long changeStamp() const = 0;
};

class BridgeHost
{
public:
    virtual ~BridgeHost() = default;
    // The open bar lists, in the order of the document templates and their documents.
    virtual std::vector<BridgeDocument*> documents() = 0;
    // The document of the active window when it is a bar list, else null.
    virtual BridgeDocument* activeDocument() = 0;
    // A new, empty, untitled bar list with its window; null when none could be made.
    virtual BridgeDocument* newDocument() = 0;
    // True while the user types into a cell editor or an editable text field, or has a modal
    // dialog open, or there is no main window: then the bridge changes nothing.
    virtual bool editInProgress() = 0;
    // Writes the bar list's workbook (xlsx) to `file`; false when it could not.
    virtual bool writeWorkbook(CVor_SetupTable& table, const QString& file) = 0;
};

class QWidget;
// The edit gate of a Qt program with the given main window: no main window, a modal widget, a
// disabled main window, or the keyboard focus in a text box the user can type into (a line or text
// edit, a spin box or an editable drop-down list that is not read-only; a cell's in-place editor
// is one). A read-only text browser, a view, a button or no focus at all keep it open.
bool Vor_QtEditInProgress(QWidget* mainWindow);
