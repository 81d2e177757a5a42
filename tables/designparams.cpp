// The table's design parameters (external variables) and the anchorage and lap rules under them.
#include "tablebase.h"

#include "anchorage.h"

// Searches the list in order, so the first variable of that name counts. The answer for an unknown
// name is -1, which cannot be told from a stored -1.
double CVor_TableBase::getExVarVal(const CString& name) const
{
    for (const CVor_Variable* v : m_exVars)
        if (v->m_text == name)
            return v->m_value;
    return -1;
}

void CVor_TableBase::setExVarVal(const CString& name, const CString& text)
{
    for (CVor_Variable* v : m_exVars)
        if (v->m_text == name) {
            // Only the text changes here; getExVarVal reads m_value, so it does not see what this
            // overload stores.
            v->m_formula = text;
            return;
        }
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_varType = VOR_VAR_TEXT;
    v->m_formula = text;
    m_exVars.push_back(v);
}

void CVor_TableBase::setExVarVal(const CString& name, double value)
{
    for (CVor_Variable* v : m_exVars)
        if (v->m_text == name) {
            // The text in m_formula stays as it was, since number and text are separate members of
            // one variable.
            v->m_value = value;
            return;
        }
    auto* v = new CVor_Variable;
    v->m_text = name;
    v->m_value = value;
    m_exVars.push_back(v);
}

// Parameters that are not set reach the rules as -1, without a default being put in.
CVor_AnchorageRules CVor_TableBase::anchorageRules() const
{
    static const char* const levelKeys[4] = {"一级钢锚固", "二级钢锚固", "三级钢锚固", "四级钢锚固"};
    CVor_DesignParams p;
    p.edition = getExVarVal("图集版本");
    p.seismic = getExVarVal("抗震等级");
    p.concrete = getExVarVal("混凝土强度");
    p.disturbance = getExVarVal("施工扰动");
    p.lapCode = getExVarVal("接头面积百分率");
    p.custom = getExVarVal("自定义锚固");
    // The position in levelKeys is the index in levelMultiple, so the keys must keep their order.
    for (int k = 0; k < 4; ++k)
        p.levelMultiple[k] = getExVarVal(levelKeys[k]);
    p.cover = getExVarVal("保护层");
    return CVor_AnchorageRules(p);
}
