#pragma once
// Remembered cell entries: the texts entered before in each kind of field, most recent first, held
// for the whole process and kept between runs in "user_EditRecord.dat" of the per-user "userdata"
// folder. Sections 1 to 6 have lists of their own; every other section number (the bar list uses
// 7, the cover page -1) shares one list; a further list ("##8##" in the file) is read and written
// back as it was.
//
// The file is text in code page 936, lines ending "\r\n": "##1##" and the entries of section 1, the
// same for 2 to 6, "##8##" and the kept list, "##7##" and the shared list; at most 17 entries per
// section. Reading accepts "\n" too, skips empty lines and lines before the first marker.
#include "afx.h"

// The section's entries appended to `out`, most recent first (out is not cleared).
extern "C" void table_getEditRecordArray(CStringArray& out, int section);
// Remembers the text first in its section; an equal entry moves to the top. An empty text, or one
// that equals a section marker ("##1##" ... "##8##", which would read back as a marker), is not
// remembered.
extern "C" void table_setEditRecordArray(CString text, int section);
// Removes the first entry equal to the text.
extern "C" void table_delEditRecordArray(CString text, int section);

// The library's start and end: the program calls the first at start (the entries of the last run
// are read) and the second before it exits (they are written through the safe save). The end
// answers false when the file could not be written; the lists stay as they are.
void Vor_TabrixStart();
bool Vor_TabrixEnd();

// The file's path, and reading and writing it (for the start and end, and tests). Reading
// replaces the lists with what the file holds; a missing file leaves them empty.
CString Vor_EditRecordPath();
void Vor_LoadEditRecords(const CString& path);
bool Vor_SaveEditRecords(const CString& path);
// Empties every list.
void Vor_ClearEditRecords();
