/*
 * Runs each row of session environment and arguments through two steps that must agree.
 * chosenPlatform gives the platform to ask for, or an empty string to leave the matter to Qt or
 * the user. StartArguments then builds the command line from the same input, and it must differ
 * from the original only by an inserted -platform option when there is a choice.
 */
#include "winsvc/sessionplatform.h"

#include <QtTest>

using namespace vantoro::session;

/// Which window system the program asks for, from the session's environment
/// and its command line.
class TestSessionPlatform : public QObject
{
    Q_OBJECT
private slots:
    void chosenPlatform_data()
    {
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("x11Display");
        QTest::addColumn<QByteArray>("userPlatform");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("platform");
        // Qt tries the names in this order, so native Wayland is the fallback if xcb cannot start.
        const QByteArray xWayland = "xcb;wayland";
        QTest::newRow("Wayland display and X display")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray() << QStringList()
            << xWayland;
        QTest::newRow("session type only, any case")
            << QByteArray() << QByteArray("Wayland") << QByteArray(":1") << QByteArray() << QStringList()
            << xWayland;
        // Without an X display xcb has nothing to connect to, so no choice is made.
        QTest::newRow("Wayland without an X display")
            << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray() << QByteArray()
            << QStringList() << QByteArray();
        QTest::newRow("X11 session") << QByteArray() << QByteArray("x11") << QByteArray(":0") << QByteArray()
                                     << QStringList() << QByteArray();
        QTest::newRow("user set QT_QPA_PLATFORM")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray("wayland")
            << QStringList() << QByteArray();
        QTest::newRow("empty QT_QPA_PLATFORM is no choice")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray() << QStringList()
            << xWayland;
        QTest::newRow("-platform on the command line")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray()
            << QStringList{"-platform", "wayland"} << QByteArray();
        QTest::newRow("--platform on the command line")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray()
            << QStringList{"--platform", "offscreen"} << QByteArray();
        // Only the dashed option counts, so the result here is "vantoro -platform xcb;wayland
        // -style platform".
        QTest::newRow("a platform word that is an option's value is no choice")
            << QByteArray("wayland-0") << QByteArray() << QByteArray(":0") << QByteArray()
            << QStringList{"-style", "platform"} << xWayland;
    }
    void chosenPlatform()
    {
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, x11Display);
        QFETCH(QByteArray, userPlatform);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, platform);
        // The values are matched by position and are all byte arrays, so a swapped pair would
        // still compile.
        const Environment env{waylandDisplay, sessionType, x11Display, userPlatform};

        std::vector<QByteArray> storage{"vantoro"};
        for (const QString &a : arguments)
            storage.push_back(a.toUtf8());
        std::vector<char *> argv;
        // The reference matters: data() must return the writable buffer of the array kept in
        // storage. A loop copy would detach and leave a dangling pointer in argv.
        for (QByteArray &a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Counted from storage, not argv, so the closing null is left out, as in main.
        const int argc = int(storage.size());
        QCOMPARE(vantoro::session::chosenPlatform(env, argc, argv.data()), platform);

        // The command line the application gets: the program's own, with the
        // choice right after the program's name, ended by a null.
        StartArguments start(argc, argv.data(), env);
        QStringList made;
        for (int i = 0; i < start.argc(); ++i)
            made << QString::fromUtf8(start.argv()[i]);
        QCOMPARE(start.argv()[start.argc()], nullptr);
        QStringList expected = QStringList{"vantoro"};
        // An empty choice must add nothing at all, not a -platform option with an empty value.
        if (!platform.isEmpty())
            expected << "-platform" << QString::fromUtf8(platform);
        expected << arguments;
        QCOMPARE(made, expected);
    }
};

QTEST_APPLESS_MAIN(TestSessionPlatform)
#include "tst_sessionplatform.moc"
