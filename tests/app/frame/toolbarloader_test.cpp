// The toolbar loader: strip choice by icon size, buttons with their command ids, our own icons,
// the fallback to small icons and the two buttons "计算工具" never shows.
#include "toolbarloader.h"

#include "afxcmd.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// These tests load toolbars by number and compare the resulting actions, icon strips and button
// sizes with tables of expected values. One route asks directly which strip image fits an icon
// size. The other fills a real QToolBar at a given dpi and reads back its command ids, where a
// separator counts as 0. The fallback test swaps the function that supplies strip images for its
// own, and a guard puts the former one back at the end of the scope.
std::vector<UINT> ids(QToolBar& bar)
{
    std::vector<UINT> out;
    for (QAction* a : bar.actions())
        out.push_back(a->isSeparator() ? 0 : Vor_CommandId(a));
    return out;
}

// The setter hands back the provider it replaces, and the destructor reinstalls it. Because that
// happens on scope exit, a failing ASSERT, which returns early, cannot leave a test's provider in
// place for the next test.
struct ProviderGuard
{
    CVor_ToolBarImageProvider old;
    explicit ProviderGuard(CVor_ToolBarImageProvider p) : old(Vor_SetToolBarImageProvider(std::move(p))) {}
    ~ProviderGuard() { Vor_SetToolBarImageProvider(old); }
};
}

TEST(ToolBarLoader, ChoosesTheNearestStripAndTheSmallerOnATie)
{
    // Sizes 27, 31, 34, 45 and 57 are the ties. 34 lies 2 from both 32 and 36, so the 32 pixel
    // strip 328 wins, while 35 is nearer to 36 and gives 344. Sizes beyond either end take the end
    // strip: 12 gives 327 and 200 gives 348.
    const struct
    {
        UINT toolBar;
        int size;
        UINT image;
    } cases[] = {
        {179, 24, 327}, {179, 27, 327}, {179, 28, 343}, {179, 31, 343}, {179, 32, 328},
        {179, 34, 328}, {179, 35, 344}, {179, 40, 345}, {179, 45, 345}, {179, 57, 347},
        {179, 200, 348}, {179, 12, 327}, {292, 60, 390}, {285, 36, 380}, {244, 48, 376},
        // A toolbar without strips: the large image from 32 pixels on.
        {999, 31, 1}, {999, 32, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toolBar << " at " << c.size);
        const UINT normal = c.toolBar == 999 ? 1 : Vor_ToolBarNormalImage(c.toolBar);
        const UINT large = c.toolBar == 999 ? 2 : Vor_ToolBarLargeImage(c.toolBar);
        EXPECT_EQ(chooseToolBarImage(c.toolBar, normal, large, c.size), c.image);
    }
}

TEST(ToolBarLoader, EveryStripHoldsOneSquareIconPerButton)
{
    // 624 is 26 icons of 24 pixels. Separators have no place in a strip, so toolbar 179 has 26
    // icons for its 28 actions.
    const QImage s = Vor_DrawToolBarImage(327);
    EXPECT_EQ(s.size(), QSize(624, 24));
    for (UINT tb : {179u, 215u, 207u, 234u, 280u, 244u, 285u, 292u})
        for (int size : {24, 30, 32, 36, 42, 48, 54, 60}) {
            const UINT image = chooseToolBarImage(tb, Vor_ToolBarNormalImage(tb), Vor_ToolBarLargeImage(tb), size);
            const QImage strip = Vor_DrawToolBarImage(image);
            EXPECT_EQ(strip.size(), QSize(size * Vor_ToolBarImageCount(tb), size)) << tb << " " << size;
            // Every icon has something drawn in its middle.
            for (int i = 0; i < Vor_ToolBarImageCount(tb); ++i)
                EXPECT_GT(qAlpha(strip.pixel(i * size + size / 2, size / 4)), 0) << tb << " " << i;
        }
    EXPECT_TRUE(Vor_DrawToolBarImage(100).isNull());
}

TEST(ToolBarLoader, LoadsButtonsIconsAndSizesByDpi)
{
    // The strip follows 24 * dpi / 96: 120 dpi asks for 30 pixels and gets 343. The button size
    // has its own steps and stays at 34 by 36 up to 144 dpi.
    const struct
    {
        int dpi;
        UINT image;
        QSize button;
    } cases[] = {{96, 327, {34, 36}},  {120, 343, {34, 36}}, {144, 344, {34, 36}},
                 {192, 346, {46, 48}}, {240, 348, {58, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        QToolBar bar;
        ASSERT_TRUE(loadFrameToolBar(&bar, 179, 327, 328, c.dpi));
        EXPECT_EQ(bar.property("korvoToolBarImage").toUInt(), c.image);
        EXPECT_FALSE(bar.isMovable());
        const std::vector<UINT> got = ids(bar);
        // The size is asserted first because the fixed indexes below would otherwise read past the
        // end of a shorter list.
        ASSERT_EQ(got.size(), 28u);
        EXPECT_EQ(got[0], 32829u);
        EXPECT_EQ(got[5], 33009u);
        EXPECT_EQ(got[6], 0u);
        EXPECT_EQ(got[7], 32848u);
        EXPECT_EQ(got[24], 0u);
        EXPECT_EQ(got[27], 32852u);
        for (QAction* a : bar.actions())
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->icon().isNull());
                EXPECT_EQ(bar.widgetForAction(a)->size(), c.button);
            }
    }
}

TEST(ToolBarLoader, FallsBackToTheNormalStripThenToSmallIcons)
{
    std::vector<UINT> asked;
    {
        // Only the normal strip can be had.
        ProviderGuard g([&](UINT id) {
            asked.push_back(id);
            return id == 333 ? Vor_DrawToolBarImage(id) : QImage();
        });
        QToolBar bar;
        ASSERT_TRUE(loadFrameToolBar(&bar, 234, 333, 334, 192));
        // At 192 dpi the 48 pixel strip 364 is asked for first, then the normal strip 333. The
        // large strip 334 passed in the call is not tried.
        EXPECT_EQ(asked, (std::vector<UINT>{364, 333}));
        EXPECT_EQ(bar.iconSize(), QSize(24, 24));
        // The button keeps its 192 dpi size although the icon in it is only 24 pixels.
        EXPECT_EQ(bar.widgetForAction(bar.actions()[0])->size(), QSize(46, 48));
    }
    {
        // A strip too short for the buttons counts as none: small icons.
        ProviderGuard g([](UINT) { return QImage(48, 24, QImage::Format_ARGB32); });
        // 48 by 24 pixels has room for two icons, fewer than this toolbar needs. Only the size
        // matters here, as the pixels are never set.
        QToolBar bar;
        ASSERT_TRUE(loadFrameToolBar(&bar, 234, 333, 334, 96));
        EXPECT_EQ(bar.iconSize(), QSize(16, 16));
        EXPECT_EQ(bar.widgetForAction(bar.actions()[0])->size(), QSize(26, 28));
        EXPECT_FALSE(bar.actions()[0]->icon().isNull());
        EXPECT_EQ(ids(bar).size(), 10u);
    }
}

TEST(ToolBarLoader, ToolsBarDropsTwoButtonsAndBadInputFails)
{
    QToolBar bar;
    ASSERT_TRUE(loadFrameToolBar(&bar, 285, 339, 340, 96));
    EXPECT_EQ(ids(bar), (std::vector<UINT>{33785, 32974, 33786, 33788, 33787, 33784}));
    EXPECT_FALSE(loadFrameToolBar(nullptr, 285, 339, 340, 96));
    QToolBar other;
    EXPECT_FALSE(loadFrameToolBar(&other, 999, 1, 2, 96));
    EXPECT_TRUE(other.actions().isEmpty());
}
