#pragma once

#include <QByteArray>
#include <QString>

namespace vantoro::patterncore::callerpreferences {

/// What the pattern caller remembers beyond the ten fields of its settings
/// line, in a file of its own beside the others, so that line keeps its form.
inline const QString FileName = QStringLiteral("Vantoro Caller.ini");

constexpr int MinimumVolume = 0;
constexpr int MaximumVolume = 100;

struct Preferences {
    /// The pattern chosen last; empty: none.
    QString lastPattern;
    /// Whether the call board was open when the caller window closed.
    bool boardOpen = false;
    /// The speaker chosen last, by its name in the speaker list; empty: the
    /// program's own choice.
    QString speaker;
    /// Loudness of the calls and of the beeps, in per cent of full level.
    int voiceVolume = MaximumVolume;
    int beepVolume = MaximumVolume;
    /// Diagrams drawn mirrored left to right (the sequence flown from the
    /// other end of the box).
    bool mirrorDiagrams = false;

    bool operator==(const Preferences &o) const
    {
        return lastPattern == o.lastPattern && boardOpen == o.boardOpen && speaker == o.speaker &&
               voiceVolume == o.voiceVolume && beepVolume == o.beepVolume &&
               mirrorDiagrams == o.mirrorDiagrams;
    }
};

/// Reads the INI text of the file. A key that is missing or does not read
/// keeps its default; unknown keys and sections are passed over.
Preferences parse(const QByteArray &text);
/// The file's text (UTF-8).
QByteArray format(const Preferences &preferences);

/// Reads the file at `path`: the defaults when it is missing or unreadable.
Preferences read(const QString &path);
/// Writes the file at `path` atomically; false (and `error` says why) when it
/// could not be written, in which case the file is left as it was.
bool write(const QString &path, const Preferences &preferences, QString *error = nullptr);

} // namespace vantoro::patterncore::callerpreferences
