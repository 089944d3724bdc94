/*
 * Checks two behaviours of the VU meter's volume slider through parameter tables: the text it
 * shows for a fader value, and the value a drag snaps to. Fader values follow the level law, so
 * 1.0 reads +6 dB and e^-0.3 reads 0 dB. valueOf maps a dB figure into that range to build the
 * cases, and each row runs on a freshly built slider.
 */
#include "editor/VUMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The fader value of a level in dB under the level law (20 ln v + 6 dB). */
double valueOf (double decibels)
{
    // For example, -12 dB gives exp(-18 / 20) = exp(-0.9), about 0.4066.
    return std::exp ((decibels - 6.0) / 20.0);
}

// The exponential is taken in float and then widened, so converting it back to float gives exactly
// std::exp (-0.3f). The exact equality check in the snap test depends on this.
const double zeroDecibels = (double) std::exp (-0.3f);

//==============================================================================
struct TextCase
{
    double value;
    const char* text;
};

class VolumeSliderTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P (VolumeSliderTextTest, ShowsTheLevelInDecibels)
{
    cmn::VUMeter::VolumeSlider slider;
    EXPECT_EQ (slider.getTextFromValue (GetParam().value), juce::String (GetParam().text))
        << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P (Table, VolumeSliderTextTest, ::testing::Values (
    TextCase { zeroDecibels,     "0 dB" },
    TextCase { 1.0,              "+6.0 dB" },
    TextCase { 0.0,              "-inf" },
    TextCase { 1.0e-6,           "-inf" },   // far below -100 dB
    TextCase { valueOf (-0.05),  "0 dB" },
    TextCase { valueOf (0.05),   "0 dB" },
    TextCase { valueOf (-0.12),  "-0.1 dB" },
    TextCase { valueOf (3.5),    "+3.5 dB" },
    TextCase { valueOf (-12.0),  "-12.0 dB" },
    TextCase { valueOf (-99.0),  "-99.0 dB" }));

//==============================================================================
struct SnapCase
{
    double draggedTo;  // a fader value
    double snapsTo;
};

class VolumeSliderSnapTest : public ::testing::TestWithParam<SnapCase> {};

TEST_P (VolumeSliderSnapTest, SnapsToTenthsOfADecibel)
{
    cmn::VUMeter::VolumeSlider slider;
    // absoluteDrag is passed as the drag mode the slider snaps under.
    const auto snapped = slider.snapValue (GetParam().draggedTo, juce::Slider::absoluteDrag);
    EXPECT_NEAR (snapped, GetParam().snapsTo, 1.0e-6) << "dragged to " << GetParam().draggedTo;

    // 0 dB is exactly the parameters' default, so a snapped fader reads as unchanged.
    if (GetParam().snapsTo == zeroDecibels)
    {
        EXPECT_EQ ((float) snapped, std::exp (-0.3f));
    }
}

// The rows show a wider catch around 0 dB: +0.12 and -0.14 both land on 0 dB, whereas -0.16 goes
// to -0.2. At -100 dB and below the value snaps to 0.0, and 1.0 stays put.
INSTANTIATE_TEST_SUITE_P (Table, VolumeSliderSnapTest, ::testing::Values (
    SnapCase { valueOf (0.12),    zeroDecibels },
    SnapCase { valueOf (-0.14),   zeroDecibels },
    SnapCase { valueOf (-0.2),    valueOf (-0.2) },
    SnapCase { valueOf (-0.16),   valueOf (-0.2) },
    SnapCase { valueOf (3.46),    valueOf (3.5) },
    SnapCase { valueOf (-42.04),  valueOf (-42.0) },
    SnapCase { 1.0,               1.0 },
    SnapCase { valueOf (-100.0),  0.0 },
    SnapCase { valueOf (-130.0),  0.0 },
    SnapCase { 0.0,               0.0 }));

} // namespace
