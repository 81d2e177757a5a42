#pragma once
// The two directions between the home page and the start view. The page sends short command
// texts ("home:new-sheet", "home:recent-sheet:<revision>:<index>", ...), which parseHomeMessage
// turns into a type, an index and a revision; the view answers with one JSON object, the
// home state, listing the recent bar lists and projects under a new revision. A command that names
// a recent entry carries the revision of the state it was taken from.
#include <QString>
#include <QStringList>

#include <cstdint>

// Message types of the page's commands.
enum HomeMessageType : uint32_t
{
    kHomeReady = 0,
    kHomeNewSheet = 1,
    kHomeOpenSheet = 2,
    kHomeNewProject = 3,
    kHomeOpenProject = 4,
    kHomeTutorial = 5,
    kHomeCheckUpdate = 6,
    kHomeRecentSheet = 7,
    kHomeRecentProject = 8,
    kHomeVideo = 9,
};

// The tutorial video of a number ("tutorial-truss.mp4", ...), or an empty text above 4.
QString tutorialVideoFileName(uint32_t number);

// Parses one page command. index and revision are set to 0 first; type is written only when the
// text is accepted.
bool parseHomeMessage(const QString& text, uint32_t& type, uint32_t& index, uint32_t& revision);

// What travels with a command: revision in the high 16 bits, index in the low 16 bits.
inline uint32_t packHomeMessage(uint32_t revision, uint32_t index)
{
    return ((revision & 0xFFFFu) << 16) | (index & 0xFFFFu);
}

// The revision after `revision`: 1, 2, ..., 65535, then 1 again; 0 is never sent.
inline uint32_t nextHomeRevision(uint32_t revision)
{
    return revision % 65535u + 1u;
}

// At most this many entries of each kind are sent.
constexpr int kHomeRecentLimit = 32;

// The shown name of a recent path: its last component, trailing "\" and "/" ignored.
QString homeEntryName(const QString& path);

// A JSON string of text, with "&", "<", ">", control characters, U+2028 and U+2029 escaped.
QString homeJsonString(const QString& text);

// The edition and version the page shows.
QString homeEdition();
QString homeVersion();

// The home state of a revision for the recent bar lists and projects (already without empty slots,
// in index order), with no white space and its keys in a fixed order.
QString buildHomeState(uint32_t revision, const QStringList& sheets, const QStringList& projects);
