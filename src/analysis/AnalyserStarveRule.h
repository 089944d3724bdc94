#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** When the analyser's thread stops waiting for audio and feeds itself silence.

    While audio arrives in time, a hop of new samples (the next frame) comes within a
    hop's time plus one block: only a longer gap means the audio has stopped. So the
    starve interval is the time a hop and a block of samples take, at least 100 ms,
    counted from the last frame; the first frame needs a whole frame of samples, a hop
    more, and gets a hop's time more.

    Times are whole milliseconds of a clock the caller reads and passes in, so the rule
    can be followed step by step on any timeline. */
class AnalyserStarveRule
{
public:
    static constexpr int minIntervalMs = 100;

    /** Sets the interval for the rate and block size; the first frame is due from now. */
    void prepare (double sampleRate, int blockSize, int hopSize, juce::int64 nowMs) noexcept;

    /** A frame was computed now: the next is due within the interval. */
    void frameComputed (juce::int64 nowMs) noexcept;

    /** Whether the frame that was due has not come in time (strictly later than due). */
    bool isStarved (juce::int64 nowMs) const noexcept     { return nowMs > dueMs.load(); }

    int getIntervalMs() const noexcept                     { return intervalMs; }

private:
    int intervalMs = minIntervalMs;
    std::atomic<juce::int64> dueMs { 0 };
};
