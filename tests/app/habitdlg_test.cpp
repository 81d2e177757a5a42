// Dialog 268 "用户习惯定制" over the user habits of the settings library.
#include "habitdlg.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The tests drive the habits dialog by control id with real clicks and keys, then read the
// settings library to see what was stored. Each test starts from a deleted settings file, sets the
// values it depends on, opens a dialog and closes it with a button found by its caption. Edits
// live in the dialog until OK, so the library is read both before and after that press. Several
// tests open a second dialog to prove that stored values are loaded again.
const int kCopyIds[8] = {1029, 1057, 1030, 1032, 1033, 1034, 1035, 1036};

struct Habits : ::testing::Test
{
    // The file goes first and the reload second, so the library cannot pick up values that an
    // earlier test had saved.
    void SetUp() override
    {
        QFile::remove(Setrix_SettingsFile());
        Setrix_Reload();
    }

    // A wrong id or control class is reported together with the id. EXPECT is used because ASSERT
    // needs a function that returns void.
    template <class T>
    static T* ctl(CVor_Custom1Dlg& d, int id)
    {
        auto* w = qobject_cast<T*>(d.control(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static void click(CVor_Custom1Dlg& d, int id)
    {
        QWidget* w = d.control(id);
        ASSERT_NE(w, nullptr) << id;
        // The click lands 8 pixels from the left edge, on the box or radio mark. The centre of a
        // wide control may lie beyond its caption, where a click does nothing.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        // With the old text selected, the first key replaces it. The dialog sees the text change
        // key by key, as with a user.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static void press(CVor_Custom1Dlg& d, const QString& caption)
    {
        // The loop returns right after the click, since a press may close the dialog and nothing
        // should touch its buttons after that.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button";
    }
    // The result follows the order of kCopyIds. A stored mask of 23, which is 1 + 2 + 4 + 16,
    // ticks entries 0, 1, 2 and 4.
    static std::vector<bool> copyBoxes(CVor_Custom1Dlg& d)
    {
        std::vector<bool> out;
        for (int id : kCopyIds)
            out.push_back(ctl<QCheckBox>(d, id)->isChecked());
        return out;
    }
};
} // namespace

TEST_F(Habits, TheRoundDownDigitShowsItsRoundUpDigitAndOkStoresIt)
{
    // The library keeps the round-up digit, and the dialog shows one less as the round-down digit:
    // 5 stored is shown as 4 and 5. On the way back, a typed 6 is stored as 7.
    Info_UserCustomSetGenshuJinwei(5);
    CVor_Custom1Dlg dlg;
    dlg.show();
    EXPECT_EQ(ctl<QLineEdit>(dlg, 1070)->text(), QStringLiteral("4"));
    EXPECT_EQ(ctl<QLineEdit>(dlg, 1071)->text(), QStringLiteral("5"));
    EXPECT_TRUE(ctl<QLineEdit>(dlg, 1071)->isReadOnly());

    typeInto(ctl<QLineEdit>(dlg, 1070), QStringLiteral("6"));
    EXPECT_EQ(ctl<QLineEdit>(dlg, 1071)->text(), QStringLiteral("7"));
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 5); // nothing stored before OK
    press(dlg, QStringLiteral("确定"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 7);
}

TEST_F(Habits, ABadRoundDownDigitIsRefusedAndTakenBack)
{
    Info_UserCustomSetGenshuJinwei(5);
    CVor_Custom1Dlg dlg;
    dlg.show();
    PromptRecorder rec;
    // Outside 1 to 9, and no number: the range message, the integer message; both give 4 back.
    const struct
    {
        const char* typed;
        const char* message;
    } cases[] = {{"0", "请输入一个介于 1 和 9 之间的整数。"}, {"x", "请输入一个整数。"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing per case lets the count of one prove that this input alone raised exactly one
        // message.
        rec.clear();
        typeInto(ctl<QLineEdit>(dlg, 1070), QString::fromUtf8(c.typed));
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString(c.message));
        EXPECT_EQ(ctl<QLineEdit>(dlg, 1070)->text(), QStringLiteral("4"));
        EXPECT_EQ(ctl<QLineEdit>(dlg, 1071)->text(), QStringLiteral("5"));
    }

    // While the member count is no number, a change of the digit is undone (and every value shown
    // again), and OK stays open.
    const QString members = ctl<QLineEdit>(dlg, 1058)->text();
    // The digit typed next is valid, but taking it over reads the other fields too, and "abc"
    // makes that fail. The dialog then reloads its values, which also brings the member count
    // back.
    typeInto(ctl<QLineEdit>(dlg, 1058), QStringLiteral("abc"));
    rec.clear();
    typeInto(ctl<QLineEdit>(dlg, 1070), QStringLiteral("3"));
    EXPECT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(ctl<QLineEdit>(dlg, 1070)->text(), QStringLiteral("4"));
    EXPECT_EQ(ctl<QLineEdit>(dlg, 1058)->text(), members);
    // The reload above removed the bad text, so it is typed again to make OK fail.
    typeInto(ctl<QLineEdit>(dlg, 1058), QStringLiteral("abc"));
    rec.clear();
    press(dlg, QStringLiteral("确定"));
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("请输入一个整数。"));
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 5);
}

TEST_F(Habits, TheCopyMask)
{
    Info_UserCustomSetContent(1 + 2 + 4 + 16);
    {
        // Remark and number alone.
        CVor_Custom1Dlg dlg;
        dlg.show();
        EXPECT_EQ(copyBoxes(dlg), (std::vector<bool>{true, true, true, false, true, false, false, false}));
        // The first three clicks untick 2, 4 and 16 and the last ticks 128, so 23 becomes 129.
        for (int id : {1057, 1030, 1033, 1036})
            click(dlg, id);
        press(dlg, QStringLiteral("确定"));
        EXPECT_EQ(Info_UserCustomContentIsClude(128), 1);
        EXPECT_EQ(Info_UserCustomContentIsClude(1), 1);
        EXPECT_EQ(Info_UserCustomContentIsClude(2), 0);
    }
    // 129 is stored: the number and the remark come back.
    {
        // This dialog is never shown, so the mask must already be loaded by the constructor.
        CVor_Custom1Dlg dlg;
        EXPECT_EQ(dlg.copyMask(), 129);
    }
    {
        // Copy nothing clears all eight boxes and stores 0; unticking it ticks six again.
        CVor_Custom1Dlg dlg;
        dlg.show();
        // One more box is ticked first, so the boxes differ from the set of six that unticking
        // brings back. That set is fixed: it is not the selection from before the clearing.
        click(dlg, 1034);
        click(dlg, 1037);
        EXPECT_EQ(copyBoxes(dlg), std::vector<bool>(8, false));
        click(dlg, 1037);
        EXPECT_EQ(copyBoxes(dlg), (std::vector<bool>{true, true, false, true, true, false, true, true}));
        click(dlg, 1037);
        press(dlg, QStringLiteral("确定"));
        // Asking for 0 answers 1 when the stored mask is empty.
        EXPECT_EQ(Info_UserCustomContentIsClude(0), 1);
        for (int bit = 1; bit <= 128; bit *= 2)
            EXPECT_EQ(Info_UserCustomContentIsClude(bit), 0) << bit;
    }
    {
        CVor_Custom1Dlg dlg;
        EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.control(1037))->isChecked());
    }
}

TEST_F(Habits, OkWritesEveryHabitAndCancelNone)
{
    // A known style gives the combo a start index of 2 that differs from the 7 chosen later.
    Info_UserCustomSetMidConnectStyle(2);
    // The same edits run before Cancel and before OK, so the closing button alone explains the
    // different outcome.
    auto change = [](CVor_Custom1Dlg& dlg) {
        for (int id : {1025, 1027, 1056, 1062, 1074, 1081, 1083})
            click(dlg, id);
        ctl<QComboBox>(dlg, 1063)->setCurrentIndex(7);
        ctl<QComboBox>(dlg, 1075)->setCurrentIndex(2);
        ctl<QComboBox>(dlg, 1076)->setCurrentIndex(1);
        ctl<QComboBox>(dlg, 1077)->setCurrentIndex(0);
        typeInto(ctl<QLineEdit>(dlg, 1058), QStringLiteral("3"));
        typeInto(ctl<QLineEdit>(dlg, 1067), QStringLiteral("12000"));
        typeInto(ctl<QLineEdit>(dlg, 1070), QStringLiteral("8"));
    };
    // The order of this list is the order of the expected values below, so a new habit must be
    // added at the same position in both.
    auto stored = [] {
        return std::vector<int>{Info_GetUserCustomSteelSelectMode(), Info_GetUserCustomTableEditMode(),
                                Info_UserCustomGetGradeMode(),       Info_UserCustomMidConnectStat(),
                                Info_UserCustomShowDingChi(),        Info_UserCustomSteelRecordType(),
                                Info_UserCustomSteelGroupShow(),     Info_UserCustomMidConectStyle(),
                                Info_UserCustomGunLun(),             Info_UserCustomShiftGunLun(),
                                Info_UserCustomCtrlGunLun(),         Info_UserCustomGetEleNum(),
                                Info_UserCustomMidConnectDingchi(),  Info_UserCustomGenshuJinwei()};
    };
    const std::vector<int> before = stored();
    {
        CVor_Custom1Dlg dlg;
        dlg.show();
        EXPECT_EQ(ctl<QComboBox>(dlg, 1063)->count(), 9);
        EXPECT_EQ(ctl<QComboBox>(dlg, 1063)->currentIndex(), 2);
        EXPECT_EQ(ctl<QComboBox>(dlg, 1063)->itemText(8), QStringLiteral("直螺纹套筒"));
        EXPECT_EQ(ctl<QComboBox>(dlg, 1075)->itemText(1), QStringLiteral("放大表格"));
        change(dlg);
        press(dlg, QStringLiteral("取消"));
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(stored(), before);
    {
        CVor_Custom1Dlg dlg;
        dlg.show();
        change(dlg);
        press(dlg, QStringLiteral("确定"));
    }
    const std::vector<int> after = stored();
    // The fourth value is a flag that the click flips, so its expected value depends on the one
    // read at the start. The last is 9 because the typed round-down digit 8 is stored one higher.
    const std::vector<int> expected = {1, 1, 1, before[3] ? 0 : 1, 1, 1, 1, 7, 2, 1, 0, 3, 12000, 9};
    EXPECT_EQ(after, expected);
    // What OK stored is what the next dialog shows.
    CVor_Custom1Dlg again;
    EXPECT_TRUE(qobject_cast<QRadioButton*>(again.control(1025))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(again.control(1083))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.control(1070))->text(), QStringLiteral("8"));
}

TEST_F(Habits, Picture)
{
    CVor_Custom1Dlg dlg;
    dlg.show();
    // Pending layout and paint events run before the grab, so the picture shows the finished
    // dialog.
    QApplication::processEvents();
    dlg.grab().save(QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/habitdlg.png"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("用户习惯定制"));
}
