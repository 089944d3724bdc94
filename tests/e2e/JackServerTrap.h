#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct _jack_client;

namespace kestrelon::e2e
{
/**
    A JACK client that ends its server (SIGTERM) the moment another client joins it under
    a given name: a server that stops just as the program opens a client on it.

    The server tells its clients of a new one on a thread of the library's, a fraction of
    a millisecond after it let the client in, while that client goes on making its ports
    and starting; the server, ending, refuses some of that.
*/
class JackServerTrap
{
public:
    JackServerTrap (const juce::String& serverName, int serverPid, const juce::String& clientName);
    ~JackServerTrap();

    JackServerTrap (const JackServerTrap&) = delete;
    JackServerTrap& operator= (const JackServerTrap&) = delete;

    bool isOpen() const noexcept        { return client != nullptr; }

    /** True once the server has been sent its end. */
    bool hasSprung() const noexcept     { return sprung.load(); }

private:
    static void clientRegistered (const char* clientName, int registered, void* arg);

    _jack_client* client = nullptr;
    const int pid;
    const std::string name;
    std::atomic<bool> sprung { false };
};
} // namespace kestrelon::e2e
