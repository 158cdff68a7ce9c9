// What the sound server sees of the program: its name, icon and the role of
// each stream (the calls announcements, the beeps events); and a desktop
// that lowers music under announcements does so while a call plays, gives
// the music its volume back after it, and leaves it alone for a beep.
#include "audio/beeper.h"
#include "audio/pcmoutput.h"
#include "audio/soundserver.h"
#include "monitorrecorder.h"
#include "speech/espeakvoice.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vantoro;
using namespace vantoro::audio;
using namespace vantoro::speech;

namespace {

QString pactl(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    p.waitForFinished(3000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The "Sink Input" blocks of `pactl list sink-inputs` that contain `marker`.
QStringList sinkInputs(const QString &marker)
{
    QStringList found;
    for (const QString &block : pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
                                    .split(QStringLiteral("Sink Input #"))) {
        if (block.contains(marker))
            found << block;
    }
    return found;
}

QString ownMarker()
{
    return QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
}

/// The media.role of a "Sink Input" block ("" without one).
QString mediaRole(const QString &block)
{
    static const QRegularExpression role(QStringLiteral("media\\.role = \"([^\"]*)\""));
    return role.match(block).captured(1);
}

/// Another program's "music" from pacat: a 100 Hz tone, below anything the
/// voice's high-pass lets through, so the recording tells them apart.
class Music
{
public:
    static constexpr int Rate = 22050;
    static constexpr double Hz = 100.0;

    bool start()
    {
        QByteArray tone(Rate * 2 * 30, Qt::Uninitialized);
        auto *samples = reinterpret_cast<qint16 *>(tone.data());
        for (int i = 0; i < Rate * 30; ++i)
            samples[i] = qint16(std::lround(8000.0 * std::sin(2.0 * M_PI * Hz * i / Rate)));
        m_folder.write(QStringLiteral("music.raw"), tone);
        m_player.setStandardInputFile(m_folder.file(QStringLiteral("music.raw")));
        m_player.start(QStringLiteral("pacat"),
                       {QStringLiteral("--playback"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                        QStringLiteral("--channels=1"), QStringLiteral("--property=media.role=music"),
                        QStringLiteral("--property=application.name=test music")});
        return m_player.waitForStarted();
    }
    ~Music()
    {
        m_player.kill();
        m_player.waitForFinished();
    }

private:
    test::TempProgramFolder m_folder;
    QProcess m_player;
};

/// Loads role ducking that lowers "music" to 30 % under announcements;
/// unloads it when it goes.
class Ducking
{
public:
    Ducking()
        : m_module(pactl({QStringLiteral("load-module"), QStringLiteral("module-role-ducking"),
                          QStringLiteral("trigger_roles=announcement"), QStringLiteral("ducking_roles=music"),
                          QStringLiteral("volume=30%")})
                       .trimmed())
    {
    }
    ~Ducking()
    {
        if (!m_module.isEmpty())
            pactl({QStringLiteral("unload-module"), m_module});
    }
    bool isLoaded() const { return !m_module.isEmpty(); }

private:
    QString m_module;
};

/// Amplitude of `hz` in each 100 ms window of a recording (first channel), by
/// the Goertzel recurrence.
QList<double> toneLevels(const QByteArray &pcm, int rate, int channels, double hz)
{
    QList<double> levels;
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype frames = pcm.size() / 2 / channels;
    const qsizetype window = rate / 10;
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    for (qsizetype w = 0; (w + 1) * window <= frames; ++w) {
        double s1 = 0, s2 = 0;
        for (qsizetype i = w * window; i < (w + 1) * window; ++i) {
            const double v = s[i * channels] + k * s1 - s2;
            s2 = s1;
            s1 = v;
        }
        levels << std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) * 2.0 / double(window);
    }
    return levels;
}

} // namespace

class TestSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(test::MonitorRecorder::serverAvailable(),
                 "needs the test sound server (scripts/run-tests.sh)");
        // As the program's main() does, before anything reaches the sound server.
        soundserver::describeProgram();
    }

    // The voice's stream is an announcement, the beeps' an event (so a
    // desktop does not lower other sound for every minute beep); both under
    // the program's name and icon.
    void streamsCarryTheProgramsNameAndRole()
    {
#ifdef VANTORO_HAVE_LIBPULSE
        const QString beepRole = QStringLiteral("event");
#else
        // Built without libpulse the beeps share the voice's properties.
        const QString beepRole = QStringLiteral("announcement");
#endif
        EspeakVoice voice;
        Beeper beeper;
        voice.speak(QStringLiteral("Loop"), VoiceEngine::Async | VoiceEngine::IsXml);
        beeper.beep();
        QStringList roles;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                roles.clear();
                for (const QString &block : sinkInputs(ownMarker()))
                    roles << mediaRole(block);
                return roles.contains(QStringLiteral("announcement")) && roles.contains(beepRole);
            }(),
            5000);
        for (const QString &block : sinkInputs(ownMarker())) {
            QVERIFY2(block.contains(QStringLiteral("application.name = \"Vantoro\"")), qPrintable(block));
            QVERIFY(block.contains(QStringLiteral("application.icon_name = \"vantoro\"")));
            const QString role = mediaRole(block);
            QVERIFY2(role == QStringLiteral("announcement") || role == beepRole, qPrintable(block));
#ifdef VANTORO_HAVE_LIBPULSE
            // The beep's own stream is the only event.
            QCOMPARE(block.contains(QStringLiteral("media.name = \"Beep\"")), role == beepRole);
#endif
        }
    }

    void musicIsLoweredWhileACallPlays()
    {
        Ducking ducking;
        QVERIFY2(ducking.isLoaded(), "module-role-ducking did not load");
        test::MonitorRecorder recorder;
        QVERIFY(recorder.start());
        Music music;
        QVERIFY(music.start());
        QTRY_VERIFY(!sinkInputs(QStringLiteral("application.name = \"test music\"")).isEmpty());
        QTest::qWait(1000);

        EspeakVoice voice;
        voice.speak(QStringLiteral("Loop, followed by roll, stall turn and landing. ").repeated(3),
                    VoiceEngine::Async | VoiceEngine::IsXml);
        QTest::qWait(2000);
        // The call is cut off: the music comes back soon after.
        voice.speak(QString(), VoiceEngine::Async | VoiceEngine::PurgeBeforeSpeak);
        QTest::qWait(2000);
        const QList<double> levels = toneLevels(recorder.stop(), test::MonitorRecorder::Rate,
                                                test::MonitorRecorder::Channels, Music::Hz);
        QVERIFY(levels.size() > 40);
        const double before = levels.at(3);
        const double during = *std::min_element(levels.begin() + 5, levels.end() - 5);
        const double after = levels.at(levels.size() - 3);
        const QString seen = QStringLiteral("music at 100 Hz: %1 before, %2 lowest, %3 after")
                                 .arg(before)
                                 .arg(during)
                                 .arg(after);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(before > 1000, qPrintable(seen));
        QVERIFY2(during < 0.5 * before, qPrintable(seen));
        QVERIFY2(after > 0.8 * before, qPrintable(seen));
    }

    // Beeps are no announcements: the music keeps its volume through them.
    void musicKeepsItsVolumeThroughBeeps()
    {
#ifndef VANTORO_HAVE_LIBPULSE
        QSKIP("built without libpulse the beeps share the voice's role");
#endif
        Ducking ducking;
        QVERIFY2(ducking.isLoaded(), "module-role-ducking did not load");
        test::MonitorRecorder recorder;
        QVERIFY(recorder.start());
        Music music;
        QVERIFY(music.start());
        QTRY_VERIFY(!sinkInputs(QStringLiteral("application.name = \"test music\"")).isEmpty());
        QTest::qWait(1000);

        Beeper beeper;
        for (int i = 0; i < 4; ++i) {
            beeper.beep();
            QTest::qWait(500);
        }
        QVERIFY(beeper.waitUntilPlayed(2000));
        QTest::qWait(500);
        const QList<double> levels = toneLevels(recorder.stop(), test::MonitorRecorder::Rate,
                                                test::MonitorRecorder::Channels, Music::Hz);
        QVERIFY(levels.size() > 30);
        const double before = levels.at(3);
        const double lowest = *std::min_element(levels.begin() + 5, levels.end() - 2);
        const QString seen = QStringLiteral("music at 100 Hz: %1 before, %2 lowest").arg(before).arg(lowest);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(before > 1000, qPrintable(seen));
        QVERIFY2(lowest > 0.8 * before, qPrintable(seen));
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
