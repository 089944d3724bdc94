/*
 * Keeps the latest JackServerView of the JACK server and answers the device manager's questions
 * from it. Looks run on the shared JackWorker through one lookout client kept in a shared Lookout,
 * so worker jobs keep that client alive after this type is gone. scanForDevices waits for one
 * look; watchForServer repeats looks and hands a running server's view back on the message thread.
 * watchNumber marks each watch so that late answers are dropped, and the destructor stops the
 * repeating job before closing the lookout on the worker.
 */
#include "platform/JackAudioDeviceType.h"

namespace cmn
{
JackAudioDeviceType::JackAudioDeviceType()
    : AudioIODeviceType ("JACK")
{
}

JackAudioDeviceType::~JackAudioDeviceType()
{
    // Stops the watch first, so no repeating look uses the lookout after the close posted next.
    worker->setRepeatingJob ({}, 0);

    // The close runs on the worker, which alone touches the lookout; the lambda holds its own
    // share of the Lookout because this object is going away.
    worker->post ([watched = lookout]
    {
        if (watched->client != nullptr)
            watched->client->close();
    });
}

JackServerView JackAudioDeviceType::look (const std::shared_ptr<const JackLibrary>& jack, Lookout& lookout)
{
    // A client whose server has ended shows that server's last state: a new one looks.
    if (lookout.client != nullptr && lookout.client->hasServerEnded())
        std::exchange (lookout.client, nullptr)->close();

    // Opened once and then kept, so later looks reuse it instead of opening a client each time.
    if (lookout.client == nullptr)
    {
        auto opened = JackClient::openLookout (jack, lookoutName);

        if (opened.client == nullptr)
        {
            JackServerView view;
            view.problem = opened.error;
            return view;
        }

        lookout.client = std::move (opened.client);
    }

    return lookout.client->look (clientName);
}

const JackLibrary& JackAudioDeviceType::getLibrary()
{
    // Loaded on the first call and kept in jack, which scanForDevices and the worker jobs then
    // share.
    if (jack == nullptr)
        jack = JackLibrary::load();

    return *jack;
}

void JackAudioDeviceType::scanForDevices()
{
    if (! getLibrary().isLoaded())
    {
        view = {};
        view.problem = jack->getLoadError();
        return;
    }

    // Waits at most answerTimeoutMs; the captured shares keep the library and lookout alive if the
    // job finishes after this call has given up.
    auto looked = worker->call<JackServerView> ([jackLib = jack, watched = lookout] { return look (jackLib, *watched); },
                                                {}, JackAudioDevice::answerTimeoutMs);

    if (looked.has_value())
    {
        view = std::move (*looked);
        return;
    }

    // A look that timed out replaces the old view with an empty one, so no stale devices stay
    // listed.
    view = {};
    view.problem = "The JACK server does not answer";
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? view.sources : view.destinations;
}

int JackAudioDeviceType::getDefaultDeviceIndex (bool) const
{
    return 0;
}

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Indices are positions in the last scanned view; a device whose client has gone since then
    // gives -1.
    if (auto* jackDevice = dynamic_cast<JackAudioDevice*> (device))
        return asInput ? view.sources.indexOf (jackDevice->inputName)
                       : view.destinations.indexOf (jackDevice->outputName);

    return -1;
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName)
{
    // No client yet: the device manager makes devices only to ask them about the
    // server (it makes two at every start), and the device opens its client itself.
    if (! view.sources.contains (inputDeviceName) && ! view.destinations.contains (outputDeviceName))
        return nullptr;

    return new JackAudioDevice (inputDeviceName, outputDeviceName, view, clientName, jack, worker,
                                [this] { callDeviceChangeListeners(); });
}

juce::String JackAudioDeviceType::getWhyNoDevices() const
{
    // When some device is listed there is nothing to explain, so the text is empty.
    if (! view.sources.isEmpty() || ! view.destinations.isEmpty())
        return {};

    return view.serverRuns ? juce::String ("The JACK server has no other clients with audio ports") : view.problem;
}

void JackAudioDeviceType::watchForServer (std::function<void()> onServerRunning)
{
    serverRunning = std::move (onServerRunning);

    // Without the library nothing watches, yet the function is stored, so stopWatchingForServer
    // clears it as usual.
    if (! getLibrary().isLoaded())
        return;

    // A look that comes back after the watch has stopped or started anew is dropped.
    const auto thisWatch = ++watchNumber;

    // The job runs every watchIntervalMs on the worker; it holds a WeakReference rather than this,
    // because the type may be destroyed before the posted call runs.
    worker->setRepeatingJob ([jackLib = jack, watched = lookout, type = juce::WeakReference<JackAudioDeviceType> (this), thisWatch]
    {
        auto looked = look (jackLib, *watched);

        // Only a running server is reported; a failed look just waits for the next interval.
        if (! looked.serverRuns)
            return;

        juce::MessageManager::callAsync ([type, thisWatch, looked = std::move (looked)]
        {
            auto* self = type.get();

            // Dropped when the type is gone, when the watch was stopped, or when a newer watch has
            // begun: an answer of watch 3 arriving after watch 4 started finds watchNumber 4.
            if (self == nullptr || self->watchNumber != thisWatch || self->serverRunning == nullptr)
                return;

            self->view = looked;

            // The call may stop the watch, and the function with it.
            const auto call = self->serverRunning;
            call();
        });
    }, watchIntervalMs);
}

void JackAudioDeviceType::stopWatchingForServer()
{
    // Bumping watchNumber makes looks already posted to the message thread drop themselves.
    ++watchNumber;
    serverRunning = nullptr;
    worker->setRepeatingJob ({}, 0);
}
} // namespace cmn
