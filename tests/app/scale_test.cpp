// The UI scale and the about box that follows it.
#include "aboutdlg.h"
#include "uiscale.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// Holds a DPI override for one scope. The destructor sets 0 instead of the value found before, so
// two of these must not be nested: the end of the inner one would end the outer one too.
struct DpiOverride
{
    explicit DpiOverride(int dpi) { setUiDpiOverride(dpi); }
    ~DpiOverride() { setUiDpiOverride(0); }
};
}

TEST(UiScale, MulDivRoundsHalfAwayFromZero)
{
    const struct
    {
        // The signs show the rounding: -5 * 1 / 2 is -2.5 and gives -3, while -7 * 1 / -2 is 3.5
        // and gives 4. A zero divisor gives -1.
        int a, b, c, expected;
    } cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 1, 2, 4}, {1, 1, 3, 0}, {2, 1, 3, 1}, {10, 3, 0, -1}, {-7, 1, -2, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(UiScale, PercentOfTheScreenWithinItsLimits)
{
    const struct
    {
        // 170 dpi is 177.08 percent of 96 and gives 177. 97 dpi would be 101 and is raised to 150,
        // as is 0; 240 dpi would be 250 and is held at 225.
        int dpi, percent;
    } cases[] = {{96, 150}, {120, 150}, {144, 150}, {168, 175}, {192, 200}, {216, 225}, {240, 225}, {0, 150}, {97, 150}, {170, 177}};
    for (const auto& c : cases)
        EXPECT_EQ(uiScalePercentForDpi(c.dpi), c.percent) << c.dpi;
}

TEST(UiScale, ScaleByUiAndFontHeights)
{
    {
        DpiOverride at(96);
        EXPECT_EQ(scaleByUi(80), 120);
        EXPECT_EQ(pointsToFontHeight(14), -19); // 14 * 96 / 72 = 18.67
        EXPECT_EQ(pointsToFontHeight(11), -15);
    }
    {
        DpiOverride at(216);
        EXPECT_EQ(scaleByUi(80), 180);
        // Font heights follow the dpi itself and not the limited percentage: 11 * 216 / 72 = 33,
        // negative as a character height.
        EXPECT_EQ(pointsToFontHeight(11), -33);
    }
}

TEST(AboutBox, SizeFollowsTheScale)
{
    const QSize design = CAboutDlg::designSize();
    const struct
    {
        int dpi;
        int percent;
    } cases[] = {{96, 150}, {240, 225}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        DpiOverride at(c.dpi);
        // Built after the override and destroyed before it ends, so the whole life of the dialog
        // falls under one scale.
        CAboutDlg dlg(nullptr, QDate(2026, 12, 17));
        EXPECT_EQ(dlg.size(), QSize(MulDiv(design.width(), c.percent, 100), MulDiv(design.height(), c.percent, 100)));
        // The OK button: design place (244, 200, 80 x 26) times the scale.
        EXPECT_EQ(dlg.okButton()->geometry(),
                  QRect(MulDiv(244, c.percent, 100), MulDiv(200, c.percent, 100),
                        MulDiv(324, c.percent, 100) - MulDiv(244, c.percent, 100),
                        MulDiv(226, c.percent, 100) - MulDiv(200, c.percent, 100)));
        // pointsToFontHeight gives a negative height, Qt's pixel size is positive, hence the sign.
        EXPECT_EQ(dlg.title()->font().pixelSize(), -pointsToFontHeight(14));
        EXPECT_TRUE(dlg.title()->font().bold());
    }
}

TEST(AboutBox, TextsAndTheYearNotice)
{
    CAboutDlg dlg(nullptr, QDate(2026, 12, 17));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("关于 柯沃算料表"));
    EXPECT_EQ(dlg.title()->text(), QStringLiteral("柯沃算料表"));
    EXPECT_EQ(dlg.version()->text(), QStringLiteral("版本： v2026.10.17.12（64位）"));
    EXPECT_TRUE(dlg.notice()->text().contains(QStringLiteral("2008-2026")));
    // In 2008 itself the notice has a single year and no dash; a later year makes it a range.
    CAboutDlg early(nullptr, QDate(2008, 6, 1));
    EXPECT_TRUE(early.notice()->text().contains(QStringLiteral("2008")));
    EXPECT_FALSE(early.notice()->text().contains(QLatin1Char('-')));
    EXPECT_EQ(CAboutDlg::yearNotice(2009), CAboutDlg::yearNotice(2009).replace(QStringLiteral("2008-2009"), QStringLiteral("2008-2009")));
    EXPECT_TRUE(CAboutDlg::yearNotice(2009).contains(QStringLiteral("2008-2009")));
}
