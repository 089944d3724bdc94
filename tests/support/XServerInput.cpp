/*
 * Sends synthetic pointer and key events through the X server's XTest extension, and asks the
 * server about a component's window. The constructor keeps the display only if XTest is present,
 * so each later null-display check is also the availability check. Without a display, the queries
 * return false and the senders do nothing. A window is found through the component's peer's native
 * handle. Each click and key press ends with XSync, so the server has taken the events before the
 * call returns.
 */
#include "support/XServerInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kestrelon::test
{
// Only this file sees the Xlib types; the header just declares Connection, so it needs no X11
// includes.
struct XServerInput::Connection
{
    // Stays null when no display could be opened or when the display has no XTest.
    Display* display = nullptr;
};

XServerInput::XServerInput()
    : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    // Only the yes-or-no answer of XTestQueryExtension is used; the four values it fills in are
    // ignored.
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (connection->display != nullptr
        && ! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        // A display without XTest is closed and dropped, so isAvailable gives false and the event
        // senders turn into no-ops.
        XCloseDisplay (connection->display);
        connection->display = nullptr;
    }
}

XServerInput::~XServerInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XServerInput::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

namespace
{
/** The X window of the component's peer; none when it is on no peer. */
Window windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    // On X the peer's native handle holds the window id in a pointer, so it goes through
    // pointer_sized_uint before the cast to Window; 0 means no window in the checks below.
    return peer != nullptr ? (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}
} // namespace

bool XServerInput::isOnScreen (const juce::Component& component) const
{
    const auto window = windowOf (component);
    XWindowAttributes attributes {};

    // IsViewable needs the window and all of its ancestors mapped; a mapped window under an
    // unmapped parent reports IsUnviewable and counts as not on screen.
    return connection->display != nullptr && window != 0
        && XGetWindowAttributes (connection->display, window, &attributes) != 0
        && attributes.map_state == IsViewable;
}

bool XServerInput::hasInputFocus (const juce::Component& component) const
{
    const auto window = windowOf (component);
    Window focused = 0;
    int revertTo = 0;

    if (connection->display == nullptr || window == 0)
        return false;

    // Only an exact match counts: focus held by any other window, a child window included, gives
    // false.
    XGetInputFocus (connection->display, &focused, &revertTo);
    return focused == window;
}

void XServerInput::click (juce::Point<int> screenPosition)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    constexpr unsigned int leftButton = 1;
    // Screen -1 means the current screen; the pointer moves first so the server delivers the press
    // and release to the window under that point.
    XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent (display, leftButton, True, CurrentTime);
    XTestFakeButtonEvent (display, leftButton, False, CurrentTime);
    // Waits until the server has processed the requests; the program still handles the events only
    // on a later turn of its message loop.
    XSync (display, False);
}

void XServerInput::click (const juce::Component& component, juce::Point<int> inComponent)
{
    click (component.localPointToGlobal (inComponent));
}

void XServerInput::clickCentreOf (const juce::Component& component)
{
    click (component, component.getLocalBounds().getCentre());
}

void XServerInput::key (const char* keySymbolName)
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    // A name X does not know, or a key symbol missing from the keyboard map, gives code 0, and the
    // assertion stops debug builds there.
    const auto code = XKeysymToKeycode (display, XStringToKeysym (keySymbolName));
    jassert (code != 0);

    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    XSync (display, False);
}
} // namespace kestrelon::test
