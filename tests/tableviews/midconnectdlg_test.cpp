// The batch mid-length splice dialog: its first values, the count mode, and OK and Cancel run from
// the bar list through the dialog seam.
#include "exvardlg.h"
#include "midconnectdlg.h"

#include "SetrixInfo.h"
#include "SetrixWidgets.h"
#include "promptrecorder.h"
#include "tabledialogs_scope.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

template <class W>
W* child(QWidget* d, int id)
{
    // Both the name and the class W must match; on a miss the failure is logged with the id.
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    // The empty modifier braces mean no key is held. Only the two box types need the explicit
    // point near the left edge.
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

// Replaces the text of a line edit through key events, so validators and edit signals act as they
// do for a user. fromLatin1() limits text to Latin-1 characters.
void type(QWidget* d, int id, const char* text)
{
    auto* e = child<QLineEdit>(d, id);
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(text));
}

void onModal(std::function<void(QDialog*)> act)
{
    // Polling is needed because the dialog doesn't exist yet when this is called; it appears only
    // once the tested method runs.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Stopping first makes this a one-shot: events processed during act can't start it a
            // second time.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// Two pages of 20 mm bars with a 9 000 mm stock length and an entered count of 3.
struct BarList
{
    // Each splice starts with m_autoCal 0, the entered count, so a change to the stock length mode
    // is visible as 1. Style 2 and 9000 likewise differ from what the tests enter.
    CVor_SetupTable t;
    BarList()
    {
        t.clearnAllLineOnly();
        for (int i = 0; i < 20; ++i) {
            CVor_Steel bar;
            bar.setSteel(3, 20.0f, 0);
            bar.setSteelId(CString("1"));
            CVor_MidConnect* m = bar.getFirstMidConnect();
            m->m_dingChi = 9000;
            m->m_autoCal = 0;
            m->m_numString = "3";
            m->m_style = 2;
            t.Add(bar);
        }
        t.setPageTo(1, 1);
    }
    // Gives a reference into the table, valid as long as that line exists. Nothing is checked, so
    // the index must be that of a bar line, 0 to 19 here.
    CVor_MidConnect& splice(int index) { return *t.lineAt(index)->getSteelBar()->getFirstMidConnect(); }
};

} // namespace

TEST(MidConnectDialog, FirstValuesAndTheCountMode)
{
    CVor_MidConnectBatchDlg dlg;
    dlg.show();
    EXPECT_TRUE(child<QRadioButton>(&dlg, 4041)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&dlg, 4047)->isChecked());
    EXPECT_EQ(child<QLineEdit>(&dlg, 4043)->text(), QStringLiteral("10"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 4044)->text(), QStringLiteral("50"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 4049)->text(), QStringLiteral("1"));
    auto* styles = child<QComboBox>(&dlg, 4045);
    ASSERT_EQ(styles->count(), 9);
    EXPECT_EQ(styles->itemText(8), QStringLiteral("直螺纹套筒"));
    // Style, check mark and stock length come from user settings, so they are compared with the
    // Info_ functions and not with fixed numbers.
    EXPECT_EQ(styles->currentIndex(), Info_UserCustomMidConectStyle());
    EXPECT_EQ(child<QCheckBox>(&dlg, 4051)->isChecked(), Info_UserCustomMidConnectStat() != 0);
    EXPECT_EQ(child<CVor_TextOnPictrue>(&dlg, 4039)->text(), CString("超长钢筋中间连接属性批量修改"));

    auto* label = child<QLabel>(&dlg, 4054);
    auto* value = child<QLineEdit>(&dlg, 4053);
    const QString stock = QString::number(Info_UserCustomMidConnectDingchi());
    EXPECT_EQ(label->text(), QStringLiteral("定尺长度(mm)"));
    EXPECT_EQ(value->text(), stock);

    // A range typed before the switch stays.
    type(&dlg, 4043, "12");
    auto* mode = child<QComboBox>(&dlg, 4052);
    mode->setFocus();
    // A key press counts as a user's choice, for which QComboBox also emits activated();
    // setCurrentIndex() from code would not.
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("人工输入(个)"));
    // The box is shared by both modes: the switch changes its label and puts in the first value of
    // the new mode.
    EXPECT_EQ(value->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 4043)->text(), QStringLiteral("12"));
    dlg.grab().save(korvo_test::freshDir("midconnect") + QStringLiteral("/midconnect.png"));
    QTest::keyClick(mode, Qt::Key_Up);
    EXPECT_EQ(label->text(), QStringLiteral("定尺长度(mm)"));
    // Going back brings the stock length from the settings again, not the 1 of the count mode.
    EXPECT_EQ(value->text(), stock);
}

TEST(MidConnectDialog, OkWithAStockLengthBuildsTheSplice)
{
    TableDialogsScope dialogs;
    Vor_InstallTableDialogs();
    BarList f;
    onModal([](QDialog* d) {
        click(d, 4048); // page range
        // The range is entered backwards, from 2 to 1. Both the first and the last bar are changed
        // below, so the order of the ends doesn't matter.
        type(d, 4049, "2");
        type(d, 4050, "1");
        type(d, 4053, "6000");
        auto* style = child<QComboBox>(d, 4045);
        style->setCurrentIndex(7);
        click(d, IDOK);
    });
    EXPECT_EQ(f.t.batchEditMidConnect(), IDOK);
    // Index 0 lies on the first page and 19 on the second, so together they show that the whole
    // range was taken.
    for (int i : {0, 19}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.splice(i).m_dingChi, 6000);
        // Typing a stock length moves the splice from the entered count, 0, to the calculated one,
        // 1.
        EXPECT_EQ(f.splice(i).m_autoCal, 1);
        EXPECT_EQ(f.splice(i).m_style, 7);
        // The check box was left alone, so its first value from the settings is applied.
        EXPECT_EQ(f.splice(i).m_state, Info_UserCustomMidConnectStat());
    }
}

TEST(MidConnectDialog, TypedCountsAndCancel)
{
    TableDialogsScope dialogs;
    Vor_InstallTableDialogs();
    {
        BarList f;
        onModal([](QDialog* d) {
            click(d, 4042); // diameters 10 to 50 take the 20 mm bars
            // The mode is switched before the count is typed, because the switch overwrites the
            // shared box.
            QTest::keyClick(child<QComboBox>(d, 4052), Qt::Key_Down);
            type(d, 4053, "4");
            click(d, IDOK);
        });
        EXPECT_EQ(f.t.batchEditMidConnect(), IDOK);
        // It was 0 from the start, so this only shows that OK didn't turn the calculation on; the
        // count going from 3 to 4 proves the edit.
        EXPECT_EQ(f.splice(5).m_autoCal, 0);
        EXPECT_EQ(f.splice(5).m_numString, CString("4"));
    }
    {
        BarList f;
        // Taken after the list is built, as a baseline: Cancel must not leave an empty undo step
        // behind.
        const int undos = f.t.getUndoStore().undoCount();
        onModal([](QDialog* d) {
            type(d, 4053, "6000");
            click(d, IDCANCEL);
        });
        EXPECT_EQ(f.t.batchEditMidConnect(), IDCANCEL);
        EXPECT_EQ(f.splice(0).m_dingChi, 9000);
        EXPECT_EQ(f.splice(0).m_numString, CString("3"));
        EXPECT_EQ(f.t.getUndoStore().undoCount(), undos);
    }
    {
        // A count box holding no number keeps the dialog open with a message.
        PromptRecorder rec;
        BarList f;
        onModal([](QDialog* d) {
            type(d, 4053, "x");
            click(d, IDOK);
            // Checked inside the callback, while the dialog is still running. The click on Cancel
            // after it is needed to let batchEditMidConnect() return.
            EXPECT_TRUE(d->isVisible());
            click(d, IDCANCEL);
        });
        EXPECT_EQ(f.t.batchEditMidConnect(), IDCANCEL);
        // ASSERT guards the access to the first prompt in the next line.
        ASSERT_EQ(rec.prompts().size(), 1u);
        EXPECT_EQ(rec.prompts()[0].text, CString("请输入一个整数。"));
    }
}
