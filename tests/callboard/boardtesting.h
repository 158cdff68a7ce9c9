#pragma once

// What the call board's tests share: a script kept beside a picture, and a
// figure waited for until the picture thread has made it.
#include "callboard/boardfigures.h"
#include "patternfixture.h"

#include <QImage>
#include <QtTest>

namespace vantoro::test {

/// Keeps `script` beside picture `id` of `db`, as Draw Diagram does.
inline void addScript(PatternDb &db, int id, const QString &script)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Figure_Script (Picture_ID integer primary key, "
                           "Script text)"));
    db.exec(QStringLiteral("INSERT OR REPLACE INTO Figure_Script VALUES (%1, '%2')").arg(id).arg(script));
}

/// The figure `number` once the picture thread has made it at `size`; null
/// when it is never ready.
inline QImage readyImage(BoardFigures &figures, qint16 number, QSize size)
{
    figures.image(number, size);
    if (!QTest::qWaitFor([&] { return !figures.isPending(number); }, 20000))
        return {};
    return figures.image(number, size);
}

} // namespace vantoro::test
