#pragma once
// Text conversion of the drawing layer: code page 936 bytes to Qt strings, once per call.
#include <QString>

#include <string>

QString gdiToQString(const char* text, int count);
std::string gdiToUtf8(const char* text, int count);

struct LOGFONT;
class QFont;
// The font a widget shows for a logical font: the same face substitutes as drawing, the height in
// pixels (character height for a negative height, about the cell height for a positive one), the
// weight.
QFont gdiWidgetFont(const LOGFONT& lf);
