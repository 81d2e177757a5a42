#pragma once
// The member unit editor (2038 "构件单元编辑"): the bar list's unit names and locations, the start
// and end unit of a unit line, how its label is written, and a preview of the label. The dialog
// works on its own copies; the caller takes them after OK.
#include <QDialog>

#include "setuptable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CVor_UnitEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_UnitEditDlg(QWidget* parent = nullptr);

    // Inputs and results.
    CStringArray m_names;
    CStringArray m_locs;
    CString m_start;
    CString m_end;
    int mergeUnitNames = 1;
    int sameBarsInUnits = 0;
    int unitLabelStyle = -1;

    // The label as the preview shows it.
    CString label() const;
    bool expanded() const { return m_expanded; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    void refreshCombos();
    void rebuildGrid();
    void refreshButtons();
    void showLabel();
    void cellEdited(int row, int col);
    void addUnit();
    void deleteUnit();
    void moveUnit(int by);
    void setExpanded(bool on);
    CString rangeOf(int unit) const;

    bool m_initialised = false;
    bool m_filling = false;
    bool m_expanded = false;
    int m_row = 0; // current grid row from 1; 0 none
    QComboBox* m_startBox;
    QComboBox* m_endBox;
    QLineEdit* m_startRange;
    QLineEdit* m_endRange;
    QCheckBox* m_same;
    QCheckBox* m_merge;
    QComboBox* m_style;
    QLabel* m_preview;
    QPushButton* m_expand;
    QTableWidget* m_grid;
    QWidget* m_gridPanel;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
};

// Edits a unit line of the bar list: on OK the lists go into the table and the names and settings
// into the line, as one undo step with the table marked modified. IDOK or IDCANCEL.
int Vor_EditUnitLine(CVor_SetupTable& table, CVor_SetupTableLine& line);
