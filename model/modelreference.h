#pragma once
// The shape part of a bar: which library shape it has and how this bar differs from the shape's
// defaults (hooks, end connections, mid-length splices, processed and actual-measure flags, outer
// or inner dimensions, ordinary bar or stirrup, bar group). The record is resolved through the
// process-wide tables of records in use; a bar keeps its own copy of a user-library shape when the
// user's setting asks for it. Also the reference of a bar to its start-point sketch.
#include "hook.h"
#include "modelrecord.h"
#include "referencebase.h"

class CBitmap;
class CVor_ModelRecordArrayEx;

class CVor_ModelReference : public CVor_ReferenceBase
{
public:
    CVor_ModelReference();
    explicit CVor_ModelReference(unsigned int type);
    ~CVor_ModelReference() override;

    // Version 8; versions 1 to 8 are read and completed; another version throws the int -100.
    void Serialize(CArchive& ar) override;
    CVor_ModelRecord* getRecord() override;
    void setRecordId(CSteelRecordId id) override;
    void setVarArray(CVor_VariableArray* array) override;
    void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour, int x, int y,
              unsigned int notUsed, CRect* rect, int showName, double ratio) override;
    void MirrorHook(unsigned int which) override;
    void calvarValueD(CString name) override;
    virtual void set(const CVor_ModelReference* other);

    void setVarArray(const CVor_VariableArray& array);
    void setVarZero();

    CVor_Connect* getLConnect() { return &m_lConnect; }
    CVor_Connect* getRConnect() { return &m_rConnect; }
    void setLConnect(CVor_Connect* c) { if (c) m_lConnect = *c; }
    void setRConnect(CVor_Connect* c) { if (c) m_rConnect = *c; }
    void setHookLeft(CVor_Hook hook) { m_hookLeft = hook; }
    void setHookRight(CVor_Hook hook) { m_hookRight = hook; }
    int isHaveLeftHook() const { return m_hookLeft.m_hook; }
    int isHaveRightHook() const { return m_hookRight.m_hook; }

    int isProcess() const { return m_process; }
    void setProcess(int on) { m_process = on; }
    int isActualMeasure() const { return m_actualMeasure; }
    void setActualMeasure(int on) { m_actualMeasure = on; }
    void setOutDim(int outer) { m_outDim = outer; }
    void setType(unsigned int type) { m_type = type; }
    int isMultiVal() const { return m_multiVal; }
    int isSteelGroup() const { return m_steelGroup; }
    int isGuJin() const { return m_kind == 1 ? 1 : 0; }

    CVor_MidConnect* getFirstMidConnect();
    CVor_MidConnect* getSecendMidConnect();
    void clearMidConnectArray();
    void setMideConnect(CVor_MidConnect connect);
    void setMidConnectDingChi(int length);
    void calMidConnectNum();
    void resetMidConnectArray(CVor_ModelRecord* record);

    void getHookFromRecord(CVor_ModelRecord* record);
    void setRecordHook(CVor_ModelRecord* record);
    void setRecordParameter(CVor_ModelRecord* record);

    CVor_ModelRecord* getRecordFromLib();
    void ToBitmap(CBitmap& bitmap, int width, int height, CDC* dc);

    static void deleteUseModelArray();
    static CVor_ModelRecordArrayEx* const m_arrUseModel;
    static CVor_ModelRecordArrayEx* const m_arrUseStart;

    CVor_Connect m_lConnect;
    CVor_Connect m_rConnect;
    CVor_Hook m_hookLeft;
    CVor_Hook m_hookRight;
    int m_outDim = 1;
    CVor_MidConnectArray m_midConnects;
    int m_steelGroup = 0;
    int m_kind = 0;
    int m_process = 1;
    int m_actualMeasure = 0;
    unsigned int m_type = 0;
    CVor_MidConnect m_midConnect;

    // Keeps what setRecordParameter changes on a shared record and puts it back when it goes, so
    // that one bar's hooks and end connections do not stay with the record (a bar bound later
    // would take them over, and the connection pointers would outlive the bar).
    class RecordStateKeeper
    {
    public:
        explicit RecordStateKeeper(CVor_ModelRecord* record);
        ~RecordStateKeeper();
        RecordStateKeeper(const RecordStateKeeper&) = delete;
        RecordStateKeeper& operator=(const RecordStateKeeper&) = delete;

    private:
        CVor_ModelRecord* m_record;
        unsigned int m_mirror = 0;
        CVor_Connect* m_left = nullptr;
        CVor_Connect* m_right = nullptr;
        int m_outDim = 1;
        int m_multiVal = 0;
        CVor_MidConnect m_midConnect;
        CVor_Hook m_leftHook;
        CVor_Hook m_rightHook;
    };

    // Adds the variables a bar base fills in (lle, lae, la, bhc) that the bar lacks, at 0.
    void appendStandardVars();

protected:
    void appendMidConnectsOf(CVor_ModelRecord* record);
    void makeOwnCopyIfUserShape();
};

// The reference of a bar to its start-point sketch.
class CVor_SteelStartReference : public CVor_ReferenceBase
{
public:
    CVor_SteelStartReference();
    ~CVor_SteelStartReference() override;

    // Version 1: id and variables.
    void Serialize(CArchive& ar) override;
    CVor_ModelRecord* getRecord() override;
    void Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour, unsigned long textColour, int x, int y,
              unsigned int notUsed, CRect* rect, int showName, double ratio) override;
    virtual void set(CVor_SteelStartReference* other);

    static CVor_ModelRecordArrayEx* const m_arrUseStart;
};
