#include "editor/spectrum/SpectrumPanel.h"

#include "editor/PluginControlPanel.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/PluginLookAndFeel.h"

#include <cmath>
#include <utility>

namespace cmn
{
namespace
{
constexpr double minFrequency = PluginProcessor::spectrumGridFrequencies.front();
constexpr double maxFrequency = PluginProcessor::spectrumGridFrequencies.back();
constexpr double topDb = PluginProcessor::spectrumMaxDb;
constexpr double bottomDb = PluginProcessor::spectrumMinDb;
constexpr float maxLineGap = 40.0f;
constexpr float subdivisionAlpha = 0.55f;
constexpr int plotMargin = 3;
constexpr int dbLabelHeight = 14;
constexpr int minLabelGap = 4;

// How far the drawing of a curve can reach past its points: half the output's 2 px
// stroke, a mitred corner sticking out up to three times the stroke's width past it,
// and a pixel of anti-aliasing, with room to spare.
constexpr float curveReach = 9.0f;

const juce::Colour silver (0xffc0c0c0);
const juce::Colour gridColour (0x4cc0c0c0);
const juce::Colour halfGridColour (0x1ac0c0c0);
const juce::Colour inputColour (0xff3e82a6);
const juce::Colour inputFillColour (0x803e82a6);
const juce::Colour outputColour (0xffffcc02);

/** A 1-pixel line across the plot at a rounded x, or down it at a rounded y. */
void verticalLine (juce::Graphics& g, float x, juce::Rectangle<int> plot)
{
    if (plot.getBottom() > plot.getY())
        g.fillRect (juce::roundToInt (x), plot.getY(), 1, plot.getHeight());
}

juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;

    return alpha >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f);
}
} // namespace

SpectrumPanel::SpectrumPanel (PluginEditor& owner)
    : SpectrumPanel (&owner, owner.getPluginProcessor())
{
}

SpectrumPanel::SpectrumPanel (PluginEditor* owner, PluginProcessor& processorToShow)
    : editor (owner), processor (processorToShow)
{
    setOpaque (true);
    startTimer (33);
}

SpectrumPanel::~SpectrumPanel()
{
    stopTimer();
}

//==============================================================================
float SpectrumPanel::frequencyToProportion (double frequency)
{
    return frequency > 0.01 ? (float) (std::log (frequency / minFrequency) / std::log (maxFrequency / minFrequency)) : 0.0f;
}

float SpectrumPanel::levelToProportion (double magnitude)
{
    if (magnitude <= 0.0)
        return 1.0f;

    return (float) ((topDb - juce::jmax (20.0 * std::log10 (magnitude), bottomDb)) / (topDb - bottomDb));
}

juce::String SpectrumPanel::frequencyLabelText (float frequency)
{
    // Rounded half away from zero, so 1250 Hz reads "1.3 kHz" on every platform.
    if (frequency < 1000.0f)
        return juce::String (std::round ((double) frequency), 0) + " Hz";

    return juce::String (std::round ((double) frequency / 100.0) / 10.0, 1) + " kHz";
}

//==============================================================================
void SpectrumPanel::timerCallback()
{
    // A minimised window draws nothing; it is drawn whole when it shows again, and
    // the frames that came meanwhile wait for it.
    if (! showing.isShowing (*this) || ! processor.spectrumChanged())
        return;

    auto changed = updateCurves();
    changed.clipTo (getPlotAreaInView());

    for (const auto& area : changed)
        repaint (area);
}

juce::RectangleList<int> SpectrumPanel::updateCurves()
{
    auto& next = nextCurves;
    processor.createSpectrumPaths (next.input, next.output, plotArea);
    next.plot = plotArea;

    // Frames that bring the curves already shown change no pixel.
    if (next.plot == shownCurves.plot && next.input == shownCurves.input && next.output == shownCurves.output)
        return {};

    next.strips.reset (plotArea);
    next.strips.addPath (next.input, curveReach);
    next.strips.addPath (next.output, curveReach);

    // The input's fill is closed down the plot's right edge.
    if (! next.input.isEmpty())
        next.strips.addLine (next.input.getCurrentPosition(), plotArea.getBottomRight().toFloat(), curveReach);

    // Drawn with rounded corners (within the hull of the points, so within the strips);
    // the input's area is closed along the plot's bottom.
    const auto plot = plotArea.toFloat();
    next.inputLine = next.input.createPathWithRoundedCorners (10.0f);
    next.inputArea = next.inputLine;
    next.inputArea.lineTo (plot.getRight(), plot.getBottom());
    next.inputArea.lineTo (plot.getX(), plot.getBottom());
    next.outputLine = next.output.createPathWithRoundedCorners (10.0f);

    auto changed = next.strips.getAreaJoinedWith (shownCurves.strips);
    std::swap (shownCurves, nextCurves);
    return changed;
}

juce::RectangleList<int> SpectrumPanel::getPlotAreaInView() const
{
    juce::RectangleList<int> inView (plotArea);

    // The curves under the control panel's opaque part would not change the screen.
    if (editor != nullptr)
        if (const auto* panel = editor->getControlPanel(); panel != nullptr && panel->isVisible())
            inView.subtract (getLocalArea (panel, panel->getOpaqueArea()));

    return inView;
}

void SpectrumPanel::resized()
{
    plotArea = { plotMargin, plotMargin, juce::jmax (0, getWidth() - 2 * plotMargin), juce::jmax (0, getHeight() - 2 * plotMargin) };
    rebuildDbLines();

    // A new size repaints the whole panel; the curves are drawn to fit it.
    updateCurves();
}

float SpectrumPanel::levelToY (double db) const
{
    const double magnitude = db > bottomDb ? std::pow (10.0, db * 0.05) : 0.0;
    return (float) (plotArea.getY() + plotArea.getHeight() * (double) levelToProportion (magnitude));
}

void SpectrumPanel::rebuildDbLines()
{
    dbLines.clear();
    dbLines.shrink_to_fit();
    dbLines.push_back ({ topDb, levelToY (topDb), juce::String (juce::roundToInt (topDb)), 1.0f });
    dbLines.push_back ({ bottomDb, (float) plotArea.getBottom(), juce::String (juce::roundToInt (bottomDb)), 1.0f });
    addDbLine (0.0, 1.0f);
    chooseLabelledLines();
}

juce::Rectangle<int> SpectrumPanel::getLabelBounds (const SpectrumDbLine& line) const
{
    const auto y = juce::roundToInt (line.y);
    const auto top = y + dbLabelHeight > plotArea.getBottom() ? y - dbLabelHeight : y;
    return { plotArea.getX() + 3, top, 50, dbLabelHeight };
}

void SpectrumPanel::chooseLabelledLines()
{
    // Bisected levels (1.5, 0.75 dB ...) would round to the same label on several lines.
    const auto isEvenWholeLevel = [] (double db)
    {
        const auto rounded = std::round (db);
        return std::abs (db - rounded) < 1.0e-9 && std::fmod (rounded, 2.0) == 0.0;
    };

    // The ends of the scale first, then the rest from the top, each only where it
    // keeps clear of every label taken so far.
    std::vector<juce::Rectangle<int>> taken;
    const auto take = [&] (SpectrumDbLine& line)
    {
        const auto bounds = getLabelBounds (line);

        for (const auto& other : taken)
            if (bounds.expanded (0, minLabelGap).intersects (other))
                return;

        line.labelled = true;
        taken.push_back (bounds);
    };

    for (auto& line : dbLines)
        line.labelled = false;

    if (dbLines.size() >= 2)
    {
        take (dbLines.front());
        take (dbLines.back());
    }

    for (size_t i = 1; i + 1 < dbLines.size(); ++i)
        if (isEvenWholeLevel (dbLines[i].db))
            take (dbLines[i]);
}

void SpectrumPanel::addDbLine (double db, float alpha)
{
    // Lines run from the top (highest level) down: the new one goes between its neighbours.
    auto position = dbLines.size();

    for (size_t i = 0; i + 1 < dbLines.size(); ++i)
    {
        if (dbLines[i].db > db && dbLines[i + 1].db < db)
        {
            position = i + 1;
            break;
        }
    }

    const SpectrumDbLine line { db, levelToY (db), juce::String (juce::roundToInt (db)), alpha };
    dbLines.insert (dbLines.begin() + (std::ptrdiff_t) position, line);

    const bool hasPrevious = position > 0;
    const bool hasNext = position + 1 < dbLines.size();
    const auto previous = hasPrevious ? dbLines[position - 1] : line;
    const auto next = hasNext ? dbLines[position + 1] : line;
    const auto childAlpha = alpha * subdivisionAlpha;

    // Halve the gaps that are still wider than the limit.
    if (hasPrevious && line.y - previous.y > maxLineGap)
        addDbLine (previous.db - (previous.db - db) * 0.5, childAlpha);

    if (hasNext && next.y - line.y > maxLineGap)
        addDbLine (db - (db - next.db) * 0.5, childAlpha);
}

//==============================================================================
void SpectrumPanel::paint (juce::Graphics& g)
{
    showing.drawn();
    const juce::Graphics::ScopedSaveState state (g);

    if (cacheBackground)
        drawBackground (g);
    else
        paintBackground (g);

    g.reduceClipRegion (plotArea.getX() + 2, plotArea.getY(),
                        juce::jmax (0, plotArea.getWidth() - 4), juce::jmax (0, plotArea.getHeight() - 2));
    g.setFont (PluginLookAndFeel::getInstance()->mainFont);
    paintCurves (g);
}

void SpectrumPanel::drawBackground (juce::Graphics& g)
{
    // Drawn at the context's pixel scale, so it goes on screen 1:1 without resampling.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto imageBounds = getLocalBounds() * scale;

    if (imageBounds.isEmpty())
        return;

    if (backgroundImage.getBounds() != imageBounds || backgroundHasLabels != showFrequencyLabels)
    {
        backgroundImage = juce::Image (juce::Image::RGB, imageBounds.getWidth(), imageBounds.getHeight(), false);
        backgroundHasLabels = showFrequencyLabels;

        juce::Graphics imageGraphics (backgroundImage);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (imageGraphics);
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (backgroundImage,
                            juce::AffineTransform::scale ((float) getWidth() / (float) imageBounds.getWidth(),
                                                          (float) getHeight() / (float) imageBounds.getHeight()));
}

void SpectrumPanel::paintBackground (juce::Graphics& g) const
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);
    g.setFont (PluginLookAndFeel::getInstance()->mainFont.withHeight (14.0f));

    paintFrequencyGrid (g);
    paintDbLines (g);
}

void SpectrumPanel::paintFrequencyGrid (juce::Graphics& g) const
{
    const auto& frequencies = processor.spectrumGridFrequencies;
    const auto xOf = [this] (double f) { return (float) plotArea.getX() + (float) plotArea.getWidth() * frequencyToProportion (f); };

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const auto f = frequencies[i];
        const auto x = xOf (f);

        g.setColour (gridColour);

        if (i > 0)
            verticalLine (g, x, plotArea);

        if (i + 1 < frequencies.size())
        {
            g.setColour (halfGridColour);
            verticalLine (g, xOf (f + (frequencies[i + 1] - f) * 0.5), plotArea);
        }

        if (showFrequencyLabels)
        {
            g.setColour (silver);
            g.drawFittedText (frequencyLabelText (f), { juce::roundToInt (x + 3.0f), plotArea.getBottom() - 18, 50, 15 },
                              juce::Justification::left, 1);
        }
    }
}

void SpectrumPanel::paintDbLines (juce::Graphics& g) const
{
    for (const auto& line : dbLines)
    {
        const auto y = juce::roundToInt (line.y);

        if (line.labelled)
        {
            g.setColour (silver);
            g.drawFittedText (line.label, getLabelBounds (line), juce::Justification::left, 1);
        }

        g.setColour (silver.withAlpha (alphaByte (line.alpha * 0.75f)));
        g.fillRect (plotArea.getX(), y, plotArea.getWidth(), 1);
    }
}

void SpectrumPanel::paintCurves (juce::Graphics& g) const
{
    const juce::Rectangle<int> inputLabel (plotArea.getX() + 8, plotArea.getY() + 8,
                                           juce::jmax (0, plotArea.getWidth() - 16), juce::jmax (0, plotArea.getHeight() - 16));
    const juce::Rectangle<int> outputLabel (plotArea.getX() + 8, plotArea.getY() + 28,
                                            juce::jmax (0, plotArea.getWidth() - 16), juce::jmax (0, plotArea.getHeight() - 56));

    g.setColour (inputColour);
    g.drawFittedText ("Input", inputLabel, juce::Justification::topRight, 1);
    g.strokePath (shownCurves.inputLine, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (inputFillColour);
    g.fillPath (shownCurves.inputArea);

    // The output lies on top of the input's fill.
    g.setColour (outputColour);
    g.drawFittedText ("Output", outputLabel, juce::Justification::topRight, 1);
    g.strokePath (shownCurves.outputLine, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace cmn
