#include "tabviews.h"


#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVBoxLayout>

int CVEXATabCtrl::tabStyle(int bottom, int arrows, int homeEnd)
{
    int style = kToolTips;
    if (homeEnd) {
        arrows = 1;
        style |= kHomeEnd;
    }
    if (bottom)
        style |= kBottom;
    if (arrows)
        style |= kArrows;
    return style;
}

CVEXATabCtrl::CVEXATabCtrl(QWidget* parent, int style) : QWidget(parent), m_style(style)
{
    m_wnd.Attach(this);
    setAutoFillBackground(true);
    m_stack = new QStackedWidget(this);
    m_bar = new QTabBar(this);
    m_bar->setShape((style & kBottom) ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    m_bar->setUsesScrollButtons((style & kArrows) != 0);
    m_bar->setExpanding(false);
    m_bar->setDrawBase(true);
    m_bar->setDocumentMode(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    if (style & kBottom) {
        lay->addWidget(m_stack, 1);
        lay->addWidget(m_bar);
    } else {
        lay->addWidget(m_bar);
        lay->addWidget(m_stack, 1);
    }
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_stack->count())
            m_stack->setCurrentIndex(index);
        applyColours();
        if (!m_quiet)
            emit selChanged(index);
    });
}

CVEXATabCtrl::~CVEXATabCtrl()
{
    m_wnd.Detach();
}

int CVEXATabCtrl::InsertItem(int index, const QString& caption, QWidget* view)
{
    m_quiet = true;
    index = std::clamp(index, 0, int(m_bar->count()));
    m_stack->insertWidget(index, view);
    const int at = m_bar->insertTab(index, caption);
    if (m_style & kToolTips)
        m_bar->setTabToolTip(at, caption);
    m_stack->setCurrentIndex(m_bar->currentIndex());
    m_quiet = false;
    applyColours();
    return at;
}

int CVEXATabCtrl::GetItemCount() const
{
    return m_bar->count();
}

int CVEXATabCtrl::GetCurSel() const
{
    return m_bar->currentIndex();
}

void CVEXATabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= m_bar->count())
        return;
    m_quiet = true;
    m_bar->setCurrentIndex(index);
    m_stack->setCurrentIndex(index);
    m_quiet = false;
    applyColours();
}

QWidget* CVEXATabCtrl::GetItemWindow(int index) const
{
    return m_stack->widget(index);
}

QString CVEXATabCtrl::caption(int index) const
{
    return m_bar->tabText(index);
}

QColor CVEXATabCtrl::selectedBackground(int index)
{
    return index == 0 ? QColor(112, 164, 216) : QColor(158, 158, 158);
}

QColor CVEXATabCtrl::selectedText(int)
{
    return QColor(Qt::white);
}

void CVEXATabCtrl::applyColours()
{
    const int sel = m_bar->currentIndex();
    const QColor bg = selectedBackground(sel), fg = selectedText(sel);
    m_bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 14px; min-width: 60px; }"
                                        "QTabBar::tab:selected { background: %1; color: %2; }")
                             .arg(bg.name(), fg.name()));
}
