#pragma once
// The table structure pane of a bar list window ("表格结构视图"): the members of the bar list as a
// tree, the list at the root, one item per member line with its member count and, when the counts
// add up to more than 0, the total. Double-click or Enter on a member shows its page and row.
#include "paneview.h"
#include "shellids.h"
#include "winmsg.h"

#include "CString.h"

#include <QTreeWidget>

#include <utility>
#include <vector>

class CWnd;
class CVor_TableBase;

class CVEXATableNodeTreeCtrl : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr UINT kControlId = 255;
    // Item data of the root.
    static constexpr int kRootData = 1;

    explicit CVEXATableNodeTreeCtrl(QWidget* parent = nullptr);

    CVor_TableBase* table = nullptr; // not owned
    CWnd* notifyFrame = nullptr;     // gets the refresh messages; not owned

    // Refills the tree from the table: nothing but a repaint when there is no bar list.
    void rebuildTableTree();
    // The selected member's page and row become current; the frame repaints and scrolls.
    void goToMember();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The texts and lines of the items shown (root, members, total).
    std::vector<std::pair<CString, const void*>> m_shown;
};

class CVEXATableNodePane : public CPaneView
{
    Q_OBJECT
public:
    CVEXATableNodePane();

    CVEXATableNodeTreeCtrl* tree() const { return m_tree; }
    // The table and the frame, handed on to the tree.
    void setTable(CVor_TableBase* table);
    void setFrame(CWnd* frame);
    void rebuildTableTree();

protected:
    QWidget* createClient() override;

private:
    CVEXATableNodeTreeCtrl* m_tree = nullptr;
    CVor_TableBase* m_table = nullptr;
    CWnd* m_frame = nullptr;
};
