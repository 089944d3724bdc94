#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct _jack_client;

namespace kestrelon::e2e
{
/**
    A JACK client that holds its server still (SIGSTOP) the moment the server tells it
    that it is shutting down, until release(): a server that takes its time between
    telling its clients and closing their connections, as one with slow clients does.

    The server tells its clients in the order they came, so the clients opened before
    this one have had the news when it holds the server, and their connections stay
    open while it is held.
*/
class JackShutdownHold
{
public:
    JackShutdownHold (const juce::String& serverName, int serverPid);
    ~JackShutdownHold();

    JackShutdownHold (const JackShutdownHold&) = delete;
    JackShutdownHold& operator= (const JackShutdownHold&) = delete;

    bool isOpen() const noexcept        { return client != nullptr; }

    /** True from the moment the server is held until release(). */
    bool isHolding() const noexcept     { return held.load(); }

    /** Lets a held server go on (SIGCONT). */
    void release();

private:
    static void serverShutsDown (int code, const char* reason, void* arg);

    _jack_client* client = nullptr;
    const int pid;
    std::atomic<bool> told { false }, held { false };
};
} // namespace kestrelon::e2e
