#pragma once

#include "ProcessorFixtures.h"

#include <thread>

namespace kestrelon::test
{

/** The eight product values of one setting of the sound. */
struct SoundSetting
{
    float overdrive = 50, drive = 50, bass = 50, middle = 50, treble = 50, presence = 0, level = 50, blend = 100;
};

/** Processes the stereo buffer in place, in blocks, through processBlock of a processor
    with the given setting and sound path, prepared at the given rate. It runs on a
    thread of its own, where the pre-drive's generator starts afresh. With changeTo, the
    setting changes before the block that starts at changeAt, and the values ramp. */
inline void renderSound (juce::AudioBuffer<float>& buffer,
                         const SoundSetting& setting,
                         KestrelonProcessor::SoundPath path,
                         double sampleRate = 48000.0,
                         int blockSize = 256,
                         const SoundSetting* changeTo = nullptr,
                         int changeAt = 0)
{
    std::thread ([&]
    {
        KestrelonProcessor processor;
        processor.setSoundPath (path);

        const auto apply = [&processor] (const SoundSetting& s)
        {
            const std::pair<const juce::String*, float> values[] = {
                { &KestrelonProcessor::overdriveId, s.overdrive }, { &KestrelonProcessor::driveId, s.drive },
                { &KestrelonProcessor::bassId, s.bass }, { &KestrelonProcessor::middleId, s.middle },
                { &KestrelonProcessor::trebleId, s.treble }, { &KestrelonProcessor::presenceId, s.presence },
                { &KestrelonProcessor::levelId, s.level }, { &KestrelonProcessor::blendId, s.blend } };

            for (const auto& [id, value] : values)
                setValue (processor, *id, value);

            processor.handleUpdateNowIfNeeded();
        };

        apply (setting);
        processor.prepareToPlay (sampleRate, blockSize);

        for (auto start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            if (changeTo != nullptr && start == changeAt)
                apply (*changeTo);

            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            process (processor, block);
        }
    }).join();
}

} // namespace kestrelon::test
