/*
 * Joins the window's place, size and options into the one comma-separated settings line; the order
 * of the list is the file format, so a moved entry changes what a reader finds at that position.
 */
#include "patternsettings.h"

#include "valueforms.h"

#include <QStringList>

namespace vantoro::patternsettings {

QString format(const Values &v)
{
    using namespace valueforms;
    const QStringList fields{displayNumber(v.top),    displayNumber(v.left),   displayNumber(v.width),
                             displayNumber(v.height), flagWord(v.translucent), flagWord(v.onTop),
                             integer(v.speedPercent), flagWord(v.showAresti),  flagWord(v.followedBy),
                             integer(v.alpha)};
    return fields.join(QLatin1Char(','));
}

} // namespace vantoro::patternsettings
