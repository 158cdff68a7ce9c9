// Speaks every distinct call of the starter schedules into 16 kHz mono WAV
// files, through the program's voice and its chain, for the intelligibility
// bench (intelligibility.py). Each condition is a voice and the chain on or off:
//
//   bench_speakcalls OUTPUT_FOLDER [DATABASE]
//
// writes OUTPUT_FOLDER/<condition>/<n>.wav and OUTPUT_FOLDER/calls.tsv
// (number, text without markup).

#include "speech/espeakvoice.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

using namespace vantoro;
using namespace vantoro::speech;

namespace {

bool writeWav(const QString &path, const QByteArray &pcm, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    return out.status() == QDataStream::Ok;
}

struct Condition {
    const char *name;
    const char *voice; // its description in the voice list
    bool chain;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [DATABASE]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VANTORO_STARTER_DB);

    QStringList calls;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("starter"));
        db.setDatabaseName(database);
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(database));
            return 1;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT DISTINCT Text_Spoken FROM Pattern_List ORDER BY Text_Spoken"));
        while (q.next())
            calls << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("starter"));

    EspeakVoice voice;
    if (!voice.isAvailable()) {
        std::fprintf(stderr, "no speech engine\n");
        return 1;
    }
    voice.setOutputFormat(speechformats::Mono16kHz);
    const QStringList voices = voice.voiceDescriptions();

    // The plain "en" voice, where the speaker list started before, and the
    // English (US) voice the caller starts with now; each without and with
    // the chain.
    const Condition conditions[] = {{"en-plain", "English (Great Britain)", false},
                                    {"us-plain", "English (America)", false},
                                    {"us-chain", "English (America)", true},
                                    {"en-chain", "English (Great Britain)", true}};
    QFile list(folder + QStringLiteral("/calls.tsv"));
    QDir().mkpath(folder);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    for (int n = 0; n < calls.size(); ++n) {
        QString plain = calls.at(n);
        plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        list.write(QStringLiteral("%1\t%2\n").arg(n).arg(plain.simplified()).toUtf8());
    }
    list.close();
    for (const Condition &c : conditions) {
        const qsizetype index = voices.indexOf(QLatin1String(c.voice));
        if (index < 0) {
            std::printf("%s: no voice \"%s\"\n", c.name, c.voice);
            continue;
        }
        voice.selectVoice(int(index));
        VoiceChain::Settings settings;
        settings.highPass = settings.leveller = c.chain;
        voice.setChainSettings(settings);
        const QString dir = folder + QLatin1Char('/') + QLatin1String(c.name);
        QDir().mkpath(dir);
        for (int n = 0; n < calls.size(); ++n) {
            const SpeechAudio audio = voice.synthesize(calls.at(n), VoiceEngine::IsXml);
            if (!writeWav(dir + QStringLiteral("/%1.wav").arg(n), audio.pcm, audio.format.sampleRate()))
                return 1;
        }
        std::printf("%s: %lld calls\n", c.name, qlonglong(calls.size()));
    }
    return 0;
}
