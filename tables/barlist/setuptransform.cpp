// The bar list turned into the lines of the processing lists.
#include "setuptable.h"

#include "jobstop.h"

#include "process/processline.h"
#include "samebarindex.h"
#include "sorttabrix.h"
#include "quantity/sltable.h"

#include "SteelYuanCai.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace {

// The source-number text of a bar by the merge-information style.
CString sourceText(unsigned style, const CString& member, const CString& number)
{
    // Styles 1 to 3 build the text from the member name, the bar number, or both. Style 3 puts the
    // hyphen in only when both are there: "KL1" and "3" give "KL1-3", while an empty member gives
    // just "3". Any other style leaves the text empty.
    CString t;
    switch (style) {
    case 1: return member;
    case 2: return number;
    case 3:
        if (!member.IsEmpty() && !number.IsEmpty())
            t.Format("%s-%s", member.GetString(), number.GetString());
        else
            t.Format("%s%s", member.GetString(), number.GetString());
        return t;
    default: return CString();
    }
}

// Callers work out sums and products in long long and pin the result here, so a huge count stops
// at the int limit instead of wrapping: 50000 bars in 50000 members give 2147483647, not a
// negative number.
int clampCount(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// Makes a heading line that the caller owns. A kind other than project or story is filled as an
// element. The null mark is cleared because the walks over these lines pass over any line that
// still has it.
CVor_ProcessTableEditLine* heading(unsigned kind, const CString& text)
{
    auto* line = new CVor_ProcessTableEditLine(kind);
    switch (kind) {
    case VOR_PEDIT_PROJECT: line->setProject(text); break;
    case VOR_PEDIT_STORY: line->setStory(text); break;
    default: line->setEle(text); break;
    }
    line->setNull(0);
    return line;
}

} // namespace

// Walks the list once and makes an edit line per bar, with the list headings first and an element
// heading before each counted member's bars. Equal bars can be joined here, but only within one
// member. Both int parameters are ignored, and the caller owns the returned lines.
std::vector<CVor_TableBaseLine*> CVor_SetupTable::transformProcess(int, int)
{
    // Price records taken on for the bars' specifications settle the list once, at the end.
    StoredChangeBatch stored(*this);
    std::vector<CVor_TableBaseLine*> out;
    CVor_SteelYuanCaiDataLib stockPrices;
    stockPrices.readFile(Setrix_YuanCaiFile());

    if (!m_varHead1.m_formula.IsEmpty())
        out.push_back(heading(VOR_PEDIT_PROJECT, m_varHead1.m_formula));
    if (!m_varHead2.m_formula.IsEmpty())
        out.push_back(heading(VOR_PEDIT_STORY, m_varHead2.m_formula));
    if (!m_varHead3.m_formula.IsEmpty())
        out.push_back(heading(VOR_PEDIT_ELEMENT, m_varHead3.m_formula));

    // With split on, a member that occurs n times gets n separate lines, each with the count of
    // one member; with it off, one line has the count of all n.
    const int split = m_liaopaiEleChaifen;
    const int mergeInMember = m_liaopaiGuibing;
    // Bars that stand before the first element line use this default member count and an empty
    // member name.
    int n = m_defaultEleNum;
    CString member;
    // Starts true, so bars ahead of the first element line are taken even when the scope is
    // limited to picked members.
    bool counting = true;
    const std::vector<CVor_SetupTableLine*> picked =
        m_huizong.m_scope == 1 ? pickedMembers() : std::vector<CVor_SetupTableLine*>();
    int pid = 0;
    // These pointers are borrowed from out, which holds the lines. The index stores positions in
    // this vector, so the two must be filled in step and cleared together at each new member.
    std::vector<CVor_ProcessTableEditLine*> memberLines; // the current member's bar lines
    CVor_SameBarIndex index;

    unsigned long long step = 0;
    // The lines made so far go when a stopped job leaves the walk.
    struct Owned
    {
        std::vector<CVor_TableBaseLine*>* lines;
        ~Owned()
        {
            if (lines)
                for (CVor_TableBaseLine* l : *lines)
                    delete l;
        }
    } owned{&out};
    for (CVor_TableBaseLine* base : m_lines) {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            counting = true;
            // Picked members are matched by line pointer, not by name, so two members with the
            // same name stay distinct.
            if (m_huizong.m_scope == 1)
                counting = std::find(picked.begin(), picked.end(), line) != picked.end();
            // An unpicked member leaves n, member and the merge state as they were. That does no
            // harm, because its bars are skipped until the next element line sets counting again.
            if (!counting)
                continue;
            n = line->getEleNum();
            out.push_back(heading(VOR_PEDIT_ELEMENT, line->getElement()));
            member = line->getElement();
            memberLines.clear();
            index.clear();
            continue;
        }
        CVor_Armix* bar = line->getSteel();
        if (!bar || !counting)
            continue;
        if (m_huizong.m_scope == 3 && !m_huizong.PipeiKey(bar->getSteelId()))
            continue;
        if (m_huizong.m_scope == 4 && !m_huizong.PipeiKey(bar->getRemark()))
            continue;
        // Runs after the scope filters but before the type filters below, so a bar that is dropped
        // for its type has still been through here.
        priceRecord(bar->getDN(), bar->getGrade(), bar->getSteelType(), stockPrices);
        if (m_liaopaiType == 3 && bar->isGuJin())
            continue;
        if (m_liaopaiType == 4 && !bar->isGuJin())
            continue;
        if (m_liaopaiType == 5 && bar->getSteelType() != 2)
            continue;

        const CString source = sourceText(m_rules.m_guibingShow, member, bar->getSteelId());
        const int perMember = bar->getNum();
        bool merged = false;
        if (mergeInMember) {
            auto sameAs = [&](int pos) { return memberLines[size_t(pos)]->getProcessSteel()->isSame(bar) != 0; };
            // In split mode an earlier equal bar has already made n equal lines, and each has to
            // grow. With n = 3, a bar of 5 followed by an equal bar of 4 ends as three lines of 9.
            if (split) {
                // Every equal line of the member takes the count per member.
                for (int pos = index.findFirst(*bar, sameAs); pos >= 0;) {
                    CVor_ProcessSteel* ps = memberLines[size_t(pos)]->getProcessSteel();
                    ps->setNum(clampCount((long long)ps->getNum() + perMember));
                    // The tag count is set from the new total, so it must follow setNum; the
                    // joined line's tags would otherwise still show the count before the join.
                    ps->setLpNum(ps->getNum(), 0);
                    ps->addOriginalBH(source, perMember);
                    merged = true;
                    int next = -1;
                    // The index gives only the first equal line, so the others are found by
                    // scanning on from it. Starting at pos + 1 makes the loop end.
                    for (size_t k = size_t(pos) + 1; k < memberLines.size(); ++k)
                        if (memberLines[k]->getProcessSteel()->isSame(bar)) {
                            next = int(k);
                            break;
                        }
                    pos = next;
                }
            } else {
                const int pos = index.findFirst(*bar, sameAs);
                if (pos >= 0) {
                    CVor_ProcessSteel* ps = memberLines[size_t(pos)]->getProcessSteel();
                    // Without split the line stands for all n members, so the addition is
                    // multiplied first: with n = 3, a line of 15 joined by an equal bar of 4 per
                    // member becomes 27, and its source entry records 12.
                    const int add = clampCount((long long)n * perMember);
                    ps->setNum(clampCount((long long)ps->getNum() + add));
                    ps->setLpNum(ps->getNum(), 0);
                    ps->addOriginalBH(source, add);
                    merged = true;
                }
            }
        }
        if (merged)
            continue;

        // A member count of zero or less makes no line in split mode. Without split there is still
        // one line, whose count is 0 when n is 0.
        const int copies = split ? std::max(0, n) : 1;
        for (int k = 0; k < copies; ++k) {
            // The bar is made in its line, not copied in.
            auto* edit = new CVor_ProcessTableEditLine(VOR_PEDIT_STEEL);
            CVor_ProcessSteel& ps = *edit->getProcessSteel();
            ps.set(static_cast<const CVor_Armix*>(bar));
            if (split) {
                ps.addOriginalBH(source, perMember);
            } else {
                ps.setNum(clampCount((long long)perMember * n));
                ps.addOriginalBH(source, ps.getNum());
            }
            // Numbers run on through the whole list and do not restart with a member. They are
            // provisional: transformProcessList numbers the bars again.
            ps.setPID(++pid);
            edit->settleSteel();
            edit->setNull(0);
            out.push_back(edit);
            // The position is the vector's size before the push, which is the slot the line is
            // about to take. Pushing first would make every index entry point one too far.
            index.add(int(memberLines.size()), *edit->getProcessSteel());
            memberLines.push_back(edit);
        }
    }
    // Ownership passes to the caller. Without this the guard's destructor would delete the very
    // lines being returned.
    owned.lines = nullptr;
    return out;
}

// Numbers the bars of transformProcess across all members, equal bars sharing a number when
// merging is on. A nonzero keepPerBar returns the edit lines themselves, headings included; zero
// returns one list line per distinct bar, without headings. The caller owns whichever set comes
// back.
std::vector<CVor_TableBaseLine*> CVor_SetupTable::transformProcessList(int a, int b, int keepPerBar)
{
    std::vector<CVor_TableBaseLine*> perBar = transformProcess(a, b);
    std::vector<CVor_ProcessTableListLine*> merged;
    CVor_SameBarIndex index;
    const bool merging = m_rules.m_guibing != 0;
    unsigned long long step = 0;
    // Holds both sets of lines while the walk can still be stopped. Setting perBar to null
    // releases both at once, since the destructor then returns before touching merged.
    struct Owned
    {
        std::vector<CVor_TableBaseLine*>* perBar;
        std::vector<CVor_ProcessTableListLine*>* merged;
        ~Owned()
        {
            if (!perBar)
                return;
            for (CVor_TableBaseLine* l : *perBar)
                delete l;
            for (CVor_ProcessTableListLine* l : *merged)
                delete l;
        }
    } owned{&perBar, &merged};
    // The bar of a per-bar line, or null for a heading or an empty line; a stopped job leaves here.
    const auto barOf = [&step](CVor_TableBaseLine* base) -> CVor_ProcessSteel* {
        if ((++step & 255) == 0)
            Vor_CheckJobStop();
        auto* line = static_cast<CVor_ProcessTableEditLine*>(base);
        return line && !line->isNull() && line->isSteelLine() ? line->getProcessSteel() : nullptr;
    };
    if (keepPerBar != 0) {
        // Only the numbers are wanted: a bar takes the number of the first equal bar before it,
        // which stands for its run of equal bars as the sheet line made from it would (joining
        // changes a line's counts and tags, nothing the comparison reads).
        std::vector<CVor_ProcessSteel*> firsts;
        for (CVor_TableBaseLine* base : perBar) {
            CVor_ProcessSteel* bar = barOf(base);
            if (!bar)
                continue;
            if (merging) {
                // Bars A, B, A get the numbers 1, 2, 1. A repeat is never added to firsts, so the
                // numbers have no gaps.
                const int pos = index.findFirst(*bar, [&](int p) { return firsts[size_t(p)]->isSame(bar) != 0; });
                if (pos >= 0) {
                    bar->setPID(firsts[size_t(pos)]->getPID());
                    continue;
                }
            }
            bar->setPID(int(firsts.size()) + 1);
            if (merging)
                index.add(int(firsts.size()), *bar);
            firsts.push_back(bar);
        }
        // Nothing else needs freeing here, because merged is filled only in the other mode.
        owned.perBar = nullptr;
        return perBar;
    }
    for (CVor_TableBaseLine* base : perBar) {
        CVor_ProcessSteel* bar = barOf(base);
        if (!bar)
            continue;
        if (merging) {
            const int pos = index.findFirst(*bar, [&](int p) {
                return merged[size_t(p)]->getProcessSteel()->isSame(bar) != 0;
            });
            // The index answered a bar that is the same: it is joined without asking again.
            if (pos >= 0) {
                merged[size_t(pos)]->getProcessSteel()->joinSame(*bar);
                CVor_ProcessTableListLine* target = merged[size_t(pos)];
                // The row count is worked out again after each join, as the joined bar may need
                // more rows than before.
                target->setRows(target->getProcessSteel()->resetRows());
                bar->setPID(target->getProcessSteel()->getPID());
                continue;
            }
        }
        auto* sheetLine = new CVor_ProcessTableListLine;
        const int number = int(merged.size()) + 1;
        // The bar takes its number first: the sheet line's copy of it numbers its tags by it.
        bar->setPID(number);
        sheetLine->setSteel(bar);
        sheetLine->getProcessSteel()->setPID(number);
        // The index entry is made from the sheet line's own bar, the same object that later
        // comparisons and joins use.
        if (merging)
            index.add(int(merged.size()), *sheetLine->getProcessSteel());
        merged.push_back(sheetLine);
    }
    // The guard has to let go before the deletes below, or it would delete the per-bar lines a
    // second time and the returned merged lines with them.
    owned.perBar = nullptr;
    if (keepPerBar == 0) {
        for (CVor_TableBaseLine* l : perBar)
            delete l;
        return std::vector<CVor_TableBaseLine*>(merged.begin(), merged.end());
    }
    for (CVor_ProcessTableListLine* l : merged)
        delete l;
    return perBar;
}

// Fills a sorted list from the merged bars. A given table is emptied and reused, null makes a new
// one, and the table is returned either way.
CVor_SortTabrix* CVor_SetupTable::SortSteel(CVor_SortTabrix* table, unsigned scope)
{
    // The scope must be stored before transformProcessList runs, because transformProcess filters
    // by it. It stays set after the call; a value of 6 or more keeps the scope already stored.
    if (scope < 6)
        m_huizong.m_scope = int(scope);
    if (table) {
        table->clearBars();
        table->clearnAllLineOnly();
    } else {
        table = new CVor_SortTabrix;
    }
    if (m_units.GetSize() < 10 || table->m_units.GetSize() < 7)
        throw std::invalid_argument("sorted list: unit columns");
    table->m_rules = m_rules;
    table->m_units[2] = m_units[VOR_COL_SHAPE];
    table->m_units[3] = m_units[VOR_COL_LENGTH];
    table->m_units[5] = m_units[VOR_COL_TOTALLEN];
    table->m_units[6] = m_units[VOR_COL_TOTALWEIGHT];
    table->m_varHead1.set(&m_varHead1);
    table->m_varHead2.set(&m_varHead2);
    table->m_varHead3.set(&m_varHead3);
    table->m_varFootLeft.set(&m_varFootLeft);
    table->m_varFootMid.set(&m_varFootMid);
    table->m_varFootRight.set(&m_varFootRight);

    std::vector<CVor_TableBaseLine*> entries = transformProcessList(0, 0, 0);
    // The sort is stable, so lines that compare equal keep the order in which the list first named
    // them.
    std::stable_sort(entries.begin(), entries.end(), [](CVor_TableBaseLine* a, CVor_TableBaseLine* b) {
        const CVor_TableBaseLine* other = b;
        return a->lessthan(other);
    });
    for (CVor_TableBaseLine* base : entries) {
        auto* entry = static_cast<CVor_ProcessTableListLine*>(base);
        if (!entry || entry->isNull())
            continue;
        CVor_ProcessSteel* ps = entry->getProcessSteel();
        if (!ps || ps->isNull())
            continue;
        CVor_Armix bar;
        bar.set(static_cast<const CVor_Armix*>(ps));
        CString number;
        number.Format("%d", ps->getPID());
        // In the sorted list a bar goes by its merged number; its source numbers move to the
        // remark, which replaces the bar's own.
        bar.setSteelId(number);
        CString remark;
        int lineLength = 0;
        for (int i = 0; i < ps->m_sourceBH.GetSize(); ++i) {
            if (i > 0) {
                remark += "; ";
                lineLength += 2;
            }
            // The length is tested before a piece is added, so a line can run past 90 by one
            // piece. At 85 the separator makes 87 and a piece of 10 still fits on, giving 97; the
            // next separator makes 99 and breaks the line.
            if (lineLength > 90) {
                remark += "\n";
                lineLength = 0;
            }
            CString piece;
            piece.Format("%s(%d根)", ps->m_sourceBH[i].m_text.GetString(), ps->m_sourceBH[i].m_count);
            remark += piece;
            lineLength += piece.GetLength();
        }
        bar.setRemark(remark);
        table->Add(&bar);
    }
    for (CVor_TableBaseLine* l : entries)
        delete l;
    table->sortSteel();
    return table;
}

// Makes element lines, each followed by its bars, for the quantity table. Bar counts stay per
// member and the element line has the member count. No scope or type filter applies here, and the
// caller owns the lines.
std::vector<CVor_TableBaseLine*> CVor_SetupTable::transformSL(int merge)
{
    std::vector<CVor_TableBaseLine*> out;
    int n = m_defaultEleNum;
    bool elementMade = false;
    // Equal bars merge within one member only: their counts are per member of the same member.
    std::vector<CVor_SLTableLine*> memberBars;
    CVor_SameBarIndex index;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull())
            continue;
        if (line->isElementLine()) {
            n = line->getEleNum();
            auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
            element->setElement(line->getElement());
            element->setEleNum(n);
            element->setNull(0);
            out.push_back(element);
            elementMade = true;
            memberBars.clear();
            index.clear();
            continue;
        }
        CVor_Armix* bar = line->getSteel();
        if (!bar)
            continue;
        if (merge) {
            const int pos = index.findFirst(*bar, [&](int p) { return memberBars[size_t(p)]->getBar()->isSame(bar) != 0; });
            if (pos >= 0) {
                CVor_Armix* same = memberBars[size_t(pos)]->getBar();
                // Only per-member counts are added: 5 and 4 make 9 whatever n is, because the
                // multiplier stays on the element line.
                same->setNum(clampCount((long long)same->getNum() + bar->getNum()));
                continue;
            }
        }
        // Bars ahead of the first element line get an unnamed element with the default count, so
        // no bar line comes without an element before it.
        if (!elementMade) {
            auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
            element->setElement(CString());
            element->setEleNum(n);
            element->setNull(0);
            out.push_back(element);
            elementMade = true;
        }
        auto* sl = new CVor_SLTableLine(VOR_SL_STEEL);
        sl->setSteel(bar);
        sl->setNull(0);
        out.push_back(sl);
        index.add(int(memberBars.size()), *sl->getBar());
        memberBars.push_back(sl);
    }
    return out;
}
