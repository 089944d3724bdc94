#include "presets/AskUserAboutSaveChanges.h"

#include "editor/FullClientDialog.h"
#include "ui/DialogParts.h"

namespace cmn
{
namespace
{
constexpr int dialogWidth = 600;
constexpr int dialogHeight = 180;
constexpr int buttonUnits = 15;
} // namespace

PluginPresetManager::AskUserAboutSaveChanges::AskUserAboutSaveChanges (PluginPresetManager& owner,
                                                                       int targetId, bool asNew)
    : manager (&owner),
      presetCombo (owner.getPresetCombo()),
      targetItemId (targetId),
      saveAsNew (asNew)
{
    yesButton.onClick = [this] { answerYes(); };
    addAndMakeVisible (yesButton);

    noButton.onClick = [this] { answerNo(); };
    addAndMakeVisible (noButton);

    cancelButton.onClick = [this] { closeEnclosingDialog (*this); };
    addAndMakeVisible (cancelButton);

    setSize (dialogWidth, dialogHeight);
}

PluginPresetManager::AskUserAboutSaveChanges::~AskUserAboutSaveChanges() = default;

juce::String PluginPresetManager::AskUserAboutSaveChanges::getQuestion() const
{
    return saveAsNew ? "Do you want to save changes as a new preset?" : "Do you want to save changes?";
}

void PluginPresetManager::AskUserAboutSaveChanges::answerYes()
{
    closeEnclosingDialog (*this);

    juce::MessageManager::callAsync ([weakManager = manager, target = targetItemId, asNew = saveAsNew]
    {
        if (weakManager != nullptr)
            weakManager->saveChangesThenSelect (target, asNew);
    });
}

void PluginPresetManager::AskUserAboutSaveChanges::answerNo()
{
    if (auto* combo = presetCombo.getComponent(); combo != nullptr && targetItemId > 0)
    {
        // Through "nothing selected", so that choosing the current preset reloads it.
        if (combo->getSelectedId() == targetItemId)
            combo->setSelectedId (-1, juce::dontSendNotification);

        combo->setSelectedId (targetItemId, juce::sendNotificationAsync);
    }

    closeEnclosingDialog (*this);
}

void PluginPresetManager::AskUserAboutSaveChanges::paint (juce::Graphics& g)
{
    DialogParts::paintQuestion (g, getWidth(), getHeight(), getQuestion(), 1, 0.0f);
}

void PluginPresetManager::AskUserAboutSaveChanges::resized()
{
    DialogParts::layoutButtonRow (DialogParts::getWorkArea (getWidth(), getHeight()), buttonUnits,
                                  { &yesButton, &noButton, &cancelButton });
}
} // namespace cmn
