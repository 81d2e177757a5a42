#pragma once
// The contents page: a small table whose lines are an entry and its page, drawn under the title
// "目  录".
#include "tablebase.h"

class CVor_TableContents : public CVor_TableBase
{
    DECLARE_SERIAL(CVor_TableContents)
public:
    CVor_TableContents();
    ~CVor_TableContents() override;

    CVor_TableTextLine* Add(const CStringArray& texts);
    void Draw(CDC* dc, CRect& client) override;
};
