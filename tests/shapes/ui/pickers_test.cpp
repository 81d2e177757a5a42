// The pickers and the C entries driven as a user drives them: clicks, keys and tabs.
#include "kurvel.h"
#include "grouplist.h"
#include "recordlistctrl.h"
#include "SetrixInfo.h"
#include "selectsteeldlg.h"
#include "selectsteelnewdlg.h"
#include "shapepicker.h"
#include "ui_util.h"

#include <QDir>

using namespace shapetest;

namespace {
// The fixture gives each test the same five shape groups for the ordinary mode (0) and two for the
// start-point mode (1). Tests rely on the exact rows of these files: they name a shape by its tab
// and row, then compare the id or the file that comes out.
class Pickers : public ShapeFolder
{
protected:
    void SetUp() override
    {
        ShapeFolder::SetUp();
        // These values are static and outlive a dialog, and so a test. Without the reset, a test
        // that ended with OK on tab 3 would make the next one open there.
        CVor_QuickPickerModel::lastTab(0) = 0;
        CVor_QuickPickerModel::lastTab(1) = 0;
        CVor_CategoryPickerModel::s_nLastCategory = 0;
        Info_SetUserCustomSteelSelectMode(0);
        // A group's place in this list is its tab index, so tab 3 shows the two rows of g3.dat.
        // Five groups fill tabs 0 to 4 and leave index 5 to the library.
        writeList(0, {{"常用", "g0.dat", "101-001\r\n101-002\r\n"},
                      {"梁", "g1.dat", "101-003\r\n201-005\r\n"},
                      {"柱", "g2.dat", "106-026\r\n"},
                      {"墙", "g3.dat", "101-010\r\n101-011\r\n"},
                      {"板", "g4.dat", "201-007\r\n"}});
        writeList(1, {{"起点", "s0.dat", "101-001\r\n"}, {"其他", "s1.dat", "101-002\r\n"}});
    }
    struct Group
    {
        const char* name;
        const char* file;
        QByteArray ids;
    };
    void writeList(int start, const std::vector<Group>& groups)
    {
        CVor_GroupList list;
        // Names and files are pushed in step, because a group is the pair found at the same index
        // of both vectors.
        for (const Group& g : groups) {
            list.names.push_back(g.name);
            list.files.push_back(g.file);
            writeUserFile(g.file, g.ids);
        }
        writeUserFile(start ? "startLib.xml" : "steelLib.xml", Kurvel_FormatGroupList(list));
    }
};

// Opens the quick picker of a mode, runs `drive` on it and answers the entry's result.
int quick(int start, CSteelRecordId* id, std::function<void(CVor_SelectSeelNewDlg*)> drive)
{
    // Queued before the entry is called: the timer can fire only once the dialog's own event loop
    // runs.
    whenModal([drive](QWidget* w) { drive(qobject_cast<CVor_SelectSeelNewDlg*>(w)); });
    return start ? quickSelectStartNew(id) : quickSelectSteelNew(id);
}
} // namespace

TEST_F(Pickers, DoubleClickPicksAndCancelLeavesTheIdAlone)
{
    CSteelRecordId id;
    EXPECT_EQ(quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
                  ASSERT_NE(dlg, nullptr);
                  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("选择钢筋形状"));
                  ASSERT_EQ(dlg->m_list->count(), 2);
                  // Row 1 of g0.dat is 101-002, hence the id (101, 2) below. The double click
                  // alone closes the dialog, with no OK.
                  doubleClickItem(dlg->m_list, 1);
              }),
              1);
    EXPECT_EQ(id, CSteelRecordId(101, 2));

    // A recognisable id goes in, so that any write on cancel would show. A row is selected first,
    // so cancel has a real choice to discard.
    CSteelRecordId untouched(7, 7);
    EXPECT_EQ(quick(0, &untouched, [](CVor_SelectSeelNewDlg* dlg) {
                  clickItem(dlg->m_list, 0);
                  click(dlg, "IDCANCEL");
              }),
              2);
    EXPECT_EQ(untouched, CSteelRecordId(7, 7));

    // Double click on empty space does nothing; OK without a selection gives 1 and the null id.
    CSteelRecordId none(3, 3);
    EXPECT_EQ(quick(0, &none, [](CVor_SelectSeelNewDlg* dlg) {
                  QTest::mouseDClick(dlg->m_list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 250));
                  EXPECT_TRUE(dlg->isVisible());
                  // With no row selected OK has no shape to take. The id started as 3-3, so a null
                  // id afterwards proves it was overwritten, not just left alone.
                  dlg->m_list->clearSelection();
                  click(dlg, "IDOK");
              }),
              1);
    EXPECT_TRUE(none.isNull());
}

TEST_F(Pickers, TheTabIsRememberedPerModeAfterOkOnly)
{
    CSteelRecordId id;
    quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 0);
        // Leaving tab 3 with OK stores it. The second run opens there, moves to tab 2 and cancels;
        // the third must still open on 3, which shows that the cancelled move was not stored.
        clickTab(dlg->m_tabs, 3);
        EXPECT_EQ(dlg->m_list->count(), 2);
        click(dlg, "IDOK");
    });
    quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 3);
        clickTab(dlg->m_tabs, 2);
        click(dlg, "IDCANCEL");
    });
    quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 3);
        dlg->reject();
    });
    // The start-point mode keeps its own tab.
    quick(1, &id, [](CVor_SelectSeelNewDlg* dlg) {
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 0);
        // The start-point list has two groups, on tabs 0 and 1, so the library tab comes at index
        // 2 here and not at 5.
        EXPECT_EQ(dlg->m_tabs->tabText(2), QStringLiteral("从示意图库调用"));
        dlg->reject();
    });
}

TEST_F(Pickers, ARememberedTabThatIsGoneFallsBackToTabOne)
{
    // Tab 4 was valid with five groups. With the single group written next, only tab 0 and the
    // library tab 1 remain, so the stored index points past the end.
    CVor_QuickPickerModel::lastTab(0) = 4;
    writeList(0, {{"常用", "g0.dat", "101-001\r\n"}});
    FakeManager manager;
    CSteelRecordId id;
    EXPECT_EQ(quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
                  // Tab 1 is the library tab: selected over an empty list, nothing opened.
                  EXPECT_EQ(dlg->m_tabs->currentIndex(), 1);
                  EXPECT_EQ(dlg->m_list->count(), 0);
                  dlg->reject();
              }),
              2);
    EXPECT_EQ(manager.picks, 0);
}

TEST_F(Pickers, KeysSelectTabsAndFiveWithFiveGroupsOpensTheLibrary)
{
    FakeManager manager;
    // The test keeps ownership of this record. The fake manager holds a plain pointer to it and
    // answers a copy, so it must outlive the dialog run.
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(201008, CSteelRecordId(201, 8)));
    CSteelRecordId id;
    EXPECT_EQ(quick(0, &id, [&](CVor_SelectSeelNewDlg* dlg) {
                  // Keys go now to the list and now to the tab bar, since the shortcuts must work
                  // whichever of them has the focus. Key 2 selects tab 2, keypad 0 tab 3 and the
                  // backquote tab 4.
                  QTest::keyClick(dlg->m_list, Qt::Key_2);
                  EXPECT_EQ(dlg->m_tabs->currentIndex(), 2);
                  EXPECT_EQ(dlg->m_nCurTab, 2);
                  QTest::keyClick(dlg->m_tabs, Qt::Key_0, Qt::KeypadModifier);
                  EXPECT_EQ(dlg->m_tabs->currentIndex(), 3);
                  pressKey(dlg->m_list, Qt::Key_QuoteLeft, Qt::NoModifier, QStringLiteral("`"));
                  EXPECT_EQ(dlg->m_tabs->currentIndex(), 4);
                  // A cancelled library pick keeps the dialog on its tab.
                  QTest::keyClick(dlg->m_list, Qt::Key_5);
                  // The manager has no answer yet, so its pick returns null, which counts as a
                  // cancel. Once `answer` is set, the same key closes the dialog with 1, making
                  // two picks in all.
                  EXPECT_EQ(manager.picks, 1);
                  EXPECT_EQ(dlg->m_tabs->currentIndex(), 4);
                  EXPECT_TRUE(dlg->isVisible());
                  manager.answer = pick.get();
                  QTest::keyClick(dlg->m_tabs, Qt::Key_5);
              }),
              1);
    EXPECT_EQ(manager.picks, 2);
    EXPECT_EQ(manager.lastStart, 0);
    EXPECT_EQ(id, CSteelRecordId(201, 8));
    // The pick went first into group 0 and its file.
    EXPECT_EQ(userFile("g0.dat"), QByteArray("201-008\r\n101-001\r\n101-002\r\n"));
}

TEST_F(Pickers, SpaceOnTheListIsOk)
{
    CSteelRecordId id;
    EXPECT_EQ(quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
                  clickItem(dlg->m_list, 0);
                  QTest::keyClick(dlg->m_list, Qt::Key_Space);
              }),
              1);
    EXPECT_EQ(id, CSteelRecordId(101, 1));
}

TEST_F(Pickers, TheGroupButtonIsOffOnTheFirstTab)
{
    CSteelRecordId id;
    quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
        QPushButton* button = child<QPushButton>(dlg, "button2045");
        EXPECT_FALSE(button->isEnabled());
        // The loop stops at 4, the last group; index 5 is the library tab.
        for (int tab = 1; tab < 5; ++tab) {
            clickTab(dlg->m_tabs, tab);
            EXPECT_TRUE(button->isEnabled()) << tab;
        }
        clickTab(dlg->m_tabs, 0);
        EXPECT_FALSE(button->isEnabled());
        dlg->reject();
    });
}

TEST_F(Pickers, TheGroupEditorRenamesAndRefillsTheCurrentGroup)
{
    CSteelRecordId id;
    quick(0, &id, [](CVor_SelectSeelNewDlg* dlg) {
        clickTab(dlg->m_tabs, 2);
        // The editor is a second modal dialog, opened from inside the first. Its script must be
        // queued before the click on button2045, because that click returns only when the editor
        // has closed.
        whenModal([](QWidget* editor) {
            auto* name = child<QLineEdit>(editor, "edit2046");
            EXPECT_EQ(name->text(), QStringLiteral("柱"));
            // Cleared first, since committed text is inserted into what the field already holds.
            name->clear();
            commitText(name, QStringLiteral("柱子"));
            QTest::keyClicks(child<QLineEdit>(editor, "edit2053"), QStringLiteral("101-001"));
            click(editor, "button2056");
            click(editor, "IDOK");
        });
        click(dlg, "button2045");
        EXPECT_EQ(dlg->m_tabs->tabText(2), QStringLiteral("柱子"));
        EXPECT_EQ(dlg->m_list->count(), 2);
        EXPECT_EQ(dlg->m_list->firstSelected(), 0);
        dlg->reject();
    });
    // The picker itself was rejected, yet the added shape is on disk: the editor's OK saves on its
    // own. The new id goes after the existing one, and the renamed group keeps its file g2.dat.
    EXPECT_EQ(userFile("g2.dat"), QByteArray("106-026\r\n101-001\r\n"));
    CVor_GroupList list;
    Kurvel_ReadGroupList(0, list);
    ASSERT_EQ(list.names.size(), 5u);
    EXPECT_EQ(Vor_ToQString(list.names[2]), QStringLiteral("柱子"));
    EXPECT_EQ(list.files[2], CString("g2.dat"));
}

TEST_F(Pickers, CategoryPickerRemembersItsTabAndKeepsTheRecentList)
{
    writeUserFile("beamSteel.dat", "101-003\r\n106-026\r\n");
    writeUserFile("recentSteel.dat", "101-001\r\n");
    CSteelRecordId id(5, 5);
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSteelDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_tabs->shape(), QTabBar::RoundedWest);
        EXPECT_EQ(dlg->m_tabs->tabText(0), QStringLiteral("最近调用"));
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 0);
        clickTab(dlg->m_tabs, 1);
        ASSERT_EQ(dlg->m_list->count(), 2);
        EXPECT_TRUE(dlg->m_list->item(0)->text().isEmpty());
        click(dlg, "IDCANCEL");
    });
    EXPECT_EQ(quickSelectSteel(&id), 2);
    EXPECT_EQ(id, CSteelRecordId(5, 5));

    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSteelDlg*>(w);
        // The first run was cancelled on tab 1 and the second still opens there. Unlike the quick
        // picker, this one remembers its tab without an OK.
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 1);
        doubleClickItem(dlg->m_list, 1);
    });
    EXPECT_EQ(quickSelectSteel(&id), 1);
    EXPECT_EQ(id, CSteelRecordId(106, 26));
    // The picked shape moves in front of the earlier entry 101-001.
    EXPECT_EQ(userFile("recentSteel.dat"), QByteArray("106-026\r\n101-001\r\n"));
}

TEST_F(Pickers, CategoryPickerLibraryTabReturnsAtOnceOrStaysAfterCancel)
{
    FakeManager manager;
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(201007, CSteelRecordId(201, 7)));
    CSteelRecordId id;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSteelDlg*>(w);
        clickTab(dlg->m_tabs, 7);
        // The click on tab 7 asks the manager before it returns. After the cancelled pick the tab
        // stays current, but it is not stored as the last category.
        EXPECT_EQ(manager.picks, 1);
        EXPECT_EQ(dlg->m_tabs->currentIndex(), 7);
        EXPECT_EQ(CVor_CategoryPickerModel::s_nLastCategory, 0);
        manager.answer = pick.get();
        // This button asks the library again from the same tab; now there is an answer, so the
        // dialog ends with 1.
        click(dlg, "button2019");
    });
    EXPECT_EQ(quickSelectSteel(&id), 1);
    EXPECT_EQ(id, CSteelRecordId(201, 7));
    EXPECT_EQ(userFile("recentSteel.dat"), QByteArray("201-007\r\n"));
}

TEST_F(Pickers, TheInstalledPickerFollowsTheHabitAndANullPickKeepsTheRowsShape)
{
    Kurvel_InstallPickers();
    CSteelRecordId row(101, 3);
    // OK with nothing selected: the entry answers 1 and the null id; the row keeps its shape.
    whenModal([](QWidget* w) {
        EXPECT_NE(qobject_cast<CVor_SelectSeelNewDlg*>(w), nullptr);
        qobject_cast<QListWidget*>(w->findChild<QListWidget*>())->clearSelection();
        click(w, "IDOK");
    });
    // False tells the caller that nothing was picked, although the dialog was closed with OK.
    EXPECT_FALSE(Kurvel_PickRowShape(&row, 0));
    EXPECT_EQ(row, CSteelRecordId(101, 3));

    Info_SetUserCustomSteelSelectMode(1);
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSteelDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        doubleClickItem(dlg->m_list, 0); // the recent list holds 201-005
    });
    // Written after the script is queued but still before the dialog opens, which is when the
    // script runs.
    writeUserFile("recentSteel.dat", "201-005\r\n");
    EXPECT_TRUE(Kurvel_PickRowShape(&row, 0));
    EXPECT_EQ(row, CSteelRecordId(201, 5));

    // The habit is still 1 here, yet the start-point mode brings up the quick picker: the habit
    // decides only for ordinary shapes.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSeelNewDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_bStart, 1);
        doubleClickItem(dlg->m_list, 0);
    });
    CSteelRecordId start;
    EXPECT_TRUE(Kurvel_PickRowShape(&start, 1));
    EXPECT_EQ(start, CSteelRecordId(101, 1));
    Info_SetUserCustomSteelSelectMode(0);
    // The installed picker is global and SetUp does not remove it, so it is taken out here for the
    // tests that follow.
    Kurvel_SetShapePicker(nullptr);
}

TEST_F(Pickers, LibraryEntriesGoThroughTheManager)
{
    FakeManager manager;
    CVor_ModelRecord record;
    EXPECT_EQ(getSteelModel(&record), 2);
    std::unique_ptr<CVor_ModelRecord> pick(makeRecord(201005, CSteelRecordId(201, 5)));
    manager.answer = pick.get();
    EXPECT_EQ(getSteelStart(&record), 1);
    EXPECT_EQ(manager.lastStart, 1);
    EXPECT_EQ(record.getID(), CSteelRecordId(201, 5));
    manageLib(0);
    manageStartLib(0);
    // Each pair is the start flag and the maintenance argument: manageLib(0) gives {0, 0} and
    // manageStartLib(0) gives {1, 0}.
    EXPECT_EQ(manager.managed, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // drawModel runs the drawing editor; cancelled, it answers 0.
    whenModal([](QWidget* w) { click(w, "cancel"); });
    EXPECT_EQ(drawModel(), 0);
}

TEST_F(Pickers, PicturesOfBothPickers)
{
    const QString dir = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/test-pictures");
    QDir().mkpath(dir);
    CSteelRecordId id;
    // Counts the checks that ran to their end. A failed ASSERT leaves only the lambda, and a
    // script that never ran would report nothing, so the final count of 2 covers both cases.
    int shown = 0;
    // Each picker shows its tabs beside the thumbnails (above or on the left), every thumbnail drawn.
    auto check = [&](const QImage& img, QWidget* dlg, QTabBar* tabs, QListWidget* list, int chosen) {
        const QRect tabsAt = korvo_test::placeIn(tabs, dlg), listAt = korvo_test::placeIn(list, dlg);
        ASSERT_FALSE(tabsAt.isEmpty());
        ASSERT_FALSE(listAt.isEmpty());
        EXPECT_FALSE(tabsAt.intersects(listAt));
        // tabRect is relative to the tab bar, so it is shifted by the bar's place in the dialog
        // before the picture is read.
        EXPECT_GT(korvo_test::inkIn(img, tabs->tabRect(0).translated(tabsAt.topLeft())), 10) << "first tab's caption";
        expectThumbnails(img, dlg, list, chosen);
        ++shown;
    };
    quick(0, &id, [&](CVor_SelectSeelNewDlg* dlg) {
        clickItem(dlg->m_list, 1);
        const QImage img = dlg->grab().toImage();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/quickpicker.png")));
        check(img, dlg, dlg->m_tabs, dlg->m_list, 1);
        dlg->reject();
    });
    // Several shapes are needed, because expectThumbnails wants more than one thumbnail fully in
    // sight.
    writeUserFile("recentSteel.dat", "101-001\r\n106-026\r\n201-005\r\n101-002\r\n");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CVor_SelectSteelDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        const QImage img = w->grab().toImage();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/categorypicker.png")));
        check(img, dlg, dlg->m_tabs, dlg->m_list, -1); // nothing chosen yet
        static_cast<QDialog*>(w)->reject();
    });
    quickSelectSteel(&id);
    EXPECT_EQ(shown, 2);
}
