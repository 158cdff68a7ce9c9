#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace vantoro::test {

/// Writes a PDF with one page for each of `pages`, each page's text drawn in
/// lines (split at "\n").
inline bool writeSamplePdf(const QString &path, const QStringList &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(144);
    writer.setTitle(QStringLiteral("Sample manual"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(14);
    painter.setFont(font);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        int y = 120;
        for (const QString &line : pages.at(i).split(QLatin1Char('\n'))) {
            painter.drawText(80, y, line);
            y += 60;
        }
    }
    return painter.end();
}

} // namespace vantoro::test
