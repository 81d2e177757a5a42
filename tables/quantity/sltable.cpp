// The quantity list: its lines, presets and stored form.
#include "sltable.h"

#include "archivefile.h"
#include "barcheck.h"

#include <cmath>

// Keeps a list of bars, elements and element types and stores it in a versioned archive. A line's
// kind decides which of its members are copied and stored. Loading reads the base part, version,
// lines, rules and scale in the order they were written; older bodies pass through m_old, which
// transRule copies into m_rules. Both saving and loading restart the undo history from the state
// just handled. Reading from bytes tries a separate table first and touches the caller's only
// after that succeeds.
IMPLEMENT_SERIAL(CVor_SLTable, CVor_TableBase, 9)

namespace {

// Serialize compares with this number for the current layout and sends lower ones to the branch
// for older bodies. Raising it therefore also moves today's layout into that branch, which has to
// learn to read it.
constexpr int kBodyVersion = 9;
// A line record takes at least its version, kind, null flag, lock and rows.
constexpr ULONGLONG kMinLineBytes = 20;

// Lets const line methods call members of the bar that are not declared const.
CVor_Steel& mut(const CVor_Steel& bar)
{
    return const_cast<CVor_Steel&>(bar);
}

void setField(CVor_Variable& v, const char* caption, const char* text, int height, int align)
{
    v.m_text = caption;
    v.m_formula = text;
    v.m_txtHigh = height;
    v.m_align = align;
}

} // namespace

// ---- lines ----

CVor_SLTableLine::CVor_SLTableLine()
{
    m_type = VOR_SL_STEEL;
}

CVor_SLTableLine::CVor_SLTableLine(int kind)
{
    m_type = unsigned(kind);
}

CVor_SLTableLine::~CVor_SLTableLine() = default;

CVor_Armix* CVor_SLTableLine::getSteel() const
{
    // Only a bar line hands out its bar; element and element type lines give null, so callers must
    // test. The pointer refers to a member and is valid only as long as the line.
    return m_type == VOR_SL_STEEL ? &mut(m_steel) : nullptr;
}

CVor_TableBaseLine* CVor_SLTableLine::clone() const
{
    auto* line = new CVor_SLTableLine;
    line->copy(this);
    return line;
}

void CVor_SLTableLine::setSteel(const CVor_Armix* bar)
{
    if (m_type != VOR_SL_STEEL || !bar)
        return;
    // The qualified call copies the CVor_Armix part, which is what the argument offers. Clearing
    // the null flag afterwards makes the line count as filled.
    m_steel.CVor_Armix::set(bar);
    m_null = 0;
}

void CVor_SLTableLine::copy(const CVor_SLTableLine* other)
{
    if (!other || other == this)
        return;
    m_null = other->m_null;
    m_lock = other->m_lock;
    m_rows = other->m_rows;
    m_type = other->m_type;
    m_loc = other->m_loc;
    m_eleNum = other->m_eleNum;
    m_ele = other->m_ele;
    m_eleType = other->m_eleType;
    // The kind has been copied by now, so this tests the new kind. For other kinds the bar of this
    // line keeps its old content, which getSteel does not hand out.
    if (m_type == VOR_SL_STEEL)
        m_steel.set(&mut(other->m_steel));
}

int CVor_SLTableLine::compare(const CVor_SLTableLine* other) const
{
    CVor_Armix* theirs = other ? other->getSteel() : nullptr;
    return theirs ? mut(m_steel).isSame(theirs) : 0;
}

int CVor_SLTableLine::isAvailable(int& problem) const
{
    return Vor_BarIsComplete(mut(m_steel), problem);
}

void CVor_SLTableLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(1) << DWORD(m_type) << m_null << m_lock << m_rows;
        switch (m_type) {
        case VOR_SL_ELEMENT:
            ar << m_ele << m_eleNum;
            break;
        case VOR_SL_ELETYPE:
            ar << m_eleType;
            break;
        // Any kind other than the two above is stored as a bar. The switch for reading must keep
        // the same cases and order, or the following fields are read from the wrong place.
        default:
            ar << m_loc;
            m_steel.Serialize(ar);
            break;
        }
        return;
    }
    int version = 0;
    ar >> version;
    if (version != 1)
        throw int(VOR_ERR_VERSION);
    DWORD kind = 0;
    int rows = 1;
    ar >> kind >> m_null >> m_lock >> rows;
    m_type = kind;
    setRows(rows);
    switch (kind) {
    case VOR_SL_ELEMENT:
        ar >> m_ele >> m_eleNum;
        break;
    case VOR_SL_ELETYPE:
        ar >> m_eleType;
        break;
    default:
        ar >> m_loc;
        m_steel.Serialize(ar);
        break;
    }
}

// ---- the table ----

CVor_SLTable::CVor_SLTable()
{
    initDefaults();
    m_rules.readFromFile(Vor_SortRulesFile());
    initTableCover();
}

// Sets up the presets without reading the rules file or building the cover, for a table whose
// content is filled in right afterwards.
CVor_SLTable::CVor_SLTable(CVor_UndoSnapshot)
{
    initDefaults();
}

CVor_SLTable::~CVor_SLTable() = default;

void CVor_SLTable::initDefaults()
{
    m_readOnly = 0;
    m_orientation = 1;
    m_marginTop = 25;
    m_marginBottom = 20;
    m_marginLeft = 25;
    m_marginRight = 20;
    m_titleRowHigh = 12;
    m_rowHigh = 10;
    m_titleTxtHigh = 4;
    m_fixedRows = 1;
    m_rowNum = 28;
    setField(m_varTitle, "表单标题", "钢筋用量明细表", 90, 6);
    setField(m_varHead1, "工程名称", " ", 40, 24);
    setField(m_varHead2, "统计范围", " ", 40, 24);
    setField(m_varHead3, "统计说明", " ", 40, 24);
    setField(m_varFootLeft, "编制", " ", 30, 0);
    setField(m_varFootMid, "审核", " ", 30, 0);
    setField(m_varFootRight, "编制日期", "  ", 30, 2);
    m_txtHigh[VOR_FIELD_TITLE] = 90;
    m_txtHigh[VOR_FIELD_HEAD1] = m_txtHigh[VOR_FIELD_HEAD2] = m_txtHigh[VOR_FIELD_HEAD3] = 40;
    m_txtHigh[VOR_FIELD_FOOTLEFT] = m_txtHigh[VOR_FIELD_FOOTMID] = m_txtHigh[VOR_FIELD_FOOTRIGHT] = 30;
    struct Column
    {
        const char* caption;
        int width;
        int unit;
    };
    static const Column cols[] = {
        {"钢  筋\n\n部  位", 15, -1}, {"钢筋\n \n编号", 7, -1}, {"钢筋\n \n规格", 7, -1}, {"钢筋形状\n", 22, 0},
        {"断料\n长度", 7, 0},         {"每件\n\n根数", 6, -1},  {"总\n\n根数", 7, -1},     {"总长度\n", 7, 2},
        {"总重量\n", 7, 4},           {"备注", 16, -1}};
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    for (const Column& c : cols) {
        m_captions.Add(c.caption);
        m_widths.Add(c.width);
        m_units.Add(c.unit);
    }
    // Must equal the number of entries in cols, as the three arrays above are filled from it.
    m_columnNum = 10;
}

CVor_SLTableLine* CVor_SLTable::lineAt(int index) const
{
    // An index outside the list gives null. The cast relies on every line of this table being a
    // CVor_SLTableLine.
    if (index < 0 || index >= int(m_lines.size()))
        return nullptr;
    return static_cast<CVor_SLTableLine*>(m_lines[size_t(index)]);
}

CVor_Armix* CVor_SLTable::getSteel(int row)
{
    CVor_TableBaseLine* line = getLine(row);
    return line ? line->getSteel() : nullptr;
}

void CVor_SLTable::Add(const CVor_Armix* bar)
{
    auto* line = new CVor_SLTableLine;
    // Without a bar the line is still added and keeps the null state it was created with.
    if (bar)
        line->setSteel(bar);
    addLine(line);
}

void CVor_SLTable::transRule()
{
    // Older bodies carry a single loss percentage, so the checked value serves for bars and coils
    // alike.
    m_rules.m_lossBarPercent = CVor_SortRules::checkedLossPercent(m_old.lossPercent);
    m_rules.m_lossCoilPercent = m_rules.m_lossBarPercent;
    m_rules.m_lossBar = m_old.lossBar;
    m_rules.m_sortDN = m_old.sortDN;
    m_rules.m_lossPlace = int(m_old.lossPlace);
    m_rules.m_lossCoil = m_old.lossCoil;
    m_rules.m_byGrade = m_old.byGrade;
    m_rules.m_totalPrice = m_old.totalPrice;
    m_rules.m_stirrupFee = m_old.stirrupFee;
    m_rules.m_stirrupFeeEach = m_old.stirrupFeeEach;
    m_rules.m_stirrupAutoCount = m_old.stirrupAutoCount;
    m_rules.m_stirrupCount = m_old.stirrupCount;
    m_rules.m_byEleType = m_old.byEleType;
}

// ---- stored form ----

void CVor_SLTable::Serialize(CArchive& ar)
{
    CVor_TableBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kBodyVersion;
        int n = getLineCount();
        // Null lines at the end are not stored, while those between filled lines are: five lines
        // with the last two null are stored as three.
        while (n > 0 && m_lines[size_t(n - 1)]->isNull())
            --n;
        ar << n;
        for (int i = 0; i < n; ++i)
            m_lines[size_t(i)]->Serialize(ar);
        m_rules.Serialize(ar);
        ar << m_scale;
        // The saved state is where undo starts again: one snapshot of it, so the first edit after
        // a save can be undone.
        m_undo.clear();
        m_undo.add(*this);
        return;
    }
    int version = 0;
    ar >> version;
    if (version < 1 || version > kBodyVersion)
        throw int(VOR_ERR_VERSION);
    clearnAllLineOnly();
    int n = 0;
    ar >> n;
    if (n < 0 || unsigned(n) > Vor_TableFileLimits().maxLines)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // The count is tested against the bytes at hand before lines are allocated: 1000 lines need at
    // least 20000 bytes.
    ar.CheckCount(ULONGLONG(n), kMinLineBytes);
    for (int i = 0; i < n; ++i) {
        auto* line = new CVor_SLTableLine;
        // The line joins the table before it is read, so it already has its place there if reading
        // throws.
        addLine(line);
        line->Serialize(ar);
    }
    linesChanged(0);
    auto readScale = [&] {
        double scale = 1.0;
        ar >> scale;
        if (!setScale(scale))
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    };
    if (version == kBodyVersion) {
        m_rules.Serialize(ar);
        readScale();
    } else if (version >= 2) {
        // Members an older body does not carry keep the values the rules have now.
        m_old.lossPercent = m_rules.m_lossBarPercent;
        m_old.lossBar = m_rules.m_lossBar;
        m_old.sortDN = m_rules.m_sortDN;
        m_old.lossPlace = unsigned(m_rules.m_lossPlace);
        m_old.lossCoil = m_rules.m_lossCoil;
        m_old.byGrade = m_rules.m_byGrade;
        m_old.totalPrice = m_rules.m_totalPrice;
        m_old.stirrupFee = m_rules.m_stirrupFee;
        m_old.stirrupFeeEach = m_rules.m_stirrupFeeEach;
        m_old.stirrupAutoCount = m_rules.m_stirrupAutoCount;
        m_old.stirrupCount = m_rules.m_stirrupCount;
        m_old.byEleType = m_rules.m_byEleType;
        if (version == 2) {
            int reserved = 0;
            // Version 2 stores the reserved value as an int, later ones as a float, so it needs
            // its own variable to be read with the right type.
            ar >> reserved >> m_old.lossPercent >> m_old.lossBar;
            m_old.reserved = float(reserved);
        } else {
            DWORD sortDN = 0;
            ar >> m_old.reserved >> m_old.lossPercent >> m_old.lossBar >> sortDN;
            m_old.sortDN = sortDN;
        }
        if (version >= 4) {
            if (version >= 5) {
                DWORD place = 0;
                ar >> place;
                m_old.lossPlace = place;
            }
            ar >> m_old.lossCoil >> m_old.byGrade >> m_old.totalPrice;
            // The reserved numbers are in the stream only when the total price is switched on;
            // reading them otherwise would shift everything after them.
            if (m_old.totalPrice != 0)
                for (int& r : m_old.reservedInts)
                    ar >> r;
        }
        if (version >= 7) {
            ar >> m_old.stirrupFee >> m_old.stirrupFeeEach >> m_old.stirrupAutoCount >> m_old.stirrupCount;
            if (version >= 8)
                ar >> m_old.byEleType;
        }
        // The scale came with version 6 but stands after the fields of versions 7 and 8, so this
        // test has to stay below theirs.
        if (version >= 6)
            readScale();
        transRule();
    }
    m_undo.clear();
    AddUndo();
}

// Returns 1 on success, VOR_ERR_VERSION for an unsupported version and 0 for other failures. A
// null into only checks the bytes.
int Vor_ReadSLTableBytes(const QByteArray& bytes, CVor_SLTable* into)
{
    if ((unsigned long long)bytes.size() > Vor_TableFileLimits().maxBytes)
        return 0;
    // The trial read takes the damage of a failed load, so bytes that do not parse leave the
    // caller's table as it was.
    CVor_SLTable fresh{CVor_UndoSnapshot{}};
    try {
        if (!Vor_LoadArchiveBytes(bytes, CString("ylb"), [&](CArchive& ar) { fresh.Serialize(ar); }, nullptr,
                                  VOR_ARCHIVE_PASS_VERSION))
            return 0;
    } catch (int e) {
        return e == VOR_ERR_VERSION ? VOR_ERR_VERSION : 0;
    }
    if (into && !Vor_LoadArchiveBytes(bytes, CString("ylb"), [&](CArchive& ar) { into->Serialize(ar); }))
        return 0;
    return 1;
}
