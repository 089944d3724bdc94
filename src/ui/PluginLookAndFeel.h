#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace cmn
{
/**
    The program's dark skin: one fixed palette, two fonts, and the drawing of
    buttons, popup menus, alert boxes, tooltips and the main window's title bar.

    One process-wide instance, reached through getInstance(), is installed as the
    framework's default look-and-feel by the editor; every panel and dialog reads
    the palette from it by name and never repeats the values. The framework deletes
    that instance, and only that one, at GUI shut-down (it alone is made as a
    DeletedAtShutdown); a later getInstance() call builds a fresh one.

    Other instances (a temporary on the stack, the derived look-and-feels that their
    owners delete) carry their own copy of the palette and never become the singleton.

    The palette never changes after construction, so its members are public and
    constant. Message thread only.
*/
class PluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    /** The process-wide instance, created on the first call. Callers keep no ownership. */
    static PluginLookAndFeel* getInstance();

    /** Fills a list row for a row state (an index into rowColours); state 0 draws nothing. */
    void fillRowBackground (juce::Graphics&, int x, int y, int width, int height, int state) const;

    //==============================================================================
    // Palette (ARGB)
    const juce::Colour titleBarColour         { 0xff17212b };
    const juce::Colour titleButtonHoverColour { 0xff2c3847 };
    const juce::Colour closeButtonHoverColour { 0xffe92539 };
    const juce::Colour windowBackgroundColour { 0xff0e1621 };
    const juce::Colour panelColour            { 0xff17212b };
    const juce::Colour accentColour           { 0xff276899 };
    const juce::Colour outlineColour          { 0xff484848 };
    const juce::Colour textColour             { 0xfffcfcfc };
    const juce::Colour secondaryTextColour    { 0xff708499 };
    const juce::Colour highlightColour        { 0xff6ab2f2 };
    const juce::Colour buttonColour           { 0xff1d2a39 };
    const juce::Colour buttonHoverColour      { 0xff233446 };
    const juce::Colour buttonDownColour       { buttonHoverColour.darker (0.4f) };
    const juce::Colour buttonTextColour       { textColour.withAlpha (0.75f) };

    /** Row states: 0 list and popup-menu background, 1 selected row (brightened
        by 0.05 for the highlighted popup-menu item), 2 unused, 3 bars
        (toolbar, status bar, level meters, the editor's top strip). */
    const std::array<juce::Colour, 4> rowColours { juce::Colour (0xff17212b), juce::Colour (0xff202b36),
                                                   juce::Colour (0xff2b5278), juce::Colour (0xff17212b) };

    const juce::Font mainFont { 16.0f, juce::Font::plain };
    const juce::Font boldFont { mainFont.boldened() };

    //==============================================================================
    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** For a control that asks for one (juce::Component::setHasFocusOutline): a line
        in highlightColour just inside its edge while it has the keyboard focus. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

    // Alert boxes

    /** An alert's icon filling the area: for a warning a red triangle with "!", for
        information a teal disc with "i", for a question the disc with "?", each sign cut
        out of its shape; nothing for NoIcon. The overlay messages and questions draw
        theirs with it too. */
    static void drawAlertIcon (juce::Graphics&, juce::MessageBoxIconType, juce::Rectangle<float> area);

    /** Where an alert box's text starts: the icon keeps to the left of it. */
    static constexpr int alertTextIndent = 90;

    /** The framework's alert window, laid out as its own look lays it out, that lets
        the quit control (QuitControl) through while it is modal: the program can be
        quit while an alert or the download's progress window is open. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** No popup-menu item asks for more width than this; a longer text is drawn
        shortened with an ellipsis. The editor's own default width: a list stays
        within a window of ordinary size, and names of some 70 characters still
        show whole. */
    static constexpr int maxPopupMenuItemWidth = 640;

    // Combo boxes and labels
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // Sliders

    /** A slider that decides its own thumb radius (the level meter's fader keeps its
        thumb image wholly inside it); getSliderThumbRadius() asks it. */
    class SliderWithOwnThumb
    {
    public:
        virtual ~SliderWithOwnThumb() = default;
        virtual int getThumbRadius() const = 0;
    };

    int getSliderThumbRadius (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // The main window's title bar
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};

} // namespace cmn
