#pragma once
// The settings the Info_ functions answer from: one record in memory, read from and written to the
// per-user settings file. The defaults are the tables of SetrixTables.cpp.
//
// The record is public so that the setting dialogs and the tests can read and change any value:
// change it through Setrix_Settings(), then call Setrix_Store() to keep it. SetrixSettingsGuard
// puts back whatever was there before (tests use it to try a value and restore the defaults).
#include "afxtypes.h"

#include <QString>
#include <vector>

// Grade families that share bend diameters, hook additions and bend adjustments.
enum SetrixGradeFamily
{
    SETRIX_FAMILY_HPB300 = 0, // plain round bars: 1 HPB300, 11 HPB300E
    SETRIX_FAMILY_335 = 1,    // 2 HRB335, 21 HRBF335, 23 HRB335E
    SETRIX_FAMILY_400 = 2,    // 3, 31, 32, 33, 34 (the 400 class) and the cold-worked kinds
    SETRIX_FAMILY_500 = 3,    // 4, 41, 42, 43 (the 500 class)
    SETRIX_FAMILY_600 = 4,    // 51-56 (the 600 and 630 classes)
    SETRIX_FAMILY_COUNT = 5
};

// The family of a grade code (unknown codes count as the 400 class).
int Setrix_GradeFamily(int grade);

// Rows of the anchorage tables by grade class.
enum SetrixAnchorageClass
{
    SETRIX_ANCHOR_NONE = -1, // no row: the tables answer 0
    SETRIX_ANCHOR_HPB300 = 0,
    SETRIX_ANCHOR_335 = 1,
    SETRIX_ANCHOR_400 = 2,
    SETRIX_ANCHOR_500 = 3,
};
// The anchorage row of a grade code.
int Setrix_GradeAnchorageClass(int grade);

// The grade facts the settings read, one row per grade code. The bar model keeps the full grade
// table; a test checks that these rows agree with it.
struct SetrixGrade
{
    int code;
    int family;    // SETRIX_FAMILY_...
    int anchorage; // SETRIX_ANCHOR_...
};
int Setrix_GradeCount();
const SetrixGrade& Setrix_GradeAt(int index);

// Hook angles 90, 135 and 180 degrees, as columns 0, 1 and 2 of the hook tables.
enum { SETRIX_HOOK_ANGLES = 3 };
// Column of a hook angle: below 91 -> 0 (90), below 179 -> 1 (135), else 2 (180).
int Setrix_HookColumn(int angle);

// Turning angles of the bend-adjustment tables, in degrees.
enum { SETRIX_BEND_ANGLES = 6 };
extern const int kSetrixBendAngles[SETRIX_BEND_ANGLES]; // 30, 45, 60, 90, 135, 180

// One allowed diameter: its unit weight (kg/m) and the default grade code of that diameter.
struct SetrixDiameterRow
{
    float d = 0;
    double weight = 0;
    int grade = 0;
};

// One row of a by-diameter table.
template <int N>
struct SetrixDnRow
{
    float d = 0;
    double v[N] = {};
};

// Rounding of lengths: to a multiple of `unit` mm, half up (0), always up (1) or always down (2).
struct SetrixRounding
{
    int unit = 1;
    int method = 0;
};

// The length settings of one calculation kind (0 ordinary bars, 1 stirrups).
struct SetrixCalcSettings
{
    int lenCalType = 0;    // 0, 1 or 2
    int lenAdjustType = 1; // 0 computed, 1 table by angle and grade, 2 table by angle and diameter
    int dimType = 0;       // 0 outer dimensions, 1 inner
    // Inner bend diameter, multiple of d, by grade family and hook column.
    double bendDia[SETRIX_FAMILY_COUNT][SETRIX_HOOK_ANGLES] = {};
    // Straight part after a hook, multiple of d, by hook column.
    double hookStraight[SETRIX_HOOK_ANGLES] = {};
    // Hook addition by grade family and hook column: 75 or more is mm, less a multiple of d.
    double hookAdd[SETRIX_FAMILY_COUNT][SETRIX_HOOK_ANGLES] = {};
    // Hook addition in mm by diameter and hook column.
    std::vector<SetrixDnRow<SETRIX_HOOK_ANGLES>> hookAddDN;
    // Bend adjustment, multiple of d, by grade family and turning angle (added to the sum of the
    // dimensions: a deduction is negative).
    double bendAdj[SETRIX_FAMILY_COUNT][SETRIX_BEND_ANGLES] = {};
    // Bend adjustment in mm by diameter and turning angle.
    std::vector<SetrixDnRow<SETRIX_BEND_ANGLES>> bendAdjDN;
    // Rounding of typed dimension values (mode 0) and of cutting lengths (mode 1).
    SetrixRounding rounding[2];
};

// Inner bend diameters of the high-strength grades (500, 600 and 630 classes), multiple of d, by
// diameter band: below 28 mm, 28 to 40 mm, above 40 mm.
struct SetrixHighStrengthBend
{
    double dia500[3] = {};
    double dia600[3] = {};
};

// The user's habits.
struct SetrixUserCustom
{
    int steelSelectMode = 0;   // 0 the large shape picker, 1 the small one
    int tableEditMode = 1;     // 0 edit dialog with remembered entries, 1 in-place edit box
    int contentMask = 0;       // bits of what a new bar line keeps of the line before
    int gradeMode = 0;         // 0 default grade from the diameter table, 1 from the line before
    int eleNum = 1;            // member count of a new element line
    int midConnectStat = 1;    // count mid-length splices automatically
    int midConnectStyle = 8;   // connection style 0-8 of a new mid-length splice
    int midConnectDingchi = 9000; // stock length, mm
    int genshuJinwei = 5;      // round-up digit of bar counts, 1-9
    int showDingChi = 1;       // show the step of graded bars
    int gunLun = 0;            // wheel alone: 0 scroll, 1 zoom, 2 turn page
    int shiftGunLun = 2;       // Shift + wheel
    int ctrlGunLun = 1;        // Ctrl + wheel
    int steelRecordType = 0;   // 0 user shapes are copied into bars, 1 not
    int steelGroupShow = 0;    // 0 total length, 1 segment lengths
    int tableBkColor = 0;      // stock brush index of the page: 0 white, 1 light grey
    COLORREF titleBk = 0;      // background of the caption row
};

struct SetrixSettings
{
    std::vector<SetrixDiameterRow> diameters; // the allowed diameters, ascending
    // Unit weights of the cold-worked kinds (1 cold-rolled ribbed, 2 cold-rolled twisted), by d.
    std::vector<SetrixDiameterRow> coldRibbed;
    std::vector<SetrixDiameterRow> coldTwisted;
    SetrixCalcSettings calc[2]; // 0 ordinary bars, 1 stirrups
    SetrixHighStrengthBend highStrength;
    SetrixUserCustom user;
};

// The defaults of every value.
SetrixSettings Setrix_DefaultSettings();

// The settings in force (read from the settings file on first use).
SetrixSettings& Setrix_Settings();
// Writes the settings in force to the settings file; false when the file could not be written.
bool Setrix_Store();
// Moves whenever the settings in force may have changed: at every store and reload. What is made
// from the settings (the derived sheets of a list) is still current while it stays the same.
unsigned long long Setrix_Revision();
// Forgets the settings in memory; the next use reads the settings file again.
void Setrix_Reload();
// Puts every value back to its default and stores it.
void Setrix_RestoreDefaults();
// The settings file: "Setrix.ini" in the program's folder under the per-user config folder.
QString Setrix_SettingsFile();

// Keeps a copy of the settings in force and puts it back (and stores it) when it goes.
class SetrixSettingsGuard
{
public:
    SetrixSettingsGuard();
    ~SetrixSettingsGuard();
    SetrixSettingsGuard(const SetrixSettingsGuard&) = delete;
    SetrixSettingsGuard& operator=(const SetrixSettingsGuard&) = delete;

private:
    SetrixSettings m_saved;
};
