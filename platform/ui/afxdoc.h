#pragma once
// The document side of the framework: CDocument (path, title, modified flag, its views, the
// question to save changes), the document templates that create documents, frames and views of
// one kind and answer which files they open, the recent-file list, and the application object with
// its profile (what Windows keeps in the registry, here an INI file through QSettings) and its
// template registry.
#include "afxcmd.h"
#include "CString.h"
#include "winmsg.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QSettings;
class CArchive;
class CDocTemplate;
class CMDIChildWnd;
class CMDIFrameWnd;
class CRecentFileList;
class CView;

// Command ids of the framework.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FILE16 = 57631;
constexpr UINT ID_EDIT_CLEAR = 57632;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_HELP = 57670;
constexpr UINT AFX_IDS_APP_TITLE = 57344;

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Takes the path (made absolute) and the file name as title; adds it to the recent files.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    void ClearPathName() { m_strPathName.Empty(); }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // The views showing the document, in the order they were added.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // The frames showing the document (one per window of it).
    void AddFrame(CMDIChildWnd* pFrame);
    void RemoveFrame(CMDIChildWnd* pFrame);
    const std::vector<CMDIChildWnd*>& GetFrames() const { return m_frames; }

    // The life of a document, as the framework calls it.
    virtual BOOL OnNewDocument();
    // Reads the file through CArchive and Serialize; reports a failure and answers FALSE.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    // Writes through the safe save and Serialize; reports a failure and answers FALSE.
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes the frames of the document and deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();

    // When modified, asks "是否保存对“%s”的修改？" (Yes, No, Cancel) through the prompts seam: Yes
    // saves (FALSE when the save fails or its dialog is cancelled), No answers TRUE, Cancel FALSE.
    virtual BOOL SaveModified();
    // Whether the frame may close: the last frame of a document asks SaveModified.
    virtual BOOL CanCloseFrame(CMDIChildWnd* pFrame);
    // Saves to lpszPathName, or asks for a path (save dialog with the template's filter) when it is
    // null or empty; bReplace makes the new path the document's.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    BOOL DoFileSave();

    // Set while a long job rebuilds the document's tables on a worker: views do not paint them and
    // timed saves wait (see CVEXAJinChengDlg).
    BOOL IsBusy() const { return m_nBusy > 0; }
    void BeginBusy() { ++m_nBusy; }
    void EndBusy();

    // Set by the template.
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bAutoDelete = TRUE;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;

private:
    std::vector<CView*> m_views;
    std::vector<CMDIChildWnd*> m_frames;
    int m_nBusy = 0;
    bool m_closing = false;
};

// A kind of document: its resource id (menu and icon), its document string, and the factories of
// its document, child frame and view. Templates are registered with the application, which owns
// them.
class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    enum Confidence
    {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    // Creates the views of a new frame inside it (and makes one of them active).
    using ViewFactory = std::function<void(CDocument*, CMDIChildWnd*)>;

    // docString holds the seven fields of DocStringIndex separated by '\n' (code page 936).
    CDocTemplate(UINT nIDResource, const CString& docString, DocFactory doc, FrameFactory frame,
                 ViewFactory view);
    ~CDocTemplate() override;

    UINT GetResourceID() const { return m_nIDResource; }
    BOOL GetDocString(CString& rString, DocStringIndex index) const;
    CString GetDocString(DocStringIndex index) const;

    // How well the template fits a file: yesAlreadyOpen (rpDocMatch set) when one of its documents
    // has the path, yesAttemptNative when the extension is the template's (compared without case).
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);

    // A new document (path null or empty) or one opened from the file, in a new frame of the main
    // frame; null when the document cannot be made or opened (the frame is gone again then).
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE);
    virtual CDocument* CreateNewDocument();
    // A new child frame in the main frame with the document's views.
    virtual CMDIChildWnd* CreateNewFrame(CDocument* pDoc);
    // "翻样任务1", "翻样任务2", ... from the document name.
    virtual void SetDefaultTitle(CDocument* pDocument);

    void AddDocument(CDocument* pDoc);
    void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    // The open-dialog filter of the template, "钢筋配料单 (*.pld)|*.pld|"; empty without one.
    CString GetFilter() const;

private:
    UINT m_nIDResource;
    CString m_strDocStrings;
    DocFactory m_doc;
    FrameFactory m_frame;
    ViewFactory m_view;
    std::vector<CDocument*> m_docs;
    UINT m_nUntitledCount = 0;
};
using CMultiDocTemplate = CDocTemplate;

// A most-recently-used list of paths kept in the profile as section/entry1..entryN.
class CRecentFileList
{
public:
    // lpszEntryFormat holds one %d (1-based). nStart is the command offset of the first entry.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 30);
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    // The number of entries held (not empty).
    int GetCount() const;
    const CString& operator[](int nIndex) const { return m_arrNames[size_t(nIndex)]; }

    // Puts the path at the head; an equal entry moves there; beyond the size the oldest drops out.
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    // The entry as shown in a menu: no longer than the display length, the middle folders given
    // as "..." ; FALSE for an empty entry.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir = nullptr,
                                int nCurDir = 0, BOOL bAtLeastName = TRUE) const;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nMaxDisplayLength;

private:
    int m_nSize;
    std::vector<CString> m_arrNames;
};

// The application: profile, templates, recent files, the main window, and the last stop of the
// command route.
class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The profile lives in <config>/<key>/<application name>.ini.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    // Creates the recent-file list ("Recent File List", "File%d") and reads it.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // The profile file (for tests and for Qt's own state).
    QString ProfilePath() const;
    std::unique_ptr<QSettings> OpenProfile() const;

    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A null entry removes the section; a null value removes the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Raw bytes (the saved layout of the bars).
    QByteArray GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const QByteArray& value);

    // Templates, owned, in the order of registration.
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetDocTemplates() const { return m_templates; }
    // The template that fits the file best (its extension), or null.
    CDocTemplate* FindTemplate(LPCTSTR lpszPathName, CDocument** ppOpen = nullptr) const;
    // The filters of the registered templates in order, then "所有文件 (*.*)|*.*||".
    CString GetOpenFilter() const;
    // An open document of the path comes to the front; otherwise the fitting template opens it.
    // Without a fitting template the first one is tried. Null when it cannot be opened.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // New (the first template) and the framework's open dialog.
    virtual void OnFileNew();
    virtual void OnFileOpen();

    CString m_pszAppName;
    CString m_pszExeName;
    CString m_pszRegistryKey;
    CString m_pszProfileName;
    CRecentFileList* m_pRecentFileList = nullptr;
    CMDIFrameWnd* m_pMainWnd = nullptr;

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
inline CMDIFrameWnd* AfxGetMainWnd() { return AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr; }
