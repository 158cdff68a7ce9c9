#include "timer/displayfitting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

namespace vantoro::timer {

DisplayBand displayBand(int h, qint32 startMins)
{
    if (h < MinimumWindowHeight)
        return {0, 0};
    if (h < 1300)
        return {10, 2400};
    if (h < 1500)
        return {12, 2800};
    if (h < 1700)
        return {26, 6000};
    if (h < 1900)
        return {36, 8000};
    if (h < 2200)
        return {48, 10200};
    if (h < 2600)
        return {72, 14000};
    if (h < 3100)
        return {96, 21000};
    return {125, startMins > 100 ? 26000 : startMins > 10 ? 22000 : 18000};
}

int displayLabelWidth(const QString &text, int pointSize)
{
    // A device of 1440 dots per inch measures directly in twips.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(1440 / 0.0254));
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize > 0 ? pointSize : 1);
    font.setBold(false);
    const QFontMetricsF fm(font, &device);
    return int(std::lround(fm.horizontalAdvance(text) / 10.0));
}

} // namespace vantoro::timer
