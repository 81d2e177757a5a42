#pragma once
// Id files of the pickers: plain text in code page 936, one shape id "%d-%.3d" per line, each line
// ended by CR LF (a bare LF is read too). The common-shape group files named by the list files and
// the category and recent files of the category picker are id files.
//
// Files are named by a bare file name ("beamSteel.dat"). The user's copy lives in the per-user data
// folder and is read first; a name the user never saved is read from data/shapes/ beside the
// program. Writes always go to the user's copy, through the safe save.
#include "steelrecordid.h"

#include <QByteArray>

#include <vector>

// Main number and index around the first '-' after the first character, each read as a decimal
// integer the C way (leading blanks, stops at the first non-digit, no digits give 0); the null id
// when there is no such '-'.
CSteelRecordId parseShapeIdText(const CString& text);

// The ids of an id file's bytes, in order: empty lines and lines whose id has a negative number
// are left out. "abc-def" gives the id 0-0, which no library holds.
std::vector<CSteelRecordId> Kurvel_ParseIdFile(const QByteArray& bytes);
// The bytes of an id file holding at most `limit` ids (all of them for a negative limit).
QByteArray Kurvel_FormatIdFile(const std::vector<CSteelRecordId>& ids, int limit = -1);

// 1 for a bare file name: not empty, no '/', no '\\', not "." or "..".
int Kurvel_IsBareFileName(const CString& name);
// The file a name is read from: the user's copy when it exists, else the shipped default in
// data/shapes/; empty for a name that is not bare or that neither folder holds.
CString Kurvel_ShapeFileReadPath(const CString& name);
// The user's copy of a bare name (empty for any other name).
CString Kurvel_ShapeFileWritePath(const CString& name);

// Reads the ids of a named id file; a missing file gives no ids and creates nothing. 0 when the
// name is not bare.
int Kurvel_ReadIdFile(const CString& name, std::vector<CSteelRecordId>& ids);
// Replaces the user's copy of the named file by at most `limit` ids through the safe save. On
// failure the file is kept as it was, the message goes through the prompts seam and the answer is 0.
int Kurvel_WriteIdFile(const CString& name, const std::vector<CSteelRecordId>& ids, int limit = -1);

// Reads the whole file at path; false when it cannot be read.
bool Kurvel_ReadBytes(const CString& path, QByteArray& bytes);
// Writes bytes over path through the safe save; a failure is reported through the prompts seam.
bool Kurvel_WriteBytes(const CString& path, const QByteArray& bytes);
