#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

struct _jack_client;
struct _jack_port;

namespace kestrelon::e2e
{
/**
    Our JACK test client: plays a known signal into whatever is connected to its
    outputs and records its inputs over the same cycles, sample for sample.

    Its outputs ("out_N") and inputs ("in_N") make it look like an audio device
    to the program, which connects itself to it when its device set-up names it.
*/
class JackProbe
{
public:
    JackProbe (const juce::String& serverName, const juce::String& clientName, int numChannels);
    ~JackProbe();

    JackProbe (const JackProbe&) = delete;
    JackProbe& operator= (const JackProbe&) = delete;

    bool isOpen() const noexcept        { return client != nullptr; }
    double getSampleRate() const;
    int getBufferSize() const;

    /** True when every port of the probe has at least one connection. */
    bool isFullyConnected() const;

    /** From the next cycle on, plays the signal (then silence) and records the
        given number of frames of the inputs. */
    void start (const juce::AudioBuffer<float>& signal, int framesToRecord);

    bool isDone() const noexcept        { return state.load() == State::done; }

    /** The recording; valid once isDone(). */
    const juce::AudioBuffer<float>& getRecording() const noexcept   { return recording; }

    int getNumXruns() const noexcept    { return xruns.load(); }

private:
    enum class State { idle, running, done };

    static int processCallback (unsigned int numFrames, void* arg);
    static int xrunCallback (void* arg);
    void process (int numFrames);

    _jack_client* client = nullptr;
    std::vector<_jack_port*> inputs, outputs;

    juce::AudioBuffer<float> playback, recording;
    int position = 0;
    std::atomic<State> state { State::idle };
    std::atomic<int> xruns { 0 };
};

/** Joins the named server as a client without ports, waiting up to the time-out for the
    server to be ready; null when it could not. */
std::unique_ptr<JackProbe> joinJackServer (const juce::String& serverName, const juce::String& clientName,
                                           int timeoutMilliseconds);

/** Opens a client on the named server, waiting up to the time-out for the server to be ready. */
bool waitForJackServer (const juce::String& serverName, int timeoutMilliseconds);
} // namespace kestrelon::e2e
