/*
 * Sets the layout and the seven columns in the constructor and writes the current page's lines
 * into the grid when drawing. The texts arrive ready made through Add and are not computed or
 * checked here. Draw lets the base class go first, then places each line by the rows the lines
 * before it take, marks the current cell on screen and draws the grid.
 */
#include "jinhuotable.h"

#include "derivedcommon.h"

using namespace vor_derived;

IMPLEMENT_SERIAL(CVor_SteelJinHuoSumaryTable, CVor_TableBase, 1)

namespace {
const char* const kEnglish[7] = {"No.",          "Diam",         "Total Length", "Material Length",
                                 "Material num", "Total Weight", "Remarks"};
}

CVor_SteelJinHuoSumaryTable::CVor_SteelJinHuoSumaryTable()
{
    m_paper = 9;
    m_orientation = 1;
    m_marginTop = 25;
    m_marginBottom = 20;
    m_marginLeft = 25;
    m_marginRight = 20;
    m_fixedRows = 1;
    m_rowNum = 28;
    m_rowHigh = 10;
    m_titleRowHigh = 12;
    m_titleTxtHigh = 4;
    setField(m_varTitle, "表单标题", "钢筋进（提）货单", 90, 6);
    setField(m_varTopRight, "单号", " ", 40, 2);
    setField(m_varHead1, "", " ", 40, 24);
    setField(m_varHead2, "工程情况", " ", 40, 24);
    setField(m_varHead3, "", " ", 40, 24);
    setField(m_varFootLeft, "录入", " ", 30, 0);
    setField(m_varFootMid, "校对", " ", 30, 0);
    setField(m_varFootRight, "日期", "  ", 30, 2);
    // Copies the heights out of the fields, so it has to follow the setField calls.
    setFieldHeights(*this);
    static const ColumnPreset cols[] = {{"序号", 10, -1},    {"钢筋规格", 15, -1}, {"总长度", 0, 2},
                                        {"原材定尺", 15, 2}, {"原材数量", 15, -1}, {"总重量", 22, 4},
                                        {"备注", 22, -1}};
    // Every column is laid out; the total length keeps a width of 0 and stays hidden.
    setColumns(*this, cols, 7);
    initTableCover();
}

CVor_SteelJinHuoSumaryTable::~CVor_SteelJinHuoSumaryTable() = default;

CVor_TableTextLine* CVor_SteelJinHuoSumaryTable::Add(const CStringArray& texts)
{
    auto* line = new CVor_TableTextLine(texts);
    addLine(line);
    return line;
}

void CVor_SteelJinHuoSumaryTable::setLanguage(unsigned lang)
{
    CVor_TableBase::setLanguage(lang);
    if (lang != 1)
        return;
    // Runs after the base class, so the English captions replace whatever it has set.
    for (int i = 0; i < 7 && i < m_captions.GetSize(); ++i)
        m_captions[i] = kEnglish[i];
}

void CVor_SteelJinHuoSumaryTable::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
    if (m_curPage <= 0 || !dc || !(m_unitsPer01 > 0))
        return;
    // A text height of 4 at 2 units per 0.1 mm gives 4 * 10 * 2 = 80 units.
    const int h = int(m_titleTxtHigh * 10 * m_unitsPer01);
    const int cols = m_form->GetColumnCount();
    // Row 0 is the heading. Lines of 1, 2 and 1 rows start at rows 1, 2 and 4.
    int r = 1;
    for (CVor_TableBaseLine* base : m_pageLines) {
        const int row = r;
        // Moved on before the type test, so a line that is skipped still keeps its place.
        r += base->getRows();
        const auto* line = dynamic_cast<const CVor_TableTextLine*>(base);
        if (!line)
            continue;
        // A line may hold more texts than the grid has columns; the rest are not shown.
        for (int c = 0; c < 8 && c < line->m_texts.GetSize() && c < cols; ++c)
            m_form->setCellText(row, c, line->m_texts[c], 6, h, CPoint(), CString());
        // Printing leaves the mark out, and only the first row of a line can match.
        if (!m_printing && m_curRow == row && m_curCol >= 0 && m_curCol <= 7) {
            m_form->setCellBkColor(row, m_curCol, 0x8CFFFF);
            m_form->setCellDrawBk(row, m_curCol, 1);
        }
    }
    m_form->OnDraw(dc);
}
