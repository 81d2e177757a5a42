/*
 * The readers hand the C locale straight to strtod_l and strtol_l. vsnprintf takes no locale, so
 * the writers switch the calling thread's locale for one call and put it back; other threads keep
 * theirs.
 */
#include "numtext.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, made once and kept for the life of the process.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope
{
public:
    // When the C locale could not be made, m_old stays null and the destructor has nothing to
    // restore.
    CLocaleScope() : m_old(cLocale() ? uselocale(cLocale()) : locale_t(nullptr)) {}
    ~CLocaleScope()
    {
        if (m_old)
            uselocale(m_old);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

} // namespace

double Vor_strtod(const char* s, char** end)
{
    if (!s) {
        if (end)
            *end = nullptr;
        return 0.0;
    }
    return strtod_l(s, end, cLocale());
}

long Vor_strtol(const char* s, char** end, int base)
{
    if (!s) {
        if (end)
            *end = nullptr;
        return 0;
    }
    return strtol_l(s, end, base, cLocale());
}

double Vor_atof(const char* s)
{
    return Vor_strtod(s, nullptr);
}

long Vor_atol(const char* s)
{
    return Vor_strtol(s, nullptr, 10);
}

int Vor_atoi(const char* s)
{
    // Where long has 64 bits, "3000000000" arrives here intact and is clamped to 2147483647; a
    // plain cast would give a negative number.
    const long v = Vor_atol(s);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

int Vor_vsnprintf(char* buf, size_t size, const char* format, va_list args)
{
    CLocaleScope scope;
    return std::vsnprintf(buf, size, format, args);
}

int Vor_snprintf(char* buf, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = Vor_vsnprintf(buf, size, format, args);
    va_end(args);
    return n;
}
