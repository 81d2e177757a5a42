#pragma once
// The tab container of the document windows: a tab strip at the bottom of the window over a stack
// of the tab views, one view per tab, the selected tab's view shown over the whole client area. The
// selected tab is drawn in blue for the first tab and in grey for the others, with white text.
#include "afxdoc.h"
#include "afxwin.h"

#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;
class QTabBar;

class CVEXATabCtrl : public QWidget
{
    Q_OBJECT
public:
    // Style bits: tabs at the bottom, arrow buttons, home and end buttons, tool tips.
    static constexpr int kBottom = 0x1;
    static constexpr int kArrows = 0x2;
    static constexpr int kHomeEnd = 0x4;
    static constexpr int kToolTips = 0x8;
    // The style of the flags (home/end forces the arrows on).
    static int tabStyle(int bottom, int arrows, int homeEnd);

    explicit CVEXATabCtrl(QWidget* parent = nullptr, int style = kBottom | kArrows | kToolTips);
    ~CVEXATabCtrl() override;

    // A tab with its caption and view window (a child of the container from then on).
    int InsertItem(int index, const QString& caption, QWidget* view);
    int GetItemCount() const;
    int GetCurSel() const;
    // Selects a tab without the change notice (as a program does); the user's clicks notify.
    void SetCurSel(int index);
    QWidget* GetItemWindow(int index) const;
    QString caption(int index) const;

    // The selected-tab colours.
    static QColor selectedBackground(int index);
    static QColor selectedText(int index);

    QTabBar* tabBar() const { return m_bar; }
    QStackedWidget* stack() const { return m_stack; }
    int style() const { return m_style; }
    // The container as a window of the framework: tab views made as its children find their
    // frame through it.
    CWnd* wnd() { return &m_wnd; }

signals:
    // The selection changed (TCN_SELCHANGE).
    void selChanged(int index);

private:
    void applyColours();

    CWnd m_wnd;
    QTabBar* m_bar;
    QStackedWidget* m_stack;
    int m_style;
    bool m_quiet = false;
};

// A table view of the tables library that paints itself: WM_PAINT draws the table with OnDraw.
template <class View>
class CVEXAPaintedView : public View
{
public:
    using View::View;
    // Runs before each paint (the tabbed view hands the current tables over).
    std::function<void()> beforePaint;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            // A document whose tables are being rebuilt on a worker is not painted meanwhile.
            if (!busy()) {
                if (beforePaint)
                    beforePaint();
                this->OnDraw(&dc);
            }
            return 0;
        }
        return View::WindowProc(message, wParam, lParam);
    }

private:
    bool busy() const
    {
        CDocument* doc = this->GetDocument();
        return doc && doc->IsBusy();
    }
};
