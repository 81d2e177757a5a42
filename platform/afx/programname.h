#pragma once
// How the program names itself: its title (window title, the prompts' caption, the about box, the
// file type names) and the folder of its settings and per-user data under the per-user config and
// data folders. Everything that shows or files the program's name takes it from here.
#include "CString.h"

#include <QString>

// "柯沃算料表"
QString Vor_ProgramTitle();
// The title in code page 936, for texts of the program.
CString Vor_ProgramTitleText();
// "柯沃算料": the folder of the settings (under $XDG_CONFIG_HOME) and of the per-user data (under
// $XDG_DATA_HOME), and the organisation name of the application object.
QString Vor_ProgramFolderName();
