/*
 * Drives the parameter dialog of a table through its widgets and then compares what the table
 * holds. Controls are found by object names built from numeric ids, and most cases show the dialog
 * without a modal loop and click its buttons directly. One case goes through editExVar() instead,
 * which blocks until the dialog closes, so its clicks are queued on a timer before the call.
 * Results are read back with stored(), whose fixed key order is the order of the numbers in the
 * expected vectors.
 */
#include "exvardlg.h"

#include "SetrixWidgets.h"
#include "promptrecorder.h"
#include "tabledialogs_scope.h"
#include "tablebase.h"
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
    // The object name is "c" plus the id, so 4075 looks up "c4075" at any depth below d. A widget
    // of that name but of another class counts as not found.
    W* w = d->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Clicks a button where its text starts (check boxes and radio buttons take clicks there only).
void click(QWidget* d, int id)
{
    QAbstractButton* b = child<QAbstractButton>(d, id);
    const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    // For a null QPoint QTest clicks the centre of the widget, which suits push buttons. The other
    // two are hit 8 pixels from the left edge at half height.
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : QPoint());
}

// Queues act for the next modal dialog. It has to be called before the blocking call, because the
// timer can only fire inside the event loop which that call runs.
void onModal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The timer stops before act runs: clicks in act process events, and a further tick
            // would run act again on the same dialog. deleteLater() keeps the timer and the lambda
            // it holds alive until the callback has returned.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// The keys the dialog writes, as they stand in the table.
std::vector<double> stored(const CVor_TableBase& t)
{
    std::vector<double> out;
    // A key the table doesn't hold reads as -1, which tells "never written" from a stored 0.
    for (const char* k : {"混凝土强度", "抗震等级", "保护层", "施工扰动", "接头面积百分率", "自定义锚固", "一级钢锚固",
                          "二级钢锚固", "三级钢锚固", "四级钢锚固", "图集版本"})
        out.push_back(t.getExVarVal(k));
    return out;
}

} // namespace

TEST(ExVarDialog, OpensWithTheDefaultsOfATableWithoutParameters)
{
    CVor_TableBase table;
    CVor_TableExVarDlg dlg;
    dlg.setTable(&table);
    // Children of a hidden window report isVisible() as false, so the dialog is shown before any
    // visibility is checked.
    dlg.show();
    EXPECT_EQ(child<QComboBox>(&dlg, 4075)->currentText(), QStringLiteral("二级抗震"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 4083)->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QComboBox>(&dlg, 4079)->currentText(), QStringLiteral("50"));
    EXPECT_EQ(child<QLineEdit>(&dlg, 4081)->text(), QStringLiteral("1.4"));
    // The factor is derived from the list and can't be typed: 50 gives 1.4, the first entry 1.2
    // and the third 1.6.
    EXPECT_FALSE(child<QLineEdit>(&dlg, 4081)->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&dlg, 4128)->isChecked()) << "11G101, edition 1";
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4077)->isChecked());
    EXPECT_FALSE(child<QLabel>(&dlg, 4078)->isVisible());
    EXPECT_FALSE(child<QCheckBox>(&dlg, 4110)->isChecked());
    EXPECT_FALSE(child<QLineEdit>(&dlg, 4111)->isVisible());
    EXPECT_EQ(child<CVor_ConcreteComBox>(&dlg, 4074)->currentText(), QStringLiteral("C20"));

    // The lap factor follows the list; the note follows the disturbance check.
    child<QComboBox>(&dlg, 4079)->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(&dlg, 4081)->text(), QStringLiteral("1.2"));
    child<QComboBox>(&dlg, 4079)->setCurrentIndex(2);
    EXPECT_EQ(child<QLineEdit>(&dlg, 4081)->text(), QStringLiteral("1.6"));
    click(&dlg, 4077);
    EXPECT_TRUE(child<QLabel>(&dlg, 4078)->isVisible());

    // Custom anchorage disables the design fields and shows the multiples; off again shortens.
    const int shortHeight = dlg.height();
    click(&dlg, 4110);
    // Lets pending layout and resize events run, so that the height measured next is the settled
    // one.
    QApplication::processEvents();
    EXPECT_FALSE(child<QComboBox>(&dlg, 4075)->isEnabled());
    EXPECT_FALSE(child<CVor_ConcreteComBox>(&dlg, 4074)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&dlg, 4083)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&dlg, 4114)->isVisible());
    EXPECT_GT(dlg.height(), shortHeight);
    dlg.grab().save(korvo_test::freshDir("exvar") + QStringLiteral("/exvar.png"));
    click(&dlg, 4110);
    QApplication::processEvents();
    EXPECT_TRUE(child<QComboBox>(&dlg, 4075)->isEnabled());
    EXPECT_EQ(dlg.height(), shortHeight);
}

TEST(ExVarDialog, EditionsFromStoredValues)
{
    struct Case
    {
        double stored;
        int radio;
    };
    // The values are doubles, since 2.5 has a button of its own. 2.99995 must select the same
    // button as 3, so the match allows for small rounding errors.
    for (Case c : {Case{2.5, 4129}, Case{0, 4127}, Case{3, 4141}, Case{1, 4128}, Case{2.99995, 4141}}) {
        SCOPED_TRACE(c.stored);
        CVor_TableBase table;
        table.setExVarVal("图集版本", c.stored);
        CVor_TableExVarDlg dlg;
        dlg.setTable(&table);
        dlg.show();
        EXPECT_TRUE(child<QRadioButton>(&dlg, c.radio)->isChecked());
    }
}

TEST(ExVarDialog, NewestSetUnderC25WarnsAndStoresNothing)
{
    PromptRecorder rec;
    CVor_TableBase table;
    // Snapshot of every key, so that a partial write by the refused OK would show up too.
    const std::vector<double> before = stored(table);
    CVor_TableExVarDlg dlg;
    dlg.setTable(&table);
    dlg.show();
    click(&dlg, 4141); // 22G101, concrete C20
    click(&dlg, 1);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_NE(rec.prompts()[0].text.Find("C25"), -1);
    // The type also carries the button bits; the mask leaves only the icon.
    EXPECT_EQ(rec.prompts()[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(stored(table), before);

    // With custom anchorage on, the same values are stored.
    click(&dlg, 4110);
    child<QLineEdit>(&dlg, 4111)->setText(QStringLiteral("30"));
    child<QLineEdit>(&dlg, 4113)->setText(QStringLiteral("35"));
    click(&dlg, 1);
    // Still one prompt, so the second OK passed without the concrete check although the grade is
    // still C20.
    EXPECT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The two multiples left empty are written as 0, giving 30, 0, 35, 0. The lap entry is stored
    // as 1, not as the 50 shown in the list.
    EXPECT_EQ(stored(table), (std::vector<double>{20, 2, 25, 0, 1, 1, 30, 0, 35, 0, 3}));
}

TEST(ExVarDialog, CustomMultiplesStayWhenCustomIsOff)
{
    CVor_TableBase table;
    // Stored beforehand with the custom switch off, to prove that OK neither clears nor rewrites
    // the multiples in that state.
    table.setExVarVal("一级钢锚固", 40.0);
    table.setExVarVal("自定义锚固", 0.0);
    CVor_TableExVarDlg dlg;
    dlg.setTable(&table);
    dlg.show();
    child<CVor_ConcreteComBox>(&dlg, 4074)->setConcrete(35);
    child<QComboBox>(&dlg, 4075)->setCurrentIndex(0);
    child<QLineEdit>(&dlg, 4083)->setText(QStringLiteral("30"));
    click(&dlg, 1);
    // 40 survives, and the other three multiples stay -1, so OK didn't even create their keys.
    EXPECT_EQ(stored(table), (std::vector<double>{35, 0, 30, 0, 1, 0, 40, -1, -1, -1, 1}));
}

TEST(ExVarDialog, EditExVarRunsTheDialogThroughTheSeam)
{
    TableDialogsScope dialogs;
    CVor_TableBase table;
    // Has to come before Vor_InstallTableDialogs(). The result 0 differs from both IDOK and
    // IDCANCEL.
    EXPECT_EQ(table.editExVar(), 0) << "no dialogs installed";
    Vor_InstallTableDialogs();

    onModal([](QDialog* d) {
        child<QLineEdit>(d, 4083)->setText(QStringLiteral("40"));
        click(d, 2);
    });
    EXPECT_EQ(table.editExVar(), IDCANCEL);
    EXPECT_EQ(table.getExVarVal("保护层"), -1) << "Cancel stores nothing";
    // Proves that the -1 above means a missing key and not a stored value.
    EXPECT_TRUE(table.getExVars().empty());

    onModal([](QDialog* d) {
        child<QLineEdit>(d, 4083)->setText(QStringLiteral("40"));
        click(d, 1);
    });
    EXPECT_EQ(table.editExVar(), IDOK);
    EXPECT_EQ(table.getExVarVal("保护层"), 40);
    // The edition was never touched, so OK writes the defaults on show as well as the edited
    // field.
    EXPECT_EQ(table.getExVarVal("图集版本"), 1);
}

TEST(ExVarDialog, NoTableNoValues)
{
    CVor_TableExVarDlg dlg;
    // Called directly to get its result: without a table, initialisation reports FALSE.
    EXPECT_FALSE(dlg.OnInitDialog());
    dlg.show();
    click(&dlg, 1);
    EXPECT_TRUE(dlg.isVisible()) << "OK without a table does nothing";
}
