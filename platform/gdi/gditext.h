#pragma once
// Text conversion of the drawing layer: code page 936 bytes to Qt strings, once per call.
#include <QString>

#include <string>

QString gdiToQString(const char* text, int count);
std::string gdiToUtf8(const char* text, int count);
