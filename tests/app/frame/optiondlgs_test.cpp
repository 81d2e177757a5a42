// The purchase-header dialog and the summary-options dialog, driven as a user would.
#include "optiondlgs.h"

#include "codec.h"
#include "prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Clicks a check box or radio button on its box.
void tick(QAbstractButton* b)
{
    // Aims near the left edge, since the middle of a wide control may lie outside the part that
    // reacts to clicks.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Types text as key presses carrying the characters (CJK included).
void typeText(QWidget* w, const QString& text)
{
    // The event's text carries the character and the key code stays unknown, so neither a keyboard
    // layout nor an input method is involved.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Runs the steps once the modal dialog is up, then presses the button with that text.
void whenShown(QDialog& dlg, std::function<void()> steps, const QString& button)
{
    // Must be called before DoModal, which blocks: the zero timer waits in the queue and fires
    // once the dialog's own event loop runs. The steps and the text are captured by value because
    // this function has returned by then. With the dialog as context, the timer is dropped if the
    // dialog goes first.
    QTimer::singleShot(0, &dlg, [&dlg, steps, button] {
        steps();
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // Without the button nothing would end the dialog, so the failure is recorded and the
        // dialog rejected. DoModal then returns and the test goes on.
        ADD_FAILURE() << "no button " << button.toStdString();
        dlg.reject();
    });
}
}

TEST(TotalSetDlg, OkAndCancelCases)
{
    const struct
    {
        const char* name;
        std::function<void(CVEXATotalSetDlg&)> steps;
        const char16_t* button;
        int result;
        // The values expected after closing. The sums are 1 when ticked and start ticked; place is
        // 0 for the last page, which is the default, and -1 for the first.
        int weight, length, connect, whole, perElement, place;
    } cases[] = {
        {"unchanged", [](CVEXATotalSetDlg&) {}, u"开始汇总", IDOK, 1, 1, 1, 1, 1, 0},
        {"first page", [](CVEXATotalSetDlg& d) { tick(d.firstPageRadio()); },
         u"开始汇总", IDOK, 1, 1, 1, 1, 1, -1},
        {"two sums off",
         [](CVEXATotalSetDlg& d) {
             // Both boxes start ticked, so one click clears them: length and perElement go from 1
             // to 0 and the others stay.
             tick(d.lengthBox());
             tick(d.perElementBox());
         },
         u"开始汇总", IDOK, 1, 0, 1, 1, 0, 0},
        {"cancel keeps the options",
         [](CVEXATotalSetDlg& d) {
             // Accepted, these clicks would give weight 0 and place -1. Cancelled, the record must
             // still hold 1 and 0.
             tick(d.weightBox());
             tick(d.firstPageRadio());
         },
         u"取消", IDCANCEL, 1, 1, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVEXATotalSetDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("请选择汇总选项"));
        // The steps refer to locals of this round, which is fine because DoModal runs them and
        // returns within it.
        whenShown(dlg, [&] { c.steps(dlg); }, QString::fromUtf16(c.button));
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.sumWeight, c.weight);
        EXPECT_EQ(dlg.sumLength, c.length);
        EXPECT_EQ(dlg.sumConnect, c.connect);
        EXPECT_EQ(dlg.wholeTable, c.whole);
        EXPECT_EQ(dlg.perElement, c.perElement);
        EXPECT_EQ(dlg.place, c.place);
        // The dialog is the options record the summary takes.
        const CVor_totalSteelType& opts = dlg;
        EXPECT_EQ(opts.place, c.place);
    }
}

TEST(TotalSetDlg, RadiosAreOneGroupAndReopenWithTheLastChoice)
{
    CVEXATotalSetDlg dlg;
    // The default is already visible on the radio buttons before the dialog is first shown.
    EXPECT_TRUE(dlg.lastPageRadio()->isChecked());
    whenShown(dlg, [&] {
        const QString out = QStringLiteral(KORVO_BINARY_DIR "/test-output/totalsetdlg.png");
        // The output folder may not exist yet, and saving the picture would not create it.
        QDir().mkpath(QFileInfo(out).absolutePath());
        EXPECT_TRUE(dlg.grab().toImage().save(out));
        tick(dlg.firstPageRadio()); }, QStringLiteral("开始汇总"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The same object is shown a second time, so the buttons must now be set from the place stored
    // by the first OK, which is -1.
    whenShown(dlg, [&] {
        EXPECT_TRUE(dlg.firstPageRadio()->isChecked());
        EXPECT_FALSE(dlg.lastPageRadio()->isChecked());
        tick(dlg.lastPageRadio());
        // Ticking one button has to clear the other, which holds only if both belong to one group.
        EXPECT_FALSE(dlg.firstPageRadio()->isChecked());
    }, QStringLiteral("开始汇总"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Back from -1 to 0: the second OK replaced the first choice.
    EXPECT_EQ(dlg.place, 0);
}

TEST(TiHuoTableSetDlg, EditsTheEightTextsAndCancelKeepsThem)
{
    CVEXATiHuoTableSetDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("提货单信息编辑"));
    EXPECT_EQ(dlg.banner()->text(), QStringLiteral("进（提）货表单编辑"));
    // A fresh list: eight empty boxes.
    whenShown(dlg, [&] {
        const QString out = QStringLiteral(KORVO_BINARY_DIR "/test-output/tihuodlg.png");
        QDir().mkpath(QFileInfo(out).absolutePath());
        EXPECT_TRUE(dlg.grab().toImage().save(out));
        for (int i = 0; i < CVEXATiHuoTableSetDlg::kFields; ++i)
            EXPECT_TRUE(dlg.field(i)->text().isEmpty()) << i;
        // Fills one box in the middle and the last one, so a value stored under a wrong index
        // would be noticed.
        typeText(dlg.field(2), QStringLiteral("某建设公司"));
        typeText(dlg.field(7), QStringLiteral("2026-12-17"));
    }, QStringLiteral("确定"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The Chinese text goes through the same conversion to CString as the dialog's values; the
    // plain ASCII date below can be compared directly.
    EXPECT_EQ(dlg.m_values[2], Vor_FromQString(QStringLiteral("某建设公司")));
    EXPECT_EQ(dlg.m_values[7], CString("2026-12-17"));
    // A box left alone stays empty after OK.
    EXPECT_TRUE(dlg.m_values[0].IsEmpty());

    // Shown again with the values; typing then cancelling changes none of them.
    whenShown(dlg, [&] {
        EXPECT_EQ(dlg.field(2)->text(), QStringLiteral("某建设公司"));
        // Typing into a filled box and into an empty one covers both ways in which a cancelled
        // edit could leak into the values.
        typeText(dlg.field(2), QStringLiteral("乙"));
        typeText(dlg.field(0), QStringLiteral("标题"));
    }, QStringLiteral("取消"));
    ASSERT_EQ(dlg.DoModal(), IDCANCEL);
    // The boxes are copied to m_values on OK and not while typing, so after the cancel the texts
    // of the first round are still there.
    EXPECT_EQ(dlg.m_values[2], Vor_FromQString(QStringLiteral("某建设公司")));
    EXPECT_TRUE(dlg.m_values[0].IsEmpty());
}
