#pragma once

#include <QLabel>

namespace vantoro {

/// A one-line label that shows as much of its text as fits and ends a cut
/// text with "…". The whole text is then its tool tip, unless the label has
/// a tool tip of its own.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    /// The text as the label shows it at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace vantoro
