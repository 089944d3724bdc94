/*
 * Shows an input meter, an output meter and a bypass switch, each bound to a processor parameter.
 * The meters' volume sliders follow the input and output level parameters through slider
 * attachments, and the switch follows the bypass parameter, its changes going through the tree's
 * undo manager. The switch draws its caption and then one half of a two-state image chosen by its
 * toggle state.
 */
#include "editor/PluginStatusBar.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

#include <cmath>

namespace cmn
{

namespace
{
constexpr int switchImageId = 7;

/** A text's width in a font, rounded up to a whole pixel. */
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

//==============================================================================
PluginStatusBar::BypassSwitch::BypassSwitch()
    : juce::ToggleButton ("Bypass:"),
      switchImage (BinResManager::getImage (switchImageId))
{
}

void PluginStatusBar::BypassSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                 bool shouldDrawButtonAsDown)
{
    if (! switchImage.isValid())
    {
        getLookAndFeel().drawToggleButton (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto& lf = *PluginLookAndFeel::getInstance();
    const auto width = getWidth();
    const auto height = getHeight();
    // The image starts a quarter of the caption's text width past the text: a caption 40 pixels
    // wide gives 50.
    const auto captionWidth = (int) std::nearbyint ((float) textWidth (lf.mainFont, getButtonText()) * 1.25f);

    g.setColour (lf.textColour);
    g.setFont (lf.mainFont);

    if (! isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (getButtonText(), 2, 0, juce::jmax (0, width - 4), height,
                      juce::Justification::centredLeft, 10);

    // The caption fades when disabled; the switch image never does.
    g.setOpacity (1.0f);

    const auto halfHeight = switchImage.getHeight() / 2;
    // The image holds both states stacked, the off state in the top half and the on state in the
    // bottom half.
    const auto sourceY = getToggleState() ? halfHeight : 0;
    // The image is at most twice the button's height wide, less 4: a 20-pixel-high button with
    // room to spare draws it 36 by 14 at x captionWidth + 2.
    const auto targetWidth = juce::jmax (0, juce::jmin (width - captionWidth, 2 * height) - 4);
    const auto targetHeight = juce::jmax (0, height - 6);

    if (targetWidth > 0 && targetHeight > 0)
        g.drawImage (switchImage, captionWidth + 2, 4, targetWidth, targetHeight,
                     0, sourceY, switchImage.getWidth(), halfHeight);
}

//==============================================================================
PluginStatusBar::PluginStatusBar (PluginEditor& ownerEditor)
    : editor (ownerEditor),
      inputMeter (ownerEditor, true),
      outputMeter (ownerEditor, false)
{
    auto& processor = editor.getPluginProcessor();
    auto& parameters = processor.parameterTree;

    inputMeter.setLevelMeasurer (processor.inputLevelMeasurer);
    addAndMakeVisible (inputMeter);
    outputMeter.setLevelMeasurer (processor.outputLevelMeasurer);
    addAndMakeVisible (outputMeter);

    levelAttachments.add (new SliderAttachment (parameters, PluginProcessor::inLevelId, inputMeter.getVolumeSlider()));
    levelAttachments.add (new SliderAttachment (parameters, PluginProcessor::outLevelId, outputMeter.getVolumeSlider()));

    addAndMakeVisible (bypassSwitch);

    // With no bypass parameter in the tree the switch stays unattached.
    if (auto* bypass = parameters.getParameter (PluginProcessor::bypassId))
        bypassAttachment = std::make_unique<juce::ButtonParameterAttachment> (*bypass, bypassSwitch,
                                                                              parameters.undoManager);

    setOpaque (true);
}

PluginStatusBar::~PluginStatusBar() = default;

void PluginStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->rowColours[3]);
}

void PluginStatusBar::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // A square of the bar's height stays empty at the right end.
    auto rest = width - juce::jmin (width, height);

    const auto inputWidth = juce::jmin (rest, 6 * height);
    inputMeter.setBounds (0, 0, inputWidth, height);
    rest -= inputWidth;

    const auto outputWidth = juce::jmin (rest, 6 * height);
    // With a 1000 by 20 bar, 980 pixels remain; the input meter takes 0..120 and the output meter
    // 860..980, leaving 740, of which a 20-pixel gap follows the input meter and the switch gets
    // up to three caption widths from x 140.
    outputMeter.setBounds (inputWidth + rest - outputWidth, 0, outputWidth, height);
    rest -= outputWidth;

    const auto gap = juce::jmin (rest, height);
    rest -= gap;
    const auto captionWidth = textWidth (PluginLookAndFeel::getInstance()->mainFont, bypassSwitch.getButtonText());
    bypassSwitch.setBounds (inputWidth + gap, 0, juce::jmin (rest, 3 * captionWidth), height);
}

} // namespace cmn
