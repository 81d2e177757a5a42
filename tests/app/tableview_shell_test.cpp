// The main frame driving a real table view of the tables library in a document frame.
#include "../tables/faketable.h"
#include "docframes.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "promptrecorder.h"
#include "shellids.h"
#include "tableview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Builds the application with its main frame, one document and one table view over a fake table,
// then works it the way a user would. The fixture links the parts from the outside in:
// application, document, child frame, view, table. Tests act through commands, keys typed into the
// page and zoom boxes, or messages sent to the view, and read the effect back from the table or
// the boxes. Updates between view, frame and boxes pass through the event loop, so it is run
// before the boxes are read.
class PaintedView : public CVor_TableViewBase
{
public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // Painting goes straight to OnDraw with a paint DC and stops here; the other messages keep
        // the base view's handling.
        if (m == WM_PAINT) {
            CPaintDC dc(this);
            OnDraw(&dc);
            return 0;
        }
        return CVor_TableViewBase::WindowProc(m, w, l);
    }
};

struct ShellWithTable : ::testing::Test
{
    // Members are destroyed in reverse order: the view goes before its table, and the application
    // goes last.
    CMykorvoApp app;
    CFakeTable table;
    PaintedView view;
    CVEXADocFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame* main = app.mainFrame();
        // The window state is cleared first, since a maximized window would not keep the size set
        // next.
        main->setWindowState(Qt::WindowNoState);
        main->resize(2000, 800);
        frame = new CVEXADocFrame;
        auto* doc = new CVEXAPendingDoc;
        doc->SetTitle("配料单");
        app.setUpTemplate->AddDocument(doc);
        frame->SetDocument(doc);
        doc->AddFrame(frame);
        // The rectangle is only a starting size; the layout below takes over the view's geometry.
        ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame->wnd(), 1));
        auto* lay = new QVBoxLayout(frame);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(view.widget());
        table.addLines(40);
        table.setReadOnly(0);
        table.setPageTo(1, 1);
        view.setTable(&table);
        view.SetDocument(doc);
        frame->SetActiveView(&view);
        main->AddChildFrame(frame);
        // Key focus needs an active window, and the boxes are driven by key clicks.
        QApplication::setActiveWindow(main);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The view lets go of the table while the table still exists; the members are destroyed
        // after TearDown.
        view.setTable(nullptr);
        view.SetDocument(nullptr);
    }
    CMainFrame* main() { return app.mainFrame(); }
    void type(QComboBox* box, const QString& text)
    {
        box->lineEdit()->setFocus();
        // Without select and delete the new digits would join the old text. Return is what commits
        // the entry.
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
    }
};
}

TEST_F(ShellWithTable, TheFrameFindsTheViewAndItsTable)
{
    EXPECT_EQ(main()->getActiveTableView(), &view);
    // With a single page, the steps to page 2 and to the last page would prove nothing.
    ASSERT_GT(table.getPages(), 1);
    // The weight pane is live; the base view weighs nothing.
    Vor_RequestCommandUpdate();
    QApplication::processEvents();
    EXPECT_TRUE(main()->weightPane()->isEnabled());
    EXPECT_EQ(main()->weightPane()->text(), QStringLiteral("重量:0.00"));
    // Find needs the bar-list view; the page commands need only a view.
    CCmdUI find;
    find.m_nID = ID_FIND;
    find.DoUpdate(main());
    EXPECT_FALSE(find.m_bEnabled);
    CCmdUI next;
    next.m_nID = ID_PAGE_NEXT;
    next.DoUpdate(main());
    EXPECT_TRUE(next.m_bEnabled);
    main()->ExecuteCommand(ID_PAGE_NEXT);
    EXPECT_EQ(table.getCurPage(), 2);
    main()->ExecuteCommand(ID_PAGE_LAST);
    EXPECT_EQ(table.getCurPage(), table.getPages());
    main()->ExecuteCommand(ID_PAGE_FIRST);
    // First means page 1, not the cover at 0.
    EXPECT_EQ(table.getCurPage(), 1);
}

TEST_F(ShellWithTable, PageAndZoomBoxesDriveTheView)
{
    PromptRecorder rec;
    const int pages = table.getPages();
    type(main()->pageBox(), QStringLiteral("0"));
    EXPECT_EQ(table.getCurPage(), 0);
    type(main()->pageBox(), QString::number(pages));
    EXPECT_EQ(table.getCurPage(), pages);
    EXPECT_TRUE(rec.prompts().empty());
    // One past the end and a number with a letter behind it are both refused, each with its own
    // prompt, and the page stays.
    type(main()->pageBox(), QString::number(pages + 1));
    type(main()->pageBox(), QStringLiteral("1a"));
    ASSERT_EQ(rec.prompts().size(), 2u);
    CString expected;
    expected.Format("请输入0到%d之间的页码，0表示封面。", pages);
    EXPECT_EQ(rec.prompts()[0].text, expected);
    EXPECT_EQ(table.getCurPage(), pages);

    type(main()->zoomBox(), QStringLiteral("125"));
    EXPECT_DOUBLE_EQ(table.getScale(), 1.25);
    EXPECT_EQ(main()->zoomBox()->currentText(), QStringLiteral("125%"));
    // A zoom of 0 is refused and leaves 1.25 in force.
    type(main()->zoomBox(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(table.getScale(), 1.25);
}

TEST_F(ShellWithTable, ATurnedPageReachesThePageBox)
{
    // The view tells its frame after a page change; the box shows the page when it has no focus.
    main()->setFocus();
    view.SendMessage(VOR_WM_NEXTPAGE);
    QApplication::processEvents();
    EXPECT_EQ(main()->pageBox()->currentText(), QString::number(table.getCurPage()));
    // The extra entry is page 0, the cover.
    EXPECT_EQ(main()->pageBox()->count(), table.getPages() + 1);
}

TEST_F(ShellWithTable, PictureOfTheMainWindow)
{
    // For review by eye: the frame with its bars, the project pane and a table page.
    main()->resize(1500, 900);
    view.SendMessage(VOR_WM_ZOOMFIT);
    Vor_RequestCommandUpdate();
    QApplication::processEvents();
    const QImage image = main()->grab().toImage();
    const QString out = QStringLiteral(KORVO_BINARY_DIR "/test-output/mainframe.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    EXPECT_TRUE(image.save(out));
    // grab() scales with the device pixel ratio, so this size holds at a ratio of 1.
    EXPECT_EQ(image.size(), QSize(1500, 900));
}
