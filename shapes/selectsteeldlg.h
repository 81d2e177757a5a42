#pragma once
// The category picker: vertical tabs for the recent list, six fixed categories of members and the
// whole library beside one column of thumbnails without labels.
#include "pickermodel.h"

#include <QDialog>

class CVor_RecordListCtrl;
class QTabBar;

class CVor_SelectSteelDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_SelectSteelDlg(QWidget* parent = nullptr);
    ~CVor_SelectSteelDlg() override;

    // 1 OK (m_id holds the pick or the null id), 2 cancel.
    int DoModal();

    CSteelRecordId m_id;
    CVor_RecordList* m_pCurList = nullptr;
    std::unique_ptr<CVor_CategoryPickerModel> m_model;
    QTabBar* m_tabs;
    CVor_RecordListCtrl* m_list;

    void OnOK();
    void OnTabChanged(int index);
    void pickFromLibrary();

private:
    void showCurrentCategory();
};
