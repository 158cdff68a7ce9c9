#pragma once

#include "core/contentlimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace vantoro::exchange {

/// One step of a pattern as it travels between databases. Null QVariants
/// stand for null fields; the schedule's start seconds do not travel.
struct Step {
    QVariant step;     ///< number (whole or with fraction) or null
    QVariant duration; ///< seconds, or null
    QVariant text;     ///< spoken text, or null
    QVariant picture;  ///< a 16-bit picture number, or null
};

struct Pattern {
    QString name;
    QList<Step> steps;
};

/// A diagram: its number in the file it came from, its description, the
/// image file's bytes exactly as stored, and the figure script it was drawn from.
struct Picture {
    int id = 0;
    QVariant description;
    QByteArray image; ///< empty: no picture stored
    bool hasImage = false;
    QVariant script; ///< null: none
};

/// Patterns with the diagrams their steps show.
struct ExchangeSet {
    QList<Pattern> patterns;
    QList<Picture> pictures;

    int stepCount() const
    {
        int n = 0;
        for (const Pattern &p : patterns)
            n += int(p.steps.size());
        return n;
    }
};

/// At most this many steps in one pattern.
constexpr int MaxSteps = limits::MaxStepsPerPattern;
/// At most this many bytes in one picture.
constexpr qsizetype MaxPictureBytes = limits::MaxPictureBytes;

/// Asked now and then by long work on a worker thread: true when the user
/// cancelled, and the work should end at once and change nothing.
using IsCancelled = std::function<bool()>;

} // namespace vantoro::exchange
