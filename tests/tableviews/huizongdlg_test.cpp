// The dialogs that narrow a bar list's summaries and cutting plans, driven as a user would, and
// what their answers do to the summary and the cutting plan.
#include "huizongdlg.h"
#include "exvardlg.h"

#include "../tables/barlist_test_util.h"
#include "optimizeclient.h"
#include "quantity/sltable.h"
#include "steelgrade.h"
#include "testsupport.h"
#include "youhuatable.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace barlisttest;

namespace {

template <class W>
W* child(QWidget* d, int id)
{
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so can't be used
    // in a function that returns one.
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// The offset click applies to check boxes and radio buttons; for other buttons the null point
// means the centre.
void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

// Acts on the next modal dialog.
void onModal(std::function<void(QDialog*)> act)
{
    // The timer has no parent and frees itself once a dialog was found. Until then each tick finds
    // no modal widget and simply waits another 10 ms.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d) {
            timer->stop();
            timer->deleteLater();
            // Runs inside the dialog's own event loop, so act must end by closing the dialog or
            // the call that opened it never returns.
            act(d);
        }
    });
    timer->start();
}

void savePng(QWidget* w, const char* name)
{
    // The names are fixed and the folder is the build folder, so each run overwrites the pictures
    // of the last one.
    w->grab().save(QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/") + QString::fromUtf8(name));
}

// Checks the tree's item of that row from the keyboard.
void checkRow(QTreeWidget* tree, int row)
{
    // Key events are handled by the tree for its current item, so focus and current item are set
    // first. Space toggles the check mark: a second call for the same row takes it off again.
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(row));
    QTest::keyClick(tree, Qt::Key_Space);
}

// The member rows of the summary.
std::vector<std::string> groupRows(CVor_SetupTable& t, unsigned scope)
{
    // The caller owns the summary table, hence the unique_ptr. The tests pass scope 1 for the
    // picked members and 6 for the keyword filter.
    std::unique_ptr<CVor_SLSumaryTable> s(t.SummarySTeel(nullptr, scope));
    std::vector<std::string> out;
    for (CVor_TableBaseLine* l : s->getLines()) {
        // The cast is unchecked and relies on summary lines being text lines.
        auto* line = static_cast<CVor_TableTextLine*>(l);
        // The member rows: "name (n件)".
        if (line->m_texts.GetSize() > 0 && std::string(line->m_texts[0].GetString()).find("件)") != std::string::npos)
            out.push_back(line->m_texts[0].GetString());
    }
    return out;
}

// A list of three members with one bar each, differing in grade or diameter. Only the bar of KL2
// has the number KZ-7 and the remark, so a filter that works leaves KL2 alone.
class ScopeDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives each test an empty data folder named after it, so that files kept under
        // XDG_DATA_HOME by one test or by the user can't influence another.
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
        Vor_InstallTableDialogs();
        emptyTable(t);
        // Starts from default rules, so that the m_byGrade check further down has a known first
        // value.
        t.m_rules = CVor_SortRules();
        // Order matters: a bar belongs to the member added before it.
        kl1 = addElement(t, "KL1", 2);
        addBar(t, {"1", 6000, 25.0f, 3, 4});
        kl2 = addElement(t, "KL2", 1);
        addBar(t, {"KZ-7", 3000, 20.0f, 2, 2})->getSteelBar()->setRemark("加密区");
        addElement(t, "KL3", 3);
        addBar(t, {"3", 2000, 16.0f, 3, 1});
        // Building the list may mark it as changed; the tests need a clean start to see what the
        // dialogs do.
        t.setModified(0);
    }
    // Removes the process-wide handler, so a later test doesn't open dialogs it didn't ask for.
    void TearDown() override { Vor_SetTableDialogHandler(nullptr); }
    CVor_SetupTable t;
    CVor_SetupTableLine* kl1 = nullptr;
    CVor_SetupTableLine* kl2 = nullptr;
};

} // namespace

TEST_F(ScopeDialogs, ChosenMembersReachTheSummary)
{
    onModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("选择构件"));
        auto* tree = child<QTreeWidget>(d, 4136);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("KL2"));
        // Row 1 is toggled once and row 2 twice, which leaves only KL2 checked.
        checkRow(tree, 1);
        checkRow(tree, 2);
        checkRow(tree, 2); // and unchecked again
        savePng(d, "dialog-4031.png");
        click(d, 1);
    });
    EXPECT_EQ(t.selectEleHuizong(), 1);
    EXPECT_EQ(t.pickedMembers(), std::vector<CVor_SetupTableLine*>{kl2});
    // Picking members is not an edit of the list, so the modified flag stays 0.
    EXPECT_EQ(t.isModified(), 0);
    EXPECT_EQ(groupRows(t, 1), (std::vector<std::string>{"KL2 (1件)"}));
    // The summary took on price records for specifications without one: the list keeps them.
    EXPECT_EQ(t.isModified(), 1);
    // Cleared again, so that the Cancel check below sees only what Cancel does.
    t.setModified(0);

    // Cancel keeps the list and sets nothing.
    onModal([](QDialog* d) {
        // Checks another row before Cancel; had the choice leaked through, KL1 would be among the
        // picked members.
        checkRow(child<QTreeWidget>(d, 4136), 0);
        click(d, 2);
    });
    EXPECT_EQ(t.selectEleHuizong(), 0);
    EXPECT_EQ(t.pickedMembers(), std::vector<CVor_SetupTableLine*>{kl2});
    EXPECT_EQ(t.isModified(), 0);

    // A list without members: an empty tree, and OK an empty choice.
    CVor_SetupTable bare;
    emptyTable(bare);
    // A choice is preset so that the empty result proves OK replaced it and didn't merely leave an
    // empty list alone.
    bare.pickMembers({kl1});
    onModal([](QDialog* d) {
        EXPECT_EQ(child<QTreeWidget>(d, 4136)->topLevelItemCount(), 0);
        click(d, 1);
    });
    EXPECT_EQ(bare.selectEleHuizong(), 1);
    EXPECT_TRUE(bare.pickedMembers().empty());
}

TEST_F(ScopeDialogs, KeywordDialogOpensOnTheModeAndFiltersTheSummary)
{
    // Mode 4 opens with button 4138 checked; button 4137 stands for mode 3, as the result after OK
    // shows.
    t.m_huizong.m_scope = 4;
    t.m_huizong.selectKeyWordHuizong("加密", 0);
    onModal([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("按关键字进行汇总"));
        EXPECT_TRUE(child<QRadioButton>(d, 4138)->isChecked());
        EXPECT_FALSE(child<QRadioButton>(d, 4137)->isChecked());
        auto* edit = child<QLineEdit>(d, 4140);
        EXPECT_EQ(edit->text(), QStringLiteral("加密"));
        EXPECT_FALSE(child<QCheckBox>(d, 4139)->isChecked());
        savePng(d, "dialog-4032.png");
        click(d, 4137);
        // Selecting everything first makes the typed text replace the old keyword instead of
        // extending it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("KZ-7"));
        click(d, 4139);
        click(d, 1);
    });
    EXPECT_EQ(t.selectKeyWordHuizong(), 1);
    EXPECT_EQ(t.m_huizong.m_scope, 3);
    EXPECT_STREQ(t.m_huizong.m_keyword, "KZ-7");
    EXPECT_EQ(t.m_huizong.m_wholeWord, 1);
    EXPECT_EQ(t.isModified(), 0);
    // KZ-7 is the number of the bar in KL2, so the whole-word search finds that member and no
    // other.
    EXPECT_EQ(groupRows(t, 6), (std::vector<std::string>{"KL2 (1件)"}));
    // The summary took on price records for specifications without one: the list keeps them.
    EXPECT_EQ(t.isModified(), 1);
    t.setModified(0);

    // Cancel: nothing changes.
    onModal([](QDialog* d) {
        // Switches to the button of mode 4 and then cancels; m_scope must still be 3 afterwards.
        click(d, 4138);
        click(d, 2);
    });
    EXPECT_EQ(t.selectKeyWordHuizong(), 0);
    EXPECT_EQ(t.m_huizong.m_scope, 3);
    EXPECT_EQ(t.isModified(), 0);
}

TEST_F(ScopeDialogs, CuttingSpecificationReachesTheJobAndOnlyFromTheInterfaceThread)
{
    // The optimizer is installed by address and lives on this stack frame, so it is taken out
    // again at the end of the test.
    CVor_OptimizerApi none;
    Vor_SetCuttingOptimizer(&none);
    std::unique_ptr<CVor_YouhuaDuanLiaoTable> plan(new CVor_YouhuaDuanLiaoTable);
    // The dialog opens on HRB335 d20: the second member's bars.
    onModal([](QDialog* d) { click(d, 1); });
    // The plan is filled in place and the same pointer comes back; ownership stays with the
    // unique_ptr.
    EXPECT_EQ(t.toDuanLiaoTable(plan.get()), plan.get());
    ASSERT_GE(plan->getLineCount(), 2);
    // The total is the last line. It is cast before the isTextLine() check because that method is
    // called through the derived type.
    auto* total = static_cast<CVor_YouhuaDuanLiaoTableLine*>(plan->getLines().back());
    ASSERT_TRUE(total->isTextLine());
    // The third column names grade 2, diameter 20, the specification the dialog had selected when
    // OK was clicked.
    EXPECT_STREQ(total->getTexts()[2], Steel_SpecToTableString(2, 20.0f, 0));

    // From another thread no dialog opens and the plan is left alone.
    const int lines = plan->getLineCount();
    // No onModal() is queued here, so a dialog opened by mistake would have nobody to close it.
    // The join comes before the line count is read, so both threads never use the plan at once.
    std::thread worker([&] { t.toDuanLiaoTable(plan.get()); });
    worker.join();
    EXPECT_EQ(plan->getLineCount(), lines);
    Vor_SetCuttingOptimizer(nullptr);
}

TEST_F(ScopeDialogs, SummaryOptionsAndRawMaterialSetFlagsOnlyOnOk)
{
    onModal([](QDialog* d) { click(d, 2); });
    // Cancel comes back as IDCANCEL, which is 2, whereas selectEleHuizong() reports it as 0.
    EXPECT_EQ(t.setSumray(), IDCANCEL);
    EXPECT_EQ(t.isModified(), 0);
    onModal([](QDialog* d) { click(d, 2); });
    EXPECT_EQ(t.setYuanCai(), IDCANCEL);
    EXPECT_EQ(t.isModified(), 0);

    // Checked first, since the click toggles: only from 0 does it lead to the 1 expected below.
    ASSERT_EQ(t.m_rules.m_byGrade, 0);
    onModal([](QDialog* d) {
        click(d, 4007);
        click(d, 1);
    });
    EXPECT_EQ(t.setSumray(), IDOK);
    EXPECT_EQ(t.m_rules.m_byGrade, 1);
    EXPECT_EQ(t.isModified(), 1);
    EXPECT_EQ(t.isCanSortSteel(), 1);
    EXPECT_EQ(t.isCanYouhuaSteel(), 1);
}
