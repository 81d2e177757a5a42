#pragma once
// The quick picker: one tab per common-shape group of the mode's list file over one thumbnail
// list, a last tab that opens the library, and a button that edits the current group.
#include "pickermodel.h"

#include <QDialog>

class CVor_RecordListCtrl;
class QPushButton;
class QTabBar;

class CVor_SelectSeelNewDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_SelectSeelNewDlg(QWidget* parent = nullptr);
    ~CVor_SelectSeelNewDlg() override;

    // Reads the groups and shows the remembered tab; runs modally: 1 OK (m_id holds the pick or
    // the null id), 2 cancel.
    int DoModal();

    CSteelRecordId m_id;
    int m_bStart = 0;
    int m_nCurTab = 0;
    CVor_RecordList* m_pCurList = nullptr;
    std::unique_ptr<CVor_QuickPickerModel> m_model;

    QTabBar* m_tabs;
    CVor_RecordListCtrl* m_list;
    QPushButton* m_editButton;

    void OnOK();
    void selectTab(int index);
    void OnTabChanged(int index);
    void pickFromLibrary();
    void OnEditGroup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initDialog();
    void loadCurrentGroup();
    void showCurrentGroup();
    void setTabQuietly(int index);
};
