// The property grid as a user drives it: clicks on values, typing, Enter and Escape, choices,
// check boxes and buttons; notices once per committed edit; states; bound children; refreshing
// values in place and rebuilding with the user's expanded states.
#include "propertygrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Categories and rows share one set of ids. Zero stands for the top level when children are
// listed, so no row uses it, and the refresh test adds rows from 100 to 139, so ids here must stay
// below that.
enum
{
    CatA = 1,
    CatB = 2,
    Name = 10,
    Size = 11,
    Kind = 12,
    Flag = 13,
    Go = 14,
    Pic = 15,
    Summary = 20,
    Part1 = 21,
    Part2 = 22
};

// A plain struct that the tests create as a local, so each gets its own grid, which is destroyed
// at the end of the test.
struct Fixture
{
    CVor_PropertyGrid grid;
    Fixture()
    {
        // Tall enough to show all rows at once. The clicks are aimed at the visible rectangles of
        // rows, so a row scrolled out of view would be missed.
        grid.resize(360, 400);
        build();
        grid.show();
        grid.activateWindow();
        // Makes the grid the active window for Qt without waiting for the window system, so that
        // editors can take the keyboard focus.
        QApplication::setActiveWindow(&grid);
        QApplication::processEvents();
    }
    // Kept apart from the constructor because tests call it again after clearItems. A parent has
    // to be added before its rows, since a row with an unknown parent is refused.
    void build()
    {
        grid.addCategory(CatA, QStringLiteral("常规"));
        grid.addItem(Name, CVor_PropertyGrid::Text, QStringLiteral("名称"), QStringLiteral("abc"), CatA);
        grid.addItem(Size, CVor_PropertyGrid::Number, QStringLiteral("大小"), QStringLiteral("12"), CatA);
        // Each choice is a label with its own number, and choice() speaks in these numbers: the
        // second entry has index 1 but value 7.
        grid.addCombo(Kind, QStringLiteral("类型"), {{QStringLiteral("甲"), 4}, {QStringLiteral("乙"), 7}}, 4, CatA);
        grid.addCheck(Flag, QStringLiteral("启用"), false, CatA);
        grid.addItem(Go, CVor_PropertyGrid::Button, QStringLiteral("计算"), QStringLiteral("计算"), CatA);
        grid.addItem(Pic, CVor_PropertyGrid::Picture, QStringLiteral("图"), QString(), CatA);
        grid.addCategory(CatB, QStringLiteral("分段"));
        grid.addItem(Summary, CVor_PropertyGrid::Text, QStringLiteral("第1段"), QStringLiteral("L=a;A=b"), CatB);
        // The row shows a text put together from its two children, so it is changed through them
        // and not typed into.
        grid.setEditable(Summary, false);
        grid.addItem(Part1, CVor_PropertyGrid::Text, QStringLiteral("长度"), QStringLiteral("a"), Summary);
        grid.addItem(Part2, CVor_PropertyGrid::Text, QStringLiteral("角度"), QStringLiteral("b"), Summary);
        // An edit of a bound row is reported under the id of its parent, here Summary.
        grid.bindToParent(Part1);
        grid.bindToParent(Part2);
        // The child rows must be visible to be clicked. As an explicit state it also wins over a
        // remembered one, so a rebuild opens this row again.
        grid.setItemExpanded(Summary, true);
    }
    // Takes the height of the row from its rectangle and the horizontal place from the value
    // column, 20 pixels in. That is inside the value, yet away from a button at its right end.
    QPoint valuePoint(int id)
    {
        QRect r = grid.visualItemRect(grid.item(id));
        return QPoint(grid.columnViewportPosition(1) + 20, r.center().y());
    }
    // Item views receive mouse events on their viewport, not on the outer widget.
    void clickValue(int id) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, valuePoint(id)); }
    // The open editor (closed ones wait hidden for their deletion).
    template <class T = QLineEdit>
    T* editor()
    {
        // The search goes through nested children too, so an editable combo box also yields its
        // inner line edit. Ask for QComboBox where the kind of editor matters.
        for (T* e : grid.viewport()->findChildren<T*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    QLineEdit* lineEditor() { return editor<QLineEdit>(); }
};
} // namespace

TEST(PropertyGrid, TypingAValueAndEnterNotifiesOnceEscapeAndSameValueNever)
{
    Fixture f;
    QSignalSpy changed(&f.grid, &CVor_PropertyGrid::itemChanged);
    f.clickValue(Name);
    QLineEdit* edit = f.lineEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // Nothing is cleared first: the result "xyz" instead of "abcxyz" shows that the editor opens
    // with its text selected.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(Name));
    EXPECT_EQ(f.grid.value(Name), QStringLiteral("xyz"));

    // Escape puts nothing back and tells nothing; committing the same text tells nothing.
    f.clickValue(Name);
    edit = f.lineEditor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("qq"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(f.grid.value(Name), QStringLiteral("xyz"));
    f.clickValue(Name);
    ASSERT_NE(f.lineEditor(), nullptr);
    QTest::keyClick(f.lineEditor(), Qt::Key_Return);
    QApplication::processEvents();
    // Still the one notice from the first edit: neither the escaped text nor the unchanged one
    // added to it.
    EXPECT_EQ(changed.count(), 1);

    // A number row refuses what is no number; commitEdit commits an open editor.
    f.clickValue(Size);
    ASSERT_NE(f.lineEditor(), nullptr);
    f.lineEditor()->setText(QStringLiteral("6.5"));
    // Commits without a key press or a change of focus, for an owner that needs the value now.
    f.grid.commitEdit();
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), int(Size));
    EXPECT_DOUBLE_EQ(f.grid.number(Size), 6.5);
    // The committed editor may still exist while it waits for deletion, but it is hidden and so no
    // longer found.
    EXPECT_EQ(f.lineEditor(), nullptr);
}

TEST(PropertyGrid, ChoicesChecksAndButtons)
{
    Fixture f;
    QSignalSpy changed(&f.grid, &CVor_PropertyGrid::itemChanged);
    QSignalSpy clicked(&f.grid, &CVor_PropertyGrid::buttonClicked);
    EXPECT_EQ(f.grid.value(Kind), QStringLiteral("甲"));
    f.clickValue(Kind);
    auto* combo = f.editor<QComboBox>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    // Qt emits activated only when the user picks an entry, not for setCurrentIndex, so the test
    // emits it to stand for the pick.
    Q_EMIT combo->activated(1);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(f.grid.choice(Kind), 7);
    EXPECT_EQ(f.grid.value(Kind), QStringLiteral("乙"));
    // A value no choice has shows empty, as a mixed selection does.
    f.grid.setChoice(Kind, 99);
    EXPECT_EQ(f.grid.value(Kind), QString());
    // The stored 99 matches no choice, so the caller's fallback comes back, here -5.
    EXPECT_EQ(f.grid.choice(Kind, -5), -5);

    // A single click switches the box, without an editor opening first.
    f.clickValue(Flag);
    EXPECT_TRUE(f.grid.isChecked(Flag));
    // The space key acts on the selected row, so the row is selected before the key is sent.
    f.grid.selectItem(Flag);
    QTest::keyClick(&f.grid, Qt::Key_Space);
    EXPECT_FALSE(f.grid.isChecked(Flag));
    // One notice each from the combo box, the click and the space key. The setChoice calls in
    // between came from the program and added none.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(0).toInt(), int(Flag));

    f.clickValue(Go);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), int(Go));
    // A button row has its own signal and holds no edited value, so the count of changes stays
    // where it was.
    EXPECT_EQ(changed.count(), 3);
}

TEST(PropertyGrid, ReadOnlyNotEditableHiddenAndHighlightedRows)
{
    Fixture f;
    QSignalSpy changed(&f.grid, &CVor_PropertyGrid::itemChanged);
    // Two ways to lock a row are compared here: read-only, which is greyed, and not editable, as
    // Summary was made in build().
    f.grid.setReadOnly(Name, true);
    f.grid.setReadOnly(Flag, true);
    f.clickValue(Name);
    f.clickValue(Flag);
    f.clickValue(Summary);
    EXPECT_EQ(f.lineEditor(), nullptr);
    EXPECT_FALSE(f.grid.isChecked(Flag));
    // Asking for the editor from code is refused just like a click, and the return value says so.
    EXPECT_FALSE(f.grid.editValue(Name));
    EXPECT_EQ(changed.count(), 0);
    // Read-only is greyed; a row without an editor is not.
    EXPECT_NE(f.grid.item(Name)->foreground(1).color(), f.grid.item(Summary)->foreground(1).color());
    f.grid.setReadOnly(Name, false);
    EXPECT_TRUE(f.grid.editValue(Name));

    f.grid.setItemHidden(Size, true);
    EXPECT_TRUE(f.grid.item(Size)->isHidden());
    // The row still exists while hidden, but an editor cannot be opened on it.
    EXPECT_FALSE(f.grid.editValue(Size));
    f.grid.setHighlighted(Kind, true);
    EXPECT_TRUE(f.grid.isHighlighted(Kind));
    EXPECT_NE(f.grid.item(Kind)->background(1), f.grid.item(Flag)->background(1));

    QSignalSpy moved(&f.grid, &CVor_PropertyGrid::selectionMoved);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.grid.visualItemRect(f.grid.item(Part2)).center());
    // The signal may come more than once for a click, so only the last id is checked.
    ASSERT_GE(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), int(Part2));
    EXPECT_EQ(f.grid.selectedId(), int(Part2));
}

TEST(PropertyGrid, ABoundChildNotifiesItsParentOnceAfterTheHandler)
{
    Fixture f;
    std::vector<std::pair<int, int>> handled;
    // Runs before the notice, so the parent's text is already up to date when the owner hears of
    // the change. Its setValue must stay silent, or the owner would be told twice.
    f.grid.setChildHandler([&](int parent, int child) {
        handled.push_back({parent, child});
        // Both values go into one arg call, which replaces the markers in a single step, so a
        // value that itself contains "%2" is left as it is.
        f.grid.setValue(parent, QStringLiteral("L=%1;A=%2").arg(f.grid.value(Part1), f.grid.value(Part2)));
    });
    // Notices are appended and not overwritten, so a second one would show up in the final
    // comparison.
    QString summaryWhenTold;
    QObject::connect(&f.grid, &CVor_PropertyGrid::itemChanged, &f.grid,
                     [&](int id) { summaryWhenTold += QString::number(id) + QLatin1Char(':') + f.grid.value(id); });
    f.clickValue(Part1);
    ASSERT_NE(f.lineEditor(), nullptr);
    f.lineEditor()->setText(QStringLiteral("a+100"));
    QTest::keyClick(f.lineEditor(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], std::make_pair(int(Summary), int(Part1)));
    // Typing a+100 in row 21 calls the handler with (20, 21), which sets row 20 to "L=a+100;A=b";
    // then a single notice follows, with id 20 and not 21.
    EXPECT_EQ(summaryWhenTold, QStringLiteral("20:L=a+100;A=b"));
}

TEST(PropertyGrid, TheOwnerMayRebuildFromTheNotice)
{
    Fixture f;
    int rebuilt = 0;
    // The rows are deleted while the edit is still being committed, so the grid must not touch the
    // edited row or its editor's row after sending the notice.
    QObject::connect(&f.grid, &CVor_PropertyGrid::itemChanged, &f.grid, [&](int) {
        f.grid.clearItems();
        f.build();
        ++rebuilt;
    });
    f.clickValue(Name);
    ASSERT_NE(f.lineEditor(), nullptr);
    f.lineEditor()->setText(QStringLiteral("new"));
    QTest::keyClick(f.lineEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt, 1);
    // The value comes from the rebuild. Finding "new" here would mean that the commit wrote into a
    // row after the notice.
    EXPECT_EQ(f.grid.value(Name), QStringLiteral("abc"));
    // The combo box commits through a signal of its own, so the rebuild is tried on that path as
    // well.
    f.clickValue(Kind);
    auto* combo = f.editor<QComboBox>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(rebuilt, 2);
}

TEST(PropertyGrid, RefreshInPlaceKeepsRowsExpansionAndScroll)
{
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.grid.addItem(100 + i, CVor_PropertyGrid::Text, QStringLiteral("行%1").arg(i), QString::number(i), CatB);
    // Small enough that more than forty rows do not fit, which gives the scroll bar a range to
    // keep.
    f.grid.resize(300, 150);
    QApplication::processEvents();
    f.grid.collapseItem(f.grid.item(Summary));
    f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
    const int scroll = f.grid.verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    // The pointer is kept to show that updating changes this very row instead of replacing it. Id
    // 120 is the row with i = 20, hence "v20" below.
    QTreeWidgetItem* before = f.grid.item(120);
    QSignalSpy changed(&f.grid, &CVor_PropertyGrid::itemChanged);
    for (int i = 0; i < 40; ++i)
        f.grid.setValue(100 + i, QStringLiteral("v%1").arg(i));
    f.grid.setChoice(Kind, 7);
    f.grid.setChecked(Flag, true);
    QApplication::processEvents();
    // Values set by the program are not edits by the user, so they send no notice. Otherwise an
    // owner that refreshes the grid from its handler would call itself again.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.grid.item(120), before);
    EXPECT_EQ(before->text(1), QStringLiteral("v20"));
    EXPECT_EQ(f.grid.verticalScrollBar()->value(), scroll);
    EXPECT_FALSE(f.grid.isItemExpanded(Summary));
}

TEST(PropertyGrid, ARebuildKeepsTheExpandedStatesTheUserGave)
{
    Fixture f;
    // Nothing in build() opens the categories, so being open is their initial state.
    ASSERT_TRUE(f.grid.isItemExpanded(CatA));
    f.grid.collapseItem(f.grid.item(CatA));
    // Removes the rows but keeps the expanded states by id, for rows that come back with the same
    // id.
    f.grid.clearItems();
    EXPECT_EQ(f.grid.item(Name), nullptr);
    f.build();
    EXPECT_FALSE(f.grid.isItemExpanded(CatA));
    // This category was never collapsed and stays open, so the remembered state belongs to one id
    // and not to the whole grid.
    EXPECT_TRUE(f.grid.isItemExpanded(CatB));
    // An id that is taken or a parent that is unknown adds nothing.
    EXPECT_EQ(f.grid.addItem(Name, CVor_PropertyGrid::Text, QStringLiteral("x")), nullptr);
    EXPECT_EQ(f.grid.addItem(999, CVor_PropertyGrid::Text, QStringLiteral("x"), QString(), 998), nullptr);
    // An explicit state overrides the remembered one.
    f.grid.setItemExpanded(CatA, true);
    f.grid.clearItems();
    f.build();
    EXPECT_TRUE(f.grid.isItemExpanded(CatA));
}

TEST(PropertyGrid, APictureRowIsAsTallAsItsPicture)
{
    Fixture f;
    // Measured first to show that an ordinary row is lower than the 60 pixels of the picture, so
    // the height checked below comes from the picture.
    const int plain = f.grid.visualItemRect(f.grid.item(Name)).height();
    QPixmap picture(120, 60);
    picture.fill(Qt::red);
    f.grid.setPicture(Pic, picture);
    QApplication::processEvents();
    EXPECT_LT(plain, 60);
    EXPECT_GE(f.grid.visualItemRect(f.grid.item(Pic)).height(), 60);
    EXPECT_FALSE(f.grid.editValue(Pic));
}

TEST(PropertyGrid, ChoiceIconsSuggestionsAndTheValueButton)
{
    Fixture f;
    QSignalSpy changed(&f.grid, &CVor_PropertyGrid::itemChanged);
    QSignalSpy clicked(&f.grid, &CVor_PropertyGrid::buttonClicked);
    // The value shows the icon of its choice, and none for a choice without one or a mixed value.
    QPixmap red(12, 12);
    red.fill(Qt::red);
    // The icon is tied to the number 7 of the choice. The row still stands at 4, so it shows no
    // icon until the choice changes.
    f.grid.setChoiceIcon(Kind, 7, QIcon(red));
    EXPECT_TRUE(f.grid.valueIcon(Kind).isNull());
    f.grid.setChoice(Kind, 7);
    EXPECT_FALSE(f.grid.valueIcon(Kind).isNull());
    // No choice has the number -1, so the row counts as mixed and shows neither text nor icon.
    f.grid.setChoice(Kind, -1);
    EXPECT_TRUE(f.grid.valueIcon(Kind).isNull());

    // Suggestions: picking one commits its text; typing another commits what was typed.
    f.grid.setSuggestions(Name, {QStringLiteral("6 mm"), QStringLiteral("6.5 mm")});
    f.clickValue(Name);
    auto* combo = f.editor<QComboBox>();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("abc"));
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(f.grid.value(Name), QStringLiteral("6.5 mm"));
    f.clickValue(Name);
    combo = f.editor<QComboBox>();
    ASSERT_NE(combo, nullptr);
    // Selects the old text so that typing replaces it; "7.5" is on no list and must be accepted
    // all the same.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("7.5"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(f.grid.value(Name), QStringLiteral("7.5"));

    // The button at the right of a value: a press there is the button's, never the editor's.
    f.grid.setItemButton(Size, QStringLiteral("计算"), false);
    QApplication::processEvents();
    const QRect button = f.grid.itemButtonRect(Size);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(f.grid.visualItemRect(f.grid.item(Size)).contains(button.center()));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    // A disabled button still keeps the press to itself: it sends no signal, and the editor
    // beneath does not open either.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(f.lineEditor(), nullptr);
    f.grid.setItemButtonEnabled(Size, true);
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), int(Size));
    EXPECT_EQ(f.lineEditor(), nullptr);
    // Left of the button the value still opens its editor.
    f.clickValue(Size);
    ASSERT_NE(f.lineEditor(), nullptr);
    // The editor ends where the button begins, so the button stays reachable while the value is
    // being edited.
    EXPECT_LE(f.lineEditor()->geometry().right(), button.left());
    // Both changes came from the suggestions above; pressing the button and opening the editor
    // changed no value.
    EXPECT_EQ(changed.count(), 2);
}

TEST(PropertyGrid, RemovingChildrenFreesTheirIdsAndKeepsTheRest)
{
    Fixture f;
    // Kept to check that the parent row itself survives as the same object when its children are
    // removed.
    QTreeWidgetItem* summary = f.grid.item(Summary);
    f.grid.removeChildren(Summary);
    EXPECT_EQ(f.grid.item(Part1), nullptr);
    EXPECT_FALSE(f.grid.contains(Part2));
    EXPECT_EQ(f.grid.item(Summary), summary);
    EXPECT_TRUE(f.grid.childIds(Summary).empty());
    // Succeeds only because the removal released the id; an id still in use would give null.
    EXPECT_NE(f.grid.addItem(Part2, CVor_PropertyGrid::Text, QStringLiteral("新"), QStringLiteral("x"), Summary),
              nullptr);
    EXPECT_EQ(f.grid.childIds(Summary), std::vector<int>{int(Part2)});
    // Parent 0 stands for the top level and lists the categories in the order they were added.
    EXPECT_EQ(f.grid.childIds(0), (std::vector<int>{int(CatA), int(CatB)}));
    // Removing a category's rows takes the rows under them too.
    f.grid.removeChildren(CatB);
    EXPECT_FALSE(f.grid.contains(Summary));
    EXPECT_FALSE(f.grid.contains(Part2));
    EXPECT_TRUE(f.grid.contains(Name));
}
