#pragma once
// What the three document kinds share about their files: opening a table file or refusing it with
// a message, the recovery copy beside a file and the offer to take it, the timed save by the
// user's settings, the auto-save file of an unnamed document in the per-user data folder, and the
// first save of an unnamed document.
//
// Files beside a document:
//   "<path>$$$"                          recovery copy written by auto-save ("autoSaveType" not 0)
//   autosave/<time>自动保存<unnamed ext>   auto-save of an unnamed document (".$pld", ".$jgd", ".$ylb")
#include "CString.h"

#include <QDateTime>

#include <functional>

class CDocument;
class CVor_TableBase;

// The message of a file that cannot be read; nothing was changed.
extern const char* const kVorOpenFailedText;

// Reads the file into the table, which changes only when the whole file was read. A file written
// by a newer version shows versionText (when given; else the general message), any other fault the
// general message; both with the error icon. True when read.
bool Vor_ReadTableOrFail(CVor_TableBase& table, const CString& path, const char* versionText);
// Whether the file reads whole as a table of the kind (nothing shown, nothing changed).
bool Vor_TableFileReadable(const CVor_TableBase& kind, const CString& path);

// "<path>$$$".
CString Vor_RecoveryName(const CString& path);
// Whether a file (or anything) exists under the path.
bool Vor_FileExists(const CString& path);
void Vor_RemoveFile(const CString& path);

// The state of a document's timed saves.
struct CVor_AutoSaveState
{
    // The auto-save or recovery copy the document last wrote or picked up; empty when none.
    CString path;
    // Set while a timed save writes: the save must leave the modified flags as they were.
    int saving = 0;
};

// The clock of auto-save names; null restores the system clock. Answers the former one.
using CVor_Clock = std::function<QDateTime()>;
CVor_Clock Vor_SetAutoSaveClock(CVor_Clock clock);

// A new file name in the auto-save folder, made exclusively: "<time>自动保存[(n)]<ext>".
CString Vor_MakeUnnamedAutoSaveName(const char* ext);

// The timed save of a modified document: a named one is saved in place with saveInPlace
// ("autoSaveType" 0) or written to its recovery copy; an unnamed one to its file in the auto-save
// folder. Only a save in place leaves the document unmodified.
void Vor_AutoSaveDocument(CDocument& doc, CVor_AutoSaveState& state, const char* unnamedExt,
                          const std::function<void()>& saveInPlace);
// After a normal save to savedPath: the copies of the document's former path are of no use.
void Vor_DropAutoSaveCopies(CVor_AutoSaveState& state, const CString& formerPath, const CString& savedPath);
// Closing without saving: the copy the document wrote goes.
void Vor_DropCopyOnClose(CVor_AutoSaveState& state, const CString& pathName);

// Offers a recovery copy found beside the opened file: an unreadable one is reported and kept; a
// readable one is offered naming both times. True when the user took it (then take was called).
bool Vor_OfferRecovery(const CString& path, const std::function<bool(const CString&)>& readable,
                       const std::function<void(const CString&)>& take);

// The path up to and including its last '.', when that '.' comes after the first character.
bool Vor_CompanionStem(const CString& path, CString& stem);

// A profile string and number of the application; empty or def without one.
CString Vor_ProfileString(const char* section, const char* entry);
int Vor_ProfileInt(const char* section, const char* entry, int def);
void Vor_WriteProfileString(const char* section, const char* entry, const CString& value);

// The first save of an unnamed document: the save dialog with the proposal in the current project
// folder; on a chosen path the document saves there and, only when that succeeded, takes the path
// and tells the main frame (the project tree is read again). False when cancelled or failed.
bool Vor_SaveUnnamedDocument(CDocument& doc, const char* filter, const char* ext, const CString& proposal,
                             const CString& title, const std::function<bool(const CString&)>& save);

// A document's modified state is its table's: marking it marks the table (its revision moves, the
// derived sheets keep their own state), clearing it clears the table's.
void Vor_MarkTableModified(CVor_TableBase* table, int on);
