#pragma once
// Child frames and placeholder documents of the shell. CVEXADocFrame is the base of the document
// frames: it answers the table view its frame's commands act on. CChildFrame is the start page's.
#include "activetable.h"
#include "afxframe.h"
#include "afxwin.h"
#include "tabletarget.h"

class QLabel;
class CVor_TableViewBase;

class CVEXADocFrame : public CMDIChildWnd
{
    Q_OBJECT
public:
    explicit CVEXADocFrame(QWidget* parent = nullptr);
    ~CVEXADocFrame() override;
    // The table view the frame's commands act on: the active view when it is a table view; the
    // tabbed views answer the view of their selected tab.
    virtual CVor_TableViewBase* activeTableView();
    // The same behind the main frame's interface, or null.
    virtual CVor_ActiveTable* activeTable();
    // The frame as a window of the framework: its views send it their notices (WM_USER+42).
    CWnd* wnd() { return &m_wnd; }

private:
    CWnd m_wnd;
    CVEXATableTarget m_target;
};

// The start page's frame: a plain child frame.
class CChildFrame : public CVEXADocFrame
{
    Q_OBJECT
public:
    using CVEXADocFrame::CVEXADocFrame;
};

// The start page document: nothing to store, never modified.
class CVEXAStartDoc : public CDocument
{
public:
    BOOL IsModified() override { return FALSE; }
    BOOL OnSaveDocument(LPCTSTR) override { return FALSE; }
};

// A document kind whose tables come later: it opens a readable file of its kind and shows what it
// is, is never modified and refuses to save, so nothing is ever written over a real file.
class CVEXAPendingDoc : public CDocument
{
public:
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL IsModified() override { return FALSE; }
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
};

// The views of these documents: a page with a heading and a line of text.
QWidget* Vor_NewPlaceholderView(CMDIChildWnd* frame, const QString& heading, const QString& text);
