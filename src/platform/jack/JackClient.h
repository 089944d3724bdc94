#pragma once

#include "platform/jack/JackLibrary.h"
#include "platform/jack/JackServerView.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace cmn
{
/**
    One JACK client of the program (the audio device's, with its ports, or the device
    type's lookout, without), and everything the JACK library's callbacks reach: the
    audio callback, the ports that play, the connections of each port and whether the
    server has ended.

    The library may call into the client from its threads until the client is closed,
    in any order and, when the server ends, more than once and from two threads at
    once; so the object is made and closed on the JackWorker's thread (JackClients)
    and deleted only after jack_client_close has returned, whatever happened to the
    audio device that used it. The library cancels its own threads when a client
    closes, at any instruction; the callbacks hold off that cancellation until they
    have let go of every lock they took.

    When the server ends, the client leaves the audio callback at once (the device
    manager hears audioDeviceStopped from the library's thread, as from a device that
    stops on its own) and calls the library no more; the client is closed later.

    What other threads ask of it (rate, block size, latency, connections) it keeps
    itself, so the message thread never calls the library.
*/
class JackClient
{
public:
    /** What to open: the client's name and, for each direction, the other client whose
        ports the program's ports connect to and which of those ports to connect. */
    struct Plan
    {
        juce::String clientName;
        juce::String inputDevice, outputDevice;
        juce::BigInteger inputChannels, outputChannels;
    };

    struct Opened
    {
        std::shared_ptr<JackClient> client;
        juce::String error;

        /** Opened and activated, but the server never ran it: the library may still
            hold what it knew of an earlier server (see JackClients). */
        bool notRun = false;

        /** The server was not there to ask (none runs under the name). */
        bool noServer = false;
    };

    /** How long an opened client may wait for the server to run it for the first time. */
    static constexpr int firstCycleTimeoutMs = 4000;

    /** Opens a client without ports, to look at the server through (look()); the
        function is called, from a thread of the library's, when its server ends. On the
        worker. */
    static Opened openLookout (std::shared_ptr<const JackLibrary> jack, const juce::String& name,
                               std::function<void()> onServerEnded);

    /** Opens the device's client on the worker: one port "in_N" per audio output of the
        input device, one "out_N" per audio input of the output device, activated, with
        the planned channels connected, and run by the server at least once. The function
        is called, from a thread of the library's, whenever a connection of the client's
        ports changes. */
    static Opened open (std::shared_ptr<const JackLibrary> jack, const Plan& plan, std::function<void()> onConnectionsChanged);

    ~JackClient();

    /** What the server has now, seen by this client; the program's own clients, by the
        names given, are no devices. On the worker. */
    JackServerView look (const juce::StringArray& ownClientNames) const;

    /** Asks the server something through this client, on the worker: false when its
        server has ended or does not answer, though the library has not said so yet. */
    bool answers() const;

    /** The name the server gave the client: its own, or with a number added when
        another client had it. */
    const juce::String& getName() const noexcept    { return name; }

    /** The server has gone, or the client is given up on: the audio callback is left
        (and told so) and the library is called no more but to close the client. Any
        thread; the first call counts. */
    void end();

    /** Deactivates and closes the client, on the worker; the library calls nothing
        of it afterwards. A client whose server has gone, or does not answer, is first
        given up to lastNotesTimeoutMs for the library's thread that hears the server to
        take in the server's last notes and end. */
    void close();

    //==============================================================================
    /** Hands the audio to this callback (null: none) and tells the one it had that it
        has stopped. False when the server has ended: then no callback is taken. */
    bool setCallback (juce::AudioIODeviceCallback* newCallback);

    juce::AudioIODeviceCallback* getCallback() const noexcept   { return currentCallback.load(); }
    bool hasCallback() const noexcept                           { return getCallback() != nullptr; }

    /** Which of the ports play; channels past the ports are ignored. The outputs that
        do not play are kept silent. */
    void setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs);

    /** The ports that have at least one connection now, as far as the library has told. */
    juce::BigInteger getConnectedInputs() const     { return connected (inputConnections); }
    juce::BigInteger getConnectedOutputs() const    { return connected (outputConnections); }

    /** The ports that opening connected. */
    const juce::BigInteger& getOpenedInputs() const noexcept    { return openedInputs; }
    const juce::BigInteger& getOpenedOutputs() const noexcept   { return openedOutputs; }

    /** The other clients' port names the ports were made for. */
    const juce::StringArray& getInputChannelNames() const noexcept   { return inputChannelNames; }
    const juce::StringArray& getOutputChannelNames() const noexcept  { return outputChannelNames; }

    bool hasServerEnded() const noexcept    { return serverEnded.load(); }
    /** How long a client whose server has gone is given, before it is closed anyway,
        for the thread that hears the server to end. */
    static constexpr int lastNotesTimeoutMs = 2000;
    int getXruns() const noexcept           { return xruns.load(); }

    /** How many times the server has run the client. */
    juce::uint64 getCycles() const noexcept { return cycles.load(); }

    /** As the server last said; 0 once it has ended. */
    double getSampleRate() const noexcept;
    int getBufferSize() const noexcept;
    int getLatency (bool forInput) const noexcept;

private:
    JackClient (std::shared_ptr<const JackLibrary> jack, jack_client_t* client);

    static Opened openAndActivate (std::shared_ptr<const JackLibrary> jack, const juce::String& name,
                                   const std::function<juce::String (JackClient&)>& prepare);

    static int processCallback (jack_nframes_t numFrames, void* arg);
    static int xrunCallback (void* arg);
    static int bufferSizeCallback (jack_nframes_t numFrames, void* arg);
    static int sampleRateCallback (jack_nframes_t rate, void* arg);
    static void latencyCallback (jack_latency_callback_mode_t, void* arg);
    static void portConnectCallback (jack_port_id_t a, jack_port_id_t b, int connect, void* arg);
    static void serverEndedCallback (jack_status_t, const char*, void* arg);

    void process (jack_nframes_t numFrames);
    void noteConnection (jack_port_id_t port, int change);
    void updateLatencies();
    juce::String registerPorts (const JackServerView& view, const Plan& plan);
    void setCallbacks();
    void connectPlanned (const Plan& plan);
    bool waitForFirstCycle() const;
    bool serverAnswers() const;
    void waitForTheServersLastNotes() const;
    static juce::BigInteger connected (const std::vector<std::atomic<int>>& counts);

    const std::shared_ptr<const JackLibrary> jack;
    jack_client_t* const client;
    juce::String name;
    std::function<void()> connectionsChanged, serverEndedNotice;

    std::vector<jack_port_t*> inputPorts, outputPorts;
    std::vector<juce::String> inputPortNames, outputPortNames;      // full names, to know a port by
    juce::StringArray inputChannelNames, outputChannelNames;
    juce::BigInteger openedInputs, openedOutputs;
    std::vector<std::atomic<int>> inputConnections, outputConnections;

    // The audio side, under callbackLock: sized when the ports are made, so the audio
    // thread never allocates.
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::vector<jack_port_t*> activeInputs;
    std::vector<char> outputPlays;
    int numActiveInputs = 0;
    std::vector<const float*> inputBuffers;
    std::vector<float*> outputBuffers;

    std::atomic<juce::AudioIODeviceCallback*> currentCallback { nullptr };
    std::atomic<bool> serverEnded { false }, toldServerEnded { false };
    std::atomic<pid_t> toldOnThread { 0 };
    std::atomic<int> xruns { 0 };
    std::atomic<juce::uint64> cycles { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> bufferSize { 0 }, inputLatency { 0 }, outputLatency { 0 };
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (JackClient)
};
} // namespace cmn
