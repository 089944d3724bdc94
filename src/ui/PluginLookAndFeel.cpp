/*
 * Gives the program its look: one shared instance, built on first use through a framework
 * singleton and deleted at shut-down, supplies colours and fonts, and it overrides the drawing of
 * buttons, toggles, popup menus, alerts, title bars, focus outlines and tooltips. Alert windows it
 * creates are a subclass that lets the quit control through while modal and closes open menus when
 * it shows. Title-bar buttons are a local Button subclass that reads the window's look-and-feel
 * colours again on each paint, so their colours follow the palette fields rather than the colour
 * they were built with.
 */
#include "ui/PluginLookAndFeel.h"

#include "ui/ModalWindows.h"
#include "ui/QuitControl.h"

#include <optional>

namespace cmn
{
namespace
{
    /** The shared instance: the only one the framework deletes at shut-down, and the
        only one that is the singleton (a later call after its deletion builds anew). */
    class SharedPluginLookAndFeel : public PluginLookAndFeel,
                                    public juce::DeletedAtShutdown
    {
    public:
        // Clearing the singleton pointer when the framework deletes the instance at shut-down
        // makes a later getInstance build a new one instead of returning the deleted object.
        ~SharedPluginLookAndFeel() override  { clearSingletonInstance(); }

        // With false, the singleton may be created again after it has been deleted.
        JUCE_DECLARE_SINGLETON (SharedPluginLookAndFeel, false)
    };

    JUCE_IMPLEMENT_SINGLETON (SharedPluginLookAndFeel)

    /** An alert window that, while it is modal, lets the quit control through, and
        that closes the open popup lists and menus as it shows, so nothing picked in
        them acts behind it. */
    class AlertWindowLettingQuitThrough : public juce::AlertWindow
    {
    public:
        using juce::AlertWindow::AlertWindow;

        // While this alert is modal, the framework asks it about each event aimed at another
        // component; only components QuitControl has marked get true, so the quit control works
        // and everything else behind the alert stays blocked.
        bool canModalEventBeSentToComponent (const juce::Component* target) override
        {
            return QuitControl::isMarked (target);
        }

        // The base handler runs first; menus are closed only when the alert becomes visible, not
        // when it hides.
        void visibilityChanged() override
        {
            juce::AlertWindow::visibilityChanged();

            if (isVisible())
                ModalWindows::closeMenus();
        }
    };

    // A square as tall as the bounds, centred, then shrunk by 30% of the height on each side:
    // bounds 30x20 give a 20x20 square at x 5, reduced by 6 to 8x8 at (11, 6).
    juce::Rectangle<float> centredSquareReduced (juce::Rectangle<int> bounds)
    {
        const auto h = bounds.getHeight();
        return juce::Justification (juce::Justification::centred)
                   .appliedToRectangle (juce::Rectangle<int> (h, h), bounds)
                   .toFloat()
                   .reduced ((float) h * 0.3f);
    }

    //==============================================================================
    /** Close, minimise and maximise buttons of the main window's title bar. */
    class PluginLookAndFeel_DocWindowButton : public juce::Button
    {
    public:
        PluginLookAndFeel_DocWindowButton (const juce::String& name, int type, juce::Colour colour,
                                           const juce::Path& normal, const juce::Path& toggled)
            : juce::Button (name), buttonType (type), symbolColour (colour),
              normalShape (normal), toggledShape (toggled)
        {
        }

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override
        {
            // This grey, and the colour passed to the constructor, stay only when no
            // ResizableWindow encloses the button or its look-and-feel is not a PluginLookAndFeel.
            juce::Colour background (0xff808080);

            if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
            {
                if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&window->getLookAndFeel()))
                {
                    // The close button has its own hover colour; minimise and maximise share the
                    // title-button one.
                    const auto hoverColour = buttonType == juce::DocumentWindow::closeButton ? lf->closeButtonHoverColour
                                                                                             : lf->titleButtonHoverColour;
                    background = shouldDrawButtonAsHighlighted ? hoverColour : lf->titleBarColour;
                    // symbolColour is overwritten here, so once a PluginLookAndFeel window is
                    // found the colour given at construction no longer shows.
                    symbolColour = shouldDrawButtonAsHighlighted ? lf->textColour : lf->secondaryTextColour;
                }
            }

            g.fillAll (background);

            // A disabled or pressed button draws its symbol at 60% alpha.
            g.setColour ((! isEnabled() || shouldDrawButtonAsDown) ? symbolColour.withAlpha (0.6f) : symbolColour);

            const auto& shape = getToggleState() ? toggledShape : normalShape;
            // The shapes are built in their own units and scaled to fit the centred square,
            // keeping their proportions.
            g.fillPath (shape, shape.getTransformToScaleToFit (centredSquareReduced (getLocalBounds()), true));
        }

    private:
        // Compared with DocumentWindow::closeButton to choose the hover colour.
        int buttonType;
        juce::Colour symbolColour;
        juce::Path normalShape, toggledShape;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel_DocWindowButton)
    };
} // namespace

//==============================================================================
PluginLookAndFeel::PluginLookAndFeel()
{
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff17212b));
    setColour (juce::ComboBox::backgroundColourId, windowBackgroundColour);
    setColour (juce::ComboBox::textColourId, textColour);
}

PluginLookAndFeel::~PluginLookAndFeel() = default;

PluginLookAndFeel* PluginLookAndFeel::getInstance()
{
    // Builds the shared instance on the first call and returns the same one after, until shut-down
    // deletes it.
    return SharedPluginLookAndFeel::getInstance();
}

void PluginLookAndFeel::fillRowBackground (juce::Graphics& g, int x, int y, int width, int height, int state) const
{
    // State 0 and any state outside rowColours draw nothing, leaving whatever is behind the row;
    // otherwise the row is filled with rowColours[state].
    if (state == 0 || ! juce::isPositiveAndBelow (state, (int) rowColours.size()))
        return;

    g.setColour (rowColours[(size_t) state]);
    g.fillRect (x, y, width, height);
}

//==============================================================================
void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    constexpr float cornerSize = 3.0f;

    // Pressed wins over hover, hover over the normal colour.
    auto baseColour = shouldDrawButtonAsDown ? buttonDownColour
                    : shouldDrawButtonAsHighlighted ? buttonHoverColour
                    : buttonColour;

    // Focus on the button or a child raises saturation by 1.3, otherwise it drops to 0.9; a
    // disabled button is drawn at half alpha.
    baseColour = baseColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                           .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // The shift away from the chosen colour stacks on top of it: 0.2 when pressed, 0.05 under the
    // mouse.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    // The half-pixel inset puts the one-pixel outline on whole pixels; jmax keeps the size at zero
    // or more for a button narrower than one pixel.
    const auto bounds = juce::Rectangle<float> (0.5f, 0.5f,
                                                (float) juce::jmax (0, button.getWidth() - 1),
                                                (float) juce::jmax (0, button.getHeight() - 1));
    const auto edgeColour = outlineColour.withAlpha ((juce::uint8) 0x80);

    const auto flatOnLeft   = button.isConnectedOnLeft();
    const auto flatOnRight  = button.isConnectedOnRight();
    const auto flatOnTop    = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        juce::Path path;
        // A corner stays rounded only when neither side meeting there is connected: connected on
        // the left squares both the top-left and bottom-left corners.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! (flatOnLeft || flatOnTop),
                                  ! (flatOnRight || flatOnTop),
                                  ! (flatOnLeft || flatOnBottom),
                                  ! (flatOnRight || flatOnBottom));
        g.setColour (baseColour);
        g.fillPath (path);
        g.setColour (edgeColour);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.setColour (baseColour);
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (edgeColour);
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    }
}

std::unique_ptr<juce::FocusOutline> PluginLookAndFeel::createFocusOutlineForComponent (juce::Component&)
{
    struct Outline  : public juce::FocusOutline::OutlineWindowProperties
    {
        explicit Outline (juce::Colour c) : colour (c) {}

        juce::Rectangle<int> getOutlineBounds (juce::Component& focused) override
        {
            // The outline window covers the focused component's screen area exactly.
            return focused.getScreenBounds();
        }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            constexpr float thickness = 2.0f, cornerSize = 3.0f;
            g.setColour (colour);
            // Reduced by half the 2-pixel thickness so the whole stroke falls inside the outline
            // window.
            g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (thickness * 0.5f),
                                    cornerSize, thickness);
        }

        const juce::Colour colour;
    };

    return std::make_unique<juce::FocusOutline> (std::make_unique<Outline> (highlightColour));
}

juce::Font PluginLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return mainFont;
}

void PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (buttonTextColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // For an 80x24 button: yIndent min(4, 7) = 4, cornerSize 12; with a 15-pixel font fontHeight
    // is 9, leftIndent min(9, 2 + 12/2) = 8, likewise on the right, leaving 64 pixels for up to
    // two lines.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A side connected to another button gets a smaller indent (cornerSize / 4 rather than / 2).
    const int leftIndent  = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // A button too narrow to leave any text width draws no text.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(),
                          leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void PluginLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto tickSize = mainFont.getHeight() * 1.1f;
    const auto enabled = button.isEnabled();

    // The tick box is 1.1 font heights square, 4 pixels from the left and centred vertically.
    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), enabled, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (buttonTextColour);
    g.setFont (mainFont);

    // Opacity is reset at the end so the dimming does not carry into later drawing with this
    // context.
    if (! enabled)
        g.setOpacity (0.5f);

    // Text starts 10 pixels after the tick box and keeps 2 pixels clear of the right edge.
    const auto textX = juce::roundToInt (tickSize) + 10;
    g.drawFittedText (button.getButtonText(),
                      textX, 0, juce::jmax (0, juce::jmax (0, button.getWidth() - textX) - 2), button.getHeight(),
                      juce::Justification::centredLeft, 10);

    g.setOpacity (1.0f);
}

void PluginLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = button.getToggleState();

    std::optional<juce::Colour> fill;

    // Hover fills with the hover colour even when toggled on; pressed or toggled on use the down
    // colour; otherwise only an opaque button gets the normal fill, and a non-opaque one draws no
    // background at all.
    if (shouldDrawButtonAsHighlighted)
        fill = buttonHoverColour;
    else if (shouldDrawButtonAsDown || on)
        fill = buttonDownColour;
    else if (button.isOpaque())
        fill = buttonColour;

    if (fill.has_value())
    {
        const auto w = (float) button.getWidth();
        const auto h = (float) button.getHeight();
        juce::Path p;
        // Corner radii are one eighth of each side, so the rounding scales with the button.
        p.addRoundedRectangle (0.0f, 0.0f, w, h, w * 0.125f, h * 0.125f, true, true, true, true);
        g.setColour (*fill);
        g.fillPath (p);
    }

    // Only the image-above-text style gets a label here; every other style ends after the
    // background.
    if (button.getStyle() != juce::DrawableButton::ImageAboveTextLabel)
        return;

    // Label height is a quarter of the button's, capped at 16: a 40-pixel button gets 10.
    const int textH = juce::jmin (16, button.proportionOfHeight (0.25f));

    if (textH <= 0)
        return;

    g.setFont ((float) textH);
    g.setColour (button.findColour (on ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    g.drawFittedText (button.getButtonText(), 2, button.getHeight() - textH - 1, button.getWidth() - 4, textH,
                      juce::Justification::centred, 1);
}

//==============================================================================
void PluginLookAndFeel::drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    // NoIcon draws nothing; WarningIcon gets a triangle, InfoIcon a disc with "i", any other type
    // a disc with "?".
    if (type == juce::MessageBoxIconType::NoIcon)
        return;

    juce::Path icon;
    juce::juce_wchar glyph;
    juce::Colour colour;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        glyph = '!';
        // The triangle's apex is at the top centre and its base along the bottom edge, before the
        // corners are rounded by 5.
        icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        icon = icon.createPathWithRoundedCorners (5.0f);
        colour = juce::Colour (0x66ff2a00);
    }
    else
    {
        glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse (area);
        colour = juce::Colour (0x6600b0b9);
    }

    // The glyph joins the shape's path and even-odd filling cuts it out as a hole.
    juce::GlyphArrangement ga;
    // The glyph is 90% of the area's height, clamped into a range the font accepts.
    ga.addFittedText ({ juce::jlimit (0.1f, 10000.0f, area.getHeight() * 0.9f), juce::Font::bold },
                      juce::String::charToString (glyph),
                      area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                      juce::Justification::centred, 1);
    ga.createPath (icon);

    // Even-odd filling turns the glyph outline inside the shape into a hole; non-zero winding
    // could fill it solid.
    icon.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (icon);
}

void PluginLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                      const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 6.0f;
    constexpr int iconMargin = 20;
    constexpr int iconGap = 10;     // between the icon and the text

    // The outline is drawn over the full bounds first; the fill is then clipped one pixel in, so
    // it covers the stroke's inner part but not the edge.
    g.setColour (outlineColour);
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);

    g.setColour (windowBackgroundColour);
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    // The framework leaves the icon a narrow column beside the text: the icon stays
    // inside it rather than running under the title and the message.
    auto iconSize = juce::jmin (bounds.getHeight() + 20, alertTextIndent - iconMargin - iconGap);

    // With extra components or more than two buttons the icon is also kept no taller than the text
    // area plus 50.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    auto iconSpaceUsed = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        drawAlertIcon (g, type, juce::Rectangle<int> (iconMargin, iconMargin, iconSize, iconSize).toFloat());
        // The text moves right by the indent only when an icon is drawn; without one it starts at
        // the left edge.
        iconSpaceUsed = alertTextIndent;
    }

    g.setColour (textColour);
    // The text box starts 30 pixels down and stops above the button row plus 20 pixels.
    textLayout.draw (g, juce::Rectangle<int> (1 + iconSpaceUsed, 30, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

juce::AlertWindow* PluginLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    // The framework's alert window (its buttons and their keys, its size and their
    // places), one that lets the quit control through.
    auto* alert = new AlertWindowLettingQuitThrough (title, message, iconType, associatedComponent);

    if (numButtons == 1)
    {
        // A single button answers 0 and is pressed by both Escape and Return.
        alert->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        const auto shortcutOf = [] (const juce::String& text)
        {
            // The shortcut is the lower-cased first letter of the button's text, with no
            // modifiers.
            return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
        };

        const auto button1Shortcut = shortcutOf (button1);
        // When both texts start with the same letter, as "Save" and "Skip", only the first button
        // keeps the shortcut.
        const auto button2Shortcut = shortcutOf (button2) == button1Shortcut ? juce::KeyPress() : shortcutOf (button2);

        if (numButtons == 2)
        {
            // Two buttons: the first returns 1 and takes Return, the second returns 0 and takes
            // Escape.
            alert->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), button1Shortcut);
            alert->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), button2Shortcut);
        }
        else if (numButtons == 3)
        {
            // Three buttons return 1, 2 and 0; only the third takes Escape, and Return is given to
            // none.
            alert->addButton (button1, 1, button1Shortcut);
            alert->addButton (button2, 2, button2Shortcut);
            alert->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

    constexpr int growth = 50;
    // The window grows by 50 pixels each way about its centre, so its top-left moves up and left
    // by 25.
    alert->setBounds (alert->getBounds().withSizeKeepingCentre (alert->getWidth() + growth, alert->getHeight() + growth));

    // Only text buttons are moved, 25 pixels right to match the grown window and 40 down; other
    // children keep their places.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (growth / 2, 40));

    return alert;
}

juce::Font PluginLookAndFeel::getAlertWindowMessageFont()
{
    return mainFont;
}

juce::Font PluginLookAndFeel::getAlertWindowFont()
{
    return boldFont;
}

//==============================================================================
void PluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Menu background is the first row colour with a one-pixel border in the text colour at alpha
    // 0x40.
    g.setColour (rowColours[0]);
    g.fillRect (0, 0, width, height);
    g.setColour (textColour.withAlpha ((juce::uint8) 0x40));
    g.drawRect (0, 0, width, height, 1);
}

void PluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is a one-pixel line at the item's vertical middle, 5 pixels in from each
        // side.
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (textColour.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto itemTextColour = textColourToUse != nullptr ? *textColourToUse : textColour;
    auto r = area.reduced (1);

    // The highlight fill is drawn only for active items; inactive items keep their text at half
    // alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (rowColours[1].brighter (0.05f));
        g.fillRect (r);
        g.setColour (textColour);
    }
    else
    {
        g.setColour (itemTextColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side inset is 5 pixels, or a twentieth of the width for items narrower than 100.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font is capped so the item is 1.3 times its height: a 26-pixel text area allows 20.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is always taken, so text lines up whether an item has an icon, a tick or
    // neither.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // The extra half-column gap follows an icon only, not the tick dot.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        // A round dot rather than a tick mark.
        juce::Path dot;
        dot.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
        // The unit circle is scaled into the icon column narrowed by a 3.5th of its width on each
        // side, keeping it round.
        g.fillPath (dot, dot.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 3.5f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        // The chevron's size follows the menu font's ascent, not the possibly reduced item font.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // The shortcut is drawn right-aligned in the same area as the item text, at 75% height and
    // slightly narrower.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PluginLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (textColour);
    // Headers are bold, 12 pixels in from the left and aligned to the bottom of the upper 80% of
    // the area.
    g.drawFittedText (sectionName,
                      area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A separator is a tenth of the standard height, or 10 pixels when none is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // With a standard height the font shrinks to at most two thirds of it: 24 allows 16.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.5f)
        font.setHeight ((float) standardMenuItemHeight / 1.5f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.5f);
    // Width is the text plus twice the item height, capped at maxPopupMenuItemWidth.
    idealWidth = juce::jmin (maxPopupMenuItemWidth, (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2);
}

//==============================================================================
juce::Font PluginLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return mainFont;
}

void PluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves 30 pixels at the right of the box and one pixel on the other sides.
    label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (mainFont);
}

juce::Font PluginLookAndFeel::getLabelFont (juce::Label&)
{
    return mainFont;
}

//==============================================================================
int PluginLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Sliders of this class supply their own thumb radius; all others get one from their size.
    if (auto* ownThumb = dynamic_cast<const SliderWithOwnThumb*> (&slider))
        return ownThumb->getThumbRadius();

    const auto style = slider.getSliderStyle();
    const auto horizontal = style == juce::Slider::LinearHorizontal
                         || style == juce::Slider::LinearBar
                         || style == juce::Slider::TwoValueHorizontal
                         || style == juce::Slider::ThreeValueHorizontal;

    // Half the slider's thickness across its track, capped at 12: a 16-pixel-high horizontal
    // slider gets 8.
    return juce::jmin (12, (int) ((float) (horizontal ? slider.getHeight() : slider.getWidth()) * 0.5f));
}

juce::Font PluginLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return mainFont;
}

//==============================================================================
void PluginLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int titleSpaceX, int titleSpaceW,
                                                    const juce::Image* icon, bool drawTitleTextOnLeft)
{
    // A title bar of zero width or height draws nothing.
    if (w * h == 0)
        return;

    const auto isActive = window.isActiveWindow();

    g.setColour (isActive ? titleBarColour : titleBarColour.darker (0.2f));
    g.fillAll();

    const juce::Font font ((float) h * 0.65f, juce::Font::plain);
    g.setFont (font);

    auto textW = font.getStringWidth (window.getName());
    auto iconW = 0;
    auto iconH = 0;

    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font's height keeping its aspect ratio, plus 4 pixels before
        // the text.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // Icon and title together are limited to the title space, centred unless asked to sit on the
    // left, then pulled back left if they would run past its end.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window or on this look-and-feel wins; otherwise the palette's text
    // colour is used.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (textColour);

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
    g.setOpacity (1.0f);
}

juce::Button* PluginLookAndFeel::createDocumentWindowButton (int buttonType)
{
    constexpr float lineThickness = 0.15f;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, lineThickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, lineThickness);
        // These colours are overwritten in paintButton whenever the window uses a
        // PluginLookAndFeel.
        return new PluginLookAndFeel_DocWindowButton ("close", buttonType, juce::Colour (0xff9a131d), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, lineThickness);
        return new PluginLookAndFeel_DocWindowButton ("minimise", buttonType, juce::Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        // A square frame while the window is normal, two overlapping frames while maximised.
        juce::Path frame;
        frame.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        // A 100-unit square stroked 30 units wide: the normal maximise shape.
        juce::PathStrokeType (30.0f).createStrokedPath (shape, frame);

        juce::Path overlapping;
        overlapping.startNewSubPath (45.0f, 100.0f);
        overlapping.lineTo (0.0f, 100.0f);
        overlapping.lineTo (0.0f, 0.0f);
        overlapping.lineTo (100.0f, 0.0f);
        overlapping.lineTo (100.0f, 45.0f);
        overlapping.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        // Two frames offset by 45, the back one drawn only where the front one does not cover it,
        // stroked in place: the shape shown while the button is toggled.
        juce::PathStrokeType (30.0f).createStrokedPath (overlapping, overlapping);

        return new PluginLookAndFeel_DocWindowButton ("maximise", buttonType, juce::Colour (0xff0a830a), shape, overlapping);
    }

    // Any other button type gets no button.
    return nullptr;
}

//==============================================================================
juce::TextLayout PluginLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    constexpr float maxTooltipWidth = 400.0f;

    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, mainFont, colour);

    juce::TextLayout layout;
    // Lines are balanced in length within a 400-pixel width rather than filled greedily.
    layout.createLayoutWithBalancedLineLengths (s, maxTooltipWidth);
    return layout;
}

juce::Rectangle<int> PluginLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The layout here only measures, so its colour does not matter.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);

    // Adds 14 pixels across and 6 down around the text.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // Open away from the nearer screen edges, so the tip never covers the pointer.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    // A pointer below the middle puts the tip above it, h plus 6 pixels up; above the middle puts
    // it 6 pixels below.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // The bounds are then shifted to lie inside the parent area, which may override the placement
    // above.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void PluginLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    constexpr float cornerSize = 3.0f;

    g.setColour (buttonDownColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1),
                            cornerSize, 1.0f);

    // Drawn with the same layout as getTooltipBounds measured, so the text fits the box it sized.
    layoutTooltipText (text, textColour).draw (g, { (float) width, (float) height });
}

} // namespace cmn
