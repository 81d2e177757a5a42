// Row editing shared by the editable lists: inserting at the selection, empty lines at the end,
// the table clipboard and moving runs of lines. Every step that changes the lines re-lays the
// current page; the steps that finish an edit record one undo step through the table's AddUndo.
#include "tablebase.h"

#include "clipboard.h"

int CVor_TableBase::insertAtSelection(CVor_TableBaseLine* line)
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

void CVor_TableBase::fillLastPage(const std::function<CVor_TableBaseLine*()>& make)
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
        CVor_TableBaseLine* line = make();
        addLine(line);
        m_pageLines.push_back(line);
    }
}

void CVor_TableBase::appendPage(const std::function<CVor_TableBaseLine*()>& make)
{
    const int rows = pageRowNum();
    for (int i = 0; i < rows; ++i)
        addLine(make());
    clearSelect();
    endPage();
    AddUndo();
}

void CVor_TableBase::copyRows(int clipKind)
{
    if (getSelectRow() < 0)
        return;
    std::vector<CVor_TableBaseLine*> lines = selectedLines();
    g_tableClipboard.clear();
    if (clipKind == VOR_CLIP_SL)
        g_tableClipboard.setSLLines(&lines);
    else if (clipKind == VOR_CLIP_PROCESS)
        g_tableClipboard.setProcessLines(&lines);
    else
        g_tableClipboard.setSetupLines(&lines);
}

void CVor_TableBase::cutRows(int clipKind)
{
    if (getSelectRow() < 0)
        return;
    copyRows(clipKind);
    const std::vector<CVor_TableBaseLine*> lines = selectedLines();
    for (CVor_TableBaseLine* l : lines)
        takeLine(indexOfLine(l));
    for (CVor_TableBaseLine* l : lines)
        delete l;
    m_pageLines.clear();
    setPageTo(m_curPage, 1);
    clearSelect();
    commitEdit();
}

int CVor_TableBase::canPasteRows(int clipKind)
{
    if (getSelectRow() < 0 || !isContinueSelect())
        return 0;
    return (g_tableClipboard.getKind() == clipKind && g_tableClipboard.canPaste()) ? 1 : 0;
}

int CVor_TableBase::pasteRows(int clipKind)
{
    if (!canPasteRows(clipKind))
        return 0;
    CVor_TableBaseLine* last = getLine(getSelectRowEnd());
    replaceLines(selectedLines(), last ? nextLine(last) : nullptr, g_tableClipboard.getLines(clipKind));
    return 1;
}

void CVor_TableBase::insertClipRows(int clipKind)
{
    if (!canPasteRows(clipKind))
        return;
    int at = indexOfLine(getLine(getSelectRow()));
    if (at < 0)
        at = getLineCount();
    for (CVor_TableBaseLine* l : g_tableClipboard.getLines(clipKind))
        insertLine(at++, l);
    clearSelect();
    setPageTo(m_curPage, 1);
    // A step of its own: without it, Undo would go back past the operation before and the
    // inserted lines would stay.
    commitEdit();
}
