#pragma once
// Dialog 4030: the grade and diameter of the bars whose cutting is to be optimised.
#include <QDialog>

class CVor_SteelDnComBox;
class CVor_SteelGradeComBox;

class CVor_YouHuaGuiGeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_YouHuaGuiGeDlg(QWidget* parent = nullptr);

    // The boxes show the members when the dialog opens; OK takes the boxes' values into them.
    void accept() override;

    int m_grade = 2;
    float m_dn = 20.0f;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CVor_SteelGradeComBox* m_gradeBox;
    CVor_SteelDnComBox* m_dnBox;
    bool m_shown = false;
};
