#pragma once
// The library manager without its window: the library it works on, the two category lists, the
// shown category and the selected shape, the enable rules and every command of the manager. The
// dialog shows what this holds and turns clicks, keys and menu commands into these calls; input
// boxes, the save-to dialog, the drawing editor and the user-id box are virtual calls the dialog
// fills with its windows (the defaults answer without a window). Messages and file dialogs go
// through the prompts seam.
//
// Every write of the user library holds its lock (CVor_LibraryLock). A write that fails keeps what
// is in memory and says so. Commands mark what the window must show again (the category lists and
// the shape list); the window refills each at most once per command.
#include "modellib.h"
#include "pickermodel.h"

#include <Qt>

#include <memory>

class CVor_LibManagerModel
{
public:
    // Command ids of the menu, the toolbar and the buttons.
    enum Command
    {
        ID_NEW_CATEGORY = 42772,
        ID_DELETE_CATEGORY = 42791,
        ID_RENAME_CATEGORY = 42832,
        ID_RENUMBER_CATEGORY = 32837,
        ID_NEW_SHAPE = 42781,
        ID_NEW_FROM_REFERENCE = 42783,
        ID_EDIT = 42776,
        ID_COPY = 42777,
        ID_CUT = 42780,
        ID_PASTE = 42778,
        ID_DELETE = 42779,
        ID_IMPORT_LIB = 42773,
        ID_EXPORT_LIB = 42774,
        ID_IMPORT_SHAPE = 42784,
        ID_EXPORT_SHAPE = 42785,
        ID_BACKUP = 42786,
        ID_RESTORE = 42787,
        ID_MOVE_FORWARD = 2006,
        ID_MOVE_BACK = 2007,
        ID_MOVE_TO = 2058,
        ID_USER_ID = 2059
    };
    enum
    {
        USER = 0,
        SYSTEM = 1
    };

    // start: 1 for the start-point library, 0 for bar shapes; maintenance: non-zero makes the system
    // categories editable and lets OK and "保存" write the system part.
    CVor_LibManagerModel(int start, int maintenance);
    virtual ~CVor_LibManagerModel();
    CVor_LibManagerModel(const CVor_LibManagerModel&) = delete;
    CVor_LibManagerModel& operator=(const CVor_LibManagerModel&) = delete;

    // Loads the library (user part, then system part, from their default files), takes its version
    // and shows the first system category.
    void open();

    CVor_ModelRecordMainLib* library() const { return m_lib.get(); }
    int isStart() const { return m_start; }
    int isMaintenance() const { return m_maintenance; }
    CVor_ModelRecordSubLibArray* categories(int part) const { return m_lib->partArray(part); }
    // "%d、%s": position from 1 and name.
    std::vector<CString> categoryLines(int part) const;
    int selectedCategory(int part) const { return m_sel[part ? 1 : 0]; }

    // Opening a pane of the category pane: its selected category is shown, else its first one,
    // which becomes selected; an empty list shows none.
    void openPane(int part);
    // Selecting a line of a list shows its category (-1 clears the selection and shows nothing new).
    void selectCategory(int part, int index);
    CVor_ModelRecordSubLib* shownCategory() const { return m_shown; }
    int isSystemShown() const { return m_sysShown; }
    // The shapes of the shown category, in order (empty when none is shown).
    const CVor_RecordList& shapes() const { return m_shapes; }
    void selectShape(int index);
    int selectedShape() const { return m_selShape; }
    CVor_ModelRecord* selectedRecord() const;

    // The shown category may be altered: a user category, or maintenance mode.
    bool editable() const;
    // The part the category commands work on, and its selected category.
    int workingPart() const;
    CVor_ModelRecordSubLib* workingCategory() const;
    bool isEnabled(int command) const;
    bool canMove() const { return editable() && selectedRecord(); }

    // Runs a command by its id; answers 1 when it changed something.
    int run(int command);

    int newCategory();
    int deleteCategory();
    int renameCategory();
    int renumberCategory();
    int newShape();
    int newFromReference();
    int editShape();
    int copyShape();
    int cutShape();
    int pasteShape();
    int deleteShape();
    int moveShape(int step);
    int moveShapeTo();
    // Maintenance mode: a shape's label edited to text (null text: the edit was cancelled).
    int renumberShape(int index, const CString* text);
    int userId();
    int importLibrary();
    int exportLibrary();
    int importShape();
    int exportShape();
    int backup();
    int restore();

    // A key with the modifiers held: Copy, Cut and Paste by the platform's key bindings run their
    // commands; answers the command run, 0 for any other key.
    int onKey(int key, Qt::KeyboardModifiers modifiers);

    // OK: the selected shape becomes the result; in maintenance mode the version is stored and the
    // system part written, then the user part. 0 when something could not be written (said so).
    int ok();
    // "保存" in maintenance mode: the version and the system part.
    int saveSystem();
    CVor_ModelRecord* result() const { return m_result; }

    void version(int& major, int& minor, int& build) const;
    void setVersion(int major, int minor, int build);
    CString versionText() const;

    CVor_ModelRecord* clipboard() const { return m_clipboard.get(); }

    // What the window must show again; the window clears them once it has.
    bool m_listsChanged[2] = {true, true};
    bool m_shapesChanged = true;

    // File dialog filters.
    static const char* const kLibraryFilter;
    static const char* const kShapeFilter;

protected:
    // Input box: 1 with text changed to the typed text on OK, else 0.
    virtual int inputText(const CString& caption, const CString& prompt, CString& text);
    // The save-to dialog over the categories; null for cancel.
    virtual CVor_ModelRecordSubLib* chooseCategory(CVor_ModelRecordSubLibArray* categories);
    // The drawing editor on the record: 1 OK (the record holds the drawing), 0 cancel, -1 an error.
    virtual int editRecord(CVor_ModelRecord* record);

private:
    void show(CVor_ModelRecordSubLib* category, int sysShown);
    void rebuildShapes();
    int partOf(CVor_ModelRecordSubLib* category) const;
    CVor_ModelRecord* newRecord() const;
    int addToChosen(CVor_ModelRecord* record);
    bool confirmRemove(const char* format);
    void removeSelected();
    // Writes the parts under the user library's lock, each backed up first when asked; reports
    // what could not be written and answers 0 then.
    int write(bool system, bool user, bool backupUser);

    int m_start;
    int m_maintenance;
    std::unique_ptr<CVor_ModelRecordMainLib> m_lib;
    int m_sel[2] = {-1, -1};
    int m_sysShown = 1;
    CVor_ModelRecordSubLib* m_shown = nullptr;
    CVor_RecordList m_shapes;
    int m_selShape = -1;
    CVor_ModelRecord* m_result = nullptr;
    std::unique_ptr<CVor_ModelRecord> m_clipboard;
    int m_ver[3] = {0, 0, 0};
};

// The leading integer of a text as C reads it: blanks, a sign, digits; 0 when it starts otherwise.
int Kurvel_LeadingInt(const CString& text);
