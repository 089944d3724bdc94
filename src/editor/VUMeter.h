#pragma once

#include "editor/ShowingCheck.h"
#include "processor/LevelMeasurer.h"
#include "ui/PluginLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{

class PluginEditor;

/**
    A horizontal level meter of the status bar: a caption ("INP" or "OUT"), one bar
    per audio channel with a falling release and a red clip mark, and over the bars
    the fader of the matching level parameter.

    The meter is a client of a LevelMeasurer, which the audio thread fills with peak
    levels; every 33 ms the timer takes each channel's loudest peak since the last
    tick. Bars and fader share one scale, the level law (a value v in 0..1 means
    20 ln v + 6 dB), so a 0 dBFS peak ends exactly where the fader sits at 0 dB,
    marked by a thin line.

    Message thread only; the only thing shared with the audio thread is the client's
    level slots, atomics that each tick takes and resets with one exchange.
*/
class VUMeter  : public juce::Component,
                 public juce::Timer,
                 public LevelMeasurer::Client
{
public:
    /** The fader over the bars; its value is the level parameter's value v in 0..1. */
    class VolumeSlider  : public juce::Slider,
                          public PluginLookAndFeel::SliderWithOwnThumb
    {
    public:
        VolumeSlider();

        /** The thumb image's width scaled to the slider's height (t'). */
        float getScaledThumbWidth() const noexcept;

        /** Half the scaled thumb width: the thumb image stays wholly inside the slider. */
        int getThumbRadius() const override;

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        juce::String getTextFromValue (double value) override;
        double snapValue (double attemptedValue, DragMode) override;

    private:
        juce::Image thumbImage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSlider)
    };

    static constexpr int timerIntervalMs = 33;

    VUMeter (PluginEditor& editor, bool isInput);
    ~VUMeter() override;

    /** Attaches the meter to a measurer (or detaches it, for null) and starts or
        stops the polling. */
    void setLevelMeasurer (LevelMeasurer::Ptr newMeasurer);

    VolumeSlider& getVolumeSlider() noexcept            { return *volumeSlider; }

    /** The shown bar length of a channel, as a fraction of the bar area. */
    float getDisplayLevel (int channel) const noexcept  { return displayLevels[channel]; }

    /** True while a channel's clip mark shows. */
    bool isClipMarkShown (int channel) const noexcept   { return clipHolds[channel] > 0.5f; }

    /** The caption's width, the same for both meters so their bars line up. */
    int getCaptionWidth() const;

    /** The area the bars span in meter coordinates: exactly the fader's travel. */
    juce::Rectangle<float> getBarArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void paintBars (juce::Graphics&, juce::Rectangle<float> area, int numBars) const;

    PluginEditor& editor;
    LevelMeasurer::Ptr measurer;
    float displayLevels[LevelMeasurer::maxChannels] = {};
    float clipHolds[LevelMeasurer::maxChannels] = {};
    std::unique_ptr<VolumeSlider> volumeSlider;
    juce::Image litBarImage;
    ShowingCheck showing;
    const bool isInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};

} // namespace cmn
