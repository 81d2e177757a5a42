// The library manager dialog driven as a user drives it: its entries, the panes, clicks and keys,
// OK with its writes, and the pickers' library tab opening it.
#include "grouplist.h"
#include "kurvel.h"
#include "librarylock.h"
#include "promptrecorder.h"
#include "recordlistctrl.h"
#include "selectsteelnewdlg.h"
#include "steelmodellibdlg.h"
#include "ui_util.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolBox>

#include "childlock.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QToolBox>

using namespace shapetest;
using M = CVor_LibManagerModel;

namespace {

// Drives the manager on the libraries that SetUp saved. Tests compare the raw bytes of a library
// file to see when it is written, and load it into a new library object to see what was written.
class ManagerDialog : public ShapeFolder
{
protected:
    CString userLib() const { return userDir() + VOR_LIB_USER_FILE; }
    CString systemLib() const { return userDir() + VOR_LIB_SYSTEM_FILE; }
    // Gives null when the widget is not the library manager, so it can also serve as a check of
    // which dialog opened.
    static CVor_SteelModelLibDlg* manager(QWidget* w) { return qobject_cast<CVor_SteelModelLibDlg*>(w); }
    // Opens the user pane as a click on its header does.
    static void openUserPane(CVor_SteelModelLibDlg* dlg)
    {
        // The clickable headers of a QToolBox are buttons among its children, and the user pane's
        // is the second. value(1) gives null rather than reading past the end if there are fewer.
        auto* header = dlg->m_pane->findChildren<QAbstractButton*>().value(1);
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton);
        ASSERT_EQ(dlg->m_pane->currentIndex(), 1);
    }
    static std::vector<std::string> labels(QListWidget* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
};

} // namespace

TEST_F(ManagerDialog, GetSteelStartAnswersOkWithoutASelectionAndCancel)
{
    // The id 250-009 is in neither library, so a record that still carries it afterwards cannot
    // have been replaced by a library entry.
    std::unique_ptr<CVor_ModelRecord> mine(makeRecord(7, CSteelRecordId(250, 9), true));
    CVor_ModelRecord before(mine.get());
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("示意图库"));
        EXPECT_EQ(manager(w)->m_list->selectedItems().size(), 0);
        click(w, "IDOK");
    });
    // OK with nothing selected still answers 1, so a caller cannot tell from the result alone
    // whether the record was changed.
    EXPECT_EQ(getSteelStart(mine.get()), 1);
    EXPECT_EQ(mine->getID(), CSteelRecordId(250, 9));
    EXPECT_TRUE(mine->isSame(&before));
    whenModal([](QWidget* w) {
        clickItem(manager(w)->m_list, 1);
        click(w, "IDCANCEL");
    });
    // A selection followed by Cancel gives 2 and leaves the record as it was.
    EXPECT_EQ(getSteelStart(mine.get()), 2);
    EXPECT_EQ(mine->getID(), CSteelRecordId(250, 9));
    // OK with a sketch chosen copies it.
    whenModal([](QWidget* w) {
        clickItem(manager(w)->m_list, 1);
        click(w, "IDOK");
    });
    EXPECT_EQ(getSteelStart(mine.get()), 1);
    // Item 1 is the second start point in the folder, 101-002. The copy takes over the id along
    // with the drawing, so 250-009 is gone.
    EXPECT_EQ(mine->getID(), CSteelRecordId(101, 2));
}

TEST_F(ManagerDialog, DoubleClickPicksLikeOkAndWritesTheUserPart)
{
    // Paste first, so that OK has something to write.
    const QByteArray before = readAll(userLib());
    CVor_ModelRecord record;
    whenModal([this, before](QWidget* w) {
        CVor_SteelModelLibDlg* dlg = manager(w);
        // SetUp saves two system categories; the third line is there without having been saved by
        // the test.
        EXPECT_EQ(labels(dlg->m_sysList), (std::vector<std::string>{u8"1、sub", u8"2、sub", u8"3、装配式构件钢筋"}));
        clickItem(dlg->m_list, 2);
        QTest::keyClick(dlg->m_list, Qt::Key_C, Qt::ControlModifier);
        openUserPane(dlg);
        EXPECT_EQ(labels(dlg->m_list), (std::vector<std::string>{"201-005", "201-007", "201-008"}));
        // Not selected yet: the moves are disabled.
        EXPECT_FALSE(dlg->m_forward->isEnabled());
        // Counts how often the list is rebuilt, so that one paste can be shown to cause one
        // rebuild and not several.
        const int refills = dlg->refillCount();
        QTest::keyClick(dlg->m_list, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dlg->refillCount(), refills + 1);
        // The copied 101-003 gets a number of its own in the user category. With 5, 7 and 8 taken
        // it becomes 201-001 and not 201-009, yet it is placed at the end, as the list is not
        // sorted by id.
        EXPECT_EQ(labels(dlg->m_list), (std::vector<std::string>{"201-005", "201-007", "201-008", "201-001"}));
        // Typing V alone pastes nothing.
        QTest::keyClick(dlg->m_list, Qt::Key_V);
        EXPECT_EQ(dlg->m_list->count(), 4);
        // Nothing is written before OK.
        EXPECT_EQ(readAll(userLib()), before);
        // A double click on the pasted shape both chooses it and confirms the dialog, so the
        // pending paste is written at this point.
        doubleClickItem(dlg->m_list, 3);
    });
    EXPECT_EQ(getSteelModel(&record), 1);
    EXPECT_EQ(record.getID(), CSteelRecordId(201, 1));
    EXPECT_NE(readAll(userLib()), before);
    // Loads the user part again from disk, which shows that the pasted record itself was saved and
    // not just that the bytes differ.
    CVor_ModelRecordMainLib check;
    check.loadLib("", 0);
    EXPECT_NE(check.getModel(CSteelRecordId(201, 1), 1), nullptr);
}

TEST_F(ManagerDialog, ASystemCategoryRefusesCutAndPasteByKeysAndMenus)
{
    PromptRecorder rec;
    whenModal([&](QWidget* w) {
        CVor_SteelModelLibDlg* dlg = manager(w);
        clickItem(dlg->m_list, 0);
        EXPECT_FALSE(dlg->m_forward->isEnabled());
        EXPECT_FALSE(dlg->m_back->isEnabled());
        EXPECT_FALSE(dlg->action(M::ID_CUT)->isEnabled());
        EXPECT_TRUE(dlg->action(M::ID_COPY)->isEnabled());
        const int count = dlg->m_list->count();
        // Cut on a system category is ignored without a message, whereas paste is refused with
        // one. The prompts are therefore still empty after this key.
        QTest::keyClick(dlg->m_list, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(dlg->m_list->count(), count);
        EXPECT_TRUE(rec.prompts().empty());
        // Copying is allowed and fills the clipboard first, so the refusal that follows is due to
        // the category and not to having nothing to paste.
        QTest::keyClick(dlg->m_list, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(dlg->m_list, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString("系统库不能新建大样"));
        EXPECT_EQ(dlg->m_list->count(), count);
        click(w, "IDCANCEL");
    });
    manageLib(0);
}

TEST_F(ManagerDialog, OkWhileAnotherProcessHoldsTheLockKeepsTheDialogOpen)
{
    PromptRecorder rec;
    const QByteArray before = readAll(userLib());
    bool stillOpen = false;
    whenModal([&](QWidget* w) {
        CVor_SteelModelLibDlg* dlg = manager(w);
        openUserPane(dlg);
        clickItem(dlg->m_list, 1);
        QTest::mouseClick(dlg->m_forward, Qt::LeftButton);
        EXPECT_EQ(labels(dlg->m_list), (std::vector<std::string>{"201-007", "201-005", "201-008"}));
        {
            // The lock is held by a separate process for the length of this block. Its end
            // releases the lock, so the second OK can succeed.
            korvo_test::ChildLockHolder child(userLib());
            ASSERT_TRUE(child.held());
            click(w, "IDOK");
            // Visibility is noted while the lock is still held and checked after manageLib has
            // returned, when the dialog is closed.
            stillOpen = dlg->isVisible();
        }
        // The failed OK gives one message, leaves the file unchanged and keeps the new order in
        // the list, so the user can try again without repeating the work.
        EXPECT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(readAll(userLib()), before);
        EXPECT_EQ(labels(dlg->m_list), (std::vector<std::string>{"201-007", "201-005", "201-008"}));
        click(w, "IDOK");
    });
    manageLib(0);
    EXPECT_TRUE(stillOpen);
    CVor_ModelRecordMainLib check;
    check.loadLib("", 0);
    CVor_ModelRecordArray* records = check.getUselibArray()->GetAt(0)->getModelArray();
    std::vector<std::string> order;
    for (int i = 0; i < records->GetSize(); ++i)
        order.push_back(records->GetAt(i)->getID().ToString().GetString());
    // Read back from disk, the order is the moved one: 201-007 went ahead of 201-005 when it was
    // moved forward from index 1.
    EXPECT_EQ(order, (std::vector<std::string>{"201-007", "201-005", "201-008"}));
}

TEST_F(ManagerDialog, MaintenanceModeEditsTheVersionAndWritesTheSystemPartOnSave)
{
    const QByteArray before = readAll(systemLib());
    const QString dir = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/test-pictures");
    QDir().mkpath(dir);
    whenModal([&](QWidget* w) {
        CVor_SteelModelLibDlg* dlg = manager(w);
        EXPECT_TRUE(dlg->m_moveTo->isVisible());
        EXPECT_TRUE(dlg->m_save->isVisible());
        EXPECT_FALSE(dlg->m_versionLabel->isVisible());
        clickItem(dlg->m_list, 1);
        // In this mode a system shape can be moved, while in the normal mode the same button stays
        // disabled for a system category.
        EXPECT_TRUE(dlg->m_forward->isEnabled());
        dlg->m_version[2]->setText(QStringLiteral("42"));
        // Typing a version changes nothing on disk; the system file is written by the save button
        // below.
        EXPECT_EQ(readAll(systemLib()), before);
        EXPECT_TRUE(dlg->grab().save(dir + QStringLiteral("/libmanager-maintenance.png")));
        click(w, "button2036");
        // Leaving with Cancel shows that the save button had already written the file and that
        // Cancel does not take it back.
        click(w, "IDCANCEL");
    });
    manageLib(1);
    CVor_ModelRecordMainLib check;
    check.loadLib("", 1);
    int a, b, c;
    check.getVer(a, b, c);
    // Just the third number was edited, so it alone is checked.
    EXPECT_EQ(c, 42);
}

TEST_F(ManagerDialog, TheQuickPickersLibraryTabOpensTheManager)
{
    CVor_GroupList groups;
    // Names and files are parallel lists: entry 0 of one belongs to entry 0 of the other, so they
    // have to grow together.
    groups.names.push_back("常用");
    groups.files.push_back("g0.dat");
    writeUserFile("g0.dat", "101-001\r\n");
    // The group file and the list naming it must both be on disk before the picker opens and reads
    // them.
    writeUserFile("steelLib.xml", Kurvel_FormatGroupList(groups));
    CSteelRecordId id;
    whenModal([](QWidget* w) {
        auto* picker = qobject_cast<CVor_SelectSeelNewDlg*>(w);
        ASSERT_NE(picker, nullptr);
        // The manager opens on top of the picker during the click on the tab, so its driver is
        // registered first. OK in the manager then finishes the picker as well, with the chosen
        // id.
        whenModal([](QWidget* m) {
            CVor_SteelModelLibDlg* dlg = manager(m);
            ASSERT_NE(dlg, nullptr);
            openUserPane(dlg);
            clickItem(dlg->m_list, 2);
            click(m, "IDOK");
        });
        // The library tab comes after the groups, so it is the last one however many groups there
        // are.
        clickTab(picker->m_tabs, picker->m_tabs->count() - 1);
    });
    EXPECT_EQ(quickSelectSteelNew(&id), 1);
    EXPECT_EQ(id, CSteelRecordId(201, 8));
}

TEST_F(ManagerDialog, PictureOfTheManager)
{
    // An assertion that fails inside the lambda leaves just the lambda. The counter, checked at
    // the end, shows that the driver ran as far as the thumbnails.
    int pictures = 0;
    const QString dir = QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/test-pictures");
    QDir().mkpath(dir);
    whenModal([&](QWidget* w) {
        CVor_SteelModelLibDlg* dlg = manager(w);
        // The first system category starts 101-001, 101-002, 101-003, 101-010, so item 3 is
        // 101-010.
        clickItem(dlg->m_list, 3);
        const QImage img = dlg->grab().toImage();
        EXPECT_TRUE(img.save(dir + QStringLiteral("/libmanager.png")));
        // Menu and toolbar at the top, the category pane left of the thumbnails.
        const QRect menu = korvo_test::placeIn(dlg->m_menuBar, dlg), tools = korvo_test::placeIn(dlg->m_toolBar, dlg);
        const QRect pane = korvo_test::placeIn(dlg->m_pane, dlg), list = korvo_test::placeIn(dlg->m_list, dlg);
        // A widget without an area would make the comparisons of edges below meaningless, so this
        // is settled first.
        ASSERT_FALSE(menu.isEmpty() || tools.isEmpty() || pane.isEmpty() || list.isEmpty());
        // The places are compared with 2 pixels to spare, so that borders which touch or slightly
        // overlap do not fail the check.
        EXPECT_LE(menu.bottom(), tools.top() + 2);
        EXPECT_LE(tools.bottom(), list.top() + 2);
        EXPECT_LE(pane.right(), list.left() + 2);
        // Asks for a minimum of drawn pixels, since a toolbar can have the right place and size
        // and still show no pictures.
        EXPECT_GT(korvo_test::inkIn(img, tools), 50) << "the toolbar's pictures";
        // The categories are listed; the chosen shape alone is highlighted among the drawn ones.
        EXPECT_GT(korvo_test::inkIn(img, korvo_test::itemPlaceIn(dlg->m_sysList, dlg->m_sysList->model()->index(0, 0), dlg)), 10);
        expectThumbnails(img, dlg, dlg->m_list, 3);
        ++pictures;
        click(w, "IDCANCEL");
    });
    manageLib(0);
    EXPECT_EQ(pictures, 1);
}
