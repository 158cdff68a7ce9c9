#pragma once

#include <QVector>
#include <QWidget>

class QTabBar;

namespace vantoro::pattern {

/// A tab control whose panels are placed in the control's own coordinates
/// (tabs row included), as the window's layout gives them. Only the current
/// tab's panel is shown; a tab can be hidden and shown again.
class TabControl : public QWidget
{
    Q_OBJECT

public:
    explicit TabControl(QWidget *parent = nullptr);

    /// Adds a tab showing `panel`, which becomes a child of the control.
    int addTab(QWidget *panel, const QString &caption);
    int count() const { return int(m_panels.size()); }
    QWidget *panel(int index) const { return m_panels.value(index); }
    int currentIndex() const;
    /// Makes `index` current; currentChanged() follows when it changes.
    void setCurrentIndex(int index);
    /// Hiding the current tab makes the first visible tab current.
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrentPanel();

    QTabBar *m_bar;
    QVector<QWidget *> m_panels;
};

} // namespace vantoro::pattern
