// The project tree without its window: registry, floors, nodes, creation, archive, paste, delete,
// rename and summaries, on temporary folders with a fixed clock.
#include "projects/projectfiles.h"
#include "projects/projecttree.h"

#include "afxdoc.h"
#include "codec.h"
#include "promptrecorder.h"
#include "testsupport.h"
#include "barlist/setuptable.h"
#include "quantity/sltable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

namespace {
QString Q(const CString& s)
{
    return Vor_ToQString(s);
}

CString fromQ(const QString& s)
{
    return Vor_FromQString(s);
}

// Returns files and folders sorted by name. Comparing two listings shows that a command created,
// removed or renamed nothing, but not that file contents stayed the same.
QStringList listing(const CString& folder)
{
    return QDir(Q(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes an empty file, or empties an existing one. That is enough where the tree goes by file
// names; tests that read a table back use barList.
bool touch(const CString& path)
{
    QFile f(Q(path));
    return f.open(QIODevice::WriteOnly);
}

// Drives the tree model with its window-side hooks replaced: answers stands in for the input
// dialog, openDocs for the open documents and clock for the time. Commands act on the current
// node, so the usual order is makeProject, rebuild, setCurrentNode, queue the answers, then the
// command.
struct ProjectTree : ::testing::Test
{
    CWinApp app{"柯沃算料表"};
    CString root;     // the temporary folder
    CString registry; // where the registry files live
    std::unique_ptr<CVEXAProjectTree> tree;
    std::deque<std::pair<bool, CString>> answers; // input dialog: OK and text
    int checkAnswer = 1;
    CString lastCheckText;
    std::vector<CString> openDocs;
    // The fixed time shows up in three forms: 2026_03_05_08_07_ before a pasted file,
    // 20260305_0807_ before a pasted folder, and 2026年03月05日08时07分 in a summary's name. The 30
    // seconds appear in none of them.
    QDateTime clock{QDate(2026, 3, 5), QTime(8, 7, 30)};

    void SetUp() override
    {
        app.SetRegistryKey("柯沃算料");
        QFile::remove(app.ProfilePath());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fromQ(korvo_test::freshDir((std::string("proj_") + info->name()).c_str()));
        registry = root + "/reg";
        QDir().mkpath(Q(registry));
        makeTree();
    }

    // Replaces the model by a new one on the same registry folder, which drops its nodes and any
    // hook a test has set. Followed by rebuild it works like a program restart: what is found then
    // must have been written to disk.
    void makeTree()
    {
        tree = std::make_unique<CVEXAProjectTree>(registry);
        tree->hooks().now = [this] { return clock; };
        // Plays the input dialog with the next queued answer. An empty queue counts as Cancel, and
        // text and check are changed only on OK, so a test that forgets to queue an answer sees a
        // command that does nothing.
        tree->hooks().input = [this](const CString&, CString& text, const CString& checkText, int& check) {
            lastCheckText = checkText;
            if (answers.empty())
                return false;
            auto a = answers.front();
            answers.pop_front();
            if (a.first) {
                text = a.second;
                check = checkAnswer;
            }
            return a.first;
        };
        tree->hooks().openDocuments = [this] { return openDocs; };
    }

    // A project "P" under root with parts 第1层 (梁, 柱) and 第2层 (梁), registered.
    CString makeProject(const char* name = "P", const char* preparer = "张三")
    {
        CVor_NewProject p;
        p.name = name;
        p.folder = root + "/" + name;
        p.preparer = preparer;
        p.checker = "李四";
        CVor_FloorRow r1;
        r1.name = "第1层";
        r1.ticks[0] = r1.ticks[2] = true; // 柱, 梁
        CVor_FloorRow r2;
        r2.name = "第2层";
        r2.ticks[2] = true;
        p.rows = {r1, r2};
        // This writes the folders and the registry but not the tree; the project appears there
        // after rebuild(). EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(Vor_CreateProject(p, registry), "");
        return p.folder;
    }

    void rebuild()
    {
        tree->rebuildTree();
    }

    // Walks down from a root by node texts, for example {"项目", "P", "第1层"}, and returns null at
    // the first text not found. The pointer holds until the next rebuild, so tests look nodes up
    // again instead of keeping them.
    CVor_ProjectNode* node(std::initializer_list<const char*> texts)
    {
        const CVor_ProjectNode* n = nullptr;
        for (const char* t : texts) {
            const CVor_ProjectNode* next = nullptr;
            if (!n) {
                for (const auto& r : tree->roots())
                    if (r->text == t)
                        next = r.get();
            } else {
                next = n->childByText(t);
            }
            if (!next)
                return nullptr;
            n = next;
        }
        // The walk uses const nodes, but the model's commands take a node they may change.
        return const_cast<CVor_ProjectNode*>(n);
    }

    static QStringList texts(const CVor_ProjectNode* n)
    {
        QStringList out;
        for (const auto& c : n->children)
            out << Vor_ToQString(c->text);
        return out;
    }

    // Writes a real bar list to disk with a given part text; the tree does not know it until a
    // rebuild or refresh. A failed ASSERT leaves just this helper, and the test goes on.
    void barList(const CString& path, const char* part = "x")
    {
        CVor_NewDocument d;
        d.path = path;
        d.header[1] = part;
        d.set[1] = true;
        ASSERT_TRUE(Vor_MakeTableDocument(d));
    }
};

// ---- floors, default folder, recent projects --------------------------------------------------------

TEST_F(ProjectTree, FloorRowsFollowTheCountsAndTheFoundationBox)
{
    struct Case
    {
        int below, above;
        bool foundation;
        QStringList names;
    };
    // Floors below ground run from the deepest up, so 2 below gives -2, then -1. A negative count
    // means no floors: -1 below, 0 above with the foundation leaves one row, and -3 and -2 without
    // it leave none.
    const Case cases[] = {
        {2, 3, true, {QStringLiteral("基础层"), QStringLiteral("第-2层"), QStringLiteral("第-1层"), QStringLiteral("第1层"),
                      QStringLiteral("第2层"), QStringLiteral("第3层")}},
        {0, 1, false, {QStringLiteral("第1层")}},
        {-1, 0, true, {QStringLiteral("基础层")}},
        {-3, -2, false, {}},
    };
    for (const Case& c : cases) {
        const std::vector<CVor_FloorRow> rows = Vor_FloorRows(c.below, c.above, c.foundation);
        QStringList names;
        for (const CVor_FloorRow& r : rows) {
            names << Q(r.name);
            const bool foundationRow = r.name == "基础层";
            // Of the six ticks, the foundation row has only index 5 set, and every other row has
            // indexes 0 to 4.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(r.ticks[i], foundationRow ? i == 5 : i < 5) << Q(r.name).toStdString() << " column " << i;
        }
        EXPECT_EQ(names, c.names) << c.below << " " << c.above;
    }
}

TEST_F(ProjectTree, DefaultProjectFolderEndsInASlash)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // SetUp removed the profile, so this first call finds no stored folder and falls back to the
    // one under the user's documents.
    EXPECT_EQ(Q(Vor_DefaultProjectFolder()), docs + QStringLiteral("/我的柯沃算料工程/"));
    Vor_SetDefaultProjectFolder(root + "/工程");
    EXPECT_EQ(Vor_DefaultProjectFolder(), root + "/工程/");
    // Setting the folder with or without the final slash gives the same result, so callers can
    // append a project name directly and get no double slash.
    Vor_SetDefaultProjectFolder(root + "/工程/");
    EXPECT_EQ(Vor_DefaultProjectFolder(), root + "/工程/");
}

TEST_F(ProjectTree, RemovingARecentProjectRemovesExactlyThatEntry)
{
    CRecentFileList list(0, "Recent Project List", "Project%d", 10, 30);
    for (const char* p : {"/w/c", "/w/b", "/w/a", "/w/ab"})
        list.Add(p); // most recent first: /w/ab /w/a /w/b /w/c
    // Vor_RemoveRecentProject works on the stored list, so the entries must be written first, and
    // the result is read back through a second list object.
    list.WriteList();
    Vor_RemoveRecentProject("/w/a");
    CRecentFileList again(0, "Recent Project List", "Project%d", 10, 30);
    again.ReadList();
    QStringList left;
    for (int i = 0; i < again.GetSize(); ++i)
        if (!again[i].IsEmpty())
            left << Q(again[i]);
    // "/w/ab" begins with "/w/a" and must stay: the match is on the whole path. The others keep
    // their order.
    EXPECT_EQ(left, (QStringList{QStringLiteral("/w/ab"), QStringLiteral("/w/b"), QStringLiteral("/w/c")}));
}

// ---- new projects and the registry ------------------------------------------------------------------

TEST_F(ProjectTree, NewProjectMakesFoldersBuildingFileAndRegistryEntry)
{
    const CString folder = makeProject();
    EXPECT_EQ(listing(folder), (QStringList{QStringLiteral("buildinginfo.xml"), QStringLiteral("第1层"), QStringLiteral("第2层")}));
    EXPECT_EQ(listing(folder + "/第1层"), (QStringList{QStringLiteral("柱"), QStringLiteral("梁")}));
    rebuild();
    ASSERT_NE(node({"项目", "P", "第1层", "梁"}), nullptr);
    EXPECT_EQ(texts(node({"项目", "P", "第1层"})), (QStringList{QStringLiteral("柱"), QStringLiteral("梁")}));
    // The information is kept per project, yet it can be asked for from a node deep inside it.
    EXPECT_EQ(tree->getBuildingInfo(node({"项目", "P", "第2层", "梁"}))->m_preparer, "张三");
}

TEST_F(ProjectTree, ProjectIsRegisteredOnlyWhenItsFolderExists)
{
    PromptRecorder rec;
    touch(root + "/blocker"); // a file where a folder should be made
    CVor_NewProject p;
    p.name = "Q";
    // The parent of this folder is a plain file, so the folder cannot be made. The missing
    // projectinfo.xml then shows that a failed creation leaves no registry entry.
    p.folder = root + "/blocker/Q";
    EXPECT_NE(Vor_CreateProject(p, registry), "");
    EXPECT_FALSE(QFileInfo::exists(Q(registry + "/projectinfo.xml")));
    // Names that lead out of the folder are refused before anything is made.
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "tab\there", ""}) {
        p.name = bad;
        // The folder is usable in itself, so the refusal must come from the name. Separators,
        // "..", a control character and the empty name are all covered.
        p.folder = root + "/ok";
        EXPECT_NE(Vor_CreateProject(p, registry), "") << bad;
    }
    EXPECT_FALSE(QFileInfo::exists(Q(root + "/ok")));
}

TEST_F(ProjectTree, UnreadableRegistryIsReportedAndNeverReplaced)
{
    makeProject();
    rebuild();
    const CString file = registry + "/projectinfo.xml";
    {
        // The inner block closes the file, and so writes it out, before it is read back below. The
        // text ends inside a tag and is not valid XML.
        QFile f(Q(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ProjectInfo version=\"1\"><Building name=\"P\" path="); // cut short
    }
    QFile f(Q(file));
    f.open(QIODevice::ReadOnly);
    const QByteArray damaged = f.readAll();
    f.close();
    PromptRecorder rec;
    rebuild();
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_GE(rec.prompts()[0].text.Find("projectinfo.xml"), 0);
    // The root node is still there but empty, although the project folder exists on disk: projects
    // come from the registry, not from a search for folders.
    EXPECT_TRUE(node({"项目"})->children.empty());
    // Commands that would write the registry are refused; the file keeps its bytes.
    tree->setCurrentNode(node({"项目"}));
    CVor_NewProject p;
    p.name = "R";
    p.folder = root + "/R";
    EXPECT_NE(Vor_CreateProject(p, registry), "");
    QFile g(Q(file));
    g.open(QIODevice::ReadOnly);
    // Creating a project normally rewrites this file. With content that cannot be read, a rewrite
    // would lose the entries still in it, so the bytes must be exactly as before.
    EXPECT_EQ(g.readAll(), damaged);
}

// ---- the nodes ---------------------------------------------------------------------------------------

TEST_F(ProjectTree, FileGroupsFollowTheFolderContent)
{
    const CString folder = makeProject();
    touch(folder + "/第1层/a.pld$$$");
    touch(folder + "/第2层/b.ylb");
    touch(folder + "/第2层/a.jgd");
    touch(folder + "/第2层/梁/c.pldx");
    rebuild();
    const CVor_ProjectNode* part1 = node({"项目", "P", "第1层"});
    // The name "a.pld$$$" is enough to make the group appear, but the file gets no node, so the
    // group stays empty. File groups stand before the element types.
    EXPECT_EQ(texts(part1), (QStringList{QStringLiteral("钢筋下料表单"), QStringLiteral("柱"), QStringLiteral("梁")}));
    EXPECT_TRUE(part1->children[0]->children.empty());
    // The extension picks the group: .jgd gives "钢筋加工表单" and .ylb "钢筋算量表单". The .pldx file one
    // level down gives "钢筋下料表单", like .pld.
    EXPECT_EQ(texts(node({"项目", "P", "第2层"})),
              (QStringList{QStringLiteral("钢筋加工表单"), QStringLiteral("钢筋算量表单"), QStringLiteral("梁")}));
    EXPECT_EQ(texts(node({"项目", "P", "第2层", "梁"})), QStringList{QStringLiteral("钢筋下料表单")});

    // An upper-case bar list below an element type without a group: the group comes first.
    CVor_ProjectNode* beam = node({"项目", "P", "第1层", "梁"});
    // insertFileNode changes only the tree; no X.PLD exists on disk. It makes the missing group,
    // selects the new node, ignores the case of the extension and returns null for an extension it
    // does not know.
    CVor_ProjectNode* file = tree->insertFileNode("X.PLD", beam);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(texts(beam), QStringList{QStringLiteral("钢筋下料表单")});
    EXPECT_EQ(file->parent, beam->children[0].get());
    EXPECT_EQ(file->kind, VOR_NODE_FILE_PLD);
    EXPECT_EQ(tree->selectedNode(), file);
    EXPECT_EQ(tree->insertFileNode("notes.txt", beam), nullptr);
    // Node rules.
    EXPECT_EQ(tree->getItemPath(file), folder + "/第1层/梁");
    EXPECT_EQ(tree->getPartText(file), "第1层_梁");
    EXPECT_EQ(tree->getItemPath(node({"项目"})), "");
}

TEST_F(ProjectTree, TickingAndClearingSpreadThroughTheTree)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b1.pld");
    barList(folder + "/第1层/梁/b2.pld");
    barList(folder + "/p0.pld");
    rebuild();
    CVor_ProjectNode* project = node({"项目", "P"});
    // Ticking spreads downwards only: everything below the project is ticked, while the root above
    // stays clear although its single project is fully ticked.
    tree->toggleCheck(project);
    std::function<void(const CVor_ProjectNode*)> allTicked = [&](const CVor_ProjectNode* n) {
        EXPECT_TRUE(n->checked) << Q(n->text).toStdString();
        for (const auto& c : n->children)
            allTicked(c.get());
    };
    allTicked(project);
    EXPECT_FALSE(node({"项目"})->checked);

    CVor_ProjectNode* b1 = node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b1.pld"});
    // Clearing spreads upwards: b1 and its ancestors lose the tick, since they are no longer
    // complete, while siblings such as b2 and "第2层" keep theirs.
    tree->toggleCheck(b1);
    for (const CVor_ProjectNode* n : {b1, b1->parent, b1->parent->parent, b1->parent->parent->parent, project, node({"项目"})})
        EXPECT_FALSE(n->checked) << Q(n->text).toStdString();
    EXPECT_TRUE(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b2.pld"})->checked);
    EXPECT_TRUE(node({"项目", "P", "第2层"})->checked);
    CStringArray paths;
    // The search starts at an unticked root and passes through unticked folders, so a ticked file
    // is found whatever its ancestors show. The project's own file comes before those of its
    // floors.
    tree->collectChecked(node({"项目"}), paths);
    ASSERT_EQ(paths.GetSize(), 2);
    EXPECT_EQ(paths[0], folder + "/p0.pld");
    EXPECT_EQ(paths[1], folder + "/第1层/梁/b2.pld");
}

// ---- creation, archive, restore -----------------------------------------------------------------------

TEST_F(ProjectTree, NewBarListWritesThePartTextIntoTheHeader)
{
    const CString folder = makeProject();
    rebuild();
    struct Case
    {
        std::initializer_list<const char*> at;
        const char* typed;
        int check;
        const char* file;
        const char* part;
    };
    // The part text joins the levels below the project with "_", and the ticked box appends the
    // typed name: 第1层_梁 and 梁1 give 第1层_梁_梁1. On the project itself there are no levels, which
    // leaves "_梁1". The extension is added even when it was typed, so "a.pld" becomes a.pld.pld.
    const Case cases[] = {
        {{"项目", "P", "第1层", "梁"}, "梁1", 1, "/第1层/梁/梁1.pld", "第1层_梁_梁1"},
        {{"项目", "P", "第1层", "梁"}, "梁2", 0, "/第1层/梁/梁2.pld", "第1层_梁"},
        {{"项目", "P"}, "梁1", 1, "/梁1.pld", "_梁1"},
        {{"项目", "P"}, "a.pld", 0, "/a.pld.pld", ""},
    };
    for (const Case& c : cases) {
        // The node is looked up for each case because creating a file selects the new node, and
        // the next command has to start from the intended folder.
        tree->setCurrentNode(node(c.at));
        answers.push_back({true, c.typed});
        checkAnswer = c.check;
        tree->OnNewFile(VOR_DOC_BARLIST);
        EXPECT_EQ(lastCheckText, "同时在施工部位处自动填写");
        // The table is opened from disk, so the header and footer texts are checked as saved and
        // not as held in memory.
        CVor_SetupTable t;
        ASSERT_TRUE(t.OpenFile(folder + c.file)) << c.file;
        EXPECT_EQ(t.m_varHead2.m_formula, c.part) << c.file;
        EXPECT_EQ(t.m_varHead1.m_formula, "P");
        EXPECT_EQ(t.m_varFootLeft.m_formula, "张三");
        EXPECT_EQ(t.m_varFootMid.m_formula, "李四");
        ASSERT_NE(tree->selectedNode(), nullptr);
        EXPECT_EQ(tree->getItemPath(tree->selectedNode()) + "/" + tree->selectedNode()->text, folder + c.file);
    }
    // The same name again: refused, nothing new.
    PromptRecorder rec;
    tree->setCurrentNode(node({"项目", "P"}));
    answers.push_back({true, "梁1"});
    tree->OnNewFile(VOR_DOC_BARLIST);
    ASSERT_EQ(rec.prompts().size(), 1u);
    // "梁1.pld" was made in the project folder by the third case above.
    EXPECT_EQ(rec.prompts()[0].text, "此目录下文件已经存在");
}

TEST_F(ProjectTree, FailedSaveAddsNoNodeAndRefusedNamesMakeNothing)
{
    const CString folder = makeProject();
    rebuild();
    PromptRecorder rec;
    // The hook reports a failed save. The node may be added only after a successful one, so the
    // part keeps its single child and does not even gain a file group.
    tree->hooks().makeDocument = [](const CVor_NewDocument&) { return false; };
    CVor_ProjectNode* part = node({"项目", "P", "第2层"});
    tree->setCurrentNode(part);
    answers.push_back({true, "x"});
    tree->OnNewFile(VOR_DOC_QUANTITY);
    EXPECT_EQ(texts(part), QStringList{QStringLiteral("梁")});

    const QStringList before = listing(folder);
    const QStringList partBefore = listing(folder + "/第2层");
    // Each name could lead out of the folder or contains a control character. All three commands
    // that ask for a name are tried with it, at the level where each applies.
    for (const char* bad : {"../evil", "a/b", "a\\b", "..", "bell\a"}) {
        tree->setCurrentNode(node({"项目", "P"}));
        answers.push_back({true, bad});
        tree->OnNewPart();
        tree->setCurrentNode(node({"项目", "P", "第2层"}));
        answers.push_back({true, bad});
        tree->OnNewElementType();
        answers.push_back({true, bad});
        tree->OnNewFile(VOR_DOC_BARLIST);
    }
    EXPECT_EQ(listing(folder), before);
    EXPECT_EQ(listing(folder + "/第2层"), partBefore);
    // "../evil" typed on the project would land beside it in root, which the listing of the
    // project folder alone would not show.
    EXPECT_EQ(listing(root), (QStringList{QStringLiteral("P"), QStringLiteral("reg")}));
    // Five names times three commands: each refusal is reported once.
    EXPECT_EQ(rec.prompts().size(), 15u);
}

TEST_F(ProjectTree, NewPartAndElementTypeAreRecordedAndShown)
{
    const CString folder = makeProject();
    rebuild();
    tree->setCurrentNode(node({"项目", "P"}));
    answers.push_back({true, "第3层"});
    tree->OnNewPart();
    ASSERT_NE(node({"项目", "P", "第3层"}), nullptr);
    tree->setCurrentNode(node({"项目", "P", "第3层"}));
    answers.push_back({true, "板"});
    tree->OnNewElementType();
    EXPECT_TRUE(QFileInfo(Q(folder + "/第3层/板")).isDir());
    // A new model has to find the part and the element type by itself, which shows that they were
    // recorded and not just added to the tree.
    makeTree();
    rebuild();
    EXPECT_NE(node({"项目", "P", "第3层", "板"}), nullptr);
}

TEST_F(ProjectTree, ArchiveAppendsAtTheEndAndRestoreAtTheEndOfProjects)
{
    makeProject("A");
    makeProject("B");
    makeProject("C");
    rebuild();
    PromptRecorder rec;
    for (const char* name : {"B", "A"}) {
        tree->setCurrentNode(node({"项目", name}));
        rec.answerMessage(IDOK);
        // The same command depends on the node: on a project it archives, on an archived project
        // it restores, and elsewhere it makes an element type. The first two ask for confirmation,
        // so IDOK is queued beforehand.
        tree->OnNewElementType();
    }
    EXPECT_EQ(texts(node({"项目"})), QStringList{QStringLiteral("C")});
    // B was archived first and stays first, so the archive keeps the order of archiving and not
    // that of creation. In the same way the restored B below comes after C, not back in front of
    // it.
    EXPECT_EQ(texts(node({"归档"})), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    tree->setCurrentNode(node({"归档", "B"}));
    rec.answerMessage(IDOK);
    tree->OnNewElementType();
    EXPECT_EQ(texts(node({"项目"})), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(texts(node({"归档"})), QStringList{QStringLiteral("A")});
    EXPECT_NE(node({"项目", "B", "第1层", "梁"}), nullptr);
    EXPECT_EQ(node({"归档", "A", "第1层"})->image, 4);
    // The files say the same after a fresh read.
    makeTree();
    rebuild();
    EXPECT_EQ(texts(node({"项目"})), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(texts(node({"归档"})), QStringList{QStringLiteral("A")});
    // Archived nodes take no paste or delete.
    tree->setCurrentNode(node({"归档", "A", "第1层"}));
    rec.clear();
    // The current node is a part inside the archived project, so the refusal covers what lies
    // below the project too.
    tree->OnDelete();
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, "归档项目，不能进行删除操作！");
}

// ---- copy, cut, paste, delete, rename ------------------------------------------------------------------

TEST_F(ProjectTree, PasteStampsNamesWithTheClock)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    rebuild();
    tree->setCurrentNode(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}));
    tree->OnCopy();
    for (int i = 0; i < 2; ++i) {
        // Each paste makes the new file current, so the target folder is set again before the
        // second round.
        tree->setCurrentNode(node({"项目", "P", "第1层", "梁"}));
        tree->OnPaste();
    }
    // The stamp is put in front while the name is taken. The first paste finds b.pld and adds one
    // stamp; the second, in the same minute, finds that name taken as well and adds another.
    EXPECT_EQ(listing(folder + "/第1层/梁"),
              (QStringList{QStringLiteral("2026_03_05_08_07_2026_03_05_08_07_b.pld"), QStringLiteral("2026_03_05_08_07_b.pld"),
                           QStringLiteral("b.pld")}));
    EXPECT_EQ(tree->currentNode()->text, "2026_03_05_08_07_2026_03_05_08_07_b.pld");
    // Into another folder: the name stays.
    tree->setCurrentNode(node({"项目", "P", "第2层"}));
    tree->OnPaste();
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/第2层/b.pld")));

    // A part into its own project.
    tree->setCurrentNode(node({"项目", "P", "第1层"}));
    tree->OnCopy();
    // The current node is still the copied part itself; pasting there puts the copy beside it in
    // the same project. Folders get the shorter stamp form.
    tree->OnPaste();
    ASSERT_NE(node({"项目", "P", "20260305_0807_第1层"}), nullptr);
    EXPECT_EQ(texts(node({"项目", "P", "20260305_0807_第1层"})), (QStringList{QStringLiteral("柱"), QStringLiteral("梁")}));
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/20260305_0807_第1层/梁/b.pld")));
    makeTree();
    rebuild();
    EXPECT_NE(node({"项目", "P", "20260305_0807_第1层", "梁", "钢筋下料表单", "b.pld"}), nullptr);

    // A project onto "项目": a stamped copy beside it that stays its own after a fresh read.
    tree->setCurrentNode(node({"项目", "P"}));
    tree->OnCopy();
    tree->setCurrentNode(node({"项目"}));
    tree->OnPaste();
    const CString copy = root + "/20260305_0807_P";
    EXPECT_TRUE(QFileInfo::exists(Q(copy + "/第1层/梁/b.pld")));
    makeTree();
    rebuild();
    CVor_ProjectNode* pasted = node({"项目", "20260305_0807_P"});
    ASSERT_NE(pasted, nullptr);
    // The copy must be registered with its own folder. If it kept the path of its source, both
    // entries would lead to the same files after a restart.
    EXPECT_EQ(tree->getItemPath(pasted), copy);
    EXPECT_EQ(tree->getItemPath(node({"项目", "P"})), folder);
}

TEST_F(ProjectTree, CutMovesAndDeleteRenamesWithoutReplacing)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    rebuild();
    tree->setCurrentNode(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}));
    tree->OnCut();
    tree->setCurrentNode(node({"项目", "P", "第2层", "梁"}));
    tree->OnPaste();
    // A cut does not erase the source: after the paste the old file stays behind under the name
    // b.plddel.
    EXPECT_EQ(listing(folder + "/第1层/梁"), QStringList{QStringLiteral("b.plddel")});
    EXPECT_EQ(listing(folder + "/第2层/梁"), QStringList{QStringLiteral("b.pld")});
    EXPECT_EQ(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}), nullptr);
    // Unlike a copy, a cut is finished after one paste, and nothing remains pending.
    EXPECT_EQ(tree->pendingMode(), 0);

    // Two parts of one name: the second delete fails and leaves both folders.
    PromptRecorder rec;
    tree->setCurrentNode(node({"项目", "P", "第2层"}));
    rec.answerMessage(IDYES);
    tree->OnDelete();
    // Deleting a folder only renames it with "_删除" at the end, which frees the old name for the
    // new part made next.
    EXPECT_TRUE(QFileInfo(Q(folder + "/第2层_删除")).isDir());
    tree->setCurrentNode(node({"项目", "P"}));
    answers.push_back({true, "第2层"});
    tree->OnNewPart();
    barList(folder + "/第2层/new.pld");
    tree->setCurrentNode(node({"项目", "P", "第2层"}));
    rec.answerMessage(IDYES);
    tree->OnDelete();
    // The target "第2层_删除" is already taken by the first delete. The rename must fail then, because
    // replacing that folder would lose b.pld; the node stays since its folder is still there.
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/第2层/new.pld")));
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/第2层_删除/梁/b.pld")));
    EXPECT_NE(node({"项目", "P", "第2层"}), nullptr);
}

TEST_F(ProjectTree, RootOperationsAndOpenDocumentsLeaveTheFoldersAlone)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    rebuild();
    const QStringList before = listing(folder), rootBefore = listing(root);
    PromptRecorder rec;
    tree->setCurrentNode(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}));
    tree->OnCopy();
    // The two roots have an empty path, so a command that joined "/" and a name to it would work
    // in the root of the file system. The listing of that directory below checks for this.
    for (const char* r : {"项目", "归档"}) {
        tree->setCurrentNode(node({r}));
        tree->OnPaste();
        answers.push_back({true, "x"});
        tree->OnRename();
        tree->OnSummaryDirectory();
        answers.push_back({true, "x"});
        tree->OnNewFile(VOR_DOC_QUANTITY);
    }
    EXPECT_EQ(listing(folder), before);
    EXPECT_EQ(listing(root), rootBefore);
    EXPECT_EQ(listing(QDir::rootPath().toUtf8().constData()).contains(QStringLiteral("b.pld")), false);

    // An open document under "第1层" blocks the cut of the part, not of the part "第1层x".
    openDocs = {folder + "/第1层/梁/b.pld"};
    tree->setCurrentNode(node({"项目", "P", "第1层"}));
    rec.clear();
    tree->OnCut();
    // A refused cut must leave nothing pending, or a later paste would still move the folder.
    EXPECT_EQ(tree->pendingMode(), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    // Paths are compared by whole components after "." and ".." are resolved. "第1" is a prefix of
    // "第1层" as text but not as a folder, and an empty path matches nothing.
    EXPECT_TRUE(Vor_PathInUse(folder + "/第1层", openDocs));
    EXPECT_FALSE(Vor_PathInUse(folder + "/第1", openDocs));
    EXPECT_TRUE(Vor_PathInUse(folder + "/./第1层/../第1层/梁/", openDocs));
    EXPECT_FALSE(Vor_PathInUse("", openDocs));
}

TEST_F(ProjectTree, RenameChangesOnlyTheLastPartAndLowerCasesIt)
{
    // A project folder with upper-case letters above it.
    root += "/Upper";
    QDir().mkpath(Q(root));
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    rebuild();
    PromptRecorder rec;
    tree->setCurrentNode(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}));
    // Renaming asks twice, so both a confirmation and an input answer are queued.
    rec.answerMessage(IDYES);
    answers.push_back({true, "Beam-A"});
    checkAnswer = 1;
    tree->OnRename();
    EXPECT_EQ(listing(folder + "/第1层/梁"), QStringList{QStringLiteral("beam-a.pld")});
    CVor_SetupTable t;
    ASSERT_TRUE(t.OpenFile(folder + "/第1层/梁/beam-a.pld"));
    // The file name is put in lower case, but the part text written into the header keeps the
    // letters as typed.
    EXPECT_EQ(t.m_varHead2.m_formula, "Beam-A");

    tree->setCurrentNode(node({"项目", "P", "第2层"}));
    rec.answerMessage(IDYES);
    answers.push_back({true, "L2B"});
    tree->OnRename();
    EXPECT_TRUE(QFileInfo(Q(folder + "/l2b")).isDir());
    makeTree();
    rebuild();
    // A part is shown under its folder name, so after a fresh read it appears as "l2b".
    EXPECT_NE(node({"项目", "P", "l2b", "梁"}), nullptr);

    tree->setCurrentNode(node({"项目", "P"}));
    rec.answerMessage(IDYES);
    answers.push_back({true, "NewP"});
    tree->OnRename();
    EXPECT_TRUE(QFileInfo(Q(root + "/newp")).isDir());
    makeTree();
    rebuild();
    // A project keeps the typed name "NewP" in the registry while its folder is newp, so its node
    // and folder can differ in case.
    ASSERT_NE(node({"项目", "NewP"}), nullptr);
    EXPECT_EQ(tree->getItemPath(node({"项目", "NewP"})), root + "/newp");
    EXPECT_NE(node({"项目", "NewP", "第1层", "梁", "钢筋下料表单", "beam-a.pld"}), nullptr);
}

// ---- summaries ----------------------------------------------------------------------------------------------

TEST_F(ProjectTree, FolderSummaryNamesHeadersAndOrder)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    barList(folder + "/第1层/a.pld");
    barList(folder + "/p.pld");
    barList(folder + "/第2层/梁/c.pld");
    rebuild();
    CStringArray paths;
    tree->collectBarLists(node({"项目", "P"}), paths);
    QStringList order;
    for (int i = 0; i < paths.GetSize(); ++i)
        order << Q(paths[i]).mid(Q(folder).size());
    // Files of a folder come before those of its subfolders, and floors follow the tree order. The
    // files were created in a different order, so this does not come from creation time.
    EXPECT_EQ(order, (QStringList{QStringLiteral("/p.pld"), QStringLiteral("/第1层/a.pld"), QStringLiteral("/第1层/梁/b.pld"),
                                  QStringLiteral("/第2层/梁/c.pld")}));

    struct Case
    {
        std::initializer_list<const char*> at;
        const char* file;
        const char* scope;
    };
    // The second case repeats the first within the same minute: the name is taken and "_2" is
    // added instead of overwriting. For the whole project the file name starts with the project's
    // name, while the scope in the header stays empty.
    const Case cases[] = {
        {{"项目", "P", "第1层"}, "/第1层/第1层_钢筋用量汇总_2026年03月05日08时07分.ylb", "第1层"},
        {{"项目", "P", "第1层"}, "/第1层/第1层_钢筋用量汇总_2026年03月05日08时07分_2.ylb", "第1层"},
        {{"项目", "P"}, "/P_钢筋用量汇总_2026年03月05日08时07分.ylb", ""},
    };
    for (const Case& c : cases) {
        // The summary just made is the selected node after each round, so the folder has to be
        // chosen again.
        tree->setCurrentNode(node(c.at));
        tree->OnSummaryDirectory();
        CVor_SLTable t;
        ASSERT_TRUE(t.OpenFile(folder + c.file)) << c.file;
        EXPECT_EQ(t.m_varHead1.m_formula, "P");
        EXPECT_EQ(t.m_varFootLeft.m_formula, "张三");
        EXPECT_EQ(t.m_varHead2.m_formula, c.scope) << c.file;
        EXPECT_EQ(tree->selectedNode()->text, fromQ(QFileInfo(Q(folder + c.file)).fileName()));
    }
}

TEST_F(ProjectTree, ChosenFileSummaryGoesToTheFirstProjectWithItsHeader)
{
    const CString first = makeProject("First", "甲");
    const CString second = makeProject("Second", "乙");
    barList(second + "/第1层/s.pld");
    rebuild();
    // The current node and the chosen file both belong to "Second", yet the summary goes to
    // "First": neither decides the target, only the order of the projects. Name and preparer in
    // the table come from "First" as well.
    tree->setCurrentNode(node({"项目", "Second", "第1层"}));
    CStringArray paths;
    paths.Add(second + "/第1层/s.pld");
    tree->summarizeFiles(paths);
    const CString made = first + "/选择汇总_钢筋用量汇总_2026年03月05日08时07分.ylb";
    CVor_SLTable t;
    ASSERT_TRUE(t.OpenFile(made));
    EXPECT_EQ(t.m_varHead1.m_formula, "First");
    EXPECT_EQ(t.m_varFootLeft.m_formula, "甲");
    EXPECT_NE(node({"项目", "First", "钢筋算量表单", "选择汇总_钢筋用量汇总_2026年03月05日08时07分.ylb"}), nullptr);
    // Nothing chosen: nothing made.
    tree->summarizeFiles(CStringArray());
    // The count is still the one from the first call, so an empty selection returns without
    // creating a file.
    EXPECT_EQ(listing(first).filter(QStringLiteral(".ylb")).size(), 1);
}
}

namespace {
TEST_F(ProjectTree, OpenProjectChecksTheFolderAndTheRegistry)
{
    const CString known = makeProject("Known");
    const CString loose = root + "/Loose";
    // This folder is made by hand and not by Vor_CreateProject, so the registry does not know it.
    QDir().mkpath(Q(loose + "/第1层"));
    barList(loose + "/l.pld");
    rebuild();
    CString chosen;
    std::vector<CString> opened;
    tree->hooks().chooseProject = [&chosen](CString& path) {
        path = chosen;
        return true;
    };
    tree->hooks().projectOpened = [&opened](const CString& f) { opened.push_back(f); };
    struct Case
    {
        CString path;
        const char* message; // empty: opened
    };
    // The known project is given with a final slash and must still be recognised; compared as
    // plain text it would be registered twice.
    const Case cases[] = {
        {root + "/Missing", "不存在"},
        {known + "/", "已在工程管理面板中"},
        {loose, ""},
    };
    for (const Case& c : cases) {
        // A new recorder per case starts the prompts from zero, so each count belongs to that case
        // alone.
        PromptRecorder rec;
        chosen = c.path;
        tree->OnOpenProject();
        if (*c.message) {
            ASSERT_EQ(rec.prompts().size(), 1u);
            EXPECT_GE(rec.prompts()[0].text.Find(c.message), 0);
        } else {
            EXPECT_TRUE(rec.prompts().empty());
        }
    }
    EXPECT_EQ(tree->selectedNode(), nullptr); // the rebuild of the last case
    // An opened project goes to the front of the list, ahead of "Known", which was registered
    // earlier.
    EXPECT_EQ(texts(node({"项目"})), (QStringList{QStringLiteral("Loose"), QStringLiteral("Known")}));
    EXPECT_NE(node({"项目", "Loose", "钢筋下料表单", "l.pld"}), nullptr);
    // The hook ran once for three attempts, so the two refused folders were not reported as
    // opened.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], loose);
}

TEST_F(ProjectTree, SavedFilesJoinTheirFoldersOnce)
{
    const CString folder = makeProject();
    rebuild();
    barList(folder + "/第1层/梁/new.pld");
    touch(folder + "/第1层/梁/new.pld$$$");
    touch(folder + "/q.ylb");
    for (int i = 0; i < 2; ++i)
        tree->refreshSavedFiles();
    // The files were written behind the tree's back, and the refresh adds them without a rebuild.
    // The second pass must not add them again, and the "$$$" file gets no node.
    EXPECT_EQ(texts(node({"项目", "P", "第1层", "梁", "钢筋下料表单"})), QStringList{QStringLiteral("new.pld")});
    EXPECT_EQ(texts(node({"项目", "P", "钢筋算量表单"})), QStringList{QStringLiteral("q.ylb")});
}
}

namespace {
TEST_F(ProjectTree, PendingItemOutlivesRebuildsByItsPath)
{
    const CString folder = makeProject();
    barList(folder + "/第1层/梁/b.pld");
    rebuild();
    tree->setCurrentNode(node({"项目", "P", "第1层", "梁", "钢筋下料表单", "b.pld"}));
    tree->OnCopy();
    // The pending item is kept by its path. A kept node pointer would be left dangling by this
    // rebuild, before the paste uses it.
    rebuild(); // every node is new
    tree->setCurrentNode(node({"项目", "P", "第2层"}));
    tree->setSelectedNode(node({"项目", "P", "第2层"}));
    EXPECT_TRUE(tree->canPaste());
    tree->OnPaste();
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/第2层/b.pld")));
    // Once the file is gone, nothing is pasted.
    QFile::remove(Q(folder + "/第1层/梁/b.pld"));
    rebuild();
    tree->setCurrentNode(node({"项目", "P", "第2层", "梁"}));
    tree->setSelectedNode(node({"项目", "P", "第2层", "梁"}));
    // The copy is still pending after the paste above, but its source no longer exists on disk, so
    // paste is neither offered nor carried out.
    EXPECT_FALSE(tree->canPaste());
    tree->OnPaste();
    EXPECT_TRUE(listing(folder + "/第2层/梁").isEmpty());
    // A folder is never copied into itself.
    EXPECT_FALSE(Vor_CopyNoReplace(folder + "/第1层", folder + "/第1层/梁/x"));
    EXPECT_FALSE(QFileInfo::exists(Q(folder + "/第1层/梁/x")));
    // Once ".." is resolved, this target is the source file itself, although the two texts differ.
    EXPECT_FALSE(Vor_CopyNoReplace(folder + "/第2层/b.pld", folder + "/第1层/梁/../../第2层/b.pld"));
}
}
