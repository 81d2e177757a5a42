/*
 * Works out stirrup counts with plain arithmetic on the caller's values and keeps no state between
 * calls. Beam spans take a zone length first, normally from Vor_BeamZoneLength, and then clamp it
 * row by row; the column and hidden-column counts derive everything from one struct and write
 * their results back into it. All of them turn lengths into counts through the same tolerant
 * rounding helpers, so a change there shifts every result.
 */
#include "stirrupcount.h"

#include <algorithm>
#include <cmath>

namespace {

// Products like 560 x 1.4 land a hair below the whole number they mean; a whole number within this
// distance counts as reached.
constexpr double kEps = 1e-9;

// Truncation toward zero.
int toInt(double x)
{
    // The tolerance is applied on the magnitude, so negative values also go toward zero: -2.5
    // gives -2.
    return x >= 0 ? int(x + kEps) : -int(-x + kEps);
}

int roundUp(double x)
{
    // The tolerance works downward here: 4.0000000001 stays 4, while 4.2 gives 5.
    return int(std::ceil(x - kEps));
}

double step(int unitMode)
{
    return unitMode == VOR_LEN_M ? 0.001 : 1.0;
}

// The term that makes a fraction of at least up/10 round up.
double upTerm(int up)
{
    // With up = 2 the term is 0.8, so 3.2 reaches 4 after truncation and 3.1 stays 3.
    return (10 - up) * 0.1;
}

} // namespace

double Vor_StirrupOffset(int unitMode)
{
    return unitMode == VOR_LEN_CM ? 5 : unitMode == VOR_LEN_M ? 0.05 : 50;
}

double Vor_StirrupZoneMin(int unitMode)
{
    return unitMode == VOR_LEN_CM ? 50 : unitMode == VOR_LEN_M ? 0.5 : 500;
}

double Vor_TruncLength(double v, int unitMode)
{
    // In metres 1.2345 becomes 1234 steps and comes back as 1.234.
    const double s = step(unitMode);
    return toInt(v / s) * s;
}

double Vor_BeamZoneLength(double hb, int rule, int unitMode)
{
    if (rule != 1 && rule != 2)
        return 0;
    // In mm under rule 1, a height of 600 gives 900, while 300 gives 450 and is raised to 500.
    const double z = Vor_TruncLength((rule == 1 ? 1.5 : 2.0) * hb, unitMode);
    return std::max(z, Vor_StirrupZoneMin(unitMode));
}

int Vor_BeamSpanCount(CVor_KuaData& row, double zone, int rule, bool bothEnds, int up, int unitMode)
{
    const double b = Vor_StirrupOffset(unitMode);
    const double r = upTerm(up);
    const double L = row.length, s1 = row.s1, s2 = row.s2;
    row.dense = 0;
    row.normal = 0;
    if (L <= 0 || s2 <= 0)
        return row.extra * row.equal;
    // One spacing over the whole span: 6000 at 200 with up = 5 gives 5900 / 200 + 0.5 + 1 = 31.
    if (s1 <= 0 || rule == 0 || s1 == s2) {
        row.normal = toInt((L - 2 * b) / s2 + r + 1);
        return (row.extra + row.normal) * row.equal;
    }
    const double z = std::min(zone, bothEnds ? Vor_TruncLength(L * 0.5, unitMode) : L);
    // For a 6000 span, zone 900, spacings 100 and 200, both ends and up = 5: k is 9, each zone
    // really takes 950, and 4100 is left. That gives 20 dense and 20 normal stirrups, the - 1
    // being there because the zones already have a stirrup at each edge of the rest.
    const int k = roundUp((z - b) / s1);
    const double zoneLen = Vor_TruncLength(s1 * k + b, unitMode);
    const double rest = L - (bothEnds ? 2 * zoneLen : zoneLen);
    row.normal = rest > 0 ? toInt(rest / s2 + r - 1) : toInt(r - 1);
    row.dense = bothEnds ? 2 * (k + 1) : k + 1;
    return (row.dense + row.extra + row.normal) * row.equal;
}

int Vor_BeamSpansCount(std::vector<CVor_KuaData>& rows, double zone, int rule, bool bothEnds, int up, int unitMode)
{
    int total = 0;
    for (CVor_KuaData& row : rows)
        total += Vor_BeamSpanCount(row, zone, rule, bothEnds, up, unitMode);
    return total;
}

std::vector<CVor_GujinTableRow> Vor_GujinTableDefaults()
{
    return {{400, 1700, 1600, 14}, {450, 1700, 1600, 14}, {500, 1900, 1800, 16}, {550, 2100, 2000, 18},
            {600, 2300, 2200, 20}, {650, 2500, 2400, 22}, {700, 2500, 2400, 22}, {750, 2700, 2600, 24},
            {800, 2900, 2800, 26}, {900, 3100, 3000, 28}, {1000, 3400, 3300, 32}};
}

int Vor_GujinTableCount(double span, const CVor_GujinTableRow& row, int pair)
{
    const double l2 = pair == 1 ? row.l2Close : row.l2Wide;
    const double p = pair == 1 ? 150 : 200;
    // A 6000 span with the 600 row and pair 0 gives 3700 / 200 + 0.5 + 20 = 39.
    return toInt((span - l2) / p + 0.5 + row.n);
}

void Vor_ColumnStirrupCount(CVor_ColumnStirrups& c)
{
    const int mode = c.unitMode;
    const double b = Vor_StirrupOffset(mode);
    const double zmin = Vor_StirrupZoneMin(mode);
    const double one = step(mode);
    // Filled before the check on s2, so both divisors are positive once that check is passed.
    if (c.s1 <= 0)
        c.s1 = c.s2;
    c.normal = c.dense = c.total = 0;
    if (c.s2 <= 0 || c.H <= 0)
        return;
    const double Hn = c.H - c.Hj;
    const double sixth = Vor_TruncLength(Hn / 6, mode);
    const double third = Vor_TruncLength(Hn / 3, mode);
    double rest = c.H;
    int dense = 0;
    if (c.upper) {
        const double zone = std::max(c.Hc, Vor_TruncLength(std::max(sixth + one, zmin), mode)) + c.Hj;
        const int k = roundUp((zone - b) / c.s1);
        dense = k + 1;
        rest -= Vor_TruncLength(k * c.s1 + b, mode);
    }
    if (c.lower) {
        double zone;
        if (c.rule == 2)
            zone = Vor_TruncLength(zmin, mode);
        else
            zone = std::max(c.Hc, Vor_TruncLength(std::max(c.rule == 1 ? third + one : sixth + one, zmin), mode));
        const int k = roundUp((zone - b) / c.s1);
        dense += k + 1;
        // Rule 2 counts the zone's stirrups twice, but only one zone is taken off the storey's
        // rest.
        if (c.rule == 2)
            dense += k + 1;
        rest -= Vor_TruncLength(k * c.s1 + b, mode);
    }
    c.dense = dense;
    c.normal = toInt(rest / c.s2 + upTerm(c.up) - 1);
    c.total = c.normal + c.dense + c.extra;
}

int Vor_LapZoneLength(double multiple, double d, int factorIndex)
{
    // Truncated before the factor as well as after: 30.5 x 25 gives 762, and index 1 then gives
    // 1066 x 2 = 2132.
    const int base = toInt(multiple * d);
    switch (factorIndex) {
    case 0:
        return toInt(base * 1.2) * 4;
    case 2:
        return toInt(base * 1.6);
    default:
        return toInt(base * 1.4) * 2;
    }
}

int Vor_LapZoneSpacing(double d)
{
    return std::min(toInt(5 * d), 100);
}

void Vor_WallColumnStirrupCount(CVor_WallColumnStirrups& c)
{
    if (c.sl <= 0)
        c.sl = Vor_LapZoneSpacing(c.d);
    c.normal = c.lap = c.total = 0;
    if (c.s <= 0 || c.H <= 0)
        return;
    double rest = c.H;
    if (c.lapOn && c.sl > 0) {
        double q = c.lapLength / c.sl;
        // A partial spacing takes one more stirrup: at spacing 100, a length of 1000 gives 11 and
        // 1050 gives 12.
        if (std::fabs(q - std::round(q)) > kEps)
            q += 1;
        c.lap = toInt(q) + 1;
        rest = c.H - toInt((q - 1) * c.sl);
    }
    const double x = (rest - 100) / c.s + upTerm(c.up);
    c.normal = c.lapOn ? toInt(x - 1) : toInt(x + 1);
    c.total = c.normal + c.extra + c.lap;
}
