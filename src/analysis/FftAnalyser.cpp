/*
 * Implements the analyser for float samples: pushSamples fills a mono ring from the audio thread,
 * run consumes it in overlapping frames on the analyser thread, and the drawing thread reads the
 * averaged spectrum through takeSnapshot. The ring's FIFO and writer lock are shared by the audio
 * push and the silence feed; the averaged rows and sample rate sit under lock. prepare sizes the
 * ring and silence and starts the thread, so it comes before any audio.
 */
#include "analysis/FftAnalyser.h"

#include <cmath>

// averaging gets one row per history frame plus row 0 for their running sum; the ring keeps the
// FIFO's initial length until prepare resizes both.
template <typename SampleType>
FftAnalyser<SampleType>::FftAnalyser()
    : juce::Thread ("Freq-FftAnalyser"),
      clock (juce::Time::currentTimeMillis)
{
    fft.setSize ((size_t) fftSize);
    frame.setSize (1, 2 * fftSize);
    magnitudes.setSize (1, fftSize);
    magnitudes.clear();
    averaging.setSize (historyFrames + 1, fftSize);
    window = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize,
                                                                   juce::dsp::WindowingFunction<float>::hann,
                                                                   true, 0.0f);
    averaging.clear();
    ring.setSize (1, initialRingLength);
    ring.clear();
    snapshot.assign ((size_t) fftSize, 0.0f);
    addListener (this);
}

template <typename SampleType>
FftAnalyser<SampleType>::~FftAnalyser()
{
    // The owner stops the thread first; this only guards against forgetting it.
    stopThread (1000);
    removeListener (this);
}

template <typename SampleType>
void FftAnalyser<SampleType>::setClock (Clock clockToUse)
{
    jassert (! isThreadRunning());
    clock = std::move (clockToUse);
}

// Called by signalThreadShouldExit through the listener added in the constructor; waking the
// thread lets it see the exit flag now rather than after its 100 ms wait.
template <typename SampleType>
void FftAnalyser<SampleType>::exitSignalSent()
{
    // Don't let a stop request sit out the thread's wait time-out.
    wakeUp.signal();
}

//==============================================================================
template <typename SampleType>
void FftAnalyser<SampleType>::prepare (double newSampleRate, int blockSize)
{
    // Resizing under a running thread would pull the ring and the silence away from it.
    stopThread (1000);

    starveRule.prepare (newSampleRate, blockSize, hopSize, clock());

    {
        const juce::ScopedLock sl (lock);
        sampleRate = (float) newSampleRate;
    }

    // One second of samples, 48000 at 48 kHz; at least one so a zero rate still leaves a valid
    // FIFO.
    const int ringLength = juce::jmax (1, (int) newSampleRate);
    ring.setSize (1, ringLength);
    ring.clear();
    ringFifo.setTotalSize (ringLength);
    ringFifo.reset();

    // With a zero block size the silence buffer is empty, pushSamples rejects it, and a starved
    // thread just waits.
    silence.setSize (1, juce::jmax (0, blockSize));
    silence.clear();

    // Priority 5 of the old 0..10 scale is JUCE 7's normal priority.
    startThread (juce::Thread::Priority::normal);
}

template <typename SampleType>
bool FftAnalyser<SampleType>::pushSamples (const juce::AudioBuffer<SampleType>& buffer, int numChannels)
{
    const juce::SpinLock::ScopedTryLockType writer (ringWriterLock);

    if (! writer.isLocked())
        return false;

    const int n = buffer.getNumSamples();
    // Rejecting n equal to the free space keeps one slot open: with 48000 total and 47488 ready, a
    // 512-sample block is dropped.
    const int freeSpace = ringFifo.getTotalSize() - ringFifo.getNumReady();
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());

    // The ring never becomes completely full.
    if (n <= 0 || n >= freeSpace || numChannels <= 0)
        return false;

    int start1, size1, start2, size2;
    ringFifo.prepareToWrite (n, start1, size1, start2, size2);
    float* ringData = ring.getWritePointer (0);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const SampleType* source = buffer.getReadPointer (ch);

        // The first channel overwrites the ring region and each further one adds to it, so
        // channels are summed, not averaged.
        if (ch == 0)
        {
            juce::FloatVectorOperations::copy (ringData + start1, source, size1);
            juce::FloatVectorOperations::copy (ringData + start2, source + size1, size2);
        }
        else
        {
            juce::FloatVectorOperations::add (ringData + start1, source, size1);
            juce::FloatVectorOperations::add (ringData + start2, source + size1, size2);
        }
    }

    ringFifo.finishedWrite (n);

    // Only the block that completes a frame wakes the thread, so the other blocks make no
    // system call. The count is read after the write: the thread may have taken a frame
    // meanwhile, and then this block is the one that completes the next.
    const int queued = ringFifo.getNumReady();

    // With N 4096: 3900 queued before a 512 block gives 4412 after, and 4412 - 512 < 4096 signals;
    // the next block (4924 after, 4412 before) does not.
    if (queued >= fftSize && queued - n < fftSize)
        wakeUp.signal();

    return true;
}

//==============================================================================
template <typename SampleType>
void FftAnalyser<SampleType>::run()
{
    // A frame releases only a hop, so enough samples may remain for another frame; the second
    // check then skips the wait and the loop computes again.
    while (! threadShouldExit())
    {
        if (ringFifo.getNumReady() >= fftSize)
            computeFrame();

        if (ringFifo.getNumReady() < fftSize)
            feedSilenceOrWait();
    }
}

template <typename SampleType>
void FftAnalyser<SampleType>::feedSilenceOrWait()
{
    // A successful silence push returns without waiting, so run loops and pushes again until N
    // samples are queued.
    if (starveRule.isStarved (clock()))
    {
        // Starved: keep feeding silence until a frame forms. A push that adds nothing
        // (no block size, or the audio is writing) must not spin.
        if (pushSamples (silence, 1))
        {
            silenceSamplesFed += silence.getNumSamples();
            return;
        }
    }

    wakeUp.wait (waitTimeoutMs);
}

template <typename SampleType>
void FftAnalyser<SampleType>::computeFrame()
{
    // Clearing zeroes the buffer's second half; the frame reads N samples but releases only a hop,
    // so the later half of them opens the next frame.
    frame.clear();
    float* frameData = frame.getWritePointer (0);

    int start1, size1, start2, size2;
    ringFifo.prepareToRead (fftSize, start1, size1, start2, size2);
    const float* ringData = ring.getReadPointer (0);
    juce::FloatVectorOperations::copy (frameData, ringData + start1, size1);
    juce::FloatVectorOperations::copy (frameData + size1, ringData + start2, size2);
    ringFifo.finishedRead (hopSize);

    window->multiplyWithWindowingTable (frameData, (size_t) fftSize);
    fft.getMagnitudes (frameData, magnitudes.getWritePointer (0));

    const juce::ScopedLock sl (lock);
    float* sum = averaging.getWritePointer (0);
    float* row = averaging.getWritePointer (nextHistoryRow);

    // The sum of the last four frames: take the oldest out, put the newest in.
    juce::FloatVectorOperations::subtract (sum, row, fftSize);
    juce::FloatVectorOperations::copyWithMultiply (row, magnitudes.getReadPointer (0),
                                                   1.0f / (float) (fftSize * historyFrames), fftSize);
    juce::FloatVectorOperations::add (sum, row, fftSize);

    // Cycles the rows 1, 2, 3, 4, 1: 4 % 4 + 1 is 1.
    nextHistoryRow = nextHistoryRow % historyFrames + 1;
    starveRule.frameComputed (clock());
    newData = true;
}

//==============================================================================
template <typename SampleType>
void FftAnalyser<SampleType>::takeSnapshot()
{
    const juce::ScopedLock sl (lock);
    std::copy (averaging.getReadPointer (0), averaging.getReadPointer (0) + fftSize, snapshot.begin());
    snapshotSampleRate = sampleRate;
}

template <typename SampleType>
void FftAnalyser<SampleType>::createPath (juce::Path& path, const juce::Rectangle<float>& area,
                                          float minFrequency, float maxFrequency, double minDb, double maxDb)
{
    takeSnapshot();
    createPathFromSnapshot (path, area, minFrequency, maxFrequency, minDb, maxDb);
}

template <typename SampleType>
void FftAnalyser<SampleType>::createPathFromSnapshot (juce::Path& path, const juce::Rectangle<float>& area,
                                                      float minFrequency, float maxFrequency,
                                                      double minDb, double maxDb) const
{
    path.clear();
    path.preallocateSpace (3 * fftSize + 12);
    path.startNewSubPath (area.getX(), area.getBottom());

    // Positions run on a log scale: with 20 to 20000 Hz over 1000 pixels, 200 Hz gives log 10 /
    // log 1000 = 1/3, x 333. Bins are sampleRate / N apart.
    const double logRange = std::log ((double) maxFrequency / (double) minFrequency);
    int lastX = -1;

    for (int i = 0; i < fftSize; ++i)
    {
        const float f = (float) i * snapshotSampleRate / (float) fftSize;

        if (f < minFrequency)
            continue;

        if (f > maxFrequency)
            break;

        // Bin 0 at 0 Hz goes to the left edge instead of taking a log of zero.
        const double position = f > 0.01f ? (double) std::log (f / minFrequency) / logRange : 0.0;
        const int x = juce::roundToInt (area.getWidth() * position);

        // One point per pixel column: the first bin that reaches it.
        if (x > lastX)
        {
            const float y = magnitudeToY (snapshot[(size_t) i], minDb, maxDb, area);

            if (lastX < 0)
                path.lineTo (area.getX(), y);

            path.lineTo (area.getX() + (float) x, y);
            lastX = x;
        }
    }
}

template <typename SampleType>
float FftAnalyser<SampleType>::magnitudeToY (float magnitude, double minDb, double maxDb, const juce::Rectangle<float>& area)
{
    // Magnitudes at or below the floor, zero included, map to minDb at the bottom; nothing clamps
    // above maxDb. With -100 to 0 dB over y 0 to 200, 0.01 is -40 dB, y 80.
    const double db = magnitude > 0.0f ? juce::jmax (minDb, 20.0 * std::log10 ((double) magnitude)) : minDb;
    return (float) (db - minDb) * (area.getY() - area.getBottom()) / (float) (maxDb - minDb) + area.getBottom();
}

template class FftAnalyser<float>;
