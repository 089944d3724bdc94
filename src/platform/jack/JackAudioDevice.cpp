/*
 * Wraps one JackClient that the shared worker opens and closes off the message thread. Until a
 * client is open, rate, block size and channel names come from the server view given at
 * construction, and after a close from the last values the client had. open() builds a plan from
 * the chosen channels and waits on the worker for the client. A timer then watches the client's
 * cycle count for a server that stops running it. Connection changes reported on the library's
 * thread come back through the message thread to updateActiveChannels(), which restarts the
 * callback with the channels now connected.
 */
#include "platform/jack/JackAudioDevice.h"

namespace cmn
{
JackAudioDevice::JackAudioDevice (const juce::String& inputDeviceName, const juce::String& outputDeviceName,
                                  const JackServerView& view, const juce::String& clientNameToUse,
                                  std::shared_ptr<JackWorker> workerToUse, std::shared_ptr<JackClients> clientsToUse,
                                  std::function<void()> onChannelsChanged)
    : AudioIODevice (outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName, "JACK"),
      inputName (inputDeviceName),
      outputName (outputDeviceName),
      clientName (clientNameToUse),
      worker (std::move (workerToUse)),
      clients (std::move (clientsToUse)),
      channelsChanged (std::move (onChannelsChanged)),
      inputChannelNames (view.portsOf (inputDeviceName, true)),
      outputChannelNames (view.portsOf (outputDeviceName, false)),
      viewedSampleRate (view.sampleRate),
      viewedBufferSize (view.bufferSize)
{
}

JackAudioDevice::~JackAudioDevice()
{
    // Hands any open client to the worker, which holds the client until it is closed there.
    close();
}

juce::Array<double> JackAudioDevice::getAvailableSampleRates()
{
    const auto rate = getCurrentSampleRate();
    // The server fixes the rate, so the list has at most one entry: 48000 gives { 48000 }. A rate
    // of 0, from a client whose server has ended, gives an empty list.
    return rate > 0.0 ? juce::Array<double> { rate } : juce::Array<double>();
}

juce::Array<int> JackAudioDevice::getAvailableBufferSizes()
{
    const auto size = getCurrentBufferSizeSamples();
    return size > 0 ? juce::Array<int> { size } : juce::Array<int>();
}

int JackAudioDevice::getCurrentBufferSizeSamples()
{
    // Without a client, this is the size seen at construction or the last positive size kept by
    // close().
    return client != nullptr ? client->getBufferSize() : viewedBufferSize;
}

double JackAudioDevice::getCurrentSampleRate()
{
    return client != nullptr ? client->getSampleRate() : viewedSampleRate;
}

int JackAudioDevice::getOutputLatencyInSamples()    { return client != nullptr ? client->getLatency (false) : 0; }
int JackAudioDevice::getInputLatencyInSamples()     { return client != nullptr ? client->getLatency (true) : 0; }
int JackAudioDevice::getXRunCount() const noexcept  { return client != nullptr ? client->getXruns() : 0; }

juce::String JackAudioDevice::getClientName() const
{
    return client != nullptr ? client->getName() : juce::String();
}

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                    double, int)
{
    // The server sets the rate and the block size: there is nothing to choose.
    close();
    lastError.clear();

    const JackClient::Plan plan { clientName, inputName, outputName, inputChannels, outputChannels };

    // Connections change on a thread of the library's; the device hears of it here, if
    // it is still there.
    auto onConnectionsChanged = [device = juce::WeakReference<JackAudioDevice> (this)]
    {
        juce::MessageManager::callAsync ([device]
        {
            if (auto* d = device.get())
                d->updateActiveChannels();
        });
    };

    // The second function receives an opening that the worker hands to it rather than to this
    // call, and closes its client because no device holds it.
    const auto opened = worker->call<JackClient::Opened> ([all = clients, plan, onConnectionsChanged]
                                                          { return all->openDevice (plan, onConnectionsChanged); },
                                                          [all = clients] (JackClient::Opened&& late)
                                                          {
                                                              if (late.client != nullptr)
                                                                  all->close (late.client);
                                                          },
                                                          answerTimeoutMs);

    // No value means the worker gave no answer within answerTimeoutMs.
    if (! opened.has_value())
        return lastError = "The JACK server does not answer";

    if (opened->client == nullptr)
        return lastError = opened->error;

    client = opened->client;
    inputChannelNames = client->getInputChannelNames();
    outputChannelNames = client->getOutputChannelNames();
    setActiveChannels (client->getOpenedInputs(), client->getOpenedOutputs());

    // Sets the baseline, so the first tick compares against the cycle count at opening rather than
    // against 0.
    cyclesSeen = client->getCycles();
    stillChecks = 0;
    // 5000 / 5 gives a tick every 1000 ms, and five still ticks in a row, about 5 seconds, count
    // as a stall.
    startTimer (stalledAfterMs / stillChecksToStall);
    return {};
}

void JackAudioDevice::timerCallback()
{
    if (client == nullptr || client->hasServerEnded())
    {
        stopTimer();
        return;
    }

    // Stores the new count and compares it with the old one, so any progress between ticks resets
    // the stall count.
    if (const auto cycles = client->getCycles(); std::exchange (cyclesSeen, cycles) != cycles)
    {
        stillChecks = 0;
        return;
    }

    // Ticks 1 to 4 without cycles return here. The fifth gives the client up.
    if (++stillChecks < stillChecksToStall)
        return;

    // Heard by the device manager as a device that stopped on its own; the next opening
    // starts the JACK library afresh.
    stopTimer();
    lastError = stalledText;
    juce::Logger::writeToLog ("JACK: the server has not run " + client->getName() + " for "
                              + juce::String (stalledAfterMs / 1000) + " seconds; the program gives it up");
    // Ending the client makes isOpen() false and tells the callback audioDeviceStopped, so the
    // device manager sees a device that stopped on its own.
    worker->post ([stalled = client] { stalled->end(); });
}

void JackAudioDevice::close()
{
    stopTimer();
    // Stops the callback before the client is handed away, so the callback hears
    // audioDeviceStopped while the client is still held here.
    stop();

    if (client == nullptr)
        return;

    // Only positive values are kept: a client whose server has ended reports 0, and the earlier
    // values stay instead.
    if (const auto rate = client->getSampleRate(); rate > 0.0)
        viewedSampleRate = rate;

    if (const auto size = client->getBufferSize(); size > 0)
        viewedBufferSize = size;

    // Closed on the worker, which keeps the client until the library is done with it.
    worker->post ([all = clients, closing = std::exchange (client, nullptr)] { all->close (closing); });
    activeInputs.clear();
    activeOutputs.clear();
}

bool JackAudioDevice::isOpen()
{
    return client != nullptr && ! client->hasServerEnded();
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Starting the same callback again does nothing, so it is never told audioDeviceAboutToStart
    // twice in a row.
    if (client == nullptr || newCallback == client->getCallback())
        return;

    if (newCallback == nullptr)
    {
        stop();
        return;
    }

    if (client->hasServerEnded())
    {
        lastError = serverEndedText;
        return;
    }

    // Prepares the callback before setCallback() lets the audio thread call it.
    newCallback->audioDeviceAboutToStart (this);

    // The server ended just now: the device manager hears it as a device that failed to start.
    if (! client->setCallback (newCallback))
    {
        lastError = serverEndedText;
        newCallback->audioDeviceStopped();
    }
}

void JackAudioDevice::stop()
{
    if (client != nullptr)
        client->setCallback (nullptr);
}

bool JackAudioDevice::isPlaying()
{
    return client != nullptr && client->hasCallback();
}

void JackAudioDevice::updateActiveChannels()
{
    if (! isOpen())
        return;

    const auto inputs = client->getConnectedInputs();
    const auto outputs = client->getConnectedOutputs();

    // Repeated notices that leave the connected sets unchanged restart nothing.
    if (inputs == activeInputs && outputs == activeOutputs)
        return;

    // The callback starts again with the channels that play now. A server that ends
    // meanwhile finds no callback to tell: the device manager hears of the change below
    // and finds the device closed.
    auto* playing = client->getCallback();
    // Taken before stop(), which clears the client's callback.
    stop();
    setActiveChannels (inputs, outputs);

    if (playing != nullptr)
        start (playing);

    if (channelsChanged != nullptr)
        channelsChanged();
}

void JackAudioDevice::setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    activeInputs = inputs;
    activeOutputs = outputs;
    // Needs an open client: open() and updateActiveChannels() call it only once client is set.
    client->setActiveChannels (inputs, outputs);
}
} // namespace cmn
