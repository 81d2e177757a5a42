// The table structure pane: the member tree of a bar list and the jump to a member.
#include "structurepane.h"

#include "barlist_test_util.h"
#include "afxwin.h"
#include "codec.h"
#include "picturecheck.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace barlisttest;

namespace {
// Walks the tree depth first, so a parent comes before its children and the list reads like the
// fully opened tree from top to bottom. Items under a closed parent are included.
std::vector<QString> texts(QTreeWidget& tree)
{
    std::vector<QString> out;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        out.push_back((*it)->text(0));
    return out;
}

// A window of the framework that counts the messages the pane posts to its frame.
struct FrameProbe
{
    QWidget widget;
    CWnd wnd;
    std::vector<UINT> got;
    FrameProbe()
    {
        wnd.Attach(&widget);
        // The messages are kept in the order they arrive, which lets a test check the sequence as
        // well as the number.
        for (UINT m : {WM_REFRESH_TABLEVIEW, WM_SHOW_CURROW})
            wnd.OnMessage(m, [this, m](WPARAM, LPARAM) -> LRESULT {
                got.push_back(m);
                return 0;
            });
    }
    // The window lets go of the widget before both members are destroyed.
    ~FrameProbe() { wnd.Detach(); }
};

// The order of the members matters: the pane comes last and is destroyed first, while the table,
// frame and host it was given still exist.
struct Pane : ::testing::Test
{
    CVor_SetupTable table;
    FrameProbe frame;
    QWidget host;
    CVEXATableNodePane pane;

    void SetUp() override
    {
        emptyTable(table);
        pane.setTable(&table);
        pane.setFrame(&frame.wnd);
    }
    // Tests either fill the table before this call or call rebuildTableTree after later changes,
    // so that the tree matches the table.
    CVEXATableNodeTreeCtrl* open()
    {
        pane.createPane(&host);
        host.resize(240, 300);
        pane.resize(240, 300);
        pane.show();
        host.show();
        return pane.tree();
    }
    // Needs the whole text, count included, and searches at all depths. Null means no such item,
    // while doubleClick needs an item that is in the tree.
    QTreeWidgetItem* item(const QString& text)
    {
        const auto found = pane.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void doubleClick(QTreeWidgetItem* it)
    {
        QTreeWidget* tree = pane.tree();
        // The item's rectangle is of use for a click only when the item lies inside the viewport,
        // so it is scrolled into view first.
        tree->scrollToItem(it);
        const QPoint at = tree->visualItemRect(it).center();
        // Mouse events go to the viewport, which is where item views receive them. The single
        // click comes first, as it does when a user double clicks.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        // Messages posted to the frame arrive only when events are run.
        QApplication::processEvents();
    }
};
}

TEST_F(Pane, ShowsMembersWithCountsAndTheTotal)
{
    table.m_varHead1.m_formula = "综合楼";
    table.m_varHead2.m_formula = "二层梁";
    addElement(table, "KL1", 2);
    addBar(table, {"1"});
    addElement(table, "L1", 0);
    addBar(table, {"2"});
    CVor_SetupTableLine* kl2 = addElement(table, "KL2", 1);
    addBar(table, {"3"});
    // Set before the pane opens, so the tree has to pick out the current member by itself. The
    // total expected below is 2 + 0 + 1 = 3.
    table.setCurPage(kl2);
    CVEXATableNodeTreeCtrl* tree = open();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->property("korvo_id").toUInt(), 255u);
    EXPECT_EQ(texts(*tree), (std::vector<QString>{QStringLiteral("综合楼_二层梁"), QStringLiteral("1、KL1(2件)"),
                                                  QStringLiteral("2、L1(0件)"), QStringLiteral("3、KL2(1件)"),
                                                  QStringLiteral("构件数量总计：3 件")}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), CVEXATableNodeTreeCtrl::kRootData);
    // The member of the current line is selected.
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("3、KL2(1件)"));

    // The picture shows every item's text on its own line, the current member highlighted.
    const QString out = QStringLiteral(KORVO_BINARY_DIR "/test-output/structurepane.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    const QImage img = pane.grab().toImage();
    EXPECT_TRUE(img.save(out));
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
    int lastBottom = -1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const QRect at = korvo_test::viewportPlaceIn(tree, tree->visualItemRect(item), &pane);
        ASSERT_FALSE(at.isEmpty()) << item->text(0).toStdString();
        EXPECT_GT(korvo_test::inkIn(img, at), 20) << item->text(0).toStdString();
        // Both sides are truth values, so this checks two things at once: the current item has
        // more highlight pixels than its height, and no other item does.
        EXPECT_EQ(korvo_test::pixelsNear(img, at, highlight, 10) > at.height(), item == tree->currentItem())
            << item->text(0).toStdString();
        // Rows may share at most one pixel line: after a bottom of 19 the next top must be 19 or
        // more. The starting value of -1 lets the first row begin at 0.
        EXPECT_GT(at.top(), lastBottom - 1);
        lastBottom = at.bottom();
    }
}

TEST_F(Pane, LeavesOutTheTotalWhenNothingIsCounted)
{
    const struct
    {
        const char* name;
        std::vector<int> counts;
        std::vector<QString> want;
    } cases[] = {
        {"no members", {}, {QStringLiteral("XX工程_第一层")}},
        {"all counts 0", {0, 0},
         {QStringLiteral("XX工程_第一层"), QStringLiteral("1、M1(0件)"), QStringLiteral("2、M2(0件)")}},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        emptyTable(table);
        // A bar standing before any member adds nothing to the tree, as the expected texts show.
        addBar(table, {"1"});
        int n = 0;
        for (int count : c.counts)
            addElement(table, n++ == 0 ? "M1" : "M2", count);
        // The pane was opened before the table was filled, so the tree has to be rebuilt in each
        // round.
        pane.rebuildTableTree();
        EXPECT_EQ(texts(*pane.tree()), c.want);
    }
    // A table that is no bar list gives an empty tree.
    CVEXATableNodeTreeCtrl other;
    CVor_TableBase* none = nullptr;
    other.table = none;
    other.rebuildTableTree();
    // Not even the root item is made when there is no table.
    EXPECT_EQ(other.topLevelItemCount(), 0);
}

TEST_F(Pane, DoubleClickOrEnterGoesToTheMemberAndTellsTheFrame)
{
    // Enough bars for the second member to stand on a later page.
    addElement(table, "KL1", 1);
    for (int i = 0; i < 80; ++i)
        addBar(table, {std::to_string(i + 1)});
    CVor_SetupTableLine* kl2 = addElement(table, "KL2", 2);
    addBar(table, {"99"});
    table.setPageTo(1, 1);
    open();
    // If all bars fitted on one page, the jump to a later page could not be seen.
    ASSERT_GT(table.getPages(), 1);

    doubleClick(item(QStringLiteral("2、KL2(2件)")));
    EXPECT_GT(table.getCurPage(), 1);
    // The selected row is the member's own line, not the first bar below it.
    EXPECT_EQ(table.getLine(table.getSelectRow()), kl2);
    EXPECT_EQ(frame.got, (std::vector<UINT>{WM_REFRESH_TABLEVIEW, WM_SHOW_CURROW}));

    // Enter on the first member.
    frame.got.clear();
    // Making the item current is not enough to move the table; the key press has to do it. The
    // table stands on a later page at this point, so page 1 below proves the jump.
    pane.tree()->setCurrentItem(item(QStringLiteral("1、KL1(1件)")));
    pane.tree()->setFocus();
    QTest::keyClick(pane.tree(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(table.getCurPage(), 1);
    EXPECT_EQ(frame.got.size(), 2u);

    // The total: the page stays, the frame is still told.
    frame.got.clear();
    // Moves off page 1 first, so that a wrong jump back to the start would be noticed.
    table.setCurPage(kl2);
    const int page = table.getCurPage();
    doubleClick(item(QStringLiteral("构件数量总计：3 件")));
    EXPECT_EQ(table.getCurPage(), page);
    EXPECT_EQ(frame.got.size(), 2u);

    // The root: nothing.
    frame.got.clear();
    // The messages were cleared just before, so an empty list means that the root told the frame
    // nothing.
    doubleClick(pane.tree()->topLevelItem(0));
    EXPECT_EQ(table.getCurPage(), page);
    EXPECT_TRUE(frame.got.empty());
}
