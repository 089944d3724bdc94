#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestrelon::e2e
{
/** A small HTTP server on 127.0.0.1 for the program's web requests: it answers every
    GET with what the reply function gives for the request's path, and keeps the
    paths it was asked for. */
class LoopbackWebServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::String contentType = "text/plain";
        juce::String body;
    };

    using ReplyFunction = std::function<Reply (const juce::String& path)>;

    explicit LoopbackWebServer (ReplyFunction replyFunction);
    ~LoopbackWebServer() override;

    bool isListening() const noexcept           { return port > 0; }

    /** "http://127.0.0.1:<port>/". */
    juce::String getAddress() const;

    /** The paths asked for so far, in order. */
    juce::StringArray getRequestedPaths() const;

private:
    void run() override;
    void answer (juce::StreamingSocket& connection);

    ReplyFunction reply;
    juce::StreamingSocket listener;
    int port = 0;
    mutable juce::CriticalSection lock;
    juce::StringArray requestedPaths;
};
} // namespace kestrelon::e2e
