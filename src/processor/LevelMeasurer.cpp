#include "processor/LevelMeasurer.h"

#include <cmath>

namespace cmn
{

void LevelMeasurer::Client::reset() noexcept
{
    for (auto& level : levels)
        level.store (resetLevel, std::memory_order_relaxed);
}

void LevelMeasurer::Client::setLevel (int channel, float decibels) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, maxChannels));
    auto& level = levels[channel];
    auto stored = level.load (std::memory_order_relaxed);

    // Fails only when the reader took the level, or reset() set it back, meanwhile; the
    // next try compares with the -100 dB put back.
    while (decibels > stored && ! level.compare_exchange_strong (stored, decibels, std::memory_order_relaxed))
    {
    }
}

void LevelMeasurer::Client::setNumChannels (int count) noexcept
{
    // Readers index their own per-channel arrays with it: never more than the slots.
    numChannels.store (juce::jlimit (0, maxChannels, count), std::memory_order_relaxed);
}

float LevelMeasurer::Client::readAndResetLevel (int channel) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, maxChannels));
    return levels[channel].exchange (resetLevel, std::memory_order_relaxed);
}

//==============================================================================
LevelMeasurer::LevelMeasurer()
{
    reset();
}

LevelMeasurer::~LevelMeasurer() = default;

void LevelMeasurer::addClient (Client& client)
{
    const juce::ScopedLock sl (clientLock);
    clients.add (&client);
}

void LevelMeasurer::removeClient (Client& client)
{
    const juce::ScopedLock sl (clientLock);
    clients.removeFirstMatchingValue (&client);
}

void LevelMeasurer::reset()
{
    const juce::ScopedLock sl (clientLock);

    for (auto* client : clients)
        client->reset();
}

void LevelMeasurer::measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Only tried: while the message thread changes the list, this block goes unmeasured
    // rather than the audio thread waiting.
    const juce::ScopedTryLock sl (clientLock);

    if (! sl.isLocked() || clients.isEmpty())
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    const auto length = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    for (auto* client : clients)
        client->setNumChannels (numChannels);

    for (auto channel = numChannels; --channel >= 0;)
    {
        auto peak = 0.0f;

        if (! buffer.hasBeenCleared())
        {
            const auto range = buffer.findMinMax (channel, 0, length);
            peak = juce::jmax (range.getStart(), -range.getStart(), range.getEnd(), -range.getEnd());
        }

        const auto level = peak > 0.0f ? 20.0f * std::log10 (peak) : silenceLevel;

        for (auto* client : clients)
            client->setLevel (channel, level);
    }
}

} // namespace cmn
