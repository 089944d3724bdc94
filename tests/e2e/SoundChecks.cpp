/*
 * Builds the test signals, measures what comes back from the program, and moves audio between
 * buffers and WAV files for the end-to-end tests. makeShortTone and measureToneEcho work as a
 * pair: the measuring window is placed from the same lead and length fractions the tone is built
 * from, so changing one means changing the other. renderOffline runs the separate render tool on a
 * WAV file written by writeWav. compareAligned then lines a recording up against that render by
 * trying each delay in turn.
 */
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

    // The tone's phase starts at zero at sample sampleRate. At 48000 Hz the buffer holds 96000
    // samples, and only the last 48000 carry the sine.
    for (int n = 0; n < sampleRate; ++n)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, sampleRate + n, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * n / sampleRate)));

    return tone;
}

juce::AudioBuffer<float> makeShortTone (int sampleRate)
{
    // At 48000 Hz this gives 4800 samples of silence, then 24000 samples of tone, 28800 in all.
    const auto lead = sampleRate / 10, length = sampleRate / 2;
    juce::AudioBuffer<float> tone (2, lead + length);
    tone.clear();

    for (int n = 0; n < length; ++n)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, lead + n, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * toneFrequency * n / sampleRate)));

    return tone;
}

bool ToneEcho::isTone (float minLevel, float maxLevel) const
{
    // The bounds are inclusive. A toneShare below 0.5 on either channel fails, so noise or a badly
    // distorted signal is rejected even at the right level. An echo left at its zero defaults
    // fails for any positive minLevel.
    for (int ch = 0; ch < 2; ++ch)
        if (level[ch] < minLevel || level[ch] > maxLevel || toneShare[ch] < 0.5f)
            return false;

    return true;
}

ToneEcho measureToneEcho (const juce::AudioBuffer<float>& recording, int sampleRate)
{
    // Twenty periods from the tone's middle: past any latency of the program and the
    // server, and before the tone ends.
    const auto periodLength = (int) std::lround (sampleRate / toneFrequency);
    // At 48000 Hz a period is 400 samples. The window then starts at 12800 and runs for 8000
    // samples, centred on sample 16800, which is the tone's middle (4800 + 24000 / 2).
    const auto start = sampleRate / 10 + sampleRate / 4 - 10 * periodLength;
    const auto length = 20 * periodLength;
    ToneEcho echo;

    // For a recording that is too short or mono, every value stays zero, so isTone then fails.
    if (recording.getNumChannels() < 2 || recording.getNumSamples() < start + length)
        return echo;

    for (int ch = 0; ch < 2; ++ch)
    {
        double power = 0.0, re = 0.0, im = 0.0;

        for (int n = 0; n < length; ++n)
        {
            const double x = recording.getSample (ch, start + n);
            // This is a single DFT bin at the tone's frequency. Correlating with both cosine and
            // sine counts the tone at any phase it comes back with.
            const auto phase = juce::MathConstants<double>::twoPi * n / periodLength;
            power += x * x;
            re += x * std::cos (phase);
            im += x * std::sin (phase);
        }

        const auto meanSquare = power / length;
        // For x = A sin over whole periods, re² + im² = (A·N/2)², so atTone = A²/2, which equals
        // meanSquare. A pure 0.3 tone gives level 0.212 and share 1.
        const auto atTone = 2.0 * (re * re + im * im) / ((double) length * length);
        echo.level[ch] = (float) std::sqrt (meanSquare);
        echo.toneShare[ch] = meanSquare > 0.0 ? (float) (atTone / meanSquare) : 0.0f;
    }

    return echo;
}

juce::AudioBuffer<float> padded (const juce::AudioBuffer<float>& signal, int before, int after)
{
    juce::AudioBuffer<float> result (signal.getNumChannels(), before + signal.getNumSamples() + after);
    result.clear();

    // The channel count is kept, with before zeros ahead of the signal and after zeros following
    // it.
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        result.copyFrom (ch, before, signal, ch, 0, signal.getNumSamples());

    return result;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, int sampleRate)
{
    // The file is deleted first so that the writer starts on an empty file instead of after its
    // old contents.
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

    // On success the writer owns the stream and deletes it, so the unique_ptr gives it up. On the
    // failure paths above, the unique_ptr still frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // With the second argument true, the stream is freed as well when the format is not
    // recognised.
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

    // Success needs exit code 0 within two minutes and an output file that exists.
    return Subprocess::run (command, {}, 120000).has_value() && output.existsAsFile();
}

Comparison compareAligned (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& reference,
                           int referenceStart, int length, int maxLatency)
{
    Comparison best;

    // Strict less-than keeps the smallest of equally good latencies. When no window fits, or none
    // beats the initial 1.0, the result keeps latency -1. For example, if the recording is the
    // reference delayed by 3 samples, latency 3 gives error 0.
    for (int latency = 0; latency <= maxLatency; ++latency)
    {
        if (latency + length > recording.getNumSamples())
            break;

        float maxError = 0.0f;

        // Only channels 0 and 1 are read, so both buffers need two channels, and the reference
        // needs referenceStart + length samples. The second channel is skipped once the first
        // already matches or exceeds the best error.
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
