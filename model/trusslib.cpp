// The built-in truss sub-library (main id 113): one record of a prefabricated truss girder, built
// here from its description and kept in its stored form, which library loading reads when the
// system library lacks a current record 113-1.
#include "modellib.h"

#include "afxarchive.h"

#include <cstdlib>

namespace {

struct LineDef
{
    int x1, y1, x2, y2, width;
};

// The first seven rows are one zigzag from (558,172) to (1020,64), each starting where the one
// before ends, so moving a corner means changing two rows.
const LineDef kLines[] = {
    {558, 172, 635, 64, 1},  {635, 64, 697, 172, 1},  {697, 172, 758, 64, 1},  {758, 64, 820, 172, 1},
    {820, 172, 897, 64, 1},  {897, 64, 959, 172, 1},  {959, 172, 1020, 64, 1}, {539, 61, 493, 61, 1},
    {539, 169, 493, 169, 1}, {508, 30, 508, 200, 1},  {493, 46, 524, 77, 3},   {493, 46, 524, 77, 3},
    {493, 154, 524, 185, 3},
};

struct SideDef
{
    int x1, y1, x2, y2;
    const char* lengthFormula;
    int turn;
};

// The two sides lie at y 64 and 172, where the zigzag of kLines turns. "L" is also the name of a
// variable in kVars; rename both together.
const SideDef kSides[] = {
    {558, 64, 1051, 64, "L", 0},
    {558, 172, 1051, 172, "0", -1},
};

struct VarDef
{
    const char* name;
    int type;
    double value;
    int x, y, height;
    unsigned align;
};

// Only H and L have a place of their own and a height above 1. Their align is what
// CVor_Variable::draw hands to SetTextAlign: 2 for right, 6 for centred.
const VarDef kVars[] = {
    {"d", 0, 10.0, 0, 0, 1, 0},     {"lae", 0, 0, 0, 0, 1, 0},       {"lle", 0, 0, 0, 0, 1, 0},
    {"la", 0, 0, 0, 0, 1, 0},       {"bhc", 0, 0, 0, 0, 1, 0},       {"H", 2, 0, 457, 122, 160, 2},
    {"L", 2, 0, 796, 235, 160, 6},
};

void buildTrussRecord(CVor_ModelRecord& r)
{
    // The loops below only append to the lists, so the clearing has to come first.
    r.clearShape();
    r.m_rectW = 1500;
    r.m_rectH = 300;
    r.m_reserved = 0;
    r.m_mirror = 0x182;
    r.m_multiVal = 0;
    for (const LineDef& d : kLines) {
        auto* line = new CVor_Line;
        line->m_start.set(d.x1, d.y1);
        line->m_end.set(d.x2, d.y2);
        line->m_lineWidth = d.width;
        line->m_lineStyle = 0;
        line->m_color = 0xFFFFFF;
        line->m_groupIndex = 1;
        r.m_lines.Add(line);
    }
    for (const SideDef& d : kSides) {
        auto* side = new CVor_Side;
        side->m_type = VOR_CURVE_LINE;
        side->m_start.set(d.x1, d.y1);
        side->m_end.set(d.x2, d.y2);
        side->m_lineWidth = 4;
        side->m_lineStyle = 0;
        side->m_color = 0x0000FF;
        side->m_groupIndex = 1;
        side->m_angleFormula = "0";
        side->m_lengthFormula = d.lengthFormula;
        side->m_turn = d.turn;
        side->m_angle = 0;
        side->m_length = 0;
        r.m_sides.Add(side);
    }
    for (const VarDef& d : kVars) {
        auto* v = new CVor_Variable;
        v->m_text = d.name;
        v->m_varType = d.type;
        v->m_varUnit = VOR_UNIT_MM;
        // Equal start and end values with a step of 0 make valueText show a single number.
        v->m_value = v->m_valueE = d.value;
        v->m_valueD = 0;
        v->m_point.set(d.x, d.y);
        v->m_txtHigh = d.height;
        v->m_align = d.align;
        v->m_angle = 0;
        v->m_color = 0x00FFFF;
        v->m_print = 1;
        r.m_vars.Add(v);
    }
    // The main id has to agree with sub.m_mainId in buildTrussBytes; ToString shows this id as
    // "113-001".
    r.m_id = CSteelRecordId(113, 1);
    r.m_outDim = 1;
    r.m_kind = 0;
    r.m_steelGroup = 0;
    for (CVor_Hook* h : {&r.m_leftHook, &r.m_rightHook}) {
        h->m_hook = 0;
        h->m_ang = VOR_HOOK_90;
        h->m_factor = 3.0f;
    }
    r.m_leftHook.m_direct = VOR_HOOK_CLOCKWISE;
    r.m_rightHook.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    CVor_MidConnect& m = r.m_midConnect;
    m.m_style = VOR_CONNECT_STRAIGHT_THREAD;
    m.m_num = 1;
    m.m_len = 0;
    m.m_siKou = 1;
    m.m_state = 0;
    m.m_numString = "0";
    m.m_autoCal = 1;
    m.m_dingChi = 12000;
    r.clearMidConnectArray();
}

QByteArray buildTrussBytes()
{
    CVor_ModelRecordSubLib sub("装配式构件钢筋");
    sub.m_mainId = 113;
    auto* record = new CVor_ModelRecord;
    buildTrussRecord(*record);
    sub.m_records.Add(record);
    CMemFile mem(4096);
    {
        // The archive buffers its output, so it is closed before the length is read; GetLength
        // would otherwise miss what is not yet flushed.
        CArchive ar(&mem, CArchive::store);
        sub.Serialize(ar);
        ar.Close();
    }
    // The length is taken before Detach, which hands the buffer over and leaves the file empty.
    const UINT size = UINT(mem.GetLength());
    BYTE* data = mem.Detach();
    // The constructor copies the bytes, so the detached buffer, now owned here, can be freed next.
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

} // namespace

const QByteArray& Armix_TrussSubLibBytes()
{
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid and later calls do not build again.
    static const QByteArray bytes = buildTrussBytes();
    return bytes;
}
