#pragma once
// The summary settings dialog (4004 "钢筋汇总设置"): diameter and length order, losses, the
// coil/bar diameter limit, subtotal options, price and stirrup-fee lines and the automatic middle
// connections of one table's sort rules; it also saves and loads the user's defaults
// ("sortrule.rul") and opens the raw-material dialog of the table.
#include "sortrules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class CVor_TableBase;
class CVor_TextOnPictrue;

class CVor_SLSetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_SLSetDlg(QWidget* parent = nullptr);

    // Loads the controls from the rules. The rules are also what saving the defaults starts from,
    // so the members the dialog does not show keep the table's values.
    void setSortRules(const CVor_SortRules& rules);
    // Reads the controls back into the rules (only the members the dialog shows); false when a
    // number box holds no number (reported).
    bool getSortRules(CVor_SortRules& rules);
    // The table whose raw-material records "原材单价设置" edits.
    void setTable(CVor_TableBase* table) { m_table = table; }

    void accept() override;

    // Buttons: save and load the defaults file, the raw-material dialog.
    void saveDefaults();
    void loadDefaults();
    void editRawMaterial();

    static const QStringList& coilLimits();

private:
    QWidget* make(QWidget* w, int id);
    void showRules(const CVor_SortRules& rules);
    void coilChanged();
    void stirrupRow();

    CVor_SortRules m_base;
    float m_coilLoaded = 12.0f;
    CVor_TableBase* m_table = nullptr;
    CVor_TextOnPictrue* m_banner;
    QComboBox* m_sortDN;
    QComboBox* m_sortLen;
    QCheckBox* m_lossBar;
    QLineEdit* m_lossBarPercent;
    QCheckBox* m_lossCoil;
    QLineEdit* m_lossCoilPercent;
    QCheckBox* m_showLoss;
    QComboBox* m_lossPlace;
    QComboBox* m_coil;
    QComboBox* m_coilShown;
    QCheckBox* m_byEleType;
    QCheckBox* m_byDiameterClass;
    QCheckBox* m_byGrade;
    QCheckBox* m_totalPrice;
    QCheckBox* m_gu;
    QCheckBox* m_guai;
    QCheckBox* m_zhi;
    QCheckBox* m_stirrupFee;
    QLineEdit* m_stirrupFeeEach;
    QCheckBox* m_stirrupAuto;
    QLineEdit* m_stirrupCount;
    QLabel* m_stirrupCountLabel;
    QCheckBox* m_autoMid;
    QCheckBox* m_reverseSleeve;
};
