#pragma once
// List files of the quick picker: "steelLib.xml" (bar-shape groups) and "startLib.xml" (start-point
// groups). Root STEELCHANGYONG, one LIB per group in tab order; a LIB carries the attribute NAME
// (written, never read), the child NAME (the tab caption) and, after it, the child FILE (the bare
// name of the group's id file).
#include "CString.h"

#include <QByteArray>

#include <vector>

struct CVor_GroupList
{
    std::vector<CString> names; // tab captions
    std::vector<CString> files; // group file names, one per caption when the file is sound
    // 1 when captions and file names pair up; a malformed file gives groups that do not.
    int paired() const { return names.size() == files.size() ? 1 : 0; }
};

// Reads list file bytes. Bytes that are not XML or have no root STEELCHANGYONG give no groups and
// the answer 0. A LIB whose FILE is not a bare file name (holding '/', '\\' or "..") is left out
// whole, so a list file cannot make the picker read or write any other file.
int Kurvel_ParseGroupList(const QByteArray& bytes, CVor_GroupList& list);
// The bytes of a list file; pairs beyond the shorter array are not written.
QByteArray Kurvel_FormatGroupList(const CVor_GroupList& list);

// "steelLib.xml" or "startLib.xml".
CString Kurvel_GroupListFileName(int start);
// Reads the list file of the mode (the user's copy, else the shipped default); a missing file gives
// no groups.
int Kurvel_ReadGroupList(int start, CVor_GroupList& list);
// Writes the user's copy of the mode's list file through the safe save; 0, reported, on failure.
int Kurvel_WriteGroupList(int start, const CVor_GroupList& list);
