#pragma once
// The walk over processing edit lines that both the processing list and the bar list make to build
// their bar tags: the headings (project, story, element type, element) every tag carries, the
// element summary tag that waits for the range of its own bars' tag numbers, and the texts of a
// bar tag around what the list itself makes of the bar (number, count, length, weight).
#include "liaopaitable.h"

#include <list>

class CVor_LiaoPai;
class CVor_ProcessTableEditLine;

class CVor_LiaoPaiWalk
{
public:
    // The label of a summary tag, and of one a project heading closes on the processing list.
    static const char* const kElementLabel;
    static const char* const kProjectLabel;

    // Tags go into the sheet's store. summaries: element headings open element summary tags;
    // projectLabel: the label of a summary tag that a project heading closes.
    CVor_LiaoPaiWalk(CVor_LiaoPaiTable& sheet, const CString& prefix, bool summaries, const char* projectLabel);

    // The tag-number prefix of a list: its second header field, trimmed, with "-" after it when
    // not empty.
    static CString prefixOf(const CString& field);

    // A heading line closes the waiting summary tag, takes its text and empties the headings below
    // it; an element heading (its "|" as line breaks) opens the next summary tag. False for a line
    // of another kind, which is left alone.
    bool takeHeading(const CVor_ProcessTableEditLine& line);
    // Gives the waiting summary tag (if any) its texts: the headings, the range of the tag numbers
    // counted since it opened, the label and the element.
    void closeSummary(const char* label = kElementLabel);
    // Counts a bar tag into the range of the waiting summary tag.
    void countTag(const CVor_LiaoPai& tag);

    // The eleven texts of a bar tag: the headings with what the list made of the bar and the tag.
    CStringArray barTexts(const CString& tagNumber, const CString& remark, const CString& barNumber,
                          const CString& count, const CString& spec, const CString& length,
                          const CString& weight) const;
    // The specification with the tag's own text, if it has one, in brackets.
    static CString specText(const CString& spec, const CVor_LiaoPai& tag);

    const CString& prefix() const { return m_prefix; }

private:
    CVor_LiaoPaiTable& m_sheet;
    const CString m_prefix;
    const bool m_summaries;
    const char* const m_projectLabel;
    CString m_project, m_story, m_eleType, m_element;
    // The range of tag numbers of the waiting summary tag.
    int m_first = -1, m_last = -1;
    bool m_pending = false;
    std::list<CVor_LiaoPaiTableLine>::iterator m_pendingTag;
};
