#pragma once
// The bar tag tab ("钢筋料牌") of the bar list and of the processing list. Its context menu chooses
// the card layout, the tags generated, the bar list's merge and split options and the order of the
// tags; the settings live in the list (layout, mode, options) and in the tag sheet (order). A bar
// list's sheet is rebuilt by the commands; a processing list's at the next paint after its list
// changed.
#include "liaopaiview.h"
#include "setuptabviews.h"

class CVor_LiaoPaiTable;
class CVor_ProcessTable;
class CVor_SetupTable;

class CVEXALiaoPaiView : public CVEXAPaintedView<CVor_LiaoPaiView>, public CVEXAContextMenuHost
{
public:
    CVEXALiaoPaiView();

    // The processing list whose tags the sheet shows; null for a bar list's tag tab.
    void setProcessList(CVor_ProcessTable* list);
    CVor_ProcessTable* processList() const { return m_process; }

    CVor_LiaoPaiTable* sheet() const;
    CVor_MenuEntries contextMenu();
    void OnLayout(UINT command);
    void OnMode(UINT command);
    void OnOption(UINT command);
    void OnOrder(UINT command);

    // 32909, 32910, 32911 and 32913 act here only when chosen from this view's menu; from the
    // main menu they go on to the document and the frames.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVor_SetupTable* barList() const;
    void rebuildBarListTags();
    void settingChanged();

    CVor_ProcessTable* m_process = nullptr;
};
