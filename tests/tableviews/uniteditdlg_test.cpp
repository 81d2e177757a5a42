// The member unit editor: the label preview, the unit grid with its buttons, and OK and Cancel
// from a unit line of the bar list.
#include "uniteditdlg.h"

#include "codec.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialogs name each control "c" plus its numeric id, so id 2035 is found as "c2035". A missing
// control, or one of another class, fails the expectation and comes back as null, which the
// callers then dereference.
template <class W>
W* child(QWidget* d, int id)
{
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Looks the control up as QAbstractButton, so one helper serves push buttons and check boxes.
void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    const bool box = qobject_cast<QCheckBox*>(b);
    // A null point makes QTest click the middle of the widget. In a wide check box the middle can
    // lie beyond the indicator and its text, so the click goes 8 pixels from the left edge
    // instead.
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

QString preview(QWidget* d)
{
    return child<QLabel>(d, 4000)->text();
}

// Picks an entry of a drop list with the keyboard.
void pick(QWidget* d, int id, const QString& text)
{
    auto* box = child<QComboBox>(d, id);
    const int to = box->findText(text);
    // A failed ASSERT leaves just this helper, and the calling test carries on with the old
    // selection.
    ASSERT_GE(to, 0) << qPrintable(text);
    box->setFocus();
    // One of the two loops does the work, depending on which side of the current entry the target
    // lies. Real key presses make the box send the signals it sends for a user.
    while (box->currentIndex() < to)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > to)
        QTest::keyClick(box, Qt::Key_Up);
}

// The rectangle is in viewport coordinates, which is why the mouse events below go to the viewport
// and not to the grid itself.
QRect cellRect(QTableWidget* grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col));
}

void clickCell(QTableWidget* grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(grid, row, col).center());
}

void editCell(QTableWidget* grid, int row, int col, const QString& text)
{
    const QPoint at = cellRect(grid, row, col).center();
    // The first click makes the cell current, and the double click then opens its editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    // An editor from an earlier edit may still be a child of the viewport while it waits for
    // deletion, so the visible one is taken.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // Selecting the old text first makes the typed text replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The item delegate commits on the next turn of the event loop.
    QCoreApplication::processEvents();
}

QString cell(QTableWidget* grid, int row, int col)
{
    return grid->item(row, col) ? grid->item(row, col)->text() : QString();
}

// Three units need four locations, since unit i lies between locations i and i + 1: A is 1 to 2, B
// is 2 to 3 and C is 3 to 4.
void fill(CVor_UnitEditDlg& dlg)
{
    for (const char* n : {"A", "B", "C"})
        dlg.m_names.Add(n);
    for (const char* l : {"1", "2", "3", "4"})
        dlg.m_locs.Add(l);
    dlg.m_start = "A";
    dlg.m_end = "C";
    dlg.mergeUnitNames = 1;
    dlg.sameBarsInUnits = 0;
    dlg.unitLabelStyle = 2;
}

// Call this before opening the dialog, because a modal call does not return until the dialog
// closes. The timer ticks inside the dialog's own event loop and passes the active modal dialog to
// act.
void onModal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The timer stops before act runs, since act may process events itself, as editCell
            // does, and another tick would start it a second time.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

} // namespace

TEST(UnitEditDialog, PreviewFollowsTheChoices)
{
    CVor_UnitEditDlg dlg;
    fill(dlg);
    dlg.show();
    EXPECT_EQ(preview(&dlg), QStringLiteral("A～C（1～4）;  各单元之间钢筋不同"));
    // These two fields show the locations of the start unit A and of the end unit C.
    EXPECT_EQ(child<QLineEdit>(&dlg, 2021)->text(), QStringLiteral("1～2"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 2023)->text(), QStringLiteral("3～4"));
    click(&dlg, 2028);
    EXPECT_EQ(preview(&dlg), QStringLiteral("A,B,C（1～4）;  各单元之间钢筋不同"));
    // The end list starts at the start unit.
    pick(&dlg, 2020, QStringLiteral("B"));
    EXPECT_EQ(child<QComboBox>(&dlg, 2022)->count(), 2);
    pick(&dlg, 2022, QStringLiteral("B"));
    // With one unit left the preview drops the remark on differing bars, and B shows its own pair
    // of locations, 2 and 3.
    EXPECT_EQ(preview(&dlg), QStringLiteral("B（2～3）"));
    EXPECT_EQ(dlg.m_start, CString("B"));
    EXPECT_EQ(dlg.m_end, CString("B"));
    EXPECT_FALSE(child<QTableWidget>(&dlg, 2035)->isVisible());
    dlg.grab().save(korvo_test::freshDir("uniteditdlg") + QStringLiteral("/collapsed.png"));
}

TEST(UnitEditDialog, GridEditsAndMoves)
{
    CVor_UnitEditDlg dlg;
    fill(dlg);
    dlg.show();
    click(&dlg, 2030);
    auto* grid = child<QTableWidget>(&dlg, 2035);
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), 3);
    // Row 1 starts at m_locs[1], which is also the end of row 0. The start cell is therefore
    // read-only and is changed through the row above.
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("2"));
    EXPECT_FALSE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(child<QPushButton>(&dlg, 2034)->isEnabled());

    // Renaming the end unit renames the line's end.
    editCell(grid, 2, 1, QStringLiteral("D"));
    EXPECT_EQ(dlg.m_end, CString("D"));
    EXPECT_EQ(preview(&dlg), QStringLiteral("A～D（1～4）;  各单元之间钢筋不同"));
    // The end of row 1 is the start of row 2.
    editCell(grid, 0, 3, QStringLiteral("2a"));
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("2a"));
    EXPECT_EQ(dlg.m_locs[1], CString("2a"));

    // Moving B up takes its location along.
    clickCell(grid, 1, 0);
    EXPECT_TRUE(child<QPushButton>(&dlg, 2031)->isEnabled());
    click(&dlg, 2031);
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("B"));
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("2a"));
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A"));
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("1"));
    // The moved row stays current and is now the first, so it cannot go up any further.
    EXPECT_FALSE(child<QPushButton>(&dlg, 2031)->isEnabled());
    dlg.grab().save(korvo_test::freshDir("uniteditdlg-grid") + QStringLiteral("/expanded.png"));

    // Delete the current row (B), then add with a row and without one.
    click(&dlg, 2034);
    ASSERT_EQ(dlg.m_names.GetSize(), 2);
    EXPECT_EQ(dlg.m_names[0], CString("A"));
    clickCell(grid, 0, 0);
    click(&dlg, 2033);
    ASSERT_EQ(dlg.m_names.GetSize(), 3);
    // With a current row, the new empty unit goes in before it and A moves down to index 1.
    EXPECT_EQ(dlg.m_names[0], CString(""));
    EXPECT_EQ(dlg.m_names[1], CString("A"));
}

TEST(UnitEditDialog, AddWithoutARowAppends)
{
    CVor_UnitEditDlg dlg;
    fill(dlg);
    dlg.show();
    click(&dlg, 2030);
    click(&dlg, 2033);
    ASSERT_EQ(dlg.m_names.GetSize(), 4);
    EXPECT_EQ(dlg.m_names[3], CString(""));
    // Four units need at least five locations, so adding a unit has to extend the locations too.
    EXPECT_GE(dlg.m_locs.GetSize(), 5);
    EXPECT_EQ(child<QTableWidget>(&dlg, 2035)->currentRow(), 3);
}

TEST(UnitEditDialog, OkWritesTheTableAndTheLineAsOneUndoStep)
{
    CVor_SetupTable t;
    CStringArray names, locs;
    names.Add("A");
    names.Add("B");
    locs.Add("1");
    locs.Add("2");
    locs.Add("3");
    t.setUnitArray(names);
    t.setUnitlocArray(locs);
    // This stores the starting state, so the undo count is 1 before the dialog first opens.
    t.AddUndo();
    t.setModified(0);
    CVor_SetupTableLine line;
    line.ex().m_unitStart = "A";
    line.ex().m_unitEnd = "B";
    {
        onModal([](QDialog* d) {
            pick(d, 2029, QStringLiteral("只标注单元名称"));
            click(d, IDCANCEL);
        });
        // Cancel must leave the line, the modified flag and the undo count as they were, although
        // a choice was made in the dialog.
        EXPECT_EQ(Vor_EditUnitLine(t, line), IDCANCEL);
        EXPECT_EQ(line.ex().unitLabelStyle, 2);
        EXPECT_FALSE(t.isModified());
        EXPECT_EQ(t.getUndoStore().undoCount(), 1);
    }
    onModal([](QDialog* d) {
        pick(d, 2029, QStringLiteral("只标注单元名称"));
        click(d, 2030);
        editCell(child<QTableWidget>(d, 2035), 1, 1, QStringLiteral("C"));
        click(d, IDOK);
    });
    EXPECT_EQ(Vor_EditUnitLine(t, line), IDOK);
    EXPECT_EQ(line.ex().unitLabelStyle, 0);
    EXPECT_EQ(line.ex().m_unitEnd, CString("C"));
    EXPECT_EQ(t.getUnitArray()[1], CString("C"));
    EXPECT_TRUE(t.isModified());
    // The count goes from 1 to 2 although both the line and the unit table changed.
    EXPECT_EQ(t.getUndoStore().undoCount(), 2);
}
