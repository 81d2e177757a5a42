#pragma once
// The purchase (delivery) list "钢筋进（提）货单" of a bar list: one text row per specification
// with total length, stock length, number of stock bars, weight and price, then the totals. The
// bar list computes every text; the table holds and shows them. Never stored.
#include "tablebase.h"

class CVor_SteelJinHuoSumaryTable : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_SteelJinHuoSumaryTable)
public:
    CVor_SteelJinHuoSumaryTable();
    ~CVor_SteelJinHuoSumaryTable() override;

    // Appends a row holding a copy of the texts.
    CVor_TableTextLine* Add(const CStringArray& texts);
    unsigned getTableType() override { return VOR_TABLE_PURCHASE; }
    // Language 1 gives the columns their English captions; others leave the captions.
    void setLanguage(unsigned lang) override;
    void Draw(CDC* dc, CRect& client) override;
};
