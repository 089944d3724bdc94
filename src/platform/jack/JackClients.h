#pragma once

#include "platform/jack/JackClient.h"

#include <memory>
#include <vector>

namespace cmn
{
/**
    Every client the program has open on the JACK server: the device type's lookout and
    the audio devices' clients. The JackWorker's thread alone uses it.

    The JACK library keeps state for the whole process (the server's shared memory,
    how to wake each client) while any of its clients is open. A client opened while a
    client of an ended server is still open takes that state over: it may wait to be
    woken where the new server never wakes it, so it stays silent; or the library,
    knowing the server has ended, deletes the old clients itself, under the program's
    hands. So before a client is opened, every open client is asked whether its server
    still answers; when one does not, all are ended and closed first, and the library
    starts afresh. A device's client the server does not run in time is taken for the
    same fault: all are closed and it is opened once more.
*/
class JackClients
{
public:
    /** The function is called, from any thread, when the lookout's server ends. */
    JackClients (std::shared_ptr<const JackLibrary> jack, juce::String lookoutName, std::function<void()> onLookoutEnded);

    /** What the server has now, through the lookout (opened when there is none, and
        kept open until closeLookout()). */
    JackServerView look();

    /** Opens an audio device's client (JackClient::open). */
    JackClient::Opened openDevice (const JackClient::Plan& plan, std::function<void()> onConnectionsChanged);

    /** Closes a client that openDevice() gave. */
    void close (const std::shared_ptr<JackClient>& client);

    void closeLookout();

    /** Ends and closes every client. */
    void closeAll();

private:
    void closeAllIfAServerEnded();
    juce::StringArray getOwnNames() const;

    const std::shared_ptr<const JackLibrary> jack;
    const juce::String lookoutName;
    const std::function<void()> lookoutEnded;
    std::shared_ptr<JackClient> lookout;
    std::vector<std::shared_ptr<JackClient>> devices;

    JUCE_DECLARE_NON_COPYABLE (JackClients)
};
} // namespace cmn
