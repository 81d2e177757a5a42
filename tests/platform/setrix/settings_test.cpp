// The settings of Setrix: the default tables, the rounding rule, anchorage and lap lengths, and the
// per-user settings file (persistence, damaged files, the override guard).
#include "Setrix.h"
#include "safesave.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// Every test gets its own empty config folder and reads the settings afresh.
class SetrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = korvo_test::freshDir("setrix-config");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir));
        Setrix_Reload();
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        Setrix_Reload();
    }
    QString m_dir;
    QByteArray m_oldConfig;
};

struct DiameterCase
{
    float d;
    double weight; // kg/m as printed in GB/T 1499
    int grade;
};

TEST_F(SetrixTest, DefaultDiametersWeightsAndGrades)
{
    const DiameterCase cases[] = {
        {6, 0.222, 1},   {6.5f, 0.260, 1}, {8, 0.395, 1},  {10, 0.617, 1}, {12, 0.888, 3},
        {14, 1.21, 3},   {16, 1.58, 3},    {18, 2.00, 3},  {20, 2.47, 3},  {22, 2.98, 3},
        {25, 3.85, 3},   {28, 4.83, 3},    {32, 6.31, 3},  {36, 7.99, 3},  {40, 9.87, 3},
        {50, 15.42, 3},
    };
    for (const DiameterCase& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_NE(Info_isValidDN(c.d), 0);
        EXPECT_DOUBLE_EQ(Info_getSteelWeight(c.d, 0), c.weight);
        EXPECT_EQ(Info_getSteelGrade(c.d), c.grade);
    }
    for (float refused : {0.0f, -6.0f, 5.0f, 7.0f, 9.0f, 30.0f, 320.0f, 425.0f})
        EXPECT_EQ(Info_isValidDN(refused), 0) << refused;
    // Cold-worked kinds: ribbed (grade 12) by GB/T 13788, twisted (grade 14) by JG 190.
    EXPECT_DOUBLE_EQ(Info_getSteelWeight(5.5f, 1), 0.187);
    EXPECT_DOUBLE_EQ(Info_getSteelWeight(8, 2), 0.356);
    // A diameter outside every table weighs 0.00617 d^2.
    EXPECT_NEAR(Info_getSteelWeight(30, 0), 0.00617 * 900, 1e-12);
    EXPECT_EQ(Info_getSteelWeight(0, 0), 0.0);
}

TEST_F(SetrixTest, DefaultBendsAndHooks)
{
    // Inner bend diameters: HPB300 2.5d, 335/400 classes 4d, 500 class 6d and 7d from 28 mm.
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJing(1, 180), 2.5);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJing(2, 90), 4.0);
    EXPECT_DOUBLE_EQ(Info_GetGuSteelWanHuNeiJing(33, 135), 4.0);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJingByDN(4, 90, 25, 0), 6.0);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJingByDN(42, 90, 28, 0), 7.0);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJingByDN(53, 90, 50, 1), 8.0);
    // Hook additions (multiples of d): the 180-degree hook of HPB300 6.25d; the 135-degree stirrup
    // hook 1.9d + 10d.
    EXPECT_DOUBLE_EQ(Info_GetWanGouZengJiaJiangYanData(180, 1), 6.25);
    EXPECT_DOUBLE_EQ(Info_GetGuWanGouZengJiaJiangYanData(135, 1), 11.9);
    // By diameter, in mm: the stirrup hook keeps 75 mm straight on thin bars.
    EXPECT_DOUBLE_EQ(Info_GetGuWanGouZengJiaJiangYanDataDN(135, 6), 86.0);   // 11.4 + 75
    EXPECT_DOUBLE_EQ(Info_GetGuWanGouZengJiaJiangYanDataDN(135, 10), 119.0); // 19 + 100
    EXPECT_DOUBLE_EQ(Info_GetWanGouZengJiaJiangYanDataDN(180, 10), 63.0);    // 6.25 x 10, rounded
    // Straight parts after hooks.
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHouPingZhi(180), 3.0);
    EXPECT_DOUBLE_EQ(Info_GetGuSteelWanHouPingZhi(135), 10.0);
    // Bend adjustments over outer dimensions are deductions: 90 degrees over 4d is -2.07d, 45
    // degrees -0.52d; 75 degrees lies halfway between the 60 and 90 degree columns.
    EXPECT_DOUBLE_EQ(Info_GetWanQuTiaoZhengJiangYanData(90, 3), -2.07);
    EXPECT_DOUBLE_EQ(Info_GetWanQuTiaoZhengJiangYanData(45, 3), -0.52);
    EXPECT_NEAR(Info_GetWanQuTiaoZhengJiangYanData(75, 3), (-0.85 - 2.07) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(Info_GetWanQuTiaoZhengJiangYanData(0, 3), 0.0);
    EXPECT_DOUBLE_EQ(Info_GetWanQuTiaoZhengJiangYanDataDN(90, 20), -41.5);
    EXPECT_DOUBLE_EQ(Info_GetHighStrengthBendAdjustment(4, 90, 20, 0), -2.5);
    // Modes of a fresh installation.
    EXPECT_EQ(Info_GetSteelLenCalType(), 0);
    EXPECT_EQ(Info_GetSteelLenAdjustType(), 1);
    EXPECT_EQ(Info_GetGuSteelLenAdjustType(), 2);
    EXPECT_EQ(Info_GetSteelDimType(), 0);
    EXPECT_EQ(Info_GetGuSteelDimType(), 0);
}

TEST_F(SetrixTest, RoundingRule)
{
    struct Case
    {
        int length, kind, mode, expected;
    } const cases[] = {
        {1232, 0, 1, 1230}, {1233, 0, 1, 1235}, {1237, 1, 1, 1235}, {-1233, 0, 1, -1235},
        {1232, 0, 0, 1232}, {1233, 1, 0, 1233}, {0, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Info_GetSteelDataEnd(c.length, c.kind, c.mode), c.expected)
            << c.length << " kind " << c.kind << " mode " << c.mode;

    SetrixSettingsGuard guard;
    Setrix_Settings().calc[0].rounding[1] = SetrixRounding{10, 1}; // always up to 10 mm
    EXPECT_EQ(Info_GetSteelDataEnd(1231, 0, 1), 1240);
    Setrix_Settings().calc[0].rounding[1] = SetrixRounding{10, 2}; // always down
    EXPECT_EQ(Info_GetSteelDataEnd(1239, 0, 1), 1230);
}

// HRB400 (grade 3) at C30 under 16G101: lab = 35d; laE = 40d (grades 1, 2), 37d (grade 3), 35d
// (grade 4 and non-seismic); lap lengths 1.2, 1.4 and 1.6 times that, rounded to whole d.
TEST_F(SetrixTest, AnchorageAndLapOfHrb400AtC30)
{
    struct Case
    {
        int seismic;
        int multiple;           // laE / d
        int lap25, lap50, lap100; // llE / d
    } const cases[] = {
        {1, 40, 48, 56, 64}, {2, 40, 48, 56, 64}, {3, 37, 44, 52, 59}, {4, 35, 42, 49, 56},
        {0, 35, 42, 49, 56},
    };
    const float d = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seismic);
        EXPECT_EQ(Info_GetSteelMaoguBeishu(2, c.seismic, 30, 3, d, 0), c.multiple);
        EXPECT_EQ(Info_GetSteelLle(2, c.seismic, 30, 3, d, 0, 0, 1.0), c.multiple * 20);
        EXPECT_EQ(Info_GetSteelLle(2, c.seismic, 30, 3, d, 0, 0, 1.4), c.lap50 * 20);
        EXPECT_EQ(Info_GetSteelJointLength(3, 0, c.seismic, 30, 3, d, 0, 3, d, 0, 0, 0, 25), c.lap25 * 20);
        EXPECT_EQ(Info_GetSteelJointLength(3, 0, c.seismic, 30, 3, d, 0, 3, d, 0, 0, 0, 50), c.lap50 * 20);
        EXPECT_EQ(Info_GetSteelJointLength(3, 0, c.seismic, 30, 3, d, 0, 3, d, 0, 0, 0, 100), c.lap100 * 20);
        // The lap code of the design parameters: 0 <= 25 %, 1 50 %, 2 100 %.
        EXPECT_EQ(Info_CalSteelJointLength(3, 0, c.seismic, 30, 3, d, 0, 3, d, 0, 0, 0, 2), c.lap100 * 20);
    }
}

TEST_F(SetrixTest, AnchorageFactorsAndLimits)
{
    // Above 25 mm x 1.1: 35 x 1.1 = 38.5 -> 39d; epoxy coating x 1.25: 43.75 -> 44d; disturbance
    // x 1.1 on the length.
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, 4, 30, 3, 28, 0), 39);
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, 4, 30, 3, 20, 1), 44);
    EXPECT_EQ(Info_GetSteelLle(2, 4, 30, 3, 20, 0, 1, 1.0), 39 * 20);
    // Concrete between two columns takes the lower (longer) one; a missing grade the first column.
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, 4, 32, 3, 20, 0), 35);
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, 4, -1, 1, 20, 0), 39);
    // A missing seismic grade takes the factor of grades 1 and 2.
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, -1, 30, 3, 20, 0), 40);
    // 03G101 prints its own table (HRB400 at C30: 36d); 22G101 has no HRB335 table.
    EXPECT_EQ(Info_GetSteelMaoguBeishu(0, 4, 30, 3, 20, 0), 36);
    EXPECT_EQ(Info_GetSteelMaoguBeishu(3, 4, 30, 2, 10, 0), 0);
    EXPECT_EQ(Info_GetSteelMaoguBeishu(2, 4, 30, 2, 10, 0), 29); // 16G101 prints HRB335 at C30: 29d
    // The 600 and 630 classes have no table.
    EXPECT_EQ(Info_GetSteelLle(3, 2, 30, 53, 20, 0, 0, 1.0), 0);
    // At least 200 mm of anchorage and 300 mm of lap: HPB300 at C60, 6 mm gives 21d = 126 mm.
    EXPECT_EQ(Info_GetSteelLle(2, 4, 60, 1, 6, 0, 0, 1.0), 200);
    EXPECT_EQ(Info_GetSteelLle(2, 4, 60, 1, 6, 0, 0, 1.2), 300);
    // Welded laps: single-sided 10d (8d plain), double-sided 5d (4d plain); mechanical joints 0.
    EXPECT_EQ(Info_GetSteelJointLength(2, 1, 2, 30, 3, 20, 0, 3, 20, 0, 0, 0, 50), 200);
    EXPECT_EQ(Info_GetSteelJointLength(2, -1, 2, 30, 3, 20, 0, 3, 20, 0, 0, 0, 50), 100);
    EXPECT_EQ(Info_CalSteelJointLength(2, 1, 2, 30, 1, 10, 0, 1, 10, 0, 0, 0, 1), 80);
    EXPECT_EQ(Info_GetSteelJointLength(2, 2, 0, 0, 3, 20, 0, 3, 20, 0, 0, 0, 0), 0);
    // Two diameters lap by the thinner bar.
    EXPECT_EQ(Info_GetSteelJointLength(2, 0, 4, 30, 3, 25, 0, 3, 20, 0, 0, 0, 25), 42 * 20);
}

TEST_F(SetrixTest, UserHabitDefaults)
{
    EXPECT_EQ(Info_UserCustomContentIsClude(2), 1);
    EXPECT_EQ(Info_UserCustomContentIsClude(16), 1);
    EXPECT_EQ(Info_UserCustomContentIsClude(64), 0);
    EXPECT_EQ(Info_UserCustomContentIsClude(0), 0);
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 5);
    EXPECT_EQ(Info_UserCustomMidConectStyle(), 8);
    EXPECT_EQ(Info_UserCustomMidConnectDingchi(), 9000);
    EXPECT_EQ(Info_UserCustomSteelRecordType(), 0);
    EXPECT_EQ(Info_UserCustomGunLun(), 0);
    EXPECT_EQ(Info_UserCustomCtrlGunLun(nullptr, 0, 120, CPoint(0, 0)), 1);
    EXPECT_EQ(Info_UserCustomShiftGunLun(), 2);

    SetrixSettingsGuard guard;
    Info_UserCustomSetContent(0);
    EXPECT_EQ(Info_UserCustomContentIsClude(0), 1);
    EXPECT_EQ(Info_UserCustomContentIsClude(2), 0);
    // Out-of-range values are refused or clamped.
    Info_UserCustomSetMidConnectStyle(9);
    EXPECT_EQ(Info_UserCustomMidConectStyle(), 8);
    Info_UserCustomSetGenshuJinwei(12);
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 9);
}

TEST_F(SetrixTest, ChangesSurviveARestart)
{
    Info_SetUserCustomTableEditMode(0);
    Info_UserCustomSetMidConnectDingChi(12000);
    Info_UserCustomSetShiftGunLun(1);
    Setrix_Settings().calc[1].rounding[1] = SetrixRounding{10, 1};
    Setrix_Settings().calc[0].hookAdd[SETRIX_FAMILY_HPB300][2] = 6.5;
    Setrix_Settings().diameters.push_back(SetrixDiameterRow{60.0f, 22.2f, 3});
    ASSERT_TRUE(Setrix_Store());
    EXPECT_TRUE(QFileInfo::exists(m_dir + QStringLiteral("/柯沃算料/Setrix.ini")));

    Setrix_Reload(); // as a new start of the program over the same settings folder
    EXPECT_EQ(Info_GetUserCustomTableEditMode(), 0);
    EXPECT_EQ(Info_UserCustomMidConnectDingchi(), 12000);
    EXPECT_EQ(Info_UserCustomShiftGunLun(), 1);
    EXPECT_EQ(Info_GetSteelDataEnd(1231, 1, 1), 1240);
    EXPECT_DOUBLE_EQ(Info_GetWanGouZengJiaJiangYanData(180, 1), 6.5);
    EXPECT_NE(Info_isValidDN(60), 0);
    EXPECT_NEAR(Info_getSteelWeight(60, 0), 22.2, 1e-6);

    Setrix_RestoreDefaults();
    Setrix_Reload();
    EXPECT_EQ(Info_GetUserCustomTableEditMode(), 1);
    EXPECT_EQ(Info_isValidDN(60), 0);
}

TEST_F(SetrixTest, GuardPutsBackTheSettings)
{
    {
        SetrixSettingsGuard guard;
        Info_UserCustomSetEleNum(7);
        Setrix_Settings().user.titleBk = RGB(1, 2, 3);
        EXPECT_EQ(Info_UserCustomGetEleNum(), 7);
    }
    EXPECT_EQ(Info_UserCustomGetEleNum(), 1);
    Setrix_Reload();
    EXPECT_EQ(Info_UserCustomGetEleNum(), 1);
    EXPECT_EQ(Info_UserCustomGetTitleBk(), Setrix_DefaultSettings().user.titleBk);
}

TEST_F(SetrixTest, DamagedSettingsFileFallsBackToDefaults)
{
    const QString path = Setrix_SettingsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // Binary rubbish.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) & 0xFF));
        f.write(junk);
    }
    Setrix_Reload();
    EXPECT_EQ(Info_GetSteelLenAdjustType(), 1);
    EXPECT_DOUBLE_EQ(Info_getSteelWeight(20, 0), 2.47);
    EXPECT_NE(Info_isValidDN(25), 0);

    {
        // Readable, but with values out of range or malformed beside good ones.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Calc]\nLenAdjustType=7\nBendDia=1,2,3\nRoundUnit1=abc\n"
                "[Steel]\nDiameters=\"20:2.47:3;10:0.617:1\"\n"
                "[GuCalc]\nHookStraight=6,11,4\n"
                "[UserCustom]\nGunLun=1\nGenshuJinwei=0\n");
    }
    Setrix_Reload();
    EXPECT_EQ(Info_GetSteelLenAdjustType(), 1);           // 7 refused
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJing(3, 90), 4.0); // short list refused
    EXPECT_EQ(Info_GetSteelDataEnd(1233, 0, 1), 1235);     // unreadable unit refused
    EXPECT_NE(Info_isValidDN(6), 0);                       // unordered table refused
    EXPECT_EQ(Info_UserCustomGunLun(), 1);                 // the good values are kept
    EXPECT_DOUBLE_EQ(Info_GetGuSteelWanHouPingZhi(135), 11.0); // (a list edited by hand)
    EXPECT_EQ(Info_UserCustomGenshuJinwei(), 5);

    // Storing over a damaged file replaces it with a sound one.
    Info_UserCustomSetEleNum(3);
    Setrix_Reload();
    EXPECT_EQ(Info_UserCustomGetEleNum(), 3);
    EXPECT_EQ(Info_UserCustomGunLun(), 1);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t fileMode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST_F(SetrixTest, AStoreThatCannotWriteEverythingFailsAndKeepsTheOldFile)
{
    Info_UserCustomSetEleNum(4);
    ASSERT_TRUE(Setrix_Store());
    const QString path = Setrix_SettingsFile();
    const QByteArray before = fileBytes(path);
    ASSERT_GT(before.size(), 1000);
    ::chmod(QFile::encodeName(path).constData(), 0600);

    Info_UserCustomSetEleNum(9); // stores, and the disk takes it all
    ASSERT_EQ(fileMode(path), 0600u);
    Info_UserCustomSetEleNum(4);
    ASSERT_EQ(fileBytes(path), before);
    struct Room
    {
        ~Room() { Vor_SetSafeSaveDiskRoom(-1); }
    } lift;
    // A disk that fills up part way through the file, and one with no room at all.
    for (const long long room : {0LL, (long long)before.size() / 2, (long long)before.size() - 1}) {
        SCOPED_TRACE(room);
        Vor_SetSafeSaveDiskRoom(room);
        Setrix_Settings().user.eleNum = 12;
        EXPECT_FALSE(Setrix_Store());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Setrix.ini")});
    }
    Vor_SetSafeSaveDiskRoom(-1);
    Setrix_Reload();
    EXPECT_EQ(Info_UserCustomGetEleNum(), 4);
}

TEST_F(SetrixTest, AReadOnlySettingsFileIsNotReplaced)
{
    ASSERT_TRUE(Setrix_Store());
    const QString path = Setrix_SettingsFile();
    const QByteArray before = fileBytes(path);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    Setrix_Settings().user.eleNum = 12;
    EXPECT_FALSE(Setrix_Store());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fileMode(path), 0444u);
}

TEST_F(SetrixTest, FactorsOutOfTheirRangeKeepTheDefaults)
{
    const QString path = Setrix_SettingsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const SetrixSettings defaults = Setrix_DefaultSettings();
    const char* const cases[] = {
        "[Calc]\nBendDia=\"1e300,4,4,4,4,4,4,4,4,4,4,4,4,4,4\"\n",
        "[Calc]\nBendDia=\"nan,4,4,4,4,4,4,4,4,4,4,4,4,4,4\"\n",
        "[Calc]\nHookStraight=\"-1,5,10\"\n",
        "[Calc]\nHookAdd=\"1e18,6,6,6,6,6,6,6,6,6,6,6,6,6,6\"\n",
        "[Calc]\nBendAdj=\"-1e9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\"\n",
        "[Calc]\nHookAddDN=\"10:inf,1,1\"\n",
        "[Calc]\nBendAdjDN=\"10:1,1,1,1,1,1e12\"\n",
        "[Steel]\nHighStrength500=\"6,7,1e200\"\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        Setrix_Reload();
        const SetrixCalcSettings& c = Setrix_Settings().calc[0];
        const SetrixCalcSettings& d = defaults.calc[0];
        EXPECT_EQ(std::memcmp(c.bendDia, d.bendDia, sizeof c.bendDia), 0);
        EXPECT_EQ(std::memcmp(c.hookStraight, d.hookStraight, sizeof c.hookStraight), 0);
        EXPECT_EQ(std::memcmp(c.hookAdd, d.hookAdd, sizeof c.hookAdd), 0);
        EXPECT_EQ(std::memcmp(c.bendAdj, d.bendAdj, sizeof c.bendAdj), 0);
        EXPECT_EQ(c.hookAddDN.size(), d.hookAddDN.size());
        EXPECT_EQ(c.bendAdjDN.size(), d.bendAdjDN.size());
        EXPECT_EQ(std::memcmp(Setrix_Settings().highStrength.dia500, defaults.highStrength.dia500,
                              sizeof defaults.highStrength.dia500), 0);
    }
}

int g_dialogCalls = 0;
int g_lastDialog = 0;
CString g_lastArg;

int recordDialog(int dialog, const CString& arg)
{
    ++g_dialogCalls;
    g_lastDialog = dialog;
    g_lastArg = arg;
    return 1;
}

TEST_F(SetrixTest, SettingDialogsGoThroughTheInstalledHandler)
{
    EXPECT_EQ(Info_SetSteelWeishu(), 0); // nothing installed: nothing opens
    SetrixDialogHandler old = Setrix_SetDialogHandler(&recordDialog);
    EXPECT_EQ(Info_SETYuanCai(CString("")), 1);
    EXPECT_EQ(g_lastDialog, SETRIX_DLG_YUANCAI);
    EXPECT_TRUE(g_lastArg.IsEmpty());
    EXPECT_EQ(Info_SetGuSteelWanzheR(), 1);
    EXPECT_EQ(g_lastDialog, SETRIX_DLG_GU_WANZHE_R);
    Setrix_SetDialogHandler(old);
}

// Every settings function the program calls, once, with the default settings worked by hand:
//   bend diameters 2.5d (HPB300), 4d (335 and 400 classes), 6d (500 class below 28 mm), 7d (500
//   class from 28 mm); the part of a hook beyond the bar's outer face 0.93d (90 degrees over 4d)
//   and 2.89d (135 degrees over 4d); straight after a hook 12d / 5d (bars, 90 / 135 degrees) and
//   5d / 10d (stirrups); a bend of 90 degrees over D = k d adjusts by
//   (1 + k)/2 pi/2 - 2 (1 + k/2) d: -2.07d over 4d, -1.75d over 2.5d, -2.72d over 7d.
TEST_F(SetrixTest, EveryInfoFunctionLinks)
{
    SetrixSettingsGuard guard;
    const CPoint pt(0, 0);
    EXPECT_EQ(Info_GetSteelLenCalType(), 0);
    EXPECT_EQ(Info_GetGuSteelLenCalType(), 0);
    EXPECT_EQ(Info_GetSteelLenAdjustType(), 1);   // bars: tables by angle and grade
    EXPECT_EQ(Info_GetGuSteelLenAdjustType(), 2); // stirrups: tables by angle and diameter
    EXPECT_EQ(Info_GetSteelDimType(), 0);
    EXPECT_EQ(Info_GetGuSteelDimType(), 0);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJing(3, 90), 4.0);
    EXPECT_DOUBLE_EQ(Info_GetGuSteelWanHuNeiJing(1, 135), 2.5);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHuNeiJingByDN(4, 90, 20, 0), 6.0);
    EXPECT_DOUBLE_EQ(Info_GetWanGouZengJiaJiangYanData(135, 3), 2.89 + 5);
    EXPECT_DOUBLE_EQ(Info_GetGuWanGouZengJiaJiangYanData(135, 3), 2.89 + 10);
    EXPECT_DOUBLE_EQ(Info_GetWanGouZengJiaJiangYanDataDN(90, 12), 155);  // 0.93 x 12 + 12 x 12 = 155.16
    EXPECT_DOUBLE_EQ(Info_GetGuWanGouZengJiaJiangYanDataDN(90, 12), 71); // 0.93 x 12 + 5 x 12 = 71.16
    EXPECT_NEAR(Info_GetWanQuTiaoZhengJiangYanData(90, 3), -2.07, 1e-9);
    EXPECT_NEAR(Info_GetGuWanQuTiaoZhengJiangYanData(90, 1), -1.75, 1e-9);
    EXPECT_NEAR(Info_GetWanQuTiaoZhengJiangYanDataDN(90, 16), -33.2, 1e-9); // -2.0730 x 16
    EXPECT_NEAR(Info_GetGuWanQuTiaoZhengJiangYanDataDN(90, 8), -14.0, 1e-9); // -1.7511 x 8
    EXPECT_NEAR(Info_GetHighStrengthBendAdjustment(42, 90, 32, 1), -2.72, 0.005);
    EXPECT_DOUBLE_EQ(Info_GetSteelWanHouPingZhi(90), 12);
    EXPECT_DOUBLE_EQ(Info_GetGuSteelWanHouPingZhi(90), 5);
    EXPECT_EQ(Info_GetSteelDataEnd(1000, 0, 1), 1000);
    EXPECT_NE(Info_isValidDN(12), 0);
    EXPECT_EQ(Info_getSteelGrade(12), 3);
    EXPECT_DOUBLE_EQ(Info_getSteelWeight(12, 1), 0.888); // cold-rolled ribbed, GB/T 13788
    // 22G101, seismic grade 2, C30, HRB400: 35d x 1.15 = 40.25 -> 40d; lap x 1.2 = 48d.
    EXPECT_EQ(Info_GetSteelLle(3, 2, 30, 3, 20, 0, 0, 1.0), 800);
    EXPECT_EQ(Info_GetSteelJointLength(3, 0, 2, 30, 3, 20, 0, 3, 20, 0, 0, 0, 25), 960);
    EXPECT_EQ(Info_CalSteelJointLength(3, 0, 2, 30, 3, 20, 0, 3, 20, 0, 0, 0, 0), 960);
    EXPECT_EQ(Info_GetSteelMaoguBeishu(3, 2, 30, 3, 10.0f, 0), 40);

    Info_SetUserCustomSteelSelectMode(Info_GetUserCustomSteelSelectMode());
    Info_SetUserCustomTableEditMode(Info_GetUserCustomTableEditMode());
    Info_UserCustomSetContent(Info_UserCustomContentIsClude(128) ? 128 : 0);
    Info_UserCustomSetGradeMode(Info_UserCustomGetGradeMode());
    Info_UserCustomSetEleNum(Info_UserCustomGetEleNum());
    Info_UserCustomSetMidConnectStyle(Info_UserCustomMidConectStyle());
    Info_UserCustomSetMidConnectStat(Info_UserCustomMidConnectStat());
    Info_UserCustomSetMidConnectDingChi(Info_UserCustomMidConnectDingchi());
    Info_UserCustomSetGenshuJinwei(Info_UserCustomGenshuJinwei());
    Info_UserCustomSetShowDingChi(Info_UserCustomShowDingChi());
    Info_UserCustomSetGunLun(Info_UserCustomGunLun(nullptr, 0, 120, pt));
    Info_UserCustomSetShiftGunLun(Info_UserCustomShiftGunLun(nullptr, 0, 120, pt));
    Info_UserCustomSetCtrlGunLun(Info_UserCustomCtrlGunLun());
    Info_UserCustomSetSteelRecordType(Info_UserCustomSteelRecordType());
    Info_UserCustomSetSteelGroupShow(Info_UserCustomSteelGroupShow());
    Info_UserCustomSetTableBkColor(Info_UserCustomTableBkColor());
    EXPECT_NE(Info_UserCustomGetTitleBk(), 0u);

    EXPECT_EQ(Info_SteelWeight(), 0);
    EXPECT_EQ(Info_SetSteelWeishu(), 0);
    EXPECT_EQ(Info_SetSteelLenCalType(), 0);
    EXPECT_EQ(Info_SetSteelWanzheR(), 0);
    EXPECT_EQ(Info_SetSteelWanzheJingYan(), 0);
    EXPECT_EQ(Info_SetGuSteelWanzheR(), 0);
    EXPECT_EQ(Info_SetGuSteelWanzheJingYan(), 0);
    EXPECT_EQ(Info_SETYuanCai(CString()), 0);

    int n = 0;
    EXPECT_EQ(Setrix_GradeNames(&n)[2].code, 3);
    EXPECT_EQ(n, 18);
    EXPECT_EQ(Setrix_ConcreteClasses(&n)[0], 20);
}

} // namespace
