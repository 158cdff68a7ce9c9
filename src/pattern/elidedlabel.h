#pragma once

#include <QLabel>

namespace vantoro {

/// A one-line label that shows as much of its text as fits and ends a cut
/// text with "…". The whole text is then its tool tip, unless the label has
/// a tool tip of its own.
///
/// However long the text, only its first MeasuredChars characters are ever
/// laid out (for drawing, size hints and the tool tip), so that a text of
/// megabytes costs no more than one of a few lines.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    /// Shows its text as plain text: it may come from an imported file.
    explicit ElidedLabel(QWidget *parent = nullptr);

    /// More characters than any screen shows on one line.
    static constexpr qsizetype MeasuredChars = 2000;

    /// The text as the label shows it at its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    /// The text, cut after MeasuredChars characters with "…".
    QString measuredText() const;
};

} // namespace vantoro
