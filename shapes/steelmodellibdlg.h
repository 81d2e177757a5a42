#pragma once
// The library manager: the one dialog in which the bar-shape library or the start-point library is
// browsed, maintained and picked from. A menu bar and a toolbar carry the commands, a pane of two
// lists holds the system and the user categories, the thumbnail list shows the shapes of the shown
// category. Everything it shows and does is CVor_LibManagerModel's; the dialog turns clicks, keys
// and commands into its calls and refills what a command changed once.
#include "libmanagermodel.h"

#include <QDialog>

#include <map>
#include <memory>

class CVor_RecordListCtrl;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QToolBar;
class QToolBox;

class CVor_SteelModelLibDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVor_SteelModelLibDlg(QWidget* parent = nullptr);
    ~CVor_SteelModelLibDlg() override;

    // Opens the library chosen by m_bStart and runs modally: 1 for OK, 2 otherwise.
    int DoModal();
    // Builds the window on the library (what DoModal does before it runs).
    void OnInitDialog();

    // The shape selected at OK, or null; it lives as long as the dialog.
    CVor_ModelRecord* result() const;

    void runCommand(int id);
    QAction* action(int id) const;
    CVor_LibManagerModel* model() const { return m_model.get(); }

    void OnOK();
    void OnSave();
    // How often the thumbnails were drawn again.
    int refillCount() const { return m_refills; }

    int m_bStart = 0;
    int m_bMaintenance = 0;

    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBox* m_pane = nullptr;
    QListWidget* m_sysList = nullptr;
    QListWidget* m_useList = nullptr;
    CVor_RecordListCtrl* m_list = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_moveTo = nullptr;
    QPushButton* m_userId = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLineEdit* m_version[3] = {nullptr, nullptr, nullptr};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void buildCommands();
    QAction* command(int id, const QString& text);
    void sync();
    void fillCategoryList(int part);
    void fillShapes();
    void updateEnabled();
    void fitCells();
    void paneOpened(int index);
    void categoryClicked(int part, int row);
    void shapeSelectionChanged();
    void shapeDoubleClicked();
    void labelEdited(int row, const QString& text);
    void takeVersion();

    std::unique_ptr<CVor_LibManagerModel> m_model;
    std::map<int, QAction*> m_actions;
    bool m_filling = false;
    int m_refills = 0;
};
