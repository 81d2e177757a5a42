#pragma once
// The properties pane of a document window ("属性"): a property grid over the table the frame last
// attached. On a bar row it shows the bar page, the common values of the selected bar lines, and
// writes an edited value into all of them through the table's selected-line setters; elsewhere it
// shows the table page or the cover page (tablepages()). Every handled edit posts WM_USER+120 to
// the frame, which repaints the table view and carries the table's modified flag to the document.
//
// Moving from bar row to bar row does not rebuild the grid: once a bar page is built, a refresh
// updates values, captions and visibility of the same rows in place (only the start-sketch and the
// shape-variable rows are made again), so the user's expansion and scroll position stay.
#include "CString.h"
#include "paneview.h"
#include "winmsg.h"
#include "steelrecordid.h"

#include <QPixmap>
#include <QRect>

#include <functional>
#include <vector>

class CWnd;
class CVor_PropertyGrid;
class CVor_TableBase;
class CVor_LineSelection;
class CVor_ModelRecord;

class CSteelPropertiesPane : public CPaneView
{
    Q_OBJECT
public:
    // Item ids of the bar page (the rows without an id of their own get negative ones).
    enum : int
    {
        ID_BASIC = 1,
        ID_DETAIL = 2,
        ID_NUMBER = 101,
        ID_MULTVAR = 102,
        ID_GROUP = 103,
        ID_AUTOCAL = 105,
        ID_LENGTH = 106,
        ID_COUNT = 107,
        ID_OUTDIM = 108,
        ID_CALTYPE = 109,
        ID_GRADE = 111,
        ID_DN = 112,
        ID_STEELTYPE = 113,
        ID_DIST_MI = 121,
        ID_DIST_FEI = 122,
        ID_DIST_DA = 123,
        ID_SHAPE = 201,
        ID_SHAPE_MIRROR_H = 202,
        ID_SHAPE_MIRROR_V = 203,
        ID_VAR_NAME = 220,
        ID_VAR_VALUE = 221,
        ID_VAR_VALUE_E = 222,
        ID_START = 251,
        ID_START_MIRROR_H = 252,
        ID_START_VAR_NAME = 260,
        ID_START_VAR_VALUE = 261,
        ID_HOOK_L = 301,
        ID_HOOK_L_ANG = 302,
        ID_HOOK_L_DIR = 303,
        ID_HOOK_R = 311,
        ID_HOOK_R_ANG = 312,
        ID_HOOK_R_DIR = 313,
        ID_CONN_L = 401, // 401 to 406: style, length, counted, thread, mating thread, mating diameter
        ID_CONN_R = 411, // 411 to 416 the same for the right end
        ID_MID = 4000,
        ID_MID_STATE = 4001,
        ID_MID_STYLE = 4002,
        ID_MID_AUTOCAL = 4003,
        ID_MID_DINGCHI = 4004,
        ID_MID_NUMSTRING = 4005,
        CAT_SPEC = -10,
        CAT_LENGTH = -11,
        CAT_DIST = -12,
        CAT_START = -13,
        CAT_SHAPE = -14,
        CAT_HOOKS = -20,
        CAT_CONN_L = -21,
        CAT_CONN_R = -22,
        CAT_HINT = -30,
        ID_HINT = -31,
        // The k-th variable row of a sub-list has the id base + kVarStride * k (base 220, 221, 222,
        // 260 or 261).
        kVarStride = 100000
    };
    // The repaint request posted to the frame.
    static constexpr UINT kRefreshMessage = WM_USER + 120;

    CSteelPropertiesPane();
    ~CSteelPropertiesPane() override;

    // The grid (made with the pane's window; null before).
    CVor_PropertyGrid* grid() const { return m_grid; }

    // 0 chooses (bar page on a bar row, else the table or cover page), 1 bar page, 2 table or cover
    // page. 1 when something was built or refreshed, 0 when nothing is shown.
    int refresh(int page);
    // Values and visibility of the built bar page, in place; 0 without a current bar row.
    int refreshSteelPage();

    // What the grid reports (the frame wires the grid's signals to them).
    void onItemChanged(int id);
    void onButtonClicked(int id);
    void onExpandedChanged(int id, bool expanded);

    // The diameters offered by 112 and 406/416, with their real values.
    static const std::vector<std::pair<QString, float>>& diameterList();
    // "HRB400 (4)": the grade name, and its typing token when that differs; empty for no grade.
    static QString gradeDisplayText(int grade);
    // The icon index of a grade (-1 none).
    static int gradeImageIndex(int grade);

    // The shape picker behind the shape row's button (1 for OK, the id written); tests answer it.
    static std::function<int(CSteelRecordId*)>& shapePicker();

    // The table and cover pages: build(grid, table) fills the emptied grid, changed(grid, table, id)
    // acts on an edit of their ids (1001 to 2999). Without them page 2 stays empty.
    struct TablePages
    {
        std::function<void(CVor_PropertyGrid&, CVor_TableBase&)> build;
        std::function<bool(CVor_PropertyGrid&, CVor_TableBase&, int)> changed;
    };
    static TablePages& tablePages();

    CVor_TableBase* m_pTable = nullptr; // not owned
    CWnd* m_pNotifyWnd = nullptr;       // not owned
    int m_bBasicExpanded = 1;
    int m_bDetailExpanded = 1;
    int m_bSteelPageBuilt = 0;
    int m_nPage = 2;

protected:
    QWidget* createClient() override;

private:
    // The selected lines of m_pTable (there must be one): what the bar page reads and writes.
    CVor_LineSelection selection() const;
    bool hasBarRow() const;
    bool isSetupTable() const;
    bool isProcessTable() const;
    void postRefresh();
    void buildSteelPage();
    void buildHint();
    void buildStartRows();
    void buildShapeRows();
    // A variable sub-list: the variable's name, its value and its end value (varying bars).
    struct VarRow
    {
        QString name, value, end;
    };
    // Sets the values when the sub-list already shows these variables the same way; else false.
    bool keepVarRows(int cat, int fixedRows, int nameBase, const std::vector<VarRow>& rows, bool withEnd,
                     const QString& valueCaption);
    void addVarRows(int cat, int nameBase, const std::vector<VarRow>& rows, bool withEnd,
                    const QString& valueCaption);
    void fillSpec();
    void fillLength();
    void fillHooks(int first, int presence);
    void fillConnection(int first);
    void fillMid();
    void connectionLength(int item);

    CVor_PropertyGrid* m_grid = nullptr;
    const CVor_TableBase* m_builtFor = nullptr; // the table the bar page was built over
    bool m_filling = false;
};

// The fitted rectangle of a shape picture: the record's height-to-width ratio kept inside cell.
QRect Vor_FitRecordRect(const QRect& cell, double ratio);
// A shape record drawn into a picture of the given size (transparent where nothing is drawn).
QPixmap Vor_RecordPicture(CVor_ModelRecord* record, const QSize& size);
