/*
 * Wraps one JACK client. openLookout makes a client without ports for reading the server's state;
 * open makes the playing client, with one port per channel of the chosen devices, and connects the
 * planned channels. look reads the sample rate, buffer size and other clients' ports into a
 * JackServerView. The library calls the process, xrun, port-connect and shutdown callbacks on its
 * own threads, and callbackLock guards the device callback and active port lists they share with
 * the setters. serverEnded, set once at shutdown, turns later queries into zeros; close must run
 * before destruction.
 */
#include "platform/JackClient.h"

#include <cstring>

namespace cmn
{
namespace
{
    /** The library's list of port names, freed with the library's own function. */
    class PortList
    {
    public:
        // getPorts may give nullptr when no port matches; both forEach and the destructor allow
        // for that.
        PortList (const JackLibrary& jackToUse, jack_client_t* client, unsigned long flags)
            : jack (jackToUse), names (jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags)) {}

        ~PortList()
        {
            if (names != nullptr)
                jack.free (names);
        }

        template <typename Fn>
        void forEach (Fn&& fn) const
        {
            // The library's list ends at a null entry.
            for (auto** name = names; name != nullptr && *name != nullptr; ++name)
                fn (juce::String::fromUTF8 (*name));
        }

    private:
        const JackLibrary& jack;
        const char** names;

        JUCE_DECLARE_NON_COPYABLE (PortList)
    };

    /** Each client's ports of one direction, in the server's order, and the clients in the
        order their first port came. */
    void collectPorts (const PortList& ports, const juce::String& ownClientName,
                       juce::StringArray& clients, std::map<juce::String, juce::StringArray>& portsByClient)
    {
        // Full names have the form client:port; for example "system:capture_1" gives client
        // "system" and port "capture_1".
        ports.forEach ([&] (const juce::String& fullName)
        {
            const auto clientName = fullName.upToFirstOccurrenceOf (":", false, false);

            // The program's own client is left out, so it never lists itself as a device.
            if (clientName == ownClientName)
                return;

            // Each client is kept once, at the place of its first port.
            clients.addIfNotAlreadyThere (clientName);
            portsByClient[clientName].add (fullName.fromFirstOccurrenceOf (":", false, false));
        });
    }

    jack_client_t* openClient (const JackLibrary& jack, const juce::String& name, jack_status_t& status)
    {
        // Never a server started on the program's behalf: the player runs it, or not.
        status = {};
        return jack.clientOpen (name.toRawUTF8(), JackNoStartServer, &status);
    }
} // namespace

//==============================================================================
juce::StringArray JackServerView::portsOf (const juce::String& clientName, bool ofSource) const
{
    const auto& ports = ofSource ? sourcePorts : destinationPorts;
    // An unknown client gives an empty list, which means zero channels.
    const auto found = ports.find (clientName);
    return found != ports.end() ? found->second : juce::StringArray();
}

//==============================================================================
JackClient::Opened JackClient::openLookout (std::shared_ptr<const JackLibrary> jack, const juce::String& name)
{
    jack_status_t status {};
    auto* handle = openClient (*jack, name, status);

    if (handle == nullptr)
        return { nullptr, JackLibrary::describeOpenFailure (status) };

    // Made before onInfoShutdown, so that its address can be the callback's argument.
    std::shared_ptr<JackClient> client (new JackClient (jack, handle));

    // Told when the server ends, so it is not looked through afterwards.
    jack->onInfoShutdown (handle, serverEndedCallback, client.get());

    // A failed activation closes the client here, because the destructor asserts that close has
    // run.
    if (jack->activate (handle) != 0)
    {
        client->close();
        return { nullptr, "The JACK server did not let the program start" };
    }

    return { client, {} };
}

JackServerView JackClient::look (const juce::String& ownClientName) const
{
    JackServerView view;

    // After a shutdown the library is not asked; the view only reports that no server runs.
    if (serverEnded.load())
    {
        view.problem = "No JACK server is running";
        return view;
    }

    view.serverRuns = true;
    view.sampleRate = (double) jack->getSampleRate (client);
    view.bufferSize = (int) jack->getBufferSize (client);

    // A client with audio outputs is a device to take input from, and the other way round.
    collectPorts (PortList (*jack, client, JackPortIsOutput), ownClientName, view.sources, view.sourcePorts);
    collectPorts (PortList (*jack, client, JackPortIsInput), ownClientName, view.destinations, view.destinationPorts);
    return view;
}

JackClient::Opened JackClient::open (std::shared_ptr<const JackLibrary> jack, const Plan& plan,
                                     std::function<void()> onConnectionsChanged)
{
    jack_status_t status {};
    auto* handle = openClient (*jack, plan.clientName, status);

    if (handle == nullptr)
        return { nullptr, JackLibrary::describeOpenFailure (status) };

    std::shared_ptr<JackClient> client (new JackClient (jack, handle));
    // Stored before the port-connect callback is registered, so that callback never finds it
    // unset.
    client->connectionsChanged = std::move (onConnectionsChanged);

    // The ports are made for the other clients as they are now, seen by this client.
    if (! client->registerPorts (client->look (plan.clientName), plan))
    {
        // Closed before returning, because the destructor asserts that close has run.
        client->close();
        return { nullptr, "The JACK server did not let the program make its ports" };
    }

    // Every callback gets this raw pointer, so the caller must close the client, which deactivates
    // it, before the last shared_ptr goes.
    auto* arg = client.get();
    jack->setProcessCallback (handle, processCallback, arg);
    jack->setXrunCallback (handle, xrunCallback, arg);
    jack->setPortConnectCallback (handle, portConnectCallback, arg);

    // Only this one: the library may call both shutdown callbacks, one after the other.
    jack->onInfoShutdown (handle, serverEndedCallback, arg);

    if (jack->activate (handle) != 0)
    {
        client->close();
        return { nullptr, "The JACK server did not let the program start" };
    }

    // Connections are made only after activate, because JACK connects ports only of an active
    // client.
    client->connectPlanned (plan);
    return { client, {} };
}

JackClient::JackClient (std::shared_ptr<const JackLibrary> jackToUse, jack_client_t* clientToUse)
    : jack (std::move (jackToUse)), client (clientToUse)
{
}

JackClient::~JackClient()
{
    jassert (closed);
}

bool JackClient::registerPorts (const JackServerView& view, const Plan& plan)
{
    // The channels are the other client's port names; for example plan.inputDevice "system" with
    // capture_1 and capture_2 gives two input channels.
    inputChannelNames = view.portsOf (plan.inputDevice, true);
    outputChannelNames = view.portsOf (plan.outputDevice, false);

    const auto make = [this] (int count, const char* prefix, unsigned long flags,
                              std::vector<jack_port_t*>& ports, std::vector<juce::String>& names)
    {
        for (int i = 1; i <= count; ++i)
        {
            // Ports are named by prefix and a 1-based number (in_1, in_2, out_1); portName returns
            // the full name with the client in front, which connect and noteConnection match
            // against.
            auto* port = jack->portRegister (client, (prefix + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);

            // One failure ends the whole registration; ports made so far stay with the client
            // until close.
            if (port == nullptr)
                return false;

            ports.push_back (port);
            names.push_back (juce::String::fromUTF8 (jack->portName (port)));
        }

        return true;
    };

    if (! make (inputChannelNames.size(), "in_", JackPortIsInput, inputPorts, inputPortNames)
         || ! make (outputChannelNames.size(), "out_", JackPortIsOutput, outputPorts, outputPortNames))
        return false;

    // Built anew at the port count, because a vector of atomics cannot be resized.
    inputConnections = std::vector<std::atomic<int>> (inputPorts.size());
    outputConnections = std::vector<std::atomic<int>> (outputPorts.size());
    // Sized to the full port count, so setActiveChannels and process never grow them.
    activeInputs.resize (inputPorts.size());
    activeOutputs.resize (outputPorts.size());
    inputBuffers.resize (inputPorts.size() + 1);
    outputBuffers.resize (outputPorts.size() + 1);
    return true;
}

void JackClient::connectPlanned (const Plan& plan)
{
    // A channel whose connection the server refuses stays silent, as one the player
    // never chose; it plays once it is connected (from outside too).
    for (int i = 0; i < (int) inputPorts.size(); ++i)
        if (plan.inputChannels[i]
             && jack->connect (client, (plan.inputDevice + ":" + inputChannelNames[i]).toRawUTF8(),
                               inputPortNames[(size_t) i].toRawUTF8()) == 0)
            openedInputs.setBit (i);

    // Outputs connect the other way: this client's port is the source and the device's port the
    // destination.
    for (int i = 0; i < (int) outputPorts.size(); ++i)
        if (plan.outputChannels[i]
             && jack->connect (client, outputPortNames[(size_t) i].toRawUTF8(),
                               (plan.outputDevice + ":" + outputChannelNames[i]).toRawUTF8()) == 0)
            openedOutputs.setBit (i);
}

void JackClient::close()
{
    // exchange makes every call after the first return at once.
    if (std::exchange (closed, true))
        return;

    // A server that has ended answers nothing: both calls return at once.
    jack->deactivate (client);
    jack->clientClose (client);
}

//==============================================================================
juce::AudioIODeviceCallback* JackClient::exchangeCallback (juce::AudioIODeviceCallback* newCallback)
{
    // Under callbackLock, so process never sees the callback change within a block.
    const juce::ScopedLock sl (callbackLock);

    // After a shutdown no callback is installed, since serverEndedCallback has already told the
    // old one that it stopped and would not tell a new one.
    if (serverEnded.load())
        newCallback = nullptr;

    // currentCallback is kept equal to callback, as an atomic, for readers outside the lock.
    currentCallback.store (newCallback);
    return std::exchange (callback, newCallback);
}

void JackClient::setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    const juce::ScopedLock sl (callbackLock);

    // Rebuilt from scratch with active ports packed to the front in port order; for example input
    // bits 0 and 2 give activeInputs [port 0, port 2] and numActiveInputs 2.
    numActiveInputs = 0;
    numActiveOutputs = 0;

    for (int i = 0; i < (int) inputPorts.size(); ++i)
        if (inputs[i])
            activeInputs[(size_t) numActiveInputs++] = inputPorts[(size_t) i];

    for (int i = 0; i < (int) outputPorts.size(); ++i)
        if (outputs[i])
            activeOutputs[(size_t) numActiveOutputs++] = outputPorts[(size_t) i];
}

juce::BigInteger JackClient::connected (const std::vector<std::atomic<int>>& counts)
{
    juce::BigInteger result;

    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i].load() > 0)
            result.setBit ((int) i);

    return result;
}

double JackClient::getSampleRate() const
{
    return serverEnded.load() ? 0.0 : (double) jack->getSampleRate (client);
}

int JackClient::getBufferSize() const
{
    return serverEnded.load() ? 0 : (int) jack->getBufferSize (client);
}

int JackClient::getLatency (bool forInput) const
{
    if (serverEnded.load())
        return 0;

    int latency = 0;

    // Takes the largest maximum over the ports; ranges with maxima 256 and 512 give 512.
    for (auto* port : forInput ? inputPorts : outputPorts)
    {
        jack_latency_range_t range {};
        jack->portGetLatencyRange (port, forInput ? JackCaptureLatency : JackPlaybackLatency, &range);
        latency = juce::jmax (latency, (int) range.max);
    }

    return latency;
}

//==============================================================================
int JackClient::processCallback (jack_nframes_t numFrames, void* arg)
{
    // Always returns 0, because a nonzero answer makes JACK drop the client.
    static_cast<JackClient*> (arg)->process (numFrames);
    return 0;
}

void JackClient::process (jack_nframes_t numFrames)
{
    // Runs on JACK's realtime thread; the lock makes it wait for exchangeCallback,
    // setActiveChannels and the shutdown callback.
    const juce::ScopedLock sl (callbackLock);

    // Without a callback the outputs are zeroed, so the ports do not play whatever the buffers
    // held.
    if (callback == nullptr)
    {
        for (auto* port : outputPorts)
            if (auto* out = static_cast<float*> (jack->portGetBuffer (port, numFrames)))
                std::memset (out, 0, sizeof (float) * numFrames);

        return;
    }

    int numIns = 0, numOuts = 0;

    // A port whose buffer the library does not give is skipped, so the counts passed on can be
    // below the active counts.
    for (int i = 0; i < numActiveInputs; ++i)
        if (auto* in = static_cast<const float*> (jack->portGetBuffer (activeInputs[(size_t) i], numFrames)))
            inputBuffers[(size_t) numIns++] = in;

    for (int i = 0; i < numActiveOutputs; ++i)
        if (auto* out = static_cast<float*> (jack->portGetBuffer (activeOutputs[(size_t) i], numFrames)))
            outputBuffers[(size_t) numOuts++] = out;

    // With no buffers at all, the callback is not called.
    if (numIns + numOuts > 0)
        callback->audioDeviceIOCallbackWithContext (inputBuffers.data(), numIns, outputBuffers.data(), numOuts,
                                                    (int) numFrames, {});
}

int JackClient::xrunCallback (void* arg)
{
    // Only counted here, on the library's thread; nothing else is done for an xrun.
    ++static_cast<JackClient*> (arg)->xruns;
    return 0;
}

void JackClient::portConnectCallback (jack_port_id_t a, jack_port_id_t b, int connect, void* arg)
{
    auto& self = *static_cast<JackClient*> (arg);

    // After a shutdown no port is looked up, since the library is no longer asked.
    if (self.serverEnded.load())
        return;

    // Both ends of the connection are noted; an end that is not one of this client's ports changes
    // no count.
    self.noteConnection (a, connect != 0 ? 1 : -1);
    self.noteConnection (b, connect != 0 ? 1 : -1);

    // Called on the library's thread, not on the message thread.
    if (self.connectionsChanged != nullptr)
        self.connectionsChanged();
}

void JackClient::noteConnection (jack_port_id_t id, int change)
{
    // Known by name: the library tells of every connection on the server.
    auto* port = jack->portById (client, id);
    const auto* name = port != nullptr ? jack->portName (port) : nullptr;

    // A port the library no longer knows is ignored.
    if (name == nullptr)
        return;

    // Every one of this client's ports with that full name is counted: +1 for a connection, -1 for
    // a disconnection.
    const auto count = [&] (const std::vector<juce::String>& names, std::vector<std::atomic<int>>& counts)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                counts[i] += change;
    };

    count (inputPortNames, inputConnections);
    count (outputPortNames, outputConnections);
}

void JackClient::serverEndedCallback (jack_status_t, const char*, void* arg)
{
    auto& self = *static_cast<JackClient*> (arg);

    // exchange lets only the first call go on.
    if (self.serverEnded.exchange (true))
        return;

    // The device manager's callback is told under the lock, so a device stopping or
    // going on the message thread waits until it has been told. Nothing here calls the
    // library: the client is closed later, on the worker.
    const juce::ScopedLock sl (self.callbackLock);
    self.currentCallback.store (nullptr);

    // The old callback is told once that it stopped and is removed, so process only zeroes the
    // outputs from then on.
    if (auto* previous = std::exchange (self.callback, nullptr))
        previous->audioDeviceStopped();
}
} // namespace cmn
