// The summary settings dialog and the raw-material dialog of a table, driven as a user would.
#include "slsetdlg.h"
#include "yuancaidlg.h"
#include "exvardlg.h"

#include "codec.h"
#include "folders.h"
#include "promptrecorder.h"
#include "quantity/sltable.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Controls are found by the name "c" plus their id. EXPECT is used because ASSERT cannot return
// from a function that gives back a value; a missing control is therefore reported with its id,
// and the caller goes on with null.
template <class W>
W* child(QWidget* d, int id)
{
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// A check box is clicked near its left edge, on the box itself, because the middle of a wide check
// box can lie beside its label, where a click does nothing. For other buttons the null point makes
// QTest click the centre.
void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    const bool box = qobject_cast<QCheckBox*>(b) != nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

// Acts on the next modal dialog other than `except`.
void onModal(std::function<void(QDialog*)> act, QWidget* except = nullptr)
{
    // Must be called before the call that opens the dialog, since that call blocks until the
    // dialog closes. The timer fires inside the dialog's own event loop and looks every 10 ms for
    // an active modal dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, except] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d != except) {
            // Stopped before `act` runs: `act` may open another dialog with its own event loop,
            // where a running timer would fire again and act twice. deleteLater is used because
            // the timer is still sending its signal.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// Selecting everything first makes the typed text replace the old value. Typing instead of setText
// sends the text through the same key handling as a user's input.
void typeInto(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Each test in a data folder of its own (the defaults file).
class DialogFolder : public ::testing::Test
{
protected:
    // The data folder is changed before a dialog or table is made, because both can read the saved
    // defaults. The folder is new and named after the test, so no defaults of another test are
    // found.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME",
                korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).toUtf8());
        Vor_InstallTableDialogs();
    }
    // Removes the handler that SetUp installed, so a later test without this fixture does not open
    // real dialogs.
    void TearDown() override { Vor_SetTableDialogHandler(nullptr); }
};

void savePng(QWidget* w, const char* name)
{
    w->grab().save(QString::fromUtf8(KORVO_BINARY_DIR) + QStringLiteral("/") + QString::fromUtf8(name));
}

} // namespace

// ---- summary settings ----

TEST_F(DialogFolder, CoilLimitAndLengthOrderAsLoaded)
{
    struct Case
    {
        float coil;
        const char* shown; // selected text; empty: no selection
        float stored;
    };
    // 6 selects "6", not "6.5"; a limit not in the list keeps its value instead of becoming 0.
    const Case cases[] = {{6.0f, "6", 6.0f}, {6.5f, "6.5", 6.5f}, {8.2f, "8.2", 8.2f}, {7.0f, "", 7.0f}};
    for (const Case& c : cases) {
        CVor_SortRules rules;
        rules.m_coilMaxDN = c.coil;
        // 3 matches no entry of the length order box: it shows no selection (index -1), and OK
        // stores that index, which reads as unsigned(-1).
        rules.m_sortLen = 3;
        CVor_SLSetDlg dlg;
        dlg.setSortRules(rules);
        dlg.show();
        auto* coil = child<QComboBox>(&dlg, 4003);
        EXPECT_EQ(coil->currentText(), QString::fromUtf8(c.shown)) << c.coil;
        // The bar limit box follows the coil limit, also when that limit is not in the list and
        // both boxes are blank.
        EXPECT_EQ(child<QComboBox>(&dlg, 4004)->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(child<QComboBox>(&dlg, 4034)->currentIndex(), -1);
        click(&dlg, 1);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Starts as a copy of the loaded rules, and OK has already closed the dialog; getSortRules
        // still has the values then. For 7 the box is blank and the stored limit stays 7.
        CVor_SortRules out = rules;
        ASSERT_TRUE(dlg.getSortRules(out));
        EXPECT_FLOAT_EQ(out.m_coilMaxDN, c.stored);
        EXPECT_EQ(out.m_sortLen, unsigned(-1));
    }
    // A new choice is shown beside it as the bar limit.
    CVor_SLSetDlg dlg;
    dlg.show();
    auto* coil = child<QComboBox>(&dlg, 4003);
    coil->setCurrentIndex(coil->findText(QStringLiteral("14")));
    EXPECT_EQ(child<QComboBox>(&dlg, 4004)->currentText(), QStringLiteral("14"));
}

// Follows the stirrup row through its two switches: box 4016 shows the row, and box 4018, the
// automatic count, hides the number field 4019 again.
TEST_F(DialogFolder, StirrupRowAndKindBoxes)
{
    CVor_SortRules rules;
    rules.m_stirrupFee = 0;
    rules.m_state = 6; // stirrups off
    rules.m_byGrade = 1;
    rules.m_stirrupAutoCount = 0;
    CVor_SLSetDlg dlg;
    dlg.setSortRules(rules);
    // isVisible() is false for a control of a dialog that is not shown, so the dialog has to be
    // shown before the visibility checks mean anything.
    dlg.show();
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4022)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4018)->isChecked()) << "independent of the grade box";
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4018)->isVisible());
    EXPECT_FALSE(child<QLineEdit>(&dlg, 4019)->isVisible());
    click(&dlg, 4016);
    EXPECT_TRUE(child<QCheckBox>(&dlg, 4018)->isVisible());
    EXPECT_TRUE(child<QLineEdit>(&dlg, 4019)->isVisible());
    EXPECT_TRUE(child<QLabel>(&dlg, 4020)->isVisible());
    click(&dlg, 4018);
    EXPECT_FALSE(child<QLineEdit>(&dlg, 4019)->isVisible());
    // One click takes the 4 out of m_state: 6 becomes 2, and the remaining bit is kept.
    click(&dlg, 4026);
    CVor_SortRules out = rules;
    ASSERT_TRUE(dlg.getSortRules(out));
    EXPECT_EQ(out.m_state, 2u);
    EXPECT_EQ(out.m_stirrupFee, 1);
    EXPECT_EQ(out.m_stirrupAutoCount, 1);
}

// A refused OK gives one prompt and leaves the dialog open. That holds for text that is no number,
// for a percentage outside 0 to 100 and for a number too big for a float, such as 1e300.
TEST_F(DialogFolder, NumberBoxesRefuseText)
{
    PromptRecorder prompts;
    CVor_SLSetDlg dlg;
    dlg.show();
    typeInto(child<QLineEdit>(&dlg, 4002), QStringLiteral("abc"));
    click(&dlg, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(prompts.prompts().size(), 1u);
    // A loss percentage is 0 to 100, and every number box holds a float.
    struct Case
    {
        int box;
        const char* text;
    };
    const Case refused[] = {{4002, "100.5"}, {4002, "-1"}, {4008, "1e300"}, {4008, "101"}, {4017, "1e300"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        typeInto(child<QLineEdit>(&dlg, c.box), QString::fromUtf8(c.text));
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
        // The count runs on from the "abc" prompt: the first case, index 0, must bring it to 2,
        // the next to 3.
        EXPECT_EQ(prompts.prompts().size(), size_t(&c - refused) + 2);
        // Puts a valid value back, so the next case is refused for its own box alone.
        typeInto(child<QLineEdit>(&dlg, c.box), QStringLiteral("0"));
    }
    // 100 is the upper limit itself and must be accepted, while 101 was refused above.
    typeInto(child<QLineEdit>(&dlg, 4008), QStringLiteral("100"));
    typeInto(child<QLineEdit>(&dlg, 4002), QStringLiteral("3.5"));
    click(&dlg, 1);
    EXPECT_FALSE(dlg.isVisible());
    CVor_SortRules out;
    ASSERT_TRUE(dlg.getSortRules(out));
    EXPECT_DOUBLE_EQ(out.m_lossBarPercent, 3.5);
    EXPECT_DOUBLE_EQ(out.m_lossCoilPercent, 100.0);
}

TEST_F(DialogFolder, DefaultsKeepTheTableRules)
{
    // Merging is not on the dialog: saving the defaults keeps the table's setting.
    CVor_SortRules rules;
    rules.m_guibing = 1;
    rules.m_autoMidConnect = 0;
    rules.m_reverseSleeve = 1;
    rules.m_guibingShow = 3;
    CVor_SLSetDlg dlg;
    dlg.setSortRules(rules);
    dlg.show();
    click(&dlg, 4038); // reverse sleeve off
    // Saves what the dialog holds as defaults, without pressing OK.
    click(&dlg, 4032);
    CVor_SortRules saved;
    // Set to the opposite of what was saved, so the 0 checked below can come from the file alone.
    saved.m_reverseSleeve = 1;
    ASSERT_EQ(saved.readFromFile(Vor_SortRulesFile()), 1);
    EXPECT_EQ(saved.m_guibing, 1);
    EXPECT_EQ(saved.m_guibingShow, 3);
    EXPECT_EQ(saved.m_autoMidConnect, 0);
    EXPECT_EQ(saved.m_reverseSleeve, 0);

    // Reading them back shows each box as it was saved.
    CVor_SLSetDlg other;
    other.show();
    // Reads the defaults into a dialog that was given no rules, so the state of its boxes comes
    // from the file.
    click(&other, 4033);
    EXPECT_FALSE(child<QCheckBox>(&other, 4037)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&other, 4038)->isChecked());
    // A new quantity list starts from them.
    CVor_SLTable t;
    // The table was given no rules either: its constructor has picked up the saved defaults.
    EXPECT_EQ(t.getSortRules().m_guibing, 1);
}

// With no defaults file, the read button falls back to the values of a new CVor_SortRules. Both
// settings are switched off first, so the ticks that appear prove that the boxes were refreshed.
TEST_F(DialogFolder, ReadingMissingDefaultsShowsClassDefaults)
{
    QFile::remove(QString::fromUtf8(Vor_SortRulesFile().GetString()));
    CVor_SortRules rules;
    rules.m_lossBar = 0;
    rules.m_byEleType = 0;
    CVor_SLSetDlg dlg;
    dlg.setSortRules(rules);
    dlg.show();
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4021)->isChecked());
    click(&dlg, 4033);
    EXPECT_TRUE(child<QCheckBox>(&dlg, 4021)->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dlg, 4001)->isChecked());
    EXPECT_TRUE(child<QLineEdit>(&dlg, 4002)->isVisible());
    savePng(&dlg, "sl_settings_dialog.png");
}

// Runs the command twice, with Cancel and with OK. The code that works the dialog is set up before
// each setSumray call, since that call returns only when the dialog has closed.
TEST_F(DialogFolder, SettingsCommandOfTheQuantityList)
{
    CVor_SLTable t;
    t.setSortRules(CVor_SortRules());
    // Cleared after the rules are set, so a flag found later comes from the command.
    t.setModified(0);
    // Cancel: nothing changes.
    onModal([](QDialog* d) {
        click(d, 4001);
        click(d, 2);
    });
    EXPECT_EQ(t.setSumray(), IDCANCEL);
    EXPECT_EQ(t.getSortRules().m_lossBar, 1);
    EXPECT_EQ(t.isModified(), 0);
    // OK: a coil limit of 7 survives, the change is marked and can be undone.
    CVor_SortRules seven;
    seven.m_coilMaxDN = 7;
    t.setSortRules(seven);
    // Stores the state with limit 7 and the loss box on; the Undo below has to come back to it
    // after the box was switched off.
    t.AddUndo();
    onModal([](QDialog* d) {
        click(d, 4001);
        click(d, 1);
    });
    EXPECT_EQ(t.setSumray(), IDOK);
    EXPECT_EQ(t.getSortRules().m_lossBar, 0);
    EXPECT_FLOAT_EQ(t.getSortRules().m_coilMaxDN, 7.0f);
    EXPECT_EQ(t.isModified(), 1);
    t.Undo();
    EXPECT_EQ(t.getSortRules().m_lossBar, 1);
}

// ---- raw material ----

namespace {

// The arguments are diameter, grade code, coating kind, price and length: the first record is 20
// mm, code 33, uncoated, 4100, 9 long. A length of -1 stands for coiled stock, which the grid may
// mark with a note.
CVor_SteelYuanCaiDataLib records()
{
    CVor_SteelYuanCaiDataLib lib;
    lib.AddData(CVor_SteelYuanCaiData(20, 33, 0, 4100, 9));
    lib.AddData(CVor_SteelYuanCaiData(6.5f, 1, 0, 3900.5f, -1));
    lib.AddData(CVor_SteelYuanCaiData(8, 3, 1, 4000, -1));
    lib.AddData(CVor_SteelYuanCaiData(10, 4, 0, 4200, -1));
    lib.AddData(CVor_SteelYuanCaiData(25, 21, 0, 0, 12));
    lib.AddData(CVor_SteelYuanCaiData(12, 12, 0, 0, 12));
    return lib;
}

// A cell without an item reads as empty text, so a missing item fails the comparison instead of
// dereferencing null.
QString cell(QTableWidget* g, int r, int c)
{
    return g->item(r, c) ? g->item(r, c)->text() : QString();
}

// Edits a cell as a user does: a double click opens the editor, the text is typed, Enter ends it.
void editCell(QTableWidget* g, int r, int c, const QString& text)
{
    // The item must exist and be in view, because the click position is taken from its rectangle.
    // A read-only cell opens no editor and is caught by the assert below.
    const QPoint at = g->visualItemRect(g->item(r, c)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(r, c)));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the grid take over the value and close its editor before the caller reads the cell or
    // clicks elsewhere.
    QApplication::processEvents();
}

} // namespace

TEST_F(DialogFolder, RawMaterialTexts)
{
    CVor_SteelYuanCaiDataLib lib = records();
    CVor_TableYuanCaiDlg dlg;
    dlg.setLib(&lib);
    dlg.show();
    QTableWidget* g = dlg.grid();
    ASSERT_EQ(g->rowCount(), 6);
    ASSERT_EQ(g->columnCount(), 6);
    struct Row
    {
        const char* number;
        const char* grade;
        const char* dn;
        const char* kind;
        const char* length;
        const char* price;
    };
    // Expected texts for the records in the order they were added, with the grid's own number in
    // front. Length -1 gets a note in rows 2 and 3 but stays a plain "-1" in row 4, and the last
    // two rows show that names without a code in brackets occur too.
    const Row rows[] = {{"1", "HRB400E (4E)", "20", "普通钢筋", "9", "4100"},
                        {"2", "HPB300 (3)", "6.5", "普通钢筋", "-1 (盘圆)", "3900.5"},
                        {"3", "HRB400 (4)", "8", "环氧树脂涂层钢筋", "-1 (盘螺)", "4000"},
                        {"4", "HRB500 (5)", "10", "普通钢筋", "-1", "4200"},
                        {"5", "HRBF335", "25", "普通钢筋", "12", "0"},
                        {"6", "L 冷轧带肋钢筋", "12", "普通钢筋", "12", "0"}};
    for (int r = 0; r < 6; ++r) {
        const char* texts[] = {rows[r].number, rows[r].grade, rows[r].dn, rows[r].kind, rows[r].length, rows[r].price};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cell(g, r, c), Vor_ToQString(CString(texts[c]))) << r << "," << c;
    }
    // Only stock length and price can be edited.
    EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(g->item(0, 5)->flags() & Qt::ItemIsEditable);
    savePng(&dlg, "table_yuancai_dialog.png");
}

TEST_F(DialogFolder, RawMaterialBatchEditAndCancel)
{
    CVor_SLTable t;
    t.getPriceLib() = records();
    // Cleared after the records are put in, so the flag checked later can come from the dialog
    // alone.
    t.setModified(0);
    // Cancel after edits: records and modified flag as they were.
    onModal([](QDialog* d) {
        auto* g = d->findChild<QTableWidget*>(QStringLiteral("c4035"));
        editCell(g, 0, 5, QStringLiteral("5000"));
        click(d, 2);
    });
    EXPECT_EQ(Vor_RunTableDialog(VOR_DLG_TABLE_YUANCAI, &t), IDCANCEL);
    EXPECT_EQ(t.getPriceLib().GetAt(0)->m_price, 4100.0f);
    EXPECT_EQ(t.isModified(), 0);

    // With the batch box, a price typed in row 3 goes into rows 3 to the last.
    onModal([](QDialog* d) {
        auto* g = d->findChild<QTableWidget*>(QStringLiteral("c4035"));
        // Switches the batch box on for one edit; the second click switches it off, so the length
        // typed afterwards changes its own row only.
        click(d, 1038);
        editCell(g, 2, 5, QStringLiteral("4321.5"));
        click(d, 1038);
        editCell(g, 0, 4, QStringLiteral("-1"));
        // The record is 20 mm thick, so the new -1 appears without a coil note.
        EXPECT_EQ(cell(g, 0, 4), QStringLiteral("-1"));
        EXPECT_EQ(cell(g, 5, 5), QStringLiteral("4321.5"));
        click(d, 1);
    });
    EXPECT_EQ(Vor_RunTableDialog(VOR_DLG_TABLE_YUANCAI, &t), IDOK);
    const CVor_SteelYuanCaiDataLib& lib = t.getPriceLib();
    // Grid row 2 is the third record: the typed price fills indexes 2 to 5, and the first two keep
    // theirs. The first also shows that the 5000 from the cancelled run was dropped.
    const float prices[] = {4100, 3900.5f, 4321.5f, 4321.5f, 4321.5f, 4321.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lib.GetAt(i)->m_price, prices[i]) << i;
    EXPECT_EQ(lib.GetAt(0)->m_length, -1);
    EXPECT_EQ(lib.GetAt(1)->m_length, -1);
    EXPECT_EQ(t.isModified(), 1);
}

TEST_F(DialogFolder, SettingsOpenTheRawMaterialDialog)
{
    CVor_SLTable t;
    t.getPriceLib() = records();
    t.setModified(0);
    onModal([](QDialog* settings) {
        // Set up before the click on 4023, which blocks until the inner dialog closes. The
        // settings dialog is passed as the exception because it is still the active modal dialog
        // until the inner one opens.
        onModal(
            [](QDialog* d) {
                auto* g = d->findChild<QTableWidget*>(QStringLiteral("c4035"));
                editCell(g, 4, 5, QStringLiteral("3800"));
                click(d, 1);
            },
            settings);
        click(settings, 4023);
        // Cancels the settings after the inner dialog was accepted. The new price 3800 stays and
        // the table counts as modified, so the inner OK writes to the table by itself.
        click(settings, 2);
    });
    EXPECT_EQ(t.setSumray(), IDCANCEL);
    EXPECT_EQ(t.getPriceLib().GetAt(4)->m_price, 3800.0f);
    EXPECT_EQ(t.isModified(), 1);
}
