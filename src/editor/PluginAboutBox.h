#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;

/**
    The content of the "About" overlay: the product icon, the application name, the
    version, the rights notice and a link to the maker's web site.

    It has no close control of its own: the overlay closes through its Dismiss
    button, Escape or a click outside the card. Message thread only.
*/
class PluginAboutBox  : public juce::Component
{
public:
    /** A link that opens its page through the program's opener (never through a shell). */
    class SiteLink  : public juce::HyperlinkButton
    {
    public:
        SiteLink (const juce::String& linkText, const juce::URL& page);

    protected:
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override    { clicked(); }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SiteLink)
    };

    /** A box with the embedded product icon. */
    PluginAboutBox();

    /** A box with the given logo; an invalid image draws none. */
    explicit PluginAboutBox (const juce::Image& logoToShow);

    ~PluginAboutBox() override;

    /** Shows a new box over the editor in an overlay titled "About". */
    static void show (PluginEditor& editor);

    /** Where each row goes for a box of the given size, and the fonts' heights. */
    struct Layout
    {
        juce::Rectangle<int> logo, name, version, rights, link;
        float nameFontHeight = 0.0f, versionFontHeight = 0.0f, rightsFontHeight = 0.0f;
    };

    static Layout computeLayout (int width, int height, bool hasLogo);

    SiteLink& getLink() noexcept        { return link; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Image logo;
    SiteLink link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAboutBox)
};
} // namespace cmn
