/*
 * Lays out and draws the cutting plan sheet. The constructor sets the page, the header fields and
 * nine columns, and the two Add overloads append pattern or text lines. Draw first lets the base
 * class lay out the page, then writes the cells of the current page's lines into the form and
 * paints it. The column numbers used in Draw are positions in the constructor's column table, so
 * the two must change together.
 */
#include "youhuatable.h"

#include "derivedcommon.h"
#include "prompts.h"
#include "steelspec.h"


using namespace vor_derived;

IMPLEMENT_SERIAL(CVor_YouhuaDuanLiaoTable, CVor_TableBase, 1)

CVor_TableBaseLine* CVor_YouhuaDuanLiaoTableLine::clone() const
{
    return new CVor_YouhuaDuanLiaoTableLine(*this);
}

CVor_YouhuaDuanLiaoTable::CVor_YouhuaDuanLiaoTable()
{
    m_paper = 9;
    m_orientation = 1;
    m_marginTop = 18;
    m_marginBottom = 16;
    m_marginLeft = 16;
    m_marginRight = 16;
    m_fixedRows = 1;
    m_rowNum = 18;
    m_rowHigh = 10;
    m_titleRowHigh = 16;
    m_titleTxtHigh = 5;
    setField(m_varTitle, "表单标题", "优化断料单", 90, 6);
    setField(m_varHead1, "加工单号", " ", 40, 24);
    setField(m_varHead2, "加工说明", " ", 40, 24);
    setField(m_varHead3, "", " ", 40, 24);
    setField(m_varFootLeft, "编制员", " ", 30, 0);
    setField(m_varFootMid, "操作员", " ", 30, 0);
    setField(m_varFootRight, "编制日期", "  ", 30, 2);
    setFieldHeights(*this);
    // The widths 7+10+7+7+7+36+9+10+7 come to 100. Column 5 gets the largest share because Draw
    // divides it into one small cell per piece.
    static const ColumnPreset cols[] = {{"序号", 7, -1},
                                        {"原材\n编号", 10, -1},
                                        {"钢筋\n \n规格", 7, -1},
                                        {"原材\n长度", 7, 2},
                                        {"原材\n根数", 7, -1},
                                        {"断料组合方式\n长度(m)×根数\n(加工序号)", 36, -1},
                                        {"实际\n用长", 9, 2},
                                        {"剩料长", 10, 2},
                                        {"备注", 7, -1}};
    // Every column shows: the widths add up to the whole grid.
    setColumns(*this, cols, 9);
    initTableCover();
}

CVor_YouhuaDuanLiaoTable::~CVor_YouhuaDuanLiaoTable() = default;

CVor_YouhuaDuanLiaoTableLine* CVor_YouhuaDuanLiaoTable::Add(const CVor_OptimizeCombine& combine)
{
    auto* line = new CVor_YouhuaDuanLiaoTableLine(combine);
    // Draw skips null lines, so the flag is cleared here or the pattern would leave an empty row.
    line->setNull(0);
    addLine(line);
    return line;
}

CVor_YouhuaDuanLiaoTableLine* CVor_YouhuaDuanLiaoTable::Add(const CStringArray& texts)
{
    // The number of texts alone tells the two kinds of line apart, so an empty array gives a line
    // that Draw treats as a pattern line.
    auto* line = new CVor_YouhuaDuanLiaoTableLine(texts);
    line->setNull(0);
    addLine(line);
    return line;
}

void CVor_YouhuaDuanLiaoTable::Draw(CDC* dc, CRect& client)
{
    // The grids of the page drawn before go first, so a return below leaves none behind.
    m_pieceGrids.clear();
    CVor_TableBase::Draw(dc, client);
    // Without a current page, a device context or a positive scale there is nothing to place the
    // cells with.
    if (m_curPage <= 0 || !dc || !(m_unitsPer01 > 0))
        return;
    // The height is turned into tenths and then into drawing units: a height of 5 at 2 units per
    // tenth gives 5 × 10 × 2 = 100.
    const int h = int(m_titleTxtHigh * 10 * m_unitsPer01);
    const int cols = m_form->GetColumnCount();
    // Columns that do not exist or have no width are passed over, so callers need not check them.
    auto put = [&](int row, int col, const CString& text) {
        if (col < cols && m_form->GetColumnWidth(col) > 0)
            m_form->setCellText(row, col, text, 6, h, CPoint(), CString());
    };
    // Counts the pattern lines of this call only; text lines and null lines take no number.
    int number = 1;
    int r = 1;
    for (CVor_TableBaseLine* base : m_pageLines) {
        const int row = r;
        // The row moves on before any line is skipped, so a null line still keeps its space. A
        // line of several rows is written into its first one.
        r += base->getRows();
        auto* line = dynamic_cast<CVor_YouhuaDuanLiaoTableLine*>(base);
        if (!line || line->isNull())
            continue;
        CString s;
        if (line->isTextLine()) {
            const CStringArray& t = line->m_texts;
            // Columns 1 and 5 are left out: texts given for them are not drawn.
            for (int i : {0, 2, 3, 4, 6, 7, 8})
                if (i < t.GetSize())
                    put(row, i, t[i]);
            continue;
        }
        CVor_OptimizeCombine& c = line->m_combine;
        s.Format("%d", number++);
        put(row, 0, s);
        s.Format("%d", 1);
        put(row, 1, s);
        put(row, 2, Steel_SpecToTableString(int(c.m_stock.m_grade), c.m_stock.m_diameter, int(c.m_stock.m_type)));
        // Lengths are divided by 1000 for display, and %g drops trailing zeros: 12000 prints as 12
        // and 11700 as 11.7.
        s.Format("%g", c.m_stock.m_length / 1000.0);
        put(row, 3, s);
        s.Format("%d", c.m_multiplier);
        put(row, 4, s);
        if (5 < cols && m_form->GetColumnWidth(5) > 0) {
            CStringArray pieces;
            c.getZhuheStrArray(pieces);
            // Fewer than five pieces share four cells, so two pieces leave two cells blank instead
            // of stretching; six pieces get six cells.
            const int n = pieces.GetSize() < 5 ? 4 : pieces.GetSize();
            auto grid = std::make_unique<CVor_Form>(dc, m_form->GetCellRect(row, 5));
            grid->SetRowCount(1);
            grid->SetColumnCount(n);
            grid->setRect(m_form->GetCellRect(row, 5));
            grid->setZoom(m_unitsPer01);
            grid->setBorderWidth(int(m_unitsPer01 > 1 ? m_unitsPer01 : 1));
            for (int i = 0; i < pieces.GetSize(); ++i)
                grid->setCellText(0, i, pieces[i], 6, h, CPoint(), CString());
            grid->OnDraw(dc);
            // The table keeps the grid after it is painted, so pieceGrids() can answer it until
            // the next Draw.
            m_pieceGrids.push_back(std::move(grid));
        }
        s.Format("%g", c.getlistXLlen() / 1000.0);
        put(row, 6, s);
        // The left-over of one bar times the number of bars cut this way: 350 with a multiplier of
        // 3 prints as 0.35×3.
        s.Format("%g×%d", c.getlistSLlen() / 1000.0, c.m_multiplier);
        put(row, 7, s);
        put(row, 8, CString());
    }
    m_form->OnDraw(dc);
}

int Vor_SelectDuanLiaoSpec(int& grade, float& dn)
{
    CVor_YouhuaSpec spec;
    spec.grade = grade;
    spec.dn = dn;
    if (Vor_RunTableDialog(VOR_DLG_YOUHUA_SPEC, nullptr, &spec) != IDOK)
        return 0;
    grade = spec.grade;
    dn = spec.dn;
    return 1;
}
