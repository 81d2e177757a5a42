#pragma once
// Helpers every table shares (the specification texts of a bar come from steelspec.h): the next
// number of a running label, the pen of a table line type, the printer mapping to 0.1 mm, the
// search for bar-list files below a folder, and two point-scaling steps.
#include "afx.h"
#include "steelspec.h" // the specification texts

class CDC;
class CPen;


// The label with its trailing number plus one ("KL9" -> "KL10", "A" -> "A1").
CString getNextNumberText(CString label);

// A new pen for a table line type (0 solid, 1 to 4 and 7 dashed), owned by the caller; null for
// any other type.
CPen* createLinePen(unsigned type, int width, COLORREF color, double scale);

// One logical unit becomes 0.1 mm on the context; answers the previous mapping mode.
int setPrintMapMode(CDC* dc, int yFactor);

// Appends the paths of the bar-list files (names ending in ".pld") below the folder (ending in
// "/"), depth first; linked folders are not entered.
void findPldFiles(const CString& folder, const CString& pattern, CStringArray& out);

CPoint scalePointDiv(CPoint a, CPoint b, double scale);
CPoint scalePointMul(CPoint a, CPoint b, double scale);
