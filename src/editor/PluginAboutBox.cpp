/*
 * Builds the About overlay's content. computeLayout derives every row's rectangle and font height
 * from the box size alone. Both resized() and paint() call it, so the link and the painted rows
 * always agree. paint() draws the logo, name, version and rights notice directly. The maker-site
 * link is the only child, and its clicks go to the program's background opener. show() puts a
 * fresh box with the embedded icon in a full-client dialog over the editor.
 */
#include "editor/PluginAboutBox.h"

#include "editor/PluginEditor.h"
#include "platform/ExternalOpener.h"
#include "product/KestrelonProduct.h"
#include "ui/BinResManager.h"
#include "ui/FullClientDialog.h"
#include "ui/PluginLookAndFeel.h"
#include "update/MakerSite.h"

namespace cmn
{
namespace
{
constexpr int boxWidth = 400;
constexpr int boxHeight = 380;

constexpr int margin = 20;
constexpr int topRowHeight = 80;
constexpr int nameGap = 15;
constexpr int versionGap = 30;
constexpr int rightsRowHeight = 24;

// The link's row sits this far below the top of the working area.
constexpr int linkRowTop = 154 + 40;
constexpr int linkRowHeight = 30;

// An empty row is skipped. Text is kept to one line and squeezed to fit the row's width.
void drawRow (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
              const juce::Font& font, juce::Justification justification)
{
    if (area.isEmpty())
        return;

    g.setFont (font);
    g.drawFittedText (text, area, justification, 1);
}
} // namespace

//==============================================================================
PluginAboutBox::SiteLink::SiteLink (const juce::String& linkText, const juce::URL& page)
    : juce::HyperlinkButton (linkText, page)
{
}

// toString (true) keeps the URL's query parameters.
void PluginAboutBox::SiteLink::clicked()
{
    // The framework's own launcher would hand the address to a shell.
    openExternallyInBackground (getURL().toString (true));
}

//==============================================================================
PluginAboutBox::PluginAboutBox()
    : PluginAboutBox (BinResManager::getImage (BinResManager::productIconId))
{
}

PluginAboutBox::PluginAboutBox (const juce::Image& logoToShow)
    : logo (logoToShow),
      link (juce::String ("Other software from ") + KestrelonProduct::makerName, juce::URL (MakerSite::getMakerSiteUrl()))
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    // The link uses the bold font, 1.25 taller.
    link.setFont (lf.boldFont.withHeight (lf.boldFont.getHeight() + 1.25f), false, juce::Justification::centred);
    // Clears the tooltip the button would otherwise show on hover.
    link.setTooltip ({});
    link.setColour (juce::HyperlinkButton::textColourId, lf.highlightColour.darker (0.4f));
    addAndMakeVisible (link);

    // Opaque because paint() fills the whole area.
    setOpaque (true);
    setSize (boxWidth, boxHeight);
}

PluginAboutBox::~PluginAboutBox() = default;

void PluginAboutBox::show (PluginEditor& editor)
{
    FullClientDialog::show (editor, "About", std::make_unique<PluginAboutBox>());
}

//==============================================================================
PluginAboutBox::Layout PluginAboutBox::computeLayout (int width, int height, bool hasLogo)
{
    Layout layout;
    // The working area inside the margins; a box smaller than both margins gives 0, and every row
    // below is clamped to it.
    const auto w = juce::jmax (0, width - 2 * margin);
    const auto h = juce::jmax (0, height - 2 * margin);

    const auto top = juce::jmin (h, topRowHeight);
    // The logo is a square as tall as the top row, narrowed if the area is narrower.
    const auto logoWidth = hasLogo ? juce::jmin (w, top) : 0;

    if (hasLogo)
        layout.logo = { margin, margin, logoWidth, top };

    // At 400 x 380 the area is 360 x 340, the logo 80 x 80 at (20, 20), the name at x 115 with
    // width 265, and the name font 28.
    const auto nameWidth = w - logoWidth;
    const auto gap = juce::jmin (nameWidth, nameGap);
    layout.name = { margin + logoWidth + gap, margin, nameWidth - gap, top };
    layout.nameFontHeight = 0.35f * (float) top;

    // Continuing at 400 x 380: the version is round (28 * 1.25) = 35 high with font 21.
    const auto version = juce::jmin (h - top, juce::roundToInt (layout.nameFontHeight * 1.25f));
    layout.version = { margin, margin + top, w, version };
    layout.versionFontHeight = 0.75f * layout.nameFontHeight;

    const auto used = top + version;
    // Continuing: used is 115 and the gap 30, so the rights row sits at y 165, 24 high with font
    // 18.
    const auto gapAfterVersion = juce::jmin (versionGap, h - used);
    const auto rights = juce::jmin (h - used - gapAfterVersion, rightsRowHeight);
    layout.rights = { margin, margin + used + gapAfterVersion, w, rights };
    layout.rightsFontHeight = 0.75f * (float) rights;

    // The link row is placed from the area's top on its own, not after the rows above. At 400 x
    // 380 it lands at y 214, 30 high.
    const auto linkTop = juce::jmin (h, linkRowTop);
    layout.link = { margin, margin + linkTop, w, juce::jmin (h - linkTop, linkRowHeight) };
    return layout;
}

void PluginAboutBox::resized()
{
    // Only the link is a child; the other rows are painted.
    link.setBounds (computeLayout (getWidth(), getHeight(), logo.isValid()).link);
}

void PluginAboutBox::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();
    const auto layout = computeLayout (getWidth(), getHeight(), logo.isValid());

    g.fillAll (lf.windowBackgroundColour);

    if (logo.isValid() && ! layout.logo.isEmpty())
        g.drawImage (logo, layout.logo.toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (lf.textColour);
    drawRow (g, KestrelonProduct::applicationName, layout.name,
             lf.boldFont.withHeight (layout.nameFontHeight), juce::Justification::centredLeft);
    drawRow (g, juce::String ("ver. ") + KestrelonProduct::versionString, layout.version,
             lf.boldFont.withHeight (layout.versionFontHeight), juce::Justification::centred);
    // The notice is decoded as UTF-8 so non-ASCII characters show correctly.
    drawRow (g, juce::String::fromUTF8 (KestrelonProduct::rightsNotice), layout.rights,
             lf.mainFont.withHeight (layout.rightsFontHeight), juce::Justification::centred);
}
} // namespace cmn
