/*
 * Compares, stores and names the hooks, end joints and splices of a bar. Strict equality serves to
 * detect edits, while compareReal drops fields that make no difference to the joint itself. Each
 * stored form begins with a version number, and reading must take the fields in exactly the order
 * they were written. Bend lengths and the starting values of a splice come from the user's
 * settings, and the texts are built from two name tables indexed by style.
 */
#include "hook.h"

#include "afxarchive.h"
#include "SetrixInfo.h"

namespace {

// The position is the style code, so the order must match the VOR_CONNECT values, and both name
// tables need an entry for each style from 0 to 8.
const char* const kStyleNames[] = {
    "非连接端", "绑扎搭接", "闪光对焊", "电渣压力焊", "单面搭接焊",
    "双面搭接焊", "挤压套筒", "锥螺纹套筒", "直螺纹套筒",
};
const char* const kStyleShort[] = {"非", "绑", "闪", "电", "单", "双", "挤", "锥", "直"};

bool isWeld(int style) { return style >= 2 && style <= 5; }

const char* threadMark(int thread) { return thread == 1 ? "" : "反"; }

// The detail of a connection text; plain is the plain diameter form.
CString connectDetail(bool plain, int diameter, int thread, int otherDiameter, int otherThread)
{
    // The first case that fits decides. Diameter 25 with thread 1 against 20 with thread 0 gives
    // 25→20反; equal diameters with different threads give 反25. The last case is reached only when
    // both threads are 0.
    CString t;
    if (plain)
        t.Format("%d", diameter);
    else if (diameter != otherDiameter)
        t.Format("%d%s→%d%s", diameter, threadMark(thread), otherDiameter, threadMark(otherThread));
    else if (thread != otherThread)
        t.Format("反%d", diameter);
    else if (thread != 0 && otherThread != 0)
        t.Format("%d", diameter);
    else
        t.Format("反%d反", diameter);
    return t;
}

} // namespace

// ---- hook

bool CVor_Hook::operator==(const CVor_Hook& o) const
{
    // Without a hook on either side, leftover angle, direction and factor values must not make two
    // ends differ.
    if (m_hook == 0 && o.m_hook == 0)
        return true;
    return m_hook == o.m_hook && m_ang == o.m_ang && m_direct == o.m_direct && m_factor == o.m_factor;
}

float CVor_Hook::getWhanHouLen(float d, unsigned calcKind) const
{
    // An angle code other than those for 180 and 135 counts as 90 degrees.
    const int angle = m_ang == VOR_HOOK_180 ? 180 : m_ang == VOR_HOOK_135 ? 135 : 90;
    if (calcKind == 1) {
        const float len = float(d * Info_GetGuSteelWanHouPingZhi(angle));
        // With the stirrup settings a 135 degree hook keeps at least 75: if the setting were 10,
        // diameter 6 would give 60 and be raised to 75, while diameter 8 would keep its 80.
        if (m_ang == VOR_HOOK_135 && len <= 75)
            return 75;
        return len;
    }
    return float(d * Info_GetSteelWanHouPingZhi(angle));
}

void CVor_Hook::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << m_hook << m_ang << m_direct << m_factor;
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, 1);
    ar >> m_hook >> m_ang >> m_direct >> m_factor;
}

// ---- end connection

bool CVor_Connect::operator==(const CVor_Connect& o) const
{
    return m_style == o.m_style && m_len == o.m_len && m_state == o.m_state && m_siKou == o.m_siKou &&
           m_siKouOrther == o.m_siKouOrther && m_dnOrther == o.m_dnOrther;
}

bool CVor_Connect::compareReal(const CVor_Connect& o) const
{
    if (m_style != o.m_style)
        return false;
    if (isWeld(m_style) && m_len != o.m_len)
        return false;
    // Styles above 6 are the threaded sleeves; a press sleeve passes on its style alone.
    if (m_style > 6 && m_siKou != o.m_siKou)
        return false;
    return true;
}

CString CVor_Connect::getConnectString() const
{
    return armix_getConnectString(m_style);
}

void CVor_Connect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << m_style << m_len << m_state << m_siKou << m_siKouOrther << m_dnOrther;
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, 1);
    ar >> m_style >> m_len >> m_state >> m_siKou >> m_siKouOrther >> m_dnOrther;
}

// ---- splices along the bar

CVor_MidConnect::CVor_MidConnect()
    : m_style(Info_UserCustomMidConectStyle())
    , m_state(Info_UserCustomMidConnectStat())
    , m_dingChi(Info_UserCustomMidConnectDingchi())
{
}

bool CVor_MidConnect::operator==(const CVor_MidConnect& o) const
{
    return m_style == o.m_style && m_num == o.m_num && m_len == o.m_len && m_siKou == o.m_siKou &&
           m_state == o.m_state && m_dingChi == o.m_dingChi && m_autoCal == o.m_autoCal;
}

bool CVor_MidConnect::compareReal(const CVor_MidConnect& o) const
{
    if (m_style != o.m_style || m_num != o.m_num || m_siKou != o.m_siKou)
        return false;
    return !isWeld(m_style) || m_len == o.m_len;
}

int CVor_MidConnect::autoCalNum(int length) const
{
    // The stock length is a divisor below, so zero must be turned away here. An entered count also
    // gives 0, which then does not mean that the bar has no splices.
    if (m_autoCal == 0 || m_dingChi <= 0 || length <= 0)
        return 0;
    // Full pieces plus a remainder need as many splices as there are full pieces; without a
    // remainder it is one fewer. With stock 9000, a length of 20000 gives 2, while 18000 and 18010
    // give 1 and 18011 gives 2.
    int n = length / m_dingChi;
    // A remainder of a few millimetres is cutting tolerance, not a further piece.
    if (length % m_dingChi <= 10)
        --n;
    // A bar of 10 mm or less would come out at -1.
    return n < 0 ? 0 : n;
}

CString CVor_MidConnect::getConnectString() const
{
    return armix_getConnectString(m_style);
}

void CVor_MidConnect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(3) << m_style << m_num << m_len << m_siKou << m_state << m_numString << m_autoCal
           << m_dingChi;
        return;
    }
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, 3);
    switch (version) {
    case 3:
        ar >> m_style >> m_num >> m_len >> m_siKou >> m_state >> m_numString >> m_autoCal >> m_dingChi;
        break;
    case 2:
        ar >> m_style >> m_num >> m_len >> m_state >> m_numString >> m_autoCal >> m_dingChi;
        m_siKou = 1;
        break;
    default:
        // The oldest layout holds neither thread nor stock length, so m_dingChi keeps what the
        // object already had, which is the user's setting in a new one.
        ar >> m_style >> m_num >> m_len >> m_state >> m_numString;
        if (m_state != 0) {
            m_autoCal = 0;
        } else {
            // Uncounted splices of the first files are counted straight-thread splices from the
            // stock length.
            m_autoCal = 1;
            // The stored formula and style are replaced, but they still had to be read to keep the
            // archive in step.
            m_numString = "0";
            m_state = 1;
            m_style = VOR_CONNECT_STRAIGHT_THREAD;
            m_siKou = 1;
        }
        break;
    }
}

// ---- names

CString armix_getConnectString(int style)
{
    return style >= 0 && style <= 8 ? CString(kStyleNames[style]) : CString();
}

CString armix_getConnectString2(int style)
{
    return style >= 0 && style <= 8 ? CString(kStyleShort[style]) : CString();
}

CString armix_getConnectStringAll(int style, int diameter, int thread, int otherDiameter, int otherThread)
{
    CString t = armix_getConnectString(style);
    if (!t.IsEmpty())
        t += ":";
    // A negative style mirrors its positive one: -1 to -5 give the bare diameter, -6 and below the
    // thread form. Their name is empty, so the colon is left out as well.
    const bool plain = style >= -5 && style <= 5;
    return t + connectDetail(plain, diameter, thread, otherDiameter, otherThread);
}

CString armix_getConnectStringAll2(int style, int diameter, int thread, int otherDiameter, int otherThread)
{
    // Here the colon is added even when the name is empty, and negative styles all take the plain
    // form.
    return armix_getConnectString2(style) + ":" +
           connectDetail(style < 6, diameter, thread, otherDiameter, otherThread);
}
