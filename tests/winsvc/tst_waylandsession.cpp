// The program in a Wayland session: a Wayland compositor (weston) runs in a
// window of the test's X display and starts an X server of its own
// (XWayland); the timer window, its settings dialog and the Controls dialog
// are started there as the program starts them.

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// What the harness reported, by name.
using Report = QMap<QString, QString>;

// Splits each line at its first '=' only, so "note=a=b" gives the value "a=b". Lines without a
// name before the '=' are dropped, and a repeated name keeps its last value.
Report parse(const QByteArray &output)
{
    Report report;
    for (const QByteArray &line : output.split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            report.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return report;
}

} // namespace

// One compositor, started in initTestCase, serves both data rows. Each row runs session_harness as
// a separate process inside that session and judges only the lines it prints.
class TestWaylandSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWhereKeysAndEffectsAreTold_data();
    void startsWhereKeysAndEffectsAreTold();

private:
    // Declared before m_compositor and so destroyed after it: the directory holds the socket and
    // log of that process.
    QTemporaryDir m_runtime; ///< the session's XDG_RUNTIME_DIR
    QProcess m_compositor;
    // A name relative to m_runtime, handed to the harness as WAYLAND_DISPLAY.
    QString m_socket;
    QString m_xDisplay; ///< the compositor's X server
};

void TestWaylandSession::initTestCase()
{
    // A skip here skips the test functions too, since they all need the compositor.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display to run the compositor in");
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty())
        QSKIP("weston and Xwayland are not installed (scripts/install-deps.sh --test installs them)");
    QVERIFY(m_runtime.isValid());
    // The XDG base directory specification wants this directory open to its owner alone, mode
    // 0700.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The process id keeps the socket names of parallel test runs apart.
    m_socket = QStringLiteral("vantoro-test-%1").arg(QCoreApplication::applicationPid());
    const QString log = m_runtime.filePath(QStringLiteral("weston.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_compositor.setProcessEnvironment(env);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    // Output goes to a file, so no pipe has to be drained while the tests run.
    m_compositor.setStandardOutputFile(m_runtime.filePath(QStringLiteral("weston.out")));
    // The x11 backend opens its window on the inherited DISPLAY, pixman renders without a GPU, and
    // an idle time of 0 keeps the screen from going idle during a run.
    m_compositor.start(weston, {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                                QStringLiteral("--xwayland"), QStringLiteral("--idle-time=0"),
                                QStringLiteral("--socket=") + m_socket, QStringLiteral("--width=1000"),
                                QStringLiteral("--height=700"), QStringLiteral("--log=") + log});
    QVERIFY2(m_compositor.waitForStarted(5000), qPrintable(m_compositor.errorString()));

    // It names its X display in the log once it listens there.
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    // Reads the log afresh on each call and returns a name such as ":1", or an empty string while
    // the file or the line is not there yet.
    auto xDisplay = [&] {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(f.readAll()));
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const bool up = QTest::qWaitFor(
        [&] {
            // Also true once the process has ended, so a failed start does not use up the 20 s.
            // Otherwise both displays must be ready: the X server named in the log and the Wayland
            // socket present as a file.
            return m_compositor.state() != QProcess::Running ||
                   (!xDisplay().isEmpty() && QFile::exists(m_runtime.filePath(m_socket)));
        },
        20000);
    // The wait also succeeds when weston has exited, so up alone does not prove a running
    // compositor and the state is checked again.
    if (!up || m_compositor.state() != QProcess::Running || xDisplay().isEmpty()) {
        QFile f(log);
        const QByteArray tail =
            f.open(QIODevice::ReadOnly) ? f.readAll().right(2000) : QByteArray("(no log)");
        QFAIL(("weston did not start its Wayland and X displays; its log ends:\n" + tail).constData());
    }
    m_xDisplay = xDisplay();
}

void TestWaylandSession::cleanupTestCase()
{
    // Nothing to stop when the process never started, as after a skip, or has already ended.
    if (m_compositor.state() == QProcess::NotRunning)
        return;
    // Asks first, so that weston can shut down in order, and kills it only after 5 s without an
    // exit.
    m_compositor.terminate();
    if (!m_compositor.waitForFinished(5000)) {
        m_compositor.kill();
        m_compositor.waitForFinished(5000);
    }
}

void TestWaylandSession::startsWhereKeysAndEffectsAreTold_data()
{
    // A null userPlatform leaves QT_QPA_PLATFORM unset. The note must start with why, while keys
    // may stand anywhere in the key status.
    QTest::addColumn<QString>("userPlatform");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("keys");
    // The compositor's X window manager lists no "keep above", and draws
    // every window opaque though it holds the compositing selection.
    QTest::newRow("XWayland chosen") << QString() << "xcb"
                                     << "The window manager keeps no window on top"
                                     << "keys work only while an X11 window has the focus";
    // The user's own choice stands: native Wayland, where neither can be asked for.
    QTest::newRow("user chose Wayland") << "wayland"
                                        << "wayland"
                                        << "Wayland lets no program"
                                        << "Global keys cannot work in this Wayland session";
}

void TestWaylandSession::startsWhereKeysAndEffectsAreTold()
{
    QFETCH(QString, userPlatform);
    QFETCH(QString, platform);
    QFETCH(QString, why);
    QFETCH(QString, keys);
    // Only the native Wayland row needs this plugin, so without it that row is skipped and the
    // XWayland row still runs.
    if (platform == QLatin1String("wayland") &&
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
            .entryList({QStringLiteral("libqwayland*")})
            .isEmpty())
        QSKIP("Qt's Wayland platform is not installed (qt6-wayland)");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // On top and translucent as stored; the smallest outer height, which the
    // compositor's frame (with its shadow) leaves hardly any inside of.
    QFile settings(home.filePath(QStringLiteral("Vantoro Settings.txt")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // On top and translucent are the two True values after the 0, with opacity 120. At 15 twips to
    // the pixel, the height of 1100 is about 73 pixels, frame included.
    settings.write(" 1500, 1500, 3045, 1100,True,False,False,0,True,True,0,0,120,1,False\r\n");
    // Flushes the buffered line to disk before the harness starts and reads it.
    settings.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Replaces the outer display this test runs on; otherwise an xcb harness would open there,
    // outside weston.
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    env.insert(QStringLiteral("VANTORO_HOME"), home.path());
    // The test itself may run with this variable set, and an inherited value would count as the
    // user's choice and suppress the program's own.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!userPlatform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), userPlatform);
    QProcess harness;
    harness.setProcessEnvironment(env);
    harness.start(QCoreApplication::applicationDirPath() + QStringLiteral("/session_harness"));
    QVERIFY(harness.waitForStarted(5000));
    // Longer than the harness needs: it waits at most 15 s for the window to settle, reports 1 s
    // later and, without --stay, quits.
    if (!harness.waitForFinished(40000)) {
        harness.kill();
        harness.waitForFinished(5000);
        QFAIL(qPrintable(QStringLiteral("the harness did not finish: ") +
                         QString::fromLocal8Bit(harness.readAllStandardError().right(2000))));
    }
    const QByteArray errors = harness.readAllStandardError();
    QCOMPARE(harness.exitStatus(), QProcess::NormalExit);
    const Report report = parse(harness.readAllStandardOutput());
    QVERIFY2(!report.isEmpty(), errors.right(2000).constData());

    // In the first row this shows that the program's own choice reached weston's X server,
    // although a Wayland display was on offer as well.
    QCOMPARE(report.value(QStringLiteral("platform")), platform);
    // Both boxes unticked and greyed (as the opacity slider), with one line why.
    for (const char *option : {"onTop", "translucent"}) {
        // A name the harness did not print yields an empty string, which is not "0" and so fails
        // too.
        QCOMPARE(report.value(QLatin1String(option) + QStringLiteral(".enabled")), QStringLiteral("0"));
        QCOMPARE(report.value(QLatin1String(option) + QStringLiteral(".checked")), QStringLiteral("0"));
    }
    QCOMPARE(report.value(QStringLiteral("opacity.enabled")), QStringLiteral("0"));
    QCOMPARE(report.value(QStringLiteral("note.visible")), QStringLiteral("1"));
    QVERIFY2(report.value(QStringLiteral("note")).startsWith(why), qPrintable(report.value("note")));
    QVERIFY2(report.value(QStringLiteral("keys.status")).contains(keys),
             qPrintable(report.value("keys.status")));

    // The digits fit inside the window, whatever the frame took of its outer size.
    QCOMPARE(report.value(QStringLiteral("digits.text")), QStringLiteral("0:00"));
    // Room is the window's inner height less the menu bar and the label's offset; the digits are
    // measured by their font's ascent.
    const int room = report.value(QStringLiteral("digits.room")).toInt();
    const int digits = report.value(QStringLiteral("digits.height")).toInt();
    // A missing or unreadable number turns into 0, so digits > 0 keeps an absent report from
    // passing as 0 >= 0.
    QVERIFY2(digits > 0 && room >= digits,
             qPrintable(QStringLiteral("room %1, digits %2, inner %3, outer %4")
                            .arg(room)
                            .arg(digits)
                            .arg(report.value("timer.inner"), report.value("timer.outer"))));
}

// Creates the application object, without which initTestCase could not ask for the platform name.
QTEST_MAIN(TestWaylandSession)
#include "tst_waylandsession.moc"
