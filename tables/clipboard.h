#pragma once
// The table clipboard: rows cut or copied in one table and pasted into another of the same kind.
// It holds deep copies of the lines (or one cell text), what kind they are, and the system
// clipboard's sequence number at the copy. It never writes to the system clipboard: the number
// tells whether the user has copied something else anywhere since (then the rows are stale).
//
// There is one instance for the process, g_tableClipboard.
#include "CString.h"
#include "afxobject.h"
#include "afxtypes.h"

#include <vector>

class CVor_TableBaseLine;

// What the clipboard holds.
enum
{
    VOR_CLIP_NONE = 0,
    VOR_CLIP_SETUP = 1,   // bar-list lines
    VOR_CLIP_PROCESS = 2, // processing-list lines
    VOR_CLIP_SL = 4,      // quantity-list lines
    VOR_CLIP_TEXT = 5     // a cell text
};

class CVor_TableClipboard : public CObject
{
public:
    CVor_TableClipboard() = default;
    ~CVor_TableClipboard() override;
    CVor_TableClipboard(const CVor_TableClipboard&) = delete;
    CVor_TableClipboard& operator=(const CVor_TableClipboard&) = delete;

    // Deletes the held lines; the kind and the text stay.
    void clear();

    // Appends a copy of the line (of the kind the name says; copied with its clone()): kind set,
    // the held lines cleared first when clearFirst is nonzero, a new stamp. 0 for a null line,
    // which changes nothing.
    int addSetupLine(CVor_TableBaseLine* line, int clearFirst);
    int addProcessLine(CVor_TableBaseLine* line, int clearFirst);
    int addSLLine(CVor_TableBaseLine* line, int clearFirst);

    // Replaces the content with copies of the lines of the list; 0 when no list is given.
    int setSetupLines(const std::vector<CVor_TableBaseLine*>* lines);
    int setProcessLines(const std::vector<CVor_TableBaseLine*>* lines);
    int setSLLines(const std::vector<CVor_TableBaseLine*>* lines);

    // Holds a text as the given kind (the lines stay, but are not offered while the kind differs).
    int setText(CString text, int kind);

    // 0 with nothing held; for line kinds 1 when a line is held; for a text 1 when it is not empty.
    int canPaste() const;
    // Fresh copies of the held lines when the kind matches (the caller owns them), else empty.
    std::vector<CVor_TableBaseLine*> getLines(int kind) const;
    CString getText(int kind) const;

    int getKind() const { return m_kind; }
    DWORD getStamp() const { return m_stamp; }
    // The held rows are current: something is held and the system clipboard has not changed since.
    int isCurrent() const;

private:
    int addLine(CVor_TableBaseLine* line, int kind, int clearFirst);
    int setLines(const std::vector<CVor_TableBaseLine*>* lines, int kind);

    DWORD m_stamp = 0;
    int m_kind = VOR_CLIP_NONE;
    std::vector<CVor_TableBaseLine*> m_lines; // owned
    CString m_text;
};

extern CVor_TableClipboard g_tableClipboard;
