#pragma once
// The design-parameters dialog (4019): the drawing set, concrete and seismic grade, cover, lap
// percentage, construction disturbance and the custom anchorage lengths of a table, read from and
// written to the table's external variables. OK stores them, Cancel stores nothing.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class CVor_ConcreteComBox;
class CVor_TextOnPictrue;
class CVor_TableBase;

class CVor_TableExVarDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_TableExVarDlg(QWidget* parent = nullptr);

    void setTable(CVor_TableBase* table) { m_table = table; }
    // Reads the table's values into the controls; false without a table. Runs when the dialog is
    // first shown.
    bool OnInitDialog();
    // Stores the values in the table and closes; stays open without a table, for a value that is
    // no whole number, and for the newest drawing set under C25 without custom anchorage.
    void OnOK();
    void accept() override { OnOK(); }

    // The values of the controls (after UpdateData(true)).
    int m_lapIndex = -1;
    QString m_lapFactor;
    int m_seismic = -1;
    int m_disturb = 0;
    int m_cover = 0;
    int m_concrete = 30;
    int m_custom = 0;
    int m_customLa[4] = {0, 0, 0, 0};
    int m_edition = 1;

    // Moves the values between the members and the controls (true: controls to members); false
    // when a number box holds no whole number (reported).
    bool UpdateData(bool save);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void customChanged();
    void disturbChanged();
    void lapChanged();

    CVor_TableBase* m_table = nullptr;
    bool m_initialised = false;
    CVor_TextOnPictrue* m_banner;
    QButtonGroup* m_editions;
    CVor_ConcreteComBox* m_concreteBox;
    QComboBox* m_seismicBox;
    QLineEdit* m_coverEdit;
    QComboBox* m_lapBox;
    QLineEdit* m_factorEdit;
    QCheckBox* m_disturbCheck;
    QLabel* m_disturbNote;
    QCheckBox* m_customCheck;
    QGroupBox* m_customGroup;
    QLineEdit* m_customEdits[4];
};

// Installs the dialogs of the tables' operations (design parameters, ...) in Tabrix's dialog seam.
void Vor_InstallTableDialogs();
