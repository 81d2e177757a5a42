/*
 * Holds a table's page layout in plain members and moves it between objects and archives.
 * Serialize writes the current format or reads older ones, and a completed read ends in
 * limitLayout, so page arithmetic gets bounded numbers. Captions, widths and units are parallel
 * arrays indexed by column; m_columnNum says how many entries count, and the arrays may be longer.
 * Loading a file fills a separate object first and then applies it through loadTemplate.
 */
#include "template.h"

IMPLEMENT_DYNAMIC(CVor_Colprop, CObject)
IMPLEMENT_SERIAL(CVor_Template, CObject, 9)

namespace {
// Bytes a stored column takes at least: an empty caption, a width and a unit.
constexpr ULONGLONG kMinColumnBytes = 1 + 4 + 4;
} // namespace

CVor_Template::CVor_Template()
{
    // field() answers null for an index outside its switch, so each index below VOR_FIELD_COUNT
    // needs a case there, or this loop would write through a null pointer.
    for (int i = 0; i < VOR_FIELD_COUNT; ++i)
        field(i)->m_varType = VOR_VAR_TEXT;
}

CVor_Template::~CVor_Template() = default;

CVor_Variable* CVor_Template::field(int index)
{
    switch (index) {
    case VOR_FIELD_TITLE: return &m_varTitle;
    case VOR_FIELD_TOPRIGHT: return &m_varTopRight;
    case VOR_FIELD_HEAD1: return &m_varHead1;
    case VOR_FIELD_HEAD2: return &m_varHead2;
    case VOR_FIELD_HEAD3: return &m_varHead3;
    case VOR_FIELD_FOOTLEFT: return &m_varFootLeft;
    case VOR_FIELD_FOOTMID: return &m_varFootMid;
    case VOR_FIELD_FOOTRIGHT: return &m_varFootRight;
    default: return nullptr;
    }
}

const CVor_Variable* CVor_Template::field(int index) const
{
    return const_cast<CVor_Template*>(this)->field(index);
}

// Custom sides are taken as entered and swapped for landscape: 100 by 200 with orientation 2 gives
// a width of 200. Named sizes are held as short and long side, so A4 is 297 wide in landscape.
int CVor_Template::getRealW() const
{
    if (m_paper == 5)
        return m_orientation == 2 ? m_customH : m_customW;
    int shortSide = 0, longSide = 0;
    switch (m_paper) {
    case 8: shortSide = 297; longSide = 420; break;
    case 9: shortSide = 210; longSide = 297; break;
    case 11: shortSide = 148; longSide = 210; break;
    case 12: shortSide = 250; longSide = 354; break;
    case 13: shortSide = 182; longSide = 257; break;
    default: return 0;
    }
    return m_orientation == 2 ? longSide : shortSide;
}

// Repeats the size table of getRealW, so a new paper code has to go into both. A4 in portrait
// gives 297 here.
int CVor_Template::getRealH() const
{
    if (m_paper == 5)
        return m_orientation == 1 ? m_customH : m_customW;
    int shortSide = 0, longSide = 0;
    switch (m_paper) {
    case 8: shortSide = 297; longSide = 420; break;
    case 9: shortSide = 210; longSide = 297; break;
    case 11: shortSide = 148; longSide = 210; break;
    case 12: shortSide = 250; longSide = 354; break;
    case 13: shortSide = 182; longSide = 257; break;
    default: return 0;
    }
    return m_orientation == 1 ? longSide : shortSide;
}

double CVor_Template::transUnit(int from, int to)
{
    if (from == to)
        return 1.0;
    // Stops codes outside the table, such as -1 for no unit, before they index it. Codes 0 to 2
    // are lengths and 3 to 5 weights; a mixed pair leaves the value unscaled.
    if (from < 0 || from > 5 || to < 0 || to > 5 || (from < 3) != (to < 3))
        return 1.0;
    // The row is the source unit and the column the target: 250 mm times factors[0][1], which is
    // 0.1, makes 25 cm. The ones for mixed pairs are fillers, as the check above returns first.
    static const double factors[6][6] = {
        {1, 0.1, 0.001, 1, 1, 1},
        {10, 1, 0.01, 1, 1, 1},
        {1000, 100, 1, 1, 1, 1},
        {1, 1, 1, 1, 0.001, 0.000001},
        {1, 1, 1, 1000, 1, 0.001},
        {1, 1, 1, 1000000, 1000, 1},
    };
    return factors[from][to];
}

void CVor_Template::padColumns(int count)
{
    while (m_captions.GetSize() < count)
        m_captions.Add(" ");
    while (m_widths.GetSize() < count)
        m_widths.Add(0);
    while (m_units.GetSize() < count)
        m_units.Add(-1);
}

void CVor_Template::adjustColWidth()
{
    if (m_stretchCol < 0 || m_stretchCol >= m_columnNum)
        return;
    // The count can exceed the array sizes, for instance after CopyPageSetting, which takes the
    // count without the arrays. Unpadded, the loop would read past their end.
    padColumns(m_columnNum);
    int others = 0;
    for (int i = 0; i < m_columnNum; ++i)
        if (i != m_stretchCol)
            others += m_widths[i];
    // With other widths of 20 and 30 the stretch column gets 50. Its own old width is left out of
    // the sum, so a repeated call gives the same result.
    m_widths[m_stretchCol] = 100 - others;
}

void CVor_Template::CopyPageSetting(const CVor_Template* s)
{
    if (!s || s == this)
        return;
    m_orientation = s->m_orientation;
    m_marginTop = s->m_marginTop;
    m_marginBottom = s->m_marginBottom;
    m_marginLeft = s->m_marginLeft;
    m_marginRight = s->m_marginRight;
    m_rowHigh = s->m_rowHigh;
    m_titleTxtHigh = s->m_titleTxtHigh;
    m_dayangVarHigh = s->m_dayangVarHigh;
    m_titleRowHigh = s->m_titleRowHigh;
    m_columnNum = s->m_columnNum;
    m_rowNum = s->m_rowNum;
    m_fixedRows = s->m_fixedRows;
    m_txtHigh[VOR_FIELD_TITLE] = s->m_txtHigh[VOR_FIELD_TITLE];
    for (int i = VOR_FIELD_HEAD1; i <= VOR_FIELD_FOOTRIGHT; ++i)
        m_txtHigh[i] = s->m_txtHigh[i];
}

void CVor_Template::loadTemplate(const CVor_Template* s)
{
    if (!s || s == this)
        return;
    m_paper = s->m_paper;
    m_orientation = s->m_orientation;
    m_customW = s->m_customW;
    m_customH = s->m_customH;
    m_rowHigh = s->m_rowHigh;
    m_marginTop = s->m_marginTop;
    m_marginBottom = s->m_marginBottom;
    m_marginLeft = s->m_marginLeft;
    m_marginRight = s->m_marginRight;
    m_gutter = s->m_gutter;
    m_gutterPos = s->m_gutterPos;
    m_titleRowHigh = s->m_titleRowHigh;
    m_titleColorBk = s->m_titleColorBk;
    m_rowNum = s->m_rowNum;
    m_fixedRows = s->m_fixedRows;
    m_titleTxtHigh = s->m_titleTxtHigh;
    m_dayangVarHigh = s->m_dayangVarHigh;
    m_spare = s->m_spare;
    m_outerBorder = s->m_outerBorder;
    m_stretchCol = s->m_stretchCol;
    m_pageSummary = s->m_pageSummary;
    m_pageSummaryRows = s->m_pageSummaryRows;
    m_sumWeight = s->m_sumWeight;
    m_sumLength = s->m_sumLength;
    m_sumConnect = s->m_sumConnect;
    m_columnNum = s->m_columnNum;
    // The arrays need m_columnNum entries before the loop assigns by index. Going from 5 columns
    // to 3 leaves two old entries beyond the count, which the loop does not touch.
    padColumns(m_columnNum);
    for (int i = 0; i < m_columnNum; ++i) {
        m_captions[i] = i < s->m_captions.GetSize() ? s->m_captions[i] : CString(" ");
        m_widths[i] = i < s->m_widths.GetSize() ? s->m_widths[i] : 0;
        m_units[i] = i < s->m_units.GetSize() ? s->m_units[i] : -1;
    }
    m_txtHigh[VOR_FIELD_TITLE] = s->m_txtHigh[VOR_FIELD_TITLE];
    for (int i = VOR_FIELD_HEAD1; i <= VOR_FIELD_FOOTRIGHT; ++i)
        m_txtHigh[i] = s->m_txtHigh[i];
    m_varTitle.set(&s->m_varTitle);
    m_showTitle = s->m_showTitle;
    m_hasCover = s->m_hasCover;
    m_cover.copy(&s->m_cover);
}

void CVor_Template::Serialize(CArchive& ar)
{
    // Sequence of the fields in the stored form, shared by writing and reading. Reordering it
    // would load existing files into the wrong fields.
    CVor_Variable* const order[VOR_FIELD_COUNT] = {&m_varTitle,  &m_varTopRight, &m_varHead1,   &m_varHead2,
                                                   &m_varHead3,  &m_varFootLeft, &m_varFootMid, &m_varFootRight};
    if (ar.IsStoring()) {
        ar << int(9);
        ar << UINT(m_paper) << m_orientation << m_customW << m_customH;
        ar << m_rowHigh;
        ar << m_marginTop << m_marginBottom << m_marginLeft << m_marginRight << m_gutter << UINT(m_gutterPos);
        ar << m_titleRowHigh << m_titleColorBk << m_rowNum << UINT(m_fixedRows) << m_titleTxtHigh << m_dayangVarHigh;
        ar << m_spare << m_outerBorder;
        ar << UINT(m_language) << m_stretchCol << m_pageSummary << m_pageSummaryRows << m_sumWeight << m_sumLength
           << m_sumConnect;
        const int n = m_columnNum < 0 ? 0 : m_columnNum;
        // Exactly n entries of each array follow the count, so short arrays are filled first.
        // Saving can therefore lengthen the arrays of this object.
        padColumns(n);
        ar << n;
        for (int i = 0; i < n; ++i)
            ar << m_captions[i];
        for (int i = 0; i < n; ++i)
            ar << m_widths[i];
        for (int i = 0; i < n; ++i)
            ar << m_units[i];
        // The top right height is written last, out of index order, because the reader takes it
        // from version 6 on.
        ar << m_txtHigh[VOR_FIELD_TITLE] << m_txtHigh[VOR_FIELD_HEAD1] << m_txtHigh[VOR_FIELD_HEAD2]
           << m_txtHigh[VOR_FIELD_HEAD3] << m_txtHigh[VOR_FIELD_FOOTLEFT] << m_txtHigh[VOR_FIELD_FOOTMID]
           << m_txtHigh[VOR_FIELD_FOOTRIGHT] << m_txtHigh[VOR_FIELD_TOPRIGHT];
        for (CVor_Variable* v : order)
            v->Serialize(ar);
        ar << m_showTitle << m_hasCover;
        m_cover.Serialize(ar);
        return;
    }

    int version = 0;
    ar >> version;
    if (version <= 0)
        version = 5;
    if (version < 3 || version > 9)
        throw int(VOR_ERR_VERSION);
    UINT u = 0;
    ar >> u;
    m_paper = u;
    ar >> m_orientation >> m_customW >> m_customH;
    ar >> m_rowHigh;
    ar >> m_marginTop >> m_marginBottom >> m_marginLeft >> m_marginRight >> m_gutter >> u;
    m_gutterPos = u;
    ar >> m_titleRowHigh;
    // A value that an older version lacks is not reset, so the object keeps what it had. On a
    // newly built object that is the default from the class.
    if (version >= 7)
        ar >> m_titleColorBk;
    ar >> m_rowNum >> u;
    m_fixedRows = u;
    ar >> m_titleTxtHigh;
    if (version >= 8)
        ar >> m_dayangVarHigh;
    ar >> m_spare >> m_outerBorder;
    if (version >= 5) {
        ar >> u;
        m_language = u;
    }
    ar >> m_stretchCol >> m_pageSummary >> m_pageSummaryRows;
    if (version >= 4)
        ar >> m_sumWeight >> m_sumLength >> m_sumConnect;
    int n = 0;
    ar >> n;
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Checks the count against 9 bytes per column, the least one can take, before the arrays are
    // sized from it: 1000 columns need at least 9000 bytes.
    ar.CheckCount(ULONGLONG(n), kMinColumnBytes);
    m_columnNum = n;
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    m_captions.SetSize(n);
    m_widths.SetSize(n);
    m_units.SetSize(n);
    for (int i = 0; i < n; ++i)
        ar >> m_captions[i];
    for (int i = 0; i < n; ++i)
        ar >> m_widths[i];
    for (int i = 0; i < n; ++i)
        ar >> m_units[i];
    ar >> m_txtHigh[VOR_FIELD_TITLE] >> m_txtHigh[VOR_FIELD_HEAD1] >> m_txtHigh[VOR_FIELD_HEAD2]
        >> m_txtHigh[VOR_FIELD_HEAD3] >> m_txtHigh[VOR_FIELD_FOOTLEFT] >> m_txtHigh[VOR_FIELD_FOOTMID]
        >> m_txtHigh[VOR_FIELD_FOOTRIGHT];
    if (version >= 6)
        ar >> m_txtHigh[VOR_FIELD_TOPRIGHT];
    // The version test has to match the one for the height above. Reading the top right field from
    // a version 5 file would consume the bytes of the next field.
    for (CVor_Variable* v : order)
        if (v != &m_varTopRight || version >= 6)
            v->Serialize(ar);
    if (version >= 9) {
        ar >> m_showTitle >> m_hasCover;
        m_cover.Serialize(ar);
    }
    limitLayout();
}

namespace {
template <class T>
void limit(T& v, T lo, T hi)
{
    v = v < lo ? lo : v > hi ? hi : v;
}
}

void CVor_Template::limitLayout()
{
    for (int* v : {&m_marginTop, &m_marginBottom, &m_marginLeft, &m_marginRight, &m_gutter, &m_customW, &m_customH,
                   &m_titleRowHigh, &m_rowHigh, &m_titleTxtHigh})
        limit(*v, -VOR_TEMPLATE_MAX_MM, VOR_TEMPLATE_MAX_MM);
    for (int& h : m_txtHigh)
        limit(h, -VOR_TEMPLATE_MAX_01MM, VOR_TEMPLATE_MAX_01MM);
    limit(m_dayangVarHigh, -1, VOR_TEMPLATE_MAX_01MM);
    // Written as a negated range test so that a NaN, which fails both comparisons, also falls back
    // to 4.0.
    if (!(m_outerBorder >= 0 && m_outerBorder <= VOR_TEMPLATE_MAX_01MM))
        m_outerBorder = 4.0;
    limit(m_rowNum, 0, VOR_TEMPLATE_MAX_ROWS);
    limit(m_pageSummaryRows, 0, VOR_TEMPLATE_MAX_ROWS);
    for (int i = 0; i < m_widths.GetSize(); ++i)
        limit(m_widths[i], -VOR_TEMPLATE_MAX_WIDTH, VOR_TEMPLATE_MAX_WIDTH);
}

int CVor_Template::saveTemplateFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // This is a virtual call, so a derived class that overrides Serialize stores its own form.
    return Vor_StoreArchive(path, [&](CArchive& ar) { Serialize(ar); }) ? 1 : 0;
}

int CVor_Template::loadTemplateFromFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // A Serialize that throws halfway leaves the current template as it was, because the archive
    // fills this object instead. It also starts from the class defaults, which old versions rely
    // on.
    CVor_Template loaded;
    // The qualified call bypasses overrides, so just the template part is read. Values
    // loadTemplate does not copy, such as the language, are dropped with the temporary.
    return Vor_LoadFresh(path, loaded, [](CVor_Template& t, CArchive& ar) { t.CVor_Template::Serialize(ar); },
                         [this](CVor_Template& t) { loadTemplate(&t); }, nullptr, VOR_ARCHIVE_PASS_VERSION)
               ? 1
               : 0;
}
