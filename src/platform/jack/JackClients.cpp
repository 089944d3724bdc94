/*
 * Keeps every JACK client the program has open and is used on one thread only. Before each look or
 * open, it asks each open client whether its server still answers, and closes them all when one
 * does not. The lookout is opened only when a look needs it and is then kept, while each device's
 * client is kept in devices until it is closed. openDevice opens a client a second time, after
 * closing all, when the server never ran it.
 */
#include "platform/jack/JackClients.h"

#include <algorithm>

namespace cmn
{
JackClients::JackClients (std::shared_ptr<const JackLibrary> jackToUse, juce::String nameOfLookout,
                          std::function<void()> onLookoutEnded)
    : jack (std::move (jackToUse)), lookoutName (std::move (nameOfLookout)), lookoutEnded (std::move (onLookoutEnded))
{
}

JackServerView JackClients::look()
{
    // If any client's server is gone, the lookout is closed with the rest, so the check below
    // opens a new one.
    closeAllIfAServerEnded();

    if (lookout == nullptr)
    {
        // Looking for a server that is not running is no news.
        const JackLibrary::HeldReports reports;
        auto opened = JackClient::openLookout (jack, lookoutName, lookoutEnded);

        if (opened.client == nullptr)
        {
            // A failure with no server running drops the held reports unwritten; any other failure
            // logs them before the view gives the reason.
            if (! opened.noServer)
                reports.writeToLog();

            return JackServerView::without (opened.error);
        }

        lookout = std::move (opened.client);
    }

    // The device clients' names are passed so that the program's own clients are not listed as
    // devices.
    return lookout->look (getOwnNames());
}

JackClient::Opened JackClients::openDevice (const JackClient::Plan& plan, std::function<void()> onConnectionsChanged)
{
    // The loop runs at most twice. If the first attempt comes back notRun, everything is closed
    // and the client is opened again; any result of the second attempt is returned as it is.
    for (int attempt = 1;; ++attempt)
    {
        closeAllIfAServerEnded();

        const JackLibrary::HeldReports reports;
        auto opened = JackClient::open (jack, plan, onConnectionsChanged);
        // The held reports are logged whether or not the open succeeded.
        reports.writeToLog();

        if (opened.client != nullptr)
        {
            // Kept so that later checks reach it and its name counts as the program's own.
            devices.push_back (opened.client);
            return opened;
        }

        if (! opened.notRun || attempt > 1)
            return opened;

        juce::Logger::writeToLog ("JACK: the server did not run " + plan.clientName + "; every client of the program is closed and it is opened again");
        closeAll();
    }
}

void JackClients::close (const std::shared_ptr<JackClient>& client)
{
    client->close();
    // The client is removed by pointer. A client that is not in devices is still closed, and
    // devices stays as it was.
    devices.erase (std::remove (devices.begin(), devices.end(), client), devices.end());
}

void JackClients::closeLookout()
{
    if (auto closing = std::exchange (lookout, nullptr))
        closing->close();
}

void JackClients::closeAllIfAServerEnded()
{
    // One client that does not answer is enough to close them all.
    const auto gone = [] (const std::shared_ptr<JackClient>& client) { return ! client->answers(); };

    if ((lookout != nullptr && gone (lookout)) || std::any_of (devices.begin(), devices.end(), gone))
        closeAll();
}

void JackClients::closeAll()
{
    // Both members are emptied before any client is ended or closed.
    std::vector<std::shared_ptr<JackClient>> all (std::exchange (devices, {}));

    if (auto closing = std::exchange (lookout, nullptr))
        all.push_back (closing);

    // Ended first, so no client is left playing or looked through.
    for (auto& client : all)
        client->end();

    for (auto& client : all)
        client->close();
}

juce::StringArray JackClients::getOwnNames() const
{
    // The server may have given a name with a number added (a second copy of the program).
    juce::StringArray names;

    // Only the devices' names are listed; the lookout's name is not.
    for (const auto& client : devices)
        names.add (client->getName());

    return names;
}
} // namespace cmn
