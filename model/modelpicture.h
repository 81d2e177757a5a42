#pragma once
// Shape pictures: a shape record or a bar's shape reference rendered into an off-screen bitmap of a given pixel size, for the
// pictures of exported workbooks. SaveBitmapToFile (platform/gdi) writes the bitmap as a BMP file.
#include "afxdc.h"
#include "backends.h"

class CVor_ModelRecord;
class CVor_ModelReference;
struct CVor_BarShape;

// Renders the record into a new white bitmap of width x height pixels at 90 logical units per
// inch: connection marks green, sides red, texts black, variables blue. dc gives the resolution
// (the screen's when null). Nothing happens for a null record or an empty size.
void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelRecord* record, int width, int height, CDC* dc, unsigned flags);
// The same with a bar's values and end conditions; the record is not changed.
void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelRecord* record, const CVor_BarShape& bar, int width, int height,
                         CDC* dc, unsigned flags);
// The same for a bar's shape reference, drawn with the bar's own values through its Draw; nothing
// happens for a null reference or an empty size.
void ModelRecordToBitmap(CBitmap& bitmap, CVor_ModelReference* reference, int width, int height, CDC* dc,
                         unsigned flags);
