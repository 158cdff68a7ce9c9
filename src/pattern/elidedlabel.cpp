/*
 * Paints a label's text on one line, cut to the present width. measuredText() limits the text
 * first, and drawing, sizeHint() and the tool tip start from its result. The cut text is not
 * stored but worked out anew from the current text, font and width.
 */
#include "pattern/elidedlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace vantoro {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

// 2000 characters pass whole; of 2001 the first 2000 are kept and "…" is added.
QString ElidedLabel::measuredText() const
{
    const QString whole = text();
    if (whole.size() <= MeasuredChars)
        return whole;
    return whole.left(MeasuredChars) + QChar(0x2026);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(measuredText(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    // margin() lies on both sides, so it counts twice, on top of the contents margins.
    return QSize(fm.horizontalAdvance(measuredText()), fm.height()).grownBy(m) +
           QSize(2 * margin(), 2 * margin());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // One character and "…" at the least, then the text is cut.
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(QStringLiteral("M\u2026")), fm.height()).grownBy(m) +
           QSize(2 * margin(), 2 * margin());
}

// Replaces QLabel's own painting, which would lay out the whole text.
void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The two differ when the text was cut. If it fits, a tip still showing is hidden, and the
        // event counts as handled either way.
        if (shownText() != text()) {
            // A tool tip reads what looks like markup as markup; this text is shown as it is.
            const QString tip = measuredText();
            QToolTip::showText(help->globalPos(),
                               Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}

} // namespace vantoro
