#include "winsvc/windoweffectsupport.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantoro::windoweffectsupport {

namespace {

struct FreeReply {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

/// An atom the server already knows, or none: asking creates nothing.
xcb_atom_t existingAtom(xcb_connection_t *c, const QByteArray &name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

/// The screen number of the display name (":0.1" is screen 1).
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon + 1);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

xcb_window_t rootWindow(xcb_connection_t *c, int screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    xcb_window_t first = XCB_WINDOW_NONE;
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
        if (first == XCB_WINDOW_NONE)
            first = it.data->root;
        if (i == screen)
            return it.data->root;
    }
    return first;
}

/// The window manager lists the states it carries out on the root window.
bool listsKeepAbove(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t supported = existingAtom(c, QByteArrayLiteral("_NET_SUPPORTED"));
    const xcb_atom_t above = existingAtom(c, QByteArrayLiteral("_NET_WM_STATE_ABOVE"));
    if (supported == XCB_ATOM_NONE || above == XCB_ATOM_NONE)
        return false;
    // A window manager lists a few dozen states; the bound only keeps a
    // broken property from being read whole.
    constexpr uint32_t MostAtoms = 4096;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, MostAtoms), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == above)
            return true;
    }
    return false;
}

/// The name the window manager gives itself on its check window, or empty.
QByteArray windowManagerName(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t check = existingAtom(c, QByteArrayLiteral("_NET_SUPPORTING_WM_CHECK"));
    const xcb_atom_t name = existingAtom(c, QByteArrayLiteral("_NET_WM_NAME"));
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> window(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!window || window->type != XCB_ATOM_WINDOW || window->format != 32 ||
        xcb_get_property_value_length(window.get()) < int(sizeof(xcb_window_t)))
        return {};
    const xcb_window_t wm = *static_cast<const xcb_window_t *>(xcb_get_property_value(window.get()));
    constexpr uint32_t LongestName = 64; // in 32-bit units
    Reply<xcb_get_property_reply_t> text(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, name, XCB_GET_PROPERTY_TYPE_ANY, 0, LongestName), nullptr));
    if (!text || text->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(text.get())),
                      xcb_get_property_value_length(text.get()));
}

/// A compositing manager holds the selection _NET_WM_CM_S<screen>.
bool hasCompositor(xcb_connection_t *c, int screen)
{
    const xcb_atom_t selection = existingAtom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
    if (selection == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace

std::optional<X11Answer> askX11()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c))
        return std::nullopt;
    const int screen = screenNumber();
    const xcb_window_t root = rootWindow(c, screen);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    X11Answer answer;
    answer.keepAbove = listsKeepAbove(c, root);
    // The X window manager of the Weston compositor (its XWayland) holds the
    // compositing selection but draws every window opaque whatever opacity it asks for.
    answer.compositing = hasCompositor(c, screen) && windowManagerName(c, root) != "Weston WM";
    return answer;
}

} // namespace vantoro::windoweffectsupport
