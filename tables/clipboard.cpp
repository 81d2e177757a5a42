/*
 * Both halves of a copy and paste go through clone(): storing keeps lines of its own and reading
 * hands out new ones. The source table may therefore change or delete its lines in between, and
 * one copy can be pasted many times. One kind stands for the whole content, and the readers give
 * nothing when asked for another.
 */
#include "clipboard.h"

#include "clipseq.h"
#include "tablebase.h"

CVor_TableClipboard g_tableClipboard;

CVor_TableClipboard::~CVor_TableClipboard()
{
    clear();
}

void CVor_TableClipboard::clear()
{
    for (CVor_TableBaseLine* l : m_lines)
        delete l;
    // The pointers are dead now and must go, since the destructor and later store calls clear
    // again.
    m_lines.clear();
}

int CVor_TableClipboard::addLine(CVor_TableBaseLine* line, int kind, int clearFirst)
{
    if (!line)
        return 0;
    // The kind covers all the held lines, so a line of another kind needs clearFirst.
    m_kind = kind;
    if (clearFirst)
        clear();
    m_lines.push_back(line->clone());
    m_stamp = GetClipboardSequenceNumber();
    return 1;
}

int CVor_TableClipboard::addSetupLine(CVor_TableBaseLine* line, int clearFirst)
{
    return addLine(line, VOR_CLIP_SETUP, clearFirst);
}

int CVor_TableClipboard::addProcessLine(CVor_TableBaseLine* line, int clearFirst)
{
    return addLine(line, VOR_CLIP_PROCESS, clearFirst);
}

int CVor_TableClipboard::addSLLine(CVor_TableBaseLine* line, int clearFirst)
{
    return addLine(line, VOR_CLIP_SL, clearFirst);
}

int CVor_TableClipboard::setLines(const std::vector<CVor_TableBaseLine*>* lines, int kind)
{
    if (!lines)
        return 0;
    clear();
    m_kind = kind;
    // Null entries are skipped. An empty list still replaces the content, and canPaste then gives
    // 0.
    for (CVor_TableBaseLine* l : *lines)
        if (l)
            m_lines.push_back(l->clone());
    m_stamp = GetClipboardSequenceNumber();
    return 1;
}

int CVor_TableClipboard::setSetupLines(const std::vector<CVor_TableBaseLine*>* lines)
{
    return setLines(lines, VOR_CLIP_SETUP);
}

int CVor_TableClipboard::setProcessLines(const std::vector<CVor_TableBaseLine*>* lines)
{
    return setLines(lines, VOR_CLIP_PROCESS);
}

int CVor_TableClipboard::setSLLines(const std::vector<CVor_TableBaseLine*>* lines)
{
    return setLines(lines, VOR_CLIP_SL);
}

int CVor_TableClipboard::setText(CString text, int kind)
{
    m_kind = kind;
    m_text = text;
    m_stamp = GetClipboardSequenceNumber();
    return 1;
}

int CVor_TableClipboard::canPaste() const
{
    switch (m_kind) {
    case VOR_CLIP_NONE:
        return 0;
    case VOR_CLIP_SETUP:
    case VOR_CLIP_PROCESS:
    case VOR_CLIP_SL:
        return m_lines.empty() ? 0 : 1;
    case VOR_CLIP_TEXT:
        return m_text.IsEmpty() ? 0 : 1;
    // A kind outside the enum, as setText accepts, counts as pasteable without a look at the text.
    default:
        return 1;
    }
}

std::vector<CVor_TableBaseLine*> CVor_TableClipboard::getLines(int kind) const
{
    std::vector<CVor_TableBaseLine*> out;
    if (kind != m_kind)
        return out;
    out.reserve(m_lines.size());
    for (const CVor_TableBaseLine* l : m_lines)
        out.push_back(l->clone());
    return out;
}

CString CVor_TableClipboard::getText(int kind) const
{
    return kind == m_kind ? m_text : CString();
}

int CVor_TableClipboard::isCurrent() const
{
    // Before the first store the stamp is 0, which a sequence number of 0 would match; the kind
    // test rules that out.
    return (m_kind != VOR_CLIP_NONE && GetClipboardSequenceNumber() == m_stamp) ? 1 : 0;
}
