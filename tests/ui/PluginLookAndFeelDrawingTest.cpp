/*
 * Draws controls and their parts through PluginLookAndFeel into in-memory ARGB images and checks
 * pixel colours, sizes and positions. It covers text and drawable button fills per state, popup
 * menu rows, separators and ideal sizes, tooltip placement and panels, alert-box icon placement,
 * and title-bar buttons, including ones placed in a window of another look-and-feel. Most tests
 * create their own look-and-feel, attach it to a component on the stack, set a state, render, and
 * detach it again before the scope ends. Expected colours come either from the look-and-feel's
 * palette members or from helpers that repeat the drawing arithmetic, such as textButtonFill, and
 * colourNear allows a small per-channel tolerance for blending and rounding.
 */
#include "ui/PluginLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using LF = cmn::PluginLookAndFeel;

// Cleared to transparent and painted at full alpha, so unpainted pixels read as alpha 0.
juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

// Compares all four channels within the tolerance, 2 by default; on failure it prints both colours
// in ARGB hex rather than a bare false.
testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got 0x" << actual.toDisplayString (true)
                                       << ", expected 0x" << expected.toDisplayString (true);
}

/** The colour a text button's fill ends up with for a palette base colour. */
juce::Colour textButtonFill (juce::Colour base, bool highlighted, bool down, bool enabled = true)
{
    // Saturation is scaled by 0.9, and alpha is halved for a disabled button.
    auto c = base.withMultipliedSaturation (0.9f).withMultipliedAlpha (enabled ? 1.0f : 0.5f);
    // A pressed or hovered button gets a contrasting colour, 0.2 when pressed and 0.05 when only
    // hovered; because down is tested first, pressed wins when both flags are set.
    return (down || highlighted) ? c.contrasting (down ? 0.2f : 0.05f) : c;
}

int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

// Counts pixels in the area that differ from the colour; the right and bottom bounds are
// exclusive.
int countPixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) != colour ? 1 : 0;
    return count;
}

// Highest alpha in the area; with text drawn on a transparent image this is the alpha of the
// glyphs' solid core, not of the anti-aliased edges.
int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int maxAlpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());
    return maxAlpha;
}

//==============================================================================
TEST (ButtonDrawing, TextButtonFillFollowsTheButtonState)
{
    // A private instance per test, so palette members can be read without touching the shared one.
    LF lf;
    juce::TextButton button;
    button.setLookAndFeel (&lf);
    button.setSize (60, 24);

    struct Case { juce::Button::ButtonState state; bool enabled; juce::Colour expected; const char* what; };
    const Case cases[] = {
        { juce::Button::buttonNormal, true,  textButtonFill (lf.buttonColour, false, false),      "normal" },
        { juce::Button::buttonOver,   true,  textButtonFill (lf.buttonHoverColour, true, false),  "over" },
        // Pressed counts as highlighted too; the pressed colour must still win.
        { juce::Button::buttonDown,   true,  textButtonFill (lf.buttonDownColour, true, true),    "down" },
        { juce::Button::buttonNormal, false, textButtonFill (lf.buttonColour, false, false, false), "disabled" },
    };

    for (const auto& c : cases)
    {
        button.setEnabled (c.enabled);
        button.setState (c.state);
        const auto image = render (button);
        // Samples the middle column two rows below the top edge.
        EXPECT_TRUE (colourNear (image.getPixelAt (button.getWidth() / 2, 2), c.expected)) << c.what;
    }

    // Detached before the button is destroyed, since the look-and-feel outlives it in this scope.
    button.setLookAndFeel (nullptr);
}

TEST (ButtonDrawing, TextButtonTextUsesTheButtonTextColourAndMainFont)
{
    LF lf;
    juce::TextButton button ("Save");
    button.setLookAndFeel (&lf);
    button.setSize (80, 30);

    // The requested button height of 10 does not shrink the font: the test expects a height of 16.
    EXPECT_EQ (lf.getTextButtonFont (button, 10).getHeight(), 16.0f);

    // Only the text, on a transparent image: its opaque core carries the text
    // colour's 0.75 alpha, halved when disabled.
    juce::Image image (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (image);
        lf.drawButtonText (g, button, false, false);
    }
    // 0xbf = 191, about 0.75 of 255.
    EXPECT_NEAR (maxAlphaIn (image, image.getBounds()), 0xbf, 2);

    button.setEnabled (false);
    // Cleared so the disabled measurement is not the maximum over both drawings.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        lf.drawButtonText (g, button, false, false);
    }
    // 0x60 = 96, half of the enabled core's 191.
    EXPECT_NEAR (maxAlphaIn (image, image.getBounds()), 0x60, 2);

    button.setLookAndFeel (nullptr);
}

TEST (ButtonDrawing, DrawableButtonBackgroundFollowsTheButtonState)
{
    LF lf;
    // Empty name, ImageFitted style and no images, so only the background is drawn.
    juce::DrawableButton button ({}, juce::DrawableButton::ImageFitted);
    button.setLookAndFeel (&lf);
    button.setSize (32, 32);
    button.setOpaque (false);

    struct Case { juce::Button::ButtonState state; bool on; bool opaque; juce::Colour expected; const char* what; };
    const Case cases[] = {
        { juce::Button::buttonNormal, false, false, juce::Colour(),       "at rest: nothing drawn" },
        { juce::Button::buttonOver,   false, false, lf.buttonHoverColour, "under the mouse" },
        // The framework reports a pressed button as highlighted as well.
        { juce::Button::buttonDown,   false, false, lf.buttonHoverColour, "pressed" },
        { juce::Button::buttonNormal, true,  false, lf.buttonDownColour,  "on, not under the mouse" },
        { juce::Button::buttonOver,   true,  false, lf.buttonHoverColour, "on, under the mouse" },
        { juce::Button::buttonNormal, false, true,  lf.buttonColour,      "opaque at rest" },
    };

    for (const auto& c : cases)
    {
        // Opacity is set first in each case, because the last case switches the button to opaque.
        button.setOpaque (c.opaque);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);
        const auto image = render (button);
        // With no image set, the centre pixel shows the background alone; juce::Colour() means
        // nothing was drawn there.
        EXPECT_TRUE (colourNear (image.getPixelAt (16, 16), c.expected)) << c.what;
        // Rounded corners (12.5 % of the size) leave the very corner clear.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.what;
    }

    button.setLookAndFeel (nullptr);
}

//==============================================================================
struct MenuItem
{
    // Defaults describe an active, plain, unticked row with text; brace initialisation in the
    // tests overrides them in this order: active, highlighted, ticked, text.
    bool active = true, highlighted = false, ticked = false;
    juce::String text = "MMMM";
};

juce::Image drawMenuItem (LF& lf, const MenuItem& item, int width = 200, int height = 24)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // Drawn as a normal item with no submenu, no shortcut text, no icon and no text colour
    // override.
    lf.drawPopupMenuItem (g, { width, height }, false, item.active, item.highlighted, item.ticked,
                          false, item.text, {}, nullptr, nullptr);
    return image;
}

TEST (PopupMenuDrawing, HighlightFillOnlyForActiveRows)
{
    LF lf;
    // The highlight fill expected for an active highlighted row.
    const juce::Colour highlight (0xff2a353f);

    const auto activeRow = drawMenuItem (lf, { true, true });
    // (195, 12) lies far right of the short text, so only the fill shows there.
    EXPECT_TRUE (colourNear (activeRow.getPixelAt (195, 12), highlight));
    EXPECT_EQ (activeRow.getPixelAt (0, 12).getAlpha(), 0) << "the fill leaves a 1-pixel margin";

    const auto inactiveRow = drawMenuItem (lf, { false, true });
    EXPECT_EQ (inactiveRow.getPixelAt (195, 12).getAlpha(), 0) << "no highlight fill";
    // An inactive row gets no fill, and its text reaches only about half alpha, 128 within 3.
    EXPECT_NEAR (maxAlphaIn (inactiveRow, inactiveRow.getBounds()), 128, 3) << "half-alpha text";

    const auto plainRow = drawMenuItem (lf, { true, false });
    EXPECT_EQ (plainRow.getPixelAt (195, 12).getAlpha(), 0);
    // A plain active row draws no fill, and its text is fully opaque.
    EXPECT_EQ (maxAlphaIn (plainRow, plainRow.getBounds()), 255);
}

TEST (PopupMenuDrawing, TickedItemShowsARoundDot)
{
    LF lf;
    // Empty text and a height of 26, so the icon strip holds nothing but the tick mark.
    const auto image = drawMenuItem (lf, { true, false, true, "" }, 200, 26);

    // The icon strip: r = area reduced by 1, then by min (5, 200 / 20) = 5
    // horizontally; its width is round (24 / 1.3) = 18, from x = 6.
    const auto strip = juce::Rectangle<int> (6, 1, 18, 24);
    // Bounding box and count of the pixels in the strip above alpha 128.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1, filled = 0;

    for (int y = strip.getY(); y < strip.getBottom(); ++y)
        for (int x = strip.getX(); x < strip.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                minX = juce::jmin (minX, x); maxX = juce::jmax (maxX, x);
                minY = juce::jmin (minY, y); maxY = juce::jmax (maxY, y);
                ++filled;
            }

    ASSERT_GT (filled, 0);
    const auto w = maxX - minX + 1, h = maxY - minY + 1;
    EXPECT_NEAR (w, h, 1) << "a circle is as wide as it is tall";
    // A filled disc covers about pi/4 of its bounding square; a tick mark far less.
    EXPECT_NEAR ((double) filled / (w * h), juce::MathConstants<double>::pi / 4.0, 0.12);
    // The dot's centre pixel carries exactly the text colour.
    EXPECT_EQ (image.getPixelAt ((minX + maxX) / 2, (minY + maxY) / 2).getARGB(), lf.textColour.getARGB());
}

TEST (PopupMenuDrawing, SeparatorAndBackground)
{
    LF lf;
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, 100, 40);
    }
    // The centre of the menu background is the first row colour exactly.
    EXPECT_EQ (image.getPixelAt (50, 20), lf.rowColours[0]);
    // The edge pixel shows a light outline, 0x40fcfcfc, blended over the row colour.
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), lf.rowColours[0].overlaidWith (juce::Colour (0x40fcfcfc))));

    juce::Image separator (juce::Image::ARGB, 100, 10, true);
    {
        juce::Graphics g (separator);
        // The third argument makes this item a separator.
        lf.drawPopupMenuItem (g, { 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // Row round (10 * 0.5 - 0.5) = 4 (halves to even), from x 5 to 94.
    EXPECT_TRUE (colourNear (separator.getPixelAt (50, 4), juce::Colour (0x4cfcfcfc)));
    // x = 4 lies left of the line, and row 5 lies below it, so the line is one pixel thick.
    EXPECT_EQ (separator.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (50, 5).getAlpha(), 0);
}

TEST (PopupMenuDrawing, IdealItemSize)
{
    LF lf;
    const auto font = lf.getPopupMenuFont();
    int w = 0, h = 0;

    lf.getIdealPopupMenuItemSize ("Preset", false, 0, w, h);
    // With no standard height, the height is the font height times 1.5, rounded, and the width is
    // the text width rounded up plus twice that height.
    EXPECT_EQ (h, juce::roundToInt (font.getHeight() * 1.5f));
    EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat ("Preset")) + 2 * h);

    // A standard height of 24 is used as the height, the text is measured at 16, and the margin
    // becomes 2 × 24 = 48.
    lf.getIdealPopupMenuItemSize ("Preset", false, 24, w, h);
    EXPECT_EQ (h, 24);
    EXPECT_EQ (w, (int) std::ceil (font.withHeight (16.0f).getStringWidthFloat ("Preset")) + 48);

    // A very long text asks for no more than the cap; the drawing elides it.
    lf.getIdealPopupMenuItemSize (juce::String::repeatedString ("Long", 750), false, 0, w, h);
    EXPECT_EQ (w, cmn::PluginLookAndFeel::maxPopupMenuItemWidth);

    // For a separator the height follows the standard height, 30 giving 3, while a standard height
    // of 0 gives 10.
    lf.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 3);
    lf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (h, 10);
}

//==============================================================================
TEST (TooltipDrawing, PlacementNearTheCornersStaysInsideAndOffThePointer)
{
    LF lf;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String tip ("Save preset");

    // Sized from the tip's text in the main font (one line, 14 + 6 pixels of margin).
    const auto expectedW = (int) (lf.mainFont.getStringWidthFloat (tip) + 14.0f);
    const auto expectedH = (int) (lf.mainFont.getHeight() + 6.0f);

    struct Case { juce::Point<int> mouse; juce::Point<int> topLeft; const char* where; };
    // Near a left edge the tip starts 24 pixels right of the pointer (10 → 34); near a right edge
    // it ends 12 pixels left of it; it sits 6 below near the top and 6 above near the bottom.
    const Case cases[] = {
        { { 10, 10 },     { 34, 16 },                                        "top left: right and below" },
        { { 1910, 10 },   { 1910 - expectedW - 12, 16 },                     "top right: left and below" },
        { { 10, 1070 },   { 34, 1070 - expectedH - 6 },                      "bottom left: right and above" },
        { { 1910, 1070 }, { 1910 - expectedW - 12, 1070 - expectedH - 6 },   "bottom right: left and above" },
    };

    for (const auto& c : cases)
    {
        const auto r = lf.getTooltipBounds (tip, c.mouse, screen);
        EXPECT_NEAR (r.getWidth(), expectedW, 1) << c.where;
        EXPECT_EQ (r.getHeight(), expectedH) << c.where;
        EXPECT_NEAR (r.getX(), c.topLeft.x, 1) << c.where;
        EXPECT_EQ (r.getY(), c.topLeft.y) << c.where;
        // Every placement must fit the screen and must not cover the pointer.
        EXPECT_TRUE (screen.contains (r)) << c.where;
        EXPECT_FALSE (r.contains (c.mouse)) << c.where;
    }

    // On a second screen whose origin is not zero, the corner rule and the constraint use that area.
    const juce::Rectangle<int> second (1920, -200, 1280, 1024);
    // The pointer is 5 pixels from the second screen's right edge (3200) and 4 from its bottom
    // (824), so the tip must go left and above.
    const auto r = lf.getTooltipBounds (tip, { 3195, 820 }, second);
    EXPECT_TRUE (second.contains (r));
    EXPECT_LT (r.getRight(), 3195);
    EXPECT_LT (r.getBottom(), 820);
}

TEST (TooltipDrawing, LongTipsWrapAtFourHundredPixelsAndStayInside)
{
    LF lf;
    // Six repeats make a text far wider than 400 pixels, so it has to wrap.
    const auto longTip = juce::String::repeatedString ("Drag the panel to move the controls. ", 6);

    const auto r = lf.getTooltipBounds (longTip, { 5, 5 }, { 0, 0, 1920, 1080 });
    // The width is capped at the 400-pixel wrap width plus the 14-pixel margin.
    EXPECT_LE (r.getWidth(), 400 + 14);
    // Taller than two font heights, so the text was laid out on more than one line.
    EXPECT_GT (r.getHeight(), 2 * (int) lf.mainFont.getHeight());

    const juce::Rectangle<int> small (0, 0, 300, 120);
    // Even on a 300 by 120 area with the pointer at its corner, the tip stays inside.
    EXPECT_TRUE (small.contains (lf.getTooltipBounds (longTip, { 290, 110 }, small)));
}

TEST (TooltipDrawing, PanelIsButtonDownColourWithAnOutline)
{
    LF lf;
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, "Undo", 120, 24);
    }
    // (3, 12) is inside the outline, where the panel fill shows unblended.
    EXPECT_EQ (image.getPixelAt (3, 12), lf.buttonDownColour);
    // The outline is checked with a tolerance of 40 because its edge pixels are anti-aliased.
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 12), lf.outlineColour, 40));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 64) << "rounded corner";
    // The text area must contain fully opaque glyph pixels.
    EXPECT_EQ (maxAlphaIn (image, { 40, 4, 40, 16 }), 255);
}

//==============================================================================
// The icon keeps to the column left of the title and the message (which start at
// x = 91) and shrinks to the text area's height + 50 with an extra component or more
// than two buttons.
TEST (AlertDrawing, TheIconStaysLeftOfTheTextAndIsLimitedByTheTextAreaWithThreeButtons)
{
    LF lf;

    // Builds a 400 by 200 alert with the given number of buttons and calls drawAlertBox directly,
    // with a text area at x = 100 of the given height and an empty layout, so no text is drawn.
    auto drawAlert = [&lf] (juce::MessageBoxIconType type, int numButtons, int textAreaHeight)
    {
        juce::AlertWindow alert ("Title", "Message", type);
        alert.setLookAndFeel (&lf);
        for (int i = 0; i < numButtons; ++i)
            alert.addButton ("B" + juce::String (i), i);
        alert.setSize (400, 200);

        juce::TextLayout layout;
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        {
            juce::Graphics g (image);
            lf.drawAlertBox (g, alert, { 100, 30, 280, textAreaHeight }, layout);
        }
        alert.setLookAndFeel (nullptr);
        return image;
    };

    for (const auto& [type, colour] : { std::pair { juce::MessageBoxIconType::WarningIcon, juce::Colour (0x66ff2a00) },
                                        std::pair { juce::MessageBoxIconType::InfoIcon, juce::Colour (0x6600b0b9) } })
    {
        // The icon colour is semi-transparent, so the expected pixel is that colour blended over
        // the window background.
        const auto iconColour = lf.windowBackgroundColour.overlaidWith (colour);
        const auto image = drawAlert (type, 2, 100);

        EXPECT_TRUE (colourNear (image.getPixelAt (35, 72), iconColour)) << "no icon";
        // The area from x = 81 to 380 and y = 10 to 189 must hold only background, so the icon
        // ends before x = 81.
        EXPECT_EQ (countPixelsOtherThan (image, { 81, 10, 300, 180 }, lf.windowBackgroundColour), 0) << "the icon reaches the text";

        // The glyph is cut out of the shape: its centre column shows the background.
        EXPECT_EQ (image.getPixelAt (50, 62), lf.windowBackgroundColour);
    }

    // With a text area 0 high and two buttons, the icon still covers (75, 50).
    const auto iconColour = lf.windowBackgroundColour.overlaidWith (juce::Colour (0x6600b0b9));
    EXPECT_TRUE (colourNear (drawAlert (juce::MessageBoxIconType::InfoIcon, 2, 0).getPixelAt (75, 50), iconColour));
    // With three buttons the icon shrinks to 0 + 50 = 50 pixels, which leaves (75, 50) uncovered.
    EXPECT_EQ (drawAlert (juce::MessageBoxIconType::InfoIcon, 3, 0).getPixelAt (75, 50), lf.windowBackgroundColour)
        << "the 50-pixel circle";
}

//==============================================================================
/** A look-and-feel of another kind that still hands out our title-bar buttons. */
struct ForeignLookAndFeel : juce::LookAndFeel_V4
{
    // Title-bar buttons come from the member palette, while every other drawing comes from
    // LookAndFeel_V4.
    juce::Button* createDocumentWindowButton (int type) override { return palette.createDocumentWindowButton (type); }
    LF palette;
};

// Attaches the given look-and-feel to a 400 by 300 document window for the test's lifetime and
// enables its title-bar buttons; the destructor detaches it again.
struct TitleBarWindow
{
    explicit TitleBarWindow (juce::LookAndFeel& lf)
    {
        window.setLookAndFeel (&lf);
        window.setBounds (0, 0, 400, 300);

        // The window never becomes active off the desktop, and the framework
        // disables the title-bar buttons of an inactive window.
        for (auto* b : { window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton() })
            if (b != nullptr)
                b->setEnabled (true);
    }
    ~TitleBarWindow() { window.setLookAndFeel (nullptr); }

    // Has all title-bar buttons and is not added to the desktop.
    juce::DocumentWindow window { "Kestrelon", juce::Colours::black, juce::DocumentWindow::allButtons, false };
};

// Sets the state, renders the button and reads (1, 1), a pixel near the corner where only the
// background shows.
juce::Colour buttonBackground (juce::Button& b, juce::Button::ButtonState state)
{
    b.setState (state);
    return render (b).getPixelAt (1, 1);
}

TEST (TitleBarDrawing, ButtonsTakeThePaletteHoverColours)
{
    LF lf;
    TitleBarWindow w (lf);
    auto* close = w.window.getCloseButton();
    auto* minimise = w.window.getMinimiseButton();
    auto* maximise = w.window.getMaximiseButton();
    ASSERT_TRUE (close != nullptr && minimise != nullptr && maximise != nullptr);

    EXPECT_EQ (close->getName(), "close");
    EXPECT_EQ (buttonBackground (*close, juce::Button::buttonNormal), lf.titleBarColour);
    // Under the mouse, the close button gets its own hover colour, while minimise and maximise
    // share another one.
    EXPECT_EQ (buttonBackground (*close, juce::Button::buttonOver).getARGB(), 0xffe92539u);
    EXPECT_EQ (buttonBackground (*minimise, juce::Button::buttonOver).getARGB(), 0xff2c3847u);
    EXPECT_EQ (buttonBackground (*maximise, juce::Button::buttonOver).getARGB(), 0xff2c3847u);

    // The symbol turns textColour under the mouse (drawn large enough for solid lines).
    close->setSize (120, 100);
    close->setState (juce::Button::buttonOver);
    // At rest and under the mouse, the symbol is drawn in exactly the palette's two text colours.
    EXPECT_GT (countPixels (render (*close), lf.textColour), 4);
    close->setState (juce::Button::buttonNormal);
    EXPECT_GT (countPixels (render (*close), lf.secondaryTextColour), 4);
}

TEST (TitleBarDrawing, MaximiseShowsAFrameWhenNormalAndOverlappingFramesWhenMaximised)
{
    LF lf;
    TitleBarWindow w (lf);
    auto* maximise = w.window.getMaximiseButton();
    ASSERT_NE (maximise, nullptr);
    // Starts from the normal state, so the first render shows the un-maximised frame.
    maximise->setState (juce::Button::buttonNormal);

    const auto normal = render (*maximise);
    const auto cx = maximise->getWidth() / 2, cy = maximise->getHeight() / 2;
    // The centre of the hollow frame shows the title-bar colour.
    EXPECT_EQ (normal.getPixelAt (cx, cy), lf.titleBarColour) << "hollow square frame";

    maximise->setToggleState (true, juce::dontSendNotification);
    const auto toggled = render (*maximise);
    int differing = 0;
    for (int y = 0; y < toggled.getHeight(); ++y)
        for (int x = 0; x < toggled.getWidth(); ++x)
            differing += normal.getPixelAt (x, y) != toggled.getPixelAt (x, y) ? 1 : 0;
    // Toggling on must change more than 10 pixels of the symbol.
    EXPECT_GT (differing, 10);
}

TEST (TitleBarDrawing, ButtonInAForeignWindowKeepsItsOwnColoursOnGrey)
{
    ForeignLookAndFeel foreign;
    TitleBarWindow w (foreign);
    auto* close = w.window.getCloseButton();
    ASSERT_NE (close, nullptr);

    close->setSize (120, 100);
    close->setState (juce::Button::buttonOver);
    const auto image = render (*close);
    // In a window of the other look-and-feel, the hover background at (1, 1) is 0xff808080, unlike
    // the 0xffe92539 of the palette's own windows.
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff808080u);
    EXPECT_GT (countPixels (image, juce::Colour (0xff9a131d)), 4);
}

TEST (TitleBarDrawing, InactiveTitleBarIsDarkened)
{
    LF lf;
    TitleBarWindow w (lf);
    juce::Image image (juce::Image::ARGB, 400, 30, true);
    {
        juce::Graphics g (image);
        // The title space starts at x = 0 and is 300 wide; there is no icon, and the title text is
        // drawn on the left.
        lf.drawDocumentWindowTitleBar (w.window, g, 400, 30, 0, 300, nullptr, true);
    }
    // The window is not on the desktop, so it is never the active one.
    EXPECT_EQ (image.getPixelAt (399, 1).getARGB(), 0xff131b23u);

    // Counts pixels in the left 150 columns that differ from the darkened bar colour.
    int textPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 150; ++x)
            textPixels += image.getPixelAt (x, y).getARGB() != 0xff131b23u ? 1 : 0;
    EXPECT_GT (textPixels, 50) << "title text at the left";
}
} // namespace
