// The processing list and quantity list windows show the program's own tab views: their menus
// reach the document's tables through the window.
#include "derived/sorttabrix.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "process/liaopaitable.h"
#include "process/processtable.h"
#include "processdoc.h"
#include "processframe.h"
#include "processviews.h"
#include "quantity/sltable.h"
#include "quantitydoc.h"
#include "quantityframe.h"
#include "quantityviews.h"
#include "tagview.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Opens a processing and a quantity document in a running application and lets a test use the
// context menus of their tabs without a popup on screen. A menu runner installed in SetUp stands
// in for the user: it keeps the entries it was offered in shown and answers with pick. A test gets
// a view from choose, passes it to rightClick with a command number, and then checks the tables or
// the entries of the last menu.
struct ListViews : ::testing::Test
{
    CMykorvoApp app;
    CVEXAProcessDoc* process = nullptr;
    CVEXAProcessFrame* processFrame = nullptr;
    CVEXASLDoc* sl = nullptr;
    CVEXASLFrame* slFrame = nullptr;
    CVor_MenuEntries shown;
    // The answer given to the next menu; 0 chooses nothing.
    UINT pick = 0;
    CVor_MenuRunner previous;

    void SetUp() override
    {
        QFile::remove(app.ProfilePath());
        ASSERT_TRUE(app.InitInstance({}));
        app.mainFrame()->setWindowState(Qt::WindowNoState);
        app.mainFrame()->resize(1400, 1000);
        process = dynamic_cast<CVEXAProcessDoc*>(app.processTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(process);
        processFrame = dynamic_cast<CVEXAProcessFrame*>(process->GetFrames().front());
        sl = dynamic_cast<CVEXASLDoc*>(app.slTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(sl);
        slFrame = dynamic_cast<CVEXASLFrame*>(sl->GetFrames().front());
        // Both frame casts are checked here at once, before a test uses either pointer.
        ASSERT_TRUE(processFrame && slFrame);
        QApplication::setActiveWindow(app.mainFrame());
        QApplication::processEvents();
        // The runner answers at once, so a right click returns without waiting for a menu to
        // close. Installing it hands back the earlier runner, which TearDown needs.
        previous = Vor_SetMenuRunner([this](const CVor_MenuEntries& entries, QMenu&, QPoint) {
            // Copied, because the entries belong to the caller and are looked at after the menu is
            // gone.
            shown = entries;
            return pick;
        });
    }
    void TearDown() override { Vor_SetMenuRunner(previous); }

    // Brings the window to the front before clicking the tab, so the menu's commands find it
    // active, and returns the view now showing.
    CVor_TableViewBase* choose(CVEXAListFrame* f, int tab)
    {
        app.mainFrame()->MDIActivate(f);
        QTabBar* bar = f->mainView()->tabCtrl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
        return f->mainView()->tabView(tab);
    }
    void rightClick(CVor_TableViewBase* v, UINT command)
    {
        // Set before the click, because the runner reads it while the click is being handled.
        pick = command;
        QTest::mouseClick(v->widget(), Qt::RightButton, {}, QPoint(60, 60));
        QApplication::processEvents();
    }
};
}

TEST_F(ListViews, TheWindowsMakeTheProgramsViews)
{
    // The casts check the concrete class behind each tab, which the common base pointer hides.
    CVEXAListMainView* p = processFrame->mainView();
    EXPECT_TRUE(dynamic_cast<CVEXAProcessView*>(p->tabView(CVEXA_ProcessMainView::TabDetail)));
    EXPECT_TRUE(dynamic_cast<CVEXAProcessListView*>(p->tabView(CVEXA_ProcessMainView::TabSheet)));
    EXPECT_TRUE(dynamic_cast<CVEXALiaoPaiView*>(p->tabView(CVEXA_ProcessMainView::TabTags)));
    CVEXAListMainView* q = slFrame->mainView();
    EXPECT_TRUE(dynamic_cast<CVEXASLView*>(q->tabView(CVEXA_SLMainView::TabDetail)));
    EXPECT_TRUE(dynamic_cast<CVEXASLSummaryView*>(q->tabView(CVEXA_SLMainView::TabSummary)));
    EXPECT_TRUE(dynamic_cast<CVEXASLSummaryJTView*>(q->tabView(CVEXA_SLMainView::TabJoint)));
    EXPECT_TRUE(dynamic_cast<CVEXASortTableView*>(q->tabView(CVEXA_SLMainView::TabSort)));
}

TEST_F(ListViews, SheetAndTagMenusActOnTheDetailedList)
{
    CVor_TableViewBase* sheet = choose(processFrame, CVEXA_ProcessMainView::TabSheet);
    // Gives the list a known order and clears its flags and the document's, so that the values
    // checked below come from the menu command.
    process->processTable->sortUp();
    process->processTable->setStateFlags(0);
    process->SetModifiedFlag(FALSE);
    rightClick(sheet, 32944);
    EXPECT_EQ(process->processTable->getSortOrder(), 1u);
    EXPECT_EQ(process->processTable->getStateFlags(), 1u);
    EXPECT_TRUE(process->IsModified());
    // The entries kept so far were built before the command ran. Opening the menu again without
    // choosing shows the check mark as it is now.
    rightClick(sheet, 0);
    EXPECT_TRUE(Vor_FindMenuEntry(shown, 32944)->checked);

    CVor_TableViewBase* tags = choose(processFrame, CVEXA_ProcessMainView::TabTags);
    rightClick(tags, 32984);
    tags->widget()->repaint();
    // The direction is stored in the detailed list, although the menu belongs to the tags. The tag
    // table must hold the same 7 once it has been painted.
    EXPECT_EQ(process->processTable->getLiaoPaiDirect(), 7u);
    EXPECT_EQ(process->liaoPaiTable->getLiaoPaiDerect(), 7u);
    EXPECT_EQ(process->liaoPaiTable->getRowNum(), 12);
}

TEST_F(ListViews, QuantitySortTabKeepsTheLengthOrder)
{
    CVor_TableViewBase* sorted = choose(slFrame, CVEXA_SLMainView::TabSort);
    sl->SetModifiedFlag(FALSE);
    // Another length order is chosen first, so that 32955 has something to change and its check
    // mark has to move.
    rightClick(sorted, 32961);
    rightClick(sorted, 32955);
    // The order must reach two places: the quantity list, and the rules the sorted table carries
    // itself.
    EXPECT_EQ(sl->slTable->getSortOrderLen(), 1u);
    EXPECT_EQ(sl->sortTable->m_rules.m_sortLen, 1u);
    EXPECT_TRUE(sl->IsModified());
    rightClick(sorted, 0);
    EXPECT_TRUE(Vor_FindMenuEntry(shown, 32955)->checked);
    EXPECT_FALSE(Vor_FindMenuEntry(shown, 32961)->checked);
    // The joint summary of a quantity list offers its summary settings.
    rightClick(choose(slFrame, CVEXA_SLMainView::TabJoint), 0);
    EXPECT_TRUE(Vor_FindMenuEntry(shown, 32939));
}
