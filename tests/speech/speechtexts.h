#pragma once

#include "speech/api/voiceengine.h"

#include <QString>

namespace vantoro::test {

/// The flags the pattern caller window speaks with.
constexpr unsigned CallerFlags =
    speech::VoiceEngine::Async | speech::VoiceEngine::PurgeBeforeSpeak | speech::VoiceEngine::IsXml;

/// A text of `sentences` sentences, about three seconds of speech each.
inline QString longText(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Loop, followed by roll, stall turn and landing. ");
    return text;
}

} // namespace vantoro::test
