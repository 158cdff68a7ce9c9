#include "controls/globalkeys.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace vantoro::controls;

/// Global keys on a real X server: another program's window has the focus,
/// keys are sent with XTest; the bound command runs and the focus stays.
class TestGlobalKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keyWorksWhileAnotherWindowHasTheFocus();
    void everyPressCountsWhicheverWindowHasTheFocus();
    void heldKeyGivesOneCommand();

private:
    xcb_window_t focus();
    void send(xcb_keysym_t sym, bool press);
    void combination(std::initializer_list<xcb_keysym_t> mods, xcb_keysym_t key);

    xcb_connection_t *m_conn = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    QProcess m_holder;
    xcb_window_t m_holderWindow = 0;
};

constexpr xcb_keysym_t ControlL = 0xffe3, AltL = 0xffe9, ShiftL = 0xffe1, CapsLock = 0xffe5, NumLock = 0xff7f;
constexpr xcb_keysym_t F7 = 0xffc4;

namespace {
/// A window of the program itself (the timer window): counts the keys it gets.
class OwnWindow : public QWindow
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};
/// Counts the presses of one key code that reach this program, repeats included.
class PressCounter : public QAbstractNativeEventFilter
{
public:
    explicit PressCounter(xcb_keycode_t code) : m_code(code) { qGuiApp->installNativeEventFilter(this); }
    ~PressCounter() override { qGuiApp->removeNativeEventFilter(this); }
    int presses = 0;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS &&
            reinterpret_cast<xcb_key_press_event_t *>(event)->detail == m_code)
            ++presses;
        return false;
    }

private:
    xcb_keycode_t m_code;
};
} // namespace

void TestGlobalKeys::initTestCase()
{
    m_conn = xcb_connect(nullptr, nullptr);
    QVERIFY(m_conn && !xcb_connection_has_error(m_conn));
    m_symbols = xcb_key_symbols_alloc(m_conn);

    m_holder.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/focus_holder"));
    m_holder.start();
    QVERIFY(m_holder.waitForStarted());
    QTRY_VERIFY(m_holder.canReadLine());
    const QByteArray ready = m_holder.readLine().trimmed();
    QVERIFY(ready.startsWith("ready "));
    m_holderWindow = xcb_window_t(ready.mid(6).toULongLong());
    // The holder's window (or its frame's client) gets the focus.
    QTRY_COMPARE(focus(), m_holderWindow);
}

void TestGlobalKeys::cleanupTestCase()
{
    m_holder.kill();
    m_holder.waitForFinished();
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_conn)
        xcb_disconnect(m_conn);
}

xcb_window_t TestGlobalKeys::focus()
{
    xcb_get_input_focus_reply_t *r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
    const xcb_window_t w = r ? r->focus : 0;
    free(r);
    return w;
}

void TestGlobalKeys::send(xcb_keysym_t sym, bool press)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
    QVERIFY(codes && *codes);
    xcb_test_fake_input(m_conn, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
    free(codes);
    xcb_flush(m_conn);
}

void TestGlobalKeys::combination(std::initializer_list<xcb_keysym_t> mods, xcb_keysym_t key)
{
    for (xcb_keysym_t m : mods)
        send(m, true);
    send(key, true);
    send(key, false);
    for (auto it = std::rbegin(mods); it != std::rend(mods); ++it)
        send(*it, false);
    // A round trip: the server has taken every key before this returns.
    free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

void TestGlobalKeys::keyWorksWhileAnotherWindowHasTheFocus()
{
    std::unique_ptr<GlobalKeys> keys = GlobalKeys::create();
    QVERIFY2(keys->isAvailable(), qPrintable(keys->reason()));
    QSignalSpy given(keys.get(), &GlobalKeys::commandGiven);
    std::array<QKeySequence, CommandCount> bound{};
    bound[size_t(Command::TimerStartStop)] = QKeySequence(QStringLiteral("Ctrl+Alt+T"));
    bound[size_t(Command::TeachTap)] = QKeySequence(QStringLiteral("Shift+F7"));
    QCOMPARE(keys->setKeys(bound), QList<Command>());

    combination({ControlL, AltL}, 't');
    QTRY_COMPARE(given.count(), 1);
    QCOMPARE(given.at(0).at(0).value<Command>(), Command::TimerStartStop);
    QTRY_VERIFY(!keys->isActive(Command::TimerStartStop));

    // With Caps Lock and Num Lock on the combinations still work.
    send(CapsLock, true);
    send(CapsLock, false);
    send(NumLock, true);
    send(NumLock, false);
    combination({ShiftL}, F7);
    QTRY_COMPARE(given.count(), 2);
    QCOMPARE(given.at(1).at(0).value<Command>(), Command::TeachTap);
    combination({ControlL, AltL}, 't');
    QTRY_COMPARE(given.count(), 3);
    send(CapsLock, true);
    send(CapsLock, false);
    send(NumLock, true);
    send(NumLock, false);

    // A bound key with other modifiers gives nothing; the last one shows
    // that the ones before have been handled.
    combination({AltL}, F7);
    combination({ShiftL}, F7);
    QTRY_COMPARE(given.count(), 4);
    QCOMPARE(given.at(3).at(0).value<Command>(), Command::TeachTap);

    // An unbound combination reaches the simulator; it got nothing before it
    // but the Alt+F7 that is bound to nothing.
    combination({ControlL}, 't');
    const QByteArray keyT = "key " + QByteArray::number(int(Qt::Key_T)) + "\n";
    const QByteArray keyF7 = "key " + QByteArray::number(int(Qt::Key_F7)) + "\n";
    QByteArray seen;
    QTRY_VERIFY((seen += m_holder.readAll()).contains(keyT));
    QCOMPARE(seen.count(keyT), 1);
    QCOMPARE(seen.count(keyF7), 1);
    QCOMPARE(given.count(), 4);
    // The simulator kept the focus throughout.
    QCOMPARE(focus(), m_holderWindow);

    // Released grabs let the key through to the focused window again.
    keys->suspend();
    combination({ControlL, AltL}, 't');
    QTRY_VERIFY2((seen += m_holder.readAll()).count(keyT) == 2, seen.constData());
    QCOMPARE(given.count(), 4);
    keys->resume();
    combination({ControlL, AltL}, 't');
    QTRY_COMPARE(given.count(), 5);
}

void TestGlobalKeys::everyPressCountsWhicheverWindowHasTheFocus()
{
    std::unique_ptr<GlobalKeys> keys = GlobalKeys::create();
    QSignalSpy given(keys.get(), &GlobalKeys::commandGiven);
    std::array<QKeySequence, CommandCount> bound{};
    bound[size_t(Command::TimerStartStop)] = QKeySequence(QStringLiteral("F7"));
    QCOMPARE(keys->setKeys(bound), QList<Command>());

    // The program's own window has the focus: each tap is one command, and
    // the key is let go after each.
    OwnWindow own;
    own.setTitle(QStringLiteral("Timer"));
    own.resize(200, 100);
    own.show();
    own.requestActivate();
    QTRY_COMPARE(focus(), xcb_window_t(own.winId()));
    for (int tap = 1; tap <= 3; ++tap) {
        combination({}, F7);
        QTRY_COMPARE(given.count(), tap);
        QTRY_VERIFY(!keys->isActive(Command::TimerStartStop));
    }
    QCOMPARE(own.keys, 0);

    // Then another program's window: its first tap counts too.
    xcb_set_input_focus(m_conn, XCB_INPUT_FOCUS_POINTER_ROOT, m_holderWindow, XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    QTRY_COMPARE(focus(), m_holderWindow);
    for (int tap = 4; tap <= 5; ++tap) {
        combination({}, F7);
        QTRY_COMPARE(given.count(), tap);
        QTRY_VERIFY(!keys->isActive(Command::TimerStartStop));
    }
    QCOMPARE(given.count(), 5);
    for (const QList<QVariant> &command : given)
        QCOMPARE(command.at(0).value<Command>(), Command::TimerStartStop);
}

void TestGlobalKeys::heldKeyGivesOneCommand()
{
    std::unique_ptr<GlobalKeys> keys = GlobalKeys::create();
    QSignalSpy given(keys.get(), &GlobalKeys::commandGiven);
    std::array<QKeySequence, CommandCount> bound{};
    bound[size_t(Command::StepForward)] = QKeySequence(QStringLiteral("F7"));
    bound[size_t(Command::CallStartStop)] = QKeySequence(QStringLiteral("Ctrl+Alt+T"));
    QCOMPARE(keys->setKeys(bound), QList<Command>());
    // The desktop's key repeat is on, as it is for a pilot.
    const uint32_t repeatOn = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(m_conn, XCB_KB_AUTO_REPEAT_MODE, &repeatOn);
    xcb_key_symbols_t *symbols = m_symbols;
    auto codeOf = [symbols](xcb_keysym_t sym) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    };

    struct Held {
        std::initializer_list<xcb_keysym_t> mods;
        xcb_keysym_t key;
        Command command;
    };
    const Held cases[] = {{{}, F7, Command::StepForward}, {{ControlL, AltL}, 't', Command::CallStartStop}};
    int commands = 0;
    for (const Held &held : cases) {
        PressCounter counter(codeOf(held.key));
        for (xcb_keysym_t m : held.mods)
            send(m, true);
        send(held.key, true);
        QElapsedTimer heldFor;
        heldFor.start();
        QTRY_VERIFY_WITH_TIMEOUT(heldFor.elapsed() >= 1500, 3000);
        // The key repeated many times while it was held, and gave one command.
        QVERIFY2(counter.presses > 5, qPrintable(QString::number(counter.presses)));
        QCOMPARE(given.count(), ++commands);
        QCOMPARE(given.last().at(0).value<Command>(), held.command);
        QVERIFY(keys->isActive(held.command));
        send(held.key, false);
        for (auto it = std::rbegin(held.mods); it != std::rend(held.mods); ++it)
            send(*it, false);
        QTRY_VERIFY(!keys->isActive(held.command));

        // Pressed again after it was let go, it counts again.
        combination(held.mods, held.key);
        ++commands;
        QTRY_COMPARE(given.count(), commands);
        QTRY_VERIFY(!keys->isActive(held.command));
    }
    QCOMPARE(focus(), m_holderWindow);
}

QTEST_MAIN(TestGlobalKeys)
#include "tst_globalkeys_x11.moc"
