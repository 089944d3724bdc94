/*
 * Runs the built command-line render tool as a child process on a WAV file written here, and
 * compares its output with the same processing run in this process. It also checks that a zero
 * level gives silence and that bad arguments are refused. The tool gets an input path, an output
 * path, an optional block size and name=value settings, and the test checks its exit code and
 * printed text. Samples are compared exactly: the tool writes 32-bit float and both sides use the
 * same block size.
 */
#include "ProcessorFixtures.h"

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <thread>

using namespace kestrelon::test;

namespace
{
constexpr double sampleRate = 44100.0;

// Path of the tool built by the project; SetUp stops each test with a message when this file is
// absent.
const juce::File renderTool { KESTRELON_BINARY_DIR "/tools/render/kestrelon-render" };

juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.7f * std::sin ((float) i * (0.011f + 0.004f * (float) channel)));

    return buffer;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) buffer.getNumChannels(),
                                                                          32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer takes the stream only once it exists, so ownership is given up after the null
    // check; if creation fails, the assertion returns and the unique_ptr deletes the stream.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

struct WavContent
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
};

// An unreadable file yields an empty buffer with zero rate and bits, so the callers' format and
// size checks fail instead of reading nothing.
WavContent readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    WavContent content;

    if (reader != nullptr)
    {
        content.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&content.samples, 0, (int) reader->lengthInSamples, 0, true, true);
        content.rate = reader->sampleRate;
        content.bitsPerSample = reader->bitsPerSample;
        content.isFloat = reader->usesFloatingPointData;
    }

    return content;
}

struct RunResult
{
    int exitCode;
    juce::String output;
};

RunResult runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { renderTool.getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess child;
    if (! child.start (command))
        return { -1, "could not start" };

    // Output is read before waiting, so the printed text is collected while the tool runs; the
    // wait then allows up to 30 seconds.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    return { (int) child.getExitCode(), output };
}

/** The same processing in this process, on a thread of its own like the tool's. */
juce::AudioBuffer<float> renderHere (const juce::AudioBuffer<float>& input, int blockSize,
                                     std::initializer_list<std::pair<const char*, float>> values)
{
    auto buffer = input;

    std::thread ([&]
    {
        KestrelonProcessor processor;

        for (const auto& [id, value] : values)
            setValue (processor, id, value);

        // Settings take effect before prepareToPlay, so processing starts at them instead of
        // ramping from the defaults.
        processor.handleUpdateNowIfNeeded();
        processor.prepareToPlay (sampleRate, blockSize);

        for (auto start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // Each block views the buffer's own channel memory from start, so processing writes
            // into it in place; a last partial block is shortened to what remains.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            process (processor, block);
        }
    }).join();

    return buffer;
}

class RenderTool  : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (renderTool.existsAsFile()) << "build the kestrelon-render target first";
        TemporaryFolderTest::SetUp();
    }

    juce::File input { child ("in.wav") };
    juce::File output { child ("out.wav") };
};

TEST_F (RenderTool, MatchesTheProcessorStartingAtTheGivenValues)
{
    const auto signal = testSignal (2, 3000);
    writeWav (input, signal);

    const auto result = runTool ({ input.getFullPathName(), output.getFullPathName(), "--block", "100",
                                   "overdrive=80", "level=70", "out_level=0.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readWav (output);
    EXPECT_EQ (rendered.rate, sampleRate);
    EXPECT_EQ (rendered.bitsPerSample, 32u);
    EXPECT_TRUE (rendered.isFloat);
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);
    ASSERT_EQ (rendered.samples.getNumSamples(), 3000);

    // Same signal, block size and settings as the tool's arguments, all of which must match for
    // exact equality.
    const auto expected = renderHere (signal, 100, { { "overdrive", 80.0f }, { "level", 70.0f }, { "out_level", 0.5f } });

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < 3000; ++i)
            ASSERT_EQ (rendered.samples.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
}

// Exact silence already at sample 0 requires the tool to apply level before the first block, not
// ramp into it.
TEST_F (RenderTool, LevelZeroRendersSilenceFromTheFirstSample)
{
    writeWav (input, testSignal (1, 1000));
    ASSERT_EQ (runTool ({ input.getFullPathName(), output.getFullPathName(), "level=0" }).exitCode, 0);

    const auto rendered = readWav (output);
    ASSERT_EQ (rendered.samples.getNumChannels(), 1);
    EXPECT_EQ (rendered.samples.getMagnitude (0, 1000), 0.0f);
}

// Each case must exit non-zero, print text beginning with the tool's name or with usage, and leave
// no output file.
TEST_F (RenderTool, RefusesBadArgumentsWithoutWriting)
{
    writeWav (input, testSignal (2, 100));
    const juce::StringArray bad[] = {
        { input.getFullPathName() },
        { input.getFullPathName(), output.getFullPathName(), "drive=101" },
        { input.getFullPathName(), output.getFullPathName(), "drive=loud" },
        { input.getFullPathName(), output.getFullPathName(), "in_level=2" },
        { input.getFullPathName(), output.getFullPathName(), "volume=3" },
        { input.getFullPathName(), output.getFullPathName(), "--block", "0" },
        { input.getFullPathName(), output.getFullPathName(), "--block" },
        { child ("missing.wav").getFullPathName(), output.getFullPathName() },
    };

    for (const auto& arguments : bad)
    {
        const auto result = runTool (arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("kestrelon-render") || result.output.startsWith ("usage"))
            << result.output;
        // Checked after every case, so an output file left by one case would fail each later case
        // too.
        EXPECT_FALSE (output.exists()) << arguments.joinIntoString (" ");
    }
}
} // namespace
