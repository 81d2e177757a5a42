// The program's file types on the desktop: the per-user desktop entry, MIME package and icons,
// brought up to date at every start.
#pragma once

#include "desktopreg.h"

// The files as this program (at `program`, an absolute path) registers them; an empty appId when
// the shipped entry or package cannot be found beside the program.
CVor_DesktopFiles Vor_KorvoDesktopFiles(const QString& program);

// Registers the running program's file types for the user.
CVor_DesktopRegistration Vor_RegisterKorvoFileTypes(const QString& dataHome = Vor_XdgDataHome());
