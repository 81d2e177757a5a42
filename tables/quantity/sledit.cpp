// Row editing of the quantity list, its whole-table undo and its own commands: numbering the
// bars, clearing the numbers and the summary settings.
#include "sltable.h"

#include "bartext.h"
#include "clipboard.h"
#include "prompts.h"

#include <functional>
#include <unordered_map>

// ---- inserts ----

int CVor_SLTable::InsertRow(CVor_SLTableLine* line)
{
    return insertAtSelection(line);
}

void CVor_SLTable::InsertRow()
{
    auto* line = new CVor_SLTableLine;
    line->setNull(0);
    if (!InsertRow(line)) {
        delete line;
        return;
    }
    getDefualtValueFromPrvLine(line);
    AddUndo();
    setModified(1);
}

void CVor_SLTable::InsertRow(int kind)
{
    if (kind == VOR_SL_ELEMENT)
        InsertEleRow(CString());
    else if (kind == VOR_SL_ELETYPE)
        InsertEleTypeRow(CString());
    else
        InsertRow();
}

void CVor_SLTable::insertHeading(int kind, const CString& name)
{
    auto* line = new CVor_SLTableLine(kind);
    line->setNull(0);
    if (kind == VOR_SL_ELEMENT)
        line->setElement(name);
    else
        line->setEleType(name);
    if (!InsertRow(line)) {
        delete line;
        return;
    }
    AddUndo();
    setModified(1);
}

void CVor_SLTable::InsertEleRow(const CString& name)
{
    insertHeading(VOR_SL_ELEMENT, name);
}

void CVor_SLTable::InsertEleTypeRow(const CString& name)
{
    insertHeading(VOR_SL_ELETYPE, name);
}

void CVor_SLTable::getDefualtValueFromPrvLine(CVor_SLTableLine* line)
{
    if (!line)
        return;
    auto* prev = static_cast<CVor_SLTableLine*>(getPrvLine(line, 1));
    if (!prev || !prev->isSteelLine())
        return;
    CVor_Steel* bar = line->getBar();
    bar->CVor_Armix::set(prev->getBar());
    bar->setSteelId(getNextNumberText(prev->getBar()->getSteelId()));
}

void CVor_SLTable::AddNullLineToEnd()
{
    fillLastPage([] {
        auto* line = new CVor_SLTableLine;
        line->setNull(1);
        return line;
    });
}

void CVor_SLTable::addPage()
{
    appendPage([] {
        auto* line = new CVor_SLTableLine;
        line->setNull(1);
        return line;
    });
}

// ---- clipboard and moving ----

void CVor_SLTable::CopyRow()
{
    copyRows(VOR_CLIP_SL);
}

void CVor_SLTable::CutRow()
{
    cutRows(VOR_CLIP_SL);
}

int CVor_SLTable::canPaste()
{
    return canPasteRows(VOR_CLIP_SL);
}

void CVor_SLTable::PasteRow()
{
    if (!pasteRows(VOR_CLIP_SL))
        return;
    setModified(1);
    AddUndo();
}

void CVor_SLTable::InsertClip()
{
    insertClipRows(VOR_CLIP_SL);
}

void CVor_SLTable::UpRow()
{
    if (!moveSelectedRunUp())
        return;
    AddUndo();
    setModified(1);
}

void CVor_SLTable::DownRow()
{
    if (getSelectRow() < 0 || !moveSelectedRunDown())
        return;
    AddUndo();
    setModified(1);
}

// ---- whole lists ----

void CVor_SLTable::copy(const CVor_SLTable* other)
{
    if (!other || other == this)
        return;
    CVor_TableBase::copy(other);
    clearnAllLineOnly();
    for (CVor_TableBaseLine* l : other->m_lines) {
        auto* c = new CVor_SLTableLine;
        c->copy(static_cast<const CVor_SLTableLine*>(l));
        m_lines.push_back(c);
    }
    linesChanged(0);
    m_rules = other->m_rules;
}

void CVor_SLTable::append(const CVor_SLTable* other)
{
    if (!other)
        return;
    for (CVor_TableBaseLine* l : other->m_lines) {
        auto* c = new CVor_SLTableLine;
        c->copy(static_cast<const CVor_SLTableLine*>(l));
        addLine(c);
    }
    setPageTo(m_curPage, 1);
    clearSelect();
    setModified(1);
    AddUndo();
}

void CVor_SLTable::import(std::vector<CVor_TableBaseLine*> lines)
{
    int at = getSelectRow() >= 0 ? indexOfLine(getLine(getSelectRow())) : -1;
    if (getSelectRow() < 0)
        clearNullLineOfEnd();
    if (at < 0)
        at = getLineCount();
    for (CVor_TableBaseLine* l : lines)
        insertLine(at++, l);
    clearNullLineOfEnd();
    setPageTo(m_curPage, 1);
    clearSelect();
    setModified(1);
    AddUndo();
}

// ---- undo ----

void CVor_SLTable::AddUndo()
{
    m_undo.add(*this);
}

void CVor_SLTable::Undo()
{
    m_undo.undo(*this);
}

void CVor_SLTable::Redo()
{
    m_undo.redo(*this);
}

// ---- numbering ----

void CVor_SLTable::numSteel(int wholeTable, int merge)
{
    int counter = 1;
    // The numbered bars of the current range, in order, by grade, diameter and kind (what isSame
    // compares first), so that a merge looks only at bars that can be equal.
    struct Key
    {
        int grade;
        float dn;
        int type;
        bool operator==(const Key& o) const { return grade == o.grade && dn == o.dn && type == o.type; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            size_t h = std::hash<int>()(k.grade);
            h = h * 31 + std::hash<float>()(k.dn);
            return h * 31 + std::hash<int>()(k.type);
        }
    };
    std::unordered_map<Key, std::vector<CVor_SLTableLine*>, KeyHash> index;
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (!wholeTable && line->isElementLine()) {
            counter = 1;
            index.clear();
        }
        if (!line->isSteelLine() || line->isNull())
            continue;
        CVor_Steel* bar = line->getBar();
        const Key key{bar->getGrade(), bar->getDN(), bar->getSteelType()};
        if (merge) {
            CVor_SLTableLine* same = nullptr;
            for (CVor_SLTableLine* n : index[key]) {
                if (!n->isNull() && bar->isSame(n->getBar())) {
                    same = n;
                    break;
                }
            }
            if (same) {
                bar->setSteelId(same->getBar()->getSteelId());
                continue;
            }
        }
        CString s;
        s.Format("%d", counter++);
        bar->setSteelId(s);
        index[key].push_back(line);
    }
    setPageTo(m_curPage, 1);
    AddUndo();
    setModified(1);
}

void CVor_SLTable::clearNum()
{
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (line->isSteelLine() && !line->isNull())
            line->getBar()->setSteelId(CString());
    }
    setPageTo(m_curPage, 1);
    AddUndo();
    setModified(1);
}

int CVor_SLTable::setSumray()
{
    CVor_SortRules edited(m_rules);
    const int result = Vor_RunTableDialog(VOR_DLG_TABLE_SUMMARY_SET, this, &edited);
    if (result != IDOK)
        return result;
    m_rules = edited;
    setModified(1);
    // The change is a step of its own, so the next Undo does not silently take it back.
    AddUndo();
    return result;
}
