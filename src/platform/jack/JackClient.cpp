#include "platform/jack/JackClient.h"

#include <cstring>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace cmn
{
namespace
{
    /** The library's list of port names, freed with the library's own function. */
    class PortList
    {
    public:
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
            for (auto** portName = names; portName != nullptr && *portName != nullptr; ++portName)
                fn (juce::String::fromUTF8 (*portName));
        }

    private:
        const JackLibrary& jack;
        const char** names;

        JUCE_DECLARE_NON_COPYABLE (PortList)
    };

    /** Each client's ports of one direction, in the server's order, and the clients in the
        order their first port came. */
    void collectPorts (const PortList& ports, const juce::StringArray& ownClientNames,
                       juce::StringArray& clients, std::map<juce::String, juce::StringArray>& portsByClient)
    {
        ports.forEach ([&] (const juce::String& fullName)
        {
            const auto clientName = fullName.upToFirstOccurrenceOf (":", false, false);

            if (ownClientNames.contains (clientName))
                return;

            clients.addIfNotAlreadyThere (clientName);
            portsByClient[clientName].add (fullName.fromFirstOccurrenceOf (":", false, false));
        });
    }

    /** Runs a callback of the library's with its thread's cancellation held off, and lets
        a cancellation that came meanwhile act only once the callback has returned, with
        every lock it took let go. */
    template <typename Fn>
    void withoutCancellation (Fn&& fn)
    {
        int previous = PTHREAD_CANCEL_ENABLE;
        ::pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previous);
        fn();
        ::pthread_setcancelstate (previous, nullptr);
    }

    const char* const serverEndedProblem = "No JACK server is running";

    pid_t currentThreadId()
    {
        return (pid_t) ::syscall (SYS_gettid);
    }

    bool threadHasEnded (pid_t threadId)
    {
        return ::syscall (SYS_tgkill, ::getpid(), threadId, 0) != 0 && errno == ESRCH;
    }
} // namespace

//==============================================================================
JackClient::Opened JackClient::openAndActivate (std::shared_ptr<const JackLibrary> jack, const juce::String& clientName,
                                                const std::function<juce::String (JackClient&)>& prepare)
{
    // Never a server started on the program's behalf: the player runs it, or not.
    jack_status_t status {};
    auto* handle = jack->clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);

    if (handle == nullptr)
    {
        Opened failed;
        failed.error = JackLibrary::describeOpenFailure (status);
        failed.noServer = (status & JackServerFailed) != 0;
        return failed;
    }

    std::shared_ptr<JackClient> client (new JackClient (jack, handle));

    // Only this one: the library may call both shutdown callbacks, one after the other.
    jack->onInfoShutdown (handle, serverEndedCallback, client.get());

    if (auto error = prepare (*client); error.isNotEmpty())
    {
        client->close();
        return { nullptr, error };
    }

    if (jack->activate (handle) != 0)
    {
        client->close();
        return { nullptr, "The JACK server did not let the program start" };
    }

    return { client, {} };
}

JackClient::Opened JackClient::openLookout (std::shared_ptr<const JackLibrary> jack, const juce::String& clientName,
                                            std::function<void()> onServerEnded)
{
    return openAndActivate (std::move (jack), clientName, [&onServerEnded] (JackClient& client)
    {
        client.serverEndedNotice = std::move (onServerEnded);
        return juce::String();
    });
}

JackClient::Opened JackClient::open (std::shared_ptr<const JackLibrary> jack, const Plan& plan,
                                     std::function<void()> onConnectionsChanged)
{
    auto opened = openAndActivate (std::move (jack), plan.clientName, [&] (JackClient& client)
    {
        client.connectionsChanged = std::move (onConnectionsChanged);

        // The ports are made for the other clients as they are now, seen by this client.
        if (auto error = client.registerPorts (client.look ({ client.name }), plan); error.isNotEmpty())
            return error;

        client.setCallbacks();
        return juce::String();
    });

    if (opened.client == nullptr)
        return opened;

    auto& client = *opened.client;
    client.connectPlanned (plan);
    client.updateLatencies();

    // Connected is not playing: the client counts once the server has run it.
    if (client.waitForFirstCycle())
        return opened;

    const auto serverWent = client.hasServerEnded();
    client.end();
    client.close();

    Opened failed { nullptr, serverWent ? juce::String ("The JACK server has ended") : juce::String ("The JACK server did not run the program") };
    failed.notRun = ! serverWent;
    return failed;
}

JackClient::JackClient (std::shared_ptr<const JackLibrary> jackToUse, jack_client_t* clientToUse)
    : jack (std::move (jackToUse)),
      client (clientToUse),
      name (juce::String::fromUTF8 (jack->getClientName (clientToUse))),
      sampleRate ((double) jack->getSampleRate (clientToUse)),
      bufferSize ((int) jack->getBufferSize (clientToUse))
{
}

JackClient::~JackClient()
{
    jassert (closed);
}

//==============================================================================
JackServerView JackClient::look (const juce::StringArray& ownClientNames) const
{
    if (serverEnded.load())
        return JackServerView::without (serverEndedProblem);

    JackServerView view;
    view.serverRuns = true;
    view.sampleRate = (double) jack->getSampleRate (client);
    view.bufferSize = (int) jack->getBufferSize (client);

    // A client with audio outputs is a device to take input from, and the other way round.
    collectPorts (PortList (*jack, client, JackPortIsOutput), ownClientNames, view.sources, view.sourcePorts);
    collectPorts (PortList (*jack, client, JackPortIsInput), ownClientNames, view.destinations, view.destinationPorts);
    return view;
}

bool JackClient::answers() const
{
    return ! serverEnded.load() && serverAnswers();
}

bool JackClient::serverAnswers() const
{
    // A question the server answers from its own tables, about the client itself.
    auto* uuid = jack->getUuidForClientName (client, name.toRawUTF8());

    if (uuid == nullptr)
        return false;

    jack->free (uuid);
    return true;
}

juce::String JackClient::registerPorts (const JackServerView& view, const Plan& plan)
{
    inputChannelNames = view.portsOf (plan.inputDevice, true);
    outputChannelNames = view.portsOf (plan.outputDevice, false);

    const auto make = [this] (int count, const char* prefix, unsigned long flags,
                              std::vector<jack_port_t*>& ports, std::vector<juce::String>& names)
    {
        for (int i = 1; i <= count; ++i)
        {
            const auto portName = prefix + juce::String (i);
            auto* port = jack->portRegister (client, portName.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);

            if (port == nullptr)
            {
                juce::Logger::writeToLog ("JACK: the server did not let " + name + " make the port " + portName);
                return false;
            }

            ports.push_back (port);
            names.push_back (juce::String::fromUTF8 (jack->portName (port)));
        }

        return true;
    };

    if (! make (inputChannelNames.size(), "in_", JackPortIsInput, inputPorts, inputPortNames)
         || ! make (outputChannelNames.size(), "out_", JackPortIsOutput, outputPorts, outputPortNames))
        return "The JACK server did not let the program make its ports";

    inputConnections = std::vector<std::atomic<int>> (inputPorts.size());
    outputConnections = std::vector<std::atomic<int>> (outputPorts.size());
    activeInputs.resize (inputPorts.size());
    outputPlays.assign (outputPorts.size(), 0);
    inputBuffers.resize (inputPorts.size() + 1);
    outputBuffers.resize (outputPorts.size() + 1);
    return {};
}

void JackClient::setCallbacks()
{
    jack->setProcessCallback (client, processCallback, this);
    jack->setXrunCallback (client, xrunCallback, this);
    jack->setBufferSizeCallback (client, bufferSizeCallback, this);
    jack->setSampleRateCallback (client, sampleRateCallback, this);
    jack->setLatencyCallback (client, latencyCallback, this);
    jack->setPortConnectCallback (client, portConnectCallback, this);
}

void JackClient::connectPlanned (const Plan& plan)
{
    // A channel whose connection the server refuses stays silent, as one the player
    // never chose; it plays once it is connected (from outside too).
    const auto connect = [this] (const juce::String& from, const juce::String& to)
    {
        if (jack->connect (client, from.toRawUTF8(), to.toRawUTF8()) == 0)
            return true;

        juce::Logger::writeToLog ("JACK: the server did not connect " + from + " to " + to);
        return false;
    };

    for (int i = 0; i < (int) inputPorts.size(); ++i)
        if (plan.inputChannels[i] && connect (plan.inputDevice + ":" + inputChannelNames[i], inputPortNames[(size_t) i]))
            openedInputs.setBit (i);

    for (int i = 0; i < (int) outputPorts.size(); ++i)
        if (plan.outputChannels[i] && connect (outputPortNames[(size_t) i], plan.outputDevice + ":" + outputChannelNames[i]))
            openedOutputs.setBit (i);
}

bool JackClient::waitForFirstCycle() const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) firstCycleTimeoutMs;

    while (cycles.load() == 0 && ! serverEnded.load())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (2);
    }

    return ! serverEnded.load();
}

void JackClient::waitForTheServersLastNotes() const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) lastNotesTimeoutMs;
    const auto waiting = [deadline] { return juce::Time::getMillisecondCounter() < deadline; };

    while (! toldServerEnded.load() && waiting())
        juce::Thread::sleep (2);

    // A server that stops in order tells its clients, then sends them the last notes of
    // its going (clients leaving), then closes the connection, and the thread ends.
    while (toldServerEnded.load() && ! threadHasEnded (toldOnThread.load()) && waiting())
        juce::Thread::sleep (2);
}

void JackClient::end()
{
    if (serverEnded.exchange (true))
        return;

    // The device manager's callback is told under the lock, so a device stopping or
    // going on the message thread waits until it has been told.
    setCallback (nullptr);

    if (serverEndedNotice != nullptr)
        serverEndedNotice();
}

void JackClient::close()
{
    if (std::exchange (closed, true))
        return;

    // Closing ends the client's thread for the server's notes wherever it is. Cut off
    // in the middle of a note, it leaves a lock of the library's held for good, and
    // every client of the program waits on it: so a client whose server is going is
    // closed once that thread has ended.
    const JackLibrary::HeldReports reports;

    if (toldServerEnded.load() || ! serverAnswers())
        waitForTheServersLastNotes();

    // Closing deactivates too. What the library says about a server that has gone is
    // no news.
    jack->clientClose (client);

    if (! serverEnded.load())
        reports.writeToLog();
}

//==============================================================================
bool JackClient::setCallback (juce::AudioIODeviceCallback* newCallback)
{
    // The one told that it stopped is told under the lock: the audio thread has left it.
    const juce::ScopedLock sl (callbackLock);
    const auto taken = ! serverEnded.load();

    if (! taken)
        newCallback = nullptr;

    currentCallback.store (newCallback);

    if (auto* previous = std::exchange (callback, newCallback); previous != nullptr && previous != newCallback)
        previous->audioDeviceStopped();

    return taken;
}

void JackClient::setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    const juce::ScopedLock sl (callbackLock);

    numActiveInputs = 0;

    for (int i = 0; i < (int) inputPorts.size(); ++i)
        if (inputs[i])
            activeInputs[(size_t) numActiveInputs++] = inputPorts[(size_t) i];

    for (int i = 0; i < (int) outputPorts.size(); ++i)
        outputPlays[(size_t) i] = outputs[i] ? 1 : 0;
}

juce::BigInteger JackClient::connected (const std::vector<std::atomic<int>>& counts)
{
    juce::BigInteger result;

    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i].load() > 0)
            result.setBit ((int) i);

    return result;
}

double JackClient::getSampleRate() const noexcept
{
    return serverEnded.load() ? 0.0 : sampleRate.load();
}

int JackClient::getBufferSize() const noexcept
{
    return serverEnded.load() ? 0 : bufferSize.load();
}

int JackClient::getLatency (bool forInput) const noexcept
{
    return serverEnded.load() ? 0 : (forInput ? inputLatency : outputLatency).load();
}

void JackClient::updateLatencies()
{
    const auto latencyOf = [this] (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode)
    {
        jack_nframes_t latency = 0;

        for (auto* port : ports)
        {
            jack_latency_range_t range {};
            jack->portGetLatencyRange (port, mode, &range);
            latency = juce::jmax (latency, range.max);
        }

        return (int) latency;
    };

    inputLatency.store (latencyOf (inputPorts, JackCaptureLatency));
    outputLatency.store (latencyOf (outputPorts, JackPlaybackLatency));
}

//==============================================================================
int JackClient::processCallback (jack_nframes_t numFrames, void* arg)
{
    withoutCancellation ([&] { static_cast<JackClient*> (arg)->process (numFrames); });
    return 0;
}

void JackClient::process (jack_nframes_t numFrames)
{
    ++cycles;

    const juce::ScopedLock sl (callbackLock);
    int numIns = 0, numOuts = 0;

    if (callback != nullptr)
        for (int i = 0; i < numActiveInputs; ++i)
            if (auto* in = static_cast<const float*> (jack->portGetBuffer (activeInputs[(size_t) i], numFrames)))
                inputBuffers[(size_t) numIns++] = in;

    // An output the callback does not fill is silent, not the last block it had.
    for (size_t i = 0; i < outputPorts.size(); ++i)
    {
        auto* out = static_cast<float*> (jack->portGetBuffer (outputPorts[i], numFrames));

        if (out == nullptr)
            continue;

        if (callback != nullptr && outputPlays[i] != 0)
            outputBuffers[(size_t) numOuts++] = out;
        else
            std::memset (out, 0, sizeof (float) * numFrames);
    }

    if (callback != nullptr && numIns + numOuts > 0)
        callback->audioDeviceIOCallbackWithContext (inputBuffers.data(), numIns, outputBuffers.data(), numOuts,
                                                    (int) numFrames, {});
}

int JackClient::xrunCallback (void* arg)
{
    ++static_cast<JackClient*> (arg)->xruns;
    return 0;
}

int JackClient::bufferSizeCallback (jack_nframes_t numFrames, void* arg)
{
    static_cast<JackClient*> (arg)->bufferSize.store ((int) numFrames);
    return 0;
}

int JackClient::sampleRateCallback (jack_nframes_t rate, void* arg)
{
    static_cast<JackClient*> (arg)->sampleRate.store ((double) rate);
    return 0;
}

void JackClient::latencyCallback (jack_latency_callback_mode_t, void* arg)
{
    withoutCancellation ([&] { static_cast<JackClient*> (arg)->updateLatencies(); });
}

void JackClient::portConnectCallback (jack_port_id_t a, jack_port_id_t b, int connect, void* arg)
{
    withoutCancellation ([&]
    {
        auto& self = *static_cast<JackClient*> (arg);

        if (self.serverEnded.load())
            return;

        self.noteConnection (a, connect != 0 ? 1 : -1);
        self.noteConnection (b, connect != 0 ? 1 : -1);

        if (self.connectionsChanged != nullptr)
            self.connectionsChanged();
    });
}

void JackClient::noteConnection (jack_port_id_t id, int change)
{
    // Known by name: the library tells of every connection on the server.
    auto* port = jack->portById (client, id);
    const auto* portName = port != nullptr ? jack->portName (port) : nullptr;

    if (portName == nullptr)
        return;

    const auto count = [&] (const std::vector<juce::String>& names, std::vector<std::atomic<int>>& counts)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == portName)
                counts[i] += change;
    };

    count (inputPortNames, inputConnections);
    count (outputPortNames, outputConnections);
}

void JackClient::serverEndedCallback (jack_status_t, const char*, void* arg)
{
    // Nothing here calls the library: the client is closed later, on the worker.
    withoutCancellation ([&]
    {
        auto& self = *static_cast<JackClient*> (arg);
        self.end();
        self.toldOnThread.store (currentThreadId());
        self.toldServerEnded.store (true);
    });
}
} // namespace cmn
