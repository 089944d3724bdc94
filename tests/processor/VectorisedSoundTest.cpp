// The vectorised sound path held against the scalar one, which stays the reference.

#include "SoundRendering.h"

#include "processor/VectorisedSoundChain.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace kestrelon::test;
using Path = KestrelonProcessor::SoundPath;

namespace
{
// Fixture that skips each of its tests, and those of the parameterised fixture built on it, unless
// VectorisedSoundChain::isSupported() is true.
class VectorisedSound  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! VectorisedSoundChain::isSupported())
            GTEST_SKIP() << "no AVX2 and FMA on this CPU";
    }
};

/** Distance in ulps of the result from a long double reference. */
double ulpError (double result, long double reference)
{
    const auto rounded = (double) reference;
    // One ulp is the gap from |rounded| to the next double away from zero; near 1.0 it is 2^-52,
    // so an error of 1 means the result is one representable step off the long double value.
    const auto ulp = std::nextafter (std::abs (rounded), std::numeric_limits<double>::infinity()) - std::abs (rounded);
    return (double) std::abs ((long double) result - reference) / ulp;
}

TEST_F (VectorisedSound, SineIsWithinOneUlpOverAQuarterTurn)
{
    // Edge arguments: zero, the smallest subnormal, tiny values where sine equals its argument,
    // and the doubles nearest pi/4 and pi/2 with their neighbours.
    std::vector<double> arguments { 0.0, 1.0e-300, 4.9e-324, 1.0e-20, 1.0e-8, 0.5, 0.7853981633974483,
                                    std::nextafter (0.7853981633974483, 1.0), 1.0, 1.5, 1.5707963267948966,
                                    std::nextafter (1.5707963267948966, 0.0) };
    // A fixed seed makes the random arguments the same on every run.
    std::mt19937_64 rng (7);
    std::uniform_real_distribution<double> quarterTurn (0.0, 1.5707963267948966);

    // Starting from 12, this fills up to exactly 400000 arguments, a multiple of 4, so each call
    // below gets four full lanes.
    while (arguments.size() % 4 != 0 || arguments.size() < 400000)
        arguments.push_back (quarterTurn (rng));

    auto worst = 0.0;
    auto sameAsLibrary = 0;

    for (size_t i = 0; i < arguments.size(); i += 4)
    {
        double in[4], out[4];
        std::copy (arguments.begin() + (long) i, arguments.begin() + (long) i + 4, in);
        VectorisedSoundChain::sine (in, out);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            // For a zero input the reference rounds to zero and its ulp would be the smallest
            // subnormal, so the raw magnitude of the output is checked instead.
            worst = std::max (worst, in[lane] == 0.0 ? std::abs (out[lane]) : ulpError (out[lane], sinl ((long double) in[lane])));
            sameAsLibrary += out[lane] == std::sin (in[lane]) ? 1 : 0;
        }
    }

    EXPECT_LE (worst, 1.0);
    // More than 90 % of lanes must equal std::sin bit for bit; with 400000 arguments that is over
    // 360000.
    EXPECT_GT (sameAsLibrary, (int) arguments.size() * 9 / 10);

    // Only lane 0 is NaN; it must come out NaN.
    double nan[4] = { std::numeric_limits<double>::quiet_NaN(), 0, 0, 0 }, out[4];
    VectorisedSoundChain::sine (nan, out);
    EXPECT_TRUE (std::isnan (out[0]));
}

/** Several seconds of a bass line: three notes with their harmonics and envelopes, a
    gap of exact silence, and a few samples beyond full scale. */
juce::AudioBuffer<float> bassLine (double sampleRate, double seconds)
{
    const auto numSamples = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer (2, numSamples);
    const double notes[] = { 41.2, 55.0, 73.4, 49.0 };
    const auto noteLength = (int) (sampleRate * 0.5);

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < numSamples; ++i)
        {
            // The note changes every half second and cycles through the four; at 48 kHz sample
            // 50000 is in note 2 (73.4 Hz), with t = 2000 / 48000.
            const auto note = (size_t) (i / noteLength) % std::size (notes);
            const auto t = (double) (i % noteLength) / sampleRate;
            // The 0.4 rad offset makes the two channels differ.
            const auto phase = juce::MathConstants<double>::twoPi * notes[note] * t + 0.4 * channel;
            const auto value = 0.9 * std::exp (-2.0 * t) * (std::sin (phase) + 0.35 * std::sin (2.0 * phase + 0.3)
                                                            + 0.15 * std::sin (5.0 * phase));
            buffer.setSample (channel, i, (float) value);
        }

    // Two thousand samples of exact zero on both channels, starting a third of the way in.
    buffer.clear (0, numSamples / 3, 2000);

    // Thirty-nine single-sample spikes alternating between channels; for example i = 3 puts -3.0
    // on channel 1 at sample 3 * 192000 / 41 = 14048.
    for (auto i = 1; i < 40; ++i)
        buffer.setSample (i % 2, i * numSamples / 41, i % 3 == 0 ? -3.0f : 1.5f);

    return buffer;
}

/** Every sample within 1e-6 of the scalar path's, and at least 98 % the same bits. */
void expectClose (const juce::AudioBuffer<float>& scalar, const juce::AudioBuffer<float>& vectorised, const std::string& what)
{
    auto identical = 0;
    auto worst = 0.0;

    for (auto channel = 0; channel < 2; ++channel)
        for (auto i = 0; i < scalar.getNumSamples(); ++i)
        {
            const auto a = scalar.getSample (channel, i), b = vectorised.getSample (channel, i);
            // Compares bit patterns, so +0 and -0, or two different NaNs, count as different.
            identical += std::memcmp (&a, &b, sizeof (a)) == 0 ? 1 : 0;
            worst = std::max (worst, std::abs ((double) a - (double) b));
        }

    EXPECT_LE (worst, 1.0e-6) << what;
    // Assumes two channels; for 192000 samples per channel at least 376320 of 384000 must be
    // bit-identical.
    EXPECT_GE ((double) identical, 0.98 * 2 * scalar.getNumSamples()) << what;
}

struct SettingCase
{
    const char* name;
    SoundSetting setting;

    // Lets gtest print a case by its name instead of by its bytes.
    friend void PrintTo (const SettingCase& c, std::ostream* os)  { *os << c.name; }
};

class VectorisedSettings  : public VectorisedSound, public ::testing::WithParamInterface<SettingCase> {};

TEST_P (VectorisedSettings, MatchTheScalarPathOnALongBassLine)
{
    const auto input = bassLine (48000.0, 4.0);
    // Both paths start from copies of one input, so any difference comes from the paths alone.
    auto scalar = input, vectorised = input;
    renderSound (scalar, GetParam().setting, Path::scalar);
    renderSound (vectorised, GetParam().setting, Path::vectorised);
    expectClose (scalar, vectorised, GetParam().name);
}

// The settings of the sound's property tests, and the pinned ones.
INSTANTIATE_TEST_SUITE_P (Table, VectorisedSettings, ::testing::Values (
    SettingCase { "defaults", {} },
    SettingCase { "level zero", { 100, 100, 50, 50, 50, 0, 0, 100 } },
    SettingCase { "blend zero", { 100, 50, 50, 50, 50, 0, 50, 0 } },
    SettingCase { "drive zero", { 50, 0, 50, 50, 50, 0, 50, 100 } },
    SettingCase { "all zero", { 0, 0, 0, 0, 0, 0, 100, 100 } },
    SettingCase { "all full", { 100, 100, 100, 100, 100, 100, 100, 100 } },
    SettingCase { "full overdrive only", { 100, 50, 50, 50, 50, 0, 50, 100 } },
    SettingCase { "full presence", { 50, 100, 0, 0, 0, 100, 100, 100 } },
    SettingCase { "one each", { 1, 1, 1, 1, 1, 1, 1, 100 } },
    SettingCase { "mixed", { 20, 70, 80, 30, 60, 40, 60, 70 } },
    SettingCase { "clean bass", { 0, 30, 100, 0, 10, 0, 50, 100 } }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter (' ', '_').toStdString(); });

TEST_F (VectorisedSound, MatchesTheScalarPathWhileTheValuesRampAtEveryRate)
{
    const SoundSetting start { 10, 20, 90, 40, 70, 0, 40, 100 };
    const SoundSetting target { 90, 80, 30, 60, 20, 70, 60, 80 };

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Odd block sizes cross the chain's own chunks of controls.
        for (const auto blockSize : { 97, 512 })
        {
            const auto input = bassLine (rate, 1.5);
            auto scalar = input, vectorised = input;
            // Rounds the change down to a block boundary; at 44100 Hz with blocks of 97 it is 97 *
            // 136 = 13192.
            const auto changeAt = blockSize * (int) (rate * 0.3 / blockSize);
            renderSound (scalar, start, Path::scalar, rate, blockSize, &target, changeAt);
            renderSound (vectorised, start, Path::vectorised, rate, blockSize, &target, changeAt);
            expectClose (scalar, vectorised, std::to_string (rate) + " Hz, blocks of " + std::to_string (blockSize));
        }
    }
}

TEST_F (VectorisedSound, ReadsAMissingInputAsSilenceAndLeavesAMissingOutputAlone)
{
    // Left only, as a mono block: the right channel is computed from silence.
    const auto render = [] (Path path)
    {
        auto buffer = bassLine (48000.0, 0.25);

        // The thread is joined before the lambda returns, so the buffer it captures by reference
        // still exists.
        std::thread ([&]
        {
            KestrelonProcessor processor;
            processor.setSoundPath (path);
            processor.prepareToPlay (48000.0, buffer.getNumSamples());
            auto* left = buffer.getWritePointer (0);
            // The right channel is null on both sides, and the left pointer serves as both input
            // and output.
            processor.processStereo ({ left, nullptr }, { left, nullptr }, buffer.getNumSamples());
        }).join();

        return buffer;
    };

    const auto scalar = render (Path::scalar);
    const auto vectorised = render (Path::vectorised);
    expectClose (scalar, vectorised, "mono");
    // The generator is deterministic, so the right channel's sample still equals a freshly
    // generated one: the processor never wrote to it.
    EXPECT_EQ (vectorised.getSample (1, 100), bassLine (48000.0, 0.25).getSample (1, 100));
}

TEST (SoundPath, IsVectorisedByDefaultWhereTheCpuRunsIt)
{
    KestrelonProcessor processor;
    // A plain TEST, not skipped on machines without support, where the default must be the scalar
    // path.
    EXPECT_EQ (processor.getSoundPath(), VectorisedSoundChain::isSupported() ? Path::vectorised : Path::scalar);

    processor.setSoundPath (Path::scalar);
    EXPECT_EQ (processor.getSoundPath(), Path::scalar);
}
} // namespace
