#pragma once
// The anchorage and lap rules of the bars: the national tables (answered by the settings library
// unless another source is installed), the custom multiples, and what a bar's design values and
// formulas read of them. A table hands in its design parameters; nothing here knows the tables.
#include "CString.h"

class CVor_Armix;

// The national anchorage and lap tables the rules ask. By default they are answered by the
// settings library; a test (or a future rule set) installs another source.
class CVor_AnchorageSource
{
public:
    virtual ~CVor_AnchorageSource() = default;
    virtual int GetSteelMaoguBeishu(int edition, int seismic, int concrete, int grade, float d, int steelType);
    virtual int GetSteelLle(int edition, int seismic, int concrete, int grade, float d, int steelType,
                            int disturbance, double factor);
    virtual int GetSteelJointLength(int edition, int jointType, int seismic, int concrete, int grade1, float d1,
                                    int type1, int grade2, float d2, int type2, int disturbance, int reserved,
                                    int lapPercent);
};

// The source in use (never null).
CVor_AnchorageSource* Vor_AnchorageSource();
// Installs a source (null restores the settings library); answers the one it replaces. The caller
// keeps ownership.
CVor_AnchorageSource* Vor_SetAnchorageSource(CVor_AnchorageSource* source);

// Steel grade level (1 to 4) of a grade code for the custom anchorage multiples.
int Vor_SteelLevelOfGrade(int grade);
// 0 for the grades without anchorage or lap lengths (no design standard is set up for them).
int Vor_GradeHasAnchorage(int grade);

// Anchorage and lap lengths of one bar in mm; 0 for a grade without them.
struct CVor_BarAnchorage
{
    int la = 0;                          // anchorage, non-seismic rule
    int lae = 0;                         // anchorage for the table's seismic grade
    int laeOfClass[4] = {0, 0, 0, 0};    // anchorage for the seismic classes 1 to 4 (lae1 .. lae4)
    int lle = 0;                         // lap
};

// The design parameters the rules read, as a table stores them (-1 for a value never set).
struct CVor_DesignParams
{
    double edition = -1;         // 图集版本: the edition of the standard drawings (3 is 22G101)
    double seismic = -1;         // 抗震等级: 0 non-seismic, 1 to 4
    double concrete = -1;        // 混凝土强度
    double disturbance = -1;     // 施工扰动: above 0 when the bars are disturbed while cast
    double lapCode = -1;         // 接头面积百分率: 0 is 25 %, 1 is 50 %, 2 and above 100 %
    double custom = -1;          // 自定义锚固: above 0 for the custom multiples below
    double levelMultiple[4] = {-1, -1, -1, -1}; // 一级钢锚固 .. 四级钢锚固: multiples of d per grade level
    double cover = -1;           // 保护层 in mm
};

// The anchorage and lap lengths under one set of design parameters, from a diameter in mm as the
// bar keeps it (6.5 stays 6.5).
class CVor_AnchorageRules
{
public:
    explicit CVor_AnchorageRules(const CVor_DesignParams& params) : m_params(params) {}
    const CVor_DesignParams& params() const { return m_params; }

    int getLaeByKanzhen(int grade, float d, int steelType, int seismicClass) const;
    int getLa(int grade, float d, int steelType) const;
    int getMaoguBeishu(int grade, float d, int steelType) const;
    int getLle(int grade, float d, int steelType) const;
    int getConnectLen(unsigned type, int grade, float d, int steelType) const;
    // The anchorage and lap lengths of one bar: what the page, the cell keywords (la, lae, lae1 to
    // lae4, lle), the properties pane and the selected-line settings all use.
    CVor_BarAnchorage barAnchorage(const CVor_Armix& bar) const;
    // The joint length of an end connection for bars of one grade, diameter and kind: style 1 (lap)
    // is the lap length lle of barAnchorage, style 4 a single-sided lap weld, any other style a
    // double-sided one.
    int jointLength(int style, int grade, float d, int steelType) const;
    // The text with the anchorage keywords (lae1 to lae4, lae, lle, la) replaced by the bar's
    // lengths, as a typed cell value and a value given through the selected lines read them.
    CString resolveAnchorageKeywords(const CVor_Armix& bar, CString text) const;
    // The 22G101 tables without custom multiples: a length they do not cover (0) is no length, and
    // what the bar had stays.
    bool keepsUncoveredLengths() const { return m_params.edition == 3 && m_params.custom <= 0; }
    // Writes the anchorage and lap lengths (scaled by `scale`, the page's unit per mm; la unscaled)
    // and the cover into the bar's standard variables (la, lae, lle, bhc) so its formulas read them.
    // The grades 53 to 56 keep their lengths; a length the tables do not cover keeps the old one.
    void writeDesignValues(CVor_Armix& bar, double scale) const;

private:
    CVor_DesignParams m_params;
};
