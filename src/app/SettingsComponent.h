#pragma once

#include "app/StndlPluginHolder.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace cmn
{
/**
    The audio setup panel: the framework's device selector (device type, device,
    channels, sample rate, buffer size) on the holder's device manager, with one
    row of its own above it, "Feedback Loop:" with the toggle "Mute audio input"
    bound to the holder's shared mute value.

    The panel stores nothing itself: the device manager holds the chosen set-up and
    the holder's value the mute state, so opening it again shows both as they are.
    It keeps its width and takes the height the selector needs whenever the
    selector changes its own height.

    A device type the player chooses opens its default input and output, as the first
    start does, when the device it had last is not there (a JACK server started anew):
    its devices are looked for again first.

    A device type without devices says why under the device lists, as the lists' own
    labels do: the reason the type gives ("No JACK server is running"), or that no
    sound card (ALSA) or device was found. Message thread only.
*/
class StndlPluginHolder::SettingsComponent  : public juce::Component,
                                              private juce::ChangeListener
{
public:
    SettingsComponent (StndlPluginHolder& holder, juce::AudioDeviceManager& deviceManager,
                       int maxAudioInputChannels, int maxAudioOutputChannels);
    ~SettingsComponent() override;

    /** The selector's height, plus one and a half item heights for the feedback row
        when it is shown. */
    int getRecommendedHeight() const;

    /** Keeps the width and takes the recommended height. */
    void setToRecommendedSize();

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept   { return deviceSelector; }
    juce::ToggleButton& getMuteButton() noexcept                      { return shouldMuteButton; }
    juce::Label& getMuteLabel() noexcept                              { return shouldMuteLabel; }
    juce::Label& getWhyNoDevicesLabel() noexcept                      { return whyNoDevices; }

    /** Why the device type has no devices, in the player's words; empty when it has some. */
    static juce::String describeWhyNoDevices (juce::AudioIODeviceType& type);

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    bool showsFeedbackRow() const noexcept;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void openDefaultDevices();
    void showWhyNoDevices();

    StndlPluginHolder& owner;
    juce::AudioDeviceManager& deviceManager;
    juce::String shownDeviceType;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;
    juce::Label whyNoDevices;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
} // namespace cmn
