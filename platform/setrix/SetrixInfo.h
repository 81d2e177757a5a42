#pragma once
// The settings functions of Setrix: length settings of ordinary bars and of stirrups (the "Gu"
// variants), rounding, allowed diameters, unit weights, anchorage and lap lengths, the user's habits
// and the setting dialogs. Every getter answers from the settings in force (SetrixSettings.h).
#include "afxgeo.h"
#include "afxtypes.h"
#include "CString.h"

// ---- Length calculation modes (per kind: ordinary bars, and "Gu" for stirrups) ----
// 0, 1 or 2: how bends are deducted (the bar model gives other values no deduction).
int Info_GetSteelLenCalType();
int Info_GetGuSteelLenCalType();
// 0 computed, 1 table by angle and grade, 2 table by angle and diameter.
int Info_GetSteelLenAdjustType();
int Info_GetGuSteelLenAdjustType();
// 0 when shape dimensions are outer dimensions, 1 when inner.
int Info_GetSteelDimType();
int Info_GetGuSteelDimType();

// ---- Bend diameters, hooks and bend adjustments ----
// Inner bend diameter as a multiple of d, by grade code and bend angle in degrees.
double Info_GetSteelWanHuNeiJing(int grade, int angle);
double Info_GetGuSteelWanHuNeiJing(int grade, int angle);
// Inner bend diameter of the high-strength grades (4, 41-43, 51-56) as a multiple of d, which
// grows with the diameter; stirrup 1 takes the stirrup settings for the other grades.
double Info_GetSteelWanHuNeiJingByDN(int grade, int angle, float d, int stirrup);
// Hook addition for a hook of 90, 135 or 180 degrees: a value of 75 or more is mm, a smaller one a
// multiple of d.
double Info_GetWanGouZengJiaJiangYanData(int angle, int grade);
double Info_GetGuWanGouZengJiaJiangYanData(int angle, int grade);
// Hook addition in mm by hook angle and diameter.
double Info_GetWanGouZengJiaJiangYanDataDN(int angle, float d);
double Info_GetGuWanGouZengJiaJiangYanDataDN(int angle, float d);
// Bend adjustment by turning angle (180 - the angle between the sides), multiple of d; added to the
// sum of the outer dimensions, so a deduction is negative. Angles between the table's columns are
// interpolated.
double Info_GetWanQuTiaoZhengJiangYanData(int angle, int grade);
double Info_GetGuWanQuTiaoZhengJiangYanData(int angle, int grade);
// The same in mm by turning angle and diameter.
double Info_GetWanQuTiaoZhengJiangYanDataDN(int angle, float d);
double Info_GetGuWanQuTiaoZhengJiangYanDataDN(int angle, float d);
// Bend adjustment of a high-strength grade (multiple of d) over its diameter-dependent bend.
double Info_GetHighStrengthBendAdjustment(int grade, int angle, float d, int stirrup);
// Straight part after a hook of the given angle, multiple of d.
double Info_GetSteelWanHouPingZhi(int angle);
double Info_GetGuSteelWanHouPingZhi(int angle);

// ---- Rounding ----
// The length rounded by the user's rule for the kind (0 ordinary, 1 stirrup) and mode (0 a typed
// dimension value, 1 a cutting length).
int Info_GetSteelDataEnd(int length, int kind, int mode);

// ---- Diameters, grades and weights ----
// Nonzero for an allowed diameter.
int Info_isValidDN(float d);
// The default grade code of a diameter (HRB400 for a diameter outside the table).
int Info_getSteelGrade(float d);
// Weight in kg per metre: kind 1 cold-rolled ribbed (grade 12), 2 cold-rolled twisted (grade 14),
// else hot-rolled; a diameter outside the table weighs 0.00617 d^2.
double Info_getSteelWeight(float d, int kind);

// ---- Anchorage and lap lengths ----
// edition: 0 03G101, 1 11G101, 2 16G101, 3 22G101. seismic: 0 none, 1 to 4 (any other value counts
// as grades 1-2). concrete: the number of the C class. steelType: 1 epoxy-coated. disturbance > 0:
// the construction disturbs the concrete. A grade without a table (600 and 630 classes, the 335
// class under 22G101, cold-worked kinds) answers 0.
//
// The anchorage length multiple laE/d (or la/d for seismic grade 4 and none).
int Info_GetSteelMaoguBeishu(int edition, int seismic, int concrete, int grade, float d, int steelType);
// Anchorage length in mm times factor (1.0 the anchorage length itself; 1.2, 1.4, 1.6 the lap
// lengths of 25, 50 and 100 % joints).
int Info_GetSteelLle(int edition, int seismic, int concrete, int grade, float d, int steelType,
                     int disturbance, double factor);
// Joint length in mm of two joined bars. jointType: 0 tied lap, 1 single-sided lap weld, -1
// double-sided lap weld, 2 mechanical joint (0 mm). lapPercent: 25, 50 or 100. `reserved` is unused.
int Info_GetSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1, float d1,
                             int type1, int grade2, float d2, int type2, int disturbance, int reserved,
                             int lapPercent);
// As Info_GetSteelJointLength, with the lap percentage as the code of the design parameters: below 1
// 25 %, below 2 50 %, otherwise 100 % (25, 50 and 100 themselves are taken as percentages).
int Info_CalSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1, float d1,
                             int type1, int grade2, float d2, int type2, int disturbance, int reserved,
                             int lapCode);

// ---- User habits ----
int Info_GetUserCustomSteelSelectMode();
void Info_SetUserCustomSteelSelectMode(int mode);
int Info_GetUserCustomTableEditMode();
void Info_SetUserCustomTableEditMode(int mode);
// Nonzero when a new bar line keeps the part of the given bit (1 number, 2 specification, 4
// spacings, 8 start sketch, 16 shape, 32 dimensions, 64 count, 128 remark); bit 0 asks whether
// nothing at all is kept.
int Info_UserCustomContentIsClude(int bit);
void Info_UserCustomSetContent(int mask);
int Info_UserCustomGetGradeMode();
void Info_UserCustomSetGradeMode(int mode);
int Info_UserCustomGetEleNum();
void Info_UserCustomSetEleNum(int n);
int Info_UserCustomMidConectStyle();
void Info_UserCustomSetMidConnectStyle(int style);
int Info_UserCustomMidConnectStat();
void Info_UserCustomSetMidConnectStat(int stat);
int Info_UserCustomMidConnectDingchi();
void Info_UserCustomSetMidConnectDingChi(int mm);
int Info_UserCustomGenshuJinwei();
void Info_UserCustomSetGenshuJinwei(int digit);
int Info_UserCustomShowDingChi();
void Info_UserCustomSetShowDingChi(int show);
// Wheel action: 0 scroll, 1 zoom, 2 turn page. The forms with the wheel message's arguments answer
// the same setting.
int Info_UserCustomGunLun();
int Info_UserCustomGunLun(void* view, UINT flags, short delta, CPoint pt);
void Info_UserCustomSetGunLun(int action);
int Info_UserCustomShiftGunLun();
int Info_UserCustomShiftGunLun(void* view, UINT flags, short delta, CPoint pt);
void Info_UserCustomSetShiftGunLun(int action);
int Info_UserCustomCtrlGunLun();
int Info_UserCustomCtrlGunLun(void* view, UINT flags, short delta, CPoint pt);
void Info_UserCustomSetCtrlGunLun(int action);
int Info_UserCustomSteelRecordType();
void Info_UserCustomSetSteelRecordType(int type);
int Info_UserCustomSteelGroupShow();
void Info_UserCustomSetSteelGroupShow(int show);
// Stock brush index of the page: 0 white, 1 light grey.
int Info_UserCustomTableBkColor();
void Info_UserCustomSetTableBkColor(int index);
// Background colour of the caption row.
COLORREF Info_UserCustomGetTitleBk();

// ---- Setting dialogs ----
// Each opens its dialog through the handler the user interface installed and answers 1 when the
// user changed something; without a handler nothing opens and the answer is 0.
int Info_SteelWeight();
int Info_SetSteelWeishu();
int Info_SetSteelLenCalType();
int Info_SetSteelWanzheR();
int Info_SetSteelWanzheJingYan();
int Info_SetGuSteelWanzheR();
int Info_SetGuSteelWanzheJingYan();
// The raw-material library of the file (an empty path: the default library "KUCUN.xml").
int Info_SETYuanCai(CString path);

enum SetrixDialog
{
    SETRIX_DLG_STEEL_WEIGHT = 1,
    SETRIX_DLG_WEISHU,
    SETRIX_DLG_LEN_CAL_TYPE,
    SETRIX_DLG_WANZHE_R,
    SETRIX_DLG_WANZHE_JINGYAN,
    SETRIX_DLG_GU_WANZHE_R,
    SETRIX_DLG_GU_WANZHE_JINGYAN,
    SETRIX_DLG_YUANCAI,
};
typedef int (*SetrixDialogHandler)(int dialog, const CString& arg);
// Installs the handler that opens the setting dialogs; answers the one it replaces.
SetrixDialogHandler Setrix_SetDialogHandler(SetrixDialogHandler handler);

// ---- Lists for the grade and concrete boxes ----
struct SetrixGradeName
{
    int code;
    const char* name;      // "HRB400E"
    const char* shortName; // "4E", or empty when it is the name itself
};
// The 18 grades of the grade box, in its order.
const SetrixGradeName* Setrix_GradeNames(int* count);
// The concrete classes of the concrete box (20 for C20 ... 80 for C80).
const int* Setrix_ConcreteClasses(int* count);
