#pragma once
// The home page's data folder and its start-up log "home-host.log".
//
// The folder is "HomeData" in the per-user data folder. TOLM_HOME_DATA_DIR may name another one;
// it is taken only when it is a real folder (not a link) owned by the user with mode 0700, or when
// it is missing and can be made so; otherwise it is ignored and the default is used.
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>

// Codes written with the stages.
constexpr uint32_t kHomeOk = 0;
constexpr uint32_t kHomeFail = 0x80004005u;         // a generic failure
constexpr uint32_t kHomeAccessDenied = 0x80070005u; // a refused navigation, page or folder
constexpr uint32_t kHomeNotFound = 0x80070002u;     // no browser engine
constexpr uint32_t kHomeTimeout = 0x800705B4u;      // the page was not ready in time

struct HomeDataFolder
{
    QString path;         // the folder (not created here)
    bool refused = false; // TOLM_HOME_DATA_DIR named a folder that is not safe to use
};

// The home data folder; empty path when even the per-user data folder is not known.
HomeDataFolder homeDataDirectory();

// Appends "hh:mm:ss <stage> 0x%08X" to home-host.log in the home data folder (made when missing);
// truncate empties the log first. Nothing is written when the folder cannot be made.
void writeHomeHostLog(const char* stage, uint32_t code, bool truncate = false);

// For tests: the clock of the log lines (null: the local time).
void Vor_SetHomeLogClock(std::function<QTime()> clock);
