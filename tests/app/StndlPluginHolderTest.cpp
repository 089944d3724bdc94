#include "app/SettingsComponent.h"
#include "app/StndlPluginApp.h"
#include "app/StndlPluginHolder.h"
#include "ProbeProcessor.h"
#include "StoppableDeviceType.h"
#include "support/FakeAudioDevice.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
using kestrelon::test::FakeAudioDevice;
using kestrelon::test::ProbeProcessor;
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::ScopedEnvironmentVariable;
using kestrelon::test::TemporaryFolder;

/** A holder around a ProbeProcessor, its device closed so that only the test
    calls the audio callback. */
struct ProbeHolder
{
    explicit ProbeHolder (juce::PropertySet* settings = nullptr)
        : holder (settings, {}, {}, [this]
          {
              auto processor = std::make_unique<ProbeProcessor>();
              probe = processor.get();
              return std::unique_ptr<juce::AudioProcessor> (std::move (processor));
          })
    {
        holder.deviceManager.closeAudioDevice();
    }

    /** Plays one device block of 0.5 on every input; returns the first output sample. */
    float playBlock (int numSamples)
    {
        juce::AudioBuffer<float> input (2, numSamples), output (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), 0.5f, numSamples);

        output.clear();
        holder.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2,
                                                 output.getArrayOfWritePointers(), 2, numSamples, {});
        return output.getSample (1, numSamples - 1);
    }

    ProbeProcessor* probe = nullptr;
    cmn::StndlPluginHolder holder;
};

juce::PropertiesFile::Options settingsOptions()
{
    return cmn::StndlPluginApp::getSettingsOptions();
}

TEST (StndlPluginHolder, MutesTheInputByDefaultAndLetsItThroughOnceUnmuted)
{
    ProbeHolder h;
    ASSERT_TRUE (h.holder.processorHasPotentialFeedbackLoop);
    EXPECT_TRUE ((bool) h.holder.shouldMuteInput.getValue());

    FakeAudioDevice device (512, 2, 2);
    h.holder.audioDeviceAboutToStart (&device);

    // Muted: the processor sees silence of the device's shape, and its output still plays.
    EXPECT_EQ (h.playBlock (512), ProbeProcessor::outputValue);
    EXPECT_EQ (h.probe->lastInputPeak.load(), 0.0f);
    EXPECT_EQ (h.probe->lastNumInputs.load(), 2);
    EXPECT_EQ (h.probe->lastNumSamples.load(), 512);

    // The flag reaches the audio side through the value's change message.
    h.holder.shouldMuteInput = false;
    EXPECT_TRUE (kestrelon::test::runMessageLoopUntil ([&]
    {
        h.playBlock (512);
        return h.probe->lastInputPeak.load() == 0.5f;
    }));

    h.holder.shouldMuteInput = true;
    EXPECT_TRUE (kestrelon::test::runMessageLoopUntil ([&]
    {
        h.playBlock (512);
        return h.probe->lastInputPeak.load() == 0.0f;
    }));

    h.holder.audioDeviceStopped();
}

TEST (StndlPluginHolder, MutedBlockLargerThanTheDeviceStartedWithPlaysSilenceNotTheInput)
{
    ProbeHolder h;
    FakeAudioDevice device (256, 2, 2);
    h.holder.audioDeviceAboutToStart (&device);

    EXPECT_EQ (h.playBlock (1024), 0.0f);
    EXPECT_EQ (h.probe->lastNumSamples.load(), -1);
    h.holder.audioDeviceStopped();
}

TEST (StndlPluginHolder, StoresTheMuteFlagAndKeepsAStoredSetUpWhoseDevicesAreMissing)
{
    const juce::TemporaryFile file (".settings");
    const auto missingSetUp = juce::parseXML (R"(<DEVICESETUP deviceType="ASIO" audioOutputDeviceName="Focusrite USB ASIO")"
                                              R"( audioInputDeviceName="Focusrite USB ASIO" audioDeviceRate="48000.0"/>)");

    {
        juce::PropertiesFile settings (file.getFile(), settingsOptions());
        settings.setValue (cmn::StndlPluginHolder::audioSetupKey, missingSetUp.get());
        settings.setValue (cmn::StndlPluginHolder::shouldMuteInputKey, false);

        ProbeHolder h (&settings);   // falls back silently; no device is no failure either
        EXPECT_TRUE (kestrelon::test::runMessageLoopUntil ([&] { return ! (bool) h.holder.shouldMuteInput.getValue(); }));
    }

    juce::PropertiesFile reread (file.getFile(), settingsOptions());
    const auto stored = reread.getXmlValue (cmn::StndlPluginHolder::audioSetupKey);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->isEquivalentTo (missingSetUp.get(), false));
    EXPECT_FALSE (reread.getBoolValue (cmn::StndlPluginHolder::shouldMuteInputKey, true));
}

TEST (StndlPluginHolder, OnlyAStoredZeroLetsTheInputThrough)
{
    // Muting protects against feedback: anything but the "0" the program writes for
    // "not muted" keeps the input muted, and is stored as muted again.
    const struct { const char* stored; bool muted; } cases[] = {
        { nullptr, true }, { "1", true }, { "0", false }, { " 0 ", false },
        { "true", true }, { "maybe", true }, { "", true }, { "false", true }, { "0x1", true }, { "-1", true },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet settings;

        if (c.stored != nullptr)
            settings.setValue (cmn::StndlPluginHolder::shouldMuteInputKey, c.stored);

        {
            ProbeHolder h (&settings);
            EXPECT_EQ ((bool) h.holder.shouldMuteInput.getValue(), c.muted) << (c.stored != nullptr ? c.stored : "(absent)");
        }

        EXPECT_EQ (settings.getValue (cmn::StndlPluginHolder::shouldMuteInputKey).toStdString(), c.muted ? "1" : "0")
            << (c.stored != nullptr ? c.stored : "(absent)");
    }
}

TEST (StndlPluginHolder, ReadsTheStoredRateAndBufferSizeAsNumbersOfAnyLength)
{
    // The framework's own number reading overflows on these texts.
    const juce::TemporaryFile file (".settings");
    juce::PropertiesFile settings (file.getFile(), settingsOptions());
    settings.setValue (cmn::StndlPluginHolder::audioSetupKey,
                       R"(<DEVICESETUP deviceType="ALSA" audioDeviceRate="1e8202495575" audioDeviceBufferSize="-2147483648"/>)");

    ProbeHolder h (&settings);
    EXPECT_NE (h.probe, nullptr);
}

TEST (StndlPluginHolder, ReadsOnlyChannelMasksOfZerosAndOnesNoLongerThanTheFrameworkCanUse)
{
    // The framework reads a mask in a time that grows with the square of its length
    // and skips any character that is no digit.
    const auto longest = juce::String::repeatedString ("1", cmn::StndlPluginHolder::maxChannelMaskLength);
    const struct { juce::String mask; bool usable; } cases[] = {
        { "11", true }, { "101", true }, { "0", true }, { "", true }, { longest, true },
        { longest + "1", false }, { juce::String::repeatedString ("1", 1 << 16), false },
        { "1x1", false }, { "-11", false }, { " 11", false }, { "11 ", false }, { "12", false }, { "0x3", false },
    };

    for (const auto& c : cases)
    {
        for (const auto* name : { "audioDeviceInChans", "audioDeviceOutChans" })
        {
            juce::XmlElement stored ("DEVICESETUP");
            stored.setAttribute ("deviceType", "ALSA");
            stored.setAttribute (name, c.mask);

            const auto setUp = cmn::StndlPluginHolder::readDeviceSetUp (stored.toString());
            EXPECT_EQ (setUp != nullptr, c.usable) << name << "=\"" << c.mask.substring (0, 40) << "\"";

            if (setUp != nullptr)
            {
                EXPECT_EQ (setUp->getStringAttribute (name), c.mask);
            }
        }
    }
}

TEST (StndlPluginHolder, ARefusedChannelMaskOpensTheDefaultDeviceAndTheStoredSetUpIsKept)
{
    const juce::TemporaryFile file (".settings");
    const juce::String setUp (R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Fireface" )"
                              R"(audioInputDeviceName="Fireface" audioDeviceInChans="1x1"/>)");

    {
        juce::PropertiesFile settings (file.getFile(), settingsOptions());
        settings.setValue (cmn::StndlPluginHolder::audioSetupKey, setUp);

        // As for a set-up whose device is missing: the default device, the set-up untouched.
        ProbeHolder h (&settings);
        EXPECT_EQ (h.holder.deviceManager.createStateXml(), nullptr) << "the device manager read the set-up";
    }

    juce::PropertiesFile reread (file.getFile(), settingsOptions());
    const auto stored = reread.getXmlValue (cmn::StndlPluginHolder::audioSetupKey);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->isEquivalentTo (juce::parseXML (setUp).get(), false));
}

/** What the program logs (to standard error) while it lives. */
struct CapturedLog : juce::Logger
{
    CapturedLog()           { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override      { lines.add (message); }

    int count (const juce::String& text) const
    {
        int n = 0;

        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;

        return n;
    }

    juce::StringArray lines;
};

/** The messages a holder gives the player, by title, and those told as failures. */
struct ShownMessages
{
    cmn::StndlPluginHolder::MessageShower shower()
    {
        return [this] (const juce::String& title, const juce::String& text, bool isFailure)
        {
            texts[title].add (text);

            if (isFailure)
                failures.add (text);
        };
    }

    std::map<juce::String, juce::StringArray> texts;
    juce::StringArray failures;
};

TEST (StndlPluginHolder, ASettingsFileThatCannotBeWrittenIsToldOnceWithItsPathAndReason)
{
    // A file where the settings' folder should be: no writer gets past it, root or not.
    const TemporaryFolder temporary;
    const auto blocker = temporary.getFile().getChildFile ("Vexmora");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto file = blocker.getChildFile ("Vexmora-Kestrelon.settings");
    juce::PropertiesFile settings (file, settingsOptions());

    CapturedLog log;
    ShownMessages messages;
    const auto& told = messages.texts["Settings not saved"];

    ProbeHolder h (&settings);
    h.holder.setMessageShower (messages.shower());

    // The mute flag stored at start is the first save to fail.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return told.size() == 1; }));
    EXPECT_TRUE (told[0].contains (file.getFullPathName())) << told[0];
    EXPECT_TRUE (told[0].contains ("its folder could not be made (File exists)")) << told[0];

    // Every later change fails again: each failure is logged, the player is not told again.
    h.holder.shouldMuteInput = false;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.count ("could not be written") == 2; }));
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (told.size(), 1);
}

/** No audio device anywhere while it lives: no JACK server of the name asked for, and an
    ALSA with nothing defined. */
struct NoAudioDevices
{
    NoAudioDevices()    { alsaConfig.create(); }

    const TemporaryFolder temporary;
    const juce::File alsaConfig { temporary.getFile().getChildFile ("alsa.conf") };
    const ScopedEnvironmentVariable alsa { "ALSA_CONFIG_PATH", alsaConfig.getFullPathName().toStdString() };
    const ScopedEnvironmentVariable jack { "JACK_DEFAULT_SERVER", "kestrelon-none-" + juce::Uuid().toString().toStdString() };
    const ScopedEnvironmentVariable noJackStart { "JACK_NO_START_SERVER", "1" };
};

TEST (StndlPluginHolder, NoDeviceAtStartIsToldWithWhatWasLookedForAndTheSetUpShowsADeviceType)
{
    const NoAudioDevices none;
    ASSERT_TRUE (none.alsaConfig.existsAsFile());

    cmn::StndlPluginHolder holder (nullptr, {}, {}, [] { return std::make_unique<ProbeProcessor>(); });
    ASSERT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr);

    // Told once a window is there to show it.
    ShownMessages messages;
    holder.setMessageShower (messages.shower());
    const auto& told = messages.texts["No audio device"];
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("No audio device could be opened")) << told[0];

    juce::StringArray typeNames;

    for (auto* type : holder.deviceManager.getAvailableDeviceTypes())
    {
        typeNames.add (type->getTypeName());
        EXPECT_TRUE (told[0].contains (type->getTypeName())) << told[0];
    }

    ASSERT_FALSE (typeNames.isEmpty());
    EXPECT_EQ (holder.deviceManager.getCurrentAudioDeviceType(), typeNames[0]);
}

TEST (StndlPluginHolder, DecodesOnlyStateTextWhoseSizeItsCharactersCanHold)
{
    juce::MemoryBlock block ("state bytes", 11);
    EXPECT_EQ (cmn::StndlPluginHolder::decodeStateText (block.toBase64Encoding()), block);

    for (const auto* bad : { "", "no dot at all", ".AAAA", "5.", "-1.AAAA", "0.AAAA", "4294967296.AAAA",
                             "99999999999999999999.AAAA", "2000000000.AAAA", "x12.AAAAAAAAAAAAAAAAA", "12.AAAA" })
        EXPECT_TRUE (cmn::StndlPluginHolder::decodeStateText (bad).isEmpty()) << bad;
}
} // namespace

namespace
{
using ParameterValues = std::map<juce::String, float>;

ParameterValues readParameters (juce::AudioProcessor& processor)
{
    ParameterValues values;

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            values[withId->paramID] = withId->getValue();

    return values;
}

/** A holder on the product processor, its device closed. */
std::unique_ptr<cmn::StndlPluginHolder> makeProductHolder (juce::PropertySet& settings)
{
    auto holder = std::make_unique<cmn::StndlPluginHolder> (&settings);
    holder->deviceManager.closeAudioDevice();
    return holder;
}

TEST (StndlPluginHolder, RestoresEveryParameterThroughTheSettingsFile)
{
    const juce::TemporaryFile file (".settings");
    ParameterValues stored;

    {
        juce::PropertiesFile settings (file.getFile(), settingsOptions());
        auto holder = makeProductHolder (settings);

        for (auto* parameter : holder->processor->getParameters())
        {
            const auto v = parameter->getDefaultValue();
            parameter->setValueNotifyingHost (parameter->isBoolean() ? 1.0f - v : (v > 0.5f ? v - 0.37f : v + 0.37f));
        }

        stored = readParameters (*holder->processor);
        ASSERT_EQ (stored.size(), 11u);
        holder->savePluginState();
    }

    juce::PropertiesFile reread (file.getFile(), settingsOptions());
    auto holder = makeProductHolder (reread);
    EXPECT_EQ (readParameters (*holder->processor), stored);
}

TEST (StndlPluginHolder, StoresAChangedSoundInTheSettingsFileWhileRunning)
{
    const TemporaryFolder temporary;
    const auto file = temporary.getFile().getChildFile ("Vexmora-Kestrelon.settings");
    juce::PropertiesFile settings (file, settingsOptions());
    auto holder = makeProductHolder (settings);

    const auto isStored = [&]
    {
        juce::MemoryBlock state;
        holder->processor->getStateInformation (state);
        const juce::PropertiesFile stored (file, settingsOptions());
        return stored.getValue (cmn::StndlPluginHolder::filterStateKey) == state.toBase64Encoding();
    };

    // What the start stores first, then a knob's turn.
    ASSERT_TRUE (kestrelon::test::runMessageLoopUntil (isStored));
    holder->processor->getParameters()[3]->setValueNotifyingHost (0.83f);
    EXPECT_FALSE (isStored());
    EXPECT_TRUE (kestrelon::test::runMessageLoopUntil (isStored));
}

TEST (StndlPluginHolder, KeepsTheDefaultsWhenTheStoredStateIsNotReadable)
{
    const auto defaults = readParameters (*std::unique_ptr<juce::AudioProcessor> (createPluginFilter()));
    juce::MemoryBlock noState (64, true);

    for (const auto& bad : { juce::String ("not base64 at all"), juce::String ("-1.AAAA"),
                             juce::String ("99999999999.AAAA"), juce::String ("12.!!!!!!!!!!!!!!!!!!"),
                             noState.toBase64Encoding() })
    {
        juce::PropertiesFile settings (juce::File(), settingsOptions());
        settings.setValue (cmn::StndlPluginHolder::filterStateKey, bad);
        auto holder = makeProductHolder (settings);
        EXPECT_EQ (readParameters (*holder->processor), defaults) << bad;
    }
}
} // namespace

namespace
{
/** A holder playing a StoppableDevice, with the messages it gives the player. */
struct HolderOnAStoppableDevice
{
    /** With inputs given, the type's inputs are separate devices, the first one chosen. */
    explicit HolderOnAStoppableDevice (const juce::StringArray& separateInputs = {})
    {
        holder.setMessageShower (messages.shower());
        auto stoppable = std::make_unique<kestrelon::test::StoppableDeviceType> ("Stoppable", ! separateInputs.isEmpty());
        type = stoppable.get();
        type->availableInputs = separateInputs;
        type->scanForDevices();
        holder.deviceManager.addAudioDeviceType (std::move (stoppable));
        holder.deviceManager.setCurrentAudioDeviceType ("Stoppable", true);
        kestrelon::test::runPostedMessages();
    }

    kestrelon::test::StoppableDevice& device()
    {
        return *dynamic_cast<kestrelon::test::StoppableDevice*> (holder.deviceManager.getCurrentAudioDevice());
    }

    const juce::StringArray& told()     { return messages.texts[cmn::DeviceStopWatcher::title]; }
    const juce::StringArray& toldBack() { return messages.texts[cmn::DeviceStopWatcher::backTitle]; }

    /** Stops the device from its own side and waits until the player has been told. */
    ::testing::AssertionResult stopOnItsOwn()
    {
        const auto before = told().size();
        device().stopOnItsOwn();

        if (! runMessageLoopUntil ([&] { return told().size() == before + 1; }))
            return ::testing::AssertionFailure() << "the stop was not told";

        return ::testing::AssertionSuccess();
    }

    ShownMessages messages;
    kestrelon::test::StoppableDeviceType* type = nullptr;
    cmn::StndlPluginHolder holder { nullptr, {}, {}, [] { return std::make_unique<ProbeProcessor>(); } };
};

// A device that stops from its own side while it plays (a JACK server that ends) is told
// once, naming the device and the reason; another look at the same stop says nothing more.
TEST (StndlPluginHolder, ADeviceThatStopsOnItsOwnIsToldOnceWithTheReason)
{
    HolderOnAStoppableDevice h;
    ASSERT_TRUE (h.device().isPlaying());

    ASSERT_TRUE (h.stopOnItsOwn());
    EXPECT_TRUE (h.told()[0].contains ("\"Stoppable 1\" (Stoppable) has stopped")) << h.told()[0];
    EXPECT_TRUE (h.told()[0].contains (cmn::DeviceStopWatcher::defaultReason ("Stoppable"))) << h.told()[0];
    EXPECT_TRUE (h.told()[0].endsWith ("Once it is back, the program opens it again by itself.")) << h.told()[0];

    h.holder.deviceManager.sendChangeMessage();
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (h.told().size(), 1);

    // The dead device is gone from the device manager; opened again, it plays, and a
    // second stop is told again.
    EXPECT_EQ (h.holder.deviceManager.getCurrentAudioDevice(), nullptr);
    h.holder.deviceManager.restartLastAudioDevice();
    ASSERT_NE (h.holder.deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (h.device().isPlaying());
    kestrelon::test::runPostedMessages();

    h.device().stopOnItsOwn();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return h.told().size() == 2; }));
}

// A device that closes itself while its callback is restarted (a JACK server that ends as
// the device takes in a changed connection) tells no callback: it is still told once, and
// waited for, as any other stop.
TEST (StndlPluginHolder, ADeviceThatEndsWhileItsCallbackRestartsIsToldAndWaitedFor)
{
    HolderOnAStoppableDevice h;
    h.type->available.clear();
    h.device().endWhileRestarting();
    h.type->channelsChange();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return h.told().size() == 1; }));
    EXPECT_TRUE (h.told()[0].contains ("\"Stoppable 1\" (Stoppable) has stopped")) << h.told()[0];
    EXPECT_EQ (h.holder.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (h.type->isWatched());

    h.holder.deviceManager.sendChangeMessage();
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (h.told().size(), 1);
}

// An error the device reports is told with the device's own words.
TEST (StndlPluginHolder, AnErrorTheDeviceReportsIsToldWithItsWords)
{
    HolderOnAStoppableDevice h;
    h.device().reportError ("The interface was unplugged");

    ASSERT_TRUE (runMessageLoopUntil ([&] { return h.told().size() == 1; }));
    EXPECT_TRUE (h.told()[0].contains ("\nThe interface was unplugged\n")) << h.told()[0];
}

// What the player does in the audio setup stops the device without a failure: no device,
// no channels.
TEST (StndlPluginHolder, ADeviceThePlayerClosesOrLeavesWithoutChannelsIsNoFailure)
{
    HolderOnAStoppableDevice h;

    auto setUp = h.holder.deviceManager.getAudioDeviceSetup();
    setUp.inputChannels.clear();
    setUp.outputChannels.clear();
    setUp.useDefaultInputChannels = setUp.useDefaultOutputChannels = false;
    EXPECT_EQ (h.holder.deviceManager.setAudioDeviceSetup (setUp, true), juce::String());
    kestrelon::test::runPostedMessages();

    h.holder.deviceManager.closeAudioDevice();
    kestrelon::test::runPostedMessages();

    EXPECT_TRUE (h.told().isEmpty()) << h.told()[0];
}
} // namespace

namespace
{
// The device's server ends and the audio setup, opened then, finds no device; the player
// switches to another type and, once the server is back, to this one again: its default
// input and output open, as at a first start, though the type's list was out of date.
TEST (StndlPluginHolder, ChoosingADeviceTypeInTheAudioSetupOpensItsDefaultDevices)
{
    HolderOnAStoppableDevice h;
    auto other = std::make_unique<kestrelon::test::StoppableDeviceType> ("Other");
    other->available.clear();
    h.holder.deviceManager.addAudioDeviceType (std::move (other));

    h.type->available.clear();
    h.device().stopOnItsOwn();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return h.told().size() == 1; }));

    cmn::StndlPluginHolder::SettingsComponent panel (h.holder, h.holder.deviceManager, 2, 2);
    h.holder.deviceManager.setCurrentAudioDeviceType ("Other", true);
    kestrelon::test::runPostedMessages();

    h.type->available = { "Stoppable 1" };
    h.holder.deviceManager.setCurrentAudioDeviceType ("Stoppable", true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return h.holder.deviceManager.getCurrentAudioDevice() != nullptr; }));

    const auto setUp = h.holder.deviceManager.getAudioDeviceSetup();
    EXPECT_EQ (setUp.outputDeviceName, "Stoppable 1");
    EXPECT_EQ (setUp.inputDeviceName, "Stoppable 1");
    EXPECT_TRUE (h.device().isPlaying());
    EXPECT_EQ (h.holder.deviceManager.createStateXml()->getStringAttribute ("deviceType"), "Stoppable")
        << "kept as the player's choice";
}
} // namespace

namespace
{
juce::String storedSetUp (juce::AudioDeviceManager& manager)
{
    const auto stored = manager.createStateXml();
    return stored != nullptr ? stored->toString() : juce::String();
}

// A device whose server ends comes back by itself once the server runs again, though its
// devices come up a little after the server: the set-up that played opens again, input and
// output, and the player hears of it; nothing the player stored changes.
TEST (StndlPluginHolder, ADeviceWhoseServerEndsOpensAgainOnceTheServerRuns)
{
    HolderOnAStoppableDevice h ({ "Capture 1" });
    auto& manager = h.holder.deviceManager;
    const auto played = manager.getAudioDeviceSetup();
    const auto stored = storedSetUp (manager);
    ASSERT_EQ (played.inputDeviceName, "Capture 1");
    ASSERT_FALSE (played.inputChannels.isZero());

    h.type->available.clear();
    h.type->availableInputs.clear();
    ASSERT_TRUE (h.stopOnItsOwn());
    ASSERT_EQ (manager.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (h.type->isWatched());

    // The server runs, its devices not yet.
    h.type->serverRuns();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (h.type->isWatched());

    h.type->available = { "Stoppable 1" };
    h.type->availableInputs = { "Capture 1" };
    h.type->serverRuns();
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (h.device().isPlaying());
    EXPECT_FALSE (h.type->isWatched());

    const auto again = manager.getAudioDeviceSetup();
    EXPECT_EQ (again.outputDeviceName, played.outputDeviceName);
    EXPECT_EQ (again.inputDeviceName, played.inputDeviceName);
    EXPECT_EQ (again.inputChannels, played.inputChannels);
    EXPECT_EQ (again.outputChannels, played.outputChannels);
    EXPECT_EQ (storedSetUp (manager), stored);

    ASSERT_EQ (h.toldBack().size(), 1);
    EXPECT_EQ (h.toldBack()[0], "The audio device \"Stoppable 1\" (Stoppable) is back and plays again as before.");
    EXPECT_FALSE (h.messages.failures.contains (h.toldBack()[0]));
}

// When a device of the set-up is still missing after a few looks, the rest opens and the
// player is told what is missing, as a failure; the stored set-up still names it.
TEST (StndlPluginHolder, ADeviceMissingWhenTheServerIsBackIsTold)
{
    struct Case
    {
        juce::StringArray outputs, inputs;
        const char* told;
        bool opens;
    };

    for (const auto& c : { Case { { "Stoppable 1" }, {}, "is back and plays again, but its input \"Capture 1\" is not there, "
                                                         "so nothing played into the program is heard.\nChoose an input", true },
                           Case { {}, { "Capture 1" }, "is back, but its output \"Stoppable 1\" is not there, "
                                                       "so nothing is heard.\nChoose an output", true },
                           Case { {}, {}, "The Stoppable server is back, but the audio device \"Stoppable 1\" (Stoppable) "
                                          "is not there, so nothing is heard.\nChoose a device", false } })
    {
        HolderOnAStoppableDevice h ({ "Capture 1" });
        auto& manager = h.holder.deviceManager;
        const auto stored = storedSetUp (manager);

        ASSERT_TRUE (h.stopOnItsOwn());
        h.type->available = c.outputs;
        h.type->availableInputs = c.inputs;

        for (int look = 0; look < cmn::DeviceStopWatcher::looksForMissingDevices; ++look)
            h.type->serverRuns();

        EXPECT_EQ (manager.getCurrentAudioDevice() != nullptr, c.opens) << c.told;
        EXPECT_FALSE (h.type->isWatched());
        ASSERT_EQ (h.toldBack().size(), 1) << c.told;
        EXPECT_TRUE (h.toldBack()[0].contains (c.told)) << h.toldBack()[0];
        EXPECT_TRUE (h.messages.failures.contains (h.toldBack()[0]));
        EXPECT_EQ (storedSetUp (manager), stored);
    }
}

// A server that comes back and goes again, or does not let the program in yet, is no
// reason to stop waiting: the next look that finds it opens the set-up, and only then is
// the player told it is back.
TEST (StndlPluginHolder, AnOpeningTheServerFailsKeepsTheWait)
{
    HolderOnAStoppableDevice h;
    auto& manager = h.holder.deviceManager;
    const auto stored = storedSetUp (manager);
    ASSERT_TRUE (h.stopOnItsOwn());

    h.type->failingOpens = 2;
    h.type->serverRuns();
    h.type->serverRuns();
    kestrelon::test::runPostedMessages();
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (h.type->isWatched());
    EXPECT_TRUE (h.toldBack().isEmpty()) << h.toldBack().joinIntoString ("\n");
    EXPECT_EQ (storedSetUp (manager), stored);

    h.type->serverRuns();
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (h.device().isPlaying());
    EXPECT_FALSE (h.type->isWatched());
    ASSERT_EQ (h.toldBack().size(), 1);
    EXPECT_TRUE (h.toldBack()[0].endsWith ("is back and plays again as before.")) << h.toldBack()[0];
}

// The player's own choice while the server is away (another device type, no device) ends
// the wait: the server's return then opens nothing.
TEST (StndlPluginHolder, ThePlayersChoiceWhileTheServerIsAwayEndsTheWait)
{
    const std::function<void (juce::AudioDeviceManager&)> choices[] = {
        [] (juce::AudioDeviceManager& manager) { manager.setCurrentAudioDeviceType ("Other", true); },
        [] (juce::AudioDeviceManager& manager) { manager.setAudioDeviceSetup ({}, true); },
    };

    for (const auto& choose : choices)
    {
        HolderOnAStoppableDevice h;
        auto other = std::make_unique<kestrelon::test::StoppableDeviceType> ("Other");
        other->available.clear();
        h.holder.deviceManager.addAudioDeviceType (std::move (other));

        ASSERT_TRUE (h.stopOnItsOwn());
        ASSERT_TRUE (h.type->isWatched());

        choose (h.holder.deviceManager);
        kestrelon::test::runPostedMessages();
        EXPECT_FALSE (h.type->isWatched());

        h.type->serverRuns();
        EXPECT_EQ (h.holder.deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (h.toldBack().isEmpty());
    }
}
} // namespace

namespace
{
// A stored sound that cannot be read (no base64 text, or text that decodes to no state
// block) starts the defaults and says so, once; a readable one or none at all (a first
// start) says nothing.
TEST (StndlPluginHolder, AStoredSoundThatCannotBeReadIsTold)
{
    juce::MemoryBlock noState (64, true);
    juce::MemoryBlock state;
    std::unique_ptr<juce::AudioProcessor> (createPluginFilter())->getStateInformation (state);

    for (const auto& [stored, expectTold] : { std::pair { juce::String ("12.!!!!!!!!!!!!!!!!!!"), true },
                                              std::pair { juce::String ("not base64 at all"), true },
                                              std::pair { noState.toBase64Encoding(), true },
                                              std::pair { state.toBase64Encoding(), false },
                                              std::pair { juce::String(), false } })
    {
        const juce::TemporaryFile file (".settings");
        juce::PropertiesFile settings (file.getFile(), settingsOptions());

        if (stored.isNotEmpty())
            settings.setValue (cmn::StndlPluginHolder::filterStateKey, stored);

        ShownMessages messages;
        auto holder = makeProductHolder (settings);
        holder->setMessageShower (messages.shower());
        const auto& told = messages.texts["Saved sound not read"];

        ASSERT_EQ (told.size(), expectTold ? 1 : 0) << stored;

        if (expectTold)
        {
            EXPECT_TRUE (told[0].contains (file.getFile().getFullPathName())) << told[0];
            EXPECT_TRUE (told[0].contains ("starts with the default sound")) << told[0];
        }
    }
}
} // namespace

namespace
{
// A stored set-up that names no device (the device type was switched to one without
// devices) is no choice of silence: when nothing opens at start, the player is told.
TEST (StndlPluginHolder, NoDeviceAtStartIsToldWhenTheStoredSetUpNamesNone)
{
    const NoAudioDevices none;
    ASSERT_TRUE (none.alsaConfig.existsAsFile());

    juce::PropertiesFile settings (none.temporary.getFile().getChildFile ("Vexmora-Kestrelon.settings"), settingsOptions());
    settings.setValue (cmn::StndlPluginHolder::audioSetupKey, "<DEVICESETUP deviceType=\"ALSA\"/>");

    cmn::StndlPluginHolder holder (&settings, {}, {}, [] { return std::make_unique<ProbeProcessor>(); });
    ASSERT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr);

    ShownMessages messages;
    holder.setMessageShower (messages.shower());
    EXPECT_EQ (messages.texts["No audio device"].size(), 1);
}
} // namespace
