#pragma once
// File work of the project tree: names a user types, time stamps of pasted copies and summaries,
// copies that never overwrite, moves that never replace, and the test whether a path lies under an
// open document. Paths are code page 936 texts with '/' between the parts.
#include "CString.h"

#include <QDateTime>

#include <vector>

// A name typed for a project, part, element type or file: refused when empty or holding '/', '\',
// "..", or a control character, since each of those leads out of the folder it is made in.
bool Vor_IsAcceptableName(const CString& name);
// The message for a refused name.
CString Vor_RefusedNameMessage();

// The local time through a pattern of QDateTime::toString ("yyyy_MM_dd_HH_mm_", ...).
CString Vor_TimeStamp(const QDateTime& when, const char* pattern);

// Copies a file, or a folder with everything inside, to `to`; never replaces anything that is there
// (the copy fails instead) and never copies a folder into itself. False on any failure; a folder
// copy that fails half-way leaves what it made.
bool Vor_CopyNoReplace(const CString& from, const CString& to);
// Renames a file or folder; fails when `to` exists (never replaces it).
bool Vor_RenameNoReplace(const CString& from, const CString& to);

// True when `path` names an open document or a folder that holds one: both are made canonical and
// compared part by part, so "/p/a" holds "/p/a/x.pld" but not "/p/ab/x.pld". An empty path is never
// in use.
bool Vor_PathInUse(const CString& path, const std::vector<CString>& openDocuments);

// Whether something (file or folder) is at the path; a folder at the path.
bool Vor_PathExists(const CString& path);
bool Vor_IsFolder(const CString& path);
