#pragma once
// The shape drawing editor: a modal dialog with two toolbars, the property grid of the shape on the
// left and the drawing canvas on the right. It edits a private copy of the caller's record and
// writes it back only on OK, after every formula passed the check.
#include "drawview.h"
#include "modelrecord.h"

#include <QDialog>

#include <map>
#include <memory>

class CVor_PropertyGrid;
class QAction;
class QComboBox;
class QFrame;
class QToolBar;
class QToolButton;

class CVor_DrawRecordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_DrawRecordDlg(QWidget* parent = nullptr);
    ~CVor_DrawRecordDlg() override;

    // The caller's record: remembered, and the working copy made from it.
    void setRecord(CVor_ModelRecord* target);
    // 1 after OK (the target then holds the drawing), 2 otherwise.
    int DoModal();

    // Runs a command of the toolbars by its id.
    void runCommand(int id);
    QAction* action(int id) const;
    // The combo box of a toolbar command (42792, 42826, 42835, 42836, 42837).
    QComboBox* combo(int id) const;
    QToolButton* popupButton(int id) const;

    // Builds the window (once), restores its placement and starts with the select tool.
    void OnInitDialog();
    void OnOK();
    void rebuildGrid();

    CVor_ModelRecord* m_pRecord;
    CVor_ModelRecord* m_pTarget = nullptr;
    CVor_ModelRecordDrawView* m_pDrawView = nullptr;
    CVor_PropertyGrid* m_grid = nullptr;
    // The icon size the toolbars' pictures were made at.
    int m_iconSize = 24;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    QToolBar* makeToolbar(const QString& title, int toolbar, const std::vector<int>& ids);
    QAction* addCommand(QToolBar* bar, int id, int iconIndex, int toolbar);
    void addCombo(QToolBar* bar, int id);
    void addPopup(QToolBar* bar, int id);
    void comboChosen(int id, int index);
    void gridChanged(int id);
    void gridSelected(int id);
    void updateCommands();
    void fitCanvas();
    void savePlacement();
    void restorePlacement();

    QFrame* m_frame = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, QComboBox*> m_combos;
    std::map<int, QToolButton*> m_popups;
    bool m_built = false;
    bool m_ending = false;
};
