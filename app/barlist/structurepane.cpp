/*
 * Shows a bar list's members as a tree and turns a double-click or Enter on an item into a jump to
 * that member's line. The pane keeps the table and frame pointers itself and hands them to the
 * tree, so they may be set before or after the tree is created. A rebuild compares the wanted
 * texts and lines with those last shown and makes new items on a difference; otherwise just the
 * selection moves. Items hold the raw address of their line, which the jump reads back.
 */
#include "structurepane.h"

#include "afxwin.h"
#include "codec.h"
#include "setuptable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {
enum Kind
{
    RootIcon,
    MemberIcon,
    MemberSelectedIcon,
    TotalIcon
};

// Half coordinates put a one-pixel pen on whole pixels under antialiasing: the frame's left edge
// at 1.5 covers 1 to 2 and stays sharp.
QIcon nodeIcon(Kind kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case RootIcon:
        p.setBrush(QColor(240, 200, 90));
        p.setPen(QColor(150, 110, 30));
        p.drawRect(QRectF(1.5, 3.5, 13, 10));
        p.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        break;
    case MemberIcon:
    case MemberSelectedIcon:
        p.setBrush(kind == MemberIcon ? QColor(90, 140, 200) : QColor(220, 120, 40));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
        p.setPen(Qt::white);
        p.drawLine(QPointF(4, 6), QPointF(12, 6));
        p.drawLine(QPointF(4, 10), QPointF(12, 10));
        break;
    case TotalIcon:
        p.setBrush(QColor(60, 150, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
        break;
    }
    p.end();
    return QIcon(pm);
}

// Qt draws a selected row with the icon's Selected pixmap, so a member turns from blue to orange
// with no code on selection changes.
QIcon memberIcon()
{
    QIcon icon = nodeIcon(MemberIcon);
    icon.addPixmap(nodeIcon(MemberSelectedIcon).pixmap(16, 16), QIcon::Selected);
    return icon;
}
}

CVEXATableNodeTreeCtrl::CVEXATableNodeTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setProperty("korvo_id", kControlId);
    setObjectName(QStringLiteral("tableNodeTree"));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // goToMember reads the current item, so the clicked one has to be made current first.
        setCurrentItem(item);
        goToMember();
    });
}

void CVEXATableNodeTreeCtrl::rebuildTableTree()
{
    // The cast gives null for no table as well as for a table of another kind; both empty the
    // tree.
    auto* list = dynamic_cast<CVor_SetupTable*>(table);
    if (!list) {
        clear();
        m_shown.clear();
        viewport()->update();
        return;
    }
    CVor_TableBaseLine* current = list->getLine(list->getSelectRow());
    CArray<int, int> pages;
    const std::vector<CVor_SetupTableLine*> members = list->getAllEleList(pages);
    // What the tree is to show: the root, the members with their lines, the total.
    std::vector<std::pair<CString, const void*>> wanted;
    wanted.reserve(members.size() + 2);
    wanted.emplace_back(list->m_varHead1.m_formula + "_" + list->m_varHead2.m_formula, list);
    long long sum = 0;
    int selected = -1;
    for (size_t i = 0; i < members.size(); ++i) {
        CVor_SetupTableLine* line = members[i];
        CString text;
        // Numbers count from 1: a first member named A with 3 pieces reads 1、A(3件).
        text.Format("%d、%s(%d件)", int(i + 1), (const char*)line->getElement(), line->getEleNum());
        wanted.emplace_back(text, line);
        if (current && line == current)
            selected = int(i);
        sum += line->getEleNum();
    }
    if (sum > 0) {
        CString text;
        text.Format("构件数量总计：%d 件", int(sum));
        wanted.emplace_back(text, nullptr);
    }

    // The same items as shown: only the selection follows (an edit elsewhere in a long list costs
    // no new tree).
    if (wanted != m_shown || topLevelItemCount() != 1) {
        // Line addresses are compared along with the texts, so a member whose line was replaced at
        // another address gets a new item even if it reads the same.
        clear();
        auto* root = new QTreeWidgetItem(this, QStringList(Vor_ToQString(wanted[0].first)));
        root->setData(0, Qt::UserRole, kRootData);
        root->setIcon(0, nodeIcon(RootIcon));
        const QIcon member = memberIcon();
        QList<QTreeWidgetItem*> children;
        for (size_t i = 1; i < wanted.size(); ++i) {
            auto* item = new QTreeWidgetItem(QStringList(Vor_ToQString(wanted[i].first)));
            if (wanted[i].second) {
                item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(wanted[i].second)));
                item->setIcon(0, member);
            } else {
                item->setIcon(0, nodeIcon(TotalIcon));
            }
            children.append(item);
        }
        root->addChildren(children);
        root->setExpanded(true);
        m_shown = std::move(wanted);
    }
    QTreeWidgetItem* root = topLevelItem(0);
    // Members became children in list order with the total after them, so the member index is also
    // the child index.
    if (selected >= 0)
        setCurrentItem(root->child(selected));
    else
        setCurrentItem(nullptr);
    viewport()->update();
}

void CVEXATableNodeTreeCtrl::goToMember()
{
    QTreeWidgetItem* item = currentItem();
    if (!item || !item->parent())
        return;
    // The total item was given no data, so its value reads as 0 and line is null; the root has no
    // parent and has already returned.
    auto* line = reinterpret_cast<CVor_TableBaseLine*>(item->data(0, Qt::UserRole).value<quintptr>());
    if (table)
        table->setCurPage(line);
    if (notifyFrame) {
        notifyFrame->PostMessage(WM_REFRESH_TABLEVIEW, 0, 0);
        notifyFrame->PostMessage(WM_SHOW_CURROW, 0, 0);
    }
}

void CVEXATableNodeTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        goToMember();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

CVEXATableNodePane::CVEXATableNodePane() = default;

QWidget* CVEXATableNodePane::createClient()
{
    m_tree = new CVEXATableNodeTreeCtrl(this);
    m_tree->table = m_table;
    m_tree->notifyFrame = m_frame;
    m_tree->rebuildTableTree();
    return m_tree;
}

// Hands on just the pointer; the items keep showing the earlier table until rebuildTableTree runs.
void CVEXATableNodePane::setTable(CVor_TableBase* table)
{
    m_table = table;
    if (m_tree)
        m_tree->table = table;
}

void CVEXATableNodePane::setFrame(CWnd* frame)
{
    m_frame = frame;
    if (m_tree)
        m_tree->notifyFrame = frame;
}

void CVEXATableNodePane::rebuildTableTree()
{
    if (m_tree)
        m_tree->rebuildTableTree();
}
