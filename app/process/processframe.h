#pragma once
// The window of a processing list: tabs "加工明细单" (the detailed list), "加工汇总单" (the merged
// processing sheet, rebuilt before a paint only when the list changed) and "钢筋料牌" (the bar tags,
// likewise), under the "钢筋规格" bar and the property pane.
#include "listframe.h"

class CVEXAProcessDoc;

// The view of a tab of a processing list (0 detailed list, 1 processing sheet, 2 bar tags), made
// to paint itself and to run beforePaint first; null for another tab.
CVor_TableViewBase* Vor_NewProcessTabView(int tab, const std::function<void()>& beforePaint);

class CVEXA_ProcessMainView : public CVEXAListMainView
{
public:
    enum Tab
    {
        TabDetail,
        TabSheet,
        TabTags,
        TabCount
    };
    static const char16_t* const kCaptions[TabCount];

    // The pane follows the tab; the chosen view takes the focus. Nothing is rebuilt here: the
    // sheets follow the list when they are painted.
    void OnTabChanged() override;

protected:
    std::vector<const char16_t*> captions() const override;
    UINT tabCtrlId() const override { return 1025; }
    CVor_TableViewBase* newTabView(int tab, const std::function<void()>& beforePaint) override;
    CVor_TableBase* tableOf(int tab) const override;
    void beforePaint(int tab) override;

private:
    CVEXAProcessDoc* processDoc() const;
};

class CVEXAProcessFrame : public CVEXAListFrame
{
    Q_OBJECT
public:
    using CVEXAListFrame::CVEXAListFrame;
    CVEXA_ProcessMainView* processView() const { return static_cast<CVEXA_ProcessMainView*>(mainView()); }

protected:
    CVEXAListMainView* newMainView() override { return new CVEXA_ProcessMainView; }
    CVor_TableBase* mainTable() const override;
    void autoSaveDocument() override;

private:
    CVEXAProcessDoc* processDoc() const;
};
