#pragma once

#include "app/DeviceStopWatcher.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace cmn
{
class SettingsFileWriter;

/**
    The stand-alone plug-in holder: turns the plug-in processor into a live effect.

    The holder creates and owns the processor, the audio device manager and the
    processor player. The device calls a wrapper (CallbackMaxSizeEnforcer) that
    cuts every device block down to the device's buffer size; the holder then
    replaces the device input by silence while input muting is on, so a
    microphone or instrument cannot feed back through the speakers, and hands
    the block to the player.

    The holder keeps three things in the shell's settings: the processor state
    ("filterState"), the device set-up ("audioSetup") and the mute flag
    ("shouldMuteInput"). The settings belong to the application and are only lent.
    A changed sound, device set-up or mute flag is written to the settings file
    within settingsSaveDelayMs of the change (and again at shut-down), so a crash or
    a power loss does not take the user's set-up with it, and a settings file that
    cannot be written is found out while the window is there to say so. The file is
    written by a SettingsFileWriter on its own thread: the application lends its own,
    otherwise the holder makes one for the file it was given.

    What the player must know (no audio device opened at start, a device that stopped
    while playing and whether it came back, a saved sound that could not be read, the
    settings file cannot be written) goes to the message shower, once per cause in a
    run (a stopped device once per stop), and to the log (standard error).

    The device types are the framework's ALSA and the program's own JACK
    (JackAudioDeviceType). A stored set-up on JACK whose server is not running at start
    waits for it, as after a stop, rather than taking another type's device.
*/
class StndlPluginHolder : public juce::AudioIODeviceCallback,
                          private juce::Value::Listener,
                          private juce::ChangeListener,
                          private juce::AudioProcessorListener,
                          private juce::AsyncUpdater,
                          private juce::Timer
{
public:
    class SettingsComponent;

    /** A fixed pair of channel counts the product can run with. */
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** Makes the processor the holder plays; the caller owns the result. */
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    /** Settings keys. */
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* shouldMuteInputKey = "shouldMuteInput";
    static constexpr const char* filterStateKey = "filterState";

    /** The framework's name of the ALSA device type. */
    static constexpr const char* alsaTypeName = "ALSA";

    /**
        Creates the processor, opens the audio device from the stored set-up,
        restores the processor state and starts playing.

        @param settings                    the settings store, not owned; may be null
        @param preferredDefaultDeviceName  the device to open when none is stored (empty: the system's default)
        @param channelConfiguration        the channel counts to ask the device for; empty: the processor's main buses
        @param processorFactory            what to play; empty: the product processor
    */
    StndlPluginHolder (juce::PropertySet* settings,
                       const juce::String& preferredDefaultDeviceName = {},
                       const juce::Array<PluginInOuts>& channelConfiguration = {},
                       ProcessorFactory processorFactory = {});

    ~StndlPluginHolder() override;

    //==============================================================================
    /** Makes the processor (stand-alone wrapper type) and gives it a rate and block size. */
    virtual void createPlugin();

    /** Stops playing and deletes the processor. */
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    /** Stores the processor state under "filterState". */
    void savePluginState();

    /** Restores the processor state from "filterState" when it decodes to a non-empty block. */
    void reloadPluginState();

    /** Stores the device set-up and the mute flag. */
    void saveAudioDeviceState();

    /** Reads the mute flag and opens the audio device from the stored set-up (or the default). */
    void reloadAudioDeviceState();

    /** Shows the audio setup panel as the overlay dialog "Audio setup" over the parent. */
    void showAudioSettingsDialog (juce::Component& parent);

    /** Shows a message to the player: a title, the text and whether it tells of a failure. */
    using MessageShower = DeviceStopWatcher::Teller;

    /** Sets where the holder's messages to the player go (the window shows them) and
        hands it those that came before, such as a device that failed at start; an
        empty one keeps them until one is set. */
    void setMessageShower (MessageShower shower);

    /** Writes the settings file through this writer (not owned; null: one of the
        holder's own, made on the first save) and tells the player when it fails. */
    void setSettingsWriter (SettingsFileWriter* writerToUse);

    /** How soon a changed sound, device set-up or mute flag reaches the settings file;
        a change of the current preset, or of what its file holds, goes at once. */
    static constexpr int settingsSaveDelayMs = 500;

    /** The longest channel mask ("audioDeviceInChans", "audioDeviceOutChans", one
        digit per channel from the last chosen one down to the first) a stored set-up
        may hold. JUCE's ALSA device clamps every device to 256 channels; its JACK
        device has no bound of its own (one channel per port of a client), so the
        mask may be four times that long. The framework reads a mask in a time that
        grows with the square of its length: at this length well under a millisecond. */
    static constexpr int maxChannelMaskLength = 1024;

    /** The stored device set-up ("audioSetup") as the device manager may read it, or
        nullptr when the text holds none it can use: no XML the safe reader accepts, or
        a channel mask longer than maxChannelMaskLength or with any character but 0
        and 1. The rate and buffer size are read as numbers of any length (the
        framework's own number reading overflows on some texts): one that is no
        number is dropped, so the device's own value is used. */
    static std::unique_ptr<juce::XmlElement> readDeviceSetUp (const juce::String& text);

    /** Decodes text made by juce::MemoryBlock::toBase64Encoding, refusing text whose
        stated size cannot be what its characters encode (a corrupt size would
        otherwise allocate without bound). Returns an empty block for anything bad. */
    static juce::MemoryBlock decodeStateText (const juce::String& text);

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& errorMessage) override;

    //==============================================================================
    /**
        Cuts device blocks down to the device's current buffer size, so the
        processor never sees a block longer than it was prepared for.
    */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callbackToWrap);

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                               int numInputChannels,
                                               float* const* outputChannelData,
                                               int numOutputChannels,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;
        void audioDeviceError (const juce::String& errorMessage) override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        double sampleRate = 0.0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackMaxSizeEnforcer)
    };

private:
    void addDeviceTypes();
    void setupAudioDevices();
    /** For a stored set-up on a server that does not run: waits for it and tells the
        player so; false when the server runs. */
    bool waitForStoredServer (const juce::XmlElement& savedState);
    static juce::AudioDeviceManager::AudioDeviceSetup readSetUpOf (const juce::XmlElement& savedState);
    void shutDownAudioDevices();
    /** Hands a decoded "filterState" to the processor; false when it was no state block. */
    bool restoreState (const juce::MemoryBlock& state);
    /** What the player is told about, each at most once in a run. */
    enum class Problem
    {
        noAudioDevice,
        settingsNotSaved,
        savedSoundUnreadable
    };

    void valueChanged (juce::Value& value) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void scheduleSettingsSave();
    void saveChangedSettings();
    SettingsFileWriter& getSettingsWriter (const juce::PropertiesFile& file);
    void tellSettingsNotSaved (const juce::Result& result);
    void writeAudioDeviceState (juce::PropertySet& target);
    void writePluginState (juce::PropertySet& target);
    void tellIfNoDeviceOpened (const juce::String& error);
    void tellPlayer (Problem problem, const juce::String& title, const juce::String& text);
    void showToPlayer (const juce::String& title, const juce::String& text, bool isFailure = true);
    int getNumInputChannelsNeeded() const;
    int getNumOutputChannelsNeeded() const;

    // Declared first so it is destroyed last: the device may still hold it.
    std::unique_ptr<CallbackMaxSizeEnforcer> maxSizeEnforcer;

public:
    juce::PropertySet* settings = nullptr;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;

    /** Whether the processor has both inputs and outputs, so its input could feed back
        through the speakers. Decides whether the muted notice is shown at all. */
    bool processorHasPotentialFeedbackLoop = true;

    /** The shared mute flag; the window's notice and the audio setup refer to it. */
    juce::Value shouldMuteInput;

private:
    ProcessorFactory factory;
    juce::String preferredDeviceName;
    juce::Array<PluginInOuts> channelConfig;

    /** A stored set-up the device manager was not given (readDeviceSetUp refused its
        channel masks): stored again as it was until a set-up is chosen, as the device
        manager keeps a set-up whose device is missing. */
    juce::String refusedSetUp;

    std::unique_ptr<SettingsFileWriter> ownSettingsWriter;
    SettingsFileWriter* settingsWriter = nullptr;

    std::atomic<bool> muteInput { true };
    juce::AudioBuffer<float> emptyBuffer;

    struct Message
    {
        juce::String title, text;
        bool isFailure;
    };

    MessageShower messageShower;
    std::vector<Message> unshownMessages;
    std::array<bool, 3> told {};

    // After the device manager, so it goes first.
    DeviceStopWatcher deviceWatcher { deviceManager, [this] (const juce::String& title, const juce::String& text, bool isFailure)
                                      {
                                          showToPlayer (title, text, isFailure);
                                      } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginHolder)
};
} // namespace cmn
