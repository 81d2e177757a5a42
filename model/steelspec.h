#pragma once
// A bar specification (grade code and diameter) as text: reading what a user types or what a table
// text holds, and writing it in the three forms the tables show.
#include "CString.h"

// What a user types into a specification cell: 1 when it is a specification; the grade is written,
// the diameter only when one was typed. Nothing is written when the text is refused.
int Steel_ParseInput(CString text, int& grade, float& d);
// A specification as table texts write it ("C25", "HRB400E 20", "%%C25", "3-20").
int transStringToGuige(CString text, int& grade, float& d);

// Grade and diameter for Excel cells, for display, and in the grade-symbol form ("%%C20"). A truss
// series gives its series and height; a grade below 1 is written as grade 1; a fractional diameter
// keeps one decimal; steel type 1 (ring) appends "环".
CString Steel_SpecToExcelString(int grade, float d, int steelType);
CString Steel_SpecToString(int grade, float d, int steelType);
CString Steel_SpecToTableString(int grade, float d, int steelType);
