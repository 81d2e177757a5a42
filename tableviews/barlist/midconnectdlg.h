#pragma once
// The batch mid-length splice dialog (4012 "超长钢筋中间连接编辑"): one splice setting for
// over-long bars, the diameters and the pages it goes to. OK fills the batch record the bar list
// applies; Cancel leaves it alone.
#include <QDialog>

#include "setuptable.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class CVor_TextOnPictrue;

class CVor_MidConnectBatchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_MidConnectBatchDlg(QWidget* parent = nullptr);

    // Sets the label and the value of the count field from the count mode, shows the values. Runs
    // when the dialog is first shown.
    void OnInitDialog();
    // Reads the controls into the values and the resulting splice and closes with OK; stays open
    // for a number box that holds no whole number.
    void OnOK();
    void accept() override { OnOK(); }

    // The values (moved to and from the controls by UpdateData).
    int m_dnScope = 0;
    int m_dnMin = 10;
    int m_dnMax = 50;
    int m_pageScope = 1;
    int m_pageFrom = 1;
    int m_pageTo = 1;
    int m_style;
    int m_autoCount;
    int m_countMode = 0; // 0 by stock length, 1 typed by hand
    int m_value;         // stock length (mode 0) or number of splices (mode 1)
    CVor_MidConnect m_connect;

    bool UpdateData(bool save);
    // The values as the bar list's batch record.
    CVor_MidConnectBatch batch() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void countModeChanged();
    void setValueForMode();

    bool m_initialised = false;
    CVor_TextOnPictrue* m_banner;
    QButtonGroup* m_dnGroup;
    QLineEdit* m_dnMinEdit;
    QLineEdit* m_dnMaxEdit;
    QButtonGroup* m_pageGroup;
    QLineEdit* m_fromEdit;
    QLineEdit* m_toEdit;
    QComboBox* m_styleBox;
    QCheckBox* m_autoCheck;
    QComboBox* m_modeBox;
    QLabel* m_valueLabel;
    QLineEdit* m_valueEdit;
};

// Runs the dialog for a bar list's batch edit: IDOK with the record filled, or IDCANCEL.
int Vor_RunMidConnectBatchDlg(CVor_MidConnectBatch* batch);
