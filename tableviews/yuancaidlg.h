#pragma once
// The raw-material dialog of a table (4010 "表格内原材设置"): the table's own raw-material records
// in a grid of six columns (number, grade, diameter, kind, stock length, price), of which the stock
// length and the price are edited; with "向下批量修改数据" an edit is written into the row and
// every row below it. The dialog works on a copy: OK writes it into the records, Cancel leaves
// them as they were.
#include "SteelYuanCai.h"

#include <QDialog>

class QCheckBox;
class QTableWidget;
class QTableWidgetItem;
class CVor_TableBase;

class CVor_TableYuanCaiDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_TableYuanCaiDlg(QWidget* parent = nullptr);

    // The records edited; null shows an empty dialog.
    void setLib(CVor_SteelYuanCaiDataLib* lib);
    QTableWidget* grid() const { return m_grid; }
    const CVor_SteelYuanCaiDataLib& edited() const { return m_work; }

    void accept() override;

    // The texts of a record's grade and stock length as the grid shows them.
    static CString gradeText(int grade);
    static CString lengthText(int grade, int length);

private:
    void fill();
    void cellEdited(QTableWidgetItem* item);

    CVor_SteelYuanCaiDataLib* m_lib = nullptr;
    CVor_SteelYuanCaiDataLib m_work;
    QTableWidget* m_grid;
    QCheckBox* m_batch;
    bool m_filling = false;
};

// Runs the dialog on the table's records; on OK the records take the edits and the table is marked
// modified. Answers IDOK or IDCANCEL.
int Vor_RunYuanCaiDialog(CVor_TableBase* table, QWidget* parent = nullptr);
