#pragma once
// Folders of the program. Paths are CString in code page 936 with '/' between the parts; every
// folder these functions answer ends in '/'.
//
// Nothing is written beside the program: what a Windows install keeps in its program folder and its
// "userdata" folder lives in the per-user data folder ($XDG_DATA_HOME/柯沃算料/). Read-only
// resources are looked for in data/ beside the program first, then in the per-user data folder.
#include "CString.h"

// The folder of the running program.
CString GetVEXAFilePath();

// The per-user data folder, made when missing.
CString Vor_UserDataPath();
// A folder inside the per-user data folder (for instance "userdata"), made when missing.
CString Vor_UserDataSubPath(const CString& sub);

// The full path of a read-only resource given relative to the data folders ("templates/pld.tpl"):
// first data/ beside the program, then the per-user data folder; empty when neither holds it.
CString Vor_FindResource(const CString& relative);

// Makes the folder and any missing parent; one trailing '/' is dropped first. Answers 1 when the
// folder exists afterwards, 0 when it could not be made; then the message "不能创建目录%s" goes
// through the prompts seam. Something other than a folder that stands in the way is never removed:
// the answer is 0.
int Vor_CreateDirectory(CString path);
