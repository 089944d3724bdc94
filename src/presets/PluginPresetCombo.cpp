/*
 * Draws and drives the preset selector: a combo box whose own label is hidden and whose text,
 * unsaved-changes star and arrow are painted here. Picks from the popup menu and steps from the
 * arrow keys go through the owner's preset manager when there is one, and fall back to plain
 * selection otherwise. chooseItem sets a selection so that the combo reports it even when the item
 * is already selected.
 */
#include "presets/PluginPresetCombo.h"

#include "presets/PluginPresetManager.h"
#include "ui/ModalWindows.h"
#include "ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
constexpr float cornerSize = 3.0f;
constexpr int starWidth = 20;
constexpr int textLeft = 20;
constexpr int arrowLeftFromRight = 27;      // the arrow runs from w - 27 to w - 13
constexpr int textGapBeforeArrow = 4;
constexpr juce::uint8 arrowAlpha = 230;         // 0.9
constexpr juce::uint8 disabledArrowAlpha = 51;  // 0.2
} // namespace

PluginPresetCombo::PluginPresetCombo (Owner& ownerToUse)
    : juce::ComboBox (juce::String()),
      owner (ownerToUse)
{
    setOpaque (true);
}

PluginPresetCombo::~PluginPresetCombo() = default;

juce::Label* PluginPresetCombo::findOwnLabel() const
{
    for (auto* child : getChildren())
        if (auto* ownLabel = dynamic_cast<juce::Label*> (child))
            return ownLabel;

    return nullptr;
}

juce::PopupMenu PluginPresetCombo::createPopupMenu()
{
    // The root menu is copied, so the ticks set below never touch the combo's stored items.
    auto menu = *getRootMenu();
    auto hasItem = false;

    // A menu made only of separators counts as empty; a single disabled item with the no-choices
    // text is shown instead.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        hasItem = hasItem || ! it.getItem().isSeparator;

    if (! hasItem)
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
        return menu;
    }

    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        // Every item with an id gets its tick set afresh, so only the selected item shows one,
        // whatever ticks the stored menu carried.
        if (item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    }

    return menu;
}

void PluginPresetCombo::showPopup()
{
    // The base marks the menu active before it calls this.
    auto menu = createPopupMenu();
    auto& lf = getLookAndFeel();
    menu.setLookAndFeel (&lf);

    auto* ownLabel = findOwnLabel();
    jassert (ownLabel != nullptr);

    // forComponent gives the callback a null selector when the combo was deleted while its menu
    // was open.
    menu.showMenuAsync (lf.getOptionsForComboBoxPopupMenu (*this, *ownLabel),
                        juce::ModalCallbackFunction::forComponent (popupMenuFinished, this));
}

void PluginPresetCombo::popupMenuFinished (int result, PluginPresetCombo* selector)
{
    if (selector == nullptr)
        return;

    // The active mark the base set before showPopup is cleared whatever the result.
    selector->hidePopup();

    // A pick that comes in after a modal window opened (between the click and this
    // call) would act behind it.
    if (result == 0 || ModalWindows::findInFront (*selector) != nullptr)
        return;

    // With a manager, the choice goes through it, which decides how the switch happens; without
    // one, the id is selected directly.
    if (auto* manager = selector->owner.getPresetManager())
        manager->selectPreset (result);
    else
        selector->setSelectedId (result, juce::sendNotificationAsync);
}

void PluginPresetCombo::chooseItem (int itemId)
{
    // Through "nothing selected", so that the selection is a change the combo box tells.
    if (getSelectedId() == itemId)
        setSelectedId (-1, juce::dontSendNotification);

    setSelectedId (itemId, juce::sendNotificationAsync);
}

bool PluginPresetCombo::keyPressed (const juce::KeyPress& key)
{
    const auto step = (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)     ? -1
                    : (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)  ? 1
                                                                                           : 0;
    auto* manager = owner.getPresetManager();

    if (step == 0 || manager == nullptr)
        return juce::ComboBox::keyPressed (key);

    // Steps from the selected index in the key's direction and picks the first enabled item. For
    // example, with items 0 to 4, item 2 selected and item 3 disabled, Down picks 4. Past either
    // end nothing is picked, but the key still counts as handled.
    for (auto index = getSelectedItemIndex() + step; juce::isPositiveAndBelow (index, getNumItems()); index += step)
    {
        if (const auto id = getItemId (index); isItemEnabled (id))
        {
            manager->selectPreset (id);
            break;
        }
    }

    return true;
}

void PluginPresetCombo::resized()
{
    // The label is hidden; paint draws the text.
    if (auto* ownLabel = findOwnLabel())
        ownLabel->setBounds (0, 0, 0, 0);
}

void PluginPresetCombo::paint (juce::Graphics& g)
{
    const auto& lf = *PluginLookAndFeel::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();

    // Corners are square inside a property-panel row and rounded elsewhere.
    const auto corner = findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : cornerSize;

    g.setColour (lf.windowBackgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);

    g.setColour (lf.outlineColour);
    // The half-pixel offset and the size one smaller put the 1-pixel outline inside the bounds;
    // jmax guards a combo of zero size.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), corner, 1.0f);

    if (modified)
    {
        g.setColour (lf.highlightColour);
        g.setFont (lf.boldFont);
        g.drawText ("*", 0, 0, starWidth, h, juce::Justification::centred, true);
    }

    auto* ownLabel = findOwnLabel();

    if (ownLabel == nullptr || ! ownLabel->isBeingEdited())
    {
        auto text = getText();

        if (text.isEmpty())
            text = getTextWhenNothingSelected();

        if (text.isNotEmpty())
        {
            g.setColour (lf.textColour);
            g.setFont (lf.mainFont);
            // A name too long for the space left of the arrow ends in an ellipsis.
            const auto textWidth = juce::jmax (0, w - arrowLeftFromRight - textGapBeforeArrow - textLeft);
            g.drawFittedText (text, textLeft, 0, textWidth, h, juce::Justification::centredLeft, 1);
        }
    }

    // The arrow is a V drawn from w - 27 down to w - 20, five pixels below its ends, and back up
    // to w - 13, around half the height.
    const auto mid = h / 2;
    juce::Path arrow;
    arrow.startNewSubPath ((float) (w - arrowLeftFromRight), (float) (mid - 2));
    arrow.lineTo ((float) (w - 20), (float) (mid + 3));
    arrow.lineTo ((float) (w - 13), (float) (mid - 2));

    g.setColour (lf.textColour.withAlpha (isEnabled() ? arrowAlpha : disabledArrowAlpha));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}
} // namespace cmn
