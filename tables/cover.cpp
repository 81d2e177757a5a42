/*
 * Holds the cover's rows as owned variables with a list of heights beside them, and moves them
 * between covers, archives and template files. Serialize changes the cover while it reads, so
 * loading a template reads into a second cover and takes the rows over with copy afterwards.
 * clearVar empties both lists together and comes before each refill in copy and Serialize.
 */
#include "cover.h"

#include "form.h"
#include "variable.h"

namespace {
// Older default sentences and the ones that replaced them.
const char* const kOldSentences[2][2] = {
    {"抗震等级：{抗震等级} ；  保护层厚度：{保护层} mm ；锚固长度：{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}",
     "抗震等级:{抗震等级} ;保护层厚度:{保护层}mm;锚固长度:{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}"},
    {"Seismic grade：{抗震等级} ；  Cover thickness：{保护层} mm ；Anchorage length：{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}",
     "Seismic grade:{抗震等级} ;Cover thickness:{保护层}mm;Anchorage length:{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}"},
};

// The fewest bytes a stored variable takes: version, six ints, three doubles, three empty strings.
constexpr ULONGLONG kMinVariableBytes = 4 + 6 * 4 + 3 * 8 + 3;
} // namespace

CVor_TableCover::CVor_TableCover() : m_form(new CVor_Form)
{
    m_form->SetColumnCount(1);
    m_form->SetRowCount(20);
}

CVor_TableCover::~CVor_TableCover()
{
    clearVar();
    delete m_form;
}

void CVor_TableCover::initVar()
{
    if (m_rowNum < 1)
        return;
    // The heights are whole percents: 20 rows get 5 each, while 30 rows get 3 and leave 10 percent
    // over. Rows are appended, so a fresh set needs clearVar first.
    for (int i = 0; i < m_rowNum; ++i) {
        auto* v = new CVor_Variable;
        v->m_txtHigh = 50;
        v->m_align = 6;
        m_vars.push_back(v);
        m_heights.push_back(100 / m_rowNum);
    }
}

void CVor_TableCover::clearVar()
{
    for (CVor_Variable* v : m_vars)
        delete v;
    m_vars.clear();
    m_heights.clear();
}

void CVor_TableCover::copy(const CVor_TableCover* source)
{
    // Copying a cover onto itself would delete its rows before they are read.
    if (!source || source == this || source->m_vars.empty())
        return;
    m_rowNum = source->m_rowNum;
    m_colNum = source->m_colNum;
    clearVar();
    for (const CVor_Variable* v : source->m_vars) {
        auto* c = new CVor_Variable;
        c->set(v);
        m_vars.push_back(c);
    }
    m_heights = source->m_heights;
}

CVor_Variable* CVor_TableCover::getVar(int row) const
{
    return (row >= 0 && row < int(m_vars.size())) ? m_vars[size_t(row)] : nullptr;
}

CVor_Variable* CVor_TableCover::getCurVar() const
{
    return getVar(m_curRow);
}

int CVor_TableCover::HitTest(CPoint pt, int& row, int& col) const
{
    row = -1;
    col = -1;
    if (m_form)
        m_form->HitTest(pt, row, col);
    return 1;
}

void CVor_TableCover::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The reading half below depends on this order: version, row and column numbers, variables
        // with their count, then heights with theirs.
        ar << int(2) << m_rowNum << m_colNum << int(m_vars.size());
        for (CVor_Variable* v : m_vars)
            v->Serialize(ar);
        ar.WriteCount(DWORD(m_heights.size()));
        for (int h : m_heights)
            ar << h;
        return;
    }
    int version = 0;
    ar >> version;
    // Tested before anything is cleared, so an unknown version leaves the rows in place.
    if (version != 1 && version != 2)
        throw int(VOR_ERR_VERSION);
    clearVar();
    if (version >= 2)
        ar >> m_rowNum >> m_colNum;
    int n = 0;
    ar >> n;
    if (n < 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // A variable takes at least 4 + 24 + 24 + 3 = 55 bytes, which lets the count be checked before
    // any variable is made.
    ar.CheckCount(ULONGLONG(n), kMinVariableBytes);
    for (int i = 0; i < n; ++i) {
        auto* v = new CVor_Variable;
        // Listed before it is read, so that it is still owned and deleted later if its Serialize
        // throws.
        m_vars.push_back(v);
        v->Serialize(ar);
    }
    if (version >= 2) {
        const DWORD count = ar.ReadCount();
        ar.CheckCount(count, 4);
        m_heights.resize(count);
        for (DWORD i = 0; i < count; ++i)
            ar >> m_heights[i];
    } else if (n > 0 && m_rowNum > 0) {
        // Version 1 stores no heights or row number, so the rows share the area by the number the
        // cover already has: the default 20 gives 5 each.
        m_heights.assign(size_t(m_rowNum), 100 / m_rowNum);
    }
    // Only a formula that equals an old sentence as a whole is replaced; one that was edited
    // stays.
    for (CVor_Variable* v : m_vars)
        for (const auto& pair : kOldSentences)
            if (v->m_formula == pair[0])
                v->m_formula = pair[1];
}

int CVor_TableCover::saveToFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    return Vor_StoreArchive(path, [&](CArchive& ar) { Serialize(ar); }) ? 1 : 0;
}

int CVor_TableCover::loadFromFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // A template without rows changes nothing here, because copy returns early for it.
    CVor_TableCover loaded;
    return Vor_LoadFresh(path, loaded, [](CVor_TableCover& c, CArchive& ar) { c.Serialize(ar); },
                         [this](CVor_TableCover& c) { copy(&c); })
               ? 1
               : 0;
}
