#pragma once
// Two small dialogs of the bar list document: the purchase-list header texts ("提货单信息编辑") and the
// choice of totals for the summary block the bar list writes into its own pages ("请选择汇总选项").
#include "CString.h"
#include "tablebase.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The eight purchase-list header texts, in the order the bar list keeps them: form title, document
// number, customer, project, delivery time, compiled by, proofread by, compilation time.
class CVEXATiHuoTableSetDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFields = 8;
    explicit CVEXATiHuoTableSetDlg(QWidget* parent = nullptr);

    // The boxes take the values when the dialog runs; OK reads them back.
    int DoModal();

    CString m_values[kFields];

    QLineEdit* field(int i) const { return m_edits[i]; }
    QLabel* banner() const { return m_banner; }

public slots:
    void accept() override;

private:
    QLabel* m_banner;
    QLineEdit* m_edits[kFields];
};

// The options of the summary block. The dialog object is itself the options record the bar list's
// summary takes: five sums, all on at first, and the place, 0 for the last page (the default
// radio), -1 for the first page.
class CVEXATotalSetDlg : public QDialog, public CVor_totalSteelType
{
    Q_OBJECT
public:
    explicit CVEXATotalSetDlg(QWidget* parent = nullptr);

    // The boxes take the options when the dialog runs; "开始汇总" reads them back.
    int DoModal();

    QCheckBox* weightBox() const { return m_weight; }
    QCheckBox* lengthBox() const { return m_length; }
    QCheckBox* connectBox() const { return m_connect; }
    QCheckBox* wholeTableBox() const { return m_whole; }
    QCheckBox* perElementBox() const { return m_perElement; }
    QRadioButton* firstPageRadio() const { return m_first; }
    QRadioButton* lastPageRadio() const { return m_last; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    void toControls();
    void fromControls();

    QCheckBox* m_weight;
    QCheckBox* m_length;
    QCheckBox* m_connect;
    QCheckBox* m_whole;
    QCheckBox* m_perElement;
    QRadioButton* m_first;
    QRadioButton* m_last;
};
