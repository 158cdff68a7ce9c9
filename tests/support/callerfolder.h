#pragma once

#include "patternfixture.h"
#include "speech/api/voiceengine.h"
#include "tempprogramfolder.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

namespace vantoro::test {

/// What every test of the caller starts from: a fresh program folder, its
/// pattern database and voices that record what they are asked to say.
/// No widgets: the cores' tests use it alone, CallerRig puts the window on it.
class CallerFolder
{
public:
    TempProgramFolder dir;
    /// The folder's "Pattern List.MDB", once makeDatabase() has made it.
    std::unique_ptr<PatternDb> db;
    /// The log of the voice made last (null until one is made).
    std::shared_ptr<FakeVoice::Log> voiceLog;
    /// What the voices made from now on offer, and whether they speak at all.
    QStringList voices{QStringLiteral("Voice A"), QStringLiteral("Voice B")};
    bool voiceAvailable = true;

    /// Creates the database file with the warm-up's four steps (5, 8, 6, 10
    /// seconds, pictures 11-14); add more through the returned file.
    PatternDb &makeDatabase();
    /// Makes recording voices (voiceLog is the log of the one made last).
    speech::VoiceFactory voiceFactory();
    /// The warm-up's durations in step order, as the file holds them now.
    QVariantList durations() const;
};

} // namespace vantoro::test
