#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <map>

namespace kestrelon::e2e
{
/** The largest difference allowed between the live recording and the offline render
    of the same input (full scale 1). Both run the same code on the same samples; what
    differs is the noise of the pre-drive and the dither (below 1e-6 of the signal) and
    the filters' state left by the silence before. */
inline constexpr float renderTolerance = 1.0e-5f;

/** With muting on, nothing of the input may come through: the output stays below -120 dB. */
inline constexpr float mutedCeiling = 1.0e-6f;

/** A second of silence (parameters settle), then a second of a 110 Hz tone at
    amplitude 0.3 on both channels. */
juce::AudioBuffer<float> makeTone (int sampleRate);

/** A short tone for a quick look at whether the sound goes through: a tenth of a second
    of silence, then half a second of toneFrequency at amplitude 0.3 on both channels. */
juce::AudioBuffer<float> makeShortTone (int sampleRate);

/** The frequency of makeShortTone(): a whole number of periods in a 48 kHz window. */
inline constexpr double toneFrequency = 120.0;

/** What came back of the short tone, channel by channel: the level (RMS) over a
    stretch in the tone's middle, and the share of that stretch's power that lies at the
    tone's frequency (1 for a pure tone, 0.81 for a square wave, about 0 for noise). */
struct ToneEcho
{
    float level[2] {};
    float toneShare[2] {};

    /** True when both channels carry the tone, at a level between the given bounds. */
    bool isTone (float minLevel, float maxLevel) const;
};

/** Measures the tone in a recording of makeShortTone() played through the program. */
ToneEcho measureToneEcho (const juce::AudioBuffer<float>& recording, int sampleRate);

/** Writes the buffer as a 32-bit float WAV file; false when it could not. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, int sampleRate);

/** The samples of a WAV file; an empty buffer when it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file);

/** The signal with silence before and after it. */
juce::AudioBuffer<float> padded (const juce::AudioBuffer<float>& signal, int before, int after);

/** Runs the offline render tool on the input at the given normalised parameter
    values, in blocks of the given size. */
bool renderOffline (const juce::File& input, const juce::File& output,
                    const std::map<juce::String, float>& values, int blockSize);

struct Comparison
{
    int latency = -1;
    float maxError = 1.0f;
};

/** Finds the delay (in whole samples, up to maxLatency) at which the recording best
    matches the reference from referenceStart on, and the largest difference there. */
Comparison compareAligned (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& reference,
                           int referenceStart, int length, int maxLatency);
} // namespace kestrelon::e2e
