#pragma once
// Helpers shared by the test programs.
#include <QString>

namespace korvo_test {
// A fresh empty folder under the test's temporary area; removed at the end of the test program.
QString freshDir(const char* name);
// The test data folder (tests/data).
QString dataDir();
}
