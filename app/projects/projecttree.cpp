/*
 * Keeps the tree of projects, parts, element types and files in step with two registry lists, one
 * building file per project and the folders on disk. rebuildTree reads the lists, takes parts and
 * element types from each building file and the document files from the folders, and links the
 * nodes to the building and layer objects that the lists hold. Commands start from m_current,
 * change disk, model and nodes together and then save the XML files; a newly made node is left in
 * m_selected. Copy and cut remember a kind and a text key, which paste looks up again, so they
 * outlive a rebuild. Input, opening, document making and the clock go through m_hooks. The free
 * functions at the end make a new project straight from the registry file, without a tree.
 */
#include "projecttree.h"

#include "projectfiles.h"

#include "afxdoc.h"
#include "codec.h"
#include "folders.h"
#include "mykorvoapp.h"
#include "prompts.h"
#include "barlist/setuptable.h"
#include "process/processtable.h"
#include "quantity/sltable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
const char* const kProjectsFile = "projectinfo.xml";
const char* const kArchiveFile = "projectArchiving.xml";
const char* const kBuildingFile = "buildinginfo.xml";

// The arrays from here on share one index: 0 for pld, 1 for jgd, 2 for ylb. The group kinds are
// also reached as VOR_NODE_GROUP_PLD + k, so their constants must keep this order.
const char* const kGroupText[3] = {"钢筋下料表单", "钢筋加工表单", "钢筋算量表单"};
const char* const kExt[3] = {"pld", "jgd", "ylb"};
const int kFileKind[3] = {VOR_NODE_FILE_PLD, VOR_NODE_FILE_JGD, VOR_NODE_FILE_YLB};
const int kFileImage[3] = {12, 13, 14};

CString stripSlash(CString path)
{
    // The length test keeps a lone "/" as it is; "/p/Tower//" becomes "/p/Tower".
    while (path.GetLength() > 1 && path.Right(1) == "/")
        path = path.Left(path.GetLength() - 1);
    return path;
}

CString lastComponent(const CString& path)
{
    // The slash is stripped first, otherwise "/p/Tower/" would give an empty name instead of
    // "Tower".
    const CString p = stripSlash(path);
    const int slash = p.ReverseFind('/');
    return slash < 0 ? p : p.Mid(slash + 1);
}

CString lower(CString s)
{
    s.MakeLower();
    return s;
}

// Kind index 0..2 from the last three characters of a file name, -1 for other names.
int fileKindOf(const CString& name)
{
    // Looks at three characters and not at the dot, so "xpld" gives 0 as well. A caller that needs
    // a real extension has to test the dot itself, as refreshSavedFiles does.
    const CString ext = lower(name.Right(3));
    for (int i = 0; i < 3; ++i)
        if (ext == kExt[i])
            return i;
    return -1;
}

bool isProjectNode(const CVor_ProjectNode* n)
{
    return n && n->kind == VOR_NODE_PROJECT;
}

// The folder node a file or group node stands for.
const CVor_ProjectNode* folderNode(const CVor_ProjectNode* n)
{
    // The order of the two steps matters: a file first climbs to its group, and the group then
    // climbs to the project, part or element type. Other nodes come back unchanged, and null stays
    // null.
    if (n && n->isFile())
        n = n->parent;
    if (n && n->isGroup())
        n = n->parent;
    return n;
}
}

int CVor_ProjectNode::indexInParent() const
{
    // The roots have no parent node, so both of them report 0.
    if (!parent)
        return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    // Reached when the parent does not hold this node; nextSibling tests for it.
    return -1;
}

CVor_ProjectNode* CVor_ProjectNode::nextSibling() const
{
    if (!parent)
        return nullptr;
    const int i = indexInParent();
    return i >= 0 && size_t(i + 1) < parent->children.size() ? parent->children[size_t(i + 1)].get() : nullptr;
}

CVor_ProjectNode* CVor_ProjectNode::childByText(const CString& t) const
{
    for (const auto& c : children)
        if (c->text == t)
            return c.get();
    return nullptr;
}

// ---- documents as bare tables --------------------------------------------------------------------

bool Vor_MakeTableDocument(const CVor_NewDocument& doc)
{
    // The way to make a document when no makeDocument hook is set. A kind other than bar list and
    // process gets the quantity table.
    std::unique_ptr<CVor_TableBase> table;
    if (doc.kind == VOR_DOC_BARLIST)
        table = std::make_unique<CVor_SetupTable>();
    else if (doc.kind == VOR_DOC_PROCESS)
        table = std::make_unique<CVor_ProcessTable>();
    else
        table = std::make_unique<CVor_SLTable>();
    // The order matches CVor_NewDocument::header: three heading fields, then the left and the
    // middle foot field.
    CVor_Variable* fields[5] = {&table->m_varHead1, &table->m_varHead2, &table->m_varHead3, &table->m_varFootLeft,
                                &table->m_varFootMid};
    // Fields whose set flag is off keep what the new table already has in them.
    for (int i = 0; i < 5; ++i)
        if (doc.set[i])
            fields[i]->m_formula = doc.header[i];
    // The cast is valid because the last branch above has made a CVor_SLTable for this kind.
    if (doc.kind == VOR_DOC_QUANTITY && doc.imports.GetSize() > 0)
        static_cast<CVor_SLTable*>(table.get())->importSetUpArray(doc.imports);
    return table->SaveFile(doc.path) != 0;
}

// ---- the tree -----------------------------------------------------------------------------------

CVEXAProjectTree::CVEXAProjectTree(const CString& registryFolder)
    : m_registryFolder(registryFolder.IsEmpty() ? Vor_UserDataPath() : registryFolder)
{
    // projectsFile and archiveFile append the bare file name, so the folder has to end in a slash.
    if (m_registryFolder.Right(1) != "/")
        m_registryFolder += "/";
    m_dataFolder = m_registryFolder;
}

CVEXAProjectTree::~CVEXAProjectTree()
{
    // The nodes go while the lists with the buildings and layers they point at still exist.
    m_roots.clear();
}

CString CVEXAProjectTree::projectsFile() const
{
    return m_dataFolder + kProjectsFile;
}

CString CVEXAProjectTree::archiveFile() const
{
    return m_dataFolder + kArchiveFile;
}

QDateTime CVEXAProjectTree::now() const
{
    // A hook can replace the clock; the time stamps of pasted names and summaries follow it.
    return m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
}

bool CVEXAProjectTree::askInput(const CString& prompt, CString& text, const CString& checkText, int& check)
{
    // Without the hook there is no check box, and check keeps the value the caller has put in.
    if (m_hooks.input)
        return m_hooks.input(prompt, text, checkText, check);
    return Vor_Question(prompt, prompt, text) == IDOK;
}

// Adds a node under parent, or to the roots when parent is null, and returns a plain pointer; the
// list owns the node. A negative position or one past the end appends: with two children, 0 puts
// the node first and 2 puts it last.
CVor_ProjectNode* CVEXAProjectTree::addNode(CVor_ProjectNode* parent, int kind, const CString& text, int position)
{
    auto node = std::make_unique<CVor_ProjectNode>();
    node->kind = kind;
    node->text = text;
    node->parent = parent;
    // Taken before the move, after which node is empty.
    CVor_ProjectNode* raw = node.get();
    auto& list = parent ? parent->children : m_roots;
    if (position < 0 || size_t(position) >= list.size())
        list.push_back(std::move(node));
    else
        list.insert(list.begin() + position, std::move(node));
    // Worked out from the parent chain, which is already complete here. In the archive, parts and
    // element types swap their two images, so a part has 4 and 3 instead of 3 and 4.
    const bool archived = parent && isArchived(parent);
    switch (kind) {
    case VOR_NODE_ROOT_PROJECTS:
    case VOR_NODE_ROOT_ARCHIVE: raw->image = raw->selectedImage = 2; raw->bold = true; break;
    case VOR_NODE_PROJECT: raw->image = 0; raw->selectedImage = 1; break;
    case VOR_NODE_PART: raw->image = archived ? 4 : 3; raw->selectedImage = archived ? 3 : 4; break;
    case VOR_NODE_ELEMENT: raw->image = archived ? 10 : 9; raw->selectedImage = archived ? 9 : 10; break;
    case VOR_NODE_GROUP_PLD:
    case VOR_NODE_GROUP_JGD:
    case VOR_NODE_GROUP_YLB: raw->image = raw->selectedImage = 11; break;
    case VOR_NODE_FILE_PLD: raw->image = raw->selectedImage = 12; break;
    case VOR_NODE_FILE_JGD: raw->image = raw->selectedImage = 13; break;
    case VOR_NODE_FILE_YLB: raw->image = raw->selectedImage = 14; break;
    default: break;
    }
    // Counts the changes of the tree, so that a view which remembers the last number it showed can
    // tell that it is out of date.
    ++m_generation;
    return raw;
}

// Destroys the node with its whole subtree. Building and layer objects are not deleted here; the
// caller decides whether they move to the other list or go too.
void CVEXAProjectTree::removeNode(CVor_ProjectNode* node)
{
    if (!node)
        return;
    // Nothing may keep pointing into the subtree that goes.
    auto inside = [node](const CVor_ProjectNode* n) {
        // Climbs from the remembered pointer towards the root, so a current file deep inside a
        // removed part is found as well. This has to run before the erase, because it reads the
        // nodes.
        for (; n; n = n->parent)
            if (n == node)
                return true;
        return false;
    };
    if (inside(m_current))
        m_current = nullptr;
    if (inside(m_selected))
        m_selected = nullptr;
    for (auto& g : m_lastGroup)
        if (inside(g))
            g = nullptr;
    auto& list = node->parent ? node->parent->children : m_roots;
    list.erase(std::remove_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; }), list.end());
    ++m_generation;
}

bool CVEXAProjectTree::readRegistry(CVor_ProjectInfo& list, const CString& path, bool& unreadable)
{
    // The list is emptied before reading, so nodes that point into it must be gone by then;
    // rebuildTree clears the roots first.
    list.removeAll();
    unreadable = false;
    // A missing file counts as an empty list and as success, and it does not block later writing.
    if (!Vor_PathExists(path))
        return true;
    if (list.readFile(path))
        return true;
    // Kept as it is: nothing is written over it until it reads again.
    unreadable = true;
    CString msg;
    msg.Format("工程记录文件【%s】无法读取，它不会被改写；请检查或移走该文件。", path.GetString());
    AfxMessageBox(msg, MB_OK | MB_ICONWARNING);
    return false;
}

// One unreadable file blocks changes to both lists, because archiving and restoring move an entry
// from one to the other. Callers ask before they touch a list or the disk.
bool CVEXAProjectTree::registryWritable() const
{
    if (!m_projectsUnreadable && !m_archiveUnreadable)
        return true;
    AfxMessageBox("工程记录文件无法读取，不能修改工程记录！", MB_OK | MB_ICONWARNING);
    return false;
}

bool CVEXAProjectTree::writeRegistry(const CVor_ProjectInfo& list, const CString& path) const
{
    if (list.writeFile(path))
        return true;
    CString msg;
    msg.Format("不能保存工程记录文件【%s】！", path.GetString());
    AfxMessageBox(msg, MB_OK | MB_ICONWARNING);
    return false;
}

bool CVEXAProjectTree::writeBuilding(CVor_BuildingInfo* building) const
{
    // Null is accepted, so callers can pass the result of getBuildingInfo directly.
    if (!building)
        return false;
    // The target comes from m_path, so after a rename the new folder must be set before this is
    // called.
    const CString path = stripSlash(building->m_path) + "/" + kBuildingFile;
    if (building->writeFile(path))
        return true;
    CString msg;
    msg.Format("不能保存工程信息文件【%s】！", path.GetString());
    AfxMessageBox(msg, MB_OK | MB_ICONWARNING);
    return false;
}

void CVEXAProjectTree::buildProject(CVor_ProjectNode* parent, CVor_BuildingInfo* b, bool archived)
{
    // The archived look comes from the parent chain in addNode, so the flag is not needed here.
    Q_UNUSED(archived);
    CVor_ProjectNode* p = addNode(parent, VOR_NODE_PROJECT, b->m_name);
    // The nodes share this object with the list it came from; whoever deletes it has to remove the
    // node first.
    p->building = b;
    const CString folder = stripSlash(b->m_path);
    // Files are listed before the parts are added, which puts the file groups ahead of the parts.
    // insertFileNode keeps that order for groups added later.
    listFiles(folder, p);
    // Parts and element types come from the building data, files from the disk. A subfolder that
    // the building does not name gets no node.
    for (CVor_LayerInfo* layer : b->m_layers) {
        CVor_ProjectNode* part = addNode(p, VOR_NODE_PART, layer->getName());
        part->layer = layer;
        const CString partFolder = folder + "/" + layer->getName();
        listFiles(partFolder, part);
        for (const CString& ele : layer->m_elements) {
            CVor_ProjectNode* e = addNode(part, VOR_NODE_ELEMENT, ele);
            listFiles(partFolder + "/" + ele, e);
        }
    }
}

void CVEXAProjectTree::rebuildTree()
{
    m_dataFolder = m_registryFolder;
    // These pointers lead into the nodes that are about to be destroyed. The pending copy or cut
    // is left alone, since it holds a key and no pointer.
    m_current = nullptr;
    m_selected = nullptr;
    for (auto& g : m_lastGroup)
        g = nullptr;
    m_roots.clear();
    ++m_generation;
    CVor_ProjectNode* active = addNode(nullptr, VOR_NODE_ROOT_PROJECTS, "项目");
    CVor_ProjectNode* archive = addNode(nullptr, VOR_NODE_ROOT_ARCHIVE, "归档");

    // The roots were cleared above, so no node still points at the buildings that this call drops.
    // An unreadable file raises the flag that registryWritable tests.
    readRegistry(m_projects, projectsFile(), m_projectsUnreadable);
    for (CVor_BuildingInfo* b : m_projects.m_buildings) {
        readBuilding(b);
        buildProject(active, b, false);
    }
    active->expanded = true;

    readRegistry(m_archive, archiveFile(), m_archiveUnreadable);
    for (CVor_BuildingInfo* b : m_archive.m_buildings) {
        readBuilding(b);
        buildProject(archive, b, true);
    }
}

void CVEXAProjectTree::readBuilding(CVor_BuildingInfo* b)
{
    // The project is the folder its file lies in: a folder copied with its file keeps the copy's
    // own place, whatever folder the file names.
    const CString folder = stripSlash(b->m_path);
    b->readFile(folder + "/" + kBuildingFile);
    b->m_path = folder;
}

void CVEXAProjectTree::setProjectPath(const CString& path)
{
    m_dataFolder = path;
    rebuildTree();
}

void CVEXAProjectTree::listFiles(const CString& folder, CVor_ProjectNode* node)
{
    if (!node || folder.IsEmpty())
        return;
    QDir dir(Vor_ToQString(folder));
    if (!dir.exists())
        return;
    // The order by name here becomes the order of the file nodes inside each group.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (int k = 0; k < 3; ++k) {
        // The pattern "*.pld" also takes longer extensions that begin with it ("a.pld$$$").
        std::vector<CString> matches;
        for (const QString& n : names) {
            const int dot = n.lastIndexOf(QLatin1Char('.'));
            if (dot < 0)
                continue;
            // Case does not count, so "A.PLD" belongs to the first kind too.
            if (n.mid(dot + 1).left(3).compare(QLatin1String(kExt[k]), Qt::CaseInsensitive) == 0)
                matches.push_back(Vor_FromQString(n));
        }
        if (matches.empty())
            continue;
        // The group is made as soon as something matches the wide pattern; a folder holding just
        // "a.pld$$$" therefore shows an empty group.
        CVor_ProjectNode* group = addNode(node, VOR_NODE_GROUP_PLD + k, kGroupText[k]);
        m_lastGroup[k] = group;
        for (const CString& m : matches) {
            const int dot = m.ReverseFind('.');
            // For "a.pld" this is 5 - 1 - 1 = 3 and the file is shown; for "a.pld$$$" it is 8 - 1
            // - 1 = 6 and the file is passed over.
            if (m.GetLength() - dot - 1 > 3)
                continue; // recovery copies and other longer extensions
            addNode(group, kFileKind[k], m);
        }
    }
}

// Registers a project folder that was copied on disk and returns its new node. OnPaste uses it
// once the copy stands.
CVor_ProjectNode* CVEXAProjectTree::addProjectFromFolder(const CString& folder, CVor_ProjectNode* parent)
{
    if (!parent)
        return nullptr;
    auto* b = new CVor_BuildingInfo;
    const CString f = stripSlash(folder);
    b->readFile(f + "/" + kBuildingFile);
    // Set after readFile, because the copied file still carries the name and path of the project
    // it was copied from.
    b->m_name = lastComponent(f);
    b->m_path = f;
    // The copy's own file names the copy.
    writeBuilding(b);
    // The list holds the building from here on; the node made next merely refers to it.
    m_projects.Add(b);
    buildProject(parent, b, false);
    writeRegistry(m_projects, projectsFile());
    // buildProject appends the project node, so it is the last child.
    return parent->children.back().get();
}

// Puts a file node in the right group, whichever node of the folder is given: a file, a group or
// the folder node itself. Returns null for a name of another kind.
CVor_ProjectNode* CVEXAProjectTree::insertFileNode(const CString& fileName, CVor_ProjectNode* node)
{
    const int k = fileKindOf(fileName);
    if (k < 0 || !node)
        return nullptr;
    if (node->isFile())
        node = node->parent;
    CVor_ProjectNode* group = nullptr;
    if (node->isGroup()) {
        // A group of another kind leads back to its folder: "a.jgd" given with the pld group goes
        // into the jgd group beside it.
        if (node->kind == VOR_NODE_GROUP_PLD + k)
            group = node;
        else
            node = node->parent;
    }
    if (!group) {
        for (const auto& c : node->children)
            if (c->kind == VOR_NODE_GROUP_PLD + k)
                group = c.get();
        // Position 0 keeps file groups ahead of parts and element types.
        if (!group)
            group = addNode(node, VOR_NODE_GROUP_PLD + k, kGroupText[k], 0);
    }
    // The file goes to the end of its group; the order by name returns with the next rebuild.
    CVor_ProjectNode* file = addNode(group, kFileKind[k], fileName);
    m_selected = file;
    return file;
}

void CVEXAProjectTree::refreshSavedFiles()
{
    // Every folder of the tree gets the files that were saved into it since it was listed.
    std::function<void(CVor_ProjectNode*)> walk = [&](CVor_ProjectNode* n) {
        // This only adds nodes. The node of a file that has left the disk stays until the tree is
        // rebuilt.
        if (n->kind == VOR_NODE_PROJECT || n->kind == VOR_NODE_PART || n->kind == VOR_NODE_ELEMENT) {
            const QDir dir(Vor_ToQString(getItemPath(n)));
            const QStringList names = dir.entryList(QDir::Files, QDir::Name);
            for (const QString& q : names) {
                const CString name = Vor_FromQString(q);
                const int k = fileKindOf(name);
                const int dot = name.ReverseFind('.');
                // The extension must have exactly three characters, which leaves out recovery
                // copies such as "a.pld$$$".
                if (k < 0 || dot < 0 || name.GetLength() - dot - 1 != 3)
                    continue;
                bool known = false;
                for (const auto& g : n->children)
                    if (g->kind == VOR_NODE_GROUP_PLD + k)
                        for (const auto& f : g->children)
                            known = known || lower(f->text) == lower(name);
                // Names were compared without regard to case, so a node "a.pld" stands for "A.PLD"
                // on disk and no second node appears.
                if (!known) {
                    // insertFileNode moves m_selected to the new file; a refresh must not change
                    // the user's selection.
                    CVor_ProjectNode* keep = m_selected;
                    insertFileNode(name, n);
                    m_selected = keep;
                }
            }
        }
        // Runs after the insertions above, because a new group shifts the positions of the
        // children. Groups and files have no folder of their own to visit.
        for (size_t i = 0; i < n->children.size(); ++i)
            if (!n->children[i]->isGroup() && !n->children[i]->isFile())
                walk(n->children[i].get());
    };
    for (auto& r : m_roots)
        walk(r.get());
}

// ---- node rules -------------------------------------------------------------------------------

CString CVEXAProjectTree::getItemPath(const CVor_ProjectNode* node) const
{
    // A file or group gives the folder it lies in, so callers append "/" and the text to reach the
    // file itself.
    node = folderNode(node);
    if (!node)
        return CString();
    // The recursion ends at the project, whose path is stored: project "/p/Tower", part "1F" and
    // element type "Beam" give "/p/Tower/1F/Beam". Roots give an empty string, which callers take
    // as having no folder.
    switch (node->kind) {
    case VOR_NODE_PROJECT: return node->building ? stripSlash(node->building->m_path) : node->text;
    case VOR_NODE_PART: return getItemPath(node->parent) + "/" + node->text;
    case VOR_NODE_ELEMENT: return getItemPath(node->parent) + "/" + node->text;
    default: return CString();
    }
}

CVor_BuildingInfo* CVEXAProjectTree::getBuildingInfo(const CVor_ProjectNode* node) const
{
    node = folderNode(node);
    if (!node)
        return nullptr;
    // An element type lies two levels below its project, a part one level. A root ends up as null.
    if (node->kind == VOR_NODE_ELEMENT)
        node = node->parent ? node->parent->parent : nullptr;
    else if (node->kind == VOR_NODE_PART)
        node = node->parent;
    return isProjectNode(node) ? node->building : nullptr;
}

CString CVEXAProjectTree::getPartText(const CVor_ProjectNode* node) const
{
    node = folderNode(node);
    if (!node)
        return CString();
    // Element type "柱" in part "第1层" gives "第1层_柱". A project gives an empty text, since it names
    // no part.
    if (node->kind == VOR_NODE_ELEMENT && node->parent)
        return node->parent->text + "_" + node->text;
    if (node->kind == VOR_NODE_PART)
        return node->text;
    return CString();
}

bool CVEXAProjectTree::isArchived(const CVor_ProjectNode* node) const
{
    // The climb starts at the node itself, so the archive root counts as archived. Null gives
    // false.
    for (; node; node = node->parent) {
        if (node->kind == VOR_NODE_ROOT_ARCHIVE)
            return true;
        if (node->kind == VOR_NODE_ROOT_PROJECTS)
            return false;
    }
    return false;
}

bool CVEXAProjectTree::isArchivedProjectNode(const CVor_ProjectNode* node) const
{
    return isProjectNode(node) && node->parent && node->parent->kind == VOR_NODE_ROOT_ARCHIVE;
}

bool CVEXAProjectTree::isFileOpen(const CString& path) const
{
    // Without the hook no document counts as open.
    return Vor_PathInUse(path, m_hooks.openDocuments ? m_hooks.openDocuments() : std::vector<CString>());
}

bool CVEXAProjectTree::canEditSelection() const
{
    return m_selected && !m_selected->isGroup() && m_selected->kind != VOR_NODE_ROOT_PROJECTS;
}

// The codes that copy, canPaste and OnPaste share: 1 file, 2 element type, 4 part, 8 project, 16
// projects root. Groups and the archive root give 0, which cannot be pasted.
int CVEXAProjectTree::clipboardKind(const CVor_ProjectNode* node)
{
    if (!node)
        return 0;
    if (node->isFile())
        return 1;
    switch (node->kind) {
    case VOR_NODE_ELEMENT: return 2;
    case VOR_NODE_PART: return 4;
    case VOR_NODE_PROJECT: return 8;
    case VOR_NODE_ROOT_PROJECTS: return 16;
    default: return 0;
    }
}

// Names a node by its path, so it can be found again after the node objects were replaced. File
// "a.pld" in "/p/Tower" gives "/p/Tower/a.pld", the project itself "/p/Tower|" plus its text.
// Renaming the node or a folder above it changes the key, and an older copy or cut then finds
// nothing.
CString CVEXAProjectTree::nodeKey(const CVor_ProjectNode* node) const
{
    if (!node)
        return CString();
    if (node->isFile())
        return getItemPath(node) + "/" + node->text;
    if (node->kind == VOR_NODE_PROJECT)
        return getItemPath(node) + "|" + node->text;
    return getItemPath(node);
}

CVor_ProjectNode* CVEXAProjectTree::findNode(int kind, const CString& key) const
{
    // The projects root has no path to compare, so it is returned directly.
    if (kind == 16)
        return projectsRoot();
    CVor_ProjectNode* found = nullptr;
    std::function<void(CVor_ProjectNode*)> walk = [&](CVor_ProjectNode* n) {
        if (found)
            return;
        if (clipboardKind(n) == kind && nodeKey(n) == key) {
            found = n;
            return;
        }
        for (auto& c : n->children)
            walk(c.get());
    };
    // The first match ends the search, and the projects come before the archive.
    for (auto& r : m_roots)
        walk(r.get());
    return found;
}

CVor_ProjectNode* CVEXAProjectTree::pendingNode() const
{
    // m_pendingMode is 0 for nothing, 1 after a copy and 2 after a cut. The node is searched on
    // each call, so no pointer is kept that a rebuild or removal could invalidate.
    return m_pendingMode ? findNode(m_pendingKind, m_pendingKey) : nullptr;
}

int CVEXAProjectTree::pendingKind() const
{
    return pendingNode() ? m_pendingKind : 0;
}

bool CVEXAProjectTree::canPaste() const
{
    if (!m_pendingMode || !m_current)
        return false;
    // pendingKind is 0 when the copied node has left the tree, which ends in the default case.
    // This is a first filter; OnPaste tests the archive and the destination again.
    switch (pendingKind()) {
    case 1: return canEditSelection();
    case 2: return m_current->kind == VOR_NODE_ELEMENT || m_current->kind == VOR_NODE_PART;
    // A part pasted onto a part becomes its sibling, and case 2 treats element types alike.
    case 4: return m_current->kind == VOR_NODE_PROJECT || m_current->kind == VOR_NODE_PART;
    case 8:
    case 16: return true;
    default: return false;
    }
}

// ---- check marks ----------------------------------------------------------------------------------

void CVEXAProjectTree::checkChildren(CVor_ProjectNode* node, bool state)
{
    for (auto& c : node->children) {
        c->checked = state;
        checkChildren(c.get(), state);
    }
}

void CVEXAProjectTree::checkParents(CVor_ProjectNode* node, bool state)
{
    for (CVor_ProjectNode* p = node->parent; p; p = p->parent)
        p->checked = state;
}

void CVEXAProjectTree::toggleCheck(CVor_ProjectNode* node)
{
    if (!node)
        return;
    m_current = node;
    const bool state = !node->checked;
    checkChildren(node, state);
    // A ticked node stands for its whole subtree in collectChecked, so clearing one descendant has
    // to clear the nodes above it too. Ticking does not spread upwards, even when the last sibling
    // gets its tick.
    if (!state)
        checkParents(node, false);
    node->checked = state;
}

void CVEXAProjectTree::collectBarLists(const CVor_ProjectNode* node, CStringArray& paths) const
{
    if (!node)
        return;
    // Only childless nodes are looked at, and of those only bar lists count; an empty group or
    // folder adds nothing.
    if (node->children.empty()) {
        if (node->kind == VOR_NODE_FILE_PLD)
            paths.Add(getItemPath(node) + "/" + node->text);
        return;
    }
    for (const auto& c : node->children)
        collectBarLists(c.get(), paths);
}

void CVEXAProjectTree::collectChecked(const CVor_ProjectNode* node, CStringArray& paths) const
{
    if (!node)
        return;
    // A ticked node hands over its whole subtree and the descent stops there, so ticked children
    // do not add their files twice.
    if (node->checked) {
        collectBarLists(node, paths);
        return;
    }
    for (const auto& c : node->children)
        collectChecked(c.get(), paths);
}

// ---- creating ------------------------------------------------------------------------------------

void CVEXAProjectTree::OnNewPart()
{
    // Works on a project outside the archive that has its building data; for other nodes nothing
    // happens.
    CVor_ProjectNode* node = m_current;
    if (!isProjectNode(node) || isArchived(node) || !node->building)
        return;
    CString name;
    int check = 0;
    // Cancelling and an empty name both end without a message.
    if (!askInput("输入施工部位名称", name, CString(), check) || name.IsEmpty())
        return;
    if (!Vor_IsAcceptableName(name)) {
        AfxMessageBox(Vor_RefusedNameMessage(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The model decides first: a null result stops the command before a folder or node exists.
    CVor_LayerInfo* layer = node->building->AddLayerInfo(name);
    if (!layer)
        return;
    Vor_CreateDirectory(getItemPath(node) + "/" + name);
    CVor_ProjectNode* part = addNode(node, VOR_NODE_PART, name);
    part->layer = layer;
    m_selected = part;
    // Written last, when the building holds the new part.
    writeBuilding(node->building);
}

void CVEXAProjectTree::OnNewElementType()
{
    CVor_ProjectNode* node = m_current;
    if (!node)
        return;
    // On a project node the same command archives the project or takes it back, after a question;
    // element types are made on parts.
    if (isProjectNode(node)) {
        if (node->parent && node->parent->kind == VOR_NODE_ROOT_PROJECTS) {
            if (AfxMessageBox("是否要把所选项目归档？", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                archiveProject(node);
        } else if (isArchivedProjectNode(node)) {
            if (AfxMessageBox("是否要把所选项目取消归档？", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                restoreProject(node);
        }
        return;
    }
    if (node->kind != VOR_NODE_PART || isArchived(node) || !node->layer)
        return;
    CString name;
    int check = 0;
    if (!askInput("输入构件类型名称", name, CString(), check) || name.IsEmpty())
        return;
    if (!isProjectNode(node->parent) || !node->parent->building)
        return;
    if (!Vor_IsAcceptableName(name)) {
        AfxMessageBox(Vor_RefusedNameMessage(), MB_OK | MB_ICONWARNING);
        return;
    }
    // A refusal ends here, before the folder is made.
    if (!node->layer->AddElementType(name))
        return;
    Vor_CreateDirectory(getItemPath(node) + "/" + name);
    m_selected = addNode(node, VOR_NODE_ELEMENT, name);
    writeBuilding(node->parent->building);
}

bool CVEXAProjectTree::archiveProject(CVor_ProjectNode* node)
{
    if (!isProjectNode(node) || !node->building || !archiveRoot() || !registryWritable())
        return false;
    CVor_BuildingInfo* b = node->building;
    // The entry leaves the list but the object lives on; b is the same building that joins the
    // archive next.
    if (!m_projects.remove(b))
        return false;
    m_archive.Add(b);
    // The receiving list is written first, so a failure between the two writes leaves the project
    // in both files rather than in none.
    writeRegistry(m_archive, archiveFile());
    writeRegistry(m_projects, projectsFile());
    // The node is removed and built anew instead of moved, because images depend on the root it
    // stands under. b was fetched earlier, as node is gone after this.
    removeNode(node);
    buildProject(archiveRoot(), b, true);
    return true;
}

bool CVEXAProjectTree::restoreProject(CVor_ProjectNode* node)
{
    if (!isProjectNode(node) || !node->building || !isArchived(node) || !projectsRoot() || !registryWritable())
        return false;
    CVor_BuildingInfo* b = node->building;
    if (!m_archive.remove(b))
        return false;
    m_projects.Add(b);
    writeRegistry(m_archive, archiveFile());
    writeRegistry(m_projects, projectsFile());
    removeNode(node);
    buildProject(projectsRoot(), b, false);
    return true;
}

void CVEXAProjectTree::OnNewFile(int docKind)
{
    static const char* const ext[3] = {".pld", ".jgd", ".ylb"};
    if (docKind < 0 || docKind > 2)
        return;
    if (docKind == VOR_DOC_BARLIST && m_current && isArchived(m_current))
        return;
    CString typed;
    // The check box exists for bar lists alone and starts ticked; it adds the file name to the
    // part heading below.
    int check = docKind == VOR_DOC_BARLIST ? 1 : 0;
    const CString checkText = docKind == VOR_DOC_BARLIST ? CString("同时在施工部位处自动填写") : CString();
    if (!askInput("输入文件名称", typed, checkText, check) || typed.IsEmpty())
        return;
    if (!m_current)
        return;
    if (!Vor_IsAcceptableName(typed)) {
        AfxMessageBox(Vor_RefusedNameMessage(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The extension is appended to whatever was typed: "B1" becomes "B1.pld" for a bar list.
    const CString fileName = typed + ext[docKind];
    const CString folder = getItemPath(m_current);
    if (folder.IsEmpty())
        return; // the roots have no folder
    const CString path = folder + "/" + fileName;
    if (docKind == VOR_DOC_BARLIST && !Vor_IsFolder(folder)) {
        AfxMessageBox(folder + " 目录不存在，无法创建文件");
        return;
    }
    // An existing file is not overwritten; the user has to choose another name.
    if (Vor_PathExists(path)) {
        AfxMessageBox("此目录下文件已经存在");
        return;
    }
    CVor_NewDocument doc;
    doc.kind = docKind;
    doc.path = path;
    if (CVor_BuildingInfo* b = getBuildingInfo(m_current)) {
        CString part = getPartText(m_current);
        // Part "1F" and typed name "B1" give the heading "1F_B1"; without the tick it stays "1F".
        if (docKind == VOR_DOC_BARLIST && check)
            part += "_" + typed;
        // Process lists carry the part in the third heading field, the other two kinds in the
        // second.
        const int partPos = docKind == VOR_DOC_PROCESS ? 2 : 1;
        doc.header[0] = b->m_name;
        doc.header[partPos] = part;
        doc.header[3] = b->m_preparer;
        doc.header[4] = b->m_checker;
        // The heading field between or after these stays unset, so the document keeps its own
        // content there.
        doc.set[0] = doc.set[partPos] = doc.set[3] = doc.set[4] = true;
    }
    const bool saved = m_hooks.makeDocument ? m_hooks.makeDocument(doc) : Vor_MakeTableDocument(doc);
    if (!saved)
        return; // no node for a file that is not there
    CVor_ProjectNode* keep = m_current;
    insertFileNode(fileName, m_current);
    m_current = keep;
}

// ---- file operations ------------------------------------------------------------------------------

void CVEXAProjectTree::OnOpenFile()
{
    if (!m_current || !m_current->isFile())
        return;
    const CString path = getItemPath(m_current) + "/" + m_current->text;
    // The node may outlive its file, so the disk is asked before the hook gets the path.
    if (QFileInfo(Vor_ToQString(path)).isFile() && m_hooks.openFile)
        m_hooks.openFile(path);
}

void CVEXAProjectTree::OnOpenProject()
{
    CString chosen;
    if (!m_hooks.chooseProject || !m_hooks.chooseProject(chosen))
        return;
    const CString path = stripSlash(chosen);
    if (!Vor_IsFolder(path)) {
        CString msg;
        msg.Format("目录【%s】不存在", path.GetString());
        AfxMessageBox(msg);
        return;
    }
    // The slash at the end was stripped above, so the same folder chosen with or without it
    // compares alike.
    if (CVor_BuildingInfo* known = m_projects.findBuildingFile2(path)) {
        CString msg;
        msg.Format("目录【%s】已在工程管理面板中", path.GetString());
        AfxMessageBox(msg);
        if (CVor_ProjectNode* root = projectsRoot())
            if (CVor_ProjectNode* n = root->childByText(known->m_name)) {
                m_selected = n;
                n->expanded = true;
            }
        return;
    }
    // Tested before the building is created, so a refusal leaves nothing to clean up.
    if (!registryWritable())
        return;
    auto* b = new CVor_BuildingInfo;
    b->readFile(path + "/" + kBuildingFile);
    // Name and path follow the folder that was chosen, whatever its building file says.
    b->m_name = lastComponent(path);
    b->m_path = path;
    // Placed first in the list, which makes it the first child after the rebuild; the expansion
    // below relies on that.
    m_projects.InsertAt(0, b);
    writeRegistry(m_projects, projectsFile());
    // Reads the lists again from disk, so neither b nor an earlier node pointer may be used after
    // this call.
    rebuildTree();
    if (CVor_ProjectNode* root = projectsRoot())
        if (!root->children.empty())
            root->children.front()->expanded = true;
    if (m_hooks.projectOpened)
        m_hooks.projectOpened(path);
}

void CVEXAProjectTree::OnCopy()
{
    // Nothing happens on disk yet. With no current node the mode becomes 0, which cancels an
    // earlier copy or cut.
    m_pendingMode = m_current ? 1 : 0;
    m_pendingKind = clipboardKind(m_current);
    m_pendingKey = nodeKey(m_current);
}

void CVEXAProjectTree::OnCut()
{
    // Each refusal below also drops an earlier copy or cut, so a later paste cannot act on
    // something the user did not mean.
    auto clear = [this] {
        m_pendingMode = 0;
        m_pendingKind = 0;
        m_pendingKey.Empty();
    };
    if (!m_current) {
        clear();
        return;
    }
    if (isArchived(m_current)) {
        AfxMessageBox("归档项目，不能进行此操作！");
        clear();
        return;
    }
    // For a file this is the folder it lies in, so the question is about that folder and not about
    // the file alone.
    if (isFileOpen(getItemPath(m_current))) {
        AfxMessageBox("此目录下有文件处于打开状态，请关闭相应文件后再进行剪切操作！");
        clear();
        return;
    }
    // Cutting only marks the node. OnPaste copies it and then deletes the source.
    m_pendingMode = 2;
    m_pendingKind = clipboardKind(m_current);
    m_pendingKey = nodeKey(m_current);
}

void CVEXAProjectTree::OnPaste()
{
    if (!m_pendingMode)
        return;
    CVor_ProjectNode* pending = pendingNode();
    if (!pending) {
        // What was copied or cut is no longer in the tree.
        m_pendingMode = 0;
        return;
    }
    CVor_ProjectNode* current = m_current;
    if (!current)
        return;
    if (isArchived(current)) {
        AfxMessageBox("归档项目，不能进行此操作！");
        return;
    }
    const int kind = clipboardKind(pending);
    // Kind 0 comes from a copied group and 16 from the projects root; both can be found again but
    // have nothing to paste.
    if (kind == 0 || kind == 16) {
        AfxMessageBox("此类型暂时不可粘贴！");
        return;
    }
    if (current->isRoot() && kind != 8) {
        AfxMessageBox("此类型不能粘贴到这里！");
        return;
    }
    CString name = pending->text;
    const CString sourceFolder = getItemPath(pending);
    // Fetched before the paste moves m_current; the end of this method saves this project.
    CVor_BuildingInfo* project = getBuildingInfo(current);
    const QDateTime when = now();
    CVor_ProjectNode* made = nullptr;

    if (kind == 1) {
        // From a file, two steps up lead past its group to the folder node. A group is resolved by
        // insertFileNode.
        CVor_ProjectNode* dest = current->isFile() ? current->parent->parent : current;
        const CString folder = getItemPath(current);
        if (folder.IsEmpty())
            return;
        CString path = folder + "/" + name;
        while (Vor_PathExists(path)) {
            // The time is fixed for the whole paste, so if the stamped name is taken too, the
            // stamp goes in front a second time, until a free name is found.
            name = Vor_TimeStamp(when, "yyyy_MM_dd_HH_mm_") + name;
            path = folder + "/" + name;
        }
        if (!Vor_CopyNoReplace(sourceFolder + "/" + pending->text, path))
            return;
        made = insertFileNode(name, dest);
    } else if (kind == 2 || kind == 4) {
        const int parentKind = kind == 2 ? VOR_NODE_PART : VOR_NODE_PROJECT;
        const int ownKind = kind == 2 ? VOR_NODE_ELEMENT : VOR_NODE_PART;
        // Pasting onto a node of the same kind goes into its parent: an element type pasted onto
        // an element type lands in the same part.
        CVor_ProjectNode* dest = current->kind == ownKind ? current->parent : current;
        const CString folder = getItemPath(dest);
        if (folder.IsEmpty())
            return;
        const char* pattern = kind == 2 ? "yyyy_MM_dd_HH_mm_" : "yyyyMMdd_HHmm_";
        CString path = folder + "/" + name;
        while (Vor_PathExists(path)) {
            name = Vor_TimeStamp(when, pattern) + name;
            path = folder + "/" + name;
        }
        if (!Vor_CopyNoReplace(sourceFolder, path))
            return;
        // The type of the destination is settled by its kind here, because only parts hold element
        // types and only projects hold parts.
        if (dest->kind != parentKind)
            return; // copied on disk, not registered
        if (kind == 2) {
            if (!dest->layer || !dest->layer->AddElementType(name))
                return;
            made = addNode(dest, VOR_NODE_ELEMENT, name);
            listFiles(path, made);
        } else {
            CVor_LayerInfo* layer = dest->building ? dest->building->AddLayerInfo(name) : nullptr;
            if (!layer)
                return;
            made = addNode(dest, VOR_NODE_PART, layer->getName());
            made->layer = layer;
            listFiles(path, made);
            // The element types come from the source part's own list, not from the copied
            // subfolders. The loop runs over a copy of that list, apart from the lists being
            // changed.
            if (CVor_LayerInfo* source = pending->layer)
                for (const CString& ele : std::vector<CString>(source->m_elements)) {
                    layer->AddElementType(ele);
                    CVor_ProjectNode* e = addNode(made, VOR_NODE_ELEMENT, ele);
                    listFiles(path + "/" + ele, e);
                }
        }
    } else if (kind == 8) {
        if (current->kind != VOR_NODE_ROOT_PROJECTS || !registryWritable())
            return;
        const int slash = sourceFolder.ReverseFind('/');
        // The copy lies beside its source, so it needs a new name from the start: "/p/Tower"
        // becomes "/p/", the stamp and then "Tower".
        const CString path = sourceFolder.Left(slash < 0 ? 0 : slash) + "/" + Vor_TimeStamp(when, "yyyyMMdd_HHmm_") + name;
        if (!Vor_CopyNoReplace(sourceFolder, path))
            return;
        made = addProjectFromFolder(path, current);
    }
    // Leaving here keeps a cut pending and its source in place; the source goes only when the copy
    // has a node.
    if (!made)
        return;
    made->expanded = kind != 1;
    m_selected = made;
    m_current = made;
    if (m_pendingMode == 2) {
        // Searched again by key, because the tree has changed since pending was fetched.
        if (CVor_ProjectNode* again = pendingNode()) {
            // deleteItem can clear m_current, so the pasted node is put back afterwards.
            CVor_ProjectNode* keep = m_current;
            deleteItem(again);
            m_current = keep;
        }
        m_pendingMode = 0;
        m_pendingKind = 0;
        m_pendingKey.Empty();
    }
    // The project of the destination, when it still stands.
    if (project) {
        // The pointer is only compared with the list entries and not followed until it is found
        // there. The save is needed because the part and element type branches changed the
        // building in memory alone.
        bool alive = false;
        for (CVor_BuildingInfo* b : m_projects.m_buildings)
            alive = alive || b == project;
        if (alive)
            writeBuilding(project);
    }
}

void CVEXAProjectTree::OnDelete()
{
    CVor_ProjectNode* node = m_current;
    if (!node)
        return;
    if (isArchived(node)) {
        AfxMessageBox("归档项目，不能进行删除操作！");
        return;
    }
    // For a file the path is that of its folder, as in OnCut.
    if (isFileOpen(getItemPath(node))) {
        AfxMessageBox("此目录下有文件处于打开状态，请关闭相应文件后再进行删除操作！");
        return;
    }
    if (AfxMessageBox("你确实要删除选择的文件（或目录）？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Fetched now, because node no longer exists after deleteItem. The last child has no next
    // sibling, and then nothing is current.
    CVor_ProjectNode* next = node->nextSibling();
    deleteItem(node);
    m_current = next;
    if (next)
        m_selected = next;
}

// Takes a node out of tree and model without erasing data: files and folders are renamed, projects
// merely leave the list. Returns false for roots and groups and whenever a step is refused.
// OnDelete and a completed cut both end here.
bool CVEXAProjectTree::deleteItem(CVor_ProjectNode* node)
{
    if (!node)
        return false;
    // Has to be known before the node is destroyed, since the lookup by key cannot find it
    // afterwards.
    const bool wasPending = m_pendingMode && pendingNode() == node;
    bool done = false;
    if (node->isFile()) {
        const CString path = getItemPath(node) + "/" + node->text;
        if (!Vor_PathExists(path)) {
            AfxMessageBox("文件可能不存在，删除失败！");
            return false;
        }
        // "a.pld" becomes "a.plddel". Its extension is longer than three characters, so listFiles
        // no longer shows it.
        if (!Vor_RenameNoReplace(path, path + "del")) {
            CString msg;
            msg.Format("重命名文件%s时发生错误。", path.GetString());
            AfxMessageBox(msg, MB_OK | MB_ICONWARNING);
            return false;
        }
        removeNode(node);
        done = true;
    } else if (node->kind == VOR_NODE_PART || node->kind == VOR_NODE_ELEMENT) {
        // Path and building are derived from the node, so both are fetched before it is removed.
        const CString folder = getItemPath(node);
        CVor_BuildingInfo* b = getBuildingInfo(node);
        // The folder stays on disk with "_删除" after its name; without an entry in the building it
        // gets no node again.
        if (!Vor_RenameNoReplace(folder, folder + "_删除"))
            return false;
        if (node->kind == VOR_NODE_PART) {
            // The layer is deleted only when the building has given it up; otherwise the building
            // still refers to it.
            if (b && node->layer && b->remove(node->layer))
                delete node->layer;
        } else if (node->parent && node->parent->layer) {
            node->parent->layer->removeEle(node->text);
        }
        removeNode(node);
        writeBuilding(b);
        done = true;
    } else if (node->kind == VOR_NODE_PROJECT) {
        if (isArchived(node) || !registryWritable())
            return false;
        CVor_BuildingInfo* b = node->building;
        if (!b || !m_projects.remove(b))
            return false;
        // The node goes first because it points at the building deleted next. The project folder
        // itself is left untouched.
        removeNode(node);
        delete b;
        writeRegistry(m_projects, projectsFile());
        done = true;
    }
    if (done && wasPending) {
        m_pendingMode = 0;
        m_pendingKind = 0;
        m_pendingKey.Empty();
    }
    return done;
}

void CVEXAProjectTree::OnRename()
{
    CVor_ProjectNode* node = m_current;
    if (!node || isArchived(node))
        return;
    if (node->isRoot()) {
        AfxMessageBox("此类型不能重命名！");
        return;
    }
    // Kept for renameEle, which needs the old entry after node->text has changed.
    const CString oldText = node->text;
    CString oldName = oldText, base, oldPath;
    if (node->isFile()) {
        base = getItemPath(node);
        oldPath = base + "/" + oldName;
        if (isFileOpen(oldPath)) {
            AfxMessageBox("此文件处于打开状态，请关闭文件后再进行重命名操作！");
            return;
        }
    } else {
        oldPath = getItemPath(node);
        if (isProjectNode(node)) {
            // The shown project name can differ from its folder, so the folder name is offered.
            // For "/p/Tower" this is "Tower", and base becomes "/p".
            oldName = lastComponent(oldPath);
            const int slash = oldPath.ReverseFind('/');
            base = oldPath.Left(slash < 0 ? 0 : slash);
        } else {
            base = getItemPath(node->parent);
        }
        if (isFileOpen(oldPath)) {
            AfxMessageBox("此目录下有文件处于打开状态，请关闭相应文件后再进行重命名操作！");
            return;
        }
    }
    if (oldPath.IsEmpty() || base.IsEmpty())
        return;
    if (AfxMessageBox("你确实要重命名选择的文件（或目录）？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CString typed = oldName;
    // For a file the tick starts on; it is used for bar lists alone.
    int check = node->isFile() ? 1 : 0;
    const CString checkText = node->isFile() ? CString("同时在表格施工部位处自动填写") : CString();
    if (!askInput("输入新的名称", typed, checkText, check) || typed.IsEmpty())
        return;
    if (!Vor_IsAcceptableName(typed)) {
        AfxMessageBox(Vor_RefusedNameMessage(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Asked before the folder is renamed, otherwise disk and registry could end up with different
    // paths.
    if (isProjectNode(node) && !registryWritable())
        return;
    // The name on disk is in lower case: "Block A" becomes "block a".
    CString newName = lower(typed);
    // The old extension is kept, so a rename cannot change the kind: "b2" becomes "b2.pld", and
    // "b2.jgd" typed for a bar list becomes "b2.jgd.pld".
    if (node->isFile() && lower(newName.Right(4)) != lower(oldPath.Right(4)))
        newName += lower(oldPath.Right(4));
    // Only the last part of the path changes; the folders above keep their case.
    const CString newPath = base + "/" + newName;
    if (!Vor_RenameNoReplace(oldPath, newPath)) {
        AfxMessageBox("重命名失败！");
        return;
    }
    node->text = newName;
    ++m_generation;
    // Opens the renamed bar list and puts the typed name, without ".pld", into its part heading.
    // If the table does not open, the rename still stands.
    if (node->kind == VOR_NODE_FILE_PLD && check) {
        CVor_SetupTable table;
        if (table.OpenFile(newPath)) {
            CString part = typed;
            if (typed.Right(4) == ".pld")
                part.Replace(".pld", "");
            table.m_varHead2.m_formula = part;
            table.SaveFile(newPath);
        }
    } else if (node->kind == VOR_NODE_PART) {
        // The folder is what the name finds the part by, so both take the new folder's name.
        if (node->layer)
            node->layer->setName(newName);
        writeBuilding(getBuildingInfo(node));
    } else if (node->kind == VOR_NODE_ELEMENT) {
        // The parent layer knows element types by text, so it gets the old and the new one.
        if (node->parent && node->parent->layer)
            node->parent->layer->renameEle(oldText, newName);
        writeBuilding(getBuildingInfo(node));
    } else if (isProjectNode(node) && node->building) {
        // The project shows the name as typed, while its path uses the lower-case folder name.
        node->building->m_name = typed;
        node->building->m_path = newPath;
        node->text = typed;
        writeRegistry(m_projects, projectsFile());
        // Follows the change of m_path, so the file is written into the renamed folder.
        writeBuilding(node->building);
        if (m_hooks.projectRenamed)
            m_hooks.projectRenamed(oldPath, newPath);
    }
}

// ---- summaries ---------------------------------------------------------------------------------------

CString CVEXAProjectTree::uniqueSummaryPath(const CString& folder, const CString& stem) const
{
    CString path = folder + "/" + stem + ".ylb";
    // The first name has no number and counting starts at 2: "s.ylb", then "s_2.ylb", then
    // "s_3.ylb".
    for (int n = 2; Vor_PathExists(path); ++n) {
        CString suffix;
        suffix.Format("_%d", n);
        path = folder + "/" + stem + suffix + ".ylb";
    }
    return path;
}

bool CVEXAProjectTree::makeSummary(const CString& folder, const CString& stem, CVor_ProjectNode* headerNode,
                                   CVor_ProjectNode* under, const CStringArray& paths)
{
    // headerNode supplies the heading texts and under receives the new file node. Without a
    // building the set flags stay off and the headings are left alone.
    CVor_NewDocument doc;
    doc.kind = VOR_DOC_QUANTITY;
    doc.path = uniqueSummaryPath(folder, stem);
    doc.imports = paths;
    if (CVor_BuildingInfo* b = getBuildingInfo(headerNode)) {
        doc.header[0] = b->m_name;
        doc.header[1] = getPartText(headerNode);
        doc.header[3] = b->m_preparer;
        doc.header[4] = b->m_checker;
        doc.set[0] = doc.set[1] = doc.set[3] = doc.set[4] = true;
    }
    const bool saved = m_hooks.makeDocument ? m_hooks.makeDocument(doc) : Vor_MakeTableDocument(doc);
    if (!saved)
        return false;
    // The node is added only after a successful save, under the name uniqueSummaryPath settled on.
    insertFileNode(lastComponent(doc.path), under);
    return true;
}

void CVEXAProjectTree::OnSummaryDirectory()
{
    CVor_ProjectNode* node = m_current;
    if (!node || node->isFile() || node->isGroup())
        return;
    if (node->isRoot()) {
        AfxMessageBox("请选择工程、施工部位或构件类型进行汇总！");
        return;
    }
    const CString folder = getItemPath(node);
    if (folder.IsEmpty())
        return;
    // The stamp is exact to the minute; a second summary within the same minute gets its number
    // from uniqueSummaryPath.
    const CString stem = node->text + "_钢筋用量汇总" + Vor_TimeStamp(now(), "_yyyy年MM月dd日HH时mm分");
    CStringArray paths;
    // Takes in the bar lists of the whole subtree. An empty result does not stop the summary from
    // being made.
    collectBarLists(node, paths);
    makeSummary(folder, stem, node, node, paths);
}

void CVEXAProjectTree::summarizeFiles(const CStringArray& paths)
{
    if (paths.GetSize() == 0)
        return;
    CVor_ProjectNode* root = projectsRoot();
    if (!root || root->children.empty())
        return;
    // The first project receives the summary, even when the chosen files belong to other projects.
    CVor_ProjectNode* first = root->children.front().get();
    const CString folder = getItemPath(first);
    if (folder.IsEmpty())
        return;
    const CString stem = CString("选择汇总_钢筋用量汇总") + Vor_TimeStamp(now(), "_yyyy年MM月dd日HH时mm分");
    // The header is the project's the summary is saved in.
    makeSummary(folder, stem, first, first, paths);
}

// ---- registry and new project --------------------------------------------------------------------------

CString Vor_DefaultProjectFolder()
{
    // Tries the stored setting, then the documents folder, then the home folder. The result ends
    // in a slash; the folder is not created here.
    CString folder;
    if (CWinApp* app = AfxGetApp())
        folder = app->GetProfileString("setting", "projectPath", "");
    if (folder.IsEmpty()) {
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty())
            docs = QDir::homePath();
        folder = Vor_FromQString(docs + QStringLiteral("/我的柯沃算料工程"));
    }
    if (folder.Right(1) != "/")
        folder += "/";
    return folder;
}

void Vor_SetDefaultProjectFolder(const CString& folder)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString("setting", "projectPath", folder);
}

const char* const* Vor_ElementTypeNames()
{
    // The order is that of CVor_FloorRow::ticks: tick 0 is "柱" and tick 5 is "基础".
    // Vor_CreateProject uses one index for both.
    static const char* const names[6] = {"柱", "墙", "梁", "板", "楼梯", "基础"};
    return names;
}

CVor_FloorRow Vor_NewFloorRow()
{
    CVor_FloorRow row;
    row.name = "新楼层";
    // A normal floor gets the first five element types. Index 5, the foundation, is not ticked
    // here; Vor_FloorRows ticks it for the foundation row.
    for (int i = 0; i < 5; ++i)
        row.ticks[i] = true;
    return row;
}

std::vector<CVor_FloorRow> Vor_FloorRows(int below, int above, bool foundation)
{
    // The rows run from the bottom up: two floors below, one above and a foundation give "基础层",
    // "第-2层", "第-1层", "第1层". A count of zero adds no row.
    std::vector<CVor_FloorRow> rows;
    if (foundation) {
        CVor_FloorRow r;
        r.name = "基础层";
        r.ticks[5] = true;
        rows.push_back(r);
    }
    for (int k = below; k >= 1; --k) {
        CVor_FloorRow r = Vor_NewFloorRow();
        r.name.Format("第-%d层", k);
        rows.push_back(r);
    }
    for (int k = 1; k <= above; ++k) {
        CVor_FloorRow r = Vor_NewFloorRow();
        r.name.Format("第%d层", k);
        rows.push_back(r);
    }
    return rows;
}

CString Vor_CreateProject(const CVor_NewProject& p, const CString& registryFolder)
{
    // Returns an empty string on success and otherwise the message to show. p.folder is the
    // project's own folder, not the one above it.
    CString name = p.name, folder = p.folder;
    name.Trim();
    folder.Trim();
    if (name.IsEmpty())
        return "工程名称不能为空！";
    if (folder.IsEmpty())
        return "保存目录名称不能为空！";
    if (!Vor_IsAcceptableName(name))
        return Vor_RefusedNameMessage();
    folder = stripSlash(folder);
    // Floor names become folder names, so they are checked before anything is created. Without
    // createParts the rows are not used and not checked.
    for (const CVor_FloorRow& row : p.createParts ? p.rows : std::vector<CVor_FloorRow>())
        if (!Vor_IsAcceptableName(row.name))
            return Vor_RefusedNameMessage();
    CString reg = registryFolder.IsEmpty() ? Vor_UserDataPath() : registryFolder;
    if (reg.Right(1) != "/")
        reg += "/";
    // Works on the registry file itself, not on a tree in memory; a tree that is already shown
    // needs a rebuild to see the new project.
    CVor_ProjectInfo registry;
    if (Vor_PathExists(reg + kProjectsFile) && !registry.readFile(reg + kProjectsFile)) {
        CString msg;
        msg.Format("工程记录文件【%s】无法读取，它不会被改写；请检查或移走该文件。", (reg + kProjectsFile).GetString());
        return msg;
    }
    // Registered only when the folder is there afterwards.
    if (!Vor_CreateDirectory(folder) || !Vor_IsFolder(folder)) {
        CString msg;
        msg.Format("不能创建目录%s", folder.GetString());
        return msg;
    }
    auto* b = new CVor_BuildingInfo;
    b->m_name = name;
    b->m_path = folder;
    b->m_unit = p.unit;
    b->m_preparer = p.preparer;
    b->m_checker = p.checker;
    b->m_flag = 1;
    if (p.createParts) {
        const char* const* types = Vor_ElementTypeNames();
        for (const CVor_FloorRow& row : p.rows) {
            Vor_CreateDirectory(folder + "/" + row.name);
            CVor_LayerInfo* layer = b->AddLayerInfo(row.name);
            for (int c = 0; c < 6; ++c) {
                if (!row.ticks[c])
                    continue;
                Vor_CreateDirectory(folder + "/" + row.name + "/" + types[c]);
                // The floor's folder and subfolders are made even when the building gave no layer
                // for the name.
                if (layer)
                    layer->AddElementType(types[c]);
            }
        }
    }
    // The building file comes before the registry entry, so a failure here leaves no entry for a
    // project without its file. b is not in the list yet and has to be deleted here.
    if (!b->writeFile(folder + "/" + kBuildingFile)) {
        delete b;
        CString msg;
        msg.Format("不能保存工程信息文件【%s/%s】！", folder.GetString(), kBuildingFile);
        return msg;
    }
    registry.setText(folder);
    // The list holds b from here on, so the failure branch below does not delete it.
    registry.Add(b);
    if (!registry.writeFile(reg + kProjectsFile)) {
        CString msg;
        msg.Format("不能保存工程记录文件【%s】！", (reg + kProjectsFile).GetString());
        return msg;
    }
    return CString();
}

void Vor_RemoveRecentProject(const CString& path)
{
    CMykorvoApp* app = CMykorvoApp::instance();
    CRecentFileList* list = app ? app->getRecentProjectList() : nullptr;
    std::unique_ptr<CRecentFileList> own;
    // Without the application's list a temporary one is read from the stored settings, so the
    // entry can be removed in that case too.
    if (!list) {
        own = std::make_unique<CRecentFileList>(0, "Recent Project List", "Project%d", 10, 30);
        own->ReadList();
        list = own.get();
    }
    // Removes the first entry with exactly this text. The loop ends there, because Remove changes
    // the list it runs over.
    for (int i = 0; i < list->GetSize(); ++i)
        if ((*list)[i] == path) {
            list->Remove(i);
            break;
        }
    list->WriteList();
}
