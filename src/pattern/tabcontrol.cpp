/*
 * Shows one of several stacked panels under a row of tabs. The tab bar owns the selection and the
 * hidden state, and m_panels holds the panel for the same index, so the two must grow together. A
 * change of tab comes back through the bar's signal, which switches the panels before
 * currentChanged() is passed on.
 */
#include "pattern/tabcontrol.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>

namespace vantoro::pattern {

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setExpanding(true);
    m_bar->setDrawBase(false);
    m_bar->setFocusPolicy(Qt::TabFocus);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        showCurrentPanel();
        emit currentChanged(index);
    });
}

int TabControl::addTab(QWidget *panel, const QString &caption)
{
    panel->setParent(this);
    // The panel is stored before its tab exists because the first tab becomes current inside
    // QTabBar::addTab(), whose signal already looks the panel up.
    m_panels.append(panel);
    const int index = m_bar->addTab(caption);
    showCurrentPanel();
    // A new child is stacked above the bar; raising the bar keeps the tabs clickable where a panel
    // reaches into their row.
    m_bar->raise();
    return index;
}

int TabControl::currentIndex() const
{
    return m_bar->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    m_bar->setCurrentIndex(index);
}

void TabControl::setTabVisible(int index, bool visible)
{
    if (index < 0 || index >= count() || m_bar->isTabVisible(index) == visible)
        return;
    if (!visible && index == currentIndex()) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && m_bar->isTabVisible(i)) {
                m_bar->setCurrentIndex(i);
                break;
            }
        }
    }
    m_bar->setTabVisible(index, visible);
    showCurrentPanel();
}

bool TabControl::isTabVisible(int index) const
{
    return m_bar->isTabVisible(index);
}

void TabControl::showCurrentPanel()
{
    const int current = currentIndex();
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels.at(i)->setVisible(i == current);
}

void TabControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
}

void TabControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int top = m_bar->sizeHint().height();
    // Starts one pixel above the bar's lower edge: a bar 30 high in a control 200 high gives y 29
    // and height 171.
    frame.rect = QRect(0, top - 1, width(), height() - top + 1);
    frame.tabBarSize = m_bar->sizeHint();
    frame.shape = QTabBar::RoundedNorth;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
}

} // namespace vantoro::pattern
