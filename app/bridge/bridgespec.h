#pragma once
// Reading a bar's specification (grade and diameter) from the short texts agents write:
// "HRB400/20", "4/20", "C4E25", "420", "hrb400 20".
#include <QString>

struct BridgeSpecification
{
    bool ok = false;
    int grade = 0;       // grade code of the model; 0: no grade was read
    double diameter = 0; // millimetres; 0: no diameter was read
};

// The grade code a text names (an alias such as "HRB400E" or "4E", or the tokens of a class digit
// 3 to 6, one "C" or "F" and one "E" in any order); 0 when it names none.
int gradeFromText(const QString& text);
// The standard name of a grade code ("HRB400"); empty for a code the bridge does not name.
QString gradeName(int grade);
// Grade and diameter of a specification text. Success may still lack the grade or the diameter;
// the caller decides what it accepts.
BridgeSpecification parseSpecification(const QString& text);
