#include "SoundChecks.h"

#include "Subprocess.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace kestrelon::e2e
{
juce::AudioBuffer<float> makeTone (int sampleRate)
{
    juce::AudioBuffer<float> tone (2, 2 * sampleRate);
    tone.clear();

    for (int n = 0; n < sampleRate; ++n)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, sampleRate + n, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * n / sampleRate)));

    return tone;
}

juce::AudioBuffer<float> padded (const juce::AudioBuffer<float>& signal, int before, int after)
{
    juce::AudioBuffer<float> result (signal.getNumChannels(), before + signal.getNumSamples() + after);
    result.clear();

    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        result.copyFrom (ch, before, signal, ch, 0, signal.getNumSamples());

    return result;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, int sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) buffer.getNumChannels(),
                                                                          32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

bool renderOffline (const juce::File& input, const juce::File& output,
                    const std::map<juce::String, float>& values, int blockSize)
{
    // The tool takes each value in its parameter's own units.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::StringArray command { KESTRELON_RENDER_PATH, input.getFullPathName(), output.getFullPathName(),
                                "--block", juce::String (blockSize) };

    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (values.count (ranged->paramID) > 0)
                command.add (ranged->paramID + "=" + juce::String (ranged->convertFrom0to1 (values.at (ranged->paramID))));

    return Subprocess::run (command, {}, 120000).has_value() && output.existsAsFile();
}

Comparison compareAligned (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& reference,
                           int referenceStart, int length, int maxLatency)
{
    Comparison best;

    for (int latency = 0; latency <= maxLatency; ++latency)
    {
        if (latency + length > recording.getNumSamples())
            break;

        float maxError = 0.0f;

        for (int ch = 0; ch < 2 && maxError < best.maxError; ++ch)
            for (int n = 0; n < length; ++n)
                maxError = juce::jmax (maxError, std::abs (recording.getSample (ch, latency + n)
                                                           - reference.getSample (ch, referenceStart + n)));

        if (maxError < best.maxError)
            best = { latency, maxError };
    }

    return best;
}
} // namespace kestrelon::e2e
