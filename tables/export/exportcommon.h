#pragma once
// What the PDF and workbook exports share: the cleaning of texts for default file names, the time
// stamp, and the opening of a finished file.
#include "CString.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CVor_TableBase;

// A text made fit for a file name (code page 936 bytes in, out):
//   - blanks trimmed at both ends;
//   - control characters dropped; for a workbook name "\r" and "\n" become blanks instead;
//   - \ / : * ? " < > | replaced by "_" (never a byte inside a double-byte character);
//   - for a workbook name, "__" collapsed to "_" until none is left;
//   - trailing blanks and full stops removed;
//   - an empty result becomes `emptyName` ("table" for a PDF, "unnamed" for a workbook);
//   - at most 80 bytes, cut before a double-byte character that would not fit whole.
CString Vor_ExportNamePart(const CString& text, bool workbook);
// "%Y%m%d_%H%M%S" of the time.
CString Vor_ExportTimeStamp(const QDateTime& time);

// Default names: "<header 1>_<header 2>_<time>.pdf" and "<header 1>_<location>_<time>.xlsx".
CString Vor_PdfDefaultName(const CVor_TableBase& table, const QDateTime& time);
CString Vor_XlsxDefaultName(const CVor_TableBase& table, const QDateTime& time);

// Opens a finished file in the program the desktop chooses for it; false when that failed. Tests
// replace the opener (null brings back the desktop's); the one replaced is answered.
using CVor_FileOpener = std::function<bool(const QString& path)>;
CVor_FileOpener Vor_SetExportOpener(CVor_FileOpener opener);
bool Vor_OpenExportedFile(const CString& path);

// True when the path ends in the extension (".pdf"), compared without regard to case.
bool Vor_HasExtension(const CString& path, const char* extension);
