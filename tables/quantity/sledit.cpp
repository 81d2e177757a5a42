// Row editing of the quantity list, its whole-table undo and its own commands: numbering the
// bars, clearing the numbers and the summary settings.
#include "sltable.h"

#include "bartext.h"
#include "clipboard.h"
#include "prompts.h"

#include <cmath>
#include <functional>
#include <unordered_map>

// ---- inserts ----

int CVor_SLTable::InsertRow(CVor_SLTableLine* line)
{
    // Answers 0 when the line was not taken; the caller then still owns it and has to delete it,
    // as the two callers here do.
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
    // The line has to be in the list already, because the defaults come from the line found before
    // it.
    getDefualtValueFromPrvLine(line);
    commitEdit();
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
    commitEdit();
}

void CVor_SLTable::InsertEleRow(const CString& name)
{
    insertHeading(VOR_SL_ELEMENT, name);
}

void CVor_SLTable::InsertEleTypeRow(const CString& name)
{
    insertHeading(VOR_SL_ELETYPE, name);
}

// Copies the bar of the line just before and gives it the number that follows. A line with no
// predecessor, or one right below a heading, stays as it is.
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
    // The callback makes a fresh null line on each call; numbering and clearing of numbers pass
    // over such lines.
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
    commitEdit();
}

void CVor_SLTable::InsertClip()
{
    insertClipRows(VOR_CLIP_SL);
}

void CVor_SLTable::UpRow()
{
    if (!moveSelectedRunUp())
        return;
    commitEdit();
}

void CVor_SLTable::DownRow()
{
    if (getSelectRow() < 0 || !moveSelectedRunDown())
        return;
    commitEdit();
}

// ---- whole lists ----

void CVor_SLTable::copy(const CVor_SLTable* other)
{
    // Copying a list onto itself would clear the very lines it is about to read.
    if (!other || other == this)
        return;
    CVor_TableBase::copy(other);
    clearnAllLineOnly();
    // Each line is copied, so the two lists share none. The copies go straight into m_lines, hence
    // the single linesChanged call after the loop.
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
    commitEdit();
}

void CVor_SLTable::import(std::vector<CVor_TableBaseLine*> lines)
{
    // The lines are inserted as they come, not copied as in append. With a selected row they go in
    // from that line's index; without one the null lines at the end are dropped first, so a list
    // of 10 lines of which the last 3 are null receives the import from index 7.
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
    commitEdit();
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

namespace {

// The numbered bars of one numbering range, found by what isSame compares first: grade,
// diameter, kind and the length in 0.1 mm slots (isSame allows 0.1 mm), so that a merge compares
// a bar only with bars that can be equal to it.
class NumberedBars
{
public:
    void clear()
    {
        m_buckets.clear();
        m_wild.clear();
        m_seq = 0;
    }
    // The first numbered bar (in numbering order) that is the same bar, or null.
    CVor_SLTableLine* findSame(CVor_Steel* bar)
    {
        const double len = lengthOf(bar);
        // Starts with the highest possible number so that any real entry beats it.
        Entry best{~0ull, nullptr};
        auto scan = [&](const std::vector<Entry>& bucket) {
            for (const Entry& e : bucket) {
                // Entries are appended with rising numbers, so past this point the bucket has
                // nothing earlier to offer.
                if (e.seq >= best.seq)
                    break;
                if (!e.line->isNull() && bar->isSame(e.line->getBar())) {
                    best = e;
                    break;
                }
            }
        };
        // Infinite, NaN or huge lengths cannot be turned into a slot; up to 1e15 the tenfold value
        // still fits a long long.
        if (std::isfinite(len) && std::fabs(len) <= 1e15) {
            const long long slot = (long long)std::floor(len * 10.0);
            // A length of 1250.36 falls in slot 12503, while one 0.1 longer, 1250.46, falls in
            // 12504; looking at both neighbours catches pairs that straddle a slot border.
            for (long long k = slot - 1; k <= slot + 1; ++k) {
                auto it = m_buckets.find(Key{bar->getGrade(), bar->getDN(), bar->getSteelType(), k});
                if (it != m_buckets.end())
                    scan(it->second);
            }
        } else {
            // Without a slot any bucket may hold an equal bar, so all are scanned; the sequence
            // numbers still decide which match is first.
            for (auto& b : m_buckets)
                scan(b.second);
        }
        scan(m_wild);
        return best.line;
    }
    void add(CVor_SLTableLine* line)
    {
        CVor_Steel* bar = line->getBar();
        const double len = lengthOf(bar);
        // Bars with and without a slot share one sequence, so findSame can compare their order
        // across both stores.
        const Entry e{m_seq++, line};
        if (!std::isfinite(len) || std::fabs(len) > 1e15) {
            m_wild.push_back(e);
            return;
        }
        // The key is taken from the bar as it is now; changing its grade, diameter, kind or length
        // afterwards would leave it in the wrong bucket. Its number is not part of the key.
        m_buckets[Key{bar->getGrade(), bar->getDN(), bar->getSteelType(), (long long)std::floor(len * 10.0)}]
            .push_back(e);
    }

private:
    static double lengthOf(CVor_Steel* bar)
    {
        return bar->isAutoLength() ? double(bar->calculateLength(0, 1)) : double(bar->typedLength());
    }
    struct Key
    {
        int grade;
        float dn;
        int type;
        long long slot;
        bool operator==(const Key& o) const
        {
            return grade == o.grade && dn == o.dn && type == o.type && slot == o.slot;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            size_t h = std::hash<int>()(k.grade);
            h = h * 31 + std::hash<float>()(k.dn);
            h = h * 31 + std::hash<int>()(k.type);
            return h * 31 + std::hash<long long>()(k.slot);
        }
    };
    struct Entry
    {
        unsigned long long seq;
        CVor_SLTableLine* line;
    };
    std::unordered_map<Key, std::vector<Entry>, KeyHash> m_buckets;
    std::vector<Entry> m_wild; // bars without a finite length
    unsigned long long m_seq = 0;
};

} // namespace

void CVor_SLTable::numSteel(int wholeTable, int merge)
{
    // With merge, bars A, B, A, C get 1, 2, 1, 3; without it 1, 2, 3, 4. Unless the whole table is
    // one range, each element heading starts again at 1 and forgets the bars seen so far, so equal
    // bars in two elements are not merged.
    int counter = 1;
    NumberedBars numbered;
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (!wholeTable && line->isElementLine()) {
            counter = 1;
            numbered.clear();
        }
        if (!line->isSteelLine() || line->isNull())
            continue;
        CVor_Steel* bar = line->getBar();
        if (merge) {
            // The match already has its new number, since a bar is added only after being
            // numbered; the counter does not advance.
            if (CVor_SLTableLine* same = numbered.findSame(bar)) {
                bar->setSteelId(same->getBar()->getSteelId());
                continue;
            }
        }
        CString s;
        s.Format("%d", counter++);
        bar->setSteelId(s);
        numbered.add(line);
    }
    setPageTo(m_curPage, 1);
    commitEdit();
}

void CVor_SLTable::clearNum()
{
    for (CVor_TableBaseLine* l : m_lines) {
        auto* line = static_cast<CVor_SLTableLine*>(l);
        if (line->isSteelLine() && !line->isNull())
            line->getBar()->setSteelId(CString());
    }
    setPageTo(m_curPage, 1);
    commitEdit();
}

int CVor_SLTable::setSumray()
{
    // The dialog works on a copy, so leaving it by anything but OK keeps the rules as they were.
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
