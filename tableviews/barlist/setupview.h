#pragma once
// The bar list view: shows a bar list page by page over the base table view and turns keys, typed
// characters, clicks and double clicks into cell edits; opens the shape and start-point pickers on
// the shape and start columns (through the installed picker of the shape library); offers the
// table commands (line insertion, numbering, totals, the data check report, import of another bar
// list, the batch splice edit, pasting a graphic); tells its frame (WM_USER+42) and marks its
// document modified after every change.
#include "setuptable.h"
#include "tableview.h"

#include <functional>

class CVor_UnitEditDlg;

class CVor_SetupView2 : public CVor_TableViewBase
{
public:
    enum LINETYPE
    {
        UNIT = VOR_LINE_UNIT,
        STEEL = VOR_LINE_STEEL,
        TEXT = VOR_LINE_TEXT,
        ELEMENT = VOR_LINE_ELEMENT,
        IMAGE = VOR_LINE_IMAGE,
        HENGJIA = VOR_LINE_HENGJIA
    };
    // Command id of pasting a graphic.
    static constexpr UINT ID_PASTE_GRAPHIC = 33990;

    CVor_SetupView2();
    ~CVor_SetupView2() override;

    CVor_SetupTable* setupTable() const { return dynamic_cast<CVor_SetupTable*>(m_table); }

    // --- virtual operations of the table views ---
    double getsellineWeight() override;
    void EditCell(int row, int col, CPoint point) override;
    int isCanEditVar(int row, int col, CPoint point) override;
    void EndCellEdit(int row, int col, CString text) override;
    int getViewType() override { return 1; }
    void insertClipBoard() override;
    CVor_SearchDlgBase* createSearchDlg() override;

    // The in-place editor on the current cell with a typed character in it.
    void EditCurCell(UINT ch);

    // --- commands ---
    void insertSteelLine();
    void insertSteelBlankLine();
    void insertTextLine();
    void insertElementLine();
    void insertImageLine();
    void insertUnitLine();
    CVor_SetupTableLine* InsertLine(LINETYPE kind);
    void ClearNum();
    void NumEleSteel();
    void NumEleSteelGui();
    void NumSteelAll();
    void NumSteelAllNoSame();
    void NumSteelOfNoNum();
    void OnAmount();
    void OnAmount(CVor_totalSteelType& options);
    // The data check: a message when it passes, else the report written to the per-user data
    // folder and opened; answers the report's path (empty when none was written).
    CString checkTable();
    // Appends the lines of another bar list file; 1 when lines were appended.
    int importFrom();
    void EditMidConnect();
    void EditUnitLine(CVor_SetupTableLine* line);
    void EditImageLine(CVor_SetupTableLine* line);
    void changeSteel(int row, int col);
    void changeStart(int row, int col);
    void TabEditShapeVar();
    void EnterEditShapeVar();
    void OnPasteGraphic();
    int OnUpdatePasteGraphic();

    // --- messages ---
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    // How the member-unit dialog runs (tests answer it); the default shows it modally.
    static std::function<int(CVor_UnitEditDlg&)>& unitDialogRunner();
    // How the data check report is opened (tests replace it); the default hands it to the desktop.
    static std::function<void(const CString&)>& reportOpener();
    // The name of the data check report.
    static CString checkReportPath();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // After a change: repaint, frame notice and the document marked modified.
    void changed(bool withNotice = true);
    void editDone();
    void openCellEditor(int row, int col, const CVor_CellEditStart& start, CRect rect, int height, UINT firstKey);
    void fitRemarkEditRect(CRect& rect, int height);
    void pickShape(CVor_SetupTableLine* line, bool byDoubleClick);
    int confirmNumbering(const char* question);
};
