#pragma once

#include <QString>
#include <QVector>

namespace vantoro::aresti {

/// One figure of the starter patterns as flown: its name, how to draw it and
/// what it flies.
struct Figure {
    /// How the figure leaves compared with how it came in.
    enum class Exit {
        Same,     ///< the way it came in (a centre figure)
        Reversed, ///< the other way (a turnaround, or a centre figure that turns)
        Climbing, ///< take-off: climbing away from the runway
        Landed    ///< landing: rolling out on the runway
    };
    /// The name, as the picture's description in the database.
    QString name;
    /// The figure as a token string for FigureScript.
    QString tokens;
    Exit exit = Exit::Same;
    /// Rolls (rolling-circle rolls included), snap rolls and spins flown.
    int rolls = 0;
    int snaps = 0;
    int spins = 0;
    /// The other option the schedule offers for this figure, as a token
    /// string, drawn beside it; empty when it offers none (or none we know).
    QString option = {};
    /// What the figure's script says about it in its comment: where a part
    /// of it comes from, and which parts are inferred rather than given.
    QString note = {};

    /// The figure script kept with its picture: the note as comment lines,
    /// the tokens, and the option after "or" (see FigureScript::read()).
    QString script() const;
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
