#include "controls/globalkeys.h"

#include <QAbstractNativeEventFilter>
#include <QDebug>
#include <QGuiApplication>
#include <QVector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <vector>

namespace vantoro::controls {

namespace {

// X11 key symbols of the keys a combination can end with.
constexpr xcb_keysym_t NoSymbol = 0;
constexpr xcb_keysym_t XK_F1 = 0xffbe;
constexpr xcb_keysym_t XK_Num_Lock = 0xff7f;
constexpr xcb_keysym_t XK_Scroll_Lock = 0xff14;

xcb_keysym_t keysymFor(int key)
{
    // Printable Latin-1 keys: the symbol is the character, lower case.
    if (key >= 0x20 && key <= 0x7e)
        return xcb_keysym_t(key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + xcb_keysym_t(key - Qt::Key_F1);
    struct Pair {
        int qt;
        xcb_keysym_t x;
    };
    static const Pair table[] = {
        {Qt::Key_Escape, 0xff1b}, {Qt::Key_Tab, 0xff09},      {Qt::Key_Backspace, 0xff08},
        {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},    {Qt::Key_Insert, 0xff63},
        {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},    {Qt::Key_Print, 0xff61},
        {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},      {Qt::Key_Left, 0xff51},
        {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},    {Qt::Key_Down, 0xff54},
        {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_Menu, 0xff67},
    };
    for (const Pair &p : table) {
        if (p.qt == key)
            return p.x;
    }
    return NoSymbol;
}

uint16_t modifierMask(Qt::KeyboardModifiers m)
{
    uint16_t mask = 0;
    if (m & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (m & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (m & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (m & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

constexpr uint16_t CombinationMods =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

/// Key grabs on the root windows of an X server, through Qt's own connection.
class X11GlobalKeys : public GlobalKeys, public QAbstractNativeEventFilter
{
public:
    X11GlobalKeys(xcb_connection_t *connection, QObject *parent)
        : GlobalKeys(parent), m_connection(connection), m_symbols(xcb_key_symbols_alloc(connection))
    {
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
            m_roots.push_back(it.data->root);
        findLockMasks();
        qGuiApp->installNativeEventFilter(this);
    }

    ~X11GlobalKeys() override
    {
        qGuiApp->removeNativeEventFilter(this);
        ungrabAll();
        xcb_key_symbols_free(m_symbols);
    }

    bool isAvailable() const override { return true; }
    QString reason() const override { return QString(); }

    QList<Command> setKeys(const std::array<QKeySequence, CommandCount> &keys) override
    {
        m_keys = keys;
        return m_suspended ? QList<Command>() : grabAll();
    }

    void suspend() override
    {
        m_suspended = true;
        ungrabAll();
    }

    void resume() override
    {
        if (!m_suspended)
            return;
        m_suspended = false;
        grabAll();
    }

    bool isActive(Command c) const override { return m_held[size_t(c)]; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (std::find(m_roots.begin(), m_roots.end(), key->event) == m_roots.end())
            return false;
        bool handled = false;
        for (const Grab &g : m_grabs) {
            if (g.keycode != key->detail || (key->state & CombinationMods) != g.modifiers)
                continue;
            handled = true;
            const size_t slot = size_t(g.command);
            if (type == XCB_KEY_PRESS) {
                // One command until the key is let go.
                if (!m_held[slot]) {
                    m_held[slot] = true;
                    emit activityChanged();
                    emit commandGiven(g.command);
                }
            } else if (m_held[slot] && !isRepeat(key->detail)) {
                m_held[slot] = false;
                emit activityChanged();
            }
        }
        // A release of a held key may come with other modifiers than its press.
        if (type == XCB_KEY_RELEASE && !handled) {
            for (const Grab &g : m_grabs) {
                if (g.keycode == key->detail && m_held[size_t(g.command)] && !isRepeat(key->detail)) {
                    m_held[size_t(g.command)] = false;
                    emit activityChanged();
                    handled = true;
                }
            }
        }
        return handled;
    }

private:
    /// A release of `keycode` while the key is still down: the desktop's key
    /// repeat sends a release and a press for every repeat of a held key.
    /// Only the key's real release ends its command, so holding it gives the
    /// command once however long it is held. (The server's own state of the
    /// keys is asked: one short round trip, for a release of a bound key only.)
    bool isRepeat(xcb_keycode_t keycode) const
    {
        xcb_query_keymap_reply_t *keymap =
            xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr);
        if (!keymap)
            return false;
        const bool down = (keymap->keys[keycode / 8] >> (keycode % 8)) & 1;
        free(keymap);
        return down;
    }

    struct Grab {
        Command command;
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    void findLockMasks()
    {
        // Caps Lock is always Lock; Num Lock and Scroll Lock sit on whichever
        // modifier the keyboard map gives them.
        m_lockMasks = {0, XCB_MOD_MASK_LOCK};
        const xcb_keysym_t locks[] = {XK_Num_Lock, XK_Scroll_Lock};
        xcb_get_modifier_mapping_reply_t *reply =
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
        if (!reply)
            return;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (xcb_keysym_t lock : locks) {
            xcb_keycode_t *lockCodes = xcb_key_symbols_get_keycode(m_symbols, lock);
            if (!lockCodes)
                continue;
            uint16_t mask = 0;
            for (int mod = 0; mod < 8 && !mask; ++mod) {
                for (int k = 0; k < perModifier && !mask; ++k) {
                    for (xcb_keycode_t *c = lockCodes; *c; ++c) {
                        if (codes[mod * perModifier + k] == *c)
                            mask = uint16_t(1 << mod);
                    }
                }
            }
            free(lockCodes);
            if (mask && !(mask & (CombinationMods | XCB_MOD_MASK_LOCK))) {
                const auto before = m_lockMasks;
                for (uint16_t m : before)
                    m_lockMasks.append(uint16_t(m | mask));
            }
        }
        free(reply);
    }

    QList<Command> grabAll()
    {
        ungrabAll();
        QList<Command> failed;
        for (Command c : allCommands()) {
            const QKeySequence &seq = m_keys[size_t(c)];
            if (seq.isEmpty())
                continue;
            const QKeyCombination combo = seq[0];
            const xcb_keysym_t sym = keysymFor(combo.key());
            xcb_keycode_t *codes = sym == NoSymbol ? nullptr : xcb_key_symbols_get_keycode(m_symbols, sym);
            if (!codes || !*codes) {
                free(codes);
                qWarning().noquote() << "No key on this keyboard for"
                                     << seq.toString(QKeySequence::PortableText);
                failed << c;
                continue;
            }
            const uint16_t mods = modifierMask(combo.keyboardModifiers());
            bool ok = true;
            // The first key code is the key itself; others are alternative places of the symbol.
            // Not owner_events: while the key is down, its release (and any key)
            // is reported to the root window too. Otherwise, with one of this
            // program's windows focused, the release would go to that window,
            // the key would stay held here and its next press would be lost.
            for (xcb_window_t root : m_roots) {
                for (uint16_t lock : m_lockMasks) {
                    xcb_void_cookie_t cookie =
                        xcb_grab_key_checked(m_connection, 0, root, uint16_t(mods | lock), codes[0],
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                    if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                        ok = false;
                        free(error);
                    }
                }
            }
            m_grabs.append(Grab{c, codes[0], mods});
            free(codes);
            if (!ok) {
                qWarning().noquote() << "Another program holds the key"
                                     << seq.toString(QKeySequence::PortableText);
                failed << c;
            }
        }
        xcb_flush(m_connection);
        return failed;
    }

    void ungrabAll()
    {
        for (const Grab &g : std::as_const(m_grabs)) {
            for (xcb_window_t root : m_roots) {
                for (uint16_t lock : m_lockMasks)
                    xcb_ungrab_key(m_connection, g.keycode, root, uint16_t(g.modifiers | lock));
            }
        }
        m_grabs.clear();
        const bool wasHeld = std::find(m_held.begin(), m_held.end(), true) != m_held.end();
        m_held.fill(false);
        // A round trip: the keys are free before this returns.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (wasHeld)
            emit activityChanged();
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    std::vector<xcb_window_t> m_roots;
    QVector<uint16_t> m_lockMasks;
    std::array<QKeySequence, CommandCount> m_keys{};
    QVector<Grab> m_grabs;
    std::array<bool, CommandCount> m_held{};

    bool m_suspended = false;
};

} // namespace

std::unique_ptr<GlobalKeys> GlobalKeys::create(QObject *parent)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        return std::make_unique<X11GlobalKeys>(x11->connection(), parent);
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<NoGlobalKeys>(
            QStringLiteral("Global keys cannot work in this Wayland session: it lets no program see keys "
                           "meant for another window. Transmitter switches still work."),
            parent);
    return std::make_unique<NoGlobalKeys>(
        QStringLiteral("Global keys need an X server, and this session has none (\"%1\"). "
                       "Transmitter switches still work.")
            .arg(platform),
        parent);
}

} // namespace vantoro::controls
