/*
 * Gives document frames a window object for their views' notices and an answer to which table a
 * command acts on, and supplies a simple document and page for kinds without tables. A table
 * notice reaches the attached m_wnd, which requests a command update; activeTable() looks the
 * active view up anew on each call.
 */
#include "docframes.h"

#include "afxfile.h"
#include "prompts.h"
#include "tableview.h"

#include <QLabel>
#include <QVBoxLayout>

CVEXADocFrame::CVEXADocFrame(QWidget* parent) : CMDIChildWnd(parent)
{
    m_wnd.Attach(this);
    // A view changed its rows, selection or page: the bars and panes follow.
    m_wnd.OnMessage(VOR_WM_TABLENOTICE, [](WPARAM, LPARAM) -> LRESULT {
        Vor_RequestCommandUpdate();
        return 0;
    });
}

CVEXADocFrame::~CVEXADocFrame()
{
    // Undoes the constructor's Attach before the member m_wnd is destroyed.
    m_wnd.Detach();
}

CVor_TableViewBase* CVEXADocFrame::activeTableView()
{
    return dynamic_cast<CVor_TableViewBase*>(GetActiveView());
}

CVor_ActiveTable* CVEXADocFrame::activeTable()
{
    // The same m_target is returned each time and pointed at the current view, so a pointer kept
    // from an earlier call follows the latest lookup. An override of activeTableView() changes
    // this answer too.
    m_target.view = activeTableView();
    return m_target.view ? &m_target : nullptr;
}

BOOL CVEXAPendingDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // Opening is only a test of readability: nothing is read, and the file closes when f goes out
    // of scope.
    CFile f;
    CFileException e;
    if (!f.Open(lpszPathName, CFile::modeRead, &e)) {
        e.ReportError();
        return FALSE;
    }
    return TRUE;
}

BOOL CVEXAPendingDoc::OnSaveDocument(LPCTSTR)
{
    AfxMessageBox("这类文件暂时不能保存。", MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

QWidget* Vor_NewPlaceholderView(CMDIChildWnd* frame, const QString& heading, const QString& text)
{
    auto* page = new QWidget(frame);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(231, 231, 214));
    page->setPalette(pal);
    auto* lay = new QVBoxLayout(page);
    auto* h = new QLabel(heading, page);
    QFont f = h->font();
    f.setPointSize(20);
    f.setBold(true);
    h->setFont(f);
    h->setAlignment(Qt::AlignCenter);
    auto* t = new QLabel(text, page);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    lay->addStretch();
    lay->addWidget(h);
    lay->addWidget(t);
    lay->addStretch();
    // This becomes the frame's layout, so the frame must not have one yet; the page belongs to the
    // frame, which deletes it.
    auto* frameLay = new QVBoxLayout(frame);
    frameLay->setContentsMargins(0, 0, 0, 0);
    frameLay->addWidget(page);
    return page;
}
