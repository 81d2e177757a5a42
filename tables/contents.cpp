/*
 * Sets the fixed look of the page in the constructor and fills the grid from the text lines of the
 * current page. Add hands a new line to the base table; Draw lets the base class go first, then
 * writes each text line's entry and page into a grid row and draws the grid.
 */
#include "contents.h"

IMPLEMENT_SERIAL(CVor_TableContents, CVor_TableBase, 9)

CVor_TableContents::CVor_TableContents()
{
    m_orientation = 1;
    m_marginTop = 15;
    m_marginBottom = 15;
    m_marginLeft = 25;
    m_marginRight = 25;
    m_rowHigh = 10;
    m_titleRowHigh = 12;
    m_titleTxtHigh = 5;
    m_rowNum = 25;
    m_fixedRows = 1;
    m_pageNumStyle = 1;
    m_columnNum = 2;
    // Captions, widths and units run in parallel, one entry per column.
    m_captions.RemoveAll();
    m_captions.Add("");
    m_captions.Add("");
    m_widths.RemoveAll();
    m_widths.Add(90);
    m_widths.Add(10);
    m_units.RemoveAll();
    m_units.Add(-1);
    m_units.Add(-1);
    m_txtHigh[VOR_FIELD_TITLE] = 90;
    m_txtHigh[VOR_FIELD_TOPRIGHT] = 40;
    m_txtHigh[VOR_FIELD_HEAD1] = 40;
    m_txtHigh[VOR_FIELD_HEAD2] = 40;
    m_txtHigh[VOR_FIELD_HEAD3] = 40;
    m_txtHigh[VOR_FIELD_FOOTLEFT] = 30;
    m_txtHigh[VOR_FIELD_FOOTMID] = 30;
    m_txtHigh[VOR_FIELD_FOOTRIGHT] = 30;
    m_varTitle.m_text = "表单标题";
    m_varTitle.m_formula = "目  录";
    m_varTitle.m_txtHigh = 90;
    m_varTitle.m_align = 6;
    // Positions are in tenths, so the top margin of 15 becomes 150; the margins have to be set
    // before this.
    m_varTitle.m_point.set(getRealW() * 10 / 2, m_marginTop * 10);
}

CVor_TableContents::~CVor_TableContents() = default;

CVor_TableTextLine* CVor_TableContents::Add(const CStringArray& texts)
{
    auto* line = new CVor_TableTextLine(texts);
    addLine(line);
    return line;
}

void CVor_TableContents::Draw(CDC* dc, CRect& client)
{
    CVor_TableBase::Draw(dc, client);
    // The negated comparison also stops a scale that is not a number, which a test for <= 0 would
    // let through.
    if (m_curPage <= 0 || !dc || !(m_unitsPer01 > 0))
        return;
    const int height = int(m_titleTxtHigh * 10 * m_unitsPer01);
    m_form->setRowDrawBk(0, 0);
    m_form->setBorder(0);
    // Lines past the rows of the grid are left for the next page; a missing page text is empty.
    const int rows = m_form->GetRowCount() - 1;
    // Grid row 0 is the heading, so line i goes to row i + 1, and a grid of 26 rows takes 25
    // lines.
    for (int i = 0; i < int(m_pageLines.size()) && i < rows; ++i) {
        const auto* line = dynamic_cast<const CVor_TableTextLine*>(m_pageLines[size_t(i)]);
        if (!line)
            continue;
        const CString entry = line->m_texts.GetSize() > 0 ? line->m_texts[0] : CString();
        const CString page = line->m_texts.GetSize() > 1 ? line->m_texts[1] : CString();
        m_form->setCellText(i + 1, 0, entry, 0, height, CPoint(), "黑体");
        m_form->setCellDrawBorder(i + 1, 0, 0);
        m_form->setCellText(i + 1, 1, page, 2, height, CPoint(), CString());
        m_form->setCellDrawBorder(i + 1, 1, 0);
    }
    m_form->OnDraw(dc);
}
