#pragma once
// The page and zoom boxes of the main toolbar: what their texts mean.
#include <QString>

// The page box: blanks around, then digits only, no more than pages (0 is the cover). The value is
// built digit by digit and refused as soon as it exceeds pages.
bool Vor_ParsePageBox(const QString& text, int pages, int* page);
// The zoom box: the leading whole number ("150%" gives 150); false when it is not positive.
bool Vor_ParseZoomBox(const QString& text, int* percent);
