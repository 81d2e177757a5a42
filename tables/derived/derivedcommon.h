#pragma once
// Small helpers shared by the derived tables' constructors.
#include "template.h"

namespace vor_derived {

struct ColumnPreset
{
    const char* caption;
    int width;
    int unit;
};

inline void setField(CVor_Variable& v, const char* caption, const char* text, int height, int align)
{
    v.m_text = caption;
    v.m_formula = text;
    v.m_txtHigh = height;
    v.m_align = align;
}

// Replaces the three column arrays and sets the grid's column count.
template <size_t N>
void setColumns(CVor_Template& t, const ColumnPreset (&cols)[N], int gridColumns)
{
    t.m_captions.RemoveAll();
    t.m_widths.RemoveAll();
    t.m_units.RemoveAll();
    for (const ColumnPreset& c : cols) {
        t.m_captions.Add(c.caption);
        t.m_widths.Add(c.width);
        t.m_units.Add(c.unit);
    }
    t.m_columnNum = gridColumns;
}

// The heights of the eight fields, 0.1 mm, by VOR_FIELD_...
inline void setFieldHeights(CVor_Template& t)
{
    t.m_txtHigh[VOR_FIELD_TITLE] = t.m_varTitle.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_TOPRIGHT] = t.m_varTopRight.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_HEAD1] = t.m_varHead1.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_HEAD2] = t.m_varHead2.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_HEAD3] = t.m_varHead3.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_FOOTLEFT] = t.m_varFootLeft.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_FOOTMID] = t.m_varFootMid.m_txtHigh;
    t.m_txtHigh[VOR_FIELD_FOOTRIGHT] = t.m_varFootRight.m_txtHigh;
}

} // namespace vor_derived
