#pragma once
// The bars that tables hold: CVor_Steel is the bar of a bar list (spacing text, start-point sketch
// and the stored form of bar-list and quantity-list lines); CVor_SortSteel is the plain bar of
// sorted and merged summaries.
#include "armix.h"

class CVor_Steel : public CVor_Armix
{
public:
    CVor_Steel();
    ~CVor_Steel() override;
    CVor_Steel(const CVor_Steel&) = delete;
    CVor_Steel& operator=(const CVor_Steel&) = delete;

    // The model reference's form, then version 4 of the bar fields; versions 1 to 4 are read
    // (grades of versions 1 and 2 renumbered); another version throws the int -100.
    void Serialize(CArchive& ar) override;
    virtual int isNull() { return 0; }

    using CVor_Armix::set;
    void set(CVor_Steel* other);

    // Splits a spacing text into its three parts; an empty text changes nothing.
    void setJianju(CString text);
    CString JianjutoString() const;

    bool operator<(const CVor_Steel& other) const;

    CString m_jianju1;
    CString m_jianju2;
    CString m_jianju3;
    CVor_SteelStartReference m_startRef;
};

class CVor_SortSteel : public CVor_Armix
{
public:
    CVor_SortSteel();
    ~CVor_SortSteel() override;
};
