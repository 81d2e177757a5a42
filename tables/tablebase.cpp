/*
 * Holds a table's lines, lays them onto pages, and moves the current page, the selection and the
 * current cell over them. A change to m_lines is reported through linesChanged, and
 * updatePageStarts later recomputes the page starts from the first changed index when a page is
 * asked for. loadPageLines then copies the shown page's pointers into m_pageLines; selected rows
 * are 1-based positions in that copy, while table indexes are 0-based. commitEdit settles stored
 * values, takes the undo step and marks the table modified, and EditBatch gathers several such
 * commits into one. Opening and saving run the virtual Serialize under size limits shared by the
 * whole process.
 */
#include "tablebase.h"

#include "armix.h"
#include "codec.h"
#include "safesave.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <typeinfo>
#include <climits>
#include <cmath>

// Supplies the runtime class through which newEmptyTable creates its object.
IMPLEMENT_SERIAL(CVor_TableBase, CVor_Template, 9)

CVor_TableBase::CVor_TableBase() : m_form(new CVor_Form)
{
    m_orientation = 1;
    for (int i = 0; i < VOR_FIELD_COUNT; ++i)
        field(i)->m_fontName = "宋体";
}

CVor_TableBase::~CVor_TableBase()
{
    // m_pageLines points at these same lines, so it must not be deleted as well.
    for (CVor_TableBaseLine* l : m_lines)
        delete l;
    for (CVor_Variable* v : m_exVars)
        delete v;
    delete m_form;
}

void CVor_TableBase::Serialize(CArchive& ar)
{
    // Writing a table (a save, a copy in memory) leaves its modified state to the caller; a table
    // just read is not modified.
    CVor_Template::Serialize(ar);
    // Page starts and anything computed from the former content no longer fit, so the revision
    // moves and the whole list is marked for a new layout.
    if (ar.IsLoading()) {
        m_modified = 0;
        ++m_revision;
        linesChanged(0);
    }
}

CVor_TableBase* CVor_TableBase::newEmptyTable() const
{
    std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
    auto* table = dynamic_cast<CVor_TableBase*>(made.get());
    // A kind without its own runtime class would come back as one of its bases.
    if (!table || typeid(*table) != typeid(*this))
        return nullptr;
    // Ownership passes to the caller here. On the earlier return the smart pointer still holds the
    // object and destroys it.
    made.release();
    return table;
}

namespace {
// Both start from the struct's defaults, 100000 lines and 536870912 bytes, and hold for every
// table in the process.
std::atomic<unsigned> g_maxLines{CVor_TableFileLimits().maxLines};
std::atomic<unsigned long long> g_maxBytes{CVor_TableFileLimits().maxBytes};
}

CVor_TableFileLimits Vor_TableFileLimits()
{
    CVor_TableFileLimits l;
    l.maxLines = g_maxLines;
    l.maxBytes = g_maxBytes;
    return l;
}

CVor_TableFileLimits Vor_SetTableFileLimits(const CVor_TableFileLimits& limits)
{
    // Read before the stores, so the caller can pass the result back in to restore the former
    // limits.
    const CVor_TableFileLimits old = Vor_TableFileLimits();
    g_maxLines = limits.maxLines;
    g_maxBytes = limits.maxBytes;
    return old;
}

int CVor_TableBase::OpenFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // The size is tested twice: from the file's metadata, which avoids loading a huge file, and
    // again on the bytes read, since the file may have grown in between.
    const unsigned long long maxBytes = Vor_TableFileLimits().maxBytes;
    const QFileInfo info(Vor_ToQString(path));
    if (!info.isFile() || (unsigned long long)info.size() > maxBytes)
        return 0;
    QByteArray bytes;
    if (!Vor_ReadFileBytes(path, bytes) || (unsigned long long)bytes.size() > maxBytes)
        return 0;
    // An empty table of the same kind reads the bytes first; only when that succeeded does this
    // table read the same bytes, so a damaged file leaves it as it was.
    std::unique_ptr<CVor_TableBase> fresh(newEmptyTable());
    if (!fresh)
        return 0;
    if (!Vor_LoadArchiveBytes(bytes, path, [&](CArchive& ar) { fresh->Serialize(ar); }, nullptr,
                              VOR_ARCHIVE_PASS_VERSION))
        return 0;
    // The trial table has served its purpose; freeing it now avoids holding two full copies of the
    // content during the second read.
    fresh.reset();
    // Serialize is virtual, so the table's own kind reads its part here, just as the trial table
    // did.
    if (!Vor_LoadArchiveBytes(bytes, path, [&](CArchive& ar) { Serialize(ar); }, nullptr, VOR_ARCHIVE_PASS_VERSION)) {
        // A read that stopped part way may have touched the lines, so the kept page starts cannot
        // be relied on.
        linesChanged(0);
        return 0;
    }
    return 1;
}

int CVor_TableBase::SaveFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // What the file would hold beyond the limits is refused before anything is written; its size
    // is known once written, and a file past the limit is never committed.
    const CVor_TableFileLimits limits = Vor_TableFileLimits();
    // Null lines at the end do not count towards the limit: 12 lines of which the last 3 are null
    // give 9. They are only counted off here and stay in the table.
    size_t stored = m_lines.size();
    while (stored > 0 && m_lines[stored - 1]->isNull())
        --stored;
    if (stored > limits.maxLines)
        return 0;
    const bool saved = Vor_SafeSave(path, [&](CFile& f) {
        CArchive ar(&f, CArchive::store);
        ar.m_strFileName = path;
        Serialize(ar);
        // Closing flushes the archive's buffer into the file; a length taken before this could
        // miss the last bytes.
        ar.Close();
        if ((unsigned long long)f.GetLength() > limits.maxBytes)
            AfxThrowFileException(CFileException::diskFull, -1, path);
    });
    // The file holds the table as it stands: no longer modified.
    if (saved)
        m_modified = 0;
    return saved ? 1 : 0;
}

// Each call with a nonzero value counts as a new change, even on a table already modified: the
// revision and the stale count move again. Zero clears the modified flag and leaves the rest.
void CVor_TableBase::setModified(int on)
{
    m_modified = on;
    if (on) {
        ++m_revision;
        m_needSort = 1;
        m_needYouhua = 1;
        ++m_staleCount;
    }
}

int CVor_TableBase::setScale(double zoom)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative zooms; isfinite then refuses infinity.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return 0;
    // The zoom is kept with the table: its stored form changes, though the table is no more
    // modified than by turning a page.
    if (zoom != m_scale)
        ++m_revision;
    m_scale = zoom;
    return 1;
}

// ---- lines and page starts ----

void CVor_TableBase::addLine(CVor_TableBaseLine* line)
{
    if (!line)
        return;
    // m_pageLines is not reloaded here, so getLine does not see the new line until the page is set
    // again.
    m_lines.push_back(line);
    linesChanged(int(m_lines.size()) - 1);
}

void CVor_TableBase::insertLine(int index, CVor_TableBaseLine* line)
{
    if (!line)
        return;
    // Out-of-range indexes are clamped: in a table of 10 lines, 50 appends and -3 inserts at the
    // front.
    index = std::max(0, std::min(index, int(m_lines.size())));
    m_lines.insert(m_lines.begin() + index, line);
    linesChanged(index);
}

// The caller owns the returned line. m_pageLines may still point at it, so the page has to be
// loaded again before the line is deleted.
CVor_TableBaseLine* CVor_TableBase::takeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return nullptr;
    CVor_TableBaseLine* line = m_lines[size_t(index)];
    m_lines.erase(m_lines.begin() + index);
    linesChanged(index);
    return line;
}

int CVor_TableBase::indexOfLine(const CVor_TableBaseLine* line) const
{
    if (!line)
        return -1;
    // Compares addresses, not contents; the lines' own operator== answers true for any two base
    // lines. The search is linear.
    const auto it = std::find(m_lines.begin(), m_lines.end(), line);
    return it == m_lines.end() ? -1 : int(it - m_lines.begin());
}

void CVor_TableBase::linesChanged(int fromIndex)
{
    // Keeps the smallest index reported since the last layout: changes at 40, 12 and 30 leave 12.
    // INT_MAX stands for nothing changed, so any report replaces it, and a negative index counts
    // as 0.
    m_pagesDirtyFrom = std::min(m_pagesDirtyFrom, std::max(0, fromIndex));
}

void CVor_TableBase::swapLines(std::vector<CVor_TableBaseLine*>& lines)
{
    // These pointers leave with the old list, whose new owner may delete them, so they are dropped
    // before the exchange.
    m_pageLines.clear();
    clearSelect();
    m_lines.swap(lines);
    ++m_revision;
    linesChanged(0);
}

// The order matters: values are settled before AddUndo, so a kind that records its content there
// records it settled.
void CVor_TableBase::commitEdit(bool undoStep)
{
    // Inside a batch the table is marked modified at once, but settling and the undo step wait for
    // the end. Three commits in a batch move the revision four times, the last time by the closing
    // commit.
    if (m_batchDepth > 0) {
        ++m_batchCommits;
        // One gathered commit that wants an undo step is enough to give the whole batch one.
        m_batchUndo = m_batchUndo || undoStep;
        setModified(1);
        return;
    }
    settleStoredValues();
    if (undoStep)
        AddUndo();
    setModified(1);
}

void CVor_TableBase::markStoredChange()
{
    // Unlike a batched edit, nothing is marked yet, not even the modified flag; the outermost
    // batch does it when it ends.
    if (m_storedBatchDepth > 0) {
        m_storedPending = true;
        return;
    }
    // setModified raises both flags and the stale count. They are saved first and put back
    // afterwards, so sheets made from this table still count as current.
    const int sort = m_needSort;
    const int youhua = m_needYouhua;
    const unsigned long long stale = m_staleCount;
    settleStoredValues();
    setModified(1);
    m_needSort = sort;
    m_needYouhua = youhua;
    m_staleCount = stale;
}

CVor_SteelYuanCaiData* CVor_TableBase::priceRecord(float dn, int grade, int type,
                                                   const CVor_SteelYuanCaiDataLib& library)
{
    // A record the table already has is returned without marking any change.
    if (CVor_SteelYuanCaiData* own = m_priceLib.getYuanCai(dn, grade, type))
        return own;
    if (const CVor_SteelYuanCaiData* known = library.getYuanCai(dn, grade, type))
        m_priceLib.AddData(*known);
    else
        m_priceLib.AddData(CVor_SteelYuanCaiData(dn, grade, type, 0, 12));
    // The list keeps the record: it has changed and must be saved.
    markStoredChange();
    // Looked up again so that the caller gets the table's own record; the pointer found above
    // belongs to the library passed in.
    return m_priceLib.getYuanCai(dn, grade, type);
}

CVor_TableBase::StoredChangeBatch::~StoredChangeBatch()
{
    // The decrement runs on every path. An inner batch, or one in which nothing was noted, ends
    // here.
    if (--m_table.m_storedBatchDepth > 0 || !m_table.m_storedPending)
        return;
    m_table.m_storedPending = false;
    // An exception leaving a destructor would end the program, so it is caught. The fallback marks
    // the table through setModified, which also leaves its derived sheets out of date.
    try {
        m_table.markStoredChange();
    } catch (...) {
        // Settling failed while the build was left by an exception: the table is still marked.
        m_table.setModified(1);
    }
}

CVor_TableBase::EditBatch::~EditBatch()
{
    if (--m_table.m_batchDepth > 0 || m_table.m_batchCommits == 0)
        return;
    // The gathered state is taken and reset before the commit; left standing, it would make the
    // next batch commit even if it had no edits. The depth is 0 by now, so commitEdit takes its
    // full path.
    const bool undo = m_table.m_batchUndo;
    m_table.m_batchCommits = 0;
    m_table.m_batchUndo = false;
    m_table.commitEdit(undo);
}

int CVor_TableBase::setRowNum(int rows)
{
    if (rows < 1)
        return 0;
    if (rows != m_rowNum)
        linesChanged(0);
    // With fixed rows off, pageRowNum may replace this count by the one that fits the paper.
    m_rowNum = rows;
    return 1;
}

CRect CVor_TableBase::getGridPageRect(int* footerBand, int* headerGap) const
{
    // Paper sizes and margins are in millimetres and the result is in 0.1 mm. Paper 210 wide with
    // side margins of 20 gives a left edge of 200 and a right edge of 1900, before any gutter.
    int l = m_marginLeft * 10, t = m_marginTop * 10;
    const int r = getRealW() * 10 - m_marginRight * 10, f = getRealH() * 10 - m_marginBottom * 10;
    // Position 0 widens the left margin and 1 the top margin; any other value adds no gutter.
    if (m_gutterPos == 0)
        l += m_gutter * 10;
    else if (m_gutterPos == 1)
        t += m_gutter * 10;
    int y = t;
    if (m_showTitle)
        y = t + m_txtHigh[VOR_FIELD_TITLE] + 40;
    // Each header line with text pushes the grid down by its height, and the gap is half the
    // height of the last such line. Heights 50 and 40 with an empty line between them add 90 and a
    // gap of 20.
    int g = 0;
    for (int i = VOR_FIELD_HEAD1; i <= VOR_FIELD_HEAD3; ++i)
        if (!field(i)->m_text.IsEmpty()) {
            y += m_txtHigh[i];
            g = m_txtHigh[i] / 2;
        }
    // The left footer's height is the starting value, whether or not it has text. A middle and
    // then a right footer with text and a height of at least 2 replace it, so the last one that
    // qualifies decides: 40, 60 and 50 give 50.
    int e = m_txtHigh[VOR_FIELD_FOOTLEFT];
    if (!m_varFootMid.m_text.IsEmpty() && m_txtHigh[VOR_FIELD_FOOTMID] >= 2)
        e = m_txtHigh[VOR_FIELD_FOOTMID];
    if (!m_varFootRight.m_text.IsEmpty() && m_txtHigh[VOR_FIELD_FOOTRIGHT] >= 2)
        e = m_txtHigh[VOR_FIELD_FOOTRIGHT];
    if (footerBand)
        *footerBand = e;
    if (headerGap)
        *headerGap = g;
    return CRect(l, y + g, r, f - e);
}

// Not a plain getter: with fixed rows off it stores the computed count and, when that differs,
// marks all pages for a new layout.
int CVor_TableBase::pageRowNum()
{
    if (!m_fixedRows && getRealW() > 0 && getRealH() > 0) {
        const CRect grid = getGridPageRect();
        // What remains below the title row is divided by the row height and rounded down. A grid
        // 2400 high with a title row of 10 and rows of 8 gives 2300 / 80, which is 28 rows.
        const int available = grid.Height() - m_titleRowHigh * 10;
        // A row height of zero would divide by zero, so 10 units are used instead.
        const int unit = m_rowHigh * 10 > 0 ? m_rowHigh * 10 : 10;
        const int rows = available / unit;
        // Paper too small for a single row leaves the stored count as it was.
        if (rows >= 1 && rows != m_rowNum) {
            m_rowNum = rows;
            linesChanged(0);
        }
    }
    if (m_rowNum < 1)
        return 1;
    return m_rowNum;
}

void CVor_TableBase::updatePageStarts()
{
    // Called before m_pagesDirtyFrom is read, because it may itself mark every line as changed.
    const int rowsPerPage = pageRowNum();
    if (rowsPerPage != m_pagesRowNum) {
        m_pagesRowNum = rowsPerPage;
        m_pagesDirtyFrom = 0;
    }
    const int n = int(m_lines.size());
    if (m_pagesDirtyFrom == INT_MAX)
        return;
    // Keep the pages that start before the first changed line; walk on from the last of them.
    int keep = 1;
    while (keep < int(m_pageStarts.size()) && m_pageStarts[size_t(keep)] < m_pagesDirtyFrom)
        ++keep;
    // Even a table without lines has one page, starting at index 0.
    if (m_pageStarts.empty())
        m_pageStarts.push_back(0);
    m_pageStarts.resize(size_t(keep));
    // The line that opened a kept page (every page but the first) stays its first line.
    int i = 0;
    int free = rowsPerPage;
    // The first line of the kept page is already placed, so its rows are taken off and the walk
    // goes on with the line after it.
    if (keep > 1) {
        i = m_pageStarts.back();
        free = rowsPerPage - m_lines[size_t(i)]->getRows();
        ++i;
    }
    // With 30 rows per page and lines of 20, 8 and 5 rows, the free rows fall to 10 and then 2.
    // The third line does not fit, so it opens a page and leaves 25. A line is not split between
    // pages.
    for (; i < n; ++i) {
        const int r = m_lines[size_t(i)]->getRows();
        if (free < r) {
            m_pageStarts.push_back(i);
            free = rowsPerPage;
        }
        free -= r;
    }
    // Everything is placed; the next call returns early until linesChanged or another row count
    // intervenes.
    m_pagesDirtyFrom = INT_MAX;
}

int CVor_TableBase::resetPages()
{
    updatePageStarts();
    return int(m_pageStarts.size());
}

std::vector<CVor_TableBaseLine*> CVor_TableBase::getlineOfPage(int page, int lastPage)
{
    const int pages = resetPages();
    // Pages are 1-based and lastPage is included; 0 or below asks for the single page.
    if (lastPage <= 0)
        lastPage = page;
    std::vector<CVor_TableBaseLine*> out;
    if (page < 1 || page > pages || lastPage < page)
        return out;
    lastPage = std::min(lastPage, pages);
    const int from = m_pageStarts[size_t(page - 1)];
    const int to = lastPage < pages ? m_pageStarts[size_t(lastPage)] : int(m_lines.size());
    out.assign(m_lines.begin() + from, m_lines.begin() + std::max(from, to));
    return out;
}

void CVor_TableBase::loadPageLines()
{
    // For page 0 (the cover) and -1 (no page) the result is empty, so those states have no rows to
    // select.
    m_pageLines = getlineOfPage(m_curPage, -1);
}

void CVor_TableBase::getInfo(const CVor_TableBaseLine* line, int& page, int& row)
{
    getInfoOfIndex(indexOfLine(line), page, row);
}

void CVor_TableBase::getInfoOfIndex(int index, int& page, int& row)
{
    // On an index outside the table both outputs stay untouched, so the caller must set them
    // beforehand.
    if (index < 0 || index >= int(m_lines.size()))
        return;
    resetPages();
    const auto it = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), index);
    const int k = int(it - m_pageStarts.begin()); // 1-based page
    int rows = 0;
    for (int i = m_pageStarts[size_t(k - 1)]; i <= index; ++i)
        rows += m_lines[size_t(i)]->getRows();
    page = k;
    row = rows;
}

// ---- paging ----

void CVor_TableBase::firstPage()
{
    m_pages = resetPages();
    m_curPage = 1;
    loadPageLines();
    if (m_pages == 1)
        AddNullLineToEnd();
}

void CVor_TableBase::endPage()
{
    m_pages = resetPages();
    m_curPage = m_pages;
    loadPageLines();
    AddNullLineToEnd();
}

void CVor_TableBase::nextPage()
{
    m_pages = resetPages();
    if (m_curPage >= m_pages)
        return;
    ++m_curPage;
    loadPageLines();
    // Called without testing that this is the last page, so an override has to check that itself.
    AddNullLineToEnd();
}

void CVor_TableBase::PrevPage()
{
    m_pages = resetPages();
    // A negative current page means that no page is shown, so there is nothing to go back from.
    if (m_curPage < 0)
        return;
    if (m_curPage == 1) {
        setPageToCover();
        return;
    }
    --m_curPage;
    loadPageLines();
    AddNullLineToEnd();
}

void CVor_TableBase::setPageTo(int page, int recount)
{
    if (page < 0)
        return;
    if (page == 0) {
        m_curPage = 0;
        m_pageLines.clear();
        setPageToCover();
        return;
    }
    // Unless a recount is asked for, the stored page count is used while a table page is shown.
    // Callers that changed the lines must therefore pass 1.
    if (recount || m_curPage < 1)
        m_pages = resetPages();
    // A page past the end becomes the last one, which is where the view lands after the last page
    // has been deleted.
    m_curPage = std::min(page, m_pages);
    loadPageLines();
    if (m_curPage == m_pages)
        AddNullLineToEnd();
}

void CVor_TableBase::setCurPage(CVor_TableBaseLine* line)
{
    const int index = indexOfLine(line);
    if (index < 0)
        return;
    resetPages();
    const auto it = std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), index);
    const int page = int(it - m_pageStarts.begin());
    // A position among the page's lines, not a grid row: index 12 on a page starting at 10 gives
    // 3.
    const int position = index - m_pageStarts[size_t(page - 1)] + 1;
    // clearSelect resets the current column, so it is kept here and put back at the end.
    const int col = m_curCol;
    clearSelect();
    AddSelect(position, 1);
    m_curRow = position;
    setPageTo(page, 1);
    m_curCol = col;
}

void CVor_TableBase::delPage()
{
    m_pages = resetPages();
    // The only page is never deleted.
    if (m_pages < 2)
        return;
    // A copy is needed, because m_pageLines is cleared before the lines are deleted.
    std::vector<CVor_TableBaseLine*> gone = m_pageLines;
    int first = INT_MAX;
    for (CVor_TableBaseLine* l : gone)
        first = std::min(first, indexOfLine(l));
    // The pointers leave the table before their lines are deleted, so m_lines never holds a dead
    // line.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](CVor_TableBaseLine* l) {
                                     return std::find(gone.begin(), gone.end(), l) != gone.end();
                                 }),
                  m_lines.end());
    m_pageLines.clear();
    for (CVor_TableBaseLine* l : gone)
        delete l;
    linesChanged(first == INT_MAX ? 0 : first);
    clearSelect();
    setPageTo(m_curPage, 1);
    commitEdit();
}

void CVor_TableBase::initTableCover()
{
    // A cover that already has variables is left alone, which is why resetTableCover clears them
    // first.
    if (!m_cover.m_vars.empty())
        return;
    m_cover.initVar();
    const bool en = m_language == 1;
    // Sets one cover row; a negative percent leaves the height from initVar. Rows 0 to 16 are
    // given 94 percent together, and row 17 passes -1. Text in braces goes into the formula as it
    // stands and is not replaced by a value here.
    auto set = [&](int row, const CString& text, int height, unsigned align, int percent) {
        CVor_Variable* v = m_cover.getVar(row);
        if (!v)
            return;
        v->m_formula = text;
        v->m_txtHigh = height;
        v->m_align = align;
        if (percent >= 0 && row < int(m_cover.m_heights.size()))
            m_cover.m_heights[size_t(row)] = percent;
    };
    // For rows that keep the formula initVar gave them; only the heights and the alignment are
    // set.
    auto keep = [&](int row, int percent) {
        if (row < int(m_cover.m_heights.size()))
            m_cover.m_heights[size_t(row)] = percent;
        if (CVor_Variable* v = m_cover.getVar(row)) {
            v->m_txtHigh = 50;
            v->m_align = 6;
        }
    };
    CString s;
    set(0, en ? "Document number：__________________" : "文档编号：__________________", 50, 2, 4);
    s.Format("═══  {%s}  ═══", m_varHead1.m_text);
    set(1, s, 70, 0, 4);
    s.Format("{%s}", m_varTitle.m_text);
    set(2, s, 120, 6, 8);
    s.Format("{%s}", m_varHead2.m_text);
    set(3, s, 80, 6, 6);
    s.Format("%s：{%s}    %s：{%s}    %s：{%s}", m_varFootLeft.m_text, m_varFootLeft.m_text, m_varFootMid.m_text,
             m_varFootMid.m_text, m_varFootRight.m_text, m_varFootRight.m_text);
    set(4, s, 65, 2, 4);
    CString rule;
    for (int i = 0; i < 76; ++i)
        rule += "━";
    set(5, rule, 50, 6, 2);
    keep(6, 8);
    set(7, en ? "【Construction notes】" : "【施工说明】", 70, 0, 5);
    set(8,
        en ? "Seismic grade:{抗震等级} ;Cover thickness:{保护层}mm;Anchorage length:{锚固长度1}  {锚固长度2}  "
             "{锚固长度3}  {锚固长度4}"
           : "抗震等级:{抗震等级} ;保护层厚度:{保护层}mm;锚固长度:{锚固长度1}  {锚固长度2}  {锚固长度3}  {锚固长度4}",
        50, 0, 5);
    keep(9, 5);
    keep(10, 5);
    keep(11, 5);
    set(12, en ? "【Rebar summary】" : "【钢筋汇总】", 70, 0, 5);
    set(13, "@规格汇总@", 50, 0, 10);
    keep(14, 3);
    set(15, en ? "【Joint summary】" : "【接头汇总】", 70, 0, 5);
    set(16, "@接头汇总@", 50, 0, 10);
    set(17, "", 50, 2, -1);
}

void CVor_TableBase::resetTableCover()
{
    if (!m_cover.m_vars.empty())
        m_cover.clearVar();
    initTableCover();
}

// ---- selection ----

void CVor_TableBase::leaveShapeVarWalk()
{
    // Reads the current row and column, so it has to run before they move to another cell. 101 is
    // a position that isShapeVarEnd takes as finished.
    if (isCurShapeCol(m_curCol)) {
        m_shapeVarPos = 101;
        if (CVor_Armix* bar = getSteel(m_curRow))
            bar->clearVarStatus();
    }
}

void CVor_TableBase::AddSelect(int row, int newSelection)
{
    if (newSelection) {
        leaveShapeVarWalk();
        m_select.clear();
        m_shapeVarPos = -1;
    }
    // Toggles the row and keeps the list ascending without duplicates: on 3, 5, 8, adding 5 leaves
    // 3, 8 and adding 4 gives 3, 4, 5, 8. getSelectRow and getSelectRowEnd rely on this order.
    const auto it = std::lower_bound(m_select.begin(), m_select.end(), row);
    if (it != m_select.end() && *it == row)
        m_select.erase(it);
    else
        m_select.insert(it, row);
}

void CVor_TableBase::clearSelect()
{
    // Touches no line, unlike AddSelect with a new selection, so it can run after the lines have
    // been deleted.
    m_select.clear();
    m_curRow = -1;
    m_curCol = -1;
    m_shapeVarPos = -1;
}

int CVor_TableBase::getSelectRow() const
{
    if (m_curPage <= 0 || m_select.empty())
        return -1;
    return m_select.front();
}

int CVor_TableBase::getSelectRowEnd() const
{
    if (m_curPage <= 0 || m_select.empty())
        return -1;
    return m_select.back();
}

int CVor_TableBase::SelectNext()
{
    leaveShapeVarWalk();
    m_curRow = -1;
    if (m_select.empty())
        return 0;
    // The search starts below the last selected row. With 30 rows per page and 28 lines shown,
    // going on from row 28 steps over 29 and 30, and 31 turns the page.
    int i = m_select.back() + 1;
    int answer = 0;
    while (!haveContent(i)) {
        if (i > pageRowNum()) {
            if (m_curPage >= m_pages) {
                // The base's addPage does nothing; a kind that can grow adds a page here and shows
                // it.
                addPage();
                answer = 3;
            } else {
                nextPage();
                answer = 2;
            }
            i = 1;
            // A page without lines has nothing to select: stop instead of turning for ever.
            if (!haveContent(1))
                return answer;
        } else {
            answer = 1;
            ++i;
        }
    }
    AddSelect(i, 1);
    m_curRow = i;
    if (isCurShapeCol(-1))
        m_shapeVarPos = -1;
    return answer;
}

void CVor_TableBase::SelectPrev()
{
    leaveShapeVarWalk();
    m_curRow = -1;
    if (m_select.empty())
        return;
    // Starts above the first selected row. Stepping above row 1 turns back a page and walks up
    // from its last possible row, so a page of 28 lines out of 30 rows selects row 28.
    int n = m_select.front() - 1;
    while (!haveContent(n)) {
        if (n <= 0) {
            // At the first page the selection stays as it was, but the current row has already
            // become -1.
            if (m_curPage <= 1)
                return;
            PrevPage();
            n = pageRowNum();
        } else {
            --n;
        }
    }
    AddSelect(n, 1);
    m_curRow = n;
    if (isCurShapeCol(-1))
        m_shapeVarPos = -1;
}

void CVor_TableBase::SelectNextCol()
{
    leaveShapeVarWalk();
    const int cols = m_columnNum;
    ++m_curCol;
    // Moving past the last column goes to column 0 of the next row, without testing whether that
    // column can be edited or has a width.
    if (m_curCol >= cols) {
        SelectNext();
        m_curCol = 0;
    } else {
        // Past the last column without an editable one of positive width: wrap to the next row.
        while (!(isEditCurCol() && m_curCol < m_widths.GetSize() && m_widths[m_curCol] > 0)) {
            ++m_curCol;
            if (m_curCol >= cols) {
                SelectNext();
                m_curCol = 0;
                break;
            }
        }
    }
    if (isCurShapeCol(-1))
        m_shapeVarPos = -1;
}

void CVor_TableBase::SelectPrevCol()
{
    leaveShapeVarWalk();
    const int cols = m_columnNum;
    --m_curCol;
    // The mirror of SelectNextCol: moving before column 0 goes to the last column of the previous
    // row.
    if (m_curCol < 0) {
        SelectPrev();
        m_curCol = cols - 1;
    } else {
        while (!(isEditCurCol() && m_curCol < m_widths.GetSize() && m_widths[m_curCol] > 0)) {
            --m_curCol;
            if (m_curCol < 0) {
                SelectPrev();
                m_curCol = cols - 1;
                break;
            }
        }
    }
    if (isCurShapeCol(-1))
        m_shapeVarPos = -1;
}

// Counts grid rows, not lines: three lines of 1, 2 and 1 rows give 4.
int CVor_TableBase::getCurLineNum() const
{
    int rows = 0;
    for (const CVor_TableBaseLine* l : m_pageLines)
        rows += l->getRows();
    return rows;
}

CRect CVor_TableBase::getRect(int row, int col) const
{
    const CVor_Cell* cell = m_form ? m_form->GetCell(row, col) : nullptr;
    return cell ? cell->getRect() : CRect();
}

CRect CVor_TableBase::getCurRowRect() const
{
    // Without a current column, or with column 0, the cell of column 1 stands for the row.
    return getRect(m_curRow, m_curCol <= 0 ? 1 : m_curCol);
}

int CVor_TableBase::getTxtHight(int row, int col) const
{
    return m_form ? m_form->GetCellTxtHigh(row, col) : 0;
}

CVor_TableBaseLine* CVor_TableBase::getLine(int row)
{
    if (row < 1 || m_curPage <= 0 || row > int(m_pageLines.size()))
        return nullptr;
    return m_pageLines[size_t(row - 1)];
}

int CVor_TableBase::haveContent(int row)
{
    return (m_curPage > 0 && row >= 1 && row <= int(m_pageLines.size())) ? 1 : 0;
}

CVor_TableBaseLine* CVor_TableBase::getPrvLine(CVor_TableBaseLine* line, int sameType) const
{
    const int index = indexOfLine(line);
    if (m_curPage <= 0 || index < 0)
        return nullptr;
    // Looks back over the whole table, not just the shown page, and passes over null lines.
    for (int i = index - 1; i >= 0; --i) {
        CVor_TableBaseLine* l = m_lines[size_t(i)];
        if (!l->isNull() && (!sameType || l->getType() == line->getType()))
            return l;
    }
    return nullptr;
}

CVor_TableBaseLine* CVor_TableBase::getPrvTypeLine(CVor_TableBaseLine* line, unsigned type) const
{
    const int index = indexOfLine(line);
    if (index < 0)
        return nullptr;
    for (int i = index - 1; i >= 0; --i) {
        CVor_TableBaseLine* l = m_lines[size_t(i)];
        if (!l->isNull() && l->getType() == type)
            return l;
    }
    return nullptr;
}

void CVor_TableBase::SortList(unsigned order)
{
    if (order > 1)
        return;
    // A line kind whose order answers "less" both ways (the base answers true always) holds the
    // two lines equal, so the sort keeps their order instead of breaking its own rules.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const CVor_TableBaseLine* a, const CVor_TableBaseLine* b) {
        // lessthan takes its pointer by non-const reference, so it gets copies and cannot redirect
        // a or b in the middle of a comparison.
        const CVor_TableBaseLine* pa = a;
        const CVor_TableBaseLine* pb = b;
        return a->lessthan(pb) && !b->lessthan(pa);
    });
    // Reversing also turns round lines that compare equal: A before B becomes B before A.
    if (order == 1)
        std::reverse(m_lines.begin(), m_lines.end());
    linesChanged(0);
}

void CVor_TableBase::clearNullLineOfEnd()
{
    const int before = int(m_lines.size());
    while (!m_lines.empty() && m_lines.back()->isNull()) {
        delete m_lines.back();
        m_lines.pop_back();
    }
    if (int(m_lines.size()) != before) {
        // The page list may hold lines just deleted, so it is dropped first and loaded again only
        // if a table page is shown.
        m_pageLines.clear();
        linesChanged(int(m_lines.size()));
        if (m_curPage > 0)
            loadPageLines();
    }
}

void CVor_TableBase::copy(const CVor_TableBase* other)
{
    if (!other || other == this)
        return;
    // Only the header and footer fields and the design parameters are taken over; the lines stay.
    // The revision moves, but the modified flag is left to the caller.
    ++m_revision;
    m_varTitle.set(&other->m_varTitle);
    m_varHead1.set(&other->m_varHead1);
    m_varHead2.set(&other->m_varHead2);
    m_varHead3.set(&other->m_varHead3);
    m_varFootLeft.set(&other->m_varFootLeft);
    m_varFootMid.set(&other->m_varFootMid);
    m_varFootRight.set(&other->m_varFootRight);
    for (CVor_Variable* v : m_exVars)
        delete v;
    m_exVars.clear();
    // Each parameter gets a new object, because both tables delete their own.
    for (const CVor_Variable* v : other->m_exVars) {
        auto* c = new CVor_Variable;
        c->set(v);
        m_exVars.push_back(c);
    }
}

void CVor_TableBase::DeleteRow()
{
    const int r = getSelectRow();
    if (r < 1)
        return;
    const int col = m_curCol;
    std::vector<CVor_TableBaseLine*> gone;
    for (int row : m_select) {
        // Locked lines stay in the table even when their rows are selected.
        CVor_TableBaseLine* l = getLine(row);
        if (l && !l->getLock())
            gone.push_back(l);
    }
    int first = INT_MAX;
    for (CVor_TableBaseLine* l : gone)
        first = std::min(first, indexOfLine(l));
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](CVor_TableBaseLine* l) {
                                     return std::find(gone.begin(), gone.end(), l) != gone.end();
                                 }),
                  m_lines.end());
    m_pageLines.clear();
    for (CVor_TableBaseLine* l : gone)
        delete l;
    if (!gone.empty())
        linesChanged(first);
    clearSelect();
    setPageTo(m_curPage, 1);
    // The first deleted row is selected again if a line has moved up into it: after deleting rows
    // 3 and 4 of 10, row 3 holds the former row 5.
    if (haveContent(r)) {
        AddSelect(r, 1);
        m_curCol = col;
        m_curRow = r;
    }
    commitEdit();
}

// Leaves the current page number as it is, while clearnAllLine also sets it to -1. Neither commits
// an edit.
void CVor_TableBase::clearnAllLineOnly()
{
    for (CVor_TableBaseLine* l : m_lines)
        delete l;
    m_lines.clear();
    m_pageLines.clear();
    linesChanged(0);
    clearSelect();
}

void CVor_TableBase::clearnAllLine()
{
    clearnAllLineOnly();
    m_curPage = -1;
}

void CVor_TableBase::clearnAllLineButLock()
{
    std::vector<CVor_TableBaseLine*> kept;
    // Until the swap below, m_lines still holds pointers to deleted lines, so nothing may read it
    // in between. Kept lines stay in order.
    for (CVor_TableBaseLine* l : m_lines) {
        if (l->getLock())
            kept.push_back(l);
        else
            delete l;
    }
    m_lines.swap(kept);
    m_pageLines.clear();
    linesChanged(0);
    m_curPage = -1;
    clearSelect();
}

int CVor_TableBase::HitTest(CPoint point, int& row, int& col)
{
    static const int order[7] = {VOR_FIELD_TITLE,    VOR_FIELD_HEAD1,   VOR_FIELD_HEAD2,    VOR_FIELD_HEAD3,
                                 VOR_FIELD_FOOTLEFT, VOR_FIELD_FOOTMID, VOR_FIELD_FOOTRIGHT};
    // Fields are tested before the grid. The column answered is the place in the order above, 0
    // for the title up to 6 for the right footer, not the field's own index.
    for (int k = 0; k < 7; ++k) {
        const int f = order[k];
        // A field that was not drawn has no current position and cannot be hit.
        if (m_fieldDrawn[f] && m_drawnFields[f].HitTest(point, 0, CPoint())) {
            row = VOR_ROW_FIELD;
            col = k;
            return 1;
        }
    }
    return m_form ? m_form->HitTest(point, row, col) : 0;
}

// ---- row editing shared by the table kinds ----

namespace {
// First and last table index of the lines of a run of rows (they stand together in the table).
std::pair<int, int> runBounds(const CVor_TableBase& t, const std::vector<CVor_TableBaseLine*>& run)
{
    int first = INT_MAX, last = -1;
    for (CVor_TableBaseLine* l : run) {
        const int i = t.indexOfLine(l);
        // A single line that is not in the table makes the whole run invalid.
        if (i < 0)
            return {-1, -1};
        first = std::min(first, i);
        last = std::max(last, i);
    }
    return last < 0 ? std::pair<int, int>(-1, -1) : std::pair<int, int>(first, last);
}
} // namespace

std::vector<CVor_TableBaseLine*> CVor_TableBase::selectedLines()
{
    std::vector<CVor_TableBaseLine*> out;
    for (int row : m_select)
        if (CVor_TableBaseLine* l = getLine(row))
            out.push_back(l);
    return out;
}

// Moving up means putting the line before the run behind it: A B C D with C D selected becomes A C
// D B. No edit is committed here.
int CVor_TableBase::moveSelectedRunUp()
{
    if (getSelectRow() <= 1 || !isContinueSelect())
        return 0;
    const std::vector<CVor_TableBaseLine*> run = selectedLines();
    if (run.empty())
        return 0;
    const auto [firstIndex, lastIndex] = runBounds(*this, run);
    if (firstIndex <= 0)
        return 0;
    // The run is consecutive in the table: rotate the line before it to its end.
    std::rotate(m_lines.begin() + firstIndex - 1, m_lines.begin() + firstIndex, m_lines.begin() + lastIndex + 1);
    // The line before the run changed place too, so the layout restarts one index earlier.
    linesChanged(firstIndex - 1);
    selectAddOne(-1);
    setCurCol(-1);
    setPageTo(m_curPage, 1);
    return 1;
}

int CVor_TableBase::moveSelectedRunDown()
{
    if (getSelectRow() < 1 || !isContinueSelect())
        return 0;
    const std::vector<CVor_TableBaseLine*> run = selectedLines();
    int moved = 0;
    if (!run.empty()) {
        const auto [firstIndex, lastIndex] = runBounds(*this, run);
        // Needs a line after the run, which goes in front of it: A B C D with B C selected becomes
        // A D B C.
        if (firstIndex >= 0 && lastIndex + 1 < int(m_lines.size())) {
            std::rotate(m_lines.begin() + firstIndex, m_lines.begin() + lastIndex + 1,
                        m_lines.begin() + lastIndex + 2);
            linesChanged(firstIndex);
            moved = 1;
        }
    }
    selectAddOne(1);
    setCurCol(-1);
    setPageTo(m_curPage, 1);
    return moved;
}

void CVor_TableBase::replaceLines(const std::vector<CVor_TableBaseLine*>& gone, CVor_TableBaseLine* anchor,
                                  const std::vector<CVor_TableBaseLine*>& fresh, bool trimEnd)
{
    // Taken before the removal, while the old indexes still hold. A line not found counts as index
    // 0, which lays out the whole table again.
    int first = int(m_lines.size());
    for (CVor_TableBaseLine* l : gone)
        first = std::min(first, std::max(0, indexOfLine(l)));
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](CVor_TableBaseLine* l) {
                                     return std::find(gone.begin(), gone.end(), l) != gone.end();
                                 }),
                  m_lines.end());
    m_pageLines.clear();
    for (CVor_TableBaseLine* l : gone)
        delete l;
    // Looked up after the removal, since indexes have shifted. An anchor that was itself removed
    // is not found, and the new lines go to the end.
    int at = anchor ? indexOfLine(anchor) : int(m_lines.size());
    if (at < 0)
        at = int(m_lines.size());
    m_lines.insert(m_lines.begin() + at, fresh.begin(), fresh.end());
    linesChanged(std::min(first, at));
    // Trimmed before the page is set, because setPageTo may pad the last page again through
    // AddNullLineToEnd.
    if (trimEnd)
        clearNullLineOfEnd();
    setPageTo(m_curPage, 1);
    clearSelect();
}
