/*
 * Tests that the enforcer cuts each block handed to it into pieces no longer than the device's
 * buffer size and passes each piece on with advanced channel pointers and a host time moved
 * forward to match. It also checks that start and stop reach the wrapped callback, and that the
 * channel counts passed on are capped at those the device started with. RecordingCallback sits
 * inside the enforcer and keeps each call as pointer offsets from the test's own buffers, so a
 * test can read where each piece began. audioDeviceAboutToStart must come before any audio
 * callback, and deviceIns/deviceOuts must be set before it, since offsets are taken against them.
 */
#include "app/StndlPluginHolder.h"
#include "support/FakeAudioDevice.h"

#include <gtest/gtest.h>

namespace
{
using Enforcer = cmn::StndlPluginHolder::CallbackMaxSizeEnforcer;

/** Records every block it is given, as offsets into the device's channels. */
struct RecordingCallback : juce::AudioIODeviceCallback
{
    struct Call
    {
        int numSamples, numIns, numOuts;
        std::vector<std::ptrdiff_t> inOffsets, outOffsets;
        std::optional<uint64_t> hostTimeNs;
    };

    const float* const* deviceIns = nullptr;
    float* const* deviceOuts = nullptr;
    std::vector<Call> calls;
    int starts = 0, stops = 0;

    // Offsets are measured per channel against deviceIns/deviceOuts, so both must point at the
    // buffers the enforcer was given, or the subtraction is meaningless.
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        Call call { numSamples, numIns, numOuts, {}, {}, {} };

        for (int ch = 0; ch < numIns; ++ch)
            call.inOffsets.push_back (ins[ch] - deviceIns[ch]);

        for (int ch = 0; ch < numOuts; ++ch)
            call.outOffsets.push_back (outs[ch] - deviceOuts[ch]);

        // Copies the time out, since the pointer in the context need not outlive the call.
        if (context.hostTimeNs != nullptr)
            call.hostTimeNs = *context.hostTimeNs;

        calls.push_back (call);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override    { ++starts; }
    void audioDeviceStopped() override                              { ++stops; }
};

struct SplitCase
{
    int bufferSize, numSamples;
    std::vector<int> expectedParts;
};

class CallbackMaxSizeEnforcerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P (CallbackMaxSizeEnforcerSplit, CutsBlocksToTheBufferSizeWithAdvancedPointers)
{
    const auto& param = GetParam();
    kestrelon::test::FakeAudioDevice device (param.bufferSize, 2, 2);
    RecordingCallback inner;
    Enforcer enforcer (inner);
    enforcer.audioDeviceAboutToStart (&device);

    // At least one sample, so the zero-sample case still has channel pointers to hand over.
    juce::AudioBuffer<float> input (2, juce::jmax (1, param.numSamples)), output (2, juce::jmax (1, param.numSamples));
    inner.deviceIns = input.getArrayOfReadPointers();
    inner.deviceOuts = output.getArrayOfWritePointers();

    const uint64_t hostTime = 1'000'000'000;
    juce::AudioIODeviceCallbackContext context;
    context.hostTimeNs = &hostTime;
    enforcer.audioDeviceIOCallbackWithContext (inner.deviceIns, 2, inner.deviceOuts, 2, param.numSamples, context);

    ASSERT_EQ (inner.calls.size(), param.expectedParts.size());
    std::ptrdiff_t position = 0;

    for (size_t i = 0; i < inner.calls.size(); ++i)
    {
        const auto& call = inner.calls[i];
        EXPECT_EQ (call.numSamples, param.expectedParts[i]);
        EXPECT_EQ (call.numIns, 2);
        EXPECT_EQ (call.numOuts, 2);
        EXPECT_EQ (call.inOffsets, (std::vector<std::ptrdiff_t> { position, position }));
        EXPECT_EQ (call.outOffsets, (std::vector<std::ptrdiff_t> { position, position }));
        ASSERT_TRUE (call.hostTimeNs.has_value());
        // The expected time steps at 48000 samples per second: the second piece of { 512, 488 }
        // starts at position 512, so 1'000'000'000 + 512 * 1'000'000'000 / 48000 = 1'010'666'666
        // ns after integer division.
        EXPECT_EQ (*call.hostTimeNs, hostTime + (uint64_t) (position * 1'000'000'000 / 48000));
        position += call.numSamples;
    }
}

// Pieces take the buffer size until less is left: 1000 at 256 gives three 256s (768) and 232; a
// block of 0 gives no call at all, and one shorter than the buffer passes whole.
INSTANTIATE_TEST_SUITE_P (Table, CallbackMaxSizeEnforcerSplit, ::testing::Values (
    SplitCase { 512, 1000, { 512, 488 } },
    SplitCase { 512, 0, {} },
    SplitCase { 512, 1536, { 512, 512, 512 } },
    SplitCase { 512, 512, { 512 } },
    SplitCase { 512, 100, { 100 } },
    SplitCase { 256, 1000, { 256, 256, 256, 232 } }));

TEST (CallbackMaxSizeEnforcer, ForwardsStartAndStopAndPassesNoMoreChannelsThanTheDeviceStarted)
{
    kestrelon::test::FakeAudioDevice device (64, 1, 2);
    RecordingCallback inner;
    Enforcer enforcer (inner);
    enforcer.audioDeviceAboutToStart (&device);
    EXPECT_EQ (inner.starts, 1);

    // A device that hands over more channels than it said it would open.
    juce::AudioBuffer<float> input (3, 64), output (3, 64);
    inner.deviceIns = input.getArrayOfReadPointers();
    inner.deviceOuts = output.getArrayOfWritePointers();
    // An empty context has no host time, so none may be made up for the pieces.
    enforcer.audioDeviceIOCallbackWithContext (inner.deviceIns, 3, inner.deviceOuts, 3, 64, {});

    ASSERT_EQ (inner.calls.size(), 1u);
    EXPECT_EQ (inner.calls[0].numIns, 1);
    EXPECT_EQ (inner.calls[0].numOuts, 2);
    EXPECT_FALSE (inner.calls[0].hostTimeNs.has_value());

    enforcer.audioDeviceStopped();
    EXPECT_EQ (inner.stops, 1);
}
} // namespace
