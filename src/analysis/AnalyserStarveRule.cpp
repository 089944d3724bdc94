/*
 * Derives the starve interval and deadline from sample counts converted to whole milliseconds.
 */
#include "analysis/AnalyserStarveRule.h"

namespace
{
/** The time numSamples take at the sample rate, in whole milliseconds. */
int durationMs (int numSamples, double sampleRate) noexcept
{
    return sampleRate > 0.0 ? juce::roundToInt ((double) numSamples * 1000.0 / sampleRate) : 0;
}
} // namespace

void AnalyserStarveRule::prepare (double sampleRate, int blockSize, int hopSize, juce::int64 nowMs) noexcept
{
    // At 48 kHz, block 512 and hop 2048: 2560 samples take 53 ms, raised to 100; the first
    // deadline is now + 100 + 43.
    intervalMs = juce::jmax (minIntervalMs, durationMs (hopSize + juce::jmax (0, blockSize), sampleRate));
    dueMs = nowMs + intervalMs + durationMs (hopSize, sampleRate);
}

void AnalyserStarveRule::frameComputed (juce::int64 nowMs) noexcept
{
    dueMs = nowMs + intervalMs;
}
