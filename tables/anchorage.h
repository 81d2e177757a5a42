#pragma once
// The national anchorage and lap rules the tables ask for. By default they are answered by the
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
