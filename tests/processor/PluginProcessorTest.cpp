/*
 * Tests the shared base processor through the PassThroughProcessor from the fixtures; its recorded
 * transform calls, processed blocks, last peak and input copy show what reaches the product. It
 * covers silence until the first update, level ramps of floor(0.05 × sample rate) samples, and
 * ramps that restart from the current value. It also covers how changes are merged into one
 * update, jumps before prepare, and the bypass threshold with levels and meters still applied. The
 * input copy's shape, the bus layouts and the fixed defaults are checked too.
 */
#include "ProcessorFixtures.h"

#include <cmath>

using namespace kestrelon::test;

namespace
{
// The level value the law maps to 0 dB: 20 × -0.3 + 6 = 0, a gain of exactly 1.
const float unity = std::exp (-0.3f);

class ProcessorBase  : public ::testing::Test
{
protected:
    /** Targets set, then prepared: every value starts at its target. */
    void prepare (double sampleRate, int blockSize = 512)
    {
        // The update comes before prepare, so prepare starts every value at its target with no
        // ramp.
        runPendingUpdate (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    PassThroughProcessor processor;
};

// Prepared without any update, so both the output and the peak the product saw are 0.
TEST_F (ProcessorBase, SilentBeforeTheFirstUpdate)
{
    processor.prepareToPlay (48000.0, 64);
    auto buffer = makeConstantBuffer (2, 64, 0.5f);
    process (processor, buffer);

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (processor.lastProcessedPeak, 0.0f);   // the product saw silence too
}

// After an update the default levels are unity, so 0.5 comes out as 0.5.
TEST_F (ProcessorBase, DefaultLevelsPassTheInput)
{
    prepare (48000.0, 64);
    auto buffer = makeConstantBuffer (2, 64, 0.5f);
    process (processor, buffer);

    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 63), 0.5f, 1.0e-6f);
}

struct RampCase
{
    double sampleRate;
    int rampLength;

    friend void PrintTo (const RampCase& c, std::ostream* os)  { *os << c.sampleRate << "Hz"; }
};

class RampLength  : public ProcessorBase, public ::testing::WithParamInterface<RampCase> {};

// With a constant 1.0 input each output sample equals the gain, which ramps from 1 towards
// levelToGain(1), about 1.995. The first step already lifts sample 0 above 1, and the target is
// reached at rampLength - 1 and then held.
TEST_P (RampLength, IsFloorOfFiftyMilliseconds)
{
    const auto [sampleRate, rampLength] = GetParam();
    prepare (sampleRate);

    setNormalised (processor, "out_level", 1.0f);
    runPendingUpdate (processor);

    auto buffer = makeConstantBuffer (1, rampLength + 16, 1.0f);
    process (processor, buffer);

    const auto target = cmn::PluginProcessor::levelToGain (1.0f);
    EXPECT_GT (buffer.getSample (0, 0), 1.0f);
    EXPECT_LT (buffer.getSample (0, rampLength - 2), target);
    EXPECT_FLOAT_EQ (buffer.getSample (0, rampLength - 1), target);
    EXPECT_FLOAT_EQ (buffer.getSample (0, rampLength + 15), target);
}

// The lengths are floor(0.05 × rate): 44100 gives 2205, 48000 gives 2400, and 22050 gives 1102.5,
// floored to 1102.
INSTANTIATE_TEST_SUITE_P (Rates, RampLength, ::testing::Values (RampCase { 44100.0, 2205 },
                                                                   RampCase { 48000.0, 2400 },
                                                                   RampCase { 22050.0, 1102 }));

TEST_F (ProcessorBase, TargetChangeDuringARampStartsAFullRampFromTheCurrentValue)
{
    prepare (1000.0);   // a ramp of 50 samples
    setNormalised (processor, "out_level", 1.0f);
    runPendingUpdate (processor);

    auto first = makeConstantBuffer (1, 20, 1.0f);
    process (processor, first);
    // 20 of the 50 steps are done, so this is about 1 + 0.4 × 0.995, roughly 1.398.
    const auto reached = first.getSample (0, 19);

    setNormalised (processor, "out_level", unity);
    runPendingUpdate (processor);

    auto second = makeConstantBuffer (1, 60, 1.0f);
    process (processor, second);

    // The new ramp runs back down to 1 over a full 50 samples from where the first one stopped.
    // Each step is (1 - reached) / 50, a negative value, so sample 48 is still above 1 and sample
    // 49 lands on it.
    const auto step = (1.0f - reached) / 50.0f;
    EXPECT_NEAR (second.getSample (0, 0), reached + step, 1.0e-5f);
    EXPECT_GT (second.getSample (0, 48), 1.0f + 1.0e-4f);
    EXPECT_NEAR (second.getSample (0, 49), 1.0f, 1.0e-6f);
}

// transformCalls is cleared after prepare, so it counts only this update. Two changes before one
// update transform drive once, with the latest value 20, and leave in_level untransformed because
// it did not change.
TEST_F (ProcessorBase, TwoChangesBeforeTheUpdateGiveOneTargetWithTheLatestValue)
{
    prepare (48000.0);
    processor.transformCalls.clear();

    setValue (processor, "drive", 10.0f);
    setValue (processor, "drive", 20.0f);
    runPendingUpdate (processor);

    EXPECT_EQ (processor.transformCalls["drive"], 1);
    EXPECT_EQ (processor.transformCalls.count ("in_level"), 0u);

    auto buffer = makeConstantBuffer (2, 16, 0.0f);
    process (processor, buffer);
    EXPECT_FLOAT_EQ (processor.findSmoothedParameter ("drive")->value.getTargetValue(), 20.0f);
}

// Prepare never ran, so no ramp length exists, and the second update's in_level of 1 already
// applies at sample 0.
TEST_F (ProcessorBase, UpdateBeforePrepareJumpsWithoutARamp)
{
    runPendingUpdate (processor);
    setNormalised (processor, "in_level", 1.0f);
    runPendingUpdate (processor);

    auto buffer = makeConstantBuffer (1, 8, 1.0f);
    process (processor, buffer);   // no ramp length yet: the value jumps
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), cmn::PluginProcessor::levelToGain (1.0f));
}

struct BypassCase
{
    float rawBypass;
    bool processed;

    friend void PrintTo (const BypassCase& c, std::ostream* os)  { *os << "bypass=" << c.rawBypass; }
};

class BypassDecision  : public ProcessorBase, public ::testing::WithParamInterface<BypassCase> {};

// The raw bypass value decides for each block: 0.5 still processes, while 0.51 skips the product.
TEST_P (BypassDecision, OnlyAboveHalfSkipsTheProduct)
{
    prepare (48000.0, 32);
    processor.parameterTree.getRawParameterValue ("bypass")->store (GetParam().rawBypass);

    auto buffer = makeConstantBuffer (2, 32, 0.25f);
    process (processor, buffer);

    EXPECT_EQ (processor.processedBlocks, GetParam().processed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Values, BypassDecision, ::testing::Values (BypassCase { 0.0f, true },
                                                                        BypassCase { 0.5f, true },
                                                                        BypassCase { 0.51f, false },
                                                                        BypassCase { 1.0f, false }));

TEST_F (ProcessorBase, BypassKeepsLevelsAndMeters)
{
    prepare (48000.0, 32);
    setNormalised (processor, "bypass", 1.0f);
    setNormalised (processor, "out_level", 1.0f);
    runPendingUpdate (processor);
    // Bypass is on and out_level is 1, then a second prepare makes out_level jump to about 1.995
    // instead of ramping.
    processor.prepareToPlay (48000.0, 32);   // jump to the new targets

    cmn::LevelMeasurer::Client input, output;
    processor.inputLevelMeasurer->addClient (input);
    processor.outputLevelMeasurer->addClient (output);

    auto buffer = makeConstantBuffer (2, 32, 0.5f);
    // Bypassed, the product sees nothing, but out_level still applies. 0.5 × 1.9953 ≈ 0.9976,
    // which the output meter shows as -0.0206 dB, while the input meter shows the 0.5 input as
    // -6.0206 dB.
    process (processor, buffer);

    EXPECT_EQ (processor.processedBlocks, 0);
    EXPECT_NEAR (buffer.getSample (1, 31), 0.5f * cmn::PluginProcessor::levelToGain (1.0f), 1.0e-6f);
    EXPECT_NEAR (input.readAndResetLevel (0), -6.0206f, 1.0e-3f);
    EXPECT_NEAR (output.readAndResetLevel (1), -0.0206f, 1.0e-3f);

    processor.inputLevelMeasurer->removeClient (input);
    processor.outputLevelMeasurer->removeClient (output);
}

TEST_F (ProcessorBase, InputLevelZeroSilencesMeterAndProduct)
{
    // in_level is set before prepare, so the input gain starts at 0. Both the product and the
    // input meter see the signal after that gain, hence silence for both.
    setNormalised (processor, "in_level", 0.0f);
    prepare (48000.0, 32);

    cmn::LevelMeasurer::Client input;
    processor.inputLevelMeasurer->addClient (input);

    auto buffer = makeConstantBuffer (2, 32, 0.9f);
    process (processor, buffer);

    EXPECT_EQ (processor.lastProcessedPeak, 0.0f);
    EXPECT_EQ (input.readAndResetLevel (0), cmn::LevelMeasurer::silenceLevel);
    processor.inputLevelMeasurer->removeClient (input);
}

TEST_F (ProcessorBase, InputCopyFollowsTheBlockShape)
{
    prepare (48000.0, 256);

    // The copy follows each block's channel and sample counts, including a single sample, a mono
    // block and a 300-sample block longer than the 256 prepared.
    const std::initializer_list<std::pair<int, int>> shapes { { 2, 256 }, { 2, 17 }, { 1, 300 }, { 2, 1 } };

    for (const auto& [channels, samples] : shapes)
    {
        auto buffer = makeConstantBuffer (channels, samples, 0.125f);
        process (processor, buffer);

        EXPECT_EQ (processor.inputCopy.getNumChannels(), channels);
        ASSERT_EQ (processor.inputCopy.getNumSamples(), samples);
        EXPECT_FLOAT_EQ (processor.inputCopy.getSample (0, samples - 1), 0.125f);
    }
}

TEST (BusLayouts, InputMatchesAMonoOrStereoOutput)
{
    PassThroughProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(),
                                                               juce::AudioChannelSet::create5point1())));
}

// Fixed values a fresh processor reports: editor size -1, -1, the control centre at (0.5, 0), a
// preset UID, a spectrum grid from 20 Hz to 20 kHz, no tail, no MIDI and one program.
TEST (Processor, DefaultsAndFixedAnswers)
{
    PassThroughProcessor processor;
    EXPECT_EQ (processor.lastEditorSize, juce::Point<int> (-1, -1));
    EXPECT_EQ (processor.controlPanelCentre, juce::Point<float> (0.5f, 0.0f));
    EXPECT_EQ (processor.currentPresetUid, "{04C6D348-F041-D486-003F-DD970C58DE41}");
    EXPECT_EQ (processor.spectrumGridFrequencies.front(), 20.0f);
    EXPECT_EQ (processor.spectrumGridFrequencies.back(), 20000.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
}
} // namespace
