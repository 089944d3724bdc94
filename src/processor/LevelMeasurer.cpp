#include "processor/LevelMeasurer.h"

#include <cmath>

namespace cmn
{

void LevelMeasurer::Client::reset() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& level : levels)
        level = resetLevel;
}

void LevelMeasurer::Client::setLevel (int channel, float decibels) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, maxChannels));
    const juce::SpinLock::ScopedLockType sl (lock);

    if (decibels >= levels[channel])
        levels[channel] = decibels;
}

void LevelMeasurer::Client::setNumChannels (int count) noexcept
{
    // Readers index their own per-channel arrays with it: never more than the slots.
    const juce::SpinLock::ScopedLockType sl (lock);
    numChannels = juce::jlimit (0, maxChannels, count);
}

float LevelMeasurer::Client::readAndResetLevel (int channel) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, maxChannels));
    const juce::SpinLock::ScopedLockType sl (lock);

    const auto level = levels[channel];
    levels[channel] = resetLevel;
    return level;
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
    const juce::ScopedLock sl (clientLock);

    if (clients.isEmpty())
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    const auto length = juce::jlimit (0, buffer.getNumSamples(), numSamples);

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
        {
            client->setLevel (channel, level);
            client->setNumChannels (numChannels);
        }
    }
}

} // namespace cmn
