// The view's zoom window, panning, the frame notice, the find dialog's hooks and the cover field
// editors.
#include "SetrixInfo.h"
#include "cover.h"
#include "tableeditdlg.h"
#include "variable.h"
#include "view_util.h"

#include <QRubberBand>

#include <gtest/gtest.h>

namespace {
class FakeSearchDlg : public CVor_SearchDlgBase
{
public:
    explicit FakeSearchDlg(int* alive) : m_alive(alive) { ++*m_alive; }
    ~FakeSearchDlg() override { --*m_alive; }
    void attachView(CVor_TableViewBase* view, int mode) override
    {
        m_view = view;
        m_mode = mode;
    }
    void PostNcDestroy() override
    {
        if (m_view)
            m_view->OnSearchDialogClosed(this);
        delete this;
    }
    int m_mode = -1;
    CVor_TableViewBase* m_view = nullptr;
    int* m_alive;
};

class SearchView : public TestView
{
public:
    int viewType = 1;
    int made = 0;
    int alive = 0;
    int getViewType() override { return viewType; }
    CVor_SearchDlgBase* createSearchDlg() override
    {
        ++made;
        auto* d = new FakeSearchDlg(&alive);
        d->CreateDialogWindow("查找", 100, 60, this);
        return d;
    }
};

struct SettingsGuard
{
    int mode = Info_GetUserCustomTableEditMode();
    ~SettingsGuard() { Info_SetUserCustomTableEditMode(mode); }
};
} // namespace

TEST(TableViewMore, ZoomWindowFromTwoClicks)
{
    ViewFixture f;
    f.view.SendMessage(VOR_WM_ZOOMWIN);
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(f.view.getMouseState(), 1);
    QTest::mouseMove(f.view.widget(), QPoint(500, 300));
    auto* band = f.view.widget()->findChild<QRubberBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->geometry(), QRect(QPoint(300, 200), QPoint(500, 300)).normalized());
    QTest::mouseClick(f.view.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    EXPECT_EQ(f.view.isZoomWinMode(), 0);
    EXPECT_EQ(f.view.getMouseState(), 0);
    EXPECT_EQ(f.view.zoomed, 1);
    // A window 200 x 100 pixels of a client about 900 x 700: the factor grows by min(w/200, h/100).
    CRect client;
    f.view.GetClientRect(&client);
    EXPECT_NEAR(f.table.getScale(), std::min(client.Width() / 200.0, client.Height() / 100.0), 1e-9);
    EXPECT_GT(f.view.getHPos(), 0);
    EXPECT_LE(f.view.getHPos(), 100);
    EXPECT_GT(f.view.getVPos(), 0);
}

TEST(TableViewMore, DraggingPansWithinThePaper)
{
    ViewFixture f;
    f.table.setScale(3.0);
    f.view.setScrollPositions(50, 50);
    f.paint();
    QWidget* w = f.view.widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(450, 350));
    EXPECT_EQ(f.view.getMouseState(), 1);
    // Dragging right and down moves the page with the pointer: the positions go down.
    QMouseEvent move(QEvent::MouseMove, QPointF(550, 450), w->mapToGlobal(QPointF(550, 450)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    EXPECT_LT(f.view.getHPos(), 50);
    EXPECT_LT(f.view.getVPos(), 50);
    EXPECT_EQ(f.view.GetCursorShape(), IDC_SIZEALL);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(550, 450));
    EXPECT_EQ(f.view.getMouseState(), 0);

    // A page that fits the window has no scroll units: a drag moves nothing.
    f.table.setScale(1.0);
    f.table.m_scrollUnitX = f.table.m_scrollUnitY = 0;
    f.view.setScrollPositions(0, 0);
    f.paint();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(450, 350));
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(550, 450));
    EXPECT_EQ(f.view.getHPos(), 0);
    EXPECT_EQ(f.view.getVPos(), 0);
}

TEST(TableViewMore, NoticeGoesToTheThirdAncestorAtMost)
{
    NoticeFrame top, middle, inner;
    top.Create(nullptr, "top", WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &top, 1);
    inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &middle, 1);
    TestView view;
    view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &inner, 1);
    CountingTable table;
    table.addLines(40);
    table.setPageTo(1, 1);
    view.setTable(&table);
    view.SendMessage(VOR_WM_NEXTPAGE);
    EXPECT_EQ(top.notices, 1);
    EXPECT_EQ(middle.notices + inner.notices, 0);
    EXPECT_EQ(table.getCurPage(), 2);
}

TEST(TableViewMore, FindDialogOpensOnceAndOnlyInTheBarList)
{
    ViewFixture base;
    SearchView view;
    view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), &base.frame, 2);
    view.setTable(&base.table);
    view.SetFocus();
    QTest::keyClick(view.widget(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(view.getSearchDlg(), nullptr);
    EXPECT_EQ(static_cast<FakeSearchDlg*>(view.getSearchDlg())->m_mode, 1);
    EXPECT_TRUE(view.getSearchDlg()->IsWindowVisible());
    // Ctrl+F with the dialog open shows it as it was: its page is not switched.
    view.SetFocus();
    QTest::keyClick(view.widget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view.made, 1);
    EXPECT_EQ(static_cast<FakeSearchDlg*>(view.getSearchDlg())->m_mode, 1);
    view.showDlg(SW_HIDE);
    EXPECT_FALSE(view.getSearchDlg()->IsWindowVisible());
    // Undo closes it.
    view.SendMessage(VOR_WM_UNDO);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.getSearchDlg(), nullptr);
    EXPECT_EQ(view.alive, 0);
    // Another kind of view opens nothing.
    view.viewType = 3;
    view.SearchAndReplace(0);
    EXPECT_EQ(view.getSearchDlg(), nullptr);
    EXPECT_EQ(view.made, 1);
}

TEST(TableViewMore, CoverFieldsEditInPlaceOrInTheDialog)
{
    SettingsGuard keep;
    ViewFixture f;
    f.table.setFengmian(1);
    f.table.initTableCover();
    f.table.setPageTo(0, 1);
    f.paint();
    CVor_TableCover& cover = f.table.m_cover;
    ASSERT_GT(cover.getVarCount(), 2);
    CVor_Variable* var = cover.getVar(1);
    var->m_varType = VOR_VAR_TEXT;
    var->m_formula = "工程名称";
    cover.m_curRow = 1;
    cover.m_curCol = 0;
    ASSERT_EQ(cover.getCurVar(), var);

    // Text size of the current cover field: x 1.1 and x 0.9, truncated.
    var->m_txtHigh = 55;
    f.view.doTextbig();
    EXPECT_EQ(var->m_txtHigh, 60);
    f.view.doTextsmall();
    EXPECT_EQ(var->m_txtHigh, 54);

    // In place: the editor holds the field's text; Enter stores it in the field.
    Info_SetUserCustomTableEditMode(1);
    f.view.EditTableCoverVar(1, 0, CPoint(), &f.view);
    auto* edit = dynamic_cast<CVor_InPlaceedit*>(f.view.getInPlaceEdit());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit->widget(), QStringLiteral("AB"));
    QTest::keyClick(edit->widget(), Qt::Key_Return);
    f.settle();
    EXPECT_STREQ(var->m_formula.GetString(), "AB");

    // In the dialog: it is not moved over the field, takes the shared section and stores the text.
    Info_SetUserCustomTableEditMode(0);
    f.view.EditTableCoverVar(1, 0, CPoint(), &f.view);
    CVor_TableEditDlg* dlg = f.view.getCellEditDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->getRecordType(), -1);
    QTest::keyClicks(dlg->edit().widget(), QStringLiteral("CD"));
    QTest::keyClick(dlg->edit().widget(), Qt::Key_Return);
    f.settle();
    EXPECT_STREQ(var->m_formula.GetString(), "CD");
    EXPECT_EQ(f.view.getCellEditDlg(), nullptr);
    // A further edit deletes the dialog that ended.
    f.view.EditTableCoverVar(1, 0, CPoint(), &f.view);
    ASSERT_NE(f.view.getCellEditDlg(), nullptr);
    f.view.endEdit();
    f.settle();
}
