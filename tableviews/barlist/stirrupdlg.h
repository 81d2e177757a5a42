#pragma once
// The stirrup count calculators: beam span by span (4014 "梁箍筋根数计算"), beam by the table of
// beam heights (4017 "表格法计算箍筋根数"), column storey (4023 "柱箍筋根数计算") and hidden
// column (4025 "暗柱箍筋根数计算"), with the explanatory picture they show at their top or side.
// Their inputs are remembered for the life of the process.
#include <QDialog>
#include <QPixmap>
#include <QWidget>

#include "setuptable.h"
#include "stirrupcount.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class CVor_SteelDnComBox;
class CVor_SteelGradeComBox;

// An explanatory picture: filled with the button face, the picture scaled to the width (or the
// height when that is too tall) with its proportions kept, centred.
class CVor_DpiBitmapStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CVor_DpiBitmapStatic(QWidget* parent = nullptr);
    // Replaces the picture by the drawing of that number (4015, 4018, 4021, 4022, 4027).
    void loadPicture(int id);
    int pictureId() const { return m_id; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_id = 0;
    QPixmap m_pixmap;
};

// The drawing of a picture number at its own size; a null pixmap for an unknown number.
QPixmap Vor_StirrupPicture(int id);

// Beam span by span.
class CVor_BeanGuJinGenShuDlg : public QDialog
{
    Q_OBJECT
public:
    // Seeds the remembered spacings from the bar's (first densified, second normal).
    CVor_BeanGuJinGenShuDlg(int unitMode, const double* barSpacing, QWidget* parent = nullptr);
    int total() const { return m_total; }
    double s1() const;
    double s2() const;
    double zoneLength() const { return m_zone; }

private:
    void zoneChanged();
    void recount();
    void addRow();
    void deleteRow();
    void setRow(int row, const CVor_KuaData& k);
    std::vector<CVor_KuaData> readRows() const;

    int m_mode;
    int m_total = 0;
    int m_up;
    double m_zone = 0;
    bool m_filling = false;
    QComboBox* m_height;
    QComboBox* m_rule;
    QLineEdit* m_zoneEdit;
    QButtonGroup* m_ends;
    QTableWidget* m_grid;
    QLineEdit* m_totalEdit;
    QLineEdit* m_downEdit;
    QLineEdit* m_upEdit;
};

// Beam by the table of beam heights.
class CVor_GujinGenshu2Dlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_GujinGenshu2Dlg(QWidget* parent = nullptr);
    int result() const { return m_result; }
    // 0 for 100/200, 1 for 100/150.
    int pair() const;

private:
    void recount();
    void cellEdited(int row, int col);
    void editSwitch(bool on);

    std::vector<CVor_GujinTableRow> m_rows;
    int m_chosen = -1;
    int m_result = 0;
    bool m_filling = false;
    QLineEdit* m_span;
    QButtonGroup* m_pair;
    QPushButton* m_editSwitch;
    QTableWidget* m_grid;
    QPushButton* m_ok;
};

// Column storey.
class CVor_ColumnGuJinCalDlg : public QDialog
{
    Q_OBJECT
public:
    // Seeds the remembered spacings from the bar's.
    CVor_ColumnGuJinCalDlg(int unitMode, const double* barSpacing, QWidget* parent = nullptr);
    int total() const;
    double s1() const;
    double s2() const;

private:
    void ruleChanged();
    void compute();
    void read();

    int m_mode;
    CVor_DpiBitmapStatic* m_picture;
    QLabel* m_rigidLabel;
    QLabel* m_hcLabel;
    QLabel* m_minLabel;
    QLineEdit *m_H, *m_Hc, *m_Hj, *m_s1, *m_s2, *m_extra, *m_down, *m_up;
    QCheckBox *m_upper, *m_lower;
    QComboBox* m_rule;
    QLineEdit *m_normal, *m_dense, *m_total;
};

// Hidden column.
class CVor_WallColumnGuCalDlg : public QDialog
{
    Q_OBJECT
public:
    // Seeds the remembered spacings from the bar's (second normal, third lap zone); the design
    // values choose the anchorage multiple.
    CVor_WallColumnGuCalDlg(const CVor_StirrupCalc& calc, QWidget* parent = nullptr);
    int total() const;
    double s() const;
    double sl() const;
    int lapLength() const;

private:
    void anchorageChanged();
    void diameterChanged();
    void multipleLeft();
    void compute();
    void read();

    CVor_StirrupCalc m_design;
    int m_extra = 0;
    QLineEdit *m_H, *m_s, *m_sl, *m_multiple, *m_lapLen, *m_extraEdit, *m_down, *m_up;
    CVor_SteelDnComBox* m_dn;
    CVor_SteelGradeComBox* m_grade;
    QComboBox* m_kind;
    QComboBox* m_factor;
    QCheckBox* m_lapOn;
    QLineEdit *m_normal, *m_lap, *m_total;
};

// Runs a calculator for the bar list's stirrup operations: IDOK with the count and spacings in
// the record, or IDCANCEL.
int Vor_RunStirrupDlg(int dialog, CVor_StirrupCalc* calc);
