#pragma once
// End and splice conditions of a bar: a hook at an end, how an end is joined to another bar, and
// the splices along a bar longer than the stock length. Small value classes with stored forms.
#include "CString.h"

class CArchive;

// Connection styles 0 to 8; 2 to 5 are welds (their length matters), 7 and 8 threaded sleeves
// (their threads matter).
enum
{
    VOR_CONNECT_NONE = 0,
    VOR_CONNECT_TIE_LAP = 1,
    VOR_CONNECT_FLASH_WELD = 2,
    VOR_CONNECT_ELECTROSLAG = 3,
    VOR_CONNECT_SINGLE_LAP_WELD = 4,
    VOR_CONNECT_DOUBLE_LAP_WELD = 5,
    VOR_CONNECT_PRESS_SLEEVE = 6,
    VOR_CONNECT_TAPER_THREAD = 7,
    VOR_CONNECT_STRAIGHT_THREAD = 8
};

// Hook angle codes and directions.
enum
{
    VOR_HOOK_90 = 1,
    VOR_HOOK_135 = 2,
    VOR_HOOK_180 = 4,
    VOR_HOOK_CLOCKWISE = 8,
    VOR_HOOK_COUNTERCLOCKWISE = 16
};

class CVor_Hook
{
public:
    CVor_Hook() = default;
    ~CVor_Hook() = default;
    CVor_Hook(const CVor_Hook&) = default;
    CVor_Hook& operator=(const CVor_Hook&) = default;

    bool operator==(const CVor_Hook& o) const;
    bool operator!=(const CVor_Hook& o) const { return !(*this == o); }

    // The straight length after the hook's bend for a bar of diameter d; calcKind 1 reads the
    // stirrup settings.
    float getWhanHouLen(float d, unsigned calcKind) const;

    void Serialize(CArchive& ar);

    int m_hook = 0;                        // 0 no hook at this end, 1 hook
    unsigned int m_ang = VOR_HOOK_180;     // 1 = 90, 2 = 135, 4 = 180 degrees
    unsigned int m_direct = VOR_HOOK_CLOCKWISE;
    float m_factor = 3.0f;
};

class CVor_Connect
{
public:
    CVor_Connect() = default;
    ~CVor_Connect() = default;
    CVor_Connect(const CVor_Connect&) = default;
    CVor_Connect& operator=(const CVor_Connect&) = default;

    bool operator==(const CVor_Connect& o) const;
    bool operator!=(const CVor_Connect& o) const { return !(*this == o); }
    // The same for cutting and counting: style, and the length of welds, the thread of sleeves.
    bool compareReal(const CVor_Connect& o) const;

    CString getConnectString() const;
    void Serialize(CArchive& ar);

    int m_style = VOR_CONNECT_NONE;
    int m_len = 0;           // connection length, mm
    int m_state = 1;         // 1 counted in the joint summaries
    int m_siKou = 1;         // thread of this end: 1 forward, 0 reverse
    int m_siKouOrther = 1;   // thread of the bar joined to it
    float m_dnOrther = 10.0f; // diameter of the bar joined to it, mm
};

class CVor_MidConnect
{
public:
    // Style, counted state and stock length come from the user's settings.
    CVor_MidConnect();
    ~CVor_MidConnect() = default;
    CVor_MidConnect(const CVor_MidConnect&) = default;
    CVor_MidConnect& operator=(const CVor_MidConnect&) = default;

    bool operator==(const CVor_MidConnect& o) const;
    bool operator!=(const CVor_MidConnect& o) const { return !(*this == o); }
    bool compareReal(const CVor_MidConnect& o) const;
    void set(const CVor_MidConnect* o) { *this = *o; }

    // Splices of a bar of the given length when counted from the stock length (never below 0).
    int autoCalNum(int length) const;

    CString getConnectString() const;
    void Serialize(CArchive& ar);

    int m_style;
    int m_num = 1;
    int m_len = 0;
    int m_state;             // 1 counted (a shape record takes the count from the count formula)
    int m_siKou = 1;
    CString m_numString = "0"; // count formula over the shape's variables
    int m_dingChi;           // stock length, mm
    int m_autoCal = 1;       // 1 count from the stock length, 0 count entered
};

CString armix_getConnectString(int style);   // full name
CString armix_getConnectString2(int style);  // one character
// Name, ':' and the detail (diameter, with threads and the other diameter for sleeves). A negative
// style gives the detail alone.
CString armix_getConnectStringAll(int style, int diameter, int thread, int otherDiameter, int otherThread);
CString armix_getConnectStringAll2(int style, int diameter, int thread, int otherDiameter, int otherThread);
