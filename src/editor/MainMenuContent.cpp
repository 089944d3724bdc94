/*
 * Builds the side panel's main menu: a list box whose model is the editor, stacked above a
 * two-line footer with the maker and product name, then the version and the editor's render name.
 * MainMenuContent owns both children. Its resized() gives the footer up to its preferred height at
 * the bottom and gives the rest to the list. The list, the footer and the content all paint the
 * look-and-feel's first row colour. The list applies its colours again whenever its look-and-feel
 * changes.
 */
#include "editor/MainMenuContent.h"

#include "product/KestrelonProduct.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
// The size the content starts at; resized() splits whatever size the owner later gives it.
constexpr int contentWidth = 250;
constexpr int contentHeight = 60;

constexpr int footerInset = 20;
constexpr int footerLineHeight = 22;
// The product line's font is 15 % taller than the main font.
constexpr float productLineScale = 1.15f;

// Horizontal scroll step in pixels; the vertical step is one row.
constexpr int horizontalScrollStep = 20;

void drawLine (juce::Graphics& g, const PluginEditor::MainMenuContent::MainMenuFooter::Line& line, const juce::Font& font)
{
    // A line squeezed to nothing by a short or narrow footer is skipped rather than drawn clipped.
    if (line.area.isEmpty())
        return;

    g.setFont (font.withHeight (line.fontHeight));
    g.drawText (line.text, line.area, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
PluginEditor::MainMenuContent::MainMenuList::MainMenuList (PluginEditor& editor, int heightOfRows)
    : juce::ListBox ({}, &editor)
{
    setMenuColours();
    setWantsKeyboardFocus (false);
    // A zero or negative height is raised to 1, so rows stay visible and the scroll step is never
    // zero.
    setRowHeight (juce::jmax (1, heightOfRows));
    // Runs after setRowHeight so the vertical step uses the clamped height.
    getViewport()->setSingleStepSizes (horizontalScrollStep, getRowHeight());
}

void PluginEditor::MainMenuContent::MainMenuList::lookAndFeelChanged()
{
    // The base handler runs first, so the menu's colours are the last ones set.
    juce::ListBox::lookAndFeelChanged();
    setMenuColours();
}

void PluginEditor::MainMenuContent::MainMenuList::setMenuColours()
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    setColour (juce::ListBox::backgroundColourId, lf.rowColours[0]);
    // The outline has the background's colour, so no outline shows.
    setColour (juce::ListBox::outlineColourId, lf.rowColours[0]);
    setColour (juce::ListBox::textColourId, lf.textColour);
}

//==============================================================================
PluginEditor::MainMenuContent::MainMenuFooter::MainMenuFooter (PluginEditor& editorToShow)
    : editor (editorToShow)
{
    setWantsKeyboardFocus (false);
}

std::array<PluginEditor::MainMenuContent::MainMenuFooter::Line, 2> PluginEditor::MainMenuContent::MainMenuFooter::getLines() const
{
    const auto& lf = *PluginLookAndFeel::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();
    // Each size is clamped to what is left: in a footer 30 high the first line gets 22 and the
    // second 8; in one 10 high the second gets 0 and drawLine skips it.
    const auto inset = juce::jmin (w, footerInset);
    const auto first = juce::jmin (h, footerLineHeight);
    const auto second = juce::jmin (h - first, footerLineHeight);

    return { Line { juce::String (KestrelonProduct::makerName) + " " + KestrelonProduct::productName,
                    { inset, 0, w - inset, first },
                    lf.mainFont.getHeight() * productLineScale },
             Line { juce::String ("Version ") + KestrelonProduct::versionString + ", " + editor.getRenderName(),
                    { inset, first, w - inset, second },
                    lf.mainFont.getHeight() } };
}

void PluginEditor::MainMenuContent::MainMenuFooter::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();

    g.fillAll (lf.rowColours[0]);
    g.setColour (lf.secondaryTextColour);

    for (const auto& line : getLines())
        drawLine (g, line, lf.mainFont);
}

//==============================================================================
PluginEditor::MainMenuContent::MainMenuContent (PluginEditor& editor, int rowHeight)
{
    // Opaque because paint() fills the whole area.
    setOpaque (true);

    list = std::make_unique<MainMenuList> (editor, rowHeight);
    addAndMakeVisible (*list);

    footer = std::make_unique<MainMenuFooter> (editor);
    addAndMakeVisible (*footer);

    setSize (contentWidth, contentHeight);
    setWantsKeyboardFocus (false);
}

PluginEditor::MainMenuContent::~MainMenuContent() = default;

void PluginEditor::MainMenuContent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->rowColours[0]);
}

void PluginEditor::MainMenuContent::resized()
{
    // The footer takes its preferred height of 60, capped at the content's height. The list gets
    // the rest: at 250 x 300 the footer sits at y 240 and the list spans 0 to 240, while at the
    // starting 250 x 60 the list gets no height.
    const auto footerHeight = juce::jmin (getHeight(), footer->getPreferredHeight());
    footer->setBounds (0, getHeight() - footerHeight, getWidth(), footerHeight);
    list->setBounds (0, 0, getWidth(), getHeight() - footerHeight);
}
} // namespace cmn
