#pragma once
// The UI scale of the shell: the screen's DPI as a percentage of 96, never below 150 and never
// above 225, so the shell draws its dialogs and boxes at least one and a half times their design
// size. Products are rounded as MulDiv rounds (half away from zero).
#include "afxtypes.h"

class QFont;
class QWidget;

// a * b / c rounded half away from zero; -1 when c is 0 or the result does not fit an int.
int MulDiv(int a, int b, int c);

// The scale for a DPI (96 when dpi is not positive).
int uiScalePercentForDpi(int dpi);
// The scale of the primary screen (or of the DPI forced by setUiDpiOverride).
int uiScalePercent();
// n * uiScalePercent() / 100.
int scaleByUi(int n);
// Forces the DPI the shell scales for; 0 goes back to the screen's.
void setUiDpiOverride(int dpi);
// The horizontal and vertical DPI the shell uses.
int uiDpiX();
int uiDpiY();

// Outer size of the dialog and the geometry of each direct child widget times the scale.
void scaleDialogForDpi(QWidget* dialog);
// The negative LOGFONT height of a font of that point size at the vertical DPI.
int pointsToFontHeight(int points);
// A font of that many points from the system menu font, at the given weight (400 normal, 700 bold).
QFont uiFont(int points, int weight);
// Sets the font on every direct child widget; a null font gives them the application font back.
void setChildFonts(QWidget* parent, const QFont* font);
// Themed dialog backgrounds do not exist here: the style draws dialogs. Kept for the callers.
inline void enableThemeDialogTexture(QWidget*) {}
