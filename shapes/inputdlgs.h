#pragma once
// The two small dialogs of the shape library: the one-line input box and the dialog that chooses
// the category receiving a shape.
#include "modellib.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;

// Input box: caption, the prompt on the frame around the edit box, the text put in and read back.
class CVorEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVorEditDlg(QWidget* parent = nullptr);
    // Shows the texts set, runs modally; 1 for OK (m_strText holds the edit, untrimmed), 2 else.
    int DoModal();

    CString m_strText;
    CString m_strCaption = "输入";
    CString m_strPrompt = "请输入";

    QGroupBox* m_frame;
    QLineEdit* m_edit;
};

// Save-to: the categories of one library part, listed "%d、%s" and sorted as texts.
class CVor_RecordSaveToDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_RecordSaveToDlg(QWidget* parent = nullptr);
    // 1 with a chosen category (never null), 2 else.
    int DoModal();
    // The lines in the order shown.
    QStringList lines() const;

    CVor_ModelRecordSubLibArray* m_pSubLibs = nullptr;
    CVor_ModelRecordSubLib* m_pChosen = nullptr;
    QListWidget* m_list;

protected:
    void accept() override;
};

// Orders list lines as the system's sorted list boxes do: punctuation before digits and letters, so
// "1、" comes before "10、".
bool Kurvel_ListTextLess(const QString& a, const QString& b);
