/*
 * Fills, copies, joins and stores processing bars together with their tags. Values shared with a
 * plain bar are copied by the base class, after which the end connections are adjusted; copying
 * from another processing bar also brings its tags, processing id and source numbers. Joining adds
 * an equal bar's tags, count and source numbers to this one, and merging can then reduce the tags
 * to one. The tags live in m_lpArray, and m_rows holds the table height worked out from their
 * number.
 */
#include "processsteel.h"

#include <climits>

#include "afxarchive.h"

CVor_LiaoPai::CVor_LiaoPai(int num, int pid, int third, CString text, int flag)
    : m_num(num), m_pid(pid), m_third(third), m_flag(flag), m_text(text)
{
}

bool CVor_LiaoPai::operator==(const CVor_LiaoPai& other) const
{
    return m_num == other.m_num && m_pid == other.m_pid && m_third == other.m_third && m_flag == other.m_flag &&
           m_text.CompareNoCase(other.m_text) == 0;
}

// --- Processing bar ------------------------------------------------------------------------------

CVor_ProcessSteel::CVor_ProcessSteel()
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

// The source is not const because set hands its arrays to setLp and setOriginalBH, which take
// non-const references.
CVor_ProcessSteel::CVor_ProcessSteel(CVor_ProcessSteel& other) : CVor_ProcessSteel()
{
    m_rows = 1;
    m_pid = 0;
    m_null = 1;
    set(&other);
}

CVor_ProcessSteel& CVor_ProcessSteel::operator=(CVor_ProcessSteel& other)
{
    // Without this test a self-assignment would reset the three fields below, and set would then
    // return without restoring them.
    if (&other == this)
        return *this;
    m_rows = 1;
    m_pid = 0;
    m_null = 1;
    set(&other);
    return *this;
}

CVor_ProcessSteel::~CVor_ProcessSteel() = default;

// Leaves the tags, processing id, null flag and source numbers as they are; the overload for a
// processing bar copies those too.
void CVor_ProcessSteel::set(const CVor_Armix* bar)
{
    if (!bar || bar == this)
        return;
    CVor_Armix::set(bar);
    normalizeConnections();
}

void CVor_ProcessSteel::set(CVor_ProcessSteel* other)
{
    if (!other || other == this)
        return;
    CVor_Armix::set(other);
    setLp(other->m_lpArray);
    m_pid = other->m_pid;
    m_null = other->m_null;
    setOriginalBH(other->m_sourceBH);
    normalizeConnections();
}

// Must run after the base copy, since it reads the styles and diameter just taken over. The test
// for sleeves relies on the order of the style constants: each style above
// VOR_CONNECT_PRESS_SLEEVE gets this bar's own thread and diameter as those of the joined bar.
void CVor_ProcessSteel::normalizeConnections()
{
    for (CVor_Connect* c : {&m_lConnect, &m_rConnect}) {
        if (c->m_style == VOR_CONNECT_TIE_LAP) {
            c->m_style = VOR_CONNECT_NONE;
        } else if (c->m_style > VOR_CONNECT_PRESS_SLEEVE) {
            c->m_siKouOrther = c->m_siKou;
            c->m_dnOrther = m_dn;
        }
    }
}

// --- Tags --------------------------------------------------------------------------------------

void CVor_ProcessSteel::AddLp(int num, int pid, int third, CString text, int flag)
{
    AddLp(CVor_LiaoPai(num, pid, third, text, flag));
}

void CVor_ProcessSteel::AddLp(CVor_LiaoPai tag)
{
    m_lpArray.Add(tag);
    m_rows = resetRows();
}

void CVor_ProcessSteel::deleteLp(CVor_LiaoPai tag)
{
    for (int i = 0; i < m_lpArray.GetSize(); ++i) {
        // Only the first equal tag goes, even when there are duplicates.
        if (m_lpArray[i] == tag) {
            m_lpArray.RemoveAt(i);
            return;
        }
    }
}

void CVor_ProcessSteel::setLp(CArray<CVor_LiaoPai, CVor_LiaoPai>& tags)
{
    // Clearing the array first would destroy the source when both are the same array.
    if (&tags == &m_lpArray) {
        m_rows = resetRows();
        return;
    }
    m_lpArray.RemoveAll();
    m_lpArray.FreeExtra();
    for (int i = 0; i < tags.GetSize(); ++i)
        m_lpArray.Add(tags[i]);
    m_rows = resetRows();
}

void CVor_ProcessSteel::setLpNum(int num, int index)
{
    if (index >= 0 && index < m_lpArray.GetSize())
        m_lpArray[index].m_num = num;
}

void CVor_ProcessSteel::getLpArray(CArray<CVor_LiaoPai, CVor_LiaoPai>& out) const
{
    for (int i = 0; i < m_lpArray.GetSize(); ++i)
        out.Add(m_lpArray[i]);
}

void CVor_ProcessSteel::getLpID(CStringArray& out) const
{
    for (int i = 0; i < m_lpArray.GetSize(); ++i) {
        // Only neighbours are compared, so ids 3, 3, 5, 3 give "3", "5", "3". The results are
        // appended to whatever out already holds.
        if (i > 0 && m_lpArray[i].m_pid == m_lpArray[i - 1].m_pid)
            continue;
        CString id;
        id.Format("%d", m_lpArray[i].m_pid);
        out.Add(id);
    }
}

int CVor_ProcessSteel::resetRows() const
{
    // Rounds up: 0 tags need 0 rows, 1 to 3 need 1, and 4 need 2. The caller has to store the
    // result in m_rows.
    return (m_lpArray.GetSize() + 2) / 3;
}

int CVor_ProcessSteel::join(CVor_ProcessSteel& other)
{
    if (&other == this || !isSame(&other))
        return 0;
    joinSame(other);
    return 1;
}

void CVor_ProcessSteel::joinSame(CVor_ProcessSteel& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < other.m_lpArray.GetSize(); ++i) {
        CVor_LiaoPai tag(other.m_lpArray[i]);
        // The copied tag gets the whole count of the other bar in place of its own; the other
        // bar's tags stay unchanged.
        tag.m_num = other.m_num;
        m_lpArray.Add(tag);
    }
    // Counts read from a file may be anything: the sum stops at the int limits.
    const long long sum = (long long)m_num + other.m_num;
    m_num = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
    m_multiGroup = other.m_multiGroup;
    for (int i = 0; i < other.m_sourceBH.GetSize(); ++i)
        m_sourceBH.Add(other.m_sourceBH[i]);
}

void CVor_ProcessSteel::merge()
{
    // A single tag is left as it is, with its own count and m_third. Tags of 3 and 4 on a bar
    // counting 7 become one tag of 7 with the first tag's id and text.
    if (m_lpArray.GetSize() <= 1)
        return;
    CVor_LiaoPai first(m_lpArray[0]);
    first.m_num = m_num;
    first.m_third = 0;
    m_lpArray.RemoveAll();
    m_lpArray.Add(first);
}

// --- Source numbers ----------------------------------------------------------------------------

void CVor_ProcessSteel::addOriginalBH(CString text, int count)
{
    m_sourceBH.Add(OriginalBH(text, count));
}

void CVor_ProcessSteel::addOriginalBH(OriginalBH source)
{
    m_sourceBH.Add(source);
}

void CVor_ProcessSteel::setOriginalBH(CArray<OriginalBH, OriginalBH>& list)
{
    if (&list == &m_sourceBH)
        return;
    m_sourceBH.RemoveAll();
    m_sourceBH.FreeExtra();
    for (int i = 0; i < list.GetSize(); ++i)
        m_sourceBH.Add(list[i]);
}

int CVor_ProcessSteel::isAvailable() const
{
    if (m_grade != 0 && m_autoLength)
        return 1;
    // Also reached by an automatic length with grade 0, which then needs a count of at least 1. A
    // fixed length of 0.5 with count 0 fails both tests.
    if ((!m_autoLength && m_length >= 1.0f) || m_num >= 1)
        return 1;
    return 0;
}

// --- Stored form -------------------------------------------------------------------------------

void CVor_ProcessSteel::Serialize(CArchive& ar)
{
    CVor_ModelReference::Serialize(ar);
    if (ar.IsStoring()) {
        ar << 1 << m_steelId << m_num << m_dn << m_grade << m_steelType << m_autoLength << m_length << m_aux
           << m_remark << m_ownFactors;
        // The three factors are in the stream only when the flag before them is nonzero, so
        // reading must get the flag first and branch the same way.
        if (m_ownFactors)
            ar << m_factorBelow91 << m_factor180 << m_factor135;
        ar << m_rows << m_pid << m_null << m_lpArray.GetSize();
        for (int i = 0; i < m_lpArray.GetSize(); ++i) {
            const CVor_LiaoPai& t = m_lpArray[i];
            ar << t.m_num << t.m_pid << t.m_third << t.m_text;
        }
        return;
    }
    // The old tags go before the version is checked, so a load that fails there leaves the bar
    // without tags.
    m_lpArray.RemoveAll();
    m_lpArray.FreeExtra();
    int version = 0;
    ar >> version;
    if (version != 1)
        throw int(VOR_ERR_VERSION);
    ar >> m_steelId >> m_num >> m_dn >> m_grade >> m_steelType >> m_autoLength >> m_length >> m_aux >> m_remark >>
        m_ownFactors;
    if (m_ownFactors)
        ar >> m_factorBelow91 >> m_factor180 >> m_factor135;
    int count = 0;
    ar >> m_rows >> m_pid >> m_null >> count;
    // Tested before the cast below, which would turn a negative count into a huge unsigned one.
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Three numbers and at least the one-byte length of the text per tag.
    ar.CheckCount(ULONGLONG(count), 13);
    for (int i = 0; i < count; ++i) {
        CVor_LiaoPai t;
        ar >> t.m_num >> t.m_pid >> t.m_third >> t.m_text;
        m_lpArray.Add(t);
    }
}
