// The shape drawing editor driven as a user does: toolbar commands, clicks on the canvas, typing
// into the in-place edit, the property grid, OK, Cancel and the close question; and a picture of
// the editor.
#include "afxdoc.h"
#include "drawrecorddlg.h"
#include "hook.h"
#include "kurvel.h"
#include "promptrecorder.h"
#include "propertygrid.h"
#include "shapegrid.h"
#include "side.h"
#include "ui_util.h"
#include "variable.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

using namespace shapetest;

namespace {
// Runs the editor without a modal loop, so a test can act and check in a straight line. The dialog
// works on a record of its own, reached with rec(), and target changes when OK is accepted. The
// dialog is declared after target and so is destroyed before it, as it was given target's address.
class DrawEditor : public ::testing::Test
{
protected:
    CVor_ModelRecord target;
    std::unique_ptr<CVor_DrawRecordDlg> dlg;
    void SetUp() override { open(); }
    void open()
    {
        // SetUp has already opened an editor on the empty target. A test that fills target first
        // calls open() again, and the assignment then replaces the earlier dialog.
        dlg = std::make_unique<CVor_DrawRecordDlg>();
        dlg->setRecord(&target);
        // Called by hand because show() is used instead of DoModal. The record has to be set
        // before it, so that the editor is built on the right shape.
        dlg->OnInitDialog();
        // A fixed size gives the canvas a known extent, so that the model points used in the tests
        // fall on visible places.
        dlg->resize(1000, 620);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        // Handles the pending show and layout events, so that later conversions from model to
        // client points use the final geometry.
        QApplication::processEvents();
    }
    CVor_ModelRecordDrawView* view() { return dlg->m_pDrawView; }
    CVor_DrawCanvas& canvas() { return view()->canvas(); }
    CVor_ModelRecord* rec() { return dlg->m_pRecord; }
    // The client point of a model point.
    QPoint at(int x, int y)
    {
        // Two conversions are chained, model to canvas and canvas to client. The point is worked
        // out at the moment of the call, so it should be fetched anew for each click and not kept.
        const CPoint c = canvas().toClient(canvas().modelToCanvas(CPoint(x, y)));
        return QPoint(c.x, c.y);
    }
    void click(QPoint p) { QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, p); }
    void command(int id)
    {
        QAction* a = dlg->action(id);
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
    }
    QPoint valuePoint(int id)
    {
        // Aims at the second column, 20 pixels in from its left edge and at mid-height of the row.
        // The rectangle is in viewport coordinates and so depends on the scroll position.
        const QRect r = dlg->m_grid->visualItemRect(dlg->m_grid->item(id));
        return QPoint(dlg->m_grid->columnViewportPosition(1) + 20, r.center().y());
    }
    void clickValue(int id)
    {
        // Scrolling comes first: valuePoint is evaluated in the next statement and would otherwise
        // give a point outside the visible part for a row further down.
        dlg->m_grid->scrollToItem(dlg->m_grid->item(id));
        QTest::mouseClick(dlg->m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, valuePoint(id));
    }
    // The open editor of the grid (closed ones wait hidden for their deletion).
    template <class T = QLineEdit>
    T* gridEditor()
    {
        for (T* e : dlg->m_grid->viewport()->findChildren<T*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

// Sends the literal through the same CString conversion as the program's own texts, so both sides
// of a comparison have gone through the same decoding.
QString q(const char* gbk)
{
    return Vor_ToQString(CString(gbk));
}
} // namespace

TEST_F(DrawEditor, DrawTwoSidesAndAJointMarkThenOk)
{
    // Stops early if the view has no real size, since the clicks below would then miss their
    // places.
    ASSERT_GT(view()->width(), 100);
    command(42794); // polyline
    EXPECT_TRUE(dlg->action(42794)->isChecked());
    click(at(200, 100));
    // The pointer is moved before each click, as a real mouse would be, so the tool sees a move to
    // the new end point first.
    QTest::mouseMove(view(), at(700, 100));
    click(at(700, 100));
    QTest::mouseMove(view(), at(700, 250));
    click(at(700, 250));
    // Escape ends the polyline, and the dialog must stay open, which is checked a few lines below.
    QTest::keyClick(view(), Qt::Key_Escape);
    ASSERT_EQ(rec()->getSideArraySize(), 2);
    // The end is compared with a tolerance, because the point passes through whole client pixels
    // on its way back to model units.
    EXPECT_NEAR(rec()->m_sides[0]->getEnd().x, 700, 20);
    EXPECT_TRUE(dlg->m_grid->contains(200));
    EXPECT_TRUE(dlg->m_grid->contains(201));
    EXPECT_TRUE(dlg->isVisible());

    command(32847); // joint mark
    // The point lies inside the first side, which runs from x = 200 to 700, so the side is split
    // around the mark. The array becomes side, mark, side, side: 4 entries with the mark at index
    // 1 and its row at 200 + 1 = 201.
    click(at(450, 100));
    ASSERT_EQ(rec()->getSideArraySize(), 4);
    ASSERT_TRUE(rec()->m_sides[1]->isConnect());
    EXPECT_EQ(dlg->m_grid->item(201)->text(0), q("接头1"));
    EXPECT_EQ(dlg->m_grid->value(201), q("直;1次连接"));
    // Something to look at: a variable label and a text.
    command(42810);
    click(at(400, 60));
    ASSERT_NE(view()->textEdit(), nullptr);
    QTest::keyClicks(view()->textEdit(), QStringLiteral("L1"));
    QTest::keyClick(view()->textEdit(), Qt::Key_Return);
    // Typing a name with this tool creates the variable itself and not merely a text on the
    // canvas.
    EXPECT_NE(rec()->getVar("L1"), nullptr);
    command(42811);
    QApplication::processEvents();
    const QString dir = QStringLiteral(KORVO_BINARY_DIR) + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg->grab().save(dir + QStringLiteral("/drawrecorddlg.png")));
    // The sides drawn so far are in the editor's own record; the caller's record is still empty
    // just before OK.
    ASSERT_EQ(target.getSideArraySize(), 0);

    QTest::mouseClick(child<QPushButton>(dlg.get(), "ok"), Qt::LeftButton);
    EXPECT_EQ(dlg->result(), 1);
    ASSERT_EQ(target.getSideArraySize(), 4);
    EXPECT_TRUE(target.m_sides[1]->isConnect());
    // The joint mark also yields one entry in the list of mid connections, with the number "1"
    // that row 201 shows.
    ASSERT_EQ(target.getMidConnectSize(), 1);
    EXPECT_EQ(target.m_midConnects[0]->m_style, 8);
    EXPECT_EQ(target.m_midConnects[0]->m_numString, CString("1"));
    EXPECT_EQ(target.m_steelGroup, 1);
    EXPECT_NE(target.getVar("L1"), nullptr);
}

TEST_F(DrawEditor, TheInPlaceEdit)
{
    command(42809); // text
    // The count is taken after the tool is chosen and before the click, so it covers just the
    // edit. A cancelled edit must leave no undo step behind.
    const int snaps = canvas().undoSnapshots();
    click(at(300, 150));
    CVor_KurvelInPlaceedit* edit = view()->textEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Escape);
    // Lets the events left by the ended edit run before the view is asked whether it still has
    // one.
    QApplication::processEvents();
    EXPECT_EQ(view()->textEdit(), nullptr);
    EXPECT_EQ(rec()->getTextArraySize(), 0);
    EXPECT_EQ(canvas().undoSnapshots(), snaps);

    // Opened with Enter as its first key, an arrow ends it and keeps the text.
    click(at(300, 150));
    // The edit is a new object each time it opens, so the pointer has to be fetched again.
    edit = view()->textEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Left);
    ASSERT_EQ(rec()->getTextArraySize(), 1);
    EXPECT_EQ(rec()->m_texts[0]->m_text, CString("ab"));

    // A long text widens the box up to the canvas's right edge.
    click(at(1200, 150));
    edit = view()->textEdit();
    ASSERT_NE(edit, nullptr);
    const int start = edit->width();
    QTest::keyClicks(edit, QStringLiteral("a long text that is far wider than the box"));
    EXPECT_GT(edit->width(), start);
    // Growth is bounded: the right edge of the box may reach the view's width but not pass it,
    // however long the text.
    EXPECT_LE(edit->x() + edit->width(), view()->width());
    // Tab commits like Enter does, which makes this the second stored text after "ab".
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(rec()->getTextArraySize(), 2);
}

TEST_F(DrawEditor, GridRowsEditTheShape)
{
    target.AddLSide(100, 100, 600, 100, 1, 0, 0);
    target.AddLSide(600, 100, 600, 250, 1, 0, 0);
    target.m_sides[1]->m_lengthFormula = "L1";
    target.m_sides[1]->m_angleFormula = "90";
    // The mark at x = 300 splits the first side, so the second side moves from index 1 to index 3.
    // That is why its formulas are found in row 203 and in m_sides[3] below.
    target.AddConnect(3, 300, 100, "2");
    open();
    CVor_PropertyGrid* grid = dlg->m_grid;
    EXPECT_EQ(grid->value(203), q("L=L1;A=90°"));
    EXPECT_EQ(grid->value(201), q("电;2次连接"));
    EXPECT_TRUE(grid->isReadOnly(Kurvel_GridChildId(200, 2)));

    // The item row offers no editor; its children do.
    clickValue(203);
    EXPECT_EQ(gridEditor(), nullptr);
    // The spy is attached before the child row is opened, so it would also catch a signal sent too
    // early. One edit must give exactly one signal.
    QSignalSpy changed(grid, &CVor_PropertyGrid::itemChanged);
    clickValue(Kurvel_GridChildId(203, 1));
    ASSERT_NE(gridEditor(), nullptr);
    gridEditor()->setText(QStringLiteral("L1+100"));
    QTest::keyClick(gridEditor(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the id of the item row, 203, and not that of the child row that was
    // edited.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 203);
    EXPECT_EQ(grid->value(203), q("L=L1+100;A=90°"));
    EXPECT_EQ(rec()->m_sides[3]->m_lengthFormula, CString("L1+100"));
    // The grid edit can be undone.
    command(42822);
    EXPECT_EQ(rec()->m_sides[3]->m_lengthFormula, CString("L1"));
    // Undo has to reach the grid as well as the record. The grid is read through the dialog again
    // instead of through the pointer fetched earlier.
    EXPECT_EQ(dlg->m_grid->value(203), q("L=L1;A=90°"));

    // A joint mark's type from its child's list.
    grid = dlg->m_grid;
    clickValue(Kurvel_GridChildId(201, 1));
    auto* combo = gridEditor<QComboBox>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(9);
    // In Qt, setCurrentIndex does not emit activated, which stands for a choice made by the user,
    // so the test emits it by hand.
    Q_EMIT combo->activated(9);
    QApplication::processEvents();
    EXPECT_EQ(grid->value(201), q("直反;2次连接"));
    // The stored kind equals the index in the list, so the order of the entries is part of the
    // data and must not change.
    EXPECT_EQ(rec()->m_sides[1]->m_markKind, 9);

    // Selecting a segment row selects the side on the canvas.
    grid->setCurrentItem(grid->item(200));
    ASSERT_EQ(canvas().m_selection.size(), 1u);
    // The selection holds the record's own side object, so the pointers can be compared directly.
    EXPECT_EQ(canvas().m_selection[0], rec()->m_sides[0]);

    // A hook row shows its end's rows; three mid connections give their rows.
    EXPECT_TRUE(grid->isItemHidden(302));
    // One click on the value switches the hook on and reveals row 302, which exists but is hidden
    // while there is no hook.
    clickValue(301);
    EXPECT_FALSE(grid->isItemHidden(302));
    EXPECT_EQ(rec()->m_leftHook.m_hook, 1);
    grid->setChoice(VOR_GRID_MIDCOUNT, 3);
    // The choice is set from code and the signal is sent by hand, as if a user had picked it; the
    // record is checked after that signal.
    Q_EMIT grid->itemChanged(VOR_GRID_MIDCOUNT);
    EXPECT_EQ(rec()->getMidConnectSize(), 3);
    EXPECT_TRUE(dlg->m_grid->contains(521));
}

TEST_F(DrawEditor, OkRefusesABadFormulaAndTheCloseQuestion)
{
    target.AddLSide(100, 100, 600, 100, 1, 0, 0);
    open();
    const CString before = target.m_sides[0]->m_lengthFormula;
    // The closing bracket has no opening one, so the formula cannot be parsed. It is put straight
    // into the working record, past the grid.
    rec()->m_sides[0]->m_lengthFormula = "d+1)";
    PromptRecorder prompts;
    prompts.answerMessage(IDOK);
    QTest::mouseClick(child<QPushButton>(dlg.get(), "ok"), Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_EQ(target.m_sides[0]->m_lengthFormula, before);

    // Yes to the close question with the bad formula: the warning, and the dialog stays.
    prompts.clear();
    // Answers are used in the order they are queued: Yes for the question whether to save, then OK
    // for the warning about the formula.
    prompts.answerMessage(IDYES);
    prompts.answerMessage(IDOK);
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_EQ(prompts.prompts().size(), 2u);
    EXPECT_EQ(prompts.prompts()[0].text, CString("是否保存当前图形?"));
    EXPECT_EQ(prompts.prompts()[0].caption, CString("提示"));
    prompts.answerMessage(IDNO);
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // Closing with No ends like Cancel, with result 2, and the bad formula does not reach the
    // target.
    EXPECT_EQ(dlg->result(), 2);
    EXPECT_EQ(target.m_sides[0]->m_lengthFormula, before);
}

TEST_F(DrawEditor, UndoAfterOpeningAndThePopups)
{
    command(42793);
    // This tool makes one side from two clicks and needs no Escape to finish, unlike the polyline.
    click(at(200, 100));
    click(at(600, 100));
    ASSERT_EQ(rec()->getSideArraySize(), 1);
    EXPECT_TRUE(dlg->action(42822)->isEnabled());
    command(42822);
    EXPECT_EQ(rec()->getSideArraySize(), 0);
    EXPECT_FALSE(dlg->m_grid->contains(200));
    EXPECT_TRUE(dlg->action(42824)->isEnabled());

    // The width popup: labels 1.00 to 12.00 beside bars 2 to 13 pixels high.
    QToolButton* widths = dlg->popupButton(42818);
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(widths->popupMode(), QToolButton::InstantPopup);
    auto samples = widths->menu()->findChildren<CControlButtonLine*>();
    ASSERT_EQ(samples.size(), 12);
    EXPECT_DOUBLE_EQ(samples.front()->m_dWidth, 1.0);
    EXPECT_DOUBLE_EQ(samples.back()->m_dWidth, 12.0);
    EXPECT_EQ(dlg->popupButton(42819)->menu()->findChildren<CControlButtonStyle*>().size(), 5);
    // The widths start at 1.00 and rise to 12.00, so the button at index 4 stands for 5.00 and
    // sets the line width to 5.
    samples[4]->onClick();
    EXPECT_EQ(canvas().m_nLineWidth, 5);
    // The text-height box applies ten times its number to a selected text.
    command(42811);
    rec()->AddText("t", 100, 100, 120, 0, 0, 0xFFFFFF, 1);
    canvas().selectObject(rec()->m_texts[0], false);
    QComboBox* heights = dlg->combo(42826);
    ASSERT_NE(heights, nullptr);
    // The text was added with height 120, so the box shows 12. The entry at index 4 then gives
    // height 50, which makes that entry 5.
    EXPECT_EQ(heights->currentText(), QStringLiteral("12"));
    heights->setCurrentIndex(4);
    Q_EMIT heights->activated(4);
    EXPECT_EQ(rec()->m_texts[0]->m_txtHigh, 50);
    // Snapping off hides the grid.
    command(42831);
    EXPECT_EQ(canvas().m_bSnap, 0);
    EXPECT_FALSE(dlg->action(42831)->isChecked());
}

// Runs the editor through drawModel, as a real modal dialog. No fixture is needed, because the
// sketch is created by the call itself.
TEST(DrawModel, RunsOnAFreshSketchAndKeepsThePlacement)
{
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CVor_DrawRecordDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_pRecord->m_rectW, 400);
        // The window is moved and then cancelled: the placement is saved on Cancel too, although
        // the drawing is dropped.
        dlg->move(40, 50);
        QTest::mouseClick(child<QPushButton>(dlg, "cancel"), Qt::LeftButton);
    });
    // Here Cancel gives 0, not the 2 that the dialog itself reports; OK gives 1.
    EXPECT_EQ(drawModel(), 0);
    // Without an application object the settings come from a default QSettings, so the value is
    // looked up in the matching place either way.
    std::unique_ptr<QSettings> profile =
        AfxGetApp() ? AfxGetApp()->OpenProfile() : std::make_unique<QSettings>();
    EXPECT_FALSE(profile->value(q("VEXARecord creator") + QStringLiteral("/Placement")).toByteArray().isEmpty());
    whenModal([](QWidget* w) {
        QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    });
    EXPECT_EQ(drawModel(), 1);
}

// Each row opens an edit on "abc" with another first key. Key 8 removes the last character, 'x'
// replaces the whole text, and 1, 13 and 32 leave it alone. After 1 an arrow moves the caret
// inside the text; after the other four it ends the edit.
TEST(InPlaceEdit, TheFirstKeyDecidesWhatHappensToTheText)
{
    QWidget parent;
    parent.resize(300, 100);
    parent.show();
    const struct
    {
        int firstKey;
        const char* text;  // after the first key took effect
        bool arrowEnds;
    } cases[] = {{1, "abc", false}, {13, "abc", true}, {8, "ab", true}, {'x', "x", true}, {32, "abc", true}};
    for (const auto& c : cases) {
        auto* edit = new CVor_KurvelInPlaceedit(&parent, QRect(10, 10, 60, 20), Qt::AlignLeft,
                                                QStringLiteral("abc"), c.firstKey);
        int ends = 0;
        QString delivered;
        edit->onEnd = [&](bool cancelled, const QString& text) {
            ++ends;
            delivered = cancelled ? QStringLiteral("<cancelled>") : text;
        };
        QApplication::processEvents();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.firstKey;
        QTest::keyClick(edit, Qt::Key_Right);
        EXPECT_EQ(ends, c.arrowEnds ? 1 : 0) << c.firstKey;
        // After an arrow that ended the edit, Return is a second attempt to end it and must not
        // call onEnd again. The object can still receive the key because its deletion is deferred.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(ends, 1) << c.firstKey;
        EXPECT_EQ(delivered, QString::fromLatin1(c.text)) << c.firstKey;
        // Carries out the deferred deletion now, while the variables captured by onEnd still exist
        // and before the next row creates its own edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
