/*
 * Sets up, copies, orders and stores the bar of a bar list, and converts its spacing between one
 * text and three parts. Splitting picks separators by priority rather than by position and steps
 * over double-byte characters; joining writes semicolons whichever separator was typed. The
 * archive holds the three parts separately, behind a version number that decides which later
 * fields are read and whether the grade is renumbered.
 */
#include "steel.h"

#include "afxarchive.h"

namespace {

// The byte position of ch at or after `from`, stepping over double-byte characters whose second
// byte happens to equal it (a backslash can be one); -1 when none.
int findByte(const CString& text, char ch, int from)
{
    const char* s = text.GetString();
    const int n = text.GetLength();
    // The scan starts at 0 even when `from` is larger, because only a walk from the beginning
    // tells a lead byte from a second byte. A lead byte at the very end has no partner and is
    // compared like a plain one.
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
            ++i;
            continue;
        }
        if (i >= from && s[i] == ch)
            return i;
    }
    return -1;
}

// The position of the first separator of the list that the text holds at all, searched from
// `from`; -1 when none.
int findSeparator(const CString& text, int from, const char* order)
{
    for (const char* c = order; *c; ++c) {
        const int i = findByte(text, *c, from);
        if (i >= 0)
            return i;
    }
    return -1;
}

} // namespace

CVor_Steel::CVor_Steel()
{
    m_num = 1;
    setDN(10.0f);
    m_grade = 1;
    m_steelType = 0;
    m_autoLength = 1;
    m_length = 100.0f;
    m_ownFactors = 0;
    m_steelId.Empty();
    m_outDim = 1;
    m_steelGroup = 0;
    m_kind = 0;
    m_rConnect.m_state = 0;
}

CVor_Steel::~CVor_Steel() = default;

// A null or identical source changes nothing. m_zheshu is worked out only after the base copy,
// from the bar's new data, and only if its record resolves.
void CVor_Steel::set(CVor_Steel* other)
{
    if (!other || other == this)
        return;
    m_jianju1 = other->m_jianju1;
    m_jianju2 = other->m_jianju2;
    m_jianju3 = other->m_jianju3;
    m_startRef.set(&other->m_startRef);
    CVor_Armix::set(other);
    if (resolveRecord())
        m_zheshu = getZheshu();
}

void CVor_Steel::setJianju(CString text)
{
    if (text.IsEmpty())
        return;
    // The order of the list decides, not the place in the text: "1/2;3" splits at the semicolon
    // into "1/2" and "3", while "8;10/12" gives "8", "10" and "12".
    const int i1 = findSeparator(text, 0, ";/\\',.");
    if (i1 < 0) {
        m_jianju1 = text;
        m_jianju2.Empty();
        m_jianju3.Empty();
        return;
    }
    m_jianju1 = text.Left(i1);
    const int i2 = findSeparator(text, i1 + 1, ";/\\,'.");
    if (i2 < 0) {
        m_jianju2 = text.Mid(i1 + 1);
        m_jianju3.Empty();
        return;
    }
    m_jianju2 = text.Mid(i1 + 1, i2 - i1 - 1);
    // Any further separators stay inside the third part.
    m_jianju3 = text.Mid(i2 + 1);
}

// An empty second or third part is left out together with its semicolon.
CString CVor_Steel::JianjutoString() const
{
    CString s = m_jianju1;
    if (!m_jianju2.IsEmpty())
        s += ";" + m_jianju2;
    if (!m_jianju3.IsEmpty())
        s += ";" + m_jianju3;
    return s;
}

// Orders by diameter, grade, steel type and record id. Bars equal in these four are equivalent
// whatever their number or length. The unsigned comparison would put a negative grade or type
// after the others.
bool CVor_Steel::operator<(const CVor_Steel& other) const
{
    if (m_dn != other.m_dn)
        return m_dn < other.m_dn;
    if (m_grade != other.m_grade)
        return unsigned(m_grade) < unsigned(other.m_grade);
    if (m_steelType != other.m_steelType)
        return unsigned(m_steelType) < unsigned(other.m_steelType);
    return m_recordId < other.m_recordId;
}

void CVor_Steel::Serialize(CArchive& ar)
{
    CVor_ModelReference::Serialize(ar);
    if (ar.IsStoring()) {
        // Reading must follow this exact order; a changed layout needs a new version number and a
        // matching test below.
        ar << 4 << m_steelId << m_num << m_dn << m_grade << m_steelType << m_jianju1 << m_jianju2 << m_jianju3
           << m_autoLength << m_length << m_aux << m_remark;
        m_startRef.Serialize(ar);
        ar << m_ownFactors;
        if (m_ownFactors)
            ar << m_factorBelow91 << m_factor180 << m_factor135;
        ar << DWORD(m_liaopaiNum);
        return;
    }
    int version = 0;
    ar >> version;
    if (version < 1 || version > 4)
        throw int(-100);
    ar >> m_steelId >> m_num >> m_dn >> m_grade >> m_steelType >> m_jianju1 >> m_jianju2 >> m_jianju3 >>
        m_autoLength >> m_length >> m_aux >> m_remark;
    if (version >= 2)
        m_startRef.Serialize(ar);
    ar >> m_ownFactors;
    // Without own factors the three values are not in the archive, and the fields keep what they
    // held.
    if (m_ownFactors)
        ar >> m_factorBelow91 >> m_factor180 >> m_factor135;
    if (version >= 4) {
        DWORD n = 0;
        ar >> n;
        m_liaopaiNum = unsigned(n);
    }
    if (version <= 2) {
        // The older grade numbering.
        if (m_grade == 4)
            m_grade = 32;
        else if (m_grade == 5)
            m_grade = 4;
    }
}

CVor_SortSteel::CVor_SortSteel() = default;
CVor_SortSteel::~CVor_SortSteel() = default;
