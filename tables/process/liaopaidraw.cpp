// The eight page layouts of the bar tag sheet: the cut lines, the vertical title, the page number,
// the page grid for hit testing, and one card per tag of the page.
//
// Positions are in 0.1 mm on paper from its top-left corner. On screen every layout but 1 and 4
// sits 60 further right and 50 further down.
#include "liaopaitable.h"

#include "afxdc.h"
#include "bartext.h"
#include "liaopaiform.h"

#include <memory>
#include <vector>

namespace {

// Selects which member of the card object paints a layout's cards; the switch at the end of
// drawLayout maps each value to its call. The last two model entries share OnDrawModel6 and differ
// only in its second argument, 0 or 1.
enum CardCall
{
    kOnDraw,
    kOnDrawH,
    kOnDrawJ,
    kOnDrawJ2,
    kOnDrawJ2H,
    kOnDrawModel6,
    kOnDrawModelOne,
    kOnDrawJ43
};

// Fixed geometry and options of one layout, in paper units before scaling or screen shift. The
// table in layoutOf fills it by position, so adding, removing or reordering a field means changing
// all eight entries.
struct Layout
{
    int cols, rows;
    int cellW, cellH;
    bool shifted;          // screen positions 60 right and 50 down
    int vx0, vcount;       // vertical cut lines from vx0, cellW apart (none when vcount is 0)
    std::vector<int> hys;  // horizontal cut lines
    CPoint gridTL, gridBR; // page grid
    CPoint card0;          // origin of the first card
    bool title;
    bool unit;             // the card shows the cut-length unit
    bool weight;           // the card shows the weight
    int noteDx, noteDy;    // the card note, relative to the card origin; noteDx < 0: none
    bool noteRotated;
    CardCall call;
};

// The code indexes the table unchecked and must be 0 to 7; the Draw methods pass only those
// constants.
const Layout& layoutOf(unsigned code)
{
    // Entry order is the layout code used in Draw, and drawLayout also tests codes directly, so
    // entries cannot be reordered alone. Grid edges follow from the cells: in the first entry 110
    // + 4 * 660 = 2750 and 20 + 2 * 980 = 1980. The first card starts 30 right of and below its
    // cell's corner there.
    static const Layout layouts[8] = {
        {4, 2, 660, 980, true, 110, 5, {20, 1000, 1980}, {110, 20}, {2750, 1980}, {140, 50}, true, false, false,
         -1, 0, false, kOnDraw},
        {2, 4, 1320, 490, false, 170, 3, {70, 560, 1050, 1540, 2030}, {170, 70}, {2810, 2030}, {200, 100}, true,
         true, false, -1, 0, false, kOnDrawH},
        {4, 4, 660, 490, true, 110, 5, {20, 510, 1000, 1490, 1980}, {110, 20}, {2750, 1980}, {140, 50}, true, true,
         false, 600, 410, false, kOnDrawJ},
        {4, 2, 660, 980, true, 110, 5, {20, 1000, 1980}, {110, 20}, {2750, 1980}, {140, 50}, true, true, true, 600,
         900, false, kOnDrawJ2},
        {2, 4, 1320, 490, false, 170, 3, {70, 560, 1050, 1540, 2030}, {170, 70}, {2810, 2030}, {200, 100}, true,
         true, true, 1220, 0, true, kOnDrawJ2H},
        {5, 2, 550, 980, true, 90, 6, {20, 1000, 1980}, {90, 20}, {2840, 1980}, {120, 50}, true, true, false, 500,
         900, false, kOnDrawModel6},
        {4, 1, 710, 980, true, 0, 0, {}, {0, 20}, {2900, 1980}, {80, 50}, false, true, false, 710, 900, false,
         kOnDrawModelOne},
        {3, 4, 880, 490, true, 110, 4, {20, 510, 1000, 1490, 1980}, {110, 20}, {2750, 1980}, {140, 50}, true, true,
         false, 820, 410, false, kOnDrawJ43},
    };
    return layouts[code];
}

// A "Times New Roman" font of the height (logical units), turned by the escapement.
void makeFont(CFont& font, int height, int escapement)
{
    // Escapement is in tenths of a degree, so 900 is a quarter turn counter-clockwise. A positive
    // height asks for the character cell height, internal leading included.
    font.CreateFont(height, 0, escapement, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
}

} // namespace

void CVor_LiaoPaiTable::Draw(CDC* dc, CRect& client)
{
    if (!dc)
        return;
    // Layout 6 is a single row of four cards, so the row number is set before the base class
    // draws.
    if (m_liaoPaiDerect == 6)
        setRowNum(4);
    CVor_TableBase::Draw(dc, client);
    // The negated comparison also turns away a NaN scale, which a plain <= 0 test would let
    // through.
    if (m_curPage < 1 || !(m_unitsPer01 > 0))
        return;
    switch (m_liaoPaiDerect) {
    case 0: DrawV(dc, client); break;
    case 1: DrawH(dc, client); break;
    case 2: DrawJ(dc, client); break;
    case 3: DrawJ2(dc, client); break;
    case 4: DrawJ2H(dc, client); break;
    case 5: DrawModel6(dc, client); break;
    case 6: DrawModelOne(dc, client); break;
    case 7: DrawJ43(dc, client); break;
    default: break;
    }
}

void CVor_LiaoPaiTable::DrawV(CDC* dc, CRect&) { drawLayout(dc, 0); }
void CVor_LiaoPaiTable::DrawH(CDC* dc, CRect&) { drawLayout(dc, 1); }
void CVor_LiaoPaiTable::DrawJ(CDC* dc, CRect&) { drawLayout(dc, 2); }
void CVor_LiaoPaiTable::DrawJ2(CDC* dc, CRect&) { drawLayout(dc, 3); }
void CVor_LiaoPaiTable::DrawJ2H(CDC* dc, CRect&) { drawLayout(dc, 4); }
void CVor_LiaoPaiTable::DrawModel6(CDC* dc, CRect&) { drawLayout(dc, 5); }
void CVor_LiaoPaiTable::DrawModelOne(CDC* dc, CRect&) { drawLayout(dc, 6); }
void CVor_LiaoPaiTable::DrawJ43(CDC* dc, CRect&) { drawLayout(dc, 7); }

// Needs a non-null dc and, on screen, a positive m_unitsPer01. It also rebuilds the grid that
// HitTest reads, so clicks match the last layout drawn.
void CVor_LiaoPaiTable::drawLayout(CDC* dc, unsigned code)
{
    const Layout& L = layoutOf(code);
    const bool printing = dc->IsPrinting() != 0;
    // On the printer one logical unit is one paper unit, so the screen scale and origin are
    // replaced and the screen shift is dropped.
    if (printing) {
        m_unitsPer01 = 1.0;
        m_paperO = CPoint(0, 0);
    }
    const double s = m_unitsPer01;
    const int ox = m_paperO.x, oy = m_paperO.y;
    const CPoint shift = (!printing && L.shifted) ? CPoint(60, 50) : CPoint(0, 0);
    // Maps paper to logical units, shift first, then scale, then origin. With s = 0.5, origin (10,
    // 10) and shift (60, 50), paper point (110, 20) becomes (95, 45).
    auto page = [&](int x, int y) { return CPoint(int(ox + (x + shift.x) * s), int(oy + (y + shift.y) * s)); };
    const int paperW = getRealW() * 10, paperH = getRealH() * 10;

    // Cut lines.
    if (L.vcount > 0) {
        std::unique_ptr<CPen> pen(createLinePen(7, int(s), RGB(0, 0, 0), s));
        CPen* old = dc->SelectObject(pen.get());
        for (int k = 0; k < L.vcount; ++k) {
            // The count includes the closing edge: five lines for four columns, at 110, 770, 1430,
            // 2090 and 2750 before the shift.
            const int x = L.vx0 + shift.x + L.cellW * k;
            dc->MoveTo(int(ox + x * s), int(oy));
            dc->LineTo(int(ox + x * s), int(oy + paperH * s));
        }
        for (int y : L.hys) {
            const int yy = y + shift.y;
            dc->MoveTo(int(ox), int(oy + yy * s));
            dc->LineTo(int(ox + paperW * s), int(oy + yy * s));
        }
        // The pen must leave the context before the unique_ptr deletes it at the end of this
        // block.
        dc->SelectObject(old);
    }

    // Page grid, kept for the hit test.
    m_form->clearnAllCell();
    m_form->setZoom(s);
    // Uses the same mapping as the cards, shift included, so a hit lands on the card seen there.
    m_form->setRect(CRect(page(L.gridTL.x, L.gridTL.y), page(L.gridBR.x, L.gridBR.y)));
    m_form->SetRowCount(L.rows);
    m_form->SetColumnCount(L.cols);
    for (int r = 0; r < L.rows; ++r)
        m_form->SetRowHeight(r, int(L.cellH * s));
    for (int c = 0; c < L.cols; ++c)
        m_form->SetColumnWidth(c, int(L.cellW * s));

    const UINT oldAlign = dc->GetTextAlign();
    const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // Declared at function level so the fonts outlive their selection; they are destroyed only
    // after the old font is put back.
    CFont titleFont, numberFont, noteFont;
    makeFont(numberFont, int(40 * s), 0);
    CFont* oldFont = nullptr;
    if (L.title) {
        makeFont(titleFont, int(70 * s), 900);
        oldFont = dc->SelectObject(&titleFont);
        dc->SetTextAlign(TA_BOTTOM | TA_CENTER);
        // Layouts 1 and 4 are not shifted, so their coordinates already hold the offset: 60 + 60 =
        // 120 and 1000 + 50 = 1050. On screen the title therefore stands at the same place in each
        // layout that has one.
        const CPoint at = page(code == 1 || code == 4 ? 120 : 60, code == 1 || code == 4 ? 1050 : 1000);
        dc->TextOut(at.x, at.y, CString("——    钢筋料牌    ——"));
        // The return value is dropped on purpose: it is the title font, while oldFont must keep
        // the caller's.
        dc->SelectObject(&numberFont);
    } else {
        oldFont = dc->SelectObject(&numberFont);
    }
    dc->SetTextAlign(TA_BOTTOM | TA_RIGHT);
    CString number;
    number.Format("第 %d 页 / 共 %d 页", m_curPage, m_pages);
    const CPoint numberAt = page(code == 1 || code == 4 ? 2780 : 2720, code == 1 || code == 4 ? 2090 : 2040);
    dc->TextOut(numberAt.x, numberAt.y, number);
    if (L.noteRotated)
        makeFont(noteFont, int(36 * s), 900);

    // The cards, row by row.
    CVor_LiaoPaiForm card(dc, CPoint(0, 0), 1.0);
    CStringArray empty;
    const int perPage = L.cols * L.rows;
    size_t next = 0;
    for (int r = 0; r < L.rows; ++r)
        for (int c = 0; c < L.cols; ++c) {
            // Row-major card index, the same numbering HitTest stores in m_curRow; the match
            // highlights the card on screen but not in print.
            const int i = r * L.cols + c;
            const CPoint origin = page(L.card0.x + L.cellW * c, L.card0.y + L.cellH * r);
            card.m_mapRatio = s;
            card.m_pt = origin;
            card.m_scale = s;
            if (L.unit)
                card.m_unit = m_lengthUnit;
            if (!printing && m_curRow == i) {
                card.m_drawBk = 1;
                card.m_bkColor = RGB(204, 236, 255);
            } else {
                card.m_drawBk = 0;
            }
            // One card object serves the whole page, so it is blanked first; otherwise a slot
            // without a tag would repeat the previous one. The weight is not a setData argument
            // and is cleared separately.
            card.setData(CString(), CString(), CString(), CString(), CString(), CString(), CString(), CString(),
                         CString(), CString(), nullptr);
            card.m_weight.Empty();
            if (next < m_pageLines.size() && int(next) < perPage) {
                // The line is consumed even if the cast fails, which leaves a blank card and keeps
                // later tags in their slots.
                const auto* tag = dynamic_cast<const CVor_LiaoPaiTableLine*>(m_pageLines[next++]);
                const int n = tag ? tag->m_texts.GetSize() : 0;
                // Fewest texts for a complete card. A tag with 10 texts is complete in layout 2,
                // but in layout 3 it shows only its first six and no shape.
                const int full = (code == 3 || code == 5 || code == 6) ? 11 : 10;
                if (n >= full) {
                    const CStringArray& t = tag->m_texts;
                    card.setData(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], tag->m_pShape.get());
                } else if (n >= 6) {
                    const CStringArray& t = tag->m_texts;
                    card.setData(t[0], t[1], t[2], t[3], t[4], t[5], CString(), CString(), CString(), CString(),
                                 nullptr);
                }
                // In layout 4 a tag with exactly 10 texts is drawn in full with the weight left
                // blank.
                if (L.weight && n >= 11)
                    card.m_weight = tag->m_texts[10];
            }
            if (L.noteDx >= 0 && !m_cardNote.IsEmpty()) {
                // In layout 2 the first note ends at 140 + 600 = 740 and starts at height 50 + 410
                // = 460, inside the cell edges at 770 and 510.
                const CPoint at(int(origin.x + L.noteDx * s), int(origin.y + L.noteDy * s));
                if (L.noteRotated) {
                    dc->SelectObject(&noteFont);
                    dc->SetTextAlign(TA_RIGHT);
                } else {
                    dc->SelectObject(&numberFont);
                    dc->SetTextAlign(TA_TOP | TA_RIGHT);
                }
                dc->TextOut(at.x, at.y, m_cardNote);
            }
            switch (L.call) {
            case kOnDraw: card.OnDraw(dc); break;
            case kOnDrawH: card.OnDrawH(dc); break;
            case kOnDrawJ: card.OnDrawJ(dc); break;
            case kOnDrawJ2: card.OnDrawJ2(dc); break;
            case kOnDrawJ2H: card.OnDrawJ2H(dc); break;
            case kOnDrawModel6: card.OnDrawModel6(dc, 0); break;
            case kOnDrawModelOne: card.OnDrawModel6(dc, 1); break;
            case kOnDrawJ43: card.OnDrawJ43(dc); break;
            }
        }
    // Must run before the local fonts are destroyed, as a font still selected cannot be deleted
    // properly.
    dc->SelectObject(oldFont);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

// On a hit, row receives the card index rather than the grid row: grid row 1, column 2 of four
// columns gives 6. The slot may hold no tag. A miss clears the selection and leaves row and col
// untouched.
int CVor_LiaoPaiTable::HitTest(CPoint point, int& row, int& col)
{
    int r = -1, c = -1;
    if (m_form && m_form->HitTest(point, r, c)) {
        const int index = r * m_form->GetColumnCount() + c;
        m_curRow = index;
        row = index;
        col = c;
        return 1;
    }
    m_curRow = -1;
    return 0;
}
