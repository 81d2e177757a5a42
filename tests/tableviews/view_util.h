#pragma once
// A table view of the fake table inside a frame window, as the application's views are made:
// WM_PAINT draws through a paint context, and the frame records the notices it is sent.
#include "../tables/faketable.h"
#include "afxwin.h"
#include "inplaceedit.h"
#include "tableview.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class NoticeFrame : public CWnd
{
public:
    int notices = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == VOR_WM_TABLENOTICE) {
            ++notices;
            return 0;
        }
        return CWnd::WindowProc(m, w, l);
    }
};

// Shows its selected rows shaded, as the concrete tables do.
class CountingTable : public CFakeTable
{
public:
    int copies = 0;
    void CopyRow() override { ++copies; }
    void Draw(CDC* dc, CRect& client) override
    {
        CVor_TableBase::Draw(dc, client);
        if (m_curPage <= 0 || !(m_unitsPer01 > 0))
            return;
        const int h = int(35 * m_unitsPer01);
        for (int i = 0; i < int(m_pageLines.size()); ++i) {
            const auto* l = static_cast<const CFakeLine*>(m_pageLines[size_t(i)]);
            m_form->setCellText(i + 1, 0, l->m_label, 6, h, CPoint(), "宋体");
        }
        for (int row : getSelection()) {
            m_form->setRowDrawBk(row, 1);
            m_form->setRowBkColor(row, RGB(166, 202, 240));
        }
        m_form->OnDraw(dc);
    }
};

class TestView : public CVor_TableViewBase
{
public:
    int paints = 0;
    int zoomed = 0;
    std::vector<std::pair<int, int>> editCells;
    std::vector<std::string> cellEdits;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_PAINT) {
            ++paints;
            CPaintDC dc(this);
            OnDraw(&dc);
            return 0;
        }
        if (m == VOR_WM_ZOOMED)
            ++zoomed;
        return CVor_TableViewBase::WindowProc(m, w, l);
    }
    void EditCell(int row, int col, CPoint) override { editCells.emplace_back(row, col); }
    void EndCellEdit(int row, int col, CString text) override
    {
        cellEdits.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text.GetString());
    }
};

// A frame of 900 x 700 with the view filling it, the fake table of `lines` lines on page 1.
struct ViewFixture
{
    explicit ViewFixture(int lines = 30)
    {
        frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0);
        view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), &frame, 1);
        table.addLines(lines);
        table.setReadOnly(0);
        table.m_varTitle.m_varType = VOR_VAR_TEXT;
        table.setPageTo(1, 1);
        view.setTable(&table);
        frame.widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(frame.widget());
        paint();
    }
    // Paints the view now and answers what it shows.
    QImage paint() { return view.widget()->grab().toImage(); }
    void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The client point at the middle of a table cell as last drawn.
    QPoint cellPoint(int row, int col)
    {
        CRect r = table.getRect(row, col);
        view.LPtoDP(r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<int> selection() const { return table.getSelection(); }

    NoticeFrame frame;
    TestView view;
    CountingTable table;
};
