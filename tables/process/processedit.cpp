// Row editing of the detailed processing list and its whole-table undo.
#include "processtable.h"

#include "clipboard.h"

#include <algorithm>


// ---- inserts ----

int CVor_ProcessTable::InsertRow(CVor_ProcessTableEditLine* line)
{
    if (!line || getSelectRow() < 0)
        return 0;
    const int at = indexOfLine(getLine(getSelectRow()));
    insertLine(at < 0 ? getLineCount() : at, line);
    clearNullLineOfEnd();
    setPageTo(m_curPage, 1);
    setModified(1);
    return 1;
}

void CVor_ProcessTable::InsertRow()
{
    auto* line = new CVor_ProcessTableEditLine;
    line->setNull(0);
    line->setSteelNull(0);
    if (!InsertRow(line)) {
        delete line;
        return;
    }
    getDefualtValueFromPrvLine(line);
    AddUndo();
    setModified(1);
}

void CVor_ProcessTable::InsertRow(int kind)
{
    switch (kind) {
    case VOR_PEDIT_ELEMENT:
        InsertEleRow(CString());
        break;
    case VOR_PEDIT_ELETYPE:
        InsertEleTypeRow(CString());
        break;
    case VOR_PEDIT_STORY:
        InsertStoryRow(CString());
        break;
    case VOR_PEDIT_PROJECT:
        InsertProjectRow(CString());
        break;
    default:
        InsertRow();
        break;
    }
}

void CVor_ProcessTable::insertHeading(unsigned kind, const CString& name)
{
    auto* line = new CVor_ProcessTableEditLine(kind);
    line->setNull(0);
    line->setSteelNull(1);
    switch (kind) {
    case VOR_PEDIT_ELEMENT:
        line->setEle(name);
        break;
    case VOR_PEDIT_ELETYPE:
        line->setEleType(name);
        break;
    case VOR_PEDIT_STORY:
        line->setStory(name);
        break;
    default:
        line->setProject(name);
        break;
    }
    if (!InsertRow(line)) {
        delete line;
        return;
    }
    AddUndo();
    setModified(1);
}

void CVor_ProcessTable::InsertEleRow(const CString& name)
{
    insertHeading(VOR_PEDIT_ELEMENT, name);
}

void CVor_ProcessTable::InsertEleTypeRow(const CString& name)
{
    insertHeading(VOR_PEDIT_ELETYPE, name);
}

void CVor_ProcessTable::InsertStoryRow(const CString& name)
{
    insertHeading(VOR_PEDIT_STORY, name);
}

void CVor_ProcessTable::InsertProjectRow(const CString& name)
{
    insertHeading(VOR_PEDIT_PROJECT, name.IsEmpty() ? m_varHead1.m_formula : name);
}

void CVor_ProcessTable::AddNullLineToEnd()
{
    if (m_curPage < 1 || m_curPage != m_pages)
        return;
    int left = pageRowNum();
    for (CVor_TableBaseLine* l : m_pageLines) {
        if (l->getRows() > left)
            return;
        left -= l->getRows();
    }
    for (; left > 0; --left) {
        auto* line = new CVor_ProcessTableEditLine;
        line->setNull(1);
        addLine(line);
        m_pageLines.push_back(line);
    }
}

void CVor_ProcessTable::addPage()
{
    const int rows = pageRowNum();
    for (int i = 0; i < rows; ++i)
        addLine(new CVor_ProcessTableEditLine);
    clearSelect();
    endPage();
    AddUndo();
}

// ---- clipboard ----

void CVor_ProcessTable::CopyRow()
{
    if (getSelectRow() < 0)
        return;
    g_tableClipboard.clear();
    int first = 1;
    for (CVor_TableBaseLine* l : selectedLines()) {
        g_tableClipboard.addProcessLine(l, first);
        first = 0;
    }
}

void CVor_ProcessTable::CutRow()
{
    if (getSelectRow() < 0)
        return;
    g_tableClipboard.clear();
    const std::vector<CVor_TableBaseLine*> lines = selectedLines();
    int first = 1;
    for (CVor_TableBaseLine* l : lines) {
        g_tableClipboard.addProcessLine(l, first);
        first = 0;
        takeLine(indexOfLine(l));
    }
    for (CVor_TableBaseLine* l : lines)
        delete l;
    m_pageLines.clear();
    setPageTo(m_curPage, 1);
    clearSelect();
    setModified(1);
    AddUndo();
}

int CVor_ProcessTable::canPaste()
{
    if (getSelectRow() < 0 || !isContinueSelect())
        return 0;
    return (g_tableClipboard.getKind() == VOR_CLIP_PROCESS && g_tableClipboard.canPaste()) ? 1 : 0;
}

void CVor_ProcessTable::PasteRow()
{
    if (!canPaste())
        return;
    CVor_TableBaseLine* last = getLine(getSelectRowEnd());
    replaceLines(selectedLines(), last ? nextLine(last) : nullptr, g_tableClipboard.getLines(VOR_CLIP_PROCESS));
    regenData();
    setModified(1);
    AddUndo();
}

void CVor_ProcessTable::InsertClip()
{
    if (!canPaste())
        return;
    int at = indexOfLine(getLine(getSelectRow()));
    if (at < 0)
        at = getLineCount();
    for (CVor_TableBaseLine* l : g_tableClipboard.getLines(VOR_CLIP_PROCESS))
        insertLine(at++, l);
    clearSelect();
    setPageTo(m_curPage, 1);
    setModified(1);
    // A step of its own: without it, Undo would go back past the operation before and the
    // inserted lines would be lost.
    AddUndo();
}

// ---- moving ----

void CVor_ProcessTable::UpRow()
{
    if (!moveSelectedRunUp())
        return;
    AddUndo();
    setModified(1);
}

void CVor_ProcessTable::DownRow()
{
    if (getSelectRow() < 0 || !moveSelectedRunDown())
        return;
    AddUndo();
    setModified(1);
}

// ---- undo ----

void CVor_ProcessTable::AddUndo()
{
    m_undo.add(*this);
}

void CVor_ProcessTable::Undo()
{
    m_undo.undo(*this);
}

void CVor_ProcessTable::Redo()
{
    m_undo.redo(*this);
}
