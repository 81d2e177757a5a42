// Queries of the bar list: bars and variables of rows, editable cells, elements with their pages,
// lines and weights, previous lines, member units, the splice repair and the folder import.
#include "setuptable.h"

#include "SetrixInfo.h"
#include "codec.h"
#include "modellib.h"
#include "prompts.h"
#include "steelgrade.h"
#include "memstore.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

// Answers questions about the lines of a bar list and carries out a few changes that span many
// lines. The cell queries start from the selected row and column, while the others walk the lines
// in order, down from the top or back up from a given line. Weights convert lengths through the
// units of the template's columns, so a template with too few columns makes them throw. Unit names
// and unit locations are two arrays tied by index, and the lookups by name rely on that. The
// splice repair and the import go over many bars or files and act on the table once at the end.
CVor_Variable* CVor_SetupTable::getTabEditVar()
{
    CVor_Armix* bar = getSteel(m_curRow);
    if (!bar)
        return nullptr;
    // Any negative position is brought to -1, so the step below lands on variable 0. From -5 the
    // call asks for index 0 and the next call for index 1, which lets repeated calls walk through
    // the bar's variables.
    if (m_shapeVarPos < 0)
        m_shapeVarPos = -1;
    ++m_shapeVarPos;
    return bar->getVarByIndex(m_shapeVarPos);
}

int CVor_SetupTable::isCurShapeCol(int col)
{
    if (col < 0)
        col = m_curCol;
    return m_curRow > 0 && col == VOR_COL_SHAPE ? 1 : 0;
}

int CVor_SetupTable::isEditCurCol()
{
    CVor_SetupTableLine* l = getSetupLine(m_curRow);
    const int col = m_curCol;
    if (!l || col < 0)
        return 0;
    // On a bar line the three totals are closed, and the length is closed only while the bar has
    // automatic length. Its other cells fall through to the answer 1 below.
    if (l->isSteelLine()) {
        if (col == VOR_COL_TOTALNUM || col == VOR_COL_TOTALLEN || col == VOR_COL_TOTALWEIGHT)
            return 0;
        if (col == VOR_COL_LENGTH && l->steel().isAutoLength())
            return 0;
    }
    if (!l->isElementLine())
        return 1;
    if (col == VOR_COL_PERMEMBER)
        return 1;
    // A column missing from the width array counts as hidden, like one of width 0. The element's
    // name is edited in the first visible of spacing, start and shape: with spacing at 0 and start
    // at 30, only the start column takes it.
    auto width = [this](int c) { return c < m_widths.GetSize() ? m_widths[c] : 0; };
    const int nameCol = width(VOR_COL_SPACING) ? VOR_COL_SPACING : width(VOR_COL_START) ? VOR_COL_START : VOR_COL_SHAPE;
    return col == nameCol ? 1 : 0;
}

void CVor_SetupTable::setPageToCover()
{
    m_curPage = 0;
    m_pageLines.clear();
    // Both lists are emptied before they go to AmountToString, so no text of an earlier cover
    // stays in them.
    m_cover.m_specLines.RemoveAll();
    m_cover.m_jointLines.RemoveAll();
    AmountToString(m_cover.m_specLines, m_cover.m_jointLines);
}

std::vector<CVor_SetupTableLine*> CVor_SetupTable::getAllEleList(CArray<int, int>& pages)
{
    std::vector<CVor_SetupTableLine*> out;
    const int perPage = pageRowNum();
    int page = 1;
    int budget = perPage;
    for (CVor_TableBaseLine* base : m_lines) {
        const int rows = base->getRows();
        // A line is not split: one that needs more rows than are left goes whole to the next page.
        // With 20 rows a page and 2 left, a line of 3 rows starts the next page and leaves 17.
        if (budget < rows) {
            ++page;
            budget = perPage;
        }
        budget -= rows;
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isElementLine()) {
            out.push_back(l);
            // Added in step with out, so pages[i] is the page of out[i] as long as the caller
            // passes an empty array.
            pages.Add(page);
        }
    }
    return out;
}

double CVor_SetupTable::unitFactor(int from, int col) const
{
    if (col >= m_units.GetSize())
        throw std::invalid_argument("bar list template with fewer columns");
    return transUnit(from, m_units[col]);
}

double CVor_SetupTable::getEleSteelweight(CVor_SetupTableLine* element)
{
    if (!element || !element->isElementLine())
        return 0;
    const int n = element->getEleNum();
    // Lengths are taken in the shape column's unit, rounded there, and only then carried by mf
    // into the unit the weight per length is multiplied in. Rounding after that conversion would
    // give other weights.
    const double lf = unitFactor(0, VOR_COL_SHAPE);
    if (VOR_COL_TOTALWEIGHT >= m_units.GetSize())
        throw std::invalid_argument("bar list template with fewer columns");
    const double mf = transUnit(m_units[VOR_COL_SHAPE], 2);
    const double wf = unitFactor(4, VOR_COL_TOTALWEIGHT);
    double sum = 0;
    for (CVor_SetupTableLine* l : getEleSteelList(element)) {
        if (l->isNull() || !l->isSteelLine())
            continue;
        CVor_Steel& bar = l->steel();
        double amount;
        // A bar with two end lengths counts with their mean, each end rounded first. Ends of 1000
        // and 2001 give 1500.5; with m_multiGroup 3, 2 bars and 4 elements the amount is 1500.5 *
        // 24 = 36012.
        if (bar.isMultiVal()) {
            const double s = std::floor(double(bar.getLength(0, lf)) + 0.5);
            const double e = std::floor(double(bar.getLength(1, lf)) + 0.5);
            amount = (s + e) / 2 * bar.m_multiGroup * bar.getNum() * n;
        } else {
            const double len = bar.isAutoLength() ? double(bar.getLength(0, lf)) : double(bar.typedLength());
            amount = std::floor(len + 0.5) * bar.getNum() * n;
        }
        sum += amount * Steel_UnitWeight(bar.getGrade(), bar.getDN()) * mf * wf;
    }
    return sum;
}

CVor_SetupTableLine* CVor_SetupTable::getPrvLine(CVor_SetupTableLine* line, int sameKind, int sameStirrup)
{
    // A line that is not in the list has a negative index, so the loop does not run and the answer
    // is null.
    const int at = indexOfLine(line);
    for (int i = at - 1; i >= 0; --i) {
        CVor_SetupTableLine* l = lineAt(i);
        if (l->isNull())
            continue;
        if (sameKind && l->getType() != line->getType())
            continue;
        // The stirrup filter counts only together with sameKind; given alone, sameStirrup changes
        // nothing.
        if (sameKind && sameStirrup && (!l->isSteelLine() || !l->steel().isGuJin()))
            continue;
        return l;
    }
    return nullptr;
}

int CVor_SetupTable::getDefualtGrade(float d, CVor_SetupTableLine* line)
{
    const int at = indexOfLine(line);
    CVor_SetupTableLine* nearest = nullptr;
    for (int i = at - 1; i >= 0; --i) {
        CVor_SetupTableLine* l = lineAt(i);
        if (l->isNull() || l->getType() != line->getType())
            continue;
        // The nearest line of the same kind is kept as a fallback while the walk goes on. A bar of
        // exactly this diameter wins even from further up: for d 12, a 12 bar three lines above
        // beats a 16 bar directly above.
        if (!nearest)
            nearest = l;
        if (l->isSteelLine() && l->steel().getDN() == d)
            return l->steel().getGrade();
    }
    if (Info_UserCustomGetGradeMode() && nearest && nearest->isSteelLine())
        return nearest->steel().getGrade();
    return Info_getSteelGrade(d);
}

// ---- member units ----

int CVor_SetupTable::getUnitArray(const CString& start, const CString& end, CStringArray& names) const
{
    int from = -1;
    for (int i = 0; i < m_unitNames.GetSize(); ++i) {
        if (from < 0 && m_unitNames[i] == start)
            from = i;
        // Names are added from start onward, end included, so equal start and end give one name.
        // When end does not follow start the answer is 0, yet names already holds the rest of the
        // list, so callers must check the result.
        if (from >= 0) {
            names.Add(m_unitNames[i]);
            if (m_unitNames[i] == end)
                return 1;
        }
    }
    return 0;
}

void CVor_SetupTable::setUnitArray(const CStringArray& names)
{
    m_unitNames.Copy(names);
    setModified(1);
}

void CVor_SetupTable::setUnitlocArray(const CStringArray& locs)
{
    m_unitLocs.Copy(locs);
    setModified(1);
}

CString CVor_SetupTable::getUnitStarLoc(const CString& name) const
{
    for (int i = 0; i < m_unitNames.GetSize(); ++i)
        if (m_unitNames[i] == name)
            return getUnitStarLoc(i);
    return CString();
}

CString CVor_SetupTable::getUnitEndLoc(const CString& name) const
{
    // Unit i ends at location i + 1, so three units need four locations for the last one to have
    // an end.
    for (int i = 0; i < m_unitNames.GetSize(); ++i)
        if (m_unitNames[i] == name && i + 1 < m_unitLocs.GetSize())
            return m_unitLocs[i + 1];
    return CString();
}

// ---- chores ----

void CVor_SetupTable::repairMidConnect()
{
    CVor_ModelRecordMainLib lib;
    // What a bar stores: only a repair that changes it is an edit.
    const auto storedBytes = [](CVor_Steel& bar) {
        return korvo_store::storedBytes([&bar](CArchive& ar) { bar.Serialize(ar); });
    };
    bool changed = false;
    for (CVor_TableBaseLine* base : m_lines) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isNull() || !l->isSteelLine() || !l->steel().isProcess())
            continue;
        CVor_Steel& bar = l->steel();
        CVor_ModelRecord* record = lib.getModel(bar.getRecordId(), 1);
        // Bars already known as groups are reset even without a library record, so record can be
        // null in the call below. Other bars qualify only through their record and get the flag
        // set first.
        const bool group = bar.getRecordId().mainId == 109 || bar.isSteelGroup();
        if (!group && !(record && record->m_steelGroup))
            continue;
        // Taken before the flag is set, so that setting the flag alone already counts as a change.
        const QByteArray before = storedBytes(bar);
        if (!group)
            bar.m_steelGroup = 1;
        bar.resetMidConnectArray(record);
        changed = changed || storedBytes(bar) != before;
    }
    if (changed)
        commitEdit();
}

int CVor_SetupTable::importFromFile(const CString& folder)
{
    const QDir dir(Vor_ToQString(folder));
    // Sorting by name fixes the order in which the files' lines end up in the table.
    const QFileInfoList files =
        dir.entryInfoList(QStringList{QStringLiteral("*.pld"), QStringLiteral("*.PLD")}, QDir::Files, QDir::Name);
    const size_t maxLines = Vor_SetupFileLimits().maxLines;
    std::vector<CVor_TableBaseLine*> taken;
    int read = 0;
    for (const QFileInfo& f : files) {
        CVor_SetupTable scratch;
        if (!scratch.OpenFile(Vor_FromQString(f.absoluteFilePath())))
            continue;
        if (scratch.m_units.GetSize() < 5 || m_units.GetSize() < 5)
            throw std::invalid_argument("bar list template with fewer columns");
        // Lines are taken over as they are, without converting lengths, so a file with another
        // shape unit is left out while the remaining files are still read.
        if (scratch.m_units[VOR_COL_SHAPE] != m_units[VOR_COL_SHAPE]) {
            AfxMessageBox("钢筋配料单钢筋形状单位不一致，无法导入！", MB_OK);
            continue;
        }
        // The table stays one that can be saved and opened again.
        if (m_lines.size() + taken.size() + scratch.m_lines.size() > maxLines)
            continue;
        // The line pointers move to taken, and the scratch list is emptied so that it no longer
        // holds them when it goes out of scope.
        taken.insert(taken.end(), scratch.m_lines.begin(), scratch.m_lines.end());
        scratch.m_lines.clear();
        scratch.linesChanged(0);
        ++read;
    }
    // Lines are added only after the last file. Until then m_lines keeps its starting size, so the
    // limit check above does not count taken twice.
    for (CVor_TableBaseLine* l : taken)
        addLine(l);
    return read;
}
