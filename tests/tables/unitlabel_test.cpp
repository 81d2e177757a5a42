// Labels of member unit lines.
#include "unitlabel.h"

#include <gtest/gtest.h>

TEST(UnitLabel, NamesLocationsAndSuffix)
{
    CStringArray names, locs;
    for (const char* n : {"A", "B", "C"})
        names.Add(n);
    // One location more than names: a unit lies between its own location and the next, so B to C
    // gives 2～4 and B alone 2～3.
    for (const char* l : {"1", "2", "3", "4"})
        locs.Add(l);
    struct Case
    {
        // Styles 0 and -1 show names, 1 locations and 2 both. The suffix needs two different units
        // that are both found, so B to B and the empty end have none.
        const char *start, *end;
        int merge, same, style;
        const char* label;
    } cases[] = {
        {"A", "C", 1, 0, 2, "A～C（1～4）;  各单元之间钢筋不同"},
        {"A", "C", 0, 0, 2, "A,B,C（1～4）;  各单元之间钢筋不同"},
        {"A", "B", 0, 1, 0, "A,B;  各单元之间钢筋相同"},
        {"B", "C", 1, 1, 1, "2～4;  各单元之间钢筋相同"},
        {"A", "C", 1, 0, -1, "A～C;  各单元之间钢筋不同"},
        {"B", "B", 1, 0, 2, "B（2～3）"},
        {"B", "B", 1, 0, 0, "B"},
        {"C", "", 1, 0, 1, "3～"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vor_UnitLabel(names, locs, c.start, c.end, c.merge, c.same, c.style), CString(c.label))
            << c.start << "-" << c.end << " style " << c.style;
    // Without locations the names stand alone.
    CStringArray none;
    EXPECT_EQ(Vor_UnitLabel(names, none, "A", "C", 1, 0, 2), CString("A～C;  各单元之间钢筋不同"));
}
