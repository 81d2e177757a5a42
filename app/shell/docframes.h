#pragma once
// Child frames and placeholder documents of the shell. CVEXADocFrame is the base of the document
// frames: it answers the table view its frame's commands act on. CChildFrame is the start page's.
#include "activetable.h"
#include "afxframe.h"

class QLabel;

class CVEXADocFrame : public CMDIChildWnd
{
    Q_OBJECT
public:
    using CMDIChildWnd::CMDIChildWnd;
    // The table view of the selected tab, or null.
    virtual CVor_ActiveTable* activeTable() { return nullptr; }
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
