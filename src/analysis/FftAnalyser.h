#pragma once

#include "analysis/AnalyserStarveRule.h"
#include "analysis/FftImpl.h"
#include "platform/WakeUpSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Turns a stream of audio blocks into a smoothed magnitude spectrum, and that spectrum
    into a curve on a logarithmic frequency axis.

    The audio thread only copies samples into a one-second ring; the analyser's own
    thread ("Freq-FftAnalyser") windows 4096-sample frames at 50 % overlap, transforms
    them and averages the last four magnitude spectra. The thread is woken only by the
    push that completes a frame, so the audio thread signals once per hop and makes no
    system call in the blocks in between; the signal is a semaphore post, which locks
    nothing the analyser's thread could hold. When the audio stops, the thread feeds
    itself silence so the displayed spectrum falls to the floor instead of freezing; it
    waits for that a hop plus a block longer than audio arriving in time can take
    (AnalyserStarveRule), on the system's clock or one set with setClock.

    Threads: pushSamples on the audio thread (never waits: it only tries the ring's
    writer lock); prepare, stopThread and the path building on the owner's threads;
    everything else on the analyser thread.
*/
template <typename SampleType>
class FftAnalyser  : public juce::Thread,
                     private juce::Thread::Listener
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;     // N
    static constexpr int hopSize = fftSize / 2;
    static constexpr int historyFrames = 4;
    static constexpr int initialRingLength = 96000;
    static constexpr int waitTimeoutMs = 100;

    /** Whole milliseconds that never go back. */
    using Clock = std::function<juce::int64()>;

    FftAnalyser();
    ~FftAnalyser() override;

    /** The clock the thread decides by when the audio has stopped: the system's
        unless another (a test's own) is set. Only while the thread is stopped. */
    void setClock (Clock clockToUse);

    /** Sizes the ring to one second and the silence feed to one block, sets the starve
        interval to the time a hop and a block of samples take (at least 100 ms), then
        (re)starts the thread. A running thread is stopped first, so nothing is resized under it. The
        averaged history survives. Audio must not be pushed while this runs. */
    void prepare (double sampleRate, int blockSize);

    /** Adds the first numChannels channels of the buffer into the ring, mixed to mono,
        and wakes the thread when this completes a frame. A block that doesn't fit, or that arrives while the
        thread's own silence feed is writing, is dropped whole: the caller never waits.
        Returns whether the block was written. */
    bool pushSamples (const juce::AudioBuffer<SampleType>& buffer, int numChannels);

    /** Builds the averaged spectrum's curve: it starts at the area's bottom-left corner,
        rises to the first level and runs right with one point per pixel column, from
        minFrequency at the left edge to maxFrequency at the right edge. */
    void createPath (juce::Path& path, const juce::Rectangle<float>& area,
                     float minFrequency, float maxFrequency, double minDb, double maxDb);

    /** The two halves of createPath: a copy of the averaged spectrum taken under the
        analyser's lock (quick), and the curve built from that copy without any lock.
        Both on the one thread that draws. */
    void takeSnapshot();
    void createPathFromSnapshot (juce::Path& path, const juce::Rectangle<float>& area,
                                 float minFrequency, float maxFrequency, double minDb, double maxDb) const;

    /** The last snapshot: N magnitudes, bin k at k * sampleRate / N. */
    const std::vector<float>& getSnapshot() const noexcept         { return snapshot; }

    /** y of a linear magnitude on a dB axis from minDb (the area's bottom) to maxDb (its top). */
    static float magnitudeToY (float magnitude, double minDb, double maxDb, const juce::Rectangle<float>& area);

    /** Whether a frame was computed since the last call; tests and clears in one step. */
    bool testAndClearNewData() noexcept                            { return newData.exchange (false); }
    bool hasNewData() const noexcept                               { return newData.load(); }

    int getStarveIntervalMs() const noexcept                       { return starveRule.getIntervalMs(); }
    /** Samples of silence the thread fed itself since construction. */
    juce::int64 getNumSilenceSamplesFed() const noexcept           { return silenceSamplesFed.load(); }
    int getRingLength() const noexcept                             { return ringFifo.getTotalSize(); }
    int getNumQueued() const noexcept                              { return ringFifo.getNumReady(); }

    void run() override;

private:
    void exitSignalSent() override;
    void computeFrame();
    void feedSilenceOrWait();

    cmn::WakeUpSignal wakeUp;                   // signalled by the push that completes a frame
    juce::CriticalSection lock;                 // the averaged spectrum, its sample rate and the frame time
    float sampleRate = 0.0f;
    FftImpl fft;
    juce::AudioBuffer<float> frame;             // 1 x 2N; the first N samples carry the windowed frame
    juce::AudioBuffer<float> magnitudes;        // 1 x N; bins 0 .. N/2
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    juce::AudioBuffer<float> averaging;         // channel 0: running sum; 1 .. 4: the last scaled frames
    int nextHistoryRow = 1;
    juce::AbstractFifo ringFifo { initialRingLength };
    juce::AudioBuffer<float> ring;              // mono sum of the pushed channels
    juce::SpinLock ringWriterLock;              // one ring writer at a time: audio or silence feed
    std::atomic<bool> newData { false };
    Clock clock;
    AnalyserStarveRule starveRule;              // when the thread starts feeding silence
    std::atomic<juce::int64> silenceSamplesFed { 0 };
    juce::AudioBuffer<SampleType> silence;      // 1 x block size

    // Read only by the thread that draws.
    std::vector<float> snapshot;
    float snapshotSampleRate = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FftAnalyser)
};

extern template class FftAnalyser<float>;
