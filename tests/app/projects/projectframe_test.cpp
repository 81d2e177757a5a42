// The project pane inside the main frame: docked as pane 4000 with its toolbar, a bar list made from
// the tree through the bar list's template, the saved-file message, and the "最近工程" menu.
#include "projects/projectpane.h"

#include "codec.h"
#include "mainframe.h"
#include "folders.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "shellids.h"
#include "testsupport.h"
#include "barlist/setuptable.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
QString Q(const CString& s)
{
    return Vor_ToQString(s);
}

TEST(ProjectFrame, PaneInTheFrameMakesDocumentsThroughTheTemplates)
{
    CMykorvoApp app;
    // A project registered in the per-user data folder before the program starts.
    const CString root = Vor_FromQString(korvo_test::freshDir("frame_projects"));
    CVor_NewProject p;
    p.name = "P";
    p.folder = root + "/P";
    p.preparer = "王五";
    p.rows = Vor_FloorRows(0, 1, false);
    ASSERT_EQ(Vor_CreateProject(p, Vor_UserDataPath()), "");

    ASSERT_TRUE(app.InitInstance({}));
    QApplication::processEvents();
    auto* pane = qobject_cast<CVEXAProjectPane*>(app.mainFrame()->projectPane()->widget());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->toolBar(), nullptr);
    EXPECT_EQ(pane->toolBar()->actions().size(), 12);
    CVEXAProjectTreeCtrl* tree = pane->tree();
    CVEXAProjectTree& model = tree->model();
    ASSERT_NE(model.projectsRoot(), nullptr);
    ASSERT_EQ(model.projectsRoot()->children.size(), 1u);

    // "新建钢筋配料单" on the element type 梁 of 第1层, typed "L1", box ticked.
    CVor_ProjectNode* beam = model.projectsRoot()->children[0]->childByText("第1层")->childByText("梁");
    ASSERT_NE(beam, nullptr);
    model.setCurrentNode(beam);
    model.hooks().input = [](const CString&, CString& text, const CString&, int& check) {
        text = "L1";
        check = 1;
        return true;
    };
    pane->onCommand(ID_PROJECT_NEWBARLIST);
    const CString path = p.folder + "/第1层/梁/L1.pld";
    ASSERT_EQ(app.setUpTemplate->GetDocuments().size(), 1u);
    auto* doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->GetDocuments()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Q(doc->GetPathName()), QFileInfo(Q(path)).absoluteFilePath());
    EXPECT_EQ(doc->getSetupTable()->m_varHead2.m_formula, "第1层_梁_L1");
    CVor_SetupTable saved;
    ASSERT_TRUE(saved.OpenFile(path));
    EXPECT_EQ(saved.m_varFootLeft.m_formula, "王五");
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("L1.pld"));
    // The open document blocks the delete of its folder.
    EXPECT_TRUE(model.isFileOpen(p.folder + "/第1层"));

    // Without a current node "新建钢筋配料单" opens an untitled bar list outside any project.
    model.setCurrentNode(nullptr);
    pane->onCommand(ID_PROJECT_NEWBARLIST);
    ASSERT_EQ(app.setUpTemplate->GetDocuments().size(), 2u);
    EXPECT_TRUE(app.setUpTemplate->GetDocuments()[1]->GetPathName().IsEmpty());

    // Renaming a project puts its new folder in place of the old one in the recent projects.
    app.addRecentProject("/w/other");
    app.addRecentProject(p.folder);
    app.addRecentProject("/w/last");
    model.hooks().projectRenamed(p.folder, root + "/q");
    QStringList recents;
    for (int i = 0; i < app.getRecentProjectList()->GetSize(); ++i)
        if (!(*app.getRecentProjectList())[i].IsEmpty())
            recents << Q((*app.getRecentProjectList())[i]);
    EXPECT_EQ(recents, (QStringList{QStringLiteral("/w/last"), Q(root + "/q"), QStringLiteral("/w/other")}));
    for (const char* gone : {"/w/last", "/w/other"})
        Vor_RemoveRecentProject(gone);
    Vor_RemoveRecentProject(root + "/q");

    // A file saved into the project's folder appears after the saved-file message.
    CVor_NewDocument other;
    other.path = p.folder + "/other.pld";
    ASSERT_TRUE(Vor_MakeTableDocument(other));
    app.mainFrame()->OnFileSaved();
    EXPECT_NE(model.findNode(1, p.folder + "/other.pld"), nullptr);

    // A double click on its node opens it as a bar list.
    QTreeWidgetItem* otherItem = tree->itemOf(model.findNode(1, p.folder + "/other.pld"));
    ASSERT_NE(otherItem, nullptr);
    tree->expandAll();
    tree->scrollToItem(otherItem);
    const QRect r = tree->visualItemRect(otherItem);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(app.setUpTemplate->GetDocuments().size(), 3u);
    EXPECT_EQ(Q(app.setUpTemplate->GetDocuments()[2]->GetPathName()), QFileInfo(Q(other.path)).absoluteFilePath());

    // "最近工程" after a project was opened.
    app.addRecentProject(p.folder);
    QMenu* recent = nullptr;
    for (QAction* a : app.mainFrame()->menuBar()->actions())
        if (a->menu())
            for (QAction* b : a->menu()->actions())
                if (b->menu() && b->text() == QStringLiteral("最近工程"))
                    recent = b->menu();
    ASSERT_NE(recent, nullptr);
    recent->popup(QPoint(0, 0));
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(QStringLiteral("/P")));
    recent->hide();

    const QString png = QStringLiteral(KORVO_BINARY_DIR "/project_frame.png");
    app.mainFrame()->resize(1000, 640);
    EXPECT_TRUE(app.mainFrame()->grab().save(png));
    app.CloseAllDocuments(TRUE);
    app.ExitInstance();
}
}
