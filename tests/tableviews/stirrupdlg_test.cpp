// The stirrup calculators run from the bar list through the dialog seam: what they start from,
// what they compute as the user types, and what OK and Cancel leave in the bar.
#include "exvardlg.h"
#include "stirrupdlg.h"

#include "SetrixWidgets.h"
#include "promptrecorder.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Dialog controls are looked up by object name, "c" plus the resource id, so 4095 is found as
// "c4095". A missing control is reported with its id, but the check is non-fatal and the null
// pointer is still returned.
template <class W>
W* child(QWidget* d, int id)
{
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Keyboard focus only takes effect in an active window, so this runs before a test's keystrokes.
// The result of the wait is dropped: a timeout does not fail the test by itself.
void activate(QWidget* d)
{
    d->activateWindow();
    (void)QTest::qWaitForWindowActive(d);
}

void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    // A check box or radio button reacts only over its indicator and label, and its centre can be
    // blank when the widget is wide. The click therefore lands 8 pixels from the left edge; for
    // other buttons the null point means the centre.
    const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

// Types into an edit and leaves it with Tab.
void type(QWidget* d, int id, const char* text)
{
    auto* e = child<QLineEdit>(d, id);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(text));
    // Leaving with Tab moves the focus on, so handlers that wait for the end of editing run as
    // well as those that follow each keystroke.
    QTest::keyClick(e, Qt::Key_Tab);
}

QString textOf(QWidget* d, int id)
{
    return child<QLineEdit>(d, id)->text();
}

// The rectangle is in viewport coordinates, which is why the mouse events built from it go to
// grid->viewport() and not to the grid.
QRect cellRect(QTableWidget* grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row, col));
}

// Double-clicks a grid cell, types and commits with Return.
void editCell(QTableWidget* grid, int row, int col, const char* text)
{
    const QPoint at = cellRect(grid, row, col).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QLineEdit* editor = nullptr;
    // An editor closed by an earlier edit may still exist as a hidden child until it is deleted,
    // so only a visible one counts.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    // This leaves only editCell; the calling test body carries on after the failure.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(text));
    QTest::keyClick(editor, Qt::Key_Return);
    // The item delegate commits on the next turn of the event loop.
    QCoreApplication::processEvents();
}

// A cell without an item reads as an empty string, so a comparison fails normally instead of
// dereferencing null.
QString cell(QTableWidget* grid, int row, int col)
{
    return grid->item(row, col) ? grid->item(row, col)->text() : QString();
}

// Call this before the function that opens the dialog, because that function blocks until the
// dialog closes. The timer fires inside the dialog's own event loop, polling every 10 ms until a
// modal dialog is active, then runs act once. act has to close the dialog, or the blocked call
// does not return.
void onModal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopping comes first because activate and act process events themselves, and a
            // running timer would enter this handler again. Deletion is deferred because the timer
            // is still emitting its signal.
            timer->stop();
            timer->deleteLater();
            activate(d);
            act(d);
        }
    });
    timer->start();
}

// One stirrup on row 1 with 8 bars per member and the given spacings, the undo store at its start.
struct StirrupList
{
    CVor_SetupTable t;
    explicit StirrupList(const char* first = "100", const char* second = "200", const char* third = "")
    {
        Vor_InstallTableDialogs();
        t.clearnAllLineOnly();
        CVor_Steel bar;
        bar.setSteel(1, 8.0f, 0);
        bar.setSteelId(CString("1"));
        bar.setNum(8);
        bar.m_jianju1 = first;
        bar.m_jianju2 = second;
        bar.m_jianju3 = third;
        t.Add(bar);
        t.setPageTo(1, 1);
        t.AddSelect(1, 1);
        // This snapshot is the state that Undo returns to, and it counts as one entry in the undo
        // store. Clearing the modified flag afterwards means that a later set flag comes from the
        // dialog.
        t.AddUndo();
        t.setModified(0);
    }
    // The handler installed by the constructor is process-wide, so it is removed here and does not
    // reach later tests.
    ~StirrupList() { Vor_SetTableDialogHandler(nullptr); }
    // Fetched anew on each call, so after an Undo it reads the restored bar and not a stale
    // reference.
    CVor_Steel& bar() { return *t.lineAt(0)->getSteelBar(); }
    // The count and spacings go in as one undo step that brings back the bar as it was.
    void expectOneUndoStep(int count, const char* first, const char* second, const char* third = "")
    {
        EXPECT_TRUE(t.isModified());
        // One Undo must restore the count and all three spacings together. If they had been
        // recorded as separate steps, at least one would still hold its new value.
        t.Undo();
        EXPECT_EQ(bar().getNum(), count);
        EXPECT_EQ(bar().m_jianju1, CString(first));
        EXPECT_EQ(bar().m_jianju2, CString(second));
        EXPECT_EQ(bar().m_jianju3, CString(third));
    }
};

// The static local makes the directory once per process, so pictures from the earlier tests are
// still there when a later test saves its own.
QString pngDir()
{
    static const QString dir = korvo_test::freshDir("stirrupdlg");
    return dir;
}

} // namespace

// The handler is queued first, then calSellineSteelGenshu(0) opens the beam calculator and blocks
// while the handler works through it. The checks on the bar run after OK has closed the dialog.
TEST(StirrupDialogs, BeamSpansWriteTheCountAndSpacingsAsOneUndoStep)
{
    StirrupList f;
    onModal([](QDialog* d) {
        auto* grid = child<QTableWidget>(d, 4095);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("100"));
        EXPECT_EQ(cell(grid, 0, 3), QStringLiteral("200"));
        // Round up from 5; beam height 400 with zone rule 1.5.
        auto* down = child<QLineEdit>(d, 4090);
        // The keys are sent without a final Tab, unlike in type(), to show that the partner field
        // follows while the user types: 4 here gives 5 there.
        down->setFocus();
        down->selectAll();
        QTest::keyClicks(down, QStringLiteral("4"));
        EXPECT_EQ(textOf(d, 4091), QStringLiteral("5"));
        auto* height = child<QComboBox>(d, 4061);
        height->lineEdit()->setFocus();
        height->lineEdit()->selectAll();
        QTest::keyClicks(height->lineEdit(), QStringLiteral("400"));
        QTest::keyClick(height->lineEdit(), Qt::Key_Tab);
        auto* rule = child<QComboBox>(d, 4059);
        // Starting from index 0 makes the Down key a real change to the second entry, made the way
        // a user makes it. The zone then reads 1.5 × 400 = 600.
        rule->setCurrentIndex(0);
        rule->setFocus();
        QTest::keyClick(rule, Qt::Key_Down);
        EXPECT_EQ(textOf(d, 4062), QStringLiteral("600"));

        // A short first span is clamped for itself; the next span keeps the zone of 600.
        editCell(grid, 0, 1, "1000");
        EXPECT_EQ(cell(grid, 0, 5), QStringLiteral("12"));
        click(d, 2033);
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("100"));
        EXPECT_EQ(cell(grid, 1, 3), QStringLiteral("200"));
        editCell(grid, 1, 1, "6000");
        // The 14 is 7 at each of the two ends, as the one-end switch below shows. With 23 at the
        // normal spacing this span has 37, and the short span's 12 brings the total to 49.
        EXPECT_EQ(cell(grid, 1, 5), QStringLiteral("14"));
        EXPECT_EQ(cell(grid, 1, 6), QStringLiteral("23"));
        EXPECT_EQ(textOf(d, 4060), QStringLiteral("49"));
        EXPECT_EQ(textOf(d, 4062), QStringLiteral("600"));
        // One end only.
        click(d, 4136);
        EXPECT_EQ(cell(grid, 1, 5), QStringLiteral("7"));
        // Both ends have to be switched back on here, since the final total of 37 counts 14 for
        // the remaining span.
        click(d, 4135);
        // Deleting the short span leaves 37.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(grid, 0, 0).center());
        click(d, 2034);
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(textOf(d, 4060), QStringLiteral("37"));
        d->grab().save(pngDir() + QStringLiteral("/beam.png"));
        click(d, IDOK);
    });
    EXPECT_EQ(f.t.calSellineSteelGenshu(0), IDOK);
    EXPECT_EQ(f.bar().getNum(), 37);
    EXPECT_EQ(f.bar().m_jianju1, CString("100"));
    EXPECT_EQ(f.bar().m_jianju2, CString("200"));
    f.expectOneUndoStep(8, "100", "200");
}

// Two separate fixtures: the first accepts a result from a bar with one spacing, the second
// changes a span and then cancels.
TEST(StirrupDialogs, BeamSeedsAndCancel)
{
    {
        // A bar with only a normal spacing starts without a densified zone and keeps its spacing.
        StirrupList f("", "150");
        onModal([](QDialog* d) {
            auto* grid = child<QTableWidget>(d, 4095);
            EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("0"));
            EXPECT_EQ(cell(grid, 0, 3), QStringLiteral("150"));
            editCell(grid, 0, 1, "3000");
            click(d, IDOK);
        });
        EXPECT_EQ(f.t.calSellineSteelGenshu(0), IDOK);
        // The dialog showed the missing spacing as 0, yet OK writes it back as an empty string and
        // not as "0".
        EXPECT_EQ(f.bar().m_jianju1, CString(""));
        EXPECT_EQ(f.bar().m_jianju2, CString("150"));
        EXPECT_GT(f.bar().getNum(), 0);
    }
    {
        StirrupList f;
        onModal([](QDialog* d) {
            editCell(child<QTableWidget>(d, 4095), 0, 1, "6000");
            click(d, IDCANCEL);
        });
        EXPECT_EQ(f.t.calSellineSteelGenshu(0), IDCANCEL);
        EXPECT_EQ(f.bar().getNum(), 8);
        EXPECT_FALSE(f.t.isModified());
        // Only the fixture's own snapshot is in the store, so a cancelled dialog adds no undo step
        // even after a span was edited.
        EXPECT_EQ(f.t.getUndoStore().undoCount(), 1);
    }
}

// The bar starts with no spacings, so the 100 and 200 found in it after OK come from the chosen
// table row. The argument 1 selects this dialog, where 0 opens the beam calculator.
TEST(StirrupDialogs, TableMethodNeedsAChosenRow)
{
    StirrupList f("", "");
    onModal([](QDialog* d) {
        auto* ok = child<QPushButton>(d, IDOK);
        EXPECT_FALSE(ok->isEnabled());
        auto* grid = child<QTableWidget>(d, 4071);
        ASSERT_EQ(grid->rowCount(), 11);
        type(d, 4067, "6000");
        EXPECT_EQ(cell(grid, 2, 4), QStringLiteral("37"));
        click(d, 4069);
        EXPECT_EQ(cell(grid, 2, 4), QStringLiteral("44"));
        // Switching back returns the count of row 2 from 44 to 37, the number that OK is later
        // expected to write.
        click(d, 4068);
        // Parameters are read-only until the switch is on.
        EXPECT_FALSE(grid->item(2, 3)->flags() & Qt::ItemIsEditable);
        click(d, 4072);
        EXPECT_EQ(child<QPushButton>(d, 4072)->text(), QStringLiteral("完成修改"));
        editCell(grid, 3, 3, "20");
        // Worked out, (6000 - 2100) / 200 is 19.5, plus 0.5 and the typed 20 gives 40. The edited
        // parameter thus enters the count of its own row at once.
        EXPECT_EQ(cell(grid, 3, 4), QString::number(int((6000 - 2100) / 200.0 + 0.5 + 20)));
        // The edit above took place in row 3, so row 2 is clicked explicitly to make its count and
        // spacings the ones that OK takes.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(grid, 2, 0).center());
        EXPECT_TRUE(ok->isEnabled());
        d->grab().save(pngDir() + QStringLiteral("/table.png"));
        click(d, IDOK);
    });
    EXPECT_EQ(f.t.calSellineSteelGenshu(1), IDOK);
    EXPECT_EQ(f.bar().getNum(), 37);
    EXPECT_EQ(f.bar().m_jianju1, CString("100"));
    EXPECT_EQ(f.bar().m_jianju2, CString("200"));
    f.expectOneUndoStep(8, "", "");
}

TEST(StirrupDialogs, ColumnStorey)
{
    StirrupList f("", "200");
    onModal([](QDialog* d) {
        // The bar has no densified spacing: the normal one stands in.
        EXPECT_EQ(textOf(d, 4086), QStringLiteral("200"));
        type(d, 4092, "3000");
        type(d, 4068, "600");
        type(d, 4069, "500");
        type(d, 4090, "4");
        EXPECT_EQ(textOf(d, 4091), QStringLiteral("5"));
        // With 200 standing in for the densified spacing the whole 3000 is spaced evenly: 15 gaps,
        // so 16 stirrups. Typing 100 below splits the count into 18 + 6 = 24.
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("16"));
        type(d, 4086, "100");
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("24"));
        EXPECT_EQ(textOf(d, 4066), QStringLiteral("18"));
        EXPECT_EQ(textOf(d, 4065), QStringLiteral("6"));
        auto* rule = child<QComboBox>(d, 4085);
        rule->setFocus();
        // Each Down key picks the next rule and recounts, from 24 to 25 and then 30. The last one
        // stays selected, so 30 is the count written on OK.
        QTest::keyClick(rule, Qt::Key_Down);
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("25"));
        QTest::keyClick(rule, Qt::Key_Down);
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("30"));
        EXPECT_TRUE(child<QWidget>(d, 4095)->isVisible());
        EXPECT_FALSE(child<QWidget>(d, 4093)->isVisible());
        d->grab().save(pngDir() + QStringLiteral("/column.png"));
        click(d, IDOK);
    });
    EXPECT_EQ(f.t.calSelectLineSteelZhuGujin(), IDOK);
    EXPECT_EQ(f.bar().getNum(), 30);
    EXPECT_EQ(f.bar().m_jianju1, CString("100"));
    EXPECT_EQ(f.bar().m_jianju2, CString("200"));
    f.expectOneUndoStep(8, "", "200");
}

TEST(StirrupDialogs, HiddenColumn)
{
    StirrupList f("", "200", "100");
    onModal([](QDialog* d) {
        EXPECT_EQ(textOf(d, 4109), QStringLiteral("200"));
        EXPECT_EQ(textOf(d, 4096), QStringLiteral("100"));
        type(d, 4092, "3000");
        type(d, 4090, "4");
        // Lap zone 1200 at 100: 13 + 8.
        type(d, 4102, "1200");
        // 1200 / 100 + 1 gives 13. The remaining 1800 at 200 has 9 gaps, and the stirrup at the
        // zone boundary is already counted, which leaves 8.
        EXPECT_EQ(textOf(d, 4066), QStringLiteral("13"));
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("21"));
        // The switch takes the lap zone out, leaving 3000 / 200 + 1 = 16. It is clicked again
        // below because the following steps need the zone's spacing and length.
        click(d, 4112);
        EXPECT_FALSE(child<QLineEdit>(d, 4096)->isEnabled());
        EXPECT_EQ(textOf(d, 4089), QStringLiteral("16"));
        click(d, 4112);
        // A new diameter sets the lap-zone spacing and the lap length from the anchorage.
        auto* dn = child<CVor_SteelDnComBox>(d, 4107);
        const int i16 = dn->findData(16.0);
        // Without this stop a missing diameter would give index -1, and the loop pressing Up could
        // not end.
        ASSERT_GE(i16, 0);
        dn->setFocus();
        while (dn->currentIndex() < i16)
            QTest::keyClick(dn, Qt::Key_Down);
        while (dn->currentIndex() > i16)
            QTest::keyClick(dn, Qt::Key_Up);
        EXPECT_EQ(textOf(d, 4096), QStringLiteral("80"));
        // The factor is read from the dialog, so the comparison holds for whatever value is preset
        // there. Typing 35 next gives a fixed number: 35 × 16 = 560, and 1568 is 2.8 times that.
        const int m = textOf(d, 4103).toInt();
        EXPECT_EQ(textOf(d, 4102).toInt(), Vor_LapZoneLength(m, 16, 1));
        type(d, 4103, "35");
        EXPECT_EQ(textOf(d, 4102), QStringLiteral("1568"));
        d->grab().save(pngDir() + QStringLiteral("/hiddencolumn.png"));
        click(d, IDOK);
    });
    EXPECT_EQ(f.t.calSelectLineSteelWallZhuGujin(), IDOK);
    // The expected count comes from the counting function itself, fed with the values last shown
    // in the dialog. This checks that the fields reach the calculation and the bar, while the
    // fixed numbers above check the arithmetic. The 5 for up belongs to the 4 typed in field 4090.
    CVor_WallColumnStirrups expect;
    expect.H = 3000;
    expect.s = 200;
    expect.sl = 80;
    expect.lapLength = 1568;
    expect.up = 5;
    Vor_WallColumnStirrupCount(expect);
    EXPECT_EQ(f.bar().getNum(), expect.total);
    EXPECT_EQ(f.bar().m_jianju1, CString(""));
    EXPECT_EQ(f.bar().m_jianju2, CString("200"));
    EXPECT_EQ(f.bar().m_jianju3, CString("80"));
    f.expectOneUndoStep(8, "", "200", "100");
}

// No onModal handler is queued, because the call has to return before any dialog opens. It gives
// 0, which differs from both IDOK and IDCANCEL, after a single prompt, and the bar keeps its 8.
TEST(StirrupDialogs, NoBarSelected)
{
    PromptRecorder rec;
    StirrupList f;
    f.t.clearSelect();
    EXPECT_EQ(f.t.calSelectLineSteelZhuGujin(), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("没有选择钢筋行。"));
    EXPECT_EQ(f.bar().getNum(), 8);
}
