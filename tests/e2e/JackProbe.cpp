/*
 * A JACK client with which tests play a buffer out and record their inputs in the server's process
 * thread. joinJackServer retries opening until its time-out. The constructor registers the ports,
 * sets the callbacks and activates. start() sizes the buffers on the test's thread and then sets
 * the atomic state to running. From then on each cycle copies playback to the outputs and inputs
 * into recording at a shared position, until the recording is full and the state becomes done.
 * Late cycles are counted by the xrun callback.
 */
#include "JackProbe.h"

#include <jack/jack.h>

namespace kestrelon::e2e
{
namespace
{
    jack_client_t* openClient (const juce::String& serverName, const juce::String& clientName)
    {
        // JACK fills status, but it is not read: a failure shows only as a null client.
        jack_status_t status {};
        // The client never starts a server itself, names the server explicitly, and fails rather
        // than taking another name when clientName is in use.
        return jack_client_open (clientName.toRawUTF8(),
                                 (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName),
                                 &status, serverName.toRawUTF8());
    }
} // namespace

std::unique_ptr<JackProbe> joinJackServer (const juce::String& serverName, const juce::String& clientName,
                                           int timeoutMilliseconds)
{
    // Until the server is up every attempt complains; the time-out is what counts.
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    for (;;)
    {
        // With zero channels the client has no ports; the probe only shows that the server
        // answers.
        if (auto client = std::make_unique<JackProbe> (serverName, clientName, 0); client->isOpen())
            return client;

        if (juce::Time::getMillisecondCounter() >= end)
            return nullptr;

        // Attempts come every 50 ms, so a 1000 ms time-out allows about 20.
        juce::Thread::sleep (50);
    }
}

bool waitForJackServer (const juce::String& serverName, int timeoutMilliseconds)
{
    // The returned probe is dropped at once, which closes its client; only whether the server was
    // reachable is reported.
    return joinJackServer (serverName, "e2e-ready-check", timeoutMilliseconds) != nullptr;
}

JackProbe::JackProbe (const juce::String& serverName, const juce::String& clientName, int numChannels)
{
    client = openClient (serverName, clientName);

    // A failed open leaves client null: the getters then give 0 or false, and the destructor
    // closes nothing.
    if (client == nullptr)
        return;

    // Channels are numbered from 1, so two channels give out_1, in_1, out_2 and in_2.
    for (int ch = 1; ch <= numChannels; ++ch)
    {
        outputs.push_back (jack_port_register (client, ("out_" + juce::String (ch)).toRawUTF8(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inputs.push_back (jack_port_register (client, ("in_" + juce::String (ch)).toRawUTF8(),
                                              JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    // Both callbacks are set before jack_activate, as JACK requires.
    jack_set_process_callback (client, processCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);
    jack_activate (client);
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

double JackProbe::getSampleRate() const     { return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0; }
int JackProbe::getBufferSize() const        { return client != nullptr ? (int) jack_get_buffer_size (client) : 0; }

bool JackProbe::isFullyConnected() const
{
    if (client == nullptr)
        return false;

    // A probe that is open but has no ports counts as fully connected.
    for (auto* port : inputs)
        if (jack_port_connected (port) == 0)
            return false;

    for (auto* port : outputs)
        if (jack_port_connected (port) == 0)
            return false;

    return true;
}

void JackProbe::start (const juce::AudioBuffer<float>& signal, int framesToRecord)
{
    // Calling start() while running would resize buffers that the process callback is reading.
    jassert (state.load() != State::running);

    // Sized here, on the test's thread: the process callback only copies.
    playback.makeCopyOf (signal);
    recording.setSize ((int) inputs.size(), framesToRecord);
    recording.clear();
    position = 0;
    // This store comes last, so the callback only sees running once the sized buffers and position
    // are ready.
    state.store (State::running);
}

int JackProbe::processCallback (unsigned int numFrames, void* arg)
{
    static_cast<JackProbe*> (arg)->process ((int) numFrames);
    return 0;
}

int JackProbe::xrunCallback (void* arg)
{
    ++static_cast<JackProbe*> (arg)->xruns;
    return 0;
}

void JackProbe::process (int numFrames)
{
    // The state is read once so that output and input in the same cycle agree.
    const auto running = state.load() == State::running;

    for (size_t ch = 0; ch < outputs.size(); ++ch)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[ch], (jack_nframes_t) numFrames));
        // Outputs are cleared every cycle, so they are silent before start and after the signal
        // ends.
        juce::FloatVectorOperations::clear (out, numFrames);

        if (running && (int) ch < playback.getNumChannels() && position < playback.getNumSamples())
            juce::FloatVectorOperations::copy (out, playback.getReadPointer ((int) ch, position),
                                               juce::jmin (numFrames, playback.getNumSamples() - position));
    }

    if (! running)
        return;

    // This clips to the recording's end: with 1000 frames to record, position 768 and a 256-frame
    // cycle, 232 frames are copied.
    const auto toRecord = juce::jmin (numFrames, recording.getNumSamples() - position);

    for (size_t ch = 0; ch < inputs.size(); ++ch)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[ch], (jack_nframes_t) numFrames));
        recording.copyFrom ((int) ch, position, in, toRecord);
    }

    // The one position advances by the whole cycle and serves playback and recording alike.
    position += numFrames;

    // Done stops both copying paths; from the next cycle the outputs stay silent.
    if (position >= recording.getNumSamples())
        state.store (State::done);
}
} // namespace kestrelon::e2e
