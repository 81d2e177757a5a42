// Thumbnails, the group editor, the input box and the save-to dialog.
#include "changyongeditdlg.h"
#include "inputdlgs.h"
#include "promptrecorder.h"
#include "recordlistctrl.h"
#include "shapeview.h"
#include "backends.h"
#include "ui_util.h"
#include "userid.h"
#include "kurvel.h"

#include <QLineEdit>

using namespace shapetest;

namespace {
// Being a ShapeFolder, each test starts with freshly saved libraries, so ids such as 201-005 or
// 106-026 can be looked up without further setup. SetUp also empties the arrays of used records
// and start points, which would otherwise carry over from one test to the next.
class Dialogs : public ShapeFolder
{
};

// Compares the low 24 bits, so the alpha byte of the image or of the wanted colour has no say. The
// match must be exact: a blended edge pixel counts for neither colour.
int countPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The group editor on copies of the library records of the ids, run with `drive`.
int runEditor(CVor_ChangYongSteelEditDlg& dlg, std::function<void(CVor_ChangYongSteelEditDlg*)> drive)
{
    // DoModal returns when the dialog has ended, so the steps that drive it have to be registered
    // before the call. The function object is captured by value; the dialog is captured by
    // reference and outlives the call.
    whenModal([&dlg, drive](QWidget*) { drive(&dlg); });
    return dlg.DoModal();
}

// The library and the list are locals that are gone when this returns, while tests read
// dlg.m_records later, so the dialog has to work on copies of its own.
void setGroupOf(CVor_ChangYongSteelEditDlg& dlg, const std::vector<CSteelRecordId>& ids)
{
    CVor_ModelRecordMainLib lib;
    CVor_RecordList list;
    for (const CSteelRecordId& id : ids) {
        CVor_ModelRecord* r = lib.getModel(id, 1);
        // A fatal assertion needs a function returning void and leaves just this helper. The
        // calling test carries on, with no group set.
        ASSERT_NE(r, nullptr) << id.ToString().GetString();
        list.push_back(r);
    }
    dlg.setGroup(&list);
}
} // namespace

TEST_F(Dialogs, LabelsShowTheUserIdAndMaskSixShowsNone)
{
    {
        // The inner block finishes writing the file and drops the table before the list control
        // exists, so the label below can come from nowhere but the disk.
        CVor_SteelModelUserIdLib ids;
        ids.addRecord(CSteelRecordId(201, 5), "A1", 0);
        ASSERT_EQ(ids.writeFile(""), 1);
    }
    std::unique_ptr<CVor_ModelRecord> a(makeRecord(1, CSteelRecordId(201, 5)));
    std::unique_ptr<CVor_ModelRecord> b(makeRecord(2, CSteelRecordId(201, 7)));
    // The list holds bare pointers. The two unique_ptrs own the records and are declared first, so
    // they outlive both the list and the control.
    CVor_RecordList records = {a.get(), b.get()};
    CVor_RecordListCtrl list;
    list.setRecords(&records);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("201-005(自定义：A1)"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("201-007"));
    // The start-point table does not know A1.
    list.m_bStartLib = 1;
    // Changing the flag is followed by a new setRecords, which builds the labels again; the same
    // is done for the mask below.
    list.setRecords(&records);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("201-005"));

    list.m_nItemMask = 6;
    list.setRecords(&records);
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list.item(0)->text().isEmpty());
    // With mask 6 the text goes but the picture stays, so an empty label does not mean an empty
    // item.
    EXPECT_FALSE(list.item(0)->icon().isNull());

    // Null is a valid argument: it clears the items and also the stored images, so no picture of
    // the earlier records is kept.
    list.setRecords(nullptr);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.m_images.empty());
}

TEST_F(Dialogs, AOneSideRecordIsDrawnRedWithoutGreen)
{
    CVor_ModelRecord record;
    // The side is added with 0 as its last argument, unlike the sides of makeRecord, and the
    // thumbnail is still expected to show it in red.
    record.AddLSide(100, 150, 1400, 150, 1, 0, 0);
    CVor_RecordListCtrl list;
    const QImage image = list.drawThumbnail(&record);
    ASSERT_EQ(image.size(), QSize(150, 30));
    // A lower bound rather than an exact count, so the check does not depend on how wide the line
    // comes out at this scale.
    EXPECT_GT(countPixels(image, qRgb(255, 0, 0)), 20);
    EXPECT_EQ(countPixels(image, qRgb(0, 255, 0)), 0);
    EXPECT_TRUE(list.drawThumbnail(nullptr).isNull());
}

TEST_F(Dialogs, TypedIdsAreAppendedLessThoseHeldAndTheLastIsSelected)
{
    CVor_ChangYongSteelEditDlg dlg;
    setGroupOf(dlg, {CSteelRecordId(201, 8)});
    EXPECT_EQ(runEditor(dlg,
                        [](CVor_ChangYongSteelEditDlg* d) {
                            EXPECT_EQ(d->m_exampleEdit->text(), QStringLiteral("101-001;201-008;106-026"));
                            // Four typed entries meet a group holding 201-008. That one is skipped
                            // as a duplicate, 101002 without its dash is read as 101-002, and the
                            // closing semicolon adds no empty entry, which leaves 1 + 3 = 4 items.
                            QTest::keyClicks(d->m_idListEdit, QStringLiteral("101-001;201-008;106-026;101002;"));
                            click(d, "button2056");
                            EXPECT_EQ(d->m_list->count(), 4);
                            // First and last selected are both 3, so exactly one item is selected:
                            // the last one appended.
                            EXPECT_EQ(d->m_list->firstSelected(), 3);
                            EXPECT_EQ(d->m_list->lastSelected(), 3);
                            click(d, "IDOK");
                        }),
              1);
    EXPECT_EQ(idTexts(dlg.m_records), (std::vector<std::string>{"201-008", "101-001", "106-026", "101-002"}));
}

TEST_F(Dialogs, MoveAndRemoveActOnTheFirstOrLastSelected)
{
    CVor_ChangYongSteelEditDlg dlg;
    setGroupOf(dlg, {CSteelRecordId(101, 1), CSteelRecordId(101, 2), CSteelRecordId(101, 3), CSteelRecordId(106, 26)});
    runEditor(dlg, [](CVor_ChangYongSteelEditDlg* d) {
        // Up on the first does nothing.
        clickItem(d->m_list, 0);
        click(d, "button2031");
        // Several selected: up moves the first of them, down and remove act on the last.
        clickItem(d->m_list, 1);
        // The control key adds item 3 to the selection, where a plain click would replace it.
        // Items 1 and 3 are then selected together.
        QTest::mouseClick(d->m_list->viewport(), Qt::LeftButton, Qt::ControlModifier, itemCentre(d->m_list, 3));
        click(d, "button2031");
        EXPECT_EQ(d->m_list->firstSelected(), 0);
        clickItem(d->m_list, 2);
        click(d, "button2032");
        // Written by last digits, the list starts as 1, 2, 3, 26. Up on item 1 gives 2, 1, 3, 26;
        // down on item 2 gives 2, 1, 26, 3. The selection follows the moved record to index 3, so
        // the remove that follows takes 101-003.
        EXPECT_EQ(d->m_list->firstSelected(), 3);
        click(d, "button2034");
        EXPECT_EQ(d->m_list->count(), 3);
        EXPECT_EQ(d->m_list->firstSelected(), -1);
        click(d, "IDOK");
    });
    EXPECT_EQ(idTexts(dlg.m_records), (std::vector<std::string>{"101-002", "101-001", "106-026"}));
}

TEST_F(Dialogs, AddingFromTheLibrarySkipsAnIdTheGroupHolds)
{
    FakeManager manager;
    // Tag 9 makes this a different drawing from the library's 101-001, whose tag is 101001. It is
    // refused all the same, so the duplicate test goes by id and not by shape.
    std::unique_ptr<CVor_ModelRecord> held(makeRecord(9, CSteelRecordId(101, 1)));
    std::unique_ptr<CVor_ModelRecord> fresh(makeRecord(9, CSteelRecordId(201, 7)));
    CVor_ChangYongSteelEditDlg dlg;
    setGroupOf(dlg, {CSteelRecordId(101, 1)});
    runEditor(dlg, [&](CVor_ChangYongSteelEditDlg* d) {
        manager.answer = held.get();
        click(d, "button2052");
        EXPECT_EQ(d->m_list->count(), 1);
        manager.answer = fresh.get();
        click(d, "button2052");
        EXPECT_EQ(d->m_list->count(), 2);
        EXPECT_EQ(d->m_list->firstSelected(), 1);
        click(d, "IDCANCEL");
    });
    // The refused pick counts too: the manager is asked first and the id is compared afterwards.
    EXPECT_EQ(manager.picks, 2);
}

TEST_F(Dialogs, AUserIdHeldByAnotherShapeAsksAndYesMovesIt)
{
    {
        CVor_SteelModelUserIdLib ids;
        ids.addRecord(CSteelRecordId(201, 7), "A1 ", 0);
        ASSERT_EQ(ids.writeFile(""), 1);
    }
    PromptRecorder rec;
    // The answer is queued before the editor runs, because the question comes up in the middle of
    // the click on button2035.
    rec.answerMessage(IDYES);
    CVor_ChangYongSteelEditDlg dlg;
    setGroupOf(dlg, {CSteelRecordId(201, 5), CSteelRecordId(201, 7)});
    runEditor(dlg, [](CVor_ChangYongSteelEditDlg* d) {
        clickItem(d->m_list, 0);
        // The input box is a second modal dialog inside the editor, so its driver has to be
        // registered before the click that opens it.
        whenModal([](QWidget* input) {
            EXPECT_EQ(input->windowTitle(), QStringLiteral("钢筋大样用户自定义编号"));
            auto* edit = child<QLineEdit>(input, "edit2008");
            QTest::mouseClick(edit, Qt::LeftButton);
            // Leading blanks go, trailing ones stay.
            QTest::keyClicks(edit, QStringLiteral(" A1 "));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        click(d, "button2035");
        EXPECT_EQ(d->m_list->item(0)->text(), QStringLiteral("201-005(自定义：A1 )"));
        EXPECT_EQ(d->m_list->item(1)->text(), QStringLiteral("201-007"));
        // Cancel of the editor does not undo what was written.
        click(d, "IDCANCEL");
    });
    ASSERT_EQ(rec.prompts().size(), 1u);
    // The question writes the id without padding, 201-7, while the labels show 201-007.
    EXPECT_EQ(Vor_ToQString(rec.prompts()[0].text), QStringLiteral("用户自定义编号[A1 ]已经用于[201-7],是否继续？"));
    // A new table read from disk shows that the change was saved even though the editor was
    // cancelled. The trailing blank is part of the key: "A1 " finds 201-005 and "A1" finds
    // nothing.
    CVor_SteelModelUserIdLib ids;
    ids.readFile("");
    EXPECT_EQ(ids.getRecordId("A1 "), CSteelRecordId(201, 5));
    EXPECT_TRUE(ids.getRecordId("A1").isNull());
    EXPECT_TRUE(ids.getUseId(CSteelRecordId(201, 7)).IsEmpty());
}

TEST_F(Dialogs, EnterInTheInputBoxHandsBackTheFirstText)
{
    CVorEditDlg dlg;
    dlg.m_strCaption = "重命名钢筋库子类";
    dlg.m_strPrompt = "输入子类名称";
    dlg.m_strText = "旧名";
    whenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("重命名钢筋库子类"));
        // Keys go to the widget with the focus, as for a user; without one the dialog itself takes
        // the key.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(Vor_ToQString(dlg.m_strText), QStringLiteral("旧名"));
}

TEST_F(Dialogs, SaveToListsElevenCategoriesSortedAsTexts)
{
    // This library is never loaded, so the dialog lists just the eleven categories added here and
    // not the one SetUp saved in the user part.
    CVor_ModelRecordMainLib lib;
    for (int i = 1; i <= 11; ++i) {
        CString name;
        name.Format("类%d", i);
        lib.AddNewSubLib(name, 0);
    }
    CVor_RecordSaveToDlg dlg;
    dlg.m_pSubLibs = lib.getUselibArray();
    whenModal([&](QWidget* w) {
        auto* d = static_cast<CVor_RecordSaveToDlg*>(w);
        const QStringList lines = d->lines();
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("1、类1"), QStringLiteral("10、类10"),
                                               QStringLiteral("11、类11"), QStringLiteral("2、类2")}));
        // OK without a line keeps the dialog open.
        click(d, "IDOK");
        EXPECT_TRUE(d->isVisible());
        // The numbers sort as texts: 1, 10, 11, 2. Row 3 is therefore category 2, found at index 1
        // of the unsorted array, and the choice has to be mapped back from row to category.
        clickItem(d->m_list, 3);
        click(d, "IDOK");
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // Pointers are compared, so the dialog must hand back the library's own object and not a copy.
    // It stays valid as long as lib lives.
    EXPECT_EQ(dlg.m_pChosen, lib.getUselibArray()->GetAt(1));
}

TEST_F(Dialogs, AShapeViewFillsBlackAndDrawsItsModelFitted)
{
    CVor_ShapeView view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD, CRect(0, 0, 300, 120), nullptr, 0));
    CImageDC empty(300, 120);
    view.OnDraw(&empty);
    const QImage black = empty.GetImage();
    EXPECT_EQ(countPixels(black, qRgb(0, 0, 0)), 300 * 120);

    std::unique_ptr<CVor_ModelRecord> record(makeRecord(1, CSteelRecordId(101, 1)));
    view.setModel(record.get());
    CImageDC drawn(300, 120);
    view.OnDraw(&drawn);
    // Of the 36000 pixels, more than 50 must have left black. This shows that something was drawn,
    // without fixing its exact place.
    EXPECT_LT(countPixels(drawn.GetImage(), qRgb(0, 0, 0)), 300 * 120 - 50);
}

TEST_F(Dialogs, AListFileWithFileBeforeNameShowsOnlyTheLibraryTab)
{
    writeUserFile("steelLib.xml", "<STEELCHANGYONG><LIB><FILE>g0.dat</FILE><NAME>A</NAME></LIB></STEELCHANGYONG>");
    // The remembered tab is reached without any object, so it outlasts a single picker. Setting it
    // here keeps an earlier test in the same process from deciding which tab opens.
    CVor_QuickPickerModel::lastTab(0) = 0;
    CSteelRecordId id;
    whenModal([](QWidget* w) {
        auto* tabs = w->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("从钢筋库调用"));
        click(w, "IDCANCEL");
    });
    // Cancel gives 2, where a completed choice gives 1.
    EXPECT_EQ(quickSelectSteelNew(&id), 2);
}
