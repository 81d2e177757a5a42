#pragma once
#include <memory>
// The bar tag sheet "钢筋料牌": one tag per bundle of cut bars, printed as a grid of cards in one
// of eight page layouts. The sheet keeps every generated tag in its store (in generation or sorted
// order); its table lines are copies of the stored tags, one row each, from which the pages are
// laid. It is never stored: the processing list and the bar list rebuild it from their lines.
//
// Tag texts by index: 0 project, 1 story, 2 element type, 3 tag number, 4 remark, 5 element,
// 6 bar number, 7 count, 8 specification, 9 cut length, 10 weight. A bar tag has at least 11 texts
// and carries its bar's keys and shape; an element summary tag has 6 texts and no bar.
#include "sortrules.h"
#include "tablebase.h"

#include <list>

class CVor_ModelReference;
class CVor_ProcessSteel;
class CVor_ProcessTable;

enum
{
    VOR_LPTEXT_PROJECT = 0,
    VOR_LPTEXT_STORY = 1,
    VOR_LPTEXT_ELETYPE = 2,
    VOR_LPTEXT_NUMBER = 3,
    VOR_LPTEXT_REMARK = 4,
    VOR_LPTEXT_ELEMENT = 5,
    VOR_LPTEXT_STEELNUM = 6,
    VOR_LPTEXT_COUNT = 7,
    VOR_LPTEXT_SPEC = 8,
    VOR_LPTEXT_LENGTH = 9,
    VOR_LPTEXT_WEIGHT = 10
};

// Tag kinds of a source list (which tags are generated).
enum
{
    VOR_LPKIND_ALL = 0,      // element summary tags and bar tags
    VOR_LPKIND_BARS = 1,     // bar tags only
    VOR_LPKIND_ELEMENTS = 2, // element summary tags only
    VOR_LPKIND_LONG = 3,     // longitudinal bars only (the processing list treats it as 2)
    VOR_LPKIND_STIRRUPS = 4  // stirrups and ties only (the processing list treats it as 2)
};

class CVor_LiaoPaiTableLine : public CVor_TableBaseLine
{
public:
    CVor_LiaoPaiTableLine();
    CVor_LiaoPaiTableLine(const CStringArray& texts, CVor_ProcessSteel* bar);
    // Takes the texts, the keys and the shape; the base part starts from its defaults.
    CVor_LiaoPaiTableLine(const CVor_LiaoPaiTableLine& other);
    CVor_LiaoPaiTableLine& operator=(const CVor_LiaoPaiTableLine& other);
    ~CVor_LiaoPaiTableLine() override;

    bool isGreat(const CVor_TableBaseLine&) const override { return false; }
    CVor_TableBaseLine* clone() const override { return new CVor_LiaoPaiTableLine(*this); }

    // The texts become a copy of the given ones. With a bar: its shape, diameter, grade, kind and
    // stored cut length; without one the keys become 0 and the shape stays as it is.
    void setData(const CStringArray& texts, CVor_ProcessSteel* bar);
    // The tag order of the current sort mode (see the .cpp).
    bool operator<(const CVor_LiaoPaiTableLine& other) const;

    // Sort mode shared by all tags: 4 diameter ascending, 8 descending, 1 cut length ascending,
    // 2 descending; 0 no order.
    static void setSort(unsigned mode) { m_sort = mode; }
    static unsigned getSort() { return m_sort; }

    CStringArray m_texts;
    float m_diameter = 0;
    unsigned m_grade = 0;
    unsigned m_kind = 0;
    float m_cutLength = 0;
    // Never null. Copies of a tag share its shape, which is drawn and never changed: a tag given
    // another bar takes a shape of its own.
    std::shared_ptr<CVor_ModelReference> m_pShape;

    static unsigned m_sort;
};

class CVor_LiaoPaiTable : public CVor_TableBase
{
public:
    CVor_LiaoPaiTable();
    ~CVor_LiaoPaiTable() override;

    void Draw(CDC* dc, CRect& client) override;
    // The card under the point (logical units of the last paint): it becomes the current row and
    // `row` receives its index, `col` its column. 0 (current row -1) when no card is there.
    int HitTest(CPoint point, int& row, int& col) override;
    unsigned getTableType() override { return VOR_TABLE_LIAOPAI; }

    // Sort orders; the caller then calls sortSteel.
    void sortUp() override { m_rules.m_sortDN = 0; }
    void sortDown() override { m_rules.m_sortDN = 1; }
    void sortLong() override { m_rules.m_sortLen = 0; }
    void sortShot() override { m_rules.m_sortLen = 1; }
    void sortLenNone() override { m_rules.m_sortLen = 2; }
    void sortNone() { m_rules.m_sortDN = m_rules.m_sortLen = 10; }

    // Appends a tag to the store only; the pages follow at the next sortSteel.
    void Add(const CStringArray& texts, CVor_ProcessSteel* bar);
    // Appends a copy of the tag to the table lines.
    void AddtoLine(const CVor_LiaoPaiTableLine& tag);
    // Sorts the store by the sheet's orders (stable), lays the table lines again from it and goes
    // to page 1.
    void sortSteel();
    // Empties the table lines and the store (what a builder does before refilling the sheet).
    void clearTags();

    unsigned getLiaoPaiDerect() const { return m_liaoPaiDerect; }
    void setLiaoPaiDerect(unsigned code) { m_liaoPaiDerect = code; }
    // Rows per page a layout needs: 16 for 2, 10 for 5, 4 for 6, 12 for 7, 8 for the others.
    static int rowsOfLayout(unsigned code);
    const std::list<CVor_LiaoPaiTableLine>& getStore() const { return m_lpList; }
    CVor_SortRules& getRules() { return m_rules; }

    // One layout each (codes 0 to 7); called by Draw.
    void DrawV(CDC* dc, CRect& client);
    void DrawH(CDC* dc, CRect& client);
    void DrawJ(CDC* dc, CRect& client);
    void DrawJ2(CDC* dc, CRect& client);
    void DrawJ2H(CDC* dc, CRect& client);
    void DrawModel6(CDC* dc, CRect& client);
    void DrawModelOne(CDC* dc, CRect& client);
    void DrawJ43(CDC* dc, CRect& client);

    int m_lengthUnit = 0;       // unit code of the source's cut-length column: 0 mm, 1 cm, 2 m
    CVor_SortRules m_rules;     // only m_sortDN and m_sortLen are used; -1 both on a new sheet
    unsigned m_liaoPaiDerect = 3; // layout code 0 to 7
    CString m_cardNote;         // printed beside every card by layouts 2 to 7
    std::list<CVor_LiaoPaiTableLine> m_lpList; // the tag store

private:
    friend class CVor_ProcessTable;
    // Lays the table lines again from the store, in store order.
    void linesFromStore();
    void drawLayout(CDC* dc, unsigned code);
};

// Rebuilds the sheet from the processing list when the list changed since the sheet was last built
// from it; `seen` keeps the list's change count of that build (~0 before the first). True when it
// rebuilt; a list without a cut-length column leaves the sheet empty. A view that shows the tags
// of a list calls it before every paint.
bool Vor_RefreshLiaoPaiTable(CVor_ProcessTable& list, CVor_LiaoPaiTable& sheet, unsigned long long& seen);
