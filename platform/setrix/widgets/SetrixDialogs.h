#pragma once
// The setting dialogs that the Info_ openers of Setrix run (unit weights, rounding, length
// calculation, bend diameters and bend adjustments of bars and stirrups, raw-material prices).
// Each edits the settings in force (Setrix_Settings()) in grids; OK keeps a change (Setrix_Store)
// and answers 1, OK without a change and Cancel answer 0 and leave the settings file alone.
#include "CString.h"
#include "SteelYuanCai.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QTableWidget;
class CVor_TextOnPictrue;

// One column of a settings grid: a number (with its decimals and least value) or a choice.
struct SetrixGridColumn
{
    QString title;
    QStringList choices; // empty: a number
    int decimals = 2;
    double minimum = 0;
};

// One grid of a settings dialog: rows of values read and written through the two functions.
struct SetrixGrid
{
    QString title;
    QStringList rows;
    std::vector<SetrixGridColumn> columns;
    std::function<double(int row, int col)> get;
    std::function<void(int row, int col, double value)> set;
};

// A dialog of one or more grids (several show as tabs) under a title banner.
class CVor_SetrixGridDialog : public QDialog
{
    Q_OBJECT
public:
    CVor_SetrixGridDialog(const QString& title, std::vector<SetrixGrid> grids, QWidget* parent = nullptr);
    // The grid widget of grid i (tests drive them).
    QTableWidget* table(int i) const;
    // 1 when OK wrote a changed value.
    int changed() const { return m_changed; }

    // Reads every cell; a cell that is no number (or below its least value) is reported, and
    // nothing is written. Otherwise the changed values are written.
    void accept() override;

private:
    std::vector<SetrixGrid> m_grids;
    std::vector<QTableWidget*> m_tables;
    int m_changed = 0;
};

// The raw-material price list of a file in a grid: grade, diameter, kind, price, stock length.
// Rows are added and removed with the two buttons. The quantity list's raw-material dialog reuses
// it on a table's own price list.
class CVor_YuanCaiGrid : public QWidget
{
    Q_OBJECT
public:
    explicit CVor_YuanCaiGrid(QWidget* parent = nullptr);
    void load(const CVor_SteelYuanCaiDataLib& lib);
    // Reads the rows into the list; false (with the message shown) when a cell is not valid.
    bool save(CVor_SteelYuanCaiDataLib& lib) const;
    QTableWidget* table() const { return m_table; }
    void addRow();
    void removeSelectedRows();

private:
    QTableWidget* m_table;
};

class CVor_YuanCaiDialog : public QDialog
{
    Q_OBJECT
public:
    // Edits the price list of the file (the default "KUCUN.xml" for an empty path).
    explicit CVor_YuanCaiDialog(const CString& path, QWidget* parent = nullptr);
    // False when the file exists but cannot be read (the dialog then must not run).
    bool loaded() const { return m_loaded; }
    CVor_YuanCaiGrid* grid() const { return m_grid; }
    int changed() const { return m_changed; }
    void accept() override;

private:
    CString m_path;
    CVor_YuanCaiGrid* m_grid;
    CVor_SteelYuanCaiDataLib m_opened;
    bool m_loaded = true;
    int m_changed = 0;
};

// The dialog of an opener (SETRIX_DLG_...), made but not run; null for an unknown one. Tests show
// and drive it; the handler runs it.
QDialog* Setrix_MakeDialog(int dialog, const CString& arg, QWidget* parent = nullptr);
// Installs the handler that runs these dialogs modally behind the Info_ openers.
void Setrix_InstallDialogs();
