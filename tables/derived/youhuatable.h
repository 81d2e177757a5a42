#pragma once
// The cutting plan "优化断料单" of one grade and diameter: one row per cutting pattern (which
// pieces are cut from how many stock bars of which length, with the used and left-over length),
// and the totals rows the bar list writes after them. Never stored.
#include "optimize.h"
#include "tablebase.h"

#include <memory>
#include <vector>

class CVor_YouhuaDuanLiaoTableLine : public CVor_TableBaseLine
{
public:
    CVor_YouhuaDuanLiaoTableLine() = default;
    explicit CVor_YouhuaDuanLiaoTableLine(const CVor_OptimizeCombine& combine) { m_combine.set(combine); }
    explicit CVor_YouhuaDuanLiaoTableLine(const CStringArray& texts) { m_texts.Copy(texts); }
    CVor_TableBaseLine* clone() const override;

    // A line with texts is a text line; one without is a pattern line.
    int isTextLine() const { return m_texts.GetSize() > 0 ? 1 : 0; }
    CVor_OptimizeCombine& getCombine() { return m_combine; }
    const CStringArray& getTexts() const { return m_texts; }

    CVor_OptimizeCombine m_combine;
    CStringArray m_texts;
};

class CVor_YouhuaDuanLiaoTable : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_YouhuaDuanLiaoTable)
public:
    CVor_YouhuaDuanLiaoTable();
    ~CVor_YouhuaDuanLiaoTable() override;

    // Appends a pattern line (a copy of the pattern) or a text line; the page is laid out anew.
    CVor_YouhuaDuanLiaoTableLine* Add(const CVor_OptimizeCombine& combine);
    CVor_YouhuaDuanLiaoTableLine* Add(const CStringArray& texts);
    void Draw(CDC* dc, CRect& client) override;
    // The export frame alone: no rows come from this table.
    int fillExcel(CVor_Worksheet*) override { return 1; }

    // The small grids laid over the pattern cells of the page last drawn.
    const std::vector<std::unique_ptr<CVor_Form>>& pieceGrids() const { return m_pieceGrids; }

private:
    std::vector<std::unique_ptr<CVor_Form>> m_pieceGrids;
};

// The dialog that asks for the grade and diameter of a cutting plan (run by the view library
// through the tables' dialog seam; arg: a CVor_YouhuaSpec that the dialog reads and, on OK, writes).
constexpr int VOR_DLG_YOUHUA_SPEC = 4030;
struct CVor_YouhuaSpec
{
    int grade = 2;
    float dn = 20.0f;
};
// 1 and the chosen grade and diameter on OK; 0 (the arguments as they were) otherwise.
int Vor_SelectDuanLiaoSpec(int& grade, float& dn);
