#pragma once
// A bar line for the framework tests: a line that owns one bar, as the bar list's lines do.
#include "armix.h"
#include "tablebase.h"

class CFakeSteelLine : public CVor_TableBaseLine
{
public:
    CFakeSteelLine() = default;
    CFakeSteelLine(const CFakeSteelLine& other) : CVor_TableBaseLine(other) { m_bar = other.m_bar; }
    int isSteelLine() const override { return 1; }
    CVor_Armix* getSteel() const override { return const_cast<CVor_Armix*>(&m_bar); }
    CVor_TableBaseLine* clone() const override { return new CFakeSteelLine(*this); }

    CVor_Armix& bar() { return m_bar; }
    CFakeSteelLine& withNum(int n)
    {
        m_bar.setNum(n);
        return *this;
    }
    CFakeSteelLine& null()
    {
        m_null = 1;
        return *this;
    }
    CFakeSteelLine& locked()
    {
        m_lock = 1;
        return *this;
    }

private:
    CVor_Armix m_bar;
};
