#pragma once
// CPaneView: the window a docking pane shows: an optional toolbar across the top and one client
// window filling the rest. Concrete panes supply their client (createClient) and, when they have
// one, their toolbar (toolBarId and loadToolBar). The window is made on first use (createPane).
#include "afxtypes.h"

#include <QPointer>
#include <QWidget>

#include <QListWidget>
#include <QToolBar>

class CPaneView : public QWidget
{
    Q_OBJECT
public:
    CPaneView();
    ~CPaneView() override;

    // Makes the host inside parent on the first call and answers it; later calls answer the same
    // window and make nothing.
    QWidget* createPane(QWidget* parent);

    QWidget* client() const { return m_client; }
    QToolBar* toolBar() const { return m_toolBar; }
    QListWidget* listCtrl() const { return m_listCtrl; }

protected:
    // The client window, a child of the host; the default is a list.
    virtual QWidget* createClient();
    // Fills the toolbar of toolBarId; the default leaves it empty.
    virtual void loadToolBar(QToolBar* bar, UINT id);
    void resizeEvent(QResizeEvent* e) override;

    // 0: no toolbar. A derived pane sets it in its constructor.
    UINT toolBarId = 0;

private:
    void onCreate();
    void layoutChildren();

    bool m_created = false;
    QPointer<QWidget> m_client;
    QPointer<QListWidget> m_listCtrl;
    QPointer<QToolBar> m_toolBar;
};
