#pragma once
// The selected lines of a table as one object: the value every selected bar line shares for each
// bar property, and the setters that write a value into every selected, unlocked bar line; also the
// row locks, the row height, the text size and colour and the shape mirrors of the selected lines.
// The table keeps which rows are selected; a selection is bound to a table and reads them from it,
// so it is cheap to make where it is needed. Every write that changes a line lands through the
// table's one commit path (commitEdit: settled, one undo step, modified, a new revision).
#include "steelrecordid.h"

#include "CString.h"
#include "afxtypes.h"

#include <vector>

class CVor_TableBase;
class CVor_TableBaseLine;

// The bar fields that the selected lines are read and written by, one entry per property word.
enum class VorSelField
{
    AutoCal, Chaochang, DN, DlLength, Genshu, Grade, SteelType, Kind, Group, MultVar, OutDim,
    HookLeft, HookLeftAng, HookLeftDirect, HookRight, HookRightAng, HookRightDirect,
    ConnStyleL, ConnLenL, ConnStateL, ConnSiKouL, ConnSiKouOrtherL, ConnDNOrtherL,
    ConnStyleR, ConnLenR, ConnStateR, ConnSiKouR, ConnSiKouOrtherR, ConnDNOrtherR,
    MidStyle, MidNum, MidState, MidDingChi, MidAutoCal,
    Count
};

// The query/setter pairs of the selected lines: answer type, query, setter, setter argument,
// field. The rules of each field (marker, null lines, truss bars, the diameter, length and
// connection-style rules) are in the field table of selection.cpp.
#define VOR_SELLINE_PAIRS(X)                                                                    \
    X(int, isSameAutoCalOfLine, setSelLineAutoCal, int, AutoCal)                                \
    X(float, isSameDNOfSelLine, setSelLineDN, float, DN)                                        \
    X(int, isSameDlLengthOfSelLine, setSelLineDlLength, int, DlLength)                          \
    X(int, isSameGenshuOfselLine, setSellineGenshu, int, Genshu)                                \
    X(int, isSameGradeOfSelLine, setSelLineGrade, int, Grade)                                   \
    X(int, isSameSteelTypeOfSelLine, setSelLineSteelType, int, SteelType)                       \
    X(int, isSameSteelTypeOfLine, setSelLineSteelCalType, unsigned, Kind)                       \
    X(int, isSameGroupOfSelLine, setSelLineGroup, int, Group)                                   \
    X(int, isSameMultVarOfSelLine, setSelLineMultVar, int, MultVar)                             \
    X(int, isSameOutDimOfLine, setSelLineOutDim, int, OutDim)                                   \
    X(int, isSameHookLeftOfSelLine, setSelLineHookLeft, int, HookLeft)                          \
    X(int, isSameHookLeftAngOfSelLine, setSelLineHookLeftAng, int, HookLeftAng)                 \
    X(int, isSameHookLeftDirectOfSelLine, setSelLineHookLeftDirect, int, HookLeftDirect)        \
    X(int, isSameHookRightOfSelLine, setSelLineHookRight, int, HookRight)                       \
    X(int, isSameHookRightAngOfSelLine, setSelLineHookRightAng, int, HookRightAng)              \
    X(int, isSameHookRightDirectOfSelLine, setSelLineHookRightDirect, int, HookRightDirect)     \
    X(int, isSameConnect_Style_LeftOfSelLine, setSelLineConnect_Style_Left, unsigned, ConnStyleL)          \
    X(int, isSameConnect_Len_LeftOfSelLine, setSelLineConnect_Len_Left, int, ConnLenL)                     \
    X(int, isSameConnect_State_LeftOfSelLine, setSelLineConnect_State_Left, int, ConnStateL)               \
    X(int, isSameConnect_SiKou_LeftOfSelLine, setSelLineConnect_SiKou_Left, int, ConnSiKouL)               \
    X(int, isSameConnect_SiKouOrther_LeftOfSelLine, setSelLineConnect_SiKouOrther_Left, int, ConnSiKouOrtherL) \
    X(int, isSameConnect_DNOrther_LeftOfSelLine, setSelLineConnect_DNOrther_Left, float, ConnDNOrtherL)    \
    X(int, isSameConnect_Style_RightOfSelLine, setSelLineConnect_Style_Right, unsigned, ConnStyleR)        \
    X(int, isSameConnect_Len_RightOfSelLine, setSelLineConnect_Len_Right, int, ConnLenR)                   \
    X(int, isSameConnect_State_RightOfSelLine, setSelLineConnect_State_Right, int, ConnStateR)             \
    X(int, isSameConnect_SiKou_RightOfSelLine, setSelLineConnect_SiKou_Right, int, ConnSiKouR)             \
    X(int, isSameConnect_SiKouOrther_RightOfSelLine, setSelLineConnect_SiKouOrther_Right, int, ConnSiKouOrtherR) \
    X(int, isSameConnect_DNOrther_RightOfSelLine, setSelLineConnect_DNOrther_Right, float, ConnDNOrtherR)  \
    X(int, isSameMidConnect_StyleOfSelLine, setSelLineMidConnect_Style, unsigned, MidStyle)     \
    X(int, isSameMidConnect_NumOfSelLine, setSelLineMidConnect_Num, int, MidNum)                \
    X(int, isSameMidConnect_StateOfSelLine, setSelLineMidConnect_State, int, MidState)          \
    X(int, isSameMidConnect_DingChiOfSelLine, setSelLineMidConnect_DingChi, int, MidDingChi)    \
    X(int, isSameMidConnect_AutoCalOfSelLine, setSelLineMidConnect_AutoCal, int, MidAutoCal)

class CVor_LineSelection
{
public:
    explicit CVor_LineSelection(CVor_TableBase& table) : m_table(table) {}
    CVor_TableBase& table() const { return m_table; }

    // Queries answer the value every selected bar line shares, or the field's marker (-1; grade 0)
    // when they differ or none answers. Setters write every selected, unlocked bar line and record
    // one undo step when any line changed.
#define VOR_SELLINE_DECLARE(R, query, setter, A, field)                                          \
    R query() const { return R(querySelField(VorSelField::field)); }                             \
    void setter(A value) const { setSelField(VorSelField::field, double(value)); }
    VOR_SELLINE_PAIRS(VOR_SELLINE_DECLARE)
#undef VOR_SELLINE_DECLARE
    int isSameChaochang_SelLine() const { return int(querySelField(VorSelField::Chaochang)); }
    // The common value of a field (the marker when the selected bars differ or none answers).
    double querySelField(VorSelField field) const;
    // Writes a field into the selected bars under the field's rules.
    void setSelField(VorSelField field, double value) const;

    CString isSameMidConnect_NumStringOfSelLine() const;
    void setSelLineMidConnect_NumString(CString text) const;
    // 1 when a selected bar is a bar group or has a shape of the sub-libraries 109 and 110.
    int isSameMidConnect_HaveSteelGroupOfSelLine() const;
    CSteelRecordId isSameSteelRecordOfSelLIne() const;
    void setSelLineSteelRecord(CSteelRecordId id) const;
    // "NOTSAME" when the texts differ or no bar is selected.
    CString isSameVarStringOfSelLine(CString name) const;
    // -2.22 when no bar is selected, -1.11 when values differ or a bar lacks the variable.
    double isSameVarvalueOfSelLine(CString name) const;
    double isSameVarvalueEOfSelLine(CString name) const;
    void setSelLineVarValue(CString name, CString text) const;
    void setSelLineVarValue(CString name, double value) const;
    void setSelLineVarValueE(CString name, CString text) const;
    void setSelLineVarValueE(CString name, double value) const;
    // 1 left only, 2 right only, anything else both: a direction of 16 becomes 8, any other 16.
    void setSelLineHookDirectFan(unsigned which) const;
    // Rows of every selected unlocked line (of any kind); 0 or below does nothing.
    void setSelLineHighNum(int rows) const;
    void setSelLineModelMirrorHor() const;
    void setSelLineModelMirrorVer() const;
    void setSelLineTextBig() const;
    void setSelLineTextSmall() const;
    // Every selected line, locked or not, of any kind.
    void setSelLineTextColor(COLORREF color) const;
    void lockRow() const;
    void unlockRow() const;
    // The joint length of an end connection of the selected bars (their common grade, diameter and
    // kind) under the table's anchorage rules (CVor_AnchorageRules::jointLength).
    int selLineJointLength(int style) const;

private:
    CVor_TableBase& m_table;
};
