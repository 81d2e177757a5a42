#pragma once
// The common-shape group editor: a private copy of one group (its name, the order of its shapes,
// removals, additions from the library or typed as ids) and the user ids of its shapes, which are
// written at once. The quick picker takes the name and the shapes back after OK.
#include "pickermodel.h"

#include <QDialog>

class CVor_RecordListCtrl;
class QLineEdit;

class CVor_ChangYongSteelEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_ChangYongSteelEditDlg(QWidget* parent = nullptr);
    ~CVor_ChangYongSteelEditDlg() override;

    // Appends copies of the records of list (none adds nothing).
    void setGroup(const CVor_RecordList* list);
    // Shows the group; 1 for OK (the edits taken into the members), 2 for cancel.
    int DoModal();

    CString m_strName;
    CString m_strIdList;
    CString m_strExample = "101-001;201-008;106-026";
    int m_bStart = 0;
    // The group's shapes, owned; item i of the list shows record i.
    CVor_RecordList m_records;

    QLineEdit* m_nameEdit;
    QLineEdit* m_idListEdit;
    QLineEdit* m_exampleEdit;
    CVor_RecordListCtrl* m_list;

    void OnMoveUp();
    void OnMoveDown();
    void OnRemove();
    void OnUserId();
    void OnAddFromLibrary();
    void OnAddIds();

protected:
    void accept() override;

private:
    void updateData();
    void refill(int select);
    bool holds(CSteelRecordId id) const;
};
