#pragma once
// Dialog 242 "钢筋排序设置": which bars the sorted specification list covers (grades, bar kinds, a
// diameter range) and how it is ordered (diameter, length). It edits only its own members; the
// caller fills them from the sort rules before it runs and writes them back after OK.
#include "afxtypes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class CVor_SteelDnComBox;
class CVor_TextOnPictrue;

class CVEXASTeelGuigeSortDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXASTeelGuigeSortDlg(QWidget* parent = nullptr);

    // Runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    // How the windows run it (DoModal by default); tests answer it.
    static std::function<int(CVEXASTeelGuigeSortDlg&)>& runner();
    // Members to controls (false) or controls to members (true).
    void UpdateData(bool saveAndValidate);

    int grade1 = 0, grade2 = 0, grade3 = 0, grade4 = 0;
    int stateGu = 0, stateGuai = 0, stateZhi = 0;
    int diameterOrder = -1;
    int lengthOrder = -1;
    int gradeL = 0, gradeN = 0, grade5 = 0;
    int dnStateStyle = 0;
    float guigeDN = 10.0f;

    // The controls by their ids (1029-1038 check boxes; 4005, 4034, 1077 combos); null otherwise.
    QCheckBox* checkBox(int id) const;
    QComboBox* comboBox(int id) const;
    CVor_SteelDnComBox* diameterBox() const { return m_dnBox; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    void OnRangeChanged();
    void enableDiameter();

    CVor_TextOnPictrue* m_header;
    CVor_SteelDnComBox* m_dnBox;
    QCheckBox* m_boxes[10] = {};
    QComboBox* m_diameterOrder;
    QComboBox* m_lengthOrder;
    QComboBox* m_range;
    bool m_initialised = false;
};
