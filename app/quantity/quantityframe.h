#pragma once
// The window of a quantity list: tabs "钢筋用量明细表" (the quantity table), "钢筋用量汇总表" and
// "钢筋连接类型汇总表" (rebuilt when chosen) and "钢筋规格排序表" (rebuilt when chosen and out of
// date), under the "钢筋规格" bar and the property pane; the frame's sort and summary commands
// set the sort rules of the quantity table and rebuild the sorted list.
#include "listframe.h"

class CVEXASLDoc;
class CVEXASTeelGuigeSortDlg;

// The view of a tab of a quantity list (0 quantity table, 1 summary, 2 joint summary, 3 sorted
// list), made to paint itself and to run beforePaint first; null for another tab.
CVor_TableViewBase* Vor_NewQuantityTabView(int tab, const std::function<void()>& beforePaint);

class CVEXA_SLMainView : public CVEXAListMainView
{
public:
    enum Tab
    {
        TabDetail,
        TabSummary,
        TabJoint,
        TabSort,
        TabCount
    };
    static const char16_t* const kCaptions[TabCount];

    void OnTabChanged() override;
    // The sorted list rebuilt under the progress dialog; 1 done, 0 failed or no quantity list.
    int regenerateSortList();
    // How the sorted list is rebuilt: the document's progress dialog by default; tests replace it.
    static std::function<BOOL(CVEXASLDoc*)>& sortRunner();

protected:
    std::vector<const char16_t*> captions() const override;
    CVor_TableViewBase* newTabView(int tab, const std::function<void()>& beforePaint) override;
    CVor_TableBase* tableOf(int tab) const override;

private:
    CVEXASLDoc* slDoc() const;
};

class CVEXASLFrame : public CVEXAListFrame
{
    Q_OBJECT
public:
    explicit CVEXASLFrame(QWidget* parent = nullptr);
    CVEXA_SLMainView* slView() const { return static_cast<CVEXA_SLMainView*>(mainView()); }

    // Dialog 242 as the frame runs it; tests drive the dialog through it. Answers IDOK or IDCANCEL.
    static std::function<int(CVEXASTeelGuigeSortDlg&)>& sortDialogRunner();

protected:
    CVEXAListMainView* newMainView() override { return new CVEXA_SLMainView; }
    CVor_TableBase* mainTable() const override;
    void autoSaveDocument() override;

private:
    CVEXASLDoc* slDoc() const;
    void bindCommands();
    void regenerateSortThroughView();
    void OnSortSettings();
};
