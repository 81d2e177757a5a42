#pragma once
// PDF export of any table without an office program: every printed page (the cover first when
// the table has one) is painted into a white RGB image at up to 300 dpi and put, deflated, on a
// PDF 1.4 page of the paper's size. The file replaces its target only when it is complete.
#include "CString.h"

class CVor_TableBase;

// Asks for a path (default name from the header fields and the time) and exports; 0 for a null
// table or when the user cancels.
int NativeExportTablePdf(CVor_TableBase* table);
// Writes the file and tells the user the outcome; 1 on success, 0 on any failure.
int NativeExportTablePdfToFile(CVor_TableBase* table, const CString& path);

// Pixel size and resolution of a page image for paper of w x h mm: 300 dpi, lowered by 50 while
// the image is above 25 000 000 pixels; false when even 150 dpi is too large or the paper is empty.
bool Vor_PdfPageImageSize(int widthMm, int heightMm, int& w, int& h, int& dpi);
