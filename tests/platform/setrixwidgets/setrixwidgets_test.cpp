/*
 * Exercises the settings widgets and dialogs the way a user would: values go through the DDX_
 * transfers into a box and back, and the Info_ openers run real modal dialogs that are clicked and
 * typed into. An opener blocks until its dialog closes, so each dialog test first arms onModal
 * with the actions to perform and only then calls the opener. The opener's return value, the
 * settings in memory and the bytes on disk are then checked together. The dialog handler is global
 * state, so tests that change it put the old one back.
 */
#include "SetrixDialogs.h"
#include "SetrixWidgets.h"

#include "Setrix.h"
#include "codec.h"
#include "folders.h"
#include "promptrecorder.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the modal dialog the code under test opens, as soon as it is up.
void onModal(std::function<void(QDialog*)> act)
{
    // Must be called before the opener, which does not return until the dialog closes; the timer
    // fires inside the dialog's own event loop. It polls every 10 ms until a modal dialog is
    // active, and stops before calling act so that events processed during act cannot run it a
    // second time. deleteLater is needed because the timer is still emitting its signal here.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// A failed ASSERT leaves only this helper, so the caller's next statement still runs.
void click(QDialog* d, const char* name)
{
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Writes through the item without opening a cell editor, so the cell must already hold an item.
void typeInto(QTableWidget* t, int row, int col, const QString& text)
{
    t->item(row, col)->setText(text);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct WithDialogs : ::testing::Test
{
    void SetUp() override
    {
        Setrix_RestoreDefaults();
        // Clearing the handler returns the previous one, which has to be saved before
        // Setrix_InstallDialogs puts its own in place.
        m_old = Setrix_SetDialogHandler(nullptr);
        Setrix_InstallDialogs();
    }
    void TearDown() override { Setrix_SetDialogHandler(m_old); }
    SetrixDialogHandler m_old = nullptr;
};

} // namespace

TEST(SetrixWidgets, TransfersCarryValuesInAndOut)
{
    CVor_SteelGradeComBox grade;
    int code = 33;
    DDX_SteelGrade(false, grade, code);
    EXPECT_EQ(grade.currentText(), QStringLiteral("HRB400E"));
    // Overwritten so that the 33 expected below can only have come from the box.
    code = 0;
    DDX_SteelGrade(true, grade, code);
    EXPECT_EQ(code, 33);
    grade.setCurrentIndex(grade.findText(QStringLiteral("HRBF500")));
    DDX_SteelGrade(true, grade, code);
    EXPECT_EQ(code, 41);
    code = 999;
    DDX_SteelGrade(false, grade, code);
    DDX_SteelGrade(true, grade, code);
    EXPECT_EQ(code, 0) << "a code the box does not list selects nothing";

    CVor_SteelDnComBox dn;
    float d = 6.5f;
    DDX_SteelDN(false, dn, d);
    EXPECT_EQ(dn.currentText(), QStringLiteral("6.5"));
    d = 0;
    DDX_SteelDN(true, dn, d);
    EXPECT_FLOAT_EQ(d, 6.5f);
    d = 7.0f; // not an allowed diameter
    DDX_SteelDN(false, dn, d);
    DDX_SteelDN(true, dn, d);
    EXPECT_FLOAT_EQ(d, 0.0f);

    CVor_ConcreteComBox concrete;
    struct Case
    {
        int in, out;
    };
    // A class that is not listed falls back to a listed one: 33 comes back as 30, and -1 as the
    // first entry, 20.
    for (Case c : {Case{35, 35}, Case{-1, 20}, Case{80, 80}, Case{33, 30}}) {
        int v = c.in;
        DDX_Concrete(false, concrete, v);
        v = 0;
        DDX_Concrete(true, concrete, v);
        EXPECT_EQ(v, c.out) << c.in;
    }
    EXPECT_EQ(concrete.itemText(0), QStringLiteral("C20"));
}

TEST(SetrixWidgets, BannerPaintsItsCaption)
{
    CVor_TextOnPictrue banner;
    banner.setText("设计及计算参数设置");
    banner.setFontName("黑体");
    banner.setFontHeight(200);
    banner.setTextColor(RGB(0xE3, 0xE3, 0xE3));
    EXPECT_EQ(banner.text(), CString("设计及计算参数设置"));
    banner.resize(420, 56);
    const QImage img = banner.grab().toImage();
    img.save(korvo_test::freshDir("banner") + QStringLiteral("/banner.png"));
    // A light caption on a dark band: some light pixels stand out from the band.
    int light = 0;
    // Only the middle row of pixels is scanned. The caption colour 0xE3 has a lightness of 227,
    // well above the limit of 180.
    for (int x = 0; x < img.width(); ++x)
        if (QColor(img.pixel(x, img.height() / 2)).lightness() > 180)
            ++light;
    EXPECT_GT(light, 5);
}

TEST(SetrixDialogs, OpenersAnswerZeroWithoutAHandler)
{
    const SetrixDialogHandler old = Setrix_SetDialogHandler(nullptr);
    EXPECT_EQ(Info_SetSteelWeishu(), 0);
    EXPECT_EQ(Info_SteelWeight(), 0);
    EXPECT_EQ(Info_SETYuanCai(CString()), 0);
    Setrix_SetDialogHandler(old);
}

TEST_F(WithDialogs, RoundingChangeIsStoredAndReadBack)
{
    // Stored first so that there is a file whose bytes can be compared after Cancel.
    ASSERT_TRUE(Setrix_Store());
    const QString file = Setrix_SettingsFile();
    const QByteArray before = bytes(file);
    const int unit = Setrix_Settings().calc[0].rounding[1].unit;
    // Typing 10 below counts as an edit only if the unit differs from 10 beforehand.
    ASSERT_NE(unit, 10);

    // Cancel after an edit: nothing changes, not even the file's bytes.
    onModal([](QDialog* d) {
        typeInto(d->findChild<QTableWidget*>(QStringLiteral("grid0")), 1, 0, QStringLiteral("10"));
        click(d, "cancel");
    });
    EXPECT_EQ(Info_SetSteelWeishu(), 0);
    EXPECT_EQ(bytes(file), before);
    EXPECT_EQ(Setrix_Settings().calc[0].rounding[1].unit, unit);

    // OK without an edit answers 0.
    onModal([](QDialog* d) { click(d, "ok"); });
    EXPECT_EQ(Info_SetSteelWeishu(), 0);
    EXPECT_EQ(bytes(file), before);

    // Cutting lengths of ordinary bars to 10 mm, always up.
    onModal([](QDialog* d) {
        auto* t = d->findChild<QTableWidget*>(QStringLiteral("grid0"));
        typeInto(t, 1, 0, QStringLiteral("10"));
        // Row 1 of grid0 is rounding[1] of calc[0]: column 0 holds the unit, column 1 a box whose
        // index becomes the method.
        qobject_cast<QComboBox*>(t->cellWidget(1, 1))->setCurrentIndex(1);
        click(d, "ok");
    });
    EXPECT_EQ(Info_SetSteelWeishu(), 1);
    // Reading the file again proves the change was stored and not just held in memory. 1234 then
    // gives 1240, where rounding to the nearest 10 would give 1230.
    Setrix_Reload();
    EXPECT_EQ(Setrix_Settings().calc[0].rounding[1].unit, 10);
    EXPECT_EQ(Setrix_Settings().calc[0].rounding[1].method, 1);
    EXPECT_EQ(Info_GetSteelDataEnd(1234, 0, 1), 1240);
}

TEST_F(WithDialogs, BadNumberIsReportedAndTheDialogStaysOpen)
{
    PromptRecorder rec;
    bool stillOpen = false;
    onModal([&](QDialog* d) {
        auto* t = d->findChild<QTableWidget*>(QStringLiteral("grid0"));
        typeInto(t, 0, 0, QStringLiteral("abc"));
        click(d, "ok");
        stillOpen = d->isVisible();
        // Closes the dialog that the refused OK left open; without it the opener would never
        // return.
        click(d, "cancel");
    });
    EXPECT_EQ(Info_SetSteelWanzheR(), 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_NE(rec.prompts()[0].text.Find("abc"), -1);
}

TEST_F(WithDialogs, EveryOpenerShowsItsGrids)
{
    const QString dir = korvo_test::freshDir("dialogs");
    // Relies on the dialog ids being consecutive; an id added outside these two ends is not
    // covered.
    for (int id = SETRIX_DLG_STEEL_WEIGHT; id <= SETRIX_DLG_YUANCAI; ++id) {
        SCOPED_TRACE(id);
        QDialog* d = Setrix_MakeDialog(id, CString((dir + QStringLiteral("/KUCUN.xml")).toUtf8().constData()));
        ASSERT_NE(d, nullptr);
        d->show();
        EXPECT_FALSE(d->findChildren<QTableWidget*>().isEmpty());
        d->grab().save(dir + QStringLiteral("/dialog%1.png").arg(id));
        delete d;
    }
    EXPECT_EQ(Setrix_MakeDialog(99, CString()), nullptr);
}

TEST_F(WithDialogs, RawMaterialPriceIsWrittenToTheFile)
{
    const QString dir = korvo_test::freshDir("yuancai");
    const CString path = Vor_FromQString(dir + QStringLiteral("/价格.xml"));
    CVor_SteelYuanCaiDataLib lib;
    lib.AddData(CVor_SteelYuanCaiData(20, 3, 0, 4200, 9));
    lib.AddData(CVor_SteelYuanCaiData(8, 1, 0, 4100, -1));
    ASSERT_EQ(lib.writeFile(path), 1);

    onModal([](QDialog* d) {
        auto* t = d->findChild<QTableWidget*>(QStringLiteral("yuancai"));
        ASSERT_EQ(t->rowCount(), 2);
        EXPECT_EQ(qobject_cast<QComboBox*>(t->cellWidget(0, 0))->currentText(), QStringLiteral("HRB400"));
        typeInto(t, 0, 3, QStringLiteral("4350.5"));
        // The new row's grade is left as offered, and the row is found below under grade 3.
        click(d, "addRow");
        typeInto(t, 2, 1, QStringLiteral("25"));
        typeInto(t, 2, 3, QStringLiteral("4300"));
        click(d, "ok");
    });
    EXPECT_EQ(Info_SETYuanCai(path), 1);
    CVor_SteelYuanCaiDataLib back;
    ASSERT_EQ(back.readFile(path), 1);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_FLOAT_EQ(back.getYuanCai(20, 3, 0)->m_price, 4350.5f);
    // A length of -1 must survive the trip through the grid unchanged.
    EXPECT_EQ(back.getYuanCai(8, 1, 0)->m_length, -1);
    EXPECT_FLOAT_EQ(back.getYuanCai(25, 3, 0)->m_price, 4300.0f);
}

TEST_F(WithDialogs, MalformedRawMaterialFileIsReportedAndLeft)
{
    PromptRecorder rec;
    const QString dir = korvo_test::freshDir("yuancai-bad");
    const QString file = dir + QStringLiteral("/KUCUN.xml");
    // The root element is never closed and the grade is not a number. No onModal is armed, since
    // the opener is expected to report the error and return 0 without showing a dialog.
    const QByteArray bad("<?xml version=\"1.0\"?><YuanCai version=\"1\"><Steel grade=\"x\" dn=\"20\"/>");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
    }
    EXPECT_EQ(Info_SETYuanCai(Vor_FromQString(file)), 0);
    ASSERT_EQ(rec.prompts().size(), 1u);
    EXPECT_EQ(rec.prompts()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(bytes(file), bad);
}

TEST(SetrixDialogsFiles, DefaultRawMaterialFileIsInTheUserDataFolder)
{
    const CString f = Setrix_YuanCaiFile();
    EXPECT_EQ(f.Right(10), CString("/KUCUN.xml"));
    EXPECT_EQ(f.Left(Vor_UserDataPath().GetLength()), Vor_UserDataPath());
}
