/*
 * Carries documents from creation to closing, and keeps the template registry, the recent-file
 * list and the INI profile around them. An open request goes from the application to the
 * best-matching template, which makes the document, then its frame and views, then loads the
 * content and sets the path. Setting the path feeds the recent list, which reaches the profile
 * only when it is written out. Documents and templates point at each other, so each side's
 * destructor unhooks the other. Closing does not ask about unsaved changes; callers run the save
 * question first.
 */
#include "afxdoc.h"

#include "afxarchive.h"
#include "afxfile.h"
#include "afxframe.h"
#include "codec.h"
#include "prompts.h"
#include "safesave.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// Set by the CWinApp constructor and cleared by its destructor, so AfxGetApp() answers null
// outside that span and callers here test for it.
CWinApp* g_app = nullptr;

QString q(const CString& s)
{
    return Vor_ToQString(s);
}

CString c(const QString& s)
{
    return Vor_FromQString(s);
}

// Only '/' separates folders: "/jobs/a.pld" gives "a.pld", and a path without a slash comes back
// whole.
CString fileNameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// A relative path is resolved against the current directory. Symbolic links are not followed, so
// two routes to one file stay two different paths when MatchDocType compares them.
CString absolutePath(const CString& path)
{
    return c(QFileInfo(q(path)).absoluteFilePath());
}

// Removes all elements equal to x and does nothing when there is none. x must not refer to an
// element of v itself, because std::remove moves elements while it still compares with x; the
// callers pass their own pointer copies.
template <typename T>
void eraseValue(std::vector<T>& v, const T& x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}

CWinApp* AfxGetApp()
{
    return g_app;
}

// --- CDocument -----------------------------------------------------------------------------------

CDocument::CDocument()
{
    ON_COMMAND(ID_FILE_SAVE, [this] { DoFileSave(); });
    ON_COMMAND(ID_FILE_SAVE_AS, [this] { DoSave(nullptr); });
    // OnCloseDocument may delete this document, and the handler belongs to it, so nothing here may
    // touch a member after that call.
    ON_COMMAND(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
}

// The template keeps a plain pointer to the document, so it has to be taken out of the template's
// list here. A template destroyed earlier has already set m_pDocTemplate to null.
CDocument::~CDocument()
{
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    for (CMDIChildWnd* f : m_frames) {
        f->OnUpdateFrameTitle();
        // The main window's title names the current document too (a Save As renames it).
        if (CMDIFrameWnd* main = f->GetMDIFrame())
            main->OnUpdateFrameTitle();
    }
    Vor_RequestCommandUpdate();
}

// The path is stored before SetTitle runs, so frames that refresh their titles already see the new
// one. OpenDocumentFile of the template calls this only after a successful load, which keeps files
// that failed to open out of the recent list.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = absolutePath(CString(lpszPathName));
    SetTitle(fileNameOf(m_strPathName));
    if (bAddToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    // BOOL is an integer, so the two values are compared as truth values: going from 1 to 2 is no
    // change and leaves the frame titles alone.
    const bool changed = (m_bModified != 0) != (bModified != 0);
    m_bModified = bModified;
    if (changed)
        for (CMDIChildWnd* f : m_frames)
            f->OnUpdateFrameTitle();
    Vor_RequestCommandUpdate();
}

void CDocument::AddView(CView* pView)
{
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CDocument::RemoveView(CView* pView)
{
    eraseValue(m_views, pView);
}

void CDocument::AddFrame(CMDIChildWnd* pFrame)
{
    if (pFrame && std::find(m_frames.begin(), m_frames.end(), pFrame) == m_frames.end())
        m_frames.push_back(pFrame);
}

void CDocument::RemoveFrame(CMDIChildWnd* pFrame)
{
    eraseValue(m_frames, pFrame);
}

// Empties the path but leaves the title, which the template has set just before through
// SetDefaultTitle.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        fe.ReportError();
        return FALSE;
    }
    // The old content goes only after the file has opened, so a file that cannot be opened leaves
    // the document as it was.
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        // Closing inside the try block lets an exception from Close take the same way as one from
        // Serialize: the half-read content is deleted and the open fails.
        ar.Close();
    } catch (CException& e) {
        DeleteContents();
        e.ReportError();
        // The path is not touched on failure or success; the caller sets it once the load has
        // worked.
        return FALSE;
    } catch (int) {
        DeleteContents();
        AfxMessageBox(CString("文件格式不正确：") + lpszPathName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Serialize writes through the file that Vor_SafeSave hands to the callback, and the archive is
// closed before the callback returns. The modified flag is cleared only after the whole save
// reports success, so a failed save still leads to the question on closing.
BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    CString error;
    const bool ok = Vor_SafeSave(CString(lpszPathName), [this](CFile& f) {
        CArchive ar(&f, CArchive::store);
        Serialize(ar);
        ar.Close();
    }, &error);
    if (!ok) {
        AfxMessageBox(error.IsEmpty() ? CString("保存文件失败。") : error, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Closing a frame can lead back into this method; the guard keeps the nested call from running
    // the loop again or deleting the document twice.
    if (m_closing)
        return;
    m_closing = true;
    // Closing a frame of the document removes it from the list.
    const bool autoDelete = m_bAutoDelete;
    // Switched off while the frames close, so code reached from there that looks at the flag does
    // not delete the document under this loop. The saved value decides at the end.
    m_bAutoDelete = FALSE;
    while (!m_frames.empty()) {
        CMDIChildWnd* f = m_frames.back();
        // Unlinked in both directions before it closes, so the frame no longer reaches the
        // document. As each pass takes one frame off the list first, the loop ends even if a
        // window refuses to close.
        RemoveFrame(f);
        f->SetDocument(nullptr);
        if (QWidget* sub = f->subWindow())
            sub->close();
        else
            f->close();
        // Deletion waits for the event loop, because the close may have been started from this
        // very frame, whose code is then still on the call stack.
        f->deleteLater();
    }
    DeleteContents();
    m_bAutoDelete = autoDelete;
    Vor_RequestCommandUpdate();
    // After delete this no member may be used, so m_closing is reset only for a document that
    // survives and may be closed again later.
    if (m_bAutoDelete)
        delete this;
    else
        m_closing = false;
}

// Overrides must cope with repeated calls and with half-loaded data: this runs before a load,
// again after a failed one, for a new document and on closing.
void CDocument::DeleteContents()
{
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : fileNameOf(m_strPathName);
    CString prompt;
    prompt.Format("是否保存对“%s”的修改？", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

// Any other frame on the list means the document stays open in another window, so closing this one
// loses nothing and no question is asked.
BOOL CDocument::CanCloseFrame(CMDIChildWnd* pFrame)
{
    for (CMDIChildWnd* f : m_frames)
        if (f != pFrame)
            return TRUE;
    return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString path(lpszPathName ? lpszPathName : "");
    if (path.IsEmpty()) {
        CString filter, ext, proposal = m_strPathName;
        if (m_pDocTemplate) {
            filter = m_pDocTemplate->GetFilter();
            ext = m_pDocTemplate->GetDocString(CDocTemplate::filterExt);
            // A document never saved is offered under its title with the template's extension, for
            // example "翻样任务1" and ".pld" give "翻样任务1.pld".
            if (proposal.IsEmpty())
                proposal = m_strTitle + ext;
        }
        // GetFilter ends in a single '|'; the second one closes the filter list, as GetOpenFilter
        // does with "||".
        if (!filter.IsEmpty())
            filter += "|";
        // The template's extension carries its dot while the dialog gets it without: ".pld"
        // becomes "pld".
        path = Vor_SaveFileDialog(filter, ext.IsEmpty() ? CString() : ext.Mid(1), proposal);
        if (path.IsEmpty())
            return FALSE;
    }
    // The path becomes the document's only after the write has succeeded, so a failed Save As
    // keeps the old path and title.
    if (!OnSaveDocument(path))
        return FALSE;
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.IsEmpty())
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

// Calls nest: with two BeginBusy calls the document stays busy until the second EndBusy. An
// unmatched call leaves the count at 0 instead of going negative.
void CDocument::EndBusy()
{
    if (m_nBusy > 0)
        --m_nBusy;
    Vor_RequestCommandUpdate();
}

// --- CDocTemplate --------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, const CString& docString, DocFactory doc, FrameFactory frame,
                           ViewFactory view)
    : m_nIDResource(nIDResource), m_strDocStrings(docString), m_doc(std::move(doc)),
      m_frame(std::move(frame)), m_view(std::move(view))
{
}

// The documents are not owned and may outlive the template; clearing their pointer keeps
// ~CDocument from calling into a destroyed template.
CDocTemplate::~CDocTemplate()
{
    for (CDocument* d : m_docs)
        d->m_pDocTemplate = nullptr;
}

// Skips one '\n' per field before the wanted one. With "A\nB\nC" and docName (1), start moves to
// 2, the next break is at 3, and Mid(2, 1) gives "B". FALSE stands for a missing field and for an
// empty one alike.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    int start = 0;
    for (int i = 0; i < int(index); ++i) {
        const int nl = m_strDocStrings.Find('\n', start);
        if (nl < 0) {
            rString.Empty();
            return FALSE;
        }
        start = nl + 1;
    }
    const int end = m_strDocStrings.Find('\n', start);
    rString = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return !rString.IsEmpty();
}

CString CDocTemplate::GetDocString(DocStringIndex index) const
{
    CString s;
    GetDocString(s, index);
    return s;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    const CString path = absolutePath(CString(lpszPathName));
    for (CDocument* d : m_docs)
        if (!d->GetPathName().IsEmpty() && d->GetPathName() == path) {
            rpDocMatch = d;
            return yesAlreadyOpen;
        }
    const CString ext = GetDocString(filterExt);
    if (!ext.IsEmpty() && path.GetLength() >= ext.GetLength() &&
        path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
        return yesAttemptNative;
    // The base never answers noAttempt, so a file with an unknown extension still gets a template
    // from FindTemplate.
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_doc)
        return nullptr;
    CDocument* d = m_doc();
    if (d)
        AddDocument(d);
    return d;
}

// The document is linked in both directions before the view factory runs, so new views can already
// reach it through the frame. pDoc must not be null.
CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    CMDIChildWnd* f = m_frame ? m_frame() : new CMDIChildWnd;
    if (!f)
        return nullptr;
    f->m_nIDResource = m_nIDResource;
    f->SetDocument(pDoc);
    pDoc->AddFrame(f);
    if (m_view)
        m_view(pDoc, f);
    return f;
}

// The frame and views exist before the content is loaded, so they are present while OnNewDocument
// or OnOpenDocument runs.
CDocument* CDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    auto fail = [&]() -> CDocument* {
        // Forces deletion even if the factory made a document with m_bAutoDelete off; otherwise it
        // would stay in the template's list although the caller gets null.
        doc->m_bAutoDelete = TRUE;
        doc->OnCloseDocument();
        return nullptr;
    };
    if (!frame)
        return fail();
    const bool isNew = !lpszPathName || !*lpszPathName;
    if (isNew) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument())
            return fail();
    } else {
        if (!doc->OnOpenDocument(lpszPathName))
            return fail();
        doc->SetPathName(lpszPathName);
    }
    if (CMDIFrameWnd* main = AfxGetMainWnd())
        main->AddChildFrame(frame, bMakeVisible);
    else
        frame->OnUpdateFrameTitle();
    return doc;
}

// The counter only goes up, so numbers of closed documents are not given out again while the
// template lives; the first title ends in 1.
void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name = GetDocString(docName);
    if (name.IsEmpty())
        name = "无标题";
    CString title;
    title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
    pDocument->SetTitle(title);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
    if (std::find(m_docs.begin(), m_docs.end(), pDoc) == m_docs.end())
        m_docs.push_back(pDoc);
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    eraseValue(m_docs, pDoc);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Works on a copy, since a closed document usually deletes itself and leaves m_docs meanwhile.
    // Each pointer is looked up again before use because closing one document may have removed
    // another; the lookup compares addresses and does not touch the object.
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs)
        if (std::find(m_docs.begin(), m_docs.end(), d) != m_docs.end())
            d->OnCloseDocument();
}

// Stops at the first document whose question is cancelled or whose save fails; those saved before
// it stay saved.
BOOL CDocTemplate::SaveAllModified()
{
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs)
        if (!d->SaveModified())
            return FALSE;
    return TRUE;
}

// Both parts are needed for a name and pattern pair. An empty answer adds nothing to the joined
// list in GetOpenFilter, so its pairs stay aligned.
CString CDocTemplate::GetFilter() const
{
    const CString name = GetDocString(filterName);
    const CString ext = GetDocString(filterExt);
    if (name.IsEmpty() || ext.IsEmpty())
        return CString();
    return name + "|*" + ext + "|";
}

// --- CRecentFileList -----------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nMaxDisplayLength(nMaxDispLen), m_nSize(nSize < 1 ? 1 : nSize), m_arrNames(size_t(m_nSize))
{
}

CRecentFileList::~CRecentFileList() = default;

int CRecentFileList::GetCount() const
{
    return int(std::count_if(m_arrNames.begin(), m_arrNames.end(), [](const CString& s) { return !s.IsEmpty(); }));
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    CString path(lpszPathName);
    if (path.IsEmpty())
        return;
    // A folder is kept without its trailing '/', so "a/" and "a" are one entry.
    while (path.GetLength() > 1 && path.str().back() == '/')
        path = path.Left(path.GetLength() - 1);
    // Starts at the last slot, the one given up when the path is new. With [a, b, c, d], adding c
    // stops at 2 and gives [c, a, b, d]; adding e shifts everything and drops d.
    int at = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (m_arrNames[size_t(i)] == path) {
            at = i;
            break;
        }
    for (int i = at; i > 0; --i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i - 1)];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    // Appends an empty slot to replace the erased one, so the vector keeps m_nSize elements as the
    // index loops expect.
    m_arrNames.emplace_back();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        // Slot 0 is read from entry 1. Missing entries become empty slots in place, so the list
        // may have gaps and GetCount cannot be taken as an end index.
        m_arrNames[size_t(i)] = app->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A null entry clears the section first, so entries of slots that are now empty do not come
    // back at the next read.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[size_t(i)].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat.GetString(), i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[size_t(i)]);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
    strName.Empty();
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[size_t(nIndex)].IsEmpty())
        return FALSE;
    QString path = q(m_arrNames[size_t(nIndex)]);
    if (lpszCurDir && nCurDir > 0) {
        const QString cur = q(CString(lpszCurDir, nCurDir));
        // The '/' is part of the comparison so that "/jobs" does not match "/jobs2/a.pld".
        if (path.startsWith(cur + QLatin1Char('/')))
            path = path.mid(cur.size() + 1);
    }
    const int maxLen = m_nMaxDisplayLength;
    if (maxLen > 0 && path.size() > maxLen) {
        // Keep the first part and the file name, give the folders between as "...".
        QStringList parts = path.split(QLatin1Char('/'));
        const QString name = parts.takeLast();
        QString head = parts.isEmpty() ? QString() : parts.takeFirst() + QLatin1Char('/');
        QString shortened;
        // Drops the leading middle folder until the text fits. With a limit of 30,
        // "/home/user/projects/steel/job1.pld" (34) is tried at 38 and 33 characters and ends as
        // "/.../projects/steel/job1.pld" (28).
        while (true) {
            shortened = head + QStringLiteral(".../") + parts.join(QLatin1Char('/')) +
                        (parts.isEmpty() ? QString() : QStringLiteral("/")) + name;
            if (shortened.size() <= maxLen || parts.isEmpty())
                break;
            parts.removeFirst();
        }
        // Reached when even the head, "..." and the name are too long. With bAtLeastName the file
        // name is given whole, whatever its length; otherwise the text is cut at the limit.
        if (shortened.size() > maxLen)
            shortened = bAtLeastName ? name : shortened.left(maxLen);
        path = shortened;
    }
    strName = c(path);
    return TRUE;
}

// --- CWinApp -------------------------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_app = this;
    m_pszExeName = c(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    m_pszAppName = lpszAppName ? CString(lpszAppName) : m_pszExeName;
    m_pszProfileName = m_pszAppName;
    ON_COMMAND(ID_FILE_NEW, [this] { OnFileNew(); });
    ON_COMMAND(ID_FILE_OPEN, [this] { OnFileOpen(); });
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](UINT id) {
        const int i = int(id - ID_FILE_MRU_FILE1);
        // The id range covers 16 entries while the list may be shorter or not exist.
        if (!m_pRecentFileList || i >= m_pRecentFileList->GetSize())
            return;
        // A copy is needed: a successful open moves the path to the head of the list, which
        // changes what slot i holds.
        const CString path = (*m_pRecentFileList)[i];
        // A path that cannot be opened leaves the list. Index i still fits, since the list is
        // reordered only after a successful load.
        if (!path.IsEmpty() && !OpenDocumentFile(path))
            m_pRecentFileList->Remove(i);
    });
}

CWinApp::~CWinApp()
{
    // Templates go first, while the rest of the application still exists; each one detaches the
    // documents it still lists. The recent list is only freed here, as ExitInstance is what writes
    // it.
    m_templates.clear();
    delete m_pRecentFileList;
    // Another CWinApp constructed later has taken the pointer over; it is cleared only when it
    // still names this object.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return 0;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_pszRegistryKey = lpszRegistryKey;
}

// Replaces an existing list without writing it. With 0 there is no list, which is why the other
// users test m_pRecentFileList. Reading goes through ProfilePath, so SetRegistryKey has to come
// first or a different file is read.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", int(nMaxMRU));
    m_pRecentFileList->ReadList();
}

QString CWinApp::ProfilePath() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString key = m_pszRegistryKey.IsEmpty() ? q(m_pszExeName) : q(m_pszRegistryKey);
    return config + QLatin1Char('/') + key + QLatin1Char('/') + q(m_pszProfileName) + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> CWinApp::OpenProfile() const
{
    return std::make_unique<QSettings>(ProfilePath(), QSettings::IniFormat);
}

namespace {
// QSettings takes '/' as its group separator, so the section becomes the group of the INI file and
// the entry the key in it.
QString profileKey(LPCTSTR section, LPCTSTR entry)
{
    return Vor_ToQString(CString(section)) + QLatin1Char('/') + Vor_ToQString(CString(entry));
}
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    auto s = OpenProfile();
    const QVariant v = s->value(profileKey(lpszSection, lpszEntry));
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // Text that is not a whole number gives the default. A negative value wraps in the unsigned
    // result: -1 comes back as 4294967295 and is -1 again once cast to int.
    return UINT(v.isValid() && ok ? n : nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    auto s = OpenProfile();
    s->setValue(profileKey(lpszSection, lpszEntry), nValue);
    // Written out at once, so the status includes the file access and the next OpenProfile reads
    // the new value.
    s->sync();
    return s->status() == QSettings::NoError;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    auto s = OpenProfile();
    const QVariant v = s->value(profileKey(lpszSection, lpszEntry));
    // Only a missing entry gives the default; one stored as empty text comes back empty.
    if (!v.isValid())
        return CString(lpszDefault ? lpszDefault : "");
    return c(v.toString());
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    auto s = OpenProfile();
    if (!lpszEntry)
        s->remove(q(CString(lpszSection)));
    else if (!lpszValue)
        s->remove(profileKey(lpszSection, lpszEntry));
    else
        s->setValue(profileKey(lpszSection, lpszEntry), q(CString(lpszValue)));
    s->sync();
    return s->status() == QSettings::NoError;
}

QByteArray CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    return OpenProfile()->value(profileKey(lpszSection, lpszEntry)).toByteArray();
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const QByteArray& value)
{
    auto s = OpenProfile();
    s->setValue(profileKey(lpszSection, lpszEntry), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

CDocTemplate* CWinApp::FindTemplate(LPCTSTR lpszPathName, CDocument** ppOpen) const
{
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (const auto& t : m_templates) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence m = t->MatchDocType(lpszPathName, open);
        // Strictly greater, so among equal matches the template registered first wins; a file with
        // an unknown extension therefore goes to the first one. ppOpen follows the best match and
        // is null unless that template has the file open.
        if (m > bestMatch) {
            bestMatch = m;
            best = t.get();
            if (ppOpen)
                *ppOpen = open;
        }
        if (m == CDocTemplate::yesAlreadyOpen)
            break;
    }
    return best;
}

CString CWinApp::GetOpenFilter() const
{
    CString filter;
    for (const auto& t : m_templates)
        filter += t->GetFilter();
    filter += "所有文件 (*.*)|*.*||";
    return filter;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName)
        return nullptr;
    CDocument* open = nullptr;
    CDocTemplate* t = FindTemplate(lpszFileName, &open);
    if (open) {
        if (!open->GetFrames().empty() && m_pMainWnd)
            m_pMainWnd->MDIActivate(open->GetFrames().front());
        return open;
    }
    if (!t)
        return nullptr;
    return t->OpenDocumentFile(lpszFileName);
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::SaveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

// Discards unsaved changes without asking; SaveAllModified has to answer TRUE before this is
// called if they matter.
void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

// A null path makes the template create an untitled document; without templates the command does
// nothing.
void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    const CString path = Vor_OpenFileDialog(GetOpenFilter());
    if (!path.IsEmpty())
        OpenDocumentFile(path);
}
