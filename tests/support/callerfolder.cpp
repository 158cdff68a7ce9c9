/*
 * Builds the pattern database in the temporary folder and supplies recording voices;
 * makeDatabase() must run before durations(), which reads through db.
 */
#include "callerfolder.h"

#include "patterncore/patternqueries.h"

using namespace vantoro::patterncore;
using namespace vantoro::speech;

namespace vantoro::test {

PatternDb &CallerFolder::makeDatabase()
{
    db = std::make_unique<PatternDb>(dir.file(queries::DatabaseFileName));
    db->addSteps(warmUpSteps());
    return *db;
}

VoiceFactory CallerFolder::voiceFactory()
{
    // Captures this, so the CallerFolder must outlive the factory; voices and voiceAvailable are
    // read when a voice is made.
    return [this]() -> std::unique_ptr<VoiceEngine> {
        auto voice = std::make_unique<FakeVoice>(voices, voiceAvailable);
        voiceLog = voice->log;
        return voice;
    };
}

QVariantList CallerFolder::durations() const
{
    return db->column(QStringLiteral("Duration"), QStringLiteral("Pattern = 'Pilot''s Warm-up'"));
}

} // namespace vantoro::test
