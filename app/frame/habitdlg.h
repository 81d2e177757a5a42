#pragma once
// "用户习惯定制": the user's working habits kept by the settings library (picker window size, table
// edit mode, what a new bar row copies from the row before, default grade, member count,
// mid-length connections, count rounding, wheel actions, where user shapes are kept, how bar
// groups show their lengths). The values are read from Setrix when the dialog is made and written
// back only by OK.
#include <QDialog>

#include <map>

class QAbstractButton;
class QComboBox;
class QLineEdit;

class CVor_Custom1Dlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_Custom1Dlg(QWidget* parent = nullptr);
    int DoModal();

    // The control with a resource id (tests drive the dialog through them).
    QWidget* control(int id) const;

    // Values as the dialog holds them between the controls and Setrix.
    struct Values
    {
        int selectMode = 0;   // 0 large picker window, 1 small
        int editMode = 0;     // 0 edit box with history, 1 plain in-place box
        int copy[8] = {};     // number, specification, spacing, start, shape, dimensions, count, remark
        int copyNothing = 0;
        int gradeMode = 0;    // 0 from the grade and diameter table, 1 from the row before
        int eleNum = 1;
        int midStat = 0;
        int midStyle = 0;
        int stockLength = 9000;
        int roundDown = 4;    // the highest fraction digit rounded down (1 to 9)
        int roundUp = 5;      // the lowest rounded up: roundDown + 1
        int showStep = 0;
        int wheel = 0, shiftWheel = 0, ctrlWheel = 0;
        int recordType = 0;
        int groupShow = 0;
    };
    const Values& values() const { return m_v; }
    // The copy mask OK writes: 0 with "不复制任何内容", else the bits of the checked boxes.
    int copyMask() const;

public slots:
    void accept() override;

private:
    void OnInitDialog();
    // Controls to values, with the checks of the whole numbers; false (after the message) when one
    // fails, the values read before it are kept.
    bool readControls();
    void writeControls();
    void onRoundDownChanged();
    void onCopyNothingClicked();

    Values m_v;
    std::map<int, QWidget*> m_controls;
    QLineEdit* m_eleNum = nullptr;
    QLineEdit* m_stock = nullptr;
    QLineEdit* m_roundDown = nullptr;
    QLineEdit* m_roundUp = nullptr;
    QComboBox* m_connect = nullptr;
    bool m_writing = false;
};
