#pragma once
// CVor_TableDocument: what the three list documents (bar list, processing list, quantity list)
// share. Each holds one main table that its file stores and a few tables made from it; the base
// owns everything about the file and the document's state:
//   - opening: the file is read whole or refused with a message (the version message for a file
//     written by a newer version), and a readable recovery copy beside it is offered;
//   - the safe save through the table, the first save of an unnamed document (the path is taken
//     and the main frame told only after the save succeeded), and Save (Ctrl+S) ahead of the
//     framework's;
//   - the timed save by the user's settings and the copies it leaves, removed when no longer of
//     use; while it writes, the modified flags stay as they were;
//   - the modified state, which is the main table's;
//   - the line-attribute commands of the "钢筋规格" bar and the table template commands.
// A kind says what differs through its CVor_TableDocument::Kind and a few hooks.
//
// Files beside a document:
//   "<path>$$$"                          recovery copy written by auto-save ("autoSaveType" not 0)
//   autosave/<time>自动保存<unnamed ext>   auto-save of an unnamed document (".$pld", ".$jgd", ".$ylb")
#include "afxdoc.h"
#include "CString.h"

#include <QDateTime>

#include <functional>
#include <vector>

class CArchive;
class CVor_TableBase;

// The message of a file that cannot be read; nothing was changed.
extern const char* const kVorOpenFailedText;

// Reads the file into the table, which changes only when the whole file was read. A file written
// by a newer version shows versionText (when given; else the general message), any other fault the
// general message; both with the error icon. True when read.
bool Vor_ReadTableOrFail(CVor_TableBase& table, const CString& path, const char* versionText);

// "<path>$$$".
CString Vor_RecoveryName(const CString& path);
// Whether a file (or anything) exists under the path.
bool Vor_FileExists(const CString& path);

// The clock of auto-save names; null restores the system clock. Answers the former one.
using CVor_Clock = std::function<QDateTime()>;
CVor_Clock Vor_SetAutoSaveClock(CVor_Clock clock);

// A profile string and number of the application; empty or def without one.
CString Vor_ProfileString(const char* section, const char* entry);
int Vor_ProfileInt(const char* section, const char* entry, int def);

// The grade, the diameter (mm) and the end connection style a command of the bars sets.
bool Vor_GradeOfCommand(UINT id, int& grade);
bool Vor_DiameterOfCommand(UINT id, float& diameter);
bool Vor_ConnectionOfCommand(UINT id, int& style);

// The state of a document's timed saves.
struct CVor_AutoSaveState
{
    // The auto-save or recovery copy the document last wrote or picked up; empty when none.
    CString path;
    // Set while a timed save writes: the save must leave the modified flags as they were.
    int saving = 0;
};

// What a derived sheet was built from: the list object, a stamp its document chooses (the bar list's
// own, moved when the document is marked modified; the quantity list's revision), the list's count
// of changes, the settings' revision and the raw-material file's time and size. A sheet whose key
// equals the current one needs no rebuilding; a default key matches nothing.
struct CVor_DerivedSheetKey
{
    bool built = false;
    const CVor_TableBase* list = nullptr;
    unsigned long long stamp = 0;
    unsigned long long listChanges = 0;
    unsigned long long settings = 0;
    long long rawTime = 0;
    long long rawSize = -1;
    bool operator==(const CVor_DerivedSheetKey& o) const
    {
        return built == o.built && list == o.list && stamp == o.stamp && listChanges == o.listChanges &&
               settings == o.settings && rawTime == o.rawTime && rawSize == o.rawSize;
    }
    // The key of `list` as it stands now.
    static CVor_DerivedSheetKey current(const CVor_TableBase* list, unsigned long long stamp);
};

class CVor_TableDocument : public CDocument
{
    DECLARE_DYNAMIC(CVor_TableDocument)
public:
    // What a kind of list document names and asks.
    struct Kind
    {
        const char* fileFilter;     // of the save dialog, "钢筋配料单(*.pld)|*.pld||"
        const char* ext;            // "pld"
        const char* autoSaveExt;    // of an unnamed document's auto-save, ".$pld"
        const char* versionText;    // a file of a newer version; null: the general message
        const char* saveTitleTail;  // after the title in the caption of the first save's dialog
        // Table templates: the main file "<name>.<ext>" and its companions.
        const char* templateExt;     // "vtm"
        const char* templateSaveFilter;
        const char* templateOpenFilter;
        const char* templateDefaultFilter;
        const char* templateEntry;   // the default set's entry in the profile section "模板"
        const char* listName;        // "配料单", in the question that cancels the default set
        CString (*templateFolder)(); // where the dialogs start
        bool offerDefaultOnSave;     // a saved set may become the default one
        UINT questionIcon;           // of the template questions
        bool scaledBarToggles;       // "缩尺" turns the scaled bar off on lines that all have it
    };

    ~CVor_TableDocument() override;
    CVor_TableDocument(const CVor_TableDocument&) = delete;
    CVor_TableDocument& operator=(const CVor_TableDocument&) = delete;

    // The table the document's file stores.
    virtual CVor_TableBase* listTable() const = 0;

    // The archive goes to the main table; a thrown integer becomes a bad-schema archive error.
    void Serialize(CArchive& ar) override;
    // Save (ID_FILE_SAVE) is the document's own, ahead of the framework's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The document is modified exactly when its main table is: the flag lives in the table, where
    // every edit's commit sets it. Marking it here marks the table (its revision moves, the derived
    // sheets keep their own state); clearing it clears the table's.
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;

    // Reads the file whole or refuses it (the main table, title and modified flag are then as they
    // were, and no window opens). A readable recovery copy beside the file is offered naming both
    // times: Yes takes it (modified), No keeps it on disk until the next normal save; an unreadable
    // one is reported and kept.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // Writes the main table through the safe save; a failure says so and keeps the file and the
    // unsaved changes. A timed save leaves the modified flags as they were; a normal one clears
    // them and removes the copies of the former path.
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    // Closing without saving: the recovery copy or unnamed auto-save this document wrote goes.
    void OnCloseDocument() override;
    // Save (Ctrl+S): a named document saves in place; an unnamed one asks for a path proposing
    // proposedFileName() in the current project folder and takes it only when the save succeeded.
    void OnFileSave();
    // The name proposed for the first save (default: the document title).
    virtual CString proposedFileName() const;
    // The timed save of a modified document: a named one in place ("autoSaveType" 0) or to its
    // recovery copy, an unnamed one to its file in the auto-save folder. The document stays
    // modified unless it was saved in place.
    void autoSave();

    // "钢筋规格" bar: grade, diameter, kind and scaled bar of the selected lines.
    void OnLineAttribute(UINT id);

    // ---- templates ----
    void OnSaveTemplate();
    // Loads a set; the pages look different now, so the list counts as changed and is shown again.
    void OnLoadTemplate();
    void OnDefaultTemplate();
    void OnCancelDefaultTemplate();
    // Stores the templates of the main table and, when a companion name can be formed, of its
    // companions ("<ext>2", ...) under the path.
    void saveTemplateSet(const CString& path);
    // Loads such a set; a missing or unreadable one leaves its table as it was.
    void loadTemplateSet(const CString& path);

    // Marks the document modified (the list changed) and repaints its views.
    virtual void contentChanged();
    // Repaints every view of the document.
    void UpdateAllViews();

    // The auto-save or recovery copy this document last wrote or picked up, and the busy flag of
    // a timed save.
    CVor_AutoSaveState autoSaveState;

protected:
    explicit CVor_TableDocument(const Kind& kind);

    // A table that takes part in template sets, with the ending of its file.
    struct Companion
    {
        CVor_TableBase* table;
        const char* ext;
    };
    virtual std::vector<Companion> templateCompanions() const = 0;
    // Loads the default template set into the tables; false when none is set. Called by a kind's
    // constructor once its tables are made.
    bool applyDefaultTemplate();
    // Views that outlive the document (their frames go later) must not reach it or its tables:
    // called by a kind's destructor before its tables go.
    void detachViews();
    // After a command changed the selected lines: modified when the table is, and repainted.
    void tableEdited();

    // ---- what a kind adds ----
    // Reads the file into the main table (default: in place), reporting a failure.
    virtual bool readFile(const CString& path);
    // After a file was opened (not a recovery copy), before the document counts as unmodified.
    virtual void fileOpened(const CString& path) { (void)path; }
    // Before the main table is written; false cancels the save.
    virtual bool beforeWrite(const CString& path) { (void)path; return true; }
    // After a normal (not timed) save succeeded.
    virtual void afterSave(const CString& path) { (void)path; }
    // Before Save writes a named document in place.
    virtual void beforeSaveInPlace() {}

private:
    void registerDocumentCommands();
    CString defaultTemplate() const;
    void setDefaultTemplate(const CString& path);
    const Kind m_kind;
};
