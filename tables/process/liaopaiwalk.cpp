// The walk over processing edit lines that builds bar tags: headings, element summary tags and the
// texts of a bar tag.
#include "liaopaiwalk.h"

#include "processline.h"

// The spaces before the label are part of the text closeSummary writes, so trimming them changes
// what the summary tag shows.
const char* const CVor_LiaoPaiWalk::kElementLabel = "             构件料牌";
const char* const CVor_LiaoPaiWalk::kProjectLabel = "             构件总料牌";

CVor_LiaoPaiWalk::CVor_LiaoPaiWalk(CVor_LiaoPaiTable& sheet, const CString& prefix, bool summaries,
                                   const char* projectLabel)
    : m_sheet(sheet), m_prefix(prefix), m_summaries(summaries), m_projectLabel(projectLabel)
{
}

CString CVor_LiaoPaiWalk::prefixOf(const CString& field)
{
    CString prefix = field;
    prefix.TrimRight();
    if (!prefix.IsEmpty())
        prefix += "-";
    return prefix;
}

bool CVor_LiaoPaiWalk::takeHeading(const CVor_ProcessTableEditLine& line)
{
    // levels and texts below are indexed by kind - 1, so the codes must run from 1 to 4 without a
    // gap, lowest level first.
    static_assert(VOR_PEDIT_ELEMENT == 1 && VOR_PEDIT_ELETYPE == 2 && VOR_PEDIT_STORY == 3 && VOR_PEDIT_PROJECT == 4,
                  "heading codes rise from the element to the project");
    const unsigned kind = line.getType();
    if (kind < VOR_PEDIT_ELEMENT || kind > VOR_PEDIT_PROJECT)
        return false;
    // Closing comes before any heading changes, because closeSummary reads the heading members and
    // the waiting tag belongs to the old ones.
    closeSummary(kind == VOR_PEDIT_PROJECT ? m_projectLabel : kElementLabel);
    // The heading of that level takes the line's text; the levels below it are emptied.
    CString* const levels[] = {&m_element, &m_eleType, &m_story, &m_project};
    const CString texts[] = {line.getEle(), line.getEleType(), line.getStory(), line.getProject()};
    // A story heading (3) empties m_element and m_eleType, then sets m_story; m_project stays as
    // it was.
    for (unsigned level = VOR_PEDIT_ELEMENT; level < kind; ++level)
        levels[level - 1]->Empty();
    *levels[kind - 1] = texts[kind - 1];
    if (kind == VOR_PEDIT_ELEMENT) {
        m_element.Replace("|", "\n");
        if (m_summaries) {
            // The tag takes its place in the list now, ahead of the tags appended after it, and
            // gets its texts later through the iterator, which a std::list keeps valid while
            // others are added.
            m_pendingTag = m_sheet.m_lpList.emplace(m_sheet.m_lpList.end());
            m_pending = true;
            m_first = m_last = -1;
        }
    }
    return true;
}

void CVor_LiaoPaiWalk::closeSummary(const char* label)
{
    // takeHeading closes a tag only when another heading follows, so the last one of a walk needs
    // a call of its own.
    if (!m_pending)
        return;
    CStringArray texts;
    texts.Add(m_project);
    texts.Add(m_story);
    texts.Add(m_eleType);
    CString range;
    range.Format("%s料牌%d～%d", m_prefix.GetString(), m_first, m_last);
    texts.Add(range);
    texts.Add(label);
    texts.Add(m_element);
    m_pendingTag->setData(texts, nullptr);
    m_pending = false;
}

void CVor_LiaoPaiWalk::countTag(const CVor_LiaoPai& tag)
{
    m_last = tag.m_pid;
    // The first number counted stays and the last is overwritten each time: tags 5, 6 and 7 give
    // 5～7.
    if (m_first < 1)
        m_first = m_last;
}

CStringArray CVor_LiaoPaiWalk::barTexts(const CString& tagNumber, const CString& remark, const CString& barNumber,
                                        const CString& count, const CString& spec, const CString& length,
                                        const CString& weight) const
{
    CStringArray texts;
    texts.Add(m_project);
    texts.Add(m_story);
    texts.Add(m_eleType);
    texts.Add(tagNumber);
    texts.Add(remark);
    texts.Add(m_element);
    texts.Add(barNumber);
    texts.Add(count);
    texts.Add(spec);
    texts.Add(length);
    texts.Add(weight);
    return texts;
}

CString CVor_LiaoPaiWalk::specText(const CString& spec, const CVor_LiaoPai& tag)
{
    if (tag.m_text.IsEmpty())
        return spec;
    CString text;
    text.Format("%s (%s)", spec.GetString(), tag.m_text.GetString());
    return text;
}
