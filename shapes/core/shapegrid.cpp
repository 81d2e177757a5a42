/*
 * Turns a shape record into property grid rows, writes edited rows back into it, and checks and
 * corrects it when the user accepts. The row id joins the two directions: the row list computes
 * ids from the index of a side, variable or mid connection, and the edit code decodes the id to
 * find the same item again, so both must change together. Nothing is kept between calls; the
 * record is changed in place, and the returned effect tells the window what to hide, rebuild or
 * repaint. The toolbar icon functions at the end use no record.
 */
#include "shapegrid.h"

#include "formula.h"
#include "hook.h"
#include "side.h"
#include "variable.h"

#include <cstdlib>

namespace {
// The position in this table is the joint kind stored in a side's m_markKind, so the order must
// stay as it is. The short forms below run parallel to it, and the count of 10 is written out
// again in the choice list and in both name lookups.
const char* const kJointNames[] = {"非连接端", "绑扎搭接", "闪光对焊", "电渣压力焊", "单面搭接焊",
                                   "双面搭接焊", "挤压套筒", "锥螺纹套筒", "正丝套筒", "反丝套筒"};
const char* const kJointShort[] = {"非", "绑", "闪", "电", "单", "双", "挤", "锥", "直", "直反"};
// Indexed by the number of mid connections; the choice loop and the range test for an edited count
// both stop at 6 to match these seven entries.
const char* const kMidCounts[] = {"无", "一种", "二种", "三种", "四种", "五种", "六种"};

// The format must hold exactly one integer placeholder, since n is the single argument passed on.
CString fmt(const char* format, int n)
{
    CString s;
    s.Format(format, n);
    return s;
}

// The rows a record yields, gathered in order.
class RowBuilder
{
public:
    std::vector<CVor_GridRow> rows;
    // The reference points into the rows vector and holds only until the next row is added,
    // because push_back may move the storage. Callers therefore set a parent's flags before they
    // add its children.
    CVor_GridRow& add(int id, int parent, CVor_GridRow::Kind kind, const CString& caption)
    {
        CVor_GridRow r;
        r.id = id;
        r.parentId = parent;
        r.kind = kind;
        r.caption = caption;
        rows.push_back(r);
        return rows.back();
    }
    CVor_GridRow& category(int id, const CString& caption, int parent = 0)
    {
        CVor_GridRow& r = add(id, parent, CVor_GridRow::Category, caption);
        r.expanded = true;
        return r;
    }
    CVor_GridRow& combo(int id, int parent, const CString& caption, std::vector<std::pair<CString, int>> choices,
                        int value)
    {
        CVor_GridRow& r = add(id, parent, CVor_GridRow::Combo, caption);
        r.choices = std::move(choices);
        r.choice = value;
        return r;
    }
    CVor_GridRow& check(int id, int parent, const CString& caption, bool on)
    {
        CVor_GridRow& r = add(id, parent, CVor_GridRow::Check, caption);
        r.checked = on;
        return r;
    }
    CVor_GridRow& text(int id, int parent, const CString& caption, const CString& value)
    {
        CVor_GridRow& r = add(id, parent, CVor_GridRow::Text, caption);
        r.value = value;
        return r;
    }
    // Marks a row whose edit is applied through its parent. Child ids decode to no target, so an
    // edit takes effect only when the parent's id is passed to Kurvel_ApplyGridEdit, which then
    // reads the values of the children.
    CVor_GridRow& child(CVor_GridRow& r)
    {
        r.bound = true;
        return r;
    }
};

std::vector<std::pair<CString, int>> jointChoices()
{
    std::vector<std::pair<CString, int>> c;
    for (int i = 0; i < 10; ++i)
        c.emplace_back(kJointNames[i], i);
    return c;
}

// name=value with a non-empty name: the name and the value.
bool splitDefinition(const CString& text, CString& name, CString& value)
{
    // The first '=' splits, so "L1=a=b" gives L1 and "a=b". Text without one, or starting with one
    // such as "=5", is no definition, while "L1=" is a definition with an empty value.
    const int eq = text.Find('=');
    if (eq <= 0)
        return false;
    name = text.Left(eq);
    value = text.Mid(eq + 1);
    return !name.IsEmpty();
}

// Lets a segment's length or angle text define a variable: "L1=250" makes every variable named L1
// from index 1 on computed, with the formula 250. A name that matches none changes nothing; no
// variable is created.
void defineVariable(CVor_ModelRecord* r, const CString& text)
{
    CString name, value;
    if (!splitDefinition(text, name, value))
        return;
    for (int i = 1; i < r->getVarArraySize(); ++i)
        if (r->m_vars[i]->m_text == name) {
            r->m_vars[i]->m_varType = VOR_VAR_COMPUTED;
            r->m_vars[i]->m_formula = value;
        }
}
} // namespace

// Ids outside the tested ranges, among them the categories and the child rows from 100000 up,
// leave the kind at None, and an edit with such an id does not touch the record.
CVor_GridTarget Kurvel_DecodeGridId(int id)
{
    CVor_GridTarget t;
    if (id == VOR_GRID_OUTDIM) {
        t.kind = CVor_GridTarget::OutDim;
    } else if (id >= 200 && id <= 299) {
        t.kind = CVor_GridTarget::Side;
        t.index = id - 200;
    } else if ((id >= 301 && id <= 303) || (id >= 401 && id <= 403)) {
        t.kind = CVor_GridTarget::Hook;
        // For 302 this gives index 3 - 2 = 1 and field 2, the angle of end 1; 403 gives index 2
        // and field 3.
        t.index = id / 100 - 2;
        t.field = id % 100;
    } else if (id == VOR_GRID_GROUP) {
        t.kind = CVor_GridTarget::Group;
    } else if (id == VOR_GRID_MIDCOUNT) {
        t.kind = CVor_GridTarget::MidCount;
    } else if (id >= 501 && id <= 599) {
        // Ten ids belong to each mid connection: 513 gives index 1 and field 3. Remainders 0 and 5
        // to 9 name no field and leave the target at None.
        const int f = (id - 500) % 10;
        if (f >= 1 && f <= 4) {
            t.kind = CVor_GridTarget::Mid;
            t.index = (id - 500) / 10;
            t.field = f;
        }
    } else if (id == VOR_GRID_KIND) {
        t.kind = CVor_GridTarget::CalcKind;
    } else if (id >= 700 && id <= 799) {
        t.kind = CVor_GridTarget::Variable;
        t.index = id - 700;
    }
    return t;
}

CString Kurvel_JointTypeName(int type)
{
    return type >= 0 && type < 10 ? CString(kJointNames[type]) : CString();
}

CString Kurvel_JointTypeShort(int type)
{
    return type >= 0 && type < 10 ? CString(kJointShort[type]) : CString();
}

CString Kurvel_SegmentSummary(const CString& length, const CString& angle)
{
    CString s;
    s.Format("L=%s;A=%s°", length.GetString(), angle.GetString());
    return s;
}

// Type 2 with the count "3" gives "闪;3次连接". A type outside 0 to 9 leaves the part before the
// semicolon empty.
CString Kurvel_JointSummary(int type, const CString& count)
{
    CString s;
    s.Format("%s;%s次连接", Kurvel_JointTypeShort(type).GetString(), count.GetString());
    return s;
}

std::vector<CVor_GridRow> Kurvel_ShapeGridRows(CVor_ModelRecord* r)
{
    RowBuilder b;
    if (!r)
        return b.rows;

    b.category(VOR_GRID_CAT_VARS, "尺寸变量参数").tooltip = "钢筋大样内各个变量属性设置";
    int shown = 0;
    for (int i = 0; i < r->getVarArraySize(); ++i) {
        CVor_Variable* v = r->m_vars[i];
        if (v->m_varType == VOR_VAR_HIDDEN)
            continue;
        // Variables can share a name. Only the first visible one gets a row, and an edit of that
        // row reaches the others by name. A hidden variable does not count as seen, so a later
        // visible one of the same name is still listed.
        bool seen = false;
        for (int k = 0; k < i && !seen; ++k)
            seen = r->m_vars[k]->m_varType != VOR_VAR_HIDDEN && r->m_vars[k]->m_text == v->m_text;
        if (seen)
            continue;
        // The id follows the array index and the caption the count of shown rows: when index 0 is
        // hidden and index 1 is shown, the first row has id 701 and the caption 变量1.
        const int id = VOR_GRID_VAR + i;
        CVor_GridRow& row = b.text(id, VOR_GRID_CAT_VARS, fmt("变量%d", ++shown), v->m_text);
        row.editable = false;
        row.expanded = true;
        b.child(b.text(Kurvel_GridChildId(id, 1), id, "变量表达式", v->m_formula));
        b.child(b.combo(Kurvel_GridChildId(id, 2), id, "是否打印", {{"不打印", 0}, {"打印", 1}}, v->m_print));
        b.child(b.combo(Kurvel_GridChildId(id, 3), id, "变量类型",
                        {{"可编辑的数字变量", 2}, {"不可编辑的数字变量", 1}, {"字符变量", 3}}, v->m_varType));
    }

    b.category(VOR_GRID_CAT_SIDES, "钢筋各段参数").tooltip = "钢筋大样各段的长度、角度参数";
    b.combo(VOR_GRID_OUTDIM, VOR_GRID_CAT_SIDES, "尺寸标注", {{"外皮尺寸", 1}, {"内皮尺寸", 0}}, r->m_outDim ? 1 : 0);
    // Segments and joints are numbered apart, while the ids follow the side array: segment, joint,
    // segment become 第1段, 接头1 and 第2段 with the ids 200, 201 and 202.
    int segments = 0, joints = 0;
    for (int i = 0; i < r->getSideArraySize(); ++i) {
        CVor_Side* s = r->m_sides[i];
        const int id = VOR_GRID_SIDE + i;
        // Ids from 301 on belong to the hook rows, so sides that would get an id past 299 are left
        // out rather than decoded as a hook.
        if (id > 299)
            break;
        if (s->isConnect()) {
            CVor_GridRow& row = b.text(id, VOR_GRID_CAT_SIDES, fmt("接头%d", ++joints),
                                       Kurvel_JointSummary(s->m_markKind, s->m_markText));
            row.editable = false;
            row.expanded = true;
            b.child(b.combo(Kurvel_GridChildId(id, 1), id, "连接方式", jointChoices(), s->m_markKind));
            b.child(b.text(Kurvel_GridChildId(id, 2), id, "连接次数", s->m_markText));
        } else {
            CVor_GridRow& row = b.text(id, VOR_GRID_CAT_SIDES, fmt("第%d段", ++segments),
                                       Kurvel_SegmentSummary(s->m_lengthFormula, s->m_angleFormula));
            row.editable = false;
            row.expanded = true;
            b.child(b.text(Kurvel_GridChildId(id, 1), id, "长度L(mm)", s->m_lengthFormula));
            CVor_GridRow& angle = b.child(b.text(Kurvel_GridChildId(id, 2), id, "夹角A(°)", s->m_angleFormula));
            // Only the side at index 0 has a fixed angle. Its text is still read back when the
            // length of that side is edited.
            angle.readOnly = i == 0;
        }
    }

    b.category(VOR_GRID_CAT_HOOKS, "端头弯钩构造");
    const CVor_Hook* hooks[2] = {&r->m_leftHook, &r->m_rightHook};
    for (int e = 0; e < 2; ++e) {
        const int base = e == 0 ? VOR_GRID_HOOK1 : VOR_GRID_HOOK2;
        CVor_GridRow& present = b.check(base, VOR_GRID_CAT_HOOKS, e == 0 ? "端头1" : "端头2", hooks[e]->m_hook != 0);
        present.expanded = hooks[e]->m_hook != 0;
        // The angle and direction rows are built even without a hook and merely hidden, so ticking
        // the box can show them through the effect's hide list without a rebuild.
        b.combo(base + 1, base, "角度", {{"180°", 4}, {"135°", 2}, {"90°", 1}}, int(hooks[e]->m_ang)).hidden =
            !hooks[e]->m_hook;
        b.combo(base + 2, base, "方向", {{"顺时针", 8}, {"逆时针", 16}}, int(hooks[e]->m_direct)).hidden =
            !hooks[e]->m_hook;
    }

    b.category(VOR_GRID_CAT_GROUP, "钢筋组参数");
    b.check(VOR_GRID_GROUP, VOR_GRID_CAT_GROUP, "是否为钢筋组", r->m_steelGroup != 0);
    std::vector<std::pair<CString, int>> counts;
    for (int n = 0; n <= 6; ++n)
        counts.emplace_back(kMidCounts[n], n);
    b.combo(VOR_GRID_MIDCOUNT, VOR_GRID_CAT_GROUP, "中间连接类型数", counts, r->getMidConnectSize());
    std::vector<std::pair<CString, int>> styles;
    for (int s = 0; s <= 8; ++s)
        styles.emplace_back(armix_getConnectString(s), s);
    for (int j = 0; j < r->getMidConnectSize() && j < 9; ++j) {
        CVor_MidConnect* m = r->m_midConnects[j];
        const int cat = VOR_GRID_MIDCAT + j;
        b.category(cat, fmt("中间连接类型%d", j + 1), VOR_GRID_CAT_GROUP);
        // For j = 2 the base is 520: the check row is 521 and the rows it shows or hides are 522
        // to 524.
        const int base = VOR_GRID_MID + 10 * j;
        const bool counted = m->m_state != 0;
        b.check(base + 1, cat, "是否统计", counted).expanded = true;
        b.combo(base + 2, base + 1, "连接方式", styles, m->m_style).hidden = !counted;
        b.text(base + 3, base + 1, "连接数量", m->m_numString).hidden = !counted;
        // Only styles above 6 get a thread row, so the hide list of a later edit can name a row
        // that was not built, and the window has to accept that.
        if (m->m_style > 6)
            b.combo(base + 4, base + 1, "丝扣方向", {{"正丝", 1}, {"反丝", 0}}, m->m_siKou).hidden = !counted;
    }

    b.category(VOR_GRID_CAT_KIND, "钢筋长度按纵筋还是按箍筋计算");
    b.combo(VOR_GRID_KIND, VOR_GRID_CAT_KIND, "钢筋计算类型", {{"按纵筋计算", 0}, {"按箍筋计算", 1}}, r->m_kind);
    return b.rows;
}

CVor_GridEffect Kurvel_ApplyGridEdit(CVor_ModelRecord* r, int id, const std::function<CString(int)>& text,
                                     const std::function<int(int)>& choice, const std::function<bool(int)>& checked)
{
    CVor_GridEffect fx;
    if (!r)
        return fx;
    const CVor_GridTarget t = Kurvel_DecodeGridId(id);
    switch (t.kind) {
    case CVor_GridTarget::OutDim:
        r->m_outDim = choice(id) ? 1 : 0;
        break;
    case CVor_GridTarget::Variable: {
        if (t.index >= r->getVarArraySize())
            break;
        const CString name = r->m_vars[t.index]->m_text;
        // The edited id is the variable's row, and its values sit in the children: for 703 they
        // are read from 107031, 107032 and 107033. They are then copied to the variables of the
        // same name, since those share this one row.
        const int type = choice(Kurvel_GridChildId(id, 3));
        const CString formula = text(Kurvel_GridChildId(id, 1));
        const int print = choice(Kurvel_GridChildId(id, 2));
        for (int i = 1; i < r->getVarArraySize(); ++i) {
            CVor_Variable* v = r->m_vars[i];
            if (v->m_text != name)
                continue;
            v->m_varType = type;
            v->m_formula = formula;
            v->m_print = print;
        }
        break;
    }
    case CVor_GridTarget::Side: {
        if (t.index >= r->getSideArraySize())
            break;
        CVor_Side* s = r->m_sides[t.index];
        if (s->isConnect()) {
            s->m_markKind = choice(Kurvel_GridChildId(id, 1));
            s->m_markText = text(Kurvel_GridChildId(id, 2));
            fx.repaint = true;
        } else {
            s->m_lengthFormula = text(Kurvel_GridChildId(id, 1));
            s->m_angleFormula = text(Kurvel_GridChildId(id, 2));
            defineVariable(r, s->m_lengthFormula);
            defineVariable(r, s->m_angleFormula);
        }
        break;
    }
    case CVor_GridTarget::Hook: {
        CVor_Hook& h = t.index == 1 ? r->m_leftHook : r->m_rightHook;
        if (t.field == 1) {
            h.m_hook = checked(id) ? 1 : 0;
            // The second value means hidden, so unticking the hook hides its angle and direction
            // rows and ticking it shows them.
            fx.hide.emplace_back(id + 1, !h.m_hook);
            fx.hide.emplace_back(id + 2, !h.m_hook);
        } else if (t.field == 2) {
            h.m_ang = unsigned(choice(id));
        } else {
            h.m_direct = unsigned(choice(id));
        }
        break;
    }
    case CVor_GridTarget::Group:
        r->m_steelGroup = checked(id) ? 1 : 0;
        break;
    case CVor_GridTarget::MidCount: {
        const int n = choice(id);
        if (n >= 0 && n <= 6)
            r->setMidConnectSize(n);
        // The rebuild is asked for even when the number was refused, which brings the grid back to
        // the count the record really has.
        fx.rebuild = true;
        break;
    }
    case CVor_GridTarget::Mid: {
        if (t.index >= r->getMidConnectSize())
            break;
        CVor_MidConnect* m = r->m_midConnects[t.index];
        if (t.field == 1) {
            const bool on = checked(id);
            m->m_state = on ? 1 : 0;
            // m_autoCal is kept the opposite of m_state, so the two must be set together.
            m->m_autoCal = on ? 0 : 1;
            // For id 511 this names the rows 512 to 514, the ones below the check row.
            for (int f = 2; f <= 4; ++f)
                fx.hide.emplace_back(id - 1 + f, !on);
        } else if (t.field == 2) {
            m->m_style = choice(id);
        } else if (t.field == 3) {
            m->m_numString = text(id);
        } else {
            m->m_siKou = choice(id);
        }
        break;
    }
    case CVor_GridTarget::CalcKind:
        r->m_kind = choice(id);
        break;
    case CVor_GridTarget::None:
        break;
    }
    if (id >= 301 && id <= 499)
        fx.repaint = true;
    return fx;
}

// The order matters: sides first, then variables, and the joints only when everything has passed.
// Formulas trimmed and types changed before a refusal stay that way, so the record may differ even
// when the answer is 0. A null record gives 0 without a message.
int Kurvel_AcceptRecord(CVor_ModelRecord* r, CString& message)
{
    if (!r)
        return 0;
    CVor_Formula formula;
    auto check = [&](const CString& text) { return formula.checkFormula(text, r->m_vars, message) != 0; };
    for (int i = 0; i < r->getSideArraySize(); ++i) {
        CVor_Side* s = r->m_sides[i];
        if (!check(s->m_lengthFormula) || !check(s->m_angleFormula))
            return 0;
        if (s->isConnect() && !check(s->m_markText))
            return 0;
    }
    for (int i = 1; i < r->getVarArraySize(); ++i) {
        CVor_Variable* v = r->m_vars[i];
        if (v->m_varType == VOR_VAR_HIDDEN)
            continue;
        v->m_formula.Trim();
        // An empty formula skips the checker here, but only for variables that are not text; an
        // empty text variable still goes through the check below.
        if (v->m_formula.IsEmpty() && v->m_varType != VOR_VAR_TEXT) {
            v->m_varType = VOR_VAR_EDITABLE;
            continue;
        }
        if (!check(v->m_formula))
            return 0;
    }
    bool hasJoint = false;
    for (int i = 0; i < r->getSideArraySize(); ++i)
        hasJoint = hasJoint || r->m_sides[i]->isConnect();
    if (hasJoint) {
        // Reached only after all checks, so a refusal leaves the mid connections alone. From here
        // the joint marks replace whatever was entered in the mid connection rows; a shape without
        // joints keeps those entries.
        r->clearMidConnectArray();
        r->m_steelGroup = 1;
        for (int i = 0; i < r->getSideArraySize(); ++i) {
            CVor_Side* s = r->m_sides[i];
            if (!s->isConnect())
                continue;
            CVor_MidConnect m;
            m.m_numString = s->m_markText;
            m.m_style = s->m_markKind;
            m.m_state = 1;
            // Joint kind 9, 反丝套筒, has no style of its own: it becomes style 8 with m_siKou 0, the
            // value the thread row lists as 反丝. Other kinds keep their number as the style and the
            // default m_siKou.
            if (s->m_markKind == 9) {
                m.m_style = 8;
                m.m_siKou = 0;
            }
            r->AddMidConnect(m);
        }
    }
    return 1;
}

int Kurvel_NearestIconSize(int pixels)
{
    static const int sizes[] = {24, 30, 32, 36, 42, 48, 54, 60};
    int best = 0;
    // The strict comparison keeps the earlier, smaller size on a tie: 27 is 3 away from both 24
    // and 30 and gives position 0. Values beyond either end give the first or last position.
    for (int k = 1; k < 8; ++k)
        if (std::abs(sizes[k] - pixels) < std::abs(sizes[best] - pixels))
            best = k;
    return best;
}

int Kurvel_IconSizeIndex(int dpi, int* size)
{
    // Must equal the table in Kurvel_NearestIconSize, because the position found there is used as
    // an index here.
    static const int sizes[] = {24, 30, 32, 36, 42, 48, 54, 60};
    // Adding half the divisor rounds to the nearest pixel: 110 dpi gives 2688 / 96 = 28, for which
    // 30 is the nearest size. A dpi of zero or less counts as 96.
    const int pixels = (24 * (dpi > 0 ? dpi : 96) + 48) / 96;
    const int k = Kurvel_NearestIconSize(pixels);
    if (size)
        *size = sizes[k];
    return k;
}

// Each known toolbar has eight consecutive strip ids, one per icon size: toolbar 2026 at 144 dpi
// needs 36 pixels, position 3, and so strip 2111. Any other toolbar gives 0.
int Kurvel_IconStripId(int toolbar, int dpi)
{
    const int k = Kurvel_IconSizeIndex(dpi);
    switch (toolbar) {
    case 2006:
        return 2100 + k;
    case 2026:
        return 2108 + k;
    case 2032:
        return 2116 + k;
    default:
        return 0;
    }
}
