// The base table view driven as a user drives it: private messages of the frame, the wheel, the
// scroll bars, clicks with Ctrl and Shift, keys, and what it paints.
#include "SetrixInfo.h"
#include "backends.h"
#include "picturecheck.h"
#include "testsupport.h"
#include "view_util.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Restores the wheel settings after a test.
struct WheelSettings
{
    WheelSettings()
        : plain(Info_UserCustomGunLun()), ctrl(Info_UserCustomCtrlGunLun()), edit(Info_GetUserCustomTableEditMode())
    {
    }
    ~WheelSettings()
    {
        Info_UserCustomSetGunLun(plain);
        Info_UserCustomSetCtrlGunLun(ctrl);
        Info_SetUserCustomTableEditMode(edit);
    }
    int plain, ctrl, edit;
};
} // namespace

TEST(TableView, ZoomMessagesKeepTheirLimits)
{
    struct Case
    {
        double start;
        UINT message;
        double expected;
        bool repaints;
    };
    const Case cases[] = {
        {3.9, VOR_WM_ZOOMOUT, 4.0, true},  {4.0, VOR_WM_ZOOMOUT, 4.0, false}, {2.0, VOR_WM_ZOOMOUT, 2.4, true},
        {0.7, VOR_WM_ZOOMIN, 0.6, true},   {0.6, VOR_WM_ZOOMIN, 0.6, true},   {2.5, VOR_WM_ZOOMFIT, 1.0, true},
    };
    ViewFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " message " + std::to_string(c.message - WM_USER));
        f.table.setScale(c.start);
        f.settle();
        const int before = f.view.paints;
        f.view.SendMessage(c.message);
        EXPECT_NEAR(f.table.getScale(), c.expected, 1e-9);
        f.settle();
        EXPECT_EQ(f.view.paints > before, c.repaints);
    }
    // Without a table the handlers do nothing; the zoom window mode is set in any case.
    TestView bare;
    bare.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    EXPECT_EQ(bare.SendMessage(VOR_WM_ZOOMOUT), 0);
    bare.SendMessage(VOR_WM_ZOOMWIN);
    EXPECT_EQ(bare.isZoomWinMode(), 1);
}

TEST(TableView, WheelZoomsScrollsOrTurnsPagesAsSet)
{
    WheelSettings keep;
    ViewFixture f(40);
    QPoint centre = f.view.widget()->mapToGlobal(QPoint(450, 350));
    auto wheel = [&](int delta) {
        f.view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(centre.x(), centre.y()));
    };
    Info_UserCustomSetGunLun(1);
    struct Case
    {
        double start;
        int delta;
        double expected;
    };
    const Case zooms[] = {{1.2, -120, 1.2}, {18.0, 120, 20.0}, {20.0, 120, 20.0}, {2.0, -120, 1.6}, {1.0, 120, 1.2}};
    for (const Case& c : zooms) {
        SCOPED_TRACE(c.start);
        f.table.setScale(c.start);
        f.paint();
        wheel(c.delta);
        EXPECT_NEAR(f.table.getScale(), c.expected, 1e-9);
        EXPECT_GE(f.view.getHPos(), 0);
        EXPECT_LE(f.view.getVPos(), 100);
    }

    // Scrolling by 5 with no further clamping: 3 goes to -2 and stays, then back to 3.
    Info_UserCustomSetGunLun(0);
    f.table.setScale(2.0);
    f.view.setScrollPositions(0, 3);
    wheel(120);
    EXPECT_EQ(f.view.getVPos(), -2);
    wheel(120);
    EXPECT_EQ(f.view.getVPos(), -2);
    wheel(-120);
    EXPECT_EQ(f.view.getVPos(), 3);

    // A wheel turned by the user comes the same way: with Ctrl it takes the Ctrl setting.
    Info_UserCustomSetCtrlGunLun(1);
    f.table.setScale(2.0);
    f.paint();
    QWheelEvent turn(QPointF(450, 350), QPointF(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.view.widget(), &turn);
    EXPECT_NEAR(f.table.getScale(), 2.4, 1e-9);

    // Paging: down is the next page, up the previous.
    Info_UserCustomSetGunLun(2);
    f.table.setPageTo(1, 1);
    wheel(-120);
    EXPECT_EQ(f.table.getCurPage(), 2);
    wheel(120);
    EXPECT_EQ(f.table.getCurPage(), 1);
}

TEST(TableView, ScrollBarCodesMoveByOneOrFive)
{
    ViewFixture f;
    struct Case
    {
        int start;
        UINT code;
        int expected;
    };
    const Case cases[] = {{96, SB_PAGEDOWN, 100}, {5, SB_PAGEUP, 0}, {100, SB_LINEDOWN, 100}, {50, SB_PAGEDOWN, 55},
                          {50, SB_PAGEUP, 45},    {0, SB_LINEUP, 0},   {7, SB_TOP, 6},         {7, SB_ENDSCROLL, 7}};
    f.table.setScale(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " code " + std::to_string(c.code));
        f.view.setScrollPositions(float(c.start), float(c.start));
        f.view.SendMessage(WM_VSCROLL, MAKEWPARAM(int(c.code), 0));
        f.view.SendMessage(WM_HSCROLL, MAKEWPARAM(int(c.code), 0));
        EXPECT_EQ(f.view.getVPos(), c.expected);
        EXPECT_EQ(f.view.getHPos(), c.expected);
        EXPECT_EQ(f.view.GetScrollPos(SB_VERT), c.expected);
    }
    // The thumb position is taken as it is.
    f.view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37));
    EXPECT_EQ(f.view.getVPos(), 37);
    // At a zoom below 1.1 the next paint hides the bars and resets both positions.
    f.paint();
    EXPECT_TRUE(f.view.IsScrollBarShown(SB_VERT));
    f.table.setScale(1.05);
    f.paint();
    EXPECT_FALSE(f.view.IsScrollBarShown(SB_VERT));
    EXPECT_EQ(f.view.getVPos(), 0);
    EXPECT_EQ(f.view.getHPos(), 0);
}

TEST(TableView, ClicksSelectWithCtrlAndShift)
{
    ViewFixture f;
    struct Case
    {
        std::vector<int> before;
        Qt::KeyboardModifiers mods;
        int row;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{3, 5}, Qt::ShiftModifier, 7, {3, 4, 5, 6, 7}},
        {{9, 12}, Qt::ShiftModifier, 7, {7, 8, 9}},
        {{}, Qt::ShiftModifier, 4, {4}},
        {{3, 5}, Qt::ControlModifier, 5, {3}},
        {{3}, Qt::ControlModifier, 8, {3, 8}},
        {{3, 5}, Qt::NoModifier, 6, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        f.table.clearSelect();
        for (size_t i = 0; i < c.before.size(); ++i)
            f.table.AddSelect(c.before[i], i == 0 ? 1 : 0);
        f.paint();
        QTest::mouseClick(f.view.widget(), Qt::LeftButton, c.mods, f.cellPoint(c.row, 1));
        EXPECT_EQ(sorted(f.selection()), c.after);
    }
    // A plain click on the current cell opens its editor; elsewhere it makes the cell current.
    f.table.setCurRow(2);
    f.table.setCurCol(2);
    f.paint();
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, f.cellPoint(2, 2));
    ASSERT_EQ(f.view.editCells.size(), 1u);
    EXPECT_EQ(f.view.editCells[0], std::make_pair(2, 2));
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, f.cellPoint(4, 1));
    EXPECT_EQ(f.table.getCurRow(), 4);
    EXPECT_EQ(f.table.getCurCol(), 1);
    // The caption row (row 0) clears the selection and becomes current.
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, f.cellPoint(0, 1));
    EXPECT_TRUE(f.selection().empty());
    EXPECT_EQ(f.table.getCurRow(), 0);
    // Outside the paper nothing is hit: the selection is cleared.
    f.table.AddSelect(3, 1);
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(f.selection().empty());
}

TEST(TableView, KeysOfTheView)
{
    ViewFixture f(40);
    f.view.SetFocus();
    QWidget* w = f.view.widget();
    // Ctrl+C copies only from a table that may be edited.
    f.table.AddSelect(2, 1);
    f.table.setReadOnly(1);
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.table.copies, 0);
    f.table.setReadOnly(0);
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.table.copies, 1);
    EXPECT_EQ(f.view.isCtrlKeyDown(), 0);
    // Page keys turn pages and tell the frame; Home and End do not tell it.
    const int notices = f.frame.notices;
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(f.table.getCurPage(), 2);
    EXPECT_EQ(f.table.getSelection(), std::vector<int>{1});
    EXPECT_EQ(f.frame.notices, notices + 1);
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(f.table.getCurPage(), 1);
    EXPECT_EQ(f.frame.notices, notices + 1);
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(f.table.getCurPage(), f.table.getPages());
    QTest::keyClick(w, Qt::Key_Home);
    // Down selects the next line; Ctrl+A the whole page.
    f.table.clearSelect();
    f.table.AddSelect(3, 1);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(f.table.getSelection(), std::vector<int>{4});
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.table.getSelection().size(), 16u);
}

TEST(TableView, TypingOnAHeaderFieldOpensItsEditorWithTheKey)
{
    WheelSettings keep;
    Info_SetUserCustomTableEditMode(1);
    ViewFixture f;
    f.table.setCurRow(VOR_ROW_FIELD);
    f.table.setCurCol(0);
    f.paint();
    f.view.SetFocus();
    QTest::keyClick(f.view.widget(), Qt::Key_5);
    f.settle();
    auto* edit = dynamic_cast<CVor_InPlaceedit*>(f.view.getInPlaceEdit());
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "5");
    EXPECT_EQ(edit->GetDlgCtrlID(), VOR_FIELD_EDIT_ID);
    EXPECT_EQ(f.view.getCurEditVar(), &f.table.m_varTitle);
    // Enter ends it; the view forgets the editor.
    QTest::keyClick(edit->widget(), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);
    EXPECT_EQ(f.view.isHaveEditWnd(), 0);
    // A field that is not a text field opens nothing.
    f.table.m_varTitle.m_varType = VOR_VAR_EDITABLE;
    f.view.SetFocus();
    QTest::keyClick(f.view.widget(), Qt::Key_6);
    f.settle();
    EXPECT_EQ(f.view.getInPlaceEdit(), nullptr);
}

TEST(TableView, PaintsWhatTheTableDraws)
{
    ViewFixture f;
    f.table.setScale(1.5);
    f.view.setScrollPositions(20, 10);
    // The first paint at this zoom shows the scroll bars, which narrow the client area.
    f.paint();
    CRect client;
    f.view.GetClientRect(&client);
    CRecordDC viewDc(96.0, client.Width(), client.Height());
    f.view.OnDraw(&viewDc);

    CRecordDC tableDc(96.0, client.Width(), client.Height());
    tableDc.SetMapMode(MM_ANISOTROPIC);
    tableDc.SetWindowExt(254, 254);
    tableDc.SetViewportExt(96, 96);
    CRect lp = client;
    tableDc.DPtoLP(&lp);
    tableDc.ClearRecords();
    f.table.m_scrollX = 20;
    f.table.m_scrollY = 10;
    f.table.Draw(&tableDc, lp);

    const auto& v = viewDc.Records();
    const auto& t = tableDc.Records();
    ASSERT_GT(t.size(), 20u);
    // The view fills its client area with the grey brush, then makes exactly the table's calls.
    const auto at = std::search(v.begin(), v.end(), t.begin(), t.end());
    ASSERT_NE(at, v.end());
    const std::string fill = "Rectangle(" + std::to_string(lp.left) + "," + std::to_string(lp.top) + ","
                             + std::to_string(lp.right) + "," + std::to_string(lp.bottom) + ")";
    EXPECT_NE(std::find(v.begin(), at, fill), at);
    EXPECT_NE(std::find(v.begin(), at, std::string("SelectStockObject(2)")), at);
    // Only restoring the mapping follows.
    for (auto it = at + long(t.size()); it != v.end(); ++it)
        EXPECT_EQ(it->rfind("Set", 0), 0u) << *it;
}

TEST(TableView, PictureOfTheViewZoomedShowsTheSelectionAndTheEditor)
{
    WheelSettings keep;
    Info_SetUserCustomTableEditMode(1);
    ViewFixture f;
    f.table.setScale(1.5);
    f.view.setScrollPositions(10, 5);
    f.table.clearSelect();
    f.table.AddSelect(2, 1);
    f.table.AddSelect(3, 0);
    f.table.AddSelect(4, 0);
    f.paint();
    f.table.setCurRow(VOR_ROW_FIELD);
    f.table.setCurCol(0);
    f.paint();
    f.view.SetFocus();
    QTest::keyClick(f.view.widget(), Qt::Key_F2);
    f.settle();
    ASSERT_NE(f.view.getInPlaceEdit(), nullptr);
    const QImage img = f.view.widget()->grab().toImage();
    const QString dir = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    ASSERT_TRUE(img.save(dir + QStringLiteral("/tableview.png")));
    // The editor lies over the title, inside the view, with the title's text selected in it.
    QWidget* edit = f.view.getInPlaceEdit()->widget();
    const QRect editor = edit->geometry();
    EXPECT_TRUE(QRect(0, 0, img.width(), img.height()).contains(editor));
    EXPECT_GT(korvo_test::pixelsNear(img, editor, edit->palette().color(QPalette::Active, QPalette::Highlight), 16),
              editor.height() * 4);
    EXPECT_GT(korvo_test::markedIn(img, editor), 100) << "the title's text";
    // The three selected rows are one band of the selection colour under it, the rows around it
    // plain paper.
    auto selected = [](QRgb c) { return qBlue(c) > qRed(c) + 40 && qBlue(c) > 200; };
    const int x = editor.center().x();
    std::vector<std::pair<int, int>> bands; // first and last row of pixels
    for (int y = editor.bottom() + 1; y < img.height(); ++y) {
        if (!selected(img.pixel(x, y)))
            continue;
        if (bands.empty() || bands.back().second < y - 3) // the grid lines between rows join
            bands.emplace_back(y, y);
        else
            bands.back().second = y;
    }
    ASSERT_EQ(bands.size(), 1u);
    const int band = bands[0].second - bands[0].first + 1;
    EXPECT_GT(band, 100);
    const int row = band / 3;
    for (const QRect& plain : {QRect(x, bands[0].first - row + 4, 1, row - 8), QRect(x, bands[0].second + 4, 1, row - 8)})
        EXPECT_EQ(korvo_test::pixelsNear(img, plain, Qt::white, 4), row - 8) << "the rows above and below";
    f.view.endEdit();
    f.settle();
}

TEST(TableView, CalculatorKeysStartOnlyTheProgramOfTheSettings)
{
    ViewFixture f;
    const QString dir = korvo_test::freshDir("calc");
    const QString mark = dir + QStringLiteral("/started");
    const QString script = dir + QStringLiteral("/calc.sh");
    {
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QByteArray("#!/bin/sh\necho x >> '") + mark.toUtf8() + QByteArray("'\n"));
    }
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    f.view.SetFocus();
    // Empty setting: nothing starts.
    CVor_TableViewBase::setCalculatorPath(CString());
    QTest::keyClick(f.view.widget(), Qt::Key_F10);
    f.view.OnKeyDown(VK_F12, 1, 0);
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(mark));
    // A relative name is not looked up anywhere.
    CVor_TableViewBase::setCalculatorPath("calc.sh");
    QTest::keyClick(f.view.widget(), Qt::Key_F10);
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(mark));
    CVor_TableViewBase::setCalculatorPath(Vor_FromQString(script));
    QTest::keyClick(f.view.widget(), Qt::Key_F10);
    for (int i = 0; i < 100 && !QFile::exists(mark); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(mark));
    CVor_TableViewBase::setCalculatorPath(CString());
}
