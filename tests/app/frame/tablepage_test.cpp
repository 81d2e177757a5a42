// The table page and the cover page of the property pane, edited as a user edits a property grid.
#include "tablepage.h"

#include "barproppane.h"
#include "mainframe.h"
#include "mykorvoapp.h"
#include "setupdoc.h"
#include "setupframe.h"

#include "barlist_test_util.h"
#include "codec.h"
#include "process/processtable.h"
#include "propertygrid.h"
#include "variable.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace barlisttest;
namespace P = VorTablePage;

namespace {
struct Page : ::testing::Test
{
    CVor_SetupTable table;
    CVor_PropertyGrid grid;
    int changes = 0;
    int refused = 0;

    void SetUp() override
    {
        grid.resize(360, 900);
        QObject::connect(&grid, &CVor_PropertyGrid::itemChanged, [this](int id) {
            if (P::onItemChanged(grid, table, id))
                ++changes;
            else
                ++refused;
        });
    }
    void build(CVor_TableBase& t)
    {
        P::build(grid, t);
        grid.show();
        QApplication::setActiveWindow(&grid);
        QApplication::processEvents();
    }
    void build() { build(table); }

    // Lets the closed editor go, so the next edit finds its own.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types into the row's editor and presses Enter.
    void type(int id, const QString& text)
    {
        ASSERT_TRUE(grid.editValue(id)) << id;
        auto* edit = grid.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text); // typed through an input method
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
    }
    // Opens the row's list and chooses the entry with this value.
    void choose(int id, int value)
    {
        ASSERT_TRUE(grid.editValue(id)) << id;
        auto* combo = grid.findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(value);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        settle();
    }
    // Clicks the value of a check row.
    void click(int id)
    {
        QTreeWidgetItem* it = grid.item(id);
        ASSERT_NE(it, nullptr);
        grid.scrollToItem(it);
        const QRect r = grid.visualItemRect(it);
        const QPoint at(grid.columnViewportPosition(1) + 10, r.center().y());
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    void clean()
    {
        table.setModified(0);
        table.setSortSteel(0);
        table.setYouhuaSteel(0);
    }
    void expectMarked()
    {
        EXPECT_TRUE(table.isModified());
        EXPECT_TRUE(table.isCanSortSteel());
        EXPECT_TRUE(table.isCanYouhuaSteel());
    }
};
} // namespace

TEST_F(Page, ShowsTheTableSettings)
{
    table.m_marginLeft = 25;
    table.m_orientation = 2;
    table.m_captions[1] = "钢筋 \n规格";
    build();
    EXPECT_EQ(grid.number(P::ID_MARGIN_LEFT), 25);
    EXPECT_EQ(grid.value(P::ID_ORIENTATION), QStringLiteral("横向"));
    // A title with a line break shows on one line, without its spaces.
    EXPECT_EQ(grid.value(P::ID_COL_TITLE + 1), QStringLiteral("钢筋规格"));
    EXPECT_EQ(grid.item(P::ID_COL_TITLE + 1)->text(0), QStringLiteral("第2列"));
    // Units only where the column has one; weights offer weight units.
    EXPECT_FALSE(grid.contains(P::ID_COL_UNIT + 0));
    EXPECT_EQ(grid.value(P::ID_COL_UNIT + 9), QStringLiteral("公斤(kg)"));
    EXPECT_EQ(grid.value(P::ID_COL_UNIT + 8), QStringLiteral("米(m)"));
    // The auto column's width is read-only, the others are edited.
    EXPECT_TRUE(grid.isReadOnly(P::ID_COL_WIDTH + table.m_stretchCol));
    EXPECT_TRUE(grid.isEditable(P::ID_COL_WIDTH + 0));
    // Title line 1 is selected; the footer lines with a caption are listed by their caption.
    EXPECT_EQ(grid.selectedId(), P::ID_TITLE_FIRST);
    EXPECT_EQ(grid.item(P::ID_TITLE_FIRST + 4)->text(0), QStringLiteral("编制"));
    EXPECT_TRUE(grid.contains(P::ID_DEFAULT_MEMBERS));
    // The unit rows of the last columns are apart from the auto column's row.
    EXPECT_EQ(grid.kind(P::ID_AUTO_COLUMN), CVor_PropertyGrid::Combo);
    EXPECT_EQ(grid.value(P::ID_AUTO_COLUMN), QStringLiteral("第11列"));
}

TEST_F(Page, AWiderColumnNarrowsTheAutoColumnAtOnce)
{
    table.m_stretchCol = 4;
    table.adjustColWidth();
    build();
    clean();
    ASSERT_TRUE(grid.isReadOnly(P::ID_COL_WIDTH + 4));
    grid.setItemExpanded(P::ID_COL_TITLE + 1, true);
    type(P::ID_COL_WIDTH + 1, QStringLiteral("9"));
    int others = 0;
    for (int k = 0; k < table.m_columnNum; ++k)
        if (k != 4)
            others += table.m_widths[k];
    EXPECT_EQ(table.m_widths[1], 9);
    EXPECT_EQ(table.m_widths[4], 100 - others);
    EXPECT_EQ(grid.number(P::ID_COL_WIDTH + 4), 100 - others);
    expectMarked();

    // Another auto column: the page is built again with that column's width read-only.
    QTreeWidgetItem* before = grid.item(P::ID_MARGIN_LEFT);
    choose(P::ID_AUTO_COLUMN, 6);
    EXPECT_EQ(table.m_stretchCol, 6);
    EXPECT_NE(grid.item(P::ID_MARGIN_LEFT), before);
    EXPECT_TRUE(grid.isReadOnly(P::ID_COL_WIDTH + 6));
    EXPECT_FALSE(grid.isReadOnly(P::ID_COL_WIDTH + 4));
    EXPECT_EQ(refused, 0);
}

TEST_F(Page, EditsReachTheirFields)
{
    build();
    clean();
    type(P::ID_MARGIN_TOP, QStringLiteral("18"));
    EXPECT_EQ(table.m_marginTop, 18);
    expectMarked();

    // Rows per page instead of a row height: the height row hides, the count row shows.
    choose(P::ID_ROW_MODE, 0);
    EXPECT_EQ(table.m_fixedRows, 0u);
    EXPECT_FALSE(grid.isItemHidden(P::ID_ROW_HEIGHT));
    EXPECT_TRUE(grid.isItemHidden(P::ID_ROWS_PER_PAGE));
    choose(P::ID_ROW_MODE, 1);
    EXPECT_TRUE(grid.isItemHidden(P::ID_ROW_HEIGHT));
    EXPECT_FALSE(grid.isItemHidden(P::ID_ROWS_PER_PAGE));

    // The sketch text height is shown in whole millimetres and stored in tenths, bars included.
    CVor_Variable sample;
    sample.m_txtHigh = 10;
    CVor_VariableArray vars;
    vars.Add(&sample);
    CVor_Steel* bar = addBar(table, {"1"})->getSteelBar();
    bar->setVarArray(vars);
    type(P::ID_SKETCH_TEXT, QStringLiteral("3"));
    EXPECT_EQ(table.m_dayangVarHigh, 30);
    // (The edit's commit may add the hidden standard variables after it.)
    ASSERT_GE(bar->getVarCount(), 1);
    EXPECT_EQ(bar->getVarArray()->GetAt(0)->m_txtHigh, 30);
    table.m_pageSummary = 0;
    build();
    EXPECT_EQ(grid.number(P::ID_SKETCH_TEXT), 3);

    // The edited column title replaces the title with its line break.
    type(P::ID_COL_TITLE + 0, QStringLiteral("编号"));
    EXPECT_EQ(table.m_captions[0], CString("编号"));
    type(P::ID_TITLE_FIRST, QStringLiteral("一层梁"));
    EXPECT_EQ(table.m_varTitle.m_formula, CString("一层梁"));
    type(P::ID_TITLE_FIRST + 6, QStringLiteral("2026-1-2"));
    EXPECT_EQ(table.m_varFootRight.m_formula, CString("2026-1-2"));
    choose(P::ID_LANGUAGE, 1);
    EXPECT_EQ(table.m_language, 1u);
    choose(P::ID_COL_UNIT + 9, 5);
    EXPECT_EQ(table.m_units[9], VOR_TUNIT_T);
    type(P::ID_DEFAULT_MEMBERS, QStringLiteral("4"));
    EXPECT_EQ(table.m_defaultEleNum, 4);

    // The summary rows follow the show flag.
    click(P::ID_SUMMARY_SHOW);
    EXPECT_EQ(table.m_pageSummary, 1);
    EXPECT_FALSE(grid.isItemHidden(P::ID_SUMMARY_WEIGHT));
    click(P::ID_SUMMARY_WEIGHT);
    EXPECT_EQ(table.m_sumWeight, 0);
    click(P::ID_SUMMARY_SHOW);
    EXPECT_EQ(table.m_pageSummary, 0);
    EXPECT_TRUE(grid.isItemHidden(P::ID_SUMMARY_WEIGHT));
    EXPECT_EQ(refused, 0);
}

TEST_F(Page, TheCurrentCellIsHighlighted)
{
    // A cell of the column-header row: that column's rows.
    table.setCurRow(0);
    table.setCurCol(3);
    build();
    EXPECT_EQ(grid.selectedId(), P::ID_COL_TITLE + 3);
    EXPECT_TRUE(grid.isItemExpanded(P::ID_COL_TITLE + 3));
    EXPECT_TRUE(grid.isHighlighted(P::ID_COL_TITLE + 3));
    EXPECT_TRUE(grid.isHighlighted(P::ID_COL_WIDTH + 3));
    EXPECT_FALSE(grid.isHighlighted(P::ID_COL_TITLE + 2));

    // A header field: its title line.
    table.setCurRow(VOR_ROW_FIELD);
    table.setCurCol(2);
    build();
    EXPECT_TRUE(grid.isHighlighted(P::ID_TITLE_FIRST + 2));
    EXPECT_FALSE(grid.isHighlighted(P::ID_COL_TITLE + 2));

    // A page-summary row: the summary category opens, the table category closes.
    table.m_pageSummary = 1;
    table.setCurRow(table.pageRowNum() + 1);
    table.setCurCol(0);
    build();
    EXPECT_EQ(grid.selectedId(), P::ID_SUMMARY_SHOW);
    EXPECT_TRUE(grid.isItemExpanded(P::CAT_SUMMARY));
    EXPECT_FALSE(grid.isItemExpanded(P::CAT_TABLE));
    for (int id = P::ID_SUMMARY_SHOW; id <= P::ID_SUMMARY_JOINT; ++id)
        EXPECT_TRUE(grid.isHighlighted(id)) << id;

    grid.resize(360, 640);
    grid.grab().save(QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/tablepage.png"));
}

TEST_F(Page, ACollapsedCategoryStaysCollapsedAcrossRebuilds)
{
    build();
    QTreeWidgetItem* margins = grid.item(P::CAT_MARGINS);
    grid.collapseItem(margins);
    build();
    EXPECT_FALSE(grid.isItemExpanded(P::CAT_MARGINS));
    EXPECT_TRUE(grid.isItemExpanded(P::CAT_ROWS));
}

TEST_F(Page, AProcessingTableHasTheSummaryCategoryWithoutItems)
{
    CVor_ProcessTable process;
    P::build(grid, process);
    EXPECT_TRUE(grid.contains(P::CAT_SUMMARY));
    EXPECT_FALSE(grid.contains(P::ID_SUMMARY_SHOW));
    EXPECT_FALSE(grid.contains(P::ID_DEFAULT_MEMBERS));
}

TEST_F(Page, ChangesOutsideTheTablesListsAreIgnored)
{
    build();
    clean();
    // Ids the page did not make, or that name columns the table does not have, change nothing.
    const struct
    {
        int id;
        bool ours;
    } cases[] = {
        {P::ID_COL_WIDTH + 20, true}, {P::ID_COL_UNIT + 25, true}, {P::ID_COVER_BASE + 10 * 40 + 1, true},
        {101, false},                  {4001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(P::ownsId(c.id), c.ours);
        EXPECT_FALSE(P::onItemChanged(grid, table, c.id));
    }
    EXPECT_FALSE(table.isModified());

    // More columns than the page has ids for: the page stops at its last id, whatever the file said.
    CVor_SetupTable wide;
    wide.m_columnNum = 40;
    wide.m_captions.SetSize(40);
    wide.m_widths.SetSize(40);
    wide.m_units.SetSize(40);
    for (int k = 0; k < 40; ++k) {
        wide.m_captions[k] = "c";
        wide.m_units[k] = VOR_TUNIT_MM;
    }
    P::build(grid, wide);
    EXPECT_TRUE(grid.contains(P::ID_COL_TITLE + P::MAX_COLUMNS - 1));
    EXPECT_EQ(grid.kind(P::ID_COL_WIDTH), CVor_PropertyGrid::Number);
    EXPECT_EQ(grid.kind(P::ID_AUTO_COLUMN), CVor_PropertyGrid::Combo);
}

TEST_F(Page, CoverPage)
{
    table.initTableCover();
    ASSERT_GE(table.m_cover.getVarCount(), 3);
    table.m_cover.m_curRow = 1;
    table.m_cover.m_vars[1]->m_txtHigh = 50;
    table.setFengmian(0);
    table.setPageTo(0, 0);
    ASSERT_EQ(table.getCurPage(), 0);
    build();
    clean();
    const int line = P::ID_COVER_BASE + 10 * 1;
    EXPECT_TRUE(grid.contains(P::ID_PRINT_COVER));
    EXPECT_FALSE(grid.contains(P::ID_MARGIN_LEFT));
    EXPECT_EQ(grid.value(line + 3), QStringLiteral("5.0"));
    EXPECT_EQ(grid.selectedId(), line + 5);
    EXPECT_TRUE(grid.isHighlighted(line + 5));

    CVor_Variable* v = table.m_cover.m_vars[1];
    type(line + 1, QStringLiteral("工程名称"));
    EXPECT_EQ(v->m_formula, CString("工程名称"));
    choose(line + 2, 2);
    EXPECT_EQ(v->m_align, 2u);
    type(line + 3, QStringLiteral("7.25"));
    EXPECT_EQ(v->m_txtHigh, 72);
    type(line + 4, QStringLiteral("12"));
    EXPECT_EQ(table.m_cover.m_heights[1], 12);
    click(P::ID_PRINT_COVER);
    EXPECT_EQ(table.haveFengmian(), 1);
    expectMarked();
    EXPECT_EQ(refused, 0);
}

namespace {
struct InWindow : ::testing::Test
{
    CMykorvoApp app;
    CVEXASetUpDoc* doc = nullptr;
    CVEXASetUpFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance({}));
        app.mainFrame()->resize(1600, 1000);
        doc = dynamic_cast<CVEXASetUpDoc*>(app.setUpTemplate->OpenDocumentFile(nullptr));
        ASSERT_TRUE(doc);
        frame = dynamic_cast<CVEXASetUpFrame*>(doc->GetFrames().front());
        ASSERT_TRUE(frame);
        QApplication::processEvents();
    }
};
} // namespace

TEST_F(InWindow, ThePropertiesPaneShowsTheTablePageAndItsEditsReachTheDocument)
{
    CVor_SetupTable& t = *doc->setupTable;
    t.clearSelect();
    t.setCurRow(0);
    t.setCurCol(1);
    frame->attachTable(&t);
    CSteelPropertiesPane* pane = frame->propertiesPane();
    ASSERT_NE(pane, nullptr);
    pane->refresh(2);
    CVor_PropertyGrid& g = *pane->grid();
    ASSERT_TRUE(g.contains(P::ID_MARGIN_LEFT));
    EXPECT_TRUE(g.isHighlighted(P::ID_COL_TITLE + 1));

    t.setModified(0);
    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(g.editValue(P::ID_MARGIN_LEFT));
    QLineEdit* edit = nullptr;
    for (QLineEdit* l : g.viewport()->findChildren<QLineEdit*>())
        if (l->isVisible())
            edit = l;
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("22"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The repaint request is posted to the frame.
    for (int i = 0; i < 10 && !doc->IsModified(); ++i)
        QApplication::processEvents();
    EXPECT_EQ(t.m_marginLeft, 22);
    EXPECT_TRUE(t.isModified());
    // The frame's repaint carried the flag to the document.
    EXPECT_TRUE(doc->IsModified());

    if (QWidget* w = frame->pane(CVEXASetUpFrame::PANE_PROPERTY)) {
        w->resize(320, 700);
        w->grab().save(QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/tablepage_pane.png"));
    }
}

// The pane never scrolls sideways: at its usual width and narrowed, on the bar page and the table
// page, whatever item the keys select, every caption starts at the pane's left edge.
TEST_F(InWindow, ThePaneShowsItsCaptionsFromTheLeftEdge)
{
    CMainFrame* main = app.mainFrame();
    main->show();
    CVor_SetupTable& t = *doc->setupTable;
    frame->attachTable(&t);
    CSteelPropertiesPane* pane = frame->propertiesPane();
    ASSERT_NE(pane, nullptr);
    QDockWidget* dock = frame->pane(CVEXASetUpFrame::PANE_PROPERTY);
    ASSERT_NE(dock, nullptr);
    auto* inner = qobject_cast<QMainWindow*>(dock->parentWidget());
    ASSERT_NE(inner, nullptr);
    dock->show();
    CVor_PropertyGrid& g = *pane->grid();
    const struct
    {
        const char* what;
        int page;
        int width; // 0: as the window lays it out
    } cases[] = {{"table page", 2, 0}, {"table page, narrow", 2, 150}, {"bar page, narrow", 1, 150},
                 {"table page, wide", 2, 420}};
    for (const auto& c : cases) {
        if (c.width > 0)
            inner->resizeDocks({dock}, {c.width}, Qt::Horizontal);
        pane->refresh(c.page);
        QApplication::processEvents();
        ASSERT_GT(g.topLevelItemCount(), 0) << c.what;
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Home);
        for (int step = 0; step < 40; ++step) {
            EXPECT_EQ(g.columnViewportPosition(0), 0) << c.what << ", item " << step;
            EXPECT_EQ(g.horizontalScrollBar()->value(), 0) << c.what << ", item " << step;
            EXPECT_LE(g.columnWidth(0) + g.columnWidth(1), g.viewport()->width()) << c.what;
            QTest::keyClick(&g, Qt::Key_Down);
        }
        QDir().mkpath(QStringLiteral(KORVO_BINARY_DIR "/test-output"));
        if (c.width == 150)
            dock->grab().save(QStringLiteral(KORVO_BINARY_DIR "/test-output/pane-narrow-page%1.png").arg(c.page));
    }
}
