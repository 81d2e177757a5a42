#pragma once
// save_user_shape: adds a previewed custom shape to the user shape library.
//
// The save holds the library lock (CVor_LibraryLock) for its whole course, requires the revision
// the client last read, writes the new library into a staging file beside it, reads that back and
// flushes it to disk, keeps the old file as "<library>.{GUID}.bak" (a second name of the old file),
// renames the staging file over the library and flushes the folder. A save that dies at any point
// leaves the library as the old or the new file, never a mixture.
#include <nlohmann/json.hpp>

nlohmann::json saveUserShape(const nlohmann::json& params);
