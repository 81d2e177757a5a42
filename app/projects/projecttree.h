#pragma once
// The project tree without its window: the registry of projects ("projectinfo.xml") and of
// archived projects ("projectArchiving.xml") in the per-user data folder, the nodes built from them
// (roots "项目" and "归档", projects, construction parts, element types, file groups, files), the
// node rules, check marks, and the commands that create, archive, copy, move, delete, rename and sum
// what the nodes stand for. The window (CVEXAProjectTreeCtrl) shows these nodes and hands its
// commands here.
//
// Nodes are rebuilt often; nothing outside keeps a node across a rebuild. What must outlive one
// (the copied or cut item) is held as a path and found again when it is used.
#include "CString.h"
#include "ProjectInfo.h"
#include "afxcoll.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

// Item data of the nodes. Projects and parts carry their Setrix object besides.
enum : int
{
    VOR_NODE_ROOT_PROJECTS = 1,
    VOR_NODE_ROOT_ARCHIVE = 2,
    VOR_NODE_ELEMENT = 10,
    VOR_NODE_GROUP_PLD = 100,
    VOR_NODE_GROUP_JGD = 101,
    VOR_NODE_GROUP_YLB = 102,
    VOR_NODE_FILE_PLD = 1001,
    VOR_NODE_FILE_JGD = 1011,
    VOR_NODE_FILE_YLB = 1021,
    VOR_NODE_PROJECT = 1200,
    VOR_NODE_PART = 1201
};

// Document kinds of the new-file commands and the summaries.
enum : int
{
    VOR_DOC_BARLIST = 0,
    VOR_DOC_PROCESS = 1,
    VOR_DOC_QUANTITY = 2
};

struct CVor_ProjectNode
{
    int kind = 0;
    CString text;
    int image = 0, selectedImage = 0;
    bool bold = false;
    bool checked = false;
    bool expanded = false;
    CVor_BuildingInfo* building = nullptr; // projects
    CVor_LayerInfo* layer = nullptr;       // construction parts
    CVor_ProjectNode* parent = nullptr;
    std::vector<std::unique_ptr<CVor_ProjectNode>> children;

    bool isFile() const { return kind >= 1001 && kind <= 1099; }
    bool isGroup() const { return kind >= 100 && kind <= 110; }
    bool isRoot() const { return kind == VOR_NODE_ROOT_PROJECTS || kind == VOR_NODE_ROOT_ARCHIVE; }
    int indexInParent() const;
    CVor_ProjectNode* nextSibling() const;
    CVor_ProjectNode* childByText(const CString& text) const;
};

// A new document made by a command: its kind, the header values to write (positions 1 to 5, set
// where `set` says), the bar lists to import (quantity lists), and where it is saved.
struct CVor_NewDocument
{
    int kind = VOR_DOC_BARLIST;
    CString header[5];
    bool set[5] = {false, false, false, false, false};
    CStringArray imports;
    CString path;
};

// What the tree asks of the program around it. Every member has a default that works without
// windows: the clock, the input line through the prompts seam, no open documents, documents made
// and saved as bare tables.
struct CVor_ProjectHooks
{
    std::function<QDateTime()> now;
    // The input dialog: prompt, text in and out, the check box caption (empty: no box) and its
    // state in and out; true on OK.
    std::function<bool(const CString& prompt, CString& text, const CString& checkText, int& check)> input;
    // Full paths of the open documents.
    std::function<std::vector<CString>()> openDocuments;
    // Makes the document, fills and saves it; true when it was saved.
    std::function<bool(const CVor_NewDocument&)> makeDocument;
    // Opens a document by path.
    std::function<void(const CString&)> openFile;
    // The open-project dialog; true on OK with the chosen folder.
    std::function<bool(CString&)> chooseProject;
    // A project folder became the current project (opened or newly made).
    std::function<void(const CString&)> projectOpened;
    // A project folder was renamed.
    std::function<void(const CString& oldFolder, const CString& newFolder)> projectRenamed;
};

// Makes the document as a bare table: a fresh table of the kind, the header values, the imports,
// a safe save. True when saved.
bool Vor_MakeTableDocument(const CVor_NewDocument& doc);

class CVEXAProjectTree
{
public:
    // registryFolder: where "projectinfo.xml" and "projectArchiving.xml" live (the per-user data
    // folder when empty).
    explicit CVEXAProjectTree(const CString& registryFolder = CString());
    ~CVEXAProjectTree();
    CVEXAProjectTree(const CVEXAProjectTree&) = delete;
    CVEXAProjectTree& operator=(const CVEXAProjectTree&) = delete;

    CVor_ProjectHooks& hooks() { return m_hooks; }
    const CString& registryFolder() const { return m_registryFolder; }
    CString dataFolder() const { return m_dataFolder; }
    CString projectsFile() const;
    CString archiveFile() const;

    // ---- building the nodes ----
    void rebuildTree();
    void setProjectPath(const CString& path);
    void listFiles(const CString& folder, CVor_ProjectNode* node);
    CVor_ProjectNode* addProjectFromFolder(const CString& folder, CVor_ProjectNode* parent);
    CVor_ProjectNode* insertFileNode(const CString& fileName, CVor_ProjectNode* node);
    // A document was saved: files that are new in the folders of the tree get their nodes.
    void refreshSavedFiles();

    const std::vector<std::unique_ptr<CVor_ProjectNode>>& roots() const { return m_roots; }
    CVor_ProjectNode* projectsRoot() const { return m_roots.empty() ? nullptr : m_roots[0].get(); }
    CVor_ProjectNode* archiveRoot() const { return m_roots.size() < 2 ? nullptr : m_roots[1].get(); }
    CVor_ProjectInfo& projects() { return m_projects; }
    CVor_ProjectInfo& archive() { return m_archive; }
    // Bumped whenever nodes were made or removed.
    unsigned generation() const { return m_generation; }

    // ---- node rules ----
    CString getItemPath(const CVor_ProjectNode* node) const;
    CVor_BuildingInfo* getBuildingInfo(const CVor_ProjectNode* node) const;
    CString getPartText(const CVor_ProjectNode* node) const;
    bool isArchived(const CVor_ProjectNode* node) const;
    bool isArchivedProjectNode(const CVor_ProjectNode* node) const;
    bool isFileOpen(const CString& path) const;
    bool canEditSelection() const;
    bool canPaste() const;
    // 1 file, 2 element type, 4 part, 8 project, 16 root "项目", 0 anything else.
    static int clipboardKind(const CVor_ProjectNode* node);
    int pendingKind() const;
    int pendingMode() const { return m_pendingMode; }
    // The node of the pending item, found again by its path; null when it is gone.
    CVor_ProjectNode* pendingNode() const;
    // Finds a node by its kind class and path (the path of a file includes its name).
    CVor_ProjectNode* findNode(int clipboardKind, const CString& path) const;
    CString nodeKey(const CVor_ProjectNode* node) const;

    CVor_ProjectNode* currentNode() const { return m_current; }
    void setCurrentNode(CVor_ProjectNode* node) { m_current = node; }
    CVor_ProjectNode* selectedNode() const { return m_selected; }
    void setSelectedNode(CVor_ProjectNode* node) { m_selected = node; }

    // ---- check marks ----
    // A click on a node's box: it takes the opposite state, so do all below it; clearing it
    // clears every node above.
    void toggleCheck(CVor_ProjectNode* node);
    void checkChildren(CVor_ProjectNode* node, bool state);
    void checkParents(CVor_ProjectNode* node, bool state);
    void collectChecked(const CVor_ProjectNode* node, CStringArray& paths) const;
    void collectBarLists(const CVor_ProjectNode* node, CStringArray& paths) const;

    // ---- commands on the current node ----
    void OnNewPart();
    void OnNewElementType(); // also archive and restore on a project
    void OnNewFile(int docKind);
    bool archiveProject(CVor_ProjectNode* node);
    bool restoreProject(CVor_ProjectNode* node);
    void OnOpenFile();
    void OnOpenProject();
    void OnCopy();
    void OnCut();
    void OnPaste();
    void OnDelete();
    bool deleteItem(CVor_ProjectNode* node);
    void OnRename();
    void OnSummaryDirectory();
    void summarizeFiles(const CStringArray& paths);

private:
    CVor_ProjectNode* addNode(CVor_ProjectNode* parent, int kind, const CString& text, int position = -1);
    void buildProject(CVor_ProjectNode* parent, CVor_BuildingInfo* building, bool archived);
    void readBuilding(CVor_BuildingInfo* building);
    void removeNode(CVor_ProjectNode* node);
    bool readRegistry(CVor_ProjectInfo& list, const CString& path, bool& unreadable);
    bool registryWritable() const;
    bool writeRegistry(const CVor_ProjectInfo& list, const CString& path) const;
    bool writeBuilding(CVor_BuildingInfo* building) const;
    bool askInput(const CString& prompt, CString& text, const CString& checkText, int& check);
    CString uniqueSummaryPath(const CString& folder, const CString& stem) const;
    bool makeSummary(const CString& folder, const CString& stem, CVor_ProjectNode* headerNode,
                     CVor_ProjectNode* under, const CStringArray& paths);
    QDateTime now() const;

    CString m_registryFolder;
    CString m_dataFolder;
    CVor_ProjectHooks m_hooks;
    std::vector<std::unique_ptr<CVor_ProjectNode>> m_roots;
    CVor_ProjectInfo m_projects;
    CVor_ProjectInfo m_archive;
    bool m_projectsUnreadable = false;
    bool m_archiveUnreadable = false;
    CVor_ProjectNode* m_current = nullptr;
    CVor_ProjectNode* m_selected = nullptr;
    CVor_ProjectNode* m_lastGroup[3] = {nullptr, nullptr, nullptr};
    // The copied or cut item: its kind class and path.
    int m_pendingMode = 0;
    int m_pendingKind = 0;
    CString m_pendingKey;
    unsigned m_generation = 0;
};

// ---- the project registry and the new-project dialog, apart from their windows ----

// The default project folder: "setting"/"projectPath" of the profile, or the folder
// "我的柯沃算料工程" in the user's documents folder when that is empty; always ending in '/'.
CString Vor_DefaultProjectFolder();
void Vor_SetDefaultProjectFolder(const CString& folder);

// One row of the floors grid: the part name and the ticks of the six element types.
struct CVor_FloorRow
{
    CString name;
    bool ticks[6] = {false, false, false, false, false, false};
};
// The element types of the grid's columns 2 to 7.
const char* const* Vor_ElementTypeNames(); // "柱", "墙", "梁", "板", "楼梯", "基础"
// The rows of the grid for the floor counts and the foundation box.
std::vector<CVor_FloorRow> Vor_FloorRows(int below, int above, bool foundation);
// The row "插入层" adds.
CVor_FloorRow Vor_NewFloorRow();

// What the new-project dialog gathers.
struct CVor_NewProject
{
    CString name;
    CString folder;
    CString unit, preparer, checker;
    bool createParts = true;
    std::vector<CVor_FloorRow> rows;
};
// Makes the project: its folder, parts and element types, "buildinginfo.xml", and its entry at the
// end of "projectinfo.xml" in registryFolder. Answers an empty text on success, else the message to
// show (then nothing is registered).
CString Vor_CreateProject(const CVor_NewProject& project, const CString& registryFolder);
// Removes exactly that path from the recent-project list and writes the list.
void Vor_RemoveRecentProject(const CString& path);
