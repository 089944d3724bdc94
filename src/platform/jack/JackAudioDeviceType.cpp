#include "platform/jack/JackAudioDeviceType.h"

namespace cmn
{
JackAudioDeviceType::JackAudioDeviceType()
    : AudioIODeviceType (typeName)
{
}

JackAudioDeviceType::~JackAudioDeviceType()
{
    worker->setRepeatingJob ({}, 0);

    // The clients go on the worker, with the last hold on them.
    if (clients != nullptr)
        worker->post ([closing = std::move (clients)] { closing->closeAll(); });
}

bool JackAudioDeviceType::loadLibrary()
{
    if (jack == nullptr)
    {
        jack = JackLibrary::load();

        // Told on the message thread, where the type may still be asked about the server.
        if (jack->isLoaded())
            clients = std::make_shared<JackClients> (jack, lookoutName, [type = juce::WeakReference<JackAudioDeviceType> (this)]
            {
                juce::MessageManager::callAsync ([type]
                {
                    if (auto* self = type.get())
                        self->lookoutEnded();
                });
            });
    }

    if (! jack->isLoaded())
        view = JackServerView::without (jack->getLoadError());

    return jack->isLoaded();
}

void JackAudioDeviceType::scanForDevices()
{
    if (! loadLibrary())
        return;

    // The lookout stays until the type hears whether it is in use: a device the device
    // manager opens right after the look would otherwise find a server that ends with
    // its last client gone.
    lookoutMayBeOpen = true;
    auto looked = worker->call<JackServerView> ([all = clients] { return all->look(); },
                                                {}, JackAudioDevice::answerTimeoutMs);

    view = looked.has_value() ? std::move (*looked) : JackServerView::without ("The JACK server does not answer");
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
    if (clients == nullptr || (! view.sources.contains (inputDeviceName) && ! view.destinations.contains (outputDeviceName)))
        return nullptr;

    return new JackAudioDevice (inputDeviceName, outputDeviceName, view, clientName, worker, clients,
                                [this] { callDeviceChangeListeners(); });
}

juce::String JackAudioDeviceType::getWhyNoDevices() const
{
    if (! view.sources.isEmpty() || ! view.destinations.isEmpty())
        return {};

    return view.serverRuns ? juce::String ("The JACK server has no other clients with audio ports") : view.problem;
}

//==============================================================================
void JackAudioDeviceType::keepInView (std::function<void()> onDevicesChanged)
{
    const auto wasKept = keepsLookout();
    devicesChanged = std::move (onDevicesChanged);

    if (wasKept != keepsLookout() && loadLibrary())
        updateLooking (false);

    closeLookoutUnlessKept();
}

void JackAudioDeviceType::watchForServer (std::function<void()> onServerRunning)
{
    serverRunning = std::move (onServerRunning);

    if (loadLibrary())
        updateLooking (true);
}

void JackAudioDeviceType::stopWatchingForServer()
{
    serverRunning = nullptr;

    if (clients != nullptr)
        updateLooking (true);

    closeLookoutUnlessKept();
}

void JackAudioDeviceType::updateLooking (bool restart)
{
    // Looked for while watched, or while in use and away; a look that comes back after
    // the looking has stopped or started anew is dropped.
    const auto shouldLook = serverRunning != nullptr || (devicesChanged != nullptr && ! view.serverRuns);

    if (shouldLook == looking && ! restart)
        return;

    looking = shouldLook;
    const auto thisLook = ++lookNumber;

    if (! looking)
    {
        worker->setRepeatingJob ({}, 0);
        return;
    }

    lookoutMayBeOpen = true;

    worker->setRepeatingJob ([all = clients, type = juce::WeakReference<JackAudioDeviceType> (this), thisLook]
    {
        juce::MessageManager::callAsync ([type, thisLook, found = all->look()]
        {
            if (auto* self = type.get(); self != nullptr && self->lookNumber == thisLook)
                self->looked (found);
        });
    }, watchIntervalMs);
}

void JackAudioDeviceType::closeLookoutUnlessKept()
{
    if (! keepsLookout() && std::exchange (lookoutMayBeOpen, false))
        worker->post ([all = clients] { all->closeLookout(); });
}

void JackAudioDeviceType::looked (JackServerView newView)
{
    const auto changed = newView != view;
    view = std::move (newView);

    if (changed && devicesChanged != nullptr)
        devicesChanged();

    // The call may stop the watch, and the function with it.
    if (view.serverRuns && serverRunning != nullptr)
    {
        const auto call = serverRunning;
        call();
    }

    updateLooking (false);
}

void JackAudioDeviceType::lookoutEnded()
{
    if (! keepsLookout() || ! view.serverRuns)
        return;

    view = JackServerView::without ("No JACK server is running");

    if (devicesChanged != nullptr)
        devicesChanged();

    updateLooking (false);
}
} // namespace cmn
