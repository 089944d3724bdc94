/*
 * Checks what the product processor does to a synthetic decaying bass note that is run through it
 * in blocks after its settings are applied. It covers exact silence at level 0, a pass-through at
 * blend 0 apart from the tiny-value guard, dither alone at drive 0, and audible distortion at the
 * defaults. It also covers finite, bounded output under extreme settings and inputs. The Sound
 * fixture sets values, runs the pending update and only then prepares, so no value ramps at the
 * start. The thread tests render on fresh threads to show that the pre-drive's generator belongs
 * to the calling thread: it restarts on each new thread, is shared by processors on one thread,
 * and is left untouched by a bypassed block.
 */
#include "ProcessorFixtures.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace kestrelon::test;

namespace
{
// Serves both as the time base of bassNote and as the rate every processor here is prepared at.
constexpr double sampleRate = 48000.0;
// Both the block size given to prepareToPlay and the chunk length processInBlocks uses, so no
// chunk exceeds what the processor was prepared for.
constexpr int blockSize = 256;

/** A bass-like test signal: a decaying low note with some harmonics. */
juce::AudioBuffer<float> bassNote (int numChannels, int numSamples, float amplitude = 0.6f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (auto channel = 0; channel < numChannels; ++channel)
        for (auto i = 0; i < numSamples; ++i)
        {
            // t is in seconds. The 55 Hz fundamental plus a third harmonic at 0.3 is scaled by an
            // e^(-3t) decay, so no sample exceeds 1.3 times amplitude. Each channel is shifted by
            // 0.3 rad so the channels differ.
            const auto t = (double) i / sampleRate;
            const auto phase = juce::MathConstants<double>::twoPi * 55.0 * t + channel * 0.3;
            buffer.setSample (channel, i, (float) (amplitude * std::exp (-3.0 * t)
                                                   * (std::sin (phase) + 0.3 * std::sin (3.0 * phase))));
        }

    return buffer;
}

/** A product processor with the given product values, prepared so that every value
    starts at its target. */
class Sound  : public ::testing::Test
{
protected:
    // A one-channel request switches both buses to mono before anything else. If the layout is
    // refused, the ASSERT_TRUE returns from this helper only, and the calling test carries on.
    void prepareWith (std::initializer_list<std::pair<const char*, float>> values, int numChannels = 2)
    {
        if (numChannels == 1)
        {
            ASSERT_TRUE (processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        }

        for (const auto& [id, value] : values)
            setValue (processor, id, value);

        // The update turns the set values into targets before prepareToPlay, which then starts
        // every value at its target; in the other order the values would ramp from the defaults.
        runPendingUpdate (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void processInBlocks (juce::AudioBuffer<float>& buffer)
    {
        // Walks the buffer in blockSize chunks, and the last one is shorter when the length is no
        // multiple: 300 samples would go as 256 then 44.
        for (auto start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // The block refers to the buffer's own channel memory from start onwards, so
            // processing writes the result back into buffer in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            process (processor, block);
        }
    }

    KestrelonProcessor processor;
};

TEST_F (Sound, LevelZeroIsExactSilence)
{
    // Even with overdrive and drive at full, level 0 must give exactly 0.0 in every sample: no
    // dither or guard value may come through.
    prepareWith ({ { "level", 0.0f }, { "overdrive", 100.0f }, { "drive", 100.0f } });
    auto buffer = bassNote (2, 4096);
    processInBlocks (buffer);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << channel << ":" << i;
}

TEST_F (Sound, BlendZeroPassesTheGuardedInput)
{
    // At blend 0 only the dry input reaches the output, so every sample except the guarded ones
    // must come back bit for bit.
    prepareWith ({ { "blend", 0.0f }, { "overdrive", 100.0f } });
    auto input = bassNote (2, 1024);
    // Sample 0 of both channels holds a value the guard replaces: an exact zero on the left, 1e-38
    // on the right. Sample 500 on the left holds a denormal.
    input.setSample (0, 0, 0.0f);
    input.setSample (1, 0, 1.0e-38f);     // below the guard
    input.setSample (0, 500, -1.0e-39f);
    auto buffer = input;
    processInBlocks (buffer);

    // The very first guard value comes from the reset dither state, 17.
    EXPECT_EQ (buffer.getSample (0, 0), (float) (17.0 * 1.18e-37));
    EXPECT_EQ (buffer.getSample (1, 0), (float) (17.0 * 1.18e-37));
    // The denormal at 500 is not passed through: it comes back nonzero but below 5.1e-28.
    EXPECT_GT (std::abs (buffer.getSample (0, 500)), 0.0f);
    EXPECT_LT (std::abs (buffer.getSample (0, 500)), 5.1e-28f);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 1; i < buffer.getNumSamples(); ++i)
        {
            // Index 0 is skipped by the loop start and index 500 here, since both were checked
            // above against the guard instead of the input.
            if (i != 500)
            {
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << channel << ":" << i;
            }
        }
}

// With drive 0 the wet part is dither alone. Each sample stays within 5.5e-8, and more than 4000
// of the 4096 samples must be nonzero, so the dither runs almost throughout.
TEST_F (Sound, DriveZeroLeavesOnlyTheDither)
{
    prepareWith ({ { "drive", 0.0f } });   // blend 100: no dry part
    auto buffer = bassNote (2, 2048);
    processInBlocks (buffer);

    auto nonZero = 0;

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto y = std::abs (buffer.getSample (channel, i));
            ASSERT_LE (y, 5.5e-8f);       // dither at the scale of an exponent of 0
            nonZero += y > 0.0f ? 1 : 0;
        }

    EXPECT_GT (nonZero, 4000);
}

TEST_F (Sound, DefaultSettingsDistortAudibly)
{
    // No values are set, so the defaults apply; the 0.3 note peaks at no more than 0.39.
    prepareWith ({});
    const auto input = bassNote (2, 8192, 0.3f);
    auto buffer = input;
    processInBlocks (buffer);

    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
    EXPECT_GT (peak, 0.05f);
    EXPECT_LE (peak, 1.0f + 1.0e-6f);   // the sine clipper bounds the wet part, level 50 is unity

    auto difference = 0.0;
    for (auto i = 0; i < buffer.getNumSamples(); ++i)
        difference += std::abs (buffer.getSample (0, i) - input.getSample (0, i));

    // The mean absolute difference from the input on the left channel, over 8192 samples, must
    // exceed 0.001, so the output is no near-copy of the note.
    EXPECT_GT (difference / buffer.getNumSamples(), 1.0e-3);
}

// One row of settings for the extreme test. The name labels the row in failure output and in the
// generated test name.
struct ExtremeCase
{
    const char* name;
    float overdrive, drive, bass, middle, treble, presence, level;

    // Lets GoogleTest print a failing row by its name instead of as raw bytes.
    friend void PrintTo (const ExtremeCase& c, std::ostream* os)  { *os << c.name; }
};

class ExtremeSettings  : public Sound, public ::testing::WithParamInterface<ExtremeCase> {};

TEST_P (ExtremeSettings, StayFiniteAndBounded)
{
    const auto& c = GetParam();
    prepareWith ({ { "overdrive", c.overdrive }, { "drive", c.drive }, { "bass", c.bass }, { "middle", c.middle },
                   { "treble", c.treble }, { "presence", c.presence }, { "level", c.level } });

    // The nine values are cycled into every eighth sample of the 4096, with the right channel one
    // step ahead. At sample 0 the left gets 1e30 and the right -1e30, and every value reaches both
    // channels.
    const float extremes[] = { 1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::denorm_min(), 1.0f, -1.0f, 0.0f };
    // At amplitude 1.0 the note itself peaks up to 1.3, besides the injected values.
    auto buffer = bassNote (2, 4096, 1.0f);

    for (auto i = 0; i < 512; ++i)
        for (auto channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i * 8, extremes[(size_t) (i + channel) % std::size (extremes)]);

    processInBlocks (buffer);

    // The allowed peak scales with level: 2.0 at level 100, 1.0 at level 50 and 0.02 at level 1.
    // It is widened by a relative 1e-6 here and by an absolute 1e-7 in the check below.
    const auto bound = 2.0f * c.level / 100.0f * (1.0f + 1.0e-6f);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto y = buffer.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (y)) << c.name << " " << channel << ":" << i;
            ASSERT_LE (std::abs (y), bound + 1.0e-7f) << c.name << " " << channel << ":" << i;
        }

    // Nothing stuck in the filters: a normal note afterwards stays finite too.
    auto after = bassNote (2, 2048, 0.5f);
    // This is the same processor, so any filter state left by the extremes carries into this note.
    processInBlocks (after);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < after.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (after.getSample (channel, i))) << c.name << " after " << i;
}

// The lambda makes each row's name a valid test name by turning spaces into underscores, so "all
// zero" becomes all_zero.
INSTANTIATE_TEST_SUITE_P (Table, ExtremeSettings, ::testing::Values (
    ExtremeCase { "all zero", 0, 0, 0, 0, 0, 0, 100 },
    ExtremeCase { "all full", 100, 100, 100, 100, 100, 100, 100 },
    ExtremeCase { "full overdrive only", 100, 50, 50, 50, 50, 0, 50 },
    ExtremeCase { "full presence", 50, 100, 0, 0, 0, 100, 100 },
    ExtremeCase { "one each", 1, 1, 1, 1, 1, 1, 1 }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter (' ', '_').toStdString(); });

// Calls preDrive directly on a pair of doubles after only a prepare, with no update run.
TEST (PreDrive, OverdriveZeroOnlyLimits)
{
    KestrelonProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    double left = 3.0, right = -0.5;
    // With overdrive 0 the pre-drive only limits. 3.0 is brought to about 1.0 and -0.5 is kept
    // within 1e-7, yet the left is not exactly 1.0 because the shaped noise is added.
    processor.preDrive (0.0f, left, right);
    EXPECT_NEAR (left, 1.0, 1.0e-7);
    EXPECT_NEAR (right, -0.5, 1.0e-7);
    EXPECT_NE (left, 1.0);   // the shaped noise is there
}

/** Processes the note on a thread of its own, where the pre-drive's generator starts
    afresh. */
juce::AudioBuffer<float> renderOnFreshThread (int numChannels, bool silentRight)
{
    // Written by the worker thread; the join below completes before the return, so reading it
    // afterwards is ordered after the write.
    juce::AudioBuffer<float> result;

    std::thread ([&]
    {
        KestrelonProcessor processor;
        // Applies the pending update before prepare, so the values start at their targets.
        processor.handleUpdateNowIfNeeded();
        processor.prepareToPlay (sampleRate, 1024);

        // Value-initialised to null, so with one channel the second input and output pointers stay
        // null.
        std::array<float*, 2> outputs {};
        std::array<const float*, 2> inputs {};
        result = bassNote (numChannels, 1024);

        if (silentRight && numChannels == 2)
            result.clear (1, 0, 1024);

        for (auto channel = 0; channel < numChannels; ++channel)
        {
            outputs[(size_t) channel] = result.getWritePointer (channel);
            // Inputs alias outputs, so processStereo works in place on result.
            inputs[(size_t) channel] = outputs[(size_t) channel];
        }

        // One call of 1024 samples, the size prepared above, made straight into processStereo
        // without going through processBlock.
        processor.processStereo (inputs, outputs, 1024);
    }).join();

    return result;
}

TEST (SoundThreads, EachAudioThreadHasItsOwnGenerator)
{
    // Two renders on two fresh threads must match sample for sample, so the second render's
    // generator starts from the same state as the first's.
    const auto first = renderOnFreshThread (2, false);
    const auto second = renderOnFreshThread (2, false);

    for (auto i = 0; i < 1024; ++i)
        ASSERT_EQ (first.getSample (0, i), second.getSample (0, i)) << i;
}

TEST (SoundThreads, MonoComputesTheRightChannelFromSilence)
{
    // One channel still advances both generators twice per sample, so its left output
    // equals that of a stereo block with a silent right input.
    const auto mono = renderOnFreshThread (1, false);
    // The same note with its right channel cleared, which is what the mono render must match.
    const auto stereo = renderOnFreshThread (2, true);

    for (auto i = 0; i < 1024; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
}

// Processor a runs before b on one thread, with equal inputs. Their left outputs must differ in at
// least one sample, since b draws from where a left the thread's generator.
TEST (SoundThreads, TwoProcessorsOnOneThreadShareTheGenerator)
{
    std::array<juce::AudioBuffer<float>, 2> outputs;

    std::thread ([&]
    {
        KestrelonProcessor a, b;

        for (auto* p : { &a, &b })
        {
            p->handleUpdateNowIfNeeded();
            p->prepareToPlay (sampleRate, 512);
        }

        outputs[0] = bassNote (2, 512);
        outputs[1] = bassNote (2, 512);
        process (a, outputs[0]);
        process (b, outputs[1]);
    }).join();

    auto differing = 0;
    for (auto i = 0; i < 512; ++i)
        differing += outputs[0].getSample (0, i) != outputs[1].getSample (0, i) ? 1 : 0;

    EXPECT_GT (differing, 0);
}

TEST_F (Sound, MonoBlockWritesChannelZeroOnly)
{
    // Mono buses, prepared with the default values.
    prepareWith ({}, 1);
    auto buffer = bassNote (1, 512);
    const auto input = buffer;
    processInBlocks (buffer);

    // Sample 100 must change, which shows the mono block was actually processed.
    EXPECT_NE (buffer.getSample (0, 100), input.getSample (0, 100));

    // Through the hook with a wider buffer, the second channel stays as it was.
    juce::AudioBuffer<float> wide (2, 64);
    wide.clear();
    wide.setSample (1, 10, 0.75f);
    juce::MidiBuffer midi;
    // A one-channel view of wide's channel 0. processAudio is handed only that channel, so channel
    // 1's impulse at sample 10 and its zero at 11 must stay as they were.
    juce::AudioBuffer<float> channelZero (wide.getArrayOfWritePointers(), 1, 64);
    processor.processAudio (channelZero, midi);
    EXPECT_EQ (wide.getSample (1, 10), 0.75f);
    EXPECT_EQ (wide.getSample (1, 11), 0.0f);
}

TEST (SoundThreads, BypassedBlocksLeaveTheSoundWhereItStopped)
{
    // Two renders of the same note, each on its own thread; one has a bypassed block
    // between its two halves, which must neither advance nor disturb the sound.
    const auto render = [] (bool withBypassedBlock)
    {
        // Each render makes its own note and its own thread, so both start from a fresh generator.
        auto note = bassNote (2, 1024);

        std::thread ([&]
        {
            KestrelonProcessor processor;
            processor.handleUpdateNowIfNeeded();
            processor.prepareToPlay (sampleRate, 512);

            // Views of the two halves of note; processing them writes the result into note.
            juce::AudioBuffer<float> first (note.getArrayOfWritePointers(), 2, 0, 512);
            juce::AudioBuffer<float> second (note.getArrayOfWritePointers(), 2, 512, 512);
            process (processor, first);

            if (withBypassedBlock)
            {
                // The raw value is stored directly, with no host notification; the processBlock
                // that follows already honours it.
                auto* bypass = processor.parameterTree.getRawParameterValue ("bypass");
                bypass->store (1.0f);
                auto other = bassNote (2, 256, 0.9f);
                const auto original = other;
                process (processor, other);
                // The bypassed block returns its input unchanged.
                EXPECT_EQ (other.getSample (0, 100), original.getSample (0, 100));
                bypass->store (0.0f);
            }

            // The second half must carry on exactly as it would without the interruption, which
            // the loop below checks over all 1024 samples.
            process (processor, second);
        }).join();

        return note;
    };

    const auto straight = render (false);
    const auto interrupted = render (true);

    for (auto i = 0; i < 1024; ++i)
        ASSERT_EQ (straight.getSample (0, i), interrupted.getSample (0, i)) << i;
}
} // namespace
