#pragma once
// The program's names and version, defined once.
#include <QString>

// The application title (window title, prompts' caption, about box) and the settings folder.
#define KORVO_APP_TITLE u"柯沃算料表"
#define KORVO_REGISTRY_KEY u"柯沃算料"
// The name the single-instance rule and the profile use: the executable's.
#define KORVO_INSTANCE_NAME u"korvo"

inline QString korvoAppTitle() { return QString::fromUtf16(KORVO_APP_TITLE); }
inline QString korvoRegistryKey() { return QString::fromUtf16(KORVO_REGISTRY_KEY); }

// The program version: the status bar, the about box, and the version the update check compares
// with the published one.
constexpr int kVersion[4] = {2026, 10, 17, 12};
