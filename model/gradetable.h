#pragma once
// The grade table: every grade code of the bar model with what the model and the tables decide by
// it. Spellings, the list a user picks grades from, bend rules, anchorage, unit weight tables and the
// painted grade sign are all read from here; nothing else matches grade codes.
//
// The truss (lattice girder) series 101 to 107 are not grades of a bar's steel and are not in the
// table (Steel_IsTrussSeries and the truss table of steelgrade.h answer for them).
#include "gradeglyph.h"

// Which bends a grade refuses (for a bar without its own bend factors): its bend diameters are not
// in the standards the settings follow.
enum class VorBendRefusal
{
    None,
    Always,      // HRB630, HRB630E
    Above40mm,   // HRB600, HRB600E above 40 mm
};

struct CVor_Grade
{
    int code;
    bool valid;              // Steel_isValidGrade: a grade a bar may be given (RRB400 is listed and
                             // spelt but not valid; code 5 is a painted sign only)
    int pickOrder;           // place in the list a user picks from, -1 when not listed
    const char16_t* name;    // name in that list ("HRB400E"); empty when not listed
    const char16_t* token;   // what a user types for the grade
    const char* letters;     // table letters ("CE")
    const char* excel;       // text of the exported workbook (code page 936)
    int strength;            // strength class in MPa (300, 335, 400, 500, 550, 600, 630); 0 unknown
    bool coldWorked;         // cold-rolled or cold-twisted; else hot-rolled
    bool seismic;            // a seismic ("E") grade
    bool highStrengthBends;  // bend diameters by diameter band (the high-strength bend table)
    VorBendRefusal refusal;
    int anchorageLevel;      // custom anchorage column "一级钢锚固" ... "四级钢锚固" (1 to 4); 0: no
                             // anchorage or lap length (no design standard is set up for it)
    int weightTable;         // unit weights: 0 standard bars, 1 cold-rolled ribbed, 2 cold-rolled twisted
    bool drawn;              // its "%%" token is painted as a sign
    CVor_GradeSign sign;     // the painted sign
    const char* suffix;      // letters beside the sign, or null
    double suffixHeight;     // of the cell height
    int suffixPlace;         // 0 left-top, 1 centre-top, 2 left-top moved back by half an "H" (wide)
};

// The row of a code, or null (truss series, unknown codes).
const CVor_Grade* Vor_Grade(int code);
int Vor_GradeCount();
const CVor_Grade& Vor_GradeAt(int index);
