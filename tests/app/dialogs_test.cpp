// Dialog 214 (auto-save settings), the input prompts and the progress dialog.
#include "autosavedlg.h"
#include "inputdlgs.h"
#include "jobstop.h"
#include "promptrecorder.h"

#include "afxdoc.h"
#include "codec.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include "testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace {
// Gives each test an application object whose profile file has just been deleted. A dialog built
// in the test body therefore shows its defaults, and nothing an earlier test stored can leak in.
struct Settings : ::testing::Test
{
    CWinApp app{"柯沃算料表"};
    void SetUp() override
    {
        // The key is set before the path is asked for, so that the file removed is the one in use
        // for the rest of the test.
        app.SetRegistryKey("柯沃算料");
        QFile::remove(app.ProfilePath());
    }
    void setInterval(CVEXAAutoSaveDlg& dlg, const char* text)
    {
        // The field is emptied first, so an empty text leaves it empty. Real key presses go
        // through the field's own input handling, which setText would bypass.
        dlg.interval()->selectAll();
        QTest::keyClick(dlg.interval(), Qt::Key_Delete);
        QTest::keyClicks(dlg.interval(), QString::fromUtf8(text));
    }
};
}

TEST_F(Settings, AutoSaveDialogOnAFreshProfile)
{
    CVEXAAutoSaveDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("自动保存与备份设置"));
    EXPECT_EQ(dlg.interval()->text(), QStringLiteral("5"));
    EXPECT_TRUE(dlg.backup()->isChecked());
    EXPECT_TRUE(dlg.autoSave()->isChecked());
    EXPECT_TRUE(dlg.toFile()->isChecked());
    EXPECT_EQ(dlg.toFile()->text(), QStringLiteral("自动保存到原文件"));
    EXPECT_FALSE(dlg.toCopy()->isChecked());
}

TEST_F(Settings, AutoSaveDialogRefusesIntervalsOutsideADay)
{
    // 0 and 1441 lie just outside the limits, 1440 being 24 x 60 minutes. The eleven-digit number
    // does not fit in a 32-bit int, yet it must get the range message and not the one for text
    // that is no number.
    const struct
    {
        const char* typed;
        bool accepted;
        const char* message;
    } cases[] = {
        {"", false, "请输入一个整数。"},
        {"x", false, "请输入一个整数。"},
        {"0", false, "请输入一个介于 1 和 1440 之间的整数。"},
        {"1441", false, "请输入一个介于 1 和 1440 之间的整数。"},
        {"99999999999", false, "请输入一个介于 1 和 1440 之间的整数。"},
        {"1440", true, nullptr},
    };
    // The accepted case has to stay last: each refused case checks that no interval is stored yet,
    // and 1440 stores one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new recorder for each case makes the count of one below refer to this case alone.
        PromptRecorder rec;
        CVEXAAutoSaveDlg dlg;
        dlg.show();
        setInterval(dlg, c.typed);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        if (c.message) {
            ASSERT_EQ(rec.prompts().size(), 1u);
            EXPECT_EQ(rec.prompts()[0].text, CString(c.message));
            // The default of -1 comes back as UINT(-1) only while the entry is absent, so this
            // shows that the refused text was not written.
            EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", -1), UINT(-1));
        }
    }
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", -1), 1440u);
}

TEST_F(Settings, AutoSaveDialogWritesAllFourOnOkAndNothingOnCancel)
{
    {
        // Cancel is tried on changed controls. SetUp removed the profile file, so its absence
        // afterwards proves that nothing at all was written.
        CVEXAAutoSaveDlg dlg;
        dlg.show();
        setInterval(dlg, "15");
        dlg.backup()->setChecked(false);
        QTest::mouseClick(dlg.toCopy(), Qt::LeftButton);
        dlg.reject();
        EXPECT_FALSE(QFile::exists(app.ProfilePath()));
    }
    CVEXAAutoSaveDlg dlg;
    dlg.show();
    setInterval(dlg, "15");
    // Backup starts checked on a fresh profile, so one click clears it and autoBak is stored as 0.
    // The auto-save box is left alone and must still be written, as 1.
    QTest::mouseClick(dlg.backup(), Qt::LeftButton);
    QTest::mouseClick(dlg.toCopy(), Qt::LeftButton);
    QTest::keyClick(dlg.interval(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(app.GetProfileInt("settings", "autoBak", -1), 0u);
    EXPECT_EQ(app.GetProfileInt("settings", "autoSave", -1), 1u);
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveTime", -1), 15u);
    EXPECT_EQ(app.GetProfileInt("settings", "autoSaveType", -1), 1u);
    // A second dialog reads the values back, which checks that loading and saving agree on the
    // same entries.
    CVEXAAutoSaveDlg again;
    EXPECT_EQ(again.interval()->text(), QStringLiteral("15"));
    EXPECT_TRUE(again.toCopy()->isChecked());
    EXPECT_FALSE(again.backup()->isChecked());
}

TEST_F(Settings, AStoredIntervalOutsideADayReadsAsFive)
{
    // A profile can hold numbers the dialog would refuse. Both the static reader and the field of
    // a new dialog must fall back to 5 for them.
    for (int stored : {0, -3, 1441, 2000000000}) {
        app.WriteProfileInt("settings", "autoSaveTime", stored);
        EXPECT_EQ(CVEXAAutoSaveDlg::storedInterval(), 5) << stored;
        CVEXAAutoSaveDlg dlg;
        EXPECT_EQ(dlg.interval()->text(), QStringLiteral("5"));
    }
    // The lower limit itself is valid and must come back as 1, not as the fallback.
    app.WriteProfileInt("settings", "autoSaveTime", 1);
    EXPECT_EQ(CVEXAAutoSaveDlg::storedInterval(), 1);
}

TEST(InputDialogs, IntegerPromptRefusesTextThatIsNoNumber)
{
    PromptRecorder rec;
    CVEXAEDITNumDlg dlg;
    dlg.m_strPrompt = "输入此钢筋需要生成的料牌数量";
    dlg.m_nValue = 3;
    // DoModal blocks in its own event loop, so the input is queued beforehand and runs from that
    // loop once the dialog is open.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.edit()->text(), QStringLiteral("3"));
        // Whether the letter replaces the 3 or joins it, the text is no integer, so Return must
        // leave the dialog open.
        QTest::keyClicks(dlg.edit(), QStringLiteral("a"));
        QTest::keyClick(dlg.edit(), Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        dlg.edit()->clear();
        // Blanks around the number are tolerated and a minus sign is allowed: " -12 " is read as
        // -12.
        QTest::keyClicks(dlg.edit(), QStringLiteral(" -12 "));
        QTest::keyClick(dlg.edit(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nValue, -12);
    // Return was pressed twice, but only the first press met bad text, hence a single prompt.
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].text, CString("请输入一个整数。"));
}

TEST(InputDialogs, TextPromptShowsItsCheckBoxOnlyWhenNamed)
{
    {
        CVEXAJEditDlg dlg;
        dlg.setTitle("构件名称");
        dlg.setText("梁");
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("构件名称"));
            EXPECT_EQ(dlg.header()->text(), QStringLiteral("构件名称"));
            // A child of a hidden window is not visible either, so this check says something only
            // while the dialog is open.
            EXPECT_FALSE(dlg.checkBox()->isVisible());
            // Chinese text arrives through the input method, not as key presses.
            dlg.edit()->selectAll();
            dlg.edit()->insert(QStringLiteral("柱"));
            QTest::keyClick(dlg.edit(), Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.getText(), CString("柱"));
    }
    CVEXAJEditDlg dlg;
    dlg.setCheckText("同时重命名文件");
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(dlg.checkBox()->isVisible());
        EXPECT_EQ(dlg.checkBox()->text(), QStringLiteral("同时重命名文件"));
        // Space toggles the box from clear to checked, which DoModal's caller then reads as 1 in
        // m_bCheck. Return goes to the edit field to close the dialog.
        dlg.checkBox()->setFocus();
        QTest::keyClick(dlg.checkBox(), Qt::Key_Space);
        QTest::keyClick(dlg.edit(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bCheck, 1);
}

TEST(Progress, AnImmediateJobEndsAfterOneTick)
{
    CVEXAJinChengDlg dlg;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(dlg.runWithProgress([](void*) -> long { return 0; }, static_cast<void*>(nullptr)));
    // The dialog ends at the first tick that finds the job done: one tick, or more only when a
    // loaded machine started the worker after the first.
    EXPECT_GE(dlg.ticks(), 1);
    // Even a job that ends at once keeps the run waiting for a tick, hence a lower bound on the
    // time.
    EXPECT_GE(t.elapsed(), 45);
    EXPECT_EQ(dlg.progressBar()->value(), 100);
    // The object can run again once its worker is gone.
    EXPECT_TRUE(dlg.runWithProgress([](void*) -> long { return 0; }, static_cast<void*>(nullptr)));
}

TEST(Progress, FailuresAnswerFalse)
{
    CVEXAJinChengDlg dlg;
    // Only a job that returns 0 counts as done. A missing function, a thrown exception of any type
    // and a nonzero result all answer FALSE, and no exception may escape from the worker, as that
    // would end the process.
    EXPECT_FALSE(dlg.runWithProgress(nullptr, static_cast<void*>(nullptr)));
    EXPECT_FALSE(dlg.runWithProgress([](void*) -> long { throw std::runtime_error("x"); }, static_cast<void*>(nullptr)));
    EXPECT_FALSE(dlg.runWithProgress([](void*) -> long { throw 7; }, static_cast<void*>(nullptr)));
    EXPECT_FALSE(dlg.runWithProgress([](void*) -> long { return 3; }, static_cast<void*>(nullptr)));
}

TEST(Progress, EnterAndEscDoNothingWhileTheJobRuns)
{
    // Written by the timer on the GUI thread and read by the worker, so it has to be atomic.
    std::atomic<bool> release{false};
    CVEXAJinChengDlg dlg;
    int keysSent = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, &dlg, [&] {
        if (!dlg.isVisible())
            return;
        // Escape goes first, then Return, in turn: three of each by the sixth press. The dialog
        // must stay visible throughout, because presses are sent only to a visible dialog and the
        // job is released at the sixth.
        QTest::keyClick(&dlg, keysSent % 2 ? Qt::Key_Return : Qt::Key_Escape);
        if (++keysSent == 6)
            release = true;
    });
    keys.start(20);
    const BOOL ok = dlg.runWithProgress(
        [&](void*) -> long {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        },
        static_cast<void*>(nullptr));
    EXPECT_TRUE(ok);
    EXPECT_GE(keysSent, 6);
}

// The quiet form: a job that ends within the show delay shows nothing; one still running then
// shows the dialog with "取消", which stops it through the stop flag and answers FALSE.
TEST(Progress, QuietJobsShowTheDialogOnlyWhenTheyLastAndCanBeCancelled)
{
    // The delay is shared by all dialogs of this class, so it is kept here and put back at the end
    // for later tests.
    const int delay = CVEXAJinChengDlg::showDelay();
    {
        CDocument doc;
        CVEXAJinChengDlg dlg;
        bool shown = false;
        QTimer watch;
        // Polls and latches, so that even a brief appearance of the dialog is noticed.
        QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || dlg.isVisible(); });
        watch.start(1);
        // A delay far longer than the job keeps the dialog hidden, which is also why no tick is
        // counted below.
        CVEXAJinChengDlg::setShowDelay(60000);
        bool busyInside = false;
        EXPECT_TRUE(dlg.runQuietly(
            [&](void* arg) -> long {
                busyInside = static_cast<CDocument*>(arg)->IsBusy() != 0;
                return 0;
            },
            &doc));
        EXPECT_TRUE(busyInside);
        EXPECT_FALSE(doc.IsBusy());
        EXPECT_FALSE(shown);
        EXPECT_EQ(dlg.ticks(), 0);
        EXPECT_FALSE(dlg.wasCancelled());
        // A failing job answers FALSE without being a cancel.
        EXPECT_FALSE(dlg.runQuietly([](void*) -> long { return 2; }, &doc));
        EXPECT_FALSE(dlg.wasCancelled());
    }
    {
        // A job that runs until the dialog is up, then ends by itself.
        CVEXAJinChengDlg dlg;
        // With no delay the dialog comes up straight away, while the job is still waiting for it.
        CVEXAJinChengDlg::setShowDelay(0);
        std::atomic<bool> visible{false};
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (dlg.isVisible() && dlg.cancelButton()->isVisible())
                visible = true;
        });
        watch.start(5);
        EXPECT_TRUE(dlg.runQuietly(
            [&](void*) -> long {
                // At most 6000 x 5 ms, about 30 seconds: if the dialog never appears, the test
                // fails on the expectation below and does not hang.
                for (int i = 0; i < 6000 && !visible; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return 0;
            },
            static_cast<CDocument*>(nullptr)));
        EXPECT_TRUE(visible);
        EXPECT_FALSE(dlg.wasCancelled());
    }
    {
        // Cancel: the job sees the stop flag and ends; the run answers FALSE and says so.
        CVEXAJinChengDlg dlg;
        // The show delay is still 0 from the block before, so the cancel button can be reached at
        // once.
        std::atomic<int> running{0};
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (dlg.isVisible() && dlg.cancelButton()->isEnabled())
                QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        });
        clicker.start(5);
        bool stopped = false;
        EXPECT_FALSE(dlg.runQuietly(
            [&](void*) -> long {
                running = Vor_JobsRunning();
                for (int i = 0; i < 6000; ++i) {
                    if (Vor_JobStopRequested()) {
                        // Set before the next call because the loop has no break of its own: the
                        // job relies on Vor_CheckJobStop to leave it.
                        stopped = true;
                        Vor_CheckJobStop();
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return 0;
            },
            static_cast<CDocument*>(nullptr)));
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(dlg.wasCancelled());
        // The job counts itself while it runs, and the count must be back at 0 after a cancel.
        EXPECT_EQ(running.load(), 1);
        EXPECT_EQ(Vor_JobsRunning(), 0);
    }
    CVEXAJinChengDlg::setShowDelay(delay);
}

TEST(Progress, TheDocumentIsBusyWhileItsJobRuns)
{
    CDocument doc;
    std::atomic<bool> busyInside{false};
    CVEXAJinChengDlg dlg;
    // The document passed as the last argument is both what the job receives and what is marked
    // busy for the length of the run.
    EXPECT_TRUE(dlg.runWithProgress(
        [&](void* arg) -> long {
            busyInside = static_cast<CDocument*>(arg)->IsBusy() != 0;
            return 0;
        },
        &doc));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(doc.IsBusy());
}
