#pragma once
// Truncation toward zero of a double to an int, as the sketches compute every coordinate; values
// beyond the int range are clamped and a NaN gives 0, so that a wild input never becomes
// undefined behaviour.
#include <climits>
#include <cmath>

inline int vorTrunc(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// The same toward a 64-bit integer, clamped to +-1e15 (far beyond any length, exactly representable).
inline long long vorTruncLL(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 1e15)
        return 1000000000000000LL;
    if (v <= -1e15)
        return -1000000000000000LL;
    return (long long)v;
}
