// Shape records: standard variables, evaluation, geometry comparison, the detailed sketch, the
// stored form and single-shape files.
#include "modelrecord.h"

#include "afxarchive.h"
#include "afxdc.h"
#include "codec.h"
#include "formula.h"
#include "geomutil_p.h"
#include "archivefile.h"
#include "steelgrade.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const int kRecordVersion = 5;

CVor_Variable* makeStandardVar(const char* name, double value)
{
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_varType = VOR_VAR_HIDDEN;
    v->m_varUnit = VOR_UNIT_MM;
    v->m_value = value;
    v->m_valueE = value;
    v->m_color = 0x00FFFF;
    v->m_txtHigh = 1;
    v->m_align = 0;
    v->m_print = 1;
    return v;
}

// The formulas of a record read its variables as they are at the moment of the lookup, so a
// variable sees the new values of those evaluated before it.
class RecordVariables : public CVor_FormulaVariables
{
public:
    explicit RecordVariables(const CVor_VariableArray& vars) : m_vars(vars) {}
    bool lookup(const char* name, int length, int selector, double& value) const override
    {
        for (int i = 0; i < m_vars.GetSize(); ++i) {
            const CVor_Variable* v = m_vars[i];
            if (v->m_text.GetLength() == length && std::memcmp(v->m_text.GetString(), name, size_t(length)) == 0) {
                value = CVor_Formula::selectValue(v->m_value, v->m_valueE, v->m_valueD, selector);
                return true;
            }
        }
        return false;
    }

private:
    const CVor_VariableArray& m_vars;
};

CString threadText(const CVor_Connect& c)
{
    if (c.m_style == VOR_CONNECT_TAPER_THREAD)
        return c.m_siKou != 0 ? "锥" : "锥反";
    return c.m_siKou != 0 ? "直" : "直反";
}

// First line of an end-connection label.
CString labelLine(const CVor_Connect& c, bool atStart, bool placedLeft)
{
    static const char* const kName[] = {"", "绑", "闪", "电", "单", "双"};
    CString s;
    if (c.m_style >= 1 && c.m_style <= 5) {
        if (placedLeft)
            s.Format("%d %s", c.m_len, kName[c.m_style]);
        else
            s.Format("%s %d", kName[c.m_style], c.m_len);
    } else if (c.m_style == VOR_CONNECT_PRESS_SLEEVE) {
        if (atStart && !placedLeft)
            s.Format("挤 %d", c.m_len);
        else
            s = "挤";
    } else if (c.m_style == VOR_CONNECT_TAPER_THREAD || c.m_style == VOR_CONNECT_STRAIGHT_THREAD) {
        s = threadText(c);
    }
    return s;
}

// Second line of a sleeve label: the other bar's diameter and thread when the diameters differ.
CString sleeveLine(const CVor_Connect& c, float dn, bool atStart, bool placedLeft)
{
    if (std::fabs(double(dn) - double(c.m_dnOrther)) <= 1.0)
        return CString();
    const CString dia = DNtoString(c.m_dnOrther);
    const bool arrowLeft = placedLeft && (atStart || c.m_style == VOR_CONNECT_STRAIGHT_THREAD);
    CString s;
    if (arrowLeft && atStart) {
        s.Format("%s %s←", dia, CString(c.m_siKouOrther == 0 ? "反" : "正"));
    } else {
        const CString hand = c.m_siKouOrther == 1 ? "正" : "反";
        if (arrowLeft)
            s.Format("%s %s←", dia, hand);
        else
            s.Format("→%s %s", hand, dia);
    }
    return s;
}

} // namespace

// --- Construction -----------------------------------------------------------------------------------

CVor_ModelRecord::CVor_ModelRecord()
{
    m_leftHook.m_ang = VOR_HOOK_90;
    m_leftHook.m_direct = VOR_HOOK_CLOCKWISE;
    m_rightHook.m_ang = VOR_HOOK_90;
    m_rightHook.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    m_midConnect.m_state = 0;
    m_vars.Add(makeStandardVar("d", 10.0));
    m_vars.Add(makeStandardVar("lae", 0));
    m_vars.Add(makeStandardVar("lle", 0));
    m_vars.Add(makeStandardVar("la", 0));
    m_vars.Add(makeStandardVar("bhc", 0));
}

CVor_ModelRecord::CVor_ModelRecord(CVor_ModelRecord* other) : CVor_ModelRecord()
{
    if (other)
        set(other);
}

CVor_ModelRecord::~CVor_ModelRecord()
{
    clearMidConnectArray();
}

void CVor_ModelRecord::set(CVor_ModelRecord* other)
{
    if (!other || other == this)
        return;
    CVor_ShapeModel::set(other);
    m_leftHook = other->m_leftHook;
    m_rightHook = other->m_rightHook;
    m_outDim = other->m_outDim;
    m_id = other->m_id;
    m_midConnect = other->m_midConnect;
    m_kind = other->m_kind;
    m_steelGroup = other->m_steelGroup;
    m_leftConnect = nullptr;
    m_rightConnect = nullptr;
    clearMidConnectArray();
    for (int i = 0; i < other->m_midConnects.GetSize(); ++i)
        m_midConnects.Add(new CVor_MidConnect(*other->m_midConnects[i]));
}

// --- Variables and mid connections ------------------------------------------------------------------

void CVor_ModelRecord::setDiaVal(double d)
{
    if (CVor_Variable* v = getVar("d")) {
        v->m_value = d;
        v->m_valueE = d;
    }
}

void CVor_ModelRecord::setSteelLineStyle(int style)
{
    for (int i = 0; i < m_sides.GetSize(); ++i)
        m_sides[i]->setLineStyle(unsigned(style));
}

void CVor_ModelRecord::AddMidConnect(CVor_MidConnect connect)
{
    m_midConnects.Add(new CVor_MidConnect(connect));
}

void CVor_ModelRecord::clearMidConnectArray()
{
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        delete m_midConnects[i];
    m_midConnects.RemoveAll();
}

void CVor_ModelRecord::setMidConnectSize(int n)
{
    if (n < 0)
        n = 0;
    while (m_midConnects.GetSize() < n) {
        auto* c = new CVor_MidConnect;
        c->m_autoCal = 0;
        m_midConnects.Add(c);
    }
    while (m_midConnects.GetSize() > n) {
        delete m_midConnects[0];
        m_midConnects.RemoveAt(0);
    }
}

void CVor_ModelRecord::SetVarValue(CVor_VariableArray* source)
{
    if (!source)
        return;
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        for (int j = 0; j < source->GetSize(); ++j) {
            const CVor_Variable* s = (*source)[j];
            if (s->m_text != v->m_text)
                continue;
            v->m_varUnit = s->m_varUnit;
            v->m_value = s->m_value;
            v->m_valueE = s->m_valueE;
            v->m_valueD = s->m_valueD;
            v->m_formula = s->m_formula;
            v->m_txtHigh = s->m_txtHigh;
            v->setStatus(s->m_status);
            break;
        }
    }
}

void CVor_ModelRecord::calculateVarValue()
{
    if (m_vars.GetSize() == 0)
        return;
    const RecordVariables vars(m_vars);
    CVor_Formula f;
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        if (v->m_varType == VOR_VAR_EDITABLE && !v->m_formula.IsEmpty())
            v->m_value = v->m_valueE = f.FormulaValue(v->m_formula, vars, 0);
    }
    for (int i = 0; i < m_vars.GetSize(); ++i) {
        CVor_Variable* v = m_vars[i];
        if (v->m_varType == VOR_VAR_COMPUTED)
            v->m_value = v->m_valueE = v->m_formula.IsEmpty() ? 0.0 : f.FormulaValue(v->m_formula, vars, 0);
    }
    auto count = [&](CVor_MidConnect& c) {
        if (c.m_state != 0)
            c.m_num = vorTrunc(f.FormulaValue(c.m_numString, vars, 0));
    };
    count(m_midConnect);
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        count(*m_midConnects[i]);
}

void CVor_ModelRecord::calculateSideLen(unsigned int selector)
{
    calculateVarValue();
    const RecordVariables vars(m_vars);
    CVor_Formula f;
    for (int i = 0; i < m_sides.GetSize(); ++i) {
        CVor_Side* side = m_sides[i];
        if (side->isConnect()) {
            side->m_markValue = vorTrunc(f.FormulaValue(side->m_markText, vars, int(selector)));
        } else {
            side->m_length = vorTrunc(f.FormulaValue(side->m_lengthFormula, vars, int(selector)));
            side->m_angle = f.FormulaValue(side->m_angleFormula, vars, int(selector));
        }
    }
}

// --- Comparison -------------------------------------------------------------------------------------

int CVor_ModelRecord::CompareReal(CVor_ModelRecord* other)
{
    if (!other)
        return 0;
    const int n = m_sides.GetSize();
    if (n != other->m_sides.GetSize() || m_multiVal != other->m_multiVal)
        return 0;
    if (n == 0)
        return 1;
    if (m_sides[0]->m_length != other->m_sides[0]->m_length)
        return 0;
    bool prev = false;
    for (int i = 1; i < n; ++i) {
        const CVor_Side* a = m_sides[i];
        const CVor_Side* b = other->m_sides[i];
        if (a->getType() != b->getType() || a->m_length != b->m_length || std::fabs(a->m_angle - b->m_angle) > 0.1)
            return 0;
        const bool e = a->m_turn == b->m_turn;
        if (i >= 2 && e != prev)
            return 0;
        prev = e;
    }
    return 1;
}

int CVor_ModelRecord::CompareRealReverse(CVor_ModelRecord* other)
{
    if (!other)
        return 0;
    const int n = m_sides.GetSize();
    if (n != other->m_sides.GetSize() || m_multiVal != other->m_multiVal)
        return 0;
    if (n == 0)
        return 1;
    if (m_sides[0]->m_length != other->m_sides[n - 1]->m_length)
        return 0;
    bool prev = false;
    for (int i = 1; i < n; ++i) {
        const int j = n - 1 - i;
        const CVor_Side* a = m_sides[i];
        const CVor_Side* b = other->m_sides[j];
        const CVor_Side* bend = other->m_sides[j + 1];
        if (a->getType() != b->getType() || a->m_length != b->m_length || std::fabs(a->m_angle - bend->m_angle) > 0.1)
            return 0;
        const bool e = a->m_turn == bend->m_turn;
        if (i >= 2 && e != prev)
            return 0;
        prev = e;
    }
    return 1;
}

// --- Drawing ----------------------------------------------------------------------------------------

void CVor_ModelRecord::Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                            int originX, int originY, unsigned int mirrorFlags, CRect* rect, int showName,
                            int showValue, double penFactor, int)
{
    DrawEx(dc, lineColour, sideColour, textColour, textColour, originX, originY, mirrorFlags, rect, showName,
           showValue, penFactor);
}

void CVor_ModelRecord::DrawEx(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour,
                              unsigned long varColour, int ox, int oy, unsigned int mirror, CRect* rect,
                              int showName, int showValue, double penFactor)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    if (penFactor < 0)
        penFactor = m_penFactor;
    const double s = getDrawScale(rect);
    const CPoint centre = mirrorCentre();

    for (int i = 0; i < m_sides.GetSize(); ++i) {
        CVor_Side* side = m_sides[i];
        const int oldBk = dc->SetBkMode(TRANSPARENT);
        side->draw(dc, s, ox, oy, side->isConnect() ? lineColour : sideColour, mirror, centre, penFactor);
        dc->SetBkMode(oldBk);
    }
    if (m_showLine) {
        for (int i = 0; i < m_lines.GetSize(); ++i) {
            const int oldBk = dc->SetBkMode(TRANSPARENT);
            m_lines[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
            dc->SetBkMode(oldBk);
        }
        for (int i = 0; i < m_arcs.GetSize(); ++i)
            m_arcs[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
        for (int i = 0; i < m_circles.GetSize(); ++i)
            m_circles[i]->draw(dc, s, ox, oy, lineColour, mirror, centre, penFactor);
    }
    if (m_showVar) {
        for (int i = 0; i < m_vars.GetSize(); ++i) {
            CVor_Variable* v = m_vars[i];
            v->m_mutiVal = m_multiVal;
            if (v->m_varType >= VOR_VAR_COMPUTED)
                v->draw(dc, COLORREF(varColour), s, ox, oy, showName, showValue, mirror, centre);
        }
        for (int i = 0; i < m_texts.GetSize(); ++i)
            m_texts[i]->draw(dc, textColour, s, ox, oy, mirror, centre, penFactor);
    }

    const int n = m_sides.GetSize();
    if (n > 0) {
        CVor_Side* first = m_sides[0];
        CVor_Side* last = m_sides[n - 1];
        const unsigned leftFlags = m_leftHook.m_ang | m_leftHook.m_direct;
        const unsigned rightFlags = m_rightHook.m_ang | m_rightHook.m_direct;
        if (m_leftHook.m_hook)
            first->drawStart(dc, s, penFactor, sideColour, ox, oy, mirror, centre, leftFlags);
        if (m_rightHook.m_hook)
            last->drawEnd(dc, s, penFactor, sideColour, ox, oy, mirror, centre, rightFlags);

        if (m_showVar) {
            const CPoint p0 = first->getRealStart(s, ox, oy, mirror, centre, 1);
            const CPoint p1 = last->getRealStart(s, ox, oy, mirror, centre, 0);
            CFont font;
            font.CreateFont(int(100 / s), 0, 0, 0, int(600 / s), 0, 0, 0, 0, 0, 0, 0, 18, "Times New Roman");
            CFont* oldFont = dc->SelectObject(&font);
            const int oldBk = dc->SetBkMode(TRANSPARENT);
            int leftX = 0, rightX = 0, y = 0;
            if (rect) {
                const int w = rect->right - rect->left, h = rect->bottom - rect->top;
                leftX = int((w / 5) * 0.75);
                rightX = int((4 * w / 5) * 1.05);
                y = int(h / 2 - 40 / s);
            }
            auto label = [&](const CVor_Connect& c, bool atStart, bool placedLeft) {
                const UINT oldAlign = dc->SetTextAlign(placedLeft ? 2 : 0);
                const int x = ox + (placedLeft ? leftX : rightX);
                dc->TextOut(x, oy + y, labelLine(c, atStart, placedLeft));
                if (c.m_style == VOR_CONNECT_TAPER_THREAD || c.m_style == VOR_CONNECT_STRAIGHT_THREAD)
                    dc->TextOut(x, int(y + 100 / s + oy), sleeveLine(c, m_dn, atStart, placedLeft));
                dc->SetTextAlign(oldAlign);
            };
            if (m_leftConnect && m_leftConnect->m_style > 0) {
                first->drawStartConnect(*m_leftConnect, dc, s, penFactor, lineColour, ox, oy, mirror, centre,
                                        leftFlags);
                label(*m_leftConnect, true, p0.x < p1.x);
            }
            if (m_rightConnect && m_rightConnect->m_style > 0) {
                last->drawEndConnect(*m_rightConnect, dc, s, penFactor, lineColour, ox, oy, mirror, centre,
                                     rightFlags);
                label(*m_rightConnect, false, p1.x <= p0.x);
            }
            dc->SetBkMode(oldBk);
            dc->SelectObject(oldFont);
            font.DeleteObject();
        }
    }
    dc->RestoreDC(saved);
}

// --- Stored form ------------------------------------------------------------------------------------

void CVor_ModelRecord::addMissingStandardVars()
{
    for (const char* name : {"lle", "lae", "la", "bhc"})
        if (!getVar(name))
            m_vars.Add(makeStandardVar(name, 0));
}

void CVor_ModelRecord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CVor_ShapeModel::Serialize(ar);
        ar << kRecordVersion << m_id.mainId << m_id.subId << m_outDim << m_kind << m_steelGroup;
        m_leftHook.Serialize(ar);
        m_rightHook.Serialize(ar);
        m_midConnect.Serialize(ar);
        ar << int(m_midConnects.GetSize());
        for (int i = 0; i < m_midConnects.GetSize(); ++i)
            m_midConnects[i]->Serialize(ar);
        return;
    }
    clearMidConnectArray();
    CVor_ShapeModel::Serialize(ar);
    int version = 0;
    ar >> version;
    Vor_CheckVersion(version, kRecordVersion, 1);
    ar >> m_id.mainId >> m_id.subId >> m_outDim;
    if (version >= 3)
        ar >> m_kind;
    if (version >= 4)
        ar >> m_steelGroup;
    m_leftHook.Serialize(ar);
    m_rightHook.Serialize(ar);
    if (version >= 2)
        m_midConnect.Serialize(ar);
    if (version >= 5) {
        int count = 0;
        ar >> count;
        if (count < 0)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        // A mid connection takes at least its eight ints and an empty formula.
        ar.CheckCount(ULONGLONG(count), 33);
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<CVor_MidConnect>();
            c->Serialize(ar);
            m_midConnects.Add(c.release());
        }
    } else if (version >= 2) {
        m_midConnects.Add(new CVor_MidConnect(m_midConnect));
    }
    if (!ar.IsExactCopy())
        addMissingStandardVars();
}

// --- Single-shape files -----------------------------------------------------------------------------

int CVor_ModelRecord::readFile(CString path)
{
    if (path.GetLength() < 6)
        return 0;
    // An empty file is a damaged file like a cut one. Read into a scratch record first: a damaged file leaves this one as it was.
    CVor_ModelRecord scratch;
    return Vor_LoadFresh(path, scratch, [](CVor_ModelRecord& r, CArchive& ar) { r.Serialize(ar); },
                         [this](CVor_ModelRecord& r) {
                             const float dn = m_dn;
                             CVor_Connect* left = m_leftConnect;
                             CVor_Connect* right = m_rightConnect;
                             set(&r);
                             m_dn = dn;
                             m_leftConnect = left;
                             m_rightConnect = right;
                         })
               ? 1
               : 0;
}

int CVor_ModelRecord::saveFile(CString path)
{
    if (path.GetLength() < 6)
        return 0;
    // A read-only file (no write permission for its owner, whoever runs the program) stays.
    return Vor_StoreArchive(path, [&](CArchive& ar) { Serialize(ar); }, nullptr, VOR_ARCHIVE_KEEP_READONLY) ? 1 : 0;
}

// --- Start-point sketches ---------------------------------------------------------------------------

CVor_ModelStart::CVor_ModelStart()
{
    m_rectW = 400;
    m_rectH = 300;
}

CVor_ModelStart::~CVor_ModelStart()
{
    clearShape();
}
