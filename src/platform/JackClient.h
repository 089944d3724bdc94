#pragma once

#include "platform/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace cmn
{
/** What a look at the JACK server found: the other clients' audio ports, by client,
    and the server's rate and block size; or why there was no server to look at. */
struct JackServerView
{
    bool serverRuns = false;
    juce::String problem;                               // why not, in the player's words
    juce::StringArray sources, destinations;            // clients with audio outputs, with audio inputs
    std::map<juce::String, juce::StringArray> sourcePorts, destinationPorts;   // port names without the client's
    double sampleRate = 0.0;
    int bufferSize = 0;

    /** A source's output ports, or a destination's input ports; none for a client not seen. */
    juce::StringArray portsOf (const juce::String& clientName, bool ofSource) const;
};

/**
    One JACK client of the program (the audio device's, with its ports, or the device
    type's lookout, without), and everything the JACK library's callbacks reach: the
    audio callback, the ports that play, the connections of each port and whether the
    server has ended.

    The library may call into the client from its threads until the client is closed,
    in any order and, when the server ends, more than once; so the object is made and
    closed on the JackWorker's thread and deleted only after jack_client_close has
    returned, whatever happened to the audio device that used it.

    When the server ends, the client leaves the audio callback at once (the device
    manager hears audioDeviceStopped from the library's thread, as from a device that
    stops on its own) and calls the library no more; the client is closed later.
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
    };

    /** Opens a client without ports, on the worker, to look at the server through
        (look()): kept open, it also keeps a server that ends with its last client
        (jackd -T) running while the program makes its device's client. */
    static Opened openLookout (std::shared_ptr<const JackLibrary> jack, const juce::String& name);

    /** What the server has now, seen by this client; the program's own clients, named
        ownClientName, are no devices. On the worker. */
    JackServerView look (const juce::String& ownClientName) const;

    /** Opens the client on the worker: one port "in_N" per audio output of the input
        device, one "out_N" per audio input of the output device, activated, with the
        planned channels connected. The function is called, from a thread of the
        library's, whenever a connection of the client's ports changes. */
    static Opened open (std::shared_ptr<const JackLibrary> jack, const Plan& plan, std::function<void()> onConnectionsChanged);

    ~JackClient();

    /** Deactivates and closes the client, on the worker; the library calls nothing
        of it afterwards. */
    void close();

    //==============================================================================
    /** Hands the audio to this callback (null: none) and returns the one it had. */
    juce::AudioIODeviceCallback* exchangeCallback (juce::AudioIODeviceCallback* newCallback);

    juce::AudioIODeviceCallback* getCallback() const noexcept   { return currentCallback.load(); }
    bool hasCallback() const noexcept                           { return getCallback() != nullptr; }

    /** Which of the ports play; channels past the ports are ignored. */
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
    int getXruns() const noexcept           { return xruns.load(); }
    double getSampleRate() const;
    int getBufferSize() const;
    int getLatency (bool forInput) const;

private:
    JackClient (std::shared_ptr<const JackLibrary> jack, jack_client_t* client);

    static int processCallback (jack_nframes_t numFrames, void* arg);
    static int xrunCallback (void* arg);
    static void portConnectCallback (jack_port_id_t a, jack_port_id_t b, int connect, void* arg);
    static void serverEndedCallback (jack_status_t, const char*, void* arg);

    void process (jack_nframes_t numFrames);
    void noteConnection (jack_port_id_t port, int change);
    bool registerPorts (const JackServerView& view, const Plan& plan);
    void connectPlanned (const Plan& plan);
    static juce::BigInteger connected (const std::vector<std::atomic<int>>& counts);

    const std::shared_ptr<const JackLibrary> jack;
    jack_client_t* const client;
    std::function<void()> connectionsChanged;

    std::vector<jack_port_t*> inputPorts, outputPorts;
    std::vector<juce::String> inputPortNames, outputPortNames;      // full names, to know a port by
    juce::StringArray inputChannelNames, outputChannelNames;
    juce::BigInteger openedInputs, openedOutputs;
    std::vector<std::atomic<int>> inputConnections, outputConnections;

    // The audio side, under callbackLock: sized when the ports are made, so the audio
    // thread never allocates.
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::vector<jack_port_t*> activeInputs, activeOutputs;
    int numActiveInputs = 0, numActiveOutputs = 0;
    std::vector<const float*> inputBuffers;
    std::vector<float*> outputBuffers;

    std::atomic<juce::AudioIODeviceCallback*> currentCallback { nullptr };
    std::atomic<bool> serverEnded { false };
    std::atomic<int> xruns { 0 };
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (JackClient)
};
} // namespace cmn
