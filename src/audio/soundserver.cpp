#include "audio/soundserver.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QMediaDevices>
#include <QtGlobal>

namespace vantoro::audio::soundserver {

namespace {
constexpr char Variable[] = "PULSE_PROP_OVERRIDE";
}

void describeProgram()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    // Qt Multimedia 6.4 sets no properties on its streams and names its
    // connection after the process number. libpulse reads this variable when
    // the connection is made, which is at the first sink started, and puts
    // it over every name it would give; a sink started and stopped at once
    // makes the connection now, so the variable can go again before the
    // program starts others. What the user set in it is kept.
    const bool hadOwn = qEnvironmentVariableIsSet(Variable);
    const QByteArray own = qgetenv(Variable);
    QByteArray properties = QByteArrayLiteral("application.name='Vantoro' application.icon_name='vantoro' "
                                              "application.id='vantoro' media.role='announcement'");
    if (!own.isEmpty())
        properties += ' ' + own;
    qputenv(Variable, properties);
    {
        QAudioFormat format;
        format.setSampleRate(22050);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        QAudioSink probe(device, format);
        probe.start();
        probe.stop();
    }
    if (hadOwn)
        qputenv(Variable, own);
    else
        qunsetenv(Variable);
}

} // namespace vantoro::audio::soundserver
