#pragma once

#include "editor/ShowingCheck.h"
#include "editor/spectrum/CurveStrips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace cmn
{
class PluginEditor;
class PluginProcessor;

/** A horizontal line of the spectrum display's level scale. */
struct SpectrumDbLine
{
    double db;
    float y;                // in the panel's coordinates
    juce::String label;     // the level rounded to whole dB
    float alpha;            // 1 for the main lines, times 0.55 per level of subdivision
    bool labelled = false;  // whether the label is drawn (see SpectrumPanel::getLabelBounds)
};

//==============================================================================
/**
    The editor's large background display of the input and output spectra.

    A logarithmic frequency grid from 20 Hz to 20 kHz and a level scale from -96 dB to
    +12 dB, the input curve filled and the output curve on top of it. A 33 ms timer
    takes new curves whenever either of the processor's analysers produced a new frame,
    while the window shows, and repaints only the strips of the plot where the old or
    the new curves lie; a frame whose curves equal the ones shown repaints nothing. The background, grid and scale are drawn once per size and
    scale into an image, so a frame draws only the curves over a copy of it.
    Message thread only.
*/
class SpectrumPanel  : public juce::Component,
                       public juce::Timer
{
public:
    /** The display of the editor's processor. */
    explicit SpectrumPanel (PluginEditor& editor);

    /** A display of a processor; the editor may be null (a display on its own). */
    SpectrumPanel (PluginEditor* editor, PluginProcessor& processor);
    ~SpectrumPanel() override;

    /** Where a frequency lies across the plot: 0 at the processor's first grid frequency
        (20 Hz), 1 at its last (20 kHz), as on the curves' axis. */
    static float frequencyToProportion (double frequency);

    /** Where a linear magnitude lies down the plot: 0 at +12 dB, 1 at -96 dB and below. */
    static float levelToProportion (double magnitude);

    /** The grid's frequency label: "640 Hz", "1.3 kHz", "10.0 kHz". */
    static juce::String frequencyLabelText (float frequency);

    /** Whether the grid frequencies are labelled inside the panel; the editor of this
        product draws them under it instead and turns this off. */
    bool showFrequencyLabels = true;

    /** Whether the background, grid and scale are drawn from the cached image (the
        same pixels as drawing them anew, which is what turning it off does). */
    bool cacheBackground = true;

    juce::Rectangle<int> getPlotArea() const noexcept              { return plotArea; }

    /** The plot area but for the part that the editor's control panel covers with
        opaque pixels: no frame repaints outside it. */
    juce::RectangleList<int> getPlotAreaInView() const;

    /** Takes the analysers' latest curves as the ones to draw, and returns the area
        where they or the curves drawn until now lie: all that drawing the new ones can
        change (nothing when they equal the ones drawn). What the timer does for each
        new frame, less the repaint. */
    juce::RectangleList<int> updateCurves();
    const std::vector<SpectrumDbLine>& getDbLines() const noexcept { return dbLines; }

    /** Where a line's label goes: just below the line, but above the bottom one, inside
        the plot. Only lines at an even whole level are labelled, and none whose label
        would come near another's (the scale's ends keep theirs), so no level is
        labelled twice and no two labels crowd each other. */
    juce::Rectangle<int> getLabelBounds (const SpectrumDbLine& line) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void rebuildDbLines();
    void addDbLine (double db, float alpha);
    void chooseLabelledLines();
    float levelToY (double db) const;

    void drawBackground (juce::Graphics&);
    void paintBackground (juce::Graphics&) const;
    void paintFrequencyGrid (juce::Graphics&) const;
    void paintDbLines (juce::Graphics&) const;
    void paintCurves (juce::Graphics&) const;

    /** The analysers' curves: their points as taken, for the plot they were taken
        for; as drawn; and where they lie. */
    struct Curves
    {
        juce::Path input, output;
        juce::Rectangle<int> plot;
        juce::Path inputLine, inputArea, outputLine;
        CurveStrips strips;
    };

    PluginEditor* editor;
    PluginProcessor& processor;
    std::vector<SpectrumDbLine> dbLines;
    juce::Rectangle<int> plotArea;

    // The background as last drawn, at the size and scale it was drawn for; what it
    // shows also depends on the labels being on, so that is kept too.
    juce::Image backgroundImage;
    bool backgroundHasLabels = false;

    Curves shownCurves, nextCurves;   // the ones every paint draws, and a spare
    ShowingCheck showing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};
} // namespace cmn
