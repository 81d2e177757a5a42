#pragma once
// Bar lists made by hand for the bar list tests: shapes in the table of records in use, bars of a
// given number, length and diameter, and the lines of a table as short texts.
#include "modelrecord.h"
#include "modeluse.h"
#include "setuptable.h"

#include <string>
#include <vector>

namespace barlisttest {

// A shape of straight sides, made once in the table of records in use (library 98 is ours).
inline CSteelRecordId shape(int index, int sides = 0, int library = 98)
{
    const CSteelRecordId id(library, index);
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        for (int i = 0; i < sides; ++i)
            r->AddLSide(0, i * 100, 1000, i * 100, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

struct BarSpec
{
    std::string number;
    int length = 3000; // mm, typed
    float dn = 16.0f;
    int grade = 3;
    int count = 2;
};

inline void makeBar(CVor_Steel& bar, const BarSpec& s)
{
    bar.setRecordId(shape(1));
    bar.setSteel(s.grade, s.dn, 0);
    bar.setAutoLength(0);
    bar.setLength(s.length);
    bar.setNum(s.count);
    bar.setSteelId(CString(s.number.c_str()));
}

inline CVor_SetupTableLine* addBar(CVor_SetupTable& t, const BarSpec& s)
{
    CVor_Steel bar;
    makeBar(bar, s);
    return t.Add(bar);
}

inline CVor_SetupTableLine* addElement(CVor_SetupTable& t, const char* name, int members = 1)
{
    auto* l = new CVor_SetupTableLine(VOR_LINE_ELEMENT);
    l->setElement(CString(name));
    l->setEleNum(members);
    l->setNull(0);
    t.addLine(l);
    return l;
}

// A table that starts with no line at all.
inline void emptyTable(CVor_SetupTable& t)
{
    t.clearnAllLineOnly();
}

// "E:name" for element lines, the number for bar lines ("-" for a null line), "T:text" for text.
inline std::vector<std::string> ids(const CVor_SetupTable& t)
{
    std::vector<std::string> out;
    for (auto* base : t.getLines()) {
        auto* l = static_cast<CVor_SetupTableLine*>(base);
        if (l->isElementLine())
            out.push_back(std::string("E:") + l->getElement().GetString());
        else if (l->isSteelLine())
            out.push_back(l->isNull() ? "-" : l->getSteelBar()->getSteelId().GetString());
        else if (l->isTextLine())
            out.push_back(std::string("T:") + l->GetText(0).GetString());
        else
            out.push_back("?");
    }
    return out;
}

// The same without the null lines at the end.
inline std::vector<std::string> content(const CVor_SetupTable& t)
{
    std::vector<std::string> out = ids(t);
    while (!out.empty() && out.back() == "-")
        out.pop_back();
    return out;
}

} // namespace barlisttest
