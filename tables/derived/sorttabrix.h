#pragma once
// The sorted list "钢筋规格排序表": every bar of a bar list or quantity list, merged where equal,
// filtered and ordered by the sort rules, with per-specification totals of length and weight at the
// end. A filler empties it, copies its rules and settings in, adds the bars and calls sortSteel;
// the sort commands only change the rules. Never stored.
#include "armix.h"
#include "samebarindex.h"
#include "sortrules.h"
#include "tablebase.h"

#include <list>

class CVor_SortTabrixLine : public CVor_TableBaseLine
{
public:
    CVor_SortTabrixLine() = default;
    CVor_SortTabrixLine(const CVor_SortTabrixLine& other);
    CVor_TableBaseLine* clone() const override { return new CVor_SortTabrixLine(*this); }
    CVor_Armix* getSteel() const override { return const_cast<CVor_Armix*>(&m_bar); }
    bool operator<(const CVor_SortTabrixLine& other) const { return m_bar < other.m_bar; }
    bool isUp(const CVor_SortTabrixLine& other) const { return m_bar < other.m_bar; }
    bool lessthan(const CVor_TableBaseLine*& other) const override;

    void setSteel(const CVor_Armix* bar) { m_bar.set(bar); }
    // The line becomes a text line with these texts.
    void setStringArray(const CStringArray& texts);
    int isTextLine() const { return m_textFlag; }

    CVor_Armix m_bar;
    CStringArray m_texts;
    int m_textFlag = 0; // 0 a bar line, 1 a text line
};

class CVor_SortTabrix : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_SortTabrix)
public:
    CVor_SortTabrix();
    ~CVor_SortTabrix() override;

    // Files a copy of the bar when the grade, diameter and kind filters let it pass; with merging
    // on, an equal bar already filed takes its count instead ("多件归并").
    void Add(const CVor_Armix* bar);
    // Appends a text line at the end.
    void Add(const CStringArray& texts);
    // Rebuilds every line from the filed bars in the order of the rules, then the totals.
    void sortSteel();
    // Deletes the filed bars (the lines stay).
    void clearBars();
    const std::list<CVor_Armix*>& getBars() const { return m_bars; }

    void sortUp() override { m_rules.m_sortDN = 0; }
    void sortDown() override { m_rules.m_sortDN = 1; }
    void sortLong() override { m_rules.m_sortLen = 0; }
    void sortShot() override { m_rules.m_sortLen = 1; }
    void sortLenNone() override { m_rules.m_sortLen = 2; }
    void showZeroNum() override { m_rules.m_showZeroNum = m_rules.m_showZeroNum == 0 ? 1 : 0; }
    void sortZheshu() { m_rules.m_sortZheShu = m_rules.m_sortZheShu == 0 ? 1 : 0; }
    void guibingShow0() override { m_rules.m_guibingShow = 0; }
    void guibingShow1() override { m_rules.m_guibingShow = 1; }
    void guibingShow2() override { m_rules.m_guibingShow = 2; }
    void guibingShow3() override { m_rules.m_guibingShow = 3; }
    void Amount() override {}
    void Draw(CDC* dc, CRect& client) override;
    // Rows 6 on: one per line; answers the number of lines plus 1.
    int fillExcel(CVor_Worksheet* sheet) override;

    // The order mode the bars are sorted with, before the bend-count bit.
    static unsigned sortMode(unsigned sortDN, unsigned sortLen);
    // The total length of a bar as the list shows it (in the unit of column 5).
    double totalLength(CVor_Armix& bar) const;

    CVor_SortRules m_rules;

private:
    CString cutLengthText(CVor_Armix& bar, bool metres) const;
    int unit(int col) const { return col < m_units.GetSize() ? m_units[col] : VOR_TUNIT_NONE; }

    std::list<CVor_Armix*> m_bars; // owned
    CVor_SameBarIndex m_index;
    std::vector<CVor_Armix*> m_indexed; // the filed bars by index position
};
