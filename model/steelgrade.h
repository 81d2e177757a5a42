#pragma once
// Grade codes and bar specification texts.
//
// A bar's specification is a grade code and a diameter in mm. Codes 101 to 107 are the truss
// (lattice girder) series A to G; for those the diameter holds the girder height in mm. A grade is
// spelt four ways: table letters ("C"), the table-font code ("%%C": "%%" and the character code + 64),
// the Excel text (a symbol-font character) and the typing token ("4").
#include "CString.h"
#include "steelspec.h" // the texts of a specification and their parser

// One row of the built-in truss table.
struct CVor_TrussRow
{
    char series;    // 'A' to 'G'
    int height;     // girder height, mm
    double single;  // the one chord bar
    double web;     // the two zigzag web bars
    double paired;  // the two chord bars
};

int Steel_isValidGrade(int code);
int Steel_IsTrussSeries(int code);
CString Steel_GradeToString(int code);       // table letters
CString Steel_GradeToExcelString(int code);  // text of the exported workbook
TCHAR Steel_GradeToTableCHAR(int code);      // the character after "%%"
CString Steel_GradeInputToken(int code);     // what a user types for the grade
CString Steel_TrussSpecText(int code, float height);
CString Steel_EditSpecText(int code, float d);
CString DNtoString(float d);

// Rewrites the table-font grade codes of a text into the text of the exported workbook.
void Steel_ReplaceTableStringToExcelString(CString& text);

// kg per metre; a truss series is weighed from its table row.
double Steel_UnitWeight(int code, float d);

// The truss table: rows by series and height.
int Steel_TrussRowCount();
const CVor_TrussRow& Steel_TrussRowAt(int index);
// The row of a truss series code and an exact height, or null.
const CVor_TrussRow* findTrussRow(int code, double height);

// The grades a user picks from, in their order, with their names and typing tokens (the listed rows
// of the grade table, gradetable.h).
struct CVor_GradeEntry
{
    int code;
    const char16_t* name;
    const char16_t* token;
};
int Steel_GradeTableCount();
const CVor_GradeEntry& Steel_GradeTableAt(int index);
