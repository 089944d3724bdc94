#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace cmn
{
/**
    What a device type whose devices are clients of a sound server running apart from
    the program (JACK) can do beyond the framework's device type: say why it has no
    devices, keep the server in view while it is in use, and notice the server running
    again after it has ended.

    Message thread only.
*/
class ServerDeviceType
{
public:
    virtual ~ServerDeviceType() = default;

    /** Why the last look for devices found none, in the player's words ("No JACK server
        is running"); empty when it found some or cannot say. */
    virtual juce::String getWhyNoDevices() const = 0;

    /** Whether the server ran at the last look. */
    virtual bool isServerRunning() const = 0;

    /** While the type is in use (the current device type) it keeps the server in view:
        it notices the server ending, looks for it every watchIntervalMs while it is away,
        and calls the function, on the message thread, after every change of its device
        lists. An empty function: no longer in use; between looks the type then keeps
        nothing open on the server. */
    virtual void keepInView (std::function<void()> onDevicesChanged) = 0;

    /** Looks for the server every watchIntervalMs, off the message thread. After each
        look that finds it running, the device lists are those of that look and the
        function is called (on the message thread) until stopWatchingForServer(). A
        second call replaces the first. */
    virtual void watchForServer (std::function<void()> onServerRunning) = 0;

    virtual void stopWatchingForServer() = 0;

    static constexpr int watchIntervalMs = 1500;
};
} // namespace cmn
