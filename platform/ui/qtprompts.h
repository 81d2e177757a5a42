#pragma once
// The prompts of the program as Qt dialogs: QMessageBox, QInputDialog and QFileDialog, with the
// texts converted from code page 936. The program installs one right after creating the
// application object.
#include "prompts.h"

#include <QString>

class QWidget;

class CVor_QtPromptHandler : public CVor_PromptHandler
{
public:
    int MessageBox(const CString& text, const CString& caption, UINT nType) override;
    int Question(const CString& caption, const CString& prompt, CString& text) override;
    CString FileDialog(bool bOpen, const CString& title, const CString& filter, const CString& defaultExt,
                       const CString& initialPath) override;

    // The framework's filter "Desc (*.a)|*.a;*.b||" as a Qt name filter list "Desc (*.a) (*.a *.b)".
    static QStringList NameFilters(const CString& filter);

private:
    static QWidget* owner();
};
