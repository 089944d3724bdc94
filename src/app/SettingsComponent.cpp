/*
 * Builds the audio setup panel around the framework's device selector and keeps it in step with
 * the device manager, which it listens to for every change. On each change it first checks whether
 * a newly chosen device type left no device open, and if so opens that type's default devices
 * after a fresh scan. On a later message it then writes why the type has no devices into a label
 * one row under the lowest visible list. Layout puts the optional feedback row above the selector.
 * The panel takes the selector's height whenever the selector resizes itself outside the panel's
 * own resized().
 */
#include "app/SettingsComponent.h"

#include "platform/ServerDeviceType.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"

namespace cmn
{
namespace
{
    bool producesMidi (const StndlPluginHolder& holder)
    {
        // With no processor this is false, so the selector then offers no MIDI output.
        return holder.processor != nullptr && holder.processor->producesMidi();
    }

    /** The lowest of the lists the component shows, in its own coordinates; empty when
        it shows none. */
    juce::Rectangle<int> findLowestList (juce::Component& component)
    {
        juce::Rectangle<int> lowest;

        for (auto* child : component.getChildren())
        {
            if (! child->isVisible())
                continue;

            // Combo boxes count as lists; any other visible child is searched within, and its
            // result is shifted by the child's position so every level ends in this component's
            // coordinates.
            const auto found = (dynamic_cast<juce::ComboBox*> (child) != nullptr ? child->getLocalBounds()
                                                                                  : findLowestList (*child))
                                   .translated (child->getX(), child->getY());

            // An empty result never wins, so a component without lists leaves lowest empty; on
            // equal bottoms the first found stays.
            if (! found.isEmpty() && found.getBottom() > lowest.getBottom())
                lowest = found;
        }

        return lowest;
    }
} // namespace

// shownDeviceType starts at the current type, so only a later change of type counts as the
// player's choice in changeListenerCallback.
StndlPluginHolder::SettingsComponent::SettingsComponent (StndlPluginHolder& holder,
                                                         juce::AudioDeviceManager& deviceManagerToUse,
                                                         int maxAudioInputChannels,
                                                         int maxAudioOutputChannels)
    : owner (holder),
      deviceManager (deviceManagerToUse),
      shownDeviceType (deviceManagerToUse.getCurrentAudioDeviceType()),
      deviceSelector (deviceManagerToUse,
                      0, maxAudioInputChannels,
                      0, maxAudioOutputChannels,
                      false,                      // no MIDI inputs
                      producesMidi (holder),      // a MIDI output only for a processor that makes MIDI
                      true,                       // channels as stereo pairs
                      false),                     // advanced options shown directly
      shouldMuteLabel ("feedback_mute", "Feedback Loop:"),
      shouldMuteButton ("Mute audio input")
{
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // The toggle writes straight into the holder's value, so the panel keeps no mute state of its
    // own.
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    // Must agree with getRecommendedHeight() and resized(), which reserve the row's space by the
    // same test.
    if (showsFeedbackRow())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }

    whyNoDevices.setJustificationType (juce::Justification::centredLeft);
    // Added hidden; showWhyNoDevices() decides when it shows.
    addChildComponent (whyNoDevices);

    // The selector may settle its height only once it has its first bounds.
    postSafely (*this, [] (SettingsComponent& settings) { settings.resized(); });

    // Registered last, once every child the callback touches exists.
    deviceManager.addChangeListener (this);
}

StndlPluginHolder::SettingsComponent::~SettingsComponent()
{
    deviceManager.removeChangeListener (this);
    // Detached so the holder's value no longer refers to a button that is going away.
    shouldMuteButton.getToggleStateValue().referTo (juce::Value());
}

void StndlPluginHolder::SettingsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The framework opens a chosen type's last device of this run, by the names its list
    // had when it was last looked through, and otherwise nothing at all.
    const auto type = deviceManager.getCurrentAudioDeviceType();

    // std::exchange records the new type and returns the old one. Switching to a type whose last
    // device is gone leaves no device, so defaults open; the same type with no device (the player
    // chose none) opens nothing.
    if (std::exchange (shownDeviceType, type) != type && deviceManager.getCurrentAudioDevice() == nullptr)
        openDefaultDevices();

    // After the selector has shown the change.
    postSafely (*this, [] (SettingsComponent& panel) { panel.showWhyNoDevices(); });
}

juce::String StndlPluginHolder::SettingsComponent::describeWhyNoDevices (juce::AudioIODeviceType& type)
{
    // A type counts as having devices when either its input or its output list has a name.
    if (! type.getDeviceNames (false).isEmpty() || ! type.getDeviceNames (true).isEmpty())
        return {};

    // A server type's own reason comes first; an empty one falls through to the general texts.
    if (auto* server = dynamic_cast<ServerDeviceType*> (&type))
        if (const auto why = server->getWhyNoDevices(); why.isNotEmpty())
            return why;

    if (type.getTypeName() == alsaTypeName)
        return "No ALSA sound card was found";

    return "No " + type.getTypeName() + " device was found";
}

void StndlPluginHolder::SettingsComponent::showWhyNoDevices()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto why = type != nullptr ? describeWhyNoDevices (*type) : juce::String();
    const auto lowestList = findLowestList (deviceSelector);

    // In the free row under the lists, where a device's channels would be.
    whyNoDevices.setText (why, juce::dontSendNotification);
    // Shown only with a reason and a list to sit under; otherwise hidden and left where it was.
    whyNoDevices.setVisible (why.isNotEmpty() && ! lowestList.isEmpty());

    // For an item height of 24 the gap is 6 pixels.
    const auto gap = deviceSelector.getItemHeight() / 4;

    if (whyNoDevices.isVisible())
        whyNoDevices.setBounds (lowestList.translated (deviceSelector.getX(), deviceSelector.getY() + lowestList.getHeight() + gap));
}

void StndlPluginHolder::SettingsComponent::openDefaultDevices()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return;

    // Scanned first so the names come from the devices there now, for example a server that
    // started anew.
    type->scanForDevices();

    const auto defaultName = [type] (bool forInput, int channelsNeeded)
    {
        const auto names = type->getDeviceNames (forInput);
        // A default index of -1 falls back to the first name; an empty list still yields an empty
        // name, and a side needing no channels gets none.
        return channelsNeeded > 0 ? names[juce::jmax (0, type->getDefaultDeviceIndex (forInput))] : juce::String();
    };

    auto setUp = deviceManager.getAudioDeviceSetup();
    setUp.outputDeviceName = defaultName (false, owner.getNumOutputChannelsNeeded());
    // A type with one list for both directions uses the output's device as the input too.
    setUp.inputDeviceName = type->hasSeparateInputsAndOutputs() ? defaultName (true, owner.getNumInputChannelsNeeded())
                                                                : setUp.outputDeviceName;
    setUp.useDefaultInputChannels = setUp.useDefaultOutputChannels = true;

    // Nothing to open leaves the manager without a device, as before.
    if (setUp.outputDeviceName.isEmpty() && setUp.inputDeviceName.isEmpty())
        return;

    // Told as the selector tells a device of its lists that fails to open.
    if (const auto error = deviceManager.setAudioDeviceSetup (setUp, true); error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Error when trying to open audio device!", error);
}

bool StndlPluginHolder::SettingsComponent::showsFeedbackRow() const noexcept
{
    return owner.processorHasPotentialFeedbackLoop;
}

int StndlPluginHolder::SettingsComponent::getRecommendedHeight() const
{
    const auto itemHeight = deviceSelector.getItemHeight();
    // For an item height of 24 this adds 36: the 24-pixel row plus the 12 pixels above it that
    // resized() leaves.
    const auto extra = showsFeedbackRow() ? itemHeight + itemHeight / 2 : 0;
    return deviceSelector.getHeight() + extra;
}

void StndlPluginHolder::SettingsComponent::setToRecommendedSize()
{
    setSize (getWidth(), getRecommendedHeight());
}

void StndlPluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);
}

void StndlPluginHolder::SettingsComponent::resized()
{
    // Guards childBoundsChanged() against resizing the panel again while its own layout moves the
    // selector; the old value returns on exit.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);

    auto area = getLocalBounds();
    const auto itemHeight = deviceSelector.getItemHeight();

    if (showsFeedbackRow())
    {
        // The button spans from 35% to 95% of the width, half an item down; its attached label
        // takes the space to its left.
        shouldMuteButton.setBounds ((int) (0.35 * getWidth()), itemHeight / 2, (int) (0.6 * getWidth()), itemHeight);
        area.removeFromTop (itemHeight);
        area.removeFromTop (itemHeight / 2);
    }

    deviceSelector.setBounds (area);
    // Rerun after layout, since the lists may have moved.
    showWhyNoDevices();
}

void StndlPluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    // Only the selector changing its own height resizes the panel; the width stays as it is.
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}
} // namespace cmn
