// The tab container: tabs at the bottom in order, one view shown at a time, the selected tab's
// colours, and the change notice for the user's clicks only.
#include "tabviews.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

TEST(TabCtrl, StyleBitsFromTheFlags)
{
    EXPECT_EQ(CVEXATabCtrl::tabStyle(1, 1, 0), 0x0B);
    EXPECT_EQ(CVEXATabCtrl::tabStyle(1, 0, 1), 0x0F);
    EXPECT_EQ(CVEXATabCtrl::tabStyle(0, 0, 0), 0x08);
}

TEST(TabCtrl, ShowsTheSelectedViewAndNotifiesUserChoices)
{
    CVEXATabCtrl tabs(nullptr, CVEXATabCtrl::tabStyle(1, 1, 0));
    tabs.resize(600, 300);
    std::vector<QLabel*> views;
    for (const char16_t* cap : {u"钢筋配料单", u"规格排序", u"用量汇总"}) {
        auto* v = new QLabel(QString::fromUtf16(cap));
        views.push_back(v);
        tabs.InsertItem(tabs.GetItemCount(), QString::fromUtf16(cap), v);
    }
    tabs.show();
    QApplication::processEvents();
    std::vector<int> notices;
    QObject::connect(&tabs, &CVEXATabCtrl::selChanged, [&](int i) { notices.push_back(i); });

    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.caption(1), QStringLiteral("规格排序"));
    EXPECT_EQ(tabs.tabBar()->shape(), QTabBar::RoundedSouth);
    // The strip sits below the views.
    EXPECT_GE(tabs.tabBar()->geometry().top(), tabs.stack()->geometry().bottom());
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_TRUE(views[0]->isVisible());
    EXPECT_FALSE(views[1]->isVisible());

    // A click on the third tab: its view alone, one notice, the grey selected colour.
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(2).center());
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(notices, std::vector<int>{2});
    EXPECT_TRUE(views[2]->isVisible());
    EXPECT_FALSE(views[0]->isVisible());
    EXPECT_EQ(tabs.GetItemWindow(2), views[2]);
    EXPECT_TRUE(tabs.tabBar()->styleSheet().contains(QStringLiteral("#9e9e9e")));

    // Selected by the program: no notice; the first tab is blue.
    tabs.SetCurSel(0);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_TRUE(views[0]->isVisible());
    EXPECT_TRUE(tabs.tabBar()->styleSheet().contains(QStringLiteral("#70a4d8")));
    EXPECT_EQ(CVEXATabCtrl::selectedText(3), QColor(Qt::white));
}
