/*
 * The constructor builds nothing; createPane parents the window and then makes the children
 * through virtual hooks, so a derived pane's overrides and its toolBarId are in place by then.
 * Creation and resizing end in the same layout step.
 */
#include "paneview.h"

#include <QListWidget>
#include <QResizeEvent>
#include <QToolBar>

CPaneView::CPaneView() : QWidget(nullptr)
{
}

CPaneView::~CPaneView() = default;

QWidget* CPaneView::createPane(QWidget* parent)
{
    if (m_created)
        return this;
    // Set before the hooks run, so a nested call returns at once.
    m_created = true;
    // Hidden until the dock shows it.
    setParent(parent);
    hide();
    onCreate();
    return this;
}

QWidget* CPaneView::createClient()
{
    m_listCtrl = new QListWidget(this);
    return m_listCtrl;
}

void CPaneView::loadToolBar(QToolBar*, UINT)
{
}

void CPaneView::onCreate()
{
    m_client = createClient();
    if (toolBarId != 0) {
        m_toolBar = new QToolBar(this);
        m_toolBar->setIconSize(QSize(23, 23));
        m_toolBar->setMovable(false);
        m_toolBar->setFloatable(false);
        loadToolBar(m_toolBar, toolBarId);
    }
    layoutChildren();
}

void CPaneView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutChildren();
}

void CPaneView::layoutChildren()
{
    int barHeight = 0;
    if (m_toolBar) {
        barHeight = m_toolBar->sizeHint().height();
        m_toolBar->setGeometry(0, 0, width(), barHeight);
        m_toolBar->show();
    }
    if (m_client) {
        // In a pane 100 high, a bar of 30 leaves the client 70; a pane lower than the bar leaves
        // 0.
        m_client->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
        m_client->show();
    }
}
