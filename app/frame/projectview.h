#pragma once
// What the main frame knows of its project pane (4000); the concrete pane with its toolbar and tree
// lives in app/projects and is made by Vor_NewProjectPane.
#include "CString.h"
#include "paneview.h"

class QMenu;

// The project pane; the projects module supplies the concrete pane (Vor_NewProjectPane).
class CVEXAProjectView : public CPaneView
{
    Q_OBJECT
public:
    virtual void setProjectPath(const CString& folder);
    const CString& projectPath() const { return m_projectPath; }
    // New project, open project and the two summaries (32886, 32887, 33781, 32966); the project
    // module fills them in.
    virtual void onCommand(UINT) {}
    // A file was saved under a new name: re-list the files of the projects.
    virtual void onFileSaved() {}

private:
    CString m_projectPath;
};

// The project pane with its toolbar and tree (app/projects).
CVEXAProjectView* Vor_NewProjectPane();

// Fills the popup "最近工程" from the stored recent projects: at most five entries (commands 32892
// to 32896), or the disabled placeholder " 打开工程" when there are none.
void Vor_FillRecentProjectMenu(QMenu* menu);
