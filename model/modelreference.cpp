/*
 * Ties a bar to the shape record it uses and keeps what the bar has of its own: variables, hooks,
 * end connections and splices. An id is resolved to a record borrowed from the tables in use, or
 * to a private copy that this object owns, and m_record points at whichever applies. Choosing a
 * shape loads the record's defaults into the bar; drawing then hands the bar's values to the
 * record for one call, so bars of one shape can share it. Reading a stored bar brings in its
 * fields first, then resolves the record and fills in what the stored version lacked.
 */
#include "modelreference.h"

#include "afxarchive.h"
#include "modellib.h"
#include "modelpicture.h"
#include "modelrecord.h"
#include "modeluse.h"

#include "SetrixInfo.h"

// Each table is a static inside the function called here, so it is built on the first call,
// whatever order the source files are initialised in. Both classes' m_arrUseStart point at the
// same table.
CVor_ModelRecordArrayEx* const CVor_ModelReference::m_arrUseModel = Armix_UseModelArray();
CVor_ModelRecordArrayEx* const CVor_ModelReference::m_arrUseStart = Armix_UseStartArray();
CVor_ModelRecordArrayEx* const CVor_SteelStartReference::m_arrUseStart = Armix_UseStartArray();

namespace {

// The variables a bar base fills in, added to a loaded bar that lacks them.
const char* const kStandardVars[] = {"lle", "lae", "la", "bhc"};

// Writes the user's dimension setting into the record itself, so bars sharing it see the same
// flag. Setting 0 gives m_outDim 1, another setting gives 0; a kind other than 0 and 1 keeps its
// flag.
void applyDimSetting(CVor_ModelRecord* r)
{
    if (!r)
        return;
    if (r->m_kind == 1)
        r->m_outDim = Info_GetGuSteelDimType() == 0 ? 1 : 0;
    else if (r->m_kind == 0)
        r->m_outDim = Info_GetSteelDimType() == 0 ? 1 : 0;
}

// Decides whether a bar takes its splice list from the record. setRecordId and the completion of
// version 7 data both ask here, so a newly chosen shape and a loaded one follow the same rule.
bool takesRecordSplices(int steelGroup, CSteelRecordId id)
{
    return steelGroup != 0 || id.mainId == 109 || id.mainId == 110;
}

} // namespace

CVor_ModelReference::CVor_ModelReference()
{
    m_rConnect.m_state = 0;
    m_multiGroup = 2;
    // Inside a constructor the virtual call runs this class's getRecord, even when a derived
    // object is being built.
    m_record = getRecord();
}

CVor_ModelReference::CVor_ModelReference(unsigned int type) : m_type(type)
{
    m_rConnect.m_state = 0;
    m_multiGroup = 1;
    m_record = getRecord();
}

// m_record is not deleted: it is either the own copy, already gone by then, or a record that
// belongs to a table in use.
CVor_ModelReference::~CVor_ModelReference()
{
    deleteVariables();
    clearMidConnectArray();
    delete m_ownRecord;
    m_ownRecord = nullptr;
    m_record = nullptr;
}

// --- Records ----------------------------------------------------------------------------------------

CVor_ModelRecord* CVor_ModelReference::getRecord()
{
    // The private copy wins over the library, so a bar that has one keeps its shape when the
    // library changes.
    return m_ownRecord ? m_ownRecord : getRecordFromLib();
}

CVor_ModelRecord* CVor_ModelReference::getRecordFromLib()
{
    if (m_recordId.isNull())
        return nullptr;
    if (m_type == 0) {
        // For a bar shape that no library has, this yields a placeholder record, not null. The
        // dimension setting is applied at each lookup, so a changed setting reaches a record
        // already in the table.
        CVor_ModelRecord* r = Armix_UseModel(m_recordId);
        applyDimSetting(r);
        return r;
    }
    // A start-point sketch lives in the start-point library and its own use table; a bar shape of
    // the same id is something else and is never taken for it.
    if (m_type == 1)
        return Armix_UseStart(m_recordId);
    return nullptr;
}

void CVor_ModelReference::makeOwnCopyIfUserShape()
{
    // Does nothing when a copy exists already, so a second call cannot overwrite the bar's own
    // shape. The copy is made only under setting 0 and for an id that isUseLib accepts.
    if (m_ownRecord || !m_record || Info_UserCustomSteelRecordType() != 0 || !m_recordId.isUseLib())
        return;
    m_ownRecord = new CVor_ModelRecord;
    m_ownRecord->set(m_record);
    m_record = m_ownRecord;
}

// Adds new objects instead of the record's pointers, because bar and record each delete their own
// splices. The existing list is kept, so callers that want a replacement clear it first.
void CVor_ModelReference::appendMidConnectsOf(CVor_ModelRecord* record)
{
    for (int i = 0; i < record->m_midConnects.GetSize(); ++i)
        m_midConnects.Add(new CVor_MidConnect(*record->m_midConnects[i]));
}

// The id must be stored and the old private copy dropped before the lookup, which reads
// m_recordId. When no record is found the new id stays, m_record is null and the bar's variables,
// hooks and splices are left as they were.
void CVor_ModelReference::setRecordId(CSteelRecordId id)
{
    m_recordId = id;
    delete m_ownRecord;
    m_ownRecord = nullptr;
    m_record = getRecordFromLib();
    if (!m_record)
        return;
    makeOwnCopyIfUserShape();
    Mirror(0);
    getVarArrayFromRecord(m_record);
    m_outDim = m_record->m_outDim;
    m_kind = m_record->m_kind;
    m_steelGroup = m_record->m_steelGroup;
    // Cleared even if nothing is taken over below: a bar outside the group rule ends with an empty
    // list, and getFirstMidConnect adds a default splice when one is asked for.
    clearMidConnectArray();
    if (takesRecordSplices(m_steelGroup, m_recordId)) {
        m_midConnect = m_record->m_midConnect;
        appendMidConnectsOf(m_record);
    }
    if (m_record->m_leftHook.m_hook)
        getHookFromRecord(m_record);
}

void CVor_ModelReference::set(const CVor_ModelReference* other)
{
    if (!other || other == this)
        return;
    m_lConnect = other->m_lConnect;
    m_rConnect = other->m_rConnect;
    m_midConnect = other->m_midConnect;
    m_outDim = other->m_outDim;
    m_kind = other->m_kind;
    m_steelGroup = other->m_steelGroup;
    m_process = other->m_process;
    m_actualMeasure = other->m_actualMeasure;
    m_multiVal = other->m_multiVal;
    m_multiGroup = other->m_multiGroup;
    // The private record is copied, not shared, since each bar's destructor deletes its own. An
    // existing copy is reused as the target.
    if (other->m_ownRecord) {
        m_recordId = other->m_recordId;
        if (!m_ownRecord)
            m_ownRecord = new CVor_ModelRecord;
        m_ownRecord->set(other->m_ownRecord);
        m_record = m_ownRecord;
    } else if (m_recordId.isUseLib()) {
        setRecordId(other->m_recordId);
    } else {
        // An embedded copy of this bar's former shape would hide the one taken over.
        delete m_ownRecord;
        m_ownRecord = nullptr;
        m_recordId = other->m_recordId;
        // Sharing this pointer is enough here: the other bar has no copy of its own, so its record
        // is a borrowed one.
        m_record = other->m_record;
    }
    // These steps must follow the choice of record: setRecordId resets the mirror and loads the
    // shape's default variables, and may load its hooks and splices, which the other bar's values
    // have to replace.
    Mirror(other->m_mirror);
    setVarArray(other->m_varArray);
    m_hookLeft = other->m_hookLeft;
    m_hookRight = other->m_hookRight;
    clearMidConnectArray();
    for (int i = 0; i < other->m_midConnects.GetSize(); ++i)
        m_midConnects.Add(new CVor_MidConnect(*other->m_midConnects[i]));
}

void CVor_ModelReference::setVarArray(CVor_VariableArray* array)
{
    if (array)
        setVarArray(*array);
}

void CVor_ModelReference::setVarArray(const CVor_VariableArray& array)
{
    // Copying the bar's own array onto itself would delete the variables before they are read.
    if (&array == &m_varArray)
        return;
    deleteVariables();
    for (int i = 0; i < array.GetSize(); ++i)
        m_varArray.Add(new CVor_Variable(array[i]));
}

// Clears the three values of editable variables; variables of another type keep theirs, and
// formulas are not touched.
void CVor_ModelReference::setVarZero()
{
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        CVor_Variable* v = m_varArray[i];
        if (v->m_varType == VOR_VAR_EDITABLE)
            v->m_value = v->m_valueE = v->m_valueD = 0;
    }
}

void CVor_ModelReference::calvarValueD(CString name)
{
    CVor_ReferenceBase::calvarValueD(name);
}

// 0 turns both hooks, 1 the left and 2 the right; another number turns neither. A direction that
// is not counterclockwise becomes counterclockwise.
void CVor_ModelReference::MirrorHook(unsigned int which)
{
    auto flip = [](CVor_Hook& h) {
        h.m_direct = h.m_direct == VOR_HOOK_COUNTERCLOCKWISE ? VOR_HOOK_CLOCKWISE : VOR_HOOK_COUNTERCLOCKWISE;
    };
    if (which == 0 || which == 1)
        flip(m_hookLeft);
    if (which == 0 || which == 2)
        flip(m_hookRight);
}

// --- Splices ----------------------------------------------------------------------------------------

CVor_MidConnect* CVor_ModelReference::getFirstMidConnect()
{
    // An empty list gets a default splice, so the result is never null. It belongs to the bar and
    // is lost at the next clearMidConnectArray.
    if (m_midConnects.GetSize() == 0)
        m_midConnects.Add(new CVor_MidConnect);
    return m_midConnects[0];
}

// Fills the list up to two splices. Asking is therefore not neutral: an empty list has two entries
// afterwards, and Serialize stores them.
CVor_MidConnect* CVor_ModelReference::getSecendMidConnect()
{
    getFirstMidConnect();
    while (m_midConnects.GetSize() < 2)
        m_midConnects.Add(new CVor_MidConnect);
    return m_midConnects[1];
}

void CVor_ModelReference::clearMidConnectArray()
{
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        delete m_midConnects[i];
    m_midConnects.RemoveAll();
}

// Overwrites the splices in place, so their number and addresses stay; an empty list stays empty.
void CVor_ModelReference::setMideConnect(CVor_MidConnect connect)
{
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        *m_midConnects[i] = connect;
}

void CVor_ModelReference::setMidConnectDingChi(int length)
{
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        m_midConnects[i]->m_dingChi = length;
}

void CVor_ModelReference::calMidConnectNum()
{
    // The cast drops the fraction: a formula giving 7.8 leaves 7 splices.
    for (int i = 0; i < m_midConnects.GetSize(); ++i)
        m_midConnects[i]->m_num = int(calVarValue(m_midConnects[i]->m_numString, 0));
}

// Takes the record's splices without the group test that setRecordId applies. A null record just
// empties the list and leaves the group flag and default splice alone.
void CVor_ModelReference::resetMidConnectArray(CVor_ModelRecord* record)
{
    clearMidConnectArray();
    if (!record)
        return;
    m_steelGroup = record->m_steelGroup;
    m_midConnect = record->m_midConnect;
    appendMidConnectsOf(record);
}

// --- Bar and record ---------------------------------------------------------------------------------

void CVor_ModelReference::getHookFromRecord(CVor_ModelRecord* record)
{
    // Null means the bar's current record; with neither, the hooks stay as they are.
    if (!record)
        record = m_record;
    if (!record)
        return;
    m_hookLeft = record->m_leftHook;
    m_hookRight = record->m_rightHook;
}

// The result points into this bar and copies nothing, so it must be used while the bar lives and
// its members stay put. evaluate keeps its default of true, so formulas are worked out again for
// this bar.
CVor_BarShape CVor_ModelReference::barShape() const
{
    CVor_BarShape bar;
    bar.vars = &m_varArray;
    bar.diameter = specDiameter();
    bar.multiVal = m_multiVal;
    bar.leftHook = &m_hookLeft;
    bar.rightHook = &m_hookRight;
    bar.leftConnect = &m_lConnect;
    bar.rightConnect = &m_rConnect;
    bar.dn = sketchDiameter();
    return bar;
}

// --- Drawing ----------------------------------------------------------------------------------------

void CVor_ModelReference::Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour,
                               unsigned long textColour, int x, int y, unsigned int, CRect* rect, int showName,
                               double ratio)
{
    CVor_ModelRecord* r = resolveRecord();
    if (!r)
        return;
    m_mapRatio = ratio;
    m_originX = x;
    m_originY = y;
    if (rect)
        m_rect = *rect;
    // The bar's m_mirror decides the turning; the unnamed parameter is ignored. The 1 switches the
    // values on.
    r->DrawFor(barShape(), dc, lineColour, sideColour, textColour, textColour, x, y, m_mirror, rect, showName, 1,
               ratio);
}

void CVor_ModelReference::ToBitmap(CBitmap& bitmap, int width, int height, CDC* dc)
{
    CVor_ModelRecord* r = resolveRecord();
    if (!r)
        return;
    ModelRecordToBitmap(bitmap, r, barShape(), width, height, dc, m_mirror);
}

// Deletes the shared records that references borrow, so a record pointer fetched earlier must not
// be used after this call.
void CVor_ModelReference::deleteUseModelArray()
{
    clearTheUseRecordArray();
}

// --- Stored form ------------------------------------------------------------------------------------

void CVor_ModelReference::appendStandardVars()
{
    // Names the bar already has are skipped with their values intact, so a second run adds
    // nothing.
    for (const char* name : kStandardVars) {
        if (getVar(CString(name)))
            continue;
        auto* v = new CVor_Variable;
        v->m_text = name;
        v->m_varType = VOR_VAR_HIDDEN;
        v->m_value = v->m_valueE = v->m_valueD = 0;
        m_varArray.Add(v);
    }
}

void CVor_ModelReference::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading 8 is the format version that the reading half tests. A field added or moved
        // here needs a new number and a matching branch below.
        ar << 8 << m_recordId.mainId << m_recordId.subId;
        m_hookLeft.Serialize(ar);
        m_hookRight.Serialize(ar);
        m_lConnect.Serialize(ar);
        m_rConnect.Serialize(ar);
        m_midConnect.Serialize(ar);
        ar << m_outDim << m_process << m_actualMeasure << m_multiGroup << m_multiVal << m_kind << m_steelGroup
           << int(m_mirror);
        ar << m_varArray.GetSize();
        for (int i = 0; i < m_varArray.GetSize(); ++i)
            m_varArray[i]->Serialize(ar);
        ar << m_midConnects.GetSize();
        for (int i = 0; i < m_midConnects.GetSize(); ++i)
            m_midConnects[i]->Serialize(ar);
        ar << (m_ownRecord ? 1 : 0);
        if (m_ownRecord)
            m_ownRecord->Serialize(ar);
        return;
    }

    // Emptied before reading, because the loaded splices are appended and would otherwise join
    // those the bar already had.
    clearMidConnectArray();
    int version = 0;
    ar >> version;
    if (version < 1 || version > 8)
        throw int(-100);
    ar >> m_recordId.mainId >> m_recordId.subId;
    m_hookLeft.Serialize(ar);
    m_hookRight.Serialize(ar);
    if (version >= 2) {
        m_lConnect.Serialize(ar);
        m_rConnect.Serialize(ar);
    }
    if (version >= 4)
        m_midConnect.Serialize(ar);
    ar >> m_outDim >> m_process >> m_actualMeasure >> m_multiGroup >> m_multiVal;
    if (version >= 5)
        ar >> m_kind;
    if (version >= 6)
        ar >> m_steelGroup;
    // Tested after the version 5 and 6 fields although it is older, because the mirror is written
    // behind them. A version 3 record has it directly after m_multiVal.
    if (version >= 3) {
        int mirror = 0;
        ar >> mirror;
        m_mirror = unsigned(mirror);
    }
    deleteVariables();
    int count = 0;
    ar >> count;
    // A negative count has to be caught before the cast: -1 as ULONGLONG would be
    // 18446744073709551615.
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar.CheckCount(ULONGLONG(count), 4);
    for (int i = 0; i < count; ++i) {
        auto* v = new CVor_Variable;
        // Added to the array before it is read: if reading throws, the array already owns the
        // variable and the destructor frees it. The splices below follow the same order.
        m_varArray.Add(v);
        v->Serialize(ar);
    }
    if (version >= 7) {
        ar >> count;
        if (count < 0)
            throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        ar.CheckCount(ULONGLONG(count), 4);
        for (int i = 0; i < count; ++i) {
            auto* c = new CVor_MidConnect;
            m_midConnects.Add(c);
            c->Serialize(ar);
        }
    }
    // Dropped before the flag is read, so data without a private record does not leave the
    // previous shape's copy in force.
    delete m_ownRecord;
    m_ownRecord = nullptr;
    if (version >= 8) {
        int hasOwn = 0;
        ar >> hasOwn;
        if (hasOwn) {
            m_ownRecord = new CVor_ModelRecord;
            m_ownRecord->Serialize(ar);
        }
    }

    // Completing what older versions did not store.
    m_record = getRecord();
    // Runs after the private record is read, since getRecord prefers it. Each branch fills just
    // what its version lacked: version 5 stored the kind, so the group flag alone comes from the
    // record, while version 4 needs both.
    if (m_record) {
        if (version <= 3)
            m_midConnect = m_record->m_midConnect;
        if (version <= 4) {
            m_kind = m_record->m_kind;
            m_steelGroup = m_record->m_steelGroup;
        } else if (version == 5) {
            m_steelGroup = m_record->m_steelGroup;
        }
    }
    // Up to version 6 a bar had a single splice, which becomes a list of one. This must come after
    // the block above, which supplies m_midConnect for versions 1 to 3.
    if (version <= 6)
        m_midConnects.Add(new CVor_MidConnect(m_midConnect));
    // For version 7 a differing count makes the record's list win: one stored splice against three
    // in the record ends as three. With equal counts the stored splices stay.
    if (version == 7 && m_record && takesRecordSplices(m_steelGroup, m_recordId) &&
        m_record->m_midConnects.GetSize() != m_midConnects.GetSize()) {
        clearMidConnectArray();
        appendMidConnectsOf(m_record);
    }
    // An exact copy ends here, without a private record made from the user's setting and without
    // added variables.
    if (ar.IsExactCopy())
        return;
    makeOwnCopyIfUserShape();
    appendStandardVars();
}

// --- Start-point sketch reference -------------------------------------------------------------------

CVor_SteelStartReference::CVor_SteelStartReference()
{
    m_record = getRecord();
}

CVor_SteelStartReference::~CVor_SteelStartReference()
{
    deleteVariables();
}

CVor_ModelRecord* CVor_SteelStartReference::getRecord()
{
    // Unlike a bar shape, a sketch that is not found gives null, so callers must test the result.
    if (m_recordId.isNull())
        return nullptr;
    return Armix_UseStart(m_recordId);
}

void CVor_SteelStartReference::set(CVor_SteelStartReference* other)
{
    if (!other || other == this)
        return;
    CVor_ReferenceBase::setVarArray(&other->m_varArray);
    m_recordId = other->m_recordId;
    // The pointer is shared, not copied: the start table owns the record and this class's
    // destructor leaves it alone.
    m_record = other->m_record;
}

void CVor_SteelStartReference::Draw(CDC* dc, unsigned long lineColour, unsigned long sideColour,
                                    unsigned long textColour, int x, int y, unsigned int, CRect* rect, int showName,
                                    double ratio)
{
    CVor_ModelRecord* r = resolveRecord();
    if (!r)
        return;
    m_mapRatio = ratio;
    m_originX = x;
    m_originY = y;
    if (rect)
        m_rect = *rect;
    // The sketch shows the values this reference holds, as they are.
    CVor_BarShape values;
    values.vars = &m_varArray;
    values.evaluate = false;
    // This reference has no connections or multi-value flag of its own, so the record's are passed
    // on. The hooks stay null, which selects the record's, and the unset diameter leaves the
    // variable d as held here.
    values.multiVal = r->m_multiVal;
    values.leftConnect = r->m_leftConnect;
    values.rightConnect = r->m_rightConnect;
    r->DrawFor(values, dc, lineColour, sideColour, textColour, textColour, x, y, m_mirror, rect, showName,
               int(ratio), -1);
}

void CVor_SteelStartReference::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1 << m_recordId.mainId << m_recordId.subId << m_varArray.GetSize();
        for (int i = 0; i < m_varArray.GetSize(); ++i)
            m_varArray[i]->Serialize(ar);
        return;
    }
    int version = 0;
    ar >> version;
    // Thrown before the id or the variables are touched, so the reference keeps its former
    // content.
    if (version != 1)
        throw int(-100);
    ar >> m_recordId.mainId >> m_recordId.subId;
    deleteVariables();
    int count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar.CheckCount(ULONGLONG(count), 4);
    for (int i = 0; i < count; ++i) {
        auto* v = new CVor_Variable;
        m_varArray.Add(v);
        v->Serialize(ar);
    }
    // Looked up last because it needs the id just read; null when no start library has it.
    m_record = getRecord();
}
