/*
 * Draws one level bar per active channel beside a caption, under a volume slider whose thumb moves
 * over the bars; bars and slider values share the same 0 to 1 fader scale. setLevelMeasurer()
 * registers the meter as a client of a measurer and starts the timer; each tick reads and resets
 * every active channel's peak in decibels, converts it with the level law, applies the fall-off
 * and the clip hold, and repaints only on a visible change while the window shows. Without a
 * measurer only the caption is drawn.
 */
#include "editor/VUMeter.h"

#include "processor/PluginProcessor.h"
#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

#include <cmath>

namespace cmn
{

namespace
{
constexpr int litBarImageId = 15;
constexpr int thumbImageId = 16;

constexpr float releaseFactor = 0.97f;  // per tick: the bars fall by 3 per cent every 33 ms
constexpr float releaseFloor = 0.01f;   // at or below this a falling bar drops to nothing
constexpr float clipThreshold = 0.98f;  // a shown level above this lights the clip mark

/** The fader value of 0 dB under the level law. */
const float zeroDecibelValue = std::exp ((0.0f - 6.0f) * 0.05f);

/** The fader value whose gain a peak of the given level needs: the inverse of the level law. */
float valueForDecibels (float decibels) noexcept
{
    // Under this law +6 dB gives 1.0, the right end of slider and bar, 0 dB about 0.741 and -100
    // dB about 0.005.
    return std::exp ((decibels - 6.0f) * 0.05f);
}

/** Nearest integer with halves going to the even neighbour. */
float roundHalfEven (float x) noexcept
{
    // std::nearbyint follows the current floating-point rounding mode, which by default rounds
    // halves to even: 0.5 gives 0 and 1.5 gives 2.
    return std::nearbyint (x);
}

juce::Colour brightenedBarColour (juce::Colour c) noexcept
{
    const auto brighten = [] (juce::uint8 channel)
    {
        // Each channel moves a fifth of the way to 255: 100 becomes 255 - 155 * 0.8 = 131; alpha
        // is kept.
        return (juce::uint8) (int) (255.0f - (float) (255 - channel) * 0.8f);
    };

    return juce::Colour (brighten (c.getRed()), brighten (c.getGreen()), brighten (c.getBlue()), c.getAlpha());
}
} // namespace

//==============================================================================
VUMeter::VolumeSlider::VolumeSlider()
    : juce::Slider (LinearHorizontal, NoTextBox),
      thumbImage (BinResManager::getImage (thumbImageId))
{
    setOpaque (false);
    // The value pops up while dragging and on hover, and stays up for 2000 ms.
    setPopupDisplayEnabled (true, true, nullptr, 2000);

    // The same clamp serves as all three range functions, so normalised and real values are one 0
    // to 1 number and anything outside is pulled back in.
    const auto clampToRange = [] (double, double, double v) { return juce::jlimit (0.0, 1.0, v); };
    setNormalisableRange ({ 0.0, 1.0, clampToRange, clampToRange, clampToRange });
    setValue (zeroDecibelValue, juce::dontSendNotification);
}

float VUMeter::VolumeSlider::getScaledThumbWidth() const noexcept
{
    if (! thumbImage.isValid())
        return 0.0f;

    // Scaled to the slider's height at the image's aspect ratio: a 20 by 40 image on a 20 pixel
    // tall slider is 10 wide.
    return (float) thumbImage.getWidth() * (float) getHeight() / (float) thumbImage.getHeight();
}

int VUMeter::VolumeSlider::getThumbRadius() const
{
    return juce::roundToInt (getScaledThumbWidth() * 0.5f);
}

void VUMeter::VolumeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Double-click returns to 0 dB and notifies listeners asynchronously.
    setValue (zeroDecibelValue, juce::sendNotificationAsync);
}

void VUMeter::VolumeSlider::paint (juce::Graphics& g)
{
    // Only the thumb image is drawn; the slider is not opaque, so the meter's bars show beneath
    // it.
    if (! thumbImage.isValid() || g.getClipBounds().isEmpty())
        return;

    // getPositionOfValue gives the thumb's centre in pixels, so the image starts half its width to
    // the left.
    const auto position = isHorizontal() || isVertical() ? getPositionOfValue (getValue()) : 0.0f;
    const auto thumbWidth = getScaledThumbWidth();

    g.drawImage (thumbImage, { position - thumbWidth * 0.5f, 0.0f, thumbWidth, (float) getHeight() },
                 juce::RectanglePlacement::stretchToFit);
}

juce::String VUMeter::VolumeSlider::getTextFromValue (double value)
{
    const auto decibels = PluginProcessor::levelToDecibels ((float) value);

    if (std::abs (decibels) < 0.1f)
        return "0 dB";

    const auto text = juce::Decibels::toString (decibels, 1, -100.0f, false, "-inf");
    // Levels at or below -100 dB read as "-inf" with no unit; the rest get " dB" appended.
    return text == "-inf" ? text : text + " dB";
}

double VUMeter::VolumeSlider::snapValue (double attemptedValue, DragMode)
{
    const auto decibels = PluginProcessor::levelToDecibels ((float) attemptedValue);
    // Drags snap to tenths of a decibel: -3.04 dB becomes -30.4, rounds to -30 and gives -3.0 dB,
    // a fader value of exp (-0.45), about 0.638. Anything within 0.15 dB of zero snaps to the
    // exact 0 dB value, anything at or below -100 dB to 0.
    const auto rounded = roundHalfEven (decibels * 10.0f) / 10.0f;

    if (rounded >= -0.15f && rounded <= 0.15f)
        return zeroDecibelValue;

    if (rounded <= -100.0f)
        return 0.0;

    return valueForDecibels (rounded);
}

//==============================================================================
VUMeter::VUMeter (PluginEditor& ownerEditor, bool isInputMeter)
    : editor (ownerEditor),
      volumeSlider (std::make_unique<VolumeSlider>()),
      litBarImage (BinResManager::getImage (litBarImageId)),
      isInput (isInputMeter)
{
    juce::ignoreUnused (editor);
    reset();
    setOpaque (true);
    // The meter itself ignores clicks while its child slider still gets them.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*volumeSlider);
}

VUMeter::~VUMeter()
{
    // The audio thread pushes into this client for as long as it is on the list.
    if (measurer != nullptr)
        measurer->removeClient (*this);

    stopTimer();
}

void VUMeter::setLevelMeasurer (LevelMeasurer::Ptr newMeasurer)
{
    stopTimer();

    // The old registration is dropped first, so the audio thread stops pushing into this meter
    // before its levels are cleared.
    if (measurer != nullptr)
        measurer->removeClient (*this);

    reset();
    // Bars and clip marks start empty for the new measurer.
    std::fill (std::begin (displayLevels), std::end (displayLevels), 0.0f);
    std::fill (std::begin (clipHolds), std::end (clipHolds), 0.0f);

    measurer = std::move (newMeasurer);

    if (measurer != nullptr)
    {
        measurer->reset();
        measurer->addClient (*this);
        // With a null measurer the timer stays stopped and paint() draws only the caption.
        startTimer (timerIntervalMs);
    }

    repaint();
}

void VUMeter::timerCallback()
{
    const auto activeChannels = numChannels.load();
    auto changed = false;

    for (int i = 0; i < LevelMeasurer::maxChannels; ++i)
    {
        const auto previous = displayLevels[i];
        auto next = 0.0f;

        if (i < activeChannels)
        {
            const auto decibels = readAndResetLevel (i);
            // Readings at or below the measurer's reset level count as silence and give an empty
            // reading.
            const auto level = decibels > LevelMeasurer::resetLevel ? valueForDecibels (decibels) : 0.0f;

            // The hold jumps to 1 above the threshold and otherwise decays by 0.97 per tick;
            // paintBars() shows the mark while it is above 0.5, which lasts 23 ticks after the
            // last clipping reading (0.97^22 ≈ 0.51, 0.97^23 ≈ 0.496).
            clipHolds[i] = level > clipThreshold ? 1.0f : clipHolds[i] * releaseFactor;

            // A bar rises at once to a higher reading and otherwise falls by the release factor,
            // dropping straight to 0 once at or below 0.01; channels past the active count read 0.
            if (level > previous)
                next = level;
            else if (previous > releaseFloor)
                next = previous * releaseFactor;
        }

        // Repaint only for a move of at least a hundredth of the bar.
        changed = changed || roundHalfEven (previous * 100.0f) != roundHalfEven (next * 100.0f);
        displayLevels[i] = next;
    }

    // A minimised window draws nothing; it is drawn whole when it shows again.
    if (changed && showing.isShowing (*this))
        repaint();
}

int VUMeter::getCaptionWidth() const
{
    const auto& font = PluginLookAndFeel::getInstance()->boldFont;
    const auto widest = juce::jmax (std::ceil (font.getStringWidthFloat ("OUT")),
                                    std::ceil (font.getStringWidthFloat ("INP")));
    // The caption column is a quarter wider than the wider of the two captions, so either one fits
    // with room to spare.
    return (int) roundHalfEven (1.25f * widest);
}

juce::Rectangle<float> VUMeter::getBarArea() const
{
    const auto captionWidth = (float) juce::jmin (getWidth(), getCaptionWidth());
    const auto thumbWidth = volumeSlider->getScaledThumbWidth();

    // Bars start half a thumb past the caption and end half a thumb before the right edge, so a
    // thumb centred at either end of the bars stays within the meter; 3 pixels are left above and
    // below.
    return { captionWidth + thumbWidth * 0.5f,
             3.0f,
             juce::jmax (0.0f, (float) getWidth() - captionWidth - thumbWidth),
             (float) juce::jmax (0, getHeight() - 6) };
}

void VUMeter::resized()
{
    const auto captionWidth = juce::jmin (getWidth(), getCaptionWidth());
    volumeSlider->setBounds (captionWidth, 0, getWidth() - captionWidth, getHeight());
}

void VUMeter::paint (juce::Graphics& g)
{
    // Any paint means the window is on screen, so the check is told at once and the next tick can
    // repaint without waiting for its kept answer to expire.
    showing.drawn();
    const auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.rowColours[3]);

    const auto captionWidth = juce::jmin (getWidth(), getCaptionWidth());
    g.setFont (lf.boldFont);
    g.setColour (juce::Colour (isInput ? 0xff3e82a6 : 0xffffcc02));
    // The caption is right-aligned in its column with 2 pixels of margin on each side and clipped
    // to the column.
    g.drawText (isInput ? "INP" : "OUT", 2, 0, juce::jmax (0, captionWidth - 4), getHeight(),
                juce::Justification::centredRight, true);

    if (measurer == nullptr)
        return;

    paintBars (g, getBarArea(), numChannels.load());
}

void VUMeter::paintBars (juce::Graphics& g, juce::Rectangle<float> area, int numBars) const
{
    if (numBars < 1)
        return;

    const auto& lf = *PluginLookAndFeel::getInstance();
    const auto x = area.getX();
    const auto width = area.getWidth();
    const auto height = area.getHeight();

    // n bars separated and framed by n + 1 gaps of a quarter bar each.
    const auto barHeight = height / ((float) (numBars + 1) * 0.25f + (float) numBars);
    const auto zeroMarkX = x + width * zeroDecibelValue;
    const auto trackColour = brightenedBarColour (lf.rowColours[3]);

    auto remaining = height;
    auto y = area.getY();

    for (int i = 0; i < numBars; ++i)
    {
        // Gap and bar are clamped to what is left, so rounding never draws past the bottom of the
        // area.
        const auto gap = juce::jmin (remaining, barHeight / 4.0f);
        y += gap;
        remaining -= gap;
        const auto bh = juce::jmin (remaining, barHeight);

        g.setColour (trackColour);
        g.fillRect (x, y, width, bh);

        if (litBarImage.isValid())
        {
            // The lit image's left part, as long as the level, stretched over the bar's left part.
            const auto shown = juce::jmin (displayLevels[i], 1.0f);
            // The target width is truncated and the source width rounded; levels above 1 draw as a
            // full bar.
            const auto targetWidth = (int) juce::jmax (0.0f, shown * width);
            const auto sourceWidth = (int) roundHalfEven (shown * (float) litBarImage.getWidth());

            if (targetWidth > 0 && sourceWidth > 0)
                g.drawImage (litBarImage, (int) x, (int) y, targetWidth, (int) bh,
                             0, 0, sourceWidth, litBarImage.getHeight());
        }

        if (clipHolds[i] > 0.5f)
        {
            const auto markWidth = juce::jmin (width, 4.0f);
            g.setColour (juce::Colour (0xffff0000));
            g.fillRect (x + width - markWidth, y, markWidth, bh);
        }

        y += bh;
        remaining -= bh;
    }

    g.setColour (lf.textColour);
    // One-pixel 0 dB line from the top of the first bar to the bottom of the last, skipping the
    // quarter-bar gaps at both ends.
    g.fillRect (zeroMarkX, area.getY() + barHeight / 4.0f, 1.0f, juce::jmax (0.0f, height - barHeight / 2.0f));
}

} // namespace cmn
