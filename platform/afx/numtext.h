#pragma once
// Number text without the user's locale: reading and writing numbers always uses the C locale's
// rules (a '.' decimal point, no grouping), whatever LANG, LC_ALL or setlocale say.
#include <cstdarg>
#include <cstddef>

// As atof / atoi / atol / strtod / strtol, in the C locale. A null pointer reads as 0.
// Vor_atoi and Vor_atol clamp a value out of range instead of overflowing.
double Vor_atof(const char* s);
int Vor_atoi(const char* s);
long Vor_atol(const char* s);
double Vor_strtod(const char* s, char** end = nullptr);
long Vor_strtol(const char* s, char** end = nullptr, int base = 10);

// As snprintf / vsnprintf, in the C locale.
int Vor_snprintf(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Vor_vsnprintf(char* buf, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// The framework's text-character names for the same readers.
inline double _ttof(const char* s) { return Vor_atof(s); }
inline double _tstof(const char* s) { return Vor_atof(s); }
inline int _ttoi(const char* s) { return Vor_atoi(s); }
inline int _tstoi(const char* s) { return Vor_atoi(s); }
inline long _ttol(const char* s) { return Vor_atol(s); }
inline double _tcstod(const char* s, char** end) { return Vor_strtod(s, end); }
inline long _tcstol(const char* s, char** end, int base) { return Vor_strtol(s, end, base); }
