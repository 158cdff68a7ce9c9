#pragma once

#include <QString>

namespace vantoro::speech::speechmarkup {

/// Translates a manoeuvre text written in Windows speech XML into SSML for
/// libespeak-ng, wrapped in <speak>:
///
///   <silence msec="N"/>        -> <break time="Nms"/>
///   <rate speed="n">           -> <prosody rate="P%">, P = 100 * 3^(n/10)
///   <volume level="n">         -> <prosody volume="n%">
///   <pitch middle="n">         -> <prosody pitch="+nst"> (or "-nst")
///   <emph>                     -> <emphasis>
///   <spell>                    -> <say-as interpret-as="characters">
///   <bookmark mark="m"/>       -> <mark name="m"/>
///
/// Tag and attribute names are matched without regard to case. A rate, volume
/// or pitch tag written as an empty element holds until its enclosing element
/// ends. Unknown tags are dropped and their text kept. The text is escaped, so
/// the result is always well-formed: a stray or unclosed tag never hides the
/// words after it, and broken markup is dropped rather than read aloud.
QString sapiXmlToSsml(const QString &text);

/// Wraps plain text (no markup) into SSML, escaped, so that it is read as written.
QString plainTextToSsml(const QString &text);

/// The speaking rate in percent for a relative speed from -10 to 10.
int ratePercent(int speed);

} // namespace vantoro::speech::speechmarkup
