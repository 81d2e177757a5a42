/*
 * Builds and edits the lines of a bar list: a default table, lines added, inserted or copied,
 * merged remarks, pasted graphics and repaired texts. Each line has a kind, and most accessors
 * answer nothing or do nothing when asked for another kind's data. New rows go through insertNew()
 * and InsertRow(), and the caller ends with commitEdit(). For undo, takeUndoSnapshot() packs the
 * lines into one byte buffer, unpackLines() rebuilds them when a snapshot is copied into a table,
 * and PackedRecords walks the same buffer without building lines. The writer and both readers have
 * to agree on that byte layout.
 */
#include "setuptable.h"
#include "memstore.h"

#include "SetrixInfo.h"
#include "folders.h"
#include "pastedgraphic.h"
#include "prompts.h"

#include <QDate>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <algorithm>

IMPLEMENT_SERIAL(CVor_SetupTable, CVor_TableBase, 8)

const char* const VOR_DEFAULT_ELEMENT_NAME = "这里输入构件编号";

// ---- lines ----

CVor_SetupTableLine::CVor_SetupTableLine(unsigned kind)
{
    // A line starts null, meaning empty. setSteel(), SetText() and setUnit() clear the mark when
    // they fill it; code that wants an unfilled line to count as real calls setNull(0) itself.
    m_type = kind;
    m_null = 1;
    m_lock = 0;
    m_rows = 1;
    // Bar and truss lines hold no member count; the other kinds start from the user's.
    if (kind != VOR_LINE_STEEL && kind != VOR_LINE_HENGJIA)
        ex().m_eleNum = Info_UserCustomGetEleNum();
    // An image line has its start reference from the beginning; the line owns it and frees it with
    // its extra part.
    if (kind == VOR_LINE_IMAGE)
        ex().m_startRef = new CVor_SteelStartReference;
}

// Makes an empty bar line. It serves both as the filler row of a page and as the blank that copy()
// or Serialize() then turns into a line of whatever kind was stored.
CVor_SetupTableLine::CVor_SetupTableLine()
{
    m_type = VOR_LINE_STEEL;
    m_null = 1;
}

CVor_SetupTableLine::~CVor_SetupTableLine() = default;

CVor_SetupTableLine::Extra::~Extra()
{
    delete m_startRef;
}

// One empty extra part shared by the lines that have none of their own. It is const because a
// write to it would show up in all of them.
const CVor_SetupTableLine::Extra& CVor_SetupTableLine::noExtra()
{
    static const Extra none;
    return none;
}

// The const is cast away, so a caller can change the bar through a const line; the unchanged line
// is not guaranteed by the signature.
CVor_Armix* CVor_SetupTableLine::getSteel() const
{
    return m_type == VOR_LINE_STEEL ? const_cast<CVor_Steel*>(&steel()) : nullptr;
}

CVor_Steel* CVor_SetupTableLine::getSteelBar()
{
    return m_type == VOR_LINE_STEEL ? &steel() : nullptr;
}

const CVor_Steel* CVor_SetupTableLine::getSteelBar() const
{
    return m_type == VOR_LINE_STEEL ? &steel() : nullptr;
}

void CVor_SetupTableLine::setSteel(CVor_Steel* bar)
{
    if (m_type != VOR_LINE_STEEL || !bar)
        return;
    // The bar's values are taken over by set(); the caller keeps its own object.
    steel().set(bar);
    m_null = 0;
}

CString CVor_SetupTableLine::GetText(int i) const
{
    if (m_type != VOR_LINE_TEXT || i < 0 || i >= ex().m_texts.GetSize())
        return CString();
    return ex().m_texts[i];
}

void CVor_SetupTableLine::SetText(int i, const CString& text)
{
    if (m_type != VOR_LINE_TEXT || i < 0)
        return;
    // Writing past the end grows the array and leaves the cells between empty: text 4 set on a
    // line of two cells gives five cells, with 2 and 3 blank.
    if (ex().m_texts.GetSize() < i + 1)
        ex().m_texts.SetSize(i + 1);
    ex().m_texts[i] = text;
    m_null = 0;
}

void CVor_SetupTableLine::SetText(const CStringArray& texts)
{
    if (m_type != VOR_LINE_TEXT)
        return;
    // The array grows but does not shrink. A line of five cells given three texts keeps five, and
    // the loop below blanks the last two.
    if (ex().m_texts.GetSize() < texts.GetSize())
        ex().m_texts.SetSize(texts.GetSize());
    for (int i = 0; i < ex().m_texts.GetSize(); ++i)
        ex().m_texts[i] = i < texts.GetSize() ? texts[i] : CString();
    m_null = 0;
}

void CVor_SetupTableLine::getTextArray(CStringArray& out) const
{
    if (m_type != VOR_LINE_TEXT)
        return;
    // Appends to what the caller's array already holds; it is not emptied first.
    for (int i = 0; i < ex().m_texts.GetSize(); ++i)
        out.Add(ex().m_texts[i]);
}

CStringArray* CVor_SetupTableLine::getTextArray()
{
    return m_type == VOR_LINE_TEXT ? &ex().m_texts : nullptr;
}

void CVor_SetupTableLine::setUnit(const CString& start, const CString& end, int sameBars)
{
    if (m_type != VOR_LINE_UNIT)
        return;
    ex().m_unitStart = start;
    // An empty end means a single unit, so start "A" with no end is stored as A to A.
    ex().m_unitEnd = end.IsEmpty() ? start : end;
    ex().sameBarsInUnits = sameBars;
    m_null = 0;
}

CVor_SteelStartReference* CVor_SetupTableLine::getImage()
{
    if (m_type != VOR_LINE_IMAGE)
        return nullptr;
    // Created on demand, so an image line does not answer null here even if it was read or copied
    // without a reference.
    if (!ex().m_startRef)
        ex().m_startRef = new CVor_SteelStartReference;
    return ex().m_startRef;
}

void CVor_SetupTableLine::setImage(CVor_SteelStartReference* ref)
{
    if (m_type != VOR_LINE_IMAGE)
        return;
    // Setting a start reference drops the pasted graphic, which would otherwise still be the one
    // shown by getDisplayGraphic().
    ex().m_graphic.reset();
    if (!ex().m_startRef)
        ex().m_startRef = new CVor_SteelStartReference;
    // The values are copied into the line's own reference, so the caller keeps ownership of ref.
    // Passing the line's own reference back changes nothing.
    if (ref && ref != ex().m_startRef)
        ex().m_startRef->set(ref);
}

CVor_ReferenceBase* CVor_SetupTableLine::getDisplayGraphic()
{
    if (m_type != VOR_LINE_IMAGE)
        return nullptr;
    // A pasted graphic wins over the start reference. The pointer is borrowed and holds only as
    // long as the line keeps that graphic.
    if (ex().m_graphic)
        return ex().m_graphic.get();
    return getImage();
}

void CVor_SetupTableLine::copy(const CVor_SetupTableLine* other)
{
    if (!other || other == this)
        return;
    // Skipped when neither line has an extra part, since there is then no graphic to carry or to
    // clear.
    if (m_extra || other->m_extra)
        ex().m_graphic = other->ex().m_graphic;
    m_show = other->m_show;
    m_textColor = other->m_textColor;
    m_null = other->m_null;
    m_lock = other->m_lock;
    m_rows = other->m_rows;
    // The kind has to be set before the switch, because setImage() does nothing on a line that is
    // not yet an image line.
    m_type = other->m_type;
    switch (m_type) {
    case VOR_LINE_UNIT:
        ex().m_unitStart = other->ex().m_unitStart;
        ex().m_unitEnd = other->ex().m_unitEnd;
        ex().mergeUnitNames = other->ex().mergeUnitNames;
        ex().sameBarsInUnits = other->ex().sameBarsInUnits;
        ex().unitLabelStyle = other->ex().unitLabelStyle;
        break;
    case VOR_LINE_STEEL:
        steel().set(const_cast<CVor_Steel*>(&other->steel()));
        m_remarkMerge = other->m_remarkMerge;
        break;
    case VOR_LINE_TEXT:
        ex().m_texts.RemoveAll();
        for (int i = 0; i < other->ex().m_texts.GetSize(); ++i)
            ex().m_texts.Add(other->ex().m_texts[i]);
        break;
    case VOR_LINE_ELEMENT:
        ex().m_element = other->ex().m_element;
        ex().m_eleNum = other->ex().m_eleNum;
        ex().m_eleRemark = other->ex().m_eleRemark;
        break;
    case VOR_LINE_IMAGE:
        setImage(other->ex().m_startRef);
        // setImage() has just cleared the graphic taken over at the top, so it is put back here.
        // Graphics are shared between copies, not duplicated.
        ex().m_graphic = other->ex().m_graphic;
        break;
    default:
        break;
    }
}

// ---- summary scope ----

int CVor_HuizongRules::PipeiKey(const CString& text) const
{
    // Whole word means that the whole text equals the keyword, not that the word occurs in it.
    // Keyword "3" then matches only "3", while the search below also takes "13" and "3a".
    if (m_wholeWord)
        return text == m_keyword ? 1 : 0;
    return text.Find(m_keyword.GetString()) >= 0 ? 1 : 0;
}

namespace {
// Walks the element lines of a table with each one's identity.
template <typename Visit>
void forEachMember(const std::vector<CVor_TableBaseLine*>& lines, Visit visit)
{
    // A member is known by its name and how many of that name came before it: KL1, KL2, KL1 give
    // (KL1, 0), (KL2, 0), (KL1, 1). This keeps members of equal name apart without holding line
    // pointers, which die when copy() rebuilds the lines. Null lines are not counted.
    std::map<std::string, int> seen;
    for (CVor_TableBaseLine* base : lines) {
        auto* line = static_cast<CVor_SetupTableLine*>(base);
        if (!line || line->isNull() || !line->isElementLine())
            continue;
        CVor_HuizongRules::Member m;
        m.name = line->getElement();
        m.occurrence = seen[std::string(m.name.GetString())]++;
        visit(line, m);
    }
}
} // namespace

void CVor_HuizongRules::selectEleHuizong(const std::vector<CVor_SetupTableLine*>& elements,
                                         const std::vector<CVor_TableBaseLine*>& lines)
{
    // The pointers are used only during this call; what is kept is each member's identity, which
    // pickedLines() later matches against the lines of that moment.
    m_elements.clear();
    forEachMember(lines, [&](CVor_SetupTableLine* line, const Member& m) {
        if (std::find(elements.begin(), elements.end(), line) != elements.end())
            m_elements.push_back(m);
    });
}

std::vector<CVor_SetupTableLine*> CVor_HuizongRules::pickedLines(const std::vector<CVor_TableBaseLine*>& lines) const
{
    std::vector<CVor_SetupTableLine*> out;
    if (m_elements.empty())
        return out;
    // Matches come out in table order, not in the order they were picked. An identity that no
    // longer occurs in the table is passed over.
    forEachMember(lines, [&](CVor_SetupTableLine* line, const Member& m) {
        if (std::find(m_elements.begin(), m_elements.end(), m) != m_elements.end())
            out.push_back(line);
    });
    return out;
}

void CVor_HuizongRules::selectKeyWordHuizong(const CString& keyword, int wholeWord)
{
    m_keyword = keyword;
    m_wholeWord = wholeWord;
}

// ---- the table ----

CVor_SetupTable::CVor_SetupTable()
{
    // The defaults come first so that the rules file read next can override them, such as the sort
    // and merge rules set in initDefaults().
    initDefaults();
    m_rules.readFromFile(Vor_SortRulesFile());
    initTableCover();
    auto* first = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    first->setElement(VOR_DEFAULT_ELEMENT_NAME);
    first->setNull(0);
    addLine(first);
}

// A snapshot skips the rules file and the starting element line: its settings and lines are filled
// in by takeUndoSnapshot().
CVor_SetupTable::CVor_SetupTable(CVor_UndoSnapshot)
{
    initDefaults();
}

CVor_SetupTable::~CVor_SetupTable() = default;

void CVor_SetupTable::initDefaults()
{
    m_readOnly = 0;
    m_curRow = -1;
    m_curCol = -1;
    m_paper = 9;
    m_orientation = 2;
    m_marginTop = m_marginBottom = m_marginLeft = m_marginRight = 15;
    m_rowHigh = 10;
    m_titleRowHigh = 16;
    m_titleTxtHigh = 4;
    m_fixedRows = 1;
    m_rowNum = 16;
    m_pageSummary = 1;
    m_hasCover = 1;
    m_stretchCol = VOR_COL_REMARK;
    m_rules.m_sortDN = 1;
    m_rules.m_guibing = 1;

    m_varTitle.m_text = "表单标题";
    m_varTitle.m_formula = "钢筋配料单";
    m_varTitle.m_align = 6;
    // Text heights are held twice, in m_txtHigh by field and in the variable itself. Both get the
    // same number here (90 for the title, 40 for the heads, 30 for the feet), so a change belongs
    // in both places.
    m_txtHigh[VOR_FIELD_TITLE] = 90;
    m_varTitle.m_txtHigh = 90;
    m_varHead1.m_text = "工程名称";
    m_varHead1.m_formula = "XX工程";
    m_varHead2.m_text = "施工部位";
    m_varHead2.m_formula = "第一层";
    m_varHead3.m_text = "";
    m_varHead3.m_formula = " ";
    for (CVor_Variable* v : {&m_varHead1, &m_varHead2, &m_varHead3}) {
        v->m_align = 24;
        v->m_txtHigh = 40;
    }
    m_txtHigh[VOR_FIELD_HEAD1] = m_txtHigh[VOR_FIELD_HEAD2] = m_txtHigh[VOR_FIELD_HEAD3] = 40;
    const QDate today = QDate::currentDate();
    CString date;
    // Month and day are written without leading zeros.
    date.Format("%d-%d-%d", today.year(), today.month(), today.day());
    m_varFootLeft.m_text = "编制";
    m_varFootLeft.m_formula = " ";
    m_varFootLeft.m_align = 0;
    m_varFootMid.m_text = "校核";
    m_varFootMid.m_formula = " ";
    m_varFootMid.m_align = 0;
    m_varFootRight.m_text = "编制日期";
    m_varFootRight.m_formula = date;
    m_varFootRight.m_align = 2;
    for (CVor_Variable* v : {&m_varFootLeft, &m_varFootMid, &m_varFootRight})
        v->m_txtHigh = 30;
    m_txtHigh[VOR_FIELD_FOOTLEFT] = m_txtHigh[VOR_FIELD_FOOTMID] = m_txtHigh[VOR_FIELD_FOOTRIGHT] = 30;

    // The captions, widths and units run in the same column order. A new column needs an entry at
    // the same position in all three; a list that is too short still compiles and leaves a null or
    // zero at its end.
    static const char* const captions[VOR_SETUP_COLUMNS] = {
        "钢筋\n \n编号", "钢筋\n \n规格", "钢筋\n间距", "安装\n\n起点", "钢筋形状\n", "断料\n长度",
        "每件\n\n根数",  "总根数",        "总长\n",     "总重\n",       "备注"};
    static const int widths[VOR_SETUP_COLUMNS] = {5, 5, 6, 6, 24, 7, 7, 7, 12, 12, 9};
    static const int units[VOR_SETUP_COLUMNS] = {-1, -1, 0, -1, 0, 0, -1, -1, 2, 4, -1};
    m_columnNum = VOR_SETUP_COLUMNS;
    m_captions.RemoveAll();
    m_widths.RemoveAll();
    m_units.RemoveAll();
    for (int i = 0; i < VOR_SETUP_COLUMNS; ++i) {
        m_captions.Add(captions[i]);
        m_widths.Add(widths[i]);
        m_units.Add(units[i]);
    }
}

// The index counts from 0 over the whole list. It is not the row that getSetupLine() takes;
// InsertRow() shows the way from a row to an index, through getLine() and indexOfLine().
CVor_SetupTableLine* CVor_SetupTable::lineAt(int index) const
{
    if (index < 0 || index >= int(m_lines.size()))
        return nullptr;
    return static_cast<CVor_SetupTableLine*>(m_lines[size_t(index)]);
}

CVor_SetupTableLine* CVor_SetupTable::getSetupLine(int row)
{
    return static_cast<CVor_SetupTableLine*>(getLine(row));
}

CVor_Armix* CVor_SetupTable::getSteel(int row)
{
    CVor_SetupTableLine* l = getSetupLine(row);
    return l ? l->getSteel() : nullptr;
}

CString CVor_SetupTable::getUnitStarLoc(int unit) const
{
    return unit >= 0 && unit < m_unitLocs.GetSize() ? m_unitLocs[unit] : CString();
}

CString CVor_SetupTable::getUnitEndLoc(int unit) const
{
    // Unit i runs from location i to location i + 1, so four locations bound the units 0 to 2.
    // Unit 3 would still have a start but gets an empty end.
    return unit + 1 >= 1 && unit + 1 < m_unitLocs.GetSize() ? m_unitLocs[unit + 1] : CString();
}

// ---- adding at the end ----

CVor_SetupTableLine* CVor_SetupTable::Add(const CStringArray& texts)
{
    auto* l = new CVor_SetupTableLine(VOR_LINE_TEXT);
    l->SetText(texts);
    addLine(l);
    return l;
}

CVor_SetupTableLine* CVor_SetupTable::Add(CVor_Steel* bar)
{
    auto* l = new CVor_SetupTableLine(VOR_LINE_STEEL);
    // Without a bar the line is still added, but it stays null.
    if (bar)
        l->setSteel(bar);
    addLine(l);
    return l;
}

CVor_SetupTableLine* CVor_SetupTable::AddImagLine(CVor_SteelStartReference* ref)
{
    auto* l = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    l->setImage(ref);
    addLine(l);
    return l;
}

void CVor_SetupTable::AddNullLineToEnd()
{
    // Only the last page is filled up; on an earlier page the call does nothing.
    if (m_curPage < 1 || m_curPage < resetPages())
        return;
    const int perPage = pageRowNum();
    int used = 0;
    // Rows are summed, not lines, since a line may take several. With 16 rows a page and 13 used,
    // three empty lines are added.
    for (CVor_TableBaseLine* l : m_pageLines)
        used += l->getRows();
    if (used >= perPage)
        return;
    for (int i = used; i < perPage; ++i) {
        auto* l = new CVor_SetupTableLine;
        addLine(l);
        // The current page's own list is extended too, so the new lines belong to it without the
        // pages being laid out again.
        m_pageLines.push_back(l);
    }
}

void CVor_SetupTable::addPage()
{
    const int perPage = pageRowNum();
    for (int i = 0; i < perPage; ++i)
        addLine(new CVor_SetupTableLine);
    endPage();
    clearSelect();
    AddUndo();
}

void CVor_SetupTable::append(const CVor_SetupTable* other)
{
    if (!other)
        return;
    // The copied pointer list keeps its length while addLine() extends m_lines; walking m_lines
    // itself would run on an iterator that growth invalidates.
    std::vector<CVor_TableBaseLine*> theirs = other->m_lines; // other may be this table
    for (CVor_TableBaseLine* l : theirs) {
        auto* c = new CVor_SetupTableLine;
        c->copy(static_cast<const CVor_SetupTableLine*>(l));
        addLine(c);
    }
    setPageTo(m_curPage, 1);
    clearSelect();
    commitEdit();
}

void CVor_SetupTable::copy(const CVor_SetupTable* other)
{
    if (!other || other == this)
        return;
    CVor_TableBase::copy(other);
    clearnAllLineOnly();
    // Packed data belongs to snapshots only. A table that receives a copy holds real lines, so its
    // own packed state is dropped even when the source is a snapshot.
    m_packedLines.reset();
    m_packedSize = 0;
    m_packedCount = 0;
    m_packedGraphics.clear();
    // A count above zero marks the source as a snapshot, whose m_lines is empty. The snapshot of a
    // table without lines takes the other branch and rightly yields none.
    if (other->m_packedCount > 0) {
        unpackLines(*other);
    } else {
        m_lines.reserve(other->m_lines.size());
        for (CVor_TableBaseLine* l : other->m_lines) {
            auto* c = new CVor_SetupTableLine;
            c->copy(static_cast<const CVor_SetupTableLine*>(l));
            m_lines.push_back(c);
        }
    }
    // The lines were pushed straight into m_lines, so the change is reported once here for all of
    // them.
    linesChanged(0);
}

namespace {
// What a bar holds in memory beyond its stored record: its refusal mark, its truss figures and
// its bend count. An undo step gives them back as they were.
void storeBarState(CArchive& ar, const CVor_Steel& bar)
{
    const CVor_HengjiaSteel& h = bar.m_hengjia;
    ar << bar.m_refused << h.m_first << h.m_second << h.m_third << h.m_fourth << h.m_height << bar.m_zheshu;
}

void loadBarState(CArchive& ar, CVor_Steel& bar)
{
    CVor_HengjiaSteel& h = bar.m_hengjia;
    // Reads in exactly the order storeBarState() writes. A field added to one has to be added at
    // the same place in the other, or the size check in unpackLines() throws.
    ar >> bar.m_refused >> h.m_first >> h.m_second >> h.m_third >> h.m_fourth >> h.m_height >> bar.m_zheshu;
}
} // namespace

// A packed line: a tag, then for tag 1 the index of its pasted graphic, then (tags 0 and 1) the
// sizes of the line record and of what follows it, the line record without the graphic and, for a
// bar line, what the bar holds beyond its record. Tag 2 stands for a line packed as the line before
// it was (the run of empty lines a list ends with takes a byte a line). The lines are read back as
// an exact copy: nothing a file's reader completes is added, so undo gives back the same bytes. The
// record of a line of tag 0 is the line's stored form, which a save of the unchanged line shares.
namespace {
constexpr BYTE kPackedLine = 0;
constexpr BYTE kPackedGraphicLine = 1;
constexpr BYTE kPackedSameLine = 2;

// Puts the lowest byte first and needs no alignment: the bytes 0C 01 00 00 give 12 + 256 = 268.
DWORD readDword(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
} // namespace

void CVor_SetupTable::takeUndoSnapshot(const CVor_SetupTable& table)
{
    // This object becomes the snapshot. It takes the table's settings, but no line objects of its
    // own: only packed bytes and shared graphics.
    CVor_TableBase::copy(&table);
    clearnAllLineOnly();
    m_packedGraphics.clear();
    // Graphics are shared: the lines keep the index of theirs.
    std::vector<std::shared_ptr<CVor_PastedGraphicReference>> graphics;
    auto write = [&](CArchive& ar) {
        // The function may run twice, once just to count the size and once to write, so the list
        // starts over or the indexes would be off.
        graphics.clear();
        // Each line is first written to this scratch file, because its size and its likeness to
        // the line before must be known before anything goes to the real archive.
        korvo_store::SizedMemFile one(1 << 12);
        CArchive oneAr(&one, CArchive::store, 4096);
        std::string previous;
        bool hasPrevious = false;
        for (CVor_TableBaseLine* base : table.m_lines) {
            auto* l = static_cast<CVor_SetupTableLine*>(base);
            one.clear();
            const bool graphic = l->hasPastedGraphic();
            if (graphic) {
                // The graphic is taken off a copy, so the table's own line stays as it is.
                CVor_SetupTableLine plain;
                plain.copy(l);
                plain.clearPastedGraphic();
                plain.Serialize(oneAr);
            } else {
                l->Serialize(oneAr);
            }
            // The archive buffers its output; without the flush, size() would miss bytes and the
            // record size would be wrong.
            oneAr.Flush();
            const size_t record = one.size();
            if (l->isSteelLine())
                storeBarState(oneAr, l->steel());
            oneAr.Flush();
            const char* bytes = reinterpret_cast<const char*>(one.data());
            // The scratch bytes hold the record and the bar state together, so two bars with equal
            // records but different bend counts are not taken as the same.
            if (!graphic && hasPrevious && previous.size() == one.size() &&
                std::memcmp(previous.data(), bytes, one.size()) == 0) {
                ar << kPackedSameLine;
                continue;
            }
            if (graphic) {
                ar << kPackedGraphicLine << int(graphics.size());
                graphics.push_back(l->getPastedGraphic());
            } else {
                ar << kPackedLine;
            }
            // The second size is 0 for a line that is not a bar.
            ar << DWORD(record) << DWORD(one.size() - record);
            ar.Write(one.data(), UINT(one.size()));
            previous.assign(bytes, one.size());
            // The line after a graphic line is written in full even if it looks alike. Both
            // readers rely on this: a same-line tag refers to a line of tag 0, never to one whose
            // graphic is stored elsewhere.
            hasPrevious = !graphic;
        }
        oneAr.Close();
    };
    // The lines are packed in one pass into a buffer of the size they are expected to take: what
    // the newest snapshot took (an edit changes a few lines), or the file they were read from.
    // Pages of the buffer never written are never touched; the buffer grows if the guess was short
    // and is cut to what was written. Without a guess the size is counted first.
    const CVor_SetupTable* newest = table.m_undo.head();
    size_t expected = newest ? newest->m_packedSize : table.m_expectedPackedSize;
    // The guess gets an eighth and 64 KiB on top: 800000 becomes 800000 + 100000 + 65536 = 965536
    // bytes.
    expected = expected > 0 ? expected + expected / 8 + (size_t(1) << 16) : korvo_store::storedSize(write);
    korvo_store::SizedMemFile mem(expected);
    {
        CArchive ar(&mem, CArchive::store);
        write(ar);
        // Closing flushes the last buffered bytes into mem, which has to happen before its length
        // is read.
        ar.Close();
    }
    m_packedGraphics = std::move(graphics);
    // The length is read before detachFitted() takes the buffer out of mem; from then on
    // m_packedLines owns it.
    m_packedSize = size_t(mem.GetLength());
    m_packedLines.reset(mem.detachFitted());
    m_packedCount = int(table.m_lines.size());
    linesChanged(0);
}

void CVor_SetupTable::unpackLines(const CVor_SetupTable& snapshot)
{
    BYTE* packed = snapshot.m_packedLines.get();
    // The file reads the snapshot's buffer in place. The snapshot keeps ownership and can be
    // unpacked again.
    CMemFile mem(packed, UINT(snapshot.m_packedSize));
    CArchive ar(&mem, CArchive::load | CArchive::exactCopy);
    m_lines.reserve(size_t(snapshot.m_packedCount));
    // Where the last line packed in full lies, to read it again for the lines packed as the same.
    size_t previousBegin = 0, previousEnd = 0;
    BYTE again[4096];
    for (int i = 0; i < snapshot.m_packedCount; ++i) {
        BYTE tag = kPackedLine;
        ar >> tag;
        auto* l = new CVor_SetupTableLine;
        // Handed to the table before it is read, so that a line whose reading throws is still held
        // in m_lines and not leaked.
        m_lines.push_back(l);
        if (tag == kPackedSameLine) {
            CMemFile same(packed + previousBegin, UINT(previousEnd - previousBegin));
            // The stack buffer spares an allocation for each repeated line, which matters for a
            // long run of empty ones. It is declared outside the loop and outlives the archive
            // using it.
            CArchive sameAr(&same, CArchive::load | CArchive::exactCopy, sizeof again, again);
            l->Serialize(sameAr);
            if (l->isSteelLine())
                loadBarState(sameAr, l->steel());
            sameAr.Abort();
            continue;
        }
        int graphic = -1;
        if (tag == kPackedGraphicLine)
            ar >> graphic;
        DWORD record = 0, state = 0;
        ar >> record >> state;
        // The position follows from what is still unread, since the archive reads ahead of what it
        // hands out: with 1000 packed bytes and 940 left, the record begins at 60.
        const size_t begin = snapshot.m_packedSize - size_t(ar.GetBytesLeft());
        l->Serialize(ar);
        // An index outside the list leaves the line without a graphic instead of failing the whole
        // read.
        if (graphic >= 0 && size_t(graphic) < snapshot.m_packedGraphics.size())
            l->setPastedGraphic(snapshot.m_packedGraphics[size_t(graphic)]);
        if (l->isSteelLine())
            loadBarState(ar, l->steel());
        const size_t end = snapshot.m_packedSize - size_t(ar.GetBytesLeft());
        // Reading must consume exactly the bytes written. With sizes 120 and 30, begin and end
        // have to lie 150 apart; anything else would make the next tag come from the wrong place,
        // so the read stops here.
        if (end - begin != size_t(record) + state)
            AfxThrowArchiveException(CArchiveException::badSchema);
        if (tag == kPackedLine) {
            previousBegin = begin;
            previousEnd = end;
        }
    }
    ar.Abort();
}

CVor_SetupTable::PackedRecords::PackedRecords(const CVor_SetupTable* snapshot)
{
    if (!snapshot || !snapshot->m_packedLines)
        return;
    // The walk borrows the snapshot's buffer, so the snapshot must outlive this object and the
    // record pointers it gives out.
    m_at = snapshot->m_packedLines.get();
    m_end = m_at + snapshot->m_packedSize;
    m_left = snapshot->m_packedCount;
}

// Answers true once per packed line. A true answer with a null record means that the line exists
// but has a pasted graphic, so there is no stored form to share; callers have to test the pointer
// as well as the result.
bool CVor_SetupTable::PackedRecords::next(const BYTE*& record, size_t& size)
{
    record = nullptr;
    size = 0;
    if (m_left <= 0 || m_at >= m_end)
        return false;
    --m_left;
    const BYTE tag = *m_at++;
    if (tag == kPackedSameLine) {
        // A repeated line gets the very pointer and size given for the last full one.
        record = m_last;
        size = m_lastSize;
        return true;
    }
    // Two 4-byte sizes make 8; a graphic line has its 4-byte index in front of them, making 12.
    // The sizes are therefore the last 8 bytes of the head in both cases.
    const size_t head = tag == kPackedGraphicLine ? 12 : 8;
    if (size_t(m_end - m_at) < head) {
        m_left = 0;
        return false;
    }
    const BYTE* sizes = m_at + head - 8;
    const size_t recordSize = readDword(sizes), stateSize = readDword(sizes + 4);
    m_at += head;
    // The second test subtracts instead of adding the two sizes, so huge values cannot wrap round.
    // With 100 bytes left, a record of 90 and a state of 20, 10 < 20 ends the walk.
    if (size_t(m_end - m_at) < recordSize || size_t(m_end - m_at) - recordSize < stateSize) {
        m_left = 0;
        return false;
    }
    if (tag == kPackedLine) {
        // Only the record is given out; the bar state behind it is skipped, as it is not part of
        // the line's stored form.
        record = m_last = m_at;
        size = m_lastSize = recordSize;
    } else {
        m_last = nullptr;
        m_lastSize = 0;
    }
    m_at += recordSize + stateSize;
    return true;
}

// ---- inserting ----

int CVor_SetupTable::InsertRow(CVor_SetupTableLine* line)
{
    const int row = getSelectRow();
    // On 0 the line has not been taken over and still belongs to the caller, which is why
    // insertNew() deletes it.
    if (!line || row < 1)
        return 0;
    CVor_TableBaseLine* before = getLine(row);
    // A row that has no line under it puts the new one at the end of the list.
    const int at = before ? indexOfLine(before) : int(m_lines.size());
    insertLine(at < 0 ? int(m_lines.size()) : at, line);
    // This can remove the line just inserted if it is null and ends up in the trailing run. After
    // a result of 1 the pointer may therefore be dead; insertNew() only compares it, and does not
    // read through it, before it knows.
    clearNullLineOfEnd();
    setPageTo(m_curPage, 1);
    setModified(1);
    return 1;
}

CVor_SetupTableLine* CVor_SetupTable::insertNew(CVor_SetupTableLine* line)
{
    if (!InsertRow(line)) {
        delete line;
        return nullptr;
    }
    // A null line placed among the trailing null lines went with them.
    if (indexOfLine(line) < 0)
        return nullptr;
    return line;
}

CVor_SetupTableLine* CVor_SetupTable::InsertSteelRow(int nullFlag)
{
    auto* line = new CVor_SetupTableLine(VOR_LINE_STEEL);
    line->setNull(nullFlag);
    CVor_SetupTableLine* placed = insertNew(line);
    if (!placed)
        return nullptr;
    if (!nullFlag) {
        // A new bar line starts as a copy of the bar above it (the copy needs the line's place in
        // the table), less what the content options leave out.
        getDefualtValueFromPrvLine(placed);
        CVor_Steel& bar = placed->steel();
        // Each content option keeps one field of the copied bar, and a missing one resets it. With
        // option 64 off, for instance, the new bar starts with a count of 0 whatever the bar above
        // has.
        if (!Info_UserCustomContentIsClude(1))
            bar.setSteelId(CString());
        if (!Info_UserCustomContentIsClude(4)) {
            bar.m_jianju1.Empty();
            bar.m_jianju2.Empty();
            bar.m_jianju3.Empty();
        }
        if (!Info_UserCustomContentIsClude(8))
            bar.m_startRef.setRecordId(CSteelRecordId(-1, -1));
        if (!Info_UserCustomContentIsClude(16))
            bar.setRecordId(CSteelRecordId(-1, -1));
        if (!Info_UserCustomContentIsClude(32))
            bar.setVarZero();
        if (!Info_UserCustomContentIsClude(64))
            bar.setNum(0);
        if (!Info_UserCustomContentIsClude(128))
            bar.setRemark(CString());
    }
    // Committed once, after the copying and blanking, so that the insertion counts as one finished
    // edit.
    commitEdit();
    return placed;
}

CVor_SetupTableLine* CVor_SetupTable::InsertTextRow()
{
    auto* line = new CVor_SetupTableLine(VOR_LINE_TEXT);
    // Marked as not null before it is placed, otherwise the clearing of trailing null lines could
    // take it away again. The other insert methods below do the same.
    line->setNull(0);
    CVor_SetupTableLine* placed = insertNew(line);
    if (placed) {
        commitEdit();
    }
    return placed;
}

CVor_SetupTableLine* CVor_SetupTable::InsertUnitRow()
{
    auto* line = new CVor_SetupTableLine(VOR_LINE_UNIT);
    line->setNull(0);
    CVor_SetupTableLine* placed = insertNew(line);
    if (placed) {
        commitEdit();
    }
    return placed;
}

CVor_SetupTableLine* CVor_SetupTable::InsertImageRow()
{
    auto* line = new CVor_SetupTableLine(VOR_LINE_IMAGE);
    line->setNull(0);
    CVor_SetupTableLine* placed = insertNew(line);
    if (placed) {
        commitEdit();
    }
    return placed;
}

CVor_SetupTableLine* CVor_SetupTable::InsertElementRow(const CString& name)
{
    auto* line = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    line->setElement(name);
    line->setNull(0);
    CVor_SetupTableLine* placed = insertNew(line);
    if (placed) {
        commitEdit();
    }
    return placed;
}

// ---- shared remarks ----


void CVor_SetupTable::MergeRemark()
{
    if (!isContinueSelect()) {
        AfxMessageBox("请选择连续的钢筋行进行合并！", MB_OK);
        return;
    }
    // All lines are checked and collected before a mark is set, so a selection with one wrong row
    // is refused with nothing changed.
    std::vector<CVor_SetupTableLine*> lines;
    for (int row : m_select) {
        CVor_SetupTableLine* l = getSetupLine(row);
        if (!l || !l->isSteelLine()) {
            AfxMessageBox("选择的表格行有非钢筋行，不能进行备注合并！", MB_OK);
            return;
        }
        lines.push_back(l);
    }
    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first selected line carries the start mark and the rest follow on: three lines get
        // FIRST, NEXT, NEXT.
        const int mark = i == 0 ? VOR_REMARK_FIRST : VOR_REMARK_NEXT;
        // Compared before the mark is overwritten. Merging the same rows a second time therefore
        // commits nothing.
        changed = changed || lines[i]->getRemarkMerge() != mark;
        lines[i]->setRemarkMerge(mark);
    }
    if (changed)
        commitEdit();
}

void CVor_SetupTable::unMergeRemark()
{
    bool changed = false;
    for (int row : m_select) {
        CVor_SetupTableLine* l = getSetupLine(row);
        // Lines of other kinds in the selection are passed over here, where MergeRemark() would
        // refuse the whole selection.
        if (l && l->isSteelLine() && l->getRemarkMerge() != VOR_REMARK_NONE) {
            l->setRemarkMerge(VOR_REMARK_NONE);
            changed = true;
        }
    }
    if (changed)
        commitEdit();
}

// ---- undo ----

void CVor_SetupTable::AddUndo()
{
    m_undo.add(*this);
}

void CVor_SetupTable::Undo()
{
    // The table is marked as modified only if a step was really taken back.
    if (m_undo.undo(*this))
        setModified(1);
}

void CVor_SetupTable::Redo()
{
    if (m_undo.redo(*this))
        setModified(1);
}

// ---- text repair ----

namespace {
bool hasLostBytes(const CString& s)
{
    // EF BF are the first two bytes of EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD. Looking for two also finds one whose last byte was cut off.
    return s.Find("\xEF\xBF") >= 0;
}

// Only "?", blanks and tabs, with at least one "?".
bool onlyQuestionMarks(const CString& s)
{
    // "? ?" answers true; "KL?" and a text of blanks alone answer false.
    bool mark = false;
    for (int i = 0; i < s.GetLength(); ++i) {
        const char c = s.GetAt(i);
        if (c == '?')
            mark = true;
        else if (c != ' ' && c != '\t')
            return false;
    }
    return mark;
}
} // namespace

void CVor_SetupTable::repairTableTexts()
{
    // The names put back are Chinese, so a table in another language is left alone.
    if (m_language != 0)
        return;
    struct Fix
    {
        CVor_Variable* field;
        const char* name;
    };
    const Fix fixes[] = {{&m_varTitle, "表单标题"}, {&m_varHead1, "工程名称"},  {&m_varHead2, "施工部位"},
                         {&m_varFootLeft, "编制"},  {&m_varFootMid, "审核"}, {&m_varFootRight, "编制日期"}};
    for (const Fix& f : fixes) {
        CString name = f.field->m_text;
        name.Trim();
        // For these captions a single "?" is enough to restore the fixed name. Only the caption is
        // replaced, and the value the user typed in m_formula stays.
        if (name.Find('?') >= 0 || hasLostBytes(name))
            f.field->m_text = f.name;
    }
    for (CVor_TableBaseLine* base : m_lines)
        repairLineText(*static_cast<CVor_SetupTableLine*>(base));
}

void CVor_SetupTable::repairLineText(CVor_SetupTableLine& line) const
{
    if (m_language != 0 || !line.isElementLine())
        return;
    CString name = line.getElement();
    name.Trim();
    if (hasLostBytes(name) || (!name.IsEmpty() && onlyQuestionMarks(name)))
        line.setElement(VOR_DEFAULT_ELEMENT_NAME);
}

// ---- pasted graphics ----

int CVor_SetupTable::canReplaceGraphic()
{
    // Needs a writable table and exactly one selected row; that row must then be an image line
    // that is not locked.
    if (m_readOnly || m_select.size() != 1)
        return 0;
    CVor_SetupTableLine* l = getSetupLine(m_select.front());
    return l && l->isImageLine() && !l->getLock() ? 1 : 0;
}

int CVor_SetupTable::canPasteGraphic()
{
    return canReplaceGraphic() && CVor_PastedGraphicReference::HasClipboardGraphic() ? 1 : 0;
}

int CVor_SetupTable::ReplaceGraphic(const std::shared_ptr<CVor_PastedGraphicReference>& graphic)
{
    if (!graphic || !canReplaceGraphic())
        return 0;
    // With no undo step yet, the state before the graphic is recorded first, so there is something
    // to go back to.
    if (m_undo.undoCount() == 0)
        AddUndo();
    CVor_SetupTableLine* l = getSetupLine(m_select.front());
    l->setPastedGraphic(graphic);
    // The graphic counts as content, so the line must no longer pass for an empty one.
    l->setNull(0);
    setPageTo(m_curPage, 1);
    commitEdit();
    return 1;
}

int CVor_SetupTable::PasteGraphic()
{
    if (!canPasteGraphic())
        return 0;
    std::shared_ptr<CVor_PastedGraphicReference> graphic;
    // An exception and an empty result end in the same message below. Nothing in the table has
    // been touched at this point.
    try {
        graphic = CVor_PastedGraphicReference::FromClipboard();
    } catch (...) {
        graphic.reset();
    }
    if (!graphic) {
        AfxMessageBox("剪贴板图形无效、过大或不支持，请复制图片或标准 CAD 图形后重试。", MB_OK);
        return 0;
    }
    // The conditions are tested again there, so ReplaceGraphic() can also be called directly with
    // a graphic from elsewhere.
    return ReplaceGraphic(graphic);
}

int CVor_SetupTable::hasPastedGraphics() const
{
    // Looks through the whole list, not just the current page, and stops at the first hit.
    for (CVor_TableBaseLine* l : m_lines)
        if (static_cast<CVor_SetupTableLine*>(l)->hasPastedGraphic())
            return 1;
    return 0;
}
