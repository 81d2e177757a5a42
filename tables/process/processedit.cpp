// Row editing of the detailed processing list and its whole-table undo.
#include "processtable.h"

#include "clipboard.h"

// ---- inserts ----

int CVor_ProcessTable::InsertRow(CVor_ProcessTableEditLine* line)
{
    return insertAtSelection(line);
}

void CVor_ProcessTable::InsertRow()
{
    auto* line = new CVor_ProcessTableEditLine;
    // The new line counts as filled from the start; fillTable passes over null lines without
    // writing anything.
    line->setNull(0);
    line->setSteelNull(0);
    // A result of 0 means the table did not take the line, so it is still owned here and must be
    // deleted; otherwise it must not be.
    if (!InsertRow(line)) {
        delete line;
        return;
    }
    getDefualtValueFromPrvLine(line);
    commitEdit();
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
    // The bar kind and any unknown code give a plain bar row.
    default:
        InsertRow();
        break;
    }
}

void CVor_ProcessTable::insertHeading(unsigned kind, const CString& name)
{
    auto* line = new CVor_ProcessTableEditLine(kind);
    // For a heading, setNull changes only the line's own flag, and isNull asks only that flag, so
    // the row shows although it has no bar.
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
    commitEdit();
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
    // InsertRow(int) passes an empty name, so a project heading inserted that way takes its text
    // from the first head field.
    insertHeading(VOR_PEDIT_PROJECT, name.IsEmpty() ? m_varHead1.m_formula : name);
}

void CVor_ProcessTable::AddNullLineToEnd()
{
    fillLastPage([] {
        auto* line = new CVor_ProcessTableEditLine;
        // Filler lines are null, unlike the rows InsertRow makes, so that they stay blank on the
        // page.
        line->setNull(1);
        return line;
    });
}

void CVor_ProcessTable::addPage()
{
    appendPage([] { return new CVor_ProcessTableEditLine; });
}

// ---- clipboard ----

void CVor_ProcessTable::CopyRow()
{
    copyRows(VOR_CLIP_PROCESS);
}

void CVor_ProcessTable::CutRow()
{
    cutRows(VOR_CLIP_PROCESS);
}

int CVor_ProcessTable::canPaste()
{
    return canPasteRows(VOR_CLIP_PROCESS);
}

void CVor_ProcessTable::PasteRow()
{
    // When nothing was pasted, the data is not rebuilt and no edit is committed.
    if (!pasteRows(VOR_CLIP_PROCESS))
        return;
    regenData();
    commitEdit();
}

void CVor_ProcessTable::InsertClip()
{
    insertClipRows(VOR_CLIP_PROCESS);
}

// ---- moving ----

void CVor_ProcessTable::UpRow()
{
    if (!moveSelectedRunUp())
        return;
    commitEdit();
}

void CVor_ProcessTable::DownRow()
{
    if (getSelectRow() < 0 || !moveSelectedRunDown())
        return;
    commitEdit();
}

// ---- undo ----

void CVor_ProcessTable::AddUndo()
{
    m_undo.add(*this);
    ++m_changes;
}

void CVor_ProcessTable::Undo()
{
    m_undo.undo(*this);
    // The counter goes up for undo and redo as well, so returning to an earlier state does not
    // bring back an earlier count.
    ++m_changes;
}

void CVor_ProcessTable::Redo()
{
    m_undo.redo(*this);
    ++m_changes;
}
