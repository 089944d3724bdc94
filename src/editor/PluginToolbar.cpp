/*
 * Builds the top bar's buttons and preset selector, keeps their enabled states in step with the
 * processor's undo manager and the current preset, and places everything with a layout function
 * that needs only the bar's size. The constructor wires each button's click, listens to both the
 * undo manager and the selector, and queues a first state update; every later change message from
 * either source re-runs updateButtonStates(). resized() asks computeLayout() for every rectangle,
 * so the geometry can be worked out without any component. Actions that reach the preset manager
 * look it up again each time they run, since the editor may have none.
 */
#include "editor/PluginToolbar.h"

#include "editor/PluginEditor.h"
#include "editor/PluginSidePanel.h"
#include "editor/StandaloneHost.h"
#include "presets/PluginPresetCombo.h"
#include "presets/PluginPresetManager.h"
#include "processor/PluginProcessor.h"
#include "ui/IconButtons.h"
#include "ui/PostSafely.h"

#include <cmath>

namespace cmn
{
namespace
{
// Embedded icons.
constexpr int menuIconId = 21;
constexpr int undoIconId = 27;
constexpr int redoIconId = 24;
constexpr int previousIconId = 22;
constexpr int nextIconId = 17;
constexpr int deleteIconId = 10;
constexpr int saveIconId = 11;
constexpr int saveAsIconId = 26;
constexpr int inputMutedIconId = 8;

// Geometry.
constexpr int endMargin = 6;
constexpr int buttonTop = 2;
constexpr int presetComboWidth = 260;
constexpr int comboGap = 4;
constexpr int wideButtonWidth = 30;     // menu, previous and next
constexpr int menuIconEdgeIndent = 7;
constexpr float buttonGroupWidthInButtons = 6.5f;

const juce::Colour noticeColour { 0xffff0000 };
constexpr float noticeShade = 0.4f;
constexpr float noticeCornerProportion = 0.125f;

/** Takes up to `amount` from `space`; returns what was taken. */
int take (int& space, int amount) noexcept
{
    // Clamped at both ends: with space 10 and amount 30 it returns 10 and leaves 0; with space
    // already negative it returns 0 and leaves space as it is, so every later take from it also
    // gets nothing.
    const auto taken = juce::jmax (0, juce::jmin (space, amount));
    space -= taken;
    return taken;
}
} // namespace

//==============================================================================
juce::Colour PluginToolbar::InputMutedButtonLF::getFillColour (bool shouldDrawButtonAsHighlighted,
                                                               bool shouldDrawButtonAsDown)
{
    // Pressed wins over highlighted, so a held button under the mouse shows the darker shade.
    if (shouldDrawButtonAsDown)
        return noticeColour.darker (noticeShade);

    return shouldDrawButtonAsHighlighted ? noticeColour.brighter (noticeShade) : noticeColour;
}

void PluginToolbar::InputMutedButtonLF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                            bool shouldDrawButtonAsHighlighted,
                                                            bool shouldDrawButtonAsDown)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // Corner radii are an eighth of each side, so a 26 by 26 button gets 3.25 pixel corners; this
    // override fills only the square.
    juce::Path square;
    square.addRoundedRectangle (0.0f, 0.0f, width, height,
                                width * noticeCornerProportion, height * noticeCornerProportion,
                                true, true, true, true);

    g.setColour (getFillColour (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillPath (square);
}

//==============================================================================
PluginToolbar::PluginToolbar (PluginEditor& ownerEditor)
    : presetCombo (std::make_unique<PluginPresetCombo> (ownerEditor)),
      editor (ownerEditor)
{
    setOpaque (true);

    // The undo and redo lambdas below call this manager directly inside the click rather than
    // posting.
    auto& undoManager = editor.getPluginProcessor().undoManager;

    menuButton = createIconButton (menuIconId);
    // No tooltip; with no side panel the click does nothing.
    addButton (*menuButton, {}, [this]
    {
        if (auto* panel = editor.getSidePanel())
            panel->showOrHide (true);
    });

    undoButton = createIconButton (undoIconId);
    addButton (*undoButton, "Undo", [&undoManager] { undoManager.undo(); });

    redoButton = createIconButton (redoIconId);
    addButton (*redoButton, "Redo", [&undoManager] { undoManager.redo(); });

    savePresetButton = createIconButton (saveIconId);
    addButton (*savePresetButton, "Save preset", [this]
    {
        postToPresetManager ([] (PluginPresetManager& presets) { presets.saveCurrentPreset(); });
    });

    savePresetAsButton = createIconButton (saveAsIconId);
    addButton (*savePresetAsButton, "Save preset as", [this]
    {
        postToPresetManager ([] (PluginPresetManager& presets) { presets.askUserToSavePresetAs ({}); });
    });

    previousPresetButton = createIconButton (previousIconId);
    addButton (*previousPresetButton, "Previous preset", [this]
    {
        // Without a preset manager nothing happens, and updateButtonStates() also keeps the button
        // disabled then.
        if (auto* presets = editor.getPresetManager())
            presets->selectPreviousPreset();
    });

    nextPresetButton = createIconButton (nextIconId);
    addButton (*nextPresetButton, "Next preset", [this]
    {
        if (auto* presets = editor.getPresetManager())
            presets->selectNextPreset();
    });

    deletePresetButton = createIconButton (deleteIconId);
    addButton (*deletePresetButton, "Delete preset", [this]
    {
        postToPresetManager ([] (PluginPresetManager& presets) { presets.askUserToDeletePreset(); });
    });

    const auto white = juce::Colours::white;
    // All five colour arguments are white; the hover and press shading comes from getFillColour()
    // in the look-and-feel set below.
    inputMutedButton = createSvgButton (inputMutedIconId, white, white, white, white, white);
    addButton (*inputMutedButton, "Audio input is muted to avoid feedback loop...", [this]
    {
        // The settings dialog opens from the message loop after the click has finished; in a
        // plug-in host showAudioSettings() finds no stand-alone host and does nothing.
        postSafely (*this, [] (PluginToolbar& toolbar) { toolbar.showAudioSettings(); });
    });
    // Hidden until showInputMutedNotice (true); while hidden, resized() gives it empty bounds.
    inputMutedButton->setVisible (false);

    inputMutedLookAndFeel = std::make_unique<InputMutedButtonLF>();
    inputMutedButton->setLookAndFeel (inputMutedLookAndFeel.get());

    presetCombo->setOpaque (true);
    // Both broadcasters lead to changeListenerCallback(); the destructor removes the toolbar from
    // each of them.
    presetCombo->addChangeListener (this);
    addAndMakeVisible (*presetCombo);

    undoManager.addChangeListener (this);

    // The first pass runs once the editor and its preset manager are complete.
    presetCombo->sendChangeMessage();
}

PluginToolbar::~PluginToolbar()
{
    // Unregistering keeps either broadcaster from calling into a toolbar that no longer exists.
    editor.getPluginProcessor().undoManager.removeChangeListener (this);
    // Detached before the members go, so the button never points at a deleted look-and-feel.
    inputMutedButton->setLookAndFeel (nullptr);
    presetCombo->removeChangeListener (this);
}

void PluginToolbar::addButton (juce::Button& button, const juce::String& tooltip, std::function<void()> action)
{
    button.setTooltip (tooltip);
    // The action replaces any earlier onClick; the button stays owned by its unique_ptr member and
    // the toolbar only shows it.
    button.onClick = std::move (action);
    addAndMakeVisible (button);
}

void PluginToolbar::postToPresetManager (std::function<void (PluginPresetManager&)> action)
{
    // The manager is looked up when the posted call runs, not when it is posted, so one removed in
    // between is never used.
    postSafely (*this, [action = std::move (action)] (PluginToolbar& toolbar)
    {
        if (auto* presets = toolbar.editor.getPresetManager())
            action (*presets);
    });
}

void PluginToolbar::showAudioSettings()
{
    // find() walks up the parents; inside a plug-in host there is none and the call does nothing.
    if (auto* host = StandaloneHost::find (*this))
        host->showAudioSettings();
}

//==============================================================================
void PluginToolbar::showInputMutedNotice (bool shouldShow)
{
    inputMutedButton->setVisible (shouldShow);
    // Layout is redone at once because a hidden notice gets empty bounds and a shown one needs its
    // rectangle.
    resized();
}

void PluginToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the two registered broadcasters lead to an update; any other source is ignored.
    if (source == &editor.getPluginProcessor().undoManager || source == presetCombo.get())
        updateButtonStates();
}

void PluginToolbar::updateButtonStates()
{
    const auto& undoManager = editor.getPluginProcessor().undoManager;
    const auto* presets = editor.getPresetManager();
    // user is false without a preset manager, and that false also keeps the
    // isCurrentPresetModified() call below from running on a null pointer.
    const auto user = presets != nullptr && presets->isCurrentPresetUser();
    const auto canUndo = undoManager.canUndo();
    const auto canRedo = undoManager.canRedo();

    undoButton->setEnabled (canUndo);
    redoButton->setEnabled (canRedo);
    deletePresetButton->setEnabled (user);
    // Save goes with the selector's star: the preset differs from its file, after a
    // restart too, when there is no history to undo.
    savePresetButton->setEnabled (user && presets->isCurrentPresetModified());
    previousPresetButton->setEnabled (presets != nullptr && presets->canSelectPreviousPreset());
    nextPresetButton->setEnabled (presets != nullptr && presets->canSelectNextPreset());
}

//==============================================================================
PluginToolbar::Layout PluginToolbar::computeLayout (int width, int height)
{
    Layout layout;
    // d is both width and height of a square button: the bar height less two pixels above and
    // below, never negative.
    const auto d = juce::jmax (0, height - 4);
    const auto available = juce::jmax (0, width - 2 * endMargin);
    const auto row = [d] (int x, int w) { return juce::Rectangle<int> (x, buttonTop, w, d); };

    // The selector is centred on the whole bar whatever the buttons need: on an 800 by 30 bar d is
    // 26, available is 788 and comboX is 6 + (788 - 260) / 2 = 270, so it spans 270 to 530.
    const auto comboX = endMargin + (available - presetComboWidth) / 2;
    layout.presetCombo = row (comboX, presetComboWidth);

    // In the example the menu sits at x 6 with width 30, so left is 36.
    layout.menu = row (endMargin, juce::jmin (available, wideButtonWidth));
    const auto left = endMargin + layout.menu.getWidth();

    // The spaces left and right of the selector.
    auto leftSpace = comboX - left;
    take (leftSpace, comboGap);
    auto rightSpace = width - endMargin - (comboX + presetComboWidth);
    auto x = comboX + presetComboWidth + take (rightSpace, comboGap);

    // Previous sits against the selector, the group of four in the middle of what is left.
    const auto previousWidth = take (leftSpace, wideButtonWidth);
    // Continuing the example, leftSpace is 270 - 36 - 4 = 230; previous takes 30, leaving 200, and
    // sits at 236 so it ends 4 pixels before the selector.
    layout.previous = row (left + leftSpace, previousWidth);

    // The group is 6.5 buttons wide: save, a button-wide gap, save as, another gap, undo, then
    // half a button before redo, which is placed from the group's right end. In the example the
    // group is 169 wide at x 51, giving save 51, save as 103, undo 155 and redo 194.
    auto group = (int) std::nearbyint (buttonGroupWidthInButtons * (float) d);
    const auto groupX = left + (leftSpace - group) / 2;
    const auto groupWidth = group;
    auto groupPosition = groupX;

    const auto nextInGroup = [&] (juce::Rectangle<int>& bounds)
    {
        // Each take shrinks group, so on a narrow bar later buttons and gaps get less or no width
        // instead of running past the group.
        bounds = row (groupPosition, take (group, d));
        groupPosition += bounds.getWidth();
    };

    nextInGroup (layout.save);
    groupPosition += take (group, d);
    nextInGroup (layout.saveAs);
    groupPosition += take (group, d);
    nextInGroup (layout.undo);

    const auto redoWidth = take (group, d);
    layout.redo = row (groupX + groupWidth - redoWidth, redoWidth);

    // Right of the selector: next, a gap, delete, a gap, and the notice centred in the rest.
    layout.next = row (x, take (rightSpace, wideButtonWidth));
    x += layout.next.getWidth();
    x += take (rightSpace, d);
    layout.deletePreset = row (x, take (rightSpace, d));
    x += layout.deletePreset.getWidth();
    x += take (rightSpace, d);
    layout.notice = row (x + (rightSpace - d) / 2, d);

    return layout;
}

void PluginToolbar::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());

    if (menuButton->getEdgeIndent() != menuIconEdgeIndent)
        menuButton->setEdgeIndent (menuIconEdgeIndent);

    presetCombo->setBounds (layout.presetCombo);
    menuButton->setBounds (layout.menu);
    savePresetButton->setBounds (layout.save);
    savePresetAsButton->setBounds (layout.saveAs);
    undoButton->setBounds (layout.undo);
    redoButton->setBounds (layout.redo);
    previousPresetButton->setBounds (layout.previous);
    nextPresetButton->setBounds (layout.next);
    deletePresetButton->setBounds (layout.deletePreset);

    // A hidden notice takes no room.
    inputMutedButton->setBounds (inputMutedButton->isVisible() ? layout.notice : juce::Rectangle<int>());
}

void PluginToolbar::paint (juce::Graphics& g)
{
    // The bar is opaque, so it fills its whole area; the meters paint the same row colour behind
    // their captions.
    g.fillAll (PluginLookAndFeel::getInstance()->rowColours[3]);
}
} // namespace cmn
