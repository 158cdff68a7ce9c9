#pragma once

#include <QString>
#include <QVector>

namespace vantoro::aresti {

/// One figure of the starter patterns: its name and how to draw it.
struct Figure {
    /// The name, as the picture's description in the database.
    QString name;
    /// The figure as a token string for FigureScript.
    QString tokens;
    /// Drawn flown from right to left.
    bool mirrored = false;
};

/// The figures we draw for the starter patterns.
class FigureCatalog
{
public:
    /// Every figure, in no particular order.
    static const QVector<Figure> &figures();
    /// The figure with exactly this name, or nullptr.
    static const Figure *find(const QString &name);
};

} // namespace vantoro::aresti
