#pragma once
// The data check of a list of bars before processing: incomplete bars, one number given to
// different bars, and equal-looking bars under other numbers with other cutting lengths. The bar
// list and the detailed processing list both run it over their bar lines. Earlier bars are held in
// buckets by number and by grade, diameter, kind and length, so a bar is compared with the bars
// that can match it instead of with every bar before it.
#include "CString.h"

#include <vector>

class CVor_Armix;

// What an incomplete bar lacks first (isAvailable of the table lines).
enum
{
    VOR_PROBLEM_NUMBER = 0,
    VOR_PROBLEM_SPEC = 1,
    VOR_PROBLEM_SHAPE = 2,
    VOR_PROBLEM_LENGTH = 3,
    VOR_PROBLEM_COUNT = 4
};

// 1 when the bar has a number (not "0"), a specification, a cutting length, a count and every
// side value; else 0 with the problem of the first missing field (number, specification, cutting
// length, count, shape values in that order).
int Vor_BarIsComplete(CVor_Armix& bar, int& problem);

// The text with <, >, & and " written as HTML entities.
CString Vor_HtmlEscape(const CString& text);

// One bar line of the check, in table order.
struct CVor_CheckedBar
{
    CVor_Armix* bar = nullptr;
    int page = 0, row = 0;
    // Reported: tested for completeness and compared with the earlier bars.
    bool report = true;
    // Earlier bars of the comparisons include this one (when complete, also in the length check).
    bool compared = true;
};

// Appends "<UL>", one item per finding and "</UL>"; 1 when nothing was found.
int Vor_CheckBars(const std::vector<CVor_CheckedBar>& bars, CString& html);
