#include "app/SettingsComponent.h"

#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"

namespace cmn
{
namespace
{
    bool producesMidi (const StndlPluginHolder& holder)
    {
        return holder.processor != nullptr && holder.processor->producesMidi();
    }
} // namespace

StndlPluginHolder::SettingsComponent::SettingsComponent (StndlPluginHolder& holder,
                                                         juce::AudioDeviceManager& deviceManagerToUse,
                                                         int maxAudioInputChannels,
                                                         int maxAudioOutputChannels)
    : owner (holder),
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
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    if (showsFeedbackRow())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }

    // The selector may settle its height only once it has its first bounds.
    postSafely (*this, [] (SettingsComponent& settings) { settings.resized(); });
}

StndlPluginHolder::SettingsComponent::~SettingsComponent()
{
    shouldMuteButton.getToggleStateValue().referTo (juce::Value());
}

bool StndlPluginHolder::SettingsComponent::showsFeedbackRow() const noexcept
{
    return owner.processorHasPotentialFeedbackLoop;
}

int StndlPluginHolder::SettingsComponent::getRecommendedHeight() const
{
    const auto itemHeight = deviceSelector.getItemHeight();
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
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);

    auto area = getLocalBounds();
    const auto itemHeight = deviceSelector.getItemHeight();

    if (showsFeedbackRow())
    {
        shouldMuteButton.setBounds ((int) (0.35 * getWidth()), itemHeight / 2, (int) (0.6 * getWidth()), itemHeight);
        area.removeFromTop (itemHeight);
        area.removeFromTop (itemHeight / 2);
    }

    deviceSelector.setBounds (area);
}

void StndlPluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}
} // namespace cmn
