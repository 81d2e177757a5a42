// The project windows driven as a user would: the pane with its toolbar and tree, the "最近工程"
// menu, the new-project dialog with its floors grid, the open-project dialog and the selection
// dialog of the chosen-files summary.
#include "projects/projectpane.h"

#include "codec.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
QString Q(const CString& s)
{
    return Vor_ToQString(s);
}

// Closes the next modal dialog: with `run` first, then rejected (or accepted).
void onNextDialog(std::function<void(QDialog*)> run, bool accept = false)
{
    // The zero timer fires once control reaches an event loop, which here is the one the modal
    // dialog runs while its caller waits. onNextDialog therefore has to be called before the
    // command that opens the dialog, because that command does not return until the dialog closes.
    // The lambda copies run and accept since the function has returned by the time it fires.
    QTimer::singleShot(0, [run, accept] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Without a modal dialog at that moment the timer does nothing and is not armed again, so
        // one call serves at most one dialog.
        if (!dlg)
            return;
        if (run)
            run(dlg);
        if (accept)
            dlg->accept();
        else
            dlg->reject();
    });
}

// Gives each test an emptied profile and a folder named after the test, so stored settings and
// recent projects do not carry over. Project folders go under root; registry is the subfolder
// handed to panes and dialogs, where projectinfo.xml is written.
struct ProjectPane : ::testing::Test
{
    CMykorvoApp korvo;
    CString root, registry;

    void SetUp() override
    {
        korvo.SetRegistryKey("柯沃算料");
        // This has to come before ReadList below, or entries stored by an earlier test would be
        // loaded into the list.
        QFile::remove(korvo.ProfilePath());
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = Vor_FromQString(korvo_test::freshDir((std::string("pane_") + info->name()).c_str()));
        registry = root + "/reg";
        QDir().mkpath(Q(registry));
        korvo.recentProjects = new CRecentFileList(0, "Recent Project List", "Project%d", 10, 30);
        korvo.recentProjects->ReadList();
    }
    void TearDown() override
    {
        delete korvo.recentProjects;
        // SetUp allocated the list, so the fixture frees it. korvo lives on after TearDown and
        // must not keep a pointer to freed memory.
        korvo.recentProjects = nullptr;
    }

    QStringList recent()
    {
        QStringList out;
        // Slots of the list can be empty and are skipped; the rest keeps the list's own order,
        // most recent first.
        for (int i = 0; i < korvo.recentProjects->GetSize(); ++i)
            if (!(*korvo.recentProjects)[i].IsEmpty())
                out << Q((*korvo.recentProjects)[i]);
        return out;
    }
};

// One QMenu serves the three cases, so each refill also has to drop the actions of the case
// before: after the five entries of Case{7, 5} the menu must come down to two.
TEST_F(ProjectPane, RecentProjectMenuShowsAtMostFiveOrADisabledPlaceholder)
{
    QMenu menu;
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { Vor_FillRecentProjectMenu(&menu); });
    struct Case
    {
        int stored;
        int shown;
    };
    for (const Case c : {Case{0, 0}, Case{7, 5}, Case{2, 2}}) {
        // This local list uses the same profile section as korvo.recentProjects, which itself
        // stays empty here. The entries found in the menu therefore come from the stored list, not
        // from the application's object.
        CRecentFileList list(0, "Recent Project List", "Project%d", 10, 30);
        // Add puts a path at the front, so counting down leaves /w/p1 as the most recent. With
        // seven stored the order is p1 to p7, and the menu shows p1 to p5.
        for (int i = c.stored; i >= 1; --i)
            list.Add(Vor_FromQString(QStringLiteral("/w/p%1").arg(i)));
        list.WriteList();
        menu.popup(QPoint(0, 0));
        // popup emits aboutToShow before it returns, so the menu is already filled; unlike exec it
        // does not block the test.
        const QList<QAction*> actions = menu.actions();
        menu.hide();
        if (c.shown == 0) {
            ASSERT_EQ(actions.size(), 1);
            EXPECT_EQ(actions[0]->text(), QStringLiteral(" 打开工程"));
            EXPECT_FALSE(actions[0]->isEnabled());
            continue;
        }
        ASSERT_EQ(actions.size(), c.shown) << c.stored;
        for (int i = 0; i < c.shown; ++i) {
            // Command ids follow the menu order from 32892, so five entries take 32892 to 32896.
            EXPECT_EQ(Vor_CommandId(actions[i]), 32892u + UINT(i));
            EXPECT_TRUE(actions[i]->text().endsWith(QStringLiteral("/w/p%1").arg(i + 1))) << actions[i]->text().toStdString();
        }
    }
}

TEST_F(ProjectPane, NewProjectThroughTheDialogAndACancelledOne)
{
    // The new-project dialog takes its parent folder from this setting, which keeps the project
    // made below inside the test folder.
    korvo.WriteProfileString("setting", "projectPath", root);
    QWidget host;
    auto* pane = new CVEXAProjectPane(registry);
    pane->createPane(&host);
    ASSERT_NE(pane->tree(), nullptr);
    // A marker value: it must survive the cancelled dialog and be replaced by the accepted one.
    korvo.currentProjectPath = "/before";

    // Cancelled: nothing changes.
    onNextDialog([](QDialog* d) { QTest::keyClicks(static_cast<CVEXANewProjectDlgEx*>(d)->nameEdit(), QStringLiteral("Alpha")); });
    // trigger returns only after the queued timer has closed the dialog, so the checks that follow
    // see the finished command.
    pane->action(32886)->trigger();
    EXPECT_EQ(recent(), QStringList());
    EXPECT_EQ(korvo.currentProjectPath, "/before");
    EXPECT_FALSE(QFileInfo::exists(Q(root + "/Alpha")));
    EXPECT_FALSE(QFileInfo::exists(Q(registry + "/projectinfo.xml")));

    // Accepted: 2 floors below, 3 above, foundation on.
    onNextDialog(
        [](QDialog* d) {
            auto* dlg = static_cast<CVEXANewProjectDlgEx*>(d);
            QTest::keyClicks(dlg->nameEdit(), QStringLiteral("Alpha"));
            // The edit already holds a default count, so the text is selected first for the typed
            // digit to replace it and not join it.
            dlg->belowEdit()->selectAll();
            QTest::keyClicks(dlg->belowEdit(), QStringLiteral("2"));
            dlg->aboveEdit()->selectAll();
            QTest::keyClicks(dlg->aboveEdit(), QStringLiteral("3"));
        },
        true);
    pane->action(32886)->trigger();
    const QString folder = Q(root) + QStringLiteral("/Alpha");
    // QDir sorts by name, so "第-1层" comes before "第-2层" here, while the dialog's grid lists the
    // deepest floor first. One foundation, two floors below and three above make six folders.
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("基础层"), QStringLiteral("第-1层"), QStringLiteral("第-2层"), QStringLiteral("第1层"),
                           QStringLiteral("第2层"), QStringLiteral("第3层")}));
    EXPECT_EQ(QDir(folder + QStringLiteral("/基础层")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("基础")});
    EXPECT_EQ(recent(), QStringList{folder});
    EXPECT_EQ(Q(korvo.currentProjectPath), folder);
    QTreeWidgetItem* top = pane->tree()->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Alpha"));
    // The six floors are the only children: a group for files would appear here if the project
    // folder itself held any.
    EXPECT_EQ(top->child(0)->childCount(), 6);
    delete pane;
}

TEST_F(ProjectPane, FloorsGridFollowsTheCountsAndItsButtons)
{
    PromptRecorder rec;
    CVEXANewProjectDlgEx dlg(nullptr, registry);
    dlg.show();
    EXPECT_EQ(Q(dlg.parentFolder()).endsWith(QLatin1Char('/')), true);
    QTableWidget* grid = dlg.grid();
    EXPECT_EQ(grid->rowCount(), 8); // foundation, 1 below, 6 above
    dlg.belowEdit()->selectAll();
    QTest::keyClicks(dlg.belowEdit(), QStringLiteral("2"));
    dlg.aboveEdit()->selectAll();
    QTest::keyClicks(dlg.aboveEdit(), QStringLiteral("3"));
    // Typing alone rebuilds the rows, with no button pressed: 1 foundation + 2 below + 3 above =
    // 6.
    ASSERT_EQ(grid->rowCount(), 6);
    QStringList names, numbers;
    for (int r = 0; r < grid->rowCount(); ++r) {
        names << grid->item(r, 1)->text();
        numbers << grid->item(r, 0)->text();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("基础层"), QStringLiteral("第-2层"), QStringLiteral("第-1层"), QStringLiteral("第1层"),
                                  QStringLiteral("第2层"), QStringLiteral("第3层")}));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("5"), QStringLiteral("6")}));
    // Column 0 is the running number, column 1 the name, and columns 2 to 7 are the ticks of the
    // six element types. The foundation row has just the last one ticked; an ordinary floor has
    // the first five.
    EXPECT_EQ(grid->item(0, 7)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(0, 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(1, 6)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(1, 7)->checkState(), Qt::Unchecked);

    // "删除层" with nothing clicked does nothing; after a click it deletes that row.
    QTest::mouseClick(dlg.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 6);
    // visualItemRect is in viewport coordinates, so the click must go to the viewport and not to
    // the grid widget.
    const QRect cell = grid->visualItemRect(grid->item(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(dlg.deleteButton(), Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 5);
    // Row 1 was "第-2层", so "第-1层" has moved up into its place. The numbers are rewritten too: the
    // last row, index 4, now reads 5 where it read 6.
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("第-1层"));
    EXPECT_EQ(grid->item(4, 0)->text(), QStringLiteral("5"));
    // "插入层" with nothing clicked appends "新楼层".
    QTest::mouseClick(dlg.insertButton(), Qt::LeftButton);
    // The earlier click on row 1 was used up by the deletion, so the new row goes to the end:
    // index 5, number 6.
    EXPECT_EQ(grid->item(5, 1)->text(), QStringLiteral("新楼层"));
    EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("6"));
    // The box switches the floors off.
    QTest::mouseClick(dlg.createBox(), Qt::LeftButton);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(dlg.belowEdit()->isEnabled());
    EXPECT_TRUE(dlg.grab().save(QStringLiteral(KORVO_BINARY_DIR "/project_new_dialog.png")));
    // An empty name stays in the dialog with its message.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    // Exactly one prompt also shows that the earlier "删除层" without a clicked row stayed silent.
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, "工程名称不能为空！");
    // "设为默认目录" stores the parent folder.
    rec.clear();
    QTest::mouseClick(dlg.defaultButton(), Qt::LeftButton);
    EXPECT_EQ(korvo.GetProfileString("setting", "projectPath", ""), dlg.parentFolder());
}

TEST_F(ProjectPane, OpenProjectDialogListsAndRemovesRecentProjects)
{
    for (const char* p : {"/w/c", "/w/a", "/w/b"})
        korvo.addRecentProject(p);
    CVEXAOpenProjectDlg dlg;
    dlg.show();
    QListWidget* list = dlg.list();
    // The paths were added as c, a, b, so the recent order is b, a, c, while the dialog sorts its
    // list by name.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("/w/a")); // sorted
    EXPECT_FALSE(dlg.removeButton()->isEnabled());
    list->setCurrentRow(1);
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("/w/b"));
    QTest::mouseClick(dlg.removeButton(), Qt::LeftButton);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
    // Removing in the dialog reaches the application's own list at once, without the dialog being
    // accepted.
    EXPECT_EQ(recent(), (QStringList{QStringLiteral("/w/a"), QStringLiteral("/w/c")}));
}

// Adds a project "P" with the floors "第1层" and "第2层", no foundation, and one bar list below
// "第1层/梁". A failed ASSERT in SetUp makes gtest skip the test body, so the tests can rely on the
// project being there.
struct ProjectPaneWithProject : ProjectPane
{
    CString folder;
    void SetUp() override
    {
        ProjectPane::SetUp();
        CVor_NewProject p;
        p.name = "P";
        p.folder = root + "/P";
        p.rows = Vor_FloorRows(0, 2, false);
        ASSERT_EQ(Vor_CreateProject(p, registry), "");
        folder = p.folder;
        CVor_NewDocument d;
        d.path = folder + "/第1层/梁/b.pld";
        ASSERT_TRUE(Vor_MakeTableDocument(d));
    }
    // Finds a direct child by its text. A null item gives null, so calls can be nested to walk
    // down several levels without a check at each one.
    static QTreeWidgetItem* child(QTreeWidgetItem* item, const char16_t* text)
    {
        for (int i = 0; item && i < item->childCount(); ++i)
            if (item->child(i)->text(0) == QString::fromUtf16(text))
                return item->child(i);
        return nullptr;
    }
};

TEST_F(ProjectPaneWithProject, TreeClicksKeysMenusAndToolbar)
{
    QWidget host;
    host.resize(320, 520);
    auto* pane = new CVEXAProjectPane(registry);
    pane->createPane(&host);
    pane->setGeometry(0, 0, 320, 520);
    host.show();
    pane->show();
    CVEXAProjectTreeCtrl* tree = pane->tree();
    QTreeWidgetItem* project = child(tree->topLevelItem(0), u"P");
    ASSERT_NE(project, nullptr);
    // Each level is expanded before the next because an item below a collapsed parent has no
    // visible rectangle, and a click on it would miss.
    project->setExpanded(true);
    QTreeWidgetItem* part = child(project, u"第1层");
    part->setExpanded(true);
    QTreeWidgetItem* beam = child(part, u"梁");
    beam->setExpanded(true);
    QTreeWidgetItem* group = child(beam, u"钢筋下料表单");
    ASSERT_NE(group, nullptr);
    group->setExpanded(true);
    QTreeWidgetItem* file = child(group, u"b.pld");
    ASSERT_NE(file, nullptr);

    // A group cannot be edited; a file can.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
    EXPECT_FALSE(pane->action(ID_PROJECT_COPY)->isEnabled());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(file).center());
    EXPECT_TRUE(pane->action(ID_PROJECT_COPY)->isEnabled());
    // Nothing has been copied yet; the same action is enabled below, after Ctrl+C and a click on a
    // folder.
    EXPECT_FALSE(pane->action(ID_PROJECT_PASTE)->isEnabled());

    // Ctrl+C on the file, a click on the part "第2层", Ctrl+V: the copy lands there.
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QTreeWidgetItem* part2 = child(project, u"第2层");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(part2).center());
    EXPECT_TRUE(pane->action(ID_PROJECT_PASTE)->isEnabled());
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(Q(folder + "/第2层/b.pld")));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("b.pld"));

    // The context menu of a project.
    tree->model().setCurrentNode(tree->nodeOf(child(tree->topLevelItem(0), u"P")));
    // buildContextMenu returns the menu without running it, and the caller owns it. The entries
    // can so be read without a blocking popup.
    std::unique_ptr<QMenu> menu(tree->buildContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(x)")));
    // "粘贴" carries no "(x)" because a copy stays pending after it has been pasted.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("新建钢筋配料单"), QStringLiteral("-"), QStringLiteral("复制"), QStringLiteral("剪切"),
                                    QStringLiteral("删除..."), QStringLiteral("重命名..."), QStringLiteral("粘贴"), QStringLiteral("-"),
                                    QStringLiteral("新建施工部位"), QStringLiteral("项目归档"), QStringLiteral("-"),
                                    QStringLiteral("本目录下汇总")}));
    menu.reset();

    // The pane as it looks.
    const QString png = QStringLiteral(KORVO_BINARY_DIR "/project_pane.png");
    EXPECT_TRUE(host.grab().save(png));
    delete pane;
}

TEST_F(ProjectPaneWithProject, SelectionDialogCollectsTheTickedBarLists)
{
    CVEXASelectHuizongDlg dlg(nullptr, registry);
    dlg.show();
    CVEXAProjectTreeCtrl* tree = dlg.tree();
    ASSERT_TRUE(tree->hasCheckBoxes());
    QTreeWidgetItem* project = child(tree->topLevelItem(0), u"P");
    ASSERT_NE(project, nullptr);
    project->setCheckState(0, Qt::Checked);
    tree->expandAll();
    EXPECT_TRUE(dlg.grab().save(QStringLiteral(KORVO_BINARY_DIR "/project_select_dialog.png")));
    // Ticking the project spread down to the element type, which was never ticked itself.
    EXPECT_EQ(child(child(project, u"第1层"), u"梁")->checkState(0), Qt::Checked);
    dlg.accept();
    CStringArray paths;
    dlg.getSelectedFiles(paths);
    // The ticked floors hold several empty element folders, but folders add no path: the one bar
    // list is the whole result.
    ASSERT_EQ(paths.GetSize(), 1);
    EXPECT_EQ(paths[0], folder + "/第1层/梁/b.pld");
}

TEST_F(ProjectPaneWithProject, ContextMenusFollowTheNodeKind)
{
    CVEXAProjectTreeCtrl tree(nullptr, false, registry);
    tree.rebuildTree();
    CVEXAProjectTree& m = tree.model();
    // Archive a second project so the archive has nodes.
    CVor_NewProject q;
    q.name = "Old";
    q.folder = root + "/Old";
    q.rows = Vor_FloorRows(0, 1, false);
    ASSERT_EQ(Vor_CreateProject(q, registry), "");
    // The model learns of "Old" from the registry in this rebuild, so it has to come before
    // archiveProject. The sync afterwards brings the widget in line with the moved node.
    tree.rebuildTree();
    ASSERT_TRUE(m.archiveProject(m.projectsRoot()->childByText("Old")));
    tree.sync();
    // Node pointers are taken after the last rebuild, because a rebuild replaces the nodes.
    CVor_ProjectNode* p = m.projectsRoot()->childByText("P");
    CVor_ProjectNode* file = p->childByText("第1层")->childByText("梁")->childByText("钢筋下料表单")->childByText("b.pld");
    ASSERT_NE(file, nullptr);
    CVor_ProjectNode* old = m.archiveRoot()->childByText("Old");
    struct Case
    {
        CVor_ProjectNode* node;
        QString entries;
    };
    // Each menu is written as one string: "|" joins the entries, "-" is a separator and "(x)"
    // marks a disabled entry. Paste is disabled wherever it appears, as nothing has been copied;
    // the archive root has an empty menu.
    const Case cases[] = {
        {file, QStringLiteral("打开|-|复制|剪切|粘贴(x)|删除...|重命名...")},
        {file->parent, QStringLiteral("新建钢筋配料单")},
        {m.projectsRoot(), QStringLiteral("打开工程|粘贴(x)")},
        {p->childByText("第1层"), QStringLiteral("新建钢筋配料单|-|复制|剪切|删除...|重命名...|粘贴(x)|-|新建构件类型|-|本目录下汇总")},
        {p->childByText("第1层")->childByText("梁"),
         QStringLiteral("新建钢筋配料单|-|复制|剪切|删除...|重命名...|粘贴(x)|-|本目录下汇总")},
        {old, QStringLiteral("取消归档|复制")},
        {old->childByText("第1层"), QStringLiteral("复制")},
        {m.archiveRoot(), QString()},
    };
    for (const Case& c : cases) {
        m.setCurrentNode(c.node);
        std::unique_ptr<QMenu> menu(tree.buildContextMenu());
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(x)")));
        EXPECT_EQ(entries.join(QLatin1Char('|')), c.entries) << Q(c.node->text).toStdString();
    }
    // With a file copied, the file's paste is offered on a file.
    m.setCurrentNode(file);
    m.OnCopy();
    std::unique_ptr<QMenu> menu(tree.buildContextMenu());
    // Index 4 counts the separator: "打开", separator, "复制", "剪切", "粘贴".
    EXPECT_TRUE(menu->actions()[4]->isEnabled());
}
}
