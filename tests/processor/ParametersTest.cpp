/*
 * Tests the level law and the eleven parameters. Under the law a level value v maps to 20 ln v + 6
 * dB, and to silence below -100 dB. For the parameters it checks their order, IDs and defaults,
 * the bypass text, and how product values are shown, parsed, snapped to whole numbers and kept in
 * range.
 */
#include "ProcessorFixtures.h"

#include <cmath>

using namespace kestrelon::test;

namespace
{
struct LevelCase
{
    float value;
    float expectedGain;
    float tolerance;

    friend void PrintTo (const LevelCase& c, std::ostream* os)  { *os << "v=" << c.value; }
};

class LevelLaw  : public ::testing::TestWithParam<LevelCase> {};

TEST_P (LevelLaw, MapsValueToGain)
{
    const auto& c = GetParam();
    EXPECT_NEAR (cmn::PluginProcessor::levelToGain (c.value), c.expectedGain, c.tolerance) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P (Table, LevelLaw, ::testing::Values (
    LevelCase { 0.0f, 0.0f, 0.0f },                    // nothing is silence
    LevelCase { -0.5f, 0.0f, 0.0f },
    LevelCase { std::exp (-0.3f), 1.0f, 1.0e-6f },     // the default is unity
    LevelCase { 1.0f, 1.9952623f, 1.0e-5f },           // +6 dB
    LevelCase { 0.5f, 0.4044388f, 1.0e-6f },
    LevelCase { 0.1f, 0.009940653f, 1.0e-8f },
    LevelCase { 0.004f, 0.0f, 0.0f },                  // below -100 dB
    LevelCase { 0.00499f, 0.0f, 0.0f },                // just below e^-5.3
    LevelCase { 0.0051f, 1.0507158e-5f, 1.0e-9f }));  // just above -100 dB

// At v = e^-5.3 the law gives exactly -106 + 6 = -100 dB, the edge below which levelToGain returns
// 0.
TEST (LevelLawDecibels, IsTwentyNaturalLogPlusSix)
{
    EXPECT_NEAR (cmn::PluginProcessor::levelToDecibels (1.0f), 6.0f, 1.0e-6f);
    EXPECT_NEAR (cmn::PluginProcessor::levelToDecibels (std::exp (-5.3f)), -100.0f, 1.0e-4f);
}

// The order from getParameters must match this list. Both level parameters default to e^-0.3,
// which the law maps to 0 dB.
TEST (Parameters, ElevenInListOrderWithTheirDefaults)
{
    KestrelonProcessor processor;
    const std::pair<const char*, float> expected[] = {
        { "in_level", std::exp (-0.3f) }, { "bypass", 0.0f }, { "out_level", std::exp (-0.3f) },
        { "drive", 50.0f }, { "blend", 100.0f }, { "bass", 50.0f }, { "middle", 50.0f },
        { "treble", 50.0f }, { "presence", 0.0f }, { "overdrive", 50.0f }, { "level", 50.0f } };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        // Each parameter must be a RangedAudioParameter so that its paramID can be compared.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, expected[i].first);
        EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue (expected[i].first)->load(), expected[i].second);
    }

    // The bypass the host is given is the tree's own "bypass" parameter, and the processor reports
    // a fixed name.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterTree.getParameter ("bypass"));
    EXPECT_EQ (processor.getName(), "Vexmora-Kestrelon");
}

// in_level's normalised value is its plain value, clamped to 0 through 1 in both directions.
TEST (Parameters, LevelNormalisedValueIsTheValueClamped)
{
    KestrelonProcessor processor;
    auto* inLevel = processor.parameterTree.getParameter ("in_level");

    EXPECT_FLOAT_EQ (inLevel->convertTo0to1 (0.25f), 0.25f);
    EXPECT_FLOAT_EQ (inLevel->convertFrom0to1 (0.25f), 0.25f);
    EXPECT_FLOAT_EQ (inLevel->convertTo0to1 (3.0f), 1.0f);
    EXPECT_FLOAT_EQ (inLevel->convertFrom0to1 (-1.0f), 0.0f);
}

// Only the exact texts "On" and "on" parse as 1. Other casings, "1", "true" and the empty text all
// parse as 0.
TEST (Parameters, BypassText)
{
    KestrelonProcessor processor;
    auto* bypass = processor.parameterTree.getParameter ("bypass");

    EXPECT_EQ (bypass->getText (1.0f, 10), "On");
    EXPECT_EQ (bypass->getText (0.0f, 10), "Off");
    EXPECT_EQ (bypass->getText (0.5f, 10), "Off");   // on only above 0.5, as the processor bypasses

    for (const auto* text : { "On", "on" })
        EXPECT_EQ (bypass->getValueForText (text), 1.0f) << text;

    for (const auto* text : { "ON", "oN", "1", "true", "Off", "" })
        EXPECT_EQ (bypass->getValueForText (text), 0.0f) << text;
}

// Product values run from 0 to 100 in whole steps. A normalised 0.5 shows as 50, "73" parses to
// 0.73, and 49.6 comes back as 50 after a round trip through the normalised form.
TEST (Parameters, ProductTextConversion)
{
    KestrelonProcessor processor;
    auto* drive = processor.parameterTree.getParameter ("drive");

    EXPECT_EQ (drive->getText (0.5f, 10), "50");
    EXPECT_EQ (drive->getText (1.0f, 10), "100");
    EXPECT_EQ (drive->getLabel(), "Drive");
    EXPECT_FLOAT_EQ (drive->getValueForText ("73"), 0.73f);
    EXPECT_FLOAT_EQ (drive->getValueForText ("abc"), 0.0f);   // text without a number reads as 0
    EXPECT_FLOAT_EQ (drive->convertFrom0to1 (drive->convertTo0to1 (49.6f)), 50.0f);  // whole values only
}

// Text beyond the range clamps to the nearer end: 250, a huge exponent and inf give 1. -7, a tiny
// exponent, -inf and nan give 0.
TEST (Parameters, TypedTextThatIsNoFiniteKnobValueStaysInRange)
{
    KestrelonProcessor processor;
    auto* drive = processor.parameterTree.getParameter ("drive");

    // The framework's own reading overflows an int on a long exponent.
    const std::pair<const char*, float> cases[] { { "250", 1.0f },
                                                  { "-7", 0.0f },
                                                  { "1e99999999999", 1.0f },
                                                  { "1e-99999999999", 0.0f },
                                                  { "inf", 1.0f },
                                                  { "-inf", 0.0f },
                                                  { "nan", 0.0f } };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (drive->getValueForText (text), expected) << text;
}
} // namespace
