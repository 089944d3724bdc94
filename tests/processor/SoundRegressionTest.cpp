// Exact output samples of the sound for a few settings of one fixed input, taken once
// from the scalar chain. Every other sound test checks properties; this one fails on a
// changed coefficient, a swapped bank or band, or a reordered step.

#include "SoundRendering.h"

#include "processor/VectorisedSoundChain.h"

#include <cmath>
#include <cstring>

using namespace kestrelon::test;

namespace
{
constexpr int numSamples = 4096;
constexpr int blockSize = 256;
constexpr int pinnedIndices[] = { 0, 1, 2, 3, 255, 256, 1001, 2500, 4095 };

struct PinnedCase
{
    const char* name;
    SoundSetting setting;
    float left[std::size (pinnedIndices)];
    float right[std::size (pinnedIndices)];
    juce::uint64 checksum;   // FNV-1a over the bits of every output sample, left then right

    friend void PrintTo (const PinnedCase& c, std::ostream* os)  { *os << c.name; }
};

/** A fixed bass signal: two partials of a low note, differently phased per channel,
    with an exact silence at the start of the left channel. */
juce::AudioBuffer<float> fixedInput()
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < numSamples; ++i)
        {
            const auto phase = 2.0 * 3.141592653589793 * 41.2 * (double) i / 48000.0 + 0.7 * channel;
            const auto value = 0.8 * std::sin (phase) + 0.25 * std::sin (3.0 * phase + 0.2);
            buffer.setSample (channel, i, channel == 0 && i < 3 ? 0.0f : (float) value);
        }

    return buffer;
}

juce::uint64 checksumOf (const juce::AudioBuffer<float>& buffer)
{
    juce::uint64 hash = 14695981039346656037ull;

    for (auto channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (auto i = 0; i < buffer.getNumSamples(); ++i)
        {
            juce::uint32 bits;
            const auto sample = buffer.getSample (channel, i);
            std::memcpy (&bits, &sample, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }

    return hash;
}

class SoundRegression  : public ::testing::TestWithParam<PinnedCase> {};

TEST_P (SoundRegression, ScalarPathMatchesThePinnedSamplesBitForBit)
{
    const auto& c = GetParam();
    auto output = fixedInput();
    renderSound (output, c.setting, KestrelonProcessor::SoundPath::scalar, 48000.0, blockSize);

    for (size_t k = 0; k < std::size (pinnedIndices); ++k)
    {
        EXPECT_EQ (output.getSample (0, pinnedIndices[k]), c.left[k]) << "left " << pinnedIndices[k];
        EXPECT_EQ (output.getSample (1, pinnedIndices[k]), c.right[k]) << "right " << pinnedIndices[k];
    }

    EXPECT_EQ (checksumOf (output), c.checksum);
}

// The vectorised path's sines may differ from the scalar ones by an ulp: it keeps the
// pinned samples to within 1e-6 (the checksum is the scalar path's alone).
TEST_P (SoundRegression, VectorisedPathMatchesThePinnedSamplesWithinTheTolerance)
{
    if (! VectorisedSoundChain::isSupported())
        GTEST_SKIP() << "no AVX2 and FMA on this CPU";

    const auto& c = GetParam();
    auto output = fixedInput();
    renderSound (output, c.setting, KestrelonProcessor::SoundPath::vectorised, 48000.0, blockSize);

    for (size_t k = 0; k < std::size (pinnedIndices); ++k)
    {
        EXPECT_NEAR (output.getSample (0, pinnedIndices[k]), c.left[k], 1.0e-6) << "left " << pinnedIndices[k];
        EXPECT_NEAR (output.getSample (1, pinnedIndices[k]), c.right[k], 1.0e-6) << "right " << pinnedIndices[k];
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SoundRegression, ::testing::Values (
    PinnedCase { "defaults", { 50, 50, 50, 50, 50, 0, 50, 100 },
                 { 0x1.f5b738p-120f, 0x1.f9c214p-94f, 0x1.35e2bp-99f, 0x1.bd91f4p-5f, -0x1.abf23cp-3f, -0x1.afcap-3f, 0x1.44725p-1f, 0x1.4400acp-3f, -0x1p+0f },
                 { 0x1.5d4aa6p-2f, 0x1.5d631ap-2f, 0x1.95d16ep-1f, 0x1.95e2fp-1f, -0x1.4d4ec2p-5f, -0x1.7138c6p-5f, 0x1.df84cap-1f, -0x1.45028ap-1f, -0x1.9fb1a6p-2f },
                 0x779a099b33f0b9a7ull },
    PinnedCase { "all full", { 100, 100, 100, 100, 100, 100, 100, 100 },
                 { 0x1.886992p-108f, 0x1.8b92fap-82f, 0x1.e4bf9ap-88f, 0x1.000002p+1f, -0x1.0dd3dep+0f, -0x1.0e4cfap+0f, 0x1.fffffep+0f, -0x1p+1f, -0x1p+1f },
                 { 0x1.fffffep+0f, 0x1.fffffcp+0f, 0x1.fffffep+0f, 0x1.000002p+1f, -0x1.111f24p+0f, -0x1.154adap+0f, 0x1.fffffep+0f, -0x1.fffffcp+0f, 0x1p+1f },
                 0x8a4e1c3562f97defull },
    PinnedCase { "mixed", { 20, 70, 80, 30, 60, 40, 60, 70 },
                 { 0x1.097beep-118f, 0x1.0b9f88p-92f, 0x1.47f40cp-98f, 0x1.d91bb4p-4f, -0x1.1e354ep-4f, -0x1.60389ap-4f, 0x1.186a64p-1f, 0x1.15f1dap+0f, -0x1.d122dcp-1f },
                 { 0x1.cd3438p-1f, 0x1.cd75f4p-1f, 0x1.17d158p+0f, 0x1.17dbe8p+0f, 0x1.5871aep-6f, 0x1.33a1e6p-6f, 0x1.8303bap-1f, -0x1.4645acp-1f, -0x1.17dab6p+0f },
                 0xb278790b64858936ull },
    PinnedCase { "clean bass", { 0, 30, 100, 0, 10, 0, 50, 100 },
                 { 0x1.99ab3p-124f, 0x1.9cf83p-98f, 0x1.fa10acp-104f, 0x1.6df504p-9f, -0x1.73571p-3f, -0x1.8c3c8p-3f, 0x1.72027ep-1f, 0x1.c60ee4p-1f, -0x1p+0f },
                 { 0x1.ad09eep-6f, 0x1.ad62acp-6f, 0x1.411fdp-4f, 0x1.415d3ep-4f, -0x1.79076cp-3f, -0x1.7ca47p-3f, 0x1.e5dcfap-1f, -0x1.e81ffep-1f, -0x1.ffdfacp-1f },
                 0x4d69da09aaf7ed8dull }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter (' ', '_').toStdString(); });
} // namespace
