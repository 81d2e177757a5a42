#pragma once
// The windows of the projects: the project tree control, the open-project dialog (206), the
// new-project dialog (274), the selection dialog of the chosen-files summary (283), and the project
// pane with toolbar 203 that the main frame docks as pane 4000.
#include "projecttree.h"

#include "projectview.h"

#include <QDialog>
#include <QTreeWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

// Command ids of the project commands.
constexpr UINT ID_PROJECT_NEWPART = 32962;
constexpr UINT ID_PROJECT_NEWELEMENT = 32963;
constexpr UINT ID_PROJECT_NEWBARLIST = 32889;
constexpr UINT ID_PROJECT_NEWPROCESS = 32890;
constexpr UINT ID_PROJECT_NEWQUANTITY = 32891;
constexpr UINT ID_PROJECT_CUT = 32973;
constexpr UINT ID_PROJECT_COPY = 32968;
constexpr UINT ID_PROJECT_PASTE = 32969;
constexpr UINT ID_PROJECT_DELETE = 32965;
constexpr UINT ID_PROJECT_RENAME = 32967;
constexpr UINT ID_PROJECT_OPENFILE = 61448;

// The tree images by index (0 project, 1 open project, 2 root, 3/4 part, 9/10 element type, 11
// group, 12 bar list, 13 processing list, 14 quantity list).
QIcon Vor_ProjectImage(int index);

// Hooks that reach the program: the input dialog 279, the open documents of every template, new
// documents through the application's templates, opening by path, dialog 206, the recent projects.
void Vor_InstallProjectHooks(CVor_ProjectHooks& hooks, QWidget* parent);
// Makes a new document of a kind the way the program does: through its document template, its
// header filled, saved with its own save; the kinds whose documents cannot save yet are written
// as tables and opened by path. True when the file was saved.
bool Vor_MakeProjectDocument(const CVor_NewDocument& doc);

class CVEXAProjectTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CVEXAProjectTreeCtrl(QWidget* parent = nullptr, bool checkBoxes = false,
                                  const CString& registryFolder = CString());
    ~CVEXAProjectTreeCtrl() override;

    CVEXAProjectTree& model() { return *m_model; }
    bool hasCheckBoxes() const { return m_checkBoxes; }

    void rebuildTree();
    void setProjectPath(const CString& path);
    void refreshSavedFiles();
    // Runs a command of the tree on its current node.
    void command(UINT id);
    // Shows the model's nodes again (after a command changed them).
    void sync();
    CVor_ProjectNode* nodeOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const CVor_ProjectNode* node) const;
    // The context menu for the current node, as it would open (the caller owns it).
    QMenu* buildContextMenu();

signals:
    void stateChanged();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void fill(QTreeWidgetItem* item, CVor_ProjectNode* node);
    void onItemChanged(QTreeWidgetItem* item, int column);

    std::unique_ptr<CVEXAProjectTree> m_model;
    bool m_checkBoxes = false;
    bool m_filling = false;
    unsigned m_shownGeneration = ~0u;
    QHash<const QTreeWidgetItem*, CVor_ProjectNode*> m_nodes;
    QHash<const CVor_ProjectNode*, QTreeWidgetItem*> m_items;
};

// Dialog 206 "打开工程".
class CVEXAOpenProjectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXAOpenProjectDlg(QWidget* parent = nullptr);
    CString getPath() const { return m_path; }

    QLineEdit* nameEdit() const { return m_name; }
    QListWidget* list() const { return m_list; }
    QPushButton* removeButton() const { return m_remove; }

public slots:
    void accept() override;

private:
    void onBrowse();
    void onRemove();

    CString m_path;
    QLineEdit* m_name;
    QListWidget* m_list;
    QPushButton* m_remove;
};

// Dialog 274 "新建工程".
class CVEXANewProjectDlgEx : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXANewProjectDlgEx(QWidget* parent = nullptr, const CString& registryFolder = CString());
    // The project folder (parent folder + project name), valid after OK.
    CString getProjectFolder() const { return m_folder; }
    CString parentFolder() const { return m_parent; }

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* folderEdit() const { return m_folderEdit; }
    QLineEdit* belowEdit() const { return m_below; }
    QLineEdit* aboveEdit() const { return m_above; }
    QCheckBox* foundationBox() const { return m_foundation; }
    QCheckBox* createBox() const { return m_create; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* defaultButton() const { return m_setDefault; }

    // The grid's rows as the project will take them.
    std::vector<CVor_FloorRow> rows() const;

public slots:
    void accept() override;

private:
    void fillGrid();
    void addRow(int at, const CVor_FloorRow& row);
    void renumber();
    void enableGrid();

    CString m_registry;
    CString m_parent;
    CString m_folder;
    bool m_initialising = true;
    int m_clickedRow = -1;
    QLineEdit* m_nameEdit;
    QLineEdit* m_folderEdit;
    QLineEdit* m_unit;
    QLineEdit* m_preparer;
    QLineEdit* m_checker;
    QCheckBox* m_create;
    QLineEdit* m_below;
    QLineEdit* m_above;
    QCheckBox* m_foundation;
    QPushButton* m_insert;
    QPushButton* m_delete;
    QPushButton* m_setDefault;
    QTableWidget* m_grid;
};

// Dialog 283 "钢筋量选择汇总": the project tree with check boxes.
class CVEXASelectHuizongDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CVEXASelectHuizongDlg(QWidget* parent = nullptr, const CString& registryFolder = CString());
    void setDataFolder(const CString& folder) { m_dataFolder = folder; }
    void getSelectedFiles(CStringArray& paths) const;
    CVEXAProjectTreeCtrl* tree() const { return m_tree; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CString m_dataFolder;
    CStringArray m_paths;
    CVEXAProjectTreeCtrl* m_tree;
    bool m_built = false;
};

// The pane: toolbar 203 over the project tree.
class CVEXAProjectPane : public CVEXAProjectView
{
    Q_OBJECT
public:
    explicit CVEXAProjectPane(const CString& registryFolder = CString());
    ~CVEXAProjectPane() override;

    void setProjectPath(const CString& folder) override;
    void onCommand(UINT id) override;
    void onFileSaved() override;

    CVEXAProjectTreeCtrl* tree() const { return m_tree; }
    QAction* action(UINT id) const;

    void OnNewProject();
    void OnSelectSummary();

protected:
    QWidget* createClient() override;
    void loadToolBar(QToolBar* bar, UINT id) override;

private:
    void updateActions();

    CString m_registry;
    CVEXAProjectTreeCtrl* m_tree = nullptr;
    std::map<UINT, QAction*> m_actions;
};

