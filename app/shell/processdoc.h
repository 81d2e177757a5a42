#pragma once
// CVEXAProcessDoc: the processing list document (加工单, ".jgd"). It owns the detailed list and the
// two sheets made from it (the merged processing sheet and the bar tag sheet), opens a file into
// the detailed list only when the whole file reads (a file it cannot read opens no window and is
// left as it is), saves through the table's safe save, auto-saves by the user's settings with the
// recovery copy "<path>$$$", and keeps table templates (".vptm" with its companion "vptm2").
#include "afxdoc.h"
#include "tabledocs.h"

class CArchive;
class CVor_ProcessTable;
class CVor_ProcessListTable;
class CVor_LiaoPaiTable;

class CVEXAProcessDoc : public CDocument
{
    DECLARE_DYNAMIC(CVEXAProcessDoc)
public:
    // The tables, with the default template (and its companion) when one is set.
    CVEXAProcessDoc();
    ~CVEXAProcessDoc() override;
    CVEXAProcessDoc(const CVEXAProcessDoc&) = delete;
    CVEXAProcessDoc& operator=(const CVEXAProcessDoc&) = delete;

    // The archive goes to the detailed list; a thrown integer becomes a bad-schema archive error.
    void Serialize(CArchive& ar) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Modified exactly when the list is (see CVEXASetUpDoc).
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;

    // Reads the file whole or refuses it: a newer version shows the version message, any other
    // fault the general one; the list is then unchanged and no window opens. A readable recovery
    // copy beside the file is offered.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Writes the detailed list through the safe save; a failure says so and keeps the file.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    // Save (Ctrl+S): an unnamed list asks for a path with the proposed name and takes it only when
    // the save succeeded.
    void OnFileSave();
    // "工程名称" and "加工单号" without leading blanks joined by '_', '_' trimmed from both ends; the
    // document title when nothing remains.
    CString proposedFileName() const;
    // The timed save by the user's settings (see tabledocs.h).
    void autoSave();

    // "钢筋规格" bar: grade, diameter, kind and scaled bar of the selected lines.
    void OnLineAttribute(UINT id);

    // ---- templates ----
    void OnSaveTemplate();
    void OnLoadTemplate();
    void OnDefaultTemplate();
    void OnCancelDefaultTemplate();
    // Writes the template of the detailed list and, when a companion can be formed, of the sheet.
    void saveTemplateSet(const CString& path);
    // Applies such a pair; a missing companion leaves the sheet as it was.
    void loadTemplateSet(const CString& path);

    // ---- the sheets ----
    // The processing sheet rebuilt from the detailed list.
    void doListSheet();
    // Rebuilds the processing sheet only when the detailed list changed since the last build.
    void refreshListSheet();
    // The tag sheet rebuilt with the list's tag layout and generation mode.
    void doLiaoPaiTable();

    // Marks the document modified (the list changed) and repaints its views.
    void contentChanged();
    void UpdateAllViews();

    CVor_ProcessTable* processTable = nullptr;
    CVor_ProcessListTable* processListTable = nullptr;
    CVor_LiaoPaiTable* liaoPaiTable = nullptr;

    CVor_AutoSaveState autoSaveState;

    // The message shown for a file written by a newer version.
    static const char* const kVersionText;

private:
    void registerCommands();
    unsigned long long m_sheetSeen = ~0ull;
};

// The template folder of the processing list in the per-user data folder ("模板/加工表"), made when
// missing.
CString getProcessTemplateFolder();
