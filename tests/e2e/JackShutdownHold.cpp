#include "JackShutdownHold.h"

#include <jack/jack.h>

#include <csignal>

namespace kestrelon::e2e
{
JackShutdownHold::JackShutdownHold (const juce::String& serverName, int serverPid)
    : pid (serverPid)
{
    jack_status_t status {};
    client = jack_client_open ("e2e-shutdown-hold", (jack_options_t) (JackNoStartServer | JackServerName),
                               &status, serverName.toRawUTF8());

    if (client == nullptr)
        return;

    jack_on_info_shutdown (client, [] (jack_status_t code, const char* reason, void* arg)
                           {
                               serverShutsDown ((int) code, reason, arg);
                           }, this);
    jack_activate (client);
}

JackShutdownHold::~JackShutdownHold()
{
    release();

    // On a server that has gone: returns at once.
    if (client != nullptr)
        jack_client_close (client);
}

void JackShutdownHold::serverShutsDown (int, const char*, void* arg)
{
    auto& self = *static_cast<JackShutdownHold*> (arg);

    // Only kill(): this runs on a thread of the library's. Once: the library may say it twice.
    if (! self.told.exchange (true))
    {
        self.held = true;
        ::kill (self.pid, SIGSTOP);
    }
}

void JackShutdownHold::release()
{
    if (held.exchange (false))
        ::kill (pid, SIGCONT);
}
} // namespace kestrelon::e2e
