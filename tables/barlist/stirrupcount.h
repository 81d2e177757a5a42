#pragma once
// Stirrup counts of a beam (span by span, or by the table of beam heights), of a column storey and
// of a hidden column, as plain functions of their inputs.
//
// Lengths are in the unit of the dialog that asks (0 mm, 1 cm, 2 m). Where the rules truncate a
// length to a whole number they truncate to whole units in mm and cm, and to whole millimetres
// (0.001) in m, so metres keep their decimals. `up` is the round-up digit: a fractional count
// rounds up when its fraction is at least up/10.
#include <vector>

enum
{
    VOR_LEN_MM = 0,
    VOR_LEN_CM = 1,
    VOR_LEN_M = 2
};

// The offset from a support face to the first stirrup (50 mm) and the least densified-zone length
// (500 mm), in the unit.
double Vor_StirrupOffset(int unitMode);
double Vor_StirrupZoneMin(int unitMode);
// Truncates a length to the unit's whole step (1 in mm and cm, 0.001 in m).
double Vor_TruncLength(double v, int unitMode);

// ---- beam, span by span ----

// Densified-zone length for the beam height by rule (0 none, 1 1.5 x hb, 2 2 x hb), at least the
// minimum; 0 for rule 0.
double Vor_BeamZoneLength(double hb, int rule, int unitMode);

struct CVor_KuaData
{
    double length = 0; // clear span
    double s1 = 0;     // densified spacing
    double s2 = 0;     // normal spacing
    int extra = 0;     // additional stirrups
    int dense = 0;     // densified count (result)
    int normal = 0;    // normal count (result)
    int equal = 1;     // number of equal spans
};

// Counts one span row into its dense and normal fields and returns the row's stirrups (all its
// equal spans). The zone is clamped to the span (one end) or half of it (both ends) for this row
// alone.
int Vor_BeamSpanCount(CVor_KuaData& row, double zone, int rule, bool bothEnds, int up, int unitMode);
// Counts every row; the total of the rows.
int Vor_BeamSpansCount(std::vector<CVor_KuaData>& rows, double zone, int rule, bool bothEnds, int up, int unitMode);

// ---- beam, by the table of beam heights ----

struct CVor_GujinTableRow
{
    int height;  // beam height (mm)
    int l2Wide;  // L2 for the spacing pair 100/200
    int l2Close; // L2 for the pair 100/150
    int n;       // N
};
// The eleven rows the table starts from, beam heights 400 to 1000 mm.
std::vector<CVor_GujinTableRow> Vor_GujinTableDefaults();
// The count for a clear span (mm) by a row; pair 0 is 100/200, 1 is 100/150.
int Vor_GujinTableCount(double span, const CVor_GujinTableRow& row, int pair);

// ---- column storey ----

struct CVor_ColumnStirrups
{
    double H = 0;  // storey height
    double Hc = 0; // column long side
    double Hj = 0; // beam height
    double s1 = 100;
    double s2 = 200;
    bool upper = true;
    bool lower = true;
    int rule = 0;  // lower zone: 0 Hn/6, 1 Hn/3, 2 rigid ground (500 above and below)
    int extra = 0; // additional stirrups
    int up = 5;
    int unitMode = VOR_LEN_MM;
    // results
    int normal = 0;
    int dense = 0;
    int total = 0;
};
// Computes the counts; an empty densified spacing takes the normal one (kept in s1).
void Vor_ColumnStirrupCount(CVor_ColumnStirrups& c);

// ---- hidden column (wall end) ----

// Lap-zone length from the anchorage multiple, the bar diameter and the correction index (0 1.2,
// 1 1.4, 2 1.6): int(int(m x d) x factor) times 4, 2 or 1.
int Vor_LapZoneLength(double multiple, double d, int factorIndex);
// Lap-zone spacing from the bar diameter: min(int(5 d), 100).
int Vor_LapZoneSpacing(double d);

struct CVor_WallColumnStirrups
{
    double H = 0;    // storey height (mm)
    double d = 12;   // longitudinal bar diameter
    double s = 200;  // normal spacing
    double sl = 100; // lap-zone spacing
    bool lapOn = true;
    double lapLength = 0; // accumulated lap-zone length Ll
    int extra = 0;
    int up = 2;
    // results
    int normal = 0;
    int lap = 0;
    int total = 0;
};
// Computes the counts; an empty lap-zone spacing takes the one from the diameter (kept in sl).
void Vor_WallColumnStirrupCount(CVor_WallColumnStirrups& c);
