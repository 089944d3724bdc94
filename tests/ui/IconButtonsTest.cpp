/*
 * Checks how the shared SVG, icon and dismiss buttons draw, by rendering them into in-memory ARGB
 * images and counting matching pixels. SVG buttons built from numbered binary resources must
 * repaint every black part in the one colour they are given and leave every other colour alone.
 * Icon buttons and the dismiss button are checked for their background and symbol colours in each
 * button state under the plugin look-and-feel. The helpers in the anonymous namespace render a
 * component or drawable and count pixels; each test sets state, renders and compares. The click
 * test runs the message loop because juce::Button::triggerClick delivers the click asynchronously.
 */
#include "ui/BinResManager.h"
#include "ui/DismissButton.h"
#include "ui/IconButtons.h"
#include "ui/PluginLookAndFeel.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using LF = cmn::PluginLookAndFeel;

// Resource id the tests treat as the coloured info icon: the recolouring test skips it, and a
// separate test checks that it keeps its drawn colours.
constexpr int infoIconId = 28;
// Passed for every colour argument of createSvgButton, so any pixel of exactly this colour in a
// render comes from recolouring.
const juce::Colour recolour (0xff6ab2f2);

juce::Image render (juce::Component& c)
{
    // The image is cleared to transparent (last argument true), so untouched pixels read as alpha
    // 0 and compare equal to juce::Colour().
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    // The true argument makes the component paint at full alpha whatever its own alpha setting is.
    c.paintEntireComponent (g, true);
    return image;
}

juce::Image renderDrawable (const juce::Drawable& d, int size = 64)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    // Fits the drawable centred into a square, 64 by 64 by default, at full opacity, so icons of
    // any view-box size are judged at the same scale.
    d.drawWithin (g, { (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Visits every pixel once; the predicate lets callers count either exact colours or colours within
// a tolerance.
int countPixels (const juce::Image& image, std::function<bool (juce::Colour)> predicate)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

int countColour (const juce::Image& image, juce::Colour colour)
{
    return countPixels (image, [colour] (juce::Colour c) { return c == colour; });
}

// An id counts as an SVG icon when its stored size differs from its unpacked size; the recolouring
// test skips ids where the two match.
bool isSvgIcon (int id)
{
    return cmn::BinResManager::getDataSize (id) != cmn::BinResManager::getUnpackedSize (id);
}

std::unique_ptr<juce::DrawableButton> svgButton (int id)
{
    return cmn::createSvgButton (id, recolour, recolour, recolour, recolour, recolour);
}

//==============================================================================
TEST (SvgButton, EveryBlackIconIsRecolouredCompletely)
{
    // Counts the icons actually checked, so the final expectation fails if every id was skipped.
    int icons = 0;

    for (int id = 1; id <= 33; ++id)
    {
        if (! isSvgIcon (id) || id == infoIconId)
            continue;

        ++icons;
        const auto button = svgButton (id);
        ASSERT_NE (button->getNormalImage(), nullptr) << "icon " << id;

        const auto image = renderDrawable (*button->getNormalImage());

        // Every clearly visible pixel carries the new colour; no black is left, not
        // even in a stroke or a nested group.
        const auto offColour = countPixels (image, [] (juce::Colour c)
        {
            // Faint edge pixels (alpha below 64) are ignored; their channel values are too coarse
            // to compare.
            if (c.getAlpha() < 64)
                return false;

            // Channels are compared at full opacity, each within 12 of the new colour; for red
            // (0x6a = 106), 112 passes and 93 (off by 13) fails.
            const auto opaque = c.withAlpha (1.0f);
            return std::abs (opaque.getRed() - recolour.getRed()) > 12
                || std::abs (opaque.getGreen() - recolour.getGreen()) > 12
                || std::abs (opaque.getBlue() - recolour.getBlue()) > 12;
        });

        EXPECT_EQ (offColour, 0) << "icon " << id;
        // More than 64 pixels of exactly the new colour show that the icon drew something; an
        // empty drawable would also pass the off-colour check.
        EXPECT_GT (countColour (image, recolour), 64) << "icon " << id << " draws something";
    }

    EXPECT_GT (icons, 0);
}

TEST (SvgButton, OnlyPureBlackIsReplaced)
{
    // The coloured info icon has no black: its gradients and white glyph stay as drawn.
    const auto button = svgButton (infoIconId);
    ASSERT_NE (button->getNormalImage(), nullptr);

    const auto image = renderDrawable (*button->getNormalImage());
    // Zero pixels of the new colour means no part of this icon was treated as black.
    EXPECT_EQ (countColour (image, recolour), 0);
    // More than 500 opaque pixels whose blue exceeds red by over 60 must remain, so the gradients
    // were not repainted.
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBlue() > c.getRed() + 60; }), 500)
        << "the blue circle";
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() > 200 && c.getBlue() > 200; }), 20)
        << "the light glyph";
}

TEST (SvgButton, ResourcesThatAreNotSvgGiveAButtonWithoutImages)
{
    // Ids 0, -1 and 34 lie outside the range the first test walks; the test expects 29 and 7 not
    // to be SVG either; each must still yield a button.
    for (int id : { 0, -1, 34, 29, 7 })
    {
        const auto button = svgButton (id);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getNormalImage(), nullptr) << "id " << id;
        // Even without an image, the button keeps the ImageFitted style and an empty name.
        EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageFitted);
        EXPECT_TRUE (button->getName().isEmpty());
    }
}

//==============================================================================
struct IconButtonState
{
    // One case row: a label, the state and flags to set, the colour expected at the top edge, and
    // the icon colour before it is laid over that background.
    const char* what;
    juce::Button::ButtonState state;
    bool enabled, on;
    juce::Colour background, icon;
};

TEST (IconButton, ColoursFollowTheButtonState)
{
    auto* lf = LF::getInstance();
    // Icon resource 21 is used for its large solid areas.
    const auto button = cmn::createIconButton (21); // three bars: large solid areas
    button->setLookAndFeel (lf);
    button->setSize (40, 40);
    // Not opaque, so the rest state's transparent background shows up as juce::Colour() in the
    // render.
    EXPECT_FALSE (button->isOpaque());

    const IconButtonState cases[] = {
        { "rest",     juce::Button::buttonNormal, true,  false, juce::Colour(),    juce::Colour (0xff708499) },
        { "over",     juce::Button::buttonOver,   true,  false, juce::Colour (0xff233446), juce::Colour (0xfffcfcfc) },
        // A pressed button counts as highlighted: the hover fill under the rest colour.
        { "down",     juce::Button::buttonDown,   true,  false, juce::Colour (0xff233446), juce::Colour (0xff708499) },
        { "disabled", juce::Button::buttonNormal, false, false, juce::Colour(),    juce::Colour (0x80708499) },
        { "on",       juce::Button::buttonNormal, true,  true,  juce::Colour (0xff192532), juce::Colour (0xff6ab2f2) },
        { "on, over", juce::Button::buttonOver,   true,  true,  juce::Colour (0xff233446), juce::Colour (0xff6ab2f2) },
    };

    for (const auto& c : cases)
    {
        button->setEnabled (c.enabled);
        button->setToggleState (c.on, juce::dontSendNotification);
        // setState comes after the enablement and toggle changes, so that changing enablement,
        // which makes the button work out its state again, cannot replace the state under test.
        button->setState (c.state);
        const auto image = render (*button);

        // The framework's edge indent of 3 keeps the icon off the button's edge.
        EXPECT_EQ (image.getPixelAt (20, 1), c.background) << c.what;
        // At least 100 pixels must match the icon colour within 2 per channel; with a transparent
        // background the icon colour is used as it is, so the disabled case looks for 0x80708499
        // at half alpha.
        EXPECT_GT (countPixels (image, [&c] (juce::Colour p)
                   {
                       // The icon's colour laid over the background (alpha-only differences for the disabled one).
                       const auto expected = c.background.isTransparent() ? c.icon : c.background.overlaidWith (c.icon);
                       return std::abs (p.getAlpha() - expected.getAlpha()) <= 2 && std::abs (p.getRed() - expected.getRed()) <= 2
                           && std::abs (p.getGreen() - expected.getGreen()) <= 2 && std::abs (p.getBlue() - expected.getBlue()) <= 2;
                   }), 100) << c.what;
    }

    // Detached before the button goes out of scope, so the button keeps no pointer to the shared
    // instance.
    button->setLookAndFeel (nullptr);
}

//==============================================================================
TEST (DismissButton, CrossInsideItsSquareAndHoverColours)
{
    // Called only for its effect; the returned pointer is not used.
    LF::getInstance();
    cmn::DismissButton button;
    button.setSize (20, 20);
    EXPECT_EQ (button.getName(), "dismiss_btn");

    const auto rest = render (button);
    const auto titleBar = juce::Colour (0xff17212b);
    // The cross must stay within this square of a 20 by 20 button, pixels 6 through 13 on each
    // axis.
    const juce::Rectangle<int> square (6, 6, 8, 8);

    // Each pixel that differs from the title-bar colour is tallied as inside or outside the
    // square.
    int outside = 0, inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            (square.contains (x, y) ? inside : outside) += rest.getPixelAt (x, y) != titleBar ? 1 : 0;

    EXPECT_EQ (outside, 0) << "the cross stays inside (6, 6, 8, 8)";
    EXPECT_GT (inside, 12);
    // (7, 7) is one pixel in from the square's top-left corner, on the cross's diagonal.
    EXPECT_EQ (rest.getPixelAt (7, 7), juce::Colour (0xff708499)) << "the line near a corner";

    button.setState (juce::Button::buttonOver);
    const auto over = render (button);
    // Under the mouse the hover fill covers the whole button, down to the corner pixel (0, 0).
    EXPECT_EQ (over.getPixelAt (0, 0).getARGB(), 0xff2c3847u);
    EXPECT_EQ (over.getPixelAt (7, 7).getARGB(), 0xfffcfcfcu);

    // Pressed: the cross at alpha 0.6 over the hover fill.
    button.setState (juce::Button::buttonDown);
    const auto down = render (button);
    // Only the red channel is compared, within 2, against the cross at alpha 0.6 blended over the
    // hover fill.
    const auto expected = juce::Colour (0xff2c3847).overlaidWith (juce::Colour (0xfffcfcfc).withAlpha (0.6f));
    EXPECT_NEAR (down.getPixelAt (7, 7).getRed(), expected.getRed(), 2);
}

TEST (DismissButton, ClickRunsTheActionAndLeavesNoHoverState)
{
    cmn::DismissButton button;
    button.setSize (20, 20);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    button.setState (juce::Button::buttonOver);
    button.triggerClick();
    // Polls the message loop until the handler has counted one click; the assertion fails if the
    // helper reports that the condition was never met.
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntil ([&clicks] { return clicks == 1; }));
    // After the click has run, the state is normal again, not still over.
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}
} // namespace
