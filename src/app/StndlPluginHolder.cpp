#include "app/StndlPluginHolder.h"

#include "app/SettingsComponent.h"
#include "app/SettingsFileGuard.h"
#include "app/SettingsFileWriter.h"
#include "platform/ServerDeviceType.h"
#include "platform/jack/JackAudioDeviceType.h"
#include "platform/NumberText.h"
#include "platform/SafeXmlReader.h"
#include "processor/PluginProcessor.h"
#include "ui/FullClientDialog.h"

namespace cmn
{
namespace
{
    /** Whether the set-up's channel mask, if it has one, is one the framework can read
        at once: its reading takes a time that grows with the square of the length. */
    bool hasUsableChannelMask (const juce::XmlElement& setUp, const char* name)
    {
        if (! setUp.hasAttribute (name))
            return true;

        const auto mask = setUp.getStringAttribute (name);
        return mask.length() <= StndlPluginHolder::maxChannelMaskLength && mask.containsOnly ("01");
    }

    std::unique_ptr<juce::AudioProcessor> createProductProcessor()
    {
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    /** The channel count of a bus's default layout; 0 when there is no such bus. */
    int defaultChannelCount (const juce::AudioProcessor::Bus* bus)
    {
        return bus != nullptr ? juce::jmax (0, bus->getDefaultLayout().size()) : 0;
    }

    /** Muting guards against feedback, so only the "0" that a stored false is lets the
        input through; a value that says anything else ("true", "maybe") keeps it muted. */
    bool readMuteFlag (const juce::String& stored)
    {
        return stored.trim() != "0";
    }

    bool namesNoDevice (const juce::XmlElement& setUp)
    {
        return setUp.getStringAttribute ("audioDeviceName").isEmpty()
            && setUp.getStringAttribute ("audioInputDeviceName").isEmpty()
            && setUp.getStringAttribute ("audioOutputDeviceName").isEmpty();
    }

    constexpr int settingsPanelWidth = 500;
    constexpr int settingsPanelHeight = 550;
} // namespace

//==============================================================================
StndlPluginHolder::CallbackMaxSizeEnforcer::CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callbackToWrap)
    : inner (callbackToWrap)
{
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                                   int numInputChannels,
                                                                                   float* const* outputChannelData,
                                                                                   int numOutputChannels,
                                                                                   int numSamples,
                                                                                   const juce::AudioIODeviceCallbackContext& context)
{
    // Never read past the arrays the device handed us, whatever it said at start.
    const auto numIns = juce::jmin (juce::jmax (0, numInputChannels), (int) storedInputChannels.size());
    const auto numOuts = juce::jmin (juce::jmax (0, numOutputChannels), (int) storedOutputChannels.size());

    for (int position = 0; position < numSamples;)
    {
        const auto length = juce::jmin (maximumSize, numSamples - position);

        for (int ch = 0; ch < numIns; ++ch)
            storedInputChannels[(size_t) ch] = inputChannelData[ch] != nullptr ? inputChannelData[ch] + position : nullptr;

        for (int ch = 0; ch < numOuts; ++ch)
            storedOutputChannels[(size_t) ch] = outputChannelData[ch] != nullptr ? outputChannelData[ch] + position : nullptr;

        // Later parts of a split block start later in host time too.
        uint64_t partHostTime = 0;
        juce::AudioIODeviceCallbackContext partContext;

        if (context.hostTimeNs != nullptr)
        {
            const auto offsetNs = sampleRate > 0.0 ? (uint64_t) ((double) position * 1.0e9 / sampleRate) : 0;
            partHostTime = *context.hostTimeNs + offsetNs;
            partContext.hostTimeNs = &partHostTime;
        }

        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), numIns,
                                                storedOutputChannels.data(), numOuts,
                                                length, partContext);
        position += length;
    }
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // A device that reports no buffer size still gets its blocks through, one sample
    // at a time, rather than looping for ever on empty parts.
    maximumSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    sampleRate = device->getCurrentSampleRate();
    storedInputChannels.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    storedOutputChannels.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());

    inner.audioDeviceAboutToStart (device);
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

void StndlPluginHolder::CallbackMaxSizeEnforcer::audioDeviceError (const juce::String& errorMessage)
{
    inner.audioDeviceError (errorMessage);
}

//==============================================================================
StndlPluginHolder::StndlPluginHolder (juce::PropertySet* settingsToUse,
                                      const juce::String& preferredDefaultDeviceName,
                                      const juce::Array<PluginInOuts>& channelConfiguration,
                                      ProcessorFactory processorFactory)
    : maxSizeEnforcer (std::make_unique<CallbackMaxSizeEnforcer> (*this)),
      settings (settingsToUse),
      factory (processorFactory != nullptr ? std::move (processorFactory) : createProductProcessor),
      preferredDeviceName (preferredDefaultDeviceName),
      channelConfig (channelConfiguration)
{
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    createPlugin();
    setupAudioDevices();
    reloadPluginState();
    startPlaying();

    deviceManager.addChangeListener (this);
}

StndlPluginHolder::~StndlPluginHolder()
{
    deviceManager.removeChangeListener (this);
    stopTimer();
    cancelPendingUpdate();
    setSettingsWriter (nullptr);

    deletePlugin();
    shutDownAudioDevices();
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void StndlPluginHolder::createPlugin()
{
    if (processor != nullptr)
        processor->removeListener (this);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = factory();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // A changed sound is stored as a changed device set-up is.
    processor->addListener (this);

    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    processorHasPotentialFeedbackLoop = processor->getMainBusNumInputChannels() > 0
                                        && processor->getMainBusNumOutputChannels() > 0;
}

void StndlPluginHolder::deletePlugin()
{
    stopPlaying();

    if (processor != nullptr)
        processor->removeListener (this);

    processor = nullptr;
}

void StndlPluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StndlPluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

//==============================================================================
void StndlPluginHolder::savePluginState()
{
    if (settings != nullptr)
        writePluginState (*settings);
}

void StndlPluginHolder::writePluginState (juce::PropertySet& target)
{
    if (processor == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    target.setValue (filterStateKey, state.toBase64Encoding());
}

void StndlPluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    const auto stored = settings->getValue (filterStateKey);
    const auto state = decodeStateText (stored);
    if (! state.isEmpty() && restoreState (state))
        return;

    // Starting with the default sound must not pass for the player's own.
    if (stored.trim().isNotEmpty())
    {
        const auto* file = dynamic_cast<juce::PropertiesFile*> (settings);
        const auto where = file != nullptr ? "\n" + file->getFile().getFullPathName() + "\n" : juce::String (" ");
        const auto text = "The sound saved in the settings file" + where
                          + "could not be read, so the program starts with the default sound.";

        juce::Logger::writeToLog (text);
        tellPlayer (Problem::savedSoundUnreadable, "Saved sound not read", text);
    }
}

bool StndlPluginHolder::restoreState (const juce::MemoryBlock& state)
{
    // The product's processor says whether it took the block; another one is trusted.
    if (auto* product = dynamic_cast<PluginProcessor*> (processor.get()))
        return product->restoreStateBlock (state.getData(), (int) state.getSize());

    processor->setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

std::unique_ptr<juce::XmlElement> StndlPluginHolder::readDeviceSetUp (const juce::String& text)
{
    auto setUp = SafeXmlReader::parse (text);

    if (setUp == nullptr
         || ! hasUsableChannelMask (*setUp, "audioDeviceInChans")
         || ! hasUsableChannelMask (*setUp, "audioDeviceOutChans"))
        return nullptr;

    const auto tame = [&setUp] (const char* name, double limit, bool whole)
    {
        if (! setUp->hasAttribute (name))
            return;

        const auto value = readFiniteNumberText (setUp->getStringAttribute (name));

        if (! value.has_value())
            setUp->removeAttribute (name);
        else if (whole)
            setUp->setAttribute (name, (int) juce::jlimit (0.0, limit, *value));
        else
            setUp->setAttribute (name, juce::jlimit (0.0, limit, *value));
    };

    tame ("audioDeviceRate", 1.0e7, false);
    tame ("audioDeviceBufferSize", 1 << 20, true);
    return setUp;
}

juce::MemoryBlock StndlPluginHolder::decodeStateText (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0)
        return {};

    const auto sizeText = text.substring (0, dot);

    if (! sizeText.containsOnly ("0123456789") || sizeText.length() > 10)
        return {};

    // Every character after the dot carries six bits.
    const auto statedSize = (juce::int64) sizeText.getLargeIntValue();
    const auto maximumSize = (juce::int64) (text.length() - dot - 1) * 6 / 8;

    if (statedSize <= 0 || statedSize > maximumSize)
        return {};

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text))
        return {};

    return block;
}

//==============================================================================
void StndlPluginHolder::saveAudioDeviceState()
{
    if (settings != nullptr)
        writeAudioDeviceState (*settings);
}

void StndlPluginHolder::writeAudioDeviceState (juce::PropertySet& target)
{
    const auto xml = deviceManager.createStateXml();

    if (xml == nullptr && refusedSetUp.isNotEmpty())
        target.setValue (audioSetupKey, refusedSetUp);
    else
        target.setValue (audioSetupKey, xml.get());

    target.setValue (shouldMuteInputKey, (bool) shouldMuteInput.getValue());
}

void StndlPluginHolder::saveChangedSettings()
{
    if (settings == nullptr)
        return;

    juce::PropertySet current;
    writeAudioDeviceState (current);
    writePluginState (current);

    const auto unchanged = [&] (const char* key) { return current.getValue (key) == settings->getValue (key); };

    if (unchanged (audioSetupKey) && unchanged (shouldMuteInputKey) && unchanged (filterStateKey))
        return;

    settings->addAllPropertiesFrom (current);

    // Written on the writer's thread: the message thread only hands over a copy.
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (settings))
        getSettingsWriter (*file).write (*file);
}

void StndlPluginHolder::setSettingsWriter (SettingsFileWriter* writerToUse)
{
    if (settingsWriter != nullptr)
        settingsWriter->setFailureHandler ({});

    settingsWriter = writerToUse;

    if (settingsWriter != nullptr)
        settingsWriter->setFailureHandler ([this] (const juce::Result& result) { tellSettingsNotSaved (result); });
}

SettingsFileWriter& StndlPluginHolder::getSettingsWriter (const juce::PropertiesFile& file)
{
    if (settingsWriter == nullptr)
    {
        ownSettingsWriter = std::make_unique<SettingsFileWriter> (file.getFile());
        setSettingsWriter (ownSettingsWriter.get());
    }

    return *settingsWriter;
}

void StndlPluginHolder::tellSettingsNotSaved (const juce::Result& result)
{
    // The file is replaced whole (written aside, synced, renamed over the old one),
    // so a failure leaves the old settings as they were.
    const auto what = SettingsFileGuard::describeFailedSave (settingsWriter->getFile(), result);
    juce::Logger::writeToLog (what);
    tellPlayer (Problem::settingsNotSaved, "Settings not saved",
                what + "\nThe sound and the audio set-up of this run will not be there at the next start.");
}

void StndlPluginHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    scheduleSettingsSave();
}

void StndlPluginHolder::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // From whichever thread changed it; the save is scheduled on the message thread.
    triggerAsyncUpdate();
}

void StndlPluginHolder::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Another current preset, or its file written anew: handed to the writer at once,
    // so a crash right after a save restarts on what the preset's file holds.
    if (details.programChanged && juce::MessageManager::existsAndIsCurrentThread())
    {
        stopTimer();
        saveChangedSettings();
        return;
    }

    triggerAsyncUpdate();
}

void StndlPluginHolder::handleAsyncUpdate()
{
    scheduleSettingsSave();
}

void StndlPluginHolder::scheduleSettingsSave()
{
    // A running countdown is kept, so a stream of changes still saves in time.
    if (! isTimerRunning())
        startTimer (settingsSaveDelayMs);
}

void StndlPluginHolder::timerCallback()
{
    stopTimer();
    saveChangedSettings();
}

//==============================================================================
void StndlPluginHolder::setMessageShower (MessageShower shower)
{
    messageShower = std::move (shower);

    if (messageShower == nullptr)
        return;

    for (const auto& message : std::exchange (unshownMessages, {}))
        messageShower (message.title, message.text, message.isFailure);
}

void StndlPluginHolder::tellPlayer (Problem problem, const juce::String& title, const juce::String& text)
{
    // Once per cause: a folder that stays read-only must not bring a message per save.
    if (! std::exchange (told[(size_t) problem], true))
        showToPlayer (title, text);
}

void StndlPluginHolder::showToPlayer (const juce::String& title, const juce::String& text, bool isFailure)
{
    if (messageShower != nullptr)
        messageShower (title, text, isFailure);
    else
        unshownMessages.push_back ({ title, text, isFailure });
}

void StndlPluginHolder::tellIfNoDeviceOpened (const juce::String& error)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return;

    juce::StringArray typeNames;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());

    // With no device anywhere the framework leaves the device type empty; the audio
    // setup then shows the first type's (empty) lists under its name.
    if (deviceManager.getCurrentAudioDeviceType().isEmpty() && ! typeNames.isEmpty())
        deviceManager.setCurrentAudioDeviceType (typeNames[0], false);

    const auto reason = error.isNotEmpty() ? error.trim()
                                           : "No device was found (looked for: " + typeNames.joinIntoString (", ") + ").";
    const auto text = "No audio device could be opened, so nothing is heard.\n" + reason
                      + "\nChoose one in the audio setup (\"Audio/MIDI Settings...\" in the main menu).";

    juce::Logger::writeToLog (text);
    tellPlayer (Problem::noAudioDevice, "No audio device", text);
}

//==============================================================================
void StndlPluginHolder::showAudioSettingsDialog (juce::Component& parent)
{
    const auto maxInputs = processor != nullptr ? defaultChannelCount (processor->getBus (true, 0)) : 0;
    const auto maxOutputs = processor != nullptr ? defaultChannelCount (processor->getBus (false, 0)) : 0;

    auto panel = std::make_unique<SettingsComponent> (*this, deviceManager, maxInputs, maxOutputs);
    panel->setSize (settingsPanelWidth, settingsPanelHeight);
    panel->setToRecommendedSize();

    FullClientDialog::show (parent, "Audio setup", std::move (panel));
}

void StndlPluginHolder::reloadAudioDeviceState()
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
    {
        const auto stored = settings->getValue (audioSetupKey);
        savedState = readDeviceSetUp (stored);
        refusedSetUp = savedState == nullptr && SafeXmlReader::parse (stored) != nullptr ? stored : juce::String();
        shouldMuteInput.setValue (readMuteFlag (settings->getValue (shouldMuteInputKey, "1")));
    }

    // A set-up on a sound server (JACK) is not replaced by another type's default device
    // when it does not open: that device could take the sound card the server uses.
    const auto onServer = savedState != nullptr && ! namesNoDevice (*savedState)
                       && DeviceStopWatcher::findServerType (deviceManager, savedState->getStringAttribute ("deviceType")) != nullptr;

    // A stored set-up naming devices this machine lacks falls back to the default
    // device, and so does one whose channel masks are refused, without a word; if
    // nothing opens, the program runs without audio and the player is told.
    auto error = deviceManager.initialise (getNumInputChannelsNeeded(),
                                           getNumOutputChannelsNeeded(),
                                           savedState.get(),
                                           ! onServer,
                                           preferredDeviceName,
                                           nullptr);

    if (onServer && deviceManager.getCurrentAudioDevice() == nullptr)
    {
        if (waitForStoredServer (*savedState))
            return;

        // The server runs, without the stored devices: the type's default ones then.
        error = deviceManager.initialise (getNumInputChannelsNeeded(), getNumOutputChannelsNeeded(),
                                          savedState.get(), true, preferredDeviceName, nullptr);

        // The server may have gone meanwhile, as one stopped right at the start.
        if (deviceManager.getCurrentAudioDevice() == nullptr && waitForStoredServer (*savedState))
            return;
    }

    // A set-up that names no device (a device type chosen where it had none) opens
    // nothing and reports no error: the start then goes as a first start does, on the
    // first device type that has devices.
    if (deviceManager.getCurrentAudioDevice() == nullptr && savedState != nullptr && namesNoDevice (*savedState))
        error = deviceManager.initialise (getNumInputChannelsNeeded(),
                                          getNumOutputChannelsNeeded(),
                                          nullptr,
                                          false,
                                          preferredDeviceName,
                                          nullptr);

    tellIfNoDeviceOpened (error);
}

bool StndlPluginHolder::waitForStoredServer (const juce::XmlElement& savedState)
{
    const auto typeName = savedState.getStringAttribute ("deviceType");
    auto* type = DeviceStopWatcher::findServerType (deviceManager, typeName);

    // Looked at again: a server that went during the opening is away too.
    if (auto* devices = dynamic_cast<juce::AudioIODeviceType*> (type))
        devices->scanForDevices();

    if (type->isServerRunning())
        return false;

    if (deviceManager.getCurrentAudioDeviceType() != typeName)
        deviceManager.setCurrentAudioDeviceType (typeName, false);

    const auto setUp = readSetUpOf (savedState);
    const auto deviceName = setUp.outputDeviceName.isNotEmpty() ? setUp.outputDeviceName : setUp.inputDeviceName;

    if (! deviceWatcher.waitForServer (typeName, setUp))
        return false;

    auto why = type->getWhyNoDevices().trimCharactersAtEnd (".");

    if (why.isEmpty())
        why = "The " + typeName + " server is not running";

    const auto text = "No audio device could be opened, so nothing is heard.\n"
                    + why + ", so the audio device \"" + deviceName
                    + "\" (" + typeName + ") could not be opened.\nOnce the " + typeName
                    + " server runs, the program opens it by itself.";

    juce::Logger::writeToLog (text);
    tellPlayer (Problem::noAudioDevice, "No audio device", text);
    return true;
}

juce::AudioDeviceManager::AudioDeviceSetup StndlPluginHolder::readSetUpOf (const juce::XmlElement& savedState)
{
    // As the device manager reads it.
    juce::AudioDeviceManager::AudioDeviceSetup setUp;

    if (const auto both = savedState.getStringAttribute ("audioDeviceName"); both.isNotEmpty())
    {
        setUp.inputDeviceName = setUp.outputDeviceName = both;
    }
    else
    {
        setUp.inputDeviceName = savedState.getStringAttribute ("audioInputDeviceName");
        setUp.outputDeviceName = savedState.getStringAttribute ("audioOutputDeviceName");
    }

    setUp.bufferSize = savedState.getIntAttribute ("audioDeviceBufferSize", setUp.bufferSize);
    setUp.sampleRate = savedState.getDoubleAttribute ("audioDeviceRate", setUp.sampleRate);
    setUp.inputChannels.parseString (savedState.getStringAttribute ("audioDeviceInChans", "11"), 2);
    setUp.outputChannels.parseString (savedState.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    setUp.useDefaultInputChannels = ! savedState.hasAttribute ("audioDeviceInChans");
    setUp.useDefaultOutputChannels = ! savedState.hasAttribute ("audioDeviceOutChans");
    return setUp;
}

void StndlPluginHolder::addDeviceTypes()
{
    // The framework's ALSA, and a JACK of the program's own: the device must outlive
    // every call the JACK library can still make into it, whenever its server ends,
    // and closing a client must never hold up the message thread.
    auto alsa = std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    jassert (alsa == nullptr || alsa->getTypeName() == alsaTypeName);
    deviceManager.addAudioDeviceType (std::move (alsa));
    deviceManager.addAudioDeviceType (std::make_unique<JackAudioDeviceType>());
}

void StndlPluginHolder::setupAudioDevices()
{
    addDeviceTypes();
    deviceManager.addAudioCallback (maxSizeEnforcer.get());
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState();
}

void StndlPluginHolder::shutDownAudioDevices()
{
    saveAudioDeviceState();
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (maxSizeEnforcer.get());
}

int StndlPluginHolder::getNumInputChannelsNeeded() const
{
    if (! channelConfig.isEmpty())
        return channelConfig.getReference (0).numIns;

    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StndlPluginHolder::getNumOutputChannelsNeeded() const
{
    if (! channelConfig.isEmpty())
        return channelConfig.getReference (0).numOuts;

    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

//==============================================================================
void StndlPluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                          int numInputChannels,
                                                          float* const* outputChannelData,
                                                          int numOutputChannels,
                                                          int numSamples,
                                                          const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load (std::memory_order_relaxed))
    {
        if (numInputChannels > emptyBuffer.getNumChannels() || numSamples > emptyBuffer.getNumSamples())
        {
            // No silence of that shape to hand: play nothing rather than let the input through.
            for (int ch = 0; ch < numOutputChannels; ++ch)
                if (outputChannelData[ch] != nullptr)
                    juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

            return;
        }

        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                             outputChannelData, numOutputChannels,
                                             numSamples, context);
}

void StndlPluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto numChannels = device->getActiveInputChannels().countNumberOfSetBits();
    const auto numSamples = device->getCurrentBufferSizeSamples();

    if (numChannels != emptyBuffer.getNumChannels() || numSamples != emptyBuffer.getNumSamples())
        emptyBuffer.setSize (numChannels, numSamples);

    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StndlPluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    deviceWatcher.noteDeviceStopped();
}

void StndlPluginHolder::audioDeviceError (const juce::String& errorMessage)
{
    deviceWatcher.noteDeviceError (errorMessage);
}

//==============================================================================
void StndlPluginHolder::valueChanged (juce::Value& value)
{
    muteInput.store ((bool) value.getValue());
    scheduleSettingsSave();
}
} // namespace cmn
