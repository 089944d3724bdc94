#include "JackServerTrap.h"

#include <jack/jack.h>

#include <csignal>

namespace kestrelon::e2e
{
JackServerTrap::JackServerTrap (const juce::String& serverName, int serverPid, const juce::String& clientName)
    : pid (serverPid), name (clientName.toStdString())
{
    jack_status_t status {};
    client = jack_client_open ("e2e-server-trap", (jack_options_t) (JackNoStartServer | JackServerName),
                               &status, serverName.toRawUTF8());

    if (client == nullptr)
        return;

    jack_set_client_registration_callback (client, clientRegistered, this);

    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackServerTrap::~JackServerTrap()
{
    // On a server that has gone: returns at once.
    if (client != nullptr)
        jack_client_close (client);
}

void JackServerTrap::clientRegistered (const char* clientName, int registered, void* arg)
{
    auto& self = *static_cast<JackServerTrap*> (arg);

    // Only kill(): this runs on a thread of the library's. Once.
    if (registered != 0 && clientName != nullptr && self.name == clientName && ! self.sprung.exchange (true))
        ::kill (self.pid, SIGTERM);
}
} // namespace kestrelon::e2e
