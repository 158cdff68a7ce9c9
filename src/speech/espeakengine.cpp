#include "speech/espeakengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace vantoro::speech {

namespace {

// Length of the pieces of PCM the engine hands over, in milliseconds: short,
// so that a cut-off text stops almost at once and speech starts quickly.
constexpr int ChunkMs = 20;

struct Job {
    const EspeakEngine::Consumer *consume = nullptr;
    SynthesisEvents *events = nullptr;
    bool stopped = false;
};

// The synthesis under way; only set while the engine's lock is held.
Job *s_job = nullptr;

int synthCallback(short *samples, int count, espeak_EVENT *events)
{
    Job *job = s_job;
    if (!job || job->stopped)
        return 1;
    for (espeak_EVENT *e = events; job->events && e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD)
            ++job->events->words;
        else if (e->type == espeakEVENT_MARK && e->id.name)
            job->events->marks.append(QString::fromUtf8(e->id.name));
    }
    if (samples && count > 0 && !(*job->consume)(samples, count)) {
        job->stopped = true;
        return 1;
    }
    return 0;
}

QStringList languageList(const char *languages)
{
    // Each entry: one priority byte, then a zero-terminated tag; an empty tag ends the list.
    QStringList tags;
    if (!languages)
        return tags;
    const char *p = languages;
    while (*p) {
        const char *tag = p + 1;
        const size_t length = strlen(tag);
        if (length == 0)
            break;
        tags.append(QString::fromUtf8(tag, qsizetype(length)));
        p = tag + length + 1;
    }
    return tags;
}

QString statusText(espeak_ng_STATUS status)
{
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

} // namespace

EspeakEngine &EspeakEngine::instance()
{
    static EspeakEngine engine;
    return engine;
}

EspeakEngine::EspeakEngine()
{
    // A portable installation carries its speech data beside the executable.
    QByteArray path;
    if (QCoreApplication::instance()) {
        const QString folder = QCoreApplication::applicationDirPath();
        if (QFileInfo::exists(folder + QStringLiteral("/espeak-ng-data/phontab")))
            path = QFile::encodeName(QDir::toNativeSeparators(folder));
    }
    espeak_ng_InitializePath(path.isEmpty() ? nullptr : path.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, ChunkMs, nullptr);
    if (status != ENS_OK) {
        qWarning("Speech engine not available: %s", qPrintable(statusText(status)));
        return;
    }
    m_sampleRate = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(synthCallback);
    const char *dataPath = nullptr;
    espeak_Info(&dataPath);
    m_dataPath = dataPath ? QFile::decodeName(dataPath) : QString();
    m_voices = orderVoices(installedVoices(), QLocale::system().name());
    m_available = m_sampleRate > 0 && !m_voices.isEmpty();
}

QList<VoiceRecord> EspeakEngine::installedVoices() const
{
    QList<VoiceRecord> voices;
    auto add = [&](const espeak_VOICE *v) {
        VoiceRecord record;
        record.name = QString::fromUtf8(v->name).trimmed();
        record.identifier = QString::fromUtf8(v->identifier);
        record.languages = languageList(v->languages);
        if (!record.name.isEmpty() && !record.identifier.isEmpty())
            voices.append(record);
    };
    // The plain list holds every voice except variants and mbrola voices.
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v)
        add(*v);
    // mbrola voices come only with a selection; keep those whose data is there.
    espeak_VOICE all{};
    all.languages = "";
    for (const espeak_VOICE **v = espeak_ListVoices(&all); v && *v; ++v) {
        const QString identifier = QString::fromUtf8((*v)->identifier);
        if (identifier.startsWith(QLatin1String("mb/")) &&
            mbrolaDataInstalled(m_dataPath + QStringLiteral("/voices/") + identifier))
            add(*v);
    }
    return voices;
}

bool EspeakEngine::mbrolaDataInstalled(const QString &voiceFile) const
{
    QFile file(voiceFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString database;
    while (!file.atEnd()) {
        const QStringList words = QString::fromUtf8(file.readLine()).simplified().split(u' ');
        if (words.size() >= 2 && words[0] == QLatin1String("mbrola")) {
            database = words[1];
            break;
        }
    }
    if (database.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty())
        return false;
    // The places where libespeak-ng looks for an mbrola database.
    const QString root = QStringLiteral("/usr/share/mbrola/");
    for (const QString &candidate : {root + database, root + database + QLatin1Char('/') + database,
                                     root + QStringLiteral("voices/") + database}) {
        if (QFileInfo(candidate).isFile())
            return true;
    }
    return false;
}

bool EspeakEngine::synthesize(const QString &ssml, const QString &voiceIdentifier, const Consumer &consume,
                              SynthesisEvents *events)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_available)
        return false;
    if (!voiceIdentifier.isEmpty() && voiceIdentifier != m_currentVoice) {
        if (espeak_SetVoiceByName(voiceIdentifier.toUtf8().constData()) == EE_OK)
            m_currentVoice = voiceIdentifier;
    }
    Job job;
    job.consume = &consume;
    job.events = events;
    s_job = &job;
    const QByteArray text = ssml.toUtf8();
    const espeak_ERROR result = espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
    s_job = nullptr;
    if (job.stopped)
        espeak_Cancel(); // leave the engine clean for the next text
    return result == EE_OK && !job.stopped;
}

} // namespace vantoro::speech
