/*
 * Converts the caller's preferences to and from one INI section. parse() starts from a default
 * Preferences and overwrites a field only when its value is usable, while format() writes the same
 * set of keys, so a key added to one must be added to the other and to operator==. read() and
 * write() only join these two to the file helpers.
 */
#include "patterncore/callerpreferences.h"

#include "core/inisection.h"
#include "core/settingsfile.h"

using namespace vantoro::core;

namespace vantoro::patterncore::callerpreferences {

namespace {
const QByteArray Section = "[Caller]";
/// A pattern name or a speaker's name is short; anything longer is not ours.
constexpr qsizetype LongestName = 1000;

QString name(const QByteArray &value, const QString &fallback)
{
    // The limit counts UTF-8 bytes before decoding, not characters: 600 two-byte letters make 1200
    // bytes, so the fallback is kept.
    if (value.size() > LongestName)
        return fallback;
    return QString::fromUtf8(value);
}
} // namespace

Preferences parse(const QByteArray &text)
{
    using inisection::integer;
    using inisection::truth;
    Preferences p;
    // Each value_or() falls back to what the field holds already, so one bad value costs only its
    // own key.
    for (const auto &[key, value] : inisection::read(text, Section)) {
        if (key == "LastPattern")
            p.lastPattern = name(value, p.lastPattern);
        else if (key == "BoardOpen")
            p.boardOpen = truth(value).value_or(p.boardOpen);
        else if (key == "Speaker")
            p.speaker = name(value, p.speaker);
        else if (key == "VoiceVolume")
            p.voiceVolume = integer(value, MinimumVolume, MaximumVolume).value_or(p.voiceVolume);
        else if (key == "BeepVolume")
            p.beepVolume = integer(value, MinimumVolume, MaximumVolume).value_or(p.beepVolume);
        else if (key == "MirrorDiagrams")
            p.mirrorDiagrams = truth(value).value_or(p.mirrorDiagrams);
    }
    return p;
}

QByteArray format(const Preferences &p)
{
    using inisection::flag;
    // A line break inside a name would start a line of its own on reading.
    auto text = [](const QString &s) {
        QString line = s;
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Trimming runs after the replacement, so a line break at either end vanishes; a name of
        // nothing but blanks becomes empty, which means none.
        return line.trimmed().toUtf8();
    };
    return inisection::write(Section, {{"LastPattern", text(p.lastPattern)},
                                       {"BoardOpen", flag(p.boardOpen)},
                                       {"Speaker", text(p.speaker)},
                                       {"VoiceVolume", QByteArray::number(p.voiceVolume)},
                                       {"BeepVolume", QByteArray::number(p.beepVolume)},
                                       {"MirrorDiagrams", flag(p.mirrorDiagrams)}});
}

Preferences read(const QString &path)
{
    return parse(inisection::readFile(path));
}

bool write(const QString &path, const Preferences &preferences, QString *error)
{
    return settingsfile::writeFile(path, format(preferences), error);
}

} // namespace vantoro::patterncore::callerpreferences
