/*
 * Implements the rows of the processing lists: a sheet line that holds a bar or plain texts, and
 * an edit line built on it that holds a bar or one of four headings. m_type decides which of the
 * contents counts, and most methods branch on it or do nothing for the wrong kind. A bar given to
 * setSteel is settled at once, so that it has a tag and a row count, and setID later writes the
 * final number into its tags. Edit lines are duplicated through clone and copy, and stored by
 * Serialize as a versioned record.
 */
#include "processline.h"

#include "variable.h"

#include <cmath>

namespace {

// set takes its source as non-const, so const methods drop the const here. They promise their
// callers an unchanged line, so use this only for calls that just read the bar.
CVor_ProcessSteel& mut(const CVor_ProcessSteel& bar)
{
    return const_cast<CVor_ProcessSteel&>(bar);
}

// A new line's bar carries the standard variables a stored bar reads back with, so that a list
// saved, loaded and saved again gives the same bytes.
struct StandardVars : CVor_ProcessSteel
{
    static void add(CVor_ProcessSteel& bar)
    {
        // Naming the member through the derived class meets the access rule for protected members,
        // while the pointer has the base's type and so can be called on any bar.
        void (CVor_ModelReference::*append)() = &StandardVars::appendStandardVars;
        (bar.*append)();
    }
};

} // namespace

const char* Vor_ProcessHeadingCaption(unsigned kind)
{
    switch (kind) {
    case VOR_PEDIT_ELEMENT:
        return "构件编号：";
    case VOR_PEDIT_ELETYPE:
        return "构件类型：";
    case VOR_PEDIT_STORY:
        return "所在层号：";
    case VOR_PEDIT_PROJECT:
        return "工程名称：";
    default:
        return "";
    }
}

// ---- sheet line ----

CVor_ProcessTableListLine::CVor_ProcessTableListLine()
{
    m_type = VOR_PLINE_STEEL;
    StandardVars::add(m_steel);
}

// The int is not used; it only selects the constructor for a text line.
CVor_ProcessTableListLine::CVor_ProcessTableListLine(int)
{
    m_type = VOR_PLINE_TEXT;
    StandardVars::add(m_steel);
}

CVor_ProcessTableListLine::CVor_ProcessTableListLine(const CVor_ProcessTableListLine& other)
    : CVor_TableBaseLine()
{
    // Only the bar is taken over; the base part starts fresh. The edit line's copy constructor
    // sets its own type after this one has run.
    m_type = VOR_PLINE_STEEL;
    m_steel.set(&mut(other.m_steel));
}

CVor_ProcessTableListLine::~CVor_ProcessTableListLine() = default;

bool CVor_ProcessTableListLine::isGreat(const CVor_TableBaseLine& other) const
{
    return *this == other;
}

bool CVor_ProcessTableListLine::operator==(const CVor_TableBaseLine& other) const
{
    const CVor_Armix* b = other.getSteel();
    if (!b)
        return false;
    // Both sides are cut down to CVor_Armix, so whatever a processing bar adds to that does not
    // affect equality.
    CVor_Armix x(m_steel);
    CVor_Armix y(*b);
    return x == y;
}

bool CVor_ProcessTableListLine::lessthan(const CVor_TableBaseLine*& other) const
{
    const CVor_Armix* b = other ? other->getSteel() : nullptr;
    if (!b)
        return false;
    // The other bar stands on the left: the result is true when it is the smaller one.
    return *b < m_steel;
}

void CVor_ProcessTableListLine::getTextArray(CStringArray& out) const
{
    if (m_type != VOR_PLINE_TEXT)
        return;
    for (int i = 0; i < m_texts.GetSize(); ++i)
        out.Add(m_texts[i]);
}

void CVor_ProcessTableListLine::SetText(const CStringArray& texts)
{
    if (m_type != VOR_PLINE_TEXT)
        return;
    // The array grows but does not shrink; cells beyond the new texts are blanked. Two texts set
    // over five leave the last three empty.
    if (m_texts.GetSize() < texts.GetSize())
        m_texts.SetSize(texts.GetSize());
    for (int i = 0; i < m_texts.GetSize(); ++i)
        m_texts[i] = i < texts.GetSize() ? texts[i] : CString();
    m_null = 0;
}

void CVor_ProcessTableListLine::getSteel(CVor_ProcessSteel& out) const
{
    out.set(&mut(m_steel));
}

void CVor_ProcessTableListLine::setSteel(CVor_ProcessSteel* bar)
{
    if (!bar)
        return;
    m_steel.set(bar);
    settleSteel();
}

void CVor_ProcessTableListLine::settleSteel()
{
    m_steel.setNull(0);
    if (m_steel.getLPNum() == 0) {
        // A bar whose length varies over a group gets sub number 0, like every other bar, so that
        // its tag labels run on as "料牌 1", "料牌 2" ... after numbering.
        if (m_steel.isMultiVal())
            m_steel.AddLp(m_steel.getNum(), m_steel.getPID(), 0, CString(), m_steel.getMultiGroup());
        else
            m_steel.AddLp(m_steel.getNum(), m_steel.getPID(), 0, CString(), 0);
    }
    // Taken last, once the bar has at least one tag.
    m_rows = m_steel.resetRows();
}

void CVor_ProcessTableListLine::setID(int number, int flag)
{
    if (!flag)
        return;
    const bool multi = m_steel.isMultiVal() != 0;
    // For a varying bar the tag carries the bars of one group, and m_flag the number of groups: 5
    // bars in 3 groups give 5 and 3. A plain bar of 20 gives 20 and 0.
    const int count = multi ? m_steel.getMultiGroup() : m_steel.getNum();
    const int group = multi ? m_steel.getNum() : 0;
    if (m_steel.getLPNum() == 0) {
        m_steel.AddLp(count, number, 0, CString(), group);
        return;
    }
    CArray<CVor_LiaoPai, CVor_LiaoPai>* tags = m_steel.getLpArrayPtr();
    for (int i = 0; i < tags->GetSize(); ++i) {
        CVor_LiaoPai& t = (*tags)[i];
        // All tags of the bar get the same number; m_third is left alone, so 7.1 and 7.2 stay
        // distinct.
        t.m_pid = number;
        t.m_num = count;
        t.m_flag = group;
    }
}

// ---- edit line ----

CVor_ProcessTableEditLine::CVor_ProcessTableEditLine()
{
    m_type = VOR_PEDIT_STEEL;
}

CVor_ProcessTableEditLine::CVor_ProcessTableEditLine(unsigned kind)
{
    m_type = kind;
}

CVor_ProcessTableEditLine::CVor_ProcessTableEditLine(const CVor_ProcessTableEditLine& other)
    : CVor_ProcessTableListLine(other)
{
    m_type = other.m_type;
    m_project = other.m_project;
    m_story = other.m_story;
    m_eleType = other.m_eleType;
    m_ele = other.m_ele;
}

CVor_ProcessTableEditLine::~CVor_ProcessTableEditLine() = default;

CVor_TableBaseLine* CVor_ProcessTableEditLine::clone() const
{
    auto* line = new CVor_ProcessTableEditLine;
    line->copy(this);
    return line;
}

int CVor_ProcessTableEditLine::isNull() const
{
    // A bar line is empty if either flag says so; a heading has only its own flag, since its bar
    // is not used.
    if (m_type == VOR_PEDIT_STEEL)
        return (m_null || m_steel.isNull()) ? 1 : 0;
    return m_null;
}

void CVor_ProcessTableEditLine::setNull(int null)
{
    m_null = null;
    if (m_type == VOR_PEDIT_STEEL)
        m_steel.setNull(null);
}

CString CVor_ProcessTableEditLine::getHeadingText() const
{
    switch (m_type) {
    case VOR_PEDIT_ELEMENT:
        return m_ele;
    case VOR_PEDIT_ELETYPE:
        return m_eleType;
    case VOR_PEDIT_STORY:
        return m_story;
    case VOR_PEDIT_PROJECT:
        return m_project;
    default:
        return CString();
    }
}

void CVor_ProcessTableEditLine::copy(const CVor_ProcessTableEditLine* other)
{
    if (!other || other == this)
        return;
    // Takes the combined answer, so a bar line whose bar alone was null is copied with its own
    // flag set too.
    m_null = other->isNull();
    m_lock = other->m_lock;
    m_rows = other->m_rows;
    m_type = other->m_type;
    m_project = other->m_project;
    m_story = other->m_story;
    m_eleType = other->m_eleType;
    m_ele = other->m_ele;
    m_steel.set(&mut(other->m_steel));
}

int CVor_ProcessTableEditLine::isAvailable(int& problem) const
{
    CVor_ProcessSteel& bar = mut(m_steel);
    // An empty bar has nothing to complete and passes, with problem left untouched.
    if (bar.isNull())
        return 1;
    return Vor_BarIsComplete(bar, problem);
}

// ---- the line record ----

void CVor_ProcessTableEditLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order is version, type, rows, lock, the one text that belongs to the heading kind,
        // then the bar, which headings store as well. The reading half must follow it field by
        // field.
        ar << DWORD(1) << DWORD(m_type) << m_rows << m_lock;
        switch (m_type) {
        case VOR_PEDIT_PROJECT:
            ar << m_project;
            break;
        case VOR_PEDIT_STORY:
            ar << m_story;
            break;
        case VOR_PEDIT_ELETYPE:
            ar << m_eleType;
            break;
        case VOR_PEDIT_ELEMENT:
            ar << m_ele;
            break;
        default:
            break;
        }
        m_steel.Serialize(ar);
        return;
    }
    DWORD version = 0, kind = 0;
    ar >> version;
    // Checked before anything else is read, so a record of another version leaves the line
    // unchanged.
    if (version != 1)
        throw int(VOR_ERR_VERSION);
    ar >> kind >> m_rows >> m_lock;
    m_type = kind;
    // The null flag is not in the record, so a line read back starts as filled; for a bar line
    // isNull still asks the bar.
    m_null = 0;
    switch (kind) {
    case VOR_PEDIT_PROJECT:
        ar >> m_project;
        break;
    case VOR_PEDIT_STORY:
        ar >> m_story;
        break;
    case VOR_PEDIT_ELETYPE:
        ar >> m_eleType;
        break;
    case VOR_PEDIT_ELEMENT:
        ar >> m_ele;
        break;
    default:
        break;
    }
    m_steel.Serialize(ar);
}
